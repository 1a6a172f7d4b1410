// The hero as a unit: a name, a level and experience that follow the hero level table
// ("data/exp.csv", one HeroTemplate per level), permanent extra values, two pages of nine worn
// equipment slots and seven body skin ids. Its final attributes fold the extra values, the worn
// pieces of the current page and the unit's buffs over the level's base values. The hero retains
// every worn piece; it never registers or unregisters them (the player does).
#pragma once

#include <functional>
#include <string>

#include "src/model/player/Item.h"
#include "src/model/world/Template.h"
#include "src/model/world/Unit.h"

// One hero level: its template id is the level.
class HeroTemplate : public Template
{
public:
    using Super = Template;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    int getLevel() const { return int(_id); }

    int _next_exp = 0; // experience from this level to the next
    int _max_hp = 0;
    int _max_mp = 0;
    int _attack = 0;
    int _defense = 0;
    int _fire_res = 0;
    int _cold_res = 0;
    int _light_res = 0;
    int _poison_res = 0;
    int _hit = 0;
    int _dodge = 0;
    int _critical = 0;
    int _crit_dam = 0;
};

constexpr int HERO_EQUIP_PAGES = 2;
constexpr int HERO_BODY_SKINS = 7;

class Hero : public Unit
{
public:
    Hero();
    // Releases every worn piece of both pages.
    ~Hero() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // Takes the level row when it exists; true either way.
    bool initWithID(unsigned level) override;
    JsonObject* pack() override;
    bool unpack(engine::Dictionary* record) override;

    int getFinLevel() override;
    int getFinMaxHP() override;
    int getFinMaxMP() override;
    int getFinMinAttack() override;
    int getFinMaxAttack() override;
    int getFinFireAttack() override;
    int getFinColdAttack() override;
    int getFinLightAttack() override;
    int getFinPoisonAttack() override;
    int getFinDefense() override;
    int getFinFireResist() override;
    int getFinColdResist() override;
    int getFinLightResist() override;
    int getFinPoisonResist() override;
    int getFinHit() override;
    int getFinDodge() override;
    int getFinCritical() override;
    int getFinCriticalDamage() override;
    int getFinAttackSpeed() override;
    // The weapon's attack speed multiplier; 100 without a weapon.
    int getRawAttackSpeed() override;
    int getFinDebuffResist() override;
    int getFinControlResist() override;
    // The worn pieces' effects (a false answer ends that piece only), then the unit's own.
    void forEachEffect(const std::function<bool(Effect*)>& callback) override;

    virtual int getFinHPRecoverHit();
    virtual int getFinHPRecoverWin();
    virtual int getFinMPRecoverHit();
    virtual int getFinMPRecoverWin();
    virtual int getFinLuck();
    virtual int getFinExtraExp();
    virtual int getFinExtraGold();
    virtual int getFinExtraRed();
    virtual int getFinExtraBlue();
    // 0 (logged) for a skill without template.
    virtual int getFinMPCost(unsigned skillID);
    // Seconds; 0 (logged) for a skill without template.
    virtual float getFinSkillCooldown(unsigned skillID);
    // 1, 2 and 4 to 28 by their getters; every other number 0.
    virtual int getFinAttrib(UnitAttrib attribute);
    // Wears the piece on the current page; answers the index key of the piece it replaced, or 0.
    virtual unsigned addEquipment(Equipment* equip, bool adjust);
    virtual unsigned removeEquipment(EquipType slot);
    // The current page's pieces in slot order until the callback answers false.
    virtual void forEachEquipment(const std::function<bool(Equipment*)>& callback, bool withCostumes);
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual int getCurEquipPage() const { return _cur_equip_page; }
    virtual void setCurEquipPage(int page) { _cur_equip_page = page; }

    // Copies the row's base values; the current hit points and mana stay.
    void copyFromTemplate(HeroTemplate* temp);
    int getNextLevelExp() const;
    int getLevelUpExp(int level) const;
    // flat + trunc((gain + 100) * (value + baseAdd) / 100) over the visited pieces.
    int calAttribWithEquipments(UnitAttrib attribute, int value);
    Equipment* getEquipmentWithType(EquipType slot) const;
    // Page 0 first; with alsoUnregister each piece also leaves the registry.
    void clearAllEquipments(bool alsoUnregister);
    // values[i] and differences[i] for attributes 1 to 32 (arrays of 33) if the piece were worn.
    void calEquipmentDifference(Equipment* equip, int* values, int* differences);
    int getEquipmentsScoreSum() const;
    void setBodySkins(const int* ids);
    const int* getBodySkins() const { return _body_skins; }

    int getLevel() const { return _level; }
    void setLevel(int level) { _level = level; }
    int getExp() const { return _exp; }
    void setExp(int exp) { _exp = exp; }
    int getAttack() const { return _attack; }
    void setAttack(int v) { _attack = v; }
    int getLuck() const { return _luck; }
    void setLuck(int v) { _luck = v; }
    int getExtraGold() const { return _extra_gold; }
    void setExtraGold(int v) { _extra_gold = v; }
    int getExtraExp() const { return _extra_exp; }
    void setExtraExp(int v) { _extra_exp = v; }
    int getExtraAttack() const { return _extra_attack; }
    void setExtraAttack(int v) { _extra_attack = v; }
    int getExtraCritical() const { return _extra_critical; }
    void setExtraCritical(int v) { _extra_critical = v; }
    int getExtraCriticalDamage() const { return _extra_critical_damage; }
    void setExtraCriticalDamage(int v) { _extra_critical_damage = v; }
    int getExtraDefense() const { return _extra_defense; }
    void setExtraDefense(int v) { _extra_defense = v; }
    int getExtraResist() const { return _extra_resist; }
    void setExtraResist(int v) { _extra_resist = v; }
    int getExtraHP() const { return _extra_hp; }
    void setExtraHP(int v) { _extra_hp = v; }
    int getExtraMP() const { return _extra_mp; }
    void setExtraMP(int v) { _extra_mp = v; }
    int getExtraDodge() const { return _extra_dodge; }
    void setExtraDodge(int v) { _extra_dodge = v; }

protected:
    static bool isValidSlot(int slot) { return slot >= 0 && slot < EQUIP_SLOT_COUNT; }
    Equipment*& slotOf(int page, int slot) { return _equipments[page * EQUIP_SLOT_COUNT + slot]; }
    // Equipment, then buffs.
    int finalValue(UnitAttrib attribute, int base);

    std::string _name;
    int _level = 1;
    int _exp = 0;
    int _attack = 0;
    int _luck = 0;
    int _extra_gold = 0;
    int _extra_exp = 0;
    int _extra_attack = 0;
    int _extra_critical = 0;
    int _extra_critical_damage = 0;
    int _extra_defense = 0;
    int _extra_resist = 0;
    int _extra_hp = 0;
    int _extra_mp = 0;
    int _extra_dodge = 0;
    int _cur_equip_page = 0;
    int _body_skins[HERO_BODY_SKINS] = { 0, 0, 0, 0, 0, 0, 0 };
    Equipment* _equipments[HERO_EQUIP_PAGES * EQUIP_SLOT_COUNT] = {};
};
