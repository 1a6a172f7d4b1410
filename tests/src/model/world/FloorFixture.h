// A running world for the floor tests: the shipped tables and scripts, the controller with its
// player and floor, a seeded random source, and helpers that draw a floor from a picture, file
// extra map templates and check that the floor's three-way bookkeeping agrees. Everything is torn
// down again after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"
#include "support/templates.h"
#include "support/worldteardown.h"

namespace floor_fixture
{

inline std::string describe(TileCoord tile)
{
    return "(" + std::to_string(tile.col) + ", " + std::to_string(tile.row) + ")";
}

class FloorWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::FileUtils::getInstance()->addSearchPath(VARIZERI_RES_DIR);
        engine::setRandomSource(engine::makeSeededRandom(7));
        _gc = GameController::singleton();
        _gc->init();
        ASSERT_NE(_gc->getMyPlayer(), nullptr);
        ASSERT_NE(_gc->getGameMap(), nullptr);
        floor = _gc->getGameMap();
        player = _gc->getMyPlayer();
        baseEntities = EntityMgr::singleton()->getEntityCount();
    }

    void TearDown() override
    {
        testing_support::destroyWorld();
        engine::setRandomSource({});
    }

    // lines[0] is the highest row; `origin` is the tile of the lower-left character. ' ' nothing,
    // '#' wall, '.' floor. The bounds become the painted floor's.
    void paint(TileCoord origin, const std::vector<std::string>& lines)
    {
        floor->clearDungeon();
        const int height = int(lines.size());
        TileCoord lo(MAP_GRID_SIZE, MAP_GRID_SIZE);
        TileCoord hi(0, 0);
        for (int i = 0; i < height; ++i) {
            const int row = origin.row + height - 1 - i;
            for (int j = 0; j < int(lines[i].size()); ++j) {
                MapTile tile;
                const char c = lines[i][j];
                tile.kind = c == '#' ? MAP_TILE_WALL : c == '.' ? MAP_TILE_FLOOR : MAP_TILE_NONE;
                floor->setTile(origin.col + j, row, tile);
                if (tile.kind == MAP_TILE_FLOOR) {
                    lo = TileCoord(std::min(lo.col, origin.col + j), std::min(lo.row, row));
                    hi = TileCoord(std::max(hi.col, origin.col + j), std::max(hi.row, row));
                }
            }
        }
        floor->setMinTile(lo);
        floor->setMaxTile(hi);
    }

    // Files a map template made from the given cells (every other column empty).
    MapTemplate* addMapTemplate(const std::map<std::string, std::string>& cells)
    {
        return testing_support::addMapTemplate(cells);
    }

    // Replaces the scripts' floor configuration by a fixed table (Lua table constructor text).
    void setMapConfig(const std::string& table)
    {
        ScriptMgr::singleton()->runString("function GetMapConfig(f, l) return " + table + " end");
    }

    // Every listed monster and object is registered and marks its own tile, every marked tile
    // names a listed entity, and the registry holds nothing of the floor beyond the lists and the
    // `others` the test knows of (the floor's triggers, items a kill brought into the bag).
    void expectConsistentBookkeeping(int others = 0)
    {
        std::map<unsigned, TileCoord> listed;
        int monsters = 0;
        int objects = 0;
        floor->forEachMonster([&](Monster* monster) {
            ++monsters;
            const TileCoord at = monster->getTilePosition();
            SCOPED_TRACE("monster at " + describe(at));
            EXPECT_EQ(EntityMgr::singleton()->findEntity(monster->getIndexKey()), monster);
            EXPECT_EQ(floor->getTile(at.col, at.row).occupant, monster->getIndexKey());
            EXPECT_EQ(floor->getTile(at.col, at.row).kind, MAP_TILE_FLOOR);
            EXPECT_EQ(GameMap::calTileWithPosition(monster->getMapPosition()), at);
            listed[monster->getIndexKey()] = at;
            return true;
        });
        floor->forEachMapObject([&](MapObject* object) {
            ++objects;
            const TileCoord at = object->getTilePosition();
            SCOPED_TRACE("object at " + describe(at));
            EXPECT_EQ(EntityMgr::singleton()->findEntity(object->getIndexKey()), object);
            EXPECT_EQ(floor->getTile(at.col, at.row).occupant, object->getIndexKey());
            listed[object->getIndexKey()] = at;
            return true;
        });
        for (int row = 0; row < MAP_GRID_SIZE; ++row) {
            for (int col = 0; col < MAP_GRID_SIZE; ++col) {
                const unsigned ik = floor->getTile(col, row).occupant;
                if (ik == 0)
                    continue;
                SCOPED_TRACE("occupant of " + describe(TileCoord(col, row)));
                auto found = listed.find(ik);
                ASSERT_NE(found, listed.end());
                EXPECT_EQ(found->second, TileCoord(col, row));
            }
        }
        EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), baseEntities + size_t(monsters + objects + others));
    }

    testing_support::TempFolder _folder;
    testing_support::OutputMaskGuard _quiet { 0xff000fffu };
    GameController* _gc = nullptr;
    GameMap* floor = nullptr;
    MyPlayer* player = nullptr;
    size_t baseEntities = 0;
};

} // namespace floor_fixture
