// The effect that sits on a unit (buffs, debuffs, controls, passive skill effects), the effect built
// from callbacks, and the two wrappers that give any effect a lifetime: for a duration, or fired at
// a period. A unit holds a reference on each effect attached to it; an effect learns of that only
// through the attach and detach calls and never takes itself off a unit except through the unit's
// removeSkillBuff. A new effect with a buff id replaces the unit's skill buffs of that id.
#pragma once

#include <functional>

#include "src/model/skill/Effect.h"

struct TileCoord;
class MyTimer;

class SkillEffect : public Effect
{
public:
    SkillEffect();
    ~SkillEffect() override;

    virtual bool isBuff();
    virtual bool isDebuff();
    virtual bool isControl();
    // Flat amount added to an attribute; enemy is null outside a melee exchange.
    virtual int getAttribBenefit(Unit* unit, Unit* enemy, UnitAttrib attribute);
    // Percent by which an attribute is scaled.
    virtual float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute);
    // The two attribute answers as the sums of a unit ask them: guarded against an answer that
    // asks itself again through the unit's attributes.
    int askAttribBenefit(Unit* unit, Unit* enemy, UnitAttrib attribute);
    float askAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute);
    virtual int getSkillBenefit(Unit* unit, unsigned skillID);
    // Percentage points added to the unit's action rate.
    virtual int getActionRateBenefit(Unit* unit);
    // False refuses the attachment. The base first drops the unit's skill buffs of the same
    // non-zero buff id (the permanent list is left alone).
    virtual bool onAttachingToUnit(Unit* unit);
    virtual void onAttachedToUnit(Unit* unit);
    virtual void onDetachedFromUnit(Unit* unit);
    virtual void onTriggered();
    virtual void update(float dt);
    virtual void onArriveTile(Unit* unit, const TileCoord& tile);

    virtual unsigned getIndexKey() const;
    virtual void setIndexKey(unsigned key);
    virtual unsigned getBuffID() const;
    virtual void setBuffID(unsigned buffID);
    virtual bool getAttached() const;
    virtual void setAttached(bool attached);

private:
    unsigned _index_key;
    unsigned _buff_id = 0;
    bool _attached = false;
};

// Every hook calls its callback when one is set and does nothing otherwise (the attaching hook
// then answers true). The attaching callback is asked before the buff-id replacement, so a refused
// effect replaces nothing. The floor and tile hooks do not pass their arguments on.
class SkillFreeEffect : public SkillEffect
{
public:
    using AttachingCall = std::function<bool(Unit*)>;
    using UnitCall = std::function<void(Unit*)>;
    using TriggerCall = std::function<void()>;
    using UpdateCall = std::function<void(float)>;
    using PlainCall = std::function<void()>;
    using BeforeDamageCall = std::function<void(Unit*, Unit*, int*, int*, DamageInfo, DamageInfo*)>;
    using AfterDamageCall = std::function<void(Unit*, Unit*, DamageInfo, DamageInfo*)>;
    using BeDamagingCall = std::function<void(Unit*, DamageInfo&, bool*)>;
    using BeDamagedCall = std::function<void(Unit*, Unit*, const DamageInfo&, int)>;
    using HitCall = std::function<void(Unit*, Unit*, int, const DamageInfo&)>;
    using AfterRecoverCall = std::function<void(Unit*, DamageMode, UnitAttrib, int, int*)>;

    SkillFreeEffect();
    ~SkillFreeEffect() override;

