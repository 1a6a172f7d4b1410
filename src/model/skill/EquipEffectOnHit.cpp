/*
 * Turns a landed hit of the bearer into something extra: more damage, a lasting effect on the
 * target, a boost for the bearer or stolen gold. Each onHitEnemy first filters the hit, then, in
 * all rows but 361 and the critical ones, draws once against _param1, and only then acts through
 * the helpers at the top. Those helpers work out amounts as percentages at that moment, and either
 * send them to the GameController at once or wrap them in timed or periodic effects attached to a
 * unit. Row 313 alone keeps state between calls: a sum of gold cleared on entering a battle,
 * raised by hits and paid out when the battle is won.
 */
#include "src/model/skill/EquipEffectOnHit.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/seams.h"
#include "src/control/GameController.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/EquipEffectCombat.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Unit.h"

namespace
{

// Whatever the rows deal themselves carries DamageMode::EFFECT and so fails this test. That keeps
// one affix's extra damage from setting off another, or itself, should it be reported back through
// onHitEnemy.
bool isPlainHit(const DamageInfo& hit)
{
    return hit.mode == DamageMode::ATTACK;
}

// One draw per event; a chance of 0 or less never succeeds, 100 or more always does.
bool roll(int chance)
{
    // The draw lies between 0 and 99, so a chance of 30 succeeds on 0 to 29. Both sides are
    // widened to a signed type because an unsigned comparison would turn a negative chance into a
    // huge one that always succeeds.
    return int64_t(engine::arc4random() % 100) < int64_t(chance);
}

// Multiplies in float, so a large percentage of a large value cannot overflow an int on the way:
// 25 percent of 210 reaches truncToInt as 52.5. Floats hold whole numbers exactly only up to about
// 16.7 million, so results from larger values are approximate.
int pct(int percent, int value)
{
    return truncToInt(float(percent) / 100.0f * float(value));
}

GameController* controller()
{
    return GameController::singleton();
}

// Through the victim's full damage calculation, without its be-damaged hooks.
void dealDamage(Unit* source, Unit* victim, DamageType type, int amount)
{
    controller()->dealDamageUnit(
        0, source->getIndexKey(), victim->getIndexKey(), DamageMode::EFFECT, type, amount, false, false, false);
}

// Unlike dealDamage this passes no source, so the loss is not credited to the bearer. Used where
// the amount is a share of hit points or a flat number rather than a share of attack.
void hurt(Unit* victim, DamageType type, int amount)
{
    controller()->dealHurtUnit(DamageMode::EFFECT, type, victim, amount, false);
}

// Only builds the effect; nothing happens until the caller wraps it in a periodic effect and
// attaches that. The amount is already fixed here, so a later change of the bearer's attack does
// not alter the number handed over. The units are named by index key, not held by pointer.
SkillEffect* tick(Unit* source, Unit* victim, DamageType type, int amount, bool overTime)
{
    auto* damage = new SkillDamage(
        0, source->getIndexKey(), victim->getIndexKey(), DamageMode::EFFECT, type, amount, false, overTime);
    damage->setPassOn(false);
    return damage;
}

void bodyNotice(const char* effect, Unit* unit, const char* slot, const char* key)
{
    controller()->notifyBodyEffect(effect, unit->getIndexKey(), slot, key);
}

void sceneNotice(const char* effect, const char* root, Unit* unit, const char* slot)
{
    controller()->notifySceneEffect(effect, root, unit->getIndexKey(), slot);
}

// Every row answers plain hits with both units present.
bool canAct(Unit* unit, Unit* target, const DamageInfo& hit)
{
    // The null tests come first and the callers roll only after this passes, so a hit that cannot
    // count uses up no random draw and the rows may use both pointers freely.
    return unit && target && isPlainHit(hit);
}

// The rows behind this test do not roll: each critical plain hit sets them off, and their _param1
// is a strength, not a chance.
bool canActOnCritical(Unit* unit, Unit* target, const DamageInfo& hit)
{
    return canAct(unit, target, hit) && hit.critical;
}

// With 40 percent and a final average attack of 250, 100 goes into the damage calculation; what
// the target loses is decided there.
void strikeElement(Unit* unit, Unit* target, int percent, DamageType type)
{
    dealDamage(unit, target, type, pct(percent, unit->getFinAverageAttack()));
}

// Three ticks a second apart on the target, the flight shown at once and then with each tick.
void burnWithFlight(Unit* unit, Unit* target, int percent, DamageType type, const char* flight)
{
    // The percentage is per tick, not for the whole burn: 25 percent of an attack of 200 is 50 a
    // tick, or 150 over the three, before the target's own calculation.
    attachSkillEffect(
        target, newPeriodicEffect(1.0f, 3, tick(unit, target, type, pct(percent, unit->getFinAverageAttack()), true)));
    auto* fly = new SkillFlyEffect(FlyMode(1), FlyTrack(0), FlyDirection(0), flight, unit->getIndexKey(), "fx-3",
        target->getIndexKey(), "dp-1", 1.0f);
    attachSkillEffect(target, newPeriodicEffect(1.0f, 3, fly, true));
}

// Here too the percentage applies to each tick, so raising the count raises the total rather than
// spreading it thinner.
void attachTicks(Unit* unit, Unit* target, int count, int percent, DamageType type)
{
    attachSkillEffect(target,
        newPeriodicEffect(1.0f, count, tick(unit, target, type, pct(percent, unit->getFinAverageAttack()), true)));
}

// The arguments must keep the order of the element table. Its first slot stays 0 and cannot be set
// from here, and the null first argument means no change by damage mode is given.
SkillEffect* elementChange(int fire, int cold, int light, int poison)
{
    const float elements[DAMAGE_TYPE_COUNT] = { 0.0f, float(fire), float(cold), float(light), float(poison) };
    return new SkillDamageChange(nullptr, elements);
}

// Takes the loss as a positive percentage and negates it: 20 is attached as a gain of -20 for four
// seconds. Passing a negative number would raise the attribute instead. No check is made for an
// earlier loss still running on the target.
void lowerTargetAttrib(Unit* target, UnitAttrib attribute, int percent)
{
    attachSkillEffect(target, newTimedEffect(4.0f, new SkillAttribGain(attribute, -float(percent))));
    bodyNotice("pe-9-9-1", target, "dp-1", "");
}

} // namespace

