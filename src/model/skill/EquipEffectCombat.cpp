/*
 * Implements affixes that answer combat hooks by raising or cutting damage, adjusting attributes,
 * recovering, hurting back or attaching short effects. The static helpers at the top hold the
 * arithmetic and the calls to the game controller; the affixes below test their condition and
 * combine them. Damage bonuses and cuts are worked out from the snapshot and applied to the live
 * hit, so the order of the effects matters little. EquipEffectFreshStun and EquipEffect_247 also
 * carry state from a calculation hook to onHitEnemy or back.
 */
#include "src/model/skill/EquipEffectCombat.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/seams.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/world/Hero.h"
#include "src/model/world/Monster.h"

namespace
{

// The 32-bit product with the wrap-around of the hardware, without signed overflow.
int wrappingProduct(int a, int b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}

} // namespace

// Integer percent, truncated toward zero: share(15, 90) is 1350 / 100, which gives 13. The product
// is formed first, so the result is exact only while x * p fits in 32 bits.
int EquipEffectCombat::share(int p, int x)
{
    return wrappingProduct(x, p) / 100;
}

// Percent worked out in float, so a large product does not wrap, but values beyond 24 bits lose
// their low digits. The rounding can differ from share, so swapping the two may change results.
int EquipEffectCombat::pct(int p, int x)
{
    return truncToInt(float(p) / 100.0f * float(x));
}

// Takes amount off value without crossing zero: 50 less 20 is 30, and 50 less 60 is 0. Magnitudes
// are compared, so a negative amount smaller than the value raises it: 50 less -20 is 70. Widening
// to 64 bits keeps the absolute value of the lowest int defined.
int EquipEffectCombat::reduce(int value, int amount)
{
    if (std::llabs(int64_t(amount)) < std::llabs(int64_t(value)))
        return clampToInt(int64_t(value) - int64_t(amount));
    return 0;
}

// Levels above 100 count as 100, so amounts scaled by level stop growing there; a null unit counts
// as level 0.
int EquipEffectCombat::cappedLevel(Unit* unit)
{
    int level = unit ? unit->getFinLevel() : 0;
    return level <= 100 ? level : 100;
}

// p is the amount reached at level 100: with p 30, a unit of level 50 gets 15.
int EquipEffectCombat::levelScaled(Unit* unit, int p)
{
    return truncToInt(float(cappedLevel(unit)) / 100.0f * float(p));
}

// The rate is a fraction, so a percent of 30 is compared with 0.3, the bound included. A null unit
// answers false here and in the three tests below, so callers may pass a unit they have not
// checked.
bool EquipEffectCombat::hpRateAtMost(Unit* unit, int percent)
{
    return unit && unit->getHPRate() <= float(percent) / 100.0f;
}

bool EquipEffectCombat::hpRateAtLeast(Unit* unit, int percent)
{
    return unit && unit->getHPRate() >= float(percent) / 100.0f;
}

bool EquipEffectCombat::mpRateAtMost(Unit* unit, int percent)
{
    return unit && unit->getMPRate() <= float(percent) / 100.0f;
}

bool EquipEffectCombat::mpRateAtLeast(Unit* unit, int percent)
{
    return unit && unit->getMPRate() >= float(percent) / 100.0f;
}

// The draw runs from 0 to 99, so p is a chance in percent: 0 or less never succeeds, 100 or more
// always does.
bool EquipEffectCombat::roll(int p)
{
    return int(engine::arc4random() % 100) < p;
}

// The cast turns null and units other than monsters into null, so callers can pass their target
// unchecked.
bool EquipEffectCombat::isEliteMonster(Unit* unit)
{
    auto* monster = dynamic_cast<Monster*>(unit);
    return monster && monster->getRank() >= 2;
}

bool EquipEffectCombat::isMonsterOfCategory(Unit* unit, unsigned category)
{
    auto* monster = dynamic_cast<Monster*>(unit);
    MonsterTemplate* temp = monster ? monster->getTemplate() : nullptr;
    return temp && temp->isCategroyOf(category);
}

