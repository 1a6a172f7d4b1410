// The hook interface through which skill effects, buffs, item buffs and equipment affixes react to
// combat and floor events. An effect never drives anything itself: the unit (or the player) that
// carries it raises each hook on every effect it carries, and the effect answers by changing the
// values it is handed or by asking the game controller to act. Effects are reference counted; the
// base keeps only the guard of its attribute answers, and every hook has a default so a subclass
// overrides only what it needs.
#pragma once

#include <string>

#include "engine/ref.h"
#include "src/model/world/GameDefine.h"

class Unit;
class MyPlayer;

class Effect : public engine::Ref
{
public:
    ~Effect() override;

    virtual void onArriveFloor(MyPlayer* player, unsigned floorTemplateID, int floor);
    // Joined by OR over the effects; true keeps the attack animation notice from being sent.
    virtual bool onAttackingEnemy(Unit* unit, Unit* enemy);
    virtual void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit);
    virtual void onDodgeEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit);
    virtual void onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int manaCost);
    // Joined by AND over the effects; false spends the bottle without recovery.
    virtual bool onUsingMedicine(Unit* unit, unsigned itemID);
    virtual void onEnterBattle(Unit* unit, Unit* enemy);
    virtual void onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result);
    virtual void beDamaging(Unit* unit, DamageInfo& hit, bool* protect);
    virtual void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage);
    virtual void onRecovered(Unit* unit, DamageMode mode, UnitAttrib attribute, int gained, int due);
    virtual void onKillEnemy(Unit* unit, Unit* victim, KillMode mode);
    // The calculation hooks get the hit twice: `snapshot` as it stood when the unit began raising
    // the hook (the same for every effect of that unit) and the live `hit`. Shares are read from the
    // snapshot and added to the live hit, so the bonuses of several effects add up.
    // The adjustment arrays have UNIT_ATTRIB_COUNT entries.
    virtual void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit);
    virtual void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit);
    virtual void beforeBeDamageCalculation(
        Unit* unit, Unit* attacker, int* ownAdjust, int* attackerAdjust, DamageInfo snapshot, DamageInfo* hit);
    virtual void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit);
    virtual void afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount);
    virtual void afterTrapDamageCalculation(Unit* unit, int base, int* damage);
    virtual void onTriggerEffect(Unit* unit, const std::string& key);

protected:
    Effect() = default;

    // Runs answer(), an attribute answer of this effect, unless that would nest too deep. An answer
    // that reads a final attribute of its holder makes the holder ask every effect again, this one
    // included: one nested ask runs as usual (it mostly names another attribute and answers at
    // once); a deeper one answers 0, so the answer above it sees the value without this effect.
    // The first refusal of each effect is logged with the id and attribute given.
    template <typename Answer> auto guardAttribAnswer(unsigned effectID, UnitAttrib attribute, Answer&& answer)
    {
        using Value = decltype(answer());
        if (!enterAttribAnswer(effectID, attribute))
            return Value();
        const Value value = answer();
        --_attrib_depth;
        return value;
    }

private:
    bool enterAttribAnswer(unsigned effectID, UnitAttrib attribute);

    unsigned char _attrib_depth = 0;
    bool _reentry_logged = false;
};
