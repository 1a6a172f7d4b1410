/*
 * Checks how a MapTemplate reads a fixed floor from a JSON file and how GameMap::canReach judges
 * paths. The first group of tests writes small floor files to a temporary folder, loads them
 * through a data row or directly, and compares roads, entry, exit and placements with expected
 * tiles. One test does the same for the shipped tables, rebuilding each fixed floor as a GameMap
 * and asking canReach for a way from entry to exit. The second group paints floors from text
 * pictures and calls canReach on them. Entities are found through the EntityMgr singleton, which
 * both fixtures destroy after each test so that nothing carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/TrapTemplate.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

std::string describe(TileCoord tile)
{
    return "(" + std::to_string(tile.col) + ", " + std::to_string(tile.row) + ")";
}

bool contains(const std::vector<TileCoord>& tiles, TileCoord tile)
{
    return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

// Errors of level 8 and above reach the log; everything else stays quiet.
constexpr uint32_t kErrorsOnly = 0xff0008ffu;

// Gives each test a temporary folder for floor files, a way to load a row that names one, and a
// picture of the loaded layout that can be compared as text.
class FixedFloorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The random source and the singletons outlive a test object, so they are reset here; the
        // templates made by readRow are autoreleased and go with the pool at the end.
        engine::setRandomSource({});
        EntityMgr::destroySingleton();
        NewLocalStringMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // A fixed floor row naming the floor file `fixedMap`, kept until the end of the test.
    static MapTemplate* readRow(const std::string& generate, const std::string& fixedMap)
    {
        // The row names the file by number: FixedMap "77" is looked up as data/m-77.json.
        auto* data = engine::Dictionary::create();
        data->setString("ID", "1005");
        data->setString("Generate", generate);
        data->setString("Width", "1");
        data->setString("FixedMap", fixedMap);
        auto* temp = new MapTemplate();
        temp->autorelease();
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(temp->initWithDataLine(data));
        return temp;
    }

    // The window of the grid from `lowerLeft`, `width` columns by `height` rows, highest row first:
    // ' ' nothing, '.' road, 'E' entry, 'X' exit, 'o' object, 'm' monster, 't' trap.
    static std::vector<std::string> draw(const MapTemplate& temp, TileCoord lowerLeft, int width, int height)
    {
        // Later marks overwrite earlier ones, so the roads go first and the entry and exit last; a
        // trap on a road shows as 't', not '.'.
        std::vector<std::string> lines(size_t(height), std::string(size_t(width), ' '));
        auto mark = [&](TileCoord tile, char c) {
            const int x = tile.col - lowerLeft.col;
            const int y = lowerLeft.row + height - 1 - tile.row;
            // Tiles outside the window are dropped, such as an entry still at (0, 0) because the
            // file names none.
            if (x >= 0 && x < width && y >= 0 && y < height)
                lines[size_t(y)][size_t(x)] = c;
        };
        for (const TileCoord& road : temp.getRoads())
            mark(road, '.');
        for (const MapEntityCell& cell : temp.getFixObjects())
            mark(cell.tile, 'o');
        for (const MapEntityCell& cell : temp.getFixMonsters())
            mark(cell.tile, 'm');
        for (const MapEntityCell& cell : temp.getFixTraps())
            mark(cell.tile, 't');
        mark(temp.getBornTile(), 'E');
        mark(temp.getPassTile(), 'X');
        return lines;
    }

    testing_support::TempFolder _folder;
};

// 7 by 4 tiles, so the file's lower-left tile lands on (47, 48). Besides the placements the group
// holds an untyped object, an unknown kind and a number, and the layers an image layer: all skipped.
const char* const kFloorFile = R"json({
  "width": 7, "height": 4, "tilewidth": 100, "tileheight": 100,
  "layers": [
    {"type": "tilelayer", "name": "roads", "width": 7, "height": 4, "data": [
      1, 1, 1, 0, 0, 0, 0,
      1, 1, 1, 1, 1, 1, 1,
      0, 0, 0, 1, 0, 0, 1,
      0, 0, 0, 1, 1, 1, 5]},
    {"type": "imagelayer", "name": "sky"},
    "stray",
    {"type": "objectgroup", "name": "things", "objects": [
      {"type": "entry", "x": 0, "y": 200, "width": 100, "height": 100},
      {"type": "exit", "x": 600, "y": 400, "width": 100, "height": 100},
      {"type": "obj_21_0_7", "name": "door", "x": 300, "y": 300, "width": 100, "height": 100,
       "properties": {"OnOpened": "print('%s %n')"}},
      {"type": "obj_1", "name": "crate", "x": 430, "y": 390, "width": 60, "height": 40,
       "properties": [{"name": "OnOpened", "type": "string", "value": "TriggerStory('crate')"},
                      {"name": "untyped", "value": "dropped"}]},
      {"type": "mon_2001", "x": 100, "y": 100, "width": 100, "height": 100},
      {"type": "mon_2001_4", "name": "guard", "x": 500, "y": 200, "width": 100, "height": 100},
      {"type": "trap_3", "x": 300, "y": 400, "width": 100, "height": 100},
      {"type": "trig_1", "name": "hall", "x": 100, "y": 0, "width": 200, "height": 150,
       "properties": {"OnPlayerEnter": "TriggerStory('hall')"}},
      {"type": "", "name": "untyped", "x": 0, "y": 100},
      {"type": "lamp_3", "x": 0, "y": 100},
      42
    ]}
  ]
})json";

TEST_F(FixedFloorTest, AFloorFileGivesTheRoadsAndPlacements)
{
    // The file name carries the same number as the row's FixedMap below; the two must change
    // together.
    _folder.write("data/m-77.json", kFloorFile);
    MapTemplate* temp = readRow("1", "77");

    // The window is one tile wider than the 7 by 4 floor on every side, so a road or placement
    // shifted by one would show in the blank border.
    const std::vector<std::string> expected = {
        "         ", // row 52
        " .m.     ", // row 51: the file's top row
        " E....m. ",
        "    o  . ",
        "    to.X ", // row 48: the file's bottom row
        "         ",
    };
    EXPECT_EQ(draw(*temp, TileCoord(46, 47), 9, 6), expected);
    // The picture hides roads under placements, so they are counted too: 3 + 7 + 2 + 4 nonzero
    // cells from top to bottom. The last cell holds 5, so any nonzero number makes a road, not
    // just 1.
    EXPECT_EQ(temp->getRoads().size(), 16u);

    struct Placement {
        const char* name;
        const MapEntityCell* cell;
        TileCoord tile;
        int value1, value2, value3;
        std::string script;
    };
    // The table below takes pointers to elements by index, so the sizes must be right before it is
    // built; a failed ASSERT ends the test here.
    ASSERT_EQ(temp->getFixObjects().size(), 2u);
    ASSERT_EQ(temp->getFixMonsters().size(), 2u);
    ASSERT_EQ(temp->getFixTraps().size(), 1u);
    ASSERT_EQ(temp->getFixTriggers().size(), 1u);
    // A placement's y is its lower edge, measured down from the top of the 400 unit high map. The
    // door at x 300, y 300 gives column 300 / 100 + 47 = 50 and row (400 - 300) / 100 + 48 = 49.
    // The crate lies off the tile corners and is rounded down: 430 / 100 = 4 gives column 51, and
    // 10 / 100 = 0 gives row 48. The numbers after the kind in the type fill value1 to value3;
    // left out they are 0, except that a monster's second number becomes 3.
    const Placement placements[] = {
        { "door", &temp->getFixObjects()[0], TileCoord(50, 49), 21, 0, 7, "print('%s %n')" },
        { "crate", &temp->getFixObjects()[1], TileCoord(51, 48), 1, 0, 0, "TriggerStory('crate')" },
        { "", &temp->getFixMonsters()[0], TileCoord(48, 51), 2001, 3, 0, "" },
        { "guard", &temp->getFixMonsters()[1], TileCoord(52, 50), 2001, 4, 0, "" },
        { "", &temp->getFixTraps()[0], TileCoord(50, 48), 3, 0, 0, "" },
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(std::string("placement '") + p.name + "' at " + describe(p.tile));
        EXPECT_EQ(p.cell->keyName, p.name);
        EXPECT_EQ(p.cell->tile, p.tile);
        EXPECT_EQ(p.cell->value1, p.value1);
        EXPECT_EQ(p.cell->value2, p.value2);
        EXPECT_EQ(p.cell->value3, p.value3);
        // A placement without this property compares as an empty script, which is what the table
        // holds for the monsters and the trap.
        const auto script = p.cell->properties.find("OnOpened");
        EXPECT_EQ(script == p.cell->properties.end() ? std::string() : script->second, p.script);
    }
    // Only typed array properties count, and no object takes over another's scripts.
    EXPECT_EQ(temp->getFixObjects()[1].properties.size(), 1u);
    EXPECT_TRUE(temp->getFixMonsters()[0].properties.empty());
    EXPECT_FLOAT_EQ(temp->getFixObjects()[1].size.width, 60);
    EXPECT_FLOAT_EQ(temp->getFixObjects()[1].size.height, 40);

    // A trigger keeps its corner in map units: 100 + 47 x 100 across, 400 - 0 - 150 + 48 x 100 up.
    const MapEntityCell& hall = temp->getFixTriggers()[0];
    // Unlike the other placements, a trigger's y is its upper edge, so its height is subtracted as
    // well to get the lower corner.
    EXPECT_EQ(hall.keyName, "hall");
    EXPECT_EQ(hall.tile, TileCoord(4800, 5050));
    EXPECT_EQ(hall.value1, 1);
    EXPECT_FLOAT_EQ(hall.size.width, 200);
    EXPECT_FLOAT_EQ(hall.size.height, 150);
    EXPECT_EQ(hall.properties.at("OnPlayerEnter"), "TriggerStory('hall')");
}

TEST_F(FixedFloorTest, TheLastLayerOfEachKindCounts)
{
    // The second tile layer drops the first road, and the second object group has neither entry
    // nor monster. The file gives no tile size, yet the exit at x 100 is expected one column right
    // of the floor's left column 49, so a tile counts as 100 units.
    _folder.write("data/m-8.json", R"json({"width": 3, "height": 1, "layers": [
      {"type": "tilelayer", "data": [1, 1, 1]},
      {"type": "objectgroup", "objects": [
        {"type": "entry", "x": 0, "y": 100, "width": 100, "height": 100},
        {"type": "exit", "x": 200, "y": 100, "width": 100, "height": 100},
        {"type": "mon_2001", "x": 100, "y": 100, "width": 100, "height": 100}]},
      {"type": "tilelayer", "data": [0, 1, 1]},
      {"type": "objectgroup", "objects": [
        {"type": "exit", "x": 100, "y": 100, "width": 100, "height": 100}]}
    ]})json");
    MapTemplate* temp = readRow("2", "8");

    EXPECT_EQ(draw(*temp, TileCoord(48, 49), 5, 3), std::vector<std::string>({ "     ", "  X. ", "     " }));
    // The entry of the first group is not kept: the tile stays at (0, 0), as if no entry had been
    // read.
    EXPECT_EQ(temp->getBornTile(), TileCoord(0, 0));
    EXPECT_TRUE(temp->getFixMonsters().empty());
}

TEST_F(FixedFloorTest, TheFileIsCentredOnTheGrid)
{
    struct Case {
        int width, height;
        TileCoord offset;
    };
    // The offset is 50 minus half the size, with the half rounded down: 21 by 11 gives 50 - 10 =
    // 40 and 50 - 5 = 45. A 100 by 100 file fills the grid from (0, 0).
    const Case cases[] = { { 21, 11, TileCoord(40, 45) }, { 1, 1, TileCoord(50, 50) }, { 4, 3, TileCoord(48, 49) },
        { 100, 100, TileCoord(0, 0) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
        // Only the top-left and the bottom-right cells are roads.
        std::vector<std::string> cells(size_t(c.width * c.height), "0");
        // Two opposite corners are enough to pin the position, and they also show whether rows
        // were read in the wrong direction.
        cells.front() = "1";
        cells.back() = "1";
        std::string data;
        for (const std::string& cell : cells)
            data += (data.empty() ? "" : ",") + cell;
        // Every case rewrites the same file, so each row must read the current contents and not
        // those of the case before.
        _folder.write("data/m-9.json",
            "{\"width\": " + std::to_string(c.width) + ", \"height\": " + std::to_string(c.height)
                + ", \"layers\": [{\"type\": \"tilelayer\", \"data\": [" + data + "]}]}");
        MapTemplate* temp = readRow("1", "9");
        // The first cell of the data belongs to the highest row. For 4 by 3 at offset (48, 49)
        // that is (48, 49 + 3 - 1) = (48, 51), and the last cell is (48 + 4 - 1, 49) = (51, 49).
        const TileCoord topLeft(c.offset.col, c.offset.row + c.height - 1);
        const TileCoord bottomRight(c.offset.col + c.width - 1, c.offset.row);
        // In the 1 by 1 file the first and last cell are the same one, which must give a single
        // road.
        EXPECT_EQ(temp->getRoads().size(), topLeft == bottomRight ? 1u : 2u);
        EXPECT_TRUE(contains(temp->getRoads(), topLeft)) << describe(topLeft);
        EXPECT_TRUE(contains(temp->getRoads(), bottomRight)) << describe(bottomRight);
    }
}

TEST_F(FixedFloorTest, AnUnreadableFileLeavesTheLayoutAlone)
{
    struct Case {
        const char* name;
        const char* text; // null: no file at all
    };
    const Case cases[] = {
        { "missing file", nullptr },
        { "not JSON", "{\"width\": 3," },
        { "an array", "[1, 2]" },
        { "no width", R"({"height": 3, "layers": [{"type": "tilelayer", "data": [1]}]})" },
        { "zero height", R"({"width": 3, "height": 0, "layers": [{"type": "tilelayer", "data": [1]}]})" },
        { "negative width", R"({"width": -3, "height": 3, "layers": [{"type": "tilelayer", "data": [1]}]})" },
        { "no layers", R"({"width": 3, "height": 3})" },
        { "empty layers", R"({"width": 3, "height": 3, "layers": []})" },
        { "layers not a list", R"({"width": 3, "height": 3, "layers": {"type": "tilelayer"}})" },
    };
    // A known layout set beforehand; a load that cleared or partly filled the template before
    // failing would be seen as a difference from it.
    const std::vector<TileCoord> roads = { TileCoord(50, 50), TileCoord(51, 50) };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name comes from the case's index, from data/m-100.json on, so the missing file
        // cannot be one that another case wrote.
        const std::string name = StringWithFormat("data/m-%d.json", int(&c - cases) + 100);
        if (c.text)
            _folder.write(name, c.text);
        auto* temp = new MapTemplate();
        temp->autorelease();
        temp->setRoads(roads);
        temp->setBornTile(TileCoord(50, 50));
        temp->setPassTile(TileCoord(51, 50));
        // Mask and capture last for one pass of the loop, so an error logged for one case cannot
        // satisfy the check of another.
        testing_support::OutputMaskGuard loud(kErrorsOnly);
        engine::LogCapture log;
        EXPECT_FALSE(temp->loadFixedMapFromFile(name));
        EXPECT_TRUE(log.contains(name)) << "no error names the file";
        EXPECT_EQ(temp->getRoads(), roads);
        EXPECT_EQ(temp->getBornTile(), TileCoord(50, 50));
        EXPECT_EQ(temp->getPassTile(), TileCoord(51, 50));
    }
}

TEST_F(FixedFloorTest, OnlyFixedAndBossRowsReadTheirFile)
{
    _folder.write("data/m-5.json", R"({"width": 1, "height": 1, "layers": [{"type": "tilelayer", "data": [1]}]})");
    // With Generate 0 the row loads but ignores its FixedMap, although the file exists and is
    // valid.
    EXPECT_TRUE(readRow("0", "5")->getRoads().empty());
    EXPECT_EQ(readRow("1", "5")->getRoads(), std::vector<TileCoord>({ TileCoord(50, 50) }));
    EXPECT_EQ(readRow("2", "5")->getRoads(), std::vector<TileCoord>({ TileCoord(50, 50) }));
    // A row whose file is missing still loads, with no layout.
    engine::LogCapture log;
    EXPECT_TRUE(readRow("1", "6")->getRoads().empty());
    EXPECT_TRUE(log.contains("data/m-6.json"));
}

// Puts each placement's entity on its tile, as a built floor would.
void occupy(GameMap* floor, TileCoord tile, Entity* entity)
{
    // The tile stores only the entity's key, so the entity must be registered for canReach to look
    // up what stands there. An unknown key counts as a blocker, as the 'u' picture in ReachTest
    // shows.
    EntityMgr::singleton()->addEntity(entity);
    // The tile is copied and written back with just the occupant changed, so it keeps its kind; it
    // must already be floor when this runs.
    MapTile cell = floor->getTile(tile.col, tile.row);
    cell.occupant = entity->getIndexKey();
    floor->setTile(tile.col, tile.row, cell);
}

TEST_F(FixedFloorTest, ShippedFloorFilesHoldAWalkableLayout)
{
    engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
    EntityMgr* registry = EntityMgr::singleton();
    // The monster and trap tables are loaded as well because the checks below look up each
    // placement's template by its number.
    ASSERT_TRUE(registry->initTemplatesWithFile<MapTemplate>("data/map.csv", nullptr));
    ASSERT_TRUE(registry->initTemplatesWithFile<MonsterTemplate>("data/monster.csv", nullptr));
    ASSERT_TRUE(registry->initTemplatesWithFile<TrapTemplate>("data/trap.csv", nullptr));

    int files = 0;
    registry->forEachTemplateWithType<MapTemplate>([&](MapTemplate* temp) {
        // Rows without a fixed file have no layout to check. Returning true goes on to the next
        // template; the count of 3 at the end could not be reached otherwise.
        if (!temp || temp->getMapGenType() == MAP_GEN_RANDOM || temp->getFixedMap() == 0)
            return true;
        ++files;
        SCOPED_TRACE("map " + std::to_string(temp->getID()));
        const std::vector<TileCoord>& roads = temp->getRoads();
        EXPECT_FALSE(roads.empty());
        EXPECT_TRUE(contains(roads, temp->getBornTile()));
        EXPECT_TRUE(contains(roads, temp->getPassTile()));
        // This is needed for the reach check to mean anything, since canReach returns true at once
        // when start and goal are the same tile.
        EXPECT_NE(temp->getBornTile(), temp->getPassTile());

        // A bare map is enough here: canReach needs the tiles, the exit and the registered
        // occupants. The roads must be set before any occupant, because setting a road writes a
        // fresh tile with occupant 0.
        GameMap* built = new GameMap();
        for (const TileCoord& road : roads) {
            // Built floors keep to rows and columns 8 to 91.
            EXPECT_TRUE(road.col >= 8 && road.col <= 91 && road.row >= 8 && road.row <= 91) << describe(road);
            built->setTile(road.col, road.row, MapTile { MAP_TILE_FLOOR, 0, 0 });
        }
        // The exit must be known to the map because it blocks walking unless it is the goal
        // itself.
        built->setPassTile(temp->getPassTile());
        for (const MapEntityCell& cell : temp->getFixObjects()) {
            EXPECT_TRUE(contains(roads, cell.tile)) << describe(cell.tile);
            MapObject* object = registry->createEntity<MapObject>(0);
            // Type and broken state together decide whether an object blocks: a closed door of
            // type 21 does, a broken one does not. Without both, the reach check would judge a
            // different floor.
            object->setObjectType(cell.value1);
            object->setBroken(cell.value2 != 0);
            occupy(built, cell.tile, object);
        }
        for (const MapEntityCell& cell : temp->getFixMonsters()) {
            EXPECT_TRUE(contains(roads, cell.tile)) << describe(cell.tile);
            EXPECT_NE(registry->getTemplate<MonsterTemplate>(unsigned(cell.value1)), nullptr) << cell.value1;
            // The monster gets no template data; for canReach it matters only that a monster
            // stands on the tile.
            occupy(built, cell.tile, registry->createEntity<Monster>(0));
        }
        // Traps are checked for a road tile and a known template but are not entered as occupants,
        // so they have no influence on the reach check.
        for (const MapEntityCell& cell : temp->getFixTraps()) {
            EXPECT_TRUE(contains(roads, cell.tile)) << describe(cell.tile);
            EXPECT_NE(registry->getTemplate<TrapTemplate>(unsigned(cell.value1)), nullptr) << cell.value1;
        }
        // Nothing the file places may wall the entry off from the exit.
        EXPECT_TRUE(built->canReach(temp->getBornTile(), temp->getPassTile()));
        built->release();
        return true;
    });
    // Guards against a loop that skipped everything and so passed without checking. It counts map
    // rows, so it changes when the shipped table gains or loses a fixed floor.
    EXPECT_EQ(files, 3);
}

// canReach on pictures: lines[0] is the highest row, the lower-left character stands on (40, 40).
// '.' floor, '#' wall, ' ' nothing; on floor: 'S' start, 'G' goal, 'X' exit, 'Z' the exit as goal,
// 'M' a monster, 'W' a monster on the goal, 'o' a wood box, 'd' a closed door, 'b' a broken door,
// 'p' a pass-through object, 'u' an occupant the registry does not know; 'g' a goal on a wall.
class ReachTest : public ::testing::Test
{
protected:
    void SetUp() override { floor = new GameMap(); }
    void TearDown() override
    {
        // The map was made with new and belongs to the fixture; the entities that paint() placed
        // belong to the registry and the pool, which are emptied after it.
        engine::safeRelease(floor);
        EntityMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
    }

    void paint(const std::vector<std::string>& lines)
    {
        const TileCoord origin(40, 40);
        const int height = int(lines.size());
        for (int i = 0; i < height; ++i) {
            for (int j = 0; j < int(lines[i].size()); ++j) {
                const TileCoord tile(origin.col + j, origin.row + height - 1 - i);
                const char c = lines[i][j];
                // This also resets the occupant to 0, so it has to come before the steps below
                // that put something on the tile.
                floor->setTile(tile.col, tile.row,
                    MapTile { c == ' '             ? MAP_TILE_NONE
                            : c == '#' || c == 'g' ? MAP_TILE_WALL
                                                   : MAP_TILE_FLOOR,
                        0, 0 });
                if (c == 'S')
                    start = tile;
                // 'Z' and 'W' mark the goal here and are handled again below, as the exit and as a
                // monster's tile.
                if (c == 'G' || c == 'Z' || c == 'W' || c == 'g')
                    goal = tile;
                if (c == 'X' || c == 'Z')
                    floor->setPassTile(tile);
                if (c == 'M' || c == 'W')
                    put(tile, EntityMgr::singleton()->createEntity<Monster>(0));
                if (c == 'o' || c == 'd' || c == 'b' || c == 'p') {
                    MapObject* object = EntityMgr::singleton()->createEntity<MapObject>(0);
                    // Type 1 is the box that blocks, 32 the object that never does, and 21 the
                    // door, whose effect depends on the broken flag set next.
                    object->setObjectType(c == 'o' ? 1 : c == 'p' ? 32 : 21);
                    object->setBroken(c == 'b');
                    put(tile, object);
                }
                if (c == 'u') {
                    MapTile cell = floor->getTile(tile.col, tile.row);
                    // Written directly and not through put(), which would register an entity; the
                    // key has to stay without one.
                    cell.occupant = 4000000000u;
                    floor->setTile(tile.col, tile.row, cell);
                }
            }
        }
    }

    void put(TileCoord tile, Entity* entity)
    {
        EntityMgr::singleton()->addEntity(entity);
        MapTile cell = floor->getTile(tile.col, tile.row);
        cell.occupant = entity->getIndexKey();
        floor->setTile(tile.col, tile.row, cell);
    }

    GameMap* floor = nullptr;
    // Set by paint() from the picture's letters. A picture without a goal letter leaves the
    // previous value, so a test using such a picture must name its goal itself.
    TileCoord start;
    TileCoord goal;
};

TEST_F(ReachTest, WalksOfStraightStepsOverFreeFloor)
{
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        bool reachable;
    };
    // Steps go along rows and columns only, so two floor tiles that touch at a corner are not
    // connected. The detour has to go down column 40, along row 40 to column 42, up to row 42,
    // across to column 44 and down to the goal, leaving the rows and columns of both ends. What
    // stands on the goal does not matter, be it a monster or the exit, but the goal's tile must be
    // floor.
    const Case cases[] = {
        { "open corridor", { "S...G" }, true },
        { "wall across", { "S.#.G" }, false },
        { "a corridor ending in nothing", { "S.. G" }, false },
        { "detour off the start's and goal's lines", { "S#...", ".#.#.", "...#G" }, true },
        { "diagonal only", { "S#", "#G" }, false },
        { "monster in the way", { "S.M.G" }, false },
        { "monster on the goal", { "S...W" }, true },
        { "wood box in the way", { "S.o.G" }, false },
        { "closed door in the way", { "S.d.G" }, false },
        { "broken door", { "S.b.G" }, true },
        { "object that never blocks", { "S.p.G" }, true },
        { "unknown occupant", { "S.u.G" }, false },
        { "exit in the way", { "S.X.G" }, false },
        { "around the exit", { "S.X.G", "....." }, true },
        { "the exit as goal", { "S...Z" }, true },
        { "goal on a wall", { "S...g" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // paint() writes only the tiles its picture covers, so leftovers of a larger picture could
        // otherwise open a way around a blocker.
        floor->clearDungeon();
        paint(c.picture);
        EXPECT_EQ(floor->canReach(start, goal), c.reachable);
    }
}

TEST_F(ReachTest, TheStartItselfAndTilesOffTheGrid)
{
    paint({ "S.#" });
    const TileCoord wall(42, 40);
    // Start and goal being equal is enough even on a wall tile, where a walk from elsewhere would
    // be refused.
    EXPECT_TRUE(floor->canReach(wall, wall));
    // The grid's columns run from 0 to 99, so 100 is the first one past the right edge and -1 the
    // first before the left. Off the grid the answer is false for a goal and for a start alike.
    EXPECT_FALSE(floor->canReach(start, TileCoord(100, 40)));
    EXPECT_FALSE(floor->canReach(TileCoord(-1, 40), start));
}

} // namespace
