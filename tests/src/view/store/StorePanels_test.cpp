// The store panels as a player meets them: the buff shop and the ad buffs, gold and crystals, the
// level fund and the first gift, tapped through the touch dispatcher, with the real game server's
// replies where a panel asks the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/userdefault.h"
#include "mylib/common/localtime.h"
#include "mylib/common/platformmgr.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/BackView.h"
#include "src/view/store/BuffShopView.h"
#include "src/view/store/BuyGoldView.h"
#include "src/view/store/FirstGiftView.h"
#include "src/view/store/LevelGiftView.h"
#include "mylib/component/Veil.h"
#include "support/adplugin.h"
#include "support/gameserver.h"
#include "support/itemscreen.h"
#include "support/redelivery.h"

namespace
{

using testing_support::findNode;

// Keeps the payload of the last message it was given.
class LastPayload : public engine::Ref
{
public:
    ~LastPayload() override { engine::safeRelease(payload); }
    void receive(unsigned, engine::Ref* p)
    {
        engine::safeRelease(payload);
        payload = p;
        if (payload)
            payload->retain();
    }
    engine::Ref* payload = nullptr;
};

class StorePanelsTest : public testing_support::ItemScreenFixture
{
protected:
    void SetUp() override
    {
        ItemScreenFixture::SetUp();
        setNetwork(1);
        engine::UserDefault::getInstance()->setIntegerForKey(BuyCrystalView::kAdDayKey, 0);
        notices();
    }
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        if (_server_started)
            _server.stop();
        if (_last)
            MsgCenter::singleton()->removeReceiver(_last);
        engine::safeRelease(_last);
        ItemScreenFixture::TearDown();
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
    }

    void setNetwork(int state)
    {
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [state](const std::vector<engine::JniValue>&) { return state; });
    }
    void useAdPlugin() { _ads = testing_support::AdPlugin::install(); }

    // The real server, signed in and entered as the player's role.
    void signIn()
    {
        ASSERT_TRUE(_server.start());
        _server_started = true;
        GameSession::singleton()->setServerURL(_server.url());
        player->setName("Hero");
        GamePlugin::singleton()->setUserID("user-1");
        GamePlugin::singleton()->setUserToken("login-token-1");
        listen("S_ENTER_GAME", { "r", "rid" });
        GameSession::sendCheckAccount();
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
        GameSession::singleton()->sendEnterGame(false, false, 0);
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
        ASSERT_FALSE(messages().empty());
        const std::string entry = messages().back();
        const std::size_t rid = entry.find("rid=");
        ASSERT_NE(rid, std::string::npos) << entry;
        player->setRoleID(unsigned(std::stoul(entry.substr(rid + 4))));
        clearMessages();
        // The sign-in's notices (the real-name state) are answered first.
        while (MessageView* box = topMessageBox()) {
            box->removeFromParent();
            frames(1);
        }
    }
    void pump() { ASSERT_TRUE(testing_support::PumpUntilAnswered()); }
    std::size_t pending() const { return engine::HttpClient::getInstance()->getPendingCount(); }

    // Sends the request and answers the payload of its reply.
    engine::Ref* replyOf(const char* name, const std::function<void()>& send)
    {
        if (!_last)
            _last = new LastPayload();
        MsgCenter::singleton()->removeReceiver(_last);
        MsgCenter::singleton()->addReceiver(
            MsgMap::singleton()->getMsgNumber(name), _last, msg_selector(LastPayload::receive));
        send();
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        return _last->payload;
    }

    // A pop-up made from its layout as its opener makes it, on the panel layer.
    template <class T> T* showPanel(const char* file)
    {
        auto* view = dynamic_cast<T*>(ViewNode::createFromCCB(file, nullptr));
        EXPECT_NE(view, nullptr) << file;
        if (view)
            store_panel::showOnPanelLayer(view);
        frames(1);
        return view;
    }
    bool shown(const std::string& name, engine::Node* under)
    {
        engine::Node* node = findNode(under, name);
        EXPECT_NE(node, nullptr) << name;
        return node && node->isVisible();
    }
    void confirmBox()
    {
        MessageView* box = topMessageBox();
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(tap("confirm", box));
        seconds(0.5f);
    }
    int crystals() const { return player->getPackage()->findItemNumberWithID(610008); }

    testing_support::LoopbackGameServer _server;
    bool _server_started = false;
    LastPayload* _last = nullptr;
    testing_support::AdPlugin* _ads = nullptr;
};

