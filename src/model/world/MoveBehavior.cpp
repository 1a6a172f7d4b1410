/*
 * Moves units over the current floor by changing their map position a little on each update and
 * reporting every change through GameController. A behaviour's init plans the first step or
 * refuses to start. For walks and dashes, update then heads for one waypoint at a time, sets the
 * unit exactly on it, runs the arrival hook and either picks the next waypoint or calls end. A
 * walk takes its waypoints from the path finder, a dash from the tile ahead of the player, while a
 * teleport interpolates between two fixed points. Neither walk nor dash leaves the MOVE state
 * itself; the standing behaviour does that.
 */
#include "src/model/world/MoveBehavior.h"

#include <cmath>
#include <cstdint>

#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/control/PathSeeker.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Unit.h"

namespace
{

GameMap* currentFloor()
{
    return GameController::singleton()->getGameMap();
}

bool isExitTile(const TileCoord& tile)
{
    GameMap* floor = currentFloor();
    return floor && floor->isExitTile(tile);
}

// A tie of the axes faces vertically; no offset at all faces -y.
Direction facingOfStep(const engine::Vec2& from, const engine::Vec2& to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    if (std::fabs(dx) > std::fabs(dy))
        return dx > 0 ? Direction::RIGHT : Direction::LEFT;
    return dy > 0 ? Direction::UP : Direction::DOWN;
}

// UP adds one to the row, in keeping with facingOfStep, where a growing y is UP. A value outside
// the four directions gives a zero step, which RushBehavior::init refuses.
TileCoord stepOf(Direction direction)
{
    switch (direction) {
    case Direction::UP:
        return TileCoord(0, 1);
    case Direction::DOWN:
        return TileCoord(0, -1);
    case Direction::LEFT:
        return TileCoord(-1, 0);
    case Direction::RIGHT:
        return TileCoord(1, 0);
    }
    return TileCoord(0, 0);
}

void reportUnitMove(Unit* unit)
{
    GameController::singleton()->notifyUnitMove(unit->getIndexKey(), unit->getMapPosition());
}

// Moves the unit straight toward the point by at most step map units; true when it is still short
// of the point (the remainder of a step is never carried past it).
bool stepToward(Unit* unit, const engine::Vec2& point, float step)
{
    const engine::Vec2 position = unit->getMapPosition();
    // On false the unit has not moved, and the caller sets it on the point. With a step of 12 and
    // 30 units to go, two calls leave 18 and then 6; the third returns false. A distance of zero
    // also ends here, before a vector without length would be normalized.
    if (position.distance(point) <= step)
        return false;
    unit->setMapPosition(position + (point - position).getNormalized() * step, false);
    reportUnitMove(unit);
    return true;
}

} // namespace

// ---- MoveBehavior ------------------------------------------------------------------------------

MoveBehavior::MoveBehavior(Unit* unit, const TileCoord& destination)
    : _unit(unit)
    , _destination(destination)
{
}

bool MoveBehavior::updateDestination(const TileCoord& tile)
{
    // The (0, 0) that means no intention is turned away here, before the path is touched, so
    // update can call this on every arrival and keep its present path.
    if (tile.col < 1 || tile.row < 1)
        return false;
    if (!currentFloor() || !_unit)
        return false;

    const TileCoord target = tile;
    CPathSeeker* seeker = CPathSeeker::Inst();
    // The floor is looked up on every call, so the cost function never outlives the floor it reads.
    seeker->SetCostFunction([target](int col, int row) -> int32_t {
        GameMap* floor = currentFloor();
        if (!floor)
            return -1;
        const TileCoord here(col, row);
        // Tested before the exit and the floor's cost, so the target costs 0 whatever is on it.
        // Whether that last tile is really entered is decided later, by isNearEntity and the exit
        // test in update.
        if (here == target)
            return 0;
        if (floor->isExitTile(here))
            return -1;
        return floor->calSeekCostWithTile(col, row);
    });
    CPathSeeker::Pathway found;
    seeker->SeekPath(_unit->getTilePosition(), tile, nullptr, &found, 0, true, nullptr);

    // The old path is dropped even if the search found nothing; update then sees an empty path and
    // ends the walk on the tile just reached.
    _path.clear();
    // The first tile is the one the unit stands on. Without it the front is the next tile to
    // enter, and a path of that tile alone counts as no path.
    if (!found.empty())
        found.pop_front();
    _path.swap(found);
    if (_path.empty())
        return false;
    _destination = tile;
    return true;
}

