// The tower scene's answers to the model's messages about map objects, items, the player's numbers,
// leaving the tower, the return power, the endless-mode score and the floor buffs. A map object is
// known by its index key in three places (its node, its corner-map icon, its entity), each looked
// up on its own: any of them may be gone.
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/tools.h"
#include "mylib/component/CustomAction.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/tower/BattleEffect.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/frame/MessageView.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/items/SendItemView.h"
#include "src/view/items/ShopView.h"
#include "src/view/tower/MiniMapView.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/WishView.h"
#include "src/view/town/DiaryView.h"

namespace
{

// Map-object kinds with a presentation of their own.
constexpr MapObjType kObjectShop = 27;
// A diary object goes through the usual item pop-up first and then opens its page, if the message
// names one.
constexpr MapObjType kObjectDiary = 28;
constexpr MapObjType kObjectWish = 33;
// Stays unused until the player has really sent something; closing the window without sending
// leaves the object as it was.
constexpr MapObjType kObjectSend = 34;
// Only plays its "use-1" animation, with no pop-up and no script call.
constexpr MapObjType kObjectUseOnly = 37;
// From this template quality on, an item found shakes the scene before its pop-up.
constexpr int kRareQuality = 4;
// The bottle kind of a message that names none.
constexpr int kBottleNone = -1;

// Null while there is no game map; the helpers below all allow for that.
MapTemplate* floorTemplate()
{
    GameMap* map = GameController::singleton()->getGameMap();
    return map ? map->getTemplate() : nullptr;
}

// False when no floor is loaded, not only on other kinds of floor.
bool onNormalFloor()
{
    MapTemplate* temp = floorTemplate();
    return temp && temp->isNormalMap();
}

bool onEndlessFloor()
{
    MapTemplate* temp = floorTemplate();
    return temp && temp->isEndlessMap();
}

// The floor shop's storage: the endless shop, the shop of a floor of content type 5, else the tower's.
int floorShopStorage()
{
    // The endless test comes first, so an endless floor of content type 5 still gets storage 4.
    // With no floor at all the result is 3.
    MapTemplate* temp = floorTemplate();
    if (temp && temp->isEndlessMap())
        return 4;
    return temp && int(temp->getMapConType()) == 5 ? 5 : 3;
}

// Uses a map object through its window: "use-1" on its node, when it is still shown, and the object broken.
void useObjectOf(unsigned objectIK)
{
    // The scene is looked up by name because this runs from window callbacks, when the scene that
    // opened the window may be gone. The entity is broken even if the scene or the node no longer
    // exists.
    auto* scene = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    if (auto* node = scene ? dynamic_cast<MapObjectNode*>(scene->getSceneNode(objectIK)) : nullptr)
        node->animate("use-1");
    if (MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(objectIK))
        object->setBroken(true);
}

// An effect flown along a cubic curve in 1 s, eased in at rate 3, from start to the goal's origin,
// which is read again at every step so that the effect follows its goal.
engine::FiniteTimeAction* flightTo(engine::Node* parent, const engine::Vec2& start, const engine::Vec2& c1,
    const engine::Vec2& c2, engine::Node* goal)
{
    // The goal is retained once here and released when the last copy of the shared pointer dies
    // with the flight's function. This keeps it valid even if it is removed from the scene while
    // the effect is in the air.
    goal->retain();
    std::shared_ptr<engine::Node> target(goal, [](engine::Node* g) { g->release(); });
    // The parent is captured as a bare pointer, so the action has to run on a child of that
    // parent, as both callers do.
    auto* flight = CustomAction::create(1.0f, [parent, target, start, c1, c2](engine::Node* node, float t) {
        const engine::Vec2 end = parent->convertToNodeSpace(target->convertToWorldSpace(engine::Vec2(0, 0)));
        // The cast is unchecked: the node running this action must be a ViewNode. The particles
        // are moved and not the node itself, so start, c1 and c2 have to be in the parent's
        // coordinates, with the node left at the parent's origin.
        static_cast<ViewNode*>(node)->setAllParticlesPosition(engine::Vec2(
            engine::bezierat(start.x, c1.x, c2.x, end.x, t), engine::bezierat(start.y, c1.y, c2.y, end.y, t)));
    });
    // Easing at rate 3 cubes the time: halfway through the second the effect has covered 0.5 * 0.5
    // * 0.5 = 0.125 of the curve parameter, so it starts slowly and lands fast.
    return engine::EaseIn::create(flight, 3.0f);
}

} // namespace

