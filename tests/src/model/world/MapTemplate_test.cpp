/*
 * Checks how one row of the map table becomes a map template, and how loaded templates are then
 * linked to each other. Most tests build a row as a dictionary of strings, pass it to
 * initWithDataLine and look at the getters: drop cells end up as weighted sets, fixed layout cells
 * as tiles and entity lists. The last two tests go through the shared template registry, filling
 * it before connectMaps sets the previous maps. The closing one does so with the shipped tables
 * and checks that the ids in them lead to loaded templates.
 */
#include "src/model/world/MapTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/tools.h"
#include "src/model/player/DropTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/model/world/TrapTemplate.h"
#include "support/tempfolder.h"

namespace
{

class MapTemplateTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The random source, the template registry and the string table are shared by the whole
        // program, so each is reset to keep one test's settings out of the next. The pool is
        // cleared last and drops the templates made by read.
        engine::setRandomSource({});
        EntityMgr::destroySingleton();
        NewLocalStringMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // A row of "data/map.csv" as the table reader gives it.
    static engine::Dictionary* row(const std::map<std::string, std::string>& cells)
    {
        // Cells are strings whatever their column means. A column the test leaves out is absent
        // from the dictionary, so the template has to supply a default for it.
        auto* data = engine::Dictionary::create();
        for (const auto& cell : cells)
            data->setString(cell.first, cell.second);
        return data;
    }

    // Reads the row into a new template kept until the end of the test.
    MapTemplate* read(const std::map<std::string, std::string>& cells, bool expected = true)
    {
        auto* temp = new MapTemplate();
        // The pool takes over the reference that came from new, so callers must not release the
        // result.
        temp->autorelease();
        // A mismatch is recorded without ending the test, and the template is returned even when
        // its row was refused.
        EXPECT_EQ(temp->initWithDataLine(row(cells)), expected);
        return temp;
    }
};

// Gives the ids in the order the cell lists them, so comparing vectors checks order as well as
// content. getWeights runs in the same order.
std::vector<unsigned> values(const ProbabilitySet<unsigned>& set)
{
    return set.getValues();
}

TEST_F(MapTemplateTest, ReadsTheColumns)
{
    MapTemplate* temp = read({ { "ID", "1003" }, { "Name", "map_name_%s" }, { "FloorName", "floor_name_3" },
        { "BGM", "tower_1.mp3" }, { "BossBGM", "" }, { "Generate", "0" }, { "Content", "5" }, { "Image", "7" },
        { "Floor", "3" }, { "Level", "12" }, { "Width", "4" }, { "ResInc", "-2" }, { "NextMap", "1004;1005" },
        { "MonsterID", "1001;1002;2001" }, { "TrapID", "1;4" }, { "RainbowID", "1010" } });
    EXPECT_EQ(temp->getID(), 1003u);
    EXPECT_EQ(temp->realType(), "MapTemplate");
    EXPECT_TRUE(temp->isTypeOf("MapTemplate"));
    EXPECT_TRUE(temp->isTypeOf("Template"));
    EXPECT_FALSE(temp->isTypeOf("TrapTemplate"));
    // Without a string table a key reads as itself; a "%s" in it is only text.
    EXPECT_EQ(temp->getName(), "map_name_%s");
    EXPECT_EQ(temp->getFloorName(), "floor_name_3");
    // A file name gets the music folder put in front, while an empty cell stays empty instead of
    // turning into a bare folder path.
    EXPECT_EQ(temp->getSceneBGM(), "media/bgm/tower_1.mp3");
    EXPECT_EQ(temp->getBossBGM(), "");
    EXPECT_EQ(temp->getMapGenType(), MAP_GEN_RANDOM);
    EXPECT_EQ(temp->getMapConType(), MAP_CON_NORMAL_SPECIAL);
    EXPECT_EQ(temp->getImage(), 7u);
    EXPECT_EQ(temp->getFloor(), 3);
    EXPECT_EQ(temp->getLevel(), 12);
    EXPECT_EQ(temp->getWidthLevel(), 4);
    EXPECT_EQ(temp->getResInc(), -2);
    // The row names only the maps that follow; connectMaps fills in the previous one, so it is 0
    // after reading alone.
    EXPECT_EQ(temp->getPrevMap(), 0u);
    EXPECT_EQ(temp->getNextMapCount(), 2);
    EXPECT_EQ(temp->getNextMapIDWithIndex(1), 1005u);
    EXPECT_EQ(temp->getMonsterCount(), 3);
    EXPECT_EQ(temp->getMonsterIDWithIndex(2), 2001u);
    // Indexes run from 0 to the count minus 1. One past the end, here 3 of 3, or a negative index
    // gives 0 instead of an id.
    EXPECT_EQ(temp->getMonsterIDWithIndex(3), 0u);
    EXPECT_EQ(temp->getTrapCount(), 2);
    EXPECT_EQ(temp->getTrapIDWithIndex(-1), 0u);
    EXPECT_EQ(temp->getRainbowCount(), 1);
    EXPECT_EQ(temp->getRainbowIDWithIndex(0), 1010u);
    // No fixed layout was read, so there are no roads and the born tile keeps its default 0,0,
    // without the shift of 50 that tiles read from cells get.
    EXPECT_TRUE(temp->getRoads().empty());
    EXPECT_EQ(temp->getBornTile(), TileCoord(0, 0));
}

