/*
 * Registers for the pick and cancel messages in init() and from then on acts only when one of the
 * two handlers runs. A pick goes through carryOut(), and only a true answer leads on to end(), the
 * end call and the close message. Both handlers test isEnded() first, so a message that comes
 * after the end does nothing.
 */
#include "src/model/world/ExploreOpBehavior.h"

#include <cstdlib>
#include <utility>

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/player/MyPlayer.h"

namespace
{

// Measured on each axis separately, so the reach is a square of 7 by 7 tiles around the player:
// from (10, 10), the tile (13, 7) is within it and (14, 10) is not.
constexpr int kReach = 3;

unsigned msgNumber(const char* name)
{
    return MsgMap::singleton()->getMsgNumber(name);
}

// The kinds a pick-up from a distance may take.
bool isTakenFromAfar(MapObjType type)
{
    return (type >= 1 && type <= 19) || (type >= 23 && type <= 26) || (type >= 28 && type <= 30)
        || (type >= 33 && type <= 37);
}

} // namespace

ExploreOpBehavior* ExploreOpBehavior::creaet(MyPlayer* player, ExploreOp op)
{
    // The object is handed over autoreleased and before init() has run; whoever keeps it must
    // retain it.
    auto* behavior = new ExploreOpBehavior(player, op);
    behavior->autorelease();
    return behavior;
}

ExploreOpBehavior::ExploreOpBehavior(MyPlayer* player, ExploreOp op)
    : _player(player)
    , _op(op)
{
}

ExploreOpBehavior::~ExploreOpBehavior() = default;

bool ExploreOpBehavior::init()
{
    if (!Super::init())
        return false;
    MsgCenter* center = MsgCenter::singleton();
    // Both receivers are in place before the open message goes out, so a reply given while that
    // message is being handled already finds them.
    center->addReceiver(msgNumber("C_EXPLORE_OP"), this, msg_selector(ExploreOpBehavior::msg_C_EXPLORE_OP));
    center->addReceiver(
        msgNumber("C_CANCEL_EXPLORE_OP"), this, msg_selector(ExploreOpBehavior::msg_C_CANCEL_EXPLORE_OP));
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setInt("op", int(_op));
    center->postMsg(msgNumber("C_OPEN_EXPLORE_OP"), payload);
    return true;
}

void ExploreOpBehavior::end()
{
    Super::end();
    MsgCenter::singleton()->removeReceiver(this);
}

bool ExploreOpBehavior::carryOut(int col, int row)
{
    if (!_player)
        return false;
    const TileCoord own = _player->getTilePosition();
    if (std::abs(col - own.col) > kReach || std::abs(row - own.row) > kReach)
        return false;
    const TileCoord tile(col, row);
    // The answer of teleportTo() is passed on, so a refused teleport counts as an ignored pick.
    if (_op == EXPLORE_OP_TELEPORT)
        return _player->teleportTo(tile);
    if (_op != EXPLORE_OP_PICKUP)
        return false;
    GameMap* floor = GameController::singleton()->getGameMap();
    if (!floor)
        return false;
    const unsigned occupant = floor->getTile(col, row).occupant;
    MapObject* object = occupant ? EntityMgr::singleton()->getEntity<MapObject>(occupant) : nullptr;
    if (!object || object->isBroken() || !isTakenFromAfar(object->getObjectType()))
        return false;
    _player->pickupItem(object, true);
    return true;
}

void ExploreOpBehavior::msg_C_EXPLORE_OP(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    if (!dict || isEnded())
        return;
    const int col = dict->intForKey("x");
    const int row = dict->intForKey("y");
    // A zero coordinate is dropped before the reach is tested, so column 0 and row 0 cannot be
    // picked.
    if (col == 0 || row == 0)
        return;
    if (!carryOut(col, row))
        return;
    end();
    if (_end_call)
        _end_call(true);
    MsgCenter::singleton()->postMsg(msgNumber("C_CLOSE_EXPLORE_OP"), nullptr);
}

void ExploreOpBehavior::msg_C_CANCEL_EXPLORE_OP(unsigned, engine::Ref*)
{
    if (isEnded())
        return;
    end();
    if (_end_call)
        _end_call(false);
}
