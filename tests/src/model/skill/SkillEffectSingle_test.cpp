/*
 * Checks the effects that newSingleSkillEffect builds from numbered steps. Some tests call an
 * effect's hooks directly with the fixture's units _a, the holder, and _b, the opponent; others
 * attach the effect to a unit and let time or the unit's own events drive it. Chance is fixed
 * through the random source, and messages() hands over what was posted since it was last read. An
 * effect made here belongs to the test, which releases it even when a unit holds it as well.
 */
#include "src/model/skill/SkillEffectSingle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/seams.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/skill/SkillFixture.h"
#include "src/model/skill/SkillUseEntry.h"
#include "src/model/world/Monster.h"

namespace
{

using skill_fixture::FightUnit;

class SkillEffectSingleTest : public skill_fixture::SkillFixture
{
protected:
    void TearDown() override
    {
        // Effects are taken off the monsters while these are still registered, before the base
        // fixture tears down the rest.
        for (Monster* monster : _monsters)
            monster->removeAllSkillBuffs(true, true);
        SkillFixture::TearDown();
    }

    // A registered monster of that rank with the hit points given.
    Monster* monster(int rank, int hitPoints)
    {
        auto* m = new Monster();
        // The index key has to be set before addEntity, since the monster is registered as it
        // stands.
        m->setIndexKey(newIncID());
        m->setRank(rank);
        m->setMaxHP(hitPoints);
        m->setCurHP(hitPoints);
        EXPECT_TRUE(EntityMgr::singleton()->addEntity(m));
        // This gives up the reference from new. The monster lives on through its registration, so
        // the returned pointer is borrowed and must not be released by the caller.
        m->release();
        _monsters.push_back(m);
        return m;
    }
    // The numbered effect the interpreter makes from a step with these parameters.
    static SkillEffect* make(unsigned id, float p1, float p2 = 0.0f)
    {
        // Both unit keys are passed as 0, so such an effect knows its units only from the
        // arguments of its hooks. A rule that finds its units by key needs a step of its own, as
        // in the poison strike test. The once flag is dropped here.
        SkillUseEntry step;
        step.set("id", SkillUseValue::integer(id));
        step.set("p1", SkillUseValue::number(p1));
        step.set("p2", SkillUseValue::number(p2));
        bool once = false;
        return newSingleSkillEffect(step, 0, 0, 0, &once);
    }
    static DamageInfo hitOf(DamageMode mode, std::vector<int> amounts)
    {
        // The list must give an amount for each damage type, because it is indexed without a bound
        // check.
        DamageInfo hit;
        hit.mode = mode;
        // The flag starts as true so that a rule which turns a hit into a miss can be seen to
        // clear it.
        hit.hit = true;
        for (int e = 0; e < DAMAGE_TYPE_COUNT; ++e)
            hit.damage[e] = amounts[e];
        return hit;
    }
    static std::vector<int> amounts(const DamageInfo& hit) { return { hit.damage, hit.damage + DAMAGE_TYPE_COUNT }; }
    void frames(Unit* unit, int n, float dt = 0.25f)
    {
        // With the default step four frames make one second. A quarter is exact in binary floating
        // point, so effects that end on a whole or half second do not slip by a frame.
        for (int i = 0; i < n; ++i)
            unit->update(dt);
    }

