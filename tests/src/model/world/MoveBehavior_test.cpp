/*
 * Steps walks, teleports, stands and rushes frame by frame over floors drawn as text, and compares
 * what they leave behind: client messages, movement hooks, positions, states and the behaviour
 * chain. A test draws the floor, places a unit by its letter, gives the order and then steps
 * frames until the chain is idle or a chosen moment is reached. HookUnit gathers its hooks until a
 * test clears them, while take empties the messages of one name, so a count covers only what came
 * after the last take. Tables that draw a new floor for each row end the row with clearFloor. The
 * later fixtures set the player among monsters and send him rushing along a row.
 */
#include "src/model/world/MoveBehavior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "src/model/world/MovementFixture.h"
#include "engine/log.h"
#include "src/model/world/AttackBehavior.h"
#include "src/model/world/MapTemplate.h"
#include "support/records.h"

namespace
{

using movement_fixture::HookUnit;
using movement_fixture::tileText;
using Strings = std::vector<std::string>;

// Adds to the shared fixture a unit that writes down its hooks, so a test can check the order of
// arrivals as well as the final place.
class MoveBehaviorTest : public movement_fixture::MovementFixture
{
protected:
    // The registry holds the unit after place has released it, so the pointer is good only until
    // clearFloor or the end of the test.
    HookUnit* placeWalker(TileCoord tile) { return place(new HookUnit(), tile); }
    std::string ik(Unit* unit) const { return std::to_string(unit->getIndexKey()); }
};

TEST_F(MoveBehaviorTest, AWalkFollowsItsPathFrameByFrame)
{
    draw({
        "######",
        "#U.###",
        "##.G##",
        "######",
    });
    HookUnit* unit = placeWalker(mark('U'));
    // The second argument asks for a closing stand. With true the walk ends in STAND; with false
    // the unit is left in MOVE, as the cancel test below shows.
    unit->moveTo(mark('G'), true);
    frame();

    // Three frames a tile: 37.5 map units a frame, the last one short so as not to pass the point.
    EXPECT_EQ(
        take("C_UNIT_MOVE"), (Strings { "C_UNIT_MOVE ik=" + ik(unit) + " col=1 row=1 x=187.500000 y=100.000000" }));
    EXPECT_EQ(UnitState::MOVE, unit->getState());
    EXPECT_EQ(Direction::RIGHT, unit->getDirection());
    // These two frames finish the first tile. The unit goes from x 187.5 to 225, and the third
    // step is cut from 37.5 to 25 so that it lands exactly on 250, the point of column 2.
    frame();
    frame();
    EXPECT_EQ(take("C_UNIT_MOVE"),
        (Strings { "C_UNIT_MOVE ik=" + ik(unit) + " col=2 row=1 x=225.000000 y=100.000000",
            "C_UNIT_MOVE ik=" + ik(unit) + " col=2 row=1 x=250.000000 y=100.000000" }));
    EXPECT_EQ(Direction::UP, unit->getDirection()) << "turned toward the next tile on arrival";

    // Two tiles are left at three frames each. The closing stand begins and ends in the frame of
    // the last arrival, so it adds no seventh frame.
    EXPECT_EQ(6, runUntilIdle(unit));
    EXPECT_EQ(mark('G'), unit->getTilePosition());
    EXPECT_EQ(GameMap::calPositionWithTile(mark('G')), unit->getMapPosition());
    EXPECT_EQ(UnitState::STAND, unit->getState());
    // A start hook names the tile left and the next tile, while tile and dest hooks name the tile
    // just left and the goal of the walk. The last arrival gives both a tile and a dest hook, in
    // that order.
    EXPECT_EQ(unit->hooks,
        (Strings { "start (1,1) (2,1)", "tile (1,1) (3,2) at (2,1)", "tile (2,1) (3,2) at (2,2)",
            "tile (2,2) (3,2) at (3,2)", "dest (2,2) (3,2) at (3,2)" }));
    // One notice when setting out, one at each turn, one for the closing stand.
    EXPECT_EQ(4u, take("C_UNIT_CHANGE_STATE").size());
    EXPECT_EQ(6u, take("C_UNIT_MOVE").size());
}

// Pictures: 'U' the walker, 'G' the goal when nothing else is, 'F' where the walker ends, 'M' a
// monster, 'C' a chest, 'o' an object that lets units pass, 'E' the exit.
TEST_F(MoveBehaviorTest, WalksStopWhereTheFloorSays)
{
    // One row of floor with walls above and below, so the walker can only go left or right. The
    // letters goal and end are looked up among the marks of the drawing, and starts tells whether
    // a walk is expected to begin at all.
    struct Case {
        const char* name;
        std::string row;
        char goal;
        char end;
        bool starts;
        engine::Vec2 offset; // of the walker from its tile's standing point
    };
    const Case cases[] = {
        { "monster two tiles away: enters the free tile", "#UFM#", 'M', 'F', true, {} },
        { "adjacent monster: passed over", "#UM#", 'M', 'U', false, {} },
        { "chest: stops before it", "#U.FC#", 'C', 'F', true, {} },
        { "passable object: walked onto", "#Uo#", 'o', 'o', true, {} },
        { "exit from afar: stops before it", "#U.FE#", 'E', 'F', true, {} },
        { "exit next to the start: entered", "#UE#", 'E', 'E', true, {} },
        { "another goal: never enters the exit", "#UE.G#", 'G', 'U', false, {} },
        { "unreachable goal: the closest reachable tile", "#U.F#G#", 'G', 'F', true, {} },
        { "boxed in: no path", "#U#.G#", 'G', 'U', false, {} },
        { "own tile off its point: walks onto it", "#U#", 'U', 'U', true, engine::Vec2(30, 20) },
        { "own tile on its point: passed over", "#U#", 'U', 'U', false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wall(c.row.size(), '#');
        draw({ wall, c.row, wall });
        HookUnit* unit = placeWalker(mark('U'));
        // The offset moves the unit off its standing point but leaves it on the same tile. That
        // separates the two rows about the unit's own tile: at (30, 20) there is still a way to
        // go, at (0, 0) there is none.
        unit->setMapPosition(unit->getMapPosition() + c.offset, false);
        // The picture draws plain floor under these letters. The monster or object has to be
        // placed as well, which also writes its key into the tile as occupant.
        if (c.goal == 'M')
            placeMonster(mark('M'));
        if (c.goal == 'C')
            placeObject(mark('C'), 1);
        if (c.goal == 'o')
            placeObject(mark('o'), 32);
        const TileCoord goal = mark(c.goal);
        const TileCoord end = mark(c.end);

        unit->moveTo(goal, true);
        // runUntilIdle gives -1 when its limit of frames is passed, so a walk that never ends
        // fails here. An order that is passed over still needs one frame to reach idle and gives
        // 1.
        ASSERT_GT(runUntilIdle(unit), 0);
        EXPECT_EQ(end, unit->getTilePosition());
        EXPECT_EQ(GameMap::calPositionWithTile(end), unit->getMapPosition());
        EXPECT_EQ(UnitState::STAND, unit->getState());
        if (c.starts) {
            ASSERT_FALSE(unit->hooks.empty());
            // An rfind from position 0 can match only at the very start, so this is a prefix test.
            EXPECT_EQ(0u, unit->hooks.front().rfind("start ", 0)) << unit->hooks.front();
            const std::string last = unit->hooks.back();
            // The dest hook reports the goal that was ordered beside the tile really reached. For
            // the monster two tiles away the line ends in "(3,1) at (2,1)".
            const std::string tail = tileText(goal) + " at " + tileText(end);
            EXPECT_EQ(0u, last.rfind("dest ", 0)) << last;
            // The tail has to be found exactly its own length before the end of the line, which
            // makes this a suffix test.
            EXPECT_EQ(last.size() - tail.size(), last.rfind(tail)) << last;
        } else {
            EXPECT_TRUE(unit->hooks.empty());
            EXPECT_TRUE(take("C_UNIT_MOVE").empty());
        }
        // Placed units, drawn tiles, the exit and the marks would otherwise carry over to the next
        // row, whose picture may be shorter than this one.
        clearFloor();
    }
}

TEST_F(MoveBehaviorTest, AnOrderDuringAWalkTakesEffectAtTheNextTile)
{
    draw({
        "########",
        "#U.....#",
        "########",
        "####I###",
    });
    HookUnit* unit = placeWalker(mark('U'));
    unit->moveTo(TileCoord(6, 1), false);
    frame();
    // Taken after the first frame, when the walk is the current behaviour. The pointer is compared
    // below to show that a new order redirects this same object and does not put another in its
    // place.
    Behavior* walk = unit->getBehaviorChain()->getCurrentBehavior();
    ASSERT_NE(nullptr, dynamic_cast<MoveBehavior*>(walk));

    // The unit is between columns 1 and 2 when the goal changes from column 6 to column 3. It
    // completes that step first, and the hook at (2,1) already names the new goal.
    unit->moveTo(TileCoord(3, 1), true);
    EXPECT_EQ(walk, unit->getBehaviorChain()->getCurrentBehavior()) << "the running walk is kept";
    EXPECT_EQ(TileCoord(3, 1), static_cast<MoveBehavior*>(walk)->getIntendedDestination());
    ASSERT_GT(runUntilIdle(unit), 0);
    EXPECT_EQ(TileCoord(3, 1), unit->getTilePosition());
    EXPECT_EQ(UnitState::STAND, unit->getState()) << "the stand given with the new order";
    EXPECT_EQ(unit->hooks,
        (Strings { "start (1,1) (2,1)", "tile (1,1) (3,1) at (2,1)", "tile (2,1) (3,1) at (3,1)",
            "dest (2,1) (3,1) at (3,1)" }));

    // No step can be planned toward the isolated tile: the walk ends on the tile it reached.
    unit->hooks.clear();
    unit->moveTo(TileCoord(6, 1), false);
    frame();
    unit->moveTo(mark('I'), false);
    ASSERT_GT(runUntilIdle(unit), 0);
    // The unit was on its way from column 3 to column 4 when the order for the isolated tile came.
    // It ends on (4,1), and the hooks go on naming the old goal (6,1).
    EXPECT_EQ(unit->hooks, (Strings { "start (3,1) (4,1)", "tile (3,1) (6,1) at (4,1)", "dest (3,1) (6,1) at (4,1)" }));

    // A cancel finishes the step in hand.
    unit->hooks.clear();
    unit->moveTo(TileCoord(1, 1), false);
    frame();
    // The walk has left (4,1) for (3,1) by now. Cancelling does not leave the unit between two
    // tiles: it comes to rest on the point of (3,1), and the dest hook is still called, with (1,1)
    // as the goal it did not reach.
    unit->getBehaviorChain()->cancelAllBehaviors();
    ASSERT_GT(runUntilIdle(unit), 0);
    EXPECT_EQ(TileCoord(3, 1), unit->getTilePosition());
    EXPECT_EQ(GameMap::calPositionWithTile(TileCoord(3, 1)), unit->getMapPosition());
    EXPECT_EQ(unit->hooks.back(), "dest (4,1) (1,1) at (3,1)");
    EXPECT_EQ(UnitState::MOVE, unit->getState()) << "no stand was queued";
}

TEST_F(MoveBehaviorTest, OrdersThatCannotStartLeaveTheChainAlone)
{
    draw({
        "#####",
        "#U.##",
        "#####",
    });
    HookUnit* unit = placeWalker(mark('U'));
    // The sleep stands for whatever the unit is busy with. It has to be the running behaviour
    // before the orders come, hence the frame after the append, and its cancel flag shows whether
    // an order touched the chain.
    auto* sleep = BehaviorSleep::create(5);
    unit->getBehaviorChain()->append(sleep);
    frame();
    unit->moveTo(TileCoord(3, 1), true); // a wall
    unit->teleport(TileCoord(3, 1), 1.0f);
    EXPECT_FALSE(sleep->isCanceled());

    unit->setCurHP(0);
    // The goal is free floor this time, so the only thing that can hold the order back is the
    // unit's health of 0.
    unit->moveTo(TileCoord(2, 1), true);
    EXPECT_FALSE(sleep->isCanceled()) << "a dead unit does not walk";
}

TEST_F(MoveBehaviorTest, ATeleportCarriesTheUnitInAStraightLine)
{
    draw({
        "######",
        "#U...#",
        "#...T#",
        "######",
    });
    HookUnit* unit = placeWalker(mark('U'));
    // The trip from (150, 100) to (450, 200) takes one second, so each frame of 0.25 adds 75 to x
    // and 25 to y. The tile is worked out from the position: x 300 is already column 3, while y
    // 175 is still row 1.
    unit->teleport(mark('T'), 1.0f);
    for (int i = 0; i < 3; ++i) {
        frame(0.25f);
        // checkMove gives 3 for as long as the teleport runs and 0 once the chain is idle again.
        EXPECT_EQ(3, unit->checkMove()) << "no walking while teleporting";
    }
    EXPECT_EQ(take("C_UNIT_MOVE"),
        (Strings { "C_UNIT_MOVE ik=" + ik(unit) + " col=2 row=1 x=225.000000 y=125.000000",
            "C_UNIT_MOVE ik=" + ik(unit) + " col=3 row=1 x=300.000000 y=150.000000",
            "C_UNIT_MOVE ik=" + ik(unit) + " col=3 row=1 x=375.000000 y=175.000000" }));
    // The cancel comes after three quarters of the way. The last frame must still carry the unit
    // to its goal and call the arrival hook, which is the only hook of the whole trip.
    unit->getBehaviorChain()->cancelAllBehaviors();
    EXPECT_TRUE(unit->hooks.empty());
    frame(0.25f);
    EXPECT_EQ(unit->hooks, (Strings { "tile (1,1) (4,2) at (4,2)" })) << "a cancel does not stop it";
    EXPECT_EQ(GameMap::calPositionWithTile(mark('T')), unit->getMapPosition());
    frame();
    EXPECT_TRUE(isIdle(unit));
    EXPECT_EQ(0, unit->checkMove());

    // No time at all: there at once, without the arrival hook.
    unit->hooks.clear();
    // Drops the messages of the first teleport, so that the count below is that of the instant one
    // alone.
    take("C_UNIT_MOVE");
    unit->teleport(mark('U'), 0);
    frame();
    EXPECT_EQ(mark('U'), unit->getTilePosition());
    EXPECT_EQ(1u, take("C_UNIT_MOVE").size());
    EXPECT_TRUE(unit->hooks.empty());
    EXPECT_TRUE(isIdle(unit));
}

TEST_F(MoveBehaviorTest, StandingNeedsNoNoticeWhenStandingOrDead)
{
    // The state set before the stand runs, the state expected after it, and the number of notices
    // posted. The count takes in everything since the last row, so it also shows that setState
    // posts nothing by itself.
    struct Case {
        UnitState before;
        UnitState after;
        size_t notices;
    };
    const Case cases[] = {
        { UnitState::MOVE, UnitState::STAND, 1 },
        { UnitState::FLEE, UnitState::STAND, 1 },
        { UnitState::STAND, UnitState::STAND, 0 },
        { UnitState::DEAD, UnitState::DEAD, 0 },
    };
    draw({ "###", "#U#", "###" });
    HookUnit* unit = placeWalker(mark('U'));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.before));
        unit->setState(c.before);
        auto* stand = new StandBehavior(unit);
        stand->cancel(); // a cancelled stand still stands
        unit->getBehaviorChain()->append(stand);
        // The chain keeps its own hold on an appended behaviour, so the test gives back the one it
        // got from new.
        stand->release();
        frame();
        EXPECT_TRUE(isIdle(unit)) << "ends in the frame it starts";
        EXPECT_EQ(c.after, unit->getState());
        EXPECT_EQ(c.notices, take("C_UNIT_CHANGE_STATE").size());
    }
}

