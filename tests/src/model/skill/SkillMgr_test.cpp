/*
 * Checks the skill manager and the records it hands out against the loaded skill data. Templates
 * are fetched through the entity manager by id, groups and use checks go through the SkillMgr
 * singleton, and learned skills are packed to and unpacked from a two-element record. Lookups that
 * fail are expected to return an empty or zero answer, and some also log a failed check, which a
 * log capture then counts.
 */
#include "src/model/skill/SkillMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/PlayerFixture.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Unit.h"

namespace
{

using player_fixture::PlayerFixture;

class SkillMgrTest : public PlayerFixture
{
protected:
    // Every element is stored as text, so a record built here also makes unpack convert "1201" and
    // "4" to numbers.
    static engine::Array* array(std::vector<std::string> values)
    {
        auto* list = engine::Array::create();
        for (const std::string& value : values)
            list->addString(value);
        return list;
    }
};

TEST_F(SkillMgrTest, TemplatesReadEveryColumn)
{
    auto* strike = EntityMgr::singleton()->getTemplate<SkillTemplate>(100000);
    ASSERT_NE(strike, nullptr);
    EXPECT_EQ(strike->getName(), "sk_strike");
    EXPECT_EQ(strike->getIconName(), "image/icon/skill-5.png");
    EXPECT_EQ(strike->getType(), SKILL_TYPE_FIGHT);
    EXPECT_EQ(strike->_mana_cost, 10);
    EXPECT_FLOAT_EQ(strike->_cooldown, 1.5f);
    EXPECT_EQ(strike->_max_level, 5);
    // A default-built template starts as PASSIVE, so the NONE read from 1300 comes from loading
    // the row and not from the constructor.
    auto* untyped = EntityMgr::singleton()->getTemplate<SkillTemplate>(1300);
    EXPECT_EQ(untyped->getType(), SKILL_TYPE_NONE);
    EXPECT_EQ(SkillTemplate().getType(), SKILL_TYPE_PASSIVE);
}

TEST_F(SkillMgrTest, GroupsListTheirIdsInOrder)
{
    SkillMgr* mgr = SkillMgr::singleton();
    EXPECT_EQ(mgr->getSkillIDsWithGroup(7), (std::vector<unsigned> { 1201, 1202, 1203 }));
    EXPECT_EQ(mgr->getConditionWithGroup(7), (std::vector<int> { 5, 6 }));
    EXPECT_EQ(mgr->getProficiencyWithGroup(7), 4);

    EXPECT_TRUE(mgr->getSkillIDsWithGroup(99).empty());
    // The capture starts after the id lookup above, so the count of 2 comes from the condition and
    // proficiency calls, one failed check apiece.
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    EXPECT_TRUE(mgr->getConditionWithGroup(99).empty());
    EXPECT_EQ(mgr->getProficiencyWithGroup(99), 0);
    EXPECT_EQ(log.count("check failed: ids.size() > 0"), 2u);
}

TEST_F(SkillMgrTest, DeadCasterComesBeforeDeadTarget)
{
    Unit* alive = new Unit();
    alive->setIndexKey(11);
    alive->setCurHP(10);
    Unit* dead = new Unit();
    dead->setIndexKey(12);
    SkillMgr* mgr = SkillMgr::singleton();
    // One dead unit fills both roles, so either code could apply; 223 shows that the caster is
    // tested first. With a living caster the same dead target gives 243.
    EXPECT_EQ(mgr->checkUseSkill(100000, dead, dead), 223);
    EXPECT_EQ(mgr->checkUseSkill(100000, alive, dead), 243);
    // Past the units the skill scripts decide; without them no skill is usable.
    EXPECT_EQ(mgr->checkUseSkill(100000, alive, nullptr), 2);
    EXPECT_EQ(mgr->checkUseSkill(100000, nullptr, nullptr), 2);

    // The word picks the unit whose key is returned: 11 for the caster, 12 for the enemy. A null
    // enemy or a word in the wrong case gives 0.
    EXPECT_EQ(mgr->parseIK("caster", 100000, alive, dead), 11u);
    EXPECT_EQ(mgr->parseIK("enemy", 100000, alive, dead), 12u);
    EXPECT_EQ(mgr->parseIK("enemy", 100000, alive, nullptr), 0u);
    EXPECT_EQ(mgr->parseIK("Caster", 100000, alive, dead), 0u);
    EXPECT_EQ(mgr->parseUnit("enemy", 100000, alive, dead), dead);

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    EXPECT_EQ(mgr->use(100000, 1, nullptr, dead), nullptr);
    EXPECT_TRUE(log.contains("check failed: caster"));
    alive->release();
    dead->release();
}

TEST_F(SkillMgrTest, LearnedSkillRecordIsIdAndLevel)
{
    HeroSkill* blank = HeroSkill::createWithSkillID(0);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getSkillID(), 0u);
    EXPECT_EQ(blank->getIndexKey(), 0u);
    EXPECT_EQ(blank->pack()->generateJsonString(), "[0,1]");
    // A record needs both id and level, and a dictionary is no substitute for the list.
    EXPECT_FALSE(blank->unpack(array({ "1201" })));
    EXPECT_EQ(blank->getSkillID(), 0u);
    EXPECT_FALSE(blank->unpack(engine::Dictionary::create()));
    ASSERT_TRUE(blank->unpack(array({ "1201", "4" })));
    EXPECT_EQ(blank->getSkillID(), 1201u);
    EXPECT_EQ(blank->getLevel(), 4);
    EXPECT_NE(blank->getIndexKey(), 0u);
    // A refused record leaves the skill as it was.
    EXPECT_FALSE(blank->unpack(array({ "4242", "2" })));
    EXPECT_EQ(blank->getLevel(), 4);

    // An unknown id gives null, while id 0 above gives a blank skill to unpack into.
    EXPECT_EQ(HeroSkill::createWithSkillID(4242), nullptr);
    HeroSkill* first = HeroSkill::createWithSkillID(100000);
    HeroSkill* second = HeroSkill::createWithSkillID(100000);
    EXPECT_NE(first->getIndexKey(), second->getIndexKey());
}

} // namespace
