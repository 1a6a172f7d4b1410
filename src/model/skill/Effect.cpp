/*
 * Gives each hook of the effect interface a default that leaves the fight as it is, and holds the
 * gate behind guardAttribAnswer. The two hooks that return a value answer with the neutral element
 * of the way they are joined, so an effect that does not override them cannot sway the result.
 * enterAttribAnswer raises the depth, and the template that called it lowers the depth again once
 * the answer is done.
 */
#include "src/model/skill/Effect.h"

#include "mylib/common/output.h"

namespace
{

// The answer itself and the one nested ask that reads an attribute of the holder.
constexpr unsigned char kMaxAttribDepth = 2;

} // namespace

Effect::~Effect() = default;

void Effect::onArriveFloor(MyPlayer*, unsigned, int) { }

bool Effect::onAttackingEnemy(Unit*, Unit*)
{
    return false;
}

void Effect::onHitEnemy(Unit*, Unit*, int, const DamageInfo&) { }

void Effect::onDodgeEnemy(Unit*, Unit*, const DamageInfo&) { }

void Effect::onUsedSkill(Unit*, Unit*, unsigned, int) { }

bool Effect::onUsingMedicine(Unit*, unsigned)
{
    return true;
}

void Effect::onEnterBattle(Unit*, Unit*) { }

void Effect::onLeaveBattle(Unit*, Unit*, BattleResult) { }

void Effect::beDamaging(Unit*, DamageInfo&, bool*) { }

void Effect::onDamagedByEnemy(Unit*, Unit*, const DamageInfo&, int) { }

void Effect::onRecovered(Unit*, DamageMode, UnitAttrib, int, int) { }

void Effect::onKillEnemy(Unit*, Unit*, KillMode) { }

void Effect::beforeDamageCalculation(Unit*, Unit*, int*, int*, DamageInfo, DamageInfo*) { }

void Effect::afterDamageCalculation(Unit*, Unit*, DamageInfo, DamageInfo*) { }

void Effect::beforeBeDamageCalculation(Unit*, Unit*, int*, int*, DamageInfo, DamageInfo*) { }

void Effect::afterBeDamageCalculation(Unit*, Unit*, DamageInfo, DamageInfo*) { }

void Effect::afterRecoverCalculation(Unit*, DamageMode, UnitAttrib, int, int*) { }

void Effect::afterTrapDamageCalculation(Unit*, int, int*) { }

void Effect::onTriggerEffect(Unit*, const std::string&) { }

// True obliges the caller to lower _attrib_depth afterwards; a refusal leaves the count alone. The
// first ask takes the depth from 0 to 1, a nested one to 2, and a third is refused.
bool Effect::enterAttribAnswer(unsigned effectID, UnitAttrib attribute)
{
    if (_attrib_depth < kMaxAttribDepth) {
        ++_attrib_depth;
        return true;
    }
    if (!_reentry_logged) {
        _reentry_logged = true;
        OutputString(OUTPUT_ERROR, 12, "effect %u asked for attribute %d inside its own answer; answered without it",
            effectID, int(attribute));
    }
    return false;
}
