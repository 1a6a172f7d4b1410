/*
 * Drives the platform plugin through its callbacks, messages and server replies, and checks what
 * it posts, what it keeps and which shell methods it calls. The fixture adds three ways to observe
 * this to the player world: messages taken from the queue pass by pass, a loopback server that
 * keeps the requests it received, and registered functions that answer for the shell's Java
 * methods. The plugin and the session are singletons, so the steps of a test build on each other
 * and their order matters.
 */
#include "src/platform/GamePlugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/model/player/PlayerWorldFixture.h"
#include "src/platform/GameStat.h"
#include "src/platform/PluginOfficial.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

using player_world::PlayerWorld;
using Strings = std::vector<std::string>;

class GamePluginTest : public PlayerWorld
{
protected:
    // The world must exist before the listeners are added. A login is recorded with its "r" value,
    // as in "C_LOGIN r=5", an opened ad by its name alone.
    void SetUp() override
    {
        PlayerWorld::SetUp();
        listen("C_LOGIN", { "r" });
        listen("C_AD_OPEN");
    }
    // The HTTP client goes first, while the server it may still be talking to exists; the session
    // and the world follow.
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        _server.reset();
        GameSession::destroySingleton();
        PlayerWorld::TearDown();
    }

    // One frame's messages and queued functions, then the messages those posted.
    Strings frame()
    {
        // The result of this first pass is dropped, so a recorded message delivered here is not
        // seen by the caller; only what the second pass delivers is returned.
        delivered();
        return delivered();
    }

    // Records each call of a shell method with its text arguments.
    void recordShell(const char* type, const char* method, const char* signature, engine::JniValue answer = {})
    {
        // The function captures the fixture and writes to its list, so it may only be called while
        // the test is alive. Registering the same method again replaces the answer, which lets a
        // test turn a true into a false.
        engine::JniBridge::registerStaticMethod(
            type, method, signature, [this, method, answer](const std::vector<engine::JniValue>& args) {
                // Arguments that are not text are left out of the line; a call without text is
                // recorded as the bare method name.
                std::string line = method;
                for (const engine::JniValue& arg : args)
                    if (const auto* text = std::get_if<std::string>(&arg))
                        line += " " + *text;
                _shell.push_back(line);
                return answer;
            });
    }

    std::unique_ptr<testing_support::LoopbackServer> _server;
    Strings _shell;
};

TEST_F(GamePluginTest, TheFirstPluginStaysWhateverRegistersLaterOrElsewhere)
{
    // The controller's start already asked for the plugin: the base one stays.
    GamePlugin* first = GamePlugin::singleton();
    // Four threads offer another plugin and ask for the singleton at the same time, so the check
    // covers concurrent registration as well as late registration.
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            auto* plugin = new PluginOfficial();
            GamePlugin::registerPlugin(plugin);
            // Gives up the reference that came with new; the thread does not use the plugin after
            // this.
            plugin->release();
            GamePlugin::singleton();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(GamePlugin::singleton(), first);
    EXPECT_EQ(dynamic_cast<PluginOfficial*>(first), nullptr);
}