TEST_F(MapTemplateTest, ARowWithoutIDIsRefused)
{
    read({ { "ID", "0" }, { "Name", "x" } }, false);
    // This row is accepted: with ID empty, the lower-case id column supplies the value.
    read({ { "ID", "" }, { "id", "12" } });
}

TEST_F(MapTemplateTest, NamesComeFromTheStringTable)
{
    testing_support::TempFolder folder;
    // The table has a title line, then the headings, then tab-separated rows. The suffix -en
    // passed to the reader below picks the Content-en column.
    folder.write("data/string.csv", "Localised strings\nID\tContent-en\nmap_name_1\tThe %s Cellar %n\n");
    ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
    MapTemplate* temp = read({ { "ID", "1001" }, { "Name", "map_name_1" }, { "FloorName", "missing_key" } });
    EXPECT_EQ(temp->getName(), "The %s Cellar %n");
    // With a table loaded, a key that it lacks still falls back to its own text.
    EXPECT_EQ(temp->getFloorName(), "missing_key");
}

TEST_F(MapTemplateTest, NextMapKeepsTheFirstFifty)
{
    // Lists 60 ids, 2001 to 2060, which is ten more than are kept. Index 49 is therefore 2050, and
    // index 50 reads as 0 like other indexes out of range.
    std::string cell;
    for (int i = 1; i <= 60; ++i)
        cell += (i > 1 ? ";" : "") + std::to_string(2000 + i);
    MapTemplate* temp = read({ { "ID", "1" }, { "NextMap", cell } });
    EXPECT_EQ(temp->getNextMapCount(), 50);
    EXPECT_EQ(temp->getNextMapIDWithIndex(0), 2001u);
    EXPECT_EQ(temp->getNextMapIDWithIndex(49), 2050u);
    EXPECT_EQ(temp->getNextMapIDWithIndex(50), 0u);
}