TEST_F(StorePanelsTest, TheBuffShopTakesDiamondsOnlyWhenTheServerGrantsTheBuff)
{
    signIn();
    listen("S_CHECK_BUFF", { "exp", "gold", "luck" });
    listen("S_BUY_BUFF", { "r" });
    engine::Ref* list = replyOf("S_BUFF_LIST", [] { GameSession::singleton()->sendBuffList(); });
    ASSERT_NE(list, nullptr);
    // The server's offers: experience 20 or 50 diamonds for 1 or 3 hours.
    EXPECT_EQ(GameController::singleton()->getExpBuffPrice()[0], 20);
    player->setDiamond(20);
    auto* shop = showPanel<BuffShopView>("ccb/ui/buffshop");
    ASSERT_NE(shop, nullptr);
    shop->updateWithData(list);
    EXPECT_EQ(labelText(findNode(shop, "price_label_1_1")), "20");
    EXPECT_EQ(dynamic_cast<engine::Label*>(findNode(shop, "price_label_1_1"))->getColor(), engine::Color3B::WHITE);
    EXPECT_NE(dynamic_cast<engine::Label*>(findNode(shop, "price_label_1_2"))->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(shop->getBuyButton(0, 1)->getText(), "3 h");
    EXPECT_EQ(labelText(findNode(shop, "title_label_3")), "Luck +20");
    pump();
    // No buff runs yet: the running marks are hidden.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "S_CHECK_BUFF exp=0 gold=0 luck=0");
    for (const char* name : { "buy_root_1", "buy_root_2", "buy_root_3" })
        EXPECT_FALSE(shown(name, shop)) << name;

    // The exact price buys; until the server answers, the diamonds stay.
    ASSERT_TRUE(tap(shop->getBuyButton(0, 0)));
    EXPECT_EQ(shop->getPendingPrice(), 20);
    EXPECT_EQ(player->getDiamond(), 20);
    EXPECT_EQ(pending(), 1u);
    // The grant, then the running buffs asked for again; both replies may come within one wait.
    pump();
    pump();
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[1], "S_BUY_BUFF r=0");
    EXPECT_EQ(player->getDiamond(), 0);
    EXPECT_EQ(messages()[2].find("exp=0"), std::string::npos) << messages()[2];
    EXPECT_TRUE(shown("buy_root_1", shop));
    EXPECT_NE(labelText(findNode(shop, "buff_label_1")).find("Active until"), std::string::npos);
    EXPECT_FALSE(shown("buy_root_2", shop));

    // Too few diamonds: code 102, nothing sent.
    notices();
    ASSERT_TRUE(tap(shop->getBuyButton(1, 1)));
    EXPECT_EQ(notices(), std::vector<std::string>({ codeText(102) }));
    EXPECT_EQ(pending(), 0u);
    // The second option of gold: its own price (50), its own hours (3) sent.
    player->setDiamond(60);
    ASSERT_TRUE(tap(shop->getBuyButton(1, 1)));
    pump();
    EXPECT_EQ(player->getDiamond(), 10);
    pump();

    // A refusal costs nothing and still asks for the running buffs.
    player->setDiamond(100);
    // The refusal is taken in the tap's own frame, before the server's answer can come.
    ASSERT_NE(shop->getBuyButton(2, 0), nullptr);
    director->getEventDispatcher()->tap(1, testing_support::centreOf(shop->getBuyButton(2, 0)));
    MsgCenter::singleton()->handleMsg(MsgMap::singleton()->getMsgNumber("S_BUY_BUFF"), payload({ { "r", "5" } }));
    frames(1);
    EXPECT_EQ(player->getDiamond(), 100);
    EXPECT_EQ(shop->getPendingPrice(), 0);
    EXPECT_EQ(notices().back(), codeText(5));
    EXPECT_GE(pending(), 1u);
    // The server's own answer to that tap, and the running buffs it asks for again, come in.
    for (int wait = 0; wait < 4 && pending() > 0; ++wait)
        pump();
    ASSERT_EQ(pending(), 0u);

    // Without network: the box of code 7, nothing sent.
    setNetwork(0);
    const std::size_t boxes = layerSize(GAME_LAYER_MESSAGE);
    ASSERT_TRUE(tap(shop->getBuyButton(2, 0)));
    EXPECT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes + 1);
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(player->getDiamond(), 100);
}

