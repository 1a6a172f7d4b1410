/*
 * Answers a dodge, a wound or the start of a battle with the effects of the holder's equipment. A
 * hook checks its units, rolls its chance if it has one, turns its parameters into amounts, and
 * then either attaches skill effects to one of the two sides or acts at once through
 * GameController. Callbacks that run later capture index keys and plain numbers instead of unit
 * pointers, since a unit may be gone by then. The members with state of their own keep a stack
 * count, cleared on leaving a battle, or a used flag, cleared on entering one.
 */
#include "src/model/skill/EquipEffectOnGuard.h"

#include <algorithm>
#include <cstdint>

#include "engine/seams.h"
#include "src/control/GameController.h"
#include "src/model/skill/EquipEffectCombat.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Unit.h"

namespace
{

bool roll(int percent)
{
    // The draw is 0 to 99, so 30 passes for 0 to 29, zero or less never passes and 100 or more
    // always does. Comparing as signed 64-bit values keeps a negative percent from turning into a
    // huge unsigned one.
    return int64_t(engine::arc4random() % 100) < int64_t(percent);
}

// The parameter as a loss: the lowest parameter becomes the largest loss instead of overflowing.
int negated(int value)
{
    return clampToInt(-int64_t(value));
}

int pct(int percent, int value)
{
    // Multiplying as float avoids integer overflow for large values; 15 percent of 250 reaches
    // truncToInt as about 37.5.
    return truncToInt(float(percent) / 100.0f * float(value));
}

// An attacker that hits back at the holder: damage over time, which the ticks and marks of the
// affixes carry, never sets off another reprisal.
bool isRetaliation(Unit* attacker, const DamageInfo& hit)
{
    // Also refuses a null attacker, so hooks that pass this test may use the pointer without
    // checking it again.
    return attacker && !hit.overTime;
}

Unit* findUnit(unsigned ik)
{
    // Key 0 means no unit and skips the lookup. The result can be null, so callers have to test
    // it.
    return ik ? EntityMgr::singleton()->getEntity<Unit>(ik) : nullptr;
}

SkillEffect* withBuffID(SkillEffect* effect, unsigned buffID)
{
    // Hands back the same effect, so that it can be wrapped around a new one inside a single
    // expression.
    effect->setBuffID(buffID);
    return effect;
}

SkillEffect* recovery(Unit* unit, int hitPoints, int mana)
{
    return new SkillRecover(DamageMode::EFFECT, unit->getIndexKey(), hitPoints, mana);
}

void recoverNow(Unit* unit, int hitPoints, int mana)
{
    // This effect is never attached to a unit, so it is triggered by hand and the reference from
    // its creation is released here.
    SkillEffect* effect = recovery(unit, hitPoints, mana);
    effect->onTriggered();
    effect->release();
}

// Only builds the effect: the caller must either attach it or, as 420 does, trigger and release
// it.
SkillEffect* damageTick(Unit* source, Unit* victim, DamageType type, int amount, bool overTime)
{
    auto* tick = new SkillDamage(
        0, source->getIndexKey(), victim->getIndexKey(), DamageMode::EFFECT, type, amount, false, overTime);
    tick->setPassOn(false);
    return tick;
}

void dealDamage(Unit* source, Unit* victim, DamageType type, int amount)
{
    GameController::singleton()->dealDamageUnit(
        0, source->getIndexKey(), victim->getIndexKey(), DamageMode::EFFECT, type, amount, false, false, false);
}

void hurt(Unit* victim, DamageType type, int amount)
{
    // Names the victim alone, unlike dealDamage, which also passes the key of a source.
    GameController::singleton()->dealHurtUnit(DamageMode::EFFECT, type, victim, amount, false);
}

void bodyNotice(const char* effect, Unit* unit, const char* slot = "", const char* key = "")
{
    GameController::singleton()->notifyBodyEffect(effect, unit->getIndexKey(), slot, key);
}

void sceneNotice(const char* effect, const char* root, Unit* unit, const char* slot)
{
    GameController::singleton()->notifySceneEffect(effect, root, unit->getIndexKey(), slot);
}

SkillEffect* gain(UnitAttrib attribute, float percent)
{
    return new SkillAttribGain(attribute, percent);
}

SkillEffect* benefit(UnitAttrib attribute, int amount)
{
    // Takes a flat amount, where gain takes a percentage; the hooks below choose between the two
    // attribute by attribute.
    return new SkillAttribBenefit(attribute, amount);
}

const UnitAttrib RESISTANCES[] = { ATTRIB_FIRE_RESIST, ATTRIB_COLD_RESIST, ATTRIB_LIGHT_RESIST, ATTRIB_POISON_RESIST };

void attachResistances(Unit* unit, int amount)
{
    // No duration is set, so a caller that wants the change to end by time must wrap each benefit
    // itself, as 405 does.
    for (UnitAttrib attribute : RESISTANCES)
        attachSkillEffect(unit, benefit(attribute, amount));
}

SkillEffect* elementChange(DamageType type, int percent)
{
    float rates[DAMAGE_TYPE_COUNT] = {};
    // The other elements stay at zero, so just one is changed. The type is used as an index
    // unchecked and must be below DAMAGE_TYPE_COUNT.
    rates[type] = float(percent);
    return new SkillDamageChange(nullptr, rates);
}

// A retaliation tick of one element on the attacker, followed by its flying visual.
void burstWithFlight(Unit* holder, Unit* attacker, DamageType type, int amount, const char* flight)
{
    // Carried by the attacker, while the holder is still named as the source of the damage.
    attachSkillEffect(attacker, newPeriodicEffect(1.0f, 1, damageTick(holder, attacker, type, amount, false)));
    auto* fly = new SkillFlyEffect(FlyMode(1), FlyTrack(0), FlyDirection(0), flight, holder->getIndexKey(), "fx-3",
        attacker->getIndexKey(), "dp-1", 1.0f);
    attachSkillEffect(attacker, newPeriodicEffect(1.0f, 1, fly, true));
}

// A tick on the enemy for the whole battle and a raised share of the same element.
void battleTick(Unit* holder, Unit* enemy, DamageType type, int tickPercent, int ratePercent)
{
    // Worked out once, before the first tick, so later changes in the holder's attack do not alter
    // the damage.
    int amount = pct(tickPercent, holder->getFinAverageAttack());
    // The holder carries the tick although the enemy suffers it.
    attachSkillEffect(holder, newPeriodicEffect(1.0f, 0, damageTick(holder, enemy, type, amount, false)));
    attachSkillEffect(holder, elementChange(type, ratePercent));
}

// Every two seconds of the battle the holder heals by a share of a value fixed now, more the
// lower its hit points stand; as mana, the same share of its hit-point loss decides.
void battleRegeneration(Unit* holder, int percent, int value, bool asMana)
{
    const float rate = float(percent) / 100.0f;
    const float fixed = float(value);
    const unsigned holderIK = holder->getIndexKey();
    auto* regen = new SkillFreeEffect();
    // The rate and the base value are captured as numbers, while the hit points are read anew at
    // each trigger, so only the bonus for being hurt varies during the battle.
    regen->setTriggerCall([rate, fixed, holderIK, asMana] {
        Unit* unit = findUnit(holderIK);
        if (!unit)
            return;
        const int maxHP = unit->getFinMaxHP();
        // A unit without a maximum counts as unhurt rather than dividing by zero.
        const float left = maxHP >= 1 ? float(unit->getCurHP()) / float(maxHP) : 1.0f;
        // The factor runs from 1 at full hit points towards 2 near zero. With 5 percent of 1000
        // and 40 percent of the hit points left, the amount is 50 times 1.6, which is 80.
        const int amount = truncToInt(rate * fixed * ((1.0f - left) + 1.0f));
        recoverNow(unit, asMana ? 0 : amount, asMana ? amount : 0);
    });
    attachSkillEffect(holder, newPeriodicEffect(2.0f, 0, regen));
}

} // namespace

