/*
 * Builds skill effects from the id and parameters of a skill step and lets them act on the units
 * that carry them. newSingleSkillEffect finds a maker in a table by id, and the effect it returns
 * then works through hooks. Attribute queries answer with a benefit or a gain, hooks before a
 * damage calculation change the adjust arrays, hooks after it change the computed amounts, and
 * event hooks recover, hurt or attach further effects. Several effects keep state from one hook to
 * the next, so the order of the calls matters to them. Effects are reference counted, and the two
 * that own a timer advance it only through update and cancel it on detach.
 */
#include "src/model/skill/SkillEffectSingle.h"

#include <cstdint>
#include <functional>
#include <map>

#include "engine/seams.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/skill/SkillUseEntry.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Unit.h"

namespace
{

// The medicine ids the two bottles report to the effects.
constexpr unsigned kRedMedicine = 999997;
constexpr unsigned kBlueMedicine = 999998;

// The product is computed in float and cut to a whole number, so share(0.25f, 50) is 12, not 12.5.
// Values beyond 2^24 lose their lowest digits in the conversion to float.
int share(float fraction, int value)
{
    return truncToInt(fraction * float(value));
}

// A recovery of the holder with its effects told, made, fired and let go at once.
void recoverHolder(Unit* holder, int hitPoints, int mana)
{
    // Callers rely on this check and pass their unit on untested, as SkillEffect_113005 does.
    if (!holder)
        return;
    // The recovery holds the holder's index key, not the pointer. It must be triggered before
    // release gives up the creator's reference.
    auto* recover = new SkillRecover(DamageMode::SKILL, holder->getIndexKey(), hitPoints, mana);
    recover->onTriggered();
    recover->release();
}

// Every amount of the hit grows by the share of the same amount as first calculated.
void growAmounts(const DamageInfo& first, DamageInfo* hit, float fraction)
{
    // Measuring the share against the first amount makes several effects add up instead of
    // compounding: with a first amount of 100, a hit already at 130 and a fraction of 0.2, the
    // result is 150, not 156. The sum is formed in 64 bits so that it can be clamped rather than
    // overflow.
    if (!hit)
        return;
    for (int e = 0; e < DAMAGE_TYPE_COUNT; ++e)
        hit->damage[e] = clampToInt(int64_t(hit->damage[e]) + share(fraction, first.damage[e]));
}

// Every amount moves by the share of its first amount, never across zero.
void boundAmounts(const DamageInfo& first, DamageInfo* hit, float fraction)
{
    // Used for reductions as well as raises: a negative fraction lowers the amounts. As in
    // growAmounts, the share comes from the first amount, so what earlier effects did to the hit
    // doesn't change the size of this step.
    if (!hit)
        return;
    for (int e = 0; e < DAMAGE_TYPE_COUNT; ++e)
        hit->damage[e] = applyBoundedChange(hit->damage[e], share(fraction, first.damage[e]));
}

// Adds a change to one side's adjustment for the running calculation. The change is 64 bits wide,
// so the sum is too and is clamped only at the end. A null array means there is nothing to adjust.
void addAdjust(int* adjust, UnitAttrib attribute, int64_t change)
{
    if (adjust)
        adjust[attribute] = clampToInt(adjust[attribute] + change);
}

// Announces that the unit's attributes may have changed. Effects that answer attribute queries
// call it on attach and on detach, since their contribution comes and goes with the attachment.
void notifyAttrib(Unit* unit)
{
    if (unit)
        GameController::singleton()->notifyUnitChangeAttrib(unit->getIndexKey());
}

// The chance in percent, halved against an enemy more than 3 levels above the holder.
bool rollLevelGated(Unit* holder, Unit* enemy, float chancePercent)
{
    // Both units must be non-null here; the callers check them first. With a holder of level 10,
    // an enemy of level 13 leaves the chance whole and one of level 14 halves it. The level is
    // widened to 64 bits so that adding 3 can't overflow.
    float chance = chancePercent;
    if (int64_t(enemy->getFinLevel()) > int64_t(holder->getFinLevel()) + 3)
        chance /= 2.0f;
    // The fraction is dropped after halving: 25 percent becomes 12.5 and rolls as 12, and 1
    // percent becomes 0.
    return rollSkillPercent(truncToInt(chance));
}

// A monster's rank; 0 for any other unit.
int monsterRank(Unit* unit)
{
    // A dynamic_cast of a null pointer gives null, so a null unit has rank 0 as well. Callers use
    // this: a rank of 1 or more also proves that the pointer is a live monster pointer and not
    // null.
    auto* monster = dynamic_cast<Monster*>(unit);
    return monster ? monster->getRank() : 0;
}

// Strictly above, against a limit cut to a whole number: with 101 maximum hit points and 0.7 the
// limit is 70, so 71 passes and 70 does not.
bool isAbove(Unit* unit, float fraction)
{
    return unit->getCurHP() > truncToInt(fraction * float(unit->getFinMaxHP()));
}

// Strictly below the cut limit: with 10 maximum hit points and 0.35 the limit is 3, so 2 passes
// and 3 does not.
bool isBelow(Unit* unit, float fraction)
{
    return unit->getCurHP() < truncToInt(fraction * float(unit->getFinMaxHP()));
}

// The attached effect, held while it may remove itself from its holder.
void removeFromHolder(Unit* holder, SkillEffect* effect)
{
    if (!holder)
        return;
    // Removing the effect may drop the holder's reference, which can be the last one, while a
    // method of that same effect is still running. The extra reference keeps it alive until the
    // removal has returned.
    effect->retain();
    holder->removeSkillBuff(effect);
    effect->release();
}

// The faint of a given length that a hit puts on a unit; its control resistance may refuse it.
void faint(Unit* unit, float seconds)
{
    // The timed effect wraps the faint and sets how long it lasts.
    attachSkillEffect(unit, newTimedEffect(seconds, new SkillFaint()));
}

} // namespace

