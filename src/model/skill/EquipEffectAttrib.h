// Attribute affixes: each raises one attribute of its carrier, or every attribute of a small group,
// by a flat amount or a percent rate taken from the first parameter (mana cost and skill cooldown
// are lowered), or raises the carrier's skill levels. They react to no event and keep no state;
// the owners of the numbers (equipment, the hero, the player) ask them attribute by attribute.
#pragma once

#include <cstdint>

#include "src/model/skill/EquipEffect.h"

constexpr uint64_t attribBit(UnitAttrib attribute)
{
    return uint64_t(1) << unsigned(attribute);
}

// _param1 for every attribute of the set, 0 for the others.
template <uint64_t Attribs> class EquipEffectAttribBenefit : public EquipEffect
{
public:
    int getAttribBenefit(Unit*, UnitAttrib attribute) override
    {
        unsigned bit = unsigned(attribute);
        return bit < 64 && ((Attribs >> bit) & 1) ? _param1 : 0;
    }
};

// _param1 percent for the one attribute (Sign -1 lowers it), 0.0 for the others.
template <UnitAttrib Attrib, int Sign> class EquipEffectAttribGain : public EquipEffect
{
public:
    float getAttribGain(Unit*, UnitAttrib attribute) override
    {
        if (attribute != Attrib)
            return 0.0f;
        return Sign < 0 ? -float(_param1) : float(_param1);
    }
};

// clang-format off
class EquipEffect_1 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_ATTACK)> {};
class EquipEffect_2 final : public EquipEffectAttribGain<ATTRIB_ATTACK, 1> {};
class EquipEffect_3 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_MIN_ATTACK)> {};
class EquipEffect_4 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_MAX_ATTACK)> {};
class EquipEffect_5 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_MAX_HP)> {};
class EquipEffect_6 final : public EquipEffectAttribGain<ATTRIB_MAX_HP, 1> {};
class EquipEffect_7 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_MAX_MP)> {};
class EquipEffect_8 final : public EquipEffectAttribGain<ATTRIB_MAX_MP, 1> {};
class EquipEffect_9 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_DEFENSE)> {};
class EquipEffect_10 final : public EquipEffectAttribGain<ATTRIB_DEFENSE, 1> {};
class EquipEffect_11 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_FIRE_RESIST)> {};
class EquipEffect_12 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_COLD_RESIST)> {};
class EquipEffect_13 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_LIGHT_RESIST)> {};
class EquipEffect_14 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_POISON_RESIST)> {};
class EquipEffect_15 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_FIRE_RESIST) | attribBit(ATTRIB_COLD_RESIST) |
                                                             attribBit(ATTRIB_LIGHT_RESIST) | attribBit(ATTRIB_POISON_RESIST)> {};
class EquipEffect_21 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_DODGE)> {};
class EquipEffect_22 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_HIT)> {};
class EquipEffect_23 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_CRITICAL)> {};
class EquipEffect_24 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_CRITICAL_DAMAGE)> {};
class EquipEffect_25 final : public EquipEffectAttribGain<ATTRIB_ATTACK_SPEED, 1> {};
class EquipEffect_26 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_FIRE_ATTACK)> {};
class EquipEffect_27 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_COLD_ATTACK)> {};
class EquipEffect_28 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_LIGHT_ATTACK)> {};
class EquipEffect_29 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_POISON_ATTACK)> {};
class EquipEffect_35 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_HP_ON_HIT)> {};
class EquipEffect_37 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_MP_ON_HIT)> {};
class EquipEffect_39 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_HP_ON_WIN)> {};
class EquipEffect_41 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_MP_ON_WIN)> {};
class EquipEffect_49 final : public EquipEffectAttribGain<ATTRIB_MP_COST, -1> {};
class EquipEffect_52 final : public EquipEffectAttribGain<ATTRIB_SKILL_COOLDOWN, -1> {};
class EquipEffect_56 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_EXTRA_EXP)> {};
class EquipEffect_57 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_EXTRA_GOLD)> {};
class EquipEffect_58 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_LUCK)> {};
class EquipEffect_102 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_EXTRA_RED)> {};
class EquipEffect_103 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_EXTRA_BLUE)> {};
class EquipEffect_104 final : public EquipEffectAttribBenefit<attribBit(ATTRIB_EXTRA_RED) | attribBit(ATTRIB_EXTRA_BLUE)> {};
class EquipEffect_611 final : public EquipEffectAttribGain<ATTRIB_MP_COST, -1> {};
class EquipEffect_9043 final : public EquipEffectAttribGain<ATTRIB_MP_COST, -1> {};
// clang-format on

// _param1 levels for every skill but the three of the 108000 group.
class EquipEffect_99 final : public EquipEffect
{
public:
    int getSkillBenefit(Unit* unit, unsigned skillID) override;
};

// clang-format off
// The ids above, for the factory.
#define EQUIP_EFFECT_ATTRIB_IDS(X) \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) \
    X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(35) X(37) X(39) X(41) X(49) X(52) \
    X(56) X(57) X(58) X(99) X(102) X(103) X(104) X(611) X(9043)
// clang-format on
