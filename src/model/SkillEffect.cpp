#include "src/model/SkillEffect.h"

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/model/Unit.h"

SkillEffect::SkillEffect()
    : _index_key(newIncID())
{
}

SkillEffect::~SkillEffect() = default;

bool SkillEffect::isBuff()
{
    return false;
}

bool SkillEffect::isDebuff()
{
    return false;
}

bool SkillEffect::isControl()
{
    return false;
}

int SkillEffect::getAttribBenefit(Unit*, Unit*, UnitAttrib)
{
    return 0;
}

float SkillEffect::getAttribGain(Unit*, Unit*, UnitAttrib)
{
    return 0.0f;
}

int SkillEffect::getSkillBenefit(Unit*, unsigned)
{
    return 0;
}

int SkillEffect::getActionRateBenefit(Unit*)
{
    return 0;
}

bool SkillEffect::onAttachingToUnit(Unit* unit)
{
    MYLIB_CHECK_RETURN(unit, false);
    if (_buff_id != 0) {
        // A copy: removing changes the list being read.
        engine::RefVector<SkillEffect> buffs = unit->getSkillEffects();
        for (SkillEffect* other : buffs) {
            if (other != this && other->getBuffID() == _buff_id)
                unit->removeSkillBuff(other);
        }
    }
    return true;
}

void SkillEffect::onAttachedToUnit(Unit*) { }

void SkillEffect::onDetachedFromUnit(Unit*) { }

void SkillEffect::onTriggered() { }

void SkillEffect::update(float) { }

void SkillEffect::onArriveTile(Unit*, const TileCoord&) { }

unsigned SkillEffect::getIndexKey() const
{
    return _index_key;
}

void SkillEffect::setIndexKey(unsigned key)
{
    _index_key = key;
}

unsigned SkillEffect::getBuffID() const
{
    return _buff_id;
}

void SkillEffect::setBuffID(unsigned buffID)
{
    _buff_id = buffID;
}

bool SkillEffect::getAttached() const
{
    return _attached;
}

void SkillEffect::setAttached(bool attached)
{
    _attached = attached;
}