// ---- 101000 to 104102 ---------------------------------------------------------------------------

SkillEffect_101000::SkillEffect_101000(float sharePercent, int bottles)
    : _share(sharePercent / 100.0f)
    , _bottles(bottles)
{
}

// Nothing is granted on a floor that has no template or isn't a normal map. The bottles are added
// before the notifications go out, so listeners that read the player's stock find the new numbers.
void SkillEffect_101000::onArriveFloor(MyPlayer* player, unsigned floorTemplateID, int)
{
    MapTemplate* floor = EntityMgr::singleton()->getTemplate<MapTemplate>(floorTemplateID);
    if (!player || !floor || !floor->isNormalMap())
        return;
    recoverHolder(player, share(_share, player->getFinMaxHP()), 0);
    player->addBottle(BOTTLE_RED, _bottles);
    player->addBottle(BOTTLE_BLUE, _bottles);
    GameController* controller = GameController::singleton();
    controller->notifyObtainBottle(BOTTLE_RED, 0);
    controller->notifyObtainBottle(BOTTLE_BLUE, 0);
    controller->notifyPlayerAssetChange();
}

// The step gives whole percents, and the constructor turns them into a fraction once, so 15 is
// kept as 0.15. Most `_share`, `_deal` and `_take` values here follow this pattern.
SkillEffect_103000::SkillEffect_103000(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

bool SkillEffect_103000::isBuff()
{
    return true;
}

// Turns a share of the unit's final defence into flat attack: 200 defence at 25 percent gives 50.
// Queries for other attributes return 0 without reading the defence.
int SkillEffect_103000::getAttribBenefit(Unit* unit, Unit*, UnitAttrib attribute)
{
    return attribute == ATTRIB_ATTACK && unit ? share(_share, unit->getFinDefense()) : 0;
}

void SkillEffect_103000::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_103000::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

SkillEffect_103103::SkillEffect_103103(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

// The hurt sent back depends on the holder's defence, not on the damage taken. Damage over time is
// left out, so the ticks of a lasting effect don't strike the attacker again and again.
void SkillEffect_103103::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !attacker || hit.overTime)
        return;
    GameController::singleton()->dealHurtUnit(
        DamageMode::SKILL, DAMAGE_PHYSICAL, attacker, share(_share, unit->getFinDefense()), false);
}

// This chance stays in percent, because rollLevelGated takes percents; chances compared with
// drawSkillFraction are stored as fractions instead.
SkillEffect_104000::SkillEffect_104000(float chancePercent)
    : _chance(chancePercent)
{
}

// On a successful roll the enemy's defence counts half for this calculation only, since the change
// goes into the adjust array and not into the unit. A defence of 101 is lowered by 50.
void SkillEffect_104000::beforeDamageCalculation(
    Unit* unit, Unit* enemy, int*, int* enemyAdjust, DamageInfo rawInfo, DamageInfo*)
{
    MYLIB_CHECK_RETURN_VOID(unit && enemy && rawInfo.mode == DamageMode::ATTACK);
    // `_struck` carries the outcome of the roll to onHitEnemy. It is cleared before rolling so
    // that a failed roll doesn't show the body effect of an earlier success.
    _struck = false;
    if (!rollLevelGated(unit, enemy, _chance))
        return;
    addAdjust(enemyAdjust, ATTRIB_DEFENSE, -int64_t(enemy->getFinDefense() / 2));
    _struck = true;
}

void SkillEffect_104000::onHitEnemy(Unit*, Unit* enemy, int, const DamageInfo&)
{
    if (_struck && enemy)
        GameController::singleton()->notifyBodyEffect("pe-3-5-1", enemy->getIndexKey(), "dp-1", std::string());
}

SkillEffect_104001::SkillEffect_104001(float chancePercent)
    : _chance(chancePercent)
{
}

// An attack that hits may add four elemental damages of 15 percent of the average attack each: an
// average of 200 gives 30 fire, 30 cold, 30 light and 30 poison. They are dealt in SKILL mode, so
// they don't pass the ATTACK check above the roll and can't set off this effect again.
void SkillEffect_104001::onHitEnemy(Unit* unit, Unit* enemy, int, const DamageInfo& info)
{
    MYLIB_CHECK_RETURN_VOID(unit && enemy && info.mode == DamageMode::ATTACK);
    if (!rollLevelGated(unit, enemy, _chance))
        return;
    const int amount = share(0.15f, unit->getFinAverageAttack());
    // Both keys are read before any damage is dealt, so the calls that follow need neither unit
    // pointer.
    const unsigned unitIK = unit->getIndexKey();
    const unsigned enemyIK = enemy->getIndexKey();
    GameController* controller = GameController::singleton();
    for (DamageType type : { DAMAGE_FIRE, DAMAGE_COLD, DAMAGE_LIGHT, DAMAGE_POISON })
        controller->dealDamageUnit(104001, unitIK, enemyIK, DamageMode::SKILL, type, amount, false, false, false);
    controller->notifyBodyEffect("pe-3-4-1", enemyIK, std::string(), std::string());
}

SkillEffect_104002::SkillEffect_104002(float chancePercent)
    : _chance(chancePercent)
{
}

