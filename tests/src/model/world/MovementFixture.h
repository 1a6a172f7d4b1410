// A fixture for the movement and explore behaviours: the controller started from the shipped data,
// the message numbers of the shipped script, a floor drawn as ASCII, units and map objects placed
// on it, and frames stepped with a fixed time step while the client messages posted are recorded.
// Everything it registers is dropped with the registry when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/behavior.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Unit.h"
#include "support/messagelog.h"
#include "support/outputmask.h"
#include "support/worldteardown.h"

namespace movement_fixture
{

inline std::string tileText(TileCoord tile)
{
    return "(" + std::to_string(tile.col) + "," + std::to_string(tile.row) + ")";
}

// A unit that writes its movement hooks down.
class HookUnit : public Unit
{
public:
    void onStartMove(TileCoord from, TileCoord to) override
    {
        hooks.push_back("start " + tileText(from) + " " + tileText(to));
    }
    void onArriveTile(TileCoord from, TileCoord to) override
    {
        hooks.push_back("tile " + tileText(from) + " " + tileText(to) + " at " + tileText(getTilePosition()));
    }
    void onArriveDestination(TileCoord from, TileCoord to) override
    {
        hooks.push_back("dest " + tileText(from) + " " + tileText(to) + " at " + tileText(getTilePosition()));
    }

    std::vector<std::string> hooks;
};

using testing_support::MessageLog;

class MovementFixture : public ::testing::Test
{
protected:
    static constexpr float kStep = 0.1f;

    void SetUp() override
    {
        _player = testing_support::startWorld(&_saved_paths);
        _floor = GameController::singleton()->getGameMap();
        ASSERT_NE(_player, nullptr);
        ASSERT_NE(_floor, nullptr);
        _log = new MessageLog();
        listen("C_UNIT_MOVE", { "ik", "col", "row", "x", "y" });
        listen("C_UNIT_CHANGE_STATE", { "ik", "loop" });
        listen("C_HERO_VISIBLE", { "vis" });
        listen("C_OPEN_EXPLORE_OP", { "op" });
        listen("C_CLOSE_EXPLORE_OP", {});
        deliver();
        messages().clear();
    }

    void TearDown() override { testing_support::tearDownWorld(_log, _saved_paths); }

    void listen(const std::string& name, std::vector<std::string> keys)
    {
        const unsigned number = MsgMap::singleton()->getMsgNumber(name);
        ASSERT_NE(number, 0u) << name;
        _log->names[number] = name;
        _log->keys[number] = std::move(keys);
        MsgCenter::singleton()->addReceiver(number, _log, msg_selector(MessageLog::receive));
    }

    void deliver() { MsgCenter::singleton()->beforeOneScene(); }
    std::vector<std::string>& messages() { return _log->lines; }
    // The recorded messages of one name, emptied from the log.
    std::vector<std::string> take(const std::string& name)
    {
        std::vector<std::string> out, rest;
        for (const std::string& line : _log->lines)
            (line.compare(0, name.size() + 1, name + " ") == 0 || line == name ? out : rest).push_back(line);
        _log->lines.swap(rest);
        return out;
    }

    // One frame: the registry's tick, then the messages it posted are delivered.
    void frame(float dt = kStep)
    {
        EntityMgr::singleton()->update(dt);
        deliver();
        engine::AutoreleasePool::getInstance()->clear();
    }
    static bool isIdle(Actor* actor)
    {
        return dynamic_cast<BehaviorIdle*>(actor->getBehaviorChain()->getCurrentBehavior()) != nullptr;
    }
    // Frames until the actor's chain is idle; the number of frames, or -1 after the limit.
    int runUntilIdle(Actor* actor, int limit = 500)
    {
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (isIdle(actor))
                return n;
        }
        return -1;
    }

    // Draws the floor, the picture's first line being row 0: '#' wall, ' ' nothing, any other
    // character floor. 'E' marks the exit; every other letter is remembered by its tile.
    void draw(const std::vector<std::string>& rows)
    {
        for (int row = 0; row < int(rows.size()); ++row) {
            for (int col = 0; col < int(rows[row].size()); ++col) {
                const char c = rows[row][col];
                MapTile tile;
                tile.kind = c == '#' ? MAP_TILE_WALL : c == ' ' ? MAP_TILE_NONE : MAP_TILE_FLOOR;
                _floor->setTile(col, row, tile);
                if (c == 'E')
                    _floor->setPassTile(TileCoord(col, row));
                if (c != '#' && c != ' ' && c != '.')
                    _marks[c] = TileCoord(col, row);
            }
        }
    }
    TileCoord mark(char c) { return _marks.at(c); }

    void occupy(TileCoord tile, unsigned ik)
    {
        MapTile cell = _floor->getTile(tile.col, tile.row);
        cell.occupant = ik;
        _floor->setTile(tile.col, tile.row, cell);
    }
    // Registered and standing on the tile's point.
    template <class T> T* place(T* unit, TileCoord tile)
    {
        unit->setIndexKey(newIncID());
        unit->setCurHP(10);
        unit->setTilePosition(tile, true);
        EXPECT_TRUE(EntityMgr::singleton()->addEntity(unit));
        unit->release();
        _placed.push_back(unit->getIndexKey());
        return unit;
    }
    Monster* placeMonster(TileCoord tile)
    {
        Monster* monster = place(new Monster(), tile);
        occupy(tile, monster->getIndexKey());
        return monster;
    }
    MapObject* placeObject(TileCoord tile, MapObjType type, bool broken = false)
    {
        auto* object = new MapObject();
        object->setIndexKey(newIncID());
        object->setObjectType(type);
        object->setBroken(broken);
        object->setTilePosition(tile);
        EXPECT_TRUE(EntityMgr::singleton()->addEntity(object));
        object->release();
        _placed.push_back(object->getIndexKey());
        occupy(tile, object->getIndexKey());
        return object;
    }
    void placePlayer(TileCoord tile)
    {
        _player->setCurHP(100);
        _player->setTilePosition(tile, true);
    }
    // Takes away what was placed and drawn, and the messages recorded; the player stays.
    void clearFloor()
    {
        for (unsigned ik : _placed)
            EntityMgr::singleton()->removeEntityWithIK(ik);
        _placed.clear();
        engine::AutoreleasePool::getInstance()->clear();
        _floor->clearDungeon();
        _floor->setPassTile(TileCoord());
        _marks.clear();
        messages().clear();
    }

    testing_support::OutputMaskGuard _mask { 0 };
    std::vector<std::string> _saved_paths;
    MyPlayer* _player = nullptr;
    GameMap* _floor = nullptr;
    MessageLog* _log = nullptr;
    std::map<char, TileCoord> _marks;
    std::vector<unsigned> _placed;
};

} // namespace movement_fixture