TEST_F(MoveBehaviorTest, FacingOfAStep)
{
    // The facing comes from the way back to the point, which is the offset with its signs turned.
    // An offset of (-10, -5) leaves dx 10 and dy 5, and the larger part decides: RIGHT. When both
    // are equal, as in the first row, the vertical part wins.
    struct Case {
        engine::Vec2 offset; // of the unit from its tile's point, the walk going back to the point
        Direction facing;
    };
    const Case cases[] = {
        { engine::Vec2(-10, -10), Direction::UP }, // dx = dy > 0
        { engine::Vec2(0, 10), Direction::DOWN }, // toward smaller rows
        { engine::Vec2(-10, -5), Direction::RIGHT },
        { engine::Vec2(10, 5), Direction::LEFT },
    };
    draw({ "###", "#U#", "###" });
    HookUnit* unit = placeWalker(mark('U'));
    for (const Case& c : cases) {
        SCOPED_TRACE(tileText(TileCoord(int(c.offset.x), int(c.offset.y))));
        unit->setMapPosition(GameMap::calPositionWithTile(mark('U')) + c.offset, false);
        // Starts from a facing that is not the expected one, so that the check can pass only if
        // the walk turned the unit.
        unit->setDirection(c.facing == Direction::UP ? Direction::DOWN : Direction::UP);
        unit->moveTo(mark('U'), false);
        // A frame of no length starts the walk without moving the unit, which shows that it turns
        // before its first step.
        frame(0);
        EXPECT_EQ(c.facing, unit->getDirection());
        // Lets the walk end before the next row moves the same unit, as an order given during a
        // walk would only redirect it.
        runUntilIdle(unit);
    }
}