// Only plain attacks can cause the faint; the level rule of rollLevelGated applies to its chance.
void SkillEffect_104002::onHitEnemy(Unit* unit, Unit* enemy, int, const DamageInfo& hit)
{
    MYLIB_CHECK_RETURN_VOID(unit && enemy);
    if (hit.mode == DamageMode::ATTACK && rollLevelGated(unit, enemy, _chance))
        faint(enemy, 2.0f);
}

SkillEffect_104100::SkillEffect_104100(float gain)
    : _gain(gain)
{
}

bool SkillEffect_104100::isBuff()
{
    return true;
}

// The gain is handed on as given, without division by 100, unlike the share parameters of the
// neighbouring effects.
float SkillEffect_104100::getAttribGain(Unit*, Unit*, UnitAttrib attribute)
{
    return attribute == ATTRIB_MAX_MP ? _gain : 0.0f;
}

void SkillEffect_104100::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_104100::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

SkillEffect_104101::SkillEffect_104101(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

// During a fight, a bottle that restores hit points also restores a share of the mana, and the
// other way round. The share is taken of the maximum, not of what the bottle gave. The extra
// recovery is made in SKILL mode, which fails the BOTTLE test here, so the two kinds can't trigger
// each other endlessly.
void SkillEffect_104101::onRecovered(Unit* unit, DamageMode mode, UnitAttrib attribute, int, int)
{
    if (!unit || mode != DamageMode::BOTTLE || !unit->isInFighting())
        return;
    if (attribute == ATTRIB_MAX_HP)
        recoverHolder(unit, 0, share(_share, unit->getFinMaxMP()));
    else if (attribute == ATTRIB_MAX_MP)
        recoverHolder(unit, share(_share, unit->getFinMaxHP()), 0);
}

SkillEffect_104102::SkillEffect_104102(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

// Reacts to damage over time too, because the hit is not examined. The mana gained depends on the
// maximum, not on the size of the damage.
void SkillEffect_104102::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    if (unit && unit->isInFighting())
        recoverHolder(unit, 0, share(_share, unit->getFinMaxMP()));
}

// ---- 106000 to 107102 ---------------------------------------------------------------------------

SkillEffect_106000::SkillEffect_106000(float dealPercent, float takePercent)
    : _deal(dealPercent / 100.0f)
    , _take(takePercent / 100.0f)
{
}

// The two halves of this effect depend on the holder's own hit points: above 70 percent it deals
// more, below 35 percent it takes less. In between neither applies.
void SkillEffect_106000::afterDamageCalculation(Unit* unit, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    if (unit && isAbove(unit, 0.7f))
        growAmounts(rawInfo, hit, _deal);
}

void SkillEffect_106000::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    if (unit && isBelow(unit, 0.35f))
        boundAmounts(rawInfo, hit, -_take);
}

SkillEffect_106001::SkillEffect_106001(int critical, float dealPercent)
    : _critical(critical)
    , _deal(dealPercent / 100.0f)
{
}

// Here the enemy's hit points decide: above 80 percent the holder gets extra critical for the
// calculation, below 35 percent the finished amounts grow.
void SkillEffect_106001::beforeDamageCalculation(Unit*, Unit* enemy, int* ownAdjust, int*, DamageInfo, DamageInfo*)
{
    if (enemy && isAbove(enemy, 0.8f))
        addAdjust(ownAdjust, ATTRIB_CRITICAL, _critical);
}

void SkillEffect_106001::afterDamageCalculation(Unit*, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit)
{
    if (enemy && isBelow(enemy, 0.35f))
        growAmounts(rawInfo, hit, _deal);
}

SkillEffect_106002::SkillEffect_106002(int hit, float defencePercent)
    : _hit(hit)
    , _defence(defencePercent / 100.0f)
{
}

void SkillEffect_106002::beforeDamageCalculation(
    Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo, DamageInfo*)
{
    if (!unit || !enemy)
        return;
    // Exactly one of the two bonuses applies to a calculation. A holder whose hit point rate is
    // lower than or equal to the enemy's gains hit; otherwise the enemy loses a share of its
    // defence.
    if (unit->getHPRate() <= enemy->getHPRate())
        addAdjust(ownAdjust, ATTRIB_HIT, _hit);
    else
        addAdjust(enemyAdjust, ATTRIB_DEFENSE, -int64_t(share(_defence, enemy->getFinDefense())));
}

SkillEffect_106003::SkillEffect_106003(int hit, float dealPercent)
    : _hit(hit)
    , _deal(dealPercent / 100.0f)
{
}

// The hit bonus and the damage growth apply only against monsters of rank 2 and up. Other units
// and a null enemy have rank 0 and fail the test, so no separate null check is needed.
void SkillEffect_106003::beforeDamageCalculation(Unit*, Unit* enemy, int* ownAdjust, int*, DamageInfo, DamageInfo*)
{
    if (monsterRank(enemy) >= 2)
        addAdjust(ownAdjust, ATTRIB_HIT, _hit);
}

void SkillEffect_106003::afterDamageCalculation(Unit*, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit)
{
    if (monsterRank(enemy) >= 2)
        growAmounts(rawInfo, hit, _deal);
}

SkillEffect_107100::SkillEffect_107100(int gain)
    : _gain(float(gain))
{
}

bool SkillEffect_107100::isBuff()
{
    return true;
}

// The gain rises with the hit points lost: with a gain of 40, a maximum of 200 and 50 left, it is
// 40 * 150 / 200 = 30. At full hit points it is 0.
float SkillEffect_107100::getAttribGain(Unit* unit, Unit*, UnitAttrib attribute)
{
    if (attribute != ATTRIB_ATTACK_SPEED || !unit)
        return 0.0f;
    const int maxHP = unit->getFinMaxHP();
    // Guards the division below against a maximum of zero.
    if (maxHP == 0)
        return 0.0f;
    return _gain * float(int64_t(maxHP) - unit->getCurHP()) / float(maxHP);
}

