#include <gtest/gtest.h>

#include "mylib/component/Veil.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/tower/DeathView.h"
#include "src/view/tower/TowerView.h"
#include "support/screendriver.h"

namespace
{

class DeathViewTest : public testing_support::GameScreenFixture
{
protected:
    // A new player on the first floor, dead, with the death window open.
    DeathView* die(int diamonds)
    {
        startGame();
        frames(1);
        post("C_GOTO_TOWER", payload({ { "map", "1" }, { "first", "1" }, { "seconds", "0" } }));
        // The hero's arrival on the floor plays out first.
        seconds(1.0f);
        tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
        if (!tower)
            return nullptr;
        hero()->setDiamond(diamonds);
        hero()->setCurHP(0);
        hero()->setState(UnitState::DEAD);
        tower->showHeroDead();
        seconds(0.5f);
        return window();
    }
    DeathView* window() const
    {
        for (engine::Node* node : root->getLayer(GAME_LAYER_PANEL)->getChildren())
            if (auto* view = dynamic_cast<DeathView*>(node))
                return view;
        return nullptr;
    }
    static int selectionEffects(engine::Node* button)
    {
        int n = 0;
        for (engine::Node* child : button->getChildren())
            if (auto* view = dynamic_cast<ViewNode*>(child))
                n += view->getCCBFileName().rfind("ccb/object/uieffect-16-", 0) == 0;
        return n;
    }
    MyPlayer* hero() const { return GameController::singleton()->getMyPlayer(); }

    TowerView* tower = nullptr;
};

TEST_F(DeathViewTest, TheSecondTapRevivesAndADoubleTapPaysOnce)
{
    listen("C_HERO_RESURGE");
    DeathView* death = die(1300);
    ASSERT_NE(death, nullptr);
    DeathButton* revive = death->getReviveButton();
    ASSERT_NE(revive, nullptr);
    EXPECT_EQ(revive->getText(), "600");
    EXPECT_TRUE(member("diamond", revive)->isVisible());
    EXPECT_FALSE(member("item", revive)->isVisible());

    ASSERT_TRUE(tap("resurge", death));
    EXPECT_EQ(revive->getCheckCount(), 1);
    EXPECT_TRUE(member("hint_0", revive)->isVisible());
    EXPECT_EQ(selectionEffects(revive), 1);
    EXPECT_EQ(hero()->getDiamond(), 1300);
    EXPECT_TRUE(messages().empty());

    // The second tap pays; a third one right after it (a double tap) pays nothing more.
    ASSERT_TRUE(tap("resurge", death));
    ASSERT_TRUE(tap("resurge", death));
    EXPECT_EQ(hero()->getDiamond(), 700);
    EXPECT_FALSE(hero()->isDead());
    EXPECT_EQ(selectionEffects(revive), 1);
    EXPECT_EQ(messages(), std::vector<std::string> { "C_HERO_RESURGE" });
    seconds(1.0f);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(hero()->getDiamond(), 700);
    // Revived on an ordinary floor: the scene goes on.
    EXPECT_TRUE(tower->isVisible());
    EXPECT_EQ(currentScreen(), "ccb/ui/tower");
}

// The chosen button's frame and its selection effect leave the price and its icon in view.
TEST_F(DeathViewTest, TheSelectionLeavesThePriceInView)
{
    DeathView* death = die(1300);
    ASSERT_NE(death, nullptr);
    DeathButton* revive = death->getReviveButton();
    ASSERT_NE(revive, nullptr);
    ASSERT_TRUE(tap("resurge", death));
    seconds(0.3f);
    std::vector<engine::Node*> selection;
    std::function<void(engine::Node*)> sprites = [&](engine::Node* node) {
        if (dynamic_cast<engine::Sprite*>(node) && node->isVisible())
            selection.push_back(node);
        for (engine::Node* child : node->getChildren())
            sprites(child);
    };
    sprites(member("check", revive));
    for (engine::Node* child : revive->getChildren())
        if (auto* view = dynamic_cast<ViewNode*>(child))
            if (view->getCCBFileName().rfind("ccb/object/uieffect-16-", 0) == 0)
                sprites(view);
    ASSERT_FALSE(selection.empty());
    engine::Node* price = member("price", revive);
    engine::Node* icon = member("diamond", revive)->getChildren().at(0);
    for (engine::Node* shown : selection)
        for (engine::Node* covered : { price, icon })
            EXPECT_FALSE(testing_support::screenBoxesOverlap(shown, covered)) << covered->getName();
}

TEST_F(DeathViewTest, DyingTakesTwoTapsOnTheSameChoice)
{
    listen("C_LEAVE_TOWER", { "way" });
    DeathView* death = die(0);
    ASSERT_NE(death, nullptr);
    DeathButton* revive = death->getReviveButton();
    DeathButton* leave = death->getDieButton();
    ASSERT_TRUE(leave && revive);

    ASSERT_TRUE(tap("die", death));
    EXPECT_EQ(leave->getCheckCount(), 1);
    ASSERT_TRUE(tap("resurge", death));
    EXPECT_EQ(leave->getCheckCount(), 0);
    EXPECT_EQ(revive->getCheckCount(), 1);
    EXPECT_FALSE(leave->getChecked());
    // Too poor to revive: the reason shows and the window stays.
    ASSERT_TRUE(tap("resurge", death));
    const std::vector<std::string> notices = FloatMessage::singleton()->getNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), NewLocalStringMgr::singleton()->getStringWithCode(103));
    EXPECT_EQ(window(), death);
    EXPECT_TRUE(messages().empty());

    ASSERT_TRUE(tap("die", death));
    EXPECT_TRUE(messages().empty());
    ASSERT_TRUE(tap("die", death));
    seconds(1.0f);
    EXPECT_EQ(window(), nullptr);
    // The way back to town may already have taken the scene away; where it has not, it is hidden.
    auto* left = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    EXPECT_TRUE(!left || !left->isVisible());
    EXPECT_EQ(messages(), std::vector<std::string> { "C_LEAVE_TOWER way=2" });
}

