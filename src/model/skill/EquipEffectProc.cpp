/*
 * Carries out what equipment effects do when their holder uses a skill, hits, kills, is wounded or
 * receives a trigger key. Each handler first filters the event by units, mode, skill or chance,
 * then acts, mostly through inherited helpers that attach timed effects, deal extra damage or
 * recover. Handlers that run after a damage calculation read a by-value snapshot and write to the
 * separate hit, so their shares do not depend on what other effects have already changed. The
 * shared once-a-fight flag and the fight counter are reset in onEnterBattle, which must therefore
 * run before the other events of a fight. Effects 625 and 626 also post a trigger key, which 628
 * and 627 answer.
 */
#include "src/model/skill/EquipEffectProc.h"

#include <algorithm>
#include <cstdint>

#include "engine/seams.h"
#include "src/control/GameController.h"
#include "src/model/world/Monster.h"

namespace
{

// Handlers that ask this ignore skill hits and hits of mode EFFECT, since ATTACK is the one mode
// that passes.
bool isNormal(const DamageInfo& hit)
{
    return hit.mode == DamageMode::ATTACK;
}

// A landed normal hit of the holder on an enemy.
bool isNormalHit(Unit* unit, Unit* target, const DamageInfo& hit)
{
    // Only the pointers and the mode are tested here; 641, 642 and 666 also look at hit.hit
    // themselves.
    return unit && target && isNormal(hit);
}

bool isNormalCritical(Unit* unit, Unit* target, const DamageInfo& hit)
{
    return isNormalHit(unit, target, hit) && hit.critical;
}

// A fixed chance, written as the test it makes: arc4random() % 100 <= last.
bool drawAtMost(uint32_t last)
{
    // The bound is inclusive: drawAtMost(19) passes for the 20 remainders 0 to 19, about 20 %, and
    // drawAtMost(14) for 15 of them, about 15 %.
    return engine::arc4random() % 100 <= last;
}

// Builds a new effect that changes damage by mode, for the caller to attach. The flag picks
// between SkillBeDamageChange and SkillDamageChange; both get the same table, with the attack
// share in slot 0, the skill share in slot 1 and 0 in the other four.
SkillEffect* modeChange(bool taken, float attack, float skill)
{
    const float modes[SKILL_DAMAGE_MODE_COUNT] = { attack, skill, 0.0f, 0.0f, 0.0f, 0.0f };
    if (taken)
        return new SkillBeDamageChange(modes, nullptr);
    return new SkillDamageChange(modes, nullptr);
}

} // namespace

// Clearing on entry means that a fight cannot leave the effect spent for the next one, however it
// ended. A subclass that overrides this must call it or clear the flag itself.
void EquipEffectOncePerFight::onEnterBattle(Unit*, Unit*)
{
    _flag = false;
}

// Starting again from 0 makes 641 count its hits anew and lets 620 slow the first attacker of the
// new fight.
void EquipEffectFightCounter::onEnterBattle(Unit*, Unit*)
{
    _counter = 0;
}

// ---- On a skill use ------------------------------------------------------------------------------

void EquipEffect_502::onUsedSkill(Unit* unit, Unit*, unsigned skillID, int)
{
    if (!unit || !isSkillOfSet(skillID, 2))
        return;
    instantRecovery(unit, 0, pct(_param1, unit->getFinMaxMP()));
    bodyNotice("pe-9-15-1", unit);
}

void EquipEffect_510::onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int)
{
    // The chance comes last in the condition, so roll is not called for a skill outside the set.
    if (unit && target && isSkillOfSet(skillID, 2) && roll(_param1))
        attachTimed(target, 2.0f, new SkillFroze(false));
}

void EquipEffect_521::onUsedSkill(Unit* unit, Unit*, unsigned skillID, int)
{
    if (unit && isSkillOfSet(skillID, 3))
        instantRecovery(unit, pct(_param1, unit->getFinMaxHP()), pct(_param2, unit->getFinMaxMP()));
}

void EquipEffect_522::onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int)
{
    if (unit && target && isSkillOfSet(skillID, 3) && roll(_param1))
        attachTimed(target, 2.0f, new SkillFaint());
}

