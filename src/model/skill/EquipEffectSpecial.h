// The passive equipment effects from id 480 up: attribute answers that follow the holder's wounds,
// level, stored hero level, costumes or gems, and changes of a hit while it is calculated. One
// class per id, made by EquipEffect::create; the list at the end names the ids of this file. They
// read the holder when they are asked and keep no reference on it. EquipEffectSpecial also holds
// what the event members of EquipEffectProc and EquipEffectFight share.
#pragma once

#include <cstdint>

#include "src/model/player/Item.h"
#include "src/model/skill/EquipEffectAttrib.h"
#include "src/model/skill/EquipEffectCombat.h"

class MyPlayer;

class EquipEffectSpecial : public EquipEffectCombat
{
public:
    // 1 - HP / MaxHP; 0 for a unit without maximum hit points, which counts as unhurt.
    static float missingShare(Unit* unit);
    static MyPlayer* asPlayer(Unit* unit);
    // The costume in that slot of the player's current costume page; null for any other unit.
    static Equipment* costumeIn(Unit* unit, EquipType slot);
    static bool wearsCostume(Unit* unit, EquipType slot, unsigned templateID);
    // The player wears a piece of that template in that slot of its current page.
    static bool wearsPiece(Unit* unit, EquipType slot, unsigned templateID);
    // The stored level of the controller's current player; 0 without one.
    static int storedHeroLevel();
    // The value shifted left by one bit, wrapping as the hardware does.
    static int doubled(int value);
    // The skills 102000 + n, 105000 + n and 114000 + n, one of each class.
    static bool isSkillOfSet(unsigned skillID, unsigned n);
    // Posts "C_UNIT_TRIGGER" with the id as its "ek": the player's effects get it next frame.
    static void postTrigger(unsigned id);
};

// Attribute members. Each tests the attribute before it reads the holder: the holder's maximum hit
// points are themselves a sum over its effects, so reading them first would ask this effect again.

// m x p1 percentage points, lowered instead with Sign -1.
template <UnitAttrib Attrib, int Sign> class EquipEffectWoundGain : public EquipEffectSpecial
{
public:
    float getAttribGain(Unit* unit, UnitAttrib attribute) override
    {
        if (!unit || attribute != Attrib)
            return 0.0f;
        const float gain = missingShare(unit) * float(_param1);
        return Sign < 0 ? -gain : gain;
    }
};

// trunc(m x p1) for the attributes First to Last.
template <UnitAttrib First, UnitAttrib Last> class EquipEffectWoundBenefit : public EquipEffectSpecial
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override
    {
        if (!unit || attribute < First || attribute > Last)
            return 0;
        return truncToInt(missingShare(unit) * float(_param1));
    }
};

// The value of the player's costume members, doubled while the current costume page holds the
// costume of template Costume in slot Slot; 0 for any holder that is not the player.
template <UnitAttrib Attrib, EquipType Slot, unsigned Costume>
class EquipEffectCostumeBenefit : public EquipEffectSpecial
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override
    {
        if (attribute != Attrib || !asPlayer(unit))
            return 0;
        const int value = costumeValue(unit);
        return wearsCostume(unit, Slot, Costume) ? doubled(value) : value;
    }

protected:
    virtual int costumeValue(Unit* unit) = 0;
};

// p1.
template <UnitAttrib Attrib, EquipType Slot, unsigned Costume>
class EquipEffectCostumeParam : public EquipEffectCostumeBenefit<Attrib, Slot, Costume>
{
protected:
    int costumeValue(Unit*) override { return this->_param1; }
};

// trunc(L x p1 / 100) for the holder's capped level L.
template <UnitAttrib Attrib, EquipType Slot, unsigned Costume>
class EquipEffectCostumeLevel : public EquipEffectCostumeBenefit<Attrib, Slot, Costume>
{
protected:
    int costumeValue(Unit* unit) override
    {
        return truncToInt(float(int64_t(EquipEffectSpecial::cappedLevel(unit)) * this->_param1) / 100.0f);
    }
};

// trunc(lv x Hundredths / 100) + Base for the stored hero level lv; the parameters are not read.
template <UnitAttrib Attrib, int Hundredths, int Base, EquipType Slot, unsigned Costume>
class EquipEffectCostumeHeroLevel : public EquipEffectCostumeBenefit<Attrib, Slot, Costume>
{
protected:
    int costumeValue(Unit*) override
    {
        const float factor = float(Hundredths) / 100.0f;
        return clampToInt(int64_t(truncToInt(float(EquipEffectSpecial::storedHeroLevel()) * factor)) + Base);
    }
};

