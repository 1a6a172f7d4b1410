// The controller's handling of the server's replies, against the real game server on loopback:
// each request goes out as the game sends it, the server's reply reaches the controller's handler,
// and the test reads what the handler changed in the player, the controller, the saves and the
// screens. Hostile and broken replies are fed by hand.
#include "src/control/GameController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/value.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/stringutil.h"
#include "mylib/component/FloatMessage.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "src/view/frame/MessageView.h"
#include "support/gameserver.h"
#include "support/redelivery.h"
#include "support/replyprobe.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"

namespace
{

class GameControllerReplyTest : public testing_support::GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "openWebUrl", "(Ljava/lang/String;)V", [this](const std::vector<engine::JniValue>& a) {
                const std::string* url = a.empty() ? nullptr : std::get_if<std::string>(&a[0]);
                opened.push_back(url ? *url : std::string());
                return engine::JniValue();
            });
        ASSERT_TRUE(server.start());
        GameSession::singleton()->setServerURL(server.url());
        startGame();
        frames(1);
        // The start screen's login (refused: the shell gives no token here) is over before a test
        // begins, and its notice gone; so is the screen, which would answer the tests' own logins.
        frames(2);
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
        FloatMessage::singleton()->clearNotices();
        root->removeAllSubViews(GAME_LAYER_SCREEN);
        gc = GameController::singleton();
        player = gc->getMyPlayer();
        ASSERT_NE(player, nullptr);
        player->setName("Hero");
        player->setPackPage(2);
        GamePlugin* plugin = GamePlugin::singleton();
        plugin->setUserID("user-1");
        plugin->setUserToken("login-token-1");
        probe = new testing_support::ReplyProbe();
        for (const char* name : { "S_CHECK_ACCOUNT", "S_ENTER_GAME", "S_INTENSIFY_EQUIP", "S_BIND_ID",
                 "S_EXCHANGE_CODE", "S_BP_REWARD_BATCH_GET", "S_FANGCHENMI", "C_CLOSE_CODE_VIEW", "S_UNLOCK_PACKAGE",
                 "S_UPDATE_GIFT", "S_SEVEN_SIGN", "S_BP_REWARD_GET", "S_FIRST_IAP_GIFT", "S_LEVEL_FUND_GET" })
            probe->listen(number(name));
    }

    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        server.stop();
        MsgCenter::singleton()->removeReceiver(probe);
        probe->release();
        GameSession::destroySingleton();
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "openWebUrl", "(Ljava/lang/String;)V");
        AppSettings::singleton()->setString("links", "hosts", "");
        GameScreenFixture::TearDown();
        GamePlugin::destroySingleton();
    }

    static unsigned number(const char* name) { return MsgMap::singleton()->getMsgNumber(name); }
    void pump() { ASSERT_TRUE(testing_support::PumpUntilAnswered()); }

    // Signs in (as the plugin does with the account check's answer) and enters the game.
    void enter()
    {
        GameSession::sendCheckAccount();
        pump();
        engine::Dictionary* account = probe->last(number("S_CHECK_ACCOUNT"));
        ASSERT_NE(account, nullptr);
        GamePlugin::singleton()->setAccountID(account->uintForKey("account_id"));
        GameSession::singleton()->sendEnterGame(false, false, 0);
        pump();
        pump();
        // The sign-in leaves the real-name notice; the tests start without boxes.
        root->removeAllSubViews(GAME_LAYER_MESSAGE);
    }

    std::vector<MessageView*> boxes() const
    {
        std::vector<MessageView*> found;
        for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* box = dynamic_cast<MessageView*>(child))
                found.push_back(box);
        return found;
    }
    std::string lastBoxText() const
    {
        const std::vector<MessageView*> shown = boxes();
        return shown.empty() ? std::string() : shown.back()->getContentLabel()->getString();
    }
    int bagCount(unsigned id) const { return player->getPackage()->findItemNumberWithID(id); }
    std::vector<std::string> notices() const { return FloatMessage::singleton()->getNotices(); }
    static std::string text(const char* key) { return NewLocalStringMgr::singleton()->getString(key); }
    static engine::Dictionary* reply(const std::string& json)
    {
        JsonObject parser;
        engine::Ref* value = parser.parseJsonAsObject(json.data(), int(json.size()));
        EXPECT_NE(dynamic_cast<engine::Dictionary*>(value), nullptr) << json;
        if (value)
            value->autorelease();
        return dynamic_cast<engine::Dictionary*>(value);
    }
    // Fills the bag up to its last free place with single pieces of equipment.
    void fillBag()
    {
        for (int i = 0; i < 400 && player->checkObtainAssets({ GameAsset(ASSET_ITEM, 100001, 1) }) == 0; ++i)
            player->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_ITEM, 100001, 1), false);
    }

    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    testing_support::LoopbackGameServer server;
    testing_support::ReplyProbe* probe = nullptr;
    GameController* gc = nullptr;
    MyPlayer* player = nullptr;
    std::vector<std::string> opened;
};

