/*
 * Feeds the player's battle pass with server replies, play events and saved records, and checks
 * the queues, score and update time that come out. A reply is posted as a message and reaches the
 * pass when a frame runs, which is why the fixture loads the message numbers before the pass
 * starts listening. Play then moves the first task of a queue forward, claims go through the
 * controller, and pack and unpack carry the result into a record and back. Most checks compare the
 * text made by queues(), so one string shows order, progress and claim state together.
 */
#include "src/model/player/BattlePass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/model/player/BPTaskTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/world/FloorFixture.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/model/world/PickupBehavior.h"
#include "support/records.h"

namespace
{

using testing_support::reread;
using Lists = std::vector<std::vector<unsigned>>;

// The shipped task rows the tests use: 101 enter a map (goal 1, score 10), 103 open buckets (5),
// 105 find equipment of quality 3 (2), 106 earn gold (5000, score 30), 107 kill elites (5, 40).
class BattlePassTest : public floor_fixture::FloorWorld
{
protected:
    // The world has to stand first because it provides the controller that hands out the pass. The
    // pass is borrowed from there, so the fixture does not release it.
    void SetUp() override
    {
        FloorWorld::SetUp();
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
        pass = _gc->getBattlePass();
        ASSERT_NE(pass, nullptr);
        // Listening again, now that the message numbers are known.
        pass->cleanup();
        pass->init();
    }

    // The HTTP client goes before the server it may still be talking to, then the session, and the
    // world last. In tests that start no server the reset does nothing.
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        server.reset();
        GameSession::destroySingleton();
        FloorWorld::TearDown();
    }

    // The server's reply as the session posts it, delivered at the start of the next frame.
    void reply(const Lists& lists, bool update, int mode = 0, const char* ts = "1700000000")
    {
        // Numbers and flags are sent as strings, so the pass has to convert them itself.
        engine::Dictionary* payload = engine::Dictionary::create();
        payload->setString("ts", ts);
        payload->setString("update", update ? "1" : "0");
        payload->setString("mode", std::to_string(mode));
        auto* tasks = engine::Array::create();
        // Each inner list becomes one queue in the given order. An empty list still yields an
        // empty array, which lets a test send a queue without tasks.
        for (const auto& list : lists) {
            auto* queue = engine::Array::create();
            for (unsigned id : list)
                queue->addString(std::to_string(id));
            tasks->addObject(queue);
        }
        payload->setObject(tasks, "tasks");
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("S_BP_TASK_INFO"), payload);
        // Without this frame the message would still be waiting when the caller looks at the pass.
        engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    }

    // "id:value/state" of every task, queue by queue.
    std::vector<std::string> queues() const
    {
        // For example "106:5000/0 105:0/0" is one queue whose current task 106 stands at 5000 and
        // is unclaimed, with 105 waiting behind it. State 1 after the slash means the reward was
        // claimed.
        std::vector<std::string> list;
        for (int q = 0; q < pass->getTaskCount(); ++q) {
            std::string text;
            for (BPDailyTask* task : pass->getTasksWithIndex(q))
                text += (text.empty() ? "" : " ") + std::to_string(task->getTemplate()->getID()) + ":"
                    + std::to_string(task->getValue()) + "/" + std::to_string(task->getState());
            list.push_back(text);
        }
        return list;
    }

    BattlePass* pass = nullptr;
    // Stays null except in the test that needs a real request to be answered.
    std::unique_ptr<testing_support::LoopbackServer> server;
};

