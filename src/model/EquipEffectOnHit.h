// The combat affixes of ids 300 to 376: effects that act when their bearer hits.
// One class per id, each derived from EquipEffect and made by EquipEffect::create; the list below
// names every id of this family that the factory knows.
#pragma once

#include "src/model/EquipEffect.h"

// clang-format off
#define EQUIP_EFFECT_ONHIT_IDS(X)
// clang-format on