TEST_F(MapTemplateTest, WidthZeroIsDrawnOnceAtLoad)
{
    struct Case {
        uint32_t draw;
        int width;
    };
    // The width is the draw modulo 5, plus 1: 4 gives 5, 5 wraps round to 1, and 13 leaves 3 and
    // gives 4.
    const Case cases[] = { { 0, 1 }, { 4, 5 }, { 5, 1 }, { 13, 4 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("draw " + std::to_string(c.draw));
        engine::setRandomSource([&c] { return c.draw; });
        MapTemplate* temp = read({ { "ID", "1" }, { "Width", "0" } });
        // A draw of 2 would make the width 3, which no case expects, so a getter that drew again
        // would be caught.
        engine::setRandomSource([] { return 2u; });
        EXPECT_EQ(temp->getWidthLevel(), c.width);
        EXPECT_EQ(temp->getWidthLevel(), c.width);
    }
}

TEST_F(MapTemplateTest, DropCells)
{
    // An entry is a drop group id and its weight, with weight 1 when none is given, so 100,5;200
    // totals 5 + 1 = 6. Empty entries between or after semicolons are passed over.
    MapTemplate* temp = read({ { "ID", "1" }, { "WoodBoxDrop", "100,5;200" }, { "GoldBoxDrop", "300,0;301,-2;302,3" },
        { "DiamondBoxDrop", "400,1;;401,2;" }, { "BarrelDrop", "500,2" }, { "WeapenRackDrop", "600" },
        { "ArmorStandDrop", "700" }, { "TrinketBoxDrop", "800,4;801,6" }, { "BossBoxDrop", "900,9" },
        { "NormalDrop", "11" }, { "EliteDrop", "12" }, { "UniqueDrop", "13" }, { "BossDrop", "14" } });
    const ProbabilitySet<unsigned>& wood = temp->getDropWithObjType(1);
    EXPECT_EQ(values(wood), (std::vector<unsigned> { 100, 200 }));
    EXPECT_EQ(wood.getWeights(), (std::vector<int> { 5, 1 }));
    EXPECT_EQ(wood.getTotalProbability(), 6);
    // Weights below 1 are refused entry by entry.
    EXPECT_EQ(values(temp->getDropWithObjType(2)), (std::vector<unsigned> { 302 }));
    EXPECT_EQ(values(temp->getDropWithObjType(3)), (std::vector<unsigned> { 400, 401 }));

    // type is an object type in the first table below and a monster quality in the second.
    struct Case {
        int type;
        std::vector<unsigned> ids;
    };
    // Some object types share a cell: 4 and 5 both read BarrelDrop, 8 and 25 both read
    // TrinketBoxDrop. A type without a cell, -1 included, gives an empty set.
    const Case byType[] = {
        { 0, {} },
        { 4, { 500 } },
        { 5, { 500 } },
        { 6, { 600 } },
        { 7, { 700 } },
        { 8, { 800, 801 } },
        { 9, {} },
        { 25, { 800, 801 } },
        { 29, { 900 } },
        { 36, {} },
        { 37, {} },
        { -1, {} },
    };
    for (const Case& c : byType) {
        SCOPED_TRACE("object type " + std::to_string(c.type));
        EXPECT_EQ(values(temp->getDropWithObjType(c.type)), c.ids);
    }
    EXPECT_EQ(temp->getDropWithObjType(25).getWeights(), (std::vector<int> { 4, 6 }));

    // Qualities 1 to 4 pick the normal, elite, unique and boss cells. Values beyond either end
    // take the nearest one, so -5 reads like 1 and 9 like 4.
    const Case byQuality[]
        = { { 0, { 11 } }, { 1, { 11 } }, { 2, { 12 } }, { 3, { 13 } }, { 4, { 14 } }, { 9, { 14 } }, { -5, { 11 } } };
    for (const Case& c : byQuality) {
        SCOPED_TRACE("quality " + std::to_string(c.type));
        EXPECT_EQ(values(temp->getMonsterDropWithQuality(c.type)), c.ids);
    }
}

TEST_F(MapTemplateTest, TypeTests)
{
    struct Case {
        unsigned id;
        int content;
        bool normal;
        bool boss;
        bool endless;
        bool hasBoss;
    };
    // In these rows the normal and boss results follow Content, and hasBoss is a separate
    // question: 5 is a normal map without a boss, and 2 is a boss map for which hasBoss is false.
    // Endless depends on the id: 9999 is just below the limit and 10000 is on it.
    const Case cases[] = {
        { 1001, 0, true, false, false, true },
        { 1012, 5, true, false, false, false },
        { 1016, 2, false, true, false, false },
        { 1010, 3, false, true, false, true },
        { 1011, 1, false, false, false, true },
        { 9999, 0, true, false, false, true },
        { 10000, 0, true, false, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.id));
        MapTemplate* temp = read({ { "ID", std::to_string(c.id) }, { "Content", std::to_string(c.content) } });
        EXPECT_EQ(temp->isNormalMap(), c.normal);
        EXPECT_EQ(temp->isBossMap(), c.boss);
        EXPECT_EQ(temp->isEndlessMap(), c.endless);
        EXPECT_EQ(temp->hasBoss(), c.hasBoss);
    }
}

