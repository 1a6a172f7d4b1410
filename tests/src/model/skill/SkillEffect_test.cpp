/*
 * Checks how skill effects attach to a unit, replace one another, run on timers and leave again.
 * Bare effects are tried first for their neutral answers and for replacement by buff id. After
 * that a fixture advances one unit in fixed time steps, while probe effects write each attach,
 * detach and firing into a shared log, usually with the step number. Expected logs therefore check
 * both the order and the timing of the periodic, timed and callback-driven wrappers. Each test
 * keeps its own reference to the effects it creates and releases them at its end.
 */
#include "src/model/skill/SkillEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/seams.h"
#include "src/model/world/Unit.h"

namespace
{

TEST(SkillEffectTest, BaseAnswersAreNeutral)
{
    auto* effect = new SkillEffect();
    auto* other = new SkillEffect();
    // Zero is never handed out as an index key here, and two effects alive together must differ,
    // so the key can tell instances apart.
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
    // Unlike the attack hook above, this default is true, so an effect that overrides nothing
    // answers yes to the use of a medicine.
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
    // The list holds only unmarked and newer: older was replaced, and permanent, though still
    // attached, is not kept in this list. With older gone from the front, unmarked moves up to
    // index 0.
    ASSERT_EQ(2u, unit->getSkillEffects().size());
    EXPECT_EQ(unmarked, unit->getSkillEffects().at(0));

    // Buff id 0 replaces nothing.
    auto* plain = new SkillEffect();
    unit->addSkillBuff(plain, false);
    EXPECT_TRUE(unmarked->getAttached());
    EXPECT_EQ(3u, unit->getSkillEffects().size());

    // The unit goes first; the effects stay valid after it because the test still owns a reference
    // to each.
    unit->release();
    for (SkillEffect* e : { permanent, older, unmarked, newer, plain })
        e->release();
}

} // namespace

namespace
{

// An effect that writes down what happens to it, with the step at which it happened.
class ProbeEffect : public SkillEffect
{
public:
    // The step is taken by pointer so that each note reads the counter's value at that moment.
    // Without a pointer the entries carry no step, as in "attached" instead of "attached@0".
    explicit ProbeEffect(std::vector<std::string>* log, const int* step = nullptr)
        : _log(log)
        , _step(step)
    {
    }
    bool isDebuff() override { return debuff; }
    void onAttachedToUnit(Unit*) override { note("attached"); }
    void onDetachedFromUnit(Unit*) override { note("detached"); }
    void onTriggered() override { note("fired"); }

    bool debuff = false;

private:
    void note(const std::string& what) { _log->push_back(what + (_step ? "@" + std::to_string(*_step) : "")); }

    std::vector<std::string>* _log;
    const int* _step;
};

// A unit whose resistances the test sets.
class ResistUnit : public Unit
{
public:
    // Fixed resistances make the outcome of a resist roll depend on the drawn number alone.
    int getFinDebuffResist() override { return debuffResist; }
    int getFinControlResist() override { return controlResist; }

    int debuffResist = 0;
    int controlResist = 0;
};

class SkillWrapperTest : public ::testing::Test
{
protected:
    // A quarter is exact in binary floating point, so summed steps reach periods such as 0.5, 1
    // and 2 seconds without rounding drift, and the expected step numbers can be exact.
    static constexpr float kStep = 0.25f;

    void TearDown() override
    {
        // Effects still attached are detached while the log and step counter they may write to are
        // alive.
        _unit->removeAllSkillBuffs(true, true);
        _unit->release();
        // A random source set by a test captures that test's locals by reference, so it must not
        // outlive the test.
        engine::setRandomSource({});
        engine::AutoreleasePool::getInstance()->clear();
    }

    // Steps the unit's frame update; the step number is what the probes record.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Counting before the update makes the first frame step 1; whatever happens before any
            // frame is recorded at step 0.
            ++_step;
            _unit->update(kStep);
        }
    }
    bool holds(SkillEffect* effect) const { return _unit->getSkillEffects().contains(effect); }

    ResistUnit* _unit = new ResistUnit();
    std::vector<std::string> _log;
    int _step = 0;
};