// Shows the result of opening a map object. The node and its icon are brought up to date first;
// then the kind decides. Use-only, wish and send objects end early, the last two leaving the
// "used" state to their window's callback, while the rest go on to the item pop-up and perhaps a
// diary page.
void TowerView::msg_C_OPEN_MAP_BOX(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned objectIK = dict->uintForKey("obj_ik");
    const unsigned itemIK = dict->uintForKey("item_ik");
    // Item key 0 means that the object held nothing, which later leads to a pop-up with an empty
    // asset.
    Item* item = itemIK ? EntityMgr::singleton()->getEntity<Item>(itemIK) : nullptr;
    auto* on = dynamic_cast<MapObjectNode*>(getSceneNode(objectIK));
    // The node is required, since the animations run on it; the icon and the entity may be
    // missing.
    MYLIB_CHECK_RETURN_VOID(on);
    auto* icon = dynamic_cast<engine::Sprite*>(miniIcon(objectIK));
    MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(objectIK);
    const MapObjType type = on->getObjectType();
    on->updateWithItem(item);
    // The icon of a vanished entity is removed and that of a broken one turns grey. An object that
    // is still whole keeps its icon unchanged.
    if (icon) {
        if (!object)
            icon->removeFromParent();
        else if (object->isBroken())
            SpriteUtils::setSpriteGray(icon, true);
    }
    if (type == kObjectUseOnly) {
        on->animate("use-1");
        return;
    }
    if (type == kObjectShop)
        openFloorShop();
    if (type == kObjectWish) {
        openWish(objectIK);
        return;
    }
    if (type == kObjectSend) {
        runAnimation("trackin");
        // The callback captures only the key and finds the scene again by name, since the window
        // may outlive the scene. The camera animation is undone whether or not something was sent;
        // the object is used up only if it was.
        SendItemView* window = SendItemView::openInLayer(windowParent(), objectIK, [objectIK](bool sent) {
            if (auto* scene = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower")))
                scene->runAnimation("trackout");
            if (sent)
                useObjectOf(objectIK);
        });
        // Without a window root the window is centred by hand in the view.
        if (window && !_window_root)
            window->setPosition(_view_size.width / 2, _view_size.height / 2);
        trackPopup(window);
        return;
    }
    ItemTemplate* temp = item ? item->getTemplate() : nullptr;
    // An item without a template is handled like no item: plain animation, empty pop-up and no
    // script call.
    if (temp) {
        const GameAsset asset(ASSET_ITEM, temp->getID(), dict->intForKey("num"));
        // Quality 3 shows its pop-up at once. Quality 4 plays "use-2", shakes the scene and waits
        // 0.3 s; the asset is captured by value, so the delayed pop-up does not depend on the item
        // still existing.
        if (temp->getQuality() < kRareQuality) {
            on->animate("use-1");
            CongratulationView::singleton()->showWithAsset(asset);
        } else {
            on->animate("use-2");
            runAnimationCover("shake-1");
            delayAction(0.3f, [asset] { CongratulationView::singleton()->showWithAsset(asset); });
        }
        ScriptMgr::singleton()->triggerObtainItem(temp->getID(), int(item->getItemType()));
    } else {
        on->animate("use-1");
        CongratulationView::singleton()->showWithAsset(GameAsset());
    }
    // The parameter of the message is the diary page, and 0 means that there is none to show.
    const unsigned page = dict->uintForKey("obj_param");
    if (type == kObjectDiary && page != 0) {
        if (DiaryContent* diary = DiaryContent::createFromCCB("ccb/ui/window-7-2", nullptr)) {
            const engine::Size& size = engine::Director::getInstance()->getVisibleSize();
            diary->setAutoRemove(true);
            diary->setPosition(size.width * 0.5f, size.height * 0.55f);
            GameView::singleton()->addSubView(diary, GAME_LAYER_PANEL, -100);
            diary->updateWithID(page);
            diary->open();
            trackPopup(diary);
        }
    }
}

// Opens the shop that fits the current floor. The close callback finds the scene by name and
// undoes the "trackin" animation only if the scene is still there.
void TowerView::openFloorShop()
{
    runAnimation("trackin");
    ShopView* shop = ShopView::createWithStorage(floorShopStorage());
    if (!shop)
        return;
    shop->setAutoRemove(true);
    trackPopup(shop);
    shop->setCloseFunction([] {
        if (auto* scene = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower")))
            scene->runAnimation("trackout");
    });
    addWindow(shop);
    shop->open();
}

// Opens the wish window centred in the visible area, adding the visible origin because that area
// need not start at (0, 0). The object is not used up here but in the callback, once a choice has
// been made.
void TowerView::openWish(unsigned objectIK)
{
    WishView* wish = WishView::createFromCCB("ccb/ui/albus-event", nullptr);
    if (!wish)
        return;
    const engine::Size& size = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
    wish->setPosition(origin.x + size.width * 0.5f, origin.y + size.height * 0.5f);
    wish->setObjectIK(objectIK);
    wish->setAutoRemove(true);
    wish->setSelEndCallback([objectIK] {
        auto* scene = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
        // If the scene or the object's node has gone meanwhile, the object is not broken and no
        // score is given.
        if (!scene || !scene->getSceneNode(objectIK))
            return;
        useObjectOf(objectIK);
        // On an endless floor a wish is worth 9 points, booked both in the endless score and in
        // the separate wish score. The notification carries the same 9 and the object's key, so
        // the three numbers must be changed together.
        if (onEndlessFloor()) {
            MyPlayer* p = GameController::singleton()->getMyPlayer();
            if (p) {
                p->addEndlessScore(9);
                p->addWishScore(9);
            }
            GameController::singleton()->notifyAddEndlessScore(9, objectIK);
        }
    });
    wish->open();
    GameView::singleton()->addSubView(wish, GAME_LAYER_PANEL, -100);
    trackPopup(wish);
}

// Switches an object between used and restored as told by "broken", and lets its icon follow: grey
// when broken, normal again when restored.
void TowerView::msg_C_SWITCH_MAP_OBJECT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned objectIK = dict->uintForKey("obj_ik");
    auto* node = dynamic_cast<MapObjectNode*>(getSceneNode(objectIK));
    MYLIB_CHECK_RETURN_VOID(node);
    const bool broken = dict->boolForKey("broken");
    node->runAnimation(broken ? "use-1" : "restore");
    auto* icon = dynamic_cast<engine::Sprite*>(miniIcon(objectIK));
    if (!icon)
        return;
    // The broken state comes from the message; the entity is looked up only to learn whether the
    // object still exists.
    if (EntityMgr::singleton()->getEntity<MapObject>(objectIK))
        SpriteUtils::setSpriteGray(icon, broken);
    else
        icon->removeFromParent();
}

void TowerView::msg_C_PASS_TRANS(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const bool near = dict->boolForKey("near");
    // The tag of the exit node holds its state: 0 at rest, 1 active. Comparing it with "near"
    // makes each animation start only on a change, so repeated messages with the same value do not
    // restart it.
    if (_exit_node) {
        if (near && _exit_node->getTag() == 0) {
            _exit_node->runAnimation("activate");
            _exit_node->setTag(1);
        } else if (!near && _exit_node->getTag() == 1) {
            _exit_node->runAnimation("stop");
            _exit_node->setTag(0);
        }
    }
    // The button appears whether the hero is near or not, since reaching this message is enough.
    // The visibility test keeps "open" from playing again on later messages.
    if (onNormalFloor() && _goto_button && !_goto_button->isVisible()) {
        _goto_button->setVisible(true);
        _goto_button->runAnimation("open");
    }
}

void TowerView::msg_C_EQUIPMENT_CHANGE(unsigned, engine::Ref*)
{
    updatePlayerInfo();
    ScriptMgr::singleton()->triggerEquipmentChanged();
}

void TowerView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updateShortcutItems();
}

