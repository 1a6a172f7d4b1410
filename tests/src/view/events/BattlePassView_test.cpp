// The battle-pass screen as a player meets it: opened from the hub's bar with the real game server's
// replies, rewards claimed on the pass, ad and free tracks one by one and the pass and free rewards
// together, tasks claimed by a tap and in a batch, the information pop-up and the back key.
#include "src/view/events/BattlePassView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/model/player/BattlePass.h"
#include "src/model/player/Package.h"
#include "src/view/events/BPInfoView.h"
#include "src/view/items/PropItem.h"
#include "support/adplugin.h"
#include "support/panelfixture.h"
#include "support/templates.h"

namespace
{

using testing_support::findNode;

// A piece of equipment: one per bag slot.
constexpr unsigned kSword = 100001;

using testing_support::AdPlugin;

class BattlePassViewTest : public testing_support::PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        pass = GameController::singleton()->getBattlePass();
        ASSERT_NE(pass, nullptr);
        FloatMessage::singleton()->clearNotices();
    }

    // A screen left open closes first: its news request is answered while the server is there.
    void TearDown() override
    {
        if (BattlePassView* view = screen()) {
            view->close();
            seconds(0.5f);
            testing_support::PumpUntilAnswered();
        }
        PanelFixture::TearDown();
    }

    // The hub's battle-pass button, then the server's task list and reward list.
    void openPass()
    {
        if (!hub)
            hub = openHub();
        ASSERT_NE(hub, nullptr);
        keep({ "S_BP_TASK_INFO", "S_BP_REWARD_INFO", "S_BP_REWARD_GET", "S_BP_REWARD_BATCH_GET", "S_CHECK_NEWS" });
        ASSERT_TRUE(tap("_mowang_button", hub));
        pump();
        pump();
        seconds(0.5f);
        ASSERT_NE(screen(), nullptr);
    }
    // The screen in the hub's window root, looked up each time.
    BattlePassView* screen() const
    {
        if (!hub || !hub->getWindowRoot())
            return nullptr;
        for (engine::Node* child : hub->getWindowRoot()->getChildren())
            if (auto* view = dynamic_cast<BattlePassView*>(child))
                return view;
        return nullptr;
    }
    BPRewardItem* levelRow(int index) const
    {
        return dynamic_cast<BPRewardItem*>(screen()->getRewardList()->getItemByIndex(index));
    }
    BPTaskItem* taskRow(int index) const
    {
        return dynamic_cast<BPTaskItem*>(screen()->getTaskList()->getItemByIndex(index));
    }
    void tapCell(int row, int kind)
    {
        BPRewardItem* item = levelRow(row);
        ASSERT_NE(item, nullptr) << row;
        ASSERT_TRUE(tapNode(item->getCell(kind)));
    }
    void closeScreen()
    {
        ASSERT_TRUE(tap("_close_button", screen()));
        seconds(0.5f);
        EXPECT_EQ(screen(), nullptr);
        pump();
    }
    void useAdPlugin() { ads = AdPlugin::install(); }
    static std::string labelOf(engine::Node* under, const char* name)
    {
        auto* label = dynamic_cast<engine::Label*>(findNode(under, name));
        return label ? label->getString() : std::string("<none>");
    }
    bool tabBadge(const char* tab) const
    {
        engine::Node* news = findNode(findNode(screen(), tab), "news");
        return news && news->isVisible();
    }
    int items(unsigned id) const { return player->getPackage()->findItemNumberWithID(id); }
    std::size_t pending() const { return engine::HttpClient::getInstance()->getPendingCount(); }
    std::string lastNotice() const
    {
        const std::vector<std::string> shown = notices();
        return shown.empty() ? std::string() : shown.back();
    }

    BattlePass* pass = nullptr;
    BackView* hub = nullptr;
    AdPlugin* ads = nullptr;
};