void EquipEffect_300::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    // The usual shape of a rolled row: _param1 is the chance in percent and _param2 the strength.
    // The filter has to stand before the roll and before any use of the pointers.
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    strikeElement(unit, target, _param2, DAMAGE_FIRE);
    sceneNotice("pe-9-1-1", "scene_unit", target, "dp-1");
}

void EquipEffect_301::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    strikeElement(unit, target, _param2, DAMAGE_COLD);
    sceneNotice("pe-9-2-1", "scene_unit", target, "dp-1");
}

void EquipEffect_302::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    strikeElement(unit, target, _param2, DAMAGE_LIGHT);
    sceneNotice("pe-3-1-1", "scene_orna", target, "");
}

void EquipEffect_303::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    // The share is of what the target has left, so repeated hits take less each time: 10 percent
    // of 500 is 50, and of the remaining 450 it is 45.
    hurt(target, DAMAGE_PHYSICAL, pct(_param2, target->getCurHP()));
    bodyNotice("pe-3-4-2", target, "", "");
}

void EquipEffect_304::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    // Measured on the bearer's maximum hit points, so the amount is the same against a weak target
    // and a strong one.
    hurt(target, DAMAGE_PHYSICAL, pct(_param2, unit->getFinMaxHP()));
    bodyNotice("pe-3-4-2", target, "", "");
}

void EquipEffect_305::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    burnWithFlight(unit, target, _param2, DAMAGE_FIRE, "pe-9-1-2");
}

void EquipEffect_306::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    burnWithFlight(unit, target, _param2, DAMAGE_COLD, "pe-9-2-2");
}

void EquipEffect_307::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachTicks(unit, target, 3, _param2, DAMAGE_LIGHT);
    // A second periodic effect with the same interval and count repeats the visual beside the
    // damage, as the damage effect itself draws nothing here.
    attachSkillEffect(target,
        newPeriodicEffect(1.0f, 3, new SkillSceneEffect("pe-9-6-1", "scene_unit", target->getIndexKey(), ""), true));
}

