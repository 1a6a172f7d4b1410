/*
 * Gives the player four story tasks, opens the mission panel and reads back which bars it built
 * and what their labels show, then closes it through its own control. The tasks are set before the
 * panel opens, and the checks read it with no refresh in between.
 */
#include "src/view/town/MissionView.h"

#include <gtest/gtest.h>

#include "mylib/common/tools.h"
#include "src/model/player/MyPlayer.h"
#include "support/panelfixture.h"

namespace
{

using MissionViewTest = testing_support::PanelFixture;

// Tasks of kinds 1, 2, 4 and 5 (kept in kind order): the first two get the bars of their kinds,
// the third (kind 4) leaves its root empty, the fourth is not shown; an empty reward hides its
// caption.
TEST_F(MissionViewTest, TheFirstThreeStoryTasksShowInTheBarsOfTheirKinds)
{
    // The kinds go in as 5, 2, 1, 4, so the bars cannot owe their order to insertion: kind 1, set
    // third, is expected in root 0. The last two arguments are the text keys of the goal and the
    // reward.
    player->setStoryTask(5, "", "diary_title_5", "diary_text_5", "diary_title_1", "diary_title_2");
    player->setStoryTask(2, "", "diary_title_2", "diary_text_2", "diary_title_3", "");
    player->setStoryTask(
        1, "image/ui/icon-frame.png", "diary_title_1", "diary_text_1", "diary_title_4", "diary_title_5");
    player->setStoryTask(4, "", "diary_title_4", "diary_text_4", "", "");
    ASSERT_EQ(player->getStoryTaskCount(), 4);
    auto* view = openPanel<MissionView>("ccb/ui/mission");
    ASSERT_NE(view, nullptr);

    // Both counts must hold before front() is called below, which is undefined on an empty list.
    ASSERT_EQ(view->getBarRoot(0)->getChildrenCount(), 1u);
    ASSERT_EQ(view->getBarRoot(1)->getChildrenCount(), 1u);
    EXPECT_EQ(view->getBarRoot(2)->getChildrenCount(), 0u);
    auto* first = dynamic_cast<MissionBar*>(view->getBarRoot(0)->getChildren().front());
    auto* second = dynamic_cast<MissionBar*>(view->getBarRoot(1)->getChildren().front());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getCCBFileName(), "ccb/ui/mission-1");
    EXPECT_EQ(second->getCCBFileName(), "ccb/ui/mission-2");
    EXPECT_EQ(dynamic_cast<engine::Label*>(member("title", first))->getString(), "A Torn Page");
    EXPECT_EQ(dynamic_cast<RichLabel*>(member("desc", first))->getString(), FormatString(text("diary_text_1")));
    EXPECT_TRUE(member("reward_caption", first)->isVisible());
    // Kind 2 was set with a goal key but an empty reward key, so only its goal caption shows.
    EXPECT_FALSE(member("reward_caption", second)->isVisible());
    EXPECT_EQ(dynamic_cast<RichLabel*>(member("reward", second))->getString(), "");
    EXPECT_TRUE(member("goal_caption", second)->isVisible());

    ASSERT_TRUE(tap("close_control", view));
    seconds(0.5f);
    // The panel is looked up anew on its layer, since the view pointer may no longer be valid
    // after the close.
    EXPECT_EQ(onPanelLayer<MissionView>(), nullptr);
}

} // namespace
