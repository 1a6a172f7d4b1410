// The combat affixes of ids 390 to 468: effects that act when their bearer dodges, is damaged or enters a battle.
// One class per id, each derived from EquipEffect and made by EquipEffect::create; the list below
// names every id of this family that the factory knows.
#pragma once

#include "src/model/EquipEffect.h"

// clang-format off
#define EQUIP_EFFECT_ONGUARD_IDS(X)
// clang-format on