void EquipEffect_308::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachTicks(unit, target, 3, _param2, DAMAGE_POISON);
    sceneNotice("pe-9-7-1", "scene_unit", target, "dp-1");
}

void EquipEffect_309::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachTicks(unit, target, 3, _param2, DAMAGE_PHYSICAL);
    sceneNotice("pe-9-8-1", "scene_unit", target, "dp-1");
}

void EquipEffect_310::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachTicks(unit, target, 3, _param2, DAMAGE_POISON);
    // The defense loss lasts three seconds to match the three ticks. Its size is fixed at 10 and
    // does not follow the affix parameters.
    attachSkillEffect(target, newTimedEffect(3.0f, new SkillAttribGain(ATTRIB_DEFENSE, -10.0f)));
}

void EquipEffect_311::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachTicks(unit, target, 1, _param2, DAMAGE_FIRE);
}

void EquipEffect_312::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachTicks(unit, target, 3, _param2, DAMAGE_POISON);
}

void EquipEffect_313::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    // Gold is stolen only by a MyPlayer from a Monster; with any other pair the roll has been
    // spent and nothing more happens.
    auto* monster = dynamic_cast<Monster*>(target);
    if (!dynamic_cast<MyPlayer*>(unit) || !monster)
        return;
    // The likelier the theft, the smaller the share, down to a floor of 10 percent: a chance of 5
    // takes 25 percent, while chances of 20 and 25 both take 10. With a share of 25, a monster
    // holding 300 gold yields 75.
    const int64_t share = std::max<int64_t>(30 - int64_t(_param1), 10);
    int gold = clampToInt(share * monster->getGold() / 100);
    // The integer division can give 0, so a successful theft is raised to at least 1, even from a
    // monster without gold.
    if (gold < 1)
        gold = 1;
    // The sum is formed in 64 bits and then clamped, so it stops at the limit instead of wrapping.
    // The gold is announced now but not yet the player's; onLeaveBattle pays it.
    _total_gold = clampToInt(int64_t(_total_gold) + gold);
    controller()->notifyObtainBaseAsset(0, gold, 0);
}

void EquipEffect_313::onEnterBattle(Unit*, Unit*)
{
    // A battle that was not won leaves its sum standing, since onLeaveBattle returns early.
    // Clearing it here keeps that gold out of the next battle's payout.
    setTotalGold(0);
}

void EquipEffect_313::onLeaveBattle(Unit* unit, Unit*, BattleResult result)
{
    auto* player = dynamic_cast<MyPlayer*>(unit);
    if (!player || result != BattleResult::WON)
        return;
    if (_total_gold >= 1) {
        // The gold is added before the change is announced, so that listeners read the new
        // balance. The sum is then zeroed, and a repeated call pays nothing twice.
        player->addGold(ASSET_OP_SKILL_EFFECT, _total_gold);
        controller()->notifyPlayerAssetChange();
        _total_gold = 0;
    }
}

void EquipEffect_314::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachSkillEffect(target, newTimedEffect(2.0f, new SkillFroze(false)));
}

void EquipEffect_315::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachSkillEffect(target, newTimedEffect(2.0f, new SkillFaint()));
}

void EquipEffect_320::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    // The mark goes on the bearer, not on the target, so it helps later attacks within three
    // seconds, whoever they are aimed at.
    attachSkillEffect(unit, newTimedEffect(3.0f, EquipEffectCombat::newSureCriticalMark()));
    bodyNotice("pe-9-5-2", unit, "ap-4", "euqeff320");
}

void EquipEffect_321::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, EquipEffectCombat::newStatusMark(AbnormalStatus::UPPER_ATTACK)));
    bodyNotice("pe-9-6-1", unit, "ap-4", "euqeff321");
}

void EquipEffect_323::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    // Rows 323 to 326 differ in which element slot receives _param2, and in the effect shown; the
    // other slots stay at 0.
    attachSkillEffect(unit, newTimedEffect(4.0f, elementChange(_param2, 0, 0, 0)));
    bodyNotice("pe-9-6-1", unit, "ap-4", "");
}

