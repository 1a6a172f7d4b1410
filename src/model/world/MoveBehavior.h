// The behaviours that move a unit over the current floor: a planned walk to a tile, the player's
// dash in one direction, the closing stand, and a straight-line teleport. Each runs in its unit's
// movement chain, reports every change of position and animation state to the screens and calls the
// unit's movement hooks. None of them retains its unit (the unit owns its chain), and none of them
// changes the floor's tiles or occupants.
#pragma once

#include <list>

#include "engine/geometry.h"
#include "mylib/common/behavior.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/GameMap.h"

class MyPlayer;
class Unit;

// Walks along a path of the floor's path finder to a destination, or to the tile before whatever
// occupies it or the player stands on. A cancel takes effect on reaching the next tile.
class MoveBehavior : public Behavior
{
    using Super = Behavior;

public:
    MoveBehavior(Unit* unit, const TileCoord& destination);

    bool init() override;
    void update(float dt) override;
    // The tile toward which the walk plans again on reaching its next tile; (0, 0) for none.
    virtual TileCoord getIntendedDestination() const { return _intended_destination; }
    virtual void setIntendedDestination(TileCoord tile) { _intended_destination = tile; }

    // Plans from the unit's tile; false (old destination kept) when no step can be planned.
    bool updateDestination(const TileCoord& tile);
    // Whether the walk stops before the tile: the last tile of the path holds something in the way.
    bool isNearEntity(const TileCoord& tile);

    TileCoord getDestination() const { return _destination; }
    const std::list<TileCoord>& getPath() const { return _path; }

private:
    void reportMove();

    TileCoord _intended_destination;
    Unit* _unit;
    TileCoord _destination;
    std::list<TileCoord> _path;
    engine::Vec2 _waypoint;
    TileCoord _last_tile;
};

// The player's dash: tile by tile in one direction until a wall, an occupant or the exit stops it;
// a monster in the way is attacked and a blocking object is picked up without moving.
class RushBehavior : public Behavior
{
    using Super = Behavior;

public:
    RushBehavior(MyPlayer* player, Direction direction);

    bool init() override;
    void update(float dt) override;

    // True when the rush stops at the occupant.
    bool touchEntity(unsigned ik);
    TileCoord getNextTile();

private:
    // False when the tile ahead stops the rush.
    bool canGoOn();

    MyPlayer* _player;
    Direction _direction;
    engine::Vec2 _waypoint;
    TileCoord _last_tile;
};

// Puts the unit back into the standing state and ends at once, even when cancelled.
class StandBehavior : public Behavior
{
    using Super = Behavior;

public:
    explicit StandBehavior(Unit* unit);

    bool init() override;

private:
    Unit* _unit;
};

// Carries the unit to a tile along a straight line in the given seconds; once running, a cancel
// does not stop it.
class TeleportBehavior : public Behavior
{
    using Super = Behavior;

public:
    TeleportBehavior(Unit* unit, const TileCoord& tile, float duration);

    bool init() override;
    void update(float dt) override;

private:
    Unit* _unit;
    TileCoord _origin_tile;
    TileCoord _target_tile;
    engine::Vec2 _start_position;
    engine::Vec2 _target_position;
    float _duration;
    float _elapsed = 0;
};