// The bar opens the screen from the server's lists: the three levels with their rewards, the two
// task queues, and the header at score 0; closing it asks for the hub's news with the score.
TEST_F(BattlePassViewTest, TheHubButtonOpensTheLadderAndTheTasksFromTheServer)
{
    enterRole();
    openPass();
    EXPECT_EQ(replies("S_BP_TASK_INFO"), 1u);
    EXPECT_EQ(replies("S_BP_REWARD_INFO"), 1u);
    BattlePassView* view = screen();
    ASSERT_EQ(view->getRewards().size(), 3u);
    EXPECT_EQ(view->getRewards()[1].score, 30);
    EXPECT_EQ(view->getRewards()[1].free, GameAsset(ASSET_ITEM, 400010, 1));
    EXPECT_EQ(view->getRewards()[2].pass, GameAsset(ASSET_ITEM, 400050, 1));
    EXPECT_EQ(labelOf(view, "score"), "0 / 10");
    EXPECT_EQ(labelOf(view, "level"), "lv0");
    EXPECT_TRUE(findNode(view, "paid_root")->isVisible());
    EXPECT_TRUE(view->getRewardList()->isVisible());
    EXPECT_FALSE(view->getTaskList()->isVisible());
    // Nothing is reached yet: every row is grey and shows no hint, its cells still open.
    BPRewardItem* first = levelRow(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(labelOf(first, "level"), "lv1");
    EXPECT_FALSE(findNode(first, "pay_hint")->isVisible());
    EXPECT_TRUE(first->getCell(BP_REWARD_AD)->isEnabled());
    EXPECT_FALSE(tabBadge("_reward_button"));
    // A cell of a level not reached does nothing.
    tapCell(0, BP_REWARD_PASS);
    EXPECT_EQ(pending(), 0u);

    ASSERT_TRUE(tap("_task_button", screen()));
    EXPECT_FALSE(screen()->getRewardList()->isVisible());
    EXPECT_TRUE(screen()->getTaskList()->isVisible());
    ASSERT_EQ(screen()->getTasks().size(), 2u);
    BPTaskItem* task = taskRow(0);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(labelOf(task, "title"), "Enter the tower");
    EXPECT_EQ(labelOf(task, "progress"), "0 / 1");
    EXPECT_EQ(labelOf(task, "score"), "10");
    EXPECT_TRUE(findNode(task, "loop_root")->isVisible());
    EXPECT_FALSE(findNode(taskRow(1), "loop_root")->isVisible());

    const std::size_t news = replies("S_CHECK_NEWS");
    closeScreen();
    EXPECT_EQ(replies("S_CHECK_NEWS"), news + 1);
}

// Rewards of a reached level are claimed one by one on each track: the pass and free rewards at
// once, the ad reward after the ad, even when the ad ends after the screen has closed; a level
// above the current one and a full bag send nothing.
TEST_F(BattlePassViewTest, RewardsAreClaimedOnThePassAdAndFreeTracks)
{
    enterRole();
    useAdPlugin();
    pass->setTotalScore(30);
    openPass();
    EXPECT_EQ(screen()->getCurrentLevel(), 2);
    EXPECT_EQ(labelOf(screen(), "score"), "30 / 60");
    EXPECT_TRUE(tabBadge("_reward_button"));
    EXPECT_TRUE(findNode(levelRow(1), "pay_hint")->isVisible());

    player->setGold(0);
    tapCell(0, BP_REWARD_PASS);
    pump();
    engine::Dictionary* claim = lastReply("S_BP_REWARD_GET");
    ASSERT_NE(claim, nullptr);
    EXPECT_EQ(claim->intForKey("r"), 0);
    EXPECT_EQ(player->getGold(), 2000);
    EXPECT_TRUE(screen()->isClaimed(BP_REWARD_PASS, 0));
    EXPECT_FALSE(screen()->isClaimed(BP_REWARD_PASS, 1));
    EXPECT_FALSE(levelRow(0)->getCell(BP_REWARD_PASS)->isEnabled());
    EXPECT_FALSE(findNode(levelRow(0), "pay_hint")->isVisible());

    const int before = items(400010);
    tapCell(1, BP_REWARD_FREE);
    pump();
    pump(); // the save and the asset log the claim sets off
    EXPECT_EQ(items(400010), before + 1);
    EXPECT_TRUE(screen()->isClaimed(BP_REWARD_FREE, 1));

    // Level 3 needs 60.
    tapCell(2, BP_REWARD_FREE);
    EXPECT_EQ(pending(), 0u);

    // The ad: nothing is sent before it ends; the screen goes first.
    tapCell(0, BP_REWARD_AD);
    EXPECT_EQ(ads->shown, 1);
    EXPECT_EQ(pending(), 0u);
    closeScreen();
    const int potions = items(400001);
    post("C_AD_REWARD");
    frames(1);
    // The claim goes out once the ad has ended; its reply may already be in.
    pump();
    EXPECT_EQ(lastReply("S_BP_REWARD_GET")->intForKey("tp"), BP_REWARD_AD);
    EXPECT_EQ(items(400001), potions + 2);

    // Opened again, the server's states hold all three claims.
    openPass();
    EXPECT_TRUE(screen()->isClaimed(BP_REWARD_AD, 0));
    EXPECT_TRUE(screen()->isClaimed(BP_REWARD_PASS, 0));
    EXPECT_TRUE(screen()->isClaimed(BP_REWARD_FREE, 1));
    EXPECT_FALSE(screen()->isClaimed(BP_REWARD_AD, 1));

    // A bag without room: code 200 and nothing sent.
    player->clearAllItemsInPackage();
    player->setPackPage(1);
    while (player->getPackageSpace() > 0) {
        Item* item = testing_support::makeTestItem(kSword, 1);
        ASSERT_NE(item, nullptr);
        player->addNewItemToPackage(ASSET_OP_NONE, item);
    }
    tapCell(1, BP_REWARD_AD);
    EXPECT_EQ(lastNotice(), codeText(200));
    EXPECT_EQ(ads->shown, 1);
    EXPECT_EQ(pending(), 0u);
}

// The batch takes the free and pass rewards of every reached level and leaves the ad rewards: the
// reward tab's badge stays on for them.
TEST_F(BattlePassViewTest, TheBatchTakesPassAndFreeRewardsAndLeavesTheAdOnes)
{
    enterRole();
    pass->setTotalScore(30);
    player->setGold(0);
    player->setDiamond(0);
    openPass();
    const int before = items(400010);
    ASSERT_TRUE(tap("_batch_button", screen()));
    pump();
    engine::Dictionary* batch = lastReply("S_BP_REWARD_BATCH_GET");
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->intForKey("r"), 0);
    EXPECT_EQ(player->getGold(), 2500);
    EXPECT_EQ(player->getDiamond(), 20);
    EXPECT_EQ(items(400010), before + 1);
    for (std::size_t row : { 0u, 1u }) {
        EXPECT_TRUE(screen()->isClaimed(BP_REWARD_PASS, row)) << row;
        EXPECT_TRUE(screen()->isClaimed(BP_REWARD_FREE, row)) << row;
        EXPECT_FALSE(screen()->isClaimed(BP_REWARD_AD, row)) << row;
    }
    EXPECT_FALSE(screen()->isClaimed(BP_REWARD_PASS, 2));
    EXPECT_TRUE(tabBadge("_reward_button"));
    EXPECT_TRUE(levelRow(1)->getCell(BP_REWARD_AD)->isEnabled());
    EXPECT_FALSE(levelRow(1)->getCell(BP_REWARD_FREE)->isEnabled());
}

