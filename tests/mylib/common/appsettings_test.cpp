/*
 * Checks where the settings singleton gets its values: from settings.ini on the engine's search
 * paths, from the default given to a getter, from setString or from a standing value. The fixture
 * drops the singleton around each test, so the first singleton() call of a test starts without the
 * values of the one before. A test has to set its search paths before that call, and a later
 * change of paths takes effect through load() or a new singleton.
 */
#include "mylib/common/appsettings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "mylib/wrap/aescrypt.h"
#include "server/GameServer.h"
#include "support/tempfolder.h"

namespace
{

class AppSettingsTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
    void SetUp() override
    {
        ASSERT_TRUE(_temp.ok());
        AppSettings::destroySingleton();
    }
    void TearDown() override { AppSettings::destroySingleton(); }

    testing_support::TempFolder _temp { testing_support::TempFolder::kKeepSearchPaths };
};

TEST_F(AppSettingsTest, ReadsTheShippedFileThroughTheSearchPaths)
{
    engine::FileUtils::getInstance()->setSearchPaths({ _temp.path(), VARIZERI_RES_DIR });
    // The capture starts before the singleton exists, so it also sees what reading the file logs.
    engine::LogCapture capture;
    AppSettings* settings = AppSettings::singleton();
    EXPECT_EQ(settings->getInt("checkcode", "distance", -1), 5);
    EXPECT_EQ(settings->getInt("checkcode", "mix", -1), 90);
    EXPECT_EQ(settings->getString("checkcode", "mix", ""), "90");
    // Values never reach the log.
    EXPECT_FALSE(capture.contains("90"));
}

// The shipped file says that each of its values is the built-in default: the server's options and
// the script key read the same with and without it.
TEST_F(AppSettingsTest, TheShippedFileHoldsTheBuiltInDefaults)
{
    const GameServer::Options builtIn;
    engine::FileUtils::getInstance()->setSearchPaths({ _temp.path() });
    const std::string scriptKeyWithoutFile = AESCrypt::scriptKey();
    engine::FileUtils::getInstance()->setSearchPaths({ _temp.path(), VARIZERI_RES_DIR });
    // The singleton may date from the search paths without the shipped file; the explicit load()
    // reads it under the new ones.
    ASSERT_TRUE(AppSettings::singleton()->load());
    AppSettings* shipped = AppSettings::singleton();
    EXPECT_EQ(shipped->getString("gameserver", "host", ""), builtIn.host);
    EXPECT_EQ(shipped->getInt("gameserver", "port", -1), builtIn.port);
    EXPECT_EQ(shipped->getInt("gameserver", "threads", -1), builtIn.threads);
    // Compared as text, so the size does not pass through the int that getInt returns.
    EXPECT_EQ(shipped->getString("gameserver", "max_body", ""), std::to_string(builtIn.maxBody));
    EXPECT_EQ(AESCrypt::scriptKey(), scriptKeyWithoutFile);
}

TEST_F(AppSettingsTest, MissingFileOrKeyGivesTheDefault)
{
    engine::FileUtils::getInstance()->setSearchPaths({ _temp.path() });
    AppSettings* settings = AppSettings::singleton();
    // A failed load() leaves the getters usable; they answer with the caller's default.
    EXPECT_FALSE(settings->load());
    EXPECT_EQ(settings->getInt("checkcode", "distance", 5), 5);
    EXPECT_EQ(settings->getString("links", "user", "127.0.0.1"), "127.0.0.1");

    _temp.write("settings.ini", "[server]\nauthority = 10.0.0.2:8080\nport=abc\n");
    EXPECT_TRUE(settings->load());
    EXPECT_EQ(settings->getString("server", "authority", ""), "10.0.0.2:8080");
    // The default is for a missing key. The key port is there with the text abc, which reads as 0
    // and not as 80.
    EXPECT_EQ(settings->getInt("server", "port", 80), 0);
    EXPECT_EQ(settings->getInt("server", "missing", 80), 80);
    EXPECT_EQ(settings->getInt("missing", "port", 80), 80);
}

TEST_F(AppSettingsTest, SetStringOverridesUntilTheNextLoad)
{
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    AppSettings* settings = AppSettings::singleton();
    settings->setString("checkcode", "mix", "7");
    EXPECT_EQ(settings->getInt("checkcode", "mix", 90), 7);
    // load() drops the 7 set above, and the file's 90 shows again.
    EXPECT_TRUE(settings->load());
    EXPECT_EQ(settings->getInt("checkcode", "mix", 0), 90);
}

TEST_F(AppSettingsTest, AStandingValueHoldsOverTheFileInEverySettingsUntilDropped)
{
    engine::FileUtils::getInstance()->setSearchPaths({ _temp.path() });
    _temp.write("settings.ini", "[links]\nuser = from-file\n");
    AppSettings::setStandingValue("links", "user", "standing");
    EXPECT_EQ(AppSettings::singleton()->getString("links", "user", ""), "standing");
    EXPECT_TRUE(AppSettings::singleton()->load());
    EXPECT_EQ(AppSettings::singleton()->getString("links", "user", ""), "standing");
    // The standing value belongs to no single instance: it outlives load() and the singleton
    // itself.
    AppSettings::destroySingleton();
    engine::FileUtils::getInstance()->setSearchPaths({});
    EXPECT_EQ(AppSettings::singleton()->getString("links", "user", ""), "standing") << "also without a file";
    // An empty value drops the standing one. Without this it would reach into later tests, since
    // TearDown's destroySingleton() does not remove it.
    AppSettings::setStandingValue("links", "user", "");
    AppSettings::destroySingleton();
    engine::FileUtils::getInstance()->setSearchPaths({ _temp.path() });
    EXPECT_EQ(AppSettings::singleton()->getString("links", "user", ""), "from-file");
}

} // namespace
