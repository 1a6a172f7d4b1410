// The floor's "map" record of the tower saves: written with the JSON document's typed setters,
// read back from the engine's dictionary form, where every value is text.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/containers.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/model/world/RecordKeys.h"

namespace
{

constexpr int kTileCount = MAP_GRID_SIZE * MAP_GRID_SIZE;

// The records of a list's entities in order; an empty document (which writes no key) when none packs.
template <class T> JsonObject* packList(const engine::RefVector<T>& list)
{
    auto* records = new JsonObject();
    for (T* entity : list)
        records->addArrayObject(entity->pack());
    return records;
}

// Where the player is saved: a continued run must not start on the stairs, so a player on the exit
// is moved to the first side neighbour it may enter (the exit itself when it may enter none).
TileCoord savedPlayerTile(MyPlayer* player, TileCoord exit)
{
    const TileCoord tile = player->getTilePosition();
    if (tile != exit)
        return tile;
    const TileCoord sides[] = { TileCoord(tile.col - 1, tile.row), TileCoord(tile.col + 1, tile.row),
        TileCoord(tile.col, tile.row - 1), TileCoord(tile.col, tile.row + 1) };
    for (const TileCoord& side : sides) {
        if (player->canPassTile(side))
            return side;
    }
    return tile;
}

// Every monster and map object stands on a tile of its own, and a trigger covers at least one:
// a list longer than the floor's tiles is no floor of this game.
constexpr double kMostEntities = kTileCount;
// A camera field reaches a few tiles beyond the grid on every side.
constexpr double kFieldReach = (MAP_GRID_SIZE + 20) * MAP_TILE_LENGTH;
constexpr double kLastTile = MAP_GRID_SIZE - 1;
// The endless floors raise the rate by 0.035 and lower the resistance by 10 a floor.
constexpr double kMostUpRate = 10000;
constexpr double kMostResistChange = 10000000;

const RecordKey kMapKeys[] = {
    { "mid", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "open", RecordKind::BOOL, 0, 1, 0 },
    { "pass", RecordKind::BOOL, 0, 1, 0 },
    { "prev", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "next", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "bcol", RecordKind::INT, 0, kLastTile, 0 },
    { "brow", RecordKind::INT, 0, kLastTile, 0 },
    { "pcol", RecordKind::INT, 0, kLastTile, 0 },
    { "prow", RecordKind::INT, 0, kLastTile, 0 },
    { "fieldx", RecordKind::NUMBER, -kFieldReach, kFieldReach, 0 },
    { "fieldy", RecordKind::NUMBER, -kFieldReach, kFieldReach, 0 },
    { "fieldw", RecordKind::NUMBER, 0, 2 * kFieldReach, 0 },
    { "fieldh", RecordKind::NUMBER, 0, 2 * kFieldReach, 0 },
    { "maxcol", RecordKind::INT, 0, kLastTile, 0 },
    { "maxrow", RecordKind::INT, 0, kLastTile, 0 },
    { "mincol", RecordKind::INT, 0, kLastTile, 0 },
    { "minrow", RecordKind::INT, 0, kLastTile, 0 },
    { "mycol", RecordKind::INT, 0, kLastTile, 0 },
    { "myrow", RecordKind::INT, 0, kLastTile, 0 },
    { "boss", RecordKind::INT, 0, UINT32_MAX, 0 },
    { "bossx", RecordKind::INT, 0, kLastTile, 0 },
    { "bossy", RecordKind::INT, 0, kLastTile, 0 },
    { "uprate", RecordKind::NUMBER, 0, kMostUpRate, 0 },
    { "resmod", RecordKind::INT, -kMostResistChange, kMostResistChange, 0 },
    { "tiles", RecordKind::ARRAY, kTileCount, kTileCount, 0 },
    { "mons", RecordKind::ARRAY, 0, kMostEntities, 0 },
    { "objs", RecordKind::ARRAY, 0, kMostEntities, 0 },
    { "trigs", RecordKind::ARRAY, 0, kMostEntities, 0 },
};

// The entities of one list of the record, each read into a new entity that is neither keyed nor
// registered yet; false (logged) when an entry is no object or its entity cannot use it.
template <class T> bool readEntities(const RecordReader& reader, const char* key, engine::RefVector<T>& out)
{
    engine::Array* records = reader.arrayValue(key);
    if (!records)
        return true;
    for (std::size_t i = 0; i < records->count(); ++i) {
        engine::Dictionary* record = records->dictAtIndex(i);
        T* entity = new T();
        const bool read = record && entity->unpack(record);
        if (read)
            out.pushBack(entity);
        entity->release();
        if (!read) {
            OutputString(OUTPUT_ERROR, 10, "%s: entry %zu of \"%s\" cannot be read, the floor is not loaded.",
                reader.what().c_str(), i, key);
            return false;
        }
    }
    return true;
}

// Keys and registers an entity that was read.
template <class T> void registerEntity(T* entity)
{
    if (entity->getIndexKey() == 0)
        entity->setIndexKey(newIncID());
    EntityMgr::singleton()->addEntity(entity);
}

// A tile names one occupant. An entity of the record on a tile that is taken already (by another
// entity of the record, the player or the exit) is moved to the nearest free floor tile of the
// record, searched as the floor searches a free tile; only one with no free tile near is left out.
class TilePlacer
{
public:
    TilePlacer(const std::vector<int>& kinds, TileCoord exit, TileCoord player, unsigned mapID)
        : _kinds(kinds)
        , _exit(exit)
        , _player(player)
        , _map_id(mapID)
    {
    }

