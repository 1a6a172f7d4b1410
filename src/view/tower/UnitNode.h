// The animated model of one unit (the hero, a monster, a boss, a pet), on the floor and in menus.
// It knows its unit only by index key and looks it up in the entity registry whenever it needs it
// (doing nothing when the entity is gone or no unit). It holds one or more skeletal models inside an
// effect root, picks the animation from the unit's state and facing (facing 4 plays facing 3
// mirrored), swaps the images of model parts to dress the unit, reports the start, completion and
// events of its animations to the controller, plays the sounds and shakes that events ask for, shows
// the unit's words in a speech bubble and keeps a copy of the unit's numbers for the info panels.
//
// Children: the fixed bottom root (z 0, never mirrored), the effect root (z 20, 680 by 680, anchor
// (0.5, 0.125), mirrored with the facing, holding the models), the front root (z 40, mirrored with
// the model), the fixed front root (z 60, never mirrored) and the bubble (z 80).
// A part image is "<skin folder><slot %03u>-<model %03u>-<attachment %02u>.png"; inside the skeleton
// a slot is named "%03u" and an attachment "%02u".
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mylib/component/EffectNode.h"
#include "mylib/component/ViewNode.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/world/GameDefine.h"
#include "src/view/tower/CustomSkeleton.h"

class PopupDialog;
class Unit;

// An animation name with the horizontal scale it is played at (-1 mirrored, 1 plain, 0 none found).
using UnitAnimate = std::pair<std::string, float>;

class UnitNode : public ViewNode
{
public:
    static UnitNode* createWithFile(const std::string& json, const std::string& atlas, float scale);

    UnitNode();
    ~UnitNode() override;

    virtual bool initWithFile(const std::string& json, const std::string& atlas, float scale);
    virtual void onAnimationStart(int track);
    virtual void onAnimationComplete(int track, int loops);
    virtual void onAnimationEvent(int track, const std::string& name, int number, float real, const std::string& text);
    virtual UnitAnimate getAnimateWithState();
    virtual UnitAnimate getSkillAnimate(int action);
    virtual void animateWithState(bool loop, float rate);
    virtual void relaxAnimate();
    virtual void idleAnimate();
    virtual void dieAnimate();
    virtual void appearAnimate();
    virtual void updateWithUnit(Unit* unit);
    virtual void showPopupDialog(const std::string& text, float seconds);
    virtual void hidePopupDialog();
    virtual engine::Node* getFrontRoot() const { return _front_root; }
    virtual engine::Node* getFixedBottomRoot() const { return _fixed_bottom_root; }
    virtual engine::Node* getFixedFrontRoot() const { return _fixed_front_root; }

    virtual const std::string& getUnitName() const { return _unit_name; }
    virtual void setUnitName(const std::string& value) { _unit_name = value; }
    virtual unsigned getIndexKey() const { return _index_key; }
    virtual void setIndexKey(unsigned value) { _index_key = value; }
    virtual Direction getDirection() const { return _direction; }
    virtual void setDirection(Direction value) { _direction = value; }
    virtual int getCurHP() const { return _cur_hp; }
    virtual void setCurHP(int value) { _cur_hp = value; }
    virtual int getMaxHP() const { return _max_hp; }
    virtual void setMaxHP(int value) { _max_hp = value; }
    virtual int getCurMP() const { return _cur_mp; }
    virtual void setCurMP(int value) { _cur_mp = value; }
    virtual int getMaxMP() const { return _max_mp; }
    virtual void setMaxMP(int value) { _max_mp = value; }
    virtual int getFireAttack() const { return _fire_attack; }
    virtual void setFireAttack(int value) { _fire_attack = value; }
    virtual int getColdAttack() const { return _cold_attack; }
    virtual void setColdAttack(int value) { _cold_attack = value; }
    virtual int getLightAttack() const { return _light_attack; }
    virtual void setLightAttack(int value) { _light_attack = value; }
    virtual int getPoisonAttack() const { return _poison_attack; }
    virtual void setPoisonAttack(int value) { _poison_attack = value; }
    virtual int getDefense() const { return _defense; }
    virtual void setDefense(int value) { _defense = value; }
    virtual int getFireResist() const { return _fire_resist; }
    virtual void setFireResist(int value) { _fire_resist = value; }
    virtual int getColdResist() const { return _cold_resist; }
    virtual void setColdResist(int value) { _cold_resist = value; }
    virtual int getLightResist() const { return _light_resist; }
    virtual void setLightResist(int value) { _light_resist = value; }
    virtual int getPoisonResist() const { return _poison_resist; }
    virtual void setPoisonResist(int value) { _poison_resist = value; }
    virtual int getHit() const { return _hit; }
    virtual void setHit(int value) { _hit = value; }
    virtual int getDodge() const { return _dodge; }
    virtual void setDodge(int value) { _dodge = value; }
    virtual int getCritical() const { return _critical; }
    virtual void setCritical(int value) { _critical = value; }
    virtual int getCriticalDamage() const { return _critical_damage; }
    virtual void setCriticalDamage(int value) { _critical_damage = value; }