bool MoveBehavior::isNearEntity(const TileCoord& tile)
{
    // Only the last tile is tested, so callers must ask before they pop it from the path.
    if (_path.size() != 1)
        return false;
    GameMap* floor = currentFloor();
    if (!floor)
        return false;
    // The player holds his tile as an occupant does: a walk toward him ends beside him.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (player && player != _unit && player->getTilePosition() == tile)
        return true;
    const unsigned occupant = floor->getTile(tile.col, tile.row).occupant;
    if (occupant == 0)
        return false;
    MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(occupant);
    // An occupant that is not found as a MapObject counts as in the way; only an object that is no
    // obstacle lets the unit onto its tile.
    return !(object && !object->isObstacle());
}

bool MoveBehavior::init()
{
    if (isCanceled())
        return false;
    MYLIB_CHECK_RETURN(Super::init(), false);
    MYLIB_CHECK_RETURN(_unit, false);

    const TileCoord from = _unit->getTilePosition();
    // A unit already on its destination tile but off its exact position walks back to it. The path
    // stays empty, so the walk ends on that arrival unless a new destination was set meanwhile.
    if (_destination == from) {
        const engine::Vec2 point = GameMap::calPositionWithTile(from);
        if (_unit->getMapPosition() == point)
            return false;
        _waypoint = point;
    } else {
        if (!updateDestination(_destination) || isNearEntity(_path.front()))
            return false;
        _waypoint = GameMap::calPositionWithTile(_path.front());
        _path.pop_front();
    }
    _last_tile = from;

    const Direction facing = facingOfStep(_unit->getMapPosition(), _waypoint);
    // A unit already moving in this direction is not reported again.
    if (facing != _unit->getDirection() || _unit->getState() != UnitState::MOVE) {
        _unit->setState(UnitState::MOVE);
        _unit->setDirection(facing);
        _unit->notifyChangeState(true, 1.0f);
    }
    _unit->onStartMove(from, GameMap::calTileWithPosition(_waypoint));
    return true;
}

void MoveBehavior::reportMove()
{
    reportUnitMove(_unit);
}

void MoveBehavior::update(float dt)
{
    if (stepToward(_unit, _waypoint, _unit->getMoveSpeed() * dt))
        return;
    _unit->setMapPosition(_waypoint, true);
    reportMove();

    // Planning starts from the unit's tile, so it must follow the move onto the waypoint. The
    // intention is cleared before onArriveTile runs, so one set by that hook is kept for the next
    // tile.
    updateDestination(_intended_destination);
    _intended_destination = TileCoord();

    const TileCoord previous = _last_tile;
    _unit->onArriveTile(previous, _destination);
    _last_tile = GameMap::calTileWithPosition(_waypoint);

    // The exit as last tile stops the walk one tile short. init has no such test, so a walk that
    // begins beside the exit enters it.
    if (isCanceled() || _path.empty() || isNearEntity(_path.front())
        || (_path.size() == 1 && isExitTile(_path.front()))) {
        end();
        _unit->onArriveDestination(previous, _destination);
        return;
    }

    _waypoint = GameMap::calPositionWithTile(_path.front());
    _path.pop_front();
    const Direction facing = facingOfStep(_unit->getMapPosition(), _waypoint);
    if (facing != _unit->getDirection()) {
        _unit->setDirection(facing);
        _unit->notifyChangeState(true, 1.0f);
    }
}

// ---- RushBehavior ------------------------------------------------------------------------------

RushBehavior::RushBehavior(MyPlayer* player, Direction direction)
    : _player(player)
    , _direction(direction)
{
}

TileCoord RushBehavior::getNextTile()
{
    const TileCoord tile = _player->getTilePosition();
    const TileCoord step = stepOf(_direction);
    return TileCoord(tile.col + step.col, tile.row + step.row);
}

// Has effects beyond its answer: it attacks or picks up what it meets, so canGoOn should run once
// per tile ahead. An id of 0 or an unknown entity stops the rush too.
bool RushBehavior::touchEntity(unsigned ik)
{
    Entity* entity = ik ? EntityMgr::singleton()->findEntity(ik) : nullptr;
    if (!entity)
        return true;
    if (auto* monster = dynamic_cast<Monster*>(entity)) {
        _player->attack(monster);
        return true;
    }
    if (auto* object = dynamic_cast<MapObject*>(entity)) {
        if (!object->isObstacle())
            return false;
        if (object->getObjectType() != 20)
            _player->pickupItem(object, false);
        return true;
    }
    return true;
}

