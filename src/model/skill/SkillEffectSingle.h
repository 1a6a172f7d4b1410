// The numbered skill effects: one class per rule that no general effect can express, named after its
// effect id and made from a "single skill" step of a skill's script with its two parameters (shares
// given in percent are kept as fractions). All but 114004 act through the effect hooks while they
// sit on a unit, the holder; 114004 strikes once when triggered. The holder owns the effect and is the
// only one that steps it, so the effects that keep it while attached hold no reference on it.
#pragma once

#include "src/model/skill/SkillEffect.h"

class MyTimer;
class SkillUseEntry;

// The effect of the step's "id" made from its parameters, with the caller holding the one reference;
// null for an id without a class. actsOnce tells whether it is fired rather than attached.
SkillEffect* newSingleSkillEffect(
    const SkillUseEntry& step, unsigned skillID, unsigned sourceIK, unsigned targetIK, bool* actsOnce);

// On arriving on a normal floor: the player recovers a share of its maximum hit points and gets red
// and blue bottles.
class SkillEffect_101000 : public SkillEffect
{
public:
    SkillEffect_101000(float sharePercent, int bottles);
    void onArriveFloor(MyPlayer* player, unsigned floorTemplateID, int floor) override;

private:
    float _share;
    int _bottles;
};

// Attack raised by a share of the holder's defence.
class SkillEffect_103000 : public SkillEffect
{
public:
    explicit SkillEffect_103000(float sharePercent);
    bool isBuff() override;
    int getAttribBenefit(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

private:
    float _share;
};

// Hurts the attacker of every hit that is not over time by a share of the holder's defence.
class SkillEffect_103103 : public SkillEffect
{
public:
    explicit SkillEffect_103103(float sharePercent);
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;

private:
    float _share;
};

// A chance per attack to ignore half the enemy's defence, shown when the blow lands.
class SkillEffect_104000 : public SkillEffect
{
public:
    explicit SkillEffect_104000(float chancePercent);
    void beforeDamageCalculation(
        Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo rawInfo, DamageInfo* hit) override;
    void onHitEnemy(Unit* unit, Unit* enemy, int damage, const DamageInfo& hit) override;

private:
    float _chance;
    bool _struck = false;
};

// A chance per landed attack to add fire, cold, lightning and poison damage of 15 % of the attack.
class SkillEffect_104001 : public SkillEffect
{
public:
    explicit SkillEffect_104001(float chancePercent);
    void onHitEnemy(Unit* unit, Unit* enemy, int damage, const DamageInfo& info) override;

private:
    float _chance;
};

// A chance per landed attack to make the enemy faint for 2 seconds.
class SkillEffect_104002 : public SkillEffect
{
public:
    explicit SkillEffect_104002(float chancePercent);
    void onHitEnemy(Unit* unit, Unit* enemy, int damage, const DamageInfo& hit) override;

private:
    float _chance;
};

// Maximum mana raised by a gain in percentage points.
class SkillEffect_104100 : public SkillEffect
{
public:
    explicit SkillEffect_104100(float gain);
    bool isBuff() override;
    float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

private:
    float _gain;
};

// A bottle drunk in a fight also restores the other pool by a share of its maximum.
class SkillEffect_104101 : public SkillEffect
{
public:
    explicit SkillEffect_104101(float sharePercent);
    void onRecovered(Unit* unit, DamageMode mode, UnitAttrib attribute, int gained, int due) override;

private:
    float _share;
};

// Every damaging hit taken in a fight restores a share of the maximum mana.
class SkillEffect_104102 : public SkillEffect
{
public:
    explicit SkillEffect_104102(float sharePercent);
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;

private:
    float _share;
};

// Deals more while above 70 % of its hit points, takes less while below 35 %.
class SkillEffect_106000 : public SkillEffect
{
public:
    SkillEffect_106000(float dealPercent, float takePercent);
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;
    void afterBeDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    float _deal;
    float _take;
};

// Critical chance against a healthy enemy, more damage against a weakened one.
class SkillEffect_106001 : public SkillEffect
{
public:
    SkillEffect_106001(int critical, float dealPercent);
    void beforeDamageCalculation(
        Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo rawInfo, DamageInfo* hit) override;
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    int _critical;
    float _deal;
};

// Hit while not healthier than the enemy, otherwise a share of the enemy's defence ignored.
class SkillEffect_106002 : public SkillEffect
{
public:
    SkillEffect_106002(int hit, float defencePercent);
    void beforeDamageCalculation(
        Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    int _hit;
    float _defence;
};

// Hit and damage against elite monsters and above.
class SkillEffect_106003 : public SkillEffect
{
public:
    SkillEffect_106003(int hit, float dealPercent);
    void beforeDamageCalculation(
        Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo rawInfo, DamageInfo* hit) override;
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    int _hit;
    float _deal;
};

// Attack speed that grows with the hit points lost.
class SkillEffect_107100 : public SkillEffect
{
public:
    explicit SkillEffect_107100(int gain);
    bool isBuff() override;
    float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

private:
    float _gain;
};

// Attack that grows with the mana held.
class SkillEffect_107101 : public SkillEffect
{
public:
    explicit SkillEffect_107101(float gain);
    bool isBuff() override;
    float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

private:
    float _gain;
};

// A critical attack may slay a monster below boss rank outright, more likely the lower its rank.
class SkillEffect_107102 : public SkillEffect
{
public:
    explicit SkillEffect_107102(float chancePercent);
    void onHitEnemy(Unit* unit, Unit* enemy, int damage, const DamageInfo& hit) override;

private:
    float _chance;
};

// Skill hits change by a share; some skills drain a quarter of their mana cost once more.
class SkillEffect_109001 : public SkillEffect
{
public:
    explicit SkillEffect_109001(float sharePercent);
    void onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int manaCost) override;
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    float _share;
};

// Skill hits ignore a share of the enemy's defence and some of each resistance.
class SkillEffect_109002 : public SkillEffect
{
public:
    SkillEffect_109002(float defencePercent, int resistance);
    void beforeDamageCalculation(
        Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    float _defence;
    int _resistance;
};

// Empowers the hits of the next skill used after it is attached, then ends.
class SkillEffect_110003 : public SkillEffect
{
public:
    explicit SkillEffect_110003(float dealPercent);
    void onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int manaCost) override;
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    int _uses = 0;
    unsigned _skill_id = 0;
    float _deal;
};

// A kill in battle restores a share of the maximum hit points.
class SkillEffect_110101 : public SkillEffect
{
public:
    explicit SkillEffect_110101(float sharePercent);
    void onKillEnemy(Unit* unit, Unit* victim, KillMode mode) override;

private:
    float _share;
};

// Every battle starts a recovery of a share of the maximum hit points every 3 seconds.
class SkillEffect_110102 : public SkillEffect
{
public:
    explicit SkillEffect_110102(float sharePercent);
    void onEnterBattle(Unit* unit, Unit* enemy) override;

private:
    float _share;
};

// For 5 seconds after it is attached the holder takes no damage; what it absorbed then comes back in
// five equal parts, one a second.
class SkillEffect_111000 : public SkillEffect
{
public:
    SkillEffect_111000();
    ~SkillEffect_111000() override;
    void afterBeDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
    void update(float dt) override;

private:
    void fire();