    std::vector<Monster*> _monsters;
};

TEST_F(SkillEffectSingleTest, TheChanceOfTheStrikingRulesHalvesAgainstAnEnemyFarAbove)
{
    struct Case {
        const char* name;
        int enemyLevel;
        uint32_t draw;
        bool struck;
    };
    // 104000 with p1 40: 40 % against an enemy 3 levels above, 20 % against one 4 above.
    const Case cases[] = {
        { "3 above, inside", 4, 39, true },
        { "3 above, outside", 4, 40, false },
        { "4 above, inside", 5, 19, true },
        { "4 above, outside", 5, 20, false },
    };
    SkillEffect* effect = make(104000, 40);
    // A strike takes half the defence, rounded down: 31 gives the 15 expected below. An even
    // number would not show the rounding.
    _b->setDefense(31);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _b->level = c.enemyLevel;
        engine::setRandomSource([&c] { return c.draw; });
        int own[UNIT_ATTRIB_COUNT] = {};
        int enemy[UNIT_ATTRIB_COUNT] = {};
        DamageInfo hit = hitOf(DamageMode::ATTACK, { 10, 0, 0, 0, 0 });
        effect->beforeDamageCalculation(_a, _b, own, enemy, hit, &hit);
        EXPECT_EQ(enemy[ATTRIB_DEFENSE], c.struck ? -15 : 0);
        // The strike is decided before the damage calculation and the hit is reported afterwards,
        // so the hooks are called in the order of a real attack. Something is posted exactly when
        // the strike came through.
        effect->onHitEnemy(_a, _b, 10, hit);
        const std::vector<std::string> shown = messages();
        EXPECT_EQ(shown.empty(), !c.struck);
    }
    // The mask is opened so that the failed check reaches the log. The text is compared with the
    // condition as written in the source, so rewording that condition means changing it here too.
    testing_support::OutputMaskGuard everything(0xff000000u);
    engine::LogCapture log;
    DamageInfo skill = hitOf(DamageMode::SKILL, { 10, 0, 0, 0, 0 });
    effect->beforeDamageCalculation(_a, _b, nullptr, nullptr, skill, &skill);
    EXPECT_TRUE(log.contains("check failed: unit && enemy && rawInfo.mode == DamageMode::ATTACK"));
    effect->release();
}

TEST_F(SkillEffectSingleTest, ExecutionCutsAShareOfTheMonstersHitPointsByRank)
{
    // 112001 with p2 100 always cuts: a quarter of a normal monster, an eighth of elite and unique
    // ones, a sixteenth of a boss; any other unit is passed over.
    struct Case {
        int rank;
        int after;
    };
    // Of 1000 hit points rank 1 loses 250 and ranks 2 and 3 lose 125. Rank 4 loses a sixteenth,
    // 62.5 cut to 62, which leaves 938. Rank 5 loses nothing.
    const Case cases[] = { { 1, 750 }, { 2, 875 }, { 3, 875 }, { 4, 938 }, { 5, 1000 } };
    SkillEffect* effect = make(112001, 15, 100);
    engine::setRandomSource([] { return 100000u; });
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank));
        Monster* m = monster(c.rank, 1000);
        effect->onHitEnemy(_a, m, 1, hitOf(DamageMode::ATTACK, { 1, 0, 0, 0, 0 }));
        EXPECT_EQ(m->getCurHP(), c.after);
        // The same effect on a skill hit must cut nothing more, so the expected value stays that
        // of the attack before.
        effect->onHitEnemy(_a, m, 1, hitOf(DamageMode::SKILL, { 1, 0, 0, 0, 0 }));
        EXPECT_EQ(m->getCurHP(), c.after);
    }
    // _b is a unit but no Monster, so its hit points stay at 100 although the cut is certain.
    _b->setCurHP(100);
    effect->onHitEnemy(_a, _b, 1, hitOf(DamageMode::ATTACK, { 1, 0, 0, 0, 0 }));
    EXPECT_EQ(_b->getCurHP(), 100);
    // Its critical damage counts only for the player with an item of type 11 in the weapon slot.
    EXPECT_EQ(effect->getAttribBenefit(_a, nullptr, ATTRIB_CRITICAL_DAMAGE), 0);
    EXPECT_FALSE(effect->isBuff());
    effect->release();
}