// The entry hands the controller the role id and the account data; the reports that waited for a
// role id go out with it, and the server answers them.
TEST_F(GameControllerReplyTest, TheEntryGivesTheRoleAndSendsTheQueueAgain)
{
    gc->sendIntensifyEquip(3, 1, 0, 0, 100);
    ASSERT_EQ(gc->getCheckMessages().size(), 1u);
    EXPECT_EQ(gc->getCheckMessages()[0].send_count, 0) << "no role id yet: nothing goes out";
    enter();
    engine::Dictionary* entered = probe->last(number("S_ENTER_GAME"));
    ASSERT_NE(entered, nullptr);
    ASSERT_GT(entered->uintForKey("rid"), 0u);
    EXPECT_EQ(player->getRoleID(), entered->uintForKey("rid"));
    EXPECT_EQ(gc->getDownCode(), entered->valueForKey("dcode"));
    EXPECT_FALSE(gc->getDownCode().empty());
    EXPECT_EQ(gc->getDLCMapID(), 3001u);
    EXPECT_TRUE(gc->getOpenExchangeCode());
    EXPECT_FALSE(player->getFirstGiftTaken());
    // The report went out with the role id and the server confirmed it.
    EXPECT_EQ(probe->count(number("S_INTENSIFY_EQUIP")), 1u);
    EXPECT_EQ(probe->last(number("S_INTENSIFY_EQUIP"))->intForKey("r"), 0);
    EXPECT_TRUE(gc->getCheckMessages().empty());
}

