#include "src/model/skill/EquipEffectAttrib.h"

int EquipEffect_99::getSkillBenefit(Unit*, unsigned skillID)
{
    // The three skills of the 108000 group take no levels from this affix.
    return skillID - 108000u < 3u ? 0 : _param1;
}
