#include "src/model/skill/SkillTemplate.h"

#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"

std::string SkillTemplate::realType() const
{
    return "SkillTemplate";
}

bool SkillTemplate::isTypeOf(const std::string& name) const
{
    return name == "SkillTemplate" || Template::isTypeOf(name);
}

bool SkillTemplate::initWithDataLine(engine::Dictionary* data)
{
    MYLIB_CHECK_RETURN(Super::initWithDataLine(data), false);
    NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
    _name = strings->getString(data->valueForKey("Name").c_str());
    _raw_description = FormatString(strings->getString(data->valueForKey("Desc").c_str()));
    _icon_name = StringWithFormat("image/icon/skill-%u.png", data->uintForKey("IconID"));
    _type = SkillType(data->uintForKey("Type"));
    _group = int(data->uintForKey("Group"));
    _mana_cost = data->intForKey("ManaCost");
    _cooldown = data->floatForKey("Cooldown");
    _max_level = data->intForKey("MaxLevel");
    _point_requirement = data->intForKey("PointReq");
    _condition = SplitInteger(data->valueForKey("Condition").c_str(), ';');
    return true;
}

HeroSkill* HeroSkill::createWithSkillID(unsigned skillID)
{
    auto* skill = new HeroSkill();
    if (skillID != 0 && !skill->initWithSkillID(skillID)) {
        skill->release();
        return nullptr;
    }
    skill->autorelease();
    return skill;
}

HeroSkill::HeroSkill()
    : _cooldown(new Cooldown())
{
}

HeroSkill::~HeroSkill()
{
    _cooldown->release();
}

bool HeroSkill::initWithSkillID(unsigned skillID)
{
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    if (!temp)
        return false;
    _template = temp;
    _index_key = newIncID();
    return true;
}

JsonObject* HeroSkill::pack()
{
    auto* record = new JsonObject();
    record->autorelease();
    record->addArrayInt32(int(getSkillID()));
    record->addArrayInt32(_level);
    return record;
}

bool HeroSkill::unpack(engine::Ref* record)
{
    auto* list = dynamic_cast<engine::Array*>(record);
    if (!list || list->count() < 2)
        return false;
    auto* id = dynamic_cast<engine::String*>(list->objectAtIndex(0));
    auto* level = dynamic_cast<engine::String*>(list->objectAtIndex(1));
    if (!id || !level)
        return false;
    _template = EntityMgr::singleton()->getTemplate<SkillTemplate>(id->uintValue());
    _level = int(level->uintValue());
    if (!_template)
        return false;
    _index_key = newIncID();
    return true;
}