TEST_F(BattlePassTest, PlayAdvancesOnlyTheCurrentTaskOfEachQueueUpToItsGoal)
{
    // Tasks 105 and 103 stand second in their queues, so play that would suit them must leave them
    // at 0.
    reply({ { 106, 105 }, { 101 }, { 107, 103 } }, true);
    ASSERT_EQ(pass->getTaskCount(), 3);
    EXPECT_EQ(pass->getUpdateTime(), 1700000000);

    // The gains add up to 5500 but the task stops at its goal of 5000, and the loss of 100 takes
    // nothing off again.
    player->addGold(ASSET_OP_SCRIPT, 3000);
    player->addGold(ASSET_OP_SCRIPT, 2500);
    player->addGold(ASSET_OP_SCRIPT, -100);
    pass->onEnterMap();
    // Of these two kills only the one of rank 2 counts for task 107, so its value becomes 1.
    pass->onKillMonster(3);
    pass->onKillMonster(2);
    pass->onOpenBucket();
    pass->onObtainEquipment(2);
    EXPECT_EQ(queues(), (std::vector<std::string> { "106:5000/0 105:0/0", "101:1/0", "107:1/0 103:0/0" }));
    // Tasks 106 and 101 have reached their goals and are still unclaimed, which is what raises the
    // notice.
    EXPECT_TRUE(pass->hasNewFinTask());

    // The player's kills and finds reach the pass.
    engine::Dictionary* request = engine::Dictionary::create();
    // Rank 2 makes this a kill that task 107 counts, so its value goes from 1 to 2 through the
    // player instead of a direct call on the pass.
    request->setInt("id", 1001);
    request->setInt("r", 2);
    request->setInt("lv", 1);
    player->onKillUnit(EntityMgr::singleton()->createEntity<Monster>(0, request), KillMode::DIRECT);
    EXPECT_EQ(pass->getTaskWithIndex(2)->getValue(), 2);
}

