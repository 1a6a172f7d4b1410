/*
 * Carries out the basic building blocks of skills: effects that act at once when triggered, and
 * effects that sit on a unit and answer its hooks. Instant effects keep index keys instead of unit
 * pointers, so a unit that left the registry between creation and triggering is looked up afresh
 * or left to the controller. A hit is calculated first, may then be cut down in beDamaging, and
 * only what is left is taken from the target and reported to the reaction hooks. Attached effects
 * change attributes, amounts or status through those hooks and announce the change through
 * GameController. The small factories hand references on, so their callers must follow the
 * ownership they describe.
 */
#include "src/model/skill/SkillEffectSub.h"

#include <algorithm>
#include <cstdint>

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Hero.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Unit.h"

namespace
{

void postMessage(const char* name, engine::Ref* payload = nullptr)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), payload);
}

// Keeps a unit alive while an effect acts on it: a death may take it off the registry.
class UnitHold
{
public:
    explicit UnitHold(Unit* unit)
        : _unit(unit)
    {
        if (_unit)
            _unit->retain();
    }
    ~UnitHold()
    {
        if (_unit)
            _unit->release();
    }
    // A copied hold would release the unit a second time without having retained it.
    UnitHold(const UnitHold&) = delete;
    UnitHold& operator=(const UnitHold&) = delete;

private:
    Unit* _unit;
};

// Relies on the order of UnitAttrib: whatever lies outside ATTRIB_MIN_ATTACK to ATTRIB_LUCK counts
// as neither buff nor debuff. An attribute inserted into the enum between the two becomes part of
// the range.
bool isBuffAttribute(UnitAttrib attribute)
{
    return attribute >= ATTRIB_MIN_ATTACK && attribute <= ATTRIB_LUCK;
}

// An attribute effect counts only for its own attribute and, when it has one, while its condition
// holds for the unit; otherwise it adds nothing.
template <typename T>
T attribEffectValue(UnitAttrib own, const SkillAttribCondition& condition, T value, Unit* unit, UnitAttrib attribute)
{
    // The attribute is compared first, so the condition runs only for queries about the effect's
    // own attribute. An empty condition counts as met.
    if (attribute != own || (condition && !condition(unit, attribute)))
        return T(0);
    return value;
}

void notifyAttribChange(Unit* unit)
{
    if (unit)
        GameController::singleton()->notifyUnitChangeAttrib(unit->getIndexKey());
}

} // namespace

// Key 0 stands for "no unit" and is answered without asking the registry. Callers have to expect
// null, since the unit may be gone by the time an effect triggers.
Unit* findSkillUnit(unsigned ik)
{
    return ik == 0 ? nullptr : EntityMgr::singleton()->getEntity<Unit>(ik);
}

// Draws one of 100001 steps, so both ends, 0 and 1, can come up; a draw of 25000 gives 0.25.
float drawSkillFraction()
{
    return float(engine::arc4random() % 100001) * 0.00001f;
}

// The draw is 0 to 99, so a chance of 30 succeeds on 0 to 29, 0 or less never succeeds and 100 or
// more always does. The cast to a signed type matters: compared as unsigned, a negative chance
// would turn into a huge one.
bool rollSkillPercent(int chance)
{
    return int64_t(engine::arc4random() % 100) < chance;
}

bool wearsWeaponOfType(Unit* unit, int itemType)
{
    // The cast gives null for a null unit as well as for one that is not the player, so both end
    // up as false, just like an empty weapon slot.
    auto* player = dynamic_cast<MyPlayer*>(unit);
    Equipment* weapon = player ? player->getEquipmentWithType(EQUIP_WEAPON) : nullptr;
    return weapon && int(weapon->getItemType()) == itemType;
}

// Uses up the caller's reference: the effect must not be touched afterwards unless the caller
// holds another one. The release comes after the attaching so that the effect is still held while
// addSkillBuff runs. Neither pointer may be null.
void attachSkillEffect(Unit* unit, SkillEffect* effect)
{
    unit->addSkillBuff(effect, false);
    effect->release();
}

// Takes over the caller's reference on the inner effect and returns a wrapper whose reference
// belongs to the caller, which makes it fit to be passed straight to attachSkillEffect. The inner
// effect must not be null.
SkillEffect* newTimedEffect(float seconds, SkillEffect* inner)
{
    auto* wrapper = new SkillShortEffect(seconds, inner);
    inner->release();
    return wrapper;
}

