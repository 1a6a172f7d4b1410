/*
 * Looks a skill up on the controller's current player, testing that pointer first because it may
 * be null.
 */
#include "src/model/skill/EquipEffectSkill.h"

#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"

bool EquipEffectSkillLevelBase::playerOwnsSkill(unsigned skillID)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    return player && player->getOwnSkill(skillID);
}
