// The effect that sits on a unit: buffs, debuffs, controls and passive skill effects. A unit holds
// a reference on each effect attached to it and asks it for attribute benefits and gains, action
// rate and its buff or control nature; the effect learns of its attachment through the attach and
// detach calls. The base answers neutrally and never attaches or detaches itself, except that a
// new effect with a buff id replaces the unit's older skill buffs of that id.
#pragma once

#include "src/model/Effect.h"

struct TileCoord;

class SkillEffect : public Effect
{
public:
    SkillEffect();
    ~SkillEffect() override;

    virtual bool isBuff();
    virtual bool isDebuff();
    virtual bool isControl();
    // Flat amount added to an attribute; enemy is null outside a melee exchange.
    virtual int getAttribBenefit(Unit* unit, Unit* enemy, UnitAttrib attribute);
    // Percent by which an attribute is scaled.
    virtual float getAttribGain(Unit* unit, Unit* enemy, UnitAttrib attribute);
    virtual int getSkillBenefit(Unit* unit, unsigned skillID);
    // Percentage points added to the unit's action rate.
    virtual int getActionRateBenefit(Unit* unit);
    // False refuses the attachment.
    virtual bool onAttachingToUnit(Unit* unit);
    virtual void onAttachedToUnit(Unit* unit);
    virtual void onDetachedFromUnit(Unit* unit);
    virtual void onTriggered();
    virtual void update(float dt);
    virtual void onArriveTile(Unit* unit, const TileCoord& tile);

    virtual unsigned getIndexKey() const;
    virtual void setIndexKey(unsigned key);
    virtual unsigned getBuffID() const;
    virtual void setBuffID(unsigned buffID);
    virtual bool getAttached() const;
    virtual void setAttached(bool attached);

private:
    unsigned _index_key;
    unsigned _buff_id = 0;
    bool _attached = false;
};
