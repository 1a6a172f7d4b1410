/*
 * Builds an affix from its number and two parameters, and turns its template's text into the line
 * that describes it. create picks the class through newEffectOfID, then initWithID binds the
 * template row and derives the percent flags from the placeholders in its text. The attribute and
 * skill answers are zero here, so subclasses override just the ones they change. Both description
 * methods share one scanner, which the remould variant steers through the callback.
 */
#include "src/model/skill/EquipEffect.h"

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/model/skill/EquipEffectAttrib.h"
#include "src/model/skill/EquipEffectCombat.h"
#include "src/model/skill/EquipEffectFight.h"
#include "src/model/skill/EquipEffectOnGuard.h"
#include "src/model/skill/EquipEffectOnHit.h"
#include "src/model/skill/EquipEffectProc.h"
#include "src/model/skill/EquipEffectSkill.h"
#include "src/model/skill/EquipEffectSpecial.h"
#include "src/model/world/Entity.h"

namespace
{

// A new object of the class of that id, or a plain effect for an id without a class.
EquipEffect* newEffectOfID(unsigned id)
{
    // The id lists stand beside the classes in the family headers and expand here to one case
    // each. A class left out of its list falls to the default and does nothing, while an id listed
    // twice does not compile.
    switch (id) {
#define EQUIP_EFFECT_NEW_ATTRIB(n)                                                                                     \
    case n:                                                                                                            \
        return new EquipEffect_##n();
        EQUIP_EFFECT_ATTRIB_IDS(EQUIP_EFFECT_NEW_ATTRIB)
#undef EQUIP_EFFECT_NEW_ATTRIB
#define EQUIP_EFFECT_NEW_SKILL_LEVEL(n, skill)                                                                         \
    case n:                                                                                                            \
        return new EquipEffect_##n();
        EQUIP_EFFECT_SKILL_LEVELS(EQUIP_EFFECT_NEW_SKILL_LEVEL)
#undef EQUIP_EFFECT_NEW_SKILL_LEVEL
#define EQUIP_EFFECT_NEW_FAMILY(n)                                                                                     \
    case n:                                                                                                            \
        return new EquipEffect_##n();
        EQUIP_EFFECT_COMBAT_IDS(EQUIP_EFFECT_NEW_FAMILY)
        EQUIP_EFFECT_ONHIT_IDS(EQUIP_EFFECT_NEW_FAMILY)
        EQUIP_EFFECT_ONGUARD_IDS(EQUIP_EFFECT_NEW_FAMILY)
        EQUIP_EFFECT_SPECIAL_IDS(EQUIP_EFFECT_NEW_FAMILY)
        EQUIP_EFFECT_PROC_IDS(EQUIP_EFFECT_NEW_FAMILY)
        EQUIP_EFFECT_FIGHT_IDS(EQUIP_EFFECT_NEW_FAMILY)
#undef EQUIP_EFFECT_NEW_FAMILY
    default:
        return new EquipEffect();
    }
}

bool isParamTag(const std::string& tag)
{
    return tag == "<p1>" || tag == "<p2>" || tag == "<pp1>" || tag == "<pp2>";
}

// The parameter holds hundredths, and %g drops trailing zeros: 1250 becomes 12.5 and 300 becomes
// 3.
std::string formatPercentParam(int value)
{
    return StringWithFormat("%g", double(float(value) / 100.0f));
}

} // namespace

std::string EquipEffectTemplate::realType() const
{
    return "EquipEffectTemplate";
}

bool EquipEffectTemplate::isTypeOf(const std::string& name) const
{
    return name == "EquipEffectTemplate" || Template::isTypeOf(name);
}

bool EquipEffectTemplate::initWithDataLine(engine::Dictionary* data)
{
    using Super = Template;
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    _raw_description = NewLocalStringMgr::singleton()->getString(data->valueForKey("Property").c_str());
    return true;
}

EquipEffect* EquipEffect::create(unsigned id, int param1, int param2)
{
    EquipEffect* effect = newEffectOfID(id);
    // The new object starts with one reference. A failed init gives it back at once; on success
    // autorelease takes it over, so a caller that keeps the effect must retain it.
    if (!effect->initWithID(id, param1, param2)) {
        effect->release();
        return nullptr;
    }
    effect->autorelease();
    return effect;
}