void TowerView::msg_C_ADD_MAP_OBJECT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    MapObject* object = EntityMgr::singleton()->getEntity<MapObject>(dict->uintForKey("ik"));
    if (!object) {
        OutputString(OUTPUT_WARNING, 8, "add map object: %u is no map object", dict->uintForKey("ik"));
        return;
    }
    // The node is created first, then the corner map is rebuilt so that it takes in the new
    // object.
    _addObject(object);
    if (_mini_map)
        _mini_map->rebuild();
}

void TowerView::msg_C_ADD_MAP_MONSTER(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    Monster* monster = EntityMgr::singleton()->getEntity<Monster>(dict->uintForKey("ik"));
    if (!monster) {
        OutputString(OUTPUT_WARNING, 8, "add map monster: %u is no monster", dict->uintForKey("ik"));
        return;
    }
    // A monster outside the grid is still added to the scene, but _showTileObjects is called only
    // for coordinates from 0 to MAP_GRID_SIZE - 1.
    const TileCoord tile = monster->getTilePosition();
    _addMonster(monster);
    if (tile.col >= 0 && tile.col < MAP_GRID_SIZE && tile.row >= 0 && tile.row < MAP_GRID_SIZE)
        _showTileObjects(tile.col, tile.row);
    if (_mini_map)
        _mini_map->rebuild();
}