// Follows the same ownership as newTimedEffect: the reference on sub is used up and the one on the
// wrapper goes to the caller.
SkillEffect* newPeriodicEffect(float period, int count, SkillEffect* sub, bool immediately)
{
    auto* wrapper = new SkillPeriodEffect(period, count, sub);
    wrapper->setImmediately(immediately);
    sub->release();
    return wrapper;
}

// Compares the sizes without their signs; a change at least as large as the amount gives 0, so a
// cut cannot push an amount past zero. An amount of 100 with a change of -30 gives 70, with -150
// it gives 0.
int applyBoundedChange(int amount, int change)
{
    // Widened before negating, because the smallest int has no positive counterpart in int.
    const int64_t size = amount < 0 ? -int64_t(amount) : int64_t(amount);
    const int64_t changeSize = change < 0 ? -int64_t(change) : int64_t(change);
    if (changeSize < size)
        return clampToInt(int64_t(amount) + change);
    return 0;
}

// ---- instant effects ------------------------------------------------------------------------------

SkillAction::SkillAction(unsigned unitIK, int actionIndex)
    : _unit_ik(unitIK)
    , _action_index(actionIndex)
{
}

void SkillAction::onTriggered()
{
    Unit* unit = findSkillUnit(_unit_ik);
    MYLIB_CHECK_RETURN_VOID(unit);
    // The 100 cancels the division below, so without the flag the rate is the unit's action rate
    // alone. With the flag, an attack speed of 150 makes it one and a half times that.
    const float speed = _use_attack_speed ? float(unit->getFinAttackSpeed()) : 100.0f;
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("ik", StringWithFormat("%u", _unit_ik));
    payload->setString("act", StringWithFormat("%u", unsigned(_action_index)));
    payload->setString("rate", StringWithFormat("%f", double(speed * unit->getFinActionRate() / 100.0f)));
    postMessage("C_SKILL_ACTION", payload);
}

SkillDoubleAttack::SkillDoubleAttack(unsigned unitIK, float chancePercent)
    : SkillAction(unitIK, 3)
    , _chance(chancePercent / 100.0f)
{
    // Set here because the base constructor takes no such argument; the extra blow then plays at
    // the pace of the unit's attack speed.
    _use_attack_speed = true;
}

// Rolls once per call and starts the inherited action when the draw is not above the chance; a
// chance of 25 % is kept as 0.25. The result tells the caller whether the extra action was
// started.
bool SkillDoubleAttack::onAttackingEnemy(Unit*, Unit*)
{
    if (drawSkillFraction() > _chance)
        return false;
    onTriggered();
    return true;
}

SkillQTE::SkillQTE(int chancePercent)
    : _chance(chancePercent)
{
}

// The chance stays in whole percent here, as rollSkillPercent expects, unlike the fractions kept
// by effects that use drawSkillFraction.
void SkillQTE::onTriggered()
{
    if (rollSkillPercent(_chance))
        postMessage("C_QTE_START");
}

SkillBodyEffect::SkillBodyEffect(const std::string& file, unsigned unitIK, const std::string& slot)
    : _file(file)
    , _unit_ik(unitIK)
    , _slot(slot)
{
}

void SkillBodyEffect::onTriggered()
{
    if (_unit_ik == 0 || _file.empty())
        return;
    GameController::singleton()->notifyBodyEffect(_file, _unit_ik, _slot, std::string());
}

SkillFlyEffect::SkillFlyEffect(FlyMode mode, FlyTrack track, FlyDirection direction, const std::string& file,
    unsigned sourceIK, const std::string& sourceSlot, unsigned targetIK, const std::string& targetSlot, float duration)
    : _mode(mode)
    , _track(track)
    , _direction(direction)
    , _file(file)
    , _source_ik(sourceIK)
    , _source_slot(sourceSlot)
    , _target_ik(targetIK)
    , _target_slot(targetSlot)
    , _duration(duration)
{
}

// Only the file is checked; both keys go to the controller without a lookup, so either unit may be
// gone by then.
void SkillFlyEffect::onTriggered()
{
    if (_file.empty())
        return;
    GameController::singleton()->notifyFlyEffect(
        int(_mode), int(_track), int(_direction), _file, _source_ik, _source_slot, _target_ik, _target_slot, _duration);
}