TEST_F(MapTemplateTest, FixedLayoutFromCells)
{
    // FixTile has three parts split by slashes: the road tiles, the pass tile and the born tile.
    // Coordinates are offsets from tile 50,50, so 2,3 becomes 52,53 and -1,-2 becomes 49,48.
    MapTemplate* temp
        = read({ { "ID", "1005" }, { "Generate", "1" }, { "FixedMap", "0" }, { "FixTile", "0,0;1,0;-1,-2/2,3/-1,-2" },
            { "FixObject", "21,1,0;4,-3,2" }, { "FixTrap", "2,0,1" }, { "FixMonster", "2001,1,1" } });
    const std::vector<TileCoord> roads { { 50, 50 }, { 51, 50 }, { 49, 48 } };
    EXPECT_EQ(temp->getRoads(), roads);
    EXPECT_EQ(temp->getPassTile(), TileCoord(52, 53));
    EXPECT_EQ(temp->getBornTile(), TileCoord(49, 48));

    // An entry is an id followed by column and row: 4,-3,2 puts value1 4 on tile 50 - 3, 50 + 2,
    // which is 47,52.
    ASSERT_EQ(temp->getFixObjects().size(), 2u);
    EXPECT_EQ(temp->getFixObjects()[0].value1, 21);
    EXPECT_EQ(temp->getFixObjects()[0].tile, TileCoord(51, 50));
    EXPECT_EQ(temp->getFixObjects()[0].value2, 0);
    EXPECT_EQ(temp->getFixObjects()[1].tile, TileCoord(47, 52));
    ASSERT_EQ(temp->getFixTraps().size(), 1u);
    EXPECT_EQ(temp->getFixTraps()[0].value1, 2);
    EXPECT_EQ(temp->getFixTraps()[0].tile, TileCoord(50, 51));
    ASSERT_EQ(temp->getFixMonsters().size(), 1u);
    EXPECT_EQ(temp->getFixMonsters()[0].value1, 2001);
    // A monster entry of only three numbers gets 3 as its value2, where an object entry gets 0.
    EXPECT_EQ(temp->getFixMonsters()[0].value2, 3);
    EXPECT_EQ(temp->getFixMonsters()[0].tile, TileCoord(51, 51));
    EXPECT_TRUE(temp->getFixTriggers().empty());
    EXPECT_EQ(temp->getFixMonsters()[0].size, engine::Size(0, 0));
    EXPECT_EQ(temp->getFixMonsters()[0].keyName, "");
}

