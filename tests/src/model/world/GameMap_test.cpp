/*
 * Checks a dungeon floor's tile grid, tile styles, searches, prices and saved state through a
 * subclass that draws the grid from text and fills the entity lists by hand. A monster or object
 * placed by the helpers lives in three places at once: the EntityMgr registry, the floor's own
 * list, and the tile whose occupant holds its index key. Searches by tile read that key and look
 * it up in the registry, so a helper must keep all three in step. The fixture gives each test a
 * new floor and afterwards takes down the floor before the registry it reports to. A second
 * fixture loads game data and a player for the searches and prices that depend on one.
 */
#include "src/model/world/GameMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/player/GameAsset.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/player/MyPlayer.h"
#include "support/tempfolder.h"

namespace
{

// Used in failure traces; the column comes first, as in TileCoord, although some floor methods
// take the row first.
std::string describe(TileCoord tile)
{
    return "(" + std::to_string(tile.col) + ", " + std::to_string(tile.row) + ")";
}

// A floor whose grid is drawn from pictures and whose lists the test fills directly.
class TestFloor : public GameMap
{
public:
    // lines[0] is the highest row; `origin` is the tile of the picture's lower-left character.
    // ' ' nothing, '#' wall, '.' floor, '^' floor with a trap.
    void paint(TileCoord origin, const std::vector<std::string>& lines)
    {
        // Rows grow upwards while the picture is read downwards, so the index is mirrored. With
        // four lines and origin row 10, lines[0] lands on row 13 and lines[3] on row 10.
        const int height = int(lines.size());
        for (int i = 0; i < height; ++i) {
            const int row = origin.row + height - 1 - i;
            for (int j = 0; j < int(lines[i].size()); ++j) {
                MapTile tile;
                const char c = lines[i][j];
                // A character outside the legend becomes an empty tile. The whole tile is
                // replaced, occupant included, so a picture has to be painted before anything is
                // placed on it.
                tile.kind = c == '#' ? MAP_TILE_WALL : (c == '.' || c == '^') ? MAP_TILE_FLOOR : MAP_TILE_NONE;
                tile.style = c == '^' ? MAP_TILE_TRAP_BIT : 0;
                setTile(origin.col + j, row, tile);
            }
        }
    }

    // Changes only the occupant key: the tile is read back first so that its kind and style
    // survive. Key 0 marks a free tile, which is what a null entity writes. A position outside the
    // grid is dropped by setTile, leaving the entity on no tile.
    void occupy(TileCoord at, Entity* entity)
    {
        MapTile tile = getTile(at.col, at.row);
        tile.occupant = entity ? entity->getIndexKey() : 0;
        setTile(at.col, at.row, tile);
    }

    // Registers the monster, lists it and writes its key into the tile. The kind of the tile is
    // untouched, so a monster may stand on an unpainted tile and still be found. The monster's own
    // tile position is not set here. The returned pointer is borrowed; the caller does not release
    // it.
    Monster* putMonster(TileCoord at)
    {
        Monster* monster = EntityMgr::singleton()->createEntity<Monster>(0);
        EntityMgr::singleton()->addEntity(monster);
        _monsters.pushBack(monster);
        occupy(at, monster);
        return monster;
    }

    // Works like putMonster, but also gives the object its own tile position. The type and the
    // broken flag decide together whether the tile can be walked, and the name serves
    // findMapObjectWithName; several objects may share a name.
    MapObject* putObject(TileCoord at, MapObjType type, bool broken = false, const std::string& name = "")
    {
        MapObject* object = EntityMgr::singleton()->createEntity<MapObject>(0);
        object->setObjectType(type);
        object->setBroken(broken);
        object->setKeyName(name);
        object->setTilePosition(at);
        EntityMgr::singleton()->addEntity(object);
        _map_objects.pushBack(object);
        occupy(at, object);
        return object;
    }

    // A trigger takes no tile, so it can be reached only through the floor's list, by name.
    MapTrigger* putTrigger(const std::string& name)
    {
        MapTrigger* trigger = EntityMgr::singleton()->createEntity<MapTrigger>(0);
        trigger->setKeyName(name);
        EntityMgr::singleton()->addEntity(trigger);
        _triggers.pushBack(trigger);
        return trigger;
    }

    using GameMap::findRoundMonstersWithTile;
    using GameMap::findRoundMonsterWithTile;
};

class GameMapTest : public ::testing::Test
{
protected:
    // The new floor starts with one reference, which the fixture owns and TearDown gives back.
    void SetUp() override { floor = new TestFloor(); }

    void TearDown() override
    {
        // The floor goes first because its destruction removes its entities from EntityMgr. A test
        // or the derived fixture may already have released it through this same pointer, so the
        // call has to cope with running twice.
        engine::safeRelease(floor);
        // Drops a draw function set by a test. The one in MakeDirectionDrawsAmongTheAllowedOnes
        // refers to that test's local table, which no longer exists by the next test.
        engine::setRandomSource({});
        engine::AutoreleasePool::getInstance()->clear();
        GameController::destroySingleton();
        EntityMgr::destroySingleton();
    }

