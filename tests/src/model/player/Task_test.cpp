/*
 * Tests the player's tasks inside the small game world that PlayerWorld sets up: which goals are
 * chosen, which events count, how progress and texts read, and how records are packed and
 * restored. A test gets a task either from generate, which runs initTask against the current
 * player, or from readTask, which fills a factory-made task from JSON and so fixes its goal. The
 * player's level and highest floor must therefore be set before generate is called. Events are
 * then passed to the task by direct calls, and goals drawn at random are checked over many draws
 * against a range or a set.
 */
#include "src/model/player/Task.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/seams.h"
#include "mylib/common/output.h"
#include "src/model/player/PlayerWorldFixture.h"
#include "src/model/player/TaskSub.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "support/outputmask.h"
#include "support/records.h"

namespace
{

using player_world::PlayerWorld;
using testing_support::reread;

// Adds the two ways of getting a task to the shared world. Both helpers return a pointer the
// caller does not own, so tests must not release it.
class TaskTest : public PlayerWorld
{
protected:
    // A new task of the kind with its goal chosen for the current player.
    template <class T> T* generate()
    {
        // The new reference goes to the autorelease pool before initTask runs, so the tests need
        // no cleanup of their own.
        auto* task = new T();
        task->autorelease();
        task->initTask();
        return task;
    }

    // A task of the type read from the record text (a JSON object).
    static Task* readTask(unsigned type, const std::string& json)
    {
        Task* task = Task::createWithType(type);
        JsonObject parser;
        engine::Ref* parsed = parser.parseJsonAsObject(json.c_str(), -1);
        if (parsed)
            parsed->autorelease();
        // A failed parse and a value that is no object both become nullptr here. The task then
        // keeps the state the factory gave it, as AMissingRecordChangesNothing shows for a null
        // record.
        task->unpack(dynamic_cast<engine::Dictionary*>(parsed));
        return task;
    }

    static MapTemplate* mapOf(unsigned id) { return EntityMgr::singleton()->getTemplate<MapTemplate>(id); }
};

TEST_F(TaskTest, TheFactoryMakesTheNineKinds)
{
    // Kinds 1 to 9 exist; 0 and 10 are the neighbours just outside, for which the factory returns
    // nullptr.
    for (unsigned type = 0; type <= 10; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        Task* task = Task::createWithType(type);
        if (type == 0 || type == 10) {
            EXPECT_EQ(task, nullptr);
            continue;
        }
        ASSERT_NE(task, nullptr);
        EXPECT_EQ(unsigned(task->getType()), type);
        EXPECT_EQ(task->getLevel(), 1);
        EXPECT_EQ(task->getState(), TASK_IN_PROGRESS);
        EXPECT_TRUE(task->getRewards().empty());
    }
    // A visit task with no goal yet must give empty texts, since it has no map to name.
    auto* visit = dynamic_cast<TaskVisit*>(Task::createWithType(3));
    ASSERT_NE(visit, nullptr);
    EXPECT_EQ(visit->getDescription(), "");
    EXPECT_EQ(visit->getDetail(), "");
}

TEST_F(TaskTest, RewardsComeFromTheScriptAndKeepFive)
{
    // The script sees the task's required number as t.num. At level 25 that is 3, so entry i pays
    // 3 * 10 + i gold. Entry 3 is replaced by a string to show that an entry that is no table is
    // passed over.
    runLua("function CalTaskRewards(t) local r = {} for i = 1, 7 do r[i] = { t = 1, n = t.num * 10 + i } end "
           "r[3] = 'skipped' return r end");
    player->setLevel(25);
    Task* task = generate<TaskIntensify>();
    const std::vector<GameAsset> rewards = task->getRewards();
    // Six of the seven entries are usable (1, 2, 4, 5, 6, 7) and the first five are kept. The
    // skipped one leaves no gap, so index 2 holds entry 4 with 34 gold.
    ASSERT_EQ(rewards.size(), 5u);
    EXPECT_EQ(rewards[0], GameAsset(ASSET_GOLD, 0, 31));
    EXPECT_EQ(rewards[2], GameAsset(ASSET_GOLD, 0, 34));
    engine::Dictionary* record = reread(task->pack());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->arrayForKey("re")->count(), 5u);

