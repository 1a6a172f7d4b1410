/*
 * Checks which attribute each equipment affix id answers for, and with what value. A table drives
 * the main test: for each id a template row is added, the effect is created from the id and its
 * parameters, and a span of attributes is queried with a null unit. The remaining tests cover a
 * parameter changed after creation, negation at the integer limit, and an affix that raises skill
 * levels outside one group of skills.
 */
#include "src/model/skill/EquipEffectAttrib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "src/model/skill/EquipEffectFixture.h"

namespace
{

using EquipEffectAttribTest = EquipEffectFixture;

// Benefits come back as int and gains as float; a case names the one query that should answer, and
// the other must then return zero.
enum class Query { Benefit, Gain };

struct Case {
    unsigned id;
    Query query;
    std::set<int> attributes;
    int sign; // -1 for the gains that lower their attribute
};

// Several ids may share an attribute, as 49, 611 and 9043 do, and 15 and 104 answer for more than
// one. Gaps in the numbering are ids this table does not cover.
const Case CASES[] = {
    { 1, Query::Benefit, { ATTRIB_ATTACK }, 1 },
    { 2, Query::Gain, { ATTRIB_ATTACK }, 1 },
    { 3, Query::Benefit, { ATTRIB_MIN_ATTACK }, 1 },
    { 4, Query::Benefit, { ATTRIB_MAX_ATTACK }, 1 },
    { 5, Query::Benefit, { ATTRIB_MAX_HP }, 1 },
    { 6, Query::Gain, { ATTRIB_MAX_HP }, 1 },
    { 7, Query::Benefit, { ATTRIB_MAX_MP }, 1 },
    { 8, Query::Gain, { ATTRIB_MAX_MP }, 1 },
    { 9, Query::Benefit, { ATTRIB_DEFENSE }, 1 },
    { 10, Query::Gain, { ATTRIB_DEFENSE }, 1 },
    { 11, Query::Benefit, { ATTRIB_FIRE_RESIST }, 1 },
    { 12, Query::Benefit, { ATTRIB_COLD_RESIST }, 1 },
    { 13, Query::Benefit, { ATTRIB_LIGHT_RESIST }, 1 },
    { 14, Query::Benefit, { ATTRIB_POISON_RESIST }, 1 },
    { 15, Query::Benefit, { ATTRIB_FIRE_RESIST, ATTRIB_COLD_RESIST, ATTRIB_LIGHT_RESIST, ATTRIB_POISON_RESIST }, 1 },
    { 21, Query::Benefit, { ATTRIB_DODGE }, 1 },
    { 22, Query::Benefit, { ATTRIB_HIT }, 1 },
    { 23, Query::Benefit, { ATTRIB_CRITICAL }, 1 },
    { 24, Query::Benefit, { ATTRIB_CRITICAL_DAMAGE }, 1 },
    { 25, Query::Gain, { ATTRIB_ATTACK_SPEED }, 1 },
    { 26, Query::Benefit, { ATTRIB_FIRE_ATTACK }, 1 },
    { 27, Query::Benefit, { ATTRIB_COLD_ATTACK }, 1 },
    { 28, Query::Benefit, { ATTRIB_LIGHT_ATTACK }, 1 },
    { 29, Query::Benefit, { ATTRIB_POISON_ATTACK }, 1 },
    { 35, Query::Benefit, { ATTRIB_HP_ON_HIT }, 1 },
    { 37, Query::Benefit, { ATTRIB_MP_ON_HIT }, 1 },
    { 39, Query::Benefit, { ATTRIB_HP_ON_WIN }, 1 },
    { 41, Query::Benefit, { ATTRIB_MP_ON_WIN }, 1 },
    { 49, Query::Gain, { ATTRIB_MP_COST }, -1 },
    { 52, Query::Gain, { ATTRIB_SKILL_COOLDOWN }, -1 },
    { 56, Query::Benefit, { ATTRIB_EXTRA_EXP }, 1 },
    { 57, Query::Benefit, { ATTRIB_EXTRA_GOLD }, 1 },
    { 58, Query::Benefit, { ATTRIB_LUCK }, 1 },
    { 102, Query::Benefit, { ATTRIB_EXTRA_RED }, 1 },
    { 103, Query::Benefit, { ATTRIB_EXTRA_BLUE }, 1 },
    { 104, Query::Benefit, { ATTRIB_EXTRA_RED, ATTRIB_EXTRA_BLUE }, 1 },
    { 611, Query::Gain, { ATTRIB_MP_COST }, -1 },
    { 9043, Query::Gain, { ATTRIB_MP_COST }, -1 },
};

TEST_F(EquipEffectAttribTest, EachAffixAnswersForItsAttributesOnly)
{
    for (const Case& c : CASES) {
        // The negative value shows that the parameter is passed through without a clamp. The
        // second parameter, 99, must not turn up in any answer.
        for (int param : { 12, -7 }) {
            SCOPED_TRACE("id " + std::to_string(c.id) + " param " + std::to_string(param));
            addRow(c.id);
            EquipEffect* effect = EquipEffect::create(c.id, param, 99);
            ASSERT_NE(effect, nullptr);
            // Starting at -1 also queries a value below the attribute range, which must give zero
            // like any other foreign attribute.
            for (int a = -1; a <= 40; ++a) {
                SCOPED_TRACE("attribute " + std::to_string(a));
                bool mine = c.attributes.count(a) != 0;
                int benefit = mine && c.query == Query::Benefit ? param : 0;
                // For id 49 the parameter 12 gives -12, and -7 gives 7.
                float gain = mine && c.query == Query::Gain ? float(c.sign * param) : 0.0f;
                EXPECT_EQ(effect->getAttribBenefit(nullptr, UnitAttrib(a)), benefit);
                EXPECT_EQ(effect->getAttribGain(nullptr, UnitAttrib(a)), gain);
            }
            EXPECT_EQ(effect->getSkillBenefit(nullptr, 100000), 0);
            EXPECT_TRUE(effect->isFffective());
        }
    }
}

TEST_F(EquipEffectAttribTest, QueriesReadTheParameterAsItIsNow)
{
    addRow(9);
    EquipEffect* effect = EquipEffect::create(9, 5, 0);
    ASSERT_NE(effect, nullptr);
    // The answer must be 11 and not 5, so the benefit cannot be computed once at creation and
    // kept.
    effect->setParam1(11);
    EXPECT_EQ(effect->getAttribBenefit(nullptr, ATTRIB_DEFENSE), 11);
}

TEST_F(EquipEffectAttribTest, LoweringGainOfTheLowestParameterStaysDefined)
{
    addRow(49);
    EquipEffect* effect = EquipEffect::create(49, INT32_MIN, 0);
    ASSERT_NE(effect, nullptr);
    // Negating INT32_MIN does not fit in an int, so the sign has to change after the conversion to
    // float. The result, 2 to the power of 31, is exact in a float.
    EXPECT_EQ(effect->getAttribGain(nullptr, ATTRIB_MP_COST), 2147483648.0f);
}

TEST_F(EquipEffectAttribTest, AllSkillsAffixSkipsTheTreasureGroup)
{
    addRow(99);
    EquipEffect* effect = EquipEffect::create(99, 2, 0);
    ASSERT_NE(effect, nullptr);
    struct SkillCase {
        unsigned skill;
        int levels;
    };
    // Skills 107999 and 108003 are the direct neighbours of the excluded 108000 to 108002, so a
    // range that is off by one fails here.
    const SkillCase cases[] = {
        { 107999, 2 },
        { 108000, 0 },
        { 108001, 0 },
        { 108002, 0 },
        { 108003, 2 },
        { 100000, 2 },
        { 0, 2 },
    };
    for (const SkillCase& c : cases) {
        SCOPED_TRACE(c.skill);
        EXPECT_EQ(effect->getSkillBenefit(nullptr, c.skill), c.levels);
    }
    for (int a = 0; a < UNIT_ATTRIB_COUNT; ++a) {
        EXPECT_EQ(effect->getAttribBenefit(nullptr, UnitAttrib(a)), 0);
        EXPECT_EQ(effect->getAttribGain(nullptr, UnitAttrib(a)), 0.0f);
    }
}

} // namespace