    template <class T> void place(engine::RefVector<T>& list, const char* kind)
    {
        engine::RefVector<T> kept;
        for (std::size_t i = 0; i < list.size(); ++i) {
            T* entity = list.at(i);
            const TileCoord tile = entity->getTilePosition();
            if (!GameMap::isInside(tile.col, tile.row) || take(tile)) {
                kept.pushBack(entity);
                continue;
            }
            const TileCoord free = nearestFree(tile);
            if (free.col < 0) {
                OutputString(OUTPUT_ERROR, 15, "map record %u: a %s on tile %d,%d that another holds is left out",
                    _map_id, kind, tile.col, tile.row);
                continue;
            }
            take(free);
            moveTo(entity, free);
            OutputString(OUTPUT_WARNING, 15, "map record %u: a %s on tile %d,%d that another holds stands on %d,%d",
                _map_id, kind, tile.col, tile.row, free.col, free.row);
            kept.pushBack(entity);
        }
        list.swap(kept);
    }

private:
    static constexpr int kSearchRadius = 10;

    static void moveTo(Unit* unit, TileCoord tile) { unit->setTilePosition(tile, true); }
    static void moveTo(MapObject* object, TileCoord tile) { object->setTilePosition(tile); }

    bool isFree(TileCoord tile) const
    {
        return GameMap::isInside(tile.col, tile.row)
            && _kinds[std::size_t(tile.row * MAP_GRID_SIZE + tile.col)] == MAP_TILE_FLOOR && tile != _exit
            && tile != _player && _taken.count(tile.row * MAP_GRID_SIZE + tile.col) == 0;
    }
    // True when the tile was free of the record's entities and the player and is now taken.
    bool take(TileCoord tile)
    {
        return tile != _player && _taken.insert(tile.row * MAP_GRID_SIZE + tile.col).second;
    }
    TileCoord nearestFree(TileCoord around) const
    {
        for (int r = 1; r <= kSearchRadius; ++r)
            for (int row = around.row - r; row <= around.row + r; ++row)
                for (int col = around.col - r; col <= around.col + r; ++col)
                    if (isFree(TileCoord(col, row)))
                        return TileCoord(col, row);
        return TileCoord(-1, -1);
    }

    const std::vector<int>& _kinds;
    const TileCoord _exit;
    const TileCoord _player;
    const unsigned _map_id;
    std::set<int> _taken;
};

} // namespace

