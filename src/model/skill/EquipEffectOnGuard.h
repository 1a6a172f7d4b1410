// The combat affixes of ids 390 to 468: effects that act when their bearer dodges, is damaged, uses
// its first skill of a battle or enters a battle. One class per id, each derived from EquipEffect and
// made by EquipEffect::create; the list below names every id of this family that the factory knows.
// The affixes own nothing they attach: each skill effect they make is handed to the unit it sits on,
// and they never take one off again.
#pragma once

#include "src/model/skill/EquipEffect.h"

// clang-format off
// The classes are not final: some ids from 9000 up act as one of them does and take its code.
#define EQUIP_EFFECT_ONGUARD_IDS(X) \
    X(390) X(391) X(392) X(393) \
    X(400) X(401) X(402) X(403) X(404) X(405) X(406) X(407) X(408) X(409) X(410) X(411) X(412) X(413) \
    X(420) X(421) X(422) X(423) X(424) X(425) \
    X(430) X(431) X(432) \
    X(440) X(441) X(442) X(443) X(444) X(445) X(446) X(447) X(448) X(449) X(450) X(451) \
    X(460) X(461) X(462) X(463) X(464) X(465) X(466) X(467) X(468)

#define EQUIP_EFFECT_ONGUARD_DODGE(n) \
    class EquipEffect_##n : public EquipEffect { \
    public: \
        void onDodgeEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit) override; \
    };
#define EQUIP_EFFECT_ONGUARD_DAMAGED(n) \
    class EquipEffect_##n : public EquipEffect { \
    public: \
        void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override; \
    };
#define EQUIP_EFFECT_ONGUARD_BATTLE(n) \
    class EquipEffect_##n : public EquipEffect { \
    public: \
        void onEnterBattle(Unit* unit, Unit* enemy) override; \
    };

EQUIP_EFFECT_ONGUARD_DODGE(390) EQUIP_EFFECT_ONGUARD_DODGE(391) EQUIP_EFFECT_ONGUARD_DODGE(392)
EQUIP_EFFECT_ONGUARD_DODGE(393)

EQUIP_EFFECT_ONGUARD_DAMAGED(400) EQUIP_EFFECT_ONGUARD_DAMAGED(401) EQUIP_EFFECT_ONGUARD_DAMAGED(402)
EQUIP_EFFECT_ONGUARD_DAMAGED(403) EQUIP_EFFECT_ONGUARD_DAMAGED(404) EQUIP_EFFECT_ONGUARD_DAMAGED(405)
EQUIP_EFFECT_ONGUARD_DAMAGED(406) EQUIP_EFFECT_ONGUARD_DAMAGED(407) EQUIP_EFFECT_ONGUARD_DAMAGED(408)
EQUIP_EFFECT_ONGUARD_DAMAGED(409) EQUIP_EFFECT_ONGUARD_DAMAGED(410) EQUIP_EFFECT_ONGUARD_DAMAGED(411)
EQUIP_EFFECT_ONGUARD_DAMAGED(412) EQUIP_EFFECT_ONGUARD_DAMAGED(413) EQUIP_EFFECT_ONGUARD_DAMAGED(420)
EQUIP_EFFECT_ONGUARD_DAMAGED(425) EQUIP_EFFECT_ONGUARD_DAMAGED(430) EQUIP_EFFECT_ONGUARD_DAMAGED(431)
EQUIP_EFFECT_ONGUARD_DAMAGED(432)

EQUIP_EFFECT_ONGUARD_BATTLE(441) EQUIP_EFFECT_ONGUARD_BATTLE(442) EQUIP_EFFECT_ONGUARD_BATTLE(443)
EQUIP_EFFECT_ONGUARD_BATTLE(444) EQUIP_EFFECT_ONGUARD_BATTLE(445) EQUIP_EFFECT_ONGUARD_BATTLE(446)
EQUIP_EFFECT_ONGUARD_BATTLE(447) EQUIP_EFFECT_ONGUARD_BATTLE(448) EQUIP_EFFECT_ONGUARD_BATTLE(449)
EQUIP_EFFECT_ONGUARD_BATTLE(451) EQUIP_EFFECT_ONGUARD_BATTLE(460) EQUIP_EFFECT_ONGUARD_BATTLE(461)
EQUIP_EFFECT_ONGUARD_BATTLE(462) EQUIP_EFFECT_ONGUARD_BATTLE(463) EQUIP_EFFECT_ONGUARD_BATTLE(464)
EQUIP_EFFECT_ONGUARD_BATTLE(465) EQUIP_EFFECT_ONGUARD_BATTLE(466) EQUIP_EFFECT_ONGUARD_BATTLE(467)
EQUIP_EFFECT_ONGUARD_BATTLE(468)

#undef EQUIP_EFFECT_ONGUARD_DODGE
#undef EQUIP_EFFECT_ONGUARD_DAMAGED
#undef EQUIP_EFFECT_ONGUARD_BATTLE
    // clang-format on

    // Counts the blows its holder takes in the current battle, up to five, and forgets them when the
    // holder leaves the battle; the subclasses turn the count into attribute answers.
    class EquipEffectGuardStacks : public EquipEffect
{
public:
    static constexpr int kMaxStacks = 5;

    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
    void onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result) override;

    int getStacks() const { return _stacks; }

protected:
    void addStack();

    int _stacks = 0;
};

// Counts only blows with an attacker; the first of a battle slows that attacker for the battle.
class EquipEffect_421 final : public EquipEffectGuardStacks
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
    float getAttribGain(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_422 final : public EquipEffectGuardStacks
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
    void afterRecoverCalculation(Unit* unit, DamageMode mode, UnitAttrib attribute, int base, int* amount) override;
};

class EquipEffect_423 final : public EquipEffectGuardStacks
{
public:
    float getAttribGain(Unit* unit, UnitAttrib attribute) override;
};

class EquipEffect_424 final : public EquipEffectGuardStacks
{
public:
    float getAttribGain(Unit* unit, UnitAttrib attribute) override;
};

// The first calculation of a hit on the holder in each battle misses.
class EquipEffect_440 final : public EquipEffect
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;

    bool isUsed() const { return _used; }

private:
    bool _used = false;
};

// The mana of the holder's first skill in each battle comes back.
class EquipEffect_450 final : public EquipEffect
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int manaCost) override;

    bool isUsed() const { return _used; }

private:
    bool _used = false;
};
