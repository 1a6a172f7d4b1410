/*
 * Shows one tower floor: it builds nodes for the map's tiles, traps, ornaments, objects and units,
 * follows the hero with the camera and turns touches into orders for the player. rebuild() drops
 * the old floor, including each cached pointer into it, and then builds a normal or a boss floor
 * from the current GameMap. After that update() moves the camera every frame and shows or hides
 * cells by comparing the old tile window with the new one. Messages received between onEnter and
 * onExit carry changes of the model into the scene. Nodes kept in _tiles, _scene_nodes and
 * _mini_icons hold a reference each, which must be given back when the entry goes.
 */
#include "src/view/tower/TowerView.h"

#include "engine/director.h"
#include "engine/seams.h"
#include "engine/texture.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/platform/GamePlugin.h"
#include "mylib/common/platformmgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/view/tower/BattleEffect.h"
#include "src/view/tower/DeathView.h"
#include "src/view/tower/EnemyInfoView.h"
#include "src/view/frame/GameView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/items/ShortcutView.h"
#include "src/view/tower/JoystickView.h"
#include "src/view/tower/MiniMapView.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/tower/TowerUnits.h"
#include "src/view/tower/TrapNode.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

// Asked for anew at each use, since the controller can change floors. The floor builders below use
// the map and its template without a test, because rebuild() has made sure of both before it calls
// them.
GameMap* floorMap()
{
    return GameController::singleton()->getGameMap();
}

void post(const char* name, engine::Ref* payload)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

// The guard to pass before a computed cell is used with tileAt or an occupancy index. Both are
// plain row * MAP_GRID_SIZE + col, so column -1 would land in the row before instead of failing.
bool onGrid(int col, int row)
{
    return col >= 0 && col < MAP_GRID_SIZE && row >= 0 && row < MAP_GRID_SIZE;
}

// Labels are filled by the layout and may be absent, so a missing one is passed over.
void setLabel(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

// The layer index a node keeps for the layer it joins at show time.
int layerOf(engine::Node* node)
{
    // The user data pointer holds the number itself and points to nothing. addTrapAtPos and
    // placeOrnamentAtPos store it, and _showTileObjects reads it when the node first joins its
    // layer.
    return int(reinterpret_cast<intptr_t>(node->getUserData()));
}

} // namespace

TowerView* TowerView::create()
{
    return engine::createWithInit<TowerView>();
}

TowerView* TowerView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<TowerView>(file, owner, "TowerView");
}

TowerView::TowerView()
    : _view_size(engine::Director::getInstance()->getVisibleSize())
    , _tiles(std::size_t(MAP_GRID_SIZE) * MAP_GRID_SIZE)
{
}

// Gives back the references held by the popup list, the tiles, the key maps and the single
// members. The timer is cancelled as well, since releasing it would only drop this view's share of
// it.
TowerView::~TowerView()
{
    closeDeathWindow();
    for (ViewNode* popup : _popups)
        popup->release();
    _popups.clear();
    clearMiniIcons();
    clearTiles();
    for (auto& entry : _scene_nodes)
        entry.second->release();
    _scene_nodes.clear();
    engine::safeRelease(_touch_marker);
    engine::safeRelease(_exit_node);
    if (_death_timer) {
        _death_timer->cancel();
        _death_timer->release();
    }
}

// Treats two kinds of pointers differently. Objects and unit nodes were retained for the tile and
// are released here; the tile sprite and the corner map cell belong to their parents and are
// merely forgotten. The vector keeps its size, so tileAt stays valid afterwards.
void TowerView::clearTiles()
{
    for (TowerTile& tile : _tiles) {
        for (engine::Node* object : tile.objects)
            object->release();
        tile.objects.clear();
        engine::safeRelease(tile.unit_node);
        tile.unit_node = nullptr;
        tile.style = 0;
        tile.trap_ik = 0;
        tile.tile_sprite = nullptr;
        tile.mini_cell = nullptr;
    }
}

// Members

bool TowerView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return BackView::onAssignMember(target, name, node);
    // The names are numbered from 0, so "map_root_2" fills _map_roots[2]. Returning true tells the
    // reader of the layout that the name is taken.
    for (int i = 0; i < TOWER_MAP_ROOT_COUNT; ++i) {
        if (name == StringWithFormat("map_root_%d", i)) {
            _map_roots[i] = node;
            ENGINE_ASSERT(node, "map_root_%d");
            return true;
        }
    }
    for (int i = 0; i < TOWER_LAYER_COUNT; ++i) {
        if (name == StringWithFormat("layer_%d", i)) {
            _layers[i] = node;
            ENGINE_ASSERT(node, "layer_%d");
            return true;
        }
    }
    // Adding a plain node member needs just one more pair here. The address of the member is
    // stored, so the assignment below writes straight into this view.
    const std::pair<const char*, engine::Node**> nodes[] = { { "effect_bottom", &_effect_bottom },
        { "effect_front", &_effect_front }, { "sub_root", &_sub_root }, { "masker_root", &_masker_root },
        { "return_root", &_return_root }, { "minimap_root", &_minimap_root }, { "thumbnail_root", &_thumbnail_root },
        { "open_map_root", &_open_map_root }, { "endless_root", &_endless_root }, { "map_em_root", &_enemy_root },
        { "qte_root", &_qte_root }, { "camera_root", &_camera_root }, { "joy_root", &_joy_root } };
    for (auto& n : nodes) {
        if (name == n.first) {
            *n.second = node;
            ENGINE_ASSERT(node, n.first);
            return true;
        }
    }
    // These need a cast, and a node of another class leaves the member null and trips the
    // assertion.
    const std::pair<const char*, engine::Label**> labels[] = { { "floor_num_label", &_floor_num_label },
        { "floor_name_label", &_floor_name_label }, { "title_floor", &_title_floor }, { "title_name", &_title_name },
        { "res_label", &_res_label }, { "endless_score", &_endless_score } };
    for (auto& l : labels) {
        if (name == l.first) {
            *l.second = dynamic_cast<engine::Label*>(node);
            ENGINE_ASSERT(*l.second, l.first);
            return true;
        }
    }
    const std::pair<const char*, RichButton**> buttons[]
        = { { "goto_button", &_goto_button }, { "return_button", &_return_button } };
    for (auto& b : buttons) {
        if (name == b.first) {
            *b.second = dynamic_cast<RichButton*>(node);
            ENGINE_ASSERT(*b.second, b.first);
            return true;
        }
    }
    if (name == "exp_buff") {
        VIEW_BIND_MEMBER(_exp_buff, node, "exp_buff");
        return true;
    }
    if (name == "gold_buff" || name == "luck_buff") {
        (name == "gold_buff" ? _gold_buff : _luck_buff) = node;
        ENGINE_ASSERT(node, "buff icon");
        return true;
    }
    if (name == "readHP_effect") {
        VIEW_BIND_MEMBER(_readHP_effect, node, "readHP_effect");
        return true;
    }
    if (name == "battle_em_view") {
        VIEW_BIND_MEMBER(_battle_em_view, node, "battle_em_view");
        return true;
    }
    if (assignHudMember(name, node))
        return true;
    return BackView::onAssignMember(target, name, node);
}

engine::MenuHandler TowerView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return BackView::onResolveMenuSelector(target, name);
}

engine::ControlHandler TowerView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    // An empty handler still counts as resolved, so the control is bound and does nothing when
    // used.
    if (target == this && name == "onKillEvent")
        return [](engine::Ref*, engine::Control::EventType) {};
    if (target == this && name == "onMiniMapEvent")
        return [this](engine::Ref*, engine::Control::EventType event) {
            if (event == engine::Control::EventType::TOUCH_UP_INSIDE)
                openMiniMap();
        };
    return BackView::onResolveControlSelector(target, name);
}

engine::TimelineCallback TowerView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return BackView::onResolveTimelineCallback(target, name);
}

// Structure

void TowerView::layout()
{
    BackView::layout();
    // The map measures 100 tiles of 100 units each way. Together with the anchor at the corner
    // this makes the touch area match the map's own coordinates.
    setContentSize(engine::Size(10000, 10000));
    setAnchorPoint(engine::Vec2(0, 0));
    setIgnoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    // The size of the frame around the corner map. updatePositionWithViewField centres the hero in
    // it, and miniWindowFor derives the drawn cells from it.
    if (_thumbnail_root && _thumbnail_root->getParent())
        _thumb_window = _thumbnail_root->getParent()->getContentSize();
    // This view is the owner, so members named in the root layout arrive in onAssignMember. It is
    // loaded before the roots and layers are named and registered below, which lets those it
    // brings take part.
    _root_view = ViewNode::createFromCCB("ccb/ui/root", this);
    if (_root_view && _sub_root)
        _sub_root->addChild(_root_view);
    static const char* const kRootNames[] = { "map-root-0", "map-root-1", "map-root-2" };
    for (int i = 0; i < TOWER_MAP_ROOT_COUNT; ++i) {
        if (_map_roots[i]) {
            // Registered under a name so that other code can find the root without this view.
            // onExit takes the same nodes out again.
            _map_roots[i]->setName(kRootNames[i]);
            ViewNode::addManagedNode(_map_roots[i]);
        }
    }
    // Layers 0 and 4 have no name and stay unregistered; the loop runs from 1 to 3, and so does
    // its counterpart in onExit.
    static const char* const kLayerNames[] = { nullptr, "tile_layer", "orna_layer", "unit_layer", nullptr };
    for (int i = 1; i <= 3; ++i) {
        if (_layers[i]) {
            _layers[i]->setName(kLayerNames[i]);
            ViewNode::addManagedNode(_layers[i]);
        }
    }
    if (_goto_button)
        _goto_button->setVisible(false);
    // Kept with a reference of its own, because rebuild() empties the layer the marker stands on
    // and puts the same marker back afterwards.
    _touch_marker = ShowNode::createFromCCB("ccb/object/uieffect-1-3", nullptr);
    if (_touch_marker)
        _touch_marker->retain();
    _exit_node = ViewNode::createFromCCB("ccb/object/object-10-1", nullptr);
    if (_exit_node)
        _exit_node->retain();
    // The banner with the floor's name goes onto the game's root view and not into the map, so it
    // stays put while the camera moves. It sits at half the width and 70 percent of the height and
    // removes itself.
    if (ViewNode* banner = ViewNode::createFromCCB("ccb/object/uieffect-9-1", this)) {
        banner->setAutoRemove(true);
        GameView* root = GameView::singleton();
        const engine::Size& size = root->getContentSize();
        banner->setPosition(size.width * 0.5f, size.height * 0.7f);
        GameMap* map = floorMap();
        if (map && map->getTemplate()) {
            setLabel(_title_name, map->getTemplate()->getName());
            setLabel(_title_floor, map->getTemplate()->getFloorName());
        }
        root->addSubView(banner, GAME_LAYER_OVERLAY, GAME_VIEW_OWN_Z);
    }
    // Carries nothing but the long-press delay. Having a node of its own lets a touch stop that
    // delay with stopAllActions, without ending the effect flights that run on the view itself.
    _action_node = engine::Node::create();
    addChild(_action_node);
    attachJoystick();
    layoutHud();
    if (_readHP_effect)
        _readHP_effect->setVisible(false);
}