// A purchase whose request fails lets the shop go: nothing is paid, the veil drops, the close
// button closes it again.
TEST_F(StorePanelsTest, AFailedPurchaseReleasesTheBuffShop)
{
    signIn();
    engine::Ref* list = replyOf("S_BUFF_LIST", [] { GameSession::singleton()->sendBuffList(); });
    ASSERT_NE(list, nullptr);
    player->setDiamond(20);
    auto* shop = showPanel<BuffShopView>("ccb/ui/buffshop");
    ASSERT_NE(shop, nullptr);
    shop->updateWithData(list);
    pump();
    // The server is gone from under the shop: its answer is a failed transfer.
    testing_support::LoopbackServer broken(
        [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
    GameSession::singleton()->setServerURL(broken.url());
    ASSERT_TRUE(tap(shop->getBuyButton(0, 0)));
    EXPECT_EQ(shop->getPendingPrice(), 20);
    pump();
    EXPECT_EQ(shop->getPendingPrice(), 0);
    EXPECT_EQ(player->getDiamond(), 20);
    EXPECT_EQ(Veil::singleton()->getMask(), 0u) << "no wait veil is left up";
    EXPECT_EQ(notices().back(), codeText(7));
    ASSERT_TRUE(tap("close", shop));
    seconds(0.5f);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
}

// Claims without network open the no-network box and send nothing.
TEST_F(StorePanelsTest, ClaimsWithoutNetworkShowTheNoNetworkBox)
{
    signIn();
    player->setLevel(20);
    player->setFirstGiftTaken(false);
    auto* fund = showPanel<LevelGiftView>("ccb/ui/lg");
    ASSERT_NE(fund, nullptr);
    pump();
    auto* row = dynamic_cast<RewardCell*>(fund->getScrollLayer()->getItemByIndex(0));
    ASSERT_NE(row, nullptr);
    setNetwork(0);
    FirstGiftView* gift = nullptr;
    struct Case {
        const char* name;
        std::function<void()> tapIt;
    };
    const Case cases[] = {
        { "a level-fund row", [&] { tapNode(row->getGetButton()); } },
        { "all level-fund rows", [&] { tap("oneGetBtn", fund); } },
        { "the first gift",
            [&] {
                root->removeAllSubViews(GAME_LAYER_PANEL);
                gift = showPanel<FirstGiftView>("ccb/ui/fg");
                ASSERT_NE(gift, nullptr);
                tap("oneGetBtn", gift);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxes = layerSize(GAME_LAYER_MESSAGE);
        c.tapIt();
        EXPECT_EQ(pending(), 0u);
        ASSERT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes + 1);
        EXPECT_EQ(topMessageBox()->getContentLabel()->getString(), codeText(7));
        topMessageBox()->removeFromParent();
        frames(1);
    }
}

// A level-fund claim that the server answers once and that is delivered again grants its diamonds
// once.
TEST_F(StorePanelsTest, ALevelFundClaimDeliveredAgainGrantsOnce)
{
    signIn();
    player->setLevel(20);
    player->setDiamond(0);
    auto* fund = showPanel<LevelGiftView>("ccb/ui/lg");
    ASSERT_NE(fund, nullptr);
    pump();
    auto* row = dynamic_cast<RewardCell*>(fund->getScrollLayer()->getItemByIndex(1));
    ASSERT_NE(row, nullptr);
    tapNode(row->getGetButton());
    pump();
    EXPECT_EQ(player->getDiamond(), 80);
    testing_support::deliverReply("S_LEVEL_FUND_GET", R"({"r":0,"diam":80,"idx":1})");
    frames(1);
    EXPECT_EQ(player->getDiamond(), 80);
}

// A claim's answer handed over again while another claim is out pays nothing more: each answer
// settles its own claim.
TEST_F(StorePanelsTest, AFundClaimsAnswerDeliveredAgainWhileAnotherIsOutPaysOnlyTheServersGrants)
{
    signIn();
    player->setLevel(20);
    player->setDiamond(0);
    testing_support::ResponseKeeper keeper;
    auto* fund = showPanel<LevelGiftView>("ccb/ui/lg");
    ASSERT_NE(fund, nullptr);
    pump();
    auto* second = dynamic_cast<RewardCell*>(fund->getScrollLayer()->getItemByIndex(1));
    ASSERT_NE(second, nullptr);
    tapNode(second->getGetButton());
    pump();
    EXPECT_EQ(player->getDiamond(), 80);
    ASSERT_EQ(keeper.of("S_LEVEL_FUND_GET").size(), 1u);
    // The list was built again with the answer.
    auto* first = dynamic_cast<RewardCell*>(fund->getScrollLayer()->getItemByIndex(0));
    ASSERT_NE(first, nullptr);
    // The tap takes no frame here: the first answer comes again before the second claim's can.
    engine::Director::getInstance()->getEventDispatcher()->tap(1, testing_support::centreOf(first->getGetButton()));
    testing_support::ResponseKeeper::redeliver(keeper.of("S_LEVEL_FUND_GET")[0]);
    pump();
    frames(1);
    EXPECT_EQ(player->getDiamond(), 130) << "80 for the second row, then 50 for the first";
    EXPECT_TRUE(fund->getRecords()[0].at("isGet").asBool());
}

// A claim whose panel is closed by the back key before the answer comes (the tap and the key take
// no frame here, so both come first): the panel stays until the answer, and the player gets what
// the server granted.
TEST_F(StorePanelsTest, AFundClaimOutlivesTheBackKeyThatWouldCloseItsPanel)
{
    signIn();
    player->setLevel(20);
    struct Case {
        const char* name;
        bool all;
        int diamonds;
    };
    const Case cases[] = {
        { "one row", false, 50 },
        { "every reached row", true, 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setDiamond(0);
        auto* fund = showPanel<LevelGiftView>("ccb/ui/lg");
        ASSERT_NE(fund, nullptr);
        pump();
        frames(30);
        engine::Node* button = c.all ? findNode(fund, "oneGetBtn") : nullptr;
        if (!c.all) {
            auto* row = dynamic_cast<RewardCell*>(fund->getScrollLayer()->getItemByIndex(0));
            ASSERT_NE(row, nullptr);
            button = row->getGetButton();
        }
        ASSERT_NE(button, nullptr);
        engine::Director::getInstance()->getEventDispatcher()->tap(1, testing_support::centreOf(button));
        GameController::singleton()->setResponseBack(0);
        fund->msg_C_POPUP_BACK(0, nullptr);
        EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 1u);
        EXPECT_NE(fund->getRunningAnimation(), "close") << "the panel waits for its claim";
        pump();
        frames(1);
        EXPECT_EQ(player->getDiamond(), c.diamonds);
        // Answered, the back key closes the panel as before.
        post("C_ANDROID_BACK");
        frames(30);
        EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    }
}

TEST_F(StorePanelsTest, TheBuffShopAnswersTheBackKeyOnceAndNotWhileAPurchaseWaits)
{
    auto* shop = showPanel<BuffShopView>("ccb/ui/buffshop");
    ASSERT_NE(shop, nullptr);
    // Another pop-up has answered this press already.
    GameController::singleton()->setResponseBack(20);
    shop->msg_C_POPUP_BACK(0, nullptr);
    EXPECT_TRUE(shop->isVisible());
    GameController::singleton()->setResponseBack(0);
    shop->msg_C_POPUP_BACK(0, nullptr);
    EXPECT_EQ(GameController::singleton()->getResponseBack(), 20);
    seconds(0.5f);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    // A null list only logs.
    auto* again = showPanel<BuffShopView>("ccb/ui/buffshop");
    ASSERT_NE(again, nullptr);
    again->updateWithData(nullptr);
    EXPECT_EQ(pending(), 0u);
}

TEST_F(StorePanelsTest, AnAdBuffIsAskedForEvenWhenTheAdEndsAfterThePanelClosed)
{
    signIn();
    useAdPlugin();
    listen("S_CHECK_BUFF", { "exppr", "expre" });
    listen("S_BUY_AD_BUFF", { "r" });
    engine::Ref* list = replyOf("S_AD_BUFF_LIST", [] { GameSession::singleton()->sendAdBuffList(); });
    ASSERT_NE(list, nullptr);
    auto* panel = showPanel<BuffAdView>("ccb/ui/buffad");
    ASSERT_NE(panel, nullptr);
    panel->updateWithData(list);
    EXPECT_EQ(labelText(findNode(panel, "progress_label_1")), "Ads watched 0/3");
    EXPECT_EQ(panel->getBuyButton(2)->getText(), "Watch (20 min)");
    EXPECT_EQ(labelText(findNode(panel, "time_label_1")), "Lasts 30 min");
    pump();
    EXPECT_EQ(messages().back(), "S_CHECK_BUFF exppr=0 expre=3");

    ASSERT_TRUE(tap(panel->getBuyButton(0)));
    EXPECT_EQ(_ads->shown, 1);
    EXPECT_EQ(pending(), 0u);
    // The panel goes before the ad ends.
    ASSERT_TRUE(tap("close", panel));
    seconds(0.5f);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    post("C_AD_REWARD");
    frames(1);
    EXPECT_EQ(pending(), 1u);
    pump();
    EXPECT_EQ(messages().back(), "S_BUY_AD_BUFF r=0");
    // The server counted the ad.
    engine::Ref* check = replyOf("S_CHECK_BUFF", [] { GameSession::singleton()->sendCheckBuff(); });
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(messages().back(), "S_CHECK_BUFF exppr=1 expre=3");
}

TEST_F(StorePanelsTest, GoldTiersFollowTheHighestFloorAndTheExactPriceBuys)
{
    struct Floor {
        int floor;
        int first;
    };
    for (const Floor f : { Floor { 0, 0 }, Floor { 40, 0 }, Floor { 41, 1 }, Floor { 80, 1 }, Floor { 81, 2 } })
        EXPECT_EQ(BuyGoldView::firstTier(f.floor), f.first) << f.floor;

    player->setMaxFloor(41);
    auto* panel = showPanel<BuyGoldView>("ccb/ui/buygold");
    ASSERT_NE(panel, nullptr);
    const char* golds[] = { "+5000", "+20000", "+50000", "+200000" };
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(panel->getTierButton(i), nullptr);
        EXPECT_EQ(panel->getTierButton(i)->getText(), golds[i]);
        EXPECT_EQ(panel->getTierButton(i)->getParent(), findNode(panel, "buy_root_" + std::to_string(i)));
    }
    // Tier 1: 5000 gold for 225 diamonds.
    player->setDiamond(225);
    player->setGold(0);
    tapNode(panel->getTierButton(0));
    confirmBox();
    EXPECT_EQ(player->getDiamond(), 0);
    EXPECT_EQ(player->getGold(), 5000);
    // Too few diamonds: code 102, nothing changes.
    tapNode(panel->getTierButton(0));
    confirmBox();
    EXPECT_EQ(notices().back(), codeText(102));
    EXPECT_EQ(player->getGold(), 5000);
}

TEST_F(StorePanelsTest, CrystalsNeedRoomInTheBagAndTheDailyAdCellComesBackTheNextDay)
{
    useAdPlugin();
    auto* panel = showPanel<BuyCrystalView>("ccb/ui/buycrystal");
    ASSERT_NE(panel, nullptr);
    for (int offer = 0; offer < 3; ++offer) {
        BuyCrystalCell* cell = panel->getCell(offer);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(shown("diamond", cell));
        EXPECT_FALSE(shown("play", cell));
        EXPECT_FALSE(shown("free", cell));
    }
    BuyCrystalCell* ad = panel->getCell(3);
    ASSERT_NE(ad, nullptr);
    EXPECT_FALSE(shown("diamond", ad));
    EXPECT_TRUE(shown("free", ad));

    // A full bag: the diamonds stay and code 200 tells why.
    player->setPackPage(1);
    const std::vector<unsigned> stuff = templatesOf(true);
    ASSERT_GE(stuff.size(), 1u);
    while (player->getPackageSpace() > 0)
        give(stuff[0]);
    player->setDiamond(600);
    tapNode(panel->getCell(0));
    confirmBox();
    EXPECT_EQ(notices().back(), codeText(200));
    EXPECT_EQ(player->getDiamond(), 600);
    EXPECT_EQ(crystals(), 0);
    // With room, the exact price buys the pack.
    player->clearAllItemsInPackage();
    tapNode(panel->getCell(0));
    confirmBox();
    EXPECT_EQ(player->getDiamond(), 0);
    EXPECT_EQ(crystals(), 1);

    // The ad ends after the panel has closed: the crystal is still given, the day recorded.
    tapNode(ad);
    EXPECT_EQ(_ads->shown, 1);
    ASSERT_TRUE(tap("close", panel));
    seconds(0.5f);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    post("C_AD_REWARD");
    frames(1);
    EXPECT_EQ(crystals(), 2);
    const int today = LocalTime::singleton()->getTimeDate(LocalTime::singleton()->getCurrentTimestamp()).tm_mday;
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(BuyCrystalView::kAdDayKey, 0), today);
    // The same day the ad cell stays away; the next day it is back.
    panel = showPanel<BuyCrystalView>("ccb/ui/buycrystal");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getCell(3), nullptr);
    // An ad taken from an open panel takes its cell away.
    later(86400);
    ASSERT_TRUE(tap("close", panel));
    seconds(0.5f);
    panel = showPanel<BuyCrystalView>("ccb/ui/buycrystal");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getCell(3), nullptr);
    tapNode(panel->getCell(3));
    post("C_AD_REWARD");
    frames(1);
    EXPECT_EQ(panel->getCell(3), nullptr);
    EXPECT_EQ(crystals(), 3);
}