// Counts the pieces of quality 4 and above. A unit that is not a hero has none, which makes a
// bonus scaled by this count vanish.
int EquipEffectCombat::highQualityPieces(Unit* unit)
{
    auto* hero = dynamic_cast<Hero*>(unit);
    if (!hero)
        return 0;
    int count = 0;
    hero->forEachEquipment(
        [&count](Equipment* piece) {
            if (piece && piece->getQuality() >= 4)
                ++count;
            return true;
        },
        false);
    return count;
}

// Adds in 64 bits and clamps, so a huge bonus stops at the int limit instead of wrapping. A null
// hit or an invalid type is ignored.
void EquipEffectCombat::addAmount(DamageInfo* hit, int type, int value)
{
    if (hit && isValidDamageType(type))
        hit->damage[type] = clampToInt(int64_t(hit->damage[type]) + int64_t(value));
}

// The change is added to what earlier effects left in the entry. It is 64 bits wide so that
// callers can negate any int parameter without overflow.
void EquipEffectCombat::adjustBy(int* adjust, UnitAttrib entry, int64_t change)
{
    if (adjust)
        adjust[entry] = clampToInt(adjust[entry] + change);
}

// Each damage type grows by a share of its own snapshot amount. Two affixes of 10 and 20 percent
// therefore turn 100 into 130, not 132.
void EquipEffectCombat::raiseByShare(int p, const DamageInfo& snapshot, DamageInfo* hit)
{
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        addAmount(hit, t, share(p, snapshot.damage[t]));
}

void EquipEffectCombat::raiseByPct(int p, const DamageInfo& snapshot, DamageInfo* hit)
{
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        addAmount(hit, t, pct(p, snapshot.damage[t]));
}

void EquipEffectCombat::hurt(Unit* unit, int amount)
{
    if (unit)
        GameController::singleton()->dealHurtUnit(DamageMode::EFFECT, DAMAGE_PHYSICAL, unit, amount, false);
}

// The recovery is triggered by hand and released right away, so it is never attached to the unit
// as a buff.
void EquipEffectCombat::instantRecovery(Unit* unit, int hitPoints, int mana)
{
    if (!unit)
        return;
    auto* recover = new SkillRecover(DamageMode::EFFECT, unit->getIndexKey(), hitPoints, mana);
    recover->onTriggered();
    recover->release();
}

// Takes over the caller's reference to effect, which lets callers pass a fresh object directly;
// they must not use it afterwards. The wrapper has to be built before the release, as it is what
// keeps the effect from then on. Without a unit nothing is attached, but the references are still
// given back.
void EquipEffectCombat::attachTimed(Unit* unit, float duration, SkillEffect* effect)
{
    auto* timed = new SkillShortEffect(duration, effect);
    engine::safeRelease(effect);
    if (unit)
        unit->addSkillBuff(timed, false);
    timed->release();
}

void EquipEffectCombat::dealEffectDamage(Unit* source, Unit* target, DamageType type, int value, bool passOn)
{
    if (source && target) {
        GameController::singleton()->dealDamageUnit(
            0, source->getIndexKey(), target->getIndexKey(), DamageMode::EFFECT, type, value, false, false, passOn);
    }
}

// Unlike dealEffectDamage this does not test its units, so both must be non-null. The caller owns
// the reference of the returned object and can pass it to attachTimed.
SkillEffect* EquipEffectCombat::newDamageTick(Unit* source, Unit* target, DamageType type, int value)
{
    auto* tick = new SkillDamage(
        0, source->getIndexKey(), target->getIndexKey(), DamageMode::EFFECT, type, value, false, true);
    tick->setPassOn(false);
    return tick;
}