// ---- On a dodge ----------------------------------------------------------------------------------

void EquipEffect_390::onDodgeEnemy(Unit* unit, Unit* attacker, const DamageInfo&)
{
    if (!unit || !attacker)
        return;
    // There is no roll here: each dodge of a known attacker strikes back.
    dealDamage(unit, attacker, DAMAGE_PHYSICAL, pct(_param1, unit->getFinAverageAttack()));
    bodyNotice("pe-3-4-2", attacker);
}

void EquipEffect_391::onDodgeEnemy(Unit* unit, Unit* attacker, const DamageInfo&)
{
    if (!unit || !attacker || !roll(_param1))
        return;
    // Units that are not monsters are left alone, even when the roll has succeeded.
    auto* monster = dynamic_cast<Monster*>(attacker);
    if (!monster)
        return;
    // Ranks other than 2, 3 and 4 keep the full share, which equals the monster's whole maximum. A
    // rank 3 monster with a maximum of 8000 takes 2000.
    float share = 100.0f;
    switch (monster->getRank()) {
    case 2:
        share = 50.0f;
        break;
    case 3:
        share = 25.0f;
        break;
    case 4:
        share = 10.0f;
        break;
    default:
        break;
    }
    hurt(monster, DAMAGE_PHYSICAL, truncToInt(share / 100.0f * float(monster->getFinMaxHP())));
    bodyNotice("pe-3-4-2", monster);
}