void TowerView::attachJoystick()
{
    if (!_joy_root)
        return;
    // A pad that the layout already contains is used before a new one is made.
    for (engine::Node* child : _joy_root->getChildren())
        if (auto* pad = dynamic_cast<JoystickView*>(child))
            _joystick = pad;
    if (!_joystick && (_joystick = JoystickView::createFromCCB("ccb/ui/joystick", nullptr)))
        _joy_root->addChild(_joystick);
    // The pad waits hidden: taps on the floor give the orders until a finger on its place shows it.
    if (_joystick)
        _joystick->setVisible(false);
}

void TowerView::onEnter()
{
    BackView::onEnter();
    scheduleUpdate();
// One name yields both the message's text and the handler's method, so the two cannot drift apart.
// A new message needs its msg_ method and one line in this table.
#define TOWER_MSG(name) { #name, msg_selector(TowerView::msg_##name) }
    static const ViewMessage kHandlers[] = {
        TOWER_MSG(C_PLAYER_ASSET_CHANGE),
        TOWER_MSG(C_PLAYER_ATTRIB_CHANGE),
        TOWER_MSG(C_PACKAGE_CHANGE),
        TOWER_MSG(C_LEAVE_TOWER),
        TOWER_MSG(C_ENTER_BATTLE),
        TOWER_MSG(C_LEAVE_BATTLE),
        TOWER_MSG(C_ATTACK_HIT),
        TOWER_MSG(C_UNIT_DEAD),
        TOWER_MSG(C_UNIT_CHANGE_STATE),
        TOWER_MSG(C_UNIT_CHANGE_ATTR),
        TOWER_MSG(C_TOWER_SHAKE),
        TOWER_MSG(C_UNIT_MOVE),
        TOWER_MSG(C_UNIT_RECOVER),
        TOWER_MSG(C_OPEN_MAP_BOX),
        TOWER_MSG(C_SWITCH_MAP_OBJECT),
        TOWER_MSG(C_PASS_TRANS),
        TOWER_MSG(C_USE_BOTTLE),
        TOWER_MSG(C_EQUIPMENT_CHANGE),
        TOWER_MSG(C_OBTAIN_BOTTLE),
        TOWER_MSG(C_NEED_CLEAN_PACK),
        TOWER_MSG(C_HERO_RESURGE),
        TOWER_MSG(C_BOSS_APPEAR),
        TOWER_MSG(C_ADD_RETURN_POWER),
        TOWER_MSG(C_ADD_ENDLESS_SCORE),
        TOWER_MSG(C_UNIT_DAMAGE),
        TOWER_MSG(C_ASK_RETURN),
        TOWER_MSG(C_OPEN_MAP),
        TOWER_MSG(C_QTE_START),
        TOWER_MSG(C_QTE_END),
        TOWER_MSG(C_SKILL_ACTION),
        TOWER_MSG(C_SKILL_BODY_EFFECT),
        TOWER_MSG(C_SKILL_FLY_EFFECT),
        TOWER_MSG(C_SKILL_SCENE_EFFECT),
        TOWER_MSG(C_UNIT_ACTION_RATE),
        TOWER_MSG(C_UNIT_ADD_ABNORMAL),
        TOWER_MSG(C_UNIT_REMOVE_ABNORMAL),
        TOWER_MSG(C_LEARN_SKILL),
        TOWER_MSG(C_ALL_MONSTER_KILLED),
        TOWER_MSG(C_OPEN_EXPLORE_OP),
        TOWER_MSG(C_HERO_VISIBLE),
        TOWER_MSG(C_POPUP_DIALOG),
        TOWER_MSG(C_ADD_MAP_OBJECT),
        TOWER_MSG(C_ADD_MAP_MONSTER),
        TOWER_MSG(C_MOVE_CAMERA),
        TOWER_MSG(C_ADD_AD_BIRD),
        TOWER_MSG(S_CHECK_BUFF),
        TOWER_MSG(C_BACKGROUND_BACK),
    };
#undef TOWER_MSG
    addViewMessages(this, kHandlers);
    // The timer does not run by itself: update() feeds it the frame time, so monsters chatter only
    // while this view is being updated.
    _timer->initWithDelay(10.0f, 10.0f, 0, [this] { onChatterTimer(); });
}

// Takes back what entering and layout registered and ends every global effect the scene may have
// started. Messages are cut off first, so that nothing posted during the rest of the exit reaches
// a half-closed scene.
void TowerView::onExit()
{
    for (engine::Node* root : _map_roots)
        if (root)
            ViewNode::removeManagedNode(root);
    for (int i = 1; i <= 3; ++i)
        if (_layers[i])
            ViewNode::removeManagedNode(_layers[i]);
    MsgCenter::singleton()->removeReceiver(this);
    unscheduleUpdate();
    closeDeathWindow();
    endDeathSlowMotion();
    endPendingVeils();
    // The slow motion of an open event belongs to the scheduler and would otherwise carry over
    // into the next scene.
    if (isQTEOpen())
        endQTE();
    BackView::onExit();
    _damage_numbers.reset();
}

void TowerView::msg_C_PLAYER_ASSET_CHANGE(unsigned, engine::Ref*)
{
    updatePlayerInfo();
}

void TowerView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload)
{
    BackView::msg_C_PLAYER_ATTRIB_CHANGE(msg, payload);
    updatePlayerInfo();
}

void TowerView::msg_C_BACKGROUND_BACK(unsigned, engine::Ref*) { }

// Turns an index key into the node that shows it: the hero, the pet, a registered scene node or a
// skill button, in this order. Key 0 means no entity. The result is borrowed, so a caller that
// keeps it beyond the call should keep the key and ask again.
engine::Node* TowerView::findEntityWithIK(unsigned ik)
{
    if (ik == 0)
        return nullptr;
    if (_hero_node && tower_units::indexKeyOf(_hero_node) == ik)
        return _hero_node;
    if (_pet_node && tower_units::indexKeyOf(_pet_node) == ik)
        return _pet_node;
    if (ViewNode* node = getSceneNode(ik))
        return node;
    for (SkillButton* button : _skill_buttons)
        if (button && button->getIndexKey() == ik)
            return button;
    return nullptr;
}

ViewNode* TowerView::findUnitWithIK(unsigned ik)
{
    engine::Node* node = findEntityWithIK(ik);
    // isUnit accepts null and answers false, so one test covers both a missing node and a skill
    // button. It also justifies the static cast, because only a unit model gets that far.
    return tower_units::isUnit(node) ? static_cast<ViewNode*>(node) : nullptr;
}

ViewNode* TowerView::getSceneNode(unsigned ik) const
{
    auto it = _scene_nodes.find(ik);
    return it == _scene_nodes.end() ? nullptr : it->second;
}

// Keeps one reference for each key. The new node is retained before the old one is released, so
// registering the same node twice cannot free it in between.
void TowerView::registerSceneNode(unsigned ik, ViewNode* node)
{
    node->retain();
    auto it = _scene_nodes.find(ik);
    if (it != _scene_nodes.end()) {
        it->second->release();
        it->second = node;
    } else {
        _scene_nodes[ik] = node;
    }
}

// Puts away what lies over the scene but keeps the views for later use. The delay of a pending
// long press is stopped too, or the enemy card could open after everything was closed.
void TowerView::closeWindows()
{
    if (_touch_marker)
        _touch_marker->setVisible(false);
    if (_action_node)
        _action_node->stopAllActions();
    if (_joystick)
        _joystick->setEnabled(false);
    if (_enemy_popup)
        _enemy_popup->setVisible(false);
    if (_joy_root)
        _joy_root->setVisible(false);
    if (_main_info)
        _main_info->close();
    if (_setting_view && _setting_view->isVisible())
        _setting_view->close();
    if (_mini_map && _mini_map->isVisible())
        _mini_map->close();
}

void TowerView::trackPopup(ViewNode* popup)
{
    if (!popup)
        return;
    // Pop-ups that went by themselves are let go, so the list holds only what is still shown.
    std::vector<ViewNode*> shown;
    // Having no parent is the sign that a window has left. Its reference is given back here, and
    // the list stays short although nobody reports the closing.
    for (ViewNode* held : _popups) {
        if (held->getParent())
            shown.push_back(held);
        else
            held->release();
    }
    popup->retain();
    shown.push_back(popup);
    _popups.swap(shown);
}

// Goes further than closeWindows: the shortcut bar and all tracked pop-ups close as well.
void TowerView::closeRunWindows()
{
    closeWindows();
    if (_shortcut_bar && _shortcut_bar->isVisible())
        _shortcut_bar->close();
    std::vector<ViewNode*> popups;
    // The list is emptied into a local one first. Closing a window may lead back into this view,
    // and a call to trackPopup would otherwise change the list during the walk.
    popups.swap(_popups);
    for (ViewNode* popup : popups) {
        // A window that is hidden, already closing or without a parent is not closed again, but
        // its reference is given back in each case.
        if (popup->getParent() && popup->isVisible() && !popup->isClosing())
            popup->close();
        popup->release();
    }
}

// The player's node refreshes the player's own display, and a monster's node refreshes the battle
// view if there is one. Other nodes change nothing.
void TowerView::updateUnitInfo(engine::Node* node)
{
    if (!node)
        return;
    MyPlayer* p = player();
    if (p && tower_units::indexKeyOf(node) == p->getIndexKey())
        updatePlayerInfo();
    else if (auto* monster = dynamic_cast<MonsterNode*>(node))
        if (_battle_em_view)
            _battle_em_view->updateEnemyInfo(monster);
}