    // A script error must leave the task without rewards and not stop its creation.
    runLua("function CalTaskRewards(t) error('broken') end");
    EXPECT_TRUE(generate<TaskIntensify>()->getRewards().empty());
}

TEST_F(TaskTest, TheRecordReadsEveryRewardButWritesUpToAnEmptySlot)
{
    // The slot of type 0 in the middle ends the list, so the item behind it is neither returned by
    // getRewards nor written again. The record has no level, which reads as 0 and replaces the
    // factory's 1.
    Task* task = readTask(7,
        R"({"tp":7,"st":0,"re":[{"t":1,"id":0,"n":5},{"t":0,"id":0,"n":9},)"
        R"({"t":4,"id":400001,"n":2}],"rc":2,"ic":1})");
    EXPECT_EQ(task->getLevel(), 0);
    EXPECT_EQ(task->getRewards().size(), 1u);
    engine::Dictionary* again = reread(task->pack());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->arrayForKey("re")->count(), 1u);
    EXPECT_EQ(again->intForKey("lv"), 0);
    EXPECT_EQ(again->intForKey("rc"), 2);
    EXPECT_EQ(again->intForKey("ic"), 1);
}

TEST_F(TaskTest, EachKindCountsItsEvents)
{
    // Listening has to start before the events, because the cases compare the number of posted
    // changes as well as the progress text.
    listen("C_TASK_CHANGE");
    player->setMaxFloor(15);
    GameMap* floor = gc->getGameMap();
    // The floor gets map 3 so that it matches the visit record below. A visit task compares the
    // map as well as the object kind.
    floor->setTemplate(mapOf(3));
    Monster* rat = makeMonster(player_world::kQuestMonster, 2);
    Monster* bones = makeMonster(1002, 3);
    Item* finePiece = makeItem(120002);
    Item* plainPiece = makeItem(120001);

    struct Case {
        const char* name;
        unsigned type;
        const char* record;
        std::function<void(Task*)> events;
        std::string progress;
        int changes; // C_TASK_CHANGE posted
    };
    // Progress and changes are checked apart because they can differ. In the hunt case three kills
    // match, so three changes are posted, while the shown progress stops at 2/2. The visit case
    // ignores the second matching object, since the first already completed it. The open box case
    // also passes a null floor, which must still count.
    const std::vector<Case> cases = {
        { "kill counts its monster on any floor", 2, R"({"map":3,"mid":1001,"rc":5,"kc":0})",
            [&](Task* t) {
                t->onKilledMonster(rat);
                t->onKilledMonster(bones);
                t->onKilledMonster(rat);
            },
            "2/5", 2 },
        { "hunt counts its rank", 6, R"({"qual":3,"rc":2,"kc":0})",
            [&](Task* t) {
                t->onKilledMonster(bones);
                t->onKilledMonster(rat);
                t->onKilledMonster(bones);
                t->onKilledMonster(bones);
            },
            "2/2", 3 },
        { "visit opens its kind on its floor", 3, R"({"map":3,"ot":9,"v":false})",
            [&](Task* t) {
                t->onOpenBox(floor, 10);
                t->onOpenBox(floor, 9);
                t->onOpenBox(floor, 9);
            },
            "  1/1", 1 },
        { "open box counts its kind anywhere", 4, R"({"ot":2,"rc":3,"oc":0})",
            [&](Task* t) {
                t->onOpenBox(nullptr, 2);
                t->onOpenBox(floor, 1);
                t->onOpenBox(floor, 2);
            },
            "  2/3", 2 },
        { "equipment counts pieces of the quality", 5, R"({"qual":2,"rn":2,"cnt":0})",
            [&](Task* t) {
                t->onObtainItem(plainPiece);
                t->onObtainItem(finePiece);
                t->onObtainItem(makeItem(400001, 3));
            },
            "1/2", 1 },
        { "intensify", 7, R"({"rc":2,"ic":0})", [](Task* t) { t->onIntensify(); }, "1/2", 1 },
        { "transmute", 8, R"({"rc":2,"ic":0})", [](Task* t) { t->onTransmute(); }, "1/2", 1 },
        { "avoid trap counts the unhurt leaves", 9, R"({"rc":10,"ic":0})",
            [](Task* t) {
                t->onLeaveTrap(true);
                t->onLeaveTrap(false);
            },
            "1/10", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* task = readTask(c.type, c.record);
        // The result is dropped on purpose: this call takes away what was posted earlier, so that
        // the count below covers this case's events alone.
        delivered();
        c.events(task);
        EXPECT_EQ(task->getProgress(), c.progress);
        EXPECT_EQ(int(delivered().size()), c.changes);
    }
    // The kind matches but the task asks for map 4 while the floor is map 3, so the visit must
    // stay open.
    Task* visitElsewhere = readTask(3, R"({"map":4,"ot":9})");
    visitElsewhere->onOpenBox(floor, 9);
    EXPECT_FALSE(visitElsewhere->isCompleted());
}

TEST_F(TaskTest, AMissingRecordChangesNothing)
{
    Task* task = readTask(7, R"({"lv":4,"rc":3,"ic":1})");
    // The capture has to exist before the failing calls, since the test reads their messages from
    // it.
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    task->unpack(nullptr);
    EXPECT_TRUE(log.contains("check failed: dict\nfile: 'src/model/TaskSub', function: 'unpack'"));
    // The qualified name bypasses virtual dispatch and runs the base version directly. Both levels
    // check the record themselves and name their own source in the message, so each is tested
    // separately.
    task->Task::unpack(nullptr);
    EXPECT_TRUE(log.contains("check failed: dict\nfile: 'src/model/Task', function: 'unpack'"));
    EXPECT_EQ(task->getLevel(), 4);
    EXPECT_EQ(task->getProgress(), "1/3");
}

TEST_F(TaskTest, CompletionNeedsTheWholeRate)
{
    // Three of four gives a rate of 0.75, which is not complete. The next event reaches 1.0, and a
    // further one must push neither the rate nor the shown count past the goal.
    Task* task = readTask(7, R"({"rc":4,"ic":3})");
    EXPECT_FLOAT_EQ(task->getProgressRate(), 0.75f);
    EXPECT_FALSE(task->isCompleted());
    task->onIntensify();
    EXPECT_FLOAT_EQ(task->getProgressRate(), 1.0f);
    EXPECT_TRUE(task->isCompleted());
    task->onIntensify();
    EXPECT_EQ(task->getProgress(), "4/4");
    EXPECT_FLOAT_EQ(task->getProgressRate(), 1.0f);
}

TEST_F(TaskTest, ADamagedRequirementOfZeroCanStillBeCompleted)
{
    // These kinds keep their requirement under "rc" or "rn", so the record sets both to zero. It
    // is read as 1, which keeps the task open at first and lets a single event complete it. The
    // negative value below is raised to 1 in the same way.
    for (unsigned type : { 2u, 4u, 5u, 6u, 7u, 8u, 9u }) {
        SCOPED_TRACE("type " + std::to_string(type));
        Task* task = readTask(type, R"({"rc":0,"rn":0})");
        EXPECT_FALSE(task->isCompleted());
        EXPECT_EQ(task->getProgress().find("/1") != std::string::npos, true);
    }
    Task* trap = readTask(9, R"({"rc":-3,"ic":0})");
    trap->onLeaveTrap(false);
    EXPECT_TRUE(trap->isCompleted());
}

TEST_F(TaskTest, HostileRecordsReadWithinTheirRanges)
{
    testing_support::OutputMaskGuard quiet(0);
    struct Case {
        unsigned type;
        const char* json;
        int state;
        int level;
        int require;
        int count;
        std::size_t rewards;
    };
    // Each number is brought into its own range: states end at TASK_ABANDONED, levels run from 0
    // to MONSTER_MAX_LEVEL, counts start at 0 and requirements at 1. The text "1" is read as a
    // number but "2x" is not, so the first case has state 1 and count 0. In the last case the
    // reward typed "gold" acts as an empty slot and ends the list after one entry.
    const Case cases[] = {
        { 7, R"({"st":"1","lv":[3],"rc":{},"ic":"2x"})", 1, 0, 1, 0, 0 },
        { 7, R"({"st":99,"lv":-4,"rc":-5,"ic":-9})", TASK_ABANDONED, 0, 1, 0, 0 },
        { 4, R"({"st":-1,"lv":1e12,"rc":2147483648,"oc":9e99,"ot":-3})", TASK_IN_PROGRESS, MONSTER_MAX_LEVEL,
            2147483647, 2147483647, 0 },
        { 2,
            R"({"re":[{"t":4,"id":400001,"n":-7},{"t":"gold","n":5},{"t":1,"n":4e9},{"t":1},{"t":1},{"t":1},{"t":1}]})",
            TASK_IN_PROGRESS, 0, 1, 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Task* task = readTask(c.type, c.json);
        EXPECT_EQ(task->getState(), c.state);
        EXPECT_EQ(task->getLevel(), c.level);
        auto* counted = dynamic_cast<TaskCount*>(task);
        ASSERT_NE(counted, nullptr);
        EXPECT_EQ(counted->getRequireNumber(), c.require);
        EXPECT_EQ(counted->getCount(), c.count);
        EXPECT_EQ(task->getRewards().size(), c.rewards);
        // The kept reward was recorded with -7 pieces, and a negative count must not reach the
        // player.
        for (const GameAsset& reward : task->getRewards())
            EXPECT_GE(reward.count, 0);
    }
    // A count at the top of its range stays there on the next event.
    Task* full = readTask(7, R"({"rc":5,"ic":2147483647})");
    full->onIntensify();
    EXPECT_EQ(dynamic_cast<TaskCount*>(full)->getCount(), 2147483647);
    EXPECT_TRUE(full->isCompleted());
}

// Map IDs up to 499 are accepted and 500 is the first one refused. Kinds 1 to 3 are bound to a map
// and become abandoned, whereas kind 4 takes boxes on any floor and ignores the entry.
TEST_F(TaskTest, MapsOutsideTheMainTowerAreGivenUp)
{
    for (unsigned type : { 1u, 2u, 3u }) {
        SCOPED_TRACE("type " + std::to_string(type));
        EXPECT_EQ(readTask(type, R"({"map":499})")->getState(), TASK_IN_PROGRESS);
        EXPECT_EQ(readTask(type, R"({"map":500})")->getState(), TASK_ABANDONED);
    }
    EXPECT_EQ(readTask(4, R"({"map":500})")->getState(), TASK_IN_PROGRESS);
}

TEST_F(TaskTest, FloorTasksPickAMainTowerMapNearTheProgress)
{
    // These two maps lie on floors inside the windows below, but their IDs are above 499. They are
    // here to show that a draw never returns them.
    addMap(501, 12);
    addMap(600, 13, { { "Content", "2" } });
    // At most 20, then at least 5.
    auto clampRequirement = [](int n) { return std::max(5, std::min(20, n)); };
    struct Case {
        int highest;
        int low;
        int high;
    };
    // The window covers the block of ten floors holding the highest floor and the block before it.
    // Highest floor 25 lies in 21 to 30, so the window is 11 to 30; for 5 there is no earlier
    // block and it starts at 1.
    for (const Case& c : { Case { 5, 1, 10 }, Case { 15, 1, 20 }, Case { 25, 11, 30 }, Case { 200, 181, 200 } }) {
        SCOPED_TRACE("highest floor " + std::to_string(c.highest));
        player->setMaxFloor(c.highest);
        for (int draw = 0; draw < 30; ++draw) {
            auto* kill = generate<TaskKill>();
            // For a window that ends above kTaskMaps the task is expected to have map ID 0, and
            // there is no template to compare with.
            if (c.high > int(player_world::kTaskMaps)) {
                EXPECT_EQ(kill->getMapID(), 0u);
                continue;
            }
            MapTemplate* map = mapOf(kill->getMapID());
            ASSERT_NE(map, nullptr);
            EXPECT_LE(kill->getMapID(), 499u);
            EXPECT_GE(map->getFloor(), c.low);
            EXPECT_LE(map->getFloor(), c.high);
            EXPECT_EQ(kill->getLevel(), map->getLevel());
            // The number of kills centres on two fifths of the floor and varies by a tenth of it.
            // Floor 30 gives 12 plus or minus 3, so 9 to 15. Floor 5 gives 2 with no spread, which
            // the clamp raises to 5.
            const int k = map->getFloor() * 20 / 50;
            const int t = map->getFloor() / 10;
            EXPECT_GE(kill->getRequireNumber(), clampRequirement(k - t));
            EXPECT_LE(kill->getRequireNumber(), clampRequirement(k + t));
            auto* gather = generate<TaskGather>();
            map = mapOf(gather->getMapID());
            ASSERT_NE(map, nullptr);
            // The drawn map offers two monsters and two items, and the draw may settle on either.
            EXPECT_EQ(gather->getMonsterID() == player_world::kQuestMonster || gather->getMonsterID() == 1002u, true);
            EXPECT_EQ(
                gather->getRequireItemID() == player_world::kQuestItem || gather->getRequireItemID() == 400031u, true);
            // Gathering centres on a third of the floor with the same spread: floor 30 gives 10
            // plus or minus 3, so 7 to 13.
            const int gk = map->getFloor() / 3;
            const int gt = map->getFloor() / 10;
            EXPECT_GE(gather->getRequireNumber(), clampRequirement(gk - gt));
            EXPECT_LE(gather->getRequireNumber(), clampRequirement(gk + gt));
            EXPECT_FALSE(gather->getRewards().empty());
        }
    }
}

TEST_F(TaskTest, VisitKindsFollowTheSkillBarAndTheFloor)
{
    player->setMaxFloor(5);
    std::set<unsigned> kinds;
    // The set is compared exactly, so the loop must draw often enough for each possible kind to
    // turn up, and a kind outside the set fails the test at once.
    for (int draw = 0; draw < 40; ++draw)
        kinds.insert(generate<TaskVisit>()->getObjectKind());
    EXPECT_EQ(kinds, (std::set<unsigned> { 9, 12 }));

    player->addOwnSkill(HeroSkill::createWithSkillID(210011));
    // The learned skill has to be placed in the fight skills first, because kinds 10 and 13 are
    // offered when that bar is not empty.
    player->updateFightSkills();
    ASSERT_EQ(player->getFightSkillCount(), 1);
    kinds.clear();
    for (int draw = 0; draw < 60; ++draw)
        kinds.insert(generate<TaskVisit>()->getObjectKind());
    EXPECT_EQ(kinds, (std::set<unsigned> { 9, 10, 12, 13 }));
}

TEST_F(TaskTest, CountedGoalsFollowTheProgressAndTheLevel)
{
    struct Case {
        const char* name;
        int highest;
        int level;
        std::function<Task*()> make;
        std::function<void(Task*)> check;
    };
    // Each entry sets the highest floor and the player's level, then checks a drawn goal.
    // Strengthening and transmuting ask for one more than a tenth of the level: 9 gives 1, 25
    // gives 3 and 40 gives 5. Trap and box goals vary between draws, so they are held to ranges.
    const std::vector<Case> cases = {
        { "equipment early", 5, 10, [&] { return generate<TaskEquipment>(); },
            [](Task* t) {
                auto* e = static_cast<TaskEquipment*>(t);
                EXPECT_EQ(e->getRequireQuality(), 2u);
                EXPECT_EQ(e->getRequireNumber(), 4);
            } },
        { "intensify at level 9", 30, 9, [&] { return generate<TaskIntensify>(); },
            [](Task* t) { EXPECT_EQ(static_cast<TaskCount*>(t)->getRequireNumber(), 1); } },
        { "intensify at level 40", 30, 40, [&] { return generate<TaskIntensify>(); },
            [](Task* t) { EXPECT_EQ(static_cast<TaskCount*>(t)->getRequireNumber(), 5); } },
        { "transmute at level 25", 30, 25, [&] { return generate<TaskTransmute>(); },
            [](Task* t) { EXPECT_EQ(static_cast<TaskCount*>(t)->getRequireNumber(), 3); } },
        { "avoid traps at floor 30", 30, 1, [&] { return generate<TaskAvoidTrap>(); },
            [](Task* t) {
                EXPECT_GE(static_cast<TaskCount*>(t)->getRequireNumber(), 15);
                EXPECT_LE(static_cast<TaskCount*>(t)->getRequireNumber(), 24);
            } },
        { "avoid traps at floor 21", 21, 1, [&] { return generate<TaskAvoidTrap>(); },
            [](Task* t) {
                EXPECT_GE(static_cast<TaskCount*>(t)->getRequireNumber(), 10);
                EXPECT_LE(static_cast<TaskCount*>(t)->getRequireNumber(), 16);
            } },
        { "open box at level 50 centres on the maximum", 5, 50, [&] { return generate<TaskOpenBox>(); },
            [](Task* t) {
                auto* o = static_cast<TaskOpenBox*>(t);
                const std::map<int, std::pair<int, int>> ranges
                    = { { 1, { 17, 20 } }, { 2, { 7, 8 } }, { 4, { 14, 16 } }, { 5, { 14, 16 } } };
                // The kinds on offer depend on the highest floor: 1, 2, 4 and 5 here, with 6, 7
                // and 8 joining in the case for floor 25. This check must come first, since at()
                // throws for a kind that is not in the table.
                ASSERT_EQ(ranges.count(o->getObjectKind()), 1u);
                EXPECT_GE(o->getRequireNumber(), ranges.at(o->getObjectKind()).first);
                // The 30 % bonus of early floors adds one.
                EXPECT_LE(o->getRequireNumber(), ranges.at(o->getObjectKind()).second + 1);
            } },
        { "open box at level 0 centres on the minimum", 25, 0, [&] { return generate<TaskOpenBox>(); },
            [](Task* t) {
                auto* o = static_cast<TaskOpenBox*>(t);
                const std::map<int, std::pair<int, int>> ranges = { { 1, { 2, 5 } }, { 2, { 1, 2 } }, { 4, { 2, 4 } },
                    { 5, { 2, 4 } }, { 6, { 1, 2 } }, { 7, { 1, 2 } }, { 8, { 1, 2 } } };
                ASSERT_EQ(ranges.count(o->getObjectKind()), 1u);
                EXPECT_GE(o->getRequireNumber(), ranges.at(o->getObjectKind()).first);
                EXPECT_LE(o->getRequireNumber(), ranges.at(o->getObjectKind()).second + 2);
            } },
        { "hunt at floor 5", 5, 1, [&] { return generate<TaskHunt>(); },
            [](Task* t) {
                auto* h = static_cast<TaskHunt*>(t);
                EXPECT_EQ(h->getRequireQuality(), 2u);
                EXPECT_GE(h->getRequireNumber(), 1);
                EXPECT_LE(h->getRequireNumber(), 1);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values must be in place before make runs, as the goal is fixed when the task is
        // generated.
        player->setMaxFloor(c.highest);
        player->setLevel(c.level);
        for (int draw = 0; draw < 20; ++draw) {
            Task* task = c.make();
            // These kinds take their level from the player, unlike the floor tasks, which take it
            // from the chosen map.
            EXPECT_EQ(task->getLevel(), c.level);
            c.check(task);
        }
    }
}

TEST_F(TaskTest, SomeKindsWaitForTheTower)
{
    struct Case {
        int highest;
        bool hunt, intensify, transmute, avoid;
    };
    // The rows sit on both sides of each limit. Hunting and strengthening open at floor 11,
    // transmuting at 21, and avoiding traps is offered from 21 to 40 and closes again at 41.
    const Case cases[] = {
        { 10, false, false, false, false },
        { 11, true, true, false, false },
        { 21, true, true, true, true },
        { 40, true, true, true, true },
        { 41, true, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("highest floor " + std::to_string(c.highest));
        player->setMaxFloor(c.highest);
        EXPECT_EQ(Task::createWithType(TASK_HUNT)->canBeGenerated(), c.hunt);
        EXPECT_EQ(Task::createWithType(TASK_INTENSIFY)->canBeGenerated(), c.intensify);
        EXPECT_EQ(Task::createWithType(TASK_TRANSMUTE)->canBeGenerated(), c.transmute);
        EXPECT_EQ(Task::createWithType(TASK_AVOID_TRAP)->canBeGenerated(), c.avoid);
        for (unsigned type = 1; type <= 5; ++type)
            EXPECT_TRUE(Task::createWithType(type)->canBeGenerated());
    }
}

TEST_F(TaskTest, TextsNameTheirTargets)
{
    // The description is the short line and the detail the full sentence. Names come from the map,
    // monster and item templates, and the cr marks in two of the details colour the quality word.
    const struct {
        unsigned type;
        const char* record;
        const char* description;
        const char* detail;
    } cases[] = {
        { 1, R"({"map":3,"mon":1001,"iid":400030,"rn":6})", "Floor 1: gather 6 Iron Ore",
            "On Floor 1, gather 6 Iron Ore dropped by Cellar Rat" },
        { 2, R"({"map":3,"mid":1001,"rc":5})", "Floor 1: slay Cellar Rat", "On Floor 1, slay Cellar Rat" },
        { 3, R"({"map":3,"ot":12})", "Floor 1: open the red flask", "On Floor 1, find and open the red flask" },
        { 4, R"({"ot":5,"rc":3})", "Open 3 barrel", "Open 3 barrel on any floor" },
        { 5, R"({"qual":3,"rn":2})", "Find rare equipment", "Obtain 2 pieces of <cr=200,0,255>rare<cr=def> equipment" },
        { 6, R"({"qual":2,"rc":4})", "Hunt elite monsters", "Defeat 4 <cr=0,200,255>elite<cr=def> monsters" },
        { 7, R"({"rc":3})", "Strengthen 3 times", "Strengthen equipment successfully 3 times" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        Task* task = readTask(c.type, c.record);
        EXPECT_EQ(task->getDescription(), c.description);
        EXPECT_EQ(task->getDetail(), c.detail);
    }
    // An item or map ID without a template gives an empty text, so a damaged record cannot break
    // the display.
    EXPECT_EQ(readTask(1, R"({"map":3,"mon":1001,"iid":424242,"rn":6})")->getDescription(), "");
    EXPECT_EQ(readTask(2, R"({"map":99,"mid":1001,"rc":5})")->getDescription(), "");
    EXPECT_EQ(readTask(3, R"({"map":99,"ot":9})")->getDescription(), "");
}

TEST_F(TaskTest, GatheringSteersCommonDropsAndPaysWithTheItems)
{
    player->setMaxFloor(9);
    Task* task = readTask(1, R"({"map":3,"mon":1001,"iid":400030,"rn":3})");
    Monster* common = makeMonster(player_world::kQuestMonster, 1);
    Monster* elite = makeMonster(player_world::kQuestMonster, 2);
    int steered = 0;
    for (int kill = 0; kill < 50; ++kill) {
        // The drop is reset for each kill, because the task overwrites it in place. An elite's
        // drop must come through unchanged, while a common monster's is often swapped for the
        // wanted item.
        unsigned drop = 400001;
        task->onKillingMonster(elite, &drop);
        EXPECT_EQ(drop, 400001u);
        task->onKillingMonster(common, &drop);
        steered += drop == player_world::kQuestItem ? 1 : 0;
    }
    // Swapping is a matter of chance, so the test accepts 36 to 49 of 50 kills and rules out both
    // rare swaps and certain ones.
    EXPECT_GT(steered, 35);
    EXPECT_LT(steered, 50);

    // Progress follows what the player carries and not a counter, so it can fall again. Four of
    // three is complete, selling two leaves 2/3, and one more brings exactly three. Taking the
    // rewards hands those three over, which leaves none.
    player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, player_world::kQuestItem, 4), false);
    EXPECT_TRUE(task->isCompleted());
    player->removeItemFromPackage(ASSET_OP_SELL_ITEM, player_world::kQuestItem, 2, nullptr);
    EXPECT_EQ(task->getProgress(), "2/3");
    EXPECT_FALSE(task->isCompleted());
    player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, player_world::kQuestItem, 1), false);
    task->onObtainRewards();
    EXPECT_EQ(player->findItemCountWithID(player_world::kQuestItem), 0);
}

TEST_F(TaskTest, AVisitTaskPlacesItsObjectOnItsFloor)
{
    player->setMaxFloor(5);
    player->resetDailyTasks();
    TaskVisit* visit = nullptr;
    // The daily tasks are drawn at random, so they are redrawn up to 20 times until a visit task
    // appears. The loop ends before another reset could replace the task that visit points to.
    for (int attempt = 0; attempt < 20 && !visit; ++attempt) {
        player->resetDailyTasks();
        player->forEachDailyTask([&](Task* task) {
            visit = dynamic_cast<TaskVisit*>(task);
            // Returning false stops the walk at the first visit task; going on would overwrite the
            // pointer with the next cast.
            return !visit;
        });
    }
    ASSERT_NE(visit, nullptr);
    GameMap* floor = gc->getGameMap();
    // Building the floor for the task's map is the step that places the object. The count below
    // may exceed one, since the floor can hold others of the same kind.
    floor->resetWithID(visit->getMapID());
    int placed = 0;
    floor->forEachMapObject([&](MapObject* object) {
        placed += unsigned(object->getObjectType()) == visit->getObjectKind() ? 1 : 0;
        return true;
    });
    EXPECT_GE(placed, 1);
}

} // namespace