// A tap on a finished task claims it and raises the level (the level-up plays); unfinished tasks
// do not react; the tasks tab's batch claims the finished current task of each queue, and says so
// when there was none. Claimed tasks sink to the bottom.
TEST_F(BattlePassViewTest, TasksAreClaimedByATapAndInABatch)
{
    enterRole();
    openPass();
    ASSERT_TRUE(tap("_task_button", screen()));
    // Task 103 (five buckets) first finished, 101 (enter the tower) not.
    for (int i = 0; i < 5; ++i)
        pass->onOpenBucket();
    screen()->updateTaskInfo();
    screen()->getTaskList()->reload(false);
    frames(1);
    ASSERT_EQ(screen()->getTasks().size(), 2u);
    EXPECT_EQ(screen()->getTasks()[0].id, 103u);
    EXPECT_TRUE(findNode(taskRow(0), "hint_node")->isVisible());
    EXPECT_FALSE(findNode(taskRow(1), "hint_node")->isVisible());

    // The unfinished one does nothing.
    ASSERT_TRUE(tapNode(taskRow(1)));
    EXPECT_EQ(pass->getTotalScore(), 0);
    // The finished one: 15 points reach level 1.
    ASSERT_TRUE(tapNode(taskRow(0)));
    EXPECT_EQ(pass->getTotalScore(), 15);
    EXPECT_EQ(screen()->getCurrentLevel(), 1);
    EXPECT_EQ(dynamic_cast<ViewNode*>(findNode(screen(), "level_fx"))->getRunningAnimation(), "levelup");
    EXPECT_EQ(labelOf(screen(), "score"), "15 / 30");
    // 103 was its queue's last task: it stays, claimed, below the open one.
    ASSERT_EQ(screen()->getTasks().size(), 2u);
    EXPECT_EQ(screen()->getTasks()[0].id, 101u);
    EXPECT_TRUE(screen()->getTasks()[1].claimed);
    EXPECT_TRUE(tabBadge("_reward_button"));
    EXPECT_FALSE(tabBadge("_task_button"));

    // Nothing finished: code 303.
    ASSERT_TRUE(tap("_batch_button", screen()));
    EXPECT_EQ(lastNotice(), codeText(303));
    // 101 finished, and 102 behind it too: the batch claims 101 only; 102 moves up and waits.
    pass->onEnterMap();
    pass->getTasksWithIndex(0).at(1)->setValue(3);
    ASSERT_TRUE(tap("_batch_button", screen()));
    EXPECT_EQ(pass->getTotalScore(), 25);
    ASSERT_EQ(screen()->getTasks().size(), 2u);
    EXPECT_EQ(screen()->getTasks()[0].id, 102u);
    EXPECT_TRUE(screen()->getTasks()[0].finished);
    EXPECT_FALSE(screen()->getTasks()[0].claimed);
    EXPECT_FALSE(screen()->getTasks()[0].more);
    ASSERT_TRUE(tap("_batch_button", screen()));
    EXPECT_EQ(pass->getTotalScore(), 45);
    EXPECT_EQ(screen()->getCurrentLevel(), 2);
}

