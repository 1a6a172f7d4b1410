/*
 * Draws the current floor into a drag layer and keeps its icons in step with the model. rebuild
 * creates the layer, works out the margin and places cells and icons, so it has to run before open
 * can centre on the hero or a message can find an icon. Icons are tagged with the entity's index
 * key, which is how the message handlers reach them. The position helpers convert between world
 * points, map positions and picture positions, using the live floor's origin and the stored
 * margin.
 */
#include "src/view/tower/MiniMapView.h"

#include <algorithm>

#include "engine/sprite.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "mylib/component/DragView.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/view/tower/BattleEffect.h"
#include "src/view/frame/ViewMessages.h"

namespace
{
GameMap* floorMap()
{
    return GameController::singleton()->getGameMap();
}
MyPlayer* hero()
{
    return GameController::singleton()->getMyPlayer();
}
engine::Dictionary* dictOf(engine::Ref* payload)
{
    // Null for a missing payload as well as for one of another type; the handlers check for it
    // before reading keys.
    return dynamic_cast<engine::Dictionary*>(payload);
}
} // namespace

MiniMapView* MiniMapView::create()
{
    return engine::createWithInit<MiniMapView>();
}

MiniMapView* MiniMapView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MiniMapView>(file, owner, "MiniMapView");
}

void MiniMapView::onEnter()
{
    ViewNode::onEnter();
    // Static, so the table is built once and outlives each call.
    static const ViewMessage kHandlers[] = { { "C_UNIT_DEAD", msg_selector(MiniMapView::msg_C_UNIT_DEAD) },
        { "C_UNIT_MOVE", msg_selector(MiniMapView::msg_C_UNIT_MOVE) },
        { "C_OPEN_MAP_BOX", msg_selector(MiniMapView::msg_C_OPEN_MAP_BOX) },
        { "C_SWITCH_MAP_OBJECT", msg_selector(MiniMapView::msg_C_SWITCH_MAP_OBJECT) },
        { "C_COMMON_BACK", msg_selector(MiniMapView::msg_C_COMMON_BACK) } };
    addViewMessages(this, kHandlers);
}

void MiniMapView::onExit()
{
    // Registration lasts from onEnter to onExit. What changes on the floor outside that time does
    // not reach the icons until the next rebuild.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool MiniMapView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "close_button") {
            VIEW_BIND_MEMBER(_close_button, node, "close_button");
            return true;
        }
        if (name == "mini_map_root") {
            VIEW_BIND_MEMBER(_map_root, node, "mini_map_root");
            return true;
        }
        if (name == "floor_name_label") {
            VIEW_BIND_MEMBER(_floor_label, node, "floor_name_label");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler MiniMapView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onShakeEvent")
        return [this](engine::Ref*, engine::Control::EventType) { runAnimation("shake"); };
    return ViewNode::onResolveControlSelector(target, name);
}

void MiniMapView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    GameMap* map = floorMap();
    // The label is filled here only, so it shows the floor that was current when layout ran.
    if (_floor_label && map && map->getTemplate())
        _floor_label->setString(StringWithFormat(
            "%s  %s", map->getTemplate()->getFloorName().c_str(), map->getTemplate()->getName().c_str()));
}

engine::Vec2 MiniMapView::fieldOrigin() const
{
    GameMap* map = floorMap();
    // Read from the map each time and not stored. After a change of floor the helpers use the new
    // origin at once, while icons already placed stay put until rebuild.
    return map ? map->getRealRield().origin : engine::Vec2();
}

engine::Vec2 MiniMapView::calMiniPosWithMapPos(const engine::Vec2& p) const
{
    const engine::Vec2 o = fieldOrigin();
    // With the field's origin at (200, 100) and a margin of (30, 0), map point (700, 400) lands on
    // (30 + 500 * 0.2, 300 * 0.2) = (130, 60).
    return engine::Vec2(_margin.x + (p.x - o.x) * SCALE, _margin.y + (p.y - o.y) * SCALE);
}

engine::Vec2 MiniMapView::calMapPosWithMiniPos(const engine::Vec2& m) const
{
    const engine::Vec2 o = fieldOrigin();
    // The exact inverse of calMiniPosWithMapPos; change the two together. (130, 60) from the
    // example there goes back to (700, 400).
    return engine::Vec2((m.x - _margin.x) / SCALE + o.x, (m.y - _margin.y) / SCALE + o.y);
}

engine::Vec2 MiniMapView::calMapPosWithWorldPos(const engine::Vec2& w) const
{
    // Before the first rebuild there is no container to convert with, so the point is taken as a
    // picture position already.
    if (!_drag_layer)
        return calMapPosWithMiniPos(w);
    // Going through the container's own space takes the current panning into account.
    return calMapPosWithMiniPos(_drag_layer->getContainer()->convertToNodeSpace(w));
}