void TowerView::createMainInfo()
{
    if (!_main_info) {
        if (!_info_root || !(_main_info = MainInfoView::create()))
            return;
        // The window belongs in the middle of the screen, but _info_root may lie anywhere, so the
        // screen's centre is converted into the root's own space.
        _main_info->setPosition(_info_root->convertToNodeSpace(
            engine::Vec2(GameView::singleton()->getContentSize().width / 2, GameView::singleton()->getContentSize().height / 2)));
        _info_root->addChild(_main_info);
    }
    _main_info->setCurrentSubView("pack");
}

// Both flags are read in onCloseEnd, so they have to be set before the view has finished closing.
void TowerView::setReloadOnClose(bool reload, bool endless)
{
    _reload_on_close = reload;
    _endless_finish = endless;
}

// Chooses where the game goes once the view has closed, in this order: the close callback, the
// close-end function, then a message. Without a reload C_FINISH_TOWER is posted with "endless" 0
// or 1; a reload with the endless flag posts it with 1, and a reload without that flag posts
// C_GOTO_MAIN.
void TowerView::onCloseEnd(const std::string& name)
{
    Veil::singleton()->setEnabled(false, 256, 0.0f, false);
    // Comes before the ways out below, so that whatever they start finds the reloaded game.
    if (_reload_on_close) {
        GameController::singleton()->loadGame();
        GameSession::singleton()->sendEnterGame(true, true, false);
    }
    if (_close_callback) {
        // A copy is called: the function stays alive even if it sets another callback or clears
        // the member while it runs.
        std::function<void()> callback = _close_callback;
        callback();
    } else if (getCloseEndFunction()) {
        // The root view chains the next floor through the close-end function, which the base runs:
        // no leave message goes with it.
    } else if (!_reload_on_close || _endless_finish) {
        engine::Dictionary* payload = engine::Dictionary::create();
        payload->setString("endless", _endless_finish ? "1" : "0");
        post("C_FINISH_TOWER", payload);
    } else {
        engine::Dictionary* payload = engine::Dictionary::create();
        payload->setString("from", "tower");
        post("C_GOTO_MAIN", payload);
    }
    BackView::onCloseEnd(name);
}

void TowerView::rebuild()
{
    // The world is drawn from the screen's lower-left corner, wherever the root view put the screen.
    setPosition(0, 0);
    if (isQTEOpen())
        endQTE();
    // The tiles let go of their nodes before the layers are emptied, and their borrowed sprite
    // pointers are cleared before the sprites themselves are gone.
    clearTiles();
    // With both flags down, the next camera update shows its whole window. Comparing with the old
    // floor's window would leave cells hidden that lie in both.
    _has_window = false;
    _has_mini_window = false;
    for (auto& entry : _scene_nodes)
        entry.second->release();
    _scene_nodes.clear();
    _unit_cells.clear();
    // The hero and the pet are borrowed from their layer, which is emptied below, so their
    // pointers must go first.
    _hero_node = nullptr;
    _pet_node = nullptr;
    if (_masker_root)
        _masker_root->removeAllChildren();
    // The ad bird stands on the unit layer and leaves with the floor.
    if (_ad_button && _layers[3] && _ad_button->getParent() == _layers[3])
        _ad_button = nullptr;
    for (engine::Node* layer : _layers)
        if (layer)
            layer->removeAllChildren();
    clearMiniIcons();
    if (_thumbnail_root)
        _thumbnail_root->removeAllChildren();
    // Emptying the layer has taken the marker away, but the reference from layout() kept it alive.
    // It returns hidden and with a high depth, to lie over the units.
    if (_touch_marker && _layers[3]) {
        _touch_marker->removeFromParent();
        _touch_marker->setVisible(false);
        _layers[3]->addChild(_touch_marker, 10000);
    }
    if (_goto_button)
        _goto_button->setVisible(false);
    if (_open_map_root)
        _open_map_root->setVisible(false);
    GameMap* map = floorMap();
    MapTemplate* temp = map ? map->getTemplate() : nullptr;
    if (!temp)
        return;
    // Types below 2 are built from tiles and type 2 is the boss floor. For any other type nothing
    // is built and only the steps below run.
    const int type = temp->getMapGenType();
    if (type < 2)
        buildNormalMap();
    else if (type == 2)
        buildBossMap();
    MyPlayer* p = player();
    // The player can be dead already when a floor is built. The node made above has to exist by
    // then, as showHeroDead plays the death on it.
    if (p && p->isDead()) {
        showHeroDead();
        // No death window on an endless floor: the run ends by itself.
        if (temp->isEndlessMap())
            delayAction(5.0f, [] { GameController::singleton()->dealReturnCity(RETURN_WAY_DEATH); });
    }
    // Must follow the building, because buildNormalMap sets the visibility of the corner map by
    // itself and would undo what is set here.
    if (temp->isEndlessMap()) {
        if (_goto_button)
            _goto_button->setPosition(30, -100);
        if (_minimap_root)
            _minimap_root->setVisible(false);
        if (_return_root)
            _return_root->setVisible(false);
        if (_endless_root)
            _endless_root->setVisible(true);
        setLabel(_endless_score, StringWithFormat("%d", p ? p->getEndlessScore() : 0));
    }
    GameSession::singleton()->sendCheckBuff();
}