    int _state = 1;
    int _pool = 0;
    MyTimer* _timer = nullptr;
    Unit* _holder = nullptr;
};

// Weapon masteries: an attribute bonus while the player wields a weapon of one item type, and a
// blow effect. The buff answer tells the outcome of the last attribute query.
class SkillEffect_112000 : public SkillEffect
{
public:
    SkillEffect_112000(float gain, float sharePercent);
    bool isBuff() override;
    float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
    void onHitEnemy(Unit* unit, Unit* enemy, int damage, const DamageInfo& hit) override;

private:
    float _gain;
    float _share; // kept from the step; the bleed is a sixth of the attack whatever it says
    bool _buff = false;
};

class SkillEffect_112001 : public SkillEffect
{
public:
    SkillEffect_112001(int benefit, float chancePercent);
    bool isBuff() override;
    int getAttribBenefit(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
    void onHitEnemy(Unit* unit, Unit* enemy, int damage, const DamageInfo& hit) override;

private:
    int _benefit;
    float _chance;
    bool _buff = false;
};

class SkillEffect_112002 : public SkillEffect
{
public:
    SkillEffect_112002(float gain, float dealPercent);
    bool isBuff() override;
    float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    float _gain;
    float _deal;
    bool _buff = false;
};

// While fainted or frozen the holder recovers a share of its maximum hit points every second.
class SkillEffect_112100 : public SkillEffect
{
public:
    explicit SkillEffect_112100(float sharePercent);
    ~SkillEffect_112100() override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;
    void update(float dt) override;

private:
    float _share;
    MyTimer* _timer = nullptr;
    Unit* _holder = nullptr;
};

// Attack for every buff the holder carries, defence for every debuff.
class SkillEffect_112102 : public SkillEffect
{
public:
    SkillEffect_112102(float attackPerBuff, float defencePerDebuff);
    void beforeDamageCalculation(
        Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo rawInfo, DamageInfo* hit) override;
    void beforeBeDamageCalculation(
        Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    float _attack;
    float _defence;
};

// Every hit taken heals a share of its damage.
class SkillEffect_113005 : public SkillEffect
{
public:
    explicit SkillEffect_113005(float sharePercent);
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;

private:
    float _share;
};

// Defence from dodge; attacks on the holder never miss.
class SkillEffect_113100 : public SkillEffect
{
public:
    explicit SkillEffect_113100(float sharePercent);
    bool isBuff() override;
    float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void beforeBeDamageCalculation(
        Unit* unit, Unit* enemy, int* ownAdjust, int* enemyAdjust, DamageInfo rawInfo, DamageInfo* hit) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

private:
    float _share;
};

// Bottles heal over 5 seconds in ten parts instead of at once.
class SkillEffect_113101 : public SkillEffect
{
public:
    explicit SkillEffect_113101(float sharePercent);
    bool onUsingMedicine(Unit* unit, unsigned itemID) override;

private:
    float _share;
};

// The holder's hits lose their physical part; attacks gain on the elements instead.
class SkillEffect_113102 : public SkillEffect
{
public:
    explicit SkillEffect_113102(float elementPercent);
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    float _element;
};

// The first hit of every battle misses; physical damage taken is halved; resistances lowered.
class SkillEffect_113103 : public SkillEffect
{
public:
    explicit SkillEffect_113103(int resistance);
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void afterBeDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;
    int getAttribBenefit(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
    void onAttachedToUnit(Unit* unit) override;
    void onDetachedFromUnit(Unit* unit) override;

private:
    int _resistance;
    bool _battle = false;
};

// Attacks deal half, skill hits change by a share.
class SkillEffect_113104 : public SkillEffect
{
public:
    explicit SkillEffect_113104(float skillPercent);
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    float _skill;
};

// Every hit dealt changes by a share, every hit taken grows by the same share.
class SkillEffect_113105 : public SkillEffect
{
public:
    SkillEffect_113105(float dealPercent, float takePercent);
    void afterDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;
    void afterBeDamageCalculation(Unit* unit, Unit* enemy, DamageInfo rawInfo, DamageInfo* hit) override;

private:
    float _deal;
    float _take;
};

// A poison strike that grows with the share of hit points the target has lost.
class SkillEffect_114004 : public SkillEffect
{
public:
    SkillEffect_114004(
        float attackPercent, float missingPercent, unsigned skillID, unsigned sourceIK, unsigned targetIK);
    void onTriggered() override;

private:
    float _attack;
    float _missing;
    unsigned _skill_id;
    unsigned _source_ik;
    unsigned _target_ik;
    DamageType _type = DAMAGE_POISON;
};

// An attacker whose blow is not over time may faint for a while.
class SkillEffect_210030 : public SkillEffect
{
public:
    SkillEffect_210030(float faintRate, float faintTime);
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;

private:
    float _faint_rate;
    float _faint_time;
};

// Attack speed that climbs as hit points fall, full below 30 %.
class SkillEffect_210034 : public SkillEffect
{
public:
    float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute) override;
};
