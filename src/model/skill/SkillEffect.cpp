/*
 * Gives effects their neutral defaults, forwards events to callbacks, and runs the two timed
 * wrappers. A wrapper retains its unit on attach and starts a timer that moves only while update
 * is called. When the time or count is used up, the timer callback asks the unit to remove the
 * wrapper, and the resulting detach call cancels the timer and drops the unit. Early removal goes
 * through the same detach call, so cleanup belongs there and not in the callbacks.
 */
#include "src/model/skill/SkillEffect.h"

#include "mylib/common/mytimer.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/model/world/Unit.h"

SkillEffect::SkillEffect()
    : _index_key(newIncID())
{
}

SkillEffect::~SkillEffect() = default;

bool SkillEffect::isBuff()
{
    return false;
}

bool SkillEffect::isDebuff()
{
    return false;
}

bool SkillEffect::isControl()
{
    return false;
}

int SkillEffect::getAttribBenefit(Unit*, Unit*, UnitAttrib)
{
    return 0;
}

float SkillEffect::getAttribGain(Unit*, Unit*, UnitAttrib)
{
    return 0.0f;
}

int SkillEffect::askAttribBenefit(Unit* unit, Unit* enemy, UnitAttrib attribute)
{
    // The lambda calls the virtual getter, so subclasses override only getAttribBenefit and still
    // get the guard. Code that sums attributes has to come through here, since a direct call to
    // the getter bypasses it.
    return guardAttribAnswer(getBuffID(), attribute, [&] { return getAttribBenefit(unit, enemy, attribute); });
}

float SkillEffect::askAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute)
{
    return guardAttribAnswer(getBuffID(), attribute, [&] { return getAttribGain(unit, enemy, attribute); });
}

int SkillEffect::getSkillBenefit(Unit*, unsigned)
{
    return 0;
}

int SkillEffect::getActionRateBenefit(Unit*)
{
    return 0;
}

bool SkillEffect::onAttachingToUnit(Unit* unit)
{
    MYLIB_CHECK_RETURN(unit, false);
    // Id 0 marks an effect that replaces nothing, so any number of those can sit side by side.
    // With buffs of ids 7, 7 and 9 on the unit, attaching a new 7 removes both old ones and leaves
    // the 9.
    if (_buff_id != 0) {
        // A copy: removing changes the list being read.
        engine::RefVector<SkillEffect> buffs = unit->getSkillEffects();
        for (SkillEffect* other : buffs) {
            // Skipping this effect itself keeps a repeated attach from removing the very buff
            // being attached.
            if (other != this && other->getBuffID() == _buff_id)
                unit->removeSkillBuff(other);
        }
    }
    return true;
}

void SkillEffect::onAttachedToUnit(Unit*) { }

void SkillEffect::onDetachedFromUnit(Unit*) { }

void SkillEffect::onTriggered() { }

void SkillEffect::update(float) { }

void SkillEffect::onArriveTile(Unit*, const TileCoord&) { }

unsigned SkillEffect::getIndexKey() const
{
    return _index_key;
}

void SkillEffect::setIndexKey(unsigned key)
{
    _index_key = key;
}

unsigned SkillEffect::getBuffID() const
{
    return _buff_id;
}

void SkillEffect::setBuffID(unsigned buffID)
{
    _buff_id = buffID;
}

bool SkillEffect::getAttached() const
{
    return _attached;
}

void SkillEffect::setAttached(bool attached)
{
    _attached = attached;
}

// ---- SkillFreeEffect ------------------------------------------------------------------------------

SkillFreeEffect::SkillFreeEffect() = default;

SkillFreeEffect::~SkillFreeEffect() = default;

void SkillFreeEffect::onArriveFloor(MyPlayer*, unsigned, int)
{
    // Calling an empty std::function throws, so this and the other hooks test their callback
    // first.
    if (_floor_call)
        _floor_call();
}

void SkillFreeEffect::onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit)
{
    if (_hit_call)
        _hit_call(unit, target, damage, hit);
}