// The claim states are read within their table: a row past the end of a state text counts as
// claimed, so it can neither be claimed nor keep the badge on; a list whose rewards are all
// claimed, or an empty one, says so and locks the tabs; the level follows the thresholds.
TEST_F(BattlePassViewTest, ClaimStatesAndLevelsAreReadWithinTheirTable)
{
    // The start screen's own login settles first; its notices would cover the screen.
    pump();
    root->removeAllSubViews(GAME_LAYER_MESSAGE);
    netState = 0;
    auto* view = openPanel<BattlePassView>("ccb/ui/dc");
    ASSERT_NE(view, nullptr);
    auto reply = [this](const std::string& pst, const std::string& ast, const std::string& fst, int rows) {
        engine::Dictionary* dict = payload({ { "r", "0" }, { "pst", pst }, { "ast", ast }, { "fst", fst } });
        if (rows >= 0) {
            engine::Array* list = engine::Array::create();
            for (int i = 0; i < rows; ++i) {
                engine::Dictionary* row = payload({ { "id", std::to_string(i + 1) },
                    { "scr", std::to_string(10 * (i + 1)) }, { "pr", "{\"t\":1,\"id\":0,\"n\":5}" },
                    { "ar", "{\"t\":4,\"id\":0,\"n\":1}" }, { "fr", "not json" } });
                list->addObject(row);
            }
            dict->setObject(list, "lst");
        }
        return dict;
    };
    pass->setTotalScore(20);
    struct Case {
        const char* pst;
        const char* ast;
        const char* fst;
        int rows;
        bool reward;
        bool allClaimed;
    };
    // The cases that lock the tabs come last: nothing unlocks them until the next opening.
    const Case cases[] = {
        { "000", "000", "000", 3, true, false },
        { "10", "1", "11", 3, true, false },
        { "000", "000", "000", -1, false, false },
        // Rows 2 and 3 lie past the texts: claimed.
        { "1", "1", "1", 3, false, true },
        { "", "", "", 0, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pst) + "/" + c.ast + "/" + c.fst + " rows " + std::to_string(c.rows));
        FloatMessage::singleton()->clearNotices();
        view->updateWithData(reply(c.pst, c.ast, c.fst, c.rows));
        EXPECT_EQ(view->hasReward(), c.reward);
        EXPECT_EQ(lastNotice() == text("useful_233"), c.allClaimed);
        EXPECT_EQ(dynamic_cast<RichButton*>(findNode(view, "_task_button"))->isEnabled(), !c.allClaimed);
    }
    // A reward text that is no asset reads as none; a level past the states cannot be claimed.
    view->updateWithData(reply("0", "0", "0", 3));
    seconds(0.5f);
    ASSERT_NE(view->getRewardList()->getItemByIndex(1), nullptr);
    EXPECT_EQ(view->getRewards()[0].pass, GameAsset(ASSET_GOLD, 0, 5));
    EXPECT_EQ(view->getRewards()[0].ad.type, ASSET_NONE);
    EXPECT_EQ(view->getRewards()[0].free.type, ASSET_NONE);
    EXPECT_TRUE(view->isClaimed(BP_REWARD_PASS, 1));
    EXPECT_FALSE(dynamic_cast<BPRewardItem*>(view->getRewardList()->getItemByIndex(1))
                     ->getCell(BP_REWARD_PASS)
                     ->isEnabled());
    // Without network a reached reward opens the no-network box and sends nothing.
    root->removeAllSubViews(GAME_LAYER_MESSAGE);
    const std::size_t boxes = layerSize(GAME_LAYER_MESSAGE);
    const std::size_t sent = pending();
    auto* first = dynamic_cast<BPRewardItem*>(view->getRewardList()->getItemByIndex(0));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(tapNode(first->getCell(BP_REWARD_PASS)));
    EXPECT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes + 1);
    EXPECT_EQ(pending(), sent);

    // The level: a threshold equal to the score is reached; past every threshold both sides show the
    // score and the bar is full.
    struct Level {
        int score;
        int level;
        int next;
    };
    for (const Level& l : { Level { 0, 0, 10 }, Level { 10, 1, 20 }, Level { 29, 2, 30 }, Level { 30, 3, 30 },
             Level { 99, 3, 99 } }) {
        int next = -1;
        EXPECT_EQ(view->calScoreLevel(l.score, &next), l.level) << l.score;
        EXPECT_EQ(next, l.next) << l.score;
    }
    pass->setTotalScore(99);
    view->updateBattlePass();
    EXPECT_EQ(labelOf(view, "score"), "99 / 99");
    EXPECT_FLOAT_EQ(findNode(view, "score_bar")->getScaleX(), 1.0f);
    // A reply that is no dictionary changes nothing.
    view->updateWithData(nullptr);
    EXPECT_EQ(view->getRewards().size(), 3u);
    // A claim reply of an unknown kind is passed over.
    view->msg_S_BP_REWARD_GET(0, payload({ { "r", "0" }, { "tp", "7" }, { "step", "111" } }));
    EXPECT_FALSE(view->isClaimed(BP_REWARD_FREE, 0));
    // Closed, it asks for the hub's news, whose answer comes before the test ends.
    root->removeAllSubViews(GAME_LAYER_MESSAGE);
    ASSERT_TRUE(tap("_close_button", view));
    seconds(0.5f);
    EXPECT_EQ(onPanelLayer<BattlePassView>(), nullptr);
    pump();
}

// The information pop-up previews four pass rewards; the back key closes it first (as a pop-up),
// then the screen (as a panel).
TEST_F(BattlePassViewTest, TheInformationPopUpAndTheBackKey)
{
    enterRole();
    openPass();
    ASSERT_TRUE(tap("_info_button", screen()));
    seconds(0.5f);
    BPInfoView* info = onPanelLayer<BPInfoView>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getCell(0)->getAsset(), GameAsset(ASSET_ITEM, 450003, 1));
    EXPECT_EQ(info->getCell(3)->getAsset(), GameAsset(ASSET_ITEM, 219025, 1));
    EXPECT_TRUE(findNode(info->getCell(3), "desc")->isVisible());
    backKey();
    seconds(0.5f);
    EXPECT_EQ(onPanelLayer<BPInfoView>(), nullptr);
    EXPECT_NE(screen(), nullptr);
    backKey();
    seconds(0.5f);
    EXPECT_EQ(screen(), nullptr);
    pump();
}

} // namespace