engine::Vec2 MiniMapView::calMiniCenterWithWorldPos(const engine::Vec2& w) const
{
    // Goes by way of the tile, so points within the same tile give one and the same picture
    // position.
    return calMiniPosWithMapPos(GameMap::calCenterWithTile(GameMap::calTileWithPosition(calMapPosWithWorldPos(w))));
}

void MiniMapView::addEntityIcon(Entity* entity)
{
    // An entity without an icon is left out; later messages about its key then find no item to
    // change.
    engine::Sprite* icon = ResMgr::singleton()->createMapEntityIcon(entity);
    if (!icon)
        return;
    engine::Vec2 position;
    // Units and map objects are separate classes that each have their own getMapPosition, hence
    // the two casts.
    if (auto* unit = dynamic_cast<Unit*>(entity))
        position = unit->getMapPosition();
    else if (auto* object = dynamic_cast<MapObject*>(entity))
        position = object->getMapPosition();
    // The handlers look icons up with the same cast from unsigned to int, so a large key that
    // turns negative still matches.
    icon->setTag(int(entity->getIndexKey()));
    icon->setPosition(calMiniPosWithMapPos(position));
    _drag_layer->addItem(icon);
}

void MiniMapView::rebuild()
{
    GameMap* map = floorMap();
    if (!_map_root || !map)
        return;
    const engine::Size window = _map_root->getContentSize();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/map/minimap.plist");
    // The layer is made once and reused; later calls only empty and refill it. It keeps the window
    // size it was created with.
    if (!_drag_layer) {
        _drag_layer = DragScrollLayer::createWithSize(window);
        _drag_layer->setAnchorPoint(engine::Vec2(0, 0));
        _drag_layer->setMinScale(1);
        // Equal limits pin the zoom at 1, so the picture can be panned but not scaled.
        _drag_layer->setMaxScale(1);
        _drag_layer->setLimitBorderX(false);
        _drag_layer->setLimitBorderY(false);
        _drag_layer->setDoubleClickHandler([this] {
            sendHeroTo(DragView::singleton()->getTouchPosition());
            return false;
        });
        _map_root->addChild(_drag_layer);
    }
    const engine::Rect field = map->getRealRield();
    const float w = field.size.width * SCALE;
    const float h = field.size.height * SCALE;
    // Centres a picture smaller than the window: 600 wide with a 400 wide field gives a margin of
    // 100 on each side, and a 1000 wide field gives 0. It must be set before the first icon is
    // placed, as calMiniPosWithMapPos adds it.
    _margin = engine::Vec2(
        (window.width - std::min(window.width, w)) / 2, (window.height - std::min(window.height, h)) / 2);
    // Old icons go first; otherwise a second rebuild would leave two items with the same tag.
    _drag_layer->removeAllItems();
    // At least as large as the window, so that the margins on both sides belong to the container.
    _drag_layer->setContainerSize(engine::Size(std::max(window.width, w), std::max(window.height, h)));
    for (int row = 0; row < MAP_GRID_SIZE; ++row) {
        for (int col = 0; col < MAP_GRID_SIZE; ++col) {
            // The whole grid is scanned, but cells that are not floor get no square and stay
            // blank.
            if (!map->isFloor(row, col))
                continue;
            engine::Sprite* cell = engine::Sprite::create("image/map/mini-1.png");
            if (!cell)
                continue;
            cell->setAnchorPoint(engine::Vec2(0, 0));
            // A square of 20 by 20 whatever the image's size.
            const engine::Size& image = cell->getContentSize();
            // An image without a size would divide by zero; such a cell keeps its own scale.
            if (image.width > 0 && image.height > 0)
                cell->setScale(TILE_SQUARE / image.width, TILE_SQUARE / image.height);
            // The cell's lower left corner, matching the anchor (0, 0) set above. Column gives x
            // and row gives y.
            cell->setPosition(calMiniPosWithMapPos(engine::Vec2(col * MAP_TILE_LENGTH, row * MAP_TILE_LENGTH)));
            _drag_layer->addItem(cell);
        }
    }
    if (engine::Sprite* pass = ResMgr::singleton()->createPassIcon()) {
        pass->setPosition(calMiniPosWithMapPos(GameMap::calPositionWithTile(map->getPassTile())));
        _drag_layer->addItem(pass);
    }
    // Returning true lets the walk go on to the next object.
    map->forEachMapObject([this](MapObject* object) {
        addEntityIcon(object);
        return true;
    });
    map->forEachMonster([this](Monster* monster) {
        addEntityIcon(monster);
        return true;
    });
    if (MyPlayer* player = hero())
        addEntityIcon(player);
}

