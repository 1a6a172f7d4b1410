// The seven-day sign-in as a player meets it: opened from the hub's button with the real game
// server's replies, one day signed a day with the clock moved on, the gifts given, the offline box,
// the broken replies, the back key and the ad offered after a sign-in.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/httpclient.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "mylib/common/localtime.h"
#include "mylib/component/MyEffect.h"
#include "server/LoopbackServer.h"
#include "src/control/ResMgr.h"
#include "src/view/town/MainView.h"
#include "src/view/events/SevenView.h"
#include "support/adplugin.h"
#include "support/hubscreens.h"

namespace
{

using testing_support::findNode;

SevenView* findSevenView(engine::Node* node)
{
    if (auto* view = dynamic_cast<SevenView*>(node))
        return view;
    for (engine::Node* child : node->getChildren())
        if (SevenView* view = findSevenView(child))
            return view;
    return nullptr;
}

class SevenViewTest : public testing_support::HubScreenFixture
{
protected:
    void SetUp() override
    {
        // Noon UTC, so that a day later is always the next calendar day of the server.
        engine::setTimeZoneOffset(0);
        engine::setWallClock([this] { return now; });
        LocalTime::destroySingleton();
        HubScreenFixture::SetUp();
    }
    void TearDown() override
    {
        HubScreenFixture::TearDown();
        GamePlugin::destroySingleton();
        engine::setTimeZoneOffset(std::nullopt);
        const double last = now;
        engine::setWallClock([last] { return last; });
    }

    MainView* openHub()
    {
        goTo("C_GOTO_MAIN", "camp");
        auto* hub = screen<MainView>();
        EXPECT_NE(hub, nullptr) << currentScreen();
        // The hub asks for its news as it enters.
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        return hub;
    }
    // The sign-in panel as the hub's button opens it once the server has answered.
    SevenView* openSign()
    {
        auto* hub = screen<MainView>();
        if (!hub || !tap("seven_button", hub))
            return nullptr;
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        seconds(0.5f);
        return findSevenView(root->getLayer(GAME_LAYER_SCREEN));
    }
    SevenView* sign() const { return findSevenView(root->getLayer(GAME_LAYER_SCREEN)); }
    void closeSign()
    {
        ASSERT_NE(sign(), nullptr);
        ASSERT_TRUE(tap("close", sign()));
        seconds(0.5f);
        EXPECT_EQ(sign(), nullptr);
    }
    // A free panel as the hub fills it.
    SevenView* showSign(int day, bool canSign)
    {
        SevenView* view = SevenView::createFromCCB("ccb/ui/sign", nullptr);
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        view->setAutoRemove(true);
        view->updateContent(day, canSign);
        view->open();
        screen<BackView>()->addChild(view);
        seconds(0.5f);
        return view;
    }

    // One letter a day: "S" signed (grey, marked, no button), "B" the day's button, "." waiting (not
    // grey, no mark, no button), "?" anything else.
    static std::string slots(SevenView* view)
    {
        std::string out;
        for (int d = 1; d <= SevenView::kDays; ++d) {
            EffectNode* art = view->getSlotEffect(d);
            RichButton* button = view->getSignButton(d);
            engine::Node* mark = view->getSignedMark(d);
            if (!art || !button || !mark) {
                out += '?';
                continue;
            }
            auto* gray = dynamic_cast<GrayEffect*>(art->getEffect());
            const float rate = gray ? gray->getRate() : 0.0f;
            if (rate == 1.0f && mark->isVisible() && !button->isVisible())
                out += 'S';
            else if (rate == 0.0f && !mark->isVisible())
                out += button->isVisible() ? 'B' : '.';
            else
                out += '?';
        }
        return out;
    }
    double now = 1798804800.0; // 2027-01-01 12:00 UTC
    testing_support::AdPlugin* ads = nullptr;
};

TEST_F(SevenViewTest, SevenDaysAreSignedOneADayAndEachBringsItsGift)
{
    ASSERT_TRUE(signIn());
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    listen("S_SEVEN_INFO", { "r", "day", "cg" });
    listen("S_SEVEN_SIGN", { "r", "day" });
    const int gifts[8][2]
        = { {}, { 10000, 0 }, { 0, 100 }, { 15000, 0 }, { 20000, 0 }, { 0, 200 }, { 30000, 0 }, { 0, 300 } };
    hero->setGold(0);
    hero->setDiamond(0);
    for (int day = 1; day <= SevenView::kDays; ++day) {
        SCOPED_TRACE(day);
        clearMessages();
        SevenView* view = openSign();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], "S_SEVEN_INFO r=0 day=" + std::to_string(day - 1) + " cg=1");
        EXPECT_EQ(slots(view), std::string(std::size_t(day - 1), 'S') + "B" + std::string(std::size_t(7 - day), '.'));