void TowerView::showHeroDead()
{
    AudioMgr::singleton()->playSound("media/sound/crit", false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
    AudioMgr::singleton()->playSound("media/sound/crithit-3", false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
    ResMgr::singleton()->playBGM("media/bgm/death-1", true, false);
    // Behaviours stop before the teleport, or a running one could go on moving the dead player.
    // The target is the player's own current position.
    if (MyPlayer* p = player()) {
        if (p->getBehaviorChain())
            p->getBehaviorChain()->stopAllBehaviors();
        p->teleport(p->getTilePos(), 0.4f);
    }
    if (_main_info)
        _main_info->close();
    if (_setting_view && _setting_view->isVisible())
        _setting_view->close();
    if (_hero_node)
        tower_units::heroDie(_hero_node);
    if (hasAnimation("death"))
        runAnimation("death");
    // The pad's root is shown again, since closeWindows may have hidden it, while the pad itself
    // is hidden with its direction cleared. A held direction would otherwise outlast the death.
    if (_joy_root)
        _joy_root->setVisible(true);
    if (_joystick) {
        _joystick->setVisible(false);
        _joystick->setCurrentDirection(0);
    }
    MapTemplate* temp = floorMap() ? floorMap()->getTemplate() : nullptr;
    if (!temp || !temp->isEndlessMap())
        openDeathWindow();
}

// Removes the window without treating this as an answer. The member and the callback are cleared
// before the window leaves its parent, so nothing done by the removal can reach the callback or
// find a stale pointer. The release at the end matches the retain in openDeathWindow.
void TowerView::closeDeathWindow()
{
    if (!_death_view)
        return;
    DeathView* death = _death_view;
    _death_view = nullptr;
    death->setCloseCallback(nullptr);
    death->removeFromParent();
    death->release();
}

void TowerView::openDeathWindow()
{
    // A window that is still open is dropped first, so there is one at a time and its reference is
    // not lost.
    closeDeathWindow();
    DeathView* death = DeathView::createFromCCB("ccb/ui/death", this);
    MYLIB_CHECK_RETURN_VOID(death);
    _death_view = death;
    death->retain();
    // The window outlives nothing of the scene: the scene is looked up when the window closes.
    death->setCloseCallback([](bool revived) {
        auto* scene = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
        GameMap* map = floorMap();
        MapTemplate* temp = map ? map->getTemplate() : nullptr;
        if (!scene)
            return;
        if (scene->_death_view) {
            // The window leaves by its own close timeline.
            scene->_death_view->release();
            scene->_death_view = nullptr;
        }
        // A refusal hides the scene and ends the run as a death. A revival closes the scene only
        // on floors with condition type 3, which send the player back to the previous floor; on
        // other floors this callback does nothing further.
        if (!revived) {
            scene->setVisible(false);
            GameController::singleton()->dealReturnCity(RETURN_WAY_DEATH);
        } else if (temp && temp->getMapConType() == 3) {
            // The number is copied now because the callback below runs when the scene has closed,
            // and the map object may have been replaced by then.
            const unsigned previous = map->getPrevMapID();
            scene->setCloseCallback([previous] {
                Veil::singleton()->setEnabled(false, 512, 0.0f, false);
                engine::Dictionary* go = engine::Dictionary::create();
                go->setString("map", StringWithFormat("%u", previous));
                go->setString("resurge", "1");
                post("C_GOTO_TOWER", go);
            });
            scene->close();
        }
    });
    death->setPosition(GameView::singleton()->getCenter());
    GameView::singleton()->addSubView(death, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
}

// Depth, icons, keys

void TowerView::addToLayer(engine::Node* node, int layer, float y)
{
    // Without the layer the node is not added and stays without a parent. The depth comes from y,
    // so things on the same layer overlap by their place on the floor.
    if (engine::Node* parent = getLayer(layer))
        parent->addChild(node, towerDepth(y));
}

void TowerView::addMiniIcon(engine::Node* icon, const engine::Vec2& position, int z, unsigned ik)
{
    if (!icon || !_thumbnail_root)
        return;
    // The corner map is drawn at a fifth of the size, so a tile of 100 becomes 20 and a place at
    // (1500, 700) becomes (300, 140). buildAreaTiles uses the same measure for its cells.
    icon->setPosition(position.x * 0.2f, position.y * 0.2f);
    icon->setTag(int(ik));
    _thumbnail_root->addChild(icon, z);
    // Key 0 marks an icon that is drawn but cannot be looked up later, such as the one for the
    // exit.
    if (ik == 0)
        return;
    icon->retain();
    auto known = _mini_icons.find(ik);
    if (known != _mini_icons.end()) {
        known->second->release();
        known->second = icon;
    } else {
        _mini_icons.emplace(ik, icon);
    }
}

// Gives the icon for a key as long as it still hangs on the corner map. An icon that was removed
// is forgotten at this moment, so a later call finds no entry at all.
engine::Node* TowerView::miniIcon(unsigned ik)
{
    auto known = _mini_icons.find(ik);
    if (known == _mini_icons.end())
        return nullptr;
    if (_thumbnail_root && known->second->getParent() == _thumbnail_root)
        return known->second;
    // Taken off the corner map meanwhile.
    known->second->release();
    _mini_icons.erase(known);
    return nullptr;
}

void TowerView::clearMiniIcons()
{
    for (auto& entry : _mini_icons)
        entry.second->release();
    _mini_icons.clear();
}

unsigned TowerView::newTrapKey() const
{
    // Index keys restored from a save keep their saved values, which the process-wide counter can
    // meet again: a trap never takes a key that an entity or another scene node holds.
    unsigned ik = newIncID();
    // Key 0 is skipped as well, because a tile with trap_ik 0 has no trap.
    while (ik == 0 || EntityMgr::singleton()->findEntity(ik) || _scene_nodes.count(ik))
        ik = newIncID();
    return ik;
}

// Floor building

void TowerView::loadFloorLayouts(unsigned style)
{
    if (_masker_root)
        if (ViewNode* masker = ViewNode::createFromCCB(StringWithFormat("ccb/tower/masker-%u", style), this))
            _masker_root->addChild(masker);
    if (_layers[0])
        if (ViewNode* bg = ViewNode::createFromCCB(StringWithFormat("ccb/tower/bg-%u", style), this))
            _layers[0]->addChild(bg);
}

void TowerView::showResourceLabel()
{
    MapTemplate* temp = floorMap()->getTemplate();
    if (!_res_label)
        return;
    // The localised text is itself the format and takes the number. With no bonus the label is
    // emptied, so the text of the floor before does not stay.
    if (temp->getResInc() != 0) {
        const std::string format = NewLocalStringMgr::singleton()->getString("tower_033");
        _res_label->setString(StringWithFormat(format.c_str(), temp->getResInc()));
    } else {
        _res_label->setString("");
    }
}

// The same exit node serves one floor after another. It leaves its old parent first, since a node
// can have only one, and the reference held by this view keeps it alive in between.
void TowerView::placeExit(const engine::Vec2& position)
{
    if (!_exit_node)
        return;
    _exit_node->removeFromParent();
    _exit_node->runAnimation("normal");
    _exit_node->setPosition(position);
    _exit_node->setTag(0);
    addToLayer(_exit_node, 3, position.y);
}

void TowerView::addHeroNode(MyPlayer* p)
{
    ViewNode* hero = tower_units::createHero(p);
    if (!hero)
        return;
    // Borrowed from the layer and not retained, which is why rebuild() clears this pointer before
    // it empties the layers.
    _hero_node = hero;
    hero->setName("myplayer");
    hero->setPosition(p->getMapPosition());
    tower_units::animateWithState(hero, true, 1.0f);
    addToLayer(hero, 3, p->getMapPosition().y);
}

// The order matters. Tiles come first, because ornaments are matched against the styles written
// there; ornaments come after the fixed places are known; and the camera is set last, which shows
// the first window. Everything built before that stays hidden until then.
void TowerView::buildNormalMap()
{
    GameMap* map = floorMap();
    MapTemplate* temp = map->getTemplate();
    const unsigned style = temp->getImage();
    setLabel(_floor_num_label, temp->getFloorName());
    setLabel(_floor_name_label, temp->getName());
    MapTemplate* next = EntityMgr::singleton()->getTemplate<MapTemplate>(map->getNextMapID());
    // A boss with a floor right after this one gets an exit of its own look. The reference to the
    // ordinary exit is given back before the member is overwritten.
    if (next && next->isBossMap() && next->hasBoss()) {
        if (_exit_node) {
            _exit_node->removeFromParent();
            _exit_node->release();
        }
        _exit_node = ViewNode::createFromCCB("ccb/object/object-10-2", nullptr);
        if (_exit_node)
            _exit_node->retain();
    }
    showResourceLabel();
    loadFloorLayouts(style);
    buildAreaTiles(0, MAP_GRID_SIZE - 1, 0, MAP_GRID_SIZE - 1);
    const engine::Vec2 exitPos = GameMap::calPositionWithTile(map->getPassTile());
    if (engine::Sprite* exitSprite
        = engine::Sprite::createWithSpriteFrameName(StringWithFormat("%u-%d.png", style, 99))) {
        exitSprite->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        exitSprite->setPosition(exitPos);
        addToLayer(exitSprite, 1, exitPos.y);
    }
    placeExit(exitPos);
    // On a floor that was passed earlier the way on is offered at once.
    if (temp->isNormalMap() && map->isPassed() && _goto_button) {
        _goto_button->setVisible(true);
        _goto_button->runAnimation("open");
    }
    if (engine::Sprite* pass = ResMgr::singleton()->createPassIcon())
        addMiniIcon(pass, exitPos, 0, 0);
    // The callback returns true to be given the next object. buildBossMap returns false from its
    // monster callback because the first monster is enough there.
    map->forEachMapObject([this](MapObject* object) {
        _addObject(object);
        return true;
    });
    map->forEachMonster([this](Monster* monster) {
        _addMonster(monster);
        return true;
    });
    MyPlayer* p = player();
    if (p && p->getFollowingPet()) {
        if (ViewNode* pet = tower_units::createPet(p->getFollowingPet(), 1.0f)) {
            _pet_node = pet;
            pet->setPosition(p->getMapPosition());
            tower_units::animateWithState(pet, true, 1.0f);
            addToLayer(pet, 3, p->getMapPosition().y);
        }
    }
    if (p) {
        addHeroNode(p);
        addMiniIcon(ResMgr::singleton()->createMapEntityIcon(p), p->getMapPosition(), 40, p->getIndexKey());
    }
    if (_minimap_root)
        _minimap_root->setVisible(temp->isNormalMap());
    if (_open_map_root)
        _open_map_root->setVisible(map->isOpened());
    placeOrnaments();
    // Jumps to the hero without gliding, as there is no earlier camera position on this floor that
    // would make sense.
    updatePositionWithViewField(false);
    if (_mini_map)
        _mini_map->rebuild();
}

namespace
{

// Where a killed boss lies: its saved tile, or, when that is missing or off the floor (a save
// without it reads as the grid's corner), the tile the floor's layout put the boss on, which is
// where the player fought it. False (logged) when neither is a floor tile: the body is not shown
// rather than drawn in the wall or outside the grid.
bool deadBossTile(const GameMap& map, TileCoord& tile)
{
    const TileCoord saved = map.getBossPosition();
    if (map.canPass(saved.col, saved.row)) {
        tile = saved;
        return true;
    }
    const MapTemplate* temp = map.getTemplate();
    // The first entry stands for the boss, just as buildBossMap takes the first monster of the map
    // for it.
    if (temp && !temp->getFixMonsters().empty()) {
        const TileCoord placed = temp->getFixMonsters().front().tile;
        if (map.canPass(placed.col, placed.row)) {
            OutputString(OUTPUT_WARNING, 8, "boss tile [%d, %d] off the floor, the boss lies at [%d, %d]", saved.col,
                saved.row, placed.col, placed.row);
            tile = placed;
            return true;
        }
    }
    OutputString(OUTPUT_WARNING, 8, "boss tile [%d, %d] off the floor, the boss is not shown", saved.col, saved.row);
    return false;
}

} // namespace

// Unlike a normal floor this one builds no tiles, corner map, pet, traps or ornaments; the scenery
// comes from the layouts of its style. The boss stands in a show node when the style has one.
void TowerView::buildBossMap()
{
    GameMap* map = floorMap();
    MapTemplate* temp = map->getTemplate();
    const unsigned style = temp->getImage();
    createQTEView();
    if (_thumbnail_root)
        _thumbnail_root->setVisible(false);
    setLabel(_floor_num_label, "");
    setLabel(_floor_name_label, temp->getName());
    showResourceLabel();
    loadFloorLayouts(style);
    if (_minimap_root)
        _minimap_root->setVisible(false);
    const engine::Vec2 exitPos = GameMap::calPositionWithTile(map->getPassTile());
    placeExit(exitPos);
    map->forEachMapObject([this](MapObject* object) {
        _addObject(object);
        return true;
    });
    ViewNode* boss = nullptr;
    TileCoord bossTile;
    // No monster left on the map means the boss has been killed. A body is then made from the
    // template's models, as there is no Monster to make it from, and it lies on the tile that
    // deadBossTile finds.
    if (map->getMonsterCount() < 1) {
        MonsterTemplate* bossTemp = EntityMgr::singleton()->getTemplate<MonsterTemplate>(map->getBossID());
        if (bossTemp && deadBossTile(*map, bossTile))
            boss = tower_units::createBossWithModels(bossTemp->getModelIDs(), 1.0f);
    } else {
        map->forEachMonster([&](Monster* monster) {
            boss = tower_units::createBossWithMonster(monster, 1.0f);
            bossTile = monster->getTilePosition();
            return false;
        });
    }
    if (boss) {
        const engine::Vec2 position = GameMap::calPositionWithTile(bossTile);
        ShowNode* show = ShowNode::createFromCCB(StringWithFormat("ccb/tower/boss-%u", style), nullptr);
        tower_units::setBossSuperNode(boss, show);
        // Inside a show node the boss keeps its local origin and the show takes the position.
        // Without one the boss is placed directly, so the position is set once in both cases.
        if (show && show->getSubRoot()) {
            show->runAnimation("hide");
            show->setPosition(position);
            show->getSubRoot()->addChild(boss);
            if (_layers[2])
                _layers[2]->addChild(show);
        } else {
            boss->setPosition(position);
            if (_layers[2])
                _layers[2]->addChild(boss);
        }
        registerSceneNode(tower_units::indexKeyOf(boss), boss);
        if (map->getMonsterCount() < 1)
            tower_units::bossDead(boss);
        else
            tower_units::animateWithState(boss, true, 1.0f);
    }
    if (MyPlayer* p = player())
        addHeroNode(p);
    updatePositionWithViewField(false);
}

// Brings the cells of an area in line with the map and may run again over cells already built: an
// existing sprite gets a new frame instead of a second sprite. Cells off the grid are passed over,
// so a caller may give an area that reaches beyond the edge.
void TowerView::buildAreaTiles(int firstCol, int lastCol, int firstRow, int lastRow)
{
    GameMap* map = floorMap();
    if (!map || !map->getTemplate())
        return;
    const unsigned style = map->getTemplate()->getImage();
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        StringWithFormat("image/map/tile-%u.plist", style));
    for (int row = lastRow; row >= firstRow; --row) {
        for (int col = lastCol; col >= firstCol; --col) {
            if (!onGrid(col, row))
                continue;
            TowerTile& cell = tileAt(col, row);
            const MapTile tile = map->getTile(col, row);
            int spriteStyle = 0;
            if (tile.kind == MAP_TILE_FLOOR) {
                // The style and floor queries take the row before the column, while getTile takes
                // the column first.
                spriteStyle = map->getFloorStyle(row, col);
                // Every floor cell counts as style 1, whichever picture it shows, while a wall
                // keeps its number. Ornament patterns and trap marks are compared with this value
                // and not with the picture.
                cell.style = 1;
            } else if (tile.kind == MAP_TILE_WALL) {
                spriteStyle = map->getWallStyle(row, col);
                // A wall of style 17 turns into 33 for 70 of the 100 possible rolls. The new
                // number is stored in the cell too, so ornament patterns see the wall that is
                // really drawn.
                if (spriteStyle == 17 && engine::arc4random() % 100 < 70)
                    spriteStyle = 33;
                cell.style = spriteStyle;
            }
            if (spriteStyle != 0) {
                const std::string frame = StringWithFormat("%u-%d.png", style, spriteStyle);
                if (cell.tile_sprite) {
                    cell.tile_sprite->setSpriteFrame(frame);
                } else if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame)) {
                    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
                    const engine::Vec2 position = GameMap::calPositionWithTile(col, row);
                    sprite->setPosition(position);
                    // A cell rebuilt outside the current window must start hidden, because
                    // moveWindow touches only cells that enter or leave the window and would not
                    // correct it.
                    sprite->setVisible(_has_window && _view_window.contains(col, row));
                    addToLayer(sprite, 1, position.y);
                    cell.tile_sprite = sprite;
                }
            }
            // The small cell follows the floor alone: it goes when the tile is no floor any more,
            // and it is made once when the tile becomes one.
            if (!map->isFloor(row, col)) {
                if (cell.mini_cell) {
                    cell.mini_cell->removeFromParent();
                    cell.mini_cell = nullptr;
                }
            } else if (!cell.mini_cell && _thumbnail_root) {
                if (engine::Sprite* mini = engine::Sprite::create("image/map/mini-1.png")) {
                    mini->setAnchorPoint(engine::Vec2(0, 0));
                    mini->setPosition(float(col * 20), float(row * 20));
                    mini->setVisible(_has_mini_window && _mini_window.contains(col, row));
                    _thumbnail_root->addChild(mini);
                    cell.mini_cell = mini;
                }
            }
        }
    }
}