TEST_F(GamePluginTest, ALoginIsHandledAtTheNextFrameAndOnlyARefusedOnePostsAtOnce)
{
    _server = std::make_unique<testing_support::LoopbackServer>();
    GameSession::singleton()->setServerURL(_server->url());
    GamePlugin* plugin = GamePlugin::singleton();
    // The closing "&" ends the number: without it, a message numbered 12 would also match a body
    // starting with "msg=120".
    const std::string checkAccount = StringWithFormat("msg=%u&", MsgMap::singleton()->getMsgNumber("S_CHECK_ACCOUNT"));
    // Waits for the outstanding requests before counting, as a request still on its way would be
    // missed. The count covers all requests since the server started, so the values expected below
    // are running totals.
    auto accountChecks = [this, &checkAccount] {
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        int count = 0;
        for (const auto& request : _server->requests())
            count += request.body.rfind(checkAccount, 0) == 0 ? 1 : 0;
        return count;
    };

    plugin->onLoginFinished(5, "u-5", "n-5", "t-5");
    // The first pass delivers nothing because the login is only handled during it; the "C_LOGIN"
    // posted there arrives in the second. Calling frame() would hide this difference.
    EXPECT_EQ(delivered(), Strings());
    EXPECT_EQ(delivered(), Strings({ "C_LOGIN r=5" }));
    EXPECT_EQ(plugin->getUserID(), "");
    EXPECT_EQ(accountChecks(), 0);

    // A user id with a NUL could never load its own save: the login is refused.
    {
        testing_support::OutputMaskGuard mask(0);
        // The explicit length 4 keeps the NUL and the "9" in the string; without it the id would
        // end as "u-". The callback reports success with 0, yet the message carries r=2.
        plugin->onLoginFinished(0, std::string("u-\0" "9", 4), "n-9", "t-9");
        EXPECT_EQ(delivered(), Strings());
        EXPECT_EQ(delivered(), Strings({ "C_LOGIN r=2" }));
    }
    EXPECT_EQ(plugin->getUserID(), "");
    EXPECT_EQ(accountChecks(), 0);

    // The base login is accepted offline; "C_LOGIN" waits for the account check's reply.
    plugin->login();
    EXPECT_EQ(frame(), Strings());
    EXPECT_EQ(plugin->getUserID(), PlatformMgr::singleton()->getUniqueID());
    EXPECT_EQ(accountChecks(), 1);
}

TEST_F(GamePluginTest, ARewardFunctionIsPaidOnce)
{
    GamePlugin* plugin = GamePlugin::singleton();
    int paid = 0;
    // The call returns false, yet the reward function is kept and runs when the reward message
    // comes. The second message finds nothing left to pay, so the count stays at 1.
    EXPECT_FALSE(plugin->showInterstitial([&paid] { ++paid; }));
    const unsigned reward = MsgMap::singleton()->getMsgNumber("C_AD_REWARD");
    MsgCenter::singleton()->postMsg(reward, nullptr);
    delivered();
    EXPECT_EQ(paid, 1);
    MsgCenter::singleton()->postMsg(reward, nullptr);
    delivered();
    EXPECT_EQ(paid, 1);
}

TEST_F(GamePluginTest, OnlyAddressesOfTheLinkHostsAreOpened)
{
    recordShell(kAppActivityClass, "openWebUrl", "(Ljava/lang/String;)V");
    GamePlugin* plugin = GamePlugin::singleton();
    // No hosts are set yet, so even this address is refused; it appears only once in the expected
    // calls, from the loop below.
    plugin->openWebUrl("https://pages.example/a");
    AppSettings::singleton()->setString("links", "hosts", "help.example, Pages.Example");
    // The host must match a listed one as a whole, ignoring case and port. A longer host, a listed
    // name before "@", another scheme and an empty address are refused. The shell receives an
    // accepted address in its original spelling.
    for (const char* url : { "https://pages.example/a", "http://PAGES.example:8080/b", "https://pages.example.evil/",
             "https://pages.example@evil.example/", "file:///pages.example", "" })
        plugin->openWebUrl(url);
    EXPECT_EQ(_shell, Strings({ "openWebUrl https://pages.example/a", "openWebUrl http://PAGES.example:8080/b" }));
}

