#include "mylib/common/appsettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/log.h"

namespace
{

class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/appsettings_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = std::string(pattern) + "/";
        _saved_paths = engine::FileUtils::getInstance()->getSearchPaths();
        AppSettings::destroySingleton();
    }
    void TearDown() override
    {
        AppSettings::destroySingleton();
        engine::FileUtils::getInstance()->setSearchPaths(_saved_paths);
        std::filesystem::remove_all(_dir);
    }

    std::string _dir;
    std::vector<std::string> _saved_paths;
};

TEST_F(AppSettingsTest, ReadsTheShippedFileThroughTheSearchPaths)
{
    engine::FileUtils::getInstance()->setSearchPaths({ _dir, VARIZERI_RES_DIR });
    engine::LogCapture capture;
    AppSettings* settings = AppSettings::singleton();
    EXPECT_EQ(settings->getInt("checkcode", "distance", -1), 5);
    EXPECT_EQ(settings->getInt("checkcode", "mix", -1), 90);
    EXPECT_EQ(settings->getString("checkcode", "mix", ""), "90");
    // Values never reach the log.
    EXPECT_FALSE(capture.contains("90"));
}

TEST_F(AppSettingsTest, MissingFileOrKeyGivesTheDefault)
{
    engine::FileUtils::getInstance()->setSearchPaths({ _dir });
    AppSettings* settings = AppSettings::singleton();
    EXPECT_FALSE(settings->load());
    EXPECT_EQ(settings->getInt("checkcode", "distance", 5), 5);
    EXPECT_EQ(settings->getString("server", "address", "127.0.0.1"), "127.0.0.1");

    std::ofstream(_dir + "settings.ini") << "[server]\naddress = 10.0.0.2:8080\nport=abc\n";
    EXPECT_TRUE(settings->load());
    EXPECT_EQ(settings->getString("server", "address", ""), "10.0.0.2:8080");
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
    EXPECT_TRUE(settings->load());
    EXPECT_EQ(settings->getInt("checkcode", "mix", 0), 90);
}

} // namespace