void EquipEffect_618::onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int)
{
    if (!unit || !target || !isSkillOfSet(skillID, 3) || !roll(_param1))
        return;
    dealEffectDamage(unit, target, DAMAGE_LIGHT, pct(_param2, unit->getFinAverageAttack()));
    sceneNotice("pe-3-1-1", "scene_orna", target);
}

void EquipEffect_531::onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int)
{
    // Only the attack share is raised, by p1; the skill share is passed as 0.
    if (unit && target && isSkillOfSet(skillID, 4))
        attachTimed(target, 4.0f, modeChange(true, float(_param1), 0.0f));
}

void EquipEffect_532::onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int)
{
    // The parameter holds the size of the cut, so it is negated here: p1 = 20 passes -20 for both
    // attack and skill.
    if (unit && target && isSkillOfSet(skillID, 4))
        attachTimed(target, 3.0f, modeChange(false, -float(_param1), -float(_param1)));
}

// Skill 114003 leaves a mark on the target for 4 s. While it lasts, each normal hit that the
// marked unit takes, from whichever unit, is answered with light damage in the holder's name.
void EquipEffect_553::onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int)
{
    if (!unit || !target || skillID != 114003)
        return;
    // The amount is fixed when the skill is used, so later changes to the holder's attack do not
    // alter the running mark.
    const int amount = pct(_param1, unit->getFinAverageAttack());
    // The mark outlives this call, so it keeps the holder's key instead of a pointer that could
    // dangle, and looks the unit up again at each hit.
    const unsigned holderIK = unit->getIndexKey();
    auto* mark = new SkillFreeEffect();
    // The strike it answers with is passed on to no hook, so it never answers itself.
    mark->setBeDamagedCall([amount, holderIK](Unit* carrier, Unit*, const DamageInfo& taken, int) {
        if (isNormal(taken))
            dealEffectDamage(findSkillUnit(holderIK), carrier, DAMAGE_LIGHT, amount);
    });
    attachTimed(target, 4.0f, mark);
}

void EquipEffect_555::onUsedSkill(Unit* unit, Unit*, unsigned skillID, int)
{
    // Using the skill again while charges are left sets the count back to 3; charges do not add
    // up.
    if (unit && skillID == 114005)
        _counter = 3;
}

// Lowers every damage type by the share for the charges left, then spends one charge if the hit
// was normal. The reduction is done before the mode test, so hits of other modes are lowered too
// but neither heal nor use up a charge.
void EquipEffect_555::afterDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (!unit || !hit || _counter <= 0)
        return;
    // Three charges take off about 99 % of the snapshot amount, two about 66 % and one about 33 %,
    // so the first normal hit after the skill is lowered most.
    const float share = float(_counter) * 0.33f;
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        addAmount(hit, t, clampToInt(-int64_t(truncToInt(share * float(snapshot.damage[t])))));
    if (!isNormal(snapshot))
        return;
    instantRecovery(unit, pct(_param1, unit->getFinMaxHP()), 0);
    // The charge is spent only after the share was worked out from it; counting down first would
    // make the strongest step unreachable.
    --_counter;
}

// This class has no shared counter base, so it drops unused charges itself when the fight ends.
void EquipEffect_555::onLeaveBattle(Unit*, Unit*, BattleResult)
{
    _counter = 0;
}

void EquipEffect_619::onUsedSkill(Unit* unit, Unit*, unsigned, int)
{
    // The flag is tested before the mana rate, and the comparison is strict: with p1 = 20, a rate
    // of exactly one fifth does not count as low.
    if (!unit || _flag || !(unit->getMPRate() < float(_param1) / 100.0f))
        return;
    _flag = true;
    instantRecovery(unit, 0, share(_param2, unit->getMaxMP()));
    bodyNotice("pe-9-10-1", unit, "ap-1");
}

void EquipEffect_9052::onUsedSkill(Unit* unit, Unit*, unsigned, int manaCost)
{
    if (!unit || !roll(_param1))
        return;
    // The mana given back is the cost of this very use, so a lucky roll makes the skill free.
    instantRecovery(unit, 0, manaCost);
    bodyNotice("pe-9-10-1", unit, "ap-1");
}