TEST_F(MoveBehaviorTest, BehaviorsThatCannotStartArePassedOver)
{
    draw({ "####", "#U.#", "####" });
    HookUnit* unit = placeWalker(mark('U'));
    // All six behaviours are created together with the table, and each row then hands its own to
    // the chain and releases it. The logged text is a part of the line expected in the log.
    struct Case {
        const char* name;
        Behavior* behavior;
        bool cancelled;
        const char* logged; // nullptr: nothing
    };
    const Case cases[] = {
        { "walk without a unit", new MoveBehavior(nullptr, TileCoord(2, 1)), false,
            "check failed: _unit\nfile: 'src/model/MoveBehavior'" },
        { "cancelled walk", new MoveBehavior(unit, TileCoord(2, 1)), true, nullptr },
        { "rush without a player", new RushBehavior(nullptr, Direction::RIGHT), false, "check failed: _player" },
        { "cancelled rush", new RushBehavior(_player, Direction::RIGHT), true, nullptr },
        { "cancelled teleport", new TeleportBehavior(unit, TileCoord(2, 1), 1.0f), true,
            "check failed: !this->isCanceled()\nfile: 'src/model/MoveBehavior'" },
        { "stand without a unit", new StandBehavior(nullptr), false, nullptr },
    };
    // The fixture sets the mask to 0 for every test. Check failures have to get through here for
    // LogCapture to see them, and the mask goes back to 0 after the loop.
    SetOutputMask(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        if (c.cancelled)
            c.behavior->cancel();
        auto* after = BehaviorSleep::create(5);
        // Ties the sleep behind the behaviour before the append, so both enter the chain as one
        // piece. After a single frame the sleep must be the current one, which means the first was
        // dropped without costing a frame.
        c.behavior->doNext(after);
        unit->getBehaviorChain()->append(c.behavior);
        c.behavior->release();
        frame();
        EXPECT_EQ(after, unit->getBehaviorChain()->getCurrentBehavior()) << "the chain went on in the same frame";
        // Holds in both directions: a row without a text must log no failed check at all, so a
        // quiet refusal cannot become a noisy one unnoticed.
        EXPECT_EQ(c.logged != nullptr, log.contains("check failed"));
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        EXPECT_EQ(mark('U'), unit->getTilePosition());
        EXPECT_TRUE(unit->hooks.empty());
        // Empties the chain, so that the sleep of this row is not still running when the next
        // behaviour is appended.
        unit->getBehaviorChain()->cancelAllBehaviors();
        frame();
    }
    SetOutputMask(0);
}

