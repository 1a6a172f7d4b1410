#include "src/view/tower/TaskView.h"

#include <gtest/gtest.h>

#include <string>

#include "mylib/common/jsonobject.h"
#include "mylib/component/ShowNode.h"
#include "src/model/player/Task.h"
#include "src/view/items/PropItem.h"
#include "src/view/tower/TaskPanel.h"
#include "support/panelfixture.h"

namespace
{

class TaskViewTest : public testing_support::PanelFixture
{
protected:
    // The new player's third task kills monsters of a floor; its record is changed to say they were
    // killed.
    Task* completeKillTask()
    {
        Task* task = player->getDailyTaskWithIndex(2);
        EXPECT_NE(task, nullptr);
        if (!task)
            return nullptr;
        JsonObject* packed = task->pack();
        EXPECT_EQ(task->getType(), TASK_KILL);
        packed->setDictInt32("kc", 99);
        const std::string json = packed->generateJsonString();
        JsonObject parser;
        engine::Ref* record = parser.parseJsonAsObject(json.data(), int(json.size()));
        task->unpack(dynamic_cast<engine::Dictionary*>(record));
        engine::safeRelease(record);
        EXPECT_TRUE(task->isCompleted());
        return task;
    }
    TaskView* openTasks() { return openPanel<TaskView>("ccb/ui/taskbar"); }
    bool tapButton(TaskView* view, int i) { return tapNode(view->getTaskButton(i)); }
    static bool shown(engine::Node* node) { return node && node->isVisible(); }
    std::string lastBox() const
    {
        for (auto it = root->getLayer(GAME_LAYER_MESSAGE)->getChildren().rbegin();
             it != root->getLayer(GAME_LAYER_MESSAGE)->getChildren().rend(); ++it)
            if (auto* box = dynamic_cast<MessageView*>(*it))
                return box->getContentLabel()->getString();
        return std::string();
    }
};

// The window lists the three tasks; a task's detail folds out below it with its first two rewards;
// an unfinished claim tells why; a finished one pays, marks its root and redraws the list.
TEST_F(TaskViewTest, TasksShowTheirDetailAndAFinishedOnePays)
{
    ASSERT_EQ(player->getDailyTaskCount(), 3);
    TaskView* view = openTasks();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shown(view->getTaskButton(i)), i < 3) << i;
    Task* killing = player->getDailyTaskWithIndex(2);
    EXPECT_EQ(view->getTaskButton(2)->getText(), killing->getProgress());
    EXPECT_FALSE(shown(testing_support::findNode(view->getTaskButton(2), "news")));

    TaskBar* bar = view->getDetailBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getTag(), -1);
    ASSERT_TRUE(tapButton(view, 0));
    EXPECT_EQ(bar->getTag(), 0);
    EXPECT_EQ(bar->getParent(), member("task_0", view));
    EXPECT_FALSE(bar->getGetButton()->isEnabled());
    ASSERT_TRUE(tapNode(bar->getGetButton()));
    bar->claim();
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices().back(), codeText(212));

    completeKillTask();
    post("C_TASK_CHANGE");
    frames(1);
    EXPECT_TRUE(shown(testing_support::findNode(view->getTaskButton(2), "news")));
    EXPECT_EQ(bar->getTag(), -1);
    ASSERT_TRUE(tapButton(view, 2));
    EXPECT_EQ(bar->getTag(), 2);
    EXPECT_EQ(bar->getParent(), member("task_2", view));
    EXPECT_TRUE(bar->getGetButton()->isEnabled());
    ASSERT_EQ(killing->getRewards().size(), 2u) << "gold and experience";
    EXPECT_TRUE(shown(bar->getRewardRoot(0)));
    EXPECT_TRUE(shown(bar->getRewardRoot(1)));
    EXPECT_EQ(bar->getRewardItem(1)->getAsset(), killing->getRewards()[1]);

    listen("C_TASK_REWARD", { "i" });
    const int gold = player->getGold();
    const int paid = killing->getRewards()[0].count;
    ASSERT_TRUE(tapNode(bar->getGetButton()));
    frames(1);
    // The claimed task has made way for a new one.
    EXPECT_EQ(player->getGold() - gold, paid);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "C_TASK_REWARD i=2");
    bool effect = false;
    for (engine::Node* child : member("task_2", view)->getChildren())
        effect = effect || dynamic_cast<ShowNode*>(child) != nullptr;
    EXPECT_TRUE(effect);
    EXPECT_EQ(bar->getTag(), -1);
    EXPECT_EQ(bar->getParent(), nullptr);
    seconds(1.0f);
    for (engine::Node* child : member("task_2", view)->getChildren())
        EXPECT_EQ(dynamic_cast<ShowNode*>(child), nullptr) << "the effect goes when it has played";
}

