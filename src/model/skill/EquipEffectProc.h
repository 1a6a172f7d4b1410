// The event members of the equipment effects from id 480 up that have no timer: they answer the
// holder's skill uses, hits, dodges, kills and wounds and the trigger keys of the player, mostly
// after a chance roll, by attaching timed skill effects, dealing extra damage, recovering at once
// or posting a trigger key. One class per id, made by EquipEffect::create; the list at the end
// names the ids of this file. Counters and flags belong to each effect object and are not saved.
#pragma once

#include <string>

#include "src/model/skill/EquipEffectOnGuard.h"
#include "src/model/skill/EquipEffectOnHit.h"
#include "src/model/skill/EquipEffectSpecial.h"
#include "src/model/skill/SkillEffectSub.h"

// For a skill of the set x00n: the holder's attribute raised by p1 for 4 s.
template <unsigned Set, UnitAttrib Attrib> class EquipEffectSkillRaise : public EquipEffectSpecial
{
public:
    void onUsedSkill(Unit* unit, Unit*, unsigned skillID, int) override
    {
        if (unit && isSkillOfSet(skillID, Set))
            attachTimed(unit, 4.0f, new SkillAttribBenefit(Attrib, _param1));
    }
};

// clang-format off
class EquipEffect_501 final : public EquipEffectSkillRaise<1, ATTRIB_CRITICAL> {};
class EquipEffect_503 final : public EquipEffectSkillRaise<1, ATTRIB_CRITICAL_DAMAGE> {};
class EquipEffect_512 final : public EquipEffectSkillRaise<2, ATTRIB_CRITICAL_DAMAGE> {};

#define EQUIP_EFFECT_PROC_SKILL(n) \
    class EquipEffect_##n final : public EquipEffectSpecial \
    { \
    public: \
        void onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int manaCost) override; \
    };
#define EQUIP_EFFECT_PROC_HIT(n) \
    class EquipEffect_##n final : public EquipEffectSpecial \
    { \
    public: \
        void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override; \
    };
#define EQUIP_EFFECT_PROC_DAMAGED(n) \
    class EquipEffect_##n final : public EquipEffectSpecial \
    { \
    public: \
        void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override; \
    };
#define EQUIP_EFFECT_PROC_TRIGGER(n) \
    class EquipEffect_##n final : public EquipEffectSpecial \
    { \
    public: \
        void onTriggerEffect(Unit* unit, const std::string& key) override; \
    };
EQUIP_EFFECT_PROC_SKILL(502) EQUIP_EFFECT_PROC_SKILL(510) EQUIP_EFFECT_PROC_SKILL(521) EQUIP_EFFECT_PROC_SKILL(522)
EQUIP_EFFECT_PROC_SKILL(531) EQUIP_EFFECT_PROC_SKILL(532) EQUIP_EFFECT_PROC_SKILL(553) EQUIP_EFFECT_PROC_SKILL(618)
EQUIP_EFFECT_PROC_SKILL(9052)
EQUIP_EFFECT_PROC_HIT(485) EQUIP_EFFECT_PROC_HIT(554) EQUIP_EFFECT_PROC_HIT(600) EQUIP_EFFECT_PROC_HIT(601)
EQUIP_EFFECT_PROC_HIT(602) EQUIP_EFFECT_PROC_HIT(616) EQUIP_EFFECT_PROC_HIT(623) EQUIP_EFFECT_PROC_HIT(625)
EQUIP_EFFECT_PROC_HIT(642) EQUIP_EFFECT_PROC_HIT(666) EQUIP_EFFECT_PROC_HIT(9011)
EQUIP_EFFECT_PROC_HIT(9012) EQUIP_EFFECT_PROC_HIT(9022) EQUIP_EFFECT_PROC_HIT(9042)
EQUIP_EFFECT_PROC_DAMAGED(606) EQUIP_EFFECT_PROC_DAMAGED(609) EQUIP_EFFECT_PROC_DAMAGED(626)
EQUIP_EFFECT_PROC_TRIGGER(627) EQUIP_EFFECT_PROC_TRIGGER(628)
#undef EQUIP_EFFECT_PROC_SKILL
#undef EQUIP_EFFECT_PROC_HIT
#undef EQUIP_EFFECT_PROC_DAMAGED
#undef EQUIP_EFFECT_PROC_TRIGGER