SkillSceneEffect::SkillSceneEffect(
    const std::string& file, const std::string& root, unsigned positionIK, const std::string& positionSlot)
    : _file(file)
    , _root(root)
    , _position_ik(positionIK)
    , _position_slot(positionSlot)
{
}

void SkillSceneEffect::onTriggered()
{
    if (_file.empty())
        return;
    GameController::singleton()->notifySceneEffect(_file, _root, _position_ik, _position_slot);
}

SkillDamage::SkillDamage(unsigned skillID, unsigned sourceIK, unsigned targetIK, DamageMode mode, DamageType type,
    int value, bool critical, bool overTime)
    : _skill_id(skillID)
    , _source_ik(sourceIK)
    , _target_ik(targetIK)
    , _mode(mode)
    , _type(type)
    , _value(value)
    , _critical(critical)
    , _over_time(overTime)
{
}

void SkillDamage::onTriggered()
{
    GameController::singleton()->dealDamageUnit(
        _skill_id, _source_ik, _target_ik, _mode, _type, _value, _critical, _over_time, _pass_on);
}

SkillHurt::SkillHurt(unsigned targetIK, DamageMode mode, DamageType type, int value)
    : _target_ik(targetIK)
    , _mode(mode)
    , _type(type)
    , _value(value)
{
}

// A missing target is an ordinary case here and is passed over quietly.
void SkillHurt::onTriggered()
{
    Unit* target = findSkillUnit(_target_ik);
    if (!target)
        return;
    GameController::singleton()->dealHurtUnit(_mode, _type, target, _value, false);
}

SkillSuckDamage::SkillSuckDamage(unsigned skillID, unsigned sourceIK, unsigned targetIK, DamageType type, int value,
    float suckPercent, bool critical, bool overTime)
    : _skill_id(skillID)
    , _source_ik(sourceIK)
    , _target_ik(targetIK)
    , _type(type)
    , _value(value)
    , _suck(suckPercent / 100.0f)
    , _critical(critical)
    , _over_time(overTime)
{
}

// Calculates the hit, lets the target change it, takes the hit points, reports the result, and
// only then runs the target's reaction and heals the source by a share of what got through. With a
// share of 50 %, a total of 75 heals 37, as the fraction is cut off.
void SkillSuckDamage::onTriggered()
{
    Unit* src = findSkillUnit(_source_ik);
    Unit* tgt = findSkillUnit(_target_ik);
    MYLIB_CHECK_RETURN_VOID(src && tgt);
    // Both units are still read in the death check at the end, after calls that may have killed
    // either of them and dropped it from the registry.
    UnitHold holdSource(src);
    UnitHold holdTarget(tgt);
    GameController* controller = GameController::singleton();
    DamageInfo hit = src->calSkillDamage(tgt, _skill_id, DamageMode::SKILL, _type, _value, _critical, _over_time);
    bool protect = false;
    tgt->beDamaging(hit, &protect);
    // Has to be summed after beDamaging, which gets the hit by reference and may lower its
    // amounts; summed earlier, absorbed damage would still cost hit points and feed the source.
    const int total = hit.total();
    if (total != 0)
        tgt->beHurt(DamageMode::SKILL, total);
    // Sent even when the total is 0, so a fully absorbed hit is still reported. The hit points are
    // read after beHurt and are those left over.
    controller->notifyDamage(
        tgt->getIndexKey(), DamageMode::SKILL, _type, total, tgt->getCurHP(), hit.critical, protect);
    if (total > 0) {
        tgt->onDamagedByEnemy(src, hit, total);
        controller->dealRecoverUnit(src, DamageMode::SKILL, truncToInt(_suck * float(total)), 0, false);
    }
    // The source is checked too, because the target's reaction may hurt it, as SkillDamageBack
    // does.
    if (src->isDead() || tgt->isDead())
        postMessage("C_DEATH_CLEARING");
}

SkillMPLoss::SkillMPLoss(unsigned drainedIK, unsigned refreshedIK, int amount)
    : _drained_ik(drainedIK)
    , _refreshed_ik(refreshedIK)
    , _amount(amount)
{
}

// The unit that loses mana and the one whose attributes are announced as changed are given
// separately and may differ.
void SkillMPLoss::onTriggered()
{
    Unit* tgt = findSkillUnit(_drained_ik);
    MYLIB_CHECK_RETURN_VOID(tgt);
    tgt->drainMP(_amount);
    GameController::singleton()->notifyUnitChangeAttrib(_refreshed_ik);
}

