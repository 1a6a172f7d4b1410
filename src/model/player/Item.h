// Items: the template rows of "data/equip.csv" and "data/item.csv" and the live items made from
// them (equipment pieces and consumable stacks) with their save records. An item refers to its
// template (owned by the registry) and owns its effects and gems; whoever holds the item (a
// package, an equipment slot, a shop offer) retains it and registers it when it enters play.
// Items never register or unregister themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/containers.h"
#include "mylib/common/numeric.h"
#include "src/model/player/GameAsset.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Template.h"

class Unit;

// The kind number of an item template: 10 to 12 weapons, 20 to 24 armour, 30 to 32 trinkets are
// equipment; 40 to 47, 49 and 50 are consumables; every other number makes no item.
using ItemType = int;

// The slot of an equipment page.
enum EquipType : int {
    EQUIP_WEAPON = 0,
    EQUIP_ARMOR_FIRST = 1,
    EQUIP_ARMOR_LAST = 5,
    EQUIP_TRINKET_FIRST = 6,
    EQUIP_TRINKET_LAST = 8,
};

constexpr int EQUIP_SLOT_COUNT = 9;

// The most units one bag entry holds: the package never splits what it is given, so a script's gift
// of many units stays one entry above the template's stack size.
constexpr int ITEM_MAX_ENTRY_COUNT = 9999;

// What using a consumable does (1 to 14; 0 nothing).
enum ItemUsageType : int {
    ITEM_USAGE_NONE = 0,
    ITEM_USAGE_FLOOR_BUFF = 1,
    ITEM_USAGE_TOWER_BUFF = 2,
    ITEM_USAGE_OPEN_MAP = 3,
    ITEM_USAGE_TELEPORT = 4,
    ITEM_USAGE_EXP = 5,
    ITEM_USAGE_RESET_SKILL = 6,
    ITEM_USAGE_AREA_KILL = 7,
    ITEM_USAGE_RECIPE = 8,
    ITEM_USAGE_RED_BOTTLE = 9,
    ITEM_USAGE_BLUE_BOTTLE = 10,
    ITEM_USAGE_BOTH_BOTTLES = 11,
    ITEM_USAGE_PET = 12,
    ITEM_USAGE_MAP_OBJECT = 13,
    ITEM_USAGE_LOTTERY_BOX = 14,
};

bool isEquipmentItemType(ItemType type);
// The effect id of an affix (its template's id).
unsigned EffectIDOf(const EquipEffect* effect);
// "%u,%d,%d" (id, parameters), with withRecast "%u,%d,%d,%d" adding the recast count.
std::string FormatEffectRecord(const EquipEffect* effect, bool withRecast);
// The effect of such a text: `least` to four numbers (missing ones count as 0), the fourth (the
// recast count) read with withRecast; the numbers are kept within their bounds (logged). Null
// (logged) when the text is no such list or the effect cannot be made.
EquipEffect* CreateEffectFromRecord(const std::string& text, bool withRecast, std::size_t least = 1);
// An item buff of the player's records: "%u,%d,%d,%u" (id, parameters, buff id), followed by
// ",%u" with the effect id by which the tower's buffs refuse a second one of their kind when it
// is not 0.
std::string FormatItemBuffRecord(const EquipEffect* effect);
// The item buff of such a text (one to five numbers, missing ones count as 0); null (logged when
// the text is no such list) when none can be made.
EquipEffect* CreateItemBuffFromRecord(const std::string& text);
bool isConsumableItemType(ItemType type);

class Item;
// The package order (true when a goes first) with each item's score given, so that a sort can ask
// every score once.
bool ItemPackOrder(Item* a, int scoreA, Item* b, int scoreB);

class ItemTemplate : public Template
{
public:
    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;

    // Stack size; 1 (never stacks) unless a subclass says otherwise.
    virtual int getOverlap() const;
    virtual bool isFashion() const;

    unsigned getIconID() const { return _icon_id; }
    void setIconID(unsigned value) { _icon_id = value; }
    const std::string& getMarkName() const { return _mark_name; }
    void setMarkName(const std::string& value) { _mark_name = value; }
    const std::string& getBasicName() const { return _basic_name; }
    void setBasicName(const std::string& value) { _basic_name = value; }
    const std::string& getDragSound() const { return _drag_sound; }
    void setDragSound(const std::string& value) { _drag_sound = value; }
    const std::string& getUseSound() const { return _use_sound; }
    void setUseSound(const std::string& value) { _use_sound = value; }
    ItemType getType() const { return _type; }
    void setType(ItemType value) { _type = value; }
    int getQuality() const { return _quality; }
    void setQuality(int value) { _quality = value; }
    int getUsage() const { return _usage; }
    void setUsage(int value) { _usage = value; }

