#include "src/model/skill/Effect.h"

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