void SkillFreeEffect::beDamaging(Unit* unit, DamageInfo& hit, bool* protect)
{
    if (_be_damaging_call)
        _be_damaging_call(unit, hit, protect);
}

void SkillFreeEffect::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage)
{
    if (_be_damaged_call)
        _be_damaged_call(unit, attacker, hit, damage);
}

void SkillFreeEffect::beforeDamageCalculation(
    Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit)
{
    if (_before_damage_call)
        _before_damage_call(unit, target, ownAdjust, targetAdjust, snapshot, hit);
}

void SkillFreeEffect::afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit)
{
    if (_after_damage_call)
        _after_damage_call(unit, target, snapshot, hit);
}

void SkillFreeEffect::beforeBeDamageCalculation(
    Unit* unit, Unit* attacker, int* ownAdjust, int* attackerAdjust, DamageInfo snapshot, DamageInfo* hit)
{
    if (_before_be_damage_call)
        _before_be_damage_call(unit, attacker, ownAdjust, attackerAdjust, snapshot, hit);
}

void SkillFreeEffect::afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit)
{
    if (_after_be_damage_call)
        _after_be_damage_call(unit, attacker, snapshot, hit);
}

void SkillFreeEffect::afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount)
{
    if (_after_recover_call)
        _after_recover_call(unit, mode, attribute, base, amount);
}

bool SkillFreeEffect::onAttachingToUnit(Unit* unit)
{
    // Asked first: an effect the callback refuses must not take the place of the unit's buff.
    if (_attaching_call && !_attaching_call(unit))
        return false;
    return SkillEffect::onAttachingToUnit(unit);
}

void SkillFreeEffect::onAttachedToUnit(Unit* unit)
{
    if (_attached_call)
        _attached_call(unit);
}

void SkillFreeEffect::onDetachedFromUnit(Unit* unit)
{
    if (_detached_call)
        _detached_call(unit);
}

void SkillFreeEffect::onTriggered()
{
    if (_trigger_call)
        _trigger_call();
}

void SkillFreeEffect::update(float dt)
{
    if (_update_call)
        _update_call(dt);
}

void SkillFreeEffect::onArriveTile(Unit*, const TileCoord&)
{
    if (_tile_call)
        _tile_call();
}

// ---- SkillPeriodEffect ----------------------------------------------------------------------------

SkillPeriodEffect::SkillPeriodEffect(float period, int count, SkillEffect* subEffect)
    : _period(period)
    , _count(count)
{
    // _sub_effect is already null through its member initializer, so the setter has nothing old to
    // release. A virtual call in a constructor runs this class's version, not a subclass override.
    setSubEffect(subEffect);
}

SkillPeriodEffect::~SkillPeriodEffect()
{
    if (_timer) {
        // The timer's callback captures this wrapper, so it is cancelled before the reference
        // goes, in case the timer outlives the wrapper.
        _timer->cancel();
        _timer->release();
    }
    engine::safeRelease(_unit);
    engine::safeRelease(_sub_effect);
}

void SkillPeriodEffect::onEnterBattle(Unit*, Unit*) { }

void SkillPeriodEffect::onLeaveBattle(Unit*, Unit*, BattleResult) { }

void SkillPeriodEffect::setSubEffect(SkillEffect* subEffect)
{
    if (subEffect == _sub_effect)
        return;
    if (subEffect)
        subEffect->retain();
    engine::safeRelease(_sub_effect);
    _sub_effect = subEffect;
}

void SkillPeriodEffect::onAttachedToUnit(Unit* unit)
{
    // The new unit is retained before the old one is released, so attaching again to the same unit
    // can't drop its last reference in between.
    if (unit)
        unit->retain();
    engine::safeRelease(_unit);
    _unit = unit;
    if (!_timer)
        _timer = new MyTimer(true);
    _fired = 0;
    // With period 2 and count 3 the firings come at 2, 4 and 6 seconds, or at the first update and
    // then 2 and 4 seconds later when _immediately is set. Changes to period, count or
    // _immediately reach the timer only at the next attach, although fire reads _count afresh.
    _timer->initWithDelay(_immediately ? 0.0f : _period, _period, _count, [this] { fire(); });
}

