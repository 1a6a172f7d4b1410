// The floor's "map" record of the tower saves: written with the JSON document's typed setters,
// read back from the engine's dictionary form, where every value is text.
#include <functional>
#include <set>
#include <string>

#include "engine/containers.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Pet.h"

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

// Constructs, keys and registers an entity of a record, then lets it read the record. An entity
// whose own reading fails is still kept: its class decides what a failed read leaves.
template <class T> T* loadEntity(engine::Dictionary* record)
{
    T* entity = new T();
    if (entity->getIndexKey() == 0)
        entity->setIndexKey(newIncID());
    EntityMgr::singleton()->addEntity(entity);
    entity->unpack(record);
    return entity;
}

template <class T> void forEachRecord(engine::Dictionary* dict, const char* key, const std::function<void(T*)>& place)
{
    engine::Array* records = dict->arrayForKey(key);
    if (!records)
        return;
    for (std::size_t i = 0; i < records->count(); ++i) {
        engine::Dictionary* record = records->dictAtIndex(i);
        if (!record)
            continue;
        T* entity = loadEntity<T>(record);
        place(entity);
        entity->release();
    }
}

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

    // Everything is checked before anything changes, so that a refused record leaves the floor whole.
    const unsigned mapID = dict->uintForKey("mid");
    MapTemplate* temp = EntityMgr::singleton()->getTemplate<MapTemplate>(mapID);
    if (!temp) {
        OutputString(OUTPUT_ERROR, 10, "map record: no map template %u, the floor is not loaded.", mapID);
        return false;
    }
    engine::Array* kinds = dict->arrayForKey("tiles");
    const std::size_t kindCount = kinds ? kinds->count() : 0;
    if (kindCount != std::size_t(kTileCount)) {
        OutputString(OUTPUT_ERROR, 10, "map record %u: %zu tiles instead of %d, the floor is not loaded.", mapID,
            kindCount, kTileCount);
        return false;
    }

    _template = temp;
    const bool hideMonsters = temp->getMapConType() == MAP_CON_BOSS_HIDDEN;
    _up_rate = dict->floatForKey("uprate");
    _resist_modification = dict->intForKey("resmod");
    _opened = dict->boolForKey("open");
    _passed = dict->boolForKey("pass");
    _prev_id = dict->uintForKey("prev");
    _next_id = dict->uintForKey("next");
    _born_tile = TileCoord(dict->intForKey("bcol"), dict->intForKey("brow"));
    _pass_tile = TileCoord(dict->intForKey("pcol"), dict->intForKey("prow"));
    _real_rield = engine::Rect(dict->floatForKey("fieldx"), dict->floatForKey("fieldy"), dict->floatForKey("fieldw"),
        dict->floatForKey("fieldh"));
    _max_tile = TileCoord(dict->intForKey("maxcol"), dict->intForKey("maxrow"));
    _min_tile = TileCoord(dict->intForKey("mincol"), dict->intForKey("minrow"));
    _boss_id = dict->uintForKey("boss");
    _boss_position = TileCoord(dict->intForKey("bossx"), dict->intForKey("bossy"));

    if (MyPlayer* player = GameController::singleton()->getMyPlayer()) {
        player->setTilePosition(TileCoord(dict->intForKey("mycol"), dict->intForKey("myrow")), true);
        if (Pet* pet = player->getFollowingPet())
            pet->setTilePosition(pet->getTilePosition(), true);
    }

    for (int i = 0; i < kTileCount; ++i)
        _tiles[i / MAP_GRID_SIZE][i % MAP_GRID_SIZE].kind
            = engine::String(kinds->stringAtIndex(std::size_t(i))).intValue();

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

    forEachRecord<Monster>(dict, "mons", [this, hideMonsters](Monster* monster) {
        if (hideMonsters)
            monster->setState(UnitState::HIDE);
        _monsters.pushBack(monster);
        const TileCoord tile = monster->getTilePosition();
        if (isInside(tile.col, tile.row))
            _tiles[tile.row][tile.col].occupant = monster->getIndexKey();
    });
    forEachRecord<MapObject>(dict, "objs", [this](MapObject* object) {
        _map_objects.pushBack(object);
        const TileCoord tile = object->getTilePosition();
        if (isInside(tile.col, tile.row))
            _tiles[tile.row][tile.col].occupant = object->getIndexKey();
    });
    forEachRecord<MapTrigger>(dict, "trigs", [this](MapTrigger* trigger) { _triggers.pushBack(trigger); });
    return true;
}