    bool canUseInTower() const;
    bool isEquipment() const { return isEquipmentItemType(_type); }

protected:
    unsigned _icon_id = 0;
    std::string _mark_name;
    std::string _basic_name;
    std::string _drag_sound;
    std::string _use_sound;
    ItemType _type = 0;
    int _quality = 0;
    int _usage = ITEM_USAGE_NONE;
};

// One skin piece that a worn equipment piece puts on the hero's model.
struct EquipmentPart {
    unsigned slot = 0;
    int attachment = 0;
};

// A tint of four channels, each 0 to 1.
struct DyeColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

// A row of "data/equip.csv".
class EquipmentTemplate : public ItemTemplate
{
public:
    // Every registered equipment template of that quality (0 to 9), in registry order.
    static std::vector<EquipmentTemplate*> getTemplatesWithQuality(int quality);

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;
    bool isFashion() const override { return _fashion; }

    virtual unsigned getModelID() const { return _model_id; }
    virtual void setModelID(unsigned value) { _model_id = value; }
    virtual const std::string& getTips() const { return _tips; }
    virtual void setTips(const std::string& value) { _tips = value; }
    virtual const std::vector<int>& getHiddenSlots() const { return _hidden_slots; }
    virtual void setHiddenSlots(const std::vector<int>& value) { _hidden_slots = value; }
    virtual const std::vector<EquipmentPart>& getEquipParts() const { return _equip_parts; }
    virtual void setEquipParts(const std::vector<EquipmentPart>& value) { _equip_parts = value; }
    virtual const DyeColor& getDyeColor() const { return _dye_color; }
    virtual void setDyeColor(const DyeColor& value) { _dye_color = value; }
    virtual const std::vector<int>& getDyeSlots() const { return _dye_slots; }
    virtual void setDyeSlots(const std::vector<int>& value) { _dye_slots = value; }
    virtual const std::vector<std::string>& getHitSounds() const { return _hit_sounds; }
    virtual void setHitSounds(const std::vector<std::string>& value) { _hit_sounds = value; }

    EquipType getEquipType() const;
    // The options of column "Affix%d" with the number index + 1; empty outside 0 to 4.
    const std::vector<std::string>& getAffixSetWithIndex(int index) const;
    const std::vector<std::string>& getSpecializationSet() const { return _specialization; }
    const ProbabilitySet<unsigned>& getRecastAffixSet() const { return _recast_affixes; }
    // Effect layout files by model slot name.
    const std::map<std::string, std::vector<std::string>>& getEffectParts() const { return _effect_parts; }

    int getLevelRequirement() const { return _level_requirement; }
    int getAttribLevelLimit() const { return _attrib_level_limit; }
    // The attribute level of a new piece asked for at `level`: from the level requirement up, never
    // past the attribute level limit (the limit wins where a row puts it below the requirement).
    int newPieceLevel(int level) const;
    bool needIdentify() const { return _need_identify; }
    // The hero's raw attack speed while this piece is the weapon.
    int getAttackSpeedMult() const { return _attack_speed_mult; }
    unsigned getSuitID() const { return _suit_id; }
    unsigned getBaseAttribID(int index) const { return index >= 0 && index < 2 ? _base_ids[index] : 0; }

private:
    unsigned _model_id = 0;
    std::string _tips;
    std::vector<int> _hidden_slots;
    std::vector<EquipmentPart> _equip_parts;
    DyeColor _dye_color;
    std::vector<int> _dye_slots;
    std::vector<std::string> _hit_sounds;
    int _level_requirement = 0;
    int _attrib_level_limit = 0;
    bool _need_identify = false;
    int _attack_speed_mult = 100;
    unsigned _suit_id = 0;
    unsigned _base_ids[2] = { 0, 0 };
    bool _fashion = false;
    std::vector<std::string> _affix_sets[5];
    std::vector<std::string> _specialization;
    ProbabilitySet<unsigned> _recast_affixes;
    std::map<std::string, std::vector<std::string>> _effect_parts;
};

// A row of "data/item.csv".
class ConsumableTemplate : public ItemTemplate
{
public:
    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;
    int getOverlap() const override { return _stack_size; }