TEST_F(MapTemplateTest, FixedCellsAreReadOnlyForFixedRowsWithoutAFile)
{
    // Holds one road, one object and one monster, so each list has size 1 if the cells were read
    // and 0 if they were passed over.
    const std::map<std::string, std::string> layout { { "ID", "7" }, { "FixTile", "0,0/1,1/2,2" },
        { "FixObject", "1,0,0" }, { "FixMonster", "2001,0,0" } };
    struct Case {
        const char* what;
        const char* generate;
        const char* fixedMap;
        bool read;
    };
    // The cells count only when Generate is not the random kind and FixedMap is 0 or empty. With a
    // FixedMap number they are ignored, even on a fixed floor.
    const Case cases[] = {
        { "random floor", "0", "0", false },
        { "fixed floor", "1", "0", true },
        { "boss floor", "2", "", true },
        { "fixed floor from a file", "1", "3", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> cells = layout;
        cells["Generate"] = c.generate;
        cells["FixedMap"] = c.fixedMap;
        MapTemplate* temp = read(cells);
        EXPECT_EQ(temp->getRoads().size(), c.read ? 1u : 0u);
        EXPECT_EQ(temp->getFixObjects().size(), c.read ? 1u : 0u);
        EXPECT_EQ(temp->getFixMonsters().size(), c.read ? 1u : 0u);
        EXPECT_EQ(temp->getPassTile(), c.read ? TileCoord(51, 51) : TileCoord(0, 0));
    }
    EXPECT_EQ(read({ { "ID", "8" }, { "Generate", "1" }, { "FixedMap", "3" } })->getFixedMap(), 3u);
}

TEST_F(MapTemplateTest, MalformedFixedCellsKeepWhatIsWhole)
{
    // Bad entries are logged and skipped; printf directives in them are only text.
    MapTemplate* temp = read({ { "ID", "9" }, { "Generate", "1" }, { "FixTile", "0,0;%s%n;4/%s" },
        { "FixObject", "1,2;%s%s%n;3,0,1" }, { "FixMonster", ";2001" } });
    // The entry %s%n is no pair of numbers and 4 lacks its row, so only 0,0 remains, shifted to
    // 50,50. The pass part is unreadable and the born part is absent, so both tiles stay at 0,0
    // without the shift.
    EXPECT_EQ(temp->getRoads(), (std::vector<TileCoord> { { 50, 50 } }));
    EXPECT_EQ(temp->getPassTile(), TileCoord(0, 0));
    EXPECT_EQ(temp->getBornTile(), TileCoord(0, 0));
    // 1,2 is one number short of id, column and row, while 3,0,1 is whole and lands on 50,51.
    ASSERT_EQ(temp->getFixObjects().size(), 1u);
    EXPECT_EQ(temp->getFixObjects()[0].tile, TileCoord(50, 51));
    EXPECT_TRUE(temp->getFixMonsters().empty());

    MapTemplate* huge = read({ { "ID", "10" }, { "Generate", "2" }, { "FixTile", "99999999999,5/1,1/2,2" } });
    // The column stops at the largest int instead of wrapping round, even with 50 added. The row
    // is handled on its own and gives 5 + 50 = 55.
    EXPECT_EQ(huge->getRoads(), (std::vector<TileCoord> { { 2147483647, 55 } }));
}

TEST_F(MapTemplateTest, ConnectMapsLinksThePreviousFloor)
{
    EntityMgr* registry = EntityMgr::singleton();
    // Map 2 names map 1 only in second place, which must not give map 1 a previous map. Map 5
    // leads to 99, which has no template, and that link has to be passed over.
    const std::map<unsigned, std::string> nextMaps {
        { 1, "2" },
        { 2, "3;1" },
        { 3, "" },
        { 4, "2" },
        { 5, "99" },
    };
    for (const auto& entry : nextMaps) {
        auto* temp = new MapTemplate();
        temp->initWithDataLine(row({ { "ID", std::to_string(entry.first) }, { "NextMap", entry.second } }));
        registry->addTemplate("MapTemplate", temp);
        // The registry holds its own reference, so the one that came from new is given up here.
        temp->release();
    }
    // Runs after the whole loop, because a link can lead to a map added later, as 1 does to 2.
    MapTemplate::connectMaps();

    struct Case {
        unsigned id;
        unsigned prev;
    };
    // 1 and 4 both lead to 2: the later one in id order wins; only the first NextMap id counts.
    const Case cases[] = { { 1, 0 }, { 2, 4 }, { 3, 2 }, { 4, 0 }, { 5, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.id));
        EXPECT_EQ(registry->getTemplate<MapTemplate>(c.id)->getPrevMap(), c.prev);
    }
}

