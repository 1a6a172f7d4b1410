/*
 * Sorts the registered skill templates into id lists per group, gates and starts skill uses, and
 * resolves the unit words of use steps. init() has to run once the templates are registered,
 * because the group queries read only the lists it built and take a group's data from its lowest
 * id. A use goes through two separate calls: checkUseSkill() only answers a code, and use() does
 * not repeat that check before it builds the step chain and hands it to the caster.
 */
#include "src/model/skill/SkillMgr.h"

#include <algorithm>

#include "mylib/common/behavior.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Unit.h"

namespace
{

SkillMgr* s_skill_mgr = nullptr;

} // namespace

SkillMgr* SkillMgr::singleton()
{
    if (!s_skill_mgr)
        s_skill_mgr = new SkillMgr();
    return s_skill_mgr;
}

void SkillMgr::destroySingleton()
{
    if (s_skill_mgr) {
        s_skill_mgr->release();
        // Cleared so that a later singleton() builds a new manager, whose groups stay empty until
        // init() runs again.
        s_skill_mgr = nullptr;
    }
}

void SkillMgr::init()
{
    // Emptied first so that a second init() does not list ids twice; references handed out by
    // getSkillIDsWithGroup() end here.
    _groups.clear();
    EntityMgr::singleton()->forEachTemplateWithType<SkillTemplate>([this](SkillTemplate* temp) {
        if (temp)
            _groups[temp->_group].push_back(temp->getID());
        return true;
    });
    for (auto& entry : _groups)
        std::sort(entry.second.begin(), entry.second.end());
}

const std::vector<unsigned>& SkillMgr::getSkillIDsWithGroup(int group)
{
    return _groups[group];
}

std::vector<int> SkillMgr::getConditionWithGroup(int group)
{
    const std::vector<unsigned>& ids = getSkillIDsWithGroup(group);
    // An unknown group stops here, since front() must not be called on an empty list.
    MYLIB_CHECK_RETURN(ids.size() > 0, std::vector<int>());
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(ids.front());
    MYLIB_CHECK_RETURN(temp, std::vector<int>());
    return temp->_condition;
}

int SkillMgr::getProficiencyWithGroup(int group)
{
    const std::vector<unsigned>& ids = getSkillIDsWithGroup(group);
    MYLIB_CHECK_RETURN(ids.size() > 0, 0);
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(ids.front());
    MYLIB_CHECK_RETURN(temp, 0);
    return temp->_point_requirement;
}

std::string SkillMgr::getSkillDescription(unsigned skillID, int level)
{
    return ScriptMgr::singleton()->getSkillDescription(skillID, level);
}

int SkillMgr::checkUseSkill(unsigned skillID, Unit* caster, Unit* target)
{
    // The caster is tested first, so with both units dead the answer is 223.
    if (caster && caster->isDead())
        return 223;
    if (target && target->isDead())
        return 243;
    return ScriptMgr::singleton()->skillCondition(skillID, caster, target);
}

Behavior* SkillMgr::use(unsigned skillID, int level, Unit* caster, Unit* target)
{
    MYLIB_CHECK_RETURN(caster, nullptr);
    Behavior* first = parseSkillUse(skillID, level, caster, target);
    // Only the first step is appended; the later ones hang on it through doNext().
    if (first)
        caster->getSkillChain()->append(first);
    return first;
}

unsigned SkillMgr::parseIK(const std::string& text, unsigned skillID, Unit* caster, Unit* target)
{
    if (text == "caster")
        return caster ? caster->getIndexKey() : 0;
    if (text == "enemy")
        return target ? target->getIndexKey() : 0;
    if (text == "skbn") {
        MyPlayer* player = GameController::singleton()->getMyPlayer();
        HeroSkill* skill = player ? player->getOwnSkill(skillID) : nullptr;
        return skill ? skill->getIndexKey() : 0;
    }
    return 0;
}

// "skbn" gives null here, unlike in parseIK(), because a learned skill is not a unit.
Unit* SkillMgr::parseUnit(const std::string& text, unsigned, Unit* caster, Unit* target)
{
    if (text == "caster")
        return caster;
    if (text == "enemy")
        return target;
    return nullptr;
}
