/*
 * Opens BackView from small layouts written to a temporary folder and checks that it follows
 * messages posted in the running game. The fixture starts the game, registers a loader for the
 * layouts' root class and takes the player from GameController. Tests change the player or build a
 * reply, post the message, let frames pass and then read labels, ring and badges; without the
 * message and the frames the bar would still show its old state.
 */
#include <gtest/gtest.h>

#include <string>

#include "mylib/component/FanNode.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/BackView.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"

namespace
{

class BackViewLoader : public ViewNodeLoader
{
public:
    // The pool takes over the reference from new, so the caller receives a view it does not own
    // and has to add or retain it.
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override
    {
        auto* view = new BackView();
        view->init();
        view->autorelease();
        return view;
    }
};

std::string barLayout(bool withDiamonds)
{
    // The fragment brings its own trailing comma, so the JSON stays valid when it is left out.
    std::string diamonds = withDiamonds ? R"({"class": "Label", "member": {"name": "diamond_label"}},)" : "";
    return R"({"root": {"class": "BackView", "properties": [{"name": "contentSize", "type": "size", "value": [750, 1334]}],
      "children": [{"class": "Label", "member": {"name": "gold_label"}}, )"
        + diamonds + R"(
        {"class": "Label", "member": {"name": "level_label"}},
        {"class": "Node", "member": {"name": "exp_bar_root"},
         "properties": [{"name": "contentSize", "type": "size", "value": [80, 80]}]},
        {"class": "Node", "member": {"name": "crystal_root"}},
        {"file": "ccb/ui/button-1", "member": {"name": "level_button"}},
        {"file": "ccb/ui/button-1", "member": {"name": "first_button"}},
        {"file": "ccb/ui/button-1", "member": {"name": "_mowang_button"}}]}})";
}

class BackViewTest : public testing_support::GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(_temp.path(), true);
        _temp.write("ccb/test/bar.json", barLayout(true));
        _temp.write("ccb/test/bar-no-diamonds.json", barLayout(false));
        startGame();
        frames(1);
        engine::NodeLoaderLibrary::getInstance()->registerNodeLoader("BackView", createLoader<BackViewLoader>());
        hero = GameController::singleton()->getMyPlayer();
        ASSERT_NE(hero, nullptr);
    }
    // The check is EXPECT because ASSERT cannot be used in a function that returns a value. The
    // registered name must match the layout's root class, or the cast gives null.
    BackView* open(const char* file)
    {
        auto* view = dynamic_cast<BackView*>(ViewNode::createFromCCB(file, nullptr));
        EXPECT_NE(view, nullptr);
        root->addSubView(view, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        frames(1);
        return view;
    }
    static bool badge(RichButton* button) { return testing_support::findNode(button, "news")->isVisible(); }

    MyPlayer* hero = nullptr;
    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
};

TEST_F(BackViewTest, TopBarFollowsTheGoldDiamondsLevelAndExperience)
{
    hero->setGold(50);
    hero->setDiamond(7);
    BackView* bar = open("ccb/test/bar");
    EXPECT_EQ(bar->getGoldLabel()->getString(), "50");
    EXPECT_EQ(bar->getDiamondLabel()->getString(), "7");
    ASSERT_NE(bar->getExpRing(), nullptr);

    struct Case {
        int gold, diamonds, level, exp;
        const char* gold_shown;
        uint8_t gold_blue; // white 255, red 0
    };
    // Gold of 0 is drawn red and gold of 1 white; the blue channel alone tells them apart. The
    // last case changes just the diamonds.
    const Case cases[] = { { 0, 9, 3, 0, "0", 0 }, { 1, 9, 4, 0, "1", 255 }, { 1, 12, 4, 0, "1", 255 } };
    for (const Case& c : cases) {
        hero->setGold(c.gold);
        hero->setDiamond(c.diamonds);
        hero->setLevel(c.level);
        post("C_PLAYER_ASSET_CHANGE");
        // The numbers roll towards their new values, so the labels are read after the rolling has
        // ended.
        seconds(0.5f);
        EXPECT_EQ(bar->getGoldLabel()->getString(), c.gold_shown);
        EXPECT_EQ(bar->getGoldLabel()->getColor().b, c.gold_blue);
        EXPECT_EQ(bar->getDiamondLabel()->getString(), std::to_string(c.diamonds));
        EXPECT_EQ(bar->getLevelLabel()->getString(), std::to_string(c.level));
    }
    const int next = hero->getNextLevelExp();
    // Skipped when there is no next level, which also avoids dividing by zero.
    if (next > 0) {
        hero->setExp(next / 2);
        post("C_PLAYER_ATTRIB_CHANGE");
        frames(1);
        // The ring moves in whole thousandths. If 101 were needed, 50 * 1000 / 101 gives 495, so
        // the angle is 178.2 degrees. The 64-bit product cannot overflow as an int could.
        EXPECT_NEAR(bar->getExpRing()->getFillAngle(), 360.0f * float(int64_t(next / 2) * 1000 / next) / 1000, 0.01f);
    }

    // Without a diamond label the numbers are not rolled; the level still is.
    BackView* plain = open("ccb/test/bar-no-diamonds");
    hero->setGold(99);
    hero->setLevel(6);
    post("C_PLAYER_ASSET_CHANGE");
    seconds(0.5f);
    EXPECT_NE(plain->getGoldLabel()->getString(), "99");
    EXPECT_EQ(plain->getLevelLabel()->getString(), "6");
}

TEST_F(BackViewTest, NewsBadgesFollowTheNewsReply)
{
    BackView* bar = open("ccb/test/bar");
    RichButton* fund = bar->getButton("level_button");
    RichButton* gift = bar->getButton("first_button");
    RichButton* pass = bar->getButton("_mowang_button");
    // Stops the test before a missing button is dereferenced.
    ASSERT_TRUE(fund && gift && pass);
    post("S_CHECK_NEWS", payload({ { "nbp", "1" }, { "lvf", "1" }, { "isf", "0" } }));
    frames(1);
    EXPECT_TRUE(badge(pass));
    EXPECT_TRUE(badge(fund));
    EXPECT_FALSE(badge(gift));
    // An absent "nbp" leaves the battle pass's badge; absent "lvf" and "isf" read as false.
    post("S_CHECK_NEWS", payload({ { "isf", "1" } }));
    frames(1);
    EXPECT_TRUE(badge(pass));
    EXPECT_FALSE(badge(fund));
    EXPECT_TRUE(badge(gift));

    // This reply hides the gift button itself, not just its badge, even with an empty payload.
    post("S_FIRST_IAP_GIFT", payload({}));
    frames(1);
    EXPECT_FALSE(gift->isVisible());
}

} // namespace