void EquipEffect_324::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, elementChange(0, _param2, 0, 0)));
    bodyNotice("pe-9-13-1", unit, "ap-4", "");
}

void EquipEffect_325::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, elementChange(0, 0, _param2, 0)));
    bodyNotice("pe-9-14-1", unit, "ap-4", "");
}

void EquipEffect_326::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, elementChange(0, 0, 0, _param2)));
    bodyNotice("pe-9-18-1", unit, "ap-4", "");
}

// Defines rows that differ only in the attribute they lower. The chance is _param1 and the loss
// _param2, given as a positive number because lowerTargetAttrib does the negating.
#define EQUIP_EFFECT_ONHIT_LOWER(n, attribute)                                                                         \
    void EquipEffect_##n::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)                             \
    {                                                                                                                  \
        if (!canAct(unit, target, hit) || !roll(_param1))                                                              \
            return;                                                                                                    \
        lowerTargetAttrib(target, attribute, _param2);                                                                 \
    }
EQUIP_EFFECT_ONHIT_LOWER(330, ATTRIB_DEFENSE)
EQUIP_EFFECT_ONHIT_LOWER(331, ATTRIB_FIRE_RESIST)
EQUIP_EFFECT_ONHIT_LOWER(332, ATTRIB_COLD_RESIST)
EQUIP_EFFECT_ONHIT_LOWER(333, ATTRIB_LIGHT_RESIST)
EQUIP_EFFECT_ONHIT_LOWER(334, ATTRIB_POISON_RESIST)
EQUIP_EFFECT_ONHIT_LOWER(335, ATTRIB_DODGE)
EQUIP_EFFECT_ONHIT_LOWER(336, ATTRIB_HIT)
EQUIP_EFFECT_ONHIT_LOWER(337, ATTRIB_ATTACK_SPEED)
EQUIP_EFFECT_ONHIT_LOWER(338, ATTRIB_ATTACK)
#undef EQUIP_EFFECT_ONHIT_LOWER

void EquipEffect_339::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    // Worked out now and captured by value, because the callback runs long after this call has
    // returned. It holds neither the affix nor the bearer, so it does not depend on either still
    // existing.
    const int amount = pct(_param2, unit->getFinAverageAttack());
    auto* mark = new SkillFreeEffect();
    // The answering strike carries the third flag and raises no be-damaged hooks, so it never
    // answers itself.
    mark->setBeDamagedCall([amount](Unit* marked, Unit* attacker, const DamageInfo&, int) {
        if (!marked || !attacker)
            return;
        // The strike is credited to whoever hit the marked unit, not necessarily the bearer, yet
        // its size still comes from the bearer's attack: 25 percent of 240 gives 60 for any
        // attacker.
        controller()->dealDamageUnit(0, attacker->getIndexKey(), marked->getIndexKey(), DamageMode::EFFECT,
            DAMAGE_LIGHT, amount, false, true, false);
    });
    attachSkillEffect(target, newTimedEffect(4.0f, mark));
    bodyNotice("pe-9-9-1", target, "dp-1", "");
}

void EquipEffect_340::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    // Only the first damage mode slot is filled, and no element table is given, so the change
    // depends on the mode of the incoming damage and not on its element.
    const float modes[SKILL_DAMAGE_MODE_COUNT] = { float(_param2), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    attachSkillEffect(target, newTimedEffect(4.0f, new SkillBeDamageChange(modes, nullptr)));
    bodyNotice("pe-9-9-1", target, "dp-1", "");
}

void EquipEffect_341::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    const int amount = pct(_param2, unit->getFinMaxHP());
    auto* mark = new SkillFreeEffect();
    // The mark sits on the target but acts when the target strikes: the unit it hits recovers. The
    // amount is a share of the bearer's maximum hit points, even when another unit is the one
    // struck.
    mark->setHitCall([amount](Unit*, Unit* struck, int, const DamageInfo&) {
        if (!struck)
            return;
        // The recovery is triggered by hand and never attached to a unit, so this code must give
        // up its own reference. The release comes last because the object may be gone after it.
        auto* recover = new SkillRecover(DamageMode::EFFECT, struck->getIndexKey(), amount, 0);
        recover->onTriggered();
        recover->release();
    });
    attachSkillEffect(target, newTimedEffect(4.0f, mark));
    bodyNotice("pe-9-9-1", target, "dp-1", "");
}

