// The fight members of the equipment effects from id 480 up: what they build when a fight of the
// holder starts, and the members that run a timer of their own through the fight. A timer lives on
// the engine's scheduler only between the member's enter and leave hooks (or until it stops
// itself); it names the holder and the enemy by index key and does nothing for a unit that is gone.
// One class per id, made by EquipEffect::create; the list at the end names the ids of this file.
#pragma once

#include <functional>

#include "src/model/skill/EquipEffectOnGuard.h"
#include "src/model/skill/EquipEffectSpecial.h"

class MyTimer;

// A member with one timer of its own; leaving a fight and the destructor cancel it.
class EquipEffectTimed : public EquipEffectSpecial
{
public:
    ~EquipEffectTimed() override;

    void onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result) override;

    bool hasTimer() const { return _timer != nullptr; }

protected:
    // A new timer on the scheduler in place of the last one; the caller gives it its times.
    MyTimer* startTimer();
    // Cancels and drops the timer; may be called from the timer's own callback.
    void stopTimer();
    // Runs fn with the unit of the key while it is still registered.
    static void withUnit(unsigned ik, const std::function<void(Unit*)>& fn);

private:
    MyTimer* _timer = nullptr;
};

// clang-format off
#define EQUIP_EFFECT_FIGHT_ENTER(n) \
    class EquipEffect_##n final : public EquipEffectSpecial \
    { \
    public: \
        void onEnterBattle(Unit* unit, Unit* enemy) override; \
    };
#define EQUIP_EFFECT_FIGHT_TIMER(n) \
    class EquipEffect_##n final : public EquipEffectTimed \
    { \
    public: \
        void onEnterBattle(Unit* unit, Unit* enemy) override; \
    };
EQUIP_EFFECT_FIGHT_ENTER(615) EQUIP_EFFECT_FIGHT_ENTER(622) EQUIP_EFFECT_FIGHT_ENTER(9044)
EQUIP_EFFECT_FIGHT_TIMER(665)
#undef EQUIP_EFFECT_FIGHT_ENTER
#undef EQUIP_EFFECT_FIGHT_TIMER

// Ids that act as a lower id does and take its code.
class EquipEffect_9013 final : public EquipEffect_442 {};
class EquipEffect_9035 final : public EquipEffect_466 {};
class EquipEffect_9041 final : public EquipEffect_447 {};
// clang-format on

// Attack speed (p1 points) and critical damage (p2) for every 2 s of the fight, three times.
class EquipEffect_617 final : public EquipEffectTimed
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result) override;
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
    float getAttribGain(Unit* unit, UnitAttrib attribute) override;

    int getCounter() const { return _counter; }

private:
    int _counter = 0;
};

// A timed member with a flag; leaving a fight clears both.
class EquipEffectTimedFlag : public EquipEffectTimed
{
public:
    void onLeaveBattle(Unit* unit, Unit* enemy, BattleResult result) override;

    bool getFlag() const { return _flag; }

protected:
    bool _flag = false;
};

// Once a fight: protection for 2 s when a wound leaves the holder below the threshold.
class EquipEffect_629 final : public EquipEffectTimedFlag
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
};

// Sure normal hits at high hit points during the first 5 s of a fight (7 s with its costume).
class EquipEffect_630 final : public EquipEffectTimedFlag
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void beforeDamageCalculation(
        Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, DamageInfo snapshot, DamageInfo* hit) override;
};

// From 5 s into a fight, attacks on the holder miss by chance.
class EquipEffect_643 final : public EquipEffectTimedFlag
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void afterBeDamageCalculation(Unit* unit, Unit* attacker, DamageInfo snapshot, DamageInfo* hit) override;
};

// Half the wounds raise a short shield, then nothing for 8 s.
class EquipEffect_662 final : public EquipEffectTimedFlag
{
public:
    void onDamagedByEnemy(Unit* unit, Unit* attacker, const DamageInfo& hit, int damage) override;
};

// Landed normal hits deal a share of the holder's maximum hit points, which the holder pays for with
// a share of them every second of the fight.
class EquipEffect_640 final : public EquipEffectTimed
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;
    void onHitEnemy(Unit* unit, Unit* target, int damage, const DamageInfo& hit) override;
};

// Attack speed that piles up every second of the fight, until the holder pays with its life.
class EquipEffect_644 final : public EquipEffectTimed
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;

    int getCounter() const { return _counter; }

private:
    void tick(unsigned holderIK);

    int _counter = 0;
};

// An attack gain that fades every second of the fight and turns into a loss.
class EquipEffect_646 final : public EquipEffectTimed
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;

    float getValue() const { return _value; }

private:
    float _value = 1.0f;
};

// The enemy's attack speed falls by 10 points more every second, down to 30.
class EquipEffect_661 final : public EquipEffectTimed
{
public:
    void onEnterBattle(Unit* unit, Unit* enemy) override;

    int getCounter() const { return _counter; }

private:
    int _counter = 0;
};

// clang-format off
// The ids above, for the factory.
#define EQUIP_EFFECT_FIGHT_IDS(X) \
    X(615) X(617) X(622) X(629) X(630) X(640) X(643) X(644) X(646) X(661) X(662) X(665) \
    X(9013) X(9035) X(9041) X(9044)
// clang-format on