SkillRecover::SkillRecover(DamageMode mode, unsigned unitIK, int hitPoints, int mana)
    : _mode(mode)
    , _unit_ik(unitIK)
    , _hit_points(hitPoints)
    , _mana(mana)
{
}

void SkillRecover::onTriggered()
{
    Unit* src = findSkillUnit(_unit_ik);
    MYLIB_CHECK_RETURN_VOID(src);
    GameController::singleton()->dealRecoverUnit(src, DamageMode::SKILL, _hit_points, _mana, _pass_on);
}

SkillAttack::SkillAttack(
    unsigned sourceIK, unsigned targetIK, float ratePercent, bool mustHit, bool mustCritical, bool qte, bool passOn)
    : _source_ik(sourceIK)
    , _target_ik(targetIK)
    , _rate(ratePercent / 100.0f)
    , _must_hit(mustHit)
    , _must_critical(mustCritical)
    , _qte(qte)
    , _pass_on(passOn)
{
}

// Makes one attack blow outside the normal attack: calculate, let the target change it, take the
// hit points, report it, then run the recovery and the hooks of both sides. The report goes out
// before the hooks, so whatever they cause is reported after the blow itself.
void SkillAttack::onTriggered()
{
    Unit* src = findSkillUnit(_source_ik);
    Unit* tgt = findSkillUnit(_target_ik);
    MYLIB_CHECK_RETURN_VOID(src && tgt);
    UnitHold holdSource(src);
    UnitHold holdTarget(tgt);
    GameController* controller = GameController::singleton();

    // Read once before the blow, so that the bonus here and the forced miss below are decided on
    // the same state even if the blow changes it.
    const int qteState = tgt->getQTEState();
    float rate = _rate;
    // A blow of 150 % has a rate of 1.5 and gets 1.65 here.
    if (_qte && qteState == -1)
        rate *= 1.1f;
    DamageInfo hit = src->calAttackDamage(tgt, DamageMode::SKILL, _must_hit, _must_critical, rate);
    bool protect = false;
    int total = 0;
    // Turns the calculated blow into a miss whatever mustHit asked for. The amounts are cleared as
    // well, because the hit is still passed to notifyAttackHit, and the later steps are skipped
    // since hit.hit is false.
    if (_qte && qteState == 1) {
        hit.hit = false;
        for (int& amount : hit.damage)
            amount = 0;
    } else if (hit.hit) {
        tgt->beDamaging(hit, &protect);
        total = hit.total();
        if (total != 0)
            tgt->beHurt(DamageMode::ATTACK, total);
    }
    controller->notifyAttackHit(
        src->getIndexKey(), tgt->getIndexKey(), src->getDirection(), tgt->getCurHP(), hit, protect);
    if (tgt == controller->getMyPlayer())
        controller->notifyPlayerAttribChange();

    // Depends on the blow landing, not on its damage: one absorbed down to 0 still brings the
    // recovery per hit and still calls onHitEnemy with a total of 0.
    if (hit.hit) {
        // The recovery per hit is read from Hero, so a source of another kind goes without it.
        if (auto* hero = dynamic_cast<Hero*>(src)) {
            const int hp = hero->getFinHPRecoverHit();
            const int mp = hero->getFinMPRecoverHit();
            if (hp > 0 || mp > 0)
                controller->dealRecoverUnit(src, DamageMode::ATTACK, hp, mp, true);
        }
        src->onHitEnemy(tgt, total, hit);
        // The target reacts only to real damage, and only if the blow was made with passOn;
        // without it, effects that answer damage stay out of the blow.
        if (total >= 1 && _pass_on)
            tgt->onDamagedByEnemy(src, hit, total);
    }
    if (src->isDead() || tgt->isDead())
        postMessage("C_DEATH_CLEARING");
}

SkillSteal::SkillSteal(int chancePercent)
    : _chance(chancePercent)
{
}

// Despite the general name it always acts on the player, whatever unit used the skill, and takes
// one red bottle. The roll comes first, so a failed one announces nothing.
void SkillSteal::onTriggered()
{
    if (!rollSkillPercent(_chance))
        return;
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    if (!player)
        return;
    player->addBottle(BOTTLE_RED, -1);
    controller->notifyPlayerAssetChange();
}