void EquipEffect_360::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit) || !roll(_param1))
        return;
    // A flat number of hit points, not a percentage. The copy lets the callback capture the value
    // alone instead of the affix.
    const int amount = _param2;
    auto* mark = new SkillFreeEffect();
    // The first argument is the marked unit itself, so the target loses hit points with each hit
    // it lands during the four seconds, whoever it strikes.
    mark->setHitCall([amount](Unit* marked, Unit*, int, const DamageInfo&) {
        if (marked)
            hurt(marked, DAMAGE_PHYSICAL, amount);
    });
    attachSkillEffect(target, newTimedEffect(4.0f, mark));
    bodyNotice("pe-9-9-1", target, "dp-1", "");
}

void EquipEffect_361::onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit)
{
    if (!canAct(unit, target, hit))
        return;
    // There is no roll, so each plain hit grants a shield, and _param1 is a percentage of the
    // damage that hit dealt: 25 percent of 120 gives 30 for three seconds.
    attachSkillEffect(unit, newTimedEffect(3.0f, new SkillShield(pct(_param1, damage))));
    bodyNotice("pe-9-3-1", unit, "", "");
}

void EquipEffect_370::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canActOnCritical(unit, target, hit))
        return;
    // One strength serves all four elements; the first slot of the table, which elementChange
    // leaves at 0, gains nothing.
    attachSkillEffect(unit, newTimedEffect(4.0f, elementChange(_param1, _param1, _param1, _param1)));
    bodyNotice("pe-9-13-1", unit, "ap-4", "");
}

void EquipEffect_371::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canActOnCritical(unit, target, hit))
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, new SkillAttribGain(ATTRIB_ATTACK_SPEED, float(_param1))));
    bodyNotice("pe-9-12-1", unit, "ap-4", "");
}

void EquipEffect_372::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canActOnCritical(unit, target, hit))
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, new SkillAttribGain(ATTRIB_ATTACK, float(_param1))));
    bodyNotice("pe-9-6-1", unit, "ap-4", "");
}

void EquipEffect_373::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canActOnCritical(unit, target, hit))
        return;
    // Fills the second damage mode slot, where row 340 fills the first, and changes what the
    // bearer deals rather than what the target takes.
    const float modes[SKILL_DAMAGE_MODE_COUNT] = { 0.0f, float(_param1), 0.0f, 0.0f, 0.0f, 0.0f };
    attachSkillEffect(unit, newTimedEffect(4.0f, new SkillDamageChange(modes, nullptr)));
    bodyNotice("pe-9-14-1", unit, "ap-4", "");
}

void EquipEffect_374::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canActOnCritical(unit, target, hit))
        return;
    attachSkillEffect(unit, newTimedEffect(4.0f, EquipEffectCombat::newStatusMark(AbnormalStatus::UPPER_ATTACK)));
    bodyNotice("pe-9-6-1", unit, "ap-4", "euqeff374");
}

void EquipEffect_375::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canActOnCritical(unit, target, hit))
        return;
    // Dealt at once and not over time. As its mode is EFFECT, it does not pass canActOnCritical
    // even if it turns out critical, so the row cannot chain.
    dealDamage(unit, target, DAMAGE_PHYSICAL, pct(_param1, unit->getFinAverageAttack()));
}

void EquipEffect_376::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!canActOnCritical(unit, target, hit))
        return;
    const int amount = pct(_param1, unit->getFinAverageAttack());
    // Two seconds apart with a count of two, and the last argument makes the effect act at once as
    // well, as with the flight in burnWithFlight. Unlike the other ticking rows, it does not flag
    // its damage as over time.
    attachSkillEffect(target, newPeriodicEffect(2.0f, 2, tick(unit, target, DAMAGE_COLD, amount, false), true));
    bodyNotice("pe-3-4-2", target, "", "");
}
