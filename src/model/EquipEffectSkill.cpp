#include "src/model/EquipEffectSkill.h"

#include "src/control/GameController.h"
#include "src/model/MyPlayer.h"

bool EquipEffectSkillLevelBase::playerOwnsSkill(unsigned skillID)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    return player && player->getOwnSkill(skillID);
}
