/*
 * Plays through the skill tree and its learning panel by taps, checking what opens, what it costs
 * and which notice a refusal brings. openTree() starts the game in town with a chosen number of
 * points; tapping a group's cell opens a LearnSkillView as a child of the tree, and its buttons
 * learn or upgrade the checked skill. Changes made through the views are drawn in two steps, some
 * at once and some when a flying point has arrived about a second later, so tests look both before
 * and after the wait. Where a test changes the hero directly, it has to call updateContent() or
 * post the messages itself.
 */
#include <gtest/gtest.h>

#include "TowerSideFixture.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/MessageView.h"
#include "src/view/tower/SkillView.h"

using testing_support::TowerSideFixture;

namespace
{

// The shipped skill groups: 1 (no condition), 2 (after 1, two skills, 2 points spent), 3 (no
// condition, passive, 1 point), 4 (after 3, 3 points) and 5 (after 2 or 4, 5 points).
class SkillViewTest : public TowerSideFixture
{
protected:
    SkillView* tree = nullptr;

    // The tree in town (outside a tower run), with the hero's points.
    void openTree(int points)
    {
        startGame();
        frames(1);
        ASSERT_TRUE(hero());
        hero()->setUsedSkillPoint(0);
        // Adds only the difference, after the used points were set to 0: a hero with 3 available
        // gets 5 more when the test asks for 8.
        hero()->addExtraSkillPoint(points - hero()->getAvailableSkillPoint());
        tree = SkillView::createFromCCB("ccb/ui/skill", nullptr);
        ASSERT_TRUE(tree);
        root->addSubView(tree, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        tree->open();
        frames(20);
        // Starting the game may leave notices behind; the tests count or read only their own.
        FloatMessage::singleton()->clearNotices();
    }
    // Groups are numbered from 1 and cells from 0, so group 1 is cell 0.
    SkillCell* cell(int group) const { return tree->getCell(group - 1); }
    // A tap on the button of the group's cell; false when the cell or its button is missing.
    bool tapButtonOf(int group)
    {
        SkillCell* shown = cell(group);
        if (!shown || !shown->getButton())
            return false;
        tapAt(testing_support::centreOf(shown->getButton()));
        return true;
    }
    std::string cellName(int group) const { return StringWithFormat("skill_cell_%d", group - 1); }
    LearnSkillView* panel() const
    {
        // An open panel is a direct child of the tree; null means that none is open, which the
        // tests also use to see that a tap was refused or a panel closed.
        for (engine::Node* child : tree->getChildren())
            if (auto* p = dynamic_cast<LearnSkillView*>(child))
                return p;
        return nullptr;
    }
    // Opens the group's panel by a tap on its cell and learns its checked skill by a tap.
    void learnByTaps(int group)
    {
        // An ASSERT in a helper leaves only the helper. The calling test runs on, and the group
        // number in the message tells which step failed.
        ASSERT_TRUE(tapButtonOf(group)) << group;
        frames(20);
        ASSERT_TRUE(panel()) << group;
        ASSERT_TRUE(tap("ok_button", panel())) << group;
        frames(70);
        panel()->close();
        frames(20);
    }
    std::vector<std::string> notices() const { return FloatMessage::singleton()->getNotices(); }
    std::string pointText() const { return tree->getPointLabel()->getString(); }
};

TEST_F(SkillViewTest, CellsOpenAsTheirPrerequisitesAreLearned)
{
    // Learning a group and raising a skill cost one point each: five groups and one upgrade use 6
    // of the 8 points, which leaves the 2 checked at the end.
    openTree(8);
    EXPECT_TRUE(cell(1)->isVisible());
    EXPECT_TRUE(cell(3)->isVisible());
    EXPECT_FALSE(cell(2)->isVisible()) << "needs group 1";
    EXPECT_FALSE(cell(4)->isVisible()) << "needs group 3";
    EXPECT_FALSE(cell(5)->isVisible()) << "needs group 2 or 4";
    EXPECT_EQ(pointText(), "8");

    learnByTaps(1);
    EXPECT_TRUE(cell(1)->getLearned());
    EXPECT_TRUE(cell(2)->isVisible());
    // A condition line appears with the cell, once the prerequisite is owned; its mark waits until
    // the cell's own group is learned.
    EXPECT_TRUE(cell(2)->getConditionLine(0)->isVisible());
    EXPECT_FALSE(cell(2)->getConditionMark(0)->isVisible()) << "group 2 itself is not owned";
    EXPECT_EQ(pointText(), "7");

    // Group 3 needs one point spent: one is.
    learnByTaps(3);
    EXPECT_TRUE(cell(4)->isVisible());
    // Group 4 needs three spent; two are.
    ASSERT_TRUE(tapButtonOf(4));
    frames(2);
    EXPECT_FALSE(panel());
    ASSERT_EQ(notices().size(), 1u);
    // The notice names the points still missing: group 4 needs 3 and 2 are spent, so it has to
    // contain a 1.
    EXPECT_NE(notices().back().find('1'), std::string::npos) << notices().back();
    // The order matters: group 2 opens at two points spent and its point is the third, which group
    // 4 needs. Group 4 brings the sum to four, one short of group 5.
    learnByTaps(2);
    learnByTaps(4);
    // Five points spent open group 5; an upgrade is the fifth.
    ASSERT_EQ(hero()->upgradeSkill(100000), 0);
    // The upgrade went to the hero directly, past the views, so the tree has to be told to redraw.
    tree->updateContent();
    // Group 5 has two prerequisites, both owned now: both lines show; the marks once 5 is owned.
    EXPECT_TRUE(cell(5)->isVisible());
    EXPECT_TRUE(cell(5)->getConditionLine(0)->isVisible());
    EXPECT_TRUE(cell(5)->getConditionLine(1)->isVisible());
    EXPECT_FALSE(cell(5)->getConditionMark(0)->isVisible());
    learnByTaps(5);
    EXPECT_TRUE(cell(5)->getConditionMark(0)->isVisible());
    EXPECT_TRUE(cell(5)->getConditionMark(1)->isVisible());
    EXPECT_EQ(cell(5)->getLevelLabel()->getString(), "1");
    EXPECT_EQ(pointText(), "2");
}

TEST_F(SkillViewTest, ResetAsksFirstThenShowsTheControllersAnswer)
{
    openTree(3);
    learnByTaps(1);
    learnByTaps(3);
    ASSERT_TRUE(tap("reset_button", tree));
    frames(20);
    // The confirmation box; confirming asks the controller, which finds no reset scroll in the bag.
    ASSERT_TRUE(tap("confirm"));
    frames(20);
    ASSERT_FALSE(notices().empty());
    // Without a scroll nothing is reset: the notice shows the text of code 257 and group 1 stays
    // learned.
    EXPECT_EQ(notices().back(), NewLocalStringMgr::singleton()->getStringWithCode(257));
    EXPECT_TRUE(cell(1)->getLearned());

    // A reset the controller did: the points fly to the label and the cells redraw a second later.
    hero()->resetSkillPoint();
    post("C_RESET_SKILL", payload({ { "r", "0" } }));
    post("C_PLAYER_ATTRIB_CHANGE");
    frames(2);
    // The effects are recognised by their layout name among the tree's children, one for each of
    // the two learned groups.
    int flying = 0;
    for (engine::Node* child : tree->getChildren())
        flying += dynamic_cast<ViewNode*>(child)
            && static_cast<ViewNode*>(child)->getCCBFileName() == "ccb/object/uieffect-23-1";
    EXPECT_EQ(flying, 2) << "one point from each learned cell";
    EXPECT_TRUE(cell(1)->getLearned()) << "not before the second has passed";
    // Three points less the two spent: the label still shows the count from before the reset,
    // although the hero already has all three back.
    EXPECT_EQ(pointText(), "1") << "the label waits for the redraw step too";
    seconds(1.2f);
    EXPECT_FALSE(cell(1)->getLearned());
    EXPECT_FALSE(cell(4)->isVisible());
    EXPECT_EQ(pointText(), "3");
}

TEST_F(SkillViewTest, ResetButtonIsGreyedInATowerRun)
{
    // The run has to be under way before the tree is made, so openTree(), which stays in town, is
    // not used. The button is already disabled when the tree has been added, without a call to
    // open().
    ASSERT_TRUE(enter(1003));
    tree = SkillView::createFromCCB("ccb/ui/skill", nullptr);
    ASSERT_TRUE(tree);
    root->addSubView(tree, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    auto* reset = dynamic_cast<RichButton*>(member("reset_button", tree));
    ASSERT_TRUE(reset);
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(SkillViewTest, PackButtonSwitchesToTheBag)
{
    openTree(0);
    // Listening starts before the tap; the two names are the fields written out in the recorded
    // message.
    listen("C_MAIN_INFO_SWITCH", { "from", "to" });
    ASSERT_TRUE(tap(tree->getPackButton()));
    // Comparing the whole list also proves that the tap sent this message just once.
    EXPECT_EQ(messages(), std::vector<std::string> { "C_MAIN_INFO_SWITCH from=skill to=pack" });
}

// Gives the panel's tests a suite name of their own on the same fixture.
class LearnSkillViewTest : public SkillViewTest
{
};

TEST_F(LearnSkillViewTest, LearningFliesAPointAndShowsTheLevelASecondLater)
{
    openTree(2);
    listen("C_LEARN_SKILL", { "sid" });
    ASSERT_TRUE(tapButtonOf(1));
    frames(20);
    LearnSkillView* p = panel();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getCCBFileName(), "ccb/ui/skill-1-1");
    LearnSkillButton* button = p->getSkillButton(0);
    ASSERT_TRUE(button);
    // The group's single skill is checked on opening, so the ok button can be tapped without
    // choosing first.
    EXPECT_TRUE(button->getChecked());
    EXPECT_TRUE(member("ok_button", p)->isVisible());
    EXPECT_FALSE(member("up_button", p)->isVisible());
    EXPECT_FALSE(button->getLevelRoot()->isVisible());
    ASSERT_TRUE(tap("ok_button", p));
    EXPECT_EQ(messages(), std::vector<std::string> { "C_LEARN_SKILL sid=100000" });
    // The buttons and the point label change within the tap; only the level has to wait for the
    // flying point.
    EXPECT_FALSE(member("ok_button", p)->isVisible());
    EXPECT_TRUE(member("up_button", p)->isVisible());
    EXPECT_EQ(dynamic_cast<engine::Label*>(member("point_label", p))->getString(), "1");
    int flying = 0;
    for (engine::Node* child : p->getChildren())
        flying += dynamic_cast<ViewNode*>(child)
            && static_cast<ViewNode*>(child)->getCCBFileName() == "ccb/object/uieffect-23-1";
    EXPECT_EQ(flying, 1);
    EXPECT_FALSE(button->getLevelRoot()->isVisible()) << "the level shows when the point has arrived";
    seconds(1.1f);
    EXPECT_TRUE(button->getLevelRoot()->isVisible());
    EXPECT_EQ(button->getLevelLabel()->getString(), "1");
    // Upgrading spends the second point; a third try has none left.
    ASSERT_TRUE(tap("up_button", p));
    // Waits out the second flight, since the raised level is drawn late just like the first one.
    seconds(1.1f);
    EXPECT_EQ(button->getLevelLabel()->getString(), "2");
    ASSERT_TRUE(tap("up_button", p));
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices().back(), NewLocalStringMgr::singleton()->getStringWithCode(225));
}

TEST_F(LearnSkillViewTest, OwnedSkillOfAGroupIsCheckedAndTheOthersGreyed)
{
    openTree(4);
    learnByTaps(1);
    learnByTaps(3);
    // Learned on the hero directly because learnByTaps() would take the skill that is checked
    // first. The two groups before it supply the two spent points that group 2 asks for, and 0 is
    // the answer for success.
    ASSERT_EQ(hero()->learnSkill(101100), 0) << "the second skill of group 2";
    tree->updateContent();
    ASSERT_TRUE(tapButtonOf(2));
    frames(20);
    LearnSkillView* p = panel();
    ASSERT_TRUE(p);
    // A group with two skills uses another layout than the single-skill panel, skill-1-1.
    EXPECT_EQ(p->getCCBFileName(), "ccb/ui/skill-1-2");
    EXPECT_FALSE(p->getSkillButton(0)->getChecked());
    EXPECT_FALSE(p->getSkillButton(0)->isEnabled());
    EXPECT_TRUE(p->getSkillButton(1)->getChecked());
    EXPECT_FALSE(member("ok_button", p)->isVisible());
    EXPECT_TRUE(member("up_button", p)->isVisible());
}

TEST_F(LearnSkillViewTest, RefusalsShowTheirCodesText)
{
    // Group 1 has no condition, so its panel opens even with no points; the refusal comes only
    // from the ok button.
    openTree(0);
    ASSERT_TRUE(tapButtonOf(1));
    frames(20);
    ASSERT_TRUE(panel());
    ASSERT_TRUE(tap("ok_button", panel()));
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices().back(), NewLocalStringMgr::singleton()->getStringWithCode(225));
    EXPECT_TRUE(member("ok_button", panel())->isVisible()) << "nothing changed";
    EXPECT_FALSE(member("fire_root", panel())->isVisible());
}

TEST_F(LearnSkillViewTest, SkillWithoutMaximumLevelDrawsAFiniteBarAndCannotRise)
{
    auto temp = [] { return EntityMgr::singleton()->getTemplate<SkillTemplate>(100000); };
    openTree(3);
    ASSERT_TRUE(temp());
    // The template is shared by everything that uses this skill, so its maximum is kept here and
    // put back at the end.
    const int saved = temp()->_max_level;
    // Set after openTree(), when the template has been loaded.
    temp()->_max_level = 0;
    learnByTaps(1);
    ASSERT_TRUE(tapButtonOf(1));
    frames(20);
    LearnSkillButton* button = panel()->getSkillButton(0);
    const float scale = button->getLevelBar()->getScaleX();
    // A level divided by a maximum of 0 would be infinite or not a number. Both fail this range
    // check, as a comparison with NaN is false.
    EXPECT_TRUE(scale >= 0.0f && scale <= 1.0f) << scale;
    // Two of the three points are left, so the refusal is about the level: the text is that of
    // code 247, not 225 as for missing points.
    ASSERT_TRUE(tap("up_button", panel()));
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices().back(), NewLocalStringMgr::singleton()->getStringWithCode(247));
    temp()->_max_level = saved;
}

TEST_F(LearnSkillViewTest, BackKeyClosesThePanelFirst)
{
    openTree(1);
    ASSERT_TRUE(tapButtonOf(1));
    frames(20);
    ASSERT_TRUE(panel());
    GameController::singleton()->setResponseBack(0);
    post("C_POPUP_BACK");
    frames(30);
    EXPECT_FALSE(panel());
    // The panel answers with 20 where the map window answers with 10, and the tree behind it stays
    // open.
    EXPECT_EQ(GameController::singleton()->getResponseBack(), 20);
    EXPECT_TRUE(tree->isVisible());
}

} // namespace