TEST_F(SkillEffectSingleTest, AttributeRulesFollowTheHoldersState)
{
    struct Case {
        const char* name;
        unsigned id;
        float p1;
        std::function<void()> setUp;
        UnitAttrib attribute;
        int benefit;
        float gain;
        bool buff;
    };
    // The first rule grows from 0 at full hit points to 1 at 30 %, so 65 %, halfway, gives 0.5,
    // and below 30 % it stays at 1. Fractions are dropped from amounts and from some parameters:
    // half of 31 defence is 15, 7.8 lowers a resistance by 7, and 40.9 counts as 40, of which the
    // 75 % of lost hit points make 30.
    const Case cases[] = {
        { "210034 at full hit points", 210034, 0, [&] { _a->setCurHP(100); }, ATTRIB_ATTACK_SPEED, 0, 0.0f, false },
        { "210034 at 65 %", 210034, 0, [&] { _a->setCurHP(65); }, ATTRIB_ATTACK_SPEED, 0, 0.5f, false },
        { "210034 at 30 %", 210034, 0, [&] { _a->setCurHP(30); }, ATTRIB_ATTACK_SPEED, 0, 1.0f, false },
        { "210034 below 30 %", 210034, 0, [&] { _a->setCurHP(29); }, ATTRIB_ATTACK_SPEED, 0, 1.0f, false },
        { "210034 other attributes", 210034, 0, [&] { _a->setCurHP(10); }, ATTRIB_ATTACK, 0, 0.0f, false },
        { "103000 attack from defence", 103000, 50, [&] { _a->setDefense(31); }, ATTRIB_ATTACK, 15, 0.0f, true },
        { "104100 mana", 104100, 12, [] {}, ATTRIB_MAX_MP, 0, 12.0f, true },
        { "107100 speed from lost hit points", 107100, 40.9f, [&] { _a->setCurHP(25); }, ATTRIB_ATTACK_SPEED, 0, 30.0f,
            true },
        { "107101 attack from mana", 107101, 20, [&] { _a->setCurMP(25); }, ATTRIB_ATTACK, 0, 10.0f, true },
        { "113100 defence from dodge", 113100, 50, [&] { _a->setDodge(30); }, ATTRIB_DEFENSE, 0, 15.0f, true },
        { "113103 resistances", 113103, 7.8f, [] {}, ATTRIB_COLD_RESIST, -7, 0.0f, false },
        { "113103 other attributes", 113103, 7, [] {}, ATTRIB_DEFENSE, 0, 0.0f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What a setup changes on _a stays for the following cases, so each case must set the
        // state its own rule reads.
        c.setUp();
        SkillEffect* effect = make(c.id, c.p1);
        ASSERT_NE(effect, nullptr);
        // Benefit is a flat amount and gain a percentage. Both are asked each time, so a rule that
        // answers through the wrong one fails.
        EXPECT_EQ(effect->getAttribBenefit(_a, nullptr, c.attribute), c.benefit);
        EXPECT_FLOAT_EQ(effect->getAttribGain(_a, nullptr, c.attribute), c.gain);
        EXPECT_EQ(effect->isBuff(), c.buff);
        effect->release();
    }
}

TEST_F(SkillEffectSingleTest, HealthyDealsMoreAndWeakTakesLess)
{
    // 106000 with p1 20 and p2 30.
    struct Case {
        int hitPoints;
        std::vector<int> dealt;
        std::vector<int> taken;
    };
    // At 80 of 100 hit points the 20 % raise turns 100 and 50 into 120 and 60, and at 70 it is
    // gone. At 30 the 30 % cut leaves 70 and 35, and at 35 it does not apply yet. Between the two
    // nothing changes.
    const Case cases[] = {
        { 80, { 120, 60, 0, 0, 0 }, { 100, 50, 0, 0, 0 } },
        { 70, { 100, 50, 0, 0, 0 }, { 100, 50, 0, 0, 0 } },
        { 35, { 100, 50, 0, 0, 0 }, { 100, 50, 0, 0, 0 } },
        { 30, { 100, 50, 0, 0, 0 }, { 70, 35, 0, 0, 0 } },
    };
    SkillEffect* effect = make(106000, 20, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hitPoints) + " hit points");
        _a->setCurHP(c.hitPoints);
        // The first amounts stay constant and each hook gets its own copy to change, so the raise
        // of the dealt hit cannot leak into the taken one.
        const DamageInfo first = hitOf(DamageMode::ATTACK, { 100, 50, 0, 0, 0 });
        DamageInfo dealt = first;
        effect->afterDamageCalculation(_a, _b, first, &dealt);
        EXPECT_EQ(amounts(dealt), c.dealt);
        DamageInfo taken = first;
        effect->afterBeDamageCalculation(_a, _b, first, &taken);
        EXPECT_EQ(amounts(taken), c.taken);
    }
    effect->release();
}