TEST_F(DeathViewTest, AfterFiveSecondsTheReviveChoiceIsMadeForAnUndecidedPlayer)
{
    DeathView* death = die(600);
    ASSERT_NE(death, nullptr);
    seconds(4.0f);
    EXPECT_FALSE(death->getReviveButton()->getChecked());
    seconds(1.0f);
    EXPECT_TRUE(death->getReviveButton()->getChecked());
    EXPECT_EQ(selectionEffects(death->getReviveButton()), 1);
    // One tap then revives.
    ASSERT_TRUE(tap("resurge", death));
    EXPECT_EQ(hero()->getDiamond(), 0);
    EXPECT_FALSE(hero()->isDead());
    seconds(1.0f);
    ASSERT_EQ(window(), nullptr);

    // A player who chose to die is not moved to the revival (once the revival's veil is down).
    for (int i = 0; i < 600 && Veil::singleton()->getMask() != 0; ++i)
        frames(1);
    hero()->setCurHP(0);
    hero()->setState(UnitState::DEAD);
    tower->openDeathWindow();
    seconds(0.5f);
    death = window();
    ASSERT_NE(death, nullptr);
    ASSERT_TRUE(tap("die", death));
    seconds(5.5f);
    EXPECT_FALSE(death->getReviveButton()->getChecked());
    EXPECT_EQ(selectionEffects(death->getReviveButton()), 0);
    EXPECT_TRUE(death->getDieButton()->getChecked());
}

TEST_F(DeathViewTest, AWindowThatOutlivesItsSceneTouchesNothingOfIt)
{
    DeathView* death = die(0);
    ASSERT_NE(death, nullptr);
    death->retain();
    // The floor goes (a forced return clears the screen layer) while the window is still open.
    root->removeAllSubViews(GAME_LAYER_SCREEN);
    frames(1);
    ASSERT_EQ(ViewNode::getManagedNode("tower"), nullptr);
    ASSERT_TRUE(tap("die", death));
    ASSERT_TRUE(tap("die", death));
    seconds(1.0f);
    EXPECT_EQ(window(), nullptr);
    death->release();
}

} // namespace