// ---- attached effects -----------------------------------------------------------------------------

SkillBenefit::SkillBenefit(unsigned skillID, int levels)
    : _skill_id(skillID)
    , _levels(levels)
{
}

// A skill ID of 0 makes the levels count for every skill.
int SkillBenefit::getSkillBenefit(Unit*, unsigned skillID)
{
    return _skill_id == 0 || _skill_id == skillID ? _levels : 0;
}

void SkillProtect::beDamaging(Unit*, DamageInfo& hit, bool* protect)
{
    // Clears the amounts but leaves hit.hit as it is, so the blow still counts as landed. The flag
    // tells the caller that the damage was prevented, not merely low.
    for (int& amount : hit.damage)
        amount = 0;
    if (protect)
        *protect = true;
}

SkillAttribBenefit::SkillAttribBenefit(UnitAttrib attribute, int benefit)
    : _attribute(attribute)
    , _benefit(benefit)
{
}

// The sign of the value decides, so a benefit of 0 is neither buff nor debuff. The condition is
// not asked: an effect whose condition fails at the moment still counts as a buff.
bool SkillAttribBenefit::isBuff()
{
    return isBuffAttribute(_attribute) && _benefit > 0;
}

bool SkillAttribBenefit::isDebuff()
{
    return isBuffAttribute(_attribute) && _benefit < 0;
}

int SkillAttribBenefit::getAttribBenefit(Unit* unit, Unit*, UnitAttrib attribute)
{
    return attribEffectValue(_attribute, _condition, _benefit, unit, attribute);
}

// The unit's values are worked out by asking its effects, so nothing is written to the unit; the
// change only has to be announced, here and again on detaching.
void SkillAttribBenefit::onAttachedToUnit(Unit* unit)
{
    notifyAttribChange(unit);
}

void SkillAttribBenefit::onDetachedFromUnit(Unit* unit)
{
    notifyAttribChange(unit);
}

SkillAttribGain::SkillAttribGain(UnitAttrib attribute, float gain)
    : _attribute(attribute)
    , _gain(gain)
{
}

bool SkillAttribGain::isBuff()
{
    return isBuffAttribute(_attribute) && _gain > 0.0f;
}

bool SkillAttribGain::isDebuff()
{
    return isBuffAttribute(_attribute) && _gain < 0.0f;
}

// Works as getAttribBenefit does in SkillAttribBenefit, but answers the separate query for gains.
float SkillAttribGain::getAttribGain(Unit* unit, Unit*, UnitAttrib attribute)
{
    return attribEffectValue(_attribute, _condition, _gain, unit, attribute);
}

void SkillAttribGain::onAttachedToUnit(Unit* unit)
{
    notifyAttribChange(unit);
}

void SkillAttribGain::onDetachedFromUnit(Unit* unit)
{
    notifyAttribChange(unit);
}

// Either table may be null and then counts as all zeros. A table that is given must have an entry
// for every mode or every damage type, as it is read to the end.
SkillDamageShares::SkillDamageShares(const float* modePercents, const float* elementPercents)
{
    for (int i = 0; i < SKILL_DAMAGE_MODE_COUNT; ++i)
        mode[i] = modePercents ? modePercents[i] / 100.0f : 0.0f;
    for (int i = 0; i < DAMAGE_TYPE_COUNT; ++i)
        element[i] = elementPercents ? elementPercents[i] / 100.0f : 0.0f;
}

// Takes the shares from the amounts of the first calculation and adds them to the current ones, so
// several changes add up instead of multiplying. If the first amount was 100 and another effect
// has brought it to 80, a share of 0.5 adds 50 and gives 130, not 120.
void SkillDamageShares::changeHit(const DamageInfo& first, DamageInfo* hit) const
{
    if (!hit)
        return;
    const int modeIndex = int(first.mode);
    // A mode outside the table gets no mode share, but the element shares still apply.
    const float modeShare = modeIndex >= 0 && modeIndex < SKILL_DAMAGE_MODE_COUNT ? mode[modeIndex] : 0.0f;
    for (int e = 0; e < DAMAGE_TYPE_COUNT; ++e) {
        // The two shares are added: 10 % for the mode and 20 % for the element change the amount
        // by 30 %, and opposite shares can cancel out.
        const float share = element[e] + modeShare;
        const int firstAmount = first.damage[e];
        if (share == 0.0f || firstAmount == 0)
            continue;
        hit->damage[e] = applyBoundedChange(hit->damage[e], truncToInt(share * float(firstAmount)));
    }
}