void SkillEffect_107100::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_107100::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

SkillEffect_107101::SkillEffect_107101(float gain)
    : _gain(gain)
{
}

bool SkillEffect_107101::isBuff()
{
    return true;
}

// The counterpart for mana: the attack gain is whole at full mana and shrinks with it, so a gain
// of 40 at half mana gives 20. A maximum of zero gives no gain.
float SkillEffect_107101::getAttribGain(Unit* unit, Unit*, UnitAttrib attribute)
{
    if (attribute != ATTRIB_ATTACK || !unit)
        return 0.0f;
    const int maxMP = unit->getFinMaxMP();
    return maxMP == 0 ? 0.0f : _gain * float(unit->getCurMP()) / float(maxMP);
}

void SkillEffect_107101::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_107101::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

SkillEffect_107102::SkillEffect_107102(float chancePercent)
    : _chance(chancePercent / 100.0f)
{
}

// A critical attack may kill a monster of rank 1 to 3 outright. The chance falls with rank: a
// `_chance` of 0.3 becomes 0.3 at rank 1, 0.2 at rank 2 and 0.1 at rank 3.
void SkillEffect_107102::onHitEnemy(Unit*, Unit* enemy, int, const DamageInfo& hit)
{
    const int rank = monsterRank(enemy);
    if (hit.mode != DamageMode::ATTACK || !hit.critical || rank < 1 || rank > 3)
        return;
    if (drawSkillFraction() > _chance * float(4 - rank) / 3.0f)
        return;
    // The rank test above has already ruled out a null enemy.
    enemy->addAbnormalStatus(AbnormalStatus::DEATH);
    GameController::singleton()->notifyBodyEffect("pe-1-2-1", enemy->getIndexKey(), std::string(), std::string());
}

// ---- 109001 to 111000 ---------------------------------------------------------------------------

SkillEffect_109001::SkillEffect_109001(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

// The listed skills cost a quarter of their mana on top, so a cost of 50 takes 12 more. A missing
// target is passed on as key 0. The damage bonus below doesn't use this list: it applies to hits
// in SKILL mode whatever their skill id.
void SkillEffect_109001::onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int manaCost)
{
    const bool listed = (skillID >= 102000 && skillID <= 102004) || (skillID >= 105000 && skillID <= 105005)
        || (skillID >= 114000 && skillID <= 114005);
    if (!unit || !listed)
        return;
    auto* loss = new SkillMPLoss(unit->getIndexKey(), target ? target->getIndexKey() : 0, share(0.25f, manaCost));
    loss->onTriggered();
    loss->release();
}

void SkillEffect_109001::afterDamageCalculation(Unit*, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    if (rawInfo.mode == DamageMode::SKILL)
        boundAmounts(rawInfo, hit, _share);
}

SkillEffect_109002::SkillEffect_109002(float defencePercent, int resistance)
    : _defence(defencePercent / 100.0f)
    , _resistance(resistance)
{
}

// For hits in SKILL mode the enemy's defence drops by a share and its four resistances by a flat
// amount, for this calculation only.
void SkillEffect_109002::beforeDamageCalculation(
    Unit*, Unit* enemy, int*, int* enemyAdjust, DamageInfo rawInfo, DamageInfo*)
{
    MYLIB_CHECK_RETURN_VOID(enemy && rawInfo.mode == DamageMode::SKILL);
    addAdjust(enemyAdjust, ATTRIB_DEFENSE, -int64_t(share(_defence, enemy->getFinDefense())));
    for (UnitAttrib resist : { ATTRIB_FIRE_RESIST, ATTRIB_COLD_RESIST, ATTRIB_LIGHT_RESIST, ATTRIB_POISON_RESIST })
        addAdjust(enemyAdjust, resist, -int64_t(_resistance));
}

SkillEffect_110003::SkillEffect_110003(float dealPercent)
    : _deal(dealPercent / 100.0f)
{
}

// Counts the skills used since the effect was made. The first one is remembered as the skill to
// strengthen; the second ends the effect even if the first never reached a damage calculation.
void SkillEffect_110003::onUsedSkill(Unit* unit, Unit*, unsigned skillID, int)
{
    ++_uses;
    _skill_id = skillID;
    if (_uses >= 2)
        removeFromHolder(unit, this);
}

void SkillEffect_110003::afterDamageCalculation(Unit* unit, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    // Only damage of the remembered skill uses up the effect; attacks and other skills pass by
    // without ending it.
    if (_uses != 1 || rawInfo.skillID != _skill_id)
        return;
    growAmounts(rawInfo, hit, _deal);
    // This has to stay the last step: the effect may be destroyed when the call lets go of it, so
    // no member may be touched afterwards. The same holds for the removal in onUsedSkill.
    removeFromHolder(unit, this);
}

