/*
 * Carries out skill steps entirely inside init: a cancelled step stops first, then the base init
 * runs, then the condition is asked, and only after that is the effect triggered or put on the
 * source unit. setCondition therefore has to be called before the chain reaches the step; without
 * it the default empty name lets the step through. The effect is retained from constructor to
 * destructor because the chain may reach the step long after it was created.
 */
#include "src/model/skill/SkillBehavior.h"

#include "mylib/common/output.h"
#include "src/control/ScriptMgr.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Unit.h"

namespace
{

Unit* liveUnit(unsigned ik)
{
    // Key 0 stands for no unit and skips the lookup, so a script condition can be handed a null
    // caster or target.
    return ik == 0 ? nullptr : EntityMgr::singleton()->getEntity<Unit>(ik);
}

} // namespace

bool SkillStepCondition::holds() const
{
    if (name.empty())
        return true;
    return ScriptMgr::singleton()->skillEffectCondition(skillID, level, liveUnit(casterIK), liveUnit(targetIK), name);
}

SkillTakeEffect* SkillTakeEffect::create(SkillEffect* effect)
{
    auto* step = new SkillTakeEffect(effect);
    step->autorelease();
    return step;
}

SkillTakeEffect::SkillTakeEffect(SkillEffect* effect)
    : _effect(effect)
{
    engine::safeRetain(_effect);
}

SkillTakeEffect::~SkillTakeEffect()
{
    engine::safeRelease(_effect);
}

void SkillTakeEffect::setCondition(
    unsigned casterIK, unsigned targetIK, unsigned skillID, int level, const std::string& name)
{
    _condition = SkillStepCondition { casterIK, targetIK, skillID, level, name };
}

bool SkillTakeEffect::init()
{
    if (isCanceled())
        return false;
    MYLIB_CHECK_RETURN(Super::init(), false);
    if (!_condition.holds())
        return false;
    // The condition has already been asked here, so the script runs even for a step without an
    // effect; SkillAttach checks its unit and effect before asking.
    if (_effect)
        _effect->onTriggered();
    return false;
}

SkillAttach* SkillAttach::create(bool permanent, unsigned sourceIK, SkillEffect* effect)
{
    auto* step = new SkillAttach(permanent, sourceIK, effect);
    step->autorelease();
    return step;
}

SkillAttach::SkillAttach(bool permanent, unsigned sourceIK, SkillEffect* effect)
    : _permanent(permanent)
    , _source_ik(sourceIK)
    , _effect(effect)
{
    engine::safeRetain(_effect);
}

SkillAttach::~SkillAttach()
{
    engine::safeRelease(_effect);
}

void SkillAttach::setCondition(
    unsigned casterIK, unsigned targetIK, unsigned skillID, int level, const std::string& name)
{
    _condition = SkillStepCondition { casterIK, targetIK, skillID, level, name };
}

bool SkillAttach::init()
{
    if (isCanceled())
        return false;
    MYLIB_CHECK_RETURN(Super::init(), false);
    Unit* src = liveUnit(_source_ik);
    MYLIB_CHECK_RETURN(src && _effect, false);
    // Held across the script's condition, which runs while the unit may be leaving the floor.
    src->retain();
    if (_condition.holds())
        src->addSkillBuff(_effect, _permanent);
    src->release();
    return false;
}
