// The scene of one tower floor, the full screen named "tower": a root view with three map roots
// (root 0 still, roots 1 and 2 moved against the camera) and five scene layers (background, tiles,
// ornaments and boss, units, over), the effect roots, one record per grid cell (its sprite, its
// ornaments and traps, the monster standing there), the index-key map of every map-object, monster,
// trap and boss node, and the hero and pet nodes. It builds the world of the current floor, moves
// the camera toward the hero each frame and shows only the cells near the view, and turns taps on
// the floor into the hero's walk, attack and pick-up orders.
// On every scene layer a node's z order is 10000 minus its map y, so lower nodes draw in front.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/common/mytimer.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ShowNode.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/TrapTemplate.h"
#include "src/view/frame/BackView.h"
#include "src/view/tower/ExploreOpView.h"
#include "src/view/tower/MedBottleNode.h"
#include "src/view/items/PropItem.h"
#include "src/view/tower/QTEView.h"
#include "src/view/tower/SkillButton.h"

class DeathView;
class EnemyInfoView;
class HitEffectPool;
class JoystickView;
class MainInfoView;
class MapObject;
class MiniMapView;
class MyPlayer;
class ShortcutView;
class Monster;
class TrapTemplate;
struct TileOrnament;

constexpr int TOWER_LAYER_COUNT = 5;
constexpr int TOWER_MAP_ROOT_COUNT = 3;
constexpr int TOWER_SKILL_BUTTON_COUNT = 4;
constexpr int TOWER_ITEM_BUTTON_COUNT = 3;

// The depth of a node on a scene layer at the map height y.
inline int towerDepth(float y)
{
    return 10000 - int(y);
}

// A random draw from 0 to 1 in steps of 0.00001, as the flights' control points take them.
float towerRandomUnit();

struct TowerTile {
    int style = 0; // 1 floor, the drawn wall style for a wall, 0 nothing drawn
    unsigned trap_ik = 0;
    engine::Sprite* tile_sprite = nullptr; // owned by the tile layer
    engine::Sprite* mini_cell = nullptr; // owned by the thumbnail root
    std::vector<engine::Node*> objects; // retained; join their layer on first show
    ViewNode* unit_node = nullptr; // retained
};

// The inclusive cell rectangle shown last.
struct TowerWindow {
    int firstCol = 0;
    int firstRow = 0;
    int lastCol = -1;
    int lastRow = -1;
    bool contains(int col, int row) const
    {
        return col >= firstCol && col <= lastCol && row >= firstRow && row <= lastRow;
    }
    bool operator==(const TowerWindow& o) const
    {
        return firstCol == o.firstCol && firstRow == o.firstRow && lastCol == o.lastCol && lastRow == o.lastRow;
    }
};

// The server's reply to the buff check ("S_CHECK_BUFF"): whether the experience, gold and luck buffs
// of the floor are on (in this order) and their values.
struct FloorBuffReply {
    static constexpr unsigned kBuffIDs[3] = { 56, 57, 58 };
    bool on[3] = { false, false, false };
    int value[3] = { 0, 0, 0 };
};
FloorBuffReply readFloorBuffReply(engine::Dictionary* reply);
// Adds the buffs that are on and that the player has not yet as floor buffs; true when any was added.
bool addFloorBuffs(MyPlayer* player, const FloorBuffReply& buffs);

class TowerView : public BackView
{
public:
    static TowerView* create();
    static TowerView* createFromCCB(const std::string& file, engine::Ref* owner);

