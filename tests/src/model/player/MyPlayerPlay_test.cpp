// The player in a tower run: entering and leaving the tower, arriving on floors, the endless
// scores, the pass tile, the teleport and the dash, skill cooldowns and kills with their drops.
#include "src/model/player/MyPlayer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "engine/seams.h"
#include "linux/walk/AnimationRelay.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/ItemEffectMgr.h"
#include "src/model/player/PlayerWorldFixture.h"
#include "src/model/player/Shop.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MoveBehavior.h"
#include "src/model/world/PickupBehavior.h"
#include "support/towerscreen.h"

namespace
{

using player_world::PlayerWorld;

// Runs tower scenes against the player, map and controller that PlayerWorld builds, and adds a
// seeded random source, a tower screen and an empty floor. A test lays a floor, sets the player's
// values, calls the hook under test and compares the state and the messages caught since the last
// delivered(). Time moves only when a test asks for it, through step() or its own frame loop. What
// a test leaves in the singletons or the random source is undone in TearDown().
class MyPlayerPlayTest : public PlayerWorld
{
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        // Seeded after the base set-up, so every test body starts at the same point of the
        // sequence, however many numbers the set-up drew.
        engine::setRandomSource(engine::makeSeededRandom(11));
    }

    void TearDown() override
    {
        // Runs after each test, including those that never opened the tower and one that has
        // already closed it, so close() has to accept both.
        tower.close();
        FloatMessage::destroySingleton();
        Veil::destroySingleton();
        // Takes out the source of the test, which may be a lambda that returns nothing but 0, so
        // that it does not reach the next test.
        engine::setRandomSource({});
        PlayerWorld::TearDown();
    }

    void openTower() { tower.open(); }

    // An open floor of 20 by 20 tiles from (10, 10) to (29, 29) with its template.
    void openFloor(MapTemplate* temp)
    {
        GameMap* floor = gc->getGameMap();
        // Tests call this several times on the same GameMap, so the old dungeon goes before the
        // new template and tiles come in.
        floor->clearDungeon();
        floor->setTemplate(temp);
        MapTile tile;
        tile.kind = MAP_TILE_FLOOR;
        for (int col = 10; col < 30; ++col)
            for (int row = 10; row < 30; ++row)
                floor->setTile(col, row, tile);
        floor->setMinTile(TileCoord(10, 10));
        floor->setMaxTile(TileCoord(29, 29));
        // The pass tile is the far corner, 14 columns and 14 rows from the hero's start at (15,
        // 15), so short moves near the start do not come close to it.
        floor->setPassTile(TileCoord(29, 29));
        player->setTilePosition(TileCoord(15, 15), true);
    }

    // Updates the player alone: 60 frames are one second for the hero, while monsters, the
    // controller and the animation relay stand still.
    void step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            player->update(1.0f / 60.0f);
    }

    // A member rather than a local of the tests, so that TearDown() can still close it when a
    // failed ASSERT leaves the test body early.
    testing_support::TowerScreen tower;
};

TEST_F(MyPlayerPlayTest, EnteringTheTowerStartsANewRun)
{
    listen("C_ADD_AD_BIRD");
    listen("C_HERO_VISIBLE", { "vis", "ae" });
    openFloor(addMap(41, 7, { { "Content", "5" } }));
    // From here each value the entry must reset gets something other than its expected result,
    // such as 70 return power against 0, so a forgotten reset shows.
    gc->getGameMap()->setUpRate(0.5f);
    gc->getGameMap()->setResistModification(-20);
    player->setCurHP(1);
    player->setCurMP(0);
    player->setReturnPower(70);
    player->addEndlessScore(5);
    player->addSellScore(3);
    player->getMapRecord()->addGainGold(30);
    player->onEnterTower();
    EXPECT_EQ(player->getBottle(BOTTLE_RED), 10);
    EXPECT_EQ(player->getBottle(BOTTLE_BLUE), 10);
    EXPECT_EQ(player->getCurHP(), player->getFinMaxHP());
    EXPECT_EQ(player->getCurMP(), player->getFinMaxMP());
    EXPECT_EQ(player->getReturnPower(), 0);
    EXPECT_EQ(player->getEndlessScore(), 0);
    EXPECT_EQ(player->getSellScore(), 0);
    EXPECT_EQ(player->getMapRecord()->getGainGold(), 0);
    EXPECT_EQ(gc->getGameMap()->getUpRate(), 0.0f);
    EXPECT_EQ(gc->getGameMap()->getResistModification(), 0);
    // The order counts too: the hero is hidden first and shown again before the last message goes
    // out.
    EXPECT_EQ(delivered(),
        (std::vector<std::string> { "C_HERO_VISIBLE vis=0 ae=0", "C_HERO_VISIBLE vis=1 ae=1", "C_ADD_AD_BIRD" }));

    // Back on the main screen: no bottles, the origin, the run forgotten.
    player->getMapRecord()->addKillMonster(1, 2);
    // The entry has just put the power to 0, so it is raised again; otherwise the check after
    // onEnterMain() would pass without any reset.
    player->addReturnPower(40);
    player->setEndlessFloor(12);
    player->onEnterMain();
    EXPECT_EQ(player->getBottle(BOTTLE_RED), 0);
    EXPECT_EQ(player->getBottle(BOTTLE_BLUE), 0);
    EXPECT_EQ(player->getTilePos(), TileCoord());
    EXPECT_EQ(player->getReturnPower(), 0);
    EXPECT_EQ(player->getMapRecord()->getKillMonster(1), 0);
    // The endless floor is a lasting record and not part of the run, so it outlives the return
    // that clears everything else checked here.
    EXPECT_EQ(player->getEndlessFloor(), 12);
}