void EquipEffectCombat::bodyNotice(const std::string& file, Unit* unit, const std::string& slot, const std::string& key)
{
    if (unit)
        GameController::singleton()->notifyBodyEffect(file, unit->getIndexKey(), slot, key);
}

void EquipEffectCombat::sceneNotice(
    const std::string& file, const std::string& root, Unit* unit, const std::string& slot)
{
    if (unit)
        GameController::singleton()->notifySceneEffect(file, root, unit->getIndexKey(), slot);
}

// The status follows the life of the mark: attaching adds it and detaching removes it. It is
// captured by value because the two calls run after this function has returned. The caller owns
// the returned reference.
SkillEffect* EquipEffectCombat::newStatusMark(AbnormalStatus status)
{
    auto* mark = new SkillFreeEffect();
    mark->setAttachedCall([status](Unit* carrier) {
        if (carrier)
            carrier->addAbnormalStatus(status);
    });
    mark->setDetachedCall([status](Unit* carrier) {
        if (carrier)
            carrier->removeAbnormalStatus(status);
    });
    return mark;
}

// Sets both flags whatever the mode of the hit, so skill damage that passes through the hook is
// marked as well as plain attacks.
SkillEffect* EquipEffectCombat::newSureCriticalMark()
{
    auto* mark = new SkillFreeEffect();
    mark->setBeforeDamageCall([](Unit*, Unit*, int*, int*, DamageInfo, DamageInfo* live) {
        if (live) {
            live->hit = true;
            live->critical = true;
        }
    });
    return mark;
}

// _param1 is the percent reached at level 100, hence the division by 10000. Level 50 with a
// parameter of 20 gives 1000 / 10000, so a snapshot amount of 200 gains 20.
void EquipEffectLevelDamage::raiseByLevel(Unit* unit, const DamageInfo& snapshot, DamageInfo* hit)
{
    int scale = wrappingProduct(cappedLevel(unit), _param1);
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        addAmount(hit, t, truncToInt(float(scale) / 10000.0f * float(snapshot.damage[t])));
}

void EquipEffectKillMana::onKillEnemy(Unit* unit, Unit*, KillMode)
{
    if (unit)
        instantRecovery(unit, 0, pct(_param1, unit->getFinMaxMP()));
}

void EquipEffect_36::onHitEnemy(Unit* unit, Unit*, int, const DamageInfo& hit)
{
    if (!unit || hit.mode != DamageMode::ATTACK)
        return;
    // The share comes from the physical part of the hit, not from the damage argument, so
    // elemental amounts recover nothing.
    GameController::singleton()->dealRecoverUnit(
        unit, DamageMode::EFFECT, share(_param1, hit.damage[DAMAGE_PHYSICAL]), 0, false);
}

void EquipEffect_38::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    if (!unit)
        return;
    int gained = unit->recoverMP(_param1);
    // recoverMP reports the mana gained, and only a gain of at least 1 is announced. The zero in
    // the notice is the gain in hit points.
    if (gained >= 1) {
        GameController::singleton()->notifyRecover(
            unit->getIndexKey(), DamageMode::EFFECT, 0, unit->getCurHP(), gained, unit->getCurMP());
    }
}

void EquipEffect_40::onKillEnemy(Unit* unit, Unit*, KillMode)
{
    if (unit)
        instantRecovery(unit, share(_param1, unit->getFinMaxHP()), 0);
}

void EquipEffect_43::beforeDamageCalculation(Unit* unit, Unit*, int*, int* targetAdjust, DamageInfo, DamageInfo*)
{
    if (unit && targetAdjust)
        adjustBy(targetAdjust, ATTRIB_DEFENSE, -int64_t(_param1));
}

void EquipEffect_48::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    // Damage over time is left out, so a lasting effect does not make the attacker pay at each
    // tick.
    if (unit && attacker && !hit.overTime)
        hurt(attacker, _param1);
}

void EquipEffect_50::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit && hit->mode == DamageMode::SKILL)
        raiseByShare(_param1, snapshot, hit);
}

