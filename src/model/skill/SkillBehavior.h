// The steps of a skill use on the caster's skill chain: fire an effect once, or attach one to a
// unit. Each does its whole work when the chain starts it and finishes at once, so consecutive steps
// act in the same update; a step may first ask a named condition of the skill's script. A step holds
// a reference on its effect and names its units by index key, looking them up only when it is reached.
#pragma once

#include <string>

#include "mylib/common/behavior.h"

class SkillEffect;

// The script condition a step asks when it is reached; an empty name always holds.
struct SkillStepCondition {
    unsigned casterIK = 0;
    unsigned targetIK = 0;
    unsigned skillID = 0;
    int level = 0;
    std::string name;

    bool holds() const;
};

class SkillBehavior : public Behavior
{
};

class SkillTakeEffect : public SkillBehavior
{
public:
    using Super = SkillBehavior;

    static SkillTakeEffect* create(SkillEffect* effect);
    explicit SkillTakeEffect(SkillEffect* effect);
    ~SkillTakeEffect() override;

    void setCondition(unsigned casterIK, unsigned targetIK, unsigned skillID, int level, const std::string& name);
    // Fires the effect when the condition holds; always false, so the chain goes straight on.
    bool init() override;

private:
    SkillStepCondition _condition;
    SkillEffect* _effect;
};

class SkillAttach : public SkillBehavior
{
public:
    using Super = SkillBehavior;

    static SkillAttach* create(bool permanent, unsigned sourceIK, SkillEffect* effect);
    SkillAttach(bool permanent, unsigned sourceIK, SkillEffect* effect);
    ~SkillAttach() override;

    void setCondition(unsigned casterIK, unsigned targetIK, unsigned skillID, int level, const std::string& name);
    // Attaches the effect to the source unit when the condition holds; always false.
    bool init() override;

private:
    bool _permanent;
    unsigned _source_ik;
    SkillEffect* _effect;
    SkillStepCondition _condition;
};
