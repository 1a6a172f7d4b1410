// The hit that the damage and calculation cases of the equipment effects start from, and how a
// case reads its amounts back.
#pragma once

#include <vector>

#include "src/model/world/GameDefine.h"

namespace equip_effect_test
{

// Amounts of the five damage types of every sample hit.
inline const std::vector<int> kUnchanged = { 100, 40, 20, 10, -30 };

inline DamageInfo sampleHit(DamageMode mode, DamageType type, bool critical, unsigned skillID = 0)
{
    DamageInfo hit;
    hit.mode = mode;
    hit.type = type;
    hit.skillID = skillID;
    hit.critical = critical;
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        hit.damage[t] = kUnchanged[std::size_t(t)];
    return hit;
}

inline std::vector<int> amountsOf(const DamageInfo& hit)
{
    return std::vector<int>(hit.damage, hit.damage + DAMAGE_TYPE_COUNT);
}

} // namespace equip_effect_test
