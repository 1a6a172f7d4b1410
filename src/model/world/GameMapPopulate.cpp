#include <algorithm>

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Pet.h"

namespace
{

// The tiles that placing must keep free for the player and the pet that follows it.
struct PlayerTiles {
    bool hasPlayer = false;
    TileCoord player;
    TileCoord pet; // (0, 0) without a following pet

    PlayerTiles()
    {
        MyPlayer* me = GameController::singleton()->getMyPlayer();
        if (!me)
            return;
        hasPlayer = true;
        player = me->getTilePosition();
        if (Pet* follower = me->getFollowingPet())
            pet = follower->getTilePosition();
    }

    bool isTaken(const TileCoord& tile) const { return (hasPlayer && tile == player) || tile == pet; }
};

// A tile given by a caller must lie on the grid and be free, or the new entity would take the
// place of the one already standing there.
bool canPlaceOn(const GameMap& floor, const TileCoord& tile)
{
    MYLIB_CHECK_RETURN(GameMap::isInside(tile.col, tile.row), false);
    return floor.getTile(tile.col, tile.row).occupant == 0;
}

void setOccupant(GameMap& floor, const TileCoord& tile, unsigned ik)
{
    MapTile cell = floor.getTile(tile.col, tile.row);
    cell.occupant = ik;
    floor.setTile(tile.col, tile.row, cell);
}

} // namespace

MapObject* GameMap::addRandomObject(MapObjType type, int param, TileCoord tile)
{
    if (tile == TileCoord(0, 0)) {
        const PlayerTiles keep;
        std::vector<TileCoord> deadEnds;
        const int rowFrom = std::max(_min_tile.row, 0);
        const int rowTo = std::min(_max_tile.row, MAP_GRID_SIZE - 1);
        const int colFrom = std::max(_min_tile.col, 0);
        const int colTo = std::min(_max_tile.col, MAP_GRID_SIZE - 1);
        for (int row = rowFrom; row <= rowTo; ++row) {
            for (int col = colFrom; col <= colTo; ++col) {
                const TileCoord at(col, row);
                const MapTile& cell = _tiles[row][col];
                if (cell.kind != MAP_TILE_FLOOR || cell.occupant != 0 || at == _pass_tile || keep.isTaken(at))
                    continue;
                const int walls = int(kindAt(col + 1, row) == MAP_TILE_WALL)
                    + int(kindAt(col - 1, row) == MAP_TILE_WALL) + int(kindAt(col, row + 1) == MAP_TILE_WALL)
                    + int(kindAt(col, row - 1) == MAP_TILE_WALL);
                if (walls == 3)
                    deadEnds.push_back(at);
            }
        }
        if (deadEnds.empty())
            return nullptr;
        tile = deadEnds[engine::arc4random() % deadEnds.size()];
    } else if (!canPlaceOn(*this, tile)) {
        return nullptr;
    }

    MapObject* object = EntityMgr::singleton()->createEntity<MapObject>(0);
    MYLIB_CHECK_RETURN(object, nullptr);
    object->setObjectType(type);
    object->setParam(param);
    object->setTilePosition(tile);
    EntityMgr::singleton()->addEntity(object);
    _map_objects.pushBack(object);
    setOccupant(*this, tile, object->getIndexKey());
    return object;
}

Monster* GameMap::addRandomMonster(unsigned monsterID, int rank, int level, TileCoord tile)
{
    if (tile.col == 0 || tile.row == 0) {
        const PlayerTiles keep;
        const std::vector<TileCoord> roads = getRoads([&keep](const TileCoord& at) { return !keep.isTaken(at); });
        if (roads.empty())
            return nullptr;
        tile = roads[engine::arc4random() % roads.size()];
    } else if (!canPlaceOn(*this, tile)) {
        return nullptr;
    }

    auto* data = engine::Dictionary::create();
    data->setString("id", StringWithFormat("%u", monsterID));
    data->setString("lv", StringWithFormat("%d", level));
    data->setString("r", StringWithFormat("%d", rank));
    Monster* monster = EntityMgr::singleton()->createEntity<Monster>(0, data);
    if (!monster)
        return nullptr;
    EntityMgr::singleton()->addEntity(monster);
    monster->setMapPosition(calPositionWithTile(tile), false);
    monster->setTilePosition(tile, false);
    _monsters.pushBack(monster);
    setOccupant(*this, tile, monster->getIndexKey());
    return monster;
}

namespace
{

// Frees the tiles that carry the key: the entity's own tile and, in each row of the paved area,
// the first tile holding it (a walking monster moves its key from tile to tile).
void clearOccupant(GameMap& floor, unsigned ik, const TileCoord& own)
{
    if (ik == 0)
        return;
    if (floor.getTile(own.col, own.row).occupant == ik)
        setOccupant(floor, own, 0);
    const TileCoord lo = floor.getMinTile();
    const TileCoord hi = floor.getMaxTile();
    const int rowTo = std::min(hi.row, MAP_GRID_SIZE - 1);
    const int colTo = std::min(hi.col, MAP_GRID_SIZE - 1);
    for (int row = std::max(lo.row, 0); row <= rowTo; ++row) {
        for (int col = std::max(lo.col, 0); col <= colTo; ++col) {
            if (floor.getTile(col, row).occupant == ik) {
                setOccupant(floor, TileCoord(col, row), 0);
                break;
            }
        }
    }
}

} // namespace

void GameMap::removeMonster(Monster* monster)
{
    MYLIB_CHECK_RETURN_VOID(monster);
    // The list may hold the last reference; the registry still needs the monster after it.
    monster->retain();
    clearOccupant(*this, monster->getIndexKey(), monster->getTilePosition());
    _monsters.eraseObject(monster);
    monster->dropSkillState();
    EntityMgr::singleton()->removeEntity(monster);
    monster->release();
}

void GameMap::removeMapObject(MapObject* object)
{
    MYLIB_CHECK_RETURN_VOID(object);
    object->retain();
    clearOccupant(*this, object->getIndexKey(), object->getTilePosition());
    _map_objects.eraseObject(object);
    EntityMgr::singleton()->removeEntity(object);
    object->release();
}

void GameMap::removeMapTrigger(MapTrigger* trigger)
{
    if (!trigger)
        return;
    trigger->retain();
    _triggers.eraseObject(trigger);
    EntityMgr::singleton()->removeEntity(trigger);
    trigger->release();
}

void GameMap::updateTriggers(const engine::Vec2& playerPosition)
{
    // A trigger's script may change the floor's triggers (or rebuild the whole floor): the walk
    // goes over a copy and passes over what has left the floor meanwhile.
    const engine::RefVector<MapTrigger> snapshot = _triggers;
    for (MapTrigger* trigger : snapshot) {
        if (!_triggers.contains(trigger))
            continue;
        if (trigger->updateWithPlayerPosition(playerPosition) && !trigger->isRepeatable())
            removeMapTrigger(trigger);
    }
}