// A room of floor with the player in its middle and monsters of the shipped data all around him.
class CrowdTest : public movement_fixture::MovementFixture
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        // Must come first, as it starts the world and sets the _floor and _player used below.
        MovementFixture::SetUp();
        draw({
            "###########",
            "#.........#",
            "#.........#",
            "#.........#",
            "#.........#",
            "#....P....#",
            "#.........#",
            "#.........#",
            "#.........#",
            "#.........#",
            "###########",
        });
        // The drawing gives only tiles. The template and the corner tiles of the room are set by
        // hand, with (1,1) to (9,9) being the floor inside the walls.
        _floor->setTemplate(EntityMgr::singleton()->getTemplate<MapTemplate>(1001));
        ASSERT_NE(_floor->getTemplate(), nullptr);
        _floor->setMinTile(TileCoord(1, 1));
        _floor->setMaxTile(TileCoord(9, 9));
        placePlayer(mark('P'));
    }
    // A monster on every tile of the room's outer ring.
    std::vector<Monster*> ringOfMonsters()
    {
        // The ring has 9 x 9 - 7 x 7 = 32 tiles. A monster that could not be added is left out of
        // the list, so the caller has to check the size.
        std::vector<Monster*> monsters;
        for (int row = 1; row <= 9; ++row)
            for (int col = 1; col <= 9; ++col)
                if (row == 1 || row == 9 || col == 1 || col == 9)
                    if (Monster* monster = _floor->addRandomMonster(1001, 1, 1, TileCoord(col, row)))
                        monsters.push_back(monster);
        return monsters;
    }
    int onPlayersTile() const
    {
        int count = 0;
        _floor->forEachMonster([&](Monster* monster) {
            count += monster->getTilePosition() == _player->getTilePosition() ? 1 : 0;
            return true;
        });
        return count;
    }
    // Counts the behaviour in hand and all that are linked behind it. An idle chain still counts
    // as 1, since idling is a behaviour too.
    static int chainLength(Actor* actor)
    {
        int length = 0;
        for (Behavior* b = actor->getBehaviorChain()->getCurrentBehavior(); b; b = b->getNextBehavior())
            ++length;
        return length;
    }
};