        const int gold = hero->getGold();
        const int diamonds = hero->getDiamond();
        ASSERT_TRUE(tap("sign_button_" + std::to_string(day), view));
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
        ASSERT_EQ(messages().size(), 2u);
        EXPECT_EQ(messages()[1], "S_SEVEN_SIGN r=0 day=" + std::to_string(day));
        // The button is gone and the day shows as signed at once; the controller gave the gift.
        view = sign();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(slots(view), std::string(std::size_t(day), 'S') + std::string(std::size_t(7 - day), '.'));
        EXPECT_EQ(hero->getGold(), gold + gifts[day][0]);
        EXPECT_EQ(hero->getDiamond(), diamonds + gifts[day][1]);
        closeSign();

        if (day == 1) {
            // The same day signing is not allowed: the panel shows the signed day and no button.
            view = openSign();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(messages().back(), "S_SEVEN_INFO r=0 day=1 cg=0");
            EXPECT_EQ(slots(view), "S......");
            closeSign();
        }
        now += 86400;
    }
    // After the seventh day every slot stays signed.
    SevenView* view = openSign();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(messages().back(), "S_SEVEN_INFO r=0 day=7 cg=0");
    EXPECT_EQ(slots(view), "SSSSSSS");
    EXPECT_EQ(hero->getGold(), 75000);
    EXPECT_EQ(hero->getDiamond(), 600);
}

TEST_F(SevenViewTest, TheSlotsFollowTheSignedCountAndTheDayOfSigning)
{
    ASSERT_NE(openHub(), nullptr);
    const struct {
        int day;
        bool canSign;
        const char* slots;
    } cases[] = {
        { 0, true, "B......" },
        { 0, false, "......." },
        { 3, false, "SSS...." },
        { 3, true, "SSSB..." },
        { 6, true, "SSSSSSB" },
        { 7, true, "SSSSSSS" },
        { 12, true, "SSSSSSS" },
        { -4, true, "B......" },
    };
    SevenView* view = showSign(0, false);
    ASSERT_NE(view, nullptr);
    for (const auto& c : cases) {
        view->updateContent(c.day, c.canSign);
        EXPECT_EQ(slots(view), c.slots) << c.day << " " << c.canSign;
    }
    // Each slot shows its day's gift, the first asset large.
    for (int d = 1; d <= SevenView::kDays; ++d) {
        const GameAsset gift = GameController::getSevenSignGift(d).at(0);
        ASSERT_NE(view->getGiftLabel(d), nullptr);
        EXPECT_EQ(view->getGiftLabel(d)->getString(), "<fs=30>" + ResMgr::getAssetString(gift, 1.0f));
        EXPECT_EQ(view->getSignButton(d)->getTag(), d - 1);
    }
    EXPECT_EQ(view->getGiftLabel(1)->getString(), "<fs=30><sp=icon-6-1-1.png#sl=1.00>10000");
}

