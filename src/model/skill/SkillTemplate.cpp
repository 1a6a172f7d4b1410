#include "src/model/skill/SkillTemplate.h"

#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/model/world/Entity.h"
#include "src/model/world/RecordKeys.h"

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

namespace
{

constexpr int64_t kMostSkillLevel = 999;

} // namespace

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
    const int64_t id = RecordElementInt(list->objectAtIndex(0), "skill: id", 0, UINT32_MAX, 0);
    SkillTemplate* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(unsigned(id));
    if (!temp) {
        OutputString(OUTPUT_ERROR, 10, "skill record: no skill %lld", (long long)id);
        return false;
    }
    double level = 0;
    if (!RecordNumber(list->objectAtIndex(1), level))
        return false;
    // Upgrades stop at the template's highest level; a record keeps what it holds within a bound
    // far above every table's, so that a lowered table does not take levels away.
    _level = int(RecordElementInt(
        list->objectAtIndex(1), StringWithFormat("skill %u: level", temp->getID()), 1, kMostSkillLevel, 1));
    _template = temp;
    _index_key = newIncID();
    return true;
}