// A task's detail bar pushes the tasks below it down, clear of the bar and inside the window;
// folding it puts them back.
TEST_F(TaskViewTest, TheDetailBarCoversNoOtherTask)
{
    TaskView* view = openTasks();
    ASSERT_NE(view, nullptr);
    seconds(0.5f);
    const engine::Rect frame = testing_support::screenBox(testing_support::findNode(view, "frame"));
    float before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = testing_support::centreOf(view->getTaskButton(i)).y;
    for (int open = 0; open < 3; ++open) {
        ASSERT_TRUE(tapButton(view, open));
        seconds(0.5f);
        TaskBar* bar = view->getDetailBar();
        ASSERT_EQ(bar->getTag(), open);
        for (int i = 0; i < 3; ++i) {
            engine::Node* row = view->getTaskButton(i);
            EXPECT_FALSE(testing_support::screenBoxesOverlap(bar, row)) << "bar " << open << " over task " << i;
            EXPECT_GE(testing_support::screenBox(row).getMinY(), frame.getMinY()) << open << " " << i;
        }
        EXPECT_GE(testing_support::screenBox(bar).getMinY(), frame.getMinY()) << open;
    }
    view->closeOrFold();
    seconds(0.5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(testing_support::centreOf(view->getTaskButton(i)).y, before[i]) << i;
}

// Closing folds the detail first; a tap on the shown task keeps it; five runs of 0, 1, 2 show
// the maker's name once, and a wrong tap starts the count anew.
TEST_F(TaskViewTest, TheBackKeyFoldsFirstAndTheTapSequenceShowsTheMaker)
{
    TaskView* view = openTasks();
    ASSERT_NE(view, nullptr);
    TaskBar* bar = view->getDetailBar();
    ASSERT_TRUE(tapButton(view, 1));
    ASSERT_TRUE(tapButton(view, 1));
    EXPECT_EQ(bar->getTag(), 1);
    EXPECT_TRUE(bar->isVisible());
    backKey();
    EXPECT_EQ(bar->getTag(), -1);
    EXPECT_TRUE(view->isVisible());

    for (int run = 0; run < 4; ++run)
        for (int i : { 0, 1, 2 })
            tapButton(view, i);
    tapButton(view, 0);
    tapButton(view, 2);
    EXPECT_EQ(lastBox(), "");
    for (int run = 0; run < 5; ++run)
        for (int i : { 0, 1, 2 })
            tapButton(view, i);
    EXPECT_EQ(lastBox(), TaskView::makerName());

    root->removeAllSubViews(GAME_LAYER_MESSAGE);
    view->retain();
    backKey();
    backKey();
    seconds(0.5f);
    EXPECT_EQ(view->getParent(), nullptr);
    view->release();
}

// The tracker shows each task with its progress, blue once finished, and keeps the player's
// choice of folded or open.
TEST_F(TaskViewTest, TheTrackerFollowsTheTasksAndKeepsItsFold)
{
    player->setShowTask(false);
    auto* panel = openPanel<TaskPanel>("ccb/object/taskpanel");
    ASSERT_NE(panel, nullptr);
    Task* killing = player->getDailyTaskWithIndex(2);
    EXPECT_EQ(panel->getRowLabel(2)->getString(), killing->getDescription() + "\n" + killing->getProgress());
    EXPECT_EQ(panel->getRowLabel(2)->getTextColor(), engine::Color4B(255, 255, 255, 255));
    completeKillTask();
    post("C_TASK_CHANGE");
    frames(1);
    EXPECT_EQ(panel->getRowLabel(2)->getTextColor(), engine::Color4B(0, 200, 255, 255));

    ASSERT_TRUE(tap("unfold", panel));
    EXPECT_TRUE(player->getShowTask());
    seconds(0.3f);
    ASSERT_TRUE(tap("fold", panel));
    EXPECT_FALSE(player->getShowTask());
    EXPECT_TRUE(panel->isVisible());
}

} // namespace
