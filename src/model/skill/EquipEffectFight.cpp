/*
 * Runs the equipment effects that act through a fight, from the entry hook to the leave hook. Some
 * members just attach skill effects on entry, while the timed ones start a single timer whose
 * callbacks change a counter, flag or value that later hooks and ticks read. Most callbacks
 * capture the member itself, so the timer must be gone before the member is, which the destructor
 * sees to. Units are carried into callbacks as index keys and looked up again on each tick.
 */
#include "src/model/skill/EquipEffectFight.h"

#include <cstdint>

#include "engine/seams.h"
#include "mylib/common/mytimer.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillEffectSub.h"

// ---- The timer of a member -----------------------------------------------------------------------

EquipEffectTimed::~EquipEffectTimed()
{
    stopTimer();
}

void EquipEffectTimed::onLeaveBattle(Unit*, Unit*, BattleResult)
{
    stopTimer();
}

void EquipEffectTimedFlag::onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result)
{
    // Cancelling the timer alone is not enough: 662 has no entry hook and relies on its timer to
    // clear the flag, so a flag left set here would block its shield in later fights.
    _flag = false;
    EquipEffectTimed::onLeaveBattle(unit, enemy, result);
}

MyTimer* EquipEffectTimed::startTimer()
{
    // Entering again without having left replaces the old timer, so two never tick for one member.
    stopTimer();
    _timer = new MyTimer(false);
    return _timer;
}

void EquipEffectTimed::stopTimer()
{
    if (!_timer)
        return;
    MyTimer* timer = _timer;
    // Cleared before the cancel and release, so a second call finds nothing and the reference is
    // dropped just once.
    _timer = nullptr;
    timer->cancel();
    timer->release();
}

void EquipEffectTimed::withUnit(unsigned ik, const std::function<void(Unit*)>& fn)
{
    if (Unit* unit = findSkillUnit(ik))
        fn(unit);
}

// ---- Built when a fight starts -------------------------------------------------------------------

void EquipEffect_615::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    const int amount = pct(_param1, unit->getFinAverageAttack());
    attachSkillEffect(enemy, newPeriodicEffect(1.0f, 0, newDamageTick(unit, enemy, DAMAGE_LIGHT, amount)));
    attachSkillEffect(enemy,
        newPeriodicEffect(1.0f, 0, new SkillSceneEffect("pe-9-6-1", "scene_unit", enemy->getIndexKey(), ""), true));
}

void EquipEffect_622::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    const int amount = pct(_param1, unit->getFinMaxMP());
    attachSkillEffect(
        unit, newPeriodicEffect(1.0f, 0, new SkillRecover(DamageMode::EFFECT, unit->getIndexKey(), 0, amount)));
    bodyNotice("pe-9-4-1", unit);
}

void EquipEffect_9044::onEnterBattle(Unit* unit, Unit* enemy)
{
    // Compared once, on entry: equal hit gives nothing, and later changes on either side neither
    // add nor remove the dodge.
    if (unit && enemy && unit->getFinHit() < enemy->getFinHit())
        attachSkillEffect(unit, new SkillAttribGain(ATTRIB_DODGE, 100.0f));
}

// ---- Members with a timer ------------------------------------------------------------------------

void EquipEffect_617::onEnterBattle(Unit*, Unit*)
{
    _counter = 0;
    // With _param1 at 5 the attack speed gain steps through 5, 10 and 15, as the getters read the
    // counter afresh at each call.
    startTimer()->initWithDelay(2.0f, 2.0f, 3, [this] { ++_counter; });
}

void EquipEffect_617::onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result)
{
    _counter = 0;
    EquipEffectTimed::onLeaveBattle(unit, enemy, result);
}

int EquipEffect_617::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute != ATTRIB_CRITICAL_DAMAGE)
        return 0;
    // Multiplied in 64 bits so that a large parameter is clamped instead of overflowing.
    return clampToInt(int64_t(_counter) * _param2);
}

float EquipEffect_617::getAttribGain(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute != ATTRIB_ATTACK_SPEED)
        return 0.0f;
    return float(_counter) * float(_param1);
}

void EquipEffect_629::onEnterBattle(Unit*, Unit*)
{
    _flag = false;
    stopTimer();
}

void EquipEffect_629::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    if (!unit || _flag)
        return;
    int threshold = _param1;
    Equipment* costume = costumeIn(unit, EquipType(3));
    if (costume && costume->getTemplateID() == 229032) {
        if (EquipEffect* special = costume->getSpecialWithIndex(0))
            threshold = special->getParam1();
    }
    // Strictly below: with a threshold of 50, a rate of 0.5 does nothing and 0.49 protects.
    if (!(unit->getHPRate() < float(threshold) / 100.0f))
        return;
    _flag = true;
    attachTimed(unit, 2.0f, new SkillProtect());
    bodyNotice("pe-9-3-2", unit);
}

void EquipEffect_630::onEnterBattle(Unit* unit, Unit*)
{
    // A set flag means here that the opening window is over, the reverse of 643, where it means
    // that the effect has begun.
    _flag = false;
    const float delay = wearsCostume(unit, EquipType(3), 229033) ? 7.0f : 5.0f;
    startTimer()->initWithDelayOneShot(delay, [this] { _flag = true; });
}