    const std::string& getDescription() const { return _description; }
    void setDescription(const std::string& value) { _description = value; }
    int getPrice() const { return _price; }
    int getParam() const { return _param; }
    int getSpecialization() const { return _specialization; }
    unsigned getAffixID(int index) const { return index >= 0 && index < 2 ? _affix_ids[index] : 0; }

private:
    std::string _description;
    int _stack_size = 0;
    int _price = 0;
    int _param = 0;
    int _specialization = 0;
    unsigned _affix_ids[2] = { 0, 0 };
};

class Item : public Entity
{
public:
    // Package order and the same order over index keys; both are fixed at start-up.
    static std::function<bool(Item*, Item*)> s_pack_compare;
    static std::function<bool(unsigned, unsigned)> s_pack_ik_compare;

    // An empty equipment piece or consumable with a fresh index key; null for a kind without class.
    static Item* createWithType(ItemType type);
    // A new item of that template; data carries "id" and the drop level "lv" for equipment.
    static Item* createWithIDAndData(unsigned templateId, engine::Dictionary* data);
    // Null unless the record names a kind with a class and a known template.
    static Item* createWithSaveData(engine::Dictionary* record);
    // A copy with a new index key, neither locked nor endless-only.
    static Item* createWithOther(Item* source);

    ~Item() override;
    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    JsonObject* pack() override;
    // Reads the marks; each subclass resolves its own template from "id".
    bool unpack(engine::Dictionary* record) override;

    virtual bool initWithOther(Item* other);
    // "image/icon/item-%06u.png" of the template's icon; empty without a template.
    virtual std::string getIconName() const;
    virtual ItemType getItemType() const;
    virtual bool canBeLocked() const;
    virtual std::string getDisplayName() const;
    virtual std::string getBasicDescription() const;
    virtual std::string getAdvancedDescription() const;
    virtual std::string getTips() const;
    virtual int getCount() const;
    virtual void setCount(int count);
    // The units really taken (negative removes); the base takes nothing and answers n.
    virtual int addCount(int n);
    virtual int getDisplayCount() const;
    virtual void setDisplayCount(int count);
    virtual int getScore() const;
    virtual int getSellGold() const;
    virtual GameAsset getBrokenupMaterial() const;
    virtual ItemTemplate* getTemplate() const { return _template; }
    virtual void setTemplate(ItemTemplate* temp) { engine::assignRef(_template, temp); }
    virtual bool getOnlyEndless() const { return _only_endless; }
    virtual void setOnlyEndless(bool value) { _only_endless = value; }

    unsigned getTemplateID() const { return _template ? _template->getID() : 0; }
    int getQuality() const { return _quality; }
    void setQuality(int value) { _quality = value; }
    bool isNew() const { return _new; }
    void setNew(bool value) { _new = value; }
    bool isLocked() const { return _locked; }
    void setLocked(bool value) { _locked = value; }

protected:
    Item() = default;

    // Held, so that an item outliving the template store still reads its own row.
    ItemTemplate* _template = nullptr;
    bool _only_endless = false;
    int _quality = 0;
    bool _new = false;
    bool _locked = false;
};

class Consumable : public Item
{
public:
    Consumable() = default;
    ~Consumable() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithID(unsigned templateId) override;
    JsonObject* pack() override;
    bool unpack(engine::Dictionary* record) override;
    bool initWithOther(Item* other) override;
    std::string getAdvancedDescription() const override;
    int getCount() const override { return _count; }
    void setCount(int count) override { setStack(count); }
    int addCount(int n) override;
    int getDisplayCount() const override;
    void setDisplayCount(int count) override { _display_count = count; }
    int getSellGold() const override;
    ConsumableTemplate* getTemplate() const override;

    void setStack(int count) { _count = count; }
    int getAffixCount() const { return int(_affixes.size()); }
    EquipEffect* getAffixWithIndex(int index) const { return index >= 0 ? _affixes.at(std::size_t(index)) : nullptr; }
    EquipEffect* getSpecial() const { return _special; }
    // The affixes until fn answers false, then the special effect whatever the affixes answered.
    void forEachAffix(const std::function<bool(EquipEffect*, bool special)>& fn) const;

private:
    void clearEffects();

    int _count = 0;
    engine::RefVector<EquipEffect> _affixes;
    EquipEffect* _special = nullptr;
    int _display_count = -1;
};