JsonObject* GameMap::pack()
{
    const MapTemplate* _temp = _template;
    MYLIB_CHECK_RETURN(_temp, nullptr);

    auto* record = new JsonObject();
    record->autorelease();
    record->setDictInt32("mid", int(_temp->getID()));
    record->setDictBoolean("open", _opened);
    record->setDictBoolean("pass", _passed);
    record->setDictInt32("prev", int(getPrevMapID()));
    record->setDictInt32("next", int(getNextMapID()));
    record->setDictInt32("bcol", _born_tile.col);
    record->setDictInt32("brow", _born_tile.row);
    record->setDictInt32("pcol", _pass_tile.col);
    record->setDictInt32("prow", _pass_tile.row);
    record->setDictDouble("fieldx", double(_real_rield.origin.x));
    record->setDictDouble("fieldy", double(_real_rield.origin.y));
    record->setDictDouble("fieldw", double(_real_rield.size.width));
    record->setDictDouble("fieldh", double(_real_rield.size.height));
    record->setDictInt32("maxcol", _max_tile.col);
    record->setDictInt32("maxrow", _max_tile.row);
    record->setDictInt32("mincol", _min_tile.col);
    record->setDictInt32("minrow", _min_tile.row);
    // Without a player there is no tile to keep; the entry stands in for it.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    const TileCoord mine = player ? savedPlayerTile(player, _pass_tile) : _born_tile;
    record->setDictInt32("mycol", mine.col);
    record->setDictInt32("myrow", mine.row);
    record->setDictInt32("boss", int(_boss_id));
    record->setDictInt32("bossx", _boss_position.col);
    record->setDictInt32("bossy", _boss_position.row);
    record->setDictDouble("uprate", double(_up_rate));
    record->setDictInt32("resmod", _resist_modification);

    auto* kinds = new JsonObject();
    for (const auto& row : _tiles)
        for (const MapTile& tile : row)
            kinds->addArrayInt32(tile.kind);
    record->setDictObject("tiles", kinds);
    kinds->release();

    JsonObject* lists[] = { packList(_monsters), packList(_map_objects), packList(_triggers) };
    const char* keys[] = { "mons", "objs", "trigs" };
    for (int i = 0; i < 3; ++i) {
        // An empty list writes no key at all; reading treats a missing list as empty.
        record->setDictObject(keys[i], lists[i]);
        lists[i]->release();
    }
    return record;
}

