/*
 * Checks what PlatformMgr reports about the device, the app version, the resource version and the
 * language. Its answers come from three places the tests control: static Java methods registered
 * with JniBridge, the Application singleton, and a file called version in a temporary folder on
 * the search path. All three outlive a single PlatformMgr, so the fixture saves the application's
 * values, clears the bridge on both sides of a test and destroys the singleton at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/jni.h"
#include "engine/log.h"
#include "mylib/common/platformmgr.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

constexpr const char* kString = "()Ljava/lang/String;";
constexpr const char* kInt = "()I";

class PlatformMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without its folder.
        ASSERT_TRUE(_temp.ok());
        engine::Application* app = engine::Application::getInstance();
        _saved_version = app->getVersion();
        _saved_code = app->getCurrentLanguageCode();
        _saved_language = app->getCurrentLanguage();
        // Starting with no registered methods is what lets a test expect defaults for the ones it
        // doesn't answer.
        engine::JniBridge::clear();
    }

    void TearDown() override
    {
        engine::JniBridge::clear();
        engine::Application* app = engine::Application::getInstance();
        app->setVersion(_saved_version);
        app->setCurrentLanguage(_saved_code, _saved_language);
        PlatformMgr::destroySingleton();
    }

    void writeVersionFile(const std::string& text) { _temp.write("version", text); }

    // Registers a Java method that returns a fixed value whatever it is passed. Class, name and
    // signature together identify it, so a test can put a near miss in place by changing just one
    // of them.
    static void answer(
        const char* name, const char* signature, engine::JniValue value, const char* className = kAppActivityClass)
    {
        // The value is captured by copy because the registered function is called after this
        // helper has returned.
        engine::JniBridge::registerStaticMethod(
            className, name, signature, [value](const std::vector<engine::JniValue>&) { return value; });
    }

    testing_support::TempFolder _temp { testing_support::TempFolder::kSearchPath
        | testing_support::TempFolder::kKeepSearchPaths };
    std::string _saved_version;
    std::string _saved_code;
    engine::LanguageType _saved_language = engine::LanguageType::ENGLISH;
};

TEST_F(PlatformMgrTest, MissingJavaMethodsGiveDefaults)
{
    // Methods under another class, another signature or answering nothing are not the app's answers.
    answer("getAndroidID", kString, std::string("other-class"), "org/example/OtherActivity");
    // The right name with the wrong return type has to count as missing; otherwise the integer 5
    // would be taken for a string.
    answer("getUniqueID", kInt, 5);
    answer("getIDFA", kString, engine::JniValue());
    answer("getBuildVersion", kString, std::string("57"));
    answer("getNetState", kString, std::string("1"));

    PlatformMgr* platform = PlatformMgr::singleton();
    EXPECT_EQ(platform->getAndroidID(), "unknown");
    EXPECT_EQ(platform->getUniqueID(), "unknown_device");
    EXPECT_EQ(platform->getIDFA(), "");
    EXPECT_EQ(platform->getBuildVersion(), "1");
    EXPECT_EQ(platform->getNetState(), 0);
    EXPECT_EQ(platform->getDeviceType(), 1);
}

TEST_F(PlatformMgrTest, JavaAnswersArePassedOn)
{
    answer("getAndroidID", kString, std::string("a1b2"));
    answer("getUniqueID", kString, std::string("uuid-9"));
    answer("getIDFA", kString, std::string("idfa-3"));
    // The build number is registered as an integer but reported as text.
    answer("getBuildVersion", kInt, 57);
    answer("getNetState", kInt, 2);
    engine::Application::getInstance()->setVersion("1.4.2");

    PlatformMgr* platform = PlatformMgr::singleton();
    EXPECT_EQ(platform->getAndroidID(), "a1b2");
    EXPECT_EQ(platform->getUniqueID(), "uuid-9");
    EXPECT_EQ(platform->getIDFA(), "idfa-3");
    EXPECT_EQ(platform->getBuildVersion(), "57");
    EXPECT_EQ(platform->getNetState(), 2);
    EXPECT_EQ(platform->getAppVersion(), "1.4.2");
    // The parts are packed into one integer: 1 * 10000 + 4 * 1000 + 2 = 14002.
    EXPECT_EQ(platform->getAppVersionInt(), 14002);
    EXPECT_EQ(platform->getDisplayVersion(), "1.4.2 (57)");
}

TEST_F(PlatformMgrTest, ResourceVersionComesFromTheVersionFile)
{
    struct Case {
        const char* name;
        const char* text; // null: no file
        const char* version;
        int versionInt;
    };
    // The res member may be text or a number. Whatever yields neither, from a missing file to
    // broken JSON, falls back to version 1 in both the text and the integer form.
    const Case cases[] = {
        { "no file", nullptr, "1", 1 },
        { "text member", "{\"res\":\"37\"}", "37", 37 },
        { "number member", "{\"res\":38,\"app\":\"1.0.0\"}", "38", 38 },
        { "no member", "{\"ver\":\"2\"}", "1", 1 },
        { "member is an object", "{\"res\":{\"v\":4}}", "1", 1 },
        { "not an object", "[\"37\"]", "1", 1 },
        { "invalid JSON", "{\"res\":", "1", 1 },
    };
    // One instance serves all the cases while the file changes underneath it, so an answer
    // remembered from an earlier case would fail here.
    PlatformMgr* platform = PlatformMgr::singleton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a file that doesn't exist is not an error, so this also works for the first
        // case and after the one without a file.
        std::filesystem::remove(_temp.path() + "version");
        if (c.text)
            writeVersionFile(c.text);
        EXPECT_EQ(platform->getResVersion(), c.version);
        EXPECT_EQ(platform->getResVersionInt(), c.versionInt);
    }
}

TEST_F(PlatformMgrTest, LanguageIsTheApplicationsCode)
{
    engine::Application::getInstance()->setCurrentLanguage("zh", engine::LanguageType::CHINESE);
    // The language is told in debug lines.
    testing_support::OutputMaskGuard everything { 0xff000000u };
    engine::LogCapture log;
    EXPECT_EQ(PlatformMgr::singleton()->getCurrentLanguage(), "zh");
    EXPECT_TRUE(log.contains("code toString>>>>>>>>>>>>>>>>>zh"));
    // The second line shows the language as its enum number, which is 1 for CHINESE.
    EXPECT_TRUE(log.contains("Language toString>>>>>>>>>>>>>>> 1"));
}

} // namespace
