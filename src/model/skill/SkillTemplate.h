// Skill rows of "data/skill.csv" and the skills the player has learned. A SkillTemplate is one
// immutable row (owned by the registry); a HeroSkill is one learned skill with its level and
// cooldown, owned by the player. Neither uses a skill: the skill manager does that.
#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/numeric.h"
#include "src/model/world/Template.h"

// 1 fight, 2 explore, 3 passive, 4 and 5 the two kinds of pet skill.
enum SkillType : int {
    SKILL_TYPE_NONE = 0,
    SKILL_TYPE_FIGHT = 1,
    SKILL_TYPE_EXPLORE = 2,
    SKILL_TYPE_PASSIVE = 3,
    SKILL_TYPE_PET_A = 4,
    SKILL_TYPE_PET_B = 5,
};

class SkillTemplate : public Template
{
public:
    using Super = Template;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    const std::string& getName() const { return _name; }
    void setName(const std::string& value) { _name = value; }
    const std::string& getRawDescription() const { return _raw_description; }
    void setRawDescription(const std::string& value) { _raw_description = value; }
    const std::string& getIconName() const { return _icon_name; }
    void setIconName(const std::string& value) { _icon_name = value; }
    SkillType getType() const { return _type; }
    void setType(SkillType value) { _type = value; }

    int _group = 0;
    int _mana_cost = 0;
    float _cooldown = 0; // seconds
    int _max_level = 1;
    int _point_requirement = 0;
    std::vector<int> _condition; // skill groups, one of which must be owned first

private:
    std::string _name;
    std::string _raw_description;
    std::string _icon_name;
    SkillType _type = SKILL_TYPE_PASSIVE;
};

class HeroSkill : public engine::Ref
{
public:
    // A skill of level 1; id 0 gives a skill without template or index key, ready for unpack.
    // Null for an id without template.
    static HeroSkill* createWithSkillID(unsigned skillID);

    HeroSkill();
    ~HeroSkill() override;

    bool initWithSkillID(unsigned skillID);
    unsigned getSkillID() const { return _template ? _template->getID() : 0; }
    int getLevel() const { return _level; }
    void setLevel(int level) { _level = level; }
    void addLevel(int delta) { _level = SaturatingAdd<int>(_level, delta); }
    Cooldown* getCooldown() const { return _cooldown; }

    // [skill id, level].
    JsonObject* pack();
    // False (nothing changed) for anything but an array of two numbers (more are not read) and for an unknown skill
    // id; the level is kept within 1 to 999 (logged).
    bool unpack(engine::Ref* record);

    SkillTemplate* getTemplate() const { return _template; }
    void setTemplate(SkillTemplate* temp) { _template = temp; }
    unsigned getIndexKey() const { return _index_key; }
    void setIndexKey(unsigned key) { _index_key = key; }

private:
    SkillTemplate* _template = nullptr;
    unsigned _index_key = 0;
    int _level = 1;
    Cooldown* _cooldown;
};