void EquipEffect_51::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit) {
        hit->damage[DAMAGE_PHYSICAL]
            = reduce(hit->damage[DAMAGE_PHYSICAL], share(_param1, snapshot.damage[DAMAGE_PHYSICAL]));
    }
}

// The attribute and the mode are ignored, so every recovery that raises this hook is increased,
// for hit points and mana alike.
void EquipEffect_53::afterRecoverCalculation(Unit* unit, DamageMode, UnitAttrib, int base, int* amount)
{
    if (unit && amount)
        *amount = clampToInt(int64_t(*amount) + share(_param1, base));
}

void EquipEffect_59::afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit && isEliteMonster(target))
        raiseByShare(_param1, snapshot, hit);
}

void EquipEffect_112::afterTrapDamageCalculation(Unit* unit, int base, int* damage)
{
    if (unit && damage)
        *damage = reduce(*damage, share(_param1, base));
}

void EquipEffect_200::beforeDamageCalculation(Unit* unit, Unit*, int*, int*, DamageInfo, DamageInfo* hit)
{
    if (unit && hit && hit->mode == DamageMode::ATTACK && hpRateAtMost(unit, _param1))
        hit->critical = true;
}

// The rate is read at each ask, so the bonus comes and goes with the unit's health without any
// event. With parameters 30 and 15, a unit at a quarter of its health gets 15.
int EquipEffect_201::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute != ATTRIB_DODGE)
        return 0;
    return hpRateAtMost(unit, _param1) ? _param2 : 0;
}

void EquipEffect_202::afterRecoverCalculation(Unit* unit, DamageMode, UnitAttrib, int base, int* amount)
{
    if (unit && amount && hpRateAtMost(unit, _param1))
        *amount = clampToInt(int64_t(*amount) + share(_param2, base));
}

void EquipEffect_203::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (!unit || !hit || !hpRateAtMost(unit, _param1))
        return;
    // The cut stays in float and only the result is truncated. With 150 physical damage and a
    // _param2 of 25 the cut is 37.5 and 112 remains; truncating the cut first, as pct does, would
    // leave 113.
    float cut = float(_param2) / 100.0f * float(snapshot.damage[DAMAGE_PHYSICAL]);
    int& physical = hit->damage[DAMAGE_PHYSICAL];
    physical = std::abs(cut) < std::abs(float(physical)) ? truncToInt(float(physical) - cut) : 0;
}

float EquipEffect_204::getAttribGain(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute != ATTRIB_SKILL_COOLDOWN)
        return 0.0f;
    return hpRateAtMost(unit, _param1) ? -float(_param2) : 0.0f;
}

void EquipEffect_205::beforeDamageCalculation(Unit* unit, Unit*, int*, int*, DamageInfo, DamageInfo* hit)
{
    if (unit && hit && hit->mode == DamageMode::ATTACK && hpRateAtLeast(unit, _param1))
        hit->hit = true;
}

void EquipEffect_206::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    // _param1 is only the health threshold; the raise itself is fixed at 12 percent.
    if (unit && hit && hpRateAtLeast(unit, _param1))
        raiseByShare(12, snapshot, hit);
}

void EquipEffect_210::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit && hit->mode == DamageMode::SKILL && mpRateAtMost(unit, _param1))
        raiseByPct(_param2, snapshot, hit);
}

void EquipEffect_211::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit && hit->mode == DamageMode::ATTACK && mpRateAtLeast(unit, _param1))
        raiseByPct(_param2, snapshot, hit);
}

void EquipEffect_217::onRecovered(Unit* unit, DamageMode mode, UnitAttrib attribute, int gained, int due)
{
    if (!unit || mode != DamageMode::BOTTLE || attribute != ATTRIB_MAX_HP)
        return;
    // What the bottle should have given but did not becomes a shield: 500 due and 300 gained leave
    // 200, and a _param1 of 50 makes that a shield of 100.
    int excess = clampToInt(int64_t(due) - int64_t(gained));
    if (excess >= 1)
        attachTimed(unit, 2.0f, new SkillShield(share(_param1, excess)));
}