// ---- On a hit ------------------------------------------------------------------------------------

void EquipEffect_485::onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit)
{
    if (!isNormalHit(unit, target, hit))
        return;
    // Healing grows with the wounds of the holder: with p1 = 50, three quarters of the hit points
    // missing and 400 damage, it is 0.5 * 0.75 * 400 = 150. At full hit points it is 0.
    const int amount = truncToInt(float(_param1) / 100.0f * missingShare(unit) * float(damage));
    // Truncation can leave 0 for small hits, and then no recovery is dealt at all.
    if (amount >= 1)
        GameController::singleton()->dealRecoverUnit(unit, DamageMode::EFFECT, amount, 0, false);
}

void EquipEffect_554::onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit)
{
    // The skill is the only filter, so the mode of the hit does not matter here.
    if (unit && target && hit.skillID == 114004)
        instantRecovery(unit, pct(_param1, damage), 0);
}

void EquipEffect_600::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalHit(unit, target, hit) || !roll(_param1))
        return;
    // The action is created with one reference held here; it is triggered first and released
    // after, since it may be gone once that reference is given up.
    auto* action = new SkillAction(unit->getIndexKey(), 3);
    action->onTriggered();
    action->release();
}

void EquipEffect_601::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalHit(unit, target, hit))
        return;
    // Worked out once at the hit, so the ticks keep this amount even if the holder's attack
    // changes meanwhile.
    const int amount = pct(_param1, unit->getFinAverageAttack());
    attachSkillEffect(target, newPeriodicEffect(1.0f, 5, newDamageTick(unit, target, DAMAGE_PHYSICAL, amount)));
    sceneNotice("pe-9-8-1", "scene_unit", target, "dp-1");
}

void EquipEffect_602::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalHit(unit, target, hit))
        return;
    attachTimed(target, 3.0f, new SkillAttribGain(ATTRIB_ATTACK_SPEED, -float(_param1)));
    bodyNotice("pe-9-9-1", target, "dp-1");
}

// Gives a chance, set by the rank of the monster, to take its whole maximum hit points at once.
// Skill hits count as well as normal ones; only damage over time is left out, so ticks get no
// rolls of their own.
void EquipEffect_616::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    auto* monster = dynamic_cast<Monster*>(target);
    if (!unit || !monster || hit.overTime)
        return;
    int chance = 0;
    switch (monster->getRank()) {
    case 1:
        chance = _param1;
        break;
    case 2:
        chance = _param2;
        break;
    case 3:
        // Rank 3 has a fixed chance of 2, whatever the parameters of the piece say.
        chance = 2;
        break;
    default:
        // Ranks other than 1 to 3 are immune to this effect.
        return;
    }
    if (!roll(chance))
        return;
    hurt(monster, monster->getFinMaxHP());
    bodyNotice("pe-3-4-2", monster);
}

void EquipEffect_623::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (isNormalHit(unit, target, hit) && roll(_param1))
        attachTimed(target, 2.0f, new SkillFaint());
}

void EquipEffect_625::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalHit(unit, target, hit) || !roll(_param1))
        return;
    attachTimed(target, 2.0f, new SkillFaint());
    // The key tells 628, if the player has it, that a stun was given, so it is posted only when
    // the roll succeeded.
    postTrigger(625);
}

void EquipEffect_631::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (isNormalCritical(unit, target, hit) && roll(_param1))
        dealEffectDamage(unit, target, DAMAGE_PHYSICAL, pct(_param2, unit->getFinAverageAttack()));
}

void EquipEffect_641::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    // A miss does not move the counter on, so only hits that landed bring the next burst nearer.
    if (!isNormalHit(unit, target, hit) || !hit.hit)
        return;
    // The sum is taken in 64 bits and clamped, because a plain int increment would overflow at its
    // largest value.
    _counter = clampToInt(int64_t(_counter) + 1);
    // A period of 0 never fires and must be caught before the remainder, which would divide by
    // zero. With p1 = 4 the burst comes on hits 4, 8, 12 and so on.
    if (_param1 == 0 || int64_t(_counter) % int64_t(_param1) != 0)
        return;
    dealEffectDamage(unit, target, DAMAGE_FIRE, share(_param2, unit->getFinAverageAttack()));
    sceneNotice("pe-9-1-1", "scene_unit", target, "dp-1");
}