class Equipment : public Item
{
public:
    static Equipment* createWithOther(Equipment* other);

    Equipment() = default;
    ~Equipment() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // "id" names the template and "lv" the requested attribute level; every effect is drawn anew.
    bool initWithData(engine::Dictionary* data) override;
    JsonObject* pack() override;
    bool unpack(engine::Dictionary* record) override;
    bool initWithOther(Item* other) override;
    bool canBeLocked() const override { return true; }
    // The base attributes: one line per base effect, or attack and speed for a weapon.
    std::string getBasicDescription() const override;
    // Affixes, gem sockets and specials.
    std::string getAdvancedDescription() const override;
    std::string getTips() const override;
    int getScore() const override;
    int getSellGold() const override;
    GameAsset getBrokenupMaterial() const override;
    EquipmentTemplate* getTemplate() const override;
    // Its gems leave the registry with it.
    void onLeave() override;

    // The basic description against the piece worn in the same slot, better values in green.
    virtual std::string getBasicCompareDescription(Equipment* other) const;
    // Wearing the piece changes the hero's model (skin pieces or hidden slots).
    virtual bool needChangeBody() const;

    // Draws the base effects, the affixes and the specials anew from the template.
    void recalAttributes();

    // Sums over the base effects (withBase) and over the affixes, specials and gems (withExtras).
    int getAttribBenefit(Unit* unit, UnitAttrib attribute, bool withBase, bool withExtras) const;
    float getAttribGain(Unit* unit, UnitAttrib attribute, bool withBase, bool withExtras) const;
    int getSkillBenefit(Unit* unit, unsigned skillID) const;
    // Base effects, affixes, specials until fn answers false; then the gems socket by socket.
    void forEachProperty(const std::function<bool(EquipEffect*)>& fn) const;
    void forEachGem(const std::function<bool(Consumable*, int socket)>& fn) const;

    int getBaseCount() const { return int(_bases.size()); }
    EquipEffect* getBaseWithIndex(int index) const { return index >= 0 ? _bases.at(std::size_t(index)) : nullptr; }
    int getAffixCount() const { return int(_affixes.size()); }
    EquipEffect* getAffixWithIndex(int index) const { return index >= 0 ? _affixes.at(std::size_t(index)) : nullptr; }
    int getSpecialCount() const { return int(_specials.size()); }
    EquipEffect* getSpecialWithIndex(int index) const
    {
        return index >= 0 ? _specials.at(std::size_t(index)) : nullptr;
    }
    void addBaseEffect(EquipEffect* effect) { _bases.pushBack(effect); }
    void addAffix(EquipEffect* effect) { _affixes.pushBack(effect); }
    void addSpecial(EquipEffect* effect) { _specials.pushBack(effect); }
    // The affix at the index gives way to the effect; nothing for an index outside the list or null.
    void replaceAffix(int index, EquipEffect* effect);
    // Nothing for an index outside the base effects.
    void setBaseAttribParam(int index, int p1, int p2);

    int getInlaySpace() const;
    int getGemCount() const;
    Consumable* getGemWithIndex(int index) const;
    // The gem the socket held before (released at the end of the frame); null outside 0 to 2.
    Consumable* inlayGemWithIndex(Consumable* gem, int index);

    int getIntensifyLevel() const { return _intensify_level; }
    void setIntensifyLevel(int value) { _intensify_level = value; }
    int getRemouldCount() const { return _remould_count; }
    void setRemouldCount(int value) { _remould_count = value; }
    int getAttribLevel() const { return _attrib_level; }
    void setAttribLevel(int value) { _attrib_level = value; }
    bool isIdentified() const { return _identified; }

private:
    void clearEffects();
    bool isWeaponForm() const;
    int baseAttack(UnitAttrib attribute) const;
    int shownAttackSpeed() const;
    // Everything the score formula is given of this piece, and the scripts it was asked of.
    void collectScoreInputs(std::vector<int64_t>& inputs) const;

    bool _identified = false;
    int _intensify_level = 0;
    int _remould_count = 0;
    int _attrib_level = 0;
    engine::RefVector<EquipEffect> _bases;
    engine::RefVector<EquipEffect> _affixes;
    engine::RefVector<EquipEffect> _specials;
    Consumable* _gems[3] = { nullptr, nullptr, nullptr };
    // The last score the scripts gave and what they were given for it: the formula is asked again
    // only when any of it changes.
    mutable std::vector<int64_t> _score_inputs;
    mutable int _score = 0;
};
