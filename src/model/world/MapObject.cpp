#include "src/model/world/MapObject.h"

#include "mylib/common/output.h"
#include "src/control/ScriptMgr.h"

namespace
{

// Saves hold whole map units; a value beyond the int range (a damaged record) saturates.
int truncateToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return int(value);
}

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
    if (!Entity::unpack(record))
        return false;
    setObjectType(record->intForKey("t"));
    setKeyName(record->valueForKey("n"));
    setTilePosition(TileCoord(record->intForKey("x"), record->intForKey("y")));
    setBroken(record->boolForKey("b"));
    setParam(record->intForKey("p"));
    return true;
}

bool MapObject::isObstacle() const
{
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
    setKeyName(record->valueForKey("n"));
    setRepeatable(record->boolForKey("re") ? 1 : 0);
    setMapPosition(engine::Vec2(record->floatForKey("x"), record->floatForKey("y")));
    setSize(engine::Size(record->floatForKey("w"), record->floatForKey("h")));
    _player_inside = false;
    return true;
}

bool MapTrigger::updateWithPlayerPosition(const engine::Vec2& playerMapPosition)
{
    const float half = MAP_TILE_LENGTH / 2;
    const engine::Rect player(playerMapPosition.x - half, playerMapPosition.y - half, MAP_TILE_LENGTH, MAP_TILE_LENGTH);
    const engine::Rect area(_map_position.x, _map_position.y, _size.width, _size.height);
    const bool inside = player.intersectsRect(area);
    if (inside == _player_inside)
        return false;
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
