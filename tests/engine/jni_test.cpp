/*
 * Tests the bridge that lets game code call static Java methods by class, name and signature, with
 * C++ functions registered in their place, and its conversion between UTF-8 and UTF-16. The
 * fixture registers four methods on one class before each test and clears the static registry
 * afterwards. A typed call looks the method up, runs its function and gives the value back if it
 * has the type asked for; otherwise the result is std::nullopt, or false for a void call. The text
 * tests use no registry and so need no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/jni.h"
#include "engine/log.h"
#include "support/outputmask.h"

namespace
{

using engine::JniBridge;
using engine::JniValue;

// Written with slashes, as JNI names classes; the same spelling appears in the log line for a
// missing method.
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
                // A void method has no value to give, so it returns a default JniValue, and
                // callStaticVoid still answers true.
                return JniValue();
            });
    }
    // The function registered for openWebUrl holds a pointer to this fixture, so the registry has
    // to be emptied before the fixture is destroyed.
    void TearDown() override { JniBridge::clear(); }

    // The arguments of the latest openWebUrl call, copied so that a test can look at them after
    // the call.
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
    // The method is found, but its function returned a bool, and the bridge does not turn that
    // into a string.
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
    // The lines are debug lines.
    testing_support::OutputMaskGuard everything { 0xff000000u };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        // Must log nothing: six bridge calls are made in this loop body, and the five lines
        // expected below belong to the other five.
        EXPECT_FALSE(JniBridge::hasStaticMethod(kActivity, c.method, c.signature));
        EXPECT_EQ(JniBridge::callStatic(kActivity, c.method, c.signature), std::nullopt);
        EXPECT_EQ(JniBridge::callStaticString(kActivity, c.method, c.signature), std::nullopt);
        EXPECT_EQ(JniBridge::callStaticInt(kActivity, c.method, c.signature), std::nullopt);
        EXPECT_EQ(JniBridge::callStaticBool(kActivity, c.method, c.signature), std::nullopt);
        EXPECT_FALSE(JniBridge::callStaticVoid(kActivity, c.method, c.signature));
        EXPECT_EQ(log.lines().size(), 5u);
        // With the total also at 5, this shows that no other line was written and that each typed
        // call logs once, not again for an inner lookup.
        EXPECT_EQ(log.count(c.line), 5u);
    }

    // Removes one entry by its full key; the other methods of the class stay, as isReady shows.
    JniBridge::unregisterStaticMethod(kActivity, "getNetState", "()I");
    EXPECT_FALSE(JniBridge::hasStaticMethod(kActivity, "getNetState", "()I"));
    EXPECT_TRUE(JniBridge::hasStaticMethod(kActivity, "isReady", "()Z"));
}

// Text between the game and Java: well-formed text goes both ways unchanged, anything malformed
// becomes U+FFFD, and the result is always well-formed.
TEST(JniTextTest, ConversionKeepsWellFormedTextAndReplacesMalformed)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // Each pair is checked in both directions. The last one is built with an explicit length of 3,
    // since a plain literal would end at its zero and the test would miss that text after a zero
    // byte survives.
    const std::vector<Case> roundTrips = {
        { "", u"" },
        { "abc", u"abc" },
        { "名字", u"名字" },
        { "\xF0\x9F\x99\x82", u"\U0001F642" },
        { std::string("a\0b", 3), std::u16string(u"a\0b", 3) },
    };
    for (const Case& c : roundTrips) {
        EXPECT_EQ(JniBridge::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(JniBridge::utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }

    // The number of replacement characters matters too: a truncated sequence or an encoded
    // surrogate gives one for the whole sequence, while the two bytes of the overlong form give
    // one each. Well-formed characters beside them, such as the z after \xFF, are kept.
    const std::vector<Case> fromUtf8 = {
        { "\x80", u"\uFFFD" }, // stray continuation byte
        { "a\xE5\x90", u"a\uFFFD" }, // truncated sequence
        { "\xC0\xAF", u"\uFFFD\uFFFD" }, // overlong form
        { "\xED\xA0\x80", u"\uFFFD" }, // encoded surrogate
        { "\xF4\x90\x80\x80", u"\uFFFD" }, // beyond U+10FFFF
        { "\xFFz", u"\uFFFDz" },
    };
    for (const Case& c : fromUtf8)
        EXPECT_EQ(JniBridge::utf8ToUtf16(c.utf8), c.utf16);

    // A surrogate half without its partner has no UTF-8 form. Either half becomes one U+FFFD, and
    // the x after the second one is not swallowed with it.
    EXPECT_EQ(JniBridge::utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(JniBridge::utf16ToUtf8(std::u16string(1, char16_t(0xDC00)) + u"x"), "\xEF\xBF\xBDx");
}

} // namespace