void EquipEffect_218::afterRecoverCalculation(Unit* unit, DamageMode, UnitAttrib attribute, int base, int* amount)
{
    if (!unit || !amount || attribute != ATTRIB_MAX_HP)
        return;
    // The chance is _param1 percent at full health and grows to twice that as health nears zero.
    // With a _param1 of 20 and half the health left it is 0.2 * 1.5, or 0.3.
    float chance = float(_param1) / 100.0f * (1.0f - unit->getHPRate() + 1.0f);
    float draw = float(engine::arc4random() % 100001) * 0.00001f;
    if (draw <= chance)
        *amount = clampToInt(int64_t(*amount) + share(_param2, base));
}

void EquipEffect_219::onRecovered(Unit* unit, DamageMode mode, UnitAttrib, int, int)
{
    if (unit && mode == DamageMode::BOTTLE && unit->isInFighting())
        attachTimed(unit, 3.0f, new SkillAttribGain(ATTRIB_ATTACK, float(_param1)));
}

void EquipEffect_220::beforeDamageCalculation(Unit* unit, Unit* target, int*, int*, DamageInfo, DamageInfo* hit)
{
    if (unit && target && hit && hit->mode == DamageMode::ATTACK && target->getCurHP() >= target->getFinMaxHP())
        hit->critical = true;
}

// First of two steps: the target's full health is noted here, before this blow is dealt, and
// onHitEnemy turns the note into the stun. Testing the health there instead could already see the
// loss from this blow.
void EquipEffectFreshStun::beforeDamageCalculation(Unit* unit, Unit* target, int*, int*, DamageInfo, DamageInfo* hit)
{
    if (unit && target && hit && hit->mode == DamageMode::ATTACK && target->getCurHP() >= target->getFinMaxHP())
        _stun_pending = true;
}

void EquipEffectFreshStun::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo&)
{
    if (!unit || !_stun_pending)
        return;
    // Cleared before the target is tested, so one note gives at most one stun and a hit without a
    // target uses it up too.
    _stun_pending = false;
    if (target)
        attachTimed(target, stunSeconds(), new SkillFaint());
}

void EquipEffect_222::afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit)
{
    // The target needs no null test of its own, as hpRateAtMost answers false for null.
    if (unit && hit && hpRateAtMost(target, _param1))
        raiseByPct(_param2, snapshot, hit);
}

void EquipEffect_223::beforeDamageCalculation(Unit* unit, Unit* target, int* ownAdjust, int*, DamageInfo, DamageInfo*)
{
    // Fractions are compared, not points: a unit at 80 of 100 is ahead of a target at 700 of 1000.
    // Equal rates also earn the bonus.
    if (unit && target && ownAdjust && unit->getHPRate() >= target->getHPRate())
        adjustBy(ownAdjust, ATTRIB_CRITICAL, _param1);
}

void EquipEffect_224::afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && target && hit && (target->hasBuff() || target->hasDebuff()))
        raiseByPct(_param1, snapshot, hit);
}

void EquipEffect_226::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage)
{
    if (!unit || !attacker || hit.overTime)
        return;
    // The amount is truncated and anything below 1 is dropped: 10 percent of 9 damage is 0.9, so
    // the attacker is not hurt.
    int back = truncToInt(float(wrappingProduct(_param1, damage)) / 100.0f);
    if (back >= 1)
        hurt(attacker, back);
}

void EquipEffect_228::onKillEnemy(Unit* unit, Unit*, KillMode)
{
    if (unit)
        instantRecovery(unit, pct(_param1, unit->getFinMaxHP()), 0);
}

