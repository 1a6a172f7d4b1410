/*
 * Turns map objects and triggers into save records and back, tells whether an object blocks its
 * tile, and fires the scripts attached to either. Packing extends the record that Entity builds
 * with short keys; unpacking reads the same keys through a RecordReader whose table holds the
 * accepted range of each. Events go through one helper that finds the script by event name. A
 * trigger has to be fed the player's position again and again: it remembers whether the player was
 * inside at the last call and acts only on a change.
 */
#include "src/model/world/MapObject.h"

#include "mylib/common/output.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// Saves hold whole map units; a value beyond the int range (a damaged record) saturates.
int truncateToInt(float value)
{
    // Only NaN differs from itself; converting it to int would be undefined, so it becomes 0.
    if (!(value == value))
        return 0;
    // As a float this literal rounds up to 2147483648, the first value that no longer fits, so the
    // comparison has to include equality.
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    // The fraction is cut towards zero: 12.9 gives 12 and -0.5 gives 0.
    return int(value);
}

// Kinds run from 1 to 37; 0 is the kind of no object. A kind beyond them is no object of this
// game, and the record is refused rather than turned into another kind.
const RecordKey kMapObjectKeys[] = {
    { "t", RecordKind::INT, 0, 37, 0 },
    { "n", RecordKind::TEXT, 0, 256, 0 },
    { "x", RecordKind::INT, 0, MAP_GRID_SIZE - 1, 0 },
    { "y", RecordKind::INT, 0, MAP_GRID_SIZE - 1, 0 },
    { "b", RecordKind::BOOL, 0, 1, 0 },
    { "p", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
};

// A trigger's area lies on or around the floor of 100 x 100 tiles of 100 map units (a fixed
// floor's file may place it a little off the grid).
constexpr double kFloorLength = MAP_GRID_SIZE * MAP_TILE_LENGTH;

// With 10000 units to a side, a corner may lie from -10000 to 20000 and a side may measure 0 to
// 20000.
const RecordKey kMapTriggerKeys[] = {
    { "n", RecordKind::TEXT, 0, 256, 0 },
    { "re", RecordKind::BOOL, 0, 1, 0 },
    { "x", RecordKind::NUMBER, -kFloorLength, 2 * kFloorLength, 0 },
    { "y", RecordKind::NUMBER, -kFloorLength, 2 * kFloorLength, 0 },
    { "w", RecordKind::NUMBER, 0, 2 * kFloorLength, 0 },
    { "h", RecordKind::NUMBER, 0, 2 * kFloorLength, 0 },
};

void runEventScript(const Entity& entity, const char* event)
{
    const std::string& script = entity.getScript(event);
    if (script.empty())
        return;
    ScriptMgr::singleton()->runString(script);
}

} // namespace

MapObject::~MapObject()
{
    OutputString(OUTPUT_INFO, 4, "~MapObject");
}

std::string MapObject::realType() const
{
    return "MapObject";
}

bool MapObject::isTypeOf(const std::string& name) const
{
    return name == "MapObject" || Entity::isTypeOf(name);
}

JsonObject* MapObject::pack()
{
    JsonObject* record = Entity::pack();
    record->setDictInt32("t", _object_type);
    record->setDictString("n", _key_name.c_str());
    record->setDictInt32("x", _tile_position.col);
    record->setDictInt32("y", _tile_position.row);
    record->setDictBoolean("b", _broken);
    record->setDictInt32("p", _param);
    return record;
}

bool MapObject::unpack(engine::Dictionary* record)
{
    RecordReader reader(record, "map object", kMapObjectKeys);
    // The kind is tested before Entity::unpack runs, so a refused record has not touched any field
    // yet.
    if (!record || !reader.withinRange("t") || !Entity::unpack(record))
        return false;
    setObjectType(reader.intValue("t"));
    setKeyName(reader.textValue("n"));
    setTilePosition(TileCoord(reader.intValue("x"), reader.intValue("y")));
    setBroken(reader.boolValue("b"));
    setParam(reader.intValue("p"));
    return true;
}

bool MapObject::isObstacle() const
{
    // Three groups: the listed kinds block until broken, 0 and 32 never block, and the other kinds
    // up to 37 block even when broken. A broken kind 4 can be walked over, a broken kind 12
    // cannot.
    switch (_object_type) {
    case 4:
    case 5:
    case 21:
    case 23:
    case 25:
    case 28:
    case 31:
        return !_broken;
    case 0:
    case 32:
        return false;
    default:
        return _object_type >= 1 && _object_type <= 37;
    }
}

bool MapObject::isBlock() const
{
    return _object_type == 21 && !_broken;
}

void MapObject::onOpened()
{
    runEventScript(*this, "OnOpened");
}

std::string MapTrigger::realType() const
{
    return "MapTrigger";
}

bool MapTrigger::isTypeOf(const std::string& name) const
{
    return name == "MapTrigger" || Entity::isTypeOf(name);
}

JsonObject* MapTrigger::pack()
{
    JsonObject* record = Entity::pack();
    record->setDictString("n", _key_name.c_str());
    record->setDictBoolean("re", _repeatable);
    // The area loses its fractions here, so a corner at 12.9 comes back from a save at 12.
    record->setDictInt32("x", truncateToInt(_map_position.x));
    record->setDictInt32("y", truncateToInt(_map_position.y));
    record->setDictInt32("w", truncateToInt(_size.width));
    record->setDictInt32("h", truncateToInt(_size.height));
    return record;
}

bool MapTrigger::unpack(engine::Dictionary* record)
{
    if (!Entity::unpack(record))
        return false;
    RecordReader reader(record, "map trigger", kMapTriggerKeys);
    setKeyName(reader.textValue("n"));
    setRepeatable(reader.boolValue("re") ? 1 : 0);
    setMapPosition(engine::Vec2(reader.floatValue("x"), reader.floatValue("y")));
    setSize(engine::Size(reader.floatValue("w"), reader.floatValue("h")));
    // The flag is not part of the record. A player who stands in the area after loading therefore
    // counts as entering at the next update.
    _player_inside = false;
    return true;
}

bool MapTrigger::updateWithPlayerPosition(const engine::Vec2& playerMapPosition)
{
    // The player's square reaches half a tile to each side: at (250, 250) it covers 200 to 300 on
    // both axes.
    const float half = MAP_TILE_LENGTH / 2;
    const engine::Rect player(playerMapPosition.x - half, playerMapPosition.y - half, MAP_TILE_LENGTH, MAP_TILE_LENGTH);
    const engine::Rect area(_map_position.x, _map_position.y, _size.width, _size.height);
    const bool inside = player.intersectsRect(area);
    // Staying inside or staying outside runs nothing; only a crossing goes on.
    if (inside == _player_inside)
        return false;
    // The new state is stored before the script runs, so a script that leads back here with the
    // same position does not fire the event twice.
    _player_inside = inside;
    if (inside)
        onPlayerEnter();
    else
        onPlayerLeave();
    return true;
}

void MapTrigger::onPlayerEnter()
{
    runEventScript(*this, "OnPlayerEnter");
}

void MapTrigger::onPlayerLeave()
{
    runEventScript(*this, "OnPlayerLeave");
}