// clang-format off
class EquipEffect_480 final : public EquipEffectWoundGain<ATTRIB_ATTACK, 1> {};
class EquipEffect_481 final : public EquipEffectWoundGain<ATTRIB_DEFENSE, 1> {};
class EquipEffect_482 final : public EquipEffectWoundBenefit<ATTRIB_FIRE_RESIST, ATTRIB_POISON_RESIST> {};
class EquipEffect_483 final : public EquipEffectWoundGain<ATTRIB_ATTACK_SPEED, 1> {};
class EquipEffect_484 final : public EquipEffectWoundBenefit<ATTRIB_CRITICAL_DAMAGE, ATTRIB_CRITICAL_DAMAGE> {};
class EquipEffect_490 final : public EquipEffectWoundGain<ATTRIB_MP_COST, -1> {};
class EquipEffect_9033 final : public EquipEffectWoundGain<ATTRIB_ATTACK, 1> {};
class EquipEffect_605 final : public EquipEffectLevelBenefit<ATTRIB_MAX_HP, ATTRIB_MAX_HP> {};
class EquipEffect_610 final : public EquipEffectLevelGain<ATTRIB_DEFENSE> {};
class EquipEffect_621 final : public EquipEffectLevelGain<ATTRIB_ATTACK_SPEED> {};
class EquipEffect_624 final : public EquipEffectLevelBenefit<ATTRIB_DODGE, ATTRIB_DODGE> {};
class EquipEffect_651 final : public EquipEffectLevelBenefit<ATTRIB_MAX_ATTACK, ATTRIB_MAX_ATTACK> {};
class EquipEffect_639 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_LUCK)> {};
class EquipEffect_634 final : public EquipEffectCostumeParam<ATTRIB_EXTRA_EXP, EquipType(1), 209034> {};
class EquipEffect_636 final : public EquipEffectCostumeParam<ATTRIB_EXTRA_EXP, EquipType(1), 209035> {};
class EquipEffect_635 final : public EquipEffectCostumeLevel<ATTRIB_LUCK, EquipType(0), 119034> {};
class EquipEffect_637 final : public EquipEffectCostumeLevel<ATTRIB_LUCK, EquipType(0), 119035> {};
class EquipEffect_652 final : public EquipEffectCostumeHeroLevel<ATTRIB_EXTRA_EXP, 5, 20, EquipType(5), 119047> {};
class EquipEffect_653 final : public EquipEffectCostumeHeroLevel<ATTRIB_LUCK, 30, 70, EquipType(0), 119046> {};
class EquipEffect_654 final : public EquipEffectCostumeHeroLevel<ATTRIB_LUCK, 30, 70, EquipType(2), 119045> {};
class EquipEffect_655 final : public EquipEffectCostumeHeroLevel<ATTRIB_EXTRA_GOLD, 5, 20, EquipType(1), 119044> {};
class EquipEffect_656 final : public EquipEffectCostumeHeroLevel<ATTRIB_EXTRA_EXP, 10, 40, EquipType(5), 119051> {};
class EquipEffect_657 final : public EquipEffectCostumeHeroLevel<ATTRIB_LUCK, 60, 140, EquipType(0), 119050> {};
class EquipEffect_658 final : public EquipEffectCostumeHeroLevel<ATTRIB_LUCK, 60, 140, EquipType(2), 119049> {};
class EquipEffect_659 final : public EquipEffectCostumeHeroLevel<ATTRIB_EXTRA_GOLD, 10, 40, EquipType(1), 119048> {};
// Ids that act as a combat affix does and take its code.
class EquipEffect_9021 final : public EquipEffect_250 {};
class EquipEffect_9031 final : public EquipEffect_288 {};
class EquipEffect_9036 final : public EquipEffect_205 {};
// clang-format on

// Luck of 5 x L, so 500 from level 100 up.
class EquipEffect_660 final : public EquipEffectSpecial
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;
};

// Attack speed rising from 0 at full hit points to p1 at the threshold of p2 percent, and p1 below.
class EquipEffect_647 final : public EquipEffectSpecial
{
public:
    float getAttribGain(Unit* unit, UnitAttrib attribute) override;
};

// On a gem inlaid in one of six costumes of the current costume page: the raise of the gem's first
// affix (critical chance, critical damage or luck) a second time.
class EquipEffect_650 final : public EquipEffectSpecial
{
public:
    int getAttribBenefit(Unit* unit, UnitAttrib attribute) override;

    int getCounter() const { return _counter; }

private:
    // The raise the gem that holds this effect gives to the attribute, or 0.
    int gemRaise(MyPlayer* player, UnitAttrib attribute);

    int _counter = 0;
};

// clang-format off
#define EQUIP_EFFECT_SPECIAL_HIT_ADJUST(n) \
    class EquipEffect_##n final : public EquipEffectSpecial \
    { \
    public: \
        void beforeDamageCalculation(Unit* unit, Unit* target, int* ownAdjust, int* targetAdjust, \
            DamageInfo snapshot, DamageInfo* hit) override; \
    };
#define EQUIP_EFFECT_SPECIAL_AFTER(n) \
    class EquipEffect_##n final : public EquipEffectSpecial \
    { \
    public: \
        void afterDamageCalculation(Unit* unit, Unit* target, DamageInfo snapshot, DamageInfo* hit) override; \
    };
EQUIP_EFFECT_SPECIAL_HIT_ADJUST(511) EQUIP_EFFECT_SPECIAL_HIT_ADJUST(520) EQUIP_EFFECT_SPECIAL_HIT_ADJUST(550)
EQUIP_EFFECT_SPECIAL_HIT_ADJUST(551) EQUIP_EFFECT_SPECIAL_HIT_ADJUST(552) EQUIP_EFFECT_SPECIAL_HIT_ADJUST(664)
EQUIP_EFFECT_SPECIAL_AFTER(500) EQUIP_EFFECT_SPECIAL_AFTER(530) EQUIP_EFFECT_SPECIAL_AFTER(607)
EQUIP_EFFECT_SPECIAL_AFTER(612) EQUIP_EFFECT_SPECIAL_AFTER(663)
#undef EQUIP_EFFECT_SPECIAL_HIT_ADJUST
#undef EQUIP_EFFECT_SPECIAL_AFTER

// The ids above, for the factory.
#define EQUIP_EFFECT_SPECIAL_IDS(X) \
    X(480) X(481) X(482) X(483) X(484) X(490) X(500) X(511) X(520) X(530) X(550) X(551) X(552) \
    X(605) X(607) X(610) X(612) X(621) X(624) X(634) X(635) X(636) X(637) X(639) X(647) \
    X(650) X(651) X(652) X(653) X(654) X(655) X(656) X(657) X(658) X(659) X(660) X(663) X(664) \
    X(9021) X(9031) X(9033) X(9036)
    // clang-format on