void EquipEffect_229::onKillEnemy(Unit* unit, Unit*, KillMode)
{
    if (!unit)
        return;
    // Hit points follow _param1 and mana follows _param2, each from its own maximum and in a
    // recovery of its own.
    instantRecovery(unit, pct(_param1, unit->getFinMaxHP()), 0);
    instantRecovery(unit, 0, pct(_param2, unit->getFinMaxMP()));
}

void EquipEffect_239::beforeDamageCalculation(Unit* unit, Unit*, int* ownAdjust, int*, DamageInfo, DamageInfo* hit)
{
    if (!unit || !ownAdjust || !hit)
        return;
    if (hit->mode != DamageMode::ATTACK && hit->mode != DamageMode::SKILL)
        return;
    // The whole bonus goes to each element instead of being split: an average attack of 200 and a
    // _param1 of 10 add 20 to every entry. The loop relies on the elemental attacks being
    // neighbours in UnitAttrib, so an entry inserted between fire and poison would be raised as
    // well.
    int bonus = pct(_param1, unit->getFinAverageAttack());
    for (int entry = ATTRIB_FIRE_ATTACK; entry <= ATTRIB_POISON_ATTACK; ++entry)
        adjustBy(ownAdjust, UnitAttrib(entry), bonus);
}

int EquipEffect_240::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute != ATTRIB_ATTACK)
        return 0;
    // Current mana counts, not the maximum, so the attack bonus shrinks as mana is spent.
    return pct(_param1, unit->getCurMP());
}

int EquipEffect_241::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute != ATTRIB_DODGE)
        return 0;
    // Reading a final attribute can send the holder back to all its effects, this one included.
    // The guard in askAttribBenefit bounds that nesting, so sums must not call this method
    // directly.
    return pct(_param1, unit->getFinCritical());
}

int EquipEffect_242::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    // Extra gold is read from the player object, so any other unit gets nothing from this affix.
    auto* player = dynamic_cast<MyPlayer*>(unit);
    if (!player || attribute != ATTRIB_EXTRA_EXP)
        return 0;
    return pct(_param1, player->getFinExtraGold());
}

// _param2 is charged twice: as flat points off each elemental resist here, and as a percent off
// defense in getAttribGain, where _param1 raises attack. The range test needs the resists to stay
// neighbours in UnitAttrib.
int EquipEffect_243::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    if (!unit || attribute < ATTRIB_FIRE_RESIST || attribute > ATTRIB_POISON_RESIST)
        return 0;
    return clampToInt(-int64_t(_param2));
}

float EquipEffect_243::getAttribGain(Unit* unit, UnitAttrib attribute)
{
    if (!unit)
        return 0.0f;
    if (attribute == ATTRIB_ATTACK)
        return float(_param1);
    if (attribute == ATTRIB_DEFENSE)
        return -float(_param2);
    return 0.0f;
}

int EquipEffect_244::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    if (!unit)
        return 0;
    if (attribute == ATTRIB_HIT)
        return clampToInt(-int64_t(_param2));
    if (attribute == ATTRIB_CRITICAL_DAMAGE)
        return _param1;
    return 0;
}

void EquipEffect_245::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit && hit->mode == DamageMode::SKILL)
        raiseByPct(_param1, snapshot, hit);
}

void EquipEffect_245::afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib, int base, int* amount)
{
    if (unit && amount && mode == DamageMode::SKILL)
        *amount = clampToInt(int64_t(*amount) + pct(_param1, base));
}

// The other side of the two bonuses above: skills hit and heal for _param1 percent more, while
// mana cost rises by _param2 percent.
float EquipEffect_245::getAttribGain(Unit* unit, UnitAttrib attribute)
{
    return unit && attribute == ATTRIB_MP_COST ? float(_param2) : 0.0f;
}

void EquipEffect_246::beforeBeDamageCalculation(Unit* unit, Unit*, int*, int* attackerAdjust, DamageInfo, DamageInfo*)
{
    if (unit && attackerAdjust)
        adjustBy(attackerAdjust, ATTRIB_CRITICAL, -int64_t(_param1));
}