void EquipEffect_642::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalHit(unit, target, hit) || !hit.hit)
        return;
    if (unit->getMPRate() >= float(_param2) / 100.0f) {
        // The damage is read from the current mana before the drain below; the other order would
        // weaken it by the mana just spent.
        dealEffectDamage(unit, target, DAMAGE_COLD, share(_param1, unit->getCurMP()));
        unit->drainMP(truncToInt(float(_param2) / 100.0f * float(unit->getMaxMP())));
        // The mana was changed directly on the unit, so the change is announced here.
        GameController::singleton()->notifyUnitChangeAttrib(unit->getIndexKey());
    }
    // This second part does not depend on the mana test above: a holder too low on mana for the
    // cold damage can still freeze the target.
    if (wearsPiece(unit, EquipType(6), 303117) && drawAtMost(19)) {
        attachTimed(target, 1.0f, new SkillFroze(false));
        attachTimed(target, 3.0f, new SkillAttribGain(ATTRIB_ATTACK_SPEED, -0.1f));
    }
    sceneNotice("pe-9-2-1", "scene_unit", target, "dp-1");
}

void EquipEffect_666::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalHit(unit, target, hit) || !hit.hit || !drawAtMost(14))
        return;
    attachTimed(target, 3.0f, new SkillFroze(false));
    sceneNotice("pe-9-2-1", "scene_unit", target, "dp-1");
}

void EquipEffect_9011::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalCritical(unit, target, hit) || !roll(_param1))
        return;
    // A share of 100 % doubles every recovery.
    attachTimed(unit, 4.0f, new SkillRecoverChange(100.0f));
    bodyNotice("pe-12-1-1", unit, "", "effect9001");
}

void EquipEffect_9012::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalCritical(unit, target, hit) || !roll(_param1))
        return;
    // The amount is fixed at the critical hit and is the same for each step of the recovery.
    const int amount = pct(_param2, unit->getFinMaxHP());
    attachSkillEffect(
        unit, newPeriodicEffect(1.0f, 3, new SkillRecover(DamageMode::EFFECT, unit->getIndexKey(), amount, 0)));
    bodyNotice("pe-9-4-1", unit);
}

void EquipEffect_9022::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    // Here p1 is a plain amount of mana, not a percentage.
    if (isNormalCritical(unit, target, hit))
        instantRecovery(unit, 0, _param1);
}

void EquipEffect_9042::onHitEnemy(Unit* unit, Unit* target, int, const DamageInfo& hit)
{
    if (!isNormalHit(unit, target, hit) || !roll(_param1))
        return;
    attachTimed(unit, 3.0f, newSureCriticalMark());
    bodyNotice("pe-9-5-2", unit, "ap-4", "euqeff9042");
}

// ---- On a kill -----------------------------------------------------------------------------------

void EquipEffect_608::onKillEnemy(Unit* unit, Unit*, KillMode)
{
    if (unit)
        instantRecovery(unit, share(_param1, unit->getFinMaxHP()), share(_param2, unit->getFinMaxMP()));
}

// ---- On a wound ----------------------------------------------------------------------------------

void EquipEffect_603::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    // A holder killed by the hit gets no shield and keeps the flag unspent.
    if (!unit || !attacker || _flag || !isNormal(hit) || unit->isDead())
        return;
    // With a maximum of 1000 and p1 = 30 the shield comes at 299 hit points but not at 300.
    if (!(float(unit->getCurHP()) < float(unit->getFinMaxHP()) * float(_param1) / 100.0f))
        return;
    _flag = true;
    attachSkillEffect(unit, new SkillShield(pct(_param2, unit->getFinMaxHP())));
    bodyNotice("pe-9-3-1", unit);
}

// Strikes back at a monster that wounds the holder. Rank 4 is immune, rank 3 loses 25 % of its
// maximum hit points and any other rank loses all of them.
void EquipEffect_606::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int)
{
    if (!unit || !attacker || hit.overTime || !roll(_param1))
        return;
    auto* monster = dynamic_cast<Monster*>(attacker);
    if (!monster || monster->getRank() == 4)
        return;
    hurt(monster, pct(monster->getRank() == 3 ? 25 : 100, monster->getFinMaxHP()));
    bodyNotice("pe-3-4-2", monster);
}

