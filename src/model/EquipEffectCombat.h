// The combat affixes of ids 30 to 296: effects that act on attacks, skills, kills and floors.
// One class per id, each derived from EquipEffect and made by EquipEffect::create; the list below
// names every id of this family that the factory knows.
#pragma once

#include "src/model/EquipEffect.h"

// clang-format off
#define EQUIP_EFFECT_COMBAT_IDS(X)
// clang-format on