// For changes to part of a floor during play. The large map is told as well, so both maps agree
// with the tiles.
void TowerView::rebuildMapInArea(int firstCol, int lastCol, int firstRow, int lastRow)
{
    buildAreaTiles(firstCol, lastCol, firstRow, lastRow);
    if (_mini_map)
        _mini_map->rebuild();
}

namespace
{

// The pattern key of the n x n block with its lower-left cell at (col, row).
std::string blockKey(const std::vector<TowerTile>& tiles, int col, int row, int n)
{
    // Columns are joined by commas and rows by semicolons, starting with the lowest row. A 2 x 2
    // block with 1 and 17 below and 1 and 1 above gives "1,17;1,1". The block must lie on the
    // grid, which blockFree has to confirm first.
    std::string key;
    for (int r = row; r < row + n; ++r) {
        if (r > row)
            key += ';';
        for (int c = col; c < col + n; ++c) {
            if (c > col)
                key += ',';
            key += StringWithFormat("%d", tiles[std::size_t(r) * MAP_GRID_SIZE + c].style);
        }
    }
    return key;
}

// Tests the upper edges before it reads any cell. The lower edges are not tested, so the caller
// must pass a starting cell that is on the grid.
bool blockFree(const std::vector<bool>& occupancy, int col, int row, int n)
{
    if (col + n - 1 >= MAP_GRID_SIZE || row + n - 1 >= MAP_GRID_SIZE)
        return false;
    for (int r = row; r < row + n; ++r)
        for (int c = col; c < col + n; ++c)
            if (occupancy[std::size_t(r) * MAP_GRID_SIZE + c])
                return false;
    return true;
}

void occupy(std::vector<bool>& occupancy, int col, int row, int n)
{
    for (int r = row; r < row + n; ++r)
        for (int c = col; c < col + n; ++c)
            occupancy[std::size_t(r) * MAP_GRID_SIZE + c] = true;
}

} // namespace

// Fills the floor with traps and ornaments, cell by cell from the lower left. Traps go before
// ornaments and large ornaments before small ones, and whatever is placed marks its cells in
// occupancy, so nothing later covers it.
void TowerView::placeOrnaments()
{
    GameMap* map = floorMap();
    MapTemplate* temp = map->getTemplate();
    const engine::Rect field = map->getRealRield();
    const TileCoord first = GameMap::calTileWithPosition(field.origin);
    const TileCoord last = GameMap::calTileWithPosition(
        engine::Vec2(field.origin.x + field.size.width, field.origin.y + field.size.height));
    std::vector<TrapTemplate*> traps;
    for (int i = 0; i < temp->getTrapCount(); ++i)
        if (TrapTemplate* trap = EntityMgr::singleton()->getTemplate<TrapTemplate>(temp->getTrapIDWithIndex(i)))
            traps.push_back(trap);
    std::vector<bool> occupancy(std::size_t(MAP_GRID_SIZE) * MAP_GRID_SIZE, false);
    // The exit, the entry and the tile where the player stands are kept free from the start, so
    // nothing random is laid there.
    const TileCoord fixed[]
        = { map->getPassTile(), map->getBornTile(), player() ? player()->getTilePosition() : map->getBornTile() };
    for (const TileCoord& t : fixed)
        if (onGrid(t.col, t.row))
            occupancy[std::size_t(t.row) * MAP_GRID_SIZE + t.col] = true;
    // Fixed traps claim their cells before the random filling begins. They do not ask whether a
    // cell is free, so the order is what keeps the random ones off them.
    for (const MapEntityCell& cell : temp->getFixTraps())
        addTrapAtPos(EntityMgr::singleton()->getTemplate<TrapTemplate>(unsigned(cell.value1)), cell.tile.col,
            cell.tile.row, occupancy);
    // The ornament table is kept by floor id, as the data lists it.
    std::map<std::string, TileOrnament>& ornaments = ResMgr::singleton()->getOrnamentsWithMap(temp->getID());
    for (int row = first.row; row <= last.row; ++row) {
        for (int col = first.col; col <= last.col; ++col) {
            if (!onGrid(col, row) || occupancy[std::size_t(row) * MAP_GRID_SIZE + col])
                continue;
            if (placeTrapAtPos(col, row, occupancy, traps))
                continue;
            bool placed = false;
            // Tries blocks from 5 x 5 down to 2 x 2. A free block still fails if no ornament has
            // its pattern or the percentage roll is lost, and the next smaller size then gets its
            // turn. A 3 x 3 hit takes nine cells.
            for (int n = 5; n >= 2 && !placed; --n) {
                if (!blockFree(occupancy, col, row, n))
                    continue;
                if (placeOrnamentAtPos(col, row, blockKey(_tiles, col, row, n), ornaments)) {
                    occupy(occupancy, col, row, n);
                    placed = true;
                }
            }
            // A single cell needs no blockFree, because it was found free at the top of the loop.
            if (!placed && placeOrnamentAtPos(col, row, blockKey(_tiles, col, row, 1), ornaments))
                occupy(occupancy, col, row, 1);
        }
    }
}

// Tries the traps in the template's order and places the first one that wins its roll and fits;
// later ones are then not tried for this cell.
bool TowerView::placeTrapAtPos(int col, int row, std::vector<bool>& occupancy, const std::vector<TrapTemplate*>& traps)
{
    GameMap* map = floorMap();
    for (TrapTemplate* temp : traps) {
        // The roll lies between 0 and 1, so a rate of 0.3 lets the trap through in about three of
        // ten cases.
        const float roll = float(engine::arc4random() % 100001) * 0.00001f;
        if (temp->getRate() < roll)
            continue;
        bool fits = true;
        for (const TrapAppear& a : temp->getAppear()) {
            // Each instance must fit with all its cells before any is placed. With the start at
            // column 10, an instance offset of 2 and a cell offset of 1, column 13 is tested. A
            // mark of 0 accepts any style; other marks must equal the style of the tile.
            for (const TrapCell& c : temp->getCells()) {
                const int cc = col + a.col + c.col;
                const int cr = row + a.row + c.row;
                if (!onGrid(cc, cr) || occupancy[std::size_t(cr) * MAP_GRID_SIZE + cc]
                    || map->getTile(cc, cr).occupant != 0 || (c.mark != 0 && c.mark != tileAt(cc, cr).style)) {
                    fits = false;
                    break;
                }
            }
            if (!fits)
                break;
        }
        if (fits) {
            addTrapAtPos(temp, col, row, occupancy);
            return true;
        }
    }
    return false;
}