TEST_F(CrowdTest, MonstersOrderedAtThePlayerStopBesideHimAndAFloorSavedMidFightKeepsThemAll)
{
    const std::vector<Monster*> monsters = ringOfMonsters();
    ASSERT_EQ(monsters.size(), 32u);
    for (Monster* monster : monsters)
        monster->attack(_player);
    // Twenty seconds at 60 frames a second, for a walk of at most four tiles each way to the
    // middle.
    for (int i = 0; i < 1200; ++i)
        frame(kFrame);
    EXPECT_EQ(onPlayersTile(), 0) << "a walk toward the player ends beside him";

    // The floor is packed in the middle of the fight and read back into the same floor object.
    // From here on the monsters are taken from the floor and no longer from the list made above.
    engine::Dictionary* record = testing_support::reread(_floor->pack());
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(_floor->unpack(record));
    EXPECT_EQ(_floor->getMonsterCount(), 32);
    EXPECT_EQ(onPlayersTile(), 0);
    // Every monster back on a floor tile of its own, which names it.
    std::set<int> tiles;
    _floor->forEachMonster([&](Monster* monster) {
        const TileCoord tile = monster->getTilePosition();
        EXPECT_EQ(_floor->getTile(tile.col, tile.row).kind, MAP_TILE_FLOOR) << tileText(tile);
        EXPECT_EQ(_floor->getTile(tile.col, tile.row).occupant, monster->getIndexKey()) << tileText(tile);
        // Row times grid size plus column gives each tile its own number. The insert fails on a
        // number already in the set, so two monsters on one tile are caught.
        EXPECT_TRUE(tiles.insert(tile.row * MAP_GRID_SIZE + tile.col).second) << tileText(tile);
        return true;
    });
}