TEST_F(SkillWrapperTest, PeriodicWrapperFiresOnScheduleAndRemovesItselfAfterTheLastFiring)
{
    struct Case {
        const char* name;
        bool immediately;
        std::vector<std::string> expected; // steps of 0.25 s
    };
    const Case cases[] = {
        { "after one period", false, { "fired@4", "fired@8", "fired@12" } },
        { "immediately", true, { "fired@1", "fired@4", "fired@8" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _log.clear();
        // Both cases share one unit and one log, so each restarts the count to have its steps
        // begin at 1.
        _step = 0;
        auto* sub = new ProbeEffect(&_log, &_step);
        sub->debuff = true;
        auto* wrapper = new SkillPeriodEffect(1.0f, 3, sub);
        wrapper->setImmediately(c.immediately);
        _unit->debuffResist = 100;
        // Never rolled against: a periodic wrapper is no debuff whatever its sub-effect is.
        EXPECT_FALSE(wrapper->isDebuff());
        _unit->addSkillBuff(wrapper, false);
        ASSERT_TRUE(holds(wrapper));
        // Sixteen steps are 4 seconds, a full period beyond the last firing at step 12, so a
        // surplus firing would show up in the log.
        frames(16);
        // No "attached" entry is expected: the periodic wrapper triggers its sub-effect without
        // ever attaching it to the unit.
        EXPECT_EQ(c.expected, _log);
        EXPECT_FALSE(holds(wrapper));
        EXPECT_FALSE(wrapper->getAttached());
        EXPECT_FALSE(sub->getAttached());
        wrapper->release();
        sub->release();
    }
}

TEST_F(SkillWrapperTest, PeriodicWrapperWithoutCountFiresUntilRemovedAndStartsOverWhenAttachedAgain)
{
    auto* sub = new ProbeEffect(&_log, &_step);
    auto* wrapper = new SkillPeriodEffect(0.5f, 0, sub);
    _unit->addSkillBuff(wrapper, false);
    frames(20);
    // A count of 0 means no limit: 20 steps of 0.25 s are 5 seconds, which gives 10 firings at a
    // period of 0.5 s.
    EXPECT_EQ(10u, _log.size());
    EXPECT_TRUE(holds(wrapper));
    _unit->removeSkillBuff(wrapper);
    _log.clear();
    // Once detached, the wrapper must ignore even a direct update worth ten periods.
    wrapper->update(5.0f);
    frames(4);
    EXPECT_TRUE(_log.empty());

    // A new series: the first firing a whole period after the new attach.
    _unit->addSkillBuff(wrapper, false);
    // The counter stands at 24 after 20 and 4 steps, so a period of two steps ends at 26.
    frames(2);
    EXPECT_EQ(std::vector<std::string>({ "fired@26" }), _log);
    wrapper->release();
    sub->release();
}

TEST_F(SkillWrapperTest, TimedWrapperHoldsItsSubEffectForTheDurationEvenWhileTheUnitIsFrozen)
{
    auto* sub = new ProbeEffect(&_log, &_step);
    auto* wrapper = new SkillShortEffect(2.0f, sub);
    _unit->addAbnormalStatus(AbnormalStatus::FROZEN);
    _unit->addSkillBuff(wrapper, false);
    EXPECT_TRUE(holds(sub));
    // Seven steps make 1.75 s, just short of the 2 s duration; the eighth completes it and takes
    // off wrapper and sub-effect together.
    frames(7);
    EXPECT_TRUE(holds(wrapper));
    EXPECT_TRUE(holds(sub));
    frames(1);
    EXPECT_FALSE(holds(wrapper));
    EXPECT_FALSE(holds(sub));
    EXPECT_EQ(std::vector<std::string>({ "attached@0", "detached@8" }), _log);

    // Spent: attached again it attaches nothing and only runs its timer.
    _unit->addSkillBuff(wrapper, false);
    EXPECT_FALSE(holds(sub));
    frames(8);
    EXPECT_FALSE(holds(wrapper));
    EXPECT_EQ(2u, _log.size());
    wrapper->release();
    sub->release();
}

TEST_F(SkillWrapperTest, RemovingATimedWrapperEarlyDetachesItsSubEffectAtOnce)
{
    auto* sub = new ProbeEffect(&_log, &_step);
    auto* wrapper = new SkillShortEffect(2.0f, sub);
    _unit->addSkillBuff(wrapper, false);
    frames(2);
    _unit->removeSkillBuff(wrapper);
    EXPECT_EQ(std::vector<std::string>({ "attached@0", "detached@2" }), _log);
    EXPECT_TRUE(_unit->getSkillEffects().empty());
    // The end of the duration must not detach the sub-effect a second time after an early removal.
    wrapper->update(10.0f);
    frames(10);
    EXPECT_EQ(2u, _log.size());
    wrapper->release();
    sub->release();
}

TEST_F(SkillWrapperTest, TimedWrapperOfADebuffRollsTwiceAndStaysAsNoDebuffWhenItsSubEffectIsResisted)
{
    std::vector<uint32_t> draws = { 99, 10 }; // the wrapper passes, the sub-effect is resisted
    int drawn = 0;
    // Against a resistance of 50, the draw of 99 gets through and 10 does not. The index is
    // clamped, so further draws would repeat 10, while the counter still reveals how many were
    // made.
    engine::setRandomSource([&] { return draws[std::min<size_t>(drawn++, draws.size() - 1)]; });
    _unit->debuffResist = 50;
    auto* sub = new ProbeEffect(&_log, &_step);
    sub->debuff = true;
    auto* wrapper = new SkillShortEffect(1.0f, sub);
    // Before attaching, the wrapper answers for its sub-effect, which is why it faces a resist
    // roll of its own.
    EXPECT_TRUE(wrapper->isDebuff());
    EXPECT_FALSE(wrapper->isBuff());
    EXPECT_FALSE(wrapper->isControl());
    _unit->addSkillBuff(wrapper, false);
    EXPECT_EQ(2, drawn);
    EXPECT_TRUE(holds(wrapper));
    EXPECT_FALSE(holds(sub));
    EXPECT_TRUE(_log.empty());
    // Nothing of the refused debuff is on the unit, so the wrapper no longer counts as one.
    EXPECT_FALSE(wrapper->isDebuff());
    EXPECT_FALSE(_unit->hasDebuff());
    frames(4);
    EXPECT_FALSE(holds(wrapper));
    EXPECT_TRUE(_log.empty());
    wrapper->release();
    sub->release();

    // A wrapper with no sub-effect is valid: it attaches, runs out its timer and leaves.
    auto* empty = new SkillShortEffect(1.0f, nullptr);
    EXPECT_FALSE(empty->isDebuff());
    _unit->addSkillBuff(empty, false);
    frames(4);
    EXPECT_FALSE(holds(empty));
    empty->release();
}

TEST_F(SkillWrapperTest, ANewTimedWrapperOfTheSameBuffIDEndsTheOlderOne)
{
    auto* first = new ProbeEffect(&_log);
    auto* second = new ProbeEffect(&_log);
    auto* older = new SkillShortEffect(5.0f, first);
    auto* newer = new SkillShortEffect(5.0f, second);
    older->setBuffID(7);
    newer->setBuffID(7);
    _unit->addSkillBuff(older, false);
    _unit->addSkillBuff(newer, false);
    // The older wrapper takes its sub-effect off before the newer one attaches its own, so the two
    // never overlap. The buff id sits on the wrappers only; the sub-effects follow them.
    EXPECT_EQ(std::vector<std::string>({ "attached", "detached", "attached" }), _log);
    EXPECT_FALSE(holds(older));
    EXPECT_FALSE(holds(first));
    EXPECT_TRUE(holds(newer));
    EXPECT_TRUE(holds(second));
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (SkillEffect* e : { static_cast<SkillEffect*>(first), static_cast<SkillEffect*>(second),
             static_cast<SkillEffect*>(older), static_cast<SkillEffect*>(newer) })
        e->release();
}

TEST_F(SkillWrapperTest, FreeEffectCallsItsCallbacksAndReplacesOnlyWhenItIsAccepted)
{
    // With no callback set, each hook must do nothing, and attaching is accepted by default.
    auto* bare = new SkillFreeEffect();
    _unit->addSkillBuff(bare, false);
    EXPECT_TRUE(holds(bare));
    bare->onTriggered();
    bare->update(1.0f);
    bare->onArriveFloor(nullptr, 1, 1);
    DamageInfo hit;
    hit.damage[0] = 5;
    bare->beDamaging(_unit, hit, nullptr);
    EXPECT_EQ(5, hit.damage[0]);

    auto* older = new SkillEffect();
    older->setBuffID(4);
    _unit->addSkillBuff(older, false);
    auto* free = new SkillFreeEffect();
    free->setBuffID(4);
    std::vector<std::string> calls;
    free->setAttachingCall([&](Unit* unit) {
        calls.push_back(unit == _unit ? "attaching" : "attaching?");
        return false;
    });
    free->setTriggerCall([&] { calls.push_back("trigger"); });
    free->setUpdateCall([&](float dt) { calls.push_back("update " + std::to_string(int(dt * 100))); });
    free->setTileCall([&] { calls.push_back("tile"); });
    free->setBeDamagingCall([&](Unit*, DamageInfo& h, bool* protect) {
        h.damage[1] = 9;
        *protect = true;
    });
    free->setAfterRecoverCall([&](Unit*, DamageMode mode, UnitAttrib attribute, int base, int* amount) {
        *amount = base * 10 + int(mode) + int(attribute);
    });
    _unit->addSkillBuff(free, false);
    // The attaching callback returned false, and its answer comes before any replacement by buff
    // id.
    EXPECT_FALSE(holds(free));
    // Refused: the buff it would have replaced stays.
    EXPECT_TRUE(holds(older));
    auto* accepted = new SkillFreeEffect();
    accepted->setBuffID(4);
    accepted->setAttachingCall([](Unit*) { return true; });
    _unit->addSkillBuff(accepted, false);
    EXPECT_TRUE(holds(accepted));
    EXPECT_FALSE(holds(older));
    // Hooks are called directly, so the callbacks run even though this effect was never accepted
    // by the unit.
    free->onTriggered();
    free->update(0.5f);
    free->onArriveTile(_unit, TileCoord());
    bool protect = false;
    free->beDamaging(_unit, hit, &protect);
    int amount = 0;
    free->afterRecoverCalculation(_unit, DamageMode::SKILL, ATTRIB_MAX_MP, 3, &amount);
    EXPECT_EQ(std::vector<std::string>({ "attaching", "trigger", "update 50", "tile" }), calls);
    EXPECT_TRUE(protect);
    EXPECT_EQ(9, hit.damage[1]);
    // The callback got base 3 and both enum arguments unchanged: 3 * 10 plus their values, which
    // add up to 7.
    EXPECT_EQ(37, amount);
    for (SkillEffect* e : { static_cast<SkillEffect*>(bare), older, static_cast<SkillEffect*>(free),
             static_cast<SkillEffect*>(accepted) })
        e->release();
}

} // namespace