// Creates one node for each instance of the trap and enters it in the tile, the key map, the
// occupancy and the game map. Cells are not checked for being free here: placeTrapAtPos has done
// that for random traps, and fixed ones are placed regardless.
void TowerView::addTrapAtPos(TrapTemplate* temp, int col, int row, std::vector<bool>& occupancy)
{
    MYLIB_CHECK_RETURN_VOID(temp);
    GameMap* map = floorMap();
    const std::string file = layoutUnderFolder("ccb/tower/", temp->getFileName());
    if (file.empty())
        return;
    // Rolled once for the whole trap, so its instances share the same period and keep the rhythm
    // set by their delays.
    const uint32_t g = engine::arc4random();
    for (const TrapAppear& a : temp->getAppear()) {
        const int tc = col + a.col;
        const int tr = row + a.row;
        if (!onGrid(tc, tr)) {
            // A fixed trap near the floor's edge: the instances that would stand off the grid are left out.
            OutputString(OUTPUT_WARNING, 8, "trap '%s': [%d, %d] off the floor", file.c_str(), tc, tr);
            continue;
        }
        TrapNode* node = TrapNode::createFromCCB(file, nullptr);
        if (!node)
            continue;
        const unsigned ik = newTrapKey();
        node->setIndexKey(ik);
        // Varies the period by up to a tenth each way. A remainder of 0 gives the factor 0.9,
        // 50000 gives 1.0 and 100000 gives 1.1.
        node->setPeriod(temp->getPeriod() * (float(g % 100001) * 0.00001f * 0.2f + 0.9f));
        node->setDelayTime(a.delay);
        node->setTilePosition(TileCoord(tc, tr));
        // Like the ornaments, a trap joins its layer when its tile is first shown.
        node->setUserData(reinterpret_cast<void*>(intptr_t(temp->getLayer())));
        // This reference belongs to the tile's list, and registerSceneNode takes another for the
        // key map. clearTiles releases the first, rebuild() or the destructor the second.
        node->retain();
        tileAt(tc, tr).objects.push_back(node);
        if (_has_window && _view_window.contains(tc, tr))
            _showTileObjects(tc, tr);
        registerSceneNode(ik, node);
        OutputString(OUTPUT_INFO, 6, "trap '%s': [%d, %d]", file.c_str(), col, row);
        for (const TrapCell& c : temp->getCells()) {
            const int cc = tc + c.col;
            const int cr = tr + c.row;
            if (!onGrid(cc, cr))
                continue;
            occupancy[std::size_t(cr) * MAP_GRID_SIZE + cc] = true;
            // handleTrap reads this key when the player changes tiles. Where two instances
            // overlap, the later one owns the cell.
            tileAt(cc, cr).trap_ik = ik;
            MapTile tile = map->getTile(cc, cr);
            // The tile read above is a copy, so the trap bit reaches the map only through setTile.
            // The other style bits are kept.
            tile.style |= MAP_TILE_TRAP_BIT;
            map->setTile(cc, cr, tile);
        }
    }
}

bool TowerView::placeOrnamentAtPos(
    int col, int row, const std::string& key, std::map<std::string, TileOrnament>& ornaments)
{
    auto it = ornaments.find(key);
    if (it == ornaments.end())
        return false;
    // The roll runs from 0 to 99, so 30 percent accepts 0 to 29, 100 accepts every roll and 0
    // none.
    if (int(engine::arc4random() % 100) >= it->second.percent)
        return false;
    bool created = false;
    for (const OrnamentCell& entry : it->second.cells) {
        const std::string file = layoutInFolder("ccb/tower/", entry.name);
        ViewNode* node = file.empty() ? nullptr : ViewNode::createFromCCB(file, nullptr);
        if (!node)
            continue;
        // The ornament stands at the lower-left cell of its block and is kept by that tile alone.
        // The whole picture is therefore shown and hidden with that one cell.
        node->setPosition(GameMap::calPositionWithTile(col, row));
        std::string anim;
        if (!entry.animations.empty()) {
            anim = entry.animations[engine::arc4random() % entry.animations.size()];
            node->runAnimation(anim);
        }
        node->setUserData(reinterpret_cast<void*>(intptr_t(entry.layer)));
        node->retain();
        tileAt(col, row).objects.push_back(node);
        OutputString(OUTPUT_INFO, 4, "orna: %s, anim '%s', pos[%d, %d]", entry.name.c_str(), anim.c_str(), col, row);
        created = true;
    }
    // True only when at least one node was made. If every layout failed, the caller leaves the
    // cells free and goes on trying smaller blocks.
    return created;
}

void TowerView::_addObject(MapObject* object)
{
    if (!object)
        return;
    GameMap* map = floorMap();
    const unsigned style = map && map->getTemplate() ? map->getTemplate()->getImage() : 0;
    MapObjectNode* node = MapObjectNode::createWithObject(object, style);
    if (!node)
        return;
    node->setName(object->getKeyName());
    const engine::Vec2 position = object->getMapPosition();
    node->setPosition(position);
    registerSceneNode(object->getIndexKey(), node);
    addToLayer(node, 3, position.y);
    // An object that was used up before the floor was built starts in its used look.
    if (object->isBroken())
        node->runAnimation("used");
    addMiniIcon(ResMgr::singleton()->createMapEntityIcon(object), position, 20, object->getIndexKey());
}

// Adds a monster to the unit layer, the key map, its tile and the corner map. _unit_cells
// remembers the tile index, so that cullUnits can notice when the monster has walked on.
void TowerView::_addMonster(Monster* monster)
{
    if (!monster)
        return;
    const int rank = monster->getRank();
    ViewNode* node = tower_units::createMonster(monster, rank == 3 ? 1.2f : 1.0f);
    if (!node)
        return;
    node->setName(monster->getKeyName());
    const engine::Vec2 position = monster->getMapPosition();
    node->setPosition(position);
    tower_units::animateWithState(node, true, 1.0f);
    registerSceneNode(monster->getIndexKey(), node);
    addToLayer(node, 3, position.y);
    const TileCoord tile = monster->getTilePosition();
    if (onGrid(tile.col, tile.row)) {
        TowerTile& cell = tileAt(tile.col, tile.row);
        // The tile owns a reference to its unit, so an earlier one is given back before the new
        // node is stored.
        engine::safeRelease(cell.unit_node);
        node->retain();
        cell.unit_node = node;
        _unit_cells[monster->getIndexKey()] = tile.row * MAP_GRID_SIZE + tile.col;
    }
    // Starts hidden and marked as out of view, both together. cullUnits marks a unit only when its
    // visibility changes, so the two must agree from the beginning.
    node->setVisible(false);
    tower_units::setInView(node, false);
    // Ranks 2 and 3 get a mark below the unit, each with its own layout; rank 3 is also drawn at
    // 1.2 times the size.
    const char* mark = rank == 2 ? "ccb/object/leaderfx-1" : rank == 3 ? "ccb/object/leaderfx-2" : nullptr;
    if (mark)
        if (ViewNode* fx = ViewNode::createFromCCB(mark, nullptr))
            if (engine::Node* root = tower_units::fixedBottomRoot(node))
                root->addChild(fx);
    addMiniIcon(ResMgr::singleton()->createMapEntityIcon(monster), position, 20, monster->getIndexKey());
}

// Sets at most one bird on a random road tile, and only while an advertisement is ready to be
// shown.
void TowerView::placeADBird()
{
    GameMap* map = floorMap();
    if (!map || !map->getTemplate() || !GamePlugin::singleton()->isInterstitialReady())
        return;
    const std::vector<TileCoord> roads = map->getRoads();
    RichButton* bird = RichButton::createFromCCB("ccb/object/button-45-1", nullptr);
    if (!bird || roads.size() < 3)
        return;
    const TileCoord tile = roads[engine::arc4random() % roads.size()];
    const TileCoord pass = map->getPassTile();
    // When the draw hits the exit there is no second draw: no bird comes this time, and one that
    // already stands stays.
    if (tile.col == pass.col && tile.row == pass.row)
        return;
    const engine::Vec2 position = GameMap::calPositionWithTile(tile) + engine::Vec2(0, 20);
    bird->setPosition(position);
    bird->setName("ad_bird");
    bird->setClickHandler([](RichButton*) {
        if (PlatformMgr::singleton()->getNetState() != 0)
            GameSession::singleton()->sendAdInfo(1);
        else
            MessageView::showWithClose(NewLocalStringMgr::singleton()->getStringWithCode(7),
                NewLocalStringMgr::singleton()->getString("prompt"), nullptr, "", false);
    });
    // The old bird makes way only now, when the new one is certain. The pointer is borrowed, and
    // rebuild() clears it when the layer goes.
    if (_ad_button)
        _ad_button->removeFromParent();
    _ad_button = bird;
    addToLayer(bird, 3, position.y);
}

void TowerView::heroAppearEffect(bool flag)
{
    if (!_hero_node)
        return;
    ViewNode* effect = ViewNode::createFromCCB(flag ? "ccb/object/uieffect-24-2" : "ccb/object/uieffect-24-1", nullptr);
    if (!effect || !_layers[3])
        return;
    effect->setAutoRemove(true);
    effect->setPosition(_hero_node->getPosition());
    // Two steps above the hero's own depth, so the effect is drawn over the hero.
    _layers[3]->addChild(effect, towerDepth(_hero_node->getPositionY()) + 2);
}

// Camera, culling and frame update

void TowerView::update(float dt)
{
    BackView::update(dt);
    // The window is moved by the same call, so tiles and units are already culled for the new
    // camera position when the rest of the frame runs.
    updatePositionWithViewField(true);
    updateSkillCooldowns();
    _timer->update(dt);
}

// Gives the tiles under the camera plus a margin of three columns to the left and two tiles on the
// other sides. With the camera at x = 1250 and a width of 1000, the columns run from 12 - 3 = 9 to
// 22 + 2 = 24. The limits are shifted by the margins, so every result lies in 0 to 99 and can
// index the tiles directly.
TowerWindow TowerView::windowFor(const engine::Vec2& camera, const engine::Size& view)
{
    auto clampInt = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    TowerWindow w;
    w.firstCol = clampInt(int(camera.x / 100), 3, 102) - 3;
    w.lastCol = clampInt(int((camera.x + view.width) / 100), -2, 97) + 2;
    w.firstRow = clampInt(int(camera.y / 100), 2, 101) - 2;
    w.lastRow = clampInt(int((camera.y + view.height) / 100), -2, 97) + 2;
    return w;
}