TEST_F(StorePanelsTest, TheLevelFundClaimsOneRowAndThenAllReachedRows)
{
    signIn();
    player->setLevel(20);
    player->setDiamond(0);
    listen("S_LEVEL_FUND_INFO", { "r", "step" });
    listen("S_LEVEL_FUND_GET", { "r", "diam", "idx" });
    listen("S_LEVEL_FUND_BATCH_GET", { "r", "diam", "step" });
    auto* fund = showPanel<LevelGiftView>("ccb/ui/lg");
    ASSERT_NE(fund, nullptr);
    pump();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "S_LEVEL_FUND_INFO r=0 step=0000");
    ASSERT_EQ(fund->getRecords().size(), 4u);
    EXPECT_TRUE(shown("oneGetBtn", fund));
    MyScrollLayer* list = fund->getScrollLayer();
    ASSERT_NE(list, nullptr);
    auto* row2 = dynamic_cast<RewardCell*>(list->getItemByIndex(1));
    auto* row4 = dynamic_cast<RewardCell*>(list->getItemByIndex(3));
    ASSERT_NE(row2, nullptr);
    ASSERT_NE(row4, nullptr);
    EXPECT_EQ(labelText(findNode(row2, "level")), "10");
    EXPECT_EQ(labelText(findNode(row2, "diamonds")), "80");
    EXPECT_TRUE(row2->getGetButton()->isEnabled());
    // Level 30 is not reached.
    EXPECT_FALSE(row4->getGetButton()->isEnabled());

    tapNode(row2->getGetButton());
    pump();
    EXPECT_EQ(messages().back(), "S_LEVEL_FUND_GET r=0 diam=80 idx=1");
    EXPECT_EQ(player->getDiamond(), 80);
    const std::vector<std::string> shownNotices = notices();
    EXPECT_NE(std::find(shownNotices.begin(), shownNotices.end(), "Level fund: diamonds +80"), shownNotices.end());
    EXPECT_FALSE(fund->getRecords()[0].at("isGet").asBool());
    EXPECT_TRUE(fund->getRecords()[1].at("isGet").asBool());

    // All reached rows: levels 5 and 20 (the row of level 10 is taken).
    ASSERT_TRUE(tap("oneGetBtn", fund));
    pump();
    EXPECT_EQ(messages().back(), "S_LEVEL_FUND_BATCH_GET r=0 diam=170 step=1010");
    EXPECT_EQ(player->getDiamond(), 250);
    EXPECT_FALSE(shown("oneGetBtn", fund));
    EXPECT_FALSE(fund->getRecords()[3].at("isGet").asBool());
    EXPECT_TRUE(fund->getRecords()[2].at("isGet").asBool());
}