void EquipEffect_246::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    // The snapshot decides whether the hit was critical, so a change that another effect of this
    // unit makes to the live flag does not alter the cut.
    if (!unit || !hit || !snapshot.critical)
        return;
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        hit->damage[t] = reduce(hit->damage[t], pct(_param2, snapshot.damage[t]));
}

void EquipEffect_247::beforeDamageCalculation(Unit* unit, Unit*, int* ownAdjust, int*, DamageInfo, DamageInfo* hit)
{
    if (unit && ownAdjust && hit && hit->mode == DamageMode::ATTACK)
        ownAdjust[ATTRIB_CRITICAL] = clampToInt(int64_t(ownAdjust[ATTRIB_CRITICAL]) + _crit_bonus);
}

void EquipEffect_247::onHitEnemy(Unit* unit, Unit*, int, const DamageInfo& hit)
{
    if (!unit || hit.mode != DamageMode::ATTACK)
        return;
    // Each plain attack that lands without a critical adds _param1, and a critical starts again
    // from 0. With a _param1 of 5, three such hits give the next attack 15 more critical.
    _crit_bonus = hit.critical ? 0 : clampToInt(int64_t(_crit_bonus) + _param1);
}

void EquipEffect_250::beforeDamageCalculation(Unit* unit, Unit*, int*, int*, DamageInfo, DamageInfo* hit)
{
    if (!unit || !hit || hit->mode != DamageMode::ATTACK)
        return;
    int maxHP = unit->getFinMaxHP();
    // Testing the maximum first avoids a division by zero. With a maximum of 1000 the sure hit
    // starts at 989 hit points; 990 is still too many.
    if (maxHP >= 1 && float(unit->getCurHP()) / float(maxHP) < 0.99f)
        hit->hit = true;
}

void EquipEffect_251::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    // The roll stands last, so a random number is drawn only for plain attacks, and one draw
    // decides for all damage types.
    if (!unit || !hit || hit->mode != DamageMode::ATTACK || !roll(_param1))
        return;
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        hit->damage[t] = reduce(hit->damage[t], snapshot.damage[t] / 2);
}

void EquipEffect_254::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (unit && hit && hit->mode == DamageMode::ATTACK)
        raiseByPct(_param1, snapshot, hit);
}

int EquipEffect_255::getAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    return unit && attribute == ATTRIB_CONTROL_RESIST ? 10000000 : 0;
}

void EquipEffect_257::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (!hit || !dynamic_cast<Hero*>(unit))
        return;
    // Every piece of quality 4 or more adds _param1 percent: five pieces at 5 make 25 percent, so
    // 200 gains 50.
    float rate = float(wrappingProduct(highQualityPieces(unit), _param1)) / 100.0f;
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        addAmount(hit, t, truncToInt(rate * float(snapshot.damage[t])));
}

void EquipEffect_257::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (!hit || !dynamic_cast<Hero*>(unit))
        return;
    // Each counted piece cuts _param2 percent of the snapshot amount, and reduce stops the damage
    // at zero however many pieces are worn.
    float rate = float(_param2) * float(highQualityPieces(unit)) / 100.0f;
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        hit->damage[t] = reduce(hit->damage[t], truncToInt(rate * float(snapshot.damage[t])));
}

void EquipEffect_284::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    // Works like EquipEffect_48, but _param1 is the amount at level 100 and shrinks with the level
    // of the carrier, not of the attacker.
    if (unit && attacker && !hit.overTime)
        hurt(attacker, levelScaled(unit, _param1));
}

void EquipEffect_288::afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit)
{
    // Uses the same target test as EquipEffect_59, but the raise grows with the carrier's level
    // and reaches the full _param1 percent at level 100.
    if (unit && hit && isEliteMonster(target))
        raiseByLevel(unit, snapshot, hit);
}