void TowerView::updatePositionWithViewField(bool smooth)
{
    MyPlayer* p = player();
    if (!p)
        return;
    const engine::Vec2 hero = p->getMapPosition();
    // Puts the hero in the middle of the width and 70 units below the middle of the height.
    const engine::Vec2 target(hero.x - _view_size.width / 2, hero.y - (_view_size.height / 2 - 70));
    if (smooth) {
        // Each call covers a tenth of the remaining way: from 200 towards 300 it goes to 210, then
        // 219. Within one unit it jumps to the goal, since the steps would otherwise shrink
        // without arriving.
        auto step = [](float value, float goal) {
            const float d = goal - value;
            return (d > 1.0f || d < -1.0f) ? value + d * 0.1f : goal;
        };
        _camera_pos = engine::Vec2(step(_camera_pos.x, target.x), step(_camera_pos.y, target.y));
    } else {
        _camera_pos = target;
    }
    // Roots 1 and 2 are moved against the camera; root 0 is not moved here.
    for (int i = 1; i <= 2; ++i)
        if (_map_roots[i])
            _map_roots[i]->setPosition(-_camera_pos.x, -_camera_pos.y);
    // The corner map follows the hero and not the gliding camera, so the hero stays in its middle
    // at every moment.
    _thumb_pos = engine::Vec2(hero.x * 0.2f - _thumb_window.width * 0.5f, hero.y * 0.2f - _thumb_window.height * 0.5f);
    if (_thumbnail_root)
        _thumbnail_root->setPosition(-_thumb_pos.x, -_thumb_pos.y);
    const TowerWindow next = windowFor(_camera_pos, _view_size);
    // The old window is passed on only once there is one. The new one is stored after the
    // comparison, because moveWindow needs both.
    moveWindow(
        _has_window ? &_view_window : nullptr, next, [this](int col, int row) { _showTileObjects(col, row); },
        [this](int col, int row) { _hideTileObjects(col, row); });
    _view_window = next;
    _has_window = true;
    // The corner map draws only the cells its window shows.
    const TowerWindow mini = miniWindowFor(_thumb_pos, _thumb_window);
    moveWindow(
        _has_mini_window ? &_mini_window : nullptr, mini, [this](int col, int row) { showMiniCell(col, row, true); },
        [this](int col, int row) { showMiniCell(col, row, false); });
    _mini_window = mini;
    _has_mini_window = true;
    // Units walk by themselves, so they are checked on every call, even when the window has not
    // moved. The new window must be stored by then.
    cullUnits();
}

// Calls show and hide only for cells whose state changes. When columns 5 to 10 become 6 to 11,
// column 5 is hidden and column 11 shown, and an unchanged window costs one comparison. Without an
// old window every cell of the new one is shown.
void TowerView::moveWindow(const TowerWindow* old, const TowerWindow& next, const std::function<void(int, int)>& show,
    const std::function<void(int, int)>& hide)
{
    if (old && *old == next)
        return;
    if (!old) {
        for (int row = next.firstRow; row <= next.lastRow; ++row)
            for (int col = next.firstCol; col <= next.lastCol; ++col)
                show(col, row);
        return;
    }
    for (int row = old->firstRow; row <= old->lastRow; ++row)
        for (int col = old->firstCol; col <= old->lastCol; ++col)
            if (!next.contains(col, row))
                hide(col, row);
    for (int row = next.firstRow; row <= next.lastRow; ++row)
        for (int col = next.firstCol; col <= next.lastCol; ++col)
            if (!old->contains(col, row))
                show(col, row);
}

// Works like windowFor at 20 units a tile and with a margin of one. A left edge at 210 and a width
// of 200 give the columns 9 to 21. Clamping to the grid lets showMiniCell index without a test.
TowerWindow TowerView::miniWindowFor(const engine::Vec2& thumb, const engine::Size& window)
{
    auto clampInt = [](int v) { return v < 0 ? 0 : (v > MAP_GRID_SIZE - 1 ? MAP_GRID_SIZE - 1 : v); };
    TowerWindow w;
    w.firstCol = clampInt(int(thumb.x / 20) - 1);
    w.firstRow = clampInt(int(thumb.y / 20) - 1);
    w.lastCol = clampInt(int((thumb.x + window.width) / 20) + 1);
    w.lastRow = clampInt(int((thumb.y + window.height) / 20) + 1);
    return w;
}

void TowerView::showMiniCell(int col, int row, bool visible)
{
    if (engine::Sprite* cell = tileAt(col, row).mini_cell)
        cell->setVisible(visible);
}

// Keeps each monster's node on the tile where the monster now stands and shows it only inside the
// window. The tiles hold references to these nodes, so a move has to carry the reference along.
void TowerView::cullUnits()
{
    for (auto it = _unit_cells.begin(); it != _unit_cells.end();) {
        ViewNode* node = getSceneNode(it->first);
        Monster* monster = EntityMgr::singleton()->getEntity<Monster>(it->first);
        // An entry ends with its node or its monster. The reference held by the tile is not
        // touched here; _showTileObjects and _hideTileObjects drop it once the node has no parent.
        if (!node || !node->getParent() || !monster) {
            it = _unit_cells.erase(it);
            continue;
        }
        const TileCoord tile = monster->getTilePosition();
        if (!onGrid(tile.col, tile.row)) {
            ++it;
            continue;
        }
        const int cell = tile.row * MAP_GRID_SIZE + tile.col;
        if (cell != it->second) {
            TowerTile& old = _tiles[std::size_t(it->second)];
            // Another unit may have stepped onto the old tile and taken its place there already,
            // so the tile is cleared only if it still holds this node.
            if (old.unit_node == node) {
                old.unit_node->release();
                old.unit_node = nullptr;
            }
            TowerTile& now = _tiles[std::size_t(cell)];
            if (now.unit_node != node) {
                // Whoever was noted on the new tile loses the place but not its own entry, which
                // is checked by itself in this same loop.
                engine::safeRelease(now.unit_node);
                node->retain();
                now.unit_node = node;
            }
            it->second = cell;
        }
        const bool shown = _has_window && _view_window.contains(tile.col, tile.row);
        // Only a change is passed on, so a unit that stays inside or outside the window costs
        // nothing more.
        if (node->isVisible() != shown) {
            node->setVisible(shown);
            tower_units::setInView(node, shown);
        }
        ++it;
    }
}

void TowerView::_showTileObjects(int col, int row)
{
    MYLIB_CHECK_RETURN_VOID(col >= 0 && col < 100 && row >= 0 && row < 100);
    TowerTile& cell = tileAt(col, row);
    if (cell.tile_sprite)
        cell.tile_sprite->setVisible(true);
    // Traps and ornaments are added to their layer when their tile is first shown, which spares
    // the scene all those the player has not come near. Later visits just make them visible again.
    for (engine::Node* object : cell.objects) {
        if (object->getParent())
            object->setVisible(true);
        else if (engine::Node* layer = getLayer(layerOf(object)))
            layer->addChild(object, towerDepth(object->getPositionY()));
    }
    // A unit node without a parent has left the scene, so the tile gives back its reference
    // instead of showing it.
    if (cell.unit_node) {
        if (cell.unit_node->getParent()) {
            cell.unit_node->setVisible(true);
            tower_units::setInView(cell.unit_node, true);
        } else {
            cell.unit_node->release();
            cell.unit_node = nullptr;
        }
    }
}

void TowerView::_hideTileObjects(int col, int row)
{
    MYLIB_CHECK_RETURN_VOID(col >= 0 && col < 100 && row >= 0 && row < 100);
    TowerTile& cell = tileAt(col, row);
    if (cell.tile_sprite)
        cell.tile_sprite->setVisible(false);
    // An object that has not joined its layer yet is left alone: making it invisible here would
    // keep it unseen when it is added later.
    for (engine::Node* object : cell.objects)
        if (object->getParent())
            object->setVisible(false);
    if (cell.unit_node) {
        if (cell.unit_node->getParent()) {
            cell.unit_node->setVisible(false);
            tower_units::setInView(cell.unit_node, false);
        } else {
            cell.unit_node->release();
            cell.unit_node = nullptr;
        }
    }
}

// Lets a random monster near the player speak now and then. The line is posted as a message and
// reaches the bubble through msg_C_POPUP_DIALOG.
void TowerView::onChatterTimer()
{
    GameMap* map = floorMap();
    MyPlayer* p = player();
    if (!map || !p || p->isInFighting())
        return;
    // The chance falls with each line already spoken on this floor: 30, 24, 18, 12, 6 and then 0
    // percent, so after five lines the monsters fall silent.
    const int chance = std::max(0, 30 - 6 * map->getPopupCount());
    if (int(engine::arc4random() % 100) >= chance)
        return;
    if (!GameController::singleton()->getSaveEnabled())
        return;
    // The search hands over a reference to each monster it finds; only the key is kept.
    std::vector<Monster*> round = map->findRoundMonsters();
    // Also protects the remainder below from a division by zero.
    if (round.empty())
        return;
    Monster* monster = round[engine::arc4random() % round.size()];
    MonsterTemplate* temp = monster->getTemplate();
    // The template and the key are read before the references are given back, since the monster
    // may not be touched after that.
    const unsigned speaker = monster->getIndexKey();
    for (Monster* found : round)
        found->release();
    if (!temp || temp->getPopupWordsCount() == 0)
        return;
    const std::string word = temp->getPopupWord(int(engine::arc4random() % unsigned(temp->getPopupWordsCount())));
    if (word.empty())
        return;
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("ik", StringWithFormat("%u", speaker));
    payload->setString("cont", word);
    payload->setString("time", "5");
    post("C_POPUP_DIALOG", payload);
    // Counted only when a line was really sent, so failed attempts do not lower the chance.
    map->setPopupCount(map->getPopupCount() + 1);
}

// The state is that of the unit with the given key, but the particles are placed at the hero. One
// effect is created at the first movement and then opened and closed again and again.
void TowerView::runMovementAnim(unsigned ik)
{
    Unit* unit = EntityMgr::singleton()->getEntity<Unit>(ik);
    if (!unit)
        return;
    if (unit->getState() == UnitState::MOVE) {
        if (!_move_effect && _effect_bottom) {
            _move_effect = ViewNode::createFromCCB("ccb/object/uieffect-14-1", nullptr);
            if (_move_effect)
                _effect_bottom->addChild(_move_effect);
        }
        if (_move_effect) {
            _move_effect->runAnimation("open");
            if (_hero_node)
                _move_effect->setAllParticlesPosition(
                    _effect_bottom->convertToNodeSpace(_hero_node->convertToWorldSpace(engine::Vec2(0, 0))));
        }
    } else if (_move_effect) {
        _move_effect->runAnimation("close");
    }
}

void TowerView::updateLowHPEffect()
{
    MYLIB_CHECK_RETURN_VOID(_readHP_effect);
    MyPlayer* p = player();
    if (!p)
        return;
    const float rate = p->getHPRate();
    // The bounds belong to the stronger hint: exactly 0.35 gives "hint-2" and 0.3 does too, while
    // 0.5 gives "hint-1". Anything above half hides the effect.
    const char* hint = rate <= 0.15f ? "hint-3" : rate <= 0.35f ? "hint-2" : rate <= 0.5f ? "hint-1" : nullptr;
    if (!hint) {
        _readHP_effect->setVisible(false);
        return;
    }
    // A hint that is already running is left alone, or each change of health would start its
    // animation from the beginning.
    if (_readHP_effect->getRunningAnimation() != hint)
        _readHP_effect->runAnimationCover(hint);
    _readHP_effect->setVisible(true);
}

