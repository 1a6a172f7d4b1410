// Skill-level affixes: each raises (or, with a negative first parameter, lowers) the level of one
// skill of the hero while the piece that carries it is worn. They keep no state; the player's final
// skill level sums them and never goes below 0. An affix for a skill the current player has not
// learned does not count and is shown in gray.
#pragma once

#include "src/model/skill/EquipEffect.h"

class EquipEffectSkillLevelBase : public EquipEffect
{
protected:
    // Whether the controller's current player has learned the skill; false without a player.
    static bool playerOwnsSkill(unsigned skillID);
};

template <unsigned SkillID> class EquipEffectSkillLevel : public EquipEffectSkillLevelBase
{
public:
    int getSkillBenefit(Unit*, unsigned skillID) override { return skillID == SkillID ? _param1 : 0; }
    bool isFffective() override { return playerOwnsSkill(SkillID); }
};

// clang-format off
// Affix id and the skill it raises.
#define EQUIP_EFFECT_SKILL_LEVELS(X) \
    X(1000, 100000) X(1001, 101000) X(1002, 101100) X(1003, 102000) X(1004, 102001) X(1005, 102002) \
    X(1006, 102003) X(1007, 102004) X(1008, 102005) X(1009, 103000) X(1010, 103001) X(1011, 103002) \
    X(1012, 103003) X(1013, 103100) X(1014, 103101) X(1015, 103102) X(1016, 103103) X(1017, 104000) \
    X(1018, 104001) X(1019, 104002) X(1020, 104100) X(1021, 104101) X(1022, 104102) X(1023, 105000) \
    X(1024, 105001) X(1025, 105002) X(1026, 105003) X(1027, 105004) X(1028, 105005) X(1029, 106000) \
    X(1030, 106001) X(1031, 106002) X(1032, 106003) X(1033, 106100) X(1034, 106101) X(1035, 106102) \
    X(1036, 107000) X(1037, 107001) X(1038, 107002) X(1039, 107003) X(1040, 107004) X(1041, 107005) \
    X(1042, 107100) X(1043, 107101) X(1044, 107102) X(1045, 108000) X(1046, 108001) X(1047, 108002) \
    X(1048, 109000) X(1049, 109001) X(1050, 109100) X(1051, 109101) X(1052, 109102) X(1053, 110000) \
    X(1054, 110001) X(1055, 110002) X(1056, 110003) X(1057, 110004) X(1058, 110005) X(1059, 110100) \
    X(1060, 110101) X(1061, 110102) X(1062, 111000) X(1063, 111001) X(1064, 111002) X(1065, 111003) \
    X(1066, 111004) X(1067, 111005) X(1068, 112000) X(1069, 112001) X(1070, 112002) X(1071, 112100) \
    X(1072, 112101) X(1073, 113000) X(1074, 113001) X(1075, 113002) X(1076, 113003) X(1077, 113004) \
    X(1078, 113005) X(1079, 113101) X(1080, 113102) X(1081, 113103) X(1082, 113104) X(1083, 114000) \
    X(1084, 114001) X(1085, 114002) X(1086, 114003) X(1087, 114004) X(1088, 114005) X(1089, 109002) \
    X(1090, 112102) X(1091, 113100) X(1092, 113105)

#define EQUIP_EFFECT_DECLARE_SKILL_LEVEL(id, skill) \
    class EquipEffect_##id final : public EquipEffectSkillLevel<skill> {};
EQUIP_EFFECT_SKILL_LEVELS(EQUIP_EFFECT_DECLARE_SKILL_LEVEL)
#undef EQUIP_EFFECT_DECLARE_SKILL_LEVEL
// clang-format on
