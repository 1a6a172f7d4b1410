/*
 * Checks the neutral defaults of the base effect and how a unit swaps buffs when a new one is
 * attached. Effects and units are reference counted: the test keeps its own reference to each
 * object until the end, so a replaced buff can still be asked for its state.
 */
#include "src/model/SkillEffect.h"

#include <gtest/gtest.h>

#include "src/model/Unit.h"

namespace
{

TEST(SkillEffectTest, BaseAnswersAreNeutral)
{
    auto* effect = new SkillEffect();
    auto* other = new SkillEffect();
    EXPECT_NE(0u, effect->getIndexKey());
    EXPECT_NE(effect->getIndexKey(), other->getIndexKey());
    EXPECT_EQ(0u, effect->getBuffID());
    EXPECT_FALSE(effect->getAttached());
    EXPECT_FALSE(effect->isBuff());
    EXPECT_FALSE(effect->isDebuff());
    EXPECT_FALSE(effect->isControl());
    EXPECT_EQ(0, effect->getAttribBenefit(nullptr, nullptr, ATTRIB_ATTACK));
    EXPECT_EQ(0.0f, effect->getAttribGain(nullptr, nullptr, ATTRIB_ATTACK));
    EXPECT_EQ(0, effect->getSkillBenefit(nullptr, 1));
    EXPECT_EQ(0, effect->getActionRateBenefit(nullptr));
    // The hook defaults of every effect.
    EXPECT_FALSE(effect->onAttackingEnemy(nullptr, nullptr));
    EXPECT_TRUE(effect->onUsingMedicine(nullptr, 999998));
    effect->release();
    other->release();
}

TEST(SkillEffectTest, AttachingReplacesOnlySkillBuffsOfTheSameBuffID)
{
    auto* unit = new Unit();
    auto* permanent = new SkillEffect();
    permanent->setBuffID(3);
    auto* older = new SkillEffect();
    older->setBuffID(3);
    auto* unmarked = new SkillEffect();
    unit->addSkillBuff(permanent, true);
    unit->addSkillBuff(older, false);
    unit->addSkillBuff(unmarked, false);

    auto* newer = new SkillEffect();
    newer->setBuffID(3);
    unit->addSkillBuff(newer, false);
    EXPECT_FALSE(older->getAttached());
    EXPECT_TRUE(permanent->getAttached());
    EXPECT_TRUE(newer->getAttached());
    // Of older and unmarked, only older left, and newer went to the end. The permanent buff shares
    // id 3 but is neither replaced nor in this list.
    ASSERT_EQ(2u, unit->getSkillEffects().size());
    EXPECT_EQ(unmarked, unit->getSkillEffects().at(0));

    // Buff id 0 replaces nothing.
    auto* plain = new SkillEffect();
    unit->addSkillBuff(plain, false);
    EXPECT_TRUE(unmarked->getAttached());
    EXPECT_EQ(3u, unit->getSkillEffects().size());

    // The unit goes first; the test's own references keep the effects alive until the loop below.
    unit->release();
    for (SkillEffect* e : { permanent, older, unmarked, newer, plain })
        e->release();
}

} // namespace