    // Builds a template from text columns, the form a data line has, so odd levels pass through
    // the real parsing. The floor number is fixed at 7, and nextMaps is a list separated by
    // semicolons. The result belongs to the autorelease pool, so callers must not release it.
    MapTemplate* templateWithLevel(int level, const std::string& nextMaps = "")
    {
        auto* data = engine::Dictionary::create();
        data->setString("ID", "1001");
        data->setString("Level", std::to_string(level));
        data->setString("Floor", "7");
        data->setString("NextMap", nextMaps);
        auto* temp = new MapTemplate();
        temp->autorelease();
        EXPECT_TRUE(temp->initWithDataLine(data));
        return temp;
    }

    TestFloor* floor = nullptr;
};

// A tile is 100 units wide and high. Its position is the middle of its lower edge and its centre
// lies 50 higher: tile (3, 7) gives x = 3 * 100 + 50 = 350, y = 700 and a centre at y = 750. Tiles
// beyond the grid are converted by the same rule, without clipping.
TEST_F(GameMapTest, CoordinateConversions)
{
    struct Case {
        TileCoord tile;
        engine::Vec2 position;
        engine::Vec2 centre;
    };
    const Case cases[] = {
        { { 3, 7 }, { 350, 700 }, { 350, 750 } },
        { { 0, 0 }, { 50, 0 }, { 50, 50 } },
        { { 99, 99 }, { 9950, 9900 }, { 9950, 9950 } },
        { { -2, 120 }, { -150, 12000 }, { -150, 12050 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.tile));
        EXPECT_EQ(GameMap::calPositionWithTile(c.tile), c.position);
        EXPECT_EQ(GameMap::calPositionWithTile(c.tile.col, c.tile.row), c.position);
        EXPECT_EQ(GameMap::calCenterWithTile(c.tile), c.centre);
        EXPECT_EQ(GameMap::calCenterWithTile(c.tile.col, c.tile.row), c.centre);
        // The way back truncates towards zero, so negative columns do not return to themselves:
        // column -2 has its centre at x = -150, which reads as column -1.
        if (c.tile.col >= 0) {
            EXPECT_EQ(GameMap::calTileWithPosition(c.centre), c.tile);
        }
    }

    struct Back {
        engine::Vec2 position;
        TileCoord tile;
    };
    // Shows the truncation directly: -50 becomes 0, -150 becomes -1 and -250 becomes -2. Values
    // too large for an int stop at its limits. The lowest int is written as a subtraction because
    // its digits alone do not fit an int literal.
    const Back backs[] = {
        { { 350, 700 }, { 3, 7 } },
        { { 399.9f, 799.9f }, { 3, 7 } },
        { { -50, 20 }, { 0, 0 } },
        { { -150, -250 }, { -1, -2 } },
        { { 1e12f, -1e12f }, { 2147483647, -2147483647 - 1 } },
    };
    for (const Back& b : backs) {
        SCOPED_TRACE(std::to_string(b.position.x) + ", " + std::to_string(b.position.y));
        EXPECT_EQ(GameMap::calTileWithPosition(b.position), b.tile);
    }
}

// Outside the grid of 100 by 100, reads give a zero tile and writes do nothing, so callers may
// probe neighbours without checking the range first.
TEST_F(GameMapTest, TilesOutsideTheGridAreZeroAndIgnored)
{
    // Covers one step past each side, plus the largest int, which would overflow in index
    // arithmetic done ahead of the range check.
    const TileCoord outside[] = { { 100, 5 }, { 5, -1 }, { -1, 0 }, { 0, 100 }, { 2147483647, 0 } };
    for (TileCoord at : outside) {
        SCOPED_TRACE(describe(at));
        // Both writes come before the read, so a write that slipped through to a tile returned by
        // getTile would show in the values below.
        floor->setTile(at.col, at.row, MapTile { MAP_TILE_FLOOR, 1, 9 });
        floor->setWallWithTile(at);
        const MapTile tile = floor->getTile(at.col, at.row);
        EXPECT_EQ(tile.kind, 0);
        EXPECT_EQ(tile.style, 0);
        EXPECT_EQ(tile.occupant, 0u);
        EXPECT_FALSE(floor->canPass(at.col, at.row));
        EXPECT_FALSE(floor->isFloor(at.row, at.col));
        EXPECT_EQ(floor->checkPassable(at), -1);
        EXPECT_EQ(floor->calSeekCostWithTile(at.col, at.row), -1);
    }
    // x = -50 truncates to column 0, so this reads tile (0, 0), which is still empty because the
    // writes above were ignored.
    EXPECT_EQ(floor->getTileWithPosition(engine::Vec2(-50, 20)).kind, 0);

    floor->setTile(99, 0, MapTile { MAP_TILE_FLOOR, MAP_TILE_TRAP_BIT, 42 });
    // Turning a tile into a wall replaces its kind alone; the trap bit and the occupant key 42
    // stay. Position (9999, 99) is still within tile (99, 0).
    floor->setWallWithTile(TileCoord(99, 0));
    const MapTile walled = floor->getTileWithPosition(engine::Vec2(9999, 99));
    EXPECT_EQ(walled.kind, MAP_TILE_WALL);
    EXPECT_EQ(walled.style, MAP_TILE_TRAP_BIT);
    EXPECT_EQ(walled.occupant, 42u);
}

TEST_F(GameMapTest, PassabilityAndSeekCosts)
{
    // Columns 10 to 18 and rows 10 to 13. The traps fall on (13, 12) and (17, 12), and the
    // walkable part is columns 11 to 17 of rows 11 and 12.
    floor->paint({ 10, 10 },
        {
            "#########",
            "#..^...^#",
            "#.......#",
            "#########",
        });
    floor->putObject({ 11, 11 }, 21);
    floor->putObject({ 12, 11 }, 21, true);
    floor->putObject({ 13, 11 }, 4);
    floor->putObject({ 14, 11 }, 1, true);
    floor->putMonster({ 15, 11 });
    floor->putObject({ 17, 12 }, 32);
    floor->putObject({ 10, 10 }, 32);
    // An entity that is neither a monster nor a map object. It needs its key before it is
    // registered, since lookups go by key; after release the registry's reference keeps it alive
    // for occupy.
    auto* plain = new Entity();
    plain->setIndexKey(newIncID());
    EntityMgr::singleton()->addEntity(plain);
    plain->release();
    floor->occupy({ 16, 11 }, plain);
    // A key that no registered entity has. getTile returns a copy, so the change takes effect only
    // through setTile.
    MapTile unknown = floor->getTile(12, 12);
    unknown.occupant = 999999;
    floor->setTile(12, 12, unknown);

    // The four answers differ on purpose. canPass looks at the kind of tile alone, isFloor also
    // refuses a whole blocking object, and checkPassable gives -1 for no floor, 0 for free and 1
    // for occupied. The seek cost is 10 for a plain step, 110 with a trap (10 + 100) and -1 where
    // a path may not go.
    struct Case {
        const char* what;
        TileCoord tile;
        bool canPass;
        bool isFloor;
        int passable;
        int cost;
    };
    const Case cases[] = {
        { "free floor", { 16, 12 }, true, true, 0, 10 },
        { "trap", { 13, 12 }, true, true, 0, 110 },
        { "wall", { 10, 11 }, false, false, -1, -1 },
        { "nothing", { 30, 30 }, false, false, -1, -1 },
        { "whole blocking object", { 11, 11 }, true, false, 1, -1 },
        { "broken blocking object", { 12, 11 }, true, true, 1, 10 },
        { "whole barrel", { 13, 11 }, true, true, 1, -1 },
        { "opened chest", { 14, 11 }, true, true, 1, -1 },
        { "monster", { 15, 11 }, true, true, 1, -1 },
        { "other entity", { 16, 11 }, true, true, 1, -1 },
        { "unknown key", { 12, 12 }, true, true, 1, -1 },
        { "open object on a trap", { 17, 12 }, true, true, 1, 110 },
        // The cost of a tile that holds an object does not look at the kind.
        { "open object on a wall", { 10, 10 }, false, false, -1, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MapTile tile = floor->getTile(c.tile.col, c.tile.row);
        EXPECT_EQ(floor->canPass(c.tile.col, c.tile.row), c.canPass);
        EXPECT_EQ(floor->isFloor(c.tile.row, c.tile.col), c.isFloor);
        // The starting value shows whether the occupant is written: checkPassable fills it only
        // when it answers 1 and otherwise leaves the caller's variable alone.
        unsigned occupant = 12345;
        EXPECT_EQ(floor->checkPassable(c.tile, &occupant), c.passable);
        EXPECT_EQ(occupant, c.passable == 1 ? tile.occupant : 12345u);
        // The occupant pointer is optional; leaving it out must not change the answer.
        EXPECT_EQ(floor->checkPassable(c.tile), c.passable);
        EXPECT_EQ(floor->calSeekCostWithTile(c.tile.col, c.tile.row), c.cost);
    }
}

// canPass takes column then row, isFloor row then column. With floor at column 3, row 7 and a wall
// at the mirrored tile, mixing up the order in either method reverses its answer.
TEST_F(GameMapTest, IsFloorTakesTheRowFirst)
{
    floor->setTile(3, 7, MapTile { MAP_TILE_FLOOR, 0, 0 });
    floor->setTile(7, 3, MapTile { MAP_TILE_WALL, 0, 0 });
    EXPECT_TRUE(floor->canPass(3, 7));
    EXPECT_TRUE(floor->isFloor(7, 3));
    EXPECT_FALSE(floor->canPass(7, 3));
    EXPECT_FALSE(floor->isFloor(3, 7));
}

// The style of a floor tile follows from three neighbours: left, up and upper left. A wall above
// alone gives 26, one at the left alone 29, and both together 32. Nothing is not the same as
// floor: in these cases an empty tile above gives 0, and a wall above with nothing at the left
// gives 1.
TEST_F(GameMapTest, FloorStyles)
{
    struct Case {
        std::vector<std::string> picture; // "UL U" over "L X"
        int style;
    };
    const Case cases[] = {
        { { ".#", ".." }, 26 },
        { { "##", ".." }, 27 },
        { { "#.", ".." }, 28 },
        { { "..", "#." }, 29 },
        { { "#.", "#." }, 30 },
        { { "##", "#." }, 31 },
        { { ".#", "#." }, 32 },
        { { "..", ".." }, 1 },
        { { " #", " ." }, 1 },
        { { "# ", "#." }, 0 },
        { { "  ", "  " }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture[0] + "/" + c.picture[1]);
        // A new grid for each picture, so no tile of the previous case can remain around the one
        // being asked.
        TestFloor grid;
        grid.paint({ 20, 30 }, c.picture);
        // The row comes first: the lower-right character of a picture painted at (20, 30) is
        // column 21, row 30.
        EXPECT_EQ(grid.getFloorStyle(30, 21), c.style);
    }
}

// Walls above, below, left and right choose the style, and a side that holds nothing counts
// differently from one that holds floor: walls up, right and down give 11 beside floor at the left
// but 24 beside nothing. Diagonals matter only when all four sides are walls: a full block gives
// 0, a block lacking just its lower-left corner gives 9, and with two opposite corners missing it
// is 10.
TEST_F(GameMapTest, WallStyles)
{
    struct Case {
        std::vector<std::string> picture; // the tile asked is the centre
        int style;
    };
    const Case cases[] = {
        { { "...", ".#.", "..." }, 17 },
        { { ".#.", "###", ".#." }, 10 },
        { { "##.", "###", ".##" }, 10 },
        { { "#.#", "###", "#.#" }, 2 },
        { { ".#.", "###", "..." }, 15 },
        { { "...", "###", ".#." }, 16 },
        { { ".#.", ".##", ".#." }, 11 },
        { { ".#.", " ##", ".#." }, 24 },
        { { ".#.", "##.", ".#." }, 14 },
        { { ".#.", "## ", ".#." }, 25 },
        { { "...", ".##", ".#." }, 5 },
        { { "...", " ##", " #." }, 18 },
        { { ".#.", "##.", "..." }, 7 },
        { { ".#.", "## ", "..." }, 21 },
        { { ".#.", ".##", "..." }, 8 },
        { { " #.", " ##", "..." }, 22 },
        { { "...", "##.", ".#." }, 9 },
        { { "...", "## ", ".#." }, 23 },
        { { "...", "##.", "..." }, 3 },
        { { "...", ".##", "..." }, 4 },
        { { "...", "###", "..." }, 2 },
        { { ".#.", ".#.", ".#." }, 6 },
        { { ".#.", " #.", ".#." }, 20 },
        { { ".#.", ".# ", ".#." }, 19 },
        { { "...", ".#.", ".#." }, 12 },
        { { ".#.", ".#.", "..." }, 13 },
        { { "###", "###", "###" }, 0 },
        { { "###", "###", ".##" }, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture[0] + "/" + c.picture[1] + "/" + c.picture[2]);
        TestFloor grid;
        grid.paint({ 40, 60 }, c.picture);
        // The picture's lower-left character is (40, 60), so its centre is column 41, row 61,
        // passed here row first.
        EXPECT_EQ(grid.getWallStyle(61, 41), c.style);
    }
}

// Neighbours beyond the grid count as nothing, so the results agree with pictures in the two
// tables above that have blanks there.
TEST_F(GameMapTest, StylesAtTheGridEdgeReadNothingOutside)
{
    floor->paint({ 0, 0 },
        {
            "#.",
            "##",
        });
    // Tile (0, 0) has walls above and at the right and the grid's edge at the left, which is the
    // case that gives 22.
    EXPECT_EQ(floor->getWallStyle(0, 0), 22);
    // The tile asked is a wall here; the floor style is still worked out from its neighbours
    // alone.
    EXPECT_EQ(floor->getFloorStyle(0, 0), 1);
    floor->paint({ 98, 98 },
        {
            "..",
            ".#",
        });
    // Tile (99, 99) has a wall below and floor at the left, hence 12. Tile (99, 98), asked next as
    // row 98, column 99, has no wall beside it and gives 17.
    EXPECT_EQ(floor->getWallStyle(99, 99), 12);
    EXPECT_EQ(floor->getWallStyle(98, 99), 17);
    EXPECT_EQ(floor->getFloorStyle(99, 99), 0);
}

// The search tries the given tile, then squares of growing size around it up to 10 tiles away, and
// takes the first free floor tile that is not the exit. The answer (0, 0) means nothing was found.
TEST_F(GameMapTest, FindSpaceWithTile)
{
    floor->paint({ 20, 20 },
        {
            "#######",
            "#.....#",
            "#.....#",
            "#.....#",
            "#######",
        });
    // Of the inner columns 21 to 25 and rows 21 to 23, three tiles are ruled out: the exit, the
    // monster's, and the object's, which counts as occupied even though its type can be walked
    // over.
    floor->setPassTile({ 21, 21 });
    floor->putMonster({ 23, 22 });
    floor->putObject({ 22, 21 }, 32);

    struct Case {
        const char* what;
        TileCoord from;
        TileCoord found;
    };
    // From the wall (20, 20) the first square holds only the exit as floor. The second one reaches
    // row 21, where (21, 21) is the exit and (22, 21) is occupied, and then row 22, where (21, 22)
    // is free.
    const Case cases[] = {
        { "free floor", { 24, 23 }, { 24, 23 } },
        { "occupied: lowest row, then lowest column of the square", { 23, 22 }, { 23, 21 } },
        { "the exit is never offered", { 22, 21 }, { 23, 21 } },
        { "from a wall", { 20, 20 }, { 21, 22 } },
        { "from beyond the room", { 15, 22 }, { 21, 22 } },
        { "nothing within 10", { 50, 70 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(floor->findSpaceWithTile(c.from), c.found);
    }
}

// The start may lie outside as long as the grid is within reach: (-5, -5) is 6 tiles from (1, 0),
// and (105, 102) is 6 from (99, 99). From the extreme int values the search must end without
// overflow and report (0, 0), which is a wall here and so cannot be a real find.
TEST_F(GameMapTest, FindSpaceSkipsTilesBeyondTheGrid)
{
    floor->paint({ 0, 0 }, { "#." });
    EXPECT_EQ(floor->findSpaceWithTile({ -5, -5 }), TileCoord(1, 0));
    floor->setTile(99, 99, MapTile { MAP_TILE_FLOOR, 0, 0 });
    EXPECT_EQ(floor->findSpaceWithTile({ 105, 102 }), TileCoord(99, 99));
    EXPECT_EQ(floor->findSpaceWithTile({ 2147483647, -2147483647 - 1 }), TileCoord(0, 0));
}

// Roads are the free floor tiles between the minimum and maximum tile, both included, listed row
// by row from the lowest. Traps count as road; the tile under the object at (32, 30) does not.
TEST_F(GameMapTest, RoadsInsideTheBounds)
{
    floor->paint({ 30, 30 },
        {
            "^..#",
            ".#..",
        });
    // Lies outside the bounds set below and turns up only once they are widened.
    floor->setTile(40, 40, MapTile { MAP_TILE_FLOOR, 0, 0 });
    floor->putObject({ 32, 30 }, 32);
    floor->setMinTile({ 30, 30 });
    floor->setMaxTile({ 33, 31 });

    const std::vector<TileCoord> all { { 30, 30 }, { 33, 30 }, { 30, 31 }, { 31, 31 }, { 32, 31 } };
    EXPECT_EQ(floor->getRoads(), all);
    const std::vector<TileCoord> left { { 30, 30 }, { 30, 31 }, { 31, 31 } };
    // The optional predicate narrows the list and keeps its order.
    EXPECT_EQ(floor->getRoads([](const TileCoord& t) { return t.col < 32; }), left);

    // Bounds wider than the grid are cut down to it, and the one extra road is (40, 40). A minimum
    // beyond the maximum, the state clearDungeon leaves behind, gives no roads.
    floor->setMinTile({ -10, -10 });
    floor->setMaxTile({ 500, 500 });
    EXPECT_EQ(floor->getRoads().size(), all.size() + 1);
    floor->setMinTile({ 100, 100 });
    floor->setMaxTile({ 0, 0 });
    EXPECT_TRUE(floor->getRoads().empty());
}

// The single search looks at the four direct neighbours. The plural one covers a rectangle of 3
// columns and 4 rows to each side, listed from the lowest row up: the monster at (53, 46) is 3 and
// 4 away and counts, while (54, 50) is 4 columns away and (50, 45) is 5 rows away.
TEST_F(GameMapTest, MonstersAroundATile)
{
    const TileCoord centre(50, 50);
    Monster* up = floor->putMonster({ 50, 51 });
    Monster* left = floor->putMonster({ 49, 50 });
    Monster* right = floor->putMonster({ 51, 50 });
    Monster* corner = floor->putMonster({ 53, 46 });
    Monster* beyond = floor->putMonster({ 54, 50 });
    Monster* below = floor->putMonster({ 50, 45 });
    // Something that is not a monster on the tile below, which the search has to pass over.
    floor->putObject({ 50, 49 }, 1);

    EXPECT_EQ(floor->findRoundMonsterWithTile(centre), right);
    // The tile still holds the key of this monster, but the registry no longer knows it, so the
    // search moves on to the left neighbour.
    EntityMgr::singleton()->removeEntity(right);
    EXPECT_EQ(floor->findRoundMonsterWithTile(centre), left);
    // The nearest monster, at (54, 50), touches this tile only diagonally, and diagonals do not
    // count.
    EXPECT_EQ(floor->findRoundMonsterWithTile({ 53, 51 }), nullptr);

    std::vector<Monster*> found = floor->findRoundMonstersWithTile(centre);
    const std::vector<Monster*> expected { corner, left, up };
    EXPECT_EQ(found, expected);
    // Each monster in the list carries a reference for the caller, who must release it.
    // findRoundMonsterWithTile is used without any release.
    for (Monster* monster : found) {
        EXPECT_EQ(monster->getReferenceCount(), 4u); // registry, floor, autorelease pool, caller
        monster->release();
    }
    (void)beyond;
    (void)below;

    Monster* edge = floor->putMonster({ 0, 0 });
    EXPECT_EQ(floor->findRoundMonsterWithTile({ 0, 1 }), edge);
    // The tile asked is not its own neighbour, and the neighbours outside the grid are skipped.
    EXPECT_EQ(floor->findRoundMonsterWithTile({ 0, 0 }), nullptr);
    EXPECT_EQ(floor->findRoundMonsterWithTile({ 1, 0 }), edge);
    // From outside the grid, (0, 0) is exactly 3 columns and 4 rows away, the outermost corner
    // still covered.
    found = floor->findRoundMonstersWithTile({ -3, -4 });
    ASSERT_EQ(found.size(), 1u);
    found[0]->release();
}

// The controller is not initialised here and has no player. Both monsters stand next to tile (0,
// 0), so a search that fell back to a zero position would find them.
TEST_F(GameMapTest, WithoutAPlayerNoMonsterIsAround)
{
    floor->putMonster({ 1, 0 });
    floor->putMonster({ 0, 1 });
    ASSERT_EQ(GameController::singleton()->getMyPlayer(), nullptr);
    EXPECT_EQ(floor->findRoundMonster(), nullptr);
    EXPECT_TRUE(floor->findRoundMonsters().empty());
}

// A walk returns false when the callback stopped it and true when it reached the end. Lookups by
// name return the first match in the order of adding, compare case, and treat a percent sign as
// plain text.
TEST_F(GameMapTest, ForEachStopsAtTheFirstFalse)
{
    Monster* a = floor->putMonster({ 1, 1 });
    Monster* b = floor->putMonster({ 2, 1 });
    floor->putMonster({ 3, 1 });
    EXPECT_EQ(floor->getMonsterCount(), 3);

    std::vector<Monster*> seen;
    EXPECT_FALSE(floor->forEachMonster([&](Monster* m) {
        seen.push_back(m);
        return m != b;
    }));
    EXPECT_EQ(seen, (std::vector<Monster*> { a, b }));
    EXPECT_TRUE(floor->forEachMonster([](Monster*) { return true; }));

    MapObject* first = floor->putObject({ 1, 2 }, 1, false, "chest");
    MapObject* second = floor->putObject({ 2, 2 }, 4, false, "chest");
    floor->putObject({ 3, 2 }, 5, false, "barrel %s");
    int visits = 0;
    // The condition holds on each call, so this walk merely counts its visits.
    EXPECT_TRUE(floor->forEachMapObject([&](MapObject*) { return ++visits > 0; }));
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(floor->findMapObjectWithName("chest"), first);
    EXPECT_NE(floor->findMapObjectWithName("chest"), second);
    EXPECT_EQ(floor->findMapObjectWithName("barrel %s")->getObjectType(), 5);
    EXPECT_EQ(floor->findMapObjectWithName("Chest"), nullptr);

    MapTrigger* hall = floor->putTrigger("hall");
    floor->putTrigger("hall");
    EXPECT_EQ(floor->findTriggerWithName("hall"), hall);
    EXPECT_EQ(floor->findTriggerWithName(""), nullptr);

    // With nothing to visit the callback is not called, so the walk returns true although the
    // callback would answer false.
    TestFloor empty;
    EXPECT_TRUE(empty.forEachMonster([](Monster*) { return false; }));
    EXPECT_EQ(empty.findMapObjectWithName(""), nullptr);
}

// The first call empties the list being walked. The walk still visits both monsters it started
// with, so it cannot run on the live list, and the second call clears a floor that is already
// empty.
TEST_F(GameMapTest, ForEachSurvivesTheCallbackChangingTheFloor)
{
    floor->putMonster({ 1, 1 });
    floor->putMonster({ 2, 1 });
    int visits = 0;
    floor->forEachMonster([&](Monster*) {
        ++visits;
        floor->clearDungeon();
        return true;
    });
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(floor->getMonsterCount(), 0);
}

// Level bands set the prices, each rounded up. A box costs 100 per started 10 levels, so level 41
// gives 5 * 100 = 500. The altars count started 40s plus one, times 200 or 300: level 41 gives (2
// + 1) * 200 = 600 and (2 + 1) * 300 = 900. Levels below 1 pay the price of level 1.
TEST_F(GameMapTest, PricesByLevel)
{
    struct Case {
        int level;
        int readLevel; // the table's level is kept within 0 to 99999
        int box;
        int redAltar;
        int buffAltar;
    };
    const Case cases[] = {
        { -20, 0, 100, 400, 600 },
        { 0, 0, 100, 400, 600 },
        { 1, 1, 100, 400, 600 },
        { 10, 10, 100, 400, 600 },
        { 11, 11, 200, 400, 600 },
        { 40, 40, 400, 400, 600 },
        { 41, 41, 500, 600, 900 },
        { 80, 80, 800, 600, 900 },
        { 81, 81, 900, 800, 1200 },
        { 95, 95, 1000, 800, 1200 },
        { 2147483647, 99999, 1000000, 500200, 750300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        floor->setTemplate(templateWithLevel(c.level));
        EXPECT_EQ(floor->getMapLevel(), c.readLevel);
        EXPECT_EQ(floor->getBoxDiamond(), c.box);
        EXPECT_EQ(floor->getRedAltarDiamond(), c.redAltar);
        EXPECT_EQ(floor->getBlueAltarDiamond(), c.redAltar);
        EXPECT_EQ(floor->getBuffAltarDiamond(), c.buffAltar);
    }
}

// Without a template the level and floor number are 1, the prices are those of level 1, and the
// neighbour IDs are just the ones set on the floor.
TEST_F(GameMapTest, ValuesWithoutATemplate)
{
    EXPECT_EQ(floor->getTemplate(), nullptr);
    EXPECT_EQ(floor->getMapLevel(), 1);
    EXPECT_EQ(floor->getMapFloor(), 1);
    EXPECT_EQ(floor->getBoxDiamond(), 100);
    EXPECT_EQ(floor->getRedAltarDiamond(), 400);
    EXPECT_EQ(floor->getBlueAltarDiamond(), 400);
    EXPECT_EQ(floor->getBuffAltarDiamond(), 600);
    EXPECT_EQ(floor->getPrevMapID(), 0u);
    EXPECT_EQ(floor->getNextMapID(), 0u);
    floor->setPrevID(7);
    floor->setNextID(8);
    EXPECT_EQ(floor->getPrevMapID(), 7u);
    EXPECT_EQ(floor->getNextMapID(), 8u);
}

// Level 95 lies in the tenth band, so 10 * 100 diamonds; with no player there are no keys to
// count.
TEST_F(GameMapTest, BoxCostWithoutAPlayerIsDiamonds)
{
    floor->setTemplate(templateWithLevel(95));
    EXPECT_EQ(floor->getBoxCost(), GameAsset(ASSET_DIAMOND, 0, 1000));
}

// A next ID set on the floor wins over the template; while it is 0, the first entry of the
// template's list is used.
TEST_F(GameMapTest, NeighbourFloorsFallBackToTheTemplate)
{
    MapTemplate* temp = templateWithLevel(5, "1002;1003");
    floor->setTemplate(temp);
    EXPECT_EQ(floor->getMapFloor(), 7);
    EXPECT_EQ(floor->getNextMapID(), 1002u);
    EXPECT_EQ(floor->getPrevMapID(), 0u);
    floor->setNextID(1003);
    EXPECT_EQ(floor->getNextMapID(), 1003u);

    floor->setTemplate(templateWithLevel(5, ""));
    // Needed because the 1003 set above would still take precedence over the new template.
    floor->setNextID(0);
    EXPECT_EQ(floor->getNextMapID(), 0u);
}

// The field spans the positions of both tiles plus 400 units on each side. Tile (10, 20) is at
// (1050, 2000), giving the corner (650, 1600); tile (30, 25) is at (3050, 2500), giving the size
// 2000 + 800 by 500 + 800.
TEST_F(GameMapTest, VisibleField)
{
    floor->updateValidField({ 10, 20 }, { 30, 25 });
    EXPECT_EQ(floor->getRealRield(), engine::Rect(650, 1600, 2800, 1300));
}

// The lists contain repeats, so the number of entries of each width matters as much as the widths.
// Levels below 2 share one list, and level 9 gets the list of level 5. The same floor is reset
// again and again, so each call must replace the old list, not extend it.
TEST_F(GameMapTest, RoadWidths)
{
    struct Case {
        int level;
        std::vector<int> widths;
    };
    const Case cases[] = {
        { -3, { 1 } },
        { 0, { 1 } },
        { 1, { 1 } },
        { 2, { 1, 1, 1, 1, 1, 2 } },
        { 3, { 1, 1, 1, 1, 1, 1, 1, 2, 3 } },
        { 4, { 1, 1, 1, 1, 1, 1, 1, 2, 2, 3 } },
        { 5, { 1, 1, 1, 1, 1, 1, 2, 2, 3, 3 } },
        { 9, { 1, 1, 1, 1, 1, 1, 2, 2, 3, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        floor->resetWidths(c.level);
        EXPECT_EQ(floor->getWidths(), c.widths);
    }
}

// Directions that would lead too near the edge are left out first, and the draw then picks from
// the rest. In the middle all four remain and a draw of 7 takes index 7 mod 4 = 3, direction 4. At
// row 5, column 5 only 1 and 4 are left, so a draw of 1 gives 4; column 89 is already too far for
// direction 1.
TEST_F(GameMapTest, MakeDirectionDrawsAmongTheAllowedOnes)
{
    struct Case {
        int row;
        int col;
        uint32_t draw;
        int direction;
    };
    const Case cases[] = {
        { 50, 50, 0, 1 },
        { 50, 50, 1, 2 },
        { 50, 50, 2, 3 },
        { 50, 50, 7, 4 },
        { 5, 5, 1, 4 },
        { 95, 95, 0, 2 },
        { 95, 95, 1, 3 },
        { 50, 89, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " col " + std::to_string(c.col));
        engine::setRandomSource([&c] { return c.draw; });
        EXPECT_EQ(floor->getMakeDire(c.row, c.col), c.direction);
    }
}

// A new floor has both bounds at (0, 0) and the road widths of level 2. That differs from a
// cleared floor, whose minimum is (100, 100).
TEST_F(GameMapTest, ANewFloorIsEmpty)
{
    EXPECT_EQ(floor->getWidths(), (std::vector<int> { 1, 1, 1, 1, 1, 2 }));
    EXPECT_EQ(floor->getMinTile(), TileCoord(0, 0));
    EXPECT_EQ(floor->getMaxTile(), TileCoord(0, 0));
    EXPECT_EQ(floor->getPopupCount(), 0);
    EXPECT_EQ(floor->getUpRate(), 0.0f);
    EXPECT_FALSE(floor->isOpened());
    EXPECT_FALSE(floor->isPassed());
    EXPECT_EQ(floor->getBossID(), 0u);
    EXPECT_EQ(floor->getTile(50, 50).kind, 0);
    EXPECT_EQ(floor->getMonsterCount(), 0);
    floor->setPassTile({ 4, 5 });
    EXPECT_TRUE(floor->isExitTile({ 4, 5 }));
    EXPECT_FALSE(floor->isExitTile({ 5, 4 }));
}

TEST_F(GameMapTest, ClearingTakesTheEntitiesOutOfTheRegistry)
{
    floor->paint({ 10, 10 }, { "..." });
    Monster* monster = floor->putMonster({ 10, 10 });
    MapObject* object = floor->putObject({ 11, 10 }, 1);
    MapTrigger* trigger = floor->putTrigger("t");
    // The keys are taken while the entities are certainly alive; afterwards they are used only to
    // ask the registry.
    const unsigned keys[] = { monster->getIndexKey(), object->getIndexKey(), trigger->getIndexKey() };
    floor->setPassTile({ 12, 10 });
    floor->setBornTile({ 10, 10 });
    floor->setPopupCount(3);
    floor->setOpened(true);
    floor->setPassed(true);
    floor->setNextID(5);
    floor->setPrevID(6);
    floor->setBossID(7);
    floor->setBossPosition({ 1, 2 });
    floor->setUpRate(1.5f);

    floor->clearDungeon();
    for (unsigned key : keys)
        EXPECT_EQ(EntityMgr::singleton()->findEntity(key), nullptr);
    EXPECT_EQ(floor->getMonsterCount(), 0);
    EXPECT_EQ(floor->findTriggerWithName("t"), nullptr);
    EXPECT_EQ(floor->getTile(11, 10).kind, 0);
    EXPECT_EQ(floor->getTile(11, 10).occupant, 0u);
    EXPECT_EQ(floor->getPassTile(), TileCoord(0, 0));
    EXPECT_EQ(floor->getBornTile(), TileCoord(0, 0));
    // The bounds are left inverted, minimum above maximum, so getRoads finds nothing until new
    // ones are set.
    EXPECT_EQ(floor->getMinTile(), TileCoord(100, 100));
    EXPECT_EQ(floor->getMaxTile(), TileCoord(0, 0));
    EXPECT_EQ(floor->getPopupCount(), 0);
    EXPECT_FALSE(floor->isOpened());
    EXPECT_FALSE(floor->isPassed());
    EXPECT_EQ(floor->getNextID(), 0u);
    EXPECT_EQ(floor->getPrevID(), 0u);
    EXPECT_EQ(floor->getBossID(), 0u);
    EXPECT_EQ(floor->getBossPosition(), TileCoord(0, 0));
    // The run's strength modifiers are kept.
    EXPECT_EQ(floor->getUpRate(), 1.5f);
}

// The keys are read before the release, since the floor's lists are gone afterwards. TearDown then
// meets the pointer a second time.
TEST_F(GameMapTest, DestroyingTheFloorUnregistersItsEntities)
{
    const unsigned key = floor->putMonster({ 3, 3 })->getIndexKey();
    const unsigned objectKey = floor->putObject({ 4, 3 }, 2)->getIndexKey();
    engine::safeRelease(floor);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(key), nullptr);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(objectKey), nullptr);
}

// The searches and prices that ask the controller's player, with the shipped data loaded.
class GameMapPlayerTest : public GameMapTest
{
protected:
    // The search path must be in place before the controller's init, which needs the data files to
    // set up the player. If the assertion fails, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        GameMapTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
        GameController::singleton()->init();
        player = GameController::singleton()->getMyPlayer();
        ASSERT_NE(player, nullptr);
    }

    // The order matters: the floor leaves while the registry exists, then the pool and message
    // receivers let go of the player, and only then do the controller and the scripts go.
    void TearDown() override
    {
        engine::safeRelease(floor);
        // The player's message receivers keep it (and its bag) alive: let them and the new items go
        // while the item templates still exist.
        engine::AutoreleasePool::getInstance()->clear();
        MsgCenter::destroySingleton();
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        // Repeated so that an instance created again while the controller and scripts shut down
        // does not last into the next test.
        MsgCenter::destroySingleton();
        MsgMap::destroySingleton();
        Veil::destroySingleton();
        engine::Director::destroyInstance();
        // Comes last because it destroys the entity registry. It repeats the release of the floor
        // and the destruction of the controller, both already done above.
        GameMapTest::TearDown();
    }

    testing_support::TempFolder folder;
    // Borrowed from the controller and not released here; it must not be used once the controller
    // is destroyed.
    MyPlayer* player = nullptr;
};

// The same searches, centred on the player's tile. The lower neighbour is preferred to the left
// one, and the full list again covers 3 columns and 4 rows to each side: (47, 54) is in, (46, 50)
// is 4 columns away and out.
TEST_F(GameMapPlayerTest, MonstersAroundThePlayer)
{
    player->setTilePosition({ 50, 50 }, false);
    Monster* down = floor->putMonster({ 50, 49 });
    Monster* left = floor->putMonster({ 49, 50 });
    Monster* far = floor->putMonster({ 47, 54 });
    floor->putMonster({ 46, 50 });

    EXPECT_EQ(floor->findRoundMonster(), down);
    std::vector<Monster*> found = floor->findRoundMonsters();
    EXPECT_EQ(found, (std::vector<Monster*> { down, left, far }));
    for (Monster* monster : found)
        monster->release();

    player->setTilePosition({ 60, 60 }, false);
    EXPECT_EQ(floor->findRoundMonster(), nullptr);
    EXPECT_TRUE(floor->findRoundMonsters().empty());
}

// A box takes one key, item 610000, for each 100 diamonds of its price: level 25 costs 300
// diamonds or 3 keys. It is all or nothing, so with 2 keys the price is still entirely in
// diamonds.
TEST_F(GameMapPlayerTest, BoxCostTakesKeysWhenThePlayerHasEnough)
{
    floor->setTemplate(templateWithLevel(25));
    EXPECT_EQ(floor->getBoxCost(), GameAsset(ASSET_DIAMOND, 0, 300));
    player->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_ITEM, 610000, 2), false);
    EXPECT_EQ(floor->getBoxCost(), GameAsset(ASSET_DIAMOND, 0, 300));
    player->addAsset(ASSET_OP_SCRIPT, GameAsset(ASSET_ITEM, 610000, 1), false);
    EXPECT_EQ(floor->getBoxCost(), GameAsset(ASSET_ITEM, 610000, 3));
}

} // namespace