void TowerView::msg_C_OPEN_MAP(unsigned, engine::Ref*)
{
    GameView::singleton()->endBloomLayer(GAME_LAYER_SCREEN);
    if (_open_map_root)
        _open_map_root->setVisible(true);
    // Same rule as in msg_C_PASS_TRANS: whichever message comes first reveals the button, and the
    // other finds it visible and does nothing.
    if (onNormalFloor() && _goto_button && !_goto_button->isVisible()) {
        _goto_button->setVisible(true);
        _goto_button->runAnimation("open");
    }
}

// Ends the run in the scene. Windows go first; then the endless flag or the way of return decides
// how the scene closes and whether _reload_on_close is set. An unknown way closes the windows but
// leaves the scene open.
void TowerView::msg_C_LEAVE_TOWER(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // Whatever sent the hero home, the death window and every other window have nothing more to offer.
    closeDeathWindow();
    closeRunWindows();
    _endless_finish = dict->boolForKey("endless");
    // The endless flag outranks "way", which is not even read in that case.
    if (_endless_finish) {
        _reload_on_close = false;
        close();
        return;
    }
    switch (dict->intForKey("way")) {
    case RETURN_WAY_SETTINGS:
        _reload_on_close = true;
        close();
        break;
    case RETURN_WAY_DEATH:
        _reload_on_close = true;
        // After a death the scene is hidden at once and the end-of-close handler is called
        // directly, so no closing animation is waited for. _reload_on_close has to be set before
        // that call, as the handler runs immediately.
        setVisible(false);
        onCloseEnd("onCloseEnd");
        break;
    case RETURN_WAY_PLAYER:
    case RETURN_WAY_FORCED:
    case RETURN_WAY_NEXT_TOWER:
        _reload_on_close = false;
        // The hero vanishes first and the scene stays open for another 2 s before it closes.
        GameController::singleton()->notifyHeroVisible(false, true);
        delayAction(2.0f, [this] { close(); });
        break;
    default:
        break;
    }
}