bool GameMap::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN(dict, false);

    // The whole record is read and checked before anything changes, so that a refused record
    // leaves the floor, the registry and the player as they were.
    const unsigned mapID = RecordReader(dict, "map record", kMapKeys).uintValue("mid");
    const RecordReader reader(dict, StringWithFormat("map record %u", mapID), kMapKeys);
    MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(mapID);
    if (!temp) {
        OutputString(OUTPUT_ERROR, 10, "map record: no map template %u, the floor is not loaded.", mapID);
        return false;
    }
    engine::Array* kinds = reader.arrayValue("tiles");
    const std::size_t kindCount = kinds ? kinds->count() : 0;
    if (kindCount != std::size_t(kTileCount)) {
        OutputString(OUTPUT_ERROR, 10, "map record %u: %zu tiles instead of %d, the floor is not loaded.", mapID,
            kindCount, kTileCount);
        return false;
    }
    std::vector<int> tileKinds(std::size_t(kTileCount), MAP_TILE_NONE);
    for (std::size_t i = 0; i < tileKinds.size(); ++i) {
        double kind = -1;
        if (!RecordNumber(kinds->objectAtIndex(i), kind) || kind < MAP_TILE_NONE || kind > MAP_TILE_FLOOR
            || kind != std::trunc(kind)) {
            OutputString(OUTPUT_ERROR, 10, "map record %u: tile %zu is of no kind, the floor is not loaded.", mapID, i);
            return false;
        }
        tileKinds[i] = int(kind);
    }
    if (!reader.withinRange("mons") || !reader.withinRange("objs") || !reader.withinRange("trigs"))
        return false;
    engine::RefVector<Monster> monsters;
    engine::RefVector<MapObject> objects;
    engine::RefVector<MapTrigger> triggers;
    if (!readEntities(reader, "mons", monsters) || !readEntities(reader, "objs", objects)
        || !readEntities(reader, "trigs", triggers))
        return false;
    // Objects never move, so they keep their tiles first; monsters may have walked onto one.
    TilePlacer placer(tileKinds, TileCoord(reader.intValue("pcol"), reader.intValue("prow")),
        TileCoord(reader.intValue("mycol"), reader.intValue("myrow")), mapID);
    placer.place(objects, "map object");
    placer.place(monsters, "monster");

    _template = temp;
    _up_rate = reader.floatValue("uprate");
    _resist_modification = reader.intValue("resmod");
    _opened = reader.boolValue("open");
    _passed = reader.boolValue("pass");
    _prev_id = reader.uintValue("prev");
    _next_id = reader.uintValue("next");
    _born_tile = TileCoord(reader.intValue("bcol"), reader.intValue("brow"));
    _pass_tile = TileCoord(reader.intValue("pcol"), reader.intValue("prow"));
    _real_rield = engine::Rect(reader.floatValue("fieldx"), reader.floatValue("fieldy"), reader.floatValue("fieldw"),
        reader.floatValue("fieldh"));
    _max_tile = TileCoord(reader.intValue("maxcol"), reader.intValue("maxrow"));
    _min_tile = TileCoord(reader.intValue("mincol"), reader.intValue("minrow"));
    _boss_id = reader.uintValue("boss");
    _boss_position = TileCoord(reader.intValue("bossx"), reader.intValue("bossy"));

    if (MyPlayer* player = GameController::singleton()->getMyPlayer()) {
        player->setTilePosition(TileCoord(reader.intValue("mycol"), reader.intValue("myrow")), true);
        if (Pet* pet = player->getFollowingPet())
            pet->setTilePosition(pet->getTilePosition(), true);
    }

    for (int i = 0; i < kTileCount; ++i)
        _tiles[i / MAP_GRID_SIZE][i % MAP_GRID_SIZE].kind = tileKinds[std::size_t(i)];

    // The entities the floor held before leave the registry and their tiles with the lists, so that
    // none stays registered, or marks a tile, without a floor to hold it.
    std::set<unsigned> gone;
    EntityMgr* registry = EntityMgr::singleton();
    for (Monster* monster : engine::RefVector<Monster>(_monsters)) {
        gone.insert(monster->getIndexKey());
        registry->removeEntity(monster);
    }
    for (MapObject* object : engine::RefVector<MapObject>(_map_objects)) {
        gone.insert(object->getIndexKey());
        registry->removeEntity(object);
    }
    for (MapTrigger* trigger : engine::RefVector<MapTrigger>(_triggers))
        registry->removeEntity(trigger);
    _monsters.clear();
    _map_objects.clear();
    _triggers.clear();
    if (!gone.empty()) {
        for (auto& row : _tiles)
            for (MapTile& tile : row)
                if (tile.occupant != 0 && gone.count(tile.occupant))
                    tile.occupant = 0;
    }

    const bool hideMonsters = temp->getMapConType() == MAP_CON_BOSS_HIDDEN;
    for (Monster* monster : monsters) {
        registerEntity(monster);
        if (hideMonsters)
            monster->setState(UnitState::HIDE);
        _monsters.pushBack(monster);
        const TileCoord tile = monster->getTilePosition();
        if (isInside(tile.col, tile.row))
            _tiles[tile.row][tile.col].occupant = monster->getIndexKey();
    }
    for (MapObject* object : objects) {
        registerEntity(object);
        _map_objects.pushBack(object);
        const TileCoord tile = object->getTilePosition();
        if (isInside(tile.col, tile.row))
            _tiles[tile.row][tile.col].occupant = object->getIndexKey();
    }
    for (MapTrigger* trigger : triggers) {
        registerEntity(trigger);
        _triggers.pushBack(trigger);
    }
    return true;
}
