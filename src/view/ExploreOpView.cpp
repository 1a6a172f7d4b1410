/*
 * Turns touches into a tile choice around the hero. openWithOp() sets the operation and enables
 * touches; each touch step then runs updateTouchNode(), which converts the point to a tile, judges
 * it, and moves and colours one marker. Release posts the tile as C_EXPLORE_OP whatever the
 * verdict, and the view itself closes only through close(). Points pass between screen, map and
 * this view's own space, through the tower's layer when that scene is there and through ResMgr
 * otherwise.
 */
#include "src/view/ExploreOpView.h"

#include <cstdlib>

#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/view/TowerView.h"
#include "src/view/ViewMessages.h"

namespace
{
MyPlayer* hero()
{
    return GameController::singleton()->getMyPlayer();
}
GameMap* floorMap()
{
    return GameController::singleton()->getGameMap();
}
// The node whose space is the floor's map space: the tower scene's unit layer.
engine::Node* mapSpaceNode()
{
    // Null when no tower view is registered under this name; both callers then fall back to the
    // ResMgr conversions.
    auto* tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    return tower ? tower->getLayer(3) : nullptr;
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

// Types 1 to 35 pass apart from the six listed: 19 and 23 are accepted, 20 and 36 are not.
bool ExploreOpView::isTargetType(int type)
{
    if (type < 1 || type > 35)
        return false;
    return type != 20 && type != 21 && type != 22 && type != 27 && type != 31 && type != 32;
}

ExploreOpView::~ExploreOpView()
{
    engine::safeRelease(_marker);
}

void ExploreOpView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[]
        = { { "C_CLOSE_EXPLORE_OP", msg_selector(ExploreOpView::msg_C_CLOSE_EXPLORE_OP) },
              { "C_COMMON_BACK", msg_selector(ExploreOpView::msg_C_COMMON_BACK) } };
    addViewMessages(this, kHandlers);
}

void ExploreOpView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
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
    // The marker is made once, so a repeated layout() keeps the existing one instead of adding a
    // second child.
    if (!_marker) {
        _marker = ShowNode::createFromCCB("ccb/object/uieffect-1-3", nullptr);
        if (_marker) {
            _marker->retain();
            _marker->setVisible(false);
            addChild(_marker);
        }
    }
}

// Puts back what the last use left: close() disabled touches, and the marker may still show an old
// tile.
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
    // A value above 9 means that another receiver has already taken this back press. Setting it to
    // 10 claims the press, so that one press closes one view.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(10);
    close();
}

// Visits the 7 by 7 square around the hero without the hero's own tile, 48 tiles in all, row by
// row. Without a player or a map the function is not called.
void ExploreOpView::forTilesNearPlayer(const std::function<void(TileCoord, const MapTile&)>& function) const
{
    MyPlayer* player = hero();
    GameMap* map = floorMap();
    if (!player || !map)
        return;
    const TileCoord centre = player->getTilePosition();
    for (int dr = -RANGE; dr <= RANGE; ++dr) {
        for (int dc = -RANGE; dc <= RANGE; ++dc) {
            if (dr == 0 && dc == 0)
                continue;
            const TileCoord tile(centre.col + dc, centre.row + dr);
            function(tile, map->getTile(tile.col, tile.row));
        }
    }
}

TileCoord ExploreOpView::tileAt(const engine::Vec2& screenPoint) const
{
    if (engine::Node* space = mapSpaceNode())
        return GameMap::calTileWithPosition(space->convertToNodeSpace(screenPoint));
    return GameMap::calTileWithPosition(ResMgr::singleton()->transformScreenToMap(screenPoint));
}

int ExploreOpView::updateTouchNode(const engine::Vec2& screenPoint)
{
    if (_marker)
        _marker->setVisible(false);
    MyPlayer* player = hero();
    GameMap* map = floorMap();
    if (!player || !map)
        return 0;
    const TileCoord tile = tileAt(screenPoint);
    const TileCoord centre = player->getTilePosition();
    // The range is a square, not a circle: from a hero at (10, 10), tile (13, 7) is in range and
    // (14, 10) is not.
    if (std::abs(tile.col - centre.col) > RANGE || std::abs(tile.row - centre.row) > RANGE)
        return 0;
    int result = 0;
    if (_operation == EXPLORE_OP_TELEPORT) {
        result = player->canPassTile(tile) ? 1 : -1;
    } else if (_operation == EXPLORE_OP_PICKUP) {
        // An occupant of 0 means an empty tile and gives -1. So does an occupant that is not found
        // as a map object, is broken or has a refused type.
        const unsigned occupant = map->getTile(tile.col, tile.row).occupant;
        auto* object = occupant ? EntityMgr::singleton()->getEntity<MapObject>(occupant) : nullptr;
        result = object && !object->isBroken() && isTargetType(int(object->getObjectType())) ? 1 : -1;
    } else {
        return 0;
    }
    if (_marker) {
        engine::Vec2 point = GameMap::calCenterWithTile(tile);
        // The marker is a child of this view, so the tile's centre goes from map space to world
        // space and then into this view's space.
        if (engine::Node* space = mapSpaceNode())
            point = space->convertToWorldSpace(point);
        else
            point = ResMgr::singleton()->transformMapToScreen(point);
        _marker->setPosition(convertToNodeSpace(point));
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
        _marker->runAnimation("normal");
    return true;
}

void ExploreOpView::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    updateTouchNode(touch->getLocation());
}

void ExploreOpView::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    const int result = updateTouchNode(touch->getLocation());
    if (_marker && result != 0)
        _marker->runAnimation(result < 0 ? "error" : "hint");
    const TileCoord tile = tileAt(touch->getLocation());
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("x", StringWithFormat("%d", tile.col));
    payload->setString("y", StringWithFormat("%d", tile.row));
    // Posted for results 0 and -1 too, so the receiver must judge the tile itself. The coordinates
    // travel as decimal strings: column 12, row 5 gives x "12" and y "5".
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_EXPLORE_OP"), payload);
}
