// The small value types that the units, the effects and the controller share: attribute numbers,
// abnormal statuses, damage modes and elements, the record of one hit, kill modes, battle outcomes,
// unit states and facings. Plain data only: nothing here owns an object or calls into the model.
// The numbers are stored in saves, scripts and data tables, so they never change.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

// Attribute numbers. Entry 0 of an adjustment array stands for no attribute.
enum UnitAttrib : int {
    ATTRIB_NONE = 0,
    ATTRIB_MIN_ATTACK = 1,
    ATTRIB_MAX_ATTACK = 2,
    ATTRIB_ATTACK = 3, // counts toward both minimum and maximum attack
    ATTRIB_DEFENSE = 4,
    ATTRIB_MAX_HP = 5,
    ATTRIB_MAX_MP = 6,
    ATTRIB_FIRE_RESIST = 7,
    ATTRIB_COLD_RESIST = 8,
    ATTRIB_LIGHT_RESIST = 9,
    ATTRIB_POISON_RESIST = 10,
    ATTRIB_FIRE_ATTACK = 11,
    ATTRIB_COLD_ATTACK = 12,
    ATTRIB_LIGHT_ATTACK = 13,
    ATTRIB_POISON_ATTACK = 14,
    ATTRIB_HIT = 15,
    ATTRIB_DODGE = 16,
    ATTRIB_CRITICAL = 17,
    ATTRIB_CRITICAL_DAMAGE = 18,
    ATTRIB_ATTACK_SPEED = 19,
    ATTRIB_LUCK = 20,
    ATTRIB_EXTRA_EXP = 21,
    ATTRIB_EXTRA_GOLD = 22,
    ATTRIB_HP_ON_HIT = 23,
    ATTRIB_HP_ON_WIN = 24,
    ATTRIB_MP_ON_HIT = 25,
    ATTRIB_MP_ON_WIN = 26,
    ATTRIB_EXTRA_RED = 27,
    ATTRIB_EXTRA_BLUE = 28,
    ATTRIB_MP_COST = 29,
    ATTRIB_SKILL_COOLDOWN = 30,
    ATTRIB_DEBUFF_RESIST = 31,
    ATTRIB_CONTROL_RESIST = 32,
};

// Size of an attribute adjustment array (one entry per attribute number, 0 included).
constexpr int UNIT_ATTRIB_COUNT = 33;

// Any other number is no status.
enum class AbnormalStatus : int {
    FAINT = 1,
    FROZEN = 2,
    DEATH = 3,
    UPPER_ATTACK = 4,
    LOWER_ATTACK = 5,
};

// The source of a damage or a recovery; set by the callers and passed on unchanged.
enum class DamageMode : int {
    ATTACK = 0,
    SKILL = 1,
    TRAP = 2,
    BOTTLE = 3,
    EFFECT = 4, // equipment or item effect
    PICKUP = 5, // picking up a map object (recovery only)
};

// The element of a damage; also the index of its amount in DamageInfo. No other value is valid.
enum DamageType : int {
    DAMAGE_PHYSICAL = 0,
    DAMAGE_FIRE = 1,
    DAMAGE_COLD = 2,
    DAMAGE_LIGHT = 3,
    DAMAGE_POISON = 4,
};

constexpr int DAMAGE_TYPE_COUNT = 5;

inline bool isValidDamageType(int type)
{
    return type >= 0 && type < DAMAGE_TYPE_COUNT;
}

// One hit. A new record is all zero; each calculation sets the fields it owns.
struct DamageInfo {
    DamageMode mode = DamageMode::ATTACK;
    DamageType type = DAMAGE_PHYSICAL; // for a skill hit, the element the calculation fills
    unsigned skillID = 0; // 0 for a plain attack
    int base = 0; // average attack for a plain attack, the given amount for a skill
    bool hit = false;
    bool critical = false;
    bool overTime = false; // carried for the effects; the damage code never reads it
    int count = 0; // blows of the current swing already applied by the melee exchange
    int damage[DAMAGE_TYPE_COUNT] = { 0, 0, 0, 0, 0 };

    // The damage of the hit: the sum of the five amounts, saturated at the int range so that large
    // amounts never wrap into a negative total (which would heal).
    int total() const;
    // The amount of one element; 0 for a type outside the five.
    int amount(int t) const { return isValidDamageType(t) ? damage[t] : 0; }
    // Sets the amount of one element; a type outside the five changes nothing.
    void setAmount(int t, int value)
    {
        if (isValidDamageType(t))
            damage[t] = value;
    }
};

enum class KillMode : int {
    BATTLE = 0, // a kill in a melee exchange
    DIRECT = 1, // a kill without one
};

// The outcome of a melee exchange for its attacker.
enum class BattleResult : int {
    WON = 0,
    LOST = 1,
    NONE = 2, // escape or interruption
};

enum class UnitState : int {
    STAND = 0,
    MOVE = 1,
    ATTACK = 2,
    DEAD = 3,
    READY = 4,
    HIDE = 5, // out of play
    FLEE = 6,
};

// Facing of a unit and direction of a step.
enum class Direction : int {
    UP = 1, // toward larger rows (+y)
    DOWN = 2, // toward smaller rows (-y)
    LEFT = 3, // toward smaller columns (-x)
    RIGHT = 4, // toward larger columns (+x)
};

// Truncation toward zero of a single-precision result, saturated at the int range (NaN gives 0), so
// that an out-of-range value never makes the conversion undefined.
inline int truncToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

// A 64-bit intermediate saturated at the int range.
inline int clampToInt(int64_t value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

inline int DamageInfo::total() const
{
    int64_t sum = 0;
    for (int amount : damage)
        sum += amount;
    return clampToInt(sum);
}