void EquipEffect_392::onDodgeEnemy(Unit* unit, Unit*, const DamageInfo&)
{
    if (!unit)
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, gain(ATTRIB_CRITICAL, float(_param1))));
    bodyNotice("pe-9-6-1", unit, "ap-4");
}

void EquipEffect_393::onDodgeEnemy(Unit* unit, Unit*, const DamageInfo&)
{
    if (!unit)
        return;
    // Each of the three ticks heals the full percentage, fixed at the moment of the dodge: 5
    // percent of 2000 gives 100 a second and 300 altogether. Compare 431, which splits its
    // percentage over the ticks.
    attachSkillEffect(unit, newPeriodicEffect(1.0f, 3, recovery(unit, pct(_param1, unit->getFinMaxHP()), 0)));
    bodyNotice("pe-9-4-1", unit);
}

// ---- On damage taken -----------------------------------------------------------------------------

void EquipEffect_400::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    // The attacker is not looked at: this only helps the holder, so damage over time and wounds
    // without an attacker count too. The same goes for 404, 405 and 406.
    if (!unit || !roll(_param1))
        return;
    recoverNow(unit, pct(_param2, unit->getFinMaxHP()), 0);
    bodyNotice("pe-9-4-1", unit);
}

void EquipEffect_401::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    // The roll stands last, so no random number is drawn for a wound that cannot be answered.
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    attachSkillEffect(attacker, newTimedEffect(2.0f, new SkillFroze(false)));
}

void EquipEffect_402::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    attachSkillEffect(attacker, newTimedEffect(2.0f, new SkillFaint()));
}

void EquipEffect_403::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    // Fixed when the wound lands; the four ticks repeat this amount whatever happens to the
    // holder's attack meanwhile.
    const int amount = pct(_param2, unit->getFinAverageAttack());
    const unsigned holderIK = unit->getIndexKey();
    const unsigned attackerIK = attacker->getIndexKey();
    auto* storm = new SkillFreeEffect();
    storm->setTriggerCall([amount, holderIK, attackerIK] {
        // The holder gets this mana on each tick, up to 200 over the four, without any test of
        // whether the attacker still exists.
        auto* mana = new SkillRecover(DamageMode::EFFECT, holderIK, 0, 50);
        mana->onTriggered();
        mana->release();
        GameController::singleton()->dealDamageUnit(
            0, holderIK, attackerIK, DamageMode::EFFECT, DAMAGE_LIGHT, amount, false, true, false);
    });
    // Sits on the attacker, although the mana part works for the holder.
    attachSkillEffect(attacker, newPeriodicEffect(1.0f, 4, storm));
    bodyNotice("pe-9-16-1", unit, "ap-4");
}