// Sparks of particles that fly from a point of the front root to a node, one per started ten of the
// amount, following the node if it moves.
void TowerView::flySparks(const engine::Vec2& start, engine::Node* goal, int amount)
{
    engine::Node* parent = _effect_front;
    if (!parent || !goal)
        return;
    // An amount of 25 runs with n = 25, 15 and 5 and sends three sparks; 10 sends one, and 0 or
    // less sends none.
    for (int n = amount; n > 0; n -= 10) {
        ViewNode* spark = ViewNode::createFromCCB("ccb/object/effect-5-1-1", nullptr);
        if (!spark)
            return;
        spark->setAllParticlesPosition(start);
        parent->addChild(spark);
        // Four draws in a fixed order: the first control point's x and y, then the second's.
        const float u1 = towerRandomUnit();
        const float u2 = towerRandomUnit();
        const float u3 = towerRandomUnit();
        const float u4 = towerRandomUnit();
        // With draws from 0 to 1, the first control point lies up to 200 to either side of the
        // start and 160 to 360 below it; the second lies 0 to 400 to the right and 100 to 300
        // above. The sparks therefore dip first, then swing up on different paths.
        const engine::Vec2 c1(start.x - 200 + 400 * u1, start.y - 360 + 200 * u2);
        const engine::Vec2 c2(start.x + 400 * u3, start.y + 100 + 200 * u4);
        // After landing, the spark stays for one more second and then removes itself from the
        // parent.
        spark->runAction(engine::Sequence::create(flightTo(parent, start, c1, c2, goal), engine::DelayTime::create(1.0f),
            engine::RemoveSelf::create(), nullptr));
    }
}

// Refreshes the display on each message, but opens the button and sends sparks only for a gain of
// at least 1. The button opens at a total of 100 or more.
void TowerView::msg_C_ADD_RETURN_POWER(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    const int power = p ? p->getReturnPower() : 0;
    updateReturnPower();
    const int n = dict->intForKey("n");
    if (n >= 1 && power >= 100 && _return_button)
        _return_button->open();
    engine::Node* source = findEntityWithIK(dict->uintForKey("src"));
    // Sparks start 50 units above the source's origin in its own coordinates, converted into those
    // of the front root where they fly. A null _return_button is caught inside flySparks.
    if (source && n >= 1 && _effect_front)
        flySparks(_effect_front->convertToNodeSpace(source->convertToWorldSpace(engine::Vec2(0, 50))), _return_button, n);
}

void TowerView::msg_C_ADD_ENDLESS_SCORE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    // The label shows the player's total, not the gain "n" of the message, and 0 when there is no
    // player.
    if (_endless_score)
        _endless_score->setString(StringWithFormat("%d", p ? p->getEndlessScore() : 0));
    const int n = dict->intForKey("n");
    engine::Node* source = findEntityWithIK(dict->uintForKey("src"));
    if (source && _endless_root && n >= 1 && _effect_front)
        flySparks(_effect_front->convertToNodeSpace(source->convertToWorldSpace(engine::Vec2(0, 50))), _endless_root, n);
}

// Asks before going home. Confirming first adds 100 return power, then starts the return as the
// player's own choice; cancelling has no handler and changes nothing.
void TowerView::msg_C_ASK_RETURN(unsigned, engine::Ref*)
{
    MessageView::showWithConfirmCancel(
        NewLocalStringMgr::singleton()->getString("tower_017"), std::string(),
        [] {
            if (MyPlayer* p = GameController::singleton()->getMyPlayer())
                p->addReturnPower(100);
            GameController::singleton()->dealReturnCity(RETURN_WAY_PLAYER);
        },
        nullptr, std::string(), std::string(), true);
}

namespace
{

// A buff value is a percentage; the server's reply is held to ten times the gain at most.
constexpr int kFloorBuffValueCap = 1000;
// Each flag has a matching percentage: "ep1" belongs to "exp", "gp1" to "gold" and "lp1" to
// "luck".
const RecordKey kFloorBuffKeys[] = {
    { "exp", RecordKind::BOOL, 0, 1, 0 },
    { "gold", RecordKind::BOOL, 0, 1, 0 },
    { "luck", RecordKind::BOOL, 0, 1, 0 },
    { "ep1", RecordKind::INT, 0, kFloorBuffValueCap, 0 },
    { "gp1", RecordKind::INT, 0, kFloorBuffValueCap, 0 },
    { "lp1", RecordKind::INT, 0, kFloorBuffValueCap, 0 },
};

} // namespace