TEST_F(BattlePassTest, HostileRecordsReadWithinTheirRangesAndBounds)
{
    // The bad records make checks fail on purpose, so their output is silenced for the length of
    // the test.
    testing_support::OutputMaskGuard quiet(0);
    // Forty queues of one task each, more than the 32 queues a pass keeps.
    std::string many = "[";
    for (int q = 0; q < 40; ++q)
        many += std::string(q ? "," : "") + R"([{"id":101}])";
    // One queue of a hundred tasks, more than the 64 tasks allowed in total.
    std::string long_queue = "[[";
    for (int i = 0; i < 100; ++i)
        long_queue += std::string(i ? "," : "") + R"({"id":103})";
    struct Case {
        std::string json;
        int64_t time;
        int score;
        std::vector<std::string> queues;
    };
    // Text that is no number reads as 0 and negative numbers rise to 0. Progress 9 on task 103 is
    // cut to its goal of 5, state 4 becomes 1 and state -1 becomes 0. Too large a time or score
    // stops at the top of its type, so 4e9 reads as 2147483647. A task whose id is not a number is
    // dropped while its neighbour stays.
    const Case cases[] = {
        { R"({"ts":"x","scr":{},"dtasks":{}})", 0, 0, {} },
        { R"({"ts":-5,"scr":-7,"dtasks":[[{"id":103,"val":9,"st":4}],[{"id":101,"val":-3,"st":-1}]]})", 0, 0,
            { "103:5/1", "101:0/0" } },
        { R"({"ts":1e30,"scr":4e9,"dtasks":[[{"id":"x"},{"id":106,"val":"2x"}]]})", INT64_MAX, INT32_MAX,
            { "106:0/0" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        JsonObject parser;
        engine::Ref* record = parser.parseJsonAsObject(c.json.c_str(), -1);
        ASSERT_NE(record, nullptr);
        record->autorelease();
        ASSERT_TRUE(pass->unpack(record));
        EXPECT_EQ(pass->getUpdateTime(), c.time);
        EXPECT_EQ(pass->getTotalScore(), c.score);
        EXPECT_EQ(queues(), c.queues);
    }
    // The strings were left open above, so each gets the closing brackets it still lacks here.
    for (const std::string& json : { "{\"dtasks\":" + many + "]}", "{\"dtasks\":" + long_queue + "]]}" }) {
        JsonObject parser;
        engine::Ref* record = parser.parseJsonAsObject(json.c_str(), -1);
        ASSERT_NE(record, nullptr);
        record->autorelease();
        ASSERT_TRUE(pass->unpack(record));
        int tasks = 0;
        for (int q = 0; q < pass->getTaskCount(); ++q)
            tasks += int(pass->getTasksWithIndex(q).size());
        EXPECT_LE(pass->getTaskCount(), 32);
        EXPECT_LE(tasks, 64);
    }
    // The score at the top of its range stays there.
    pass->addScore(10);
    pass->setTotalScore(INT32_MAX);
    // A plain addition would overflow the int here, so the sum has to be held at the limit.
    pass->addScore(10);
    EXPECT_EQ(pass->getTotalScore(), INT32_MAX);
}

TEST_F(BattlePassTest, OpeningABucketOnTheFloorCountsOnce)
{
    reply({ { 103 } }, true);
    // Fills the floor with the objects of a shipped map; the test needs at least two buckets and
    // one object of another type from it.
    floor->resetWithID(1001);
    std::vector<MapObject*> buckets;
    std::vector<MapObject*> others;
    // Type 5 is what the task counts as a bucket, and type 4 serves as the counterexample.
    // Returning true lets the walk go on to the next object.
    floor->forEachMapObject([&](MapObject* object) {
        if (object->getObjectType() == 5)
            buckets.push_back(object);
        else if (object->getObjectType() == 4)
            others.push_back(object);
        return true;
    });
    ASSERT_GE(buckets.size(), 2u);
    ASSERT_GE(others.size(), 1u);
    struct Case {
        MapObject* object;
        int value;
    };
    // The order matters because the value carries over: the first bucket gives 1, the other object
    // leaves it at 1, the second bucket gives 2. A bucket counted twice would show at once.
    for (const Case& c : { Case { buckets[0], 1 }, Case { others[0], 1 }, Case { buckets[1], 2 } }) {
        SCOPED_TRACE(c.object->getObjectType());
        auto* pick = new PickupBehavior(player, c.object->getIndexKey());
        // No frame runs between init and the check, so the pickup has to be counted without
        // waiting for an update.
        pick->setTelekinesis(true);
        pick->init();
        pick->release();
        EXPECT_EQ(pass->getTaskWithIndex(0)->getValue(), c.value);
    }
}

TEST_F(BattlePassTest, ClaimsMoveTheNextTaskUpAndKeepALastTaskClaimed)
{
    reply({ { 106, 105 }, { 101 }, { 107 } }, true);
    // The 1000 above the goal is lost. It is not carried over to task 105, which starts from 0
    // once 106 is claimed.
    player->addGold(ASSET_OP_SCRIPT, 6000);
    pass->onEnterMap();
    struct Case {
        const char* name;
        unsigned id;
        int code;
        int score;
    };
    // The rows build on each other and must stay in this order. Code 0 is a paid claim, 212 a task
    // short of its goal, 213 one already claimed and 2 an id that is not current in a queue. The
    // score goes to 30 with task 106 and to 40 with the 10 points of task 101.
    const Case cases[] = {
        { "gold task finished", 106, 0, 30 },
        { "the next one starts from 0", 105, 212, 30 },
        { "a queue's last task stays claimed", 101, 0, 40 },
        { "claimed once only", 101, 213, 40 },
        { "not a current task", 4242, 2, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_gc->feedbackBPTaskReward(c.id), c.code);
        EXPECT_EQ(pass->getTotalScore(), c.score);
    }
    // Task 105 has taken the place of 106, while 101 has no successor and stays as claimed.
    EXPECT_EQ(queues(), (std::vector<std::string> { "105:0/0", "101:1/1", "107:0/0" }));
    EXPECT_FALSE(pass->hasNewFinTask());

    // Five kills finish task 107 and the two finds of quality 3 finish 105, so the batch claim has
    // two rewards to collect.
    for (int i = 0; i < 5; ++i)
        pass->onKillMonster(2);
    pass->onObtainEquipment(3);
    pass->onObtainEquipment(3);
    EXPECT_EQ(_gc->feedbackBPTaskBatchRewards(), 0);
    // The 40 from before, 25 for task 105 and 40 for task 107 make 105. The claimed task 101 is
    // not paid again.
    EXPECT_EQ(pass->getTotalScore(), 40 + 25 + 40);
    EXPECT_EQ(queues(), (std::vector<std::string> { "105:2/1", "101:1/1", "107:5/1" }));
}

TEST_F(BattlePassTest, ANewListReplacesTheQueuesOnlyWhenTheServerSaysSo)
{
    // The first list is taken even without the update flag, because the pass has no queues yet.
    reply({ { 106 } }, false);
    player->addGold(ASSET_OP_SCRIPT, 700);
    // Without "update" the queues and their progress stay, whatever the tasks say.
    reply({ { 101 }, { 103 } }, false, 0, "1800000000");
    EXPECT_EQ(queues(), (std::vector<std::string> { "106:700/0" }));
    EXPECT_EQ(pass->getUpdateTime(), 1700000000);
    // The same lists with the flag set replace the queues, so the 700 gold of progress is gone and
    // the new time is taken over.
    reply({ { 101 }, { 103 } }, true, 0, "1800000000");
    EXPECT_EQ(queues(), (std::vector<std::string> { "101:0/0", "103:0/0" }));

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    // Each of the two unknown ids fails its own check, hence the count of 2. The first queue is
    // then as empty as the second, and neither is kept.
    reply({ { 4242, 4343 }, {} }, true);
    EXPECT_EQ(pass->getTaskCount(), 0);
    EXPECT_EQ(log.count("check failed: _temp"), 2u);
    // A reply without a payload must be reported and leave the pass usable for the calls that
    // follow.
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("S_BP_TASK_INFO"), nullptr);
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_TRUE(log.contains("check failed: dict"));
    EXPECT_EQ(pass->getTaskWithIndex(0), nullptr);
    EXPECT_TRUE(log.contains("check failed: idx >= 0 && idx < _daily_tasks.size()"));
}

TEST_F(BattlePassTest, ModeOneAsksTheServerForTheRewardsAfterTheList)
{
    server = std::make_unique<testing_support::LoopbackServer>();
    // The address has to be set before the reply, since handling the reply is what sends the
    // request.
    GameSession::singleton()->setServerURL(server->url());
    player->setRoleID(77);
    reply({ { 101 } }, true, 1);
    ASSERT_TRUE(testing_support::PumpUntilAnswered());
    std::vector<testing_support::RecordedRequest> requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    const unsigned number = MsgMap::singleton()->getMsgNumber("S_BP_REWARD_INFO");
    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix. The "&" keeps a message number from matching a longer one that begins with the same
    // digits.
    EXPECT_EQ(requests[0].body.rfind("msg=" + std::to_string(number) + "&", 0), 0u) << requests[0].body;
    EXPECT_EQ(pass->getTaskCount(), 1);
}

TEST_F(BattlePassTest, TheRecordRoundTripsAndSkipsWhatNoLongerReads)
{
    reply({ { 106, 105 }, { 101 } }, true);
    player->addGold(ASSET_OP_SCRIPT, 1234);
    pass->addScore(15);
    engine::Dictionary* record = reread(pass->pack());
    ASSERT_NE(record, nullptr);

    // Made with new and therefore released by hand at the end of the test.
    auto* loaded = new BattlePass();
    ASSERT_TRUE(loaded->unpack(record));
    // Comparing the whole JSON text covers each saved key at once, including ones the single
    // checks below do not name.
    EXPECT_EQ(loaded->pack()->generateJsonString(), pass->pack()->generateJsonString());
    EXPECT_EQ(loaded->getTaskWithIndex(0)->getValue(), 1234);
    EXPECT_EQ(loaded->getTaskWithIndex(1)->getTemplate()->getID(), 101u);

    // A record of tasks that no longer read: a queue without any task is not kept.
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    auto* stale = engine::Dictionary::create();
    stale->setString("ts", "55");
    stale->setString("scr", "12");
    // Three entries that must all be dropped: a queue whose one task is unknown, an empty queue
    // and a string in place of a queue.
    auto* queuesOf = engine::Array::create();
    auto* unknown = engine::Array::create();
    auto* task = engine::Dictionary::create();
    task->setString("id", "4242");
    unknown->addObject(task);
    queuesOf->addObject(unknown);
    queuesOf->addObject(engine::Array::create());
    queuesOf->addString("not a queue");
    stale->setObject(queuesOf, "dtasks");
    // Unpacking still succeeds, and the score and time are taken over although no task survived.
    ASSERT_TRUE(loaded->unpack(stale));
    EXPECT_EQ(loaded->getTaskCount(), 0);
    EXPECT_EQ(loaded->getTotalScore(), 12);
    EXPECT_EQ(loaded->getUpdateTime(), 55);
    EXPECT_TRUE(log.contains("check failed: _temp"));

    // An old record with keys missing reads as a new pass; anything but a dictionary is refused.
    ASSERT_TRUE(loaded->unpack(engine::Dictionary::create()));
    // The 12 and 55 of the last record are gone, so a missing key resets its field instead of
    // leaving the old value.
    EXPECT_EQ(loaded->getTotalScore(), 0);
    EXPECT_EQ(loaded->getUpdateTime(), 0);
    EXPECT_FALSE(loaded->unpack(engine::Array::create()));
    EXPECT_FALSE(loaded->unpack(nullptr));
    loaded->release();
}

} // namespace