void EquipEffect_404::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    if (!unit || !roll(_param1))
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, benefit(ATTRIB_CRITICAL, 10)));
    attachSkillEffect(unit, newTimedEffect(4.0f, gain(ATTRIB_ATTACK, float(_param2))));
    bodyNotice("pe-9-6-1", unit, "ap-4");
}

void EquipEffect_405::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    if (!unit || !roll(_param1))
        return;
    // The buff IDs are the same at each trigger. Adding the attribute number gives each resistance
    // an ID of its own instead of one shared by the four.
    attachSkillEffect(unit, newTimedEffect(4.0f, withBuffID(gain(ATTRIB_ATTACK_SPEED, 15.0f), 40500)));
    for (UnitAttrib attribute : RESISTANCES)
        attachSkillEffect(
            unit, newTimedEffect(4.0f, withBuffID(benefit(attribute, _param2), 40500u + unsigned(attribute))));
    bodyNotice("pe-9-12-1", unit, "ap-4");
}

void EquipEffect_406::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    if (!unit || !roll(_param1))
        return;
    attachSkillEffect(unit, newTimedEffect(2.0f, new SkillProtect()));
    bodyNotice("pe-9-3-2", unit);
}

void EquipEffect_407::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    burstWithFlight(unit, attacker, DAMAGE_FIRE, pct(_param2, unit->getFinAverageAttack()), "pe-9-1-2");
}

void EquipEffect_408::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    burstWithFlight(unit, attacker, DAMAGE_COLD, pct(_param2, unit->getFinAverageAttack()), "pe-9-2-2");
}

void EquipEffect_409::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    const int amount = pct(_param2, unit->getFinAverageAttack());
    attachSkillEffect(attacker, newPeriodicEffect(1.0f, 1, damageTick(unit, attacker, DAMAGE_LIGHT, amount, false)));
    // The visual appears at the attacker itself; unlike 407 and 408, nothing flies over from the
    // holder.
    auto* scene = new SkillSceneEffect("pe-9-6-1", "scene_unit", attacker->getIndexKey(), "");
    attachSkillEffect(attacker, newPeriodicEffect(1.0f, 1, scene, true));
}

void EquipEffect_410::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    attachSkillEffect(attacker, newTimedEffect(4.0f, gain(ATTRIB_DEFENSE, -15.0f)));
    const int amount = pct(_param2, unit->getFinAverageAttack());
    // Four ticks a second apart match the 4 s of lowered defense. They are marked as damage over
    // time, the kind that isRetaliation turns away, so two units with such effects do not answer
    // each other's ticks.
    attachSkillEffect(attacker, newPeriodicEffect(1.0f, 4, damageTick(unit, attacker, DAMAGE_POISON, amount, true)));
    sceneNotice("pe-9-7-1", "scene_unit", attacker, "dp-1");
}

void EquipEffect_411::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    attachSkillEffect(attacker, newTimedEffect(4.0f, gain(ATTRIB_ATTACK, -float(_param2))));
    bodyNotice("pe-9-9-1", attacker, "dp-1");
}

void EquipEffect_412::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    // A flat loss of hit, whereas 411 lowers attack by a percentage.
    attachSkillEffect(attacker, newTimedEffect(4.0f, benefit(ATTRIB_HIT, negated(_param2))));
    bodyNotice("pe-9-9-1", attacker, "dp-1");
}

void EquipEffect_413::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit) || !roll(_param1))
        return;
    attachSkillEffect(attacker, newTimedEffect(4.0f, EquipEffectCombat::newStatusMark(AbnormalStatus::LOWER_ATTACK)));
    bodyNotice("pe-9-9-1", attacker, "dp-1");
}

void EquipEffect_420::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !isRetaliation(attacker, hit))
        return;
    // Each blow that passes isRetaliation is answered, without a roll. The tick is triggered on
    // the spot and then released, because no unit takes it over.
    SkillEffect* tick = damageTick(unit, attacker, DAMAGE_LIGHT, pct(_param1, unit->getFinAverageAttack()), false);
    tick->onTriggered();
    tick->release();
    sceneNotice("pe-3-1-1", "scene_orna", attacker, "");
}

