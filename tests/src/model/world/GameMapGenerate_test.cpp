/*
 * Builds dungeon floors through resetWithID and checks what comes out: tiles, entry, exit,
 * monsters, map objects and triggers. Most tests add a map template, sometimes with a config
 * script, reset the shared floor to that map's ID and then read it back. The helpers either check
 * general rules, such as a walkable path from entry to exit, or flatten the floor into one text
 * that can be compared between builds. Random floors get repeatable results by installing a seeded
 * random source before the build. Tests that build several floors in a row clear the autorelease
 * pool between builds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "engine/log.h"
#include "src/model/world/FloorFixture.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "support/digest.h"

namespace
{

using floor_fixture::describe;

// Counts steps along rows and columns, so 1 means two tiles share an edge, while a diagonal
// neighbour is already 2 away.
int distance(TileCoord a, TileCoord b)
{
    return std::abs(a.col - b.col) + std::abs(a.row - b.row);
}

// Adds the generation checks to the floor world. The helpers read the floor as it stands, so a
// test has to build or paint one before calling them.
class GameMapGenerateTest : public floor_fixture::FloorWorld
{
protected:
    // Whether a walk over floor tiles leads from one tile to the other.
    bool connected(TileCoord from, TileCoord to) const
    {
        // One flag per tile, stored row after row: with a grid of 100, column 50 in row 51 has
        // index 51 * 100 + 50 = 5150.
        std::vector<bool> seen(MAP_GRID_SIZE * MAP_GRID_SIZE, false);
        std::queue<TileCoord> open;
        open.push(from);
        // A tile is marked when it joins the queue, not when it leaves it, so none is queued twice
        // and the search must end. The start tile itself is not tested with canPass; the caller
        // checks that separately.
        seen[size_t(from.row * MAP_GRID_SIZE + from.col)] = true;
        while (!open.empty()) {
            const TileCoord at = open.front();
            open.pop();
            if (at == to)
                return true;
            // Diagonal steps are left out, so two floor tiles that touch at a corner alone do not
            // count as connected.
            const TileCoord next[4] = { TileCoord(at.col + 1, at.row), TileCoord(at.col - 1, at.row),
                TileCoord(at.col, at.row + 1), TileCoord(at.col, at.row - 1) };
            for (const TileCoord& n : next) {
                // canPass has to come first: neighbours at the border may lie off the grid, and
                // the index into seen stays in range because such tiles are refused before it is
                // read.
                if (!floor->canPass(n.col, n.row) || seen[size_t(n.row * MAP_GRID_SIZE + n.col)])
                    continue;
                seen[size_t(n.row * MAP_GRID_SIZE + n.col)] = true;
                open.push(n);
            }
        }
        return false;
    }

    // Meant for floors with room for a walk and a player standing at the entry. The caller passes
    // the number of triggers the floor should hold, which goes straight to the bookkeeping check.
    void expectFloorInvariants(int triggers = 0)
    {
        // The corners start at opposite extremes, so the first floor tile found replaces both.
        TileCoord lo(MAP_GRID_SIZE, MAP_GRID_SIZE);
        TileCoord hi(0, 0);
        for (int row = 0; row < MAP_GRID_SIZE; ++row) {
            for (int col = 0; col < MAP_GRID_SIZE; ++col) {
                const int kind = floor->getTile(col, row).kind;
                if (kind == MAP_TILE_NONE)
                    continue;
                SCOPED_TRACE("tile " + describe(TileCoord(col, row)));
                // Walls may reach one tile further out than floor: with floor held to 9 to 90, the
                // ring of walls around it still fits in 8 to 91.
                EXPECT_TRUE(col >= 8 && col <= 91 && row >= 8 && row <= 91);
                if (kind == MAP_TILE_FLOOR) {
                    EXPECT_TRUE(col >= 9 && col <= 90 && row >= 9 && row <= 90);
                    // Columns and rows are narrowed separately, so the corners span the box around
                    // the floor tiles and need not be floor tiles themselves. Walls do not count
                    // towards it.
                    lo = TileCoord(std::min(lo.col, col), std::min(lo.row, row));
                    hi = TileCoord(std::max(hi.col, col), std::max(hi.row, row));
                }
            }
        }
        EXPECT_EQ(floor->getMinTile(), lo);
        EXPECT_EQ(floor->getMaxTile(), hi);

        const TileCoord born = floor->getBornTile();
        const TileCoord pass = floor->getPassTile();
        SCOPED_TRACE("born " + describe(born) + ", pass " + describe(pass));
        EXPECT_TRUE(floor->canPass(born.col, born.row));
        EXPECT_TRUE(floor->canPass(pass.col, pass.row));
        // Measured in steps, not along the actual path. A floor paved with a single tile cannot
        // meet this, which is why the test for floors without room does its own checks.
        EXPECT_GE(distance(born, pass), 4);
        EXPECT_TRUE(connected(born, pass));
        // The player stands on the entry at this point, yet the tile must read as free: the player
        // is not entered as an occupant.
        EXPECT_EQ(floor->getTile(born.col, born.row).occupant, 0u);
        EXPECT_EQ(floor->getTile(pass.col, pass.row).occupant, 0u);
        EXPECT_EQ(player->getTilePosition(), born);
        EXPECT_EQ(player->getMapPosition(), GameMap::calPositionWithTile(born));
        expectConsistentBookkeeping(triggers);
    }

    // Kinds, entry, exit and every entity's tile and kind, as one text.
    std::string fingerprint() const
    {
        // Each tile gives one character, so the tile part has a fixed length and a difference
        // always falls at the same offset for the same tile.
        std::string text;
        for (int row = 0; row < MAP_GRID_SIZE; ++row)
            for (int col = 0; col < MAP_GRID_SIZE; ++col)
                text += char('0' + floor->getTile(col, row).kind);
        text += describe(floor->getBornTile()) + describe(floor->getPassTile());
        // Monsters are written in the order the floor visits them, so the same monsters in another
        // order give a different text. Returning true carries the visit on; returning false ends
        // it.
        floor->forEachMonster([&](Monster* m) {
            text += "m" + std::to_string(m->getTemplate()->getID()) + "r" + std::to_string(m->getRank())
                + describe(m->getTilePosition());
            return true;
        });
        floor->forEachMapObject([&](MapObject* o) {
            text += "o" + std::to_string(o->getObjectType()) + describe(o->getTilePosition());
            return true;
        });
        return text;
    }

    // Everything a build decides, as one text: every tile's kind and occupant, entry, exit, the
    // next floor, each monster's kind, rank, level, strength, facing and tile, each object's type,
    // state and tile, and the draw that follows the build.
    std::string record() const
    {
        std::string text = fingerprint();
        // Records whether a tile is taken, not the occupant's value, so a different numbering of
        // entities alone would not alter this part.
        for (int row = 0; row < MAP_GRID_SIZE; ++row)
            for (int col = 0; col < MAP_GRID_SIZE; ++col)
                text += floor->getTile(col, row).occupant != 0 ? '1' : '0';
        text += "n" + std::to_string(floor->getNextMapID());
        floor->forEachMonster([&](Monster* m) {
            // The commas keep neighbouring numbers apart; without them level 1 with 12 points
            // would read the same as level 11 with 2.
            text += "m" + std::to_string(m->getLevel()) + "," + std::to_string(m->getMaxHP()) + ","
                + std::to_string(m->getRate()) + "," + std::to_string(int(m->getDirection()));
            return true;
        });
        floor->forEachMapObject([&](MapObject* o) {
            text += "o" + std::to_string(o->getParam()) + (o->isBroken() ? "b" : "");
            return true;
        });
        // This draw moves the random sequence on by one, so a second call on the same floor gives
        // another text, and a following build starts from a later point. Call it exactly once per
        // build.
        return text + "d" + std::to_string(engine::arc4random());
    }

    // Types with no object on the floor get no key at all; a caller that looks one up with the
    // index operator reads 0.
    std::map<int, int> objectTypeCounts() const
    {
        std::map<int, int> counts;
        floor->forEachMapObject([&](MapObject* o) {
            ++counts[o->getObjectType()];
            return true;
        });
        return counts;
    }

    // The table row leaves out the length of the walk and the number of objects; those come from
    // the config script, which the test sets before resetWithID. Level stays at 1 whatever the
    // floor number is.
    MapTemplate* addRandomFloor(unsigned id, int floorNo, const std::string& monsters = "")
    {
        return addMapTemplate({ { "ID", std::to_string(id) }, { "Floor", std::to_string(floorNo) }, { "Level", "1" },
            { "Generate", "0" }, { "Width", "2" }, { "MonsterID", monsters } });
    }
};

TEST_F(GameMapGenerateTest, RoadTilesKeepTheirMargin)
{
    // Row comes before column here, matching setRoad, while TileCoord and getTile take the column
    // first.
    struct Case {
        int row, col, margin;
        bool paved;
    };
    // A tile is paved when row and column both lie between the margin and 99 minus the margin.
    // Margin 10 thus accepts column 89 and refuses 90, and margin 9 accepts 90. A negative margin
    // does not open the outside of the grid: row -1 is refused even with margin -5.
    const Case cases[] = {
        { 5, 50, 10, false },
        { 50, 89, 10, true },
        { 50, 90, 10, false },
        { 9, 90, 9, true },
        { 50, 50, -5, true },
        { -1, 50, -5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + ", col " + std::to_string(c.col));
        // Without this, tiles and corners from the case before would still be there and the corner
        // checks would see two roads.
        floor->clearDungeon();
        EXPECT_EQ(floor->setRoad(c.row, c.col, c.margin), c.paved);
        if (!c.paved) {
            // The far corner still has its cleared value, so the refused call did not widen the
            // floor.
            EXPECT_EQ(floor->getMaxTile(), TileCoord(0, 0));
            continue;
        }
        EXPECT_EQ(floor->getTile(c.col, c.row).kind, MAP_TILE_FLOOR);
        // Paving one tile also raises walls on its eight neighbours, diagonals included.
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (dr || dc) {
                    EXPECT_EQ(floor->getTile(c.col + dc, c.row + dr).kind, MAP_TILE_WALL);
                }
            }
        }
        // The walls just raised must not widen the box, so both corners are the paved tile itself.
        EXPECT_EQ(floor->getMinTile(), TileCoord(c.col, c.row));
        EXPECT_EQ(floor->getMaxTile(), TileCoord(c.col, c.row));
    }
}

TEST_F(GameMapGenerateTest, NoWalkLeavesTheCentreAndItsWalls)
{
    std::vector<TileCoord> floors;
    std::vector<TileCoord> walls;
    // Zero steps still pave the centre. The wall list holds just the four tiles that share an edge
    // with it, ordered by row and then by column; the comparison depends on that order.
    floor->paveRoads(0, floors, walls);
    EXPECT_EQ(floors, (std::vector<TileCoord> { TileCoord(50, 50) }));
    EXPECT_EQ(
        walls, (std::vector<TileCoord> { TileCoord(50, 49), TileCoord(49, 50), TileCoord(51, 50), TileCoord(50, 51) }));
    floor->pushRoundFloors(floors, TileCoord(50, 51));
    EXPECT_EQ(floors.back(), TileCoord(50, 50));
}

TEST_F(GameMapGenerateTest, ShippedFloorsKeepTheirInvariantsForEverySeed)
{
    // Together with the three maps in ShippedFixedFloorsKeepTheirInvariants, these are the maps of
    // the digest test. The others are kept apart because they come from fixed layouts and may
    // carry triggers.
    const unsigned maps[] = { 1001, 1002, 1003, 1004, 1006, 1007, 1008, 1009, 1011, 10001 };
    for (unsigned id : maps) {
        for (uint64_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE("map " + std::to_string(id) + ", seed " + std::to_string(seed));
            // Seeding before each build, not once per test, lets a failure be repeated from the
            // map and seed in the trace alone.
            engine::setRandomSource(engine::makeSeededRandom(seed));
            floor->resetWithID(id);
            // Must stop the test, because the template is dereferenced below and an unknown ID
            // leaves it null.
            ASSERT_NE(floor->getTemplate(), nullptr);
            EXPECT_GT(floor->getMonsterCount(), 0);
            expectFloorInvariants();
            EXPECT_EQ(floor->getNextMapID(), floor->getTemplate()->getNextMapIDWithIndex(0));
            // Drops what the pool still holds from this build, so it does not pile up over the 50
            // builds of this test.
            engine::AutoreleasePool::getInstance()->clear();
        }
    }
}

TEST_F(GameMapGenerateTest, TheSameSeedBuildsTheSameFloor)
{
    engine::setRandomSource(engine::makeSeededRandom(42));
    floor->resetWithID(1009);
    const std::string first = fingerprint();
    engine::setRandomSource(engine::makeSeededRandom(43));
    floor->resetWithID(1009);
    // Shows that the fingerprint reacts to the seed; otherwise the match below would prove
    // nothing. This build in between also means the last one follows a different floor, so
    // leftovers from it would show up.
    EXPECT_NE(fingerprint(), first);
    engine::setRandomSource(engine::makeSeededRandom(42));
    floor->resetWithID(1009);
    EXPECT_EQ(fingerprint(), first);
}

// The shipped floors built one after another from one seed, each compared with the record of its
// build (a 64-bit FNV-1a digest of record()).
TEST_F(GameMapGenerateTest, ShippedFloorsMatchTheirRecordBySeed)
{
    // The order matters as much as the IDs: each build goes on with the random sequence where the
    // one before left it. Adding or moving a map in the middle changes the digests of the random
    // floors after it.
    const unsigned maps[] = { 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 10001 };
    struct Case {
        uint64_t seed;
        std::vector<uint64_t> digests; // one per map, in the order above
    };
    const Case cases[] = {
        { 1,
            { 0xc4da502c23e2b2fbull, 0x0b8006645737e136ull, 0xdc8964c63b2e1d0dull, 0x3e673c82d25695f6ull,
                0xc2f44efdd844ec06ull, 0x7f3056d2d2359771ull, 0xede31b935e7e04aeull, 0xc8ce3353786485bbull,
                0x7ac0d9addb78760full, 0xc7e1d10b30e4e5c1ull, 0x583e38a0d6b4bc12ull, 0xb3a41b81a6116dbdull,
                0x060686b7e22f7d5dull } },
        { 2024,
            { 0x8c6fdda13a5ad016ull, 0x42ae29e36db7f721ull, 0x5b241895cd872a66ull, 0x5e50c60f68945671ull,
                0x1315726c66019b46ull, 0xec398bf45076dc9bull, 0xa2b040ec2fca4b06ull, 0x9fa3e7674c4bd719ull,
                0x1311e8fe00de5422ull, 0x99f9d975e5a0a9f2ull, 0x15297b407c064f00ull, 0x793fd5ffabc50aabull,
                0x65678186b6f966bbull } },
    };
    for (const Case& c : cases) {
        // Set once per case, outside the map loop, so the digests cover the whole chain of builds
        // and not each floor alone.
        engine::setRandomSource(engine::makeSeededRandom(c.seed));
        for (std::size_t i = 0; i < std::size(maps); ++i) {
            SCOPED_TRACE("seed " + std::to_string(c.seed) + ", map " + std::to_string(maps[i]));
            floor->resetWithID(maps[i]);
            // Using at() turns a digest list shorter than the map list into an exception instead
            // of a read past its end.
            EXPECT_EQ(testing_support::digestOf(record()), c.digests.at(i));
            engine::AutoreleasePool::getInstance()->clear();
        }
    }
}

TEST_F(GameMapGenerateTest, AFloorWithoutRoomEndsWithNothingAdrift)
{
    struct Case {
        const char* name;
        unsigned id;
        const char* config;
    };
    // With no walk, the only floor tile is the centre: the entry cannot keep its distance, and no
    // monster finds a tile (on map 1 not even the one kept beside the entry).
    const Case cases[] = {
        { "objects fill the niches", 7001, "{deep = 0, wood_box = 3, monster = 4, blue_monster = 2}" },
        { "map 1, walls all round the entry", 1, "{deep = 0, monster = 3}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addRandomFloor(c.id, 7, "1001;1002");
        setMapConfig(c.config);
        floor->resetWithID(c.id);
        EXPECT_EQ(floor->getBornTile(), TileCoord(50, 50));
        // The exit ends up on a tile next to the centre, closer than the four steps asked of other
        // floors, so expectFloorInvariants cannot be used here.
        EXPECT_EQ(distance(floor->getBornTile(), floor->getPassTile()), 1);
        EXPECT_EQ(floor->getMonsterCount(), 0);
        expectConsistentBookkeeping();
        engine::AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(GameMapGenerateTest, OnMapOneTheFirstMonsterWaitsBesideTheEntry)
{
    // The ID is what matters: map 1 gets the special placement, while its floor number is an
    // ordinary 3.
    addRandomFloor(1, 3, "1001");
    setMapConfig("{deep = 120, monster = 3}");
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::setRandomSource(engine::makeSeededRandom(seed));
        floor->resetWithID(1);
        // Must stop the test on a mismatch, since with no monsters the pointer below would stay
        // null and be dereferenced.
        ASSERT_EQ(floor->getMonsterCount(), 3);
        Monster* first = nullptr;
        floor->forEachMonster([&](Monster* m) {
            first = m;
            // Ends the visit at once, so the pointer keeps the first monster visited and not the
            // last.
            return false;
        });
        EXPECT_EQ(distance(first->getTilePosition(), floor->getBornTile()), 1);
        expectConsistentBookkeeping();
    }
}

TEST_F(GameMapGenerateTest, ObjectsFollowTheFloorNumber)
{
    struct Case {
        const char* name;
        unsigned id;
        int floorNo;
        const char* config;
        std::map<int, int> expected; // object type to count; types not named are not checked
    };
    // Shared by four of the cases, so differences in their counts come from the floor number or
    // the map ID. On floor 20, for example, one gold box plus one diamond box turned gold give two
    // of type 2 and none of type 3.
    const char* boxes = "{deep = 260, diamond_box = 1, gold_box = 1, wood_box = 2, crock = 1, barrel = 1}";
    // The endless case has floor number 5 like the first one, so its ID, 10005, makes the
    // difference: one gold box, crock and barrel are asked for, and two of each are expected.
    const Case cases[] = {
        { "floor 5: only wooden boxes", 7005, 5, boxes, { { 1, 2 }, { 2, 0 }, { 3, 0 } } },
        { "floor 20: diamond boxes turn gold", 7020, 20, boxes, { { 1, 2 }, { 2, 2 }, { 3, 0 }, { 27, 1 } } },
        { "floor 31: one wood box turns gold", 7031, 31, "{deep = 260, wood_box = 2}", { { 1, 1 }, { 2, 1 } } },
        { "floor 40: a type 27 and a type 16", 7040, 40, boxes, { { 3, 1 }, { 2, 1 }, { 16, 1 }, { 27, 1 } } },
        { "endless: boss boxes and one more of three kinds", 10005, 5, boxes,
            { { 29, 1 }, { 3, 0 }, { 2, 2 }, { 4, 2 }, { 5, 2 } } },
    };
    for (const Case& c : cases) {
        addRandomFloor(c.id, c.floorNo);
        setMapConfig(c.config);
        for (uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            engine::setRandomSource(engine::makeSeededRandom(seed));
            floor->resetWithID(c.id);
            // A copy that can be changed is needed because looking up a missing type inserts it
            // with 0, which is how an expected count of 0 gets checked.
            std::map<int, int> counts = objectTypeCounts();
            for (const auto& want : c.expected)
                EXPECT_EQ(counts[want.first], want.second) << "type " << want.first;
            EXPECT_EQ(counts[37], 0); // no advertisement is ever ready
            expectConsistentBookkeeping();
        }
    }
}

// A script that answers more than a 100 by 100 floor can hold: the walk's length and the counts are
// clamped (and logged), so that the floor is built at once instead of paving for hours, placing
// altars that are skipped again and again, or retrying a monster that cannot be made.
TEST_F(GameMapGenerateTest, HugeScriptAnswersAreBoundedByTheGrid)
{
    struct Case {
        const char* name;
        const char* config;
        const char* monsters;
        const char* clamped;
    };
    // The first value is one above the int range, so it is cut twice: to 2147483647, as the
    // message shows, and then to 10000, the number of tiles on a 100 by 100 grid.
    const Case cases[] = {
        { "a walk beyond the int range", "{deep = 2147483648, monster = 3}", "1001",
            "GetMapConfig deep 2147483647 is outside 0 to 10000, clamped to 10000" },
        { "altars that are never placed", "{deep = 120, altar = 2147483647}", "1001",
            "GetMapConfig altar 2147483647 is outside 0 to 10000, clamped to 10000" },
        { "monsters that cannot be made", "{deep = 120, monster = 2147483647}", "424242",
            "GetMapConfig monster 2147483647 is outside 0 to 10000, clamped to 10000" },
        { "a negative walk", "{deep = -5}", "1001", "GetMapConfig deep -5 is outside 0 to 10000, clamped to 0" },
    };
    testing_support::OutputMaskGuard quiet(0xff000fffu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        engine::LogCapture log;
        addRandomFloor(7200, 5, c.monsters);
        setMapConfig(c.config);
        floor->resetWithID(7200);
        EXPECT_TRUE(log.contains(c.clamped));
        expectConsistentBookkeeping();
        engine::AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(GameMapGenerateTest, AnUnknownMapLeavesTheFloorAsItWas)
{
    // The pattern starts at (20, 20), which puts its single floor tile at (21, 21).
    paint(TileCoord(20, 20), { "###", "#.#", "###" });
    floor->resetWithID(424242);
    // The template is cleared although the tiles stay, so a null template is how a caller notices
    // that the build did not happen.
    EXPECT_EQ(floor->getTemplate(), nullptr);
    EXPECT_EQ(floor->getTile(21, 21).kind, MAP_TILE_FLOOR);
}

} // namespace

namespace
{

TEST_F(GameMapGenerateTest, AFixedFloorCopiesItsLayout)
{
    // A cross of road; the second object cell names a tile that is already taken.
    addMapTemplate({ { "ID", "7100" }, { "Generate", "1" }, { "Content", "2" }, { "Level", "5" },
        { "FixTile", "-3,0;-2,0;-1,0;0,0;1,0;2,0;3,0;0,1;0,-1/3,0/-3,0" }, { "FixObject", "1,0,1;4,0,1;21,1,0" },
        { "FixMonster", "1001,-1,0;1002,0,-1" } });
    // Table cells are offsets from the centre (50, 50). FixTile holds roads, then exit, then
    // entry, separated by slashes: 3,0 gives the exit (53, 50) and -3,0 the entry (47, 50).
    // Objects and monsters are written as type or ID, column, row.
    floor->resetWithID(7100);
    // The template has already turned its offsets into grid tiles, so they can be passed to
    // canPass directly.
    for (const TileCoord& road : floor->getTemplate()->getRoads())
        EXPECT_TRUE(floor->canPass(road.col, road.row)) << describe(road);
    EXPECT_EQ(floor->getBornTile(), TileCoord(47, 50));
    EXPECT_EQ(floor->getPassTile(), TileCoord(53, 50));
    std::vector<std::string> placed;
    floor->forEachMapObject([&](MapObject* o) {
        placed.push_back("o" + std::to_string(o->getObjectType()) + describe(o->getTilePosition()));
        return true;
    });
    floor->forEachMonster([&](Monster* m) {
        placed.push_back("m" + std::to_string(m->getTemplate()->getID()) + "r" + std::to_string(m->getRank())
            + describe(m->getTilePosition()));
        EXPECT_EQ(m->getDirection(), Direction::LEFT);
        return true;
    });
    // Type 4 is missing because type 1 took (50, 51) first. The order follows the table, and both
    // monsters get rank 3 although their cells name no rank.
    EXPECT_EQ(placed, (std::vector<std::string> { "o1(50, 51)", "o21(51, 50)", "m1001r3(49, 50)", "m1002r3(50, 49)" }));
    expectFloorInvariants();
}

TEST_F(GameMapGenerateTest, AFixedFloorFileBringsItsTriggers)
{
    // 5 by 3 tiles, centred at (48, 49): entry left, exit right, one trigger in the middle.
    _folder.write("data/m-900.json", R"({"width": 5, "height": 3, "layers": [
        {"type": "tilelayer", "data": [1,1,1,1,1, 1,1,1,1,1, 1,1,1,1,1]},
        {"type": "objectgroup", "objects": [
            {"type": "entry", "x": 0, "y": 200, "width": 100, "height": 100},
            {"type": "exit", "x": 400, "y": 200, "width": 100, "height": 100},
            {"type": "trig_0", "name": "gate", "x": 200, "y": 200, "width": 100, "height": 100,
             "properties": {"OnPlayerEnter": "gate_opened = 1"}}]}]})");
    addMapTemplate({ { "ID", "7200" }, { "Generate", "1" }, { "Level", "5" }, { "FixedMap", "900" } });
    // Object x values count 100 to a tile from column 48: the exit at 400 lands on column 52.
    // Entry and exit are then exactly four steps apart, the least that expectFloorInvariants
    // accepts.
    floor->resetWithID(7200);
    EXPECT_EQ(floor->getBornTile(), TileCoord(48, 50));
    EXPECT_EQ(floor->getPassTile(), TileCoord(52, 50));
    MapTrigger* gate = floor->findTriggerWithName("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->isRepeatable());
    EXPECT_EQ(gate->getMapPosition(), engine::Vec2(5000, 4900));
    EXPECT_EQ(gate->getScript("OnPlayerEnter"), "gate_opened = 1");
    // Has to run before the trigger is set off, while the floor still holds one.
    expectFloorInvariants(1);
    // Takes a map position and not a tile, hence the conversion. The trigger is not repeatable, so
    // entering it removes it from the floor; the gate pointer must not be used after this call.
    floor->updateTriggers(GameMap::calPositionWithTile(TileCoord(50, 49)));
    EXPECT_EQ(floor->findTriggerWithName("gate"), nullptr);
}

// A rank in a floor file's object name and a floor level in the table beyond their ranges reach the
// stat row lookup clamped: the monster stands at level 99999, rank 9.
TEST_F(GameMapGenerateTest, AFixedFloorsHugeRankAndLevelAreClamped)
{
    // Provides a stat row for exactly the clamped pair, so a monster made with these values can
    // find its stats.
    auto* statRow = engine::Dictionary::create();
    statRow->setString("Level", "99999");
    statRow->setString("Rank", "9");
    statRow->setString("Life", "10");
    auto* stats = new MonsterStatTemplate();
    ASSERT_TRUE(stats->initWithDataLine(statRow));
    EntityMgr::singleton()->addTemplate("MonsterStatTemplate", stats);
    // Comes after addTemplate, because the reference from new is what keeps the template alive
    // until the manager has it.
    stats->release();

    _folder.write("data/m-901.json", R"({"width": 3, "height": 1, "layers": [
        {"type": "tilelayer", "data": [1,1,1]},
        {"type": "objectgroup", "objects": [
            {"type": "entry", "x": 0, "y": 100, "width": 100, "height": 100},
            {"type": "mon_1001_2147483647", "x": 100, "y": 100, "width": 100, "height": 100},
            {"type": "exit", "x": 200, "y": 100, "width": 100, "height": 100}]}]})");
    // Opened before the table row is added, so the message is caught whether the level is clamped
    // on reading the row or on building the floor.
    engine::LogCapture log;
    addMapTemplate({ { "ID", "7300" }, { "Generate", "1" }, { "Level", "2147483647" }, { "FixedMap", "901" } });
    floor->resetWithID(7300);
    EXPECT_TRUE(log.contains("map 7300: Level 2147483647 is outside 0 to 99999"));
    EXPECT_TRUE(log.contains("monster 1001: rank 2147483647 is outside 0 to 9"));
    ASSERT_EQ(floor->getMonsterCount(), 1);
    floor->forEachMonster([](Monster* m) {
        EXPECT_EQ(m->getRank(), MONSTER_MAX_RANK);
        EXPECT_EQ(m->getLevel(), MONSTER_MAX_LEVEL);
        return true;
    });
    // Just the bookkeeping is checked: on a floor three tiles wide, entry and exit are two steps
    // apart, too close for expectFloorInvariants.
    expectConsistentBookkeeping();
}

TEST_F(GameMapGenerateTest, ShippedFixedFloorsKeepTheirInvariants)
{
    const unsigned maps[] = { 1005, 1010, 1012 };
    for (unsigned id : maps) {
        SCOPED_TRACE("map " + std::to_string(id));
        floor->resetWithID(id);
        ASSERT_NE(floor->getTemplate(), nullptr);
        // Boss floors are expected to start with no triggers, whatever their template lists; other
        // fixed floors must hold as many as the template names.
        const bool boss = floor->getTemplate()->getMapGenType() == MAP_GEN_BOSS;
        expectFloorInvariants(boss ? 0 : int(floor->getTemplate()->getFixTriggers().size()));
        engine::AutoreleasePool::getInstance()->clear();
    }
}

TEST_F(GameMapGenerateTest, ABossFloorKeepsItsBossOutOfPlay)
{
    // Five tiles in a row from the centre, with the exit at the far end and the entry on the
    // centre. The boss offset 2,0 becomes (52, 50).
    const char* layout = "0,0;1,0;2,0;3,0;4,0/4,0/0,0";
    addMapTemplate({ { "ID", "7110" }, { "Generate", "2" }, { "Content", "2" }, { "Level", "24" },
        { "FixTile", layout }, { "FixObject", "29,3,0" }, { "FixMonster", "4001,2,0;1001,1,0" } });
    addMapTemplate({ { "ID", "1016" }, { "Generate", "2" }, { "Content", "2" }, { "Level", "24" },
        { "FixTile", layout }, { "FixMonster", "4001,2,0;1001,1,0" } });
    struct Case {
        unsigned id;
        bool bossMade;
    };
    // Both maps list the same two monsters. The first makes the boss and leaves out 1001; map 1016
    // makes neither, yet must still report the boss ID and position.
    const Case cases[] = { { 7110, true }, { 1016, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.id));
        floor->resetWithID(c.id);
        EXPECT_EQ(floor->getBossID(), 4001u);
        EXPECT_EQ(floor->getBossPosition(), TileCoord(52, 50));
        ASSERT_EQ(floor->getMonsterCount(), c.bossMade ? 1 : 0);
        // Runs for map 7110 alone, as 1016 has no monster to visit. The boss stands on its tile,
        // but hidden.
        floor->forEachMonster([&](Monster* boss) {
            EXPECT_EQ(boss->getTilePosition(), TileCoord(52, 50));
            EXPECT_EQ(boss->getRank(), 4);
            EXPECT_EQ(boss->getState(), UnitState::HIDE);
            EXPECT_EQ(boss->getDirection(), Direction::LEFT);
            return true;
        });
        expectConsistentBookkeeping();
        engine::AutoreleasePool::getInstance()->clear();
    }
}

} // namespace