TEST_F(SevenViewTest, WithoutNetworkTheBoxTellsWhyAndNothingIsSent)
{
    ASSERT_NE(openHub(), nullptr);
    SevenView* view = showSign(2, true);
    ASSERT_NE(view, nullptr);
    setOnline(false);
    ASSERT_TRUE(tap("sign_button_3", view));
    frames(2);
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0);
    MessageView* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getContentLabel()->getString(), codeText(7));
    EXPECT_EQ(box->getTitleLabel()->getString(), NewLocalStringMgr::singleton()->getString("prompt"));
    ASSERT_TRUE(closeBox());
    EXPECT_EQ(slots(sign()), "SSB....");
}

TEST_F(SevenViewTest, ARefusedOrBrokenReplyChangesNothingAndGivesNoGift)
{
    ASSERT_NE(openHub(), nullptr);
    SevenView* view = showSign(2, true);
    ASSERT_NE(view, nullptr);
    hero->setGold(0);
    hero->setDiamond(0);
    const struct {
        std::map<std::string, std::string> reply;
    } cases[] = {
        { { { "r", "608" }, { "day", "3" } } }, // refused: signed today already
        { { { "r", "0" }, { "day", "12" } } }, // a day that is none of the seven
        { { { "r", "0" }, { "day", "0" } } },
        { { { "r", "0" } } },
    };
    for (const auto& c : cases) {
        post("S_SEVEN_SIGN", payload(c.reply));
        frames(2);
        EXPECT_EQ(slots(sign()), "SSB....");
        EXPECT_EQ(hero->getGold(), 0);
        EXPECT_EQ(hero->getDiamond(), 0);
    }
    // A reply without a dictionary is a logged failed check.
    engine::LogCapture log;
    post("S_SEVEN_SIGN");
    frames(2);
    EXPECT_TRUE(log.contains("check failed: dict"));
    EXPECT_EQ(slots(sign()), "SSB....");
    // An info reply's count outside the seven is held to them.
    const SevenView::SignState state = SevenView::readSignInfo(payload({ { "day", "40" }, { "cg", "1" } }));
    EXPECT_EQ(state.day, 7);
    EXPECT_TRUE(state.canSign);
    EXPECT_EQ(SevenView::readSignInfo(payload({ { "day", "x" } })).day, 0);
}

TEST_F(SevenViewTest, TheBackKeyClosesThePanelOnlyWhenNothingAboveAnswered)
{
    ASSERT_NE(openHub(), nullptr);
    ASSERT_NE(showSign(1, true), nullptr);
    GameController::singleton()->setResponseBack(10); // a view of a higher level answered first
    post("C_COMMON_BACK");
    seconds(0.5f);
    ASSERT_NE(sign(), nullptr);
    GameController::singleton()->setResponseBack(0);
    post("C_COMMON_BACK");
    seconds(0.5f);
    EXPECT_EQ(sign(), nullptr);
    EXPECT_EQ(GameController::singleton()->getResponseBack(), 10);
}

TEST_F(SevenViewTest, TheAdOfferedAfterASignInGivesTheGiftAgainEvenAfterThePanelClosed)
{
    ASSERT_TRUE(signIn());
    ASSERT_NE(openHub(), nullptr);
    ads = testing_support::AdPlugin::install();
    ads->ready = true;
    SevenView* view = openSign();
    ASSERT_NE(view, nullptr);
    hero->setGold(0);
    ASSERT_TRUE(tap("sign_button_1", view));
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    seconds(0.5f);
    EXPECT_EQ(hero->getGold(), 10000);
    MessageView* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTitleLabel()->getString(), NewLocalStringMgr::singleton()->getString("useful_050"));
    EXPECT_NE(box->getContentLabel()->getString().find("10000"), std::string::npos);
    ASSERT_TRUE(tap("confirm", box));
    seconds(0.5f);
    EXPECT_EQ(ads->shown, 1);
    closeSign();
    // The ad ends with the panel gone: the gift comes once more, and only once.
    post("C_AD_REWARD");
    frames(2);
    EXPECT_EQ(hero->getGold(), 20000);
    post("C_AD_REWARD");
    frames(2);
    EXPECT_EQ(hero->getGold(), 20000);
}

} // namespace