TEST_F(SkillEffectSingleTest, DelayedDamageAbsorbsFiveSecondsAndGivesItBackInFifths)
{
    _a->setMaxHP(1000);
    _a->setCurHP(1000);
    SkillEffect* shell = make(111000, 0);
    // Before it is attached it absorbs nothing.
    DamageInfo early = hitOf(DamageMode::ATTACK, { 50, 0, 0, 0, 0 });
    // One object serves as both the first and the current hit, which shows that the effect leaves
    // it alone without a holder.
    shell->afterBeDamageCalculation(_a, _b, early, &early);
    EXPECT_EQ(early.damage[DAMAGE_PHYSICAL], 50);
    _a->addSkillBuff(shell, false);
    // The hits fall at 0, 1 and 2 seconds after the shell is attached and add up to 600. The -5
    // shows that a negative amount is not absorbed.
    for (int taken : { 100, 200, 300 }) {
        DamageInfo hit = hitOf(DamageMode::ATTACK, { taken, 0, 0, 0, -5 });
        shell->afterBeDamageCalculation(_a, _b, hit, &hit);
        EXPECT_EQ(amounts(hit), std::vector<int>({ 0, 0, 0, 0, -5 }));
        frames(_a, 4);
    }
    std::vector<int> hp;
    // Three seconds have already passed, so the first reading is taken at 4 seconds and still
    // shows 1000. From 5 seconds on a fifth of 600 is lost each second, 880, 760 and so on down to
    // 400, and the last readings show that it then stops.
    for (int second = 3; second <= 11; ++second) {
        frames(_a, 4);
        hp.push_back(_a->getCurHP());
    }
    EXPECT_EQ(hp, std::vector<int>({ 1000, 880, 760, 640, 520, 400, 400, 400, 400 }));
    // Once it has given back it absorbs no more.
    DamageInfo late = hitOf(DamageMode::ATTACK, { 70, 0, 0, 0, 0 });
    shell->afterBeDamageCalculation(_a, _b, late, &late);
    EXPECT_EQ(late.damage[DAMAGE_PHYSICAL], 70);
    shell->release();
}

TEST_F(SkillEffectSingleTest, BottlesHealOverTimeInTenParts)
{
    // 113101 with p1 50: ten heals of a tenth of the maximum, half a second apart, instead of the
    // bottle's own recovery.
    _a->setMaxHP(1000);
    // Starting from 0 leaves room for ten heals of 100, so none is hidden by the maximum.
    _a->setCurHP(0);
    SkillEffect* effect = make(113101, 50);
    // The second argument puts the effect into the permanent list, whose size is counted below.
    _a->addSkillBuff(effect, true);
    // Item 500 is let through with true and adds nothing. Item 999997 is answered with false, and
    // the healing appears as a second permanent effect.
    EXPECT_TRUE(_a->onUsingMedicine(500));
    EXPECT_EQ(_a->getPermanentEffects().size(), 1u);
    EXPECT_FALSE(_a->onUsingMedicine(999997));
    ASSERT_EQ(_a->getPermanentEffects().size(), 2u);
    EXPECT_NE(dynamic_cast<SkillPeriodEffect*>(_a->getPermanentEffects().at(1)), nullptr);
    std::vector<int> hp;
    // Each round is two frames, half a second. The eleventh round shows that the healing has
    // ended, and by then it has also left the list by itself.
    for (int half = 0; half < 11; ++half) {
        frames(_a, 2);
        hp.push_back(_a->getCurHP());
    }
    EXPECT_EQ(hp, std::vector<int>({ 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1000 }));
    EXPECT_EQ(_a->getPermanentEffects().size(), 1u);
    effect->release();
}

