// The two small entities of a floor besides the units: a MapObject stands on one tile (chests,
// barrels, racks, portals, blocking objects ...) and a MapTrigger is a rectangle of the floor in map
// units that runs a script when the player walks in and another when the player walks out. The
// floor owns both through its lists and the registry; neither one places or removes itself, and
// neither runs a script other than the ones attached to it.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"

class MapObject : public Entity
{
public:
    MapObject() = default;
    ~MapObject() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // Entity's record plus "t", "n", "x", "y", "b" and "p". A kind beyond 0 to 37 is refused and
    // changes nothing; the tile is kept on the grid.
    JsonObject* pack() override;
    bool unpack(engine::Dictionary* record) override;

    virtual const std::string& getKeyName() const { return _key_name; }
    virtual void setKeyName(const std::string& name) { _key_name = name; }
    virtual MapObjType getObjectType() const { return _object_type; }
    virtual void setObjectType(MapObjType type) { _object_type = type; }

    TileCoord getTilePosition() const { return _tile_position; }
    void setTilePosition(TileCoord tile) { _tile_position = tile; }
    // Where the object stands on the floor, in map units.
    engine::Vec2 getMapPosition() const { return GameMap::calPositionWithTile(_tile_position); }
    int getParam() const { return _param; }
    void setParam(int param) { _param = param; }
    bool isBroken() const { return _broken; }
    void setBroken(bool broken) { _broken = broken; }

    // Whether units cannot walk onto its tile; some kinds stop blocking once broken.
    bool isObstacle() const;
    // Only an unbroken type 21 turns its tile into no floor for the scene.
    bool isBlock() const;
    // Runs the "OnOpened" script.
    void onOpened();

private:
    MapObjType _object_type = 0;
    std::string _key_name;
    TileCoord _tile_position;
    bool _broken = false;
    int _param = 0;
};

class MapTrigger : public Entity
{
public:
    MapTrigger() = default;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // Entity's record plus "n", "re" and the area as whole map units "x", "y", "w", "h".
    JsonObject* pack() override;
    bool unpack(engine::Dictionary* record) override;

    virtual const std::string& getKeyName() const { return _key_name; }
    virtual void setKeyName(const std::string& name) { _key_name = name; }
    virtual bool getRepeatable() const { return _repeatable; }
    // Only the low bit counts.
    virtual void setRepeatable(int repeatable) { _repeatable = (repeatable & 1) != 0; }
    // The corner of the area with the smaller coordinates.
    virtual engine::Vec2 getMapPosition() const { return _map_position; }
    virtual void setMapPosition(const engine::Vec2& position) { _map_position = position; }
    virtual engine::Size getSize() const { return _size; }
    virtual void setSize(const engine::Size& size) { _size = size; }

    bool isRepeatable() const { return getRepeatable(); }
    bool isPlayerInside() const { return _player_inside; }

    // Tests the player's square (100 map units, centred on the position) against the area; true when
    // the player has just entered or just left, after running the matching script.
    bool updateWithPlayerPosition(const engine::Vec2& playerMapPosition);
    void onPlayerEnter();
    void onPlayerLeave();

private:
    std::string _key_name;
    bool _repeatable = false;
    engine::Vec2 _map_position;
    engine::Size _size;
    bool _player_inside = false;
};
