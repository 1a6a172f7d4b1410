// The process-wide skill manager: it groups the skill templates by skill group for the skill
// screens, checks whether a unit may use a skill now and starts a skill use by appending the
// use's behaviours to the caster's skill chain. It owns only its group lists; the templates belong
// to the registry and the behaviours to the caster's chain.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/ref.h"

class Behavior;
class Unit;

class SkillMgr : public engine::Ref
{
public:
    static SkillMgr* singleton();
    static void destroySingleton();

    // Groups every registered skill template by its group, ids ascending.
    void init();
    // The group's ids; a group nobody names is created empty.
    const std::vector<unsigned>& getSkillIDsWithGroup(int group);
    // Condition and point requirement of the group's first skill.
    std::vector<int> getConditionWithGroup(int group);
    int getProficiencyWithGroup(int group);
    // The skill's description for that level; empty for a skill without template.
    std::string getSkillDescription(unsigned skillID, int level);

    // 0 allowed; 223 dead caster, 243 dead target (a null unit skips its test).
    int checkUseSkill(unsigned skillID, Unit* caster, Unit* target);
    // Appends the behaviours of the use to the caster's skill chain; they run on its next update.
    // Answers the first behaviour appended, null when the use gave none.
    Behavior* use(unsigned skillID, int level, Unit* caster, Unit* target);

    // The index key a unit reference of a use entry names: "caster", "enemy" or "skbn" (the
    // player's learned skill of that id); 0 for anything else.
    unsigned parseIK(const std::string& text, unsigned skillID, Unit* caster, Unit* target);
    Unit* parseUnit(const std::string& text, unsigned skillID, Unit* caster, Unit* target);
    // The chain of behaviours of one use; null when no entry gave a step.
    Behavior* parseSkillUse(unsigned skillID, int level, Unit* caster, Unit* target);

private:
    SkillMgr() = default;

    std::map<int, std::vector<unsigned>> _groups;
};