TEST_F(MyPlayerPlayTest, LeavingTheTowerDropsTheItemBuffsAndFreesTheSpinOnSuccess)
{
    struct Case {
        // The way alone decides about the spin: it starts as used (1) in each round and comes back
        // as 0 for a return by the player, a forced one or the next tower, but stays 1 for
        // settings and death.
        ReturnWay way;
        int spin;
    };
    const Case cases[] = { { RETURN_WAY_PLAYER, 0 }, { RETURN_WAY_SETTINGS, 1 }, { RETURN_WAY_DEATH, 1 },
        { RETURN_WAY_FORCED, 0 }, { RETURN_WAY_NEXT_TOWER, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("way " + std::to_string(int(c.way)));
        // Set again in every round, because an earlier way may have cleared it, and then a way
        // that keeps the spin used could not be told apart.
        player->setFreeSpinUsed(1);
        player->addItemBuff(EquipEffect::create(1, 5, 0), true);
        player->addItemBuff(EquipEffect::create(2, 5, 0), false);
        player->onLeaveTower(c.way, false);
        EXPECT_EQ(player->getFreeSpinUsed(), c.spin);
        int buffs = 0;
        // The count is already at least 1 when it is compared, so the callback returns true on
        // every visit. A count of 0 means that no buff was visited at all.
        player->forEachItemBuff([&buffs](EquipEffect*) { return ++buffs > 0; });
        EXPECT_EQ(buffs, 0);
    }
}

TEST_F(MyPlayerPlayTest, EndlessFloorsRaiseTheScoresAndHardenBeyondFloor120)
{
    listen("C_ADD_ENDLESS_SCORE", { "n" });
    struct Case {
        const char* name;
        // The stored record follows two rules: below the map's number it jumps to it (5 on floor 9
        // gives 9), and once it has reached that number it grows by one (9 on floor 9 gives 10,
        // 130 on 130 gives 131).
        int stored;
        int floor;
        int level;
        int expectedFloor;
        // Depth alone does not harden a floor: record 131 at level 99 leaves the resistances at 0,
        // while record 121 at level 100 takes 10 off.
        int resist;
    };
    const Case cases[] = {
        { "below the floor number", 5, 9, 9, 9, 0 },
        { "at the floor number", 9, 9, 9, 10, 0 },
        { "deep but low", 130, 130, 99, 131, 0 },
        { "deep and high", 120, 121, 100, 121, -10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ids from 10000 up stand for endless maps in these tests, so floor 9 becomes id 10009.
        // The level is given apart from the floor number, which lets the table vary the two
        // independently.
        openFloor(addMap(10000 + unsigned(c.floor), c.floor, { { "Level", std::to_string(c.level) } }));
        gc->getGameMap()->setUpRate(0);
        gc->getGameMap()->setResistModification(0);
        // Both scores go back to 0 in each round, so 10 is the gain of a single arrival and not a
        // running total.
        player->setEndlessScore(0);
        player->setFloorScore(0);
        player->setEndlessFloor(c.stored);
        player->onArriveFloor(0, gc->getGameMap());
        EXPECT_EQ(player->getEndlessFloor(), c.expectedFloor);
        EXPECT_EQ(player->getEndlessScore(), 10);
        EXPECT_EQ(player->getFloorScore(), 10);
        // The rate depends on the level and not on the record. It starts from 0 in each round, so
        // one rise can be compared exactly.
        EXPECT_EQ(gc->getGameMap()->getUpRate(), c.level >= 100 ? 0.035f : 0.0f);
        EXPECT_EQ(gc->getGameMap()->getResistModification(), c.resist);
        EXPECT_EQ(delivered().front(), "C_ADD_ENDLESS_SCORE n=10");
    }

    // Four floors beyond 120 lower the resistances by 10 each, each with its notice.
    FloatMessage::singleton()->clearNotices();
    player->setEndlessFloor(120);
    gc->getGameMap()->setResistModification(0);
    // The map of the last case, level 100, is still loaded and nothing resets the modification
    // between arrivals, so it runs -10, -20, -30, -40.
    for (int i = 0; i < 4; ++i)
        player->onArriveFloor(0, gc->getGameMap());
    EXPECT_EQ(gc->getGameMap()->getResistModification(), -40);
    const std::vector<std::string> notices = FloatMessage::singleton()->getNotices();
    ASSERT_EQ(notices.size(), 4u);
    // The notice names the total reached so far and not the step of 10.
    EXPECT_EQ(notices.back(), "Resistances on this floor: -40");
}

TEST_F(MyPlayerPlayTest, WalkingPastThePassTileTellsWhenItIsNear)
{
    listen("C_PASS_TRANS", { "near" });
    listen("C_NEXT_TOWER");
    openFloor(addMap(41, 1));
    // Only a change of nearness is told. Two rows away counts as near and three do not, so 26 to
    // 27 gives near=1, 27 to 26 gives near=0, and 25 to 24, far on both sides, gives nothing.
    // Reaching the tile itself sends the other message instead.
    struct Case {
        TileCoord from;
        TileCoord at;
        std::vector<std::string> expected;
    };
    // The pass tile is (29, 29).
    const Case cases[] = {
        { { 29, 26 }, { 29, 27 }, { "C_PASS_TRANS near=1" } },
        { { 29, 27 }, { 29, 26 }, { "C_PASS_TRANS near=0" } },
        { { 29, 25 }, { 29, 24 }, {} },
        { { 29, 28 }, { 29, 29 }, { "C_NEXT_TOWER" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.col) + "," + std::to_string(c.at.row));
        // onArriveTile() is not handed the tile just reached, so the hero has to stand on it
        // before the call.
        player->setTilePosition(c.at, true);
        player->onArriveTile(c.from, TileCoord(29, 29));
        // delivered() also empties the log, so each case sees its own messages only.
        EXPECT_EQ(delivered(), c.expected);
    }
}

// A fixed floor of 9 by 3 tiles with a one-shot trigger in the middle: walking onto it runs its
// enter script once and the trigger leaves the floor.
TEST_F(MyPlayerPlayTest, ATriggerFiresWhenTheHeroWalksOntoItsTile)
{
    // One tile measures 100 units here, so the trigger at x 600 covers a single tile between the
    // entry at 0 and the exit at 800. The script treats an unset counter as 0, so its first run
    // gives 1.
    folder.write("data/m-990.json", R"({"width": 9, "height": 3, "layers": [
        {"type": "tilelayer", "data": [1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1]},
        {"type": "objectgroup", "objects": [
            {"type": "entry", "x": 0, "y": 200, "width": 100, "height": 100},
            {"type": "exit", "x": 800, "y": 200, "width": 100, "height": 100},
            {"type": "trig_0", "name": "gate", "x": 600, "y": 200, "width": 100, "height": 100,
             "properties": {"OnPlayerEnter": "gate_hits = (gate_hits or 0) + 1"}}]}]})");
    // The template points to the map file through its number 990, so both must exist before
    // resetWithID() builds the floor.
    testing_support::addMapTemplate({ { "ID", "7290" }, { "Generate", "1" }, { "Level", "5" }, { "FixedMap", "990" } });
    GameMap* floor = gc->getGameMap();
    floor->resetWithID(7290);
    MapTrigger* gate = floor->findTriggerWithName("gate");
    ASSERT_NE(gate, nullptr);
    // Half a tile is added on each axis to convert the middle of the trigger; its corner lies on a
    // tile border, where rounding could pick a neighbour.
    const TileCoord gateTile = GameMap::calTileWithPosition(gate->getMapPosition() + engine::Vec2(50, 50));
    const TileCoord born = player->getTilePos();
    // The first walk stops three tiles before the gate. With a distance of at least 4 that stop is
    // not the birth tile, so the hero really walks before the zero count is checked.
    ASSERT_GE(gateTile.col - born.col, 4);
    auto hits = [] {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        // A global that no script has set yet is nil, which lua_tointeger turns into 0. The pop
        // keeps the Lua stack level across repeated calls.
        lua_getglobal(L, "gate_hits");
        const lua_Integer value = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return value;
    };
    auto walkTo = [this](TileCoord tile) {
        player->moveTo(tile, true);
        // Gives up after 600 frames, ten seconds, so a blocked hero fails the ASSERT instead of
        // hanging the test.
        for (int i = 0; i < 600 && player->getTilePos() != tile; ++i)
            step(1);
        // Half a second more lets the arrival finish; the tile is then compared again, so a hero
        // who walked on counts as a failure.
        step(30);
        return player->getTilePos() == tile;
    };
    ASSERT_TRUE(walkTo(TileCoord(gateTile.col - 3, born.row)));
    EXPECT_EQ(hits(), 0);
    EXPECT_EQ(floor->findTriggerWithName("gate"), gate);
    ASSERT_TRUE(walkTo(gateTile));
    EXPECT_EQ(hits(), 1);
    // The trigger has left the floor, so from here on it is looked up by name and the pointer gate
    // is not used again.
    EXPECT_EQ(floor->findTriggerWithName("gate"), nullptr);
    // Going away and coming back enters the tile a second time, which is what shows that the
    // script does not run twice.
    ASSERT_TRUE(walkTo(born));
    ASSERT_TRUE(walkTo(gateTile));
    EXPECT_EQ(hits(), 1);
}