void MiniMapView::open()
{
    ViewNode::open();
    MyPlayer* player = hero();
    // The window still opens without a picture or a hero; only the centring is skipped.
    if (!_drag_layer || !player)
        return;
    _drag_layer->minify(0, true);
    const engine::Vec2 o = fieldOrigin();
    const engine::Vec2 p = player->getMapPosition();
    _drag_layer->setDisplayCenter(engine::Vec2((p.x - o.x) * SCALE, (p.y - o.y) * SCALE + 10), false);
}

bool MiniMapView::sendHeroTo(const engine::Vec2& worldPoint)
{
    GameMap* map = floorMap();
    MyPlayer* player = hero();
    if (!map || !player)
        return false;
    // May lie outside the field, since a tap on the margin converts to a map position beyond its
    // edges. The clamp below deals with that.
    TileCoord tile = GameMap::calTileWithPosition(calMapPosWithWorldPos(worldPoint));
    // A tap beside the floor's picture is taken to the field's nearest edge, and a place with no free
    // floor tile near it sends nobody (the search would answer the corner tile (0, 0)).
    const engine::Rect field = map->getRealRield();
    const TileCoord first = GameMap::calTileWithPosition(field.origin);
    // One unit inside the far edge, as the edge itself already belongs to the next tile: an origin
    // of 200 and a width of 1000 give 1199, not 1200.
    const TileCoord last = GameMap::calTileWithPosition(
        engine::Vec2(field.origin.x + field.size.width - 1, field.origin.y + field.size.height - 1));
    tile.col = std::max(first.col, std::min(tile.col, last.col));
    tile.row = std::max(first.row, std::min(tile.row, last.row));
    const TileCoord target = map->findSpaceWithTile(tile);
    const MapTile cell = map->getTile(target.col, target.row);
    // Tests the tile found, not the tapped one, so a tap on a wall or a monster can still send the
    // hero beside it.
    if (cell.kind != MAP_TILE_FLOOR || cell.occupant != 0)
        return false;
    player->moveTo(target, true);
    return true;
}

void MiniMapView::msg_C_UNIT_DEAD(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = dictOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    MyPlayer* player = hero();
    // The hero's icon stays on the map after his death, so that later C_UNIT_MOVE messages still
    // have an icon to move.
    if (_drag_layer && !(player && player->getIndexKey() == ik))
        _drag_layer->removeItemWithTag(int(ik));
}

void MiniMapView::msg_C_UNIT_MOVE(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = dictOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    if (!_drag_layer)
        return;
    // A unit that had no icon at the last rebuild is ignored here; none is created for it.
    if (engine::Node* item = _drag_layer->getItemWithTag(int(dict->uintForKey("ik"))))
        item->setPosition(calMiniPosWithMapPos(engine::Vec2(dict->floatForKey("x"), dict->floatForKey("y"))));
}

void MiniMapView::greyObjectIcon(unsigned ik, bool broken, bool onlyBroken)
{
    if (!_drag_layer)
        return;
    // An object the entity manager no longer knows loses its icon altogether instead of turning
    // grey.
    auto* object = EntityMgr::singleton()->getEntity<MapObject>(ik);
    if (!object) {
        _drag_layer->removeItemWithTag(int(ik));
        return;
    }
    auto* icon = dynamic_cast<engine::Sprite*>(_drag_layer->getItemWithTag(int(ik)));
    // With onlyBroken set, an intact object leaves the icon as it is. Without it, broken = false
    // takes the grey away again.
    if (!icon || (onlyBroken && !broken))
        return;
    SpriteUtils::setSpriteGray(icon, broken);
}

void MiniMapView::msg_C_OPEN_MAP_BOX(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = dictOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("obj_ik");
    auto* object = EntityMgr::singleton()->getEntity<MapObject>(ik);
    // The message carries only the key, so the state is read from the object. A null object passes
    // false, and greyObjectIcon then removes the icon.
    greyObjectIcon(ik, object && object->isBroken(), true);
}

void MiniMapView::msg_C_SWITCH_MAP_OBJECT(unsigned, engine::Ref* payload)
{
    engine::Dictionary* dict = dictOf(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // Here the message itself says whether the object is broken, and both directions are applied.
    greyObjectIcon(dict->uintForKey("obj_ik"), dict->boolForKey("broken"), false);
}

void MiniMapView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A value above 9 means the key press has been taken already; a hidden window leaves it to
    // others.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    // Marked before closing, so another receiver with the same test does not act on this press
    // too.
    controller->setResponseBack(10);
    close();
}