void EquipEffect_425::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo& hit, int)
{
    // Physical damage and any type outside the four elements raise no resistance.
    if (!unit || hit.type < DAMAGE_FIRE || hit.type > DAMAGE_POISON)
        return;
    // The resistance is found by adding 6 to the damage type, which relies on both enums listing
    // the elements in the same order at that distance. Changing either enum breaks the match.
    attachSkillEffect(unit, newTimedEffect(3.0f, benefit(UnitAttrib(int(hit.type) + 6), _param1)));
}

void EquipEffect_430::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !hit.critical)
        return;
    auto* guard = new SkillFreeEffect();
    // The critical blow that sets this off has already been taken; the guard acts on those of the
    // following 5 s. Other blows pass through unchanged.
    guard->setBeDamagingCall([](Unit*, DamageInfo& taken, bool* protect) {
        if (!taken.critical)
            return;
        // Damage is kept per type, so each entry has to be cleared for the blow to do nothing.
        for (int& amount : taken.damage)
            amount = 0;
        if (protect)
            *protect = true;
    });
    attachSkillEffect(unit, newTimedEffect(5.0f, guard));
    // Only the notice needs the attacker, so the guard is raised even when there is none.
    if (attacker)
        bodyNotice("pe-9-3-3", attacker);
}

void EquipEffect_431::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !hit.critical)
        return;
    // Dividing by 300 instead of 100 spreads the percentage over the three ticks: 30 with a
    // maximum of 3000 gives 300 a tick and 900 in total.
    const int amount = truncToInt(float(_param1) / 300.0f * float(unit->getFinMaxHP()));
    attachSkillEffect(unit, newPeriodicEffect(1.0f, 3, recovery(unit, amount, 0)));
    if (attacker)
        bodyNotice("pe-9-4-1", attacker);
}

void EquipEffect_432::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo& hit, int)
{
    if (!unit || !hit.critical || !roll(_param1))
        return;
    attachSkillEffect(unit, newTimedEffect(2.0f, new SkillProtect()));
    bodyNotice("pe-9-3-2", unit);
}

// ---- Blows counted over a battle -----------------------------------------------------------------

void EquipEffectGuardStacks::addStack()
{
    // Further blows at the cap change nothing, which bounds the bonuses computed from the count.
    _stacks = std::min(_stacks + 1, kMaxStacks);
}

void EquipEffectGuardStacks::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    // Any wound counts, including damage over time and wounds without an attacker.
    if (unit)
        addStack();
}

void EquipEffectGuardStacks::onLeaveBattle(Unit*, Unit*, BattleResult)
{
    // The getters below multiply by this count, so clearing it ends their bonuses together with
    // the battle.
    _stacks = 0;
}

void EquipEffect_421::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo&, int)
{
    if (!unit || !attacker)
        return;
    // Must be tested before addStack: the count is zero only at the first counted blow, so the
    // attacker is slowed once per battle and not at each wound. Unlike the base hook, a wound
    // without an attacker adds no stack here.
    if (_stacks == 0)
        attachSkillEffect(attacker, gain(ATTRIB_ATTACK_SPEED, -float(_param2)));
    addStack();
}

float EquipEffect_421::getAttribGain(Unit* unit, UnitAttrib attribute)
{
    return unit && attribute == ATTRIB_DEFENSE ? float(_param1 * _stacks) : 0.0f;
}

int EquipEffect_422::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    return unit && attribute == ATTRIB_DODGE ? _param1 * _stacks : 0;
}

void EquipEffect_422::afterRecoverCalculation(Unit* unit, DamageMode, UnitAttrib, int base, int* amount)
{
    // The bonus is a share of the base and not of the running amount, so it does not compound with
    // changes made earlier. With _param2 at 20 and a base of 500, one stack adds 100. The product
    // is 64-bit and divided last, so small percentages are not rounded away early.
    if (!unit || !amount)
        return;
    *amount = clampToInt(int64_t(*amount) + int64_t(_param2) * base * _stacks / 100);
}