TEST_F(CrowdTest, OrdersWhileAMonstersMeleeHoldsThePlayerDoNotPileUp)
{
    // The holder stands right beside the player at (5,5), and the other three columns away, so
    // each order for the other means a walk before the fight.
    Monster* holder = _floor->addRandomMonster(1001, 1, 1, TileCoord(6, 5));
    Monster* other = _floor->addRandomMonster(1001, 1, 1, TileCoord(2, 5));
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(other, nullptr);
    // The monster's melee, queued as its attack queues it once beside the player.
    auto* melee = new AttackBehavior(holder, _player);
    holder->getBehaviorChain()->append(melee);
    melee->release();
    int longest = 0;
    for (int i = 0; i < 1200; ++i) {
        // The order is repeated in every frame. If earlier orders were kept, the chain would grow
        // with each of the 1200 rounds; the greatest length seen must stay within 4.
        _player->attack(other);
        frame(kFrame);
        longest = std::max(longest, chainLength(_player));
    }
    // The behaviour in hand and the order given last: a walk, its fight and the stand after it.
    EXPECT_LE(longest, 4);
}

class RushBehaviorTest : public movement_fixture::MovementFixture
{
protected:
    // Clears the chain first, so the rush is next in line, and queues a stand behind it to bring
    // the player to rest. Both are appended before any frame runs.
    void rush(Direction direction)
    {
        BehaviorChain* chain = _player->getBehaviorChain();
        chain->cancelAllBehaviors();
        auto* dash = new RushBehavior(_player, direction);
        chain->append(dash);
        dash->release();
        auto* stand = new StandBehavior(_player);
        chain->append(stand);
        stand->release();
    }
};