    TowerView();
    ~TowerView() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void onCloseEnd(const std::string& name) override;
    engine::Node* findEntityWithIK(unsigned ik) override;
    void msg_C_PLAYER_ASSET_CHANGE(unsigned msg, engine::Ref* payload) override;
    void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload) override;
    virtual void msg_C_BACKGROUND_BACK(unsigned msg, engine::Ref* payload);

    const std::function<void()>& getCloseCallback() const { return _close_callback; }
    void setCloseCallback(const std::function<void()>& f) { _close_callback = f; }
    engine::Node* getBottomRoot() const { return _effect_bottom; }
    engine::Node* getFrontRoot() const { return _effect_front; }

    // Structure.
    void rebuild();
    ViewNode* findUnitWithIK(unsigned ik);
    void closeWindows();
    // Closes every window the scene opened, its own and the pop-ups over it: the run is over.
    void closeRunWindows();
    // Refreshes the player's numbers for the player's node, the battle enemy panel for a monster's.
    void updateUnitInfo(engine::Node* node);
    // The character panel, created once in the info root, on its "pack" page.
    void createMainInfo();
    void showHeroDead();
    // The death window over the scene, which goes on, re-enters the floor or leaves as chosen.
    void openDeathWindow();
    void setReloadOnClose(bool reload, bool endless);

    // Floor building.
    void buildNormalMap();
    void buildBossMap();
    void buildAreaTiles(int firstCol, int lastCol, int firstRow, int lastRow);
    void rebuildMapInArea(int firstCol, int lastCol, int firstRow, int lastRow);
    void placeOrnaments();
    bool placeTrapAtPos(int col, int row, std::vector<bool>& occupancy, const std::vector<TrapTemplate*>& traps);
    void addTrapAtPos(TrapTemplate* temp, int col, int row, std::vector<bool>& occupancy);
    bool placeOrnamentAtPos(int col, int row, const std::string& key, std::map<std::string, TileOrnament>& ornaments);
    void _addObject(MapObject* object);
    void _addMonster(Monster* monster);
    void heroAppearEffect(bool flag);
    // The ad bird on a free tile near the hero, when an ad can be shown.
    void placeADBird();

    // Camera, culling and frame update.
    void updatePositionWithViewField(bool smooth);
    void _showTileObjects(int col, int row);
    void _hideTileObjects(int col, int row);
    void runMovementAnim(unsigned ik);
    void updateLowHPEffect();
    // Moves each monster node's cell record to the cell its monster stands on now and shows it only
    // while that cell lies in the view window.
    void cullUnits();
    void onChatterTimer();

    // Touch orders.
    bool updateTouchNode(int col, int row);
    void handleTrap(TileCoord lastTile, TileCoord curTile);

    // The model's messages about fights and units.
    virtual void msg_C_ENTER_BATTLE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_LEAVE_BATTLE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ATTACK_HIT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_DAMAGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_RECOVER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_DEAD(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_CHANGE_STATE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_CHANGE_ATTR(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_MOVE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_ACTION_RATE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_ADD_ABNORMAL(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UNIT_REMOVE_ABNORMAL(unsigned msg, engine::Ref* payload);
    virtual void msg_C_TOWER_SHAKE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_HERO_VISIBLE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_HERO_RESURGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_BOSS_APPEAR(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ALL_MONSTER_KILLED(unsigned msg, engine::Ref* payload);
    // The model's messages about map objects, items, the player's numbers and leaving the tower.
    virtual void msg_C_OPEN_MAP_BOX(unsigned msg, engine::Ref* payload);
    virtual void msg_C_SWITCH_MAP_OBJECT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PASS_TRANS(unsigned msg, engine::Ref* payload);
    virtual void msg_C_EQUIPMENT_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ADD_MAP_OBJECT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ADD_MAP_MONSTER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_OPEN_MAP(unsigned msg, engine::Ref* payload);
    virtual void msg_C_LEAVE_TOWER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ADD_RETURN_POWER(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ADD_ENDLESS_SCORE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ASK_RETURN(unsigned msg, engine::Ref* payload);
    virtual void msg_S_CHECK_BUFF(unsigned msg, engine::Ref* payload);
    virtual void msg_C_USE_BOTTLE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_OBTAIN_BOTTLE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_NEED_CLEAN_PACK(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ADD_AD_BIRD(unsigned msg, engine::Ref* payload);
    // The skill interpreter's messages.
    virtual void msg_C_SKILL_ACTION(unsigned msg, engine::Ref* payload);
    virtual void msg_C_SKILL_BODY_EFFECT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_SKILL_SCENE_EFFECT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_SKILL_FLY_EFFECT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_LEARN_SKILL(unsigned msg, engine::Ref* payload);

    // Whether the slow motion after the hero's death is still running (or about to start).
    bool isDeathSlowMotion() const { return _death_timer != nullptr || _death_ramp; }

    // Head-up display: redrawn from the model when the scene builds and whenever a message asks.
    void updatePlayerInfo();
    void updateUsingSkills();
    void updateShortcutItems();
    // The return-power ring and its number.
    void updateReturnPower();
    // Each fight-skill button's cooldown sweep.
    void updateSkillCooldowns();
    // The quick bar's drop: the first item button under the world point takes the item.
    bool dropShortcutItem(unsigned itemID, const engine::Vec2& worldPoint);
    // The floor's map window, once the floor's map is open and no fight is on.
    void openMiniMap();
    // The quick-item bar in the info root, created once and kept after it closes.
    void openShortcutBar();
    MedBottleNode* getBottle(int tag) const { return tag >= 0 && tag < 2 ? _bottles[tag] : nullptr; }
    SkillButton* getSkillButton(int i) const
    {
        return i >= 0 && i < TOWER_SKILL_BUTTON_COUNT ? _skill_buttons[i] : nullptr;
    }
    SkillButton* getExploreButton() const { return _explore_button; }
    PropItem* getItemButton(int i) const { return i >= 0 && i < TOWER_ITEM_BUTTON_COUNT ? _item_buttons[i] : nullptr; }
    FanNode* getPowerFan() const { return _power_fan; }
    engine::Label* getPowerLabel() const { return _power_label; }
    QTEView* getQTEView() const { return _qte_view; }
    bool isQTEOpen() const { return _qte_root && _qte_root->getTag() != 0; }
    int getCreditRounds() const { return _credit_rounds; }
    int getCreditTaps() const { return _credit_taps; }

    // Camera, dialog, explore and quick-time messages.
    virtual void msg_C_MOVE_CAMERA(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_DIALOG(unsigned msg, engine::Ref* payload);
    virtual void msg_C_OPEN_EXPLORE_OP(unsigned msg, engine::Ref* payload);
    ExploreOpView* getExploreOpView() const { return _explore_op_view; }
    virtual void msg_C_QTE_START(unsigned msg, engine::Ref* payload);
    virtual void msg_C_QTE_END(unsigned msg, engine::Ref* payload);
    // Closes an open quick-time event and gives the game its speed back.
    void endQTE();

    // What the scene holds, for the messages and the tests.
    JoystickView* getJoystick() const { return _joystick; }
    EnemyInfoView* getBattleEnemyView() const { return _battle_em_view; }
    MainInfoView* getMainInfo() const { return _main_info; }
    MiniMapView* getMiniMap() const { return _mini_map; }
    ShortcutView* getShortcutBar() const { return _shortcut_bar; }
    ViewNode* getSettingView() const { return _setting_view; }
    DeathView* getDeathView() const { return _death_view; }
    ViewNode* getHeroNode() const { return _hero_node; }
    ViewNode* getRootView() const { return _root_view; }
    ViewNode* getPetNode() const { return _pet_node; }
    ViewNode* getExitNode() const { return _exit_node; }
    ShowNode* getTouchMarker() const { return _touch_marker; }
    engine::Node* getLayer(int index) const
    {
        return index >= 0 && index < TOWER_LAYER_COUNT ? _layers[index] : nullptr;
    }
    engine::Node* getMapRoot(int index) const
    {
        return index >= 0 && index < TOWER_MAP_ROOT_COUNT ? _map_roots[index] : nullptr;
    }
    engine::Node* getThumbnailRoot() const { return _thumbnail_root; }
    const TowerTile& getTile(int col, int row) const { return _tiles[std::size_t(row) * MAP_GRID_SIZE + col]; }
    const std::map<unsigned, ViewNode*>& getSceneNodes() const { return _scene_nodes; }
    ViewNode* getSceneNode(unsigned ik) const;
    const engine::Vec2& getCameraPos() const { return _camera_pos; }
    bool hasViewWindow() const { return _has_window; }
    const TowerWindow& getViewWindow() const { return _view_window; }
    static TowerWindow windowFor(const engine::Vec2& camera, const engine::Size& view);
    // The cells the corner map shows, with one cell of margin.
    static TowerWindow miniWindowFor(const engine::Vec2& thumb, const engine::Size& window);

private:
    TowerTile& tileAt(int col, int row) { return _tiles[std::size_t(row) * MAP_GRID_SIZE + col]; }
    void clearTiles();
    void addToLayer(engine::Node* node, int layer, float y);
    // Shows the cells that enter a window and hides those that leave it; every cell of a first window.
    static void moveWindow(const TowerWindow* old, const TowerWindow& next, const std::function<void(int, int)>& show,
        const std::function<void(int, int)>& hide);
    void showMiniCell(int col, int row, bool visible);
    void registerSceneNode(unsigned ik, ViewNode* node);
    void addMiniIcon(engine::Node* icon, const engine::Vec2& position, int z, unsigned ik);
    // The corner-map icon of an index key, found by its index rather than among the map's children.
    engine::Node* miniIcon(unsigned ik);
    void clearMiniIcons();
    // A trap key that no entity and no scene node has.
    unsigned newTrapKey() const;
    TileCoord touchedTile(engine::Touch* touch) const;
    void longPress(unsigned ik);
    void loadFloorLayouts(unsigned style);
    void placeExit(const engine::Vec2& position);
    void addHeroNode(MyPlayer* player);
    void showResourceLabel();
    // Where the payload of a handler is checked and its unit node found.
    void showDamageNumber(unsigned ik, const char* prefix, const std::string& text, const engine::Color4B& colour,
        float size, bool reverse, const std::string& word);
    void startDeathSlowMotion();
    // Ends the slow motion after a death at once: the animations run and the time scale is 1.
    void endDeathSlowMotion();
    // Takes down the veil bits that a delayed call of the scene was still to take down.
    void endPendingVeils();
    void flySparks(const engine::Vec2& start, engine::Node* goal, int amount);
    // Head-up display.
    bool assignHudMember(const std::string& name, engine::Node* node);
    void layoutHud();
    void createQTEView();
    void onSkillTap(RichButton* button);
    void onBottleTap(RichButton* button);
    void countCreditTap(int tag);
    void onItemTap(RichButton* button);
    void onReturnTap();
    void onInfoTap();
    // The character panel's calls: the scene zooms in and out with its bag page, and a clean-up of
    // a full bag is answered when the panel closes.
    void setMainInfoCalls(bool cleaning);
    void onSettingTap();
    void attachJoystick();
    // Where the scene's windows go: the base's window root, or the scene itself.
    engine::Node* windowParent();
    void addWindow(engine::Node* window);
    // A finger put down on the hidden pad's place shows the pad and holds it; true when it did.
    bool takeTouchOnPad(engine::Touch* touch, engine::Event* event);
    // Keeps a pop-up the scene opened, so that the end of the run closes it.
    void trackPopup(ViewNode* popup);
    void openFloorShop();
    void openWish(unsigned objectIK);
    // The character panel on the bag page for a full bag, which answers the clean-up when it closes.
    void openBagToClean();
    // The battle enemy panel refreshed with the node when it is a monster's.
    void refreshBattleEnemy(engine::Node* node);
    // Closes the death window when it is still shown.
    void closeDeathWindow();

    std::function<void()> _close_callback;
    engine::Node* _effect_bottom = nullptr;
    engine::Node* _effect_front = nullptr;
    engine::Node* _sub_root = nullptr;
    ViewNode* _root_view = nullptr;
    engine::Node* _map_roots[TOWER_MAP_ROOT_COUNT] = {};
    engine::Node* _layers[TOWER_LAYER_COUNT] = {};
    engine::Node* _masker_root = nullptr;
    RichButton* _goto_button = nullptr;
    RichButton* _return_button = nullptr;
    engine::Node* _return_root = nullptr;
    ShowNode* _touch_marker = nullptr; // retained
    engine::Node* _minimap_root = nullptr;
    engine::Node* _thumbnail_root = nullptr;
    engine::Label* _floor_num_label = nullptr;
    engine::Label* _floor_name_label = nullptr;
    engine::Label* _title_floor = nullptr;
    engine::Label* _title_name = nullptr;
    engine::Node* _open_map_root = nullptr;
    engine::Label* _res_label = nullptr;
    engine::Node* _endless_root = nullptr;
    engine::Label* _endless_score = nullptr;
    engine::Node* _enemy_root = nullptr;
    ViewNode* _enemy_popup = nullptr;
    ViewNode* _move_effect = nullptr;
    ViewNode* _setting_view = nullptr;
    engine::Node* _qte_root = nullptr;
    engine::Node* _camera_root = nullptr;
    ViewNode* _readHP_effect = nullptr;
    engine::Vec2 _camera_pos;
    engine::Size _view_size;
    engine::Vec2 _thumb_pos;
    engine::Size _thumb_window;
    ViewNode* _hero_node = nullptr;
    ViewNode* _pet_node = nullptr;
    std::map<unsigned, ViewNode*> _scene_nodes; // retained
    ViewNode* _exit_node = nullptr; // retained
    engine::Node* _action_node = nullptr;
    engine::Node* _joy_root = nullptr;
    JoystickView* _joystick = nullptr;
    EnemyInfoView* _battle_em_view = nullptr;
    MainInfoView* _main_info = nullptr;
    MiniMapView* _mini_map = nullptr;
    ShortcutView* _shortcut_bar = nullptr;
    DeathView* _death_view = nullptr; // retained while shown
    // The pop-ups the scene opened outside its own windows, each retained until the run ends.
    std::vector<ViewNode*> _popups;
    bool _reload_on_close = false;
    bool _endless_finish = false;
    bool _has_window = false;
    // The touch in hand showed the hidden pad, which follows it to its end.
    bool _pad_holds_touch = false;
    TowerWindow _view_window;
    bool _has_mini_window = false;
    TowerWindow _mini_window;
    std::vector<TowerTile> _tiles;
    std::map<unsigned, int> _unit_cells; // monster key to the index of the cell holding its node
    std::unordered_map<unsigned, engine::Node*> _mini_icons; // retained; the thumbnail root shows them
    std::string _running_hint;
    MyTimer* _death_timer = nullptr; // the pause after the hero's death, before the slow motion
    bool _death_ramp = false;
    unsigned _pending_veil = 0; // veil bits that a delayed call of the scene takes down
    engine::Sprite* _exp_buff = nullptr;
    engine::Node* _gold_buff = nullptr;
    engine::Node* _luck_buff = nullptr;

    // Head-up display.
    int _credit_rounds = 0;
    int _credit_taps = 0;
    engine::Node* _hp_node = nullptr;
    engine::Node* _mp_node = nullptr;
    engine::Label* _hp_label = nullptr;
    engine::Label* _mp_label = nullptr;
    engine::Label* _red_label = nullptr;
    engine::Label* _blue_label = nullptr;
    MedBottleNode* _bottles[2] = {};
    engine::Label* _my_hp_label = nullptr;
    engine::Label* _my_mp_label = nullptr;
    engine::Node* _my_hp_node = nullptr;
    engine::Node* _my_mp_node = nullptr;
    engine::Node* _power_node = nullptr;
    FanNode* _power_fan = nullptr;
    engine::Label* _power_label = nullptr;
    CheckButton* _em_detail_button = nullptr;
    CheckButton* _escape_button = nullptr;
    ViewNode* _escape_node = nullptr;
    RichButton* _info_button = nullptr;
    engine::Node* _info_root = nullptr;
    engine::Node* _qte_fx_root = nullptr;
    QTEView* _qte_view = nullptr;
    engine::Label* _crystal_label = nullptr;
    RichButton* _quick_equip_button = nullptr;
    SkillButton* _skill_buttons[TOWER_SKILL_BUTTON_COUNT] = {};
    SkillButton* _explore_button = nullptr;
    RichButton* _shortcut_button = nullptr;
    PropItem* _item_buttons[TOWER_ITEM_BUTTON_COUNT] = {};
    ExploreOpView* _explore_op_view = nullptr;
    // Finished damage numbers for the next hits, kept while the scene runs.
    std::unique_ptr<HitEffectPool> _damage_numbers;
};

class TowerViewLoader : public NodeLoaderOf<TowerView>
{
};

// Registers the tower scene's layout classes (scene, effects, map objects, collision boxes, traps).
void registerTowerNodeLoaders(engine::NodeLoaderLibrary* library);