TEST_F(StorePanelsTest, TheLevelFundReadsItsClaimMarksWithinTheirBound)
{
    setNetwork(0);
    auto* fund = showPanel<LevelGiftView>("ccb/ui/lg");
    ASSERT_NE(fund, nullptr);
    EXPECT_EQ(pending(), 0u);
    player->setLevel(10);
    auto rows = [](int n) {
        engine::Array* gs = engine::Array::create();
        for (int i = 0; i < n; ++i) {
            engine::Dictionary* row = engine::Dictionary::create();
            row->setString("lv", std::to_string(5 * (i + 1)));
            row->setString("diam", "10");
            gs->addObject(row);
        }
        return gs;
    };
    struct Case {
        std::string step;
        std::vector<bool> claimed;
        bool claimAll;
    };
    const Case cases[] = {
        // Rows past the end of the marks count as claimed; marks other than "0" mean claimed.
        { "0", { false, true, true }, true },
        { "x0", { true, false, true }, true },
        { "110", { true, true, false }, false },
        // Marks longer than any list are refused whole: every row reads as claimed.
        { std::string(LevelGiftView::kMaxRows + 1, '0'), { true, true, true }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.substr(0, 8));
        engine::Dictionary* reply = payload({ { "r", "0" }, { "step", c.step } });
        reply->setObject(rows(3), "gs");
        fund->msg_S_LEVEL_FUND_INFO(0, reply);
        ASSERT_EQ(fund->getRecords().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(fund->getRecords()[i].at("isGet").asBool(), c.claimed[i]) << i;
        EXPECT_EQ(shown("oneGetBtn", fund), c.claimAll);
    }
    // A claim of a row outside the list still grants its diamonds.
    player->setDiamond(0);
    fund->msg_S_LEVEL_FUND_GET(0, payload({ { "r", "0" }, { "diam", "7" }, { "idx", "9" } }));
    EXPECT_EQ(player->getDiamond(), 7);
    // A refusal changes nothing.
    fund->msg_S_LEVEL_FUND_BATCH_GET(0, payload({ { "r", "4" }, { "diam", "70" }, { "step", "111" } }));
    EXPECT_EQ(player->getDiamond(), 7);
    EXPECT_EQ(notices().back(), codeText(4));
}

TEST_F(StorePanelsTest, TheFirstGiftNeedsFiveFreeSlotsAndIsClaimedOnce)
{
    signIn();
    listen("S_FIRST_IAP_GIFT", { "r" });
    player->setFirstGiftTaken(false);
    player->setPackPage(1);
    // Whatever signing in brought is cleared first: the bag is filled to exactly four free slots.
    player->clearAllItemsInPackage();
    const std::vector<unsigned> stuff = templatesOf(true);
    ASSERT_FALSE(stuff.empty());
    while (player->getPackageSpace() > 4)
        give(stuff[0]);
    auto* gift = showPanel<FirstGiftView>("ccb/ui/fg");
    ASSERT_NE(gift, nullptr);
    EXPECT_TRUE(shown("btn_panel", gift));
    // Four free slots: code 200 and nothing sent.
    ASSERT_TRUE(tap("oneGetBtn", gift));
    EXPECT_EQ(notices().back(), codeText(200));
    EXPECT_EQ(pending(), 0u);
    // Five: the claim goes out; the reply sets the flag, adds the gift and closes the panel.
    player->getPackage()->removeItemWithIK(player->getPackage()->getItemWithIndex(0)->getIndexKey(), false, nullptr);
    ASSERT_EQ(player->getPackageSpace(), 5);
    player->setGold(0);
    ASSERT_TRUE(tap("oneGetBtn", gift));
    pump();
    EXPECT_EQ(messages().back(), "S_FIRST_IAP_GIFT r=0");
    EXPECT_TRUE(player->getFirstGiftTaken());
    EXPECT_EQ(player->getGold(), 50000);
    seconds(0.5f);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    // Claimed: the panel shows without its claim controls.
    gift = showPanel<FirstGiftView>("ccb/ui/fg");
    ASSERT_NE(gift, nullptr);
    EXPECT_FALSE(shown("btn_panel", gift));
}

TEST_F(StorePanelsTest, TheBarOfTheFullScreensOpensTheStorePanels)
{
    auto* hub = dynamic_cast<BackView*>(ViewNode::createFromCCB("ccb/ui/main", nullptr));
    ASSERT_NE(hub, nullptr);
    hub->setPosition(root->getCenter());
    root->addSubView(hub, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
    frames(1);
    player->setFirstGiftTaken(false);
    ASSERT_TRUE(tap("buygold_button", hub));
    EXPECT_NE(dynamic_cast<BuyGoldView*>(root->getFirstSubView(GAME_LAYER_PANEL)), nullptr);
    root->getLayer(GAME_LAYER_PANEL)->removeAllChildren();
    ASSERT_NE(hub->getWindowRoot(), nullptr);
    hub->getButton("first_button")->setVisible(true);
    ASSERT_TRUE(tap("first_button", hub));
    bool first = false;
    for (engine::Node* child : hub->getWindowRoot()->getChildren())
        first = first || dynamic_cast<FirstGiftView*>(child);
    EXPECT_TRUE(first);
    hub->getWindowRoot()->removeAllChildren();
    ASSERT_TRUE(tap("level_button", hub));
    bool fund = false;
    for (engine::Node* child : hub->getWindowRoot()->getChildren())
        fund = fund || dynamic_cast<LevelGiftView*>(child);
    EXPECT_TRUE(fund);
    engine::HttpClient::destroyInstance();
}

} // namespace