void EquipEffect_630::beforeDamageCalculation(Unit* unit, Unit*, int*, int*, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit && snapshot.mode == DamageMode::ATTACK && !_flag && hpRateAtLeast(unit, _param1))
        hit->hit = true;
}

void EquipEffect_640::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    const unsigned holderIK = unit->getIndexKey();
    startTimer()->initWithPeriodForever(1.0f, [this, holderIK] {
        withUnit(holderIK, [this](Unit* holder) { hurt(holder, share(_param2, holder->getFinMaxHP())); });
    });
}

void EquipEffect_640::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (unit && target && hit.mode == DamageMode::ATTACK && hit.hit)
        dealEffectDamage(unit, target, DAMAGE_PHYSICAL, share(_param1, unit->getFinMaxHP()));
}

void EquipEffect_643::onEnterBattle(Unit*, Unit*)
{
    _flag = false;
    startTimer()->initWithPeriodForever(5.0f, [this] {
        _flag = true;
        // Comes last because it releases the timer that holds this callback; nothing captured is
        // read afterwards.
        stopTimer();
    });
}

void EquipEffect_643::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo, DamageInfo* hit)
{
    if (unit && hit && _flag && roll(_param1))
        hit->hit = false;
}

void EquipEffect_644::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    _counter = 0;
    const unsigned holderIK = unit->getIndexKey();
    startTimer()->initWithPeriodForever(1.0f, [this, holderIK] { tick(holderIK); });
}

void EquipEffect_644::tick(unsigned holderIK)
{
    Unit* holder = findSkillUnit(holderIK);
    if (!holder)
        return;
    const int64_t limit = int64_t(_param2) + (wearsPiece(holder, EquipType(7), 313117) ? 4 : 0);
    if (_counter < limit) {
        // The division is done first and in whole numbers, so 350 counts as 3. With that and a
        // limit of 5, the ticks attach 0, 3, 6, 9 and 12, and the sixth takes the other branch.
        const float gain = float(int64_t(_counter) * (_param1 / 100));
        attachSkillEffect(holder, new SkillAttribGain(ATTRIB_ATTACK_SPEED, gain));
    } else {
        stopTimer();
        // Exceeds the maximum by 100, so the amount covers even a holder at full hit points.
        hurt(holder, clampToInt(int64_t(holder->getFinMaxHP()) + 100));
        bodyNotice("pe-3-4-2", holder);
    }
    _counter = clampToInt(int64_t(_counter) + 1);
}

void EquipEffect_646::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    _value = float(_param1);
    attachTimed(unit, 1.0f, new SkillAttribGain(ATTRIB_ATTACK, _value));
    const unsigned holderIK = unit->getIndexKey();
    startTimer()->initWithPeriodForever(1.0f, [this, holderIK] {
        _value -= 15.0f;
        // From 100 the ticks give 85, 70, 55 and 40; the next would be 25 and jumps to -30. Later
        // ticks fall to -45 and are put back to -30, so the loss stays level.
        if (_value < 30.0f)
            _value = -30.0f;
        withUnit(
            holderIK, [this](Unit* holder) { attachTimed(holder, 1.0f, new SkillAttribGain(ATTRIB_ATTACK, _value)); });
    });
}

void EquipEffect_661::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    _counter = 0;
    const unsigned enemyIK = enemy->getIndexKey();
    startTimer()->initWithPeriodForever(1.0f, [this, enemyIK] {
        // Lets the counter reach 3 and no further, which gives losses of 10, 20, 30 and then 30
        // again.
        if (_counter <= 2)
            ++_counter;
        withUnit(enemyIK, [this](Unit* target) {
            attachTimed(target, 1.0f, new SkillAttribGain(ATTRIB_ATTACK_SPEED, -10.0f * float(_counter)));
        });
    });
}

void EquipEffect_662::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    // Draws 0 to 49 pass. The flag is tested first, so no number is drawn during the pause.
    if (!unit || _flag || engine::arc4random() % 100 > 49)
        return;
    _flag = true;
    attachTimed(unit, 3.0f, new SkillShield(truncToInt(float(unit->getMaxHP()) * 0.1f)));
    bodyNotice("pe-9-3-3", unit);
    startTimer()->initWithPeriodForever(8.0f, [this] {
        _flag = false;
        stopTimer();
    });
}

void EquipEffect_665::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    const unsigned holderIK = unit->getIndexKey();
    const unsigned enemyIK = enemy->getIndexKey();
    startTimer()->initWithPeriodForever(1.0f, [holderIK, enemyIK] {
        Unit* holder = findSkillUnit(holderIK);
        Unit* target = findSkillUnit(enemyIK);
        if (!holder || !target)
            return;
        // Read on each tick, so the damage follows changes in the holder's attack during the
        // fight.
        const int amount = truncToInt(float(holder->getFinMaxAttack()) * 0.1f);
        dealEffectDamage(holder, target, DAMAGE_COLD, amount, true);
        sceneNotice("pe-9-2-1", "scene_unit", target, "dp-1");
    });
}