TEST_F(MapTemplateTest, ShippedTableLoads)
{
    testing_support::TempFolder folder;
    engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
    EntityMgr* registry = EntityMgr::singleton();
    // Maps refer to other maps, monsters, traps and drops by id, so all four tables are loaded
    // before the first lookup.
    ASSERT_TRUE(registry->initTemplatesWithFile<MapTemplate>("data/map.csv", nullptr));
    ASSERT_TRUE(registry->initTemplatesWithFile<MonsterTemplate>("data/monster.csv", nullptr));
    ASSERT_TRUE(registry->initTemplatesWithFile<TrapTemplate>("data/trap.csv", nullptr));
    ASSERT_TRUE(registry->initTemplatesWithFile<DropTemplate>("data/drop.csv", nullptr));
    MapTemplate::connectMaps();

    // Counts the maps of each kind. The checks after the loop fail if a kind is missing, so an
    // empty table cannot pass just because nothing was looked at.
    int random = 0, fixed = 0, boss = 0;
    registry->forEachTemplateWithType<MapTemplate>([&](MapTemplate* temp) {
        EXPECT_NE(temp, nullptr);
        if (!temp)
            return false;
        SCOPED_TRACE("map " + std::to_string(temp->getID()));
        EXPECT_GE(temp->getLevel(), 1);
        // A 0 in the Width column was already replaced by a draw from 1 to 5 when the row was
        // read, so it must not show up here.
        EXPECT_GE(temp->getWidthLevel(), 1);
        EXPECT_LE(temp->getWidthLevel(), 5);
        EXPECT_FALSE(temp->getSceneBGM().empty());
        for (int i = 0; i < temp->getNextMapCount(); ++i)
            EXPECT_NE(registry->getTemplate<MapTemplate>(temp->getNextMapIDWithIndex(i)), nullptr);
        for (int i = 0; i < temp->getRainbowCount(); ++i)
            EXPECT_NE(registry->getTemplate<MapTemplate>(temp->getRainbowIDWithIndex(i)), nullptr);
        for (int i = 0; i < temp->getMonsterCount(); ++i)
            EXPECT_NE(registry->getTemplate<MonsterTemplate>(temp->getMonsterIDWithIndex(i)), nullptr);
        for (int i = 0; i < temp->getTrapCount(); ++i)
            EXPECT_NE(registry->getTemplate<TrapTemplate>(temp->getTrapIDWithIndex(i)), nullptr);
        // value1 of a fixed monster or trap is its template id, stored signed and cast for the
        // lookup.
        for (const MapEntityCell& cell : temp->getFixMonsters())
            EXPECT_NE(registry->getTemplate<MonsterTemplate>(unsigned(cell.value1)), nullptr);
        for (const MapEntityCell& cell : temp->getFixTraps())
            EXPECT_NE(registry->getTemplate<TrapTemplate>(unsigned(cell.value1)), nullptr);
        // Drop sets hold drop-group ids.
        for (int type = 0; type < MapTemplate::DROP_OBJECT_TYPES; ++type)
            for (unsigned group : temp->getDropWithObjType(type).getValues())
                EXPECT_NE(registry->getTemplate<DropTemplate>(group), nullptr) << "object type " << type;
        // 1 to 4 cover the four quality cells; values outside would only repeat the first or the
        // last.
        for (int quality = 1; quality <= 4; ++quality)
            for (unsigned group : temp->getMonsterDropWithQuality(quality).getValues())
                EXPECT_NE(registry->getTemplate<DropTemplate>(group), nullptr) << "quality " << quality;
        switch (temp->getMapGenType()) {
        case MAP_GEN_RANDOM:
            ++random;
            // Fixed monster cells are not read for random floors, so the row's MonsterID list has
            // to name some.
            EXPECT_GT(temp->getMonsterCount(), 0);
            break;
        case MAP_GEN_FIXED:
        // Both kinds go through the same layout checks and differ only in which counter goes up.
        case MAP_GEN_BOSS:
            temp->getMapGenType() == MAP_GEN_FIXED ? ++fixed : ++boss;
            // With a FixedMap number the layout cells were not read, so the roads would be empty
            // and the checks below would fail for a valid row.
            if (temp->getFixedMap() == 0) {
                const std::vector<TileCoord>& roads = temp->getRoads();
                // Road, born, pass and entity tiles all carry the same shift of 50, so they can be
                // compared directly.
                auto onRoad
                    = [&roads](TileCoord tile) { return std::find(roads.begin(), roads.end(), tile) != roads.end(); };
                EXPECT_FALSE(roads.empty());
                // This also catches a FixTile cell with only its road part, since both tiles would
                // then be 0,0.
                EXPECT_NE(temp->getBornTile(), temp->getPassTile());
                EXPECT_TRUE(onRoad(temp->getBornTile()));
                EXPECT_TRUE(onRoad(temp->getPassTile()));
                for (const auto* list : { &temp->getFixObjects(), &temp->getFixTraps(), &temp->getFixMonsters() })
                    for (const MapEntityCell& cell : *list)
                        EXPECT_TRUE(onRoad(cell.tile)) << cell.tile.col << "," << cell.tile.row;
            }
            break;
        default:
            ADD_FAILURE() << "unknown generation type";
        }
        return true;
    });
    EXPECT_GT(random, 0);
    EXPECT_GT(fixed, 0);
    EXPECT_GT(boss, 0);
}

} // namespace
