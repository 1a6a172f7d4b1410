/*
 * Checks that the game's questions about channel, device, build and network are answered by
 * LinuxPlugin while it is registered, and by the base answers before and after. The plugin takes
 * its answers from the "linux" settings or falls back to its defaults. A second test covers the
 * offline token, which is kept in the user settings.
 */
#include "linux/LinuxPlugin.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/application.h"
#include "engine/userdefault.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/platformmgr.h"
#include "support/tempfolder.h"

namespace
{

struct Answers {
    std::string channel;
    std::string androidID;
    std::string uniqueID;
    std::string idfa;
    std::string build;
    int net;
};

// Goes through the singletons afresh on each call, so the answers come from whichever plugin is in
// place at that moment.
Answers Asked()
{
    PlatformMgr* platform = PlatformMgr::singleton();
    return { GamePlugin::singleton()->getChannel(), platform->getAndroidID(), platform->getUniqueID(),
        platform->getIDFA(), platform->getBuildVersion(), platform->getNetState() };
}

// Compares field by field, and the name tells which stage of the test a failure belongs to.
void ExpectAnswers(const Answers& got, const Answers& expected, const char* name)
{
    EXPECT_EQ(got.channel, expected.channel) << name;
    EXPECT_EQ(got.androidID, expected.androidID) << name;
    EXPECT_EQ(got.uniqueID, expected.uniqueID) << name;
    EXPECT_EQ(got.idfa, expected.idfa) << name;
    EXPECT_EQ(got.build, expected.build) << name;
    EXPECT_EQ(got.net, expected.net) << name;
}

// The plugin answers what the settings say, or its own defaults, while it lives; once released
// the game's base answers come back.
TEST(LinuxPluginTest, AnswersTheShellsQuestionsFromTheSettingsWhileItLives)
{
    ExpectAnswers(Asked(), { "default", "unknown", "unknown_device", "", "1", 0 }, "no plugin");
    // Asking goes through GamePlugin::singleton(), so the instance it used is dropped before the
    // new plugin is registered.
    GamePlugin::destroySingleton();

    auto* plugin = new LinuxPlugin();
    GamePlugin::registerPlugin(plugin);
    ExpectAnswers(Asked(), { "linux", "linux-device", "linux-player", "", "1", 1 }, "defaults");
    EXPECT_EQ(engine::Application::getInstance()->getVersion(), "1.0.0");
    EXPECT_EQ(plugin->getServerUrl(), "");
    // Gives up the reference that came from new; destroySingleton then ends the registration.
    plugin->release();
    GamePlugin::destroySingleton();

    AppSettings* settings = AppSettings::singleton();
    // The values differ from the defaults checked above, so a setting that is ignored shows up.
    // The "0" for net_state must replace a default of 1.
    const char* const values[][2] = { { "channel", "store" }, { "android_id", "and-1" }, { "unique_id", "u-2" },
        { "idfa", "ad-3" }, { "build", "57" }, { "net_state", "0" }, { "version", "1.4.2" },
        { "server", "http://localhost:9000/ZIVodivo/index.php" } };
    for (const auto& value : values)
        settings->setString("linux", value[0], value[1]);
    LinuxPlugin::install();
    ExpectAnswers(Asked(), { "store", "and-1", "u-2", "ad-3", "57", 0 }, "settings");
    EXPECT_EQ(PlatformMgr::singleton()->getAppVersion(), "1.4.2");
    EXPECT_EQ(GamePlugin::singleton()->getServerUrl(), "http://localhost:9000/ZIVodivo/index.php");

    GamePlugin::destroySingleton();
    // The settings are still filled in, so the base answers show that it is the plugin that brings
    // them into play.
    ExpectAnswers(Asked(), { "default", "unknown", "unknown_device", "", "1", 0 }, "released");
}

// The offline login signs in with the same token in every run: made once, then read back.
TEST(LinuxPluginTest, TheOfflineTokenIsMadeOnceAndKeptInTheUserSettings)
{
    testing_support::TempFolder folder(testing_support::TempFolder::kWritablePath);
    // Dropped once the folder exists, so the next use of the user settings starts from the empty
    // folder.
    engine::UserDefault::destroyInstance();
    const std::string token = LinuxPlugin::offlineToken();
    // The token is 64 lower-case hexadecimal digits, which is 32 bytes written out.
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    // Forces the second call to read the token from disk and not from memory.
    engine::UserDefault::destroyInstance();
    EXPECT_EQ(LinuxPlugin::offlineToken(), token) << "a later run reads it from the user settings";
    // Local objects die at the end of the scope, so the settings are closed before their folder is
    // removed.
    engine::UserDefault::destroyInstance();
}

} // namespace