TEST_F(GamePluginTest, TheAndroidPluginAsksTheShellAndDoesNothingWithoutIt)
{
    // Created directly and never registered, since the singleton already holds the base plugin.
    auto* plugin = new PluginOfficial();
    PluginOfficial& official = *plugin;
    // No shell: no ad, no login request, no role information, no privacy page.
    int paid = 0;
    EXPECT_FALSE(official.isInterstitialReady());
    EXPECT_FALSE(official.showInterstitial([&paid] { paid += 1; }));
    official.login();
    official.setGameRoleInfo(true);
    EXPECT_EQ(official.getYinSiUrl(), "");
    EXPECT_EQ(frame(), Strings());

    recordShell(kShellGameClass, "showAd", "()Z", true);
    EXPECT_TRUE(official.showInterstitial([&paid] { paid += 10; }));
    EXPECT_EQ(delivered(), Strings({ "C_AD_OPEN" }));
    // An ad the shell does not show keeps the earlier reward.
    recordShell(kShellGameClass, "showAd", "()Z", false);
    EXPECT_FALSE(official.showInterstitial([&paid] { paid += 100; }));
    EXPECT_EQ(delivered(), Strings());
    // The amounts 1, 10 and 100 tell the reward functions apart: a total of 10 proves that only
    // the one from the shown ad ran.
    official.msg_C_AD_REWARD(0, nullptr);
    EXPECT_EQ(paid, 10);

    recordShell(kShellGameClass, "setGameRoleInfo",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    player->setRoleID(305);
    player->setLevel(12);
    player->setName("勇者");
    official.setGameRoleInfo(false);
    EXPECT_EQ(_shell, Strings({ "showAd", "showAd", "setGameRoleInfo 0 305 勇者 12" }));
    plugin->release();
}

} // namespace