SkillDamageChange::SkillDamageChange(const float* modePercents, const float* elementPercents)
    : _shares(modePercents, elementPercents)
{
}

void SkillDamageChange::afterDamageCalculation(Unit*, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    _shares.changeHit(snapshot, hit);
}

SkillBeDamageChange::SkillBeDamageChange(const float* modePercents, const float* elementPercents)
    : _shares(modePercents, elementPercents)
{
}

void SkillBeDamageChange::afterBeDamageCalculation(Unit*, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    _shares.changeHit(snapshot, hit);
}

SkillDamageBack::SkillDamageBack(DamageMode mode, float sharePercent, int damage)
    : _mode(mode)
    , _rate(sharePercent / 100.0f)
    , _damage(damage)
{
}

// Answers only blows of its own mode that are not over time. The flat damage is a fallback, not an
// addition: at 10 %, a blow of 50 returns 5, while one of 9 comes to 0.9, is cut to 0 and returns
// the flat damage instead.
void SkillDamageBack::onDamagedByEnemy(Unit*, Unit* attacker, const DamageInfo& hit, int damage)
{
    if (hit.mode != _mode || hit.overTime || !attacker)
        return;
    int back = truncToInt(_rate * float(damage));
    if (back == 0)
        back = _damage;
    if (back > 0)
        GameController::singleton()->dealHurtUnit(DamageMode::SKILL, DAMAGE_PHYSICAL, attacker, back, false);
}

SkillSuckRed::SkillSuckRed(float sharePercent)
    : _rate(sharePercent / 100.0f)
{
}

void SkillSuckRed::onHitEnemy(Unit* unit, Unit*, int damage, const DamageInfo&)
{
    // The fraction is cut off, so small blows may bring nothing: 5 % of 19 is 0.95 and heals 0.
    const int gained = truncToInt(float(damage) * _rate);
    if (gained > 0 && unit)
        GameController::singleton()->dealRecoverUnit(unit, DamageMode::ATTACK, gained, 0, false);
}

SkillRecoverChange::SkillRecoverChange(float sharePercent)
    : _share(sharePercent / 100.0f)
{
}

// The share is taken from the base amount and added to the running one, so it does not build on
// what other effects changed. At -50 %, a base of 100 and a running amount of 120 give 70; the
// result is kept from falling below 0, so a recovery cannot turn into a loss.
void SkillRecoverChange::afterRecoverCalculation(Unit*, DamageMode, UnitAttrib, int base, int* amount)
{
    if (!amount)
        return;
    *amount = truncToInt(std::max(_share * float(base) + float(*amount), 0.0f));
}

SkillAdditionalAttack::SkillAdditionalAttack(int physical, int fire, int cold, int light, int poison)
    : _physical(physical)
    , _fire(fire)
    , _cold(cold)
    , _light(light)
    , _poison(poison)
{
}

void SkillAdditionalAttack::beforeDamageCalculation(Unit*, Unit*, int* ownAdjust, int*, DamageInfo, DamageInfo*)
{
    if (!ownAdjust)
        return;
    // The physical part goes to both ends, which shifts the attack range without widening it. Each
    // sum is made in 64 bits and then clamped, so large bonuses cannot overflow.
    ownAdjust[ATTRIB_MIN_ATTACK] = clampToInt(int64_t(ownAdjust[ATTRIB_MIN_ATTACK]) + _physical);
    ownAdjust[ATTRIB_MAX_ATTACK] = clampToInt(int64_t(ownAdjust[ATTRIB_MAX_ATTACK]) + _physical);
    ownAdjust[ATTRIB_FIRE_ATTACK] = clampToInt(int64_t(ownAdjust[ATTRIB_FIRE_ATTACK]) + _fire);
    ownAdjust[ATTRIB_COLD_ATTACK] = clampToInt(int64_t(ownAdjust[ATTRIB_COLD_ATTACK]) + _cold);
    ownAdjust[ATTRIB_LIGHT_ATTACK] = clampToInt(int64_t(ownAdjust[ATTRIB_LIGHT_ATTACK]) + _light);
    ownAdjust[ATTRIB_POISON_ATTACK] = clampToInt(int64_t(ownAdjust[ATTRIB_POISON_ATTACK]) + _poison);
}