// Not final: 9002 takes its code.
class EquipEffect_631 : public EquipEffectSpecial
{
public:
    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;
};

// Ids that act as a lower id does and take its code.
class EquipEffect_604 final : public EquipEffect_226 {};
class EquipEffect_614 final : public EquipEffect_226 {};
class EquipEffect_9001 final : public EquipEffect_300 {};
class EquipEffect_9002 final : public EquipEffect_631 {};
class EquipEffect_9003 final : public EquipEffect_374 {};
class EquipEffect_9004 final : public EquipEffect_308 {};
class EquipEffect_9005 final : public EquipEffect_302 {};
class EquipEffect_9006 final : public EquipEffect_301 {};
class EquipEffect_9014 final : public EquipEffect_247 {};
class EquipEffect_9015 final : public EquipEffect_393 {};
class EquipEffect_9032 final : public EquipEffect_403 {};
class EquipEffect_9034 final : public EquipEffect_304 {};
class EquipEffect_9045 final : public EquipEffect_390 {};
class EquipEffect_9051 final : public EquipEffect_314 {};
// clang-format on

// Recovers a share of the maximum hit points and mana on a kill.
class EquipEffect_608 final : public EquipEffectSpecial
{
public:
    void onKillEnemy(Unit* unit, Unit* victim, KillMode mode) override;
};

// Skill 114005 arms three charges; each later normal hit spends one: its amounts fall by a third
// per charge left and the holder heals. Hits of other modes are lowered without spending one.
class EquipEffect_555 final : public EquipEffectSpecial
{
public:
    void onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int manaCost) override;
    void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override;
    void onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result) override;

    int getCounter() const { return _counter; }

private:
    int _counter = 0;
};

// A member that acts once a fight: its flag marks that it did, and entering a fight clears it.
class EquipEffectOncePerFight : public EquipEffectSpecial
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;

    bool getFlag() const { return _flag; }

protected:
    bool _flag = false;
};

// A member that counts events of the current fight; entering a fight sets the counter to 0.
class EquipEffectFightCounter : public EquipEffectSpecial
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;

    int getCounter() const { return _counter; }

protected:
    int _counter = 0;
};

// A skill used at low mana gives back a share of the stored maximum mana.
class EquipEffect_619 final : public EquipEffectOncePerFight
{
public:
    void onUsedSkill(Unit* unit, Unit* target, unsigned skillID, int manaCost) override;
};

// A shield when a normal attack leaves the holder below p1 % of its hit points.
class EquipEffect_603 final : public EquipEffectOncePerFight
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
};

// At low hit points: the attacker's hits on anyone are weakened for 6 s.
class EquipEffect_645 final : public EquipEffectOncePerFight
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
};

// Every p1-th landed normal hit of a fight adds fire damage.
class EquipEffect_641 final : public EquipEffectFightCounter
{
public:
    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;
};

// The first wound of a fight slows the attacker for the fight; each wound, up to three, cuts the
// hits taken by p1 % of their first amounts.
class EquipEffect_620 final : public EquipEffectFightCounter
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;
};

// A normal attack on an enemy at full hit points stuns it for 2.5 s once the hit lands.
class EquipEffect_638 final : public EquipEffectFreshStun
{
protected:
    float stunSeconds() const override { return 2.5f; }
};

// With the costume of template 219027 in slot 2, the first normal hit taken in each fight is
// reduced to almost nothing.
class EquipEffect_632 final : public EquipEffectSpecial
{
public:
    EquipEffect_632();

    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void beDamaging(Unit* unit, DamageInfo& hit, bool* protect) override;

    // -1 off, 0 armed, 1 spent.
    int getState() const { return _state; }

private:
    int _state;
};

// clang-format off
// The ids above, for the factory.
#define EQUIP_EFFECT_PROC_IDS(X) \
    X(485) X(501) X(502) X(503) X(510) X(512) X(521) X(522) X(531) X(532) X(553) X(554) X(555) \
    X(600) X(601) X(602) X(603) X(604) X(606) X(608) X(609) X(614) X(616) X(618) X(619) X(620) \
    X(623) X(625) X(626) X(627) X(628) X(631) X(632) X(638) X(641) X(642) X(645) X(666) \
    X(9001) X(9002) X(9003) X(9004) X(9005) X(9006) X(9011) X(9012) X(9014) X(9015) X(9022) \
    X(9032) X(9034) X(9042) X(9045) X(9051) X(9052)
// clang-format on
