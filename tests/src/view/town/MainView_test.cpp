/*
 * Runs the main hub through its buttons, animations and panels. A button tap or a posted message
 * goes in, and the checks read the running animation, the messages heard by the listener and the
 * nodes under the hub's roots. Opening a panel zooms the hub in and closing it zooms out, while
 * leaving for a tower or the camp first plays an animation, so many tests advance time in small
 * steps and look before and after the expected moment. Some server replies are posted by hand; one
 * test signs in and lets a real server answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/seams.h"
#include "mylib/component/RichLabel.h"
#include "src/control/ResMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/events/SevenView.h"
#include "src/view/store/BuffShopView.h"
#include "src/view/town/CampView.h"
#include "src/view/town/DialogView.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/town/MailView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/town/MainView.h"
#include "src/view/items/PackageView.h"
#include "src/view/items/ShopView.h"
#include "src/view/tower/TaskPanel.h"
#include "src/view/items/WareHouseView.h"
#include "support/hubscreens.h"
#include "support/redelivery.h"

namespace
{

// The helpers change shared game state, so a test sets its unlocks first and opens the hub after
// that.
class MainViewTest : public testing_support::HubScreenFixture
{
protected:
    // Goes to the hub through the same message the game uses; tests with several cases call it
    // once per case. It uses EXPECT because ASSERT cannot return from a function with a result, so
    // callers assert the pointer themselves.
    MainView* openHub()
    {
        goTo("C_GOTO_MAIN", "camp");
        auto* hub = screen<MainView>();
        EXPECT_NE(hub, nullptr) << currentScreen();
        return hub;
    }
    // Changes the flags and tells nobody. A hub that is already open learns of it by the
    // C_FUNCTION_UNLOCK message, which the test posts itself.
    static void unlock(std::initializer_list<int> functions, bool on)
    {
        for (int f : functions)
            GameController::singleton()->setFunctionUnlock(f, on);
    }
};

// Covers both ways a button gets its state: from the flags as the hub opens, and from the unlock
// message while it is open.
TEST_F(MainViewTest, CampShopAndEndlessFollowTheirGameFunctions)
{
    unlock({ 1, 4, 9 }, false);
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    const std::pair<int, const char*> buttons[] = { { 1, "camp_button" }, { 4, "shop_button" }, { 9, "endless_button" } };
    for (auto& b : buttons)
        EXPECT_FALSE(hub->getHubButton(b.second)->isVisible()) << b.second;
    // The unlock shows each without leaving the hub.
    for (auto& b : buttons) {
        // One function at a time, flag first and message second, so that each button is seen to
        // answer its own id.
        unlock({ b.first }, true);
        post("C_FUNCTION_UNLOCK", payload({ { "id", std::to_string(b.first) } }));
        frames(1);
        EXPECT_TRUE(hub->getHubButton(b.second)->isVisible()) << b.second;
        EXPECT_EQ(screen<MainView>(), hub);
    }
}

// The choice is held back until the close animation is over. A choice without a map falls back to
// tower 1, and both cases expect first=1 and endless=0.
TEST_F(MainViewTest, AChosenTowerClosesTheHubIntoThatTower)
{
    listen("C_GOTO_TOWER", { "map", "first", "endless" });
    const std::pair<const char*, const char*> cases[] = { { "1005", "1005" }, { "", "1" } };
    for (auto& c : cases) {
        MainView* hub = openHub();
        ASSERT_NE(hub, nullptr);
        // Drops whatever was heard while the hub opened, so the counts below start at zero for
        // each case.
        clearMessages();
        // The empty string stands for a message with no "map" key at all, not for an empty map.
        post("C_ENTER_TOWER", c.first[0] ? payload({ { "map", c.first } }) : payload({}));
        frames(2);
        EXPECT_EQ(hub->getRunningAnimation(), "close");
        EXPECT_TRUE(messages().empty()) << "the tower waits for the end of the close";
        seconds(0.5f);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0], std::string("C_GOTO_TOWER map=") + c.second + " first=1 endless=0");
    }
}

// The message must name the hub as its origin and come once, and the camp must be on screen when
// the zoom has ended.
TEST_F(MainViewTest, TheCampButtonZoomsIntoTheCamp)
{
    unlock({ 1 }, true);
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    listen("C_GOTO_CAMP", { "from" });
    ASSERT_TRUE(tap("camp_button", hub));
    EXPECT_EQ(hub->getRunningAnimation(), "tocamp");
    seconds(1.0f);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "C_GOTO_CAMP from=main");
    EXPECT_EQ(currentScreen(), "ccb/ui/camp");
    EXPECT_NE(screen<CampView>(), nullptr);
}

TEST_F(MainViewTest, ZoomingTurnsTheHeroToTheCameraAndBack)
{
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->getHeroNode(), nullptr);
    EXPECT_EQ(hub->getHeroNode()->getName(), "myplayer");
    EXPECT_EQ(hero->getDirection(), Direction::UP);
    hub->zoomIn(3);
    EXPECT_EQ(hub->getRunningAnimation(), "zoomin-3");
    seconds(0.1f);
    EXPECT_EQ(hero->getDirection(), Direction::UP);
    seconds(0.1f);
    EXPECT_EQ(hero->getDirection(), Direction::DOWN);
    // Brings the zoom in to half a second before the zoom out starts.
    seconds(0.3f);
    hub->zoomOut(3);
    EXPECT_EQ(hub->getRunningAnimation(), "zoomout-3");
    seconds(0.05f);
    EXPECT_EQ(hero->getDirection(), Direction::DOWN);
    seconds(0.1f);
    EXPECT_EQ(hero->getDirection(), Direction::UP);
}

// A line needs three things: a low enough draw, saving switched on and at least one tip. Each
// silent case lacks exactly one of them.
TEST_F(MainViewTest, TheShopkeeperSaysATipNowAndThen)
{
    // A reference to the list inside ResMgr, so assigning to it changes what the hub will read.
    // The copy below is what gets put back at the end.
    std::vector<std::string>& tips = ResMgr::singleton()->getTipsWithNPC("equ_shop");
    ASSERT_FALSE(tips.empty()) << "the shipped tips give the shopkeeper lines";
    const std::vector<std::string> shipped = tips;
    struct Case {
        uint32_t draw; // every random draw
        bool saving, withTips, speaks;
    };
    // Draws 19 and 20 lie on either side of the limit. The last two cases use 0, which would speak
    // if saving and tips were there.
    const Case cases[] = { { 19, true, true, true }, { 20, true, true, false }, { 0, false, true, false },
        { 0, true, false, false } };
    for (const Case& c : cases) {
        // A constant source makes one number decide both whether the shopkeeper speaks and which
        // tip it takes, so the text can be worked out as the draw modulo the number of tips.
        engine::setRandomSource([&c] { return c.draw; });
        GameController::singleton()->setSaveEnabled(c.saving);
        tips = c.withTips ? shipped : std::vector<std::string>();
        MainView* hub = openHub();
        ASSERT_NE(hub, nullptr);
        PopupDialog* bubble = hub->getShopkeeperBubble();
        ASSERT_NE(bubble, nullptr);
        EXPECT_FALSE(bubble->isVisible());
        // The hub entered a second ago.
        seconds(3.5f);
        EXPECT_FALSE(bubble->isVisible()) << "the first line comes after 5 s";
        // With the second spent on entering, 1 + 3.5 = 4.5 s is still too early and 5.5 s is past
        // the mark.
        seconds(1.0f);
        EXPECT_EQ(bubble->isVisible(), c.speaks) << c.draw;
        if (c.speaks)
            EXPECT_EQ(bubble->getContent()->getString(), shipped[c.draw % shipped.size()]);
    }
    // Other tests share this list, and the last case left it empty.
    tips = shipped;
}

// Dialog lines for every speaker go out under one message name, so the bubble has to pick its own.
// A line for another name and one that has just an "ik" are both ignored.
TEST_F(MainViewTest, OnlyTheShopkeepersLinesShowOnTheHub)
{
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    PopupDialog* bubble = hub->getShopkeeperBubble();
    ASSERT_NE(bubble, nullptr);
    post("C_POPUP_DIALOG", payload({ { "name", "smithy" }, { "cont", "Steel!" } }));
    post("C_POPUP_DIALOG", payload({ { "ik", "7" }, { "cont", "Grr" } }));
    frames(2);
    EXPECT_FALSE(bubble->isVisible());
    post("C_POPUP_DIALOG", payload({ { "name", "equ_shop" }, { "cont", "Fine wares!" } }));
    frames(2);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getContent()->getString(), "Fine wares!");
    // Half a second more than the line's 7 s, so the check does not sit on the edge.
    seconds(7.5f);
    EXPECT_FALSE(bubble->isVisible()) << "a line shows for 7 s";
}

// One reply drives two buttons on their own: "nmt" sets the badge and the presence of "up" shows
// the gift. Each reply replaces the state of the one before.
TEST_F(MainViewTest, TheNewsReplySetsTheMailBadgeAndTheUpdateGift)
{
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    RichButton* mail = hub->getHubButton("mail_btn");
    RichButton* gift = hub->getHubButton("upgift_button");
    ASSERT_TRUE(mail && gift);
    EXPECT_FALSE(gift->isVisible());
    engine::Dictionary* news = payload({ { "nmt", "3" }, { "nmid", "12" } });
    news->setObject(payload({ { "ver", "1.0.0" } }), "up");
    post("S_CHECK_NEWS", news);
    frames(1);
    EXPECT_TRUE(badge(mail));
    EXPECT_TRUE(gift->isVisible());
    // A later reply without "up" hides the gift again; no mail hides the badge.
    post("S_CHECK_NEWS", payload({ { "nmt", "0" } }));
    frames(1);
    EXPECT_FALSE(badge(mail));
    EXPECT_FALSE(gift->isVisible());
}

// The dim belongs to the box but has to cover the screen, so its corners are compared in world
// space, where the box's own place and scale count. Half a unit of slack allows for rounding on a
// screen of 750 by 1334.
TEST_F(MainViewTest, AMessageBoxDimsTheWholeHubUnderIt)
{
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    MessageView* box = MessageView::showWithClose("Leave?", "", nullptr, "", true);
    ASSERT_NE(box, nullptr);
    seconds(0.5f);
    // The side buttons reach under the box's edge; the dim over the screen keeps them below it.
    engine::Node* dim = testing_support::findNode(box, "dim");
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(box->getChildren().front(), dim) << "drawn first, under the panel";
    const engine::Vec2 low = dim->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Vec2 high = dim->convertToWorldSpace(engine::Vec2(dim->getContentSize().width, dim->getContentSize().height));
    EXPECT_LE(low.x, 0.5f);
    EXPECT_LE(low.y, 0.5f);
    EXPECT_GE(high.x, 749.5f);
    EXPECT_GE(high.y, 1333.5f);
    EXPECT_GT(dim->getOpacity(), 0);
    ASSERT_TRUE(closeBox());
}

// Follows one signed-in session in order. The message list is never cleared, so its size of 1,
// then 2, then 3 also shows that no extra reply came in between.
TEST_F(MainViewTest, TheServerAnswersTheNewsTheUpdateGiftAndTheSignIn)
{
    // The shipped server has an update gift for version 1.0.0.
    const std::string version = engine::Application::getInstance()->getVersion();
    // Set before the hub opens, because the hub asks for the news on entering and the gift depends
    // on this version.
    engine::Application::getInstance()->setVersion("1.0.0");
    // The deleter runs even for a null pointer, so the old version comes back on every way out, a
    // failed assert included.
    std::shared_ptr<void> restore(nullptr, [version](void*) { engine::Application::getInstance()->setVersion(version); });
    ASSERT_TRUE(signIn());
    listen("S_CHECK_NEWS", { "nmt" });
    listen("S_UPDATE_GIFT", { "r" });
    listen("S_SEVEN_INFO", { "r", "day", "cg" });
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    // The hub asks for the news as it enters; the server has the gift of version 1.0.0.
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    ASSERT_EQ(messages().size(), 1u);
    // Just the 12 letters of the name are compared, which leaves the number of mails open.
    EXPECT_EQ(messages()[0].substr(0, 12), "S_CHECK_NEWS");
    RichButton* gift = hub->getHubButton("upgift_button");
    ASSERT_TRUE(gift && gift->isVisible());
    ASSERT_TRUE(tap("upgift_button", hub));
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[1], "S_UPDATE_GIFT r=0");
    EXPECT_FALSE(gift->isVisible());
    // The controller shows what the gift brought.
    ASSERT_TRUE(closeBox());
    seconds(1.0f);

    // The gift's answer delivered again gives nothing more.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    // Read after the first grant, so any change from the repeated answer shows as a difference.
    const int diamonds = player->getDiamond();
    // The gift is a JSON text inside the JSON reply, hence the escaped quotes. It still names 30
    // pieces, so the hub must refuse it by itself and not for lack of content.
    testing_support::deliverReply("S_UPDATE_GIFT", R"({"r":0,"gift":"[{\"t\":2,\"id\":0,\"n\":30}]"})");
    seconds(0.5f);
    EXPECT_EQ(player->getDiamond(), diamonds);

    ASSERT_TRUE(tap("seven_button", hub));
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[2], "S_SEVEN_INFO r=0 day=0 cg=1");
    // The sign-in's answer that comes twice leaves one sign-in window.
    std::function<int(engine::Node*)> windows = [&windows](engine::Node* node) {
        // Counts visible windows and also searches below hidden nodes. The function is captured by
        // reference because it calls itself for each child.
        int n = dynamic_cast<SevenView*>(node) && node->isVisible() ? 1 : 0;
        for (engine::Node* child : node->getChildren())
            n += windows(child);
        return n;
    };
    seconds(0.5f);
    EXPECT_EQ(windows(hub), 1);
    testing_support::deliverReply("S_SEVEN_INFO", R"({"r":0,"day":0,"cg":1})");
    seconds(0.5f);
    EXPECT_EQ(windows(hub), 1);
}

// The character panel is made on the first tap and kept. Closing merely hides it, so the second
// tap must find the same pointer and not build another panel.
TEST_F(MainViewTest, TheInfoButtonOpensTheKeptCharacterPanelOnItsBag)
{
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->getInfoView(), nullptr);
    ASSERT_TRUE(tap("info_button", hub));
    MainInfoView* panel = hub->getInfoView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), member("info_root", hub));
    EXPECT_EQ(panel->getCurrentSubView(), panel->getPackageView());
    EXPECT_EQ(hub->getRunningAnimation(), "zoomin-1") << "the bag's open call zooms on the hero";
    EXPECT_NE(storyEvents().find("open package"), std::string::npos) << storyEvents();
    seconds(0.5f);
    EXPECT_TRUE(panel->getPackageView()->isVisible());
    EXPECT_EQ(hero->getDirection(), Direction::DOWN);
    ASSERT_TRUE(tap("close_btn", panel->getPackageView()));
    EXPECT_EQ(hub->getRunningAnimation(), "zoomout-1");
    seconds(0.5f);
    EXPECT_FALSE(panel->getPackageView()->isVisible());
    // The panel stays under the info root and opens again on the next tap.
    ASSERT_TRUE(tap("info_button", hub));
    EXPECT_EQ(hub->getInfoView(), panel);
    seconds(0.5f);
    EXPECT_TRUE(panel->getPackageView()->isVisible());
}

// Unlike the character panel, these two are made for each tap and remove themselves after closing.
// Each case gets a fresh hub, so the animation and the info root start clean.
TEST_F(MainViewTest, TheShopAndWarehouseButtonsOpenTheirPanelsWithTheirZooms)
{
    unlock({ 4 }, true);
    struct Case {
        const char* button;
        const char* zoomIn;
        const char* zoomOut;
    };
    const Case cases[] = { { "shop_button", "zoomin-3", "zoomout-3" }, { "ware_house_btn", "zoomin-2", "zoomout-2" } };
    for (const Case& c : cases) {
        MainView* hub = openHub();
        ASSERT_NE(hub, nullptr);
        engine::Node* infoRoot = member("info_root", hub);
        ASSERT_NE(infoRoot, nullptr);
        ASSERT_TRUE(tap(c.button, hub));
        EXPECT_EQ(hub->getRunningAnimation(), c.zoomIn) << c.button;
        ASSERT_FALSE(infoRoot->getChildren().empty()) << c.button;
        // The newest child is the panel just opened. The casts below then tell the shop, which
        // must show storage 1, from the warehouse.
        auto* panel = dynamic_cast<ViewNode*>(infoRoot->getChildren().back());
        ASSERT_NE(panel, nullptr);
        if (auto* shop = dynamic_cast<ShopView*>(panel))
            EXPECT_EQ(shop->getStorage(), 1);
        else
            EXPECT_NE(dynamic_cast<WareHouseView*>(panel), nullptr) << c.button;
        seconds(0.5f);
        EXPECT_TRUE(panel->isVisible()) << c.button;
        // The panel covers the screen whole, over the zoomed hub.
        const engine::Rect box = testing_support::screenBox(panel);
        EXPECT_NEAR(box.getMinX(), 0.0f, 1.0f) << c.button;
        EXPECT_NEAR(box.getMinY(), 0.0f, 1.0f) << c.button;
        EXPECT_NEAR(box.getMaxX(), 750.0f, 1.0f) << c.button;
        EXPECT_NEAR(box.getMaxY(), 1334.0f, 1.0f) << c.button;
        // The shop's close button at the top of the screen takes the tap over the hub's top bar.
        if (auto* shop = dynamic_cast<ShopView*>(panel))
            ASSERT_TRUE(tap(shop->getCloseButton()));
        else
            panel->close();
        frames(1);
        // The zoom out starts with the close, a frame later, while the panel itself is gone only
        // after its own closing time.
        EXPECT_EQ(hub->getRunningAnimation(), c.zoomOut) << c.button;
        seconds(0.5f);
        EXPECT_TRUE(infoRoot->getChildren().empty()) << c.button << " removes itself";
    }
}

// The panels the hub's buttons open in its window stand at the screen's centre at full size.
TEST_F(MainViewTest, TheHubsWindowPanelsStandAtTheScreensCentre)
{
    // The endless button is hidden until function 9 is unlocked, and a hidden button could not be
    // tapped.
    unlock({ 9 }, true);
    for (const char* button : { "endless_button", "ok_button", "mail_btn" }) {
        MainView* hub = openHub();
        ASSERT_NE(hub, nullptr);
        engine::Node* window = member("window", hub);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(tap(hub->getHubButton(button))) << button;
        seconds(0.5f);
        ASSERT_FALSE(window->getChildren().empty()) << button;
        engine::Node* panel = window->getChildren().back();
        // The size on screen must equal the panel's own size, so no scale of the hub may reach it.
        // The centre of 375 and 667 is half of 750 by 1334.
        const engine::Size& size = panel->getContentSize();
        const engine::Rect box = testing_support::screenBox(panel);
        EXPECT_NEAR(box.getMidX(), 375.0f, 1.0f) << button;
        EXPECT_NEAR(box.getMidY(), 667.0f, 1.0f) << button;
        EXPECT_NEAR(box.size.width, size.width, 1.0f) << button;
        EXPECT_NEAR(box.size.height, size.height, 1.0f) << button;
    }
}

// The bird root stays empty until the news arrives, so it is the reply and not the opening of the
// hub that makes the bird.
TEST_F(MainViewTest, TheNewsReplySendsTheMailBird)
{
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    MailBirdButton* bird = hub->getMailBird();
    ASSERT_NE(bird, nullptr);
    ASSERT_NE(bird->getBirdRoot(), nullptr);
    EXPECT_EQ(bird->getBirdRoot()->getChildrenCount(), 0u);
    // No mail still calls the bird (it shows its empty flight).
    post("S_CHECK_NEWS", payload({ { "nmt", "0" } }));
    frames(1);
    EXPECT_EQ(bird->getBirdRoot()->getChildrenCount(), 1u);
}

// The reply itself opens the shop on the panel layer, with no tap. The second price of "exp", 50,
// must land in the label price_label_1_2.
TEST_F(MainViewTest, TheBuffListFillsTheBuffShop)
{
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    engine::Dictionary* list = engine::Dictionary::create();
    list->setInt("r", 0);
    engine::Dictionary* exp = engine::Dictionary::create();
    exp->setInt("price1", 20);
    exp->setInt("price2", 50);
    exp->setInt("hour1", 1);
    exp->setInt("hour2", 3);
    list->setObject(exp, "exp");
    post("S_BUFF_LIST", list);
    frames(1);
    BuffShopView* shop = nullptr;
    // Keeps the first match and passes over other panels, so the shop need not be alone on the
    // layer.
    for (engine::Node* child : root->getLayer(GAME_LAYER_PANEL)->getChildren())
        shop = shop ? shop : dynamic_cast<BuffShopView*>(child);
    ASSERT_NE(shop, nullptr);
    auto* price = dynamic_cast<engine::Label*>(member("price_label_1_2", shop));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "50");
}

// The cast gives null both for a missing member and for one of another class, so a single check
// covers the two.
TEST_F(MainViewTest, TheHubShowsTheDailyTaskTracker)
{
    MainView* hub = openHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_NE(dynamic_cast<TaskPanel*>(member("task_panel", hub)), nullptr);
}

} // namespace