SkillShield::SkillShield(int shield)
    : _shield(shield)
{
}

// Uses up the shield on the damage types in array order. A shield of 100 against amounts of 60 and
// 70 absorbs the 60 fully, has 40 left, lets 30 of the 70 through and is then empty. It does not
// set the protect flag, and once empty it lets everything pass.
void SkillShield::beDamaging(Unit*, DamageInfo& hit, bool*)
{
    for (int& amount : hit.damage) {
        if (_shield <= 0)
            break;
        // A negative amount would otherwise be subtracted from the shield and make it grow.
        if (amount <= 0)
            continue;
        if (amount > _shield) {
            amount -= _shield;
            _shield = 0;
            break;
        }
        _shield -= amount;
        amount = 0;
    }
}

SkillSpeedUp::SkillSpeedUp(int benefit)
    : _benefit(benefit)
{
}

int SkillSpeedUp::getActionRateBenefit(Unit*)
{
    return _benefit;
}

// The action rate has its own announcement, apart from the attribute change that the attribute
// effects send.
void SkillSpeedUp::onAttachedToUnit(Unit* unit)
{
    if (unit)
        GameController::singleton()->notifyUnitActionRate(unit->getIndexKey());
}

void SkillSpeedUp::onDetachedFromUnit(Unit* unit)
{
    if (unit)
        GameController::singleton()->notifyUnitActionRate(unit->getIndexKey());
}

bool SkillFaint::isControl()
{
    return true;
}

// Statuses are counted on the unit, so several faints can overlap. Every attaching adds one and
// the matching detaching removes one; the count returned goes along with the announcement.
void SkillFaint::onAttachedToUnit(Unit* unit)
{
    if (!unit)
        return;
    const unsigned ik = unit->getIndexKey();
    const int count = unit->addAbnormalStatus(AbnormalStatus::FAINT);
    GameController* controller = GameController::singleton();
    controller->notifyAbnormalStatus(ik, AbnormalStatus::FAINT, true, count);
    controller->notifyBodyEffect("pe-3-3-1", ik, "dp-2", "faint");
}

void SkillFaint::onDetachedFromUnit(Unit* unit)
{
    if (!unit)
        return;
    const int count = unit->removeAbnormalStatus(AbnormalStatus::FAINT);
    GameController::singleton()->notifyAbnormalStatus(unit->getIndexKey(), AbnormalStatus::FAINT, false, count);
}

SkillFroze::SkillFroze(bool qte)
    : _qte(qte)
{
}

bool SkillFroze::isControl()
{
    return true;
}

void SkillFroze::onAttachedToUnit(Unit* unit)
{
    // Remembers whether this attachment really added the status. It is reset first so that an
    // earlier attachment leaves no trace when the freeze is refused below.
    _froze = false;
    if (!unit || (_qte && unit->getQTEState() == 1))
        return;
    _froze = true;
    const unsigned ik = unit->getIndexKey();
    const int count = unit->addAbnormalStatus(AbnormalStatus::FROZEN);
    GameController* controller = GameController::singleton();
    controller->notifyAbnormalStatus(ik, AbnormalStatus::FROZEN, true, count);
    controller->notifyBodyEffect("pe-3-2-1", ik, "dp-3", "froze");
}

void SkillFroze::onDetachedFromUnit(Unit* unit)
{
    // A refused freeze added nothing, so removing a status here would take away one that another
    // effect had put on the unit.
    if (!_froze || !unit)
        return;
    _froze = false;
    const int count = unit->removeAbnormalStatus(AbnormalStatus::FROZEN);
    GameController::singleton()->notifyAbnormalStatus(unit->getIndexKey(), AbnormalStatus::FROZEN, false, count);
}

SkillFloorBottle::SkillFloorBottle(int bottles)
    : _bottles(bottles)
{
}

// The same number is added to both colours, and the asset change is announced once, after both
// have been added.
void SkillFloorBottle::onArriveFloor(MyPlayer* player, unsigned, int)
{
    if (!player)
        return;
    player->addBottle(BOTTLE_RED, _bottles);
    player->addBottle(BOTTLE_BLUE, _bottles);
    GameController* controller = GameController::singleton();
    controller->notifyObtainBottle(BOTTLE_RED, 0);
    controller->notifyObtainBottle(BOTTLE_BLUE, 0);
    controller->notifyPlayerAssetChange();
}