// The passives are put back while a use with pauses runs on the skill chain: they are attached
// before the reset returns, once, and the running use goes on undisturbed.
TEST_F(MyPlayerPlayTest, PassivesAreBackAtOnceWhileASkillUseRuns)
{
    openFloor(addMap(41, 1));
    player->addOwnSkill(HeroSkill::createWithSkillID(102000));
    player->resetPassiveSkillEffect();
    ASSERT_EQ(player->getPermanentEffects().size(), 2u);
    // Taken with the passives attached once, so a later reset that lost them or attached them
    // twice would show in the defence as well as in the count.
    const int defence = player->getFinDefense();
    Monster* rat = gc->getGameMap()->addRandomMonster(player_world::kQuestMonster, 1, 1, TileCoord(16, 15));
    ASSERT_NE(rat, nullptr);
    ASSERT_NE(SkillMgr::singleton()->use(101000, 1, player, rat), nullptr);
    step(1);
    Behavior* running = player->getSkillChain()->getCurrentBehavior();
    // The chain falls back to an idle behavior when it has nothing to do, so anything else here
    // means that the use is still in progress. Without this check the rest would prove nothing.
    ASSERT_EQ(dynamic_cast<BehaviorIdle*>(running), nullptr);

    player->resetPassiveSkillEffect();
    EXPECT_EQ(player->getPermanentEffects().size(), 2u);
    EXPECT_EQ(player->getFinDefense(), defence);
    // The same pointer, and not merely some busy behavior, shows that the reset neither cancelled
    // nor restarted the use.
    EXPECT_EQ(player->getSkillChain()->getCurrentBehavior(), running);
    step(120);
    EXPECT_NE(dynamic_cast<BehaviorIdle*>(player->getSkillChain()->getCurrentBehavior()), nullptr);
    EXPECT_EQ(player->getPermanentEffects().size(), 2u);
    EXPECT_EQ(player->getFinDefense(), defence);
}