// Turns the reply into arrays in the fixed order exp, gold, luck. addFloorBuffs pairs the same
// indexes with kBuffIDs and msg_S_CHECK_BUFF with the three icons, so the order must be changed in
// all of them or in none. A null reply gives the default FloorBuffReply.
FloorBuffReply readFloorBuffReply(engine::Dictionary* reply)
{
    FloorBuffReply buffs;
    if (!reply)
        return buffs;
    const RecordReader reader(reply, "buff check", kFloorBuffKeys);
    const char* const flags[3] = { "exp", "gold", "luck" };
    const char* const values[3] = { "ep1", "gp1", "lp1" };
    for (int i = 0; i < 3; ++i) {
        buffs.on[i] = reader.boolValue(flags[i]);
        buffs.value[i] = reader.intValue(values[i]);
    }
    return buffs;
}

// Gives the player the buffs that are switched on and not yet present, and returns true if at
// least one was added, so that the caller knows whether the attributes need a refresh.
bool addFloorBuffs(MyPlayer* player, const FloorBuffReply& buffs)
{
    if (!player)
        return false;
    bool added = false;
    for (int i = 0; i < 3; ++i) {
        const unsigned id = FloorBuffReply::kBuffIDs[i];
        // A buff whose id the player already has is skipped, so a repeated reply does not stack
        // it. Its old value also stays, even if the reply names another. A flag that is off
        // removes nothing.
        if (!buffs.on[i] || player->hasEffectWithBuffID(id))
            continue;
        EquipEffect* effect = EquipEffect::create(id, buffs.value[i], 0);
        if (!effect)
            continue;
        effect->setBuffID(id);
        player->addItemBuff(effect, true);
        added = true;
    }
    return added;
}

// The icons follow the flags of the reply, including buffs the player already had. The attribute
// notification, in contrast, goes out only when a buff was really added.
void TowerView::msg_S_CHECK_BUFF(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const FloorBuffReply buffs = readFloorBuffReply(dict);
    if (_exp_buff) {
        _exp_buff->setTexture(NewLocalStringMgr::singleton()->getResourceWithSuffix("image/ui/expicon2.png"));
        _exp_buff->setVisible(buffs.on[0]);
    }
    if (_gold_buff)
        _gold_buff->setVisible(buffs.on[1]);
    if (_luck_buff)
        _luck_buff->setVisible(buffs.on[2]);
    if (addFloorBuffs(GameController::singleton()->getMyPlayer(), buffs))
        GameController::singleton()->notifyPlayerAttribChange();
}

void TowerView::msg_C_USE_BOTTLE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // A tag that matches no bottle is ignored.
    if (MedBottleNode* bottle = getBottle(dict->intForKey("tag")))
        bottle->coldBottle(dict->floatForKey("t"));
}