float EquipEffect_423::getAttribGain(Unit* unit, UnitAttrib attribute)
{
    return unit && attribute == ATTRIB_ATTACK_SPEED ? float(_param1 * _stacks) : 0.0f;
}

float EquipEffect_424::getAttribGain(Unit* unit, UnitAttrib attribute)
{
    return unit && attribute == ATTRIB_ATTACK ? float(_param1 * _stacks) : 0.0f;
}

// ---- On entering battle --------------------------------------------------------------------------

void EquipEffect_440::onEnterBattle(Unit*, Unit*)
{
    // Makes the single forced miss available again for the new battle.
    _used = false;
}

void EquipEffect_440::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo, DamageInfo* hit)
{
    if (!unit || !hit || _used)
        return;
    // The earlier result is not consulted, so the charge is spent on the first calculation even if
    // that blow was going to miss anyway.
    hit->hit = false;
    _used = true;
}

void EquipEffect_441::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit)
        return;
    attachSkillEffect(unit, newTimedEffect(3.0f, gain(ATTRIB_ATTACK_SPEED, float(_param1))));
    if (enemy)
        bodyNotice("pe-9-12-2", enemy, "ap-4");
}

void EquipEffect_442::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    // Sized by the holder's maximum mana, not by its hit points, and given no duration. The id
    // 9013 inherits this hook, so a change here alters both.
    attachSkillEffect(unit, new SkillShield(pct(_param1, unit->getFinMaxMP())));
    bodyNotice("pe-9-3-1", unit);
}

void EquipEffect_443::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, EquipEffectCombat::newStatusMark(AbnormalStatus::UPPER_ATTACK)));
    bodyNotice("pe-9-6-1", unit, "ap-4");
}

void EquipEffect_444::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    attachSkillEffect(unit, gain(ATTRIB_ATTACK, float(_param1)));
    attachSkillEffect(unit, gain(ATTRIB_ATTACK_SPEED, float(_param2)));
}

void EquipEffect_445::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    attachSkillEffect(unit, gain(ATTRIB_DEFENSE, float(_param1)));
    attachResistances(unit, _param2);
}

void EquipEffect_446::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    attachSkillEffect(enemy, gain(ATTRIB_MAX_HP, -float(_param1)));
    enemy->adjustAttrib();
    const float share = float(_param2) / 100.0f;
    auto* curse = new SkillFreeEffect();
    // The cut is taken from the base recovery: with a share of 0.3, a base of 1000 and a running
    // amount of 1200, 900 remains. The share is captured by value because the callback outlives
    // this hook.
    curse->setAfterRecoverCall([share](Unit*, DamageMode, UnitAttrib, int base, int* amount) {
        if (amount)
            *amount = truncToInt(float(*amount) - share * float(base));
    });
    attachSkillEffect(enemy, curse);
}

void EquipEffect_447::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    attachSkillEffect(enemy, gain(ATTRIB_DEFENSE, -float(_param1)));
    // Negated as an integer because the resistances take flat amounts, while the defense loss
    // above is a percentage. The id 9041 inherits this hook.
    attachResistances(enemy, negated(_param2));
}

void EquipEffect_448::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    // Lowers hit by a percentage, where 412 takes off a flat amount.
    attachSkillEffect(enemy, gain(ATTRIB_HIT, -float(_param1)));
    attachSkillEffect(enemy, gain(ATTRIB_ATTACK_SPEED, -float(_param2)));
}

void EquipEffect_449::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    attachSkillEffect(enemy, gain(ATTRIB_ATTACK, -float(_param1)));
    // Critical falls by a flat amount, attack by a percentage.
    attachSkillEffect(enemy, benefit(ATTRIB_CRITICAL, negated(_param2)));
}

void EquipEffect_450::onEnterBattle(Unit*, Unit*)
{
    _used = false;
}