TEST_F(MyPlayerPlayTest, ATeleportEndsStandingAndUnveiledEvenWhenCancelled)
{
    openTower();
    openFloor(addMap(41, 1));
    listen("C_PASS_TRANS", { "near" });
    // Both targets are refused before anything starts: (5, 5) lies outside the floor, which begins
    // at 10, and (29, 29) is the pass tile itself.
    EXPECT_FALSE(player->teleportTo(TileCoord(5, 5)));
    EXPECT_FALSE(player->teleportTo(TileCoord(29, 29)));
    EXPECT_EQ(player->getTilePos(), TileCoord(15, 15));

    // A whole teleport next to the pass tile: standing, unveiled, the arrival told.
    ASSERT_TRUE(player->teleportTo(TileCoord(28, 29)));
    step(2);
    EXPECT_EQ(player->getState(), UnitState::HIDE);
    // Only the bit that the teleport sets is compared, so other bits of the mask do not matter.
    EXPECT_EQ(Veil::singleton()->getMask() & 256u, 256u);
    step(120);
    EXPECT_EQ(player->getTilePos(), TileCoord(28, 29));
    EXPECT_EQ(player->getState(), UnitState::STAND);
    EXPECT_EQ(Veil::singleton()->getMask() & 256u, 0u);
    EXPECT_EQ(delivered(), (std::vector<std::string> { "C_PASS_TRANS near=1" }));

    // Replaced half way by other orders, the sequence still lets the hero go.
    struct Case {
        const char* name;
        // Frames to wait before the order: 10 and 20 fall into the first pause, 75, a second and a
        // quarter, into the last one. Changing the pauses of the teleport means choosing these
        // again.
        int frames;
        std::function<void()> order;
    };
    const Case cases[] = {
        { "another order during the first pause", 20,
            [this] {
                player->getBehaviorChain()->cancelAllBehaviors();
                // A new behavior starts with one reference, owned by the test. The chain holds its
                // own after doNext(), so the test gives its reference up below.
                auto* stand = new StandBehavior(player);
                player->getBehaviorChain()->doNext(stand);
                stand->release();
            } },
        { "a dash during the first pause", 10, [this] { player->rush(Direction::LEFT); } },
        { "a bag clean-up during the last pause", 75,
            [this] { player->cleanPackageForItem(ASSET_OP_KILL_MONSTER, makeItem(400030)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setTilePosition(TileCoord(15, 15), true);
        ASSERT_TRUE(player->teleportTo(TileCoord(20, 20)));
        step(c.frames);
        // Checks that the order really lands while the hero is hidden; on a finished teleport the
        // case would pass without testing anything.
        ASSERT_EQ(player->getState(), UnitState::HIDE);
        c.order();
        // No frame passes between the order and these checks, so the cancelled sequence has to
        // restore state, veil and movement on the spot and not in a later update.
        EXPECT_EQ(player->getState(), UnitState::STAND);
        EXPECT_EQ(Veil::singleton()->getMask() & 256u, 0u);
        EXPECT_EQ(player->checkMove(), 0);
        step(60);
        // Guards against a leftover step that hides the hero again later. The state is not
        // compared with STAND, since the dash or the clean-up may still be at work.
        EXPECT_NE(player->getState(), UnitState::HIDE);
    }
}

TEST_F(MyPlayerPlayTest, ADashReplacesTheWalkUnlessTheMoveIsRefused)
{
    openTower();
    openFloor(addMap(41, 1));
    // The order waiting behind the current one serves as the mark: a refused dash leaves this
    // pointer unchanged.
    Behavior* queued = player->getBehaviorChain()->getCurrentBehavior()->getNextBehavior();
    player->rush(Direction(0));
    EXPECT_EQ(player->getBehaviorChain()->getCurrentBehavior()->getNextBehavior(), queued);
    const int hitPoints = player->getCurHP();
    // A hero without hit points may not dash. The old value returns before the real dash below.
    player->setCurHP(0);
    player->rush(Direction::RIGHT);
    EXPECT_EQ(player->getBehaviorChain()->getCurrentBehavior()->getNextBehavior(), queued);
    player->setCurHP(hitPoints);
    player->rush(Direction::RIGHT);
    step(30);
    EXPECT_GT(player->getTilePos().col, 15);
    player->cancelRush();
    step(60);
    const int stopped = player->getTilePos().col;
    // Column 29 is the last one of the floor, so a smaller column shows that cancelRush() ended
    // the dash and not the edge.
    EXPECT_LT(stopped, 29);
    step(60);
    // The first second lets the hero finish the step under way; the next one must not move him at
    // all.
    EXPECT_EQ(player->getTilePos().col, stopped);
    EXPECT_EQ(player->getState(), UnitState::STAND);
}

TEST_F(MyPlayerPlayTest, StandingTimeCountsOnlyWhileStandingInTheTower)
{
    openFloor(addMap(41, 1));
    step(90);
    EXPECT_EQ(player->getStandTime(), 0.0f);
    openTower();
    step(90);
    // 90 frames of 1/60 second make 1.5 seconds. The tolerance covers the rounding of 90 float
    // additions.
    EXPECT_NEAR(player->getStandTime(), 1.5f, 1e-4f);
    player->setState(UnitState::MOVE);
    step(1);
    // A single frame in another state throws the time away instead of pausing it.
    EXPECT_EQ(player->getStandTime(), 0.0f);
    player->setState(UnitState::STAND);
    gc->setSaveEnabled(false);
    step(30);
    // With saving switched off the clock does not run even for a standing hero in the tower.
    EXPECT_EQ(player->getStandTime(), 0.0f);
}

TEST_F(MyPlayerPlayTest, UsingASkillCoolsTheOthersForTwoSeconds)
{
    openTower();
    openFloor(addMap(41, 1));
    player->setLevel(10);
    for (unsigned id : { 100000u, 101000u, 103000u, 108002u })
        player->addOwnSkill(HeroSkill::createWithSkillID(id));
    player->updateFightSkills();
    ASSERT_EQ(player->getFightSkillCount(), 3);
    // The three fight skills start at different rests, none, 0.5 and 3 seconds. Using another
    // skill lifts a rest to at least 2 seconds and never shortens it, so they end at 2, 2 and 3.
    player->getOwnSkill(101000)->getCooldown()->beginCooldown(0.5f);
    player->getOwnSkill(103000)->getCooldown()->beginCooldown(3.0f);
    player->setCurMP(player->getFinMaxMP());
    player->setState(UnitState::STAND);
    // A fight skill waits for a fight, an explore skill for peace.
    EXPECT_EQ(player->useSkill(100000, nullptr), 223);
    // Read after the refused use, so the difference below is the cost of the one that succeeded.
    const int mana = player->getCurMP();
    EXPECT_EQ(player->useSkill(108002, nullptr), 0);
    EXPECT_TRUE(gc->getGameMap()->isOpened());
    EXPECT_EQ(player->getCurMP(), mana - player->getFinMPCost(108002));
    EXPECT_FLOAT_EQ(player->getOwnSkill(108002)->getCooldown()->getRestTime(), player->getFinSkillCooldown(108002));
    EXPECT_FLOAT_EQ(player->getOwnSkill(100000)->getCooldown()->getRestTime(), 2.0f);
    EXPECT_FLOAT_EQ(player->getOwnSkill(101000)->getCooldown()->getRestTime(), 2.0f);
    EXPECT_FLOAT_EQ(player->getOwnSkill(103000)->getCooldown()->getRestTime(), 3.0f);

    // Once cooled, the map skill on a revealed floor costs nothing.
    step(60 * 61);
    EXPECT_FALSE(player->getOwnSkill(108002)->getCooldown()->isCooling());
    const int before = player->getCurMP();
    // The first use has already opened the map, so this one is refused with a code of its own,
    // before any mana is taken.
    EXPECT_EQ(player->useSkill(108002, nullptr), 249);
    EXPECT_EQ(player->getCurMP(), before);

    // Resetting gives every point back; with none spent it refuses.
    player->setUsedSkillPoint(4);
    EXPECT_EQ(player->resetSkillPoint(), 0);
    EXPECT_EQ(player->getOwnSkill(100000), nullptr);
    EXPECT_EQ(player->getExploreSkill(), nullptr);
    EXPECT_EQ(player->getFightSkillCount(), 0);
    // The first reset left no spent points, so the second finds nothing to give back.
    EXPECT_EQ(player->resetSkillPoint(), 258);
}

TEST_F(MyPlayerPlayTest, KillDropsOfBottlesFollowTheSkillBarAndTheLimits)
{
    openFloor(addMap(41, 1, { { "NormalDrop", "" } }));
    struct Case {
        const char* name;
        // The ids stand for red (999997), blue (999998) and both (999999).
        unsigned drop;
        // Without a skill on the bar blue is of no use: a lone blue drop turns into a red one, 3
        // and 3 becoming 4 and 3, while a drop of both gives just its red one and not two. At 20 a
        // bottle count stays put.
        bool skills;
        int red;
        int blue;
        int expectedRed;
        int expectedBlue;
    };
    const Case cases[] = {
        { "blue without skills gives red", 999998, false, 3, 3, 4, 3 },
        { "blue with skills", 999998, true, 3, 3, 3, 4 },
        { "both with skills", 999999, true, 3, 3, 4, 4 },
        { "both without skills", 999999, false, 3, 3, 4, 3 },
        { "red", 999997, true, 3, 3, 4, 3 },
        { "both at their limits", 999999, true, 20, 20, 20, 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // resetSkillPoint() refuses when no point is spent, so one is booked first; otherwise the
        // skill of the previous round would stay on the bar.
        player->setUsedSkillPoint(1);
        player->resetSkillPoint();
        if (c.skills) {
            player->addOwnSkill(HeroSkill::createWithSkillID(100000));
            player->updateFightSkills();
        }
        const int bottles[2] = { c.red, c.blue };
        player->setBottle(bottles);
        // A quest drop set of the one bottle id, drawn on a roll below 10; rank 0 counts as 1.
        auto* kind = new MonsterTemplate();
        kind->questDrops.addData(c.drop, 1);
        Monster* monster = makeMonster(player_world::kQuestMonster, 0);
        monster->setTemplate(kind);
        // A roll that is always 0 lies below 10, so the set is drawn in every round.
        engine::setRandomSource([] { return 0u; });
        player->onKillUnit(monster, KillMode::BATTLE);
        EXPECT_EQ(player->getBottle(BOTTLE_RED), c.expectedRed);
        EXPECT_EQ(player->getBottle(BOTTLE_BLUE), c.expectedBlue);
        // The monster outlives this round of the loop, so it lets go of the template before the
        // test gives up its own reference.
        monster->setTemplate(nullptr);
        kind->release();
    }
}

TEST_F(MyPlayerPlayTest, EndlessKillsScoreWithoutPowerTasksOrCounts)
{
    openFloor(addMap(10041, 41));
    Monster* boss = makeMonster(player_world::kQuestMonster, 4);
    // Kept for comparison, so the checks need not assume that the count starts at 0.
    const int kills = player->getKillCount(player_world::kQuestMonster);
    player->onKillUnit(boss, KillMode::BATTLE);
    EXPECT_EQ(player->getEndlessScore(), 50);
    EXPECT_EQ(player->getKillScore(), 50);
    EXPECT_EQ(player->getReturnPower(), 0);
    EXPECT_EQ(player->getKillCount(player_world::kQuestMonster), kills);

    // The same monster on a map with an ordinary id now feeds the return power and the kill count,
    // both of which the endless map left alone.
    openFloor(addMap(42, 41));
    player->setReturnPower(95);
    player->onKillUnit(boss, KillMode::BATTLE);
    EXPECT_EQ(player->getReturnPower(), 100);
    EXPECT_EQ(player->getKillCount(player_world::kQuestMonster), kills + 1);
}

TEST_F(MyPlayerPlayTest, AFullBagCleansForAnOrdinaryKillAndLosesTheDropOtherwise)
{
    openFloor(addMap(41, 1));
    while (!player->isPackageFull())
        player->addNewItemToPackage(ASSET_OP_SCRIPT, makeItem(100001));
    Monster* monster = makeMonster(player_world::kQuestMonster, 1);
    // Walks from the current behavior through all that follow it, since the clean-up may be
    // waiting behind another order.
    auto cleaning = [this] {
        for (Behavior* b = player->getBehaviorChain()->getCurrentBehavior(); b; b = b->getNextBehavior())
            if (dynamic_cast<CleanBehavior*>(b))
                return true;
        return false;
    };
    engine::setRandomSource([] { return 0u; });
    // The direct kill comes first: an ordinary kill leaves its clean-up in the chain, and the
    // check for none could then no longer succeed.
    player->onKillUnit(monster, KillMode::DIRECT);
    EXPECT_FALSE(cleaning());
    player->onKillUnit(monster, KillMode::BATTLE);
    EXPECT_TRUE(cleaning());
    // No frame is stepped, so the clean-up is only queued. The bag is still full and neither kill
    // has put its item in.
    EXPECT_EQ(player->findItemCountWithID(player_world::kQuestItem), 0);
}

TEST_F(MyPlayerPlayTest, SkillsReachMonstersWithoutManaOrHitPointMaxima)
{
    openTower();
    openFloor(addMap(41, 1));
    player->setLevel(10);
    for (unsigned id : { 100000u, 101100u, 103000u })
        player->addOwnSkill(HeroSkill::createWithSkillID(id));
    player->updateFightSkills();
    Monster* monster = gc->getGameMap()->addRandomMonster(player_world::kQuestMonster, 1, 1, TileCoord(16, 15));
    ASSERT_NE(monster, nullptr);
    monster->setMaxMP(0);
    monster->setCurMP(0);
    monster->setMaxHP(0);
    monster->setCurHP(100000);
    // With a maximum of 0 the rate cannot be a division; it has to come out as 0, even for hit
    // points of 100000 over no maximum.
    EXPECT_EQ(monster->getMPRate(), 0.0f);
    EXPECT_EQ(monster->getHPRate(), 0.0f);
    for (unsigned id : { 100000u, 101100u, 103000u }) {
        SCOPED_TRACE(id);
        player->setCurMP(player->getFinMaxMP());
        // Fight skills are refused to a standing hero, so the state is set by hand instead of
        // starting a real attack.
        player->setState(UnitState::ATTACK);
        // Each use puts a rest of 2 seconds on the other skills, so the next one in the list has
        // to be cleared before its turn.
        player->getOwnSkill(id)->getCooldown()->beginCooldown(0);
        EXPECT_EQ(player->useSkill(id, monster), 0);
        for (int i = 0; i < 240; ++i) {
            // Four seconds for the skill chain and the monster only. A full player update would
            // also run his other behaviors, which have no part in this test.
            player->getSkillChain()->update(1.0f / 60.0f);
            monster->update(1.0f / 60.0f);
        }
    }
    // Attached effects hold the unit they sit on until they are taken off.
    player->removeAllSkillBuffs(true, true);
    monster->removeAllSkillBuffs(true, true);
    // A hero without mana cannot pay for any skill.
    player->setMaxMP(0);
    // The maximum has an extra part as well, so both must be 0 before the rate meets an empty
    // maximum.
    player->setExtraMP(0);
    player->setCurMP(0);
    EXPECT_EQ(player->getMPRate(), 0.0f);
}

// A run as the game plays it, frame by frame: into the tower, a fight with a skill, a bottle, a
// buff item, the next floor, back to town and a lottery box.
TEST_F(MyPlayerPlayTest, AHeadlessRunFromTheTowerBackToTown)
{
    listen("C_UNIT_DEAD");
    openTower();
    openFloor(addMap(41, 1));
    player->setLevel(3);
    ASSERT_EQ(player->learnSkill(100000), 0);
    GameMap* floor = gc->getGameMap();
    Monster* rat = floor->addRandomMonster(player_world::kQuestMonster, 1, 1, TileCoord(18, 15));
    ASSERT_NE(rat, nullptr);
    // The rat is destroyed during the fight, so the test remembers its key and asks EntityMgr for
    // it instead of touching the pointer.
    const unsigned ratIK = rat->getIndexKey();
    player->onEnterTower();
    player->onArriveFloor(0, floor);
    ASSERT_EQ(player->getBottle(BOTTLE_RED), 10);
    // Drops the messages sent so far, so the log holds nothing but those of the fight when its
    // lines are counted.
    delivered();

    auto* relay = new animation_relay::AnimationRelay();
    relay->attach();
    // One frame of the game in miniature: logic, then animations, then the message centre. The
    // pool is cleared last, so objects released automatically during the frame live until its end.
    auto frame = [&] {
        gc->update(1.0f / 60.0f);
        relay->step(1.0f / 60.0f);
        MsgCenter::singleton()->beforeOneScene();
        engine::AutoreleasePool::getInstance()->clear();
    };
    player->attack(rat);
    bool usedSkill = false;
    // Ends when the rat is gone from EntityMgr, or after 1800 frames, 30 seconds, so a fight that
    // stalls fails the checks below instead of hanging.
    for (int n = 0; n < 60 * 30 && EntityMgr::singleton()->getEntity<Monster>(ratIK); ++n) {
        // The skill is tried again in each attacking frame until it returns 0, because it may be
        // refused at first.
        if (!usedSkill && player->getState() == UnitState::ATTACK)
            usedSkill = player->useSkill(100000, player->getEnemy()) == 0;
        frame();
    }
    EXPECT_TRUE(usedSkill);
    EXPECT_EQ(EntityMgr::singleton()->getEntity<Monster>(ratIK), nullptr);
    EXPECT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(player->getKillCount(player_world::kQuestMonster), 1);
    EXPECT_EQ(player->getReturnPower(), 1);
    EXPECT_EQ(player->getMapRecord()->getKillMonster(1), 1);
    EXPECT_GT(player->getMapRecord()->getGainExp(), 0);

    // Hurt, the hero drinks; a floor buff lasts until the next floor.
    player->setCurHP(1);
    // With one hit point left any healing shows, and the bottle count goes from the 10 of the
    // entry to 9.
    EXPECT_EQ(gc->feedbackUseBottle(BOTTLE_RED), 0);
    EXPECT_EQ(player->getBottle(BOTTLE_RED), 9);
    EXPECT_GT(player->getCurHP(), 1);
    EXPECT_EQ(ItemEffectMgr::singleton()->use(400010, nullptr, nullptr), 0);
    EXPECT_TRUE(player->hasEffectWithBuffID(400010));
    openFloor(addMap(42, 2));
    player->onArriveFloor(0, gc->getGameMap());
    // The buff ends on arrival, while the kills of the run are carried on to the new floor.
    EXPECT_FALSE(player->hasEffectWithBuffID(400010));
    EXPECT_EQ(player->getMapRecord()->getKillMonster(1), 1);
    relay->detach();
    relay->release();

    // Back in town the run is over and the boxes can be opened.
    player->onLeaveTower(RETURN_WAY_SETTINGS, false);
    tower.close();
    player->onEnterMain();
    EXPECT_EQ(player->getMapRecord()->getKillMonster(1), 0);
    EXPECT_EQ(player->getBottle(BOTTLE_RED), 0);
    const int diamonds = player->getDiamond();
    EXPECT_EQ(ItemEffectMgr::singleton()->use(610050, nullptr, nullptr), 0);
    EXPECT_EQ(player->getDiamond(), diamonds + 40);
    // TearDown() of this fixture does not destroy this singleton, so the test that used it does.
    ItemEffectMgr::destroySingleton();
}

// The game ends in the middle of fights: the hero's running exchange, a monster's order at the hero
// still queued and a timed effect on that monster end with the controller, and no unit of the run
// stays alive.
TEST_F(MyPlayerPlayTest, AGameThatEndsInMidFightLeavesNoUnitAlive)
{
    openTower();
    openFloor(addMap(41, 1));
    GameMap* floor = gc->getGameMap();
    Monster* rat = floor->addRandomMonster(player_world::kQuestMonster, 1, 1, TileCoord(18, 15));
    // Seven rows away from the hero, so that the first fight is with the rat alone.
    Monster* other = floor->addRandomMonster(player_world::kQuestMonster, 1, 1, TileCoord(15, 22));
    ASSERT_NE(rat, nullptr);
    ASSERT_NE(other, nullptr);
    player->onEnterTower();
    player->onArriveFloor(0, floor);
    delivered();

    auto* relay = new animation_relay::AnimationRelay();
    relay->attach();
    player->attack(rat);
    for (int n = 0; n < 60 * 30 && player->getState() != UnitState::ATTACK; ++n) {
        gc->update(1.0f / 60.0f);
        relay->step(1.0f / 60.0f);
        MsgCenter::singleton()->beforeOneScene();
        engine::AutoreleasePool::getInstance()->clear();
    }
    relay->detach();
    relay->release();
    // Fails if the loop ran out its 1800 frames without a fight, since the clean-up would then
    // have no running exchange to end.
    ASSERT_TRUE(player->isInFighting());
    // No frame runs after this, so the order stays queued and the effect of 30 seconds below
    // cannot run out before the clean-up.
    other->attack(player);
    auto* effect = new SkillShortEffect(30.0f, nullptr);
    other->addSkillBuff(effect, false);
    effect->release();

    // Only the test holds the monsters after the clean-up: the hero's exchange held the rat, the
    // other's effect held the other, and its queued order the hero.
    Unit* held[] = { rat, other };
    // The references are taken before the clean-up, because without them the units could be
    // destroyed and their counts could not be read.
    for (Unit* unit : held)
        unit->retain();
    gc->cleanup();
    // References waiting in the pool would still be counted, so it is emptied first. A count of 1
    // is then the test's own, and any more means that something still holds the unit.
    engine::AutoreleasePool::getInstance()->clear();
    for (Unit* unit : held) {
        EXPECT_EQ(unit->getReferenceCount(), 1u) << unit->getIndexKey();
        unit->release();
    }
    // The hero went with the controller, so the pointer is cleared before the base tear-down runs.
    player = nullptr;
}

} // namespace