void SkillPeriodEffect::fire()
{
    // The removal below may drop the last references on this wrapper and on the unit.
    retain();
    if (_sub_effect)
        _sub_effect->onTriggered();
    ++_fired;
    // With count 3 the third firing makes _fired 3 and removes the wrapper; count 0 never gets in
    // here. _unit is tested because the sub-effect just triggered may already have led to this
    // wrapper being detached.
    if (_count != 0 && _fired >= _count && _unit) {
        // The detach call made during removal releases _unit, so a local pointer with its own
        // reference keeps the unit valid until removeSkillBuff has returned.
        Unit* unit = _unit;
        unit->retain();
        unit->removeSkillBuff(this);
        unit->release();
    }
    release();
}

void SkillPeriodEffect::update(float dt)
{
    if (_timer)
        _timer->update(dt);
}

void SkillPeriodEffect::onDetachedFromUnit(Unit*)
{
    if (_timer)
        _timer->cancel();
    // safeRelease has to clear the pointer as well: fire tests _unit afterwards, and the
    // destructor releases it again.
    engine::safeRelease(_unit);
}

// ---- SkillShortEffect -----------------------------------------------------------------------------

SkillShortEffect::SkillShortEffect(float duration, SkillEffect* subEffect)
    : _duration(duration)
    , _sub_effect(subEffect)
{
    if (_sub_effect)
        _sub_effect->retain();
}

SkillShortEffect::~SkillShortEffect()
{
    if (_timer) {
        _timer->cancel();
        _timer->release();
    }
    engine::safeRelease(_unit);
    engine::safeRelease(_sub_effect);
}

bool SkillShortEffect::isBuff()
{
    return _sub_effect && _sub_effect->isBuff();
}

bool SkillShortEffect::isDebuff()
{
    return _sub_effect && _sub_effect->isDebuff();
}

bool SkillShortEffect::isControl()
{
    return _sub_effect && _sub_effect->isControl();
}

void SkillShortEffect::onAttachedToUnit(Unit* unit)
{
    if (unit)
        unit->retain();
    engine::safeRelease(_unit);
    _unit = unit;
    if (_unit && _sub_effect) {
        // The sub-effect becomes a skill buff of its own on the unit, so its own buff id decides
        // what it replaces. getAttached is read afterwards to learn whether the unit took it.
        _unit->addSkillBuff(_sub_effect, false);
        // A refused sub-effect is let go: the wrapper then sits out its time as no buff or debuff.
        if (!_sub_effect->getAttached())
            engine::safeRelease(_sub_effect);
    }
    if (!_timer)
        _timer = new MyTimer(true);
    // Each attach restarts the full duration: with 5 seconds, a wrapper attached again after 3
    // runs 5 more.
    _timer->initWithDelayOneShot(_duration, [this] {
        if (!_unit)
            return;
        // Removal may drop the unit's reference on this wrapper, and its detach call still works
        // on the members. Nothing after the final release touches them.
        retain();
        Unit* held = _unit;
        held->retain();
        held->removeSkillBuff(this);
        held->release();
        release();
    });
}

void SkillShortEffect::update(float dt)
{
    if (_timer)
        _timer->update(dt);
}

void SkillShortEffect::onDetachedFromUnit(Unit*)
{
    if (_timer)
        _timer->cancel();
    if (_sub_effect) {
        SkillEffect* sub = _sub_effect;
        // Cleared before the removal, so a nested call finds no sub-effect to remove a second
        // time. The local pointer still carries the wrapper's reference, which keeps the
        // sub-effect alive until removeSkillBuff returns.
        _sub_effect = nullptr;
        if (_unit)
            _unit->removeSkillBuff(sub);
        sub->release();
    }
    // Released last, because the unit is still needed above to take the sub-effect off.
    engine::safeRelease(_unit);
}