void EquipEffect_450::onUsedSkill(Unit* unit, Unit*, unsigned, int manaCost)
{
    if (!unit || _used)
        return;
    // Only the first skill of a battle is paid back, in full; a skill that costs nothing uses up
    // the refund as well.
    _used = true;
    recoverNow(unit, 0, manaCost);
    bodyNotice("pe-9-10-1", unit, "ap-1");
}

void EquipEffect_451::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    attachSkillEffect(unit, newTimedEffect(2.0f, new SkillProtect()));
    bodyNotice("pe-9-3-2", unit);
}

void EquipEffect_460::onEnterBattle(Unit* unit, Unit* enemy)
{
    // The first parameter sets the damage of each tick as a percentage of average attack, the
    // second the raise of the holder's damage of that element. The next three hooks differ only in
    // the element.
    if (unit && enemy)
        battleTick(unit, enemy, DAMAGE_FIRE, _param1, _param2);
}

void EquipEffect_461::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (unit && enemy)
        battleTick(unit, enemy, DAMAGE_COLD, _param1, _param2);
}

void EquipEffect_462::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (unit && enemy)
        battleTick(unit, enemy, DAMAGE_LIGHT, _param1, _param2);
}

void EquipEffect_463::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (unit && enemy)
        battleTick(unit, enemy, DAMAGE_POISON, _param1, _param2);
}

void EquipEffect_464::onEnterBattle(Unit* unit, Unit*)
{
    // The defense is read now and serves as the base for the whole battle; 465 does the same with
    // average attack and gives mana instead.
    if (unit)
        battleRegeneration(unit, _param1, unit->getFinDefense(), false);
}

void EquipEffect_465::onEnterBattle(Unit* unit, Unit*)
{
    if (unit)
        battleRegeneration(unit, _param1, unit->getFinAverageAttack(), true);
}

void EquipEffect_466::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    const int amount = _param1;
    const unsigned holderIK = unit->getIndexKey();
    const unsigned enemyIK = enemy->getIndexKey();
    auto* drain = new SkillFreeEffect();
    drain->setTriggerCall([amount, holderIK, enemyIK] {
        // Without a victim the tick ends here, so the holder is not healed either.
        Unit* victim = findUnit(enemyIK);
        if (!victim)
            return;
        hurt(victim, DAMAGE_PHYSICAL, amount);
        // Looked up after the blow and not before it, because dealing damage may change which
        // units exist. The heal is the full parameter, whatever the victim really lost.
        if (Unit* holder = findUnit(holderIK))
            GameController::singleton()->dealRecoverUnit(holder, DamageMode::EFFECT, amount, 0, false);
    });
    // Every tick moves the same flat amount, with no percentage involved. The id 9035 inherits
    // this hook.
    attachSkillEffect(unit, newPeriodicEffect(2.0f, 0, drain));
}

void EquipEffect_467::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    const int amount = _param1;
    const unsigned enemyIK = enemy->getIndexKey();
    auto* erosion = new SkillFreeEffect();
    erosion->setTriggerCall([amount, enemyIK] {
        // Each trigger attaches a further set of four losses without a duration, so those from
        // earlier ticks are not timed out while later ones arrive.
        if (Unit* victim = findUnit(enemyIK))
            attachResistances(victim, negated(amount));
    });
    // Runs five times, two seconds apart, so the last loss comes about 10 s into the battle. The
    // holder carries the timer effect and the enemy just the losses.
    attachSkillEffect(unit, newPeriodicEffect(2.0f, 5, erosion));
}

void EquipEffect_468::onEnterBattle(Unit* unit, Unit* enemy)
{
    if (!unit || !enemy)
        return;
    battleTick(unit, enemy, DAMAGE_COLD, _param1, _param2);
    // The second parameter serves twice: at 20 the holder's cold damage is raised by 20 and the
    // enemy's attack speed lowered by 20 percent.
    attachSkillEffect(enemy, gain(ATTRIB_ATTACK_SPEED, -float(_param2)));
}