// Every reward reply of the server, each fed to its handler as the server made it, with what it
// changed.
TEST_F(GameControllerReplyTest, EachReplyOfTheServerChangesWhatItShould)
{
    enter();
    ASSERT_GT(player->getRoleID(), 0u);
    GameSession* session = GameSession::singleton();
    struct Case {
        const char* name;
        std::function<void()> send;
        int gold;
        int diamonds;
        unsigned item;
        int items;
        std::function<void()> check;
    };
    int sevenGold = 0;
    int sevenDiamonds = 0;
    for (const GameAsset& asset : GameController::getSevenSignGift(1)) {
        sevenGold += asset.type == ASSET_GOLD ? asset.count : 0;
        sevenDiamonds += asset.type == ASSET_DIAMOND ? asset.count : 0;
    }
    const Case cases[] = {
        { "mail gift", [session] { session->sendGetMailGift(1, 1); }, 1000, 0, 400001, 3, nullptr },
        { "update gift", [session] { session->sendUpdateGift(); }, 0, 30, 400001, 5,
            [this] { EXPECT_EQ(lastBoxText().rfind(text("useful_073"), 0), 0u) << lastBoxText(); } },
        { "seven-day sign-in", [session] { session->sendSevenSign(); }, sevenGold, sevenDiamonds, 0, 0, nullptr },
        { "buffs", [session] { session->sendBuffList(); }, 0, 0, 0, 0,
            [this] {
                EXPECT_EQ(gc->getExpBuffP1(), 50);
                EXPECT_EQ(gc->getExpBuffPrice()[0], 20);
                EXPECT_EQ(gc->getExpBuffPrice()[1], 50);
                EXPECT_EQ(gc->getGoldBuffHours()[1], 3);
                EXPECT_EQ(gc->getLuckBuffP1(), 20);
                EXPECT_EQ(gc->getLuckBuffPrice()[1], 80);
            } },
        { "top roles", [session] { session->sendTopRoles(1); }, 0, 0, 0, 0,
            [this] {
                ASSERT_NE(gc->getTopRole(0), nullptr);
                EXPECT_EQ(gc->getTopRole(0)->name, "Hero");
                EXPECT_EQ(gc->getTopRole(1), nullptr) << "one role only: the other ranks are cleared";
            } },
        { "banned words", [session] { session->sendIllegalWords(); }, 0, 0, 0, 0,
            [this] {
                EXPECT_TRUE(gc->getNameFilter().FindKeyword("xxcheatxx"));
                EXPECT_FALSE(gc->getNameFilter().FindKeyword("Ayla"));
            } },
        { "endless result",
            [session] {
                session->sendRequestEndless();
                ASSERT_TRUE(testing_support::PumpUntilAnswered());
                session->sendFinishEndless(120, 5, 3, 1, 0, 0, 0, 3);
            },
            0, 0, 0, 0, [this] { EXPECT_EQ(player->getEndlessHigh(), 120); } },
        { "endless rewards", [session] { session->sendEndlessRewardGet(); }, 0, 300, 0, 0, nullptr },
        { "pass reward", [session] { session->sendBPRewardGet(10, 3, 1); }, 500, 0, 0, 0, nullptr },
        { "pass rewards", [session] { session->sendBPRewardBatchGet(10); }, 2000, 0, 0, 0,
            [this] { EXPECT_EQ(probe->last(number("S_BP_REWARD_BATCH_GET"))->intForKey("r"), 0); } },
        { "gift code", [session] { session->sendExchangeInfo("VARIZERI"); }, 0, 50, 0, 0,
            [this] {
                EXPECT_EQ(probe->count(number("S_EXCHANGE_CODE")), 1u) << "the check sends the code";
                EXPECT_EQ(probe->count(number("C_CLOSE_CODE_VIEW")), 1u);
            } },
        { "power full", [session] { session->sendPowerFull(); }, 0, 5, 0, 0, nullptr },
        { "play-time report", [] { GameSession::sendFangChenMi(); }, 0, 0, 0, 0,
            [this] { EXPECT_TRUE(boxes().empty()) << "time left: no warning"; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int gold = player->getGold();
        const int diamonds = player->getDiamond();
        const int items = c.item ? bagCount(c.item) : 0;
        FloatMessage::singleton()->clearNotices();
        c.send();
        pump();
        pump();
        EXPECT_EQ(player->getGold() - gold, c.gold);
        EXPECT_EQ(player->getDiamond() - diamonds, c.diamonds);
        if (c.item)
            EXPECT_EQ(bagCount(c.item) - items, c.items);
        if (c.gold || c.diamonds || c.items)
            EXPECT_FALSE(notices().empty()) << "a reward notice";
        if (c.check)
            c.check();
        root->removeAllSubViews(GAME_LAYER_MESSAGE);
        frames(1);
    }
    EXPECT_TRUE(gc->getWaitingRewards().empty());
}

// A granting reply grants once however often it is delivered: the server's answer to each request
// grants, the same answer delivered again (as a retry or a proxy may deliver it) grants nothing,
// and a granting answer that no request waits for grants nothing either.
TEST_F(GameControllerReplyTest, AGrantingReplyDeliveredAgainGrantsNothing)
{
    enter();
    ASSERT_GT(player->getRoleID(), 0u);
    GameSession* session = GameSession::singleton();
    struct Case {
        const char* name;
        std::function<void()> send;
        const char* again;
    };
    const Case cases[] = {
        { "S_UPDATE_GIFT", [session] { session->sendUpdateGift(); },
            R"({"r":0,"gift":"[{\"t\":2,\"id\":0,\"n\":30}]"})" },
        { "S_SEVEN_SIGN", [session] { session->sendSevenSign(); }, R"({"r":0,"day":1})" },
        { "S_BP_REWARD_GET", [session] { session->sendBPRewardGet(10, 3, 1); },
            R"({"r":0,"gift":{"t":1,"id":0,"n":500}})" },
        { "S_FIRST_IAP_GIFT", [session] { session->sendFirstIAPGift(); }, R"({"r":0})" },
        { "S_LEVEL_FUND_GET", nullptr, R"({"r":0,"idx":0,"diam":100})" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.send) {
            c.send();
            pump();
            pump();
        }
        const int gold = player->getGold();
        const int diamonds = player->getDiamond();
        const std::size_t answers = probe->count(number(c.name));
        for (int i = 0; i < 2; ++i)
            testing_support::deliverReply(c.name, c.again);
        EXPECT_EQ(player->getGold(), gold);
        EXPECT_EQ(player->getDiamond(), diamonds);
        EXPECT_EQ(probe->count(number(c.name)), answers) << "the delivery again is dropped";
        root->removeAllSubViews(GAME_LAYER_MESSAGE);
        frames(1);
    }
}

// A reply is taken once, for the request it answers: the first answer handed over again while a
// second request of its kind is out neither grants again nor stands in for the second's answer; an
// ad reward that no request asked for grants nothing, one asked for once grants once however often
// its answer comes; a save that no download asked for replaces nothing and leaves saving on.
TEST_F(GameControllerReplyTest, AReplyGrantsOnceForTheRequestItAnswers)
{
    enter();
    ASSERT_GT(player->getRoleID(), 0u);
    GameSession* session = GameSession::singleton();
    testing_support::ResponseKeeper keeper;

    const int diamonds = player->getDiamond();
    session->sendUpdateGift();
    pump();
    ASSERT_EQ(keeper.of("S_UPDATE_GIFT").size(), 1u);
    EXPECT_EQ(player->getDiamond(), diamonds + 30);
    session->sendUpdateGift();
    testing_support::ResponseKeeper::redeliver(keeper.of("S_UPDATE_GIFT")[0]);
    pump();
    EXPECT_EQ(keeper.of("S_UPDATE_GIFT").size(), 2u);
    EXPECT_EQ(player->getDiamond(), diamonds + 30) << "the server gave the gift once";
    EXPECT_EQ(probe->count(number("S_UPDATE_GIFT")), 2u) << "the second request's own answer came through";
    root->removeAllSubViews(GAME_LAYER_MESSAGE);
    frames(1);

    player->setDiamond(0);
    testing_support::deliverReply("S_AD_FINISH", R"({"r":0,"mode":0})");
    frames(1);
    EXPECT_EQ(player->getDiamond(), 0) << "no ad was asked for";
    session->sendAdFinish(0);
    pump();
    ASSERT_EQ(keeper.of("S_AD_FINISH").size(), 1u);
    for (int i = 0; i < 2; ++i)
        testing_support::ResponseKeeper::redeliver(keeper.of("S_AD_FINISH")[0]);
    frames(1);
    EXPECT_EQ(player->getDiamond(), 30);

    player->setGold(11);
    ASSERT_TRUE(gc->saveGame());
    JsonObject down;
    down.setDictInt32("r", 0);
    down.setDictString("save", gc->getSaveContent().c_str());
    player->setGold(22);
    ASSERT_TRUE(gc->saveGame());
    std::string kept;
    ASSERT_EQ(ReadWholeFile((writable.path() + "game.sav").c_str(), kept), ReadFileResult::Read);
    testing_support::deliverReply("S_DOWNLOAD_SAVE", down.generateJsonString());
    frames(1);
    std::string after;
    ASSERT_EQ(ReadWholeFile((writable.path() + "game.sav").c_str(), after), ReadFileResult::Read);
    EXPECT_EQ(after, kept);
    EXPECT_FALSE(gc->getNoSave());
    EXPECT_EQ(player->getGold(), 22);
}

// A role save kept on the server is offered; confirming stores it, and the server hears which role
// the device now plays.
TEST_F(GameControllerReplyTest, ACloudSaveIsOfferedStoredAndBound)
{
    enter();
    ASSERT_TRUE(gc->saveGame());
    const std::string content = gc->getSaveContent();
    ASSERT_FALSE(content.empty());
    GameSession::singleton()->sendRoleSaveUp(content);
    pump();
    std::remove((writable.path() + "game.sav").c_str());
    GameSession::singleton()->sendRoleSaveDown();
    pump();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(lastBoxText(), text("useful_164"));
    frames(30);
    ASSERT_TRUE(tap("confirm", boxes().back()));
    EXPECT_TRUE(gc->hasGameSave());
    pump();
    ASSERT_NE(probe->last(number("S_BIND_ID")), nullptr);
    EXPECT_EQ(probe->last(number("S_BIND_ID"))->intForKey("r"), 0);
}

// Once a downloaded save is in place the game says so and ends when the box is closed; nothing is
// saved over the downloaded save meanwhile.
TEST_F(GameControllerReplyTest, ADownloadedSaveEndsTheGameAfterItsMessage)
{
    int exits = 0;
    engine::JniBridge::registerStaticMethod(kAppActivityClass, "exitApp", "()V", [&exits](const auto&) {
        ++exits;
        return engine::JniValue();
    });
    gc->popupSaveMessage();
    EXPECT_FALSE(gc->saveGame());
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(lastBoxText(), text("useful_131"));
    frames(30);
    EXPECT_EQ(exits, 0);
    ASSERT_TRUE(tap(boxes().back()->getButton(0)));
    EXPECT_EQ(exits, 1);
    engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "exitApp", "()V");
}

// A player under age whose time is used up is stopped by the report's refusal: saved, warned, and
// the game ends when the warning is closed.
TEST_F(GameControllerReplyTest, ARefusedPlayTimeReportStopsTheGame)
{
    enter();
    // The account is a minor's, as the real-name check records it.
    ASSERT_TRUE(server.store()->write([](SqlConnection& sql) { return sql.exec("UPDATE accounts SET age = 15"); }));
    int exits = 0;
    engine::JniBridge::registerStaticMethod(kAppActivityClass, "exitApp", "()V", [&exits](const auto&) {
        ++exits;
        return engine::JniValue();
    });
    // The server allows 90 minutes a day; each report counts one.
    for (int minute = 0; minute < 90; ++minute)
        GameSession::sendFangChenMi();
    pump();
    EXPECT_TRUE(boxes().empty());
    const int64_t saves = gc->getSaveCount();
    GameSession::sendFangChenMi();
    pump();
    EXPECT_NE(probe->last(number("S_FANGCHENMI"))->intForKey("r"), 0);
    EXPECT_EQ(gc->getSaveCount(), saves + 1) << "saved before the warning";
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(lastBoxText(), text("useful_246"));
    frames(30);
    ASSERT_TRUE(tap(boxes().back()->getButton(0)));
    EXPECT_EQ(exits, 1);
    engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "exitApp", "()V");
}

// A reply whose JSON did not parse reaches the handlers without payload: it is no success and
// changes nothing.
TEST_F(GameControllerReplyTest, AReplyWithoutPayloadChangesNothing)
{
    using Handler = void (GameController::*)(unsigned, engine::Ref*);
    const Handler handlers[] = { &GameController::msg_S_FANGCHENMI, &GameController::msg_S_ENTER_GAME,
        &GameController::msg_S_RETURN_GAME, &GameController::msg_S_GET_MAIL_GIFT, &GameController::msg_S_UPDATE_GIFT,
        &GameController::msg_S_SEVEN_SIGN, &GameController::msg_S_BUFF_LIST, &GameController::msg_S_TOP_ROLES,
        &GameController::msg_S_ILLEGAL_WORDS, &GameController::msg_S_ROLE_SAVE_DOWN,
        &GameController::msg_S_EL_REWARD_GET, &GameController::msg_S_FINISH_ENDLESS,
        &GameController::msg_S_BP_REWARD_GET, &GameController::msg_S_BP_REWARD_BATCH_GET,
        &GameController::msg_S_POWER_FULL, &GameController::msg_S_EXCHANGE_CODE, &GameController::msg_S_EXCHANGE_INFO };
    pump();
    player->setRoleID(7);
    const int gold = player->getGold();
    const int diamonds = player->getDiamond();
    const int64_t saves = gc->getSaveCount();
    for (Handler handler : handlers) {
        (gc->*handler)(0, nullptr);
        (gc->*handler)(0, engine::String::create("not an object"));
    }
    frames(1);
    EXPECT_EQ(player->getRoleID(), 7u);
    EXPECT_EQ(player->getGold(), gold);
    EXPECT_EQ(player->getDiamond(), diamonds);
    EXPECT_EQ(gc->getSaveCount(), saves);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0);
}