    void addModelWithFile(const std::string& json, const std::string& atlas, float scale);
    void spineAnimate(int track, const std::string& anim, bool loop, float rate);
    void spineAnimates(int track, const std::vector<std::string>& anims, bool loop, float rate);
    void setActionRate(float rate);
    void setPaused(bool on);
    void setInView(bool on);

    void changeEquipment(unsigned slot, unsigned model, unsigned attachment);
    void batchChangeEquipments(unsigned model, const std::vector<EquipmentPart>& parts);
    void setEquipmentColorWithSlot(unsigned slot, const engine::Color4F& color);
    void setSlotVisible(unsigned slot, bool visible);
    void batchSlotsVisible(const std::vector<int>& slots, bool visible);
    engine::Node* getSlotNode(const std::string& slotName);
    void resetEquipments();
    // The seven body values of a hero: values[0] the body kind, then the six part choices.
    void updateBaseSkin(const std::vector<int>& values);

    const std::vector<CustomSkeleton*>& getSkeletons() const { return _skels; }
    CustomSkeleton* getMainSkeleton() const { return _skels.empty() ? nullptr : _skels.front(); }
    EffectNode* getEffectRoot() const { return _effect_root; }
    PopupDialog* getPopupDialog() const { return _popup_dialog; }
    const std::string& getSkinFolder() const { return _skin_folder; }
    const std::set<EquipmentPart, EquipmentPartLess>& getChangedParts() const { return _changed_parts; }
    const std::vector<engine::Node*>& getEffectPartNodes() const { return _effect_part_nodes; }
    int getRelaxCountdown() const { return _relax_countdown; }

    // The part image of a slot, model and attachment in a skin folder.
    static std::string partImageName(const std::string& folder, unsigned slot, unsigned model, unsigned attachment);

protected:
    // The node's unit, null when the key names no live unit.
    Unit* findUnit() const;
    // The facing clamped to 1..3 as the animation names use it.
    static int clampedFacing(Direction direction);
    CustomSkeleton* makeModel(const std::string& json, const std::string& atlas, float scale);
    void setMirror(float scale);
    // Plays the names one after another on the track of the unit's state, the last looped.
    void playOnStateTrack(const std::vector<std::string>& names);
    // Makes the bubble of a direction at a place (the bubble is kept until the node goes).
    void addPopupDialog(int direction, const engine::Vec2& at, const std::string& text, float seconds);
    // Adds a retained node to the effect part nodes.
    void addEffectPartNode(engine::Node* node);

    engine::Node* _front_root = nullptr;
    engine::Node* _fixed_bottom_root = nullptr;
    engine::Node* _fixed_front_root = nullptr;
    std::string _unit_name;
    unsigned _index_key = 0;
    Direction _direction = Direction::LEFT;
    int _cur_hp = 0;
    int _max_hp = 0;
    int _cur_mp = 0;
    int _max_mp = 0;
    int _fire_attack = 0;
    int _cold_attack = 0;
    int _light_attack = 0;
    int _poison_attack = 0;
    int _defense = 0;
    int _fire_resist = 0;
    int _cold_resist = 0;
    int _light_resist = 0;
    int _poison_resist = 0;
    int _hit = 0;
    int _dodge = 0;
    int _critical = 0;
    int _critical_damage = 0;
    std::vector<CustomSkeleton*> _skels;
    std::string _skin_folder;
    EffectNode* _effect_root = nullptr;
    PopupDialog* _popup_dialog = nullptr;
    std::set<EquipmentPart, EquipmentPartLess> _changed_parts;
    std::map<unsigned, engine::Color4F> _slot_colors;
    std::vector<engine::Node*> _effect_part_nodes;
    int _relax_countdown = 0;
};