bool RushBehavior::canGoOn()
{
    GameMap* floor = currentFloor();
    if (!floor)
        return false;
    unsigned occupant = 0;
    const int passable = floor->checkPassable(getNextTile(), &occupant);
    if (passable == -1)
        return false;
    return !(passable == 1 && touchEntity(occupant));
}

bool RushBehavior::init()
{
    if (isCanceled())
        return false;
    MYLIB_CHECK_RETURN(Super::init(), false);
    MYLIB_CHECK_RETURN(_player, false);

    _last_tile = _player->getTilePosition();
    // Starting from the tile's exact position keeps the dash on a straight line along its axis.
    _player->setMapPosition(GameMap::calPositionWithTile(_last_tile), true);
    _player->setDirection(_direction);
    _player->notifyChangeState(true, 1.0f);
    reportUnitMove(_player);
    // A direction without a step would run on the spot until cancelled.
    const TileCoord ahead = getNextTile();
    if (ahead == _last_tile)
        return false;
    _waypoint = GameMap::calPositionWithTile(ahead);
    // The player has already been turned, so a blocked dash still faces the obstacle, but the MOVE
    // state is set only once the way is free.
    if (!canGoOn())
        return false;

    _player->setState(UnitState::MOVE);
    _player->notifyChangeState(true, 1.0f);
    return true;
}

void RushBehavior::update(float dt)
{
    if (stepToward(_player, _waypoint, _player->getMoveSpeed() * dt))
        return;
    _player->setMapPosition(_waypoint, true);
    reportUnitMove(_player);
    _player->onArriveTile(_last_tile, _player->getTilePosition());
    _last_tile = GameMap::calTileWithPosition(_waypoint);

    // Checked before canGoOn, so a cancelled dash neither attacks nor picks up what lies ahead.
    if (isCanceled()) {
        end();
        return;
    }
    if (!canGoOn() || isExitTile(getNextTile())) {
        end();
        return;
    }
    _waypoint = GameMap::calPositionWithTile(getNextTile());
}

// ---- StandBehavior -----------------------------------------------------------------------------

StandBehavior::StandBehavior(Unit* unit)
    : _unit(unit)
{
}

bool StandBehavior::init()
{
    if (!Super::init() || !_unit)
        return false;
    const UnitState state = _unit->getState();
    // A dead unit keeps its state, and one already standing is not reported again.
    if (state != UnitState::STAND && state != UnitState::DEAD) {
        _unit->setState(UnitState::STAND);
        _unit->notifyChangeState(true, 1.0f);
    }
    end();
    return true;
}

// ---- TeleportBehavior --------------------------------------------------------------------------

TeleportBehavior::TeleportBehavior(Unit* unit, const TileCoord& tile, float duration)
    : _unit(unit)
    , _target_tile(tile)
    , _duration(duration)
{
}

bool TeleportBehavior::init()
{
    MYLIB_CHECK_RETURN(Super::init(), false);
    MYLIB_CHECK_RETURN(!this->isCanceled(), false);
    MYLIB_CHECK_RETURN(_unit, false);

    _origin_tile = _unit->getTilePosition();
    _start_position = _unit->getMapPosition();
    _target_position = GameMap::calPositionWithTile(_target_tile);
    // A duration of zero or less places the unit at once and refuses to run, so update never
    // divides by zero.
    if (_duration > 0)
        return true;
    _unit->setMapPosition(_target_position, true);
    reportUnitMove(_unit);
    return false;
}

void TeleportBehavior::update(float dt)
{
    _elapsed += dt;
    if (_elapsed < _duration) {
        const engine::Vec2 offset = _target_position - _start_position;
        const float kNear = 1.0f / 8388608.0f; // 2^-23 map units
        // Each position is computed from the start, not from the last one, so rounding does not
        // add up: after 0.5 of 2 seconds the unit is a quarter of the way.
        const engine::Vec2 position
            = offset.length() <= kNear ? _start_position : _start_position + offset * (_elapsed / _duration);
        _unit->setMapPosition(position, true);
        reportUnitMove(_unit);
        return;
    }
    _unit->setMapPosition(_target_position, true);
    reportUnitMove(_unit);
    _unit->onArriveTile(_origin_tile, _target_tile);
    end();
}