void EquipEffect_609::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo&, int)
{
    // Neither attacker nor mode is tested, so damage over time can set this off too.
    if (unit && roll(_param1))
        instantRecovery(unit, share(_param2, unit->getFinMaxHP()), 0);
}

void EquipEffect_620::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo&, int)
{
    if (!unit || !attacker)
        return;
    // The counter is still 0 only at the first wound, so this must run before the increment below;
    // the slow is attached once and later attackers are spared.
    if (_counter == 0) {
        attachTimed(attacker, 3600.0f, new SkillAttribGain(ATTRIB_ATTACK_SPEED, -float(_param2)));
        bodyNotice("pe-9-9-1", attacker, "dp-1");
    }
    _counter = std::min(_counter + 1, 3);
}

void EquipEffect_620::afterBeDamageCalculation(Unit* unit, Unit*, DamageInfo snapshot, DamageInfo* hit)
{
    if (!unit || !hit || _counter < 1)
        return;
    // With p1 = 10 the rate is 10 after one wound, 20 after two and 30 from the third on. The
    // product is taken in 64 bits to avoid overflow.
    const int rate = clampToInt(int64_t(_param1) * _counter);
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        hit->damage[t] = applyBoundedChange(hit->damage[t], -share(rate, snapshot.damage[t]));
}

void EquipEffect_626::onDamagedByEnemy(Unit* unit, Unit*, const DamageInfo& hit, int)
{
    if (!unit || !isNormal(hit) || !roll(_param1))
        return;
    attachTimed(unit, 2.0f, new SkillProtect());
    bodyNotice("pe-9-3-2", unit);
    // Posted after the protection is attached, so an effect that answers the key finds it in
    // place.
    postTrigger(626);
}

void EquipEffect_645::onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo&, int)
{
    if (!unit || !attacker || _flag || !(unit->getHPRate() < float(_param1) / 100.0f))
        return;
    _flag = true;
    const float cut = -float(_param2 / 100);
    const float modes[SKILL_DAMAGE_MODE_COUNT] = { cut, cut, cut, cut, cut, 0.0f };
    attachTimed(attacker, 6.0f, new SkillBeDamageChange(modes, nullptr));
    bodyNotice("pe-9-3-1", unit);
}

EquipEffect_632::EquipEffect_632()
    : _state(0)
{
}

void EquipEffect_632::onEnterBattle(Unit* unit, Unit*)
{
    // Checked only when a fight begins, so changing the costume during the fight neither arms nor
    // disarms the effect.
    _state = wearsCostume(unit, EquipType(2), 219027) ? 0 : -1;
}

void EquipEffect_632::beDamaging(Unit* unit, DamageInfo& hit, bool*)
{
    if (!unit || _state != 0 || !isNormal(hit))
        return;
    // Spent by the first normal hit even if its amounts are all 0.
    _state = 1;
    // The cut is truncated, so a positive amount is not wiped out: 5000 is lowered by 4999, and 1
    // is lowered by 0.
    for (int& amount : hit.damage)
        amount = applyBoundedChange(amount, -truncToInt(float(amount) * 0.9999f));
}

// ---- On a trigger key ----------------------------------------------------------------------------

void EquipEffect_627::onTriggerEffect(Unit* unit, const std::string& key)
{
    // Answers the key that 626 posts when it protects the holder; the two work as a pair only when
    // both are worn.
    if (!unit || key != "626")
        return;
    instantRecovery(unit, pct(_param1, unit->getFinMaxHP()), 0);
    bodyNotice("pe-9-4-1", unit);
}

void EquipEffect_628::onTriggerEffect(Unit* unit, const std::string& key)
{
    // Answers the key that 625 posts after a stun, with p1 added to attack speed for 3 s.
    if (!unit || key != "625")
        return;
    attachTimed(unit, 3.0f, new SkillAttribGain(ATTRIB_ATTACK_SPEED, float(_param1)));
    bodyNotice("pe-9-12-1", unit, "ap-4");
}