TEST_F(RushBehaviorTest, ARushRunsUntilSomethingStopsIt)
{
    // The lower-case 'e' marks the tile where the rush should end, as the capital is taken by the
    // exit. A target of 0 means that no order is expected.
    struct Case {
        const char* name;
        std::string row; // the player 'P' rushes toward larger columns
        char end;
        UnitOrder::Kind order;
        char target; // the order's tile
    };
    const Case cases[] = {
        { "wall ahead: passed over", "#P#", 'P', UnitOrder::NONE, 0 },
        { "runs to the wall", "#P...e#", 'e', UnitOrder::NONE, 0 },
        { "passable object: runs over it", "#P.o.e#", 'e', UnitOrder::NONE, 0 },
        { "monster: attacked", "#P.eM.#", 'e', UnitOrder::ATTACK, 'M' },
        { "chest: picked up without moving", "#PeC..#", 'e', UnitOrder::PICKUP, 'C' },
        { "portal: only stops it", "#PeR..#", 'e', UnitOrder::NONE, 0 },
        { "exit: stops before it", "#P.eE#", 'e', UnitOrder::NONE, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wall(c.row.size(), '#');
        draw({ wall, c.row, wall });
        placePlayer(mark('P'));
        // Puts the player off his point, at y 130 in place of 100, and facing UP, so that the snap
        // onto the row and the turn to the right both show after one frame.
        _player->setMapPosition(_player->getMapPosition() + engine::Vec2(20, 30), false);
        _player->setDirection(Direction::UP);
        unsigned targetIK = 0;
        if (c.target == 'M')
            targetIK = placeMonster(mark('M'))->getIndexKey();
        if (c.row.find('o') != std::string::npos)
            placeObject(mark('o'), 32);
        if (c.target == 'C')
            targetIK = placeObject(mark('C'), 1)->getIndexKey();
        if (c.row.find('R') != std::string::npos)
            placeObject(mark('R'), 20);
        // The player stays from row to row and so does his last pending order. The rows that
        // expect no order compare with this key and not with 0.
        const unsigned ordersBefore = _player->getPendingOrder().targetIK;

        rush(Direction::RIGHT);
        frame();
        EXPECT_EQ(Direction::RIGHT, _player->getDirection()) << "turned at once";
        EXPECT_EQ(_player->getMapPosition().y, 100.0f) << "snapped onto its row";
        if (c.order == UnitOrder::ATTACK) {
            // The attack becomes a melee exchange, which then waits for the screens' animations.
            for (int n = 0; n < 100 && !_player->isInFighting(); ++n)
                frame();
            EXPECT_EQ(mark(c.end), _player->getTilePosition());
            ASSERT_NE(nullptr, _player->getEnemy());
            EXPECT_EQ(targetIK, _player->getEnemy()->getIndexKey());
            clearFloor();
            frame();
            EXPECT_FALSE(_player->isInFighting()) << "clearing the floor ends the exchange";
            // The exchange would keep the chain busy, so this row checks the enemy and not the
            // pending order, and leaves before the wait for idle below.
            continue;
        }
        ASSERT_GT(runUntilIdle(_player), 0);
        EXPECT_EQ(mark(c.end), _player->getTilePosition());
        EXPECT_EQ(GameMap::calPositionWithTile(mark(c.end)), _player->getMapPosition());
        if (c.order != UnitOrder::NONE) {
            EXPECT_EQ(c.order, _player->getPendingOrder().kind);
            EXPECT_EQ(targetIK, _player->getPendingOrder().targetIK);
            EXPECT_EQ(mark(c.target), _player->getPendingOrder().tile);
            EXPECT_FALSE(_player->getPendingOrder().telekinesis);
        } else {
            EXPECT_EQ(ordersBefore, _player->getPendingOrder().targetIK);
            EXPECT_EQ(UnitState::STAND, _player->getState());
        }
        clearFloor();
    }
}

TEST_F(RushBehaviorTest, ARushIntoAWallStillTurnsAndSnapsThePlayer)
{
    draw({ "###", "#P#", "###" });
    placePlayer(mark('P'));
    // Off the point on both axes. Even with no step to take, the rush posts one move, from (160,
    // 130) to (150, 100), and turns the player before the stand takes over.
    _player->setMapPosition(engine::Vec2(160, 130), false);
    rush(Direction::UP);
    frame();
    const std::string ik = std::to_string(_player->getIndexKey());
    EXPECT_EQ(take("C_UNIT_MOVE"), (Strings { "C_UNIT_MOVE ik=" + ik + " col=1 row=1 x=150.000000 y=100.000000" }));
    EXPECT_EQ(Direction::UP, _player->getDirection());
    EXPECT_TRUE(isIdle(_player));
}

} // namespace
