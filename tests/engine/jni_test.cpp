#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jni.h"
#include "engine/log.h"

namespace
{

using engine::JniBridge;
using engine::JniValue;

const char* const kActivity = "org/game/Activity";

class JniBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        JniBridge::registerStaticMethod(kActivity, "getChannel", "()Ljava/lang/String;",
            [](const std::vector<JniValue>&) { return JniValue(std::string("linux")); });
        JniBridge::registerStaticMethod(
            kActivity, "getNetState", "()I", [](const std::vector<JniValue>&) { return JniValue(2); });
        JniBridge::registerStaticMethod(
            kActivity, "isReady", "()Z", [](const std::vector<JniValue>&) { return JniValue(true); });
        JniBridge::registerStaticMethod(
            kActivity, "openWebUrl", "(Ljava/lang/String;)V", [this](const std::vector<JniValue>& args) {
                _args = args;
                return JniValue();
            });
    }
    void TearDown() override { JniBridge::clear(); }

    std::vector<JniValue> _args;
};

TEST_F(JniBridgeTest, RegisteredMethodsAnswerByClassNameAndSignature)
{
    EXPECT_EQ(JniBridge::callStaticString(kActivity, "getChannel", "()Ljava/lang/String;"), "linux");
    EXPECT_EQ(JniBridge::callStaticInt(kActivity, "getNetState", "()I"), 2);
    EXPECT_EQ(JniBridge::callStaticBool(kActivity, "isReady", "()Z"), true);
    EXPECT_TRUE(JniBridge::callStaticVoid(
        kActivity, "openWebUrl", "(Ljava/lang/String;)V", { std::string("http://example.org") }));
    ASSERT_EQ(_args.size(), 1u);
    EXPECT_EQ(std::get<std::string>(_args[0]), "http://example.org");

    // Another type than asked for is no answer.
    EXPECT_EQ(JniBridge::callStaticInt(kActivity, "getChannel", "()Ljava/lang/String;"), std::nullopt);
    EXPECT_EQ(JniBridge::callStaticString(kActivity, "isReady", "()Z"), std::nullopt);
}

TEST_F(JniBridgeTest, MissingMethodsAreLoggedOncePerCall)
{
    struct Case {
        const char* name;
        const char* method;
        const char* signature;
        const char* line;
    };
    const Case cases[] = {
        { "unknown name", "getIDFA", "()Ljava/lang/String;",
            "JniBridge: static method not found: org/game/Activity.getIDFA ()Ljava/lang/String;" },
        { "other signature", "getNetState", "()Z",
            "JniBridge: static method not found: org/game/Activity.getNetState ()Z" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        EXPECT_FALSE(JniBridge::hasStaticMethod(kActivity, c.method, c.signature));
        EXPECT_EQ(JniBridge::callStatic(kActivity, c.method, c.signature), std::nullopt);
        EXPECT_EQ(JniBridge::callStaticString(kActivity, c.method, c.signature), std::nullopt);
        EXPECT_EQ(JniBridge::callStaticInt(kActivity, c.method, c.signature), std::nullopt);
        EXPECT_EQ(JniBridge::callStaticBool(kActivity, c.method, c.signature), std::nullopt);
        EXPECT_FALSE(JniBridge::callStaticVoid(kActivity, c.method, c.signature));
        EXPECT_EQ(log.lines(), std::vector<std::string>(5, c.line));
    }

    JniBridge::unregisterStaticMethod(kActivity, "getNetState", "()I");
    EXPECT_FALSE(JniBridge::hasStaticMethod(kActivity, "getNetState", "()I"));
    EXPECT_TRUE(JniBridge::hasStaticMethod(kActivity, "isReady", "()Z"));
}

} // namespace