// Touch orders

TileCoord TowerView::touchedTile(engine::Touch* touch) const
{
    // The unit layer moves with the camera, so its local space is the map's own. The tile can lie
    // off the grid when the touch does.
    engine::Node* units = _layers[3] ? _layers[3] : static_cast<engine::Node*>(const_cast<TowerView*>(this));
    return GameMap::calTileWithPosition(units->convertToNodeSpace(touch->getLocation()));
}

// Moves the marker to the tile and colours it yellow if the player can get there and red if not.
// The answer is returned even when there is no marker.
bool TowerView::updateTouchNode(int col, int row)
{
    GameMap* map = floorMap();
    MyPlayer* p = player();
    const bool reach = map && p && map->canReach(p->getTilePosition(), TileCoord(col, row));
    if (_touch_marker) {
        _touch_marker->setPosition(GameMap::calCenterWithTile(col, row));
        _touch_marker->setImageColor(reach ? engine::Color3B(255, 255, 0) : engine::Color3B(255, 0, 0));
    }
    return reach;
}

bool TowerView::takeTouchOnPad(engine::Touch* touch, engine::Event* event)
{
    // Cleared at the start of each touch, so a flag left over from an earlier one cannot send this
    // touch to the pad.
    _pad_holds_touch = false;
    if (!_joystick || _joystick->isVisible() || !_joystick->getEnabled())
        return false;
    // The pad takes the touch as it takes one on itself: enabled, its root shown, inside its area.
    _joystick->setVisible(true);
    // Showing the pad is a trial: if it refuses the touch it is hidden again, and the touch goes
    // on as one on the floor.
    if (!_joystick->onTouchBegan(touch, event)) {
        _joystick->setVisible(false);
        return false;
    }
    _pad_holds_touch = true;
    if (_touch_marker)
        _touch_marker->setVisible(false);
    return true;
}

bool TowerView::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    if (takeTouchOnPad(touch, event))
        return true;
    const TileCoord tile = touchedTile(touch);
    if (!_joystick || !_joystick->isVisible()) {
        updateTouchNode(tile.col, tile.row);
        if (_touch_marker) {
            _touch_marker->setVisible(true);
            _touch_marker->runAnimationCover("normal");
        }
    }
    GameMap* map = floorMap();
    const unsigned occupant = map ? map->getTile(tile.col, tile.row).occupant : 0;
    if (tower_units::isMonster(findEntityWithIK(occupant))) {
        if (_action_node) {
            // Stopped first, so a delay from an earlier touch cannot open the card for another
            // monster. The key is captured and not the node, because the monster can be gone 0.3
            // seconds later.
            _action_node->stopAllActions();
            _action_node->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                engine::CallFunc::create([this, occupant] { longPress(occupant); }), nullptr));
        }
        return true;
    }
    MyPlayer* p = player();
    // A player who is already walking turns to the new tile at once. One who stands waits for the
    // end of the touch, when onTouchEnded decides between attack, pick-up and walk.
    if (p && p->getState() == UnitState::MOVE)
        p->moveTo(tile, true);
    return true;
}

void TowerView::longPress(unsigned ik)
{
    // Checked again, since the monster may have died during the delay.
    if (!tower_units::isMonster(findEntityWithIK(ik)))
        return;
    if (_joystick && _joystick->isVisible())
        return;
    if (!_enemy_popup) {
        _enemy_popup = ViewNode::createFromCCB("ccb/ui/towerenemy", nullptr);
        if (_enemy_popup && _enemy_root)
            _enemy_root->addChild(_enemy_popup);
    }
    if (auto* card = dynamic_cast<EnemyInfoView*>(_enemy_popup)) {
        card->setTouchEnabled(true);
        card->updateEnemyInfo(dynamic_cast<MonsterNode*>(getSceneNode(ik)));
    }
    if (_enemy_popup)
        _enemy_popup->open();
    if (_touch_marker)
        _touch_marker->setVisible(false);
}

void TowerView::onTouchMoved(engine::Touch* touch, engine::Event* event)
{
    if (_pad_holds_touch) {
        if (_joystick)
            _joystick->onTouchMoved(touch, event);
        return;
    }
    // A drag moves the marker along and leads a walking player after the finger. While the enemy
    // card is open the player is left alone.
    const TileCoord tile = touchedTile(touch);
    updateTouchNode(tile.col, tile.row);
    if (_enemy_popup && _enemy_popup->isVisible())
        return;
    MyPlayer* p = player();
    if (p && p->getState() == UnitState::MOVE)
        p->moveTo(tile, true);
}

void TowerView::onTouchEnded(engine::Touch* touch, engine::Event* event)
{
    // The touch has ended, so a long press that has not fired yet must not open its card
    // afterwards.
    if (_action_node)
        _action_node->stopAllActions();
    if (_pad_holds_touch) {
        // The pad stays shown for the next finger; a touch that ends away from it hides it.
        _pad_holds_touch = false;
        if (_joystick)
            _joystick->onTouchEnded(touch, event);
        return;
    }
    // A visible pad swallows a touch it did not take, and no order is given. Outside the pad's
    // rectangle the touch also hides it and clears its direction; inside, the pad stays.
    if (_joystick && _joystick->isVisible()) {
        const engine::Vec2 local = _joystick->convertToNodeSpace(touch->getLocation());
        const engine::Size& size = _joystick->getContentSize();
        if (!(local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height)) {
            _joystick->setVisible(false);
            _joystick->setCurrentDirection(0);
        }
        return;
    }
    if (_enemy_popup && _enemy_popup->isVisible())
        return;
    const TileCoord tile = touchedTile(touch);
    GameMap* map = floorMap();
    MyPlayer* p = player();
    const unsigned occupant = map ? map->getTile(tile.col, tile.row).occupant : 0;
    // The tile names its occupant by key alone, so the key is looked up both as a unit and as an
    // object. At most one of the orders below is given.
    Unit* unit = occupant ? EntityMgr::singleton()->getEntity<Unit>(occupant) : nullptr;
    MapObject* object = occupant ? EntityMgr::singleton()->getEntity<MapObject>(occupant) : nullptr;
    // Only a monster is a target: a tap on the pet or on the hero is a walk there.
    if (unit && !dynamic_cast<Monster*>(unit))
        unit = nullptr;
    if (p && p->isOperable()) {
        if (unit)
            p->attack(unit);
        else if (object)
            p->pickupItem(object, false);
        else
            p->moveTo(tile, true);
    }
    // The answer about the way is shown whether or not an order was given: the marker plays "hint"
    // for a tile within reach and "error" with a possible sound for one that is not.
    if (updateTouchNode(tile.col, tile.row)) {
        if (_touch_marker)
            _touch_marker->runAnimationCover("hint");
    } else {
        if (_touch_marker)
            _touch_marker->runAnimationCover("error");
        static const char* const kGrumbles[] = { "cantmove-1", "cantmove-2", "", "", "", "", "" };
        AudioMgr::singleton()->randSound("media/sound/", kGrumbles, 7, "MyPlayer");
    }
}

// Ends the touch like onTouchEnded but gives no order, because the player did not finish the
// gesture.
void TowerView::onTouchCancelled(engine::Touch* touch, engine::Event* event)
{
    if (_action_node)
        _action_node->stopAllActions();
    if (_pad_holds_touch) {
        _pad_holds_touch = false;
        if (_joystick)
            _joystick->onTouchCancelled(touch, event);
        return;
    }
    BackView::onTouchCancelled(touch, event);
}

// Tells traps when the player steps off them and onto them. Tiles of the same trap instance share
// one key, so walking about within it changes nothing. Key 0 finds no trap, and the old trap is
// left before the new one is entered.
void TowerView::handleTrap(TileCoord lastTile, TileCoord curTile)
{
    MYLIB_CHECK_RETURN_VOID(lastTile.col >= 0 && lastTile.col < 100 && lastTile.row >= 0 && lastTile.row < 100);
    MYLIB_CHECK_RETURN_VOID(curTile.col >= 0 && curTile.col < 100 && curTile.row >= 0 && curTile.row < 100);
    MyPlayer* p = player();
    if (p && p->getState() == UnitState::HIDE)
        return;
    const unsigned lastKey = tileAt(lastTile.col, lastTile.row).trap_ik;
    const unsigned curKey = tileAt(curTile.col, curTile.row).trap_ik;
    if (lastKey == curKey)
        return;
    if (auto* last = dynamic_cast<TrapNode*>(getSceneNode(lastKey)))
        last->onPlayerLeave();
    if (auto* cur = dynamic_cast<TrapNode*>(getSceneNode(curKey)))
        cur->onPlayerEnter();
}

// Binds the class names used in layout files to the loaders that build them. It has to run before
// a layout that uses one of these names is read.
void registerTowerNodeLoaders(engine::NodeLoaderLibrary* library)
{
    library->registerNodeLoader("TowerView", createLoader<TowerViewLoader>());
    library->registerNodeLoader("SceneEffectNode", createLoader<SceneEffectNodeLoader>());
    library->registerNodeLoader("SubEffect", createLoader<SubEffectLoader>());
    library->registerNodeLoader("HitNode", createLoader<HitNodeLoader>());
    library->registerNodeLoader("CollisionNode", createLoader<CollisionNodeLoader>());
    library->registerNodeLoader("MapObjectNode", createLoader<MapObjectNodeLoader>());
    library->registerNodeLoader("TrapNode", createLoader<TrapNodeLoader>());
    library->registerNodeLoader("MedBottleNode", createLoader<MedBottleNodeLoader>());
    library->registerNodeLoader("SkillButton", createLoader<SkillButtonLoader>());
    library->registerNodeLoader("LearnSkillButton", createLoader<LearnSkillButtonLoader>());
    library->registerNodeLoader("QTEView", createLoader<QTEViewLoader>());
    library->registerNodeLoader("PropItem", createLoader<PropItemLoader>());
    library->registerNodeLoader("ExploreOpView", createLoader<ExploreOpViewLoader>());
}