// Flies an effect from the place where a bottle was found to its button. The button's cork opens
// at the start and closes on arrival, when the count label also gives a short bounce. Missing
// nodes end the method early, before anything has been retained or added.
void TowerView::msg_C_OBTAIN_BOTTLE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // Presence is tested apart from the value, so that a message without "bt" is rejected and not
    // mistaken for some bottle kind.
    const int kind = dict->objectForKey("bt") ? dict->intForKey("bt") : kBottleNone;
    MYLIB_CHECK_RETURN_VOID(kind != kBottleNone);
    MedBottleNode* bottle = getBottle(kind);
    engine::Node* parent = _effect_front;
    if (!bottle || !parent)
        return;
    // Any kind other than BOTTLE_RED gets the second layout, and below the blue label.
    ViewNode* effect
        = ViewNode::createFromCCB(kind == BOTTLE_RED ? "ccb/object/uieffect-3-3" : "ccb/object/uieffect-3-2", nullptr);
    if (!effect)
        return;
    engine::Node* from = nullptr;
    // With no object node the flight starts 100 above the hero's origin. An object that has a
    // generate node replaces this with that node's own origin. If there is no hero either, the
    // start is (0, 0) in the parent.
    engine::Vec2 local(0, 100);
    if (auto* object = dynamic_cast<MapObjectNode*>(getSceneNode(dict->uintForKey("src_ik")))) {
        from = object->getGenerateNode();
        local = engine::Vec2(0, 0);
    }
    if (!from)
        from = _hero_node;
    const engine::Vec2 start = from ? parent->convertToNodeSpace(from->convertToWorldSpace(local)) : engine::Vec2();
    effect->runAnimation("shoot-1");
    effect->setAllParticlesPosition(start);
    parent->addChild(effect);
    const float u1 = towerRandomUnit();
    const float u2 = towerRandomUnit();
    const float u3 = towerRandomUnit();
    const float u4 = towerRandomUnit();
    // For draws from 0 to 1 the first control point is 160 to 360 above the start and up to 200 to
    // either side; the second is 100 to 300 below it and 0 to 400 to the left. The bottle thus
    // rises first, the reverse of the sparks.
    const engine::Vec2 c1(start.x - 200 + 400 * u1, start.y + 160 + 200 * u2);
    const engine::Vec2 c2(start.x - 400 + 400 * u3, start.y - 300 + 200 * u4);
    engine::Node* goal = bottle->getObtainNode() ? bottle->getObtainNode() : bottle;
    engine::Label* count = kind == BOTTLE_RED ? _red_label : _blue_label;
    // Both nodes are retained here and released by the shared pointers below, which the arrival
    // callback holds. They stay valid until the effect's actions are destroyed, even if the scene
    // drops them earlier.
    bottle->retain();
    if (count)
        count->retain();
    std::shared_ptr<engine::Node> held(bottle, [](engine::Node* b) { b->release(); });
    // A shared pointer built with its own deleter calls it even for a null pointer, so the null
    // test is needed when there is no label.
    std::shared_ptr<engine::Node> label(count, [](engine::Node* l) {
        if (l)
            l->release();
    });
    auto* arrive = engine::CallFunc::create([held, label] {
        auto* b = static_cast<MedBottleNode*>(held.get());
        b->closeCork();
        b->hit(-1);
        if (engine::Node* l = label.get()) {
            // Stops a bounce still running from an earlier bottle, so that two scale actions do
            // not compete; the label then shrinks from 1.2 to its normal size in 0.3 s.
            l->stopAllActions();
            l->setScale(1.2f);
            l->runAction(engine::EaseBackInOut::create(engine::ScaleTo::create(0.3f, 1.0f)));
        }
    });
    // The flight has to come first: the arrival callback runs when it ends, and the effect lingers
    // one second before it is removed.
    effect->runAction(engine::Sequence::create(
        flightTo(parent, start, c1, c2, goal), arrive, engine::DelayTime::create(1.0f), engine::RemoveSelf::create(), nullptr));
    bottle->openCork();
}

// Tells the player that the bag must be cleared. Confirming opens the bag through the scene, and
// declining reports false to the controller.
void TowerView::msg_C_NEED_CLEAN_PACK(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    Item* item = EntityMgr::singleton()->getEntity<Item>(dict->uintForKey("ik"));
    CleanNoticeView* notice = CleanNoticeView::showWithItem(item,
        [] {
            auto* scene = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
            // If the scene has gone while the notice was open, the controller still gets its
            // answer, the same false as for declining.
            if (!scene) {
                GameController::singleton()->feedbackCleanPackageEnd(false);
                return;
            }
            scene->openBagToClean();
        },
        [] { GameController::singleton()->feedbackCleanPackageEnd(false); });
    trackPopup(notice);
    ScriptMgr::singleton()->triggerNeedCleanPack();
}

void TowerView::openBagToClean()
{
    runAnimation("zoomin");
    createMainInfo();
    // Without the window there is nothing for the player to do, so the request is ended at once,
    // here with true.
    if (!_main_info) {
        GameController::singleton()->feedbackCleanPackageEnd(true);
        return;
    }
    // The skill button is disabled and the callbacks are set before the window opens, so the
    // player cannot reach it in any other state.
    _main_info->setSubButtonEnabled("skill", false);
    setMainInfoCalls(true);
    _main_info->open();
}

void TowerView::msg_C_ADD_AD_BIRD(unsigned, engine::Ref*)
{
    if (onNormalFloor())
        placeADBird();
}