SkillEffect_110101::SkillEffect_110101(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

// Kills reported with a mode other than BATTLE give no recovery.
void SkillEffect_110101::onKillEnemy(Unit* unit, Unit*, KillMode mode)
{
    if (unit && mode == KillMode::BATTLE)
        recoverHolder(unit, share(_share, unit->getFinMaxHP()), 0);
}

SkillEffect_110102::SkillEffect_110102(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

// Each battle entered attaches a fresh recovery effect with a period of 3 seconds, its amount
// fixed from the maximum hit points at that moment.
void SkillEffect_110102::onEnterBattle(Unit* unit, Unit*)
{
    if (!unit)
        return;
    auto* recover = new SkillRecover(DamageMode::SKILL, unit->getIndexKey(), share(_share, unit->getFinMaxHP()), 0);
    attachSkillEffect(unit, newPeriodicEffect(3.0f, 0, recover));
}

SkillEffect_111000::SkillEffect_111000() = default;

SkillEffect_111000::~SkillEffect_111000()
{
    // The timer's callback captures this object, so the timer is cancelled before the reference to
    // it is given up.
    if (_timer) {
        _timer->cancel();
        _timer->release();
    }
}

// While `_state` is 0, incoming damage is withheld: positive amounts move into the pool and are
// set to 0 in the hit. Amounts of 30, 0 and 20 add 50 to the pool. Once fire has run for the first
// time, hits pass through unchanged.
void SkillEffect_111000::afterBeDamageCalculation(Unit*, Unit*, DamageInfo, DamageInfo* hit)
{
    if (_state != 0 || !hit)
        return;
    for (int& amount : hit->damage) {
        if (amount <= 0)
            continue;
        _pool = clampToInt(int64_t(_pool) + amount);
        amount = 0;
    }
}

// State and pool start afresh with each attachment, while a timer that already exists is set up
// again instead of being replaced.
void SkillEffect_111000::onAttachedToUnit(Unit* unit)
{
    _holder = unit;
    _state = 0;
    _pool = 0;
    if (!_timer)
        _timer = new MyTimer(true);
    _timer->initWithDelay(5.0f, 1.0f, 5, [this] { fire(); });
}

// Pays the pooled damage back in up to five equal parts. The division drops the remainder: a pool
// of 1003 gives five times 200, and 3 are never dealt.
void SkillEffect_111000::fire()
{
    if (_state > 4 || !_holder)
        return;
    // Raised before the hurt is dealt, so that a calculation caused by it finds the absorbing
    // stage closed and can't put the amount back into the pool.
    ++_state;
    GameController::singleton()->dealHurtUnit(DamageMode::SKILL, DAMAGE_PHYSICAL, _holder, _pool / 5, false);
}

// Cancelling and clearing the holder both keep fire from reaching a unit that no longer carries
// the effect. What is left in the pool is dropped.
void SkillEffect_111000::onDetachedFromUnit(Unit*)
{
    if (_timer)
        _timer->cancel();
    _holder = nullptr;
}

void SkillEffect_111000::update(float dt)
{
    if (_timer)
        _timer->update(dt);
}

// ---- 112000 to 112102 ---------------------------------------------------------------------------

SkillEffect_112000::SkillEffect_112000(float gain, float sharePercent)
    : _gain(gain)
    , _share(sharePercent / 100.0f)
{
}

bool SkillEffect_112000::isBuff()
{
    return _buff;
}

// The attack gain requires a weapon of type 10. The query also stores its outcome in `_buff`,
// which isBuff returns, so isBuff speaks for the latest query made here.
float SkillEffect_112000::getAttribGain(Unit* unit, Unit*, UnitAttrib attribute)
{
    _buff = attribute == ATTRIB_ATTACK && wearsWeaponOfType(unit, 10);
    return _buff ? _gain : 0.0f;
}

void SkillEffect_112000::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_112000::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

// The bleed needs no particular weapon. Each tick's damage is a sixth of the average attack at the
// time of the hit, cut to a whole number: 100 gives 16. The tick is built in SKILL mode, so it
// doesn't count as an attack that starts another bleed.
void SkillEffect_112000::onHitEnemy(Unit* unit, Unit* enemy, int, const DamageInfo& hit)
{
    if (!unit || !enemy || hit.mode != DamageMode::ATTACK)
        return;
    auto* bleed = new SkillDamage(112000, unit->getIndexKey(), enemy->getIndexKey(), DamageMode::SKILL, DAMAGE_PHYSICAL,
        unit->getFinAverageAttack() / 6, false, true);
    attachSkillEffect(enemy, newPeriodicEffect(1.0f, 3, bleed));
}

SkillEffect_112001::SkillEffect_112001(int benefit, float chancePercent)
    : _benefit(benefit)
    , _chance(chancePercent / 100.0f)
{
}

bool SkillEffect_112001::isBuff()
{
    return _buff;
}

int SkillEffect_112001::getAttribBenefit(Unit* unit, Unit*, UnitAttrib attribute)
{
    _buff = attribute == ATTRIB_CRITICAL_DAMAGE && wearsWeaponOfType(unit, 11);
    return _buff ? _benefit : 0;
}

void SkillEffect_112001::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_112001::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

// An attack may also remove part of a monster's current hit points, with the divisor chosen by
// rank: of 100 hit points, rank 1 loses 25, ranks 2 and 3 lose 12, and rank 4 loses 6.
void SkillEffect_112001::onHitEnemy(Unit*, Unit* enemy, int, const DamageInfo& hit)
{
    static const int kDivisors[] = { 4, 8, 8, 16 };
    if (hit.mode != DamageMode::ATTACK || drawSkillFraction() > _chance)
        return;
    const int rank = monsterRank(enemy);
    // Keeps the index into the four divisors in range and rules out a null enemy.
    if (rank < 1 || rank > 4)
        return;
    const int hurt = enemy->getCurHP() / kDivisors[rank - 1];
    // A monster with fewer hit points than its divisor would lose 0, and then no hurt is sent.
    if (hurt > 0)
        GameController::singleton()->dealHurtUnit(DamageMode::SKILL, DAMAGE_PHYSICAL, enemy, hurt, false);
}

SkillEffect_112002::SkillEffect_112002(float gain, float dealPercent)
    : _gain(gain)
    , _deal(dealPercent / 100.0f)
{
}

bool SkillEffect_112002::isBuff()
{
    return _buff;
}

// The gain is negated because it applies to the mana cost: a positive parameter makes skills
// cheaper.
float SkillEffect_112002::getAttribGain(Unit* unit, Unit*, UnitAttrib attribute)
{
    _buff = attribute == ATTRIB_MP_COST && wearsWeaponOfType(unit, 12);
    return _buff ? -_gain : 0.0f;
}

void SkillEffect_112002::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_112002::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_112002::afterDamageCalculation(Unit*, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    if (rawInfo.mode == DamageMode::SKILL)
        growAmounts(rawInfo, hit, _deal);
}

SkillEffect_112100::SkillEffect_112100(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

SkillEffect_112100::~SkillEffect_112100()
{
    if (_timer) {
        _timer->cancel();
        _timer->release();
    }
}

// The timer runs on while the effect is attached, but a tick recovers hit points only if the
// holder is under control at that moment. The maximum is read on each tick, so later changes to it
// count.
void SkillEffect_112100::onAttachedToUnit(Unit* unit)
{
    _holder = unit;
    if (!_timer)
        _timer = new MyTimer(true);
    _timer->initWithPeriodForever(1.0f, [this] {
        if (_holder && _holder->isControlled())
            recoverHolder(_holder, share(_share, _holder->getFinMaxHP()), 0);
    });
}

void SkillEffect_112100::onDetachedFromUnit(Unit*)
{
    if (_timer)
        _timer->cancel();
    _holder = nullptr;
}

void SkillEffect_112100::update(float dt)
{
    if (_timer)
        _timer->update(dt);
}

SkillEffect_112102::SkillEffect_112102(float attackPerBuff, float defencePerDebuff)
    : _attack(attackPerBuff)
    , _defence(defencePerDebuff)
{
}

namespace
{

// The effects of both lists of the unit that answer the question.
int countEffects(Unit* unit, bool (SkillEffect::*question)())
{
    // The member pointer lets one loop serve both isBuff and isDebuff. The unit must not be null.
    int count = 0;
    unit->forEachSkillBuff([&](SkillEffect* effect) {
        if ((effect->*question)())
            ++count;
        return true;
    });
    return count;
}

} // namespace

// Adds attack for each buff on the holder: with 10 per buff, 3 buffs and an adjustment of 5, the
// result is 35. The sum is made in float and cut once, so fractional amounts per buff add up
// before the cut.
void SkillEffect_112102::beforeDamageCalculation(Unit* unit, Unit*, int* ownAdjust, int*, DamageInfo, DamageInfo*)
{
    if (unit && ownAdjust)
        ownAdjust[ATTRIB_ATTACK]
            = truncToInt(_attack * float(countEffects(unit, &SkillEffect::isBuff)) + float(ownAdjust[ATTRIB_ATTACK]));
}

// The same count with debuffs, used when the holder is the one being hit, raises its defence.
void SkillEffect_112102::beforeBeDamageCalculation(Unit* unit, Unit*, int* ownAdjust, int*, DamageInfo, DamageInfo*)
{
    if (unit && ownAdjust)
        ownAdjust[ATTRIB_DEFENSE] = truncToInt(
            _defence * float(countEffects(unit, &SkillEffect::isDebuff)) + float(ownAdjust[ATTRIB_DEFENSE]));
}

// ---- 113005 to 113105 ---------------------------------------------------------------------------

SkillEffect_113005::SkillEffect_113005(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

void SkillEffect_113005::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int damage)
{
    recoverHolder(unit, share(_share, damage), 0);
}

SkillEffect_113100::SkillEffect_113100(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

bool SkillEffect_113100::isBuff()
{
    return true;
}

// The holder gives up dodging for defence: a share of its dodge becomes a defence gain, and
// beforeBeDamageCalculation marks the incoming hit as landed.
float SkillEffect_113100::getAttribGain(Unit* unit, Unit*, UnitAttrib attribute)
{
    return attribute == ATTRIB_DEFENSE && unit ? _share * float(unit->getFinDodge()) : 0.0f;
}

void SkillEffect_113100::beforeBeDamageCalculation(Unit*, Unit*, int*, int*, DamageInfo, DamageInfo* hit)
{
    if (hit)
        hit->hit = true;
}

void SkillEffect_113100::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_113100::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

SkillEffect_113101::SkillEffect_113101(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

// Takes over the two bottles and answers false for them; other items, or a null unit, get true and
// are left alone. Instead of one recovery it adds a periodic one, where each tick gives a tenth of
// `_share` plus one half: a `_share` of 0.25 makes 7.5 percent of the maximum per tick.
bool SkillEffect_113101::onUsingMedicine(Unit* unit, unsigned itemID)
{
    if (!unit || (itemID != kRedMedicine && itemID != kBlueMedicine))
        return true;
    const float part = (_share + 0.5f) / 10.0f;
    const bool red = itemID == kRedMedicine;
    auto* recover = new SkillRecover(DamageMode::SKILL, unit->getIndexKey(), red ? share(part, unit->getFinMaxHP()) : 0,
        red ? 0 : share(part, unit->getFinMaxMP()));
    SkillEffect* heal = newPeriodicEffect(0.5f, 10, recover);
    unit->addSkillBuff(heal, true);
    // Gives up the creator's reference once the unit has been handed the effect.
    heal->release();
    return false;
}

SkillEffect_113102::SkillEffect_113102(float elementPercent)
    : _element(elementPercent / 100.0f)
{
}

// Physical damage is removed in every mode, but the elements grow only for plain attacks. The loop
// relies on DAMAGE_FIRE being the first element in the enumeration, with the physical type before
// it.
void SkillEffect_113102::afterDamageCalculation(Unit*, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    if (!hit)
        return;
    hit->damage[DAMAGE_PHYSICAL] = 0;
    if (rawInfo.mode != DamageMode::ATTACK)
        return;
    for (int e = DAMAGE_FIRE; e < DAMAGE_TYPE_COUNT; ++e)
        hit->damage[e] = clampToInt(int64_t(hit->damage[e]) + share(_element, rawInfo.damage[e]));
}

SkillEffect_113103::SkillEffect_113103(int resistance)
    : _resistance(resistance)
{
}

void SkillEffect_113103::onEnterBattle(Unit*, Unit*)
{
    _battle = false;
}

// The first hit calculated after entering a battle is turned into a miss, and `_battle` records
// that this has been used up. Physical damage is halved on this and on later hits, so 7 becomes 3.
void SkillEffect_113103::afterBeDamageCalculation(Unit*, Unit*, DamageInfo, DamageInfo* hit)
{
    if (!hit)
        return;
    if (!_battle) {
        hit->hit = false;
        _battle = true;
    }
    hit->damage[DAMAGE_PHYSICAL] /= 2;
}

// The price is a lower value for the resistances. The range test relies on the resistances
// standing side by side in the enumeration, from fire to poison.
int SkillEffect_113103::getAttribBenefit(Unit*, Unit*, UnitAttrib attribute)
{
    return attribute >= ATTRIB_FIRE_RESIST && attribute <= ATTRIB_POISON_RESIST ? clampToInt(-int64_t(_resistance)) : 0;
}

void SkillEffect_113103::onAttachedToUnit(Unit* unit)
{
    notifyAttrib(unit);
}

void SkillEffect_113103::onDetachedFromUnit(Unit* unit)
{
    notifyAttrib(unit);
}

SkillEffect_113104::SkillEffect_113104(float skillPercent)
    : _skill(skillPercent / 100.0f)
{
}

// Shifts strength from attacks to skills: an attack amount of 100 drops by 50, while skill amounts
// rise by `_skill`. Other modes stay as they are.
void SkillEffect_113104::afterDamageCalculation(Unit*, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    if (rawInfo.mode == DamageMode::ATTACK)
        boundAmounts(rawInfo, hit, -0.5f);
    else if (rawInfo.mode == DamageMode::SKILL)
        boundAmounts(rawInfo, hit, _skill);
}

SkillEffect_113105::SkillEffect_113105(float dealPercent, float takePercent)
    : _deal(dealPercent / 100.0f)
    , _take(takePercent / 100.0f)
{
}

void SkillEffect_113105::afterDamageCalculation(Unit*, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    boundAmounts(rawInfo, hit, _deal);
}

// The holder both deals and takes more; the maker table feeds the two percentages from the same
// parameter.
void SkillEffect_113105::afterBeDamageCalculation(Unit*, Unit*, DamageInfo rawInfo, DamageInfo* hit)
{
    growAmounts(rawInfo, hit, _take);
}

// ---- 114004, 210030, 210034 ---------------------------------------------------------------------

SkillEffect_114004::SkillEffect_114004(
    float attackPercent, float missingPercent, unsigned skillID, unsigned sourceIK, unsigned targetIK)
    : _attack(attackPercent / 100.0f)
    , _missing(missingPercent / 100.0f)
    , _skill_id(skillID)
    , _source_ik(sourceIK)
    , _target_ik(targetIK)
{
}

// The units are looked up by key when the effect fires, and nothing happens if either can't be
// found.
void SkillEffect_114004::onTriggered()
{
    Unit* unit = findSkillUnit(_source_ik);
    Unit* enemy = findSkillUnit(_target_ik);
    MYLIB_CHECK_RETURN_VOID(unit && enemy);
    const int64_t maxHP = enemy->getFinMaxHP();
    // The missing hit points as a whole percentage, computed in 64 bits so that the factor of 100
    // can't overflow: 100 left of 300 gives 66. A maximum of zero counts as nothing missing.
    const int missing = maxHP == 0 ? 0 : int((maxHP - enemy->getCurHP()) * 100 / maxHP);
    // With an attack share of 1, a `_missing` of 0.01 and half the hit points gone, an average
    // attack of 200 gives 200 * (0.01 * 50 + 1) = 300.
    const int amount = truncToInt(_attack * float(unit->getFinAverageAttack()) * (_missing * float(missing) + 1.0f));
    GameController::singleton()->dealDamageUnit(
        _skill_id, _source_ik, _target_ik, DamageMode::SKILL, _type, amount, false, false, true);
}

SkillEffect_210030::SkillEffect_210030(float faintRate, float faintTime)
    : _faint_rate(faintRate)
    , _faint_time(faintTime)
{
}

// A direct hit may make the attacker faint. The rate is a percentage cut to a whole number, so
// 12.9 rolls as 12; damage over time is ignored.
void SkillEffect_210030::onDamagedByEnemy(Unit*, Unit* attacker, const DamageInfo& hit, int)
{
    if (attacker && !hit.overTime && rollSkillPercent(truncToInt(_faint_rate)))
        faint(attacker, _faint_time);
}

float SkillEffect_210034::getAttribGain(Unit* unit, Unit*, UnitAttrib attribute)
{
    if (attribute != ATTRIB_ATTACK_SPEED || !unit)
        return 0.0f;
    // The factor is 1 / 0.7, so the gain climbs evenly from 0 at full hit points to 1 at 30
    // percent and joins the fixed value below that without a jump: a rate of 0.65 gives about 0.5.
    const float rate = unit->getHPRate();
    return rate < 0.3f ? 1.0f : (1.0f - rate) * 1.4285715f;
}

// ---- the factory ---------------------------------------------------------------------------------

namespace
{

// One table entry: how to build an effect, and whether it acts a single time. `actsOnce` is false
// unless an entry sets it, as the one for 114004 does.
struct SingleMaker {
    std::function<SkillEffect*(const SkillUseEntry& step, unsigned skillID, unsigned src, unsigned tgt)> make;
    bool actsOnce = false;
};

// Fits effects whose constructor takes a single float, whether that is a share, a chance or a
// gain. The three templates differ only in how they read the parameters, and a constructor of
// another shape needs its own lambda in the table.
template <class T> SingleMaker shareOfP1()
{
    return { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) { return new T(s.getFloat("p1")); } };
}

template <class T> SingleMaker floatP1P2()
{
    return { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
        return new T(s.getFloat("p1"), s.getFloat("p2"));
    } };
}

template <class T> SingleMaker intP1FloatP2()
{
    return { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
        return new T(s.getInt("p1"), s.getFloat("p2"));
    } };
}

const std::map<unsigned, SingleMaker>& singleMakers()
{
    // Built on the first call and then shared. An effect class can be created from a step only if
    // its id is listed here.
    static const std::map<unsigned, SingleMaker> makers = {
        { 101000, { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
             return new SkillEffect_101000(s.getFloat("p1"), s.getInt("p2"));
         } } },
        { 103000, shareOfP1<SkillEffect_103000>() },
        { 103103, shareOfP1<SkillEffect_103103>() },
        { 104000, shareOfP1<SkillEffect_104000>() },
        { 104001, shareOfP1<SkillEffect_104001>() },
        { 104002, shareOfP1<SkillEffect_104002>() },
        { 104100, shareOfP1<SkillEffect_104100>() },
        { 104101, shareOfP1<SkillEffect_104101>() },
        { 104102, shareOfP1<SkillEffect_104102>() },
        { 106000, floatP1P2<SkillEffect_106000>() },
        { 106001, intP1FloatP2<SkillEffect_106001>() },
        { 106002, intP1FloatP2<SkillEffect_106002>() },
        { 106003, { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
             // The parameters are crossed on purpose of the constructor's order: `p2` is the hit
             // bonus, which comes first there, and `p1` the damage percentage.
             return new SkillEffect_106003(s.getInt("p2"), s.getFloat("p1"));
         } } },
        { 107100, { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
             return new SkillEffect_107100(s.getInt("p1"));
         } } },
        { 107101, shareOfP1<SkillEffect_107101>() },
        { 107102, shareOfP1<SkillEffect_107102>() },
        { 109001, shareOfP1<SkillEffect_109001>() },
        { 109002, { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
             // The same parameter serves twice, as the defence percentage and as the flat loss of
             // resistance.
             return new SkillEffect_109002(s.getFloat("p1"), s.getInt("p1"));
         } } },
        { 110003, shareOfP1<SkillEffect_110003>() },
        { 110101, shareOfP1<SkillEffect_110101>() },
        { 110102, shareOfP1<SkillEffect_110102>() },
        { 111000, { [](const SkillUseEntry&, unsigned, unsigned, unsigned) { return new SkillEffect_111000(); } } },
        { 112000, floatP1P2<SkillEffect_112000>() },
        { 112001, intP1FloatP2<SkillEffect_112001>() },
        { 112002, floatP1P2<SkillEffect_112002>() },
        { 112100, shareOfP1<SkillEffect_112100>() },
        { 112102, floatP1P2<SkillEffect_112102>() },
        { 113005, shareOfP1<SkillEffect_113005>() },
        { 113100, shareOfP1<SkillEffect_113100>() },
        { 113101, shareOfP1<SkillEffect_113101>() },
        { 113102, shareOfP1<SkillEffect_113102>() },
        { 113103, { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
             return new SkillEffect_113103(s.getInt("p1"));
         } } },
        { 113104, shareOfP1<SkillEffect_113104>() },
        { 113105, { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
             return new SkillEffect_113105(s.getFloat("p1"), s.getFloat("p1"));
         } } },
        { 114004,
            { [](const SkillUseEntry& s, unsigned skillID, unsigned src, unsigned tgt) {
                 // This entry alone uses the skill id and both unit keys, because the effect deals
                 // its damage by itself instead of being told the units through a hook.
                 return new SkillEffect_114004(s.getFloat("p1"), s.getFloat("p2"), skillID, src, tgt);
             },
                true } },
        { 210030, { [](const SkillUseEntry& s, unsigned, unsigned, unsigned) {
             return new SkillEffect_210030(s.getFloat("faintRate"), s.getFloat("faintTime"));
         } } },
        { 210034, { [](const SkillUseEntry&, unsigned, unsigned, unsigned) { return new SkillEffect_210034(); } } },
    };
    return makers;
}

} // namespace

// Returns a new effect for the step's id, or null if the table doesn't know it. In that case
// `actsOnce` is left untouched, so a caller should test the result before relying on the flag.
// `actsOnce` may be null if the caller doesn't need it.
SkillEffect* newSingleSkillEffect(
    const SkillUseEntry& step, unsigned skillID, unsigned sourceIK, unsigned targetIK, bool* actsOnce)
{
    const auto& makers = singleMakers();
    auto it = makers.find(step.getUInt("id"));
    if (it == makers.end())
        return nullptr;
    if (actsOnce)
        *actsOnce = it->second.actsOnce;
    return it->second.make(step, skillID, sourceIK, targetIK);
}