TEST_F(SkillEffectSingleTest, EmpowermentBoostsOnlyTheFirstSkillAfterIt)
{
    struct Case {
        const char* name;
        std::vector<unsigned> uses;
        unsigned hitSkill;
        int physical;
        bool stays;
    };
    // 110003 with p1 50.
    const Case cases[] = {
        { "the hit of the skill used", { 77 }, 77, 150, false },
        { "a hit of another skill", { 77 }, 78, 100, true },
        { "before any skill", {}, 0, 100, true },
        { "a second use ends it unused", { 77, 78 }, 78, 100, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkillEffect* effect = make(110003, 50);
        _a->addSkillBuff(effect, false);
        for (unsigned skill : c.uses)
            _a->onUsedSkill(_b, skill, 10);
        DamageInfo first = hitOf(DamageMode::SKILL, { 100, 0, 0, 0, 0 });
        first.skillID = c.hitSkill;
        DamageInfo hit = first;
        // The hit goes through the unit and not straight to the effect, so an effect that a second
        // use has taken off is no longer asked.
        _a->afterDamageCalculation(_b, first, &hit);
        EXPECT_EQ(hit.damage[DAMAGE_PHYSICAL], c.physical);
        EXPECT_EQ(effect->getAttached(), c.stays);
        // In two of the cases the effect is still attached here and would otherwise boost the hit
        // of the next case.
        _a->removeAllSkillBuffs(true, true);
        effect->release();
    }
}

TEST_F(SkillEffectSingleTest, PoisonStrikeGrowsWithTheTargetsWounds)
{
    // 114004 with p1 100 and p2 10 against a target at half its hit points: 20 × (0.1 × 50 + 1).
    _a->minAttack = 15;
    _a->maxAttack = 25;
    _b->setMaxHP(1000);
    _b->setCurHP(500);
    SkillUseEntry step;
    step.set("id", SkillUseValue::integer(114004));
    step.set("p1", SkillUseValue::integer(100));
    step.set("p2", SkillUseValue::integer(10));
    // The flag starts as false, so true must come from the call. It marks an effect that acts once
    // when triggered; the thorns test starts from true and expects false for a lasting one.
    bool once = false;
    SkillEffect* strike = newSingleSkillEffect(step, 9, _a->getIndexKey(), _b->getIndexKey(), &once);
    EXPECT_TRUE(once);
    strike->onTriggered();
    // The formula gives 120, which takes the target from 500 to 380.
    EXPECT_EQ(_b->getCurHP(), 380);
    EXPECT_EQ(
        messages(), std::vector<std::string>({ "C_UNIT_DAMAGE ik=" + ik(_b) + " mode=1 type=4 d=120 hp=380 prot=0" }));
    strike->release();

    testing_support::OutputMaskGuard everything(0xff000000u);
    engine::LogCapture log;
    // With target key 0 no enemy is found, and triggering ends in the logged check.
    SkillEffect* lost = newSingleSkillEffect(step, 9, _a->getIndexKey(), 0, &once);
    lost->onTriggered();
    EXPECT_TRUE(log.contains("check failed: unit && enemy"));
    lost->release();
}

TEST_F(SkillEffectSingleTest, HitsTakenAndDealtByTheOtherRules)
{
    struct Case {
        const char* name;
        unsigned id;
        float p1, p2;
        bool taken; // the hit is one the holder takes
        DamageMode mode;
        std::vector<int> first;
        std::vector<int> expected;
        bool hitFlag; // the hit flag afterwards
    };
    // Halving drops the fraction, 9 to 4. Rule 113102 at 50 clears the physical part and raises
    // the elements by half, 10 to 15 and 20 to 30, but on a skill hit the elements keep their
    // amounts. A change of -150 % stops at 0. Rule 112002 raises skill hits by its second
    // parameter, 100 to 140, and 106003 does nothing because _b is no Monster.
    const Case cases[] = {
        { "113103 first hit misses, physical halved", 113103, 5, 0, true, DamageMode::ATTACK, { 9, 4, 0, 0, 0 },
            { 4, 4, 0, 0, 0 }, false },
        { "113102 elements instead of physical", 113102, 50, 0, false, DamageMode::ATTACK, { 100, 10, 0, 0, 20 },
            { 0, 15, 0, 0, 30 }, true },
        { "113102 skill hits lose physical only", 113102, 50, 0, false, DamageMode::SKILL, { 100, 10, 0, 0, 20 },
            { 0, 10, 0, 0, 20 }, true },
        { "113104 attacks halved", 113104, 50, 0, false, DamageMode::ATTACK, { 100, 10, 0, 0, 0 }, { 50, 5, 0, 0, 0 },
            true },
        { "113104 skill hits by its share", 113104, 50, 0, false, DamageMode::SKILL, { 100, 10, 0, 0, 0 },
            { 150, 15, 0, 0, 0 }, true },
        { "113104 traps untouched", 113104, 50, 0, false, DamageMode::TRAP, { 100, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 },
            true },
        { "113105 dealt, bounded", 113105, -150, 0, false, DamageMode::ATTACK, { 100, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 },
            true },
        { "113105 taken grows by the same share", 113105, 20, 0, true, DamageMode::ATTACK, { 100, 0, 0, 0, 0 },
            { 120, 0, 0, 0, 0 }, true },
        { "112002 skill hits grow", 112002, 10, 40, false, DamageMode::SKILL, { 100, 0, 0, 0, 0 }, { 140, 0, 0, 0, 0 },
            true },
        { "109001 skill hits change", 109001, -30, 0, false, DamageMode::SKILL, { 100, 0, 0, 0, 0 }, { 70, 0, 0, 0, 0 },
            true },
        { "106003 nothing against a unit that is no monster", 106003, 50, 5, false, DamageMode::ATTACK,
            { 100, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new effect, since rule 113103 treats the first hit it meets
        // differently.
        SkillEffect* effect = make(c.id, c.p1, c.p2);
        const DamageInfo first = hitOf(c.mode, c.first);
        DamageInfo hit = first;
        // The holder is _a in both hooks, whether it deals the hit or takes it.
        if (c.taken)
            effect->afterBeDamageCalculation(_a, _b, first, &hit);
        else
            effect->afterDamageCalculation(_a, _b, first, &hit);
        EXPECT_EQ(amounts(hit), c.expected);
        EXPECT_EQ(hit.hit, c.hitFlag);
        effect->release();
    }
}

TEST_F(SkillEffectSingleTest, SkillHitsIgnoreDefenceAndResistances)
{
    // 109002 with p1 20: a fifth of the defence and 20 of each resistance.
    SkillEffect* effect = make(109002, 20.7f);
    _b->setDefense(50);
    int own[UNIT_ATTRIB_COUNT] = {};
    int enemy[UNIT_ATTRIB_COUNT] = {};
    DamageInfo skill = hitOf(DamageMode::SKILL, { 10, 0, 0, 0, 0 });
    effect->beforeDamageCalculation(_a, _b, own, enemy, skill, &skill);
    EXPECT_EQ(enemy[ATTRIB_DEFENSE], -10);
    // The range relies on the order of the attributes: the four resistances must stand together
    // directly before the fire attack.
    EXPECT_EQ(std::vector<int>(enemy + ATTRIB_FIRE_RESIST, enemy + ATTRIB_FIRE_ATTACK),
        std::vector<int>({ -20, -20, -20, -20 }));
    testing_support::OutputMaskGuard everything(0xff000000u);
    engine::LogCapture log;
    DamageInfo attack = hitOf(DamageMode::ATTACK, { 10, 0, 0, 0, 0 });
    effect->beforeDamageCalculation(_a, _b, own, enemy, attack, &attack);
    EXPECT_TRUE(log.contains("check failed: enemy && rawInfo.mode == DamageMode::SKILL"));
    // The value is still that of the first call, so the refused attack added nothing.
    EXPECT_EQ(enemy[ATTRIB_DEFENSE], -10);
    effect->release();
}

TEST_F(SkillEffectSingleTest, ThornsFaintTheAttackerAndControlledHoldersRecover)
{
    // 210030: a blow that is not over time faints its attacker for faintTime seconds.
    SkillUseEntry step;
    step.set("id", SkillUseValue::integer(210030));
    step.set("faintRate", SkillUseValue::integer(100));
    step.set("faintTime", SkillUseValue::number(1.5));
    bool once = true;
    SkillEffect* thorns = newSingleSkillEffect(step, 0, 0, 0, &once);
    EXPECT_FALSE(once);
    DamageInfo overTime = hitOf(DamageMode::SKILL, { 5, 0, 0, 0, 0 });
    overTime.overTime = true;
    thorns->onDamagedByEnemy(_a, _b, overTime, 5);
    EXPECT_FALSE(_b->isControlled());
    thorns->onDamagedByEnemy(_a, _b, hitOf(DamageMode::ATTACK, { 5, 0, 0, 0, 0 }), 5);
    EXPECT_TRUE(_b->isControlled());
    // Five frames are 1.25 seconds, short of the 1.5 seconds of the faint. The sixth reaches it
    // and frees the unit.
    frames(_b, 5);
    EXPECT_TRUE(_b->isControlled());
    frames(_b, 1);
    EXPECT_FALSE(_b->isControlled());
    thorns->release();

    // 112100 with p1 10: a tenth of the maximum every second while fainted or frozen.
    _a->setCurHP(50);
    SkillEffect* steady = make(112100, 10);
    _a->addSkillBuff(steady, false);
    // One second without a controlling status must not heal, although the effect is already
    // attached.
    frames(_a, 4);
    EXPECT_EQ(_a->getCurHP(), 50);
    _a->addAbnormalStatus(AbnormalStatus::FROZEN);
    // Eight frames are two seconds, so two heals of 10 raise 50 to 70.
    frames(_a, 8);
    EXPECT_EQ(_a->getCurHP(), 70);
    _a->removeSkillBuff(steady);
    // The unit is still frozen, so the unchanged 70 shows that the healing ends with the effect
    // and not with the status.
    frames(_a, 8);
    EXPECT_EQ(_a->getCurHP(), 70);
    steady->release();
}

} // namespace