// Rewards are read through their table: what would take from the player or change kind is refused.
TEST_F(GameControllerReplyTest, HostileRewardsAreRefused)
{
    struct Case {
        const char* name;
        const char* list;
        int gold;
        int diamonds;
    };
    const Case cases[] = {
        { "a negative count", R"([{"t":1,"id":0,"n":-5000}])", 0, 0 },
        { "a type past the item", R"([{"t":9,"id":100001,"n":1}])", 0, 0 },
        { "a count past the cap", R"([{"t":2,"id":0,"n":100000000}])", 0, 0 },
        { "gold with an item id", R"([{"t":1,"id":100001,"n":5}])", 0, 0 },
        { "text for a number", R"([{"t":"1","id":0,"n":"12abc"}])", 0, 0 },
        { "no array", R"({"t":1,"id":0,"n":5})", 0, 0 },
        { "a good one beside a bad one", R"([{"t":1,"id":0,"n":-9},{"t":2,"id":0,"n":7}])", 0, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int gold = player->getGold();
        const int diamonds = player->getDiamond();
        JsonObject doc;
        doc.setDictInt32("r", 0);
        doc.setDictString("gi", c.list);
        gc->addMailGiftRequest();
        gc->msg_S_GET_MAIL_GIFT(number("S_GET_MAIL_GIFT"), reply(doc.generateJsonString()));
        EXPECT_EQ(player->getGold() - gold, c.gold);
        EXPECT_EQ(player->getDiamond() - diamonds, c.diamonds);
    }
}

// A reward the bag has no room for waits, survives a save and a load, and is given as soon as the
// bag has room; nothing is dropped.
TEST_F(GameControllerReplyTest, RewardsForAFullBagWaitForRoom)
{
    fillBag();
    ASSERT_NE(player->checkObtainAssets({ GameAsset(ASSET_ITEM, 100001, 1) }), 0);
    const int diamonds = player->getDiamond();
    const int potions = bagCount(400001);
    gc->addMailGiftRequest();
    gc->msg_S_GET_MAIL_GIFT(number("S_GET_MAIL_GIFT"),
        reply(R"({"r":0,"gi":"[{\"t\":2,\"id\":0,\"n\":9},{\"t\":4,\"id\":100001,\"n\":2}]"})"));
    EXPECT_EQ(player->getDiamond() - diamonds, 9) << "what needs no room is given";
    ASSERT_EQ(gc->getWaitingRewards().size(), 1u);
    EXPECT_EQ(gc->getWaitingRewards()[0].asset, GameAsset(ASSET_ITEM, 100001, 2));
    EXPECT_EQ(gc->getWaitingRewards()[0].reason, ASSET_OP_MAIL_ITEM);
    const std::vector<std::string> shown = notices();
    EXPECT_NE(
        std::find(shown.begin(), shown.end(), NewLocalStringMgr::singleton()->getStringWithCode(200)), shown.end());

    // The waiting reward is part of the main save.
    ASSERT_TRUE(gc->saveGame());
    gc->giveRewards(ASSET_OP_SCRIPT, {}, false);
    ASSERT_TRUE(gc->loadGame());
    ASSERT_EQ(gc->getWaitingRewards().size(), 1u);
    EXPECT_EQ(gc->getWaitingRewards()[0].asset.count, 2);

    // Room for one: one is given, one waits; room for the other: it is given too.
    std::vector<unsigned> pieces;
    player->getPackage()->forEachItem([&pieces](Item* item) {
        if (item->getTemplateID() == 100001)
            pieces.push_back(item->getIndexKey());
        return pieces.size() < 2;
    });
    ASSERT_EQ(pieces.size(), 2u);
    ASSERT_EQ(gc->feedbackRemoveItems({ pieces[0] }), 0);
    frames(2);
    ASSERT_EQ(gc->getWaitingRewards().size(), 1u);
    EXPECT_EQ(gc->getWaitingRewards()[0].asset.count, 1);
    ASSERT_EQ(gc->feedbackRemoveItems({ pieces[1] }), 0);
    frames(2);
    EXPECT_TRUE(gc->getWaitingRewards().empty());
    EXPECT_EQ(bagCount(400001), potions);
}

// Addresses and shop rows of a reply are checked before use.
TEST_F(GameControllerReplyTest, AddressesAndShopRowsOfARepliesAreChecked)
{
    const char* offer = R"({"r":269,"url":"https://updates.example.org/get","gift":"[{\"t\":2,\"id\":0,\"n\":5}]"})";
    gc->msg_S_UPDATE_GIFT(number("S_UPDATE_GIFT"), reply(offer));
    EXPECT_TRUE(boxes().empty()) << "an address of no configured host is not offered";
    AppSettings::singleton()->setString("links", "hosts", "updates.example.org");
    const int diamonds = player->getDiamond();
    gc->msg_S_UPDATE_GIFT(number("S_UPDATE_GIFT"), reply(offer));
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(player->getDiamond(), diamonds) << "the offer gives nothing";
    frames(30);
    ASSERT_TRUE(tap("confirm", boxes().back()));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://updates.example.org/get");

    struct Row {
        const char* name;
        const char* row;
        bool taken;
    };
    const Row rows[] = {
        { "an offer of the shop's kind", R"({"id":"990001","itemid":"400001","cost":"1;0;50","storage":"0"})", true },
        { "a price below 0", R"({"id":"990002","itemid":"400001","cost":"1;0;-50","storage":"0"})", false },
        { "a price of no asset kind", R"({"id":"990003","itemid":"400001","cost":"7;0;50","storage":"0"})", false },
        { "a stack below 1", R"({"id":"990004","itemid":"400001","stack":"0","storage":"0"})", false },
        { "no id", R"({"itemid":"400001","cost":"1;0;50"})", false },
    };
    std::string shop = "[";
    for (const Row& row : rows)
        shop += std::string(shop.size() > 1 ? "," : "") + row.row;
    shop += ",\"not a row\"]";
    gc->msg_S_ENTER_GAME(number("S_ENTER_GAME"), reply(R"({"rid":5,"shop":)" + shop + "}"));
    for (const Row& row : rows) {
        const unsigned id = unsigned(std::strtoul(reply(row.row)->valueForKey("id").c_str(), nullptr, 10));
        EXPECT_EQ(EntityMgr::singleton()->getTemplate<GoodsTemplate>(id) != nullptr, row.taken) << row.name;
    }
    EXPECT_EQ(player->getRoleID(), 5u);
}

// Recoveries name the unit by its index key as the unsigned number it is.
TEST_F(GameControllerReplyTest, ARecoveryNamesItsUnitByTheWholeIndexKey)
{
    listen("C_UNIT_RECOVER", { "ik" });
    gc->notifyRecover(3000000000u, DamageMode::BOTTLE, 5, 10, 0, 0);
    frames(1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "C_UNIT_RECOVER ik=3000000000");
}

} // namespace

// Without an ad the sign-in's ad reward asks again; asking again is reported and gives nothing yet.
TEST_F(GameControllerReplyTest, TheSignInAdRetryIsReported)
{
    std::vector<std::string> events;
    engine::JniBridge::registerStaticMethod(kAnalyticsWrapperClass, "onCustomEvent",
        "(Ljava/lang/String;DLjava/lang/String;)V", [&events](const std::vector<engine::JniValue>& a) {
            const std::string* name = a.empty() ? nullptr : std::get_if<std::string>(&a[0]);
            events.push_back(name ? *name : std::string());
            return engine::JniValue();
        });
    const int gold = player->getGold();
    gc->adSignReward(1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(lastBoxText(), NewLocalStringMgr::singleton()->getStringWithCode(284));
    EXPECT_TRUE(events.empty());
    frames(30);
    ASSERT_TRUE(tap("confirm", boxes().back()));
    EXPECT_EQ(events, std::vector<std::string>({ "AdSign" }));
    EXPECT_EQ(player->getGold(), gold);
    EXPECT_EQ(lastBoxText(), NewLocalStringMgr::singleton()->getStringWithCode(284)) << "still no ad";
    engine::JniBridge::unregisterStaticMethod(
        kAnalyticsWrapperClass, "onCustomEvent", "(Ljava/lang/String;DLjava/lang/String;)V");
}
