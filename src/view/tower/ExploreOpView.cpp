/*
 * Turns touches into a tile choice around the hero. openWithOp stores the operation and resets the
 * marker; each touch event then goes through updateTouchNode, which converts the screen point to a
 * tile, judges it against the player and the map and places the marker. Lifting the finger posts
 * the tile as C_EXPLORE_OP whatever that judgement was. The two messages registered in onEnter let
 * other code close the overlay.
 */
#include "src/view/tower/ExploreOpView.h"

#include <cstdlib>

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// Measured on each axis separately, so the reach is a square of 7 by 7 tiles with the hero in the
// middle.
constexpr int kReach = 3;

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

} // namespace

ExploreOpView* ExploreOpView::create()
{
    return engine::createWithInit<ExploreOpView>();
}

ExploreOpView* ExploreOpView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<ExploreOpView>(file, owner, "ExploreOpView");
}

bool ExploreOpView::isTargetType(int type)
{
    // The range test comes first because the default branch below accepts whatever is left: 23 is
    // a target, 22 is not, and 36 never gets to the switch.
    if (type < 1 || type > 35)
        return false;
    switch (type) {
    case 20:
    case 21:
    case 22:
    case 27:
    case 31:
    case 32:
        return false;
    default:
        return true;
    }
}

bool ExploreOpView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "close_button") {
        VIEW_BIND_MEMBER(_close_button, node, "close_button");
        return true;
    }
    return ViewNode::onAssignMember(target, name, node);
}

void ExploreOpView::layout()
{
    ViewNode::layout();
    setTouchEnabled(true);
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    _marker = ShowNode::createFromCCB("ccb/object/uieffect-1-3", nullptr);
    // The marker may be missing, which is why each later use tests it. It stays hidden until a
    // touch lands on a tile in reach.
    if (_marker) {
        _marker->setVisible(false);
        addChild(_marker);
    }
}

void ExploreOpView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_CLOSE_EXPLORE_OP", msg_selector(ExploreOpView::msg_C_CLOSE_EXPLORE_OP) },
        { "C_COMMON_BACK", msg_selector(ExploreOpView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void ExploreOpView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

// The operation is stored before open(), so the first touch is already judged by it. Touches are
// switched on again here because close() switched them off.
void ExploreOpView::openWithOp(int op)
{
    setCurOperation(op);
    setTouchEnabled(true);
    if (_marker)
        _marker->setVisible(false);
    if (_close_button)
        _close_button->setButtonState(BUTTON_NORMAL);
    open();
}

void ExploreOpView::close()
{
    ViewNode::close();
    setTouchEnabled(false);
}

void ExploreOpView::msg_C_CLOSE_EXPLORE_OP(unsigned, engine::Ref*)
{
    close();
}

void ExploreOpView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A stored value of 10 or more, or a hidden overlay, leaves the message alone. Otherwise 10 is
    // stored before closing, so running this handler again does nothing until the value is
    // lowered.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(10);
    close();
}

// Visits rows from low to high and the columns within each row. Coordinates are not clipped to the
// map: a hero at column 1 gives columns -2 to 4. Without a player, a map or a callable function
// nothing is visited.
void ExploreOpView::forTilesNearPlayer(const std::function<void(TileCoord, const MapTile&)>& fn)
{
    MyPlayer* p = player();
    GameMap* map = GameController::singleton()->getGameMap();
    if (!p || !map || !fn)
        return;
    const TileCoord hero = p->getTilePosition();
    for (int dr = -kReach; dr <= kReach; ++dr)
        for (int dc = -kReach; dc <= kReach; ++dc) {
            if (dr == 0 && dc == 0)
                continue;
            const TileCoord tile(hero.col + dc, hero.row + dr);
            fn(tile, map->getTile(tile.col, tile.row));
        }
}

TileCoord ExploreOpView::tileOf(const engine::Vec2& screenPoint) const
{
    return GameMap::calTileWithPosition(ResMgr::singleton()->transformScreenToMap(screenPoint));
}

int ExploreOpView::updateTouchNode(const engine::Vec2& screenPoint)
{
    // Hiding the marker first means each return of 0 below leaves none on screen, so a finger
    // sliding out of reach takes the marker away.
    if (_marker)
        _marker->setVisible(false);
    MyPlayer* p = player();
    GameMap* map = GameController::singleton()->getGameMap();
    if (!p || !map)
        return 0;
    const TileCoord tile = tileOf(screenPoint);
    const TileCoord hero = p->getTilePosition();
    // With the hero at column 10, row 5, the tile at column 13, row 2 is in reach, as both
    // differences are 3; column 14, row 5 is not.
    if (std::abs(tile.col - hero.col) > kReach || std::abs(tile.row - hero.row) > kReach)
        return 0;
    int result = 0;
    if (_cur_operation == 2) {
        result = p->canPassTile(tile) ? 1 : -1;
    } else if (_cur_operation == 1) {
        // The tile holds only the key of its occupant. A key that gives no MapObject counts as an
        // invalid target, like a broken object or an excluded type.
        MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(map->getTile(tile.col, tile.row).occupant);
        result = object && !object->isBroken() && isTargetType(object->getObjectType()) ? 1 : -1;
    } else {
        return 0;
    }
    if (_marker) {
        // This goes back from the tile to the screen instead of using the touch point, so the
        // marker snaps to the tile's centre. The last step is needed because a child's position is
        // relative to this view.
        const engine::Vec2 screen = ResMgr::singleton()->transformMapToScreen(GameMap::calCenterWithTile(tile));
        _marker->setPosition(convertToNodeSpace(screen));
        _marker->setVisible(true);
        _marker->setImageColor(result == 1 ? engine::Color3B(255, 255, 0) : engine::Color3B(255, 0, 0));
    }
    return result;
}

bool ExploreOpView::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    if (!isVisibleWithAncestors())
        return false;
    if (updateTouchNode(touch->getLocation()) != 0 && _marker)
        _marker->runAnimationCover("normal");
    // The touch is kept even when it starts out of reach, so that the finger can still slide onto
    // a tile and be judged there.
    return true;
}

void ExploreOpView::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    updateTouchNode(touch->getLocation());
}

void ExploreOpView::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    // The tile is judged once more at the release point. A result of 0 plays no animation, but the
    // message below is still posted.
    const int result = updateTouchNode(touch->getLocation());
    if (_marker && result == -1)
        _marker->runAnimationCover("error");
    else if (_marker && result == 1)
        _marker->runAnimationCover("hint");
    const TileCoord tile = tileOf(touch->getLocation());
    engine::Dictionary* payload = engine::Dictionary::create();
    // Coordinates travel as decimal text: column 12, row 7 is sent as "12" and "7".
    payload->setString("x", StringWithFormat("%d", tile.col));
    payload->setString("y", StringWithFormat("%d", tile.row));
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_EXPLORE_OP"), payload);
}