    void onArriveFloor(MyPlayer* player, unsigned floorTemplateID, int floor) override;
    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;
    void beDamaging(Unit* unit, DamageInfo& hit, bool* protect) override;
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
    void beforeBeDamageCalculation(
        Unit* unit, Unit* attacker, int* ownAdjust, int* attackerAdjust, DamageInfo snapshot, DamageInfo* hit) override;
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;
    void afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount) override;

    bool onAttachingToUnit(Unit* unit) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
    void onTriggered() override;
    void update(float dt) override;
    void onArriveTile(Unit* unit, const TileCoord& tile) override;

    virtual const AttachingCall& getAttachingCall() const { return _attaching_call; }
    virtual void setAttachingCall(const AttachingCall& call) { _attaching_call = call; }
    virtual const UnitCall& getAttachedCall() const { return _attached_call; }
    virtual void setAttachedCall(const UnitCall& call) { _attached_call = call; }
    virtual const UnitCall& getDetachedCall() const { return _detached_call; }
    virtual void setDetachedCall(const UnitCall& call) { _detached_call = call; }
    virtual const TriggerCall& getTriggerCall() const { return _trigger_call; }
    virtual void setTriggerCall(const TriggerCall& call) { _trigger_call = call; }
    virtual const UpdateCall& getUpdateCall() const { return _update_call; }
    virtual void setUpdateCall(const UpdateCall& call) { _update_call = call; }
    virtual const PlainCall& getFloorCall() const { return _floor_call; }
    virtual void setFloorCall(const PlainCall& call) { _floor_call = call; }
    virtual const PlainCall& getTileCall() const { return _tile_call; }
    virtual void setTileCall(const PlainCall& call) { _tile_call = call; }
    virtual const BeforeDamageCall& getBeforeDamageCall() const { return _before_damage_call; }
    virtual void setBeforeDamageCall(const BeforeDamageCall& call) { _before_damage_call = call; }
    virtual const BeforeDamageCall& getBeforeBeDamageCall() const { return _before_be_damage_call; }
    virtual void setBeforeBeDamageCall(const BeforeDamageCall& call) { _before_be_damage_call = call; }
    virtual const AfterDamageCall& getAfterDamageCall() const { return _after_damage_call; }
    virtual void setAfterDamageCall(const AfterDamageCall& call) { _after_damage_call = call; }
    virtual const AfterDamageCall& getAfterBeDamageCall() const { return _after_be_damage_call; }
    virtual void setAfterBeDamageCall(const AfterDamageCall& call) { _after_be_damage_call = call; }
    virtual const BeDamagingCall& getBeDamagingCall() const { return _be_damaging_call; }
    virtual void setBeDamagingCall(const BeDamagingCall& call) { _be_damaging_call = call; }
    virtual const BeDamagedCall& getBeDamagedCall() const { return _be_damaged_call; }
    virtual void setBeDamagedCall(const BeDamagedCall& call) { _be_damaged_call = call; }
    virtual const HitCall& getHitCall() const { return _hit_call; }
    virtual void setHitCall(const HitCall& call) { _hit_call = call; }
    virtual const AfterRecoverCall& getAfterRecoverCall() const { return _after_recover_call; }
    virtual void setAfterRecoverCall(const AfterRecoverCall& call) { _after_recover_call = call; }

private:
    AttachingCall _attaching_call;
    UnitCall _attached_call;
    UnitCall _detached_call;
    TriggerCall _trigger_call;
    UpdateCall _update_call;
    PlainCall _floor_call;
    PlainCall _tile_call;
    BeforeDamageCall _before_damage_call;
    BeforeDamageCall _before_be_damage_call;
    AfterDamageCall _after_damage_call;
    AfterDamageCall _after_be_damage_call;
    BeDamagingCall _be_damaging_call;
    BeDamagedCall _be_damaged_call;
    HitCall _hit_call;
    AfterRecoverCall _after_recover_call;
};

// Fires its sub-effect (onTriggered only: the sub-effect is never attached) every period, count
// times (0: until removed), then takes itself off the unit. The timer is stepped by update with the
// plain frame time and made at the first attach; each attach starts a new series.
class SkillPeriodEffect : public SkillEffect
{
public:
    SkillPeriodEffect(float period, int count, SkillEffect* subEffect);
    ~SkillPeriodEffect() override;

    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
    void update(float dt) override;

    virtual SkillEffect* getSubEffect() const { return _sub_effect; }
    virtual void setSubEffect(SkillEffect* subEffect);
    virtual float getPeriod() const { return _period; }
    virtual void setPeriod(float period) { _period = period; }
    virtual int getCount() const { return _count; }
    virtual void setCount(int count) { _count = count; }
    // True: the first firing comes at the first update instead of after one period.
    virtual bool getImmediately() const { return _immediately; }
    virtual void setImmediately(bool immediately) { _immediately = immediately; }

private:
    void fire();

    SkillEffect* _sub_effect = nullptr;
    float _period;
    int _count;
    bool _immediately = false;
    Unit* _unit = nullptr;
    MyTimer* _timer = nullptr;
    int _fired = 0;
};

// Attaches its sub-effect to the unit for a duration and takes itself off at the end; removing it
// early detaches the sub-effect at once. The sub-effect is let go at the first detach, or at once
// when the unit refuses it, so a spent wrapper only runs its timer. Buff, debuff and control answers
// are the sub-effect's while the wrapper still has it.
class SkillShortEffect : public SkillEffect
{
public:
    SkillShortEffect(float duration, SkillEffect* subEffect);
    ~SkillShortEffect() override;

    bool isBuff() override;
    bool isDebuff() override;
    bool isControl() override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
    void update(float dt) override;

    virtual float getDuration() const { return _duration; }
    virtual void setDuration(float duration) { _duration = duration; }

private:
    float _duration;
    Unit* _unit = nullptr;
    MyTimer* _timer = nullptr;
    SkillEffect* _sub_effect = nullptr;
};