EquipEffect::~EquipEffect()
{
    // Gives back the reference that setTemplate took.
    engine::safeRelease(_template);
}

bool EquipEffect::isFffective()
{
    return true;
}

int EquipEffect::getAttribBenefit(Unit*, UnitAttrib)
{
    return 0;
}

float EquipEffect::getAttribGain(Unit*, UnitAttrib)
{
    return 0.0f;
}

// Sums over the effects of a holder go through here, while subclasses override getAttribBenefit.
// An effect without a template is logged under id 0.
int EquipEffect::askAttribBenefit(Unit* unit, UnitAttrib attribute)
{
    return guardAttribAnswer(
        _template ? _template->getID() : 0, attribute, [&] { return getAttribBenefit(unit, attribute); });
}

float EquipEffect::askAttribGain(Unit* unit, UnitAttrib attribute)
{
    return guardAttribAnswer(
        _template ? _template->getID() : 0, attribute, [&] { return getAttribGain(unit, attribute); });
}

int EquipEffect::getSkillBenefit(Unit*, unsigned)
{
    return 0;
}

bool EquipEffect::initWithID(unsigned id, int param1, int param2)
{
    // The template has to be bound first, since the percent flags below are read from its text.
    // Without a row the method stops before it touches the parameters.
    setTemplate(EntityMgr::singleton()->getTemplate<EquipEffectTemplate>(id));
    MYLIB_CHECK_RETURN(_template, false);
    _param1 = param1;
    _param2 = param2;
    const std::string& raw = _template->getRawDescription();
    _is_percent1 = raw.find("<pp1>") != std::string::npos;
    _is_percent2 = raw.find("<pp2>") != std::string::npos;
    _recast_count = 0;
    return true;
}

EquipEffectTemplate* EquipEffect::getTemplate() const
{
    return _template;
}

void EquipEffect::setTemplate(EquipEffectTemplate* temp)
{
    engine::assignRef(_template, temp);
}

// Walks the text once from left to right and never rescans what it has written, so a '<' put out
// by a callback is not expanded again. Without a template the result is empty.
std::string EquipEffect::getEffectDescription(const DescriptionCallback& callback) const
{
    std::string output;
    if (!_template)
        return output;
    const std::string& raw = _template->getRawDescription();
    std::size_t pos = 0;
    while (pos < raw.size()) {
        char c = raw[pos];
        // A '<' with no '>' after it is copied like any other character, and the scan goes on with
        // the next one.
        std::size_t close = c == '<' ? raw.find('>', pos + 1) : std::string::npos;
        if (close == std::string::npos) {
            output += c;
            ++pos;
            continue;
        }
        std::string tag = raw.substr(pos, close - pos + 1);
        pos = close + 1;
        if (!isParamTag(tag)) {
            output += tag;
            continue;
        }
        // A callback that answers false must leave output untouched, because the default value is
        // appended after it.
        if (callback && callback(output, tag))
            continue;
        if (tag == "<p1>")
            output += StringWithFormat("%d", _param1);
        else if (tag == "<p2>")
            output += StringWithFormat("%d", _param2);
        else if (tag == "<pp1>")
            output += formatPercentParam(_param1);
        else
            output += formatPercentParam(_param2);
    }
    return output;
}

std::string EquipEffect::getRemouldDescription(int min1, int max1, int min2, int max2) const
{
    // Ranges are formatted like the value they follow: with _param1 1250 and a range of 1000 to
    // 1500, "<pp1>" becomes 12.5(10~15). The ranges are only shown; nothing here checks that the
    // parameter lies inside them.
    return getEffectDescription([&](std::string& output, const std::string& tag) {
        if (tag == "<p1>")
            output += StringWithFormat("%d(%d~%d)", _param1, min1, max1);
        else if (tag == "<p2>")
            output += StringWithFormat("%d(%d~%d)", _param2, min2, max2);
        else if (tag == "<pp1>")
            output
                += formatPercentParam(_param1) + "(" + formatPercentParam(min1) + "~" + formatPercentParam(max1) + ")";
        else if (tag == "<pp2>")
            output
                += formatPercentParam(_param2) + "(" + formatPercentParam(min2) + "~" + formatPercentParam(max2) + ")";
        else
            return false;
        return true;
    });
}
