// Equipment effects: every affix of an equipment piece, a consumable, an inlaid gem, the smithy's
// recast pool and the player's item buffs is an EquipEffect, a numbered effect kind with two
// integer parameters. The number selects a row of "data/properties.csv" (the template that gives
// the affix text) and, through the factory, the class that implements the affix. Owners retain
// their effects; an effect keeps a reference on its template and never changes it.
#pragma once

#include <functional>
#include <string>

#include "src/model/skill/Effect.h"
#include "src/model/world/Template.h"

// One row of "data/properties.csv": the id and the localised text that describes the affix, with
// the parameter placeholders "<p1>", "<p2>", "<pp1>" and "<pp2>" still in it.
class EquipEffectTemplate : public Template
{
public:
    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // The "Property" cell is a string key; the template keeps the text of that key.
    bool initWithDataLine(engine::Dictionary* data) override;

    const std::string& getRawDescription() const { return _raw_description; }
    void setRawDescription(const std::string& text) { _raw_description = text; }

private:
    std::string _raw_description;
};

class EquipEffect : public Effect
{
public:
    // Writes what it wants for one placeholder tag into output and answers true, or answers false
    // to leave the tag to the default handling.
    using DescriptionCallback = std::function<bool(std::string& output, const std::string& tag)>;

    // The affix of that id, released at the end of the frame unless kept; null (logged) when the id
    // has no row in the properties table. An id with a row but no class of its own gives a plain
    // effect that changes nothing.
    static EquipEffect* create(unsigned id, int param1, int param2);

    EquipEffect() = default;
    ~EquipEffect() override;

    // False for an affix that does not count this time; equipment texts show it in gray.
    virtual bool isFffective();
    // Flat amount added to the attribute of the carrier.
    virtual int getAttribBenefit(Unit* unit, UnitAttrib attribute);
    // Percent by which the attribute of the carrier is scaled.
    virtual float getAttribGain(Unit* unit, UnitAttrib attribute);
    // Levels added to the skill.
    virtual int getSkillBenefit(Unit* unit, unsigned skillID);
    // The two attribute answers as the sums of a holder ask them: guarded against an answer that
    // asks itself again through the holder's attributes.
    int askAttribBenefit(Unit* unit, UnitAttrib attribute);
    float askAttribGain(Unit* unit, UnitAttrib attribute);
    virtual bool initWithID(unsigned id, int param1, int param2);
    virtual EquipEffectTemplate* getTemplate() const;
    virtual void setTemplate(EquipEffectTemplate* temp);

    // The template's text with every placeholder replaced by its parameter; the text itself is
    // never used as a format, so whatever the data holds is shown as it stands.
    std::string getEffectDescription(const DescriptionCallback& callback) const;
    // The same with each parameter followed by the range a remould may give: "15(10~20)".
    std::string getRemouldDescription(int min1, int max1, int min2, int max2) const;

    int getParam1() const { return _param1; }
    // The remould rule changes the first parameter in place.
    void setParam1(int value) { _param1 = value; }
    int getParam2() const { return _param2; }
    bool isPercent1() const { return _is_percent1; }
    bool isPercent2() const { return _is_percent2; }
    int getRecastCount() const { return _recast_count; }
    void setRecastCount(int count) { _recast_count = count; }
    unsigned getBuffID() const { return _buff_id; }
    void setBuffID(unsigned buffID) { _buff_id = buffID; }
    // The tower-buff shrine keys its buffs by this number; the player's tower-buff list refuses a
    // second effect with the same one.
    unsigned getEffectID() const { return _effect_id; }
    void setEffectID(unsigned effectID) { _effect_id = effectID; }

protected:
    unsigned _effect_id = 0;
    EquipEffectTemplate* _template = nullptr;
    int _param1 = 0;
    int _param2 = 0;
    bool _is_percent1 = false;
    bool _is_percent2 = false;
    int _recast_count = 0;
    unsigned _buff_id = 0;
};