namespace
{

// Leaving the app stores what the log could not send, and what it sent stays stored until the
// server confirms it: the next run finds it either way.
TEST_F(GamePluginTest, LeavingTheAppKeepsTheUnconfirmedAssetLog)
{
    testing_support::OutputMaskGuard quiet(0);
    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    recordShell(kAppActivityClass, "exitApp", "()V");
    _server = std::make_unique<testing_support::LoopbackServer>();
    GameSession::singleton()->setServerURL(_server->url());
    const std::string log = writable.path() + kAssetLogFile;
    struct Case {
        const char* name;
        bool online;
    };
    // Both cases expect the same stored file, whether the log could be sent or not.
    for (const Case& c : { Case { "offline", false }, Case { "sent, not confirmed", true } }) {
        SCOPED_TRACE(c.name);
        // Removing the file and the GameStat instance keeps the first case's records out of the
        // second, where they would spoil the count of two.
        std::remove(log.c_str());
        GameStat::destroySingleton();
        // Captures the case by value, because the registered function outlives the loop that holds
        // the cases.
        engine::JniBridge::registerStaticMethod(kAppActivityClass, "getNetState", "()I",
            [c](const std::vector<engine::JniValue>&) { return c.online ? 1 : 0; });
        player->setRoleID(c.online ? 42 : 0);
        player->setName("Ada");
        player->addDiamond(ASSET_OP_BUY_ITEM, 5);
        player->addDiamond(ASSET_OP_BUY_ITEM, -2);
        // The two changes stay separate records, +5 and -2, and are not merged into +3.
        ASSERT_EQ(GameStat::singleton()->getOpList().size(), 2u);
        GamePlugin::singleton()->exitApp();
        EXPECT_EQ(_shell.back(), "exitApp");
        std::vector<AssetOpRecord> stored;
        ASSERT_TRUE(GameStat::readOpRecords(engine::FileUtils::getInstance()->getStringFromFile(log), &stored));
        // The list in memory still holds both records after sending, so it must equal what was
        // read back from the file.
        EXPECT_TRUE(stored == GameStat::singleton()->getOpList());
        // Lets this case's requests finish before the next one replaces GameStat.
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
    }
    GameStat::destroySingleton();
}

// Builds a server reply in which each value is text, numbers included, so the handlers have to
// parse them.
engine::Dictionary* Reply(const std::map<std::string, std::string>& values)
{
    engine::Dictionary* reply = engine::Dictionary::create();
    for (const auto& value : values)
        reply->setString(value.first, value.second);
    return reply;
}

TEST_F(GamePluginTest, TheAccountCheckLogsInOrWaitsForTheRealNameForm)
{
    struct Case {
        std::map<std::string, std::string> reply;
        Strings posted;
        unsigned account;
        int rank;
    };
    // A login follows r=0 when real_state is 1 or the rank is above 0; with both at 0 the account
    // id is stored but nothing is posted. With another r, the account and rank stay at 0.
    const Case cases[] = {
        { { { "r", "0" }, { "real_state", "0" }, { "real_rank", "2" }, { "account_id", "7" } }, { "C_LOGIN r=0" }, 7,
            2 },
        { { { "r", "0" }, { "real_state", "1" }, { "real_rank", "0" }, { "account_id", "8" } }, { "C_LOGIN r=0" }, 8,
            0 },
        // No verified identity: the real-name form's reply decides.
        { { { "r", "0" }, { "real_state", "0" }, { "real_rank", "0" }, { "account_id", "9" } }, {}, 9, 0 },
        // A rank out of its range is clamped; an account id of another kind counts as absent.
        { { { "r", "0" }, { "real_state", "0" }, { "real_rank", "1000" }, { "account_id", "x" } }, { "C_LOGIN r=0" }, 0,
            100 },
        { { { "r", "8" } }, {}, 0, 0 },
        { { { "r", "1" } }, {}, 0, 0 },
        { { { "r", "5" } }, {}, 0, 0 },
    };
    GamePlugin* plugin = GamePlugin::singleton();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.reply));
        // Clears what the previous case stored, so that an expected 0 cannot be hidden by an older
        // value, nor an expected value be a leftover.
        plugin->setAccountID(0);
        plugin->setRealRank(0);
        plugin->msg_S_CHECK_ACCOUNT(0, Reply(c.reply));
        EXPECT_EQ(delivered(), c.posted);
        EXPECT_EQ(plugin->getAccountID(), c.account);
        EXPECT_EQ(plugin->getRealRank(), c.rank);
    }
    plugin->msg_S_CHECK_ACCOUNT(0, nullptr);
    EXPECT_EQ(delivered(), Strings());

    // The form's reply calls the function the account check left: accepted, then passed over.
    plugin->msg_S_CHECK_ACCOUNT(0, Reply({ { "r", "0" }, { "real_state", "0" }, { "real_rank", "0" } }));
    plugin->msg_S_REAL_NAME(0, Reply({ { "r", "0" }, { "real_rank", "3" }, { "age", "30" } }));
    EXPECT_EQ(delivered(), Strings({ "C_LOGIN r=0" }));
    EXPECT_EQ(plugin->getRealRank(), 3);
    EXPECT_EQ(plugin->getAge(), 30);
    // The accepted form has used up the waiting function, so this reply posts nothing, but its age
    // is still processed: -4 replaces 30 with 0.
    plugin->msg_S_REAL_NAME(0, Reply({ { "r", "8" }, { "age", "-4" } }));
    EXPECT_EQ(delivered(), Strings());
    EXPECT_EQ(plugin->getAge(), 0) << "an age out of range is refused";
}

TEST_F(GamePluginTest, TheFirstGiftIsGrantedOnceTheServerSaysSo)
{
    GamePlugin* plugin = GamePlugin::singleton();
    // The entry's reply said that the gift waits.
    player->setFirstGiftTaken(false);
    // The amounts are compared with this starting value, so the test does not depend on the gold
    // the world gives the player.
    const int gold = player->getGold();
    plugin->msg_S_FIRST_IAP_GIFT(0, Reply({ { "r", "3" } }));
    EXPECT_EQ(player->getGold(), gold);
    plugin->msg_S_FIRST_IAP_GIFT(0, nullptr);
    EXPECT_EQ(player->getGold(), gold);
    // Only this reply pays and sets the taken flag; the refusal with r=3 and the null reply before
    // it leave the gold unchanged.
    plugin->msg_S_FIRST_IAP_GIFT(0, Reply({ { "r", "0" } }));
    EXPECT_EQ(player->getGold(), gold + 50000);
    EXPECT_TRUE(player->getFirstGiftTaken());
    // Taken: the same answer again gives nothing.
    plugin->msg_S_FIRST_IAP_GIFT(0, Reply({ { "r", "0" } }));
    EXPECT_EQ(player->getGold(), gold + 50000);
}

} // namespace
