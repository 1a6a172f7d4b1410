/*
 * Checks the rules of Unit: hit point limits, abnormal counters, saved records, attached effects,
 * behaviour chains and the damage calculation. The first group of tests needs no scripts and
 * drives a unit directly, with stub effects that give fixed answers and count the calls they
 * receive. The second group starts a Lua state with simple formulas and a message receiver, so a
 * hit can be followed from the attacker's hooks through the script to the victim's loss. Units and
 * effects are reference counted, so the tests hold them through smart pointers that release, or
 * release them by hand. Random draws come from a source the tests can replace, which has to be
 * taken out again before the locals it captures are gone.
 */
#include "src/model/world/Unit.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/seams.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/AttackBehavior.h"
#include "src/model/world/MoveBehavior.h"
#include "support/outputmask.h"
#include "support/records.h"
#include "support/tempfolder.h"

namespace
{

// A unit whose attack range is set by the test (the base unit answers 0 for both ends).
class TestUnit : public Unit
{
public:
    int getFinMinAttack() override { return minAttack; }
    int getFinMaxAttack() override { return maxAttack; }
    int getFinLevel() override { return level; }

    int minAttack = 0;
    int maxAttack = 0;
    // Handed to the skill formulas; the test of skill hits raises it to 3 so that the level shows
    // in the sums.
    int level = 1;
};

// Units are reference counted, so the pointer gives back its reference and does not delete the
// object outright.
struct UnitDeleter {
    void operator()(Unit* unit) const { unit->release(); }
};
using UnitPtr = std::unique_ptr<TestUnit, UnitDeleter>;

// The pointer takes over the reference that new starts with, so no extra retain is needed.
UnitPtr makeUnit()
{
    return UnitPtr(new TestUnit());
}

// An effect with fixed answers to the attribute and resistance questions.
class StubEffect : public SkillEffect
{
public:
    bool isBuff() override { return buff; }
    bool isDebuff() override { return debuff; }
    bool isControl() override { return control; }
    // Looks up the asked attribute alone and ignores both units. An attribute the test did not
    // enter answers 0, so it has no influence.
    int getAttribBenefit(Unit*, Unit*, UnitAttrib attribute) override
    {
        auto it = benefits.find(attribute);
        return it == benefits.end() ? 0 : it->second;
    }
    float getAttribGain(Unit*, Unit*, UnitAttrib attribute) override
    {
        auto it = gains.find(attribute);
        return it == gains.end() ? 0.0f : it->second;
    }
    int getActionRateBenefit(Unit*) override { return actionRate; }
    // Counted before the decision, so a refused attach still shows in the counter. When it does
    // not refuse, the base class gives the answer.
    bool onAttachingToUnit(Unit* unit) override
    {
        ++attaching;
        return refuse ? false : SkillEffect::onAttachingToUnit(unit);
    }
    void onAttachedToUnit(Unit*) override { ++attached; }
    void onDetachedFromUnit(Unit*) override { ++detached; }
    // The counter goes up before the callback, which may take this very effect off the unit.
    void update(float dt) override
    {
        ++updates;
        if (onUpdate)
            onUpdate(dt);
    }

    bool buff = false;
    bool debuff = false;
    bool control = false;
    bool refuse = false;
    int actionRate = 0;
    // Keyed by int so the case tables can list attributes in plain maps; the enum converts on
    // lookup.
    std::map<int, int> benefits;
    std::map<int, float> gains;
    int attaching = 0;
    int attached = 0;
    int detached = 0;
    int updates = 0;
    // Lets a test change the unit's effect lists from inside an update.
    std::function<void(float)> onUpdate;
};

// Keeps the test's own reference; the unit takes its own when it attaches.
struct EffectDeleter {
    void operator()(Effect* effect) const { effect->release(); }
};
using StubPtr = std::unique_ptr<StubEffect, EffectDeleter>;

// The test's reference keeps the counters readable after the unit has dropped the effect.
StubPtr makeStub()
{
    return StubPtr(new StubEffect());
}

// Keeps each time step it is given. An empty list therefore means the chain did not run, while a
// single 0 means it ran with no time passing.
class RecordBehavior : public Behavior
{
public:
    void update(float dt) override { steps.push_back(dt); }
    std::vector<float> steps;
};

class UnitTest : public ::testing::Test
{
protected:
    // Takes out the random source first, as a lambda left there may refer to locals of the
    // finished test. Derived fixtures that override this have to call it.
    void TearDown() override
    {
        engine::setRandomSource({});
        engine::AutoreleasePool::getInstance()->clear();
        GameController::destroySingleton();
    }
};

TEST_F(UnitTest, HitPointRulesAtTheEdges)
{
    struct Case {
        const char* name;
        int cur;
        int max;
        int death;
        float rate;
        bool dead;
        bool nearDeath;
    };
    // A unit without a maximum has rate 0 but is neither dead nor near death. Near death includes
    // the limit: 20 of 100 counts, 21 does not. At 0 hit points the unit is dead and no longer
    // near death, and a death counter above 0 means dead even at full hit points.
    const Case cases[] = {
        { "no maximum", 10, 0, 0, 0.0f, false, false },
        { "no hit points", 0, 100, 0, 0.0f, true, false },
        { "one fifth", 20, 100, 0, 0.2f, false, true },
        { "above one fifth", 21, 100, 0, 0.21f, false, false },
        { "death counter", 100, 100, 1, 1.0f, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitPtr unit = makeUnit();
        unit->setCurHP(c.cur);
        unit->setMaxHP(c.max);
        unit->setDeath(c.death);
        EXPECT_FLOAT_EQ(c.rate, unit->getHPRate());
        EXPECT_EQ(c.dead, unit->isDead());
        EXPECT_EQ(c.nearDeath, unit->isNearDeath());
    }
}

TEST_F(UnitTest, AbnormalCountersNeverGoBelowZero)
{
    UnitPtr unit = makeUnit();
    // An unmatched removal must leave the counter at 0. If it fell to -1, the next faint would
    // only bring it back to 0 and have no effect.
    EXPECT_EQ(0, unit->removeAbnormalStatus(AbnormalStatus::FAINT));
    EXPECT_EQ(0, unit->getFaint());
    // The next faint still counts after an unmatched removal.
    EXPECT_EQ(1, unit->addAbnormalStatus(AbnormalStatus::FAINT));
    EXPECT_TRUE(unit->isAbnormal(AbnormalStatus::FAINT));
    EXPECT_TRUE(unit->isControlled());

    // Statuses are counted, not switched: after two faints the first removal leaves the unit
    // fainted, and only the second frees it.
    EXPECT_EQ(2, unit->addAbnormalStatus(AbnormalStatus::FAINT));
    EXPECT_EQ(1, unit->removeAbnormalStatus(AbnormalStatus::FAINT));
    EXPECT_TRUE(unit->isAbnormal(AbnormalStatus::FAINT));
    EXPECT_EQ(0, unit->removeAbnormalStatus(AbnormalStatus::FAINT));
    EXPECT_FALSE(unit->isControlled());

    EXPECT_EQ(0, unit->removeAbnormalStatus(AbnormalStatus::FROZEN));
    EXPECT_EQ(1, unit->addAbnormalStatus(AbnormalStatus::FROZEN));
    EXPECT_TRUE(unit->isControlled());

    // Numbers outside the known statuses are refused in all three calls, so a bad value cannot
    // touch a counter.
    for (int notStatus : { 0, 6, -1 }) {
        SCOPED_TRACE(notStatus);
        EXPECT_EQ(0, unit->addAbnormalStatus(static_cast<AbnormalStatus>(notStatus)));
        EXPECT_EQ(0, unit->removeAbnormalStatus(static_cast<AbnormalStatus>(notStatus)));
        EXPECT_FALSE(unit->isAbnormal(static_cast<AbnormalStatus>(notStatus)));
    }
}

TEST_F(UnitTest, DamageAndRecoveryStayInsideTheMaxima)
{
    UnitPtr unit = makeUnit();
    unit->setMaxHP(100);
    unit->setMaxMP(50);

    unit->setCurHP(90);
    // The result is what was gained, not what was asked for: from 90 with a maximum of 100, a
    // recovery of 50 returns 10.
    EXPECT_EQ(10, unit->recoverHP(50));
    EXPECT_EQ(100, unit->getCurHP());
    unit->setCurHP(90);
    EXPECT_EQ(0, unit->recoverHP(0));
    EXPECT_EQ(90, unit->getCurHP());
    // Negative damage heals, and the maximum still holds: 90 plus 30 stops at 100. The next hit of
    // 130 stops at 0.
    unit->beHurt(DamageMode::ATTACK, -30);
    EXPECT_EQ(100, unit->getCurHP());
    unit->beHurt(DamageMode::ATTACK, 130);
    EXPECT_EQ(0, unit->getCurHP());

    unit->setCurMP(40);
    EXPECT_EQ(10, unit->recoverMP(25));
    // Draining follows the same limits in both directions: 50 less 70 stops at 0, and draining -80
    // refills to the maximum of 50 and no further.
    unit->drainMP(70);
    EXPECT_EQ(0, unit->getCurMP());
    unit->drainMP(-80);
    EXPECT_EQ(50, unit->getCurMP());

    // The plain setters accept values above the maxima; adjustAttrib is the step that pulls them
    // back, from 500 to 100 and to 50.
    unit->setCurHP(500);
    unit->setCurMP(500);
    unit->adjustAttrib();
    EXPECT_EQ(100, unit->getCurHP());
    EXPECT_EQ(50, unit->getCurMP());
}

TEST_F(UnitTest, AHitsTotalSaturatesInsteadOfWrapping)
{
    struct Case {
        const char* name;
        int amounts[DAMAGE_TYPE_COUNT];
        int total;
    };
    // Five times 1000000000 is 5000000000, beyond INT_MAX, so the total stops there; the negative
    // amounts stop at INT_MIN. Mixed signs must still give the exact sum.
    const Case cases[] = {
        { "small", { 10, 5, 0, 0, 1 }, 16 },
        { "mixed signs", { INT_MAX, -5, 0, 0, 0 }, INT_MAX - 5 },
        { "five large amounts", { 1000000000, 1000000000, 1000000000, 1000000000, 1000000000 }, INT_MAX },
        { "five large debts", { -1000000000, -1000000000, -1000000000, -1000000000, -1000000000 }, INT_MIN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageInfo hit;
        for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
            hit.setAmount(t, c.amounts[t]);
        EXPECT_EQ(c.total, hit.total());
    }

    // A wrapped total would have been negative and healed the victim.
    DamageInfo hit;
    for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
        hit.setAmount(t, 1000000000);
    UnitPtr victim = makeUnit();
    victim->setMaxHP(100);
    victim->setCurHP(50);
    // The saturated total is subtracted from 50 hit points and has to end at 0.
    victim->beHurt(hit.mode, hit.total());
    EXPECT_EQ(0, victim->getCurHP());
}

TEST_F(UnitTest, RecordRoundTripsAndLoadsStanding)
{
    UnitPtr unit = makeUnit();
    // The text holds quotes and a percent sign, so it shows that scripts pass through packing and
    // parsing unchanged.
    unit->addScript("OnDead", "print('%s')");
    unit->setDirection(Direction::RIGHT);
    unit->setTilePos(TileCoord(12, 34));
    // Counting up gives each field a different number, so two swapped keys cannot go unnoticed.
    // Defence is the ninth value and is stored negative, to cover the sign.
    int value = 1;
    unit->setCurHP(value++);
    unit->setMaxHP(value++);
    unit->setCurMP(value++);
    unit->setMaxMP(value++);
    unit->setFireAttack(value++);
    unit->setColdAttack(value++);
    unit->setLightAttack(value++);
    unit->setPoisonAttack(value++);
    unit->setDefense(-value++);
    unit->setFireResist(value++);
    unit->setColdResist(value++);
    unit->setLightResist(value++);
    unit->setPoisonResist(value++);
    unit->setHit(value++);
    unit->setDodge(value++);
    unit->setCritical(value++);
    unit->setCriticalDamage(value++);

    std::string text = unit->pack()->generateJsonString();
    JsonObject parser;
    // The parser hands over an object that the test must release. The record below is the same
    // object under another type, so it may not be used after the release.
    engine::Ref* parsed = parser.parseJsonAsObject(text.c_str(), -1);
    auto* record = dynamic_cast<engine::Dictionary*>(parsed);
    ASSERT_NE(nullptr, record) << text;

    UnitPtr loaded = makeUnit();
    // The unit is put into a state the record does not carry. Loading has to clear it: the unit
    // stands and both abnormal statuses are gone.
    loaded->setState(UnitState::ATTACK);
    loaded->addAbnormalStatus(AbnormalStatus::FROZEN);
    loaded->addAbnormalStatus(AbnormalStatus::DEATH);
    ASSERT_TRUE(loaded->unpack(record));
    parsed->release();

    EXPECT_EQ(UnitState::STAND, loaded->getState());
    EXPECT_FALSE(loaded->isAbnormal(AbnormalStatus::FROZEN));
    EXPECT_FALSE(loaded->isAbnormal(AbnormalStatus::DEATH));
    EXPECT_EQ("print('%s')", loaded->getScript("OnDead"));
    EXPECT_EQ(Direction::RIGHT, loaded->getDirection());
    EXPECT_EQ(TileCoord(12, 34), loaded->getTilePos());
    // Packing the loaded unit again compares all saved fields at once, including those without a
    // line of their own here.
    EXPECT_EQ(unit->pack()->generateJsonString(), loaded->pack()->generateJsonString());
    EXPECT_EQ(-9, loaded->getDefense());
    EXPECT_EQ(17, loaded->getCriticalDamage());

    // The keys in their order, all integers.
    EXPECT_EQ("{\"scr\":{\"OnDead\":\"print('%s')\"},\"dir\":4,\"col\":12,\"row\":34,\"chp\":1,\"mhp\":2,\"cmp\":3,"
              "\"mmp\":4,\"fatk\":5,\"catk\":6,\"latk\":7,\"patk\":8,\"def\":-9,\"fres\":10,\"cres\":11,\"lres\":12,"
              "\"pres\":13,\"hit\":14,\"dodge\":15,\"crit\":16,\"critdam\":17}",
        text);
    EXPECT_FALSE(loaded->unpack(nullptr));
}

TEST_F(UnitTest, MissingKeysLoadAsZero)
{
    engine::Dictionary* record = engine::Dictionary::create();
    record->setInt("chp", 7);
    UnitPtr unit = makeUnit();
    // These values are set beforehand to show that an absent key overwrites them instead of
    // leaving them as they were.
    unit->setMaxHP(99);
    unit->setDefense(5);
    ASSERT_TRUE(unit->unpack(record));
    // Current hit points are not cut down to the maximum while loading: 7 stays although the
    // maximum becomes 1.
    EXPECT_EQ(7, unit->getCurHP());
    // Maximum hit points are at least 1.
    EXPECT_EQ(1, unit->getMaxHP());
    EXPECT_EQ(0, unit->getDefense());
}

TEST_F(UnitTest, HostileRecordValuesAreClamped)
{
    struct Case {
        const char* record;
        int curHP;
        int maxHP;
        int defense;
        TileCoord tile;
        int direction;
    };
    // Current hit points are held between 0 and 1000000000, the maximum between 1 and the same
    // limit, and defence within that limit on both sides. Column 100 becomes 99 and row -1 becomes
    // 0; direction 5 becomes 4. Fractions are cut, so 9.9 loads as column 9, and "12abc" is not
    // read as 12.
    const Case cases[] = {
        { "{\"chp\":5,\"mhp\":9,\"def\":-3,\"col\":4,\"row\":6,\"dir\":3}", 5, 9, -3, TileCoord(4, 6), 3 },
        // A value of the wrong kind is absent.
        { "{\"chp\":{},\"mhp\":[],\"def\":\"12abc\",\"col\":\"\",\"dir\":[]}", 0, 1, 0, TileCoord(), 0 },
        { "{\"mhp\":0,\"chp\":-1}", 0, 1, 0, TileCoord(), 0 },
        { "{\"mhp\":2147483647,\"chp\":2147483647,\"def\":-2147483648}", 1000000000, 1000000000, -1000000000,
            TileCoord(), 0 },
        { "{\"col\":100,\"row\":-1,\"dir\":5}", 0, 1, 0, TileCoord(99, 0), 4 },
        { "{\"mhp\":1e300,\"col\":9.9}", 0, 1000000000, 0, TileCoord(9, 0), 0 },
    };
    testing_support::OutputMaskGuard quiet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        engine::Dictionary* record = testing_support::recordOfText(c.record);
        ASSERT_NE(record, nullptr);
        UnitPtr unit = makeUnit();
        ASSERT_TRUE(unit->unpack(record));
        EXPECT_EQ(unit->getCurHP(), c.curHP);
        EXPECT_EQ(unit->getMaxHP(), c.maxHP);
        EXPECT_EQ(unit->getDefense(), c.defense);
        EXPECT_EQ(unit->getTilePos(), c.tile);
        EXPECT_EQ(int(unit->getDirection()), c.direction);
    }
}

TEST_F(UnitTest, ResistanceDecidesWhetherAnEffectIsAttached)
{
    struct Case {
        const char* name;
        bool debuff;
        bool control;
        int debuffResist;
        int controlResist;
        uint32_t draw;
        bool attached;
        int draws;
    };
    // An effect is resisted when the draw modulo 100 is below the resistance: 130 gives 30, which
    // is not below 30, so it attaches, while 149 gives 49, below 50, and is refused. Without a
    // resistance to test against, nothing is drawn. A debuff that is also a control is tested
    // against control resistance alone, so debuff resistance 100 does not stop it.
    const Case cases[] = {
        { "plain effect, no draw", false, false, 100, 100, 0, true, 0 },
        { "debuff, no resistance, no draw", true, false, 0, 100, 0, true, 0 },
        { "debuff, full resistance", true, false, 100, 0, 99, false, 1 },
        { "debuff, draw at the resistance", true, false, 30, 0, 130, true, 1 },
        { "debuff, draw below", true, false, 30, 0, 29, false, 1 },
        { "control debuff uses control resistance", true, true, 100, 0, 0, true, 0 },
        { "control, resisted", false, true, 0, 50, 149, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int draws = 0;
        // Captures the counter of this round by reference, so the source has to be taken out again
        // at the end of the loop body.
        engine::setRandomSource([&] {
            ++draws;
            return c.draw;
        });
        UnitPtr unit = makeUnit();
        StubPtr resist = makeStub();
        resist->benefits[ATTRIB_DEBUFF_RESIST] = c.debuffResist;
        resist->benefits[ATTRIB_CONTROL_RESIST] = c.controlResist;
        // The effect carrying the resistances is neither debuff nor control, so attaching it draws
        // nothing and leaves the counter at 0.
        unit->addSkillBuff(resist.get(), true);
        ASSERT_EQ(0, draws);

        StubPtr effect = makeStub();
        effect->debuff = c.debuff;
        effect->control = c.control;
        unit->addSkillBuff(effect.get(), false);
        EXPECT_EQ(c.draws, draws);
        EXPECT_EQ(c.attached, unit->getSkillEffects().contains(effect.get()));
        EXPECT_EQ(c.attached, effect->getAttached());
        // A resisted effect is not even asked whether it wants to attach, so both counters stay at
        // 0.
        EXPECT_EQ(c.attached ? 1 : 0, effect->attaching);
        EXPECT_EQ(c.attached ? 1 : 0, effect->attached);
        engine::setRandomSource({});
    }
}

TEST_F(UnitTest, RefusedOrReplacedEffectsLeaveTheLists)
{
    UnitPtr unit = makeUnit();
    // A null effect is ignored.
    unit->addSkillBuff(nullptr, false);

    StubPtr refusing = makeStub();
    // The effect itself may decline: it is asked once, but then it is neither stored nor told that
    // it was attached.
    refusing->refuse = true;
    unit->addSkillBuff(refusing.get(), true);
    EXPECT_EQ(1, refusing->attaching);
    EXPECT_EQ(0, refusing->attached);
    EXPECT_FALSE(refusing->getAttached());
    EXPECT_TRUE(unit->getPermanentEffects().empty());

    StubPtr older = makeStub();
    older->setBuffID(7);
    StubPtr other = makeStub();
    other->setBuffID(8);
    StubPtr newer = makeStub();
    newer->setBuffID(7);
    // A buff with an id already present replaces the older one, which is detached. The newcomer
    // goes to the end and does not take the old place, so the order after 7, 8, 7 is 8 and then
    // the new 7.
    unit->addSkillBuff(older.get(), false);
    unit->addSkillBuff(other.get(), false);
    unit->addSkillBuff(newer.get(), false);
    EXPECT_EQ(1, older->detached);
    EXPECT_FALSE(older->getAttached());
    ASSERT_EQ(2u, unit->getSkillEffects().size());
    EXPECT_EQ(other.get(), unit->getSkillEffects().at(0));
    EXPECT_EQ(newer.get(), unit->getSkillEffects().at(1));

    // Removing an effect that is no longer on the unit does nothing; a second detach call would
    // show as 2 here.
    unit->removeSkillBuff(older.get());
    EXPECT_EQ(1, older->detached);
    unit->removeSkillBuff(other.get());
    EXPECT_EQ(1, other->detached);
    EXPECT_EQ(1u, unit->getSkillEffects().size());

    StubPtr permanent = makeStub();
    unit->addSkillBuff(permanent.get(), true);
    // The first flag covers the skill buffs, the second the permanent effects. The result says
    // whether something was removed, so repeating the same call returns false.
    EXPECT_TRUE(unit->removeAllSkillBuffs(false, true));
    EXPECT_EQ(1, permanent->detached);
    EXPECT_FALSE(permanent->getAttached());
    EXPECT_EQ(1u, unit->getSkillEffects().size());
    EXPECT_FALSE(unit->removeAllSkillBuffs(false, true));
    EXPECT_TRUE(unit->removeAllSkillBuffs(true, true));
    EXPECT_EQ(1, newer->detached);
    EXPECT_FALSE(unit->removeAllSkillBuffs(true, true));
}

TEST_F(UnitTest, OnlySkillBuffsCountAsBuffsAndDebuffs)
{
    UnitPtr unit = makeUnit();
    // This effect claims to be both kinds, yet as a permanent one it must not show in either
    // question.
    StubPtr permanentBuff = makeStub();
    permanentBuff->buff = true;
    permanentBuff->debuff = true;
    unit->addSkillBuff(permanentBuff.get(), true);
    EXPECT_FALSE(unit->hasBuff());
    EXPECT_FALSE(unit->hasDebuff());
    StubPtr debuff = makeStub();
    debuff->debuff = true;
    unit->addSkillBuff(debuff.get(), false);
    EXPECT_FALSE(unit->hasBuff());
    EXPECT_TRUE(unit->hasDebuff());
}

TEST_F(UnitTest, AttributesAfterEffectsInSinglePrecision)
{
    struct Case {
        const char* name;
        int attribute;
        int base;
        std::map<int, float> gains;
        std::map<int, int> benefits;
        int expected;
    };
    // The result is base * (1 + gain / 100) plus the flat benefits, cut toward zero. For minimum
    // and maximum attack the entries for plain attack are added in: 50 * 1.1 + 5 = 60. A loss
    // above 100 percent turns the value negative: 50 * -0.5 = -25, and 3 * -0.5 = -1.5 becomes -1.
    const std::vector<Case> cases = {
        { "attack counts toward minimum", ATTRIB_MIN_ATTACK, 50, { { ATTRIB_ATTACK, 10.0f } },
            { { ATTRIB_MIN_ATTACK, 5 } }, 60 },
        { "attack counts toward maximum", ATTRIB_MAX_ATTACK, 50, { { ATTRIB_ATTACK, 10.0f } }, { { ATTRIB_ATTACK, 5 } },
            60 },
        { "attack does not count toward defence", ATTRIB_DEFENSE, 50, { { ATTRIB_ATTACK, 10.0f } }, {}, 50 },
        { "large loss", ATTRIB_DEFENSE, 50, { { ATTRIB_DEFENSE, -150.0f } }, {}, -25 },
        { "truncated toward zero", ATTRIB_DEFENSE, 3, { { ATTRIB_DEFENSE, -150.0f } }, {}, -1 },
        // In double precision this would be 625.99999997.
        { "single precision", ATTRIB_MAX_HP, 625, { { ATTRIB_MAX_HP, 0.16f } }, {}, 626 },
        { "flat only", ATTRIB_CONTROL_RESIST, 0, {}, { { ATTRIB_CONTROL_RESIST, 40 } }, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitPtr unit = makeUnit();
        StubPtr effect = makeStub();
        effect->gains = c.gains;
        effect->benefits = c.benefits;
        unit->addSkillBuff(effect.get(), false);
        UnitAttrib attribute = static_cast<UnitAttrib>(c.attribute);
        EXPECT_EQ(c.expected, unit->calAttribWithBuffs(attribute, c.base));
    }
}

TEST_F(UnitTest, ActionRateScalesTheSkillChainUnlessFrozen)
{
    struct Case {
        const char* name;
        int benefit;
        bool frozen;
        float rate;
        std::vector<float> steps;
    };
    // The rate is 1 plus the benefit as a percentage, and not less than 0, so -250 gives 0 and not
    // -1.5. Stopped and frozen differ: at rate 0 the skill chain still runs with a step of 0,
    // while a frozen unit keeps its rate of 1 and its skill chain is not run.
    const std::vector<Case> cases = {
        { "normal", 0, false, 1.0f, { 0.5f } },
        { "faster", 50, false, 1.5f, { 0.75f } },
        { "stopped", -100, false, 0.0f, { 0.0f } },
        { "never below zero", -250, false, 0.0f, { 0.0f } },
        { "frozen", 0, true, 1.0f, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitPtr unit = makeUnit();
        StubPtr effect = makeStub();
        effect->actionRate = c.benefit;
        unit->addSkillBuff(effect.get(), true);
        if (c.frozen)
            unit->addAbnormalStatus(AbnormalStatus::FROZEN);
        EXPECT_FLOAT_EQ(c.rate, unit->getFinActionRate());

        // The test keeps its own references to both behaviours, so their recorded steps can be
        // read whatever the chains do with them.
        auto* skill = new RecordBehavior();
        auto* walk = new RecordBehavior();
        unit->getSkillChain()->append(skill);
        unit->getBehaviorChain()->append(walk);
        unit->update(0.5f);
        EXPECT_EQ(c.steps, skill->steps);
        // The movement chain and the effects always get the unscaled time.
        EXPECT_EQ(std::vector<float> { 0.5f }, walk->steps);
        EXPECT_EQ(1, effect->updates);
        skill->release();
        walk->release();
    }
}

TEST_F(UnitTest, EffectsAreUpdatedOverSnapshots)
{
    UnitPtr unit = makeUnit();
    // None of these effects is given a buff id, and they stand side by side: only a set id makes
    // one replace another.
    StubPtr first = makeStub();
    StubPtr second = makeStub();
    StubPtr late = makeStub();
    StubPtr permanent = makeStub();
    // The first buff removes the second and attaches a new one while the list is walked.
    first->onUpdate = [&](float) {
        unit->removeSkillBuff(second.get());
        unit->addSkillBuff(late.get(), false);
    };
    // An effect may also remove itself during its own update.
    permanent->onUpdate = [&](float) { unit->removeSkillBuff(permanent.get()); };
    unit->addSkillBuff(first.get(), false);
    unit->addSkillBuff(second.get(), false);
    unit->addSkillBuff(permanent.get(), true);

    // The walk goes over the lists as they were when it began. The second buff is updated once
    // although the first has just removed it, and the late one has to wait for the next update.
    unit->update(0.1f);
    EXPECT_EQ(1, first->updates);
    EXPECT_EQ(1, second->updates);
    EXPECT_EQ(1, permanent->updates);
    EXPECT_EQ(0, late->updates);
    EXPECT_TRUE(unit->getPermanentEffects().empty());
    // The second buff is gone and the late one was added behind the first.
    ASSERT_EQ(2u, unit->getSkillEffects().size());
    EXPECT_EQ(late.get(), unit->getSkillEffects().at(1));
}

TEST_F(UnitTest, ForwardingJoinsTheAnswers)
{
    // Gives a fixed answer to each of two questions and counts how often it was asked.
    class Answering : public SkillEffect
    {
    public:
        Answering(bool attacking, bool medicine)
            : _attacking(attacking)
            , _medicine(medicine)
        {
        }
        bool onAttackingEnemy(Unit*, Unit*) override
        {
            ++asked;
            return _attacking;
        }
        bool onUsingMedicine(Unit*, unsigned) override
        {
            ++asked;
            return _medicine;
        }
        int asked = 0;

    private:
        bool _attacking;
        bool _medicine;
    };

    UnitPtr unit = makeUnit();
    // With no effects attached the neutral answers come back: false for the attack question, true
    // for the medicine question.
    EXPECT_FALSE(unit->onAttackingEnemy(nullptr));
    EXPECT_TRUE(unit->onUsingMedicine(999997));

    auto* yes = new Answering(true, false);
    auto* no = new Answering(false, true);
    // One effect goes into each list, which shows that skill buffs and permanent effects are both
    // asked. Their answers are opposite, so the way of joining is visible: one yes is enough when
    // attacking, one no is enough to forbid the medicine.
    unit->addSkillBuff(yes, false);
    unit->addSkillBuff(no, true);
    EXPECT_TRUE(unit->onAttackingEnemy(nullptr));
    EXPECT_FALSE(unit->onUsingMedicine(999997));
    // Every effect is asked whatever the others answered.
    EXPECT_EQ(2, yes->asked);
    EXPECT_EQ(2, no->asked);
    yes->release();
    no->release();
}

TEST_F(UnitTest, PositionWithoutAFloorChangesOnlyWhatIsSet)
{
    UnitPtr unit = makeUnit();
    // With no floor to convert between tiles and map points, setting one leaves the other as it
    // was. No tile can be passed then, not even the one the unit stands on.
    unit->setMapPos(engine::Vec2(1.0f, 2.0f));
    unit->setTilePosition(TileCoord(3, 4), true);
    EXPECT_EQ(TileCoord(3, 4), unit->getTilePosition());
    EXPECT_EQ(engine::Vec2(1.0f, 2.0f), unit->getMapPosition());
    unit->setMapPosition(engine::Vec2(550.0f, 700.0f), true);
    EXPECT_EQ(TileCoord(3, 4), unit->getTilePosition());
    EXPECT_FALSE(unit->canPassTile(TileCoord(3, 4)));
}

// The kinds of the behaviours queued after the chain's current one.
static std::vector<std::string> queuedKinds(Unit* unit)
{
    std::vector<std::string> kinds;
    // Starts behind the current behaviour, so that one is not in the list. The chain must have a
    // current behaviour, as the pointer is used without a check.
    for (Behavior* b = unit->getBehaviorChain()->getCurrentBehavior()->getNextBehavior(); b; b = b->getNextBehavior()) {
        // The first cast that succeeds decides the name, so a class derived from another one in
        // this list has to be tested before it.
        kinds.push_back(dynamic_cast<FightBehavior*>(b) ? "fight"
                : dynamic_cast<AttackBehavior*>(b)      ? "attack"
                : dynamic_cast<RestoreBehavior*>(b)     ? "restore"
                : dynamic_cast<MoveBehavior*>(b)        ? "move"
                : dynamic_cast<StandBehavior*>(b)       ? "stand"
                                                        : "other");
    }
    return kinds;
}

TEST_F(UnitTest, OrdersReplaceTheMovementChain)
{
    UnitPtr unit = makeUnit();
    // The unit needs hit points to accept orders; the same calls are ignored further down once it
    // has none.
    unit->setCurHP(10);
    auto* walk = new RecordBehavior();
    unit->getBehaviorChain()->append(walk);

    UnitPtr target = makeUnit();
    target->setTilePos(TileCoord(7, 8));
    // Attacking a distant target is queued as three steps: walk there, strike, stand. The
    // cancelled walk is still the current behaviour at this point, so the order waits behind it.
    unit->attack(target.get());
    EXPECT_TRUE(walk->isCanceled());
    // The cancelled queue makes way for the order.
    EXPECT_EQ((std::vector<std::string> { "move", "attack", "stand" }), queuedKinds(unit.get()));
    // Giving the order does not start the fight: no enemy is set yet.
    EXPECT_FALSE(unit->isInFighting());
    EXPECT_EQ(nullptr, unit->getEnemy());
    EXPECT_EQ(0, unit->getQTEState());

    unit->setTilePos(TileCoord(1, 2));
    // A kill adds the restore step at the end and leaves the queued order in place.
    unit->onKillUnit(target.get(), KillMode::BATTLE);
    EXPECT_EQ((std::vector<std::string> { "move", "attack", "stand", "restore" }), queuedKinds(unit.get()));

    // A dead unit neither walks nor attacks.
    unit->setCurHP(0);
    EXPECT_EQ(3, unit->checkMove());
    EXPECT_EQ(3, unit->checkAttack());
    // Both orders are dropped without touching the queue, so the list below is the same as before
    // the unit died.
    unit->moveTo(TileCoord(9, 9), false);
    unit->attack(target.get());
    EXPECT_EQ((std::vector<std::string> { "move", "attack", "stand", "restore" }), queuedKinds(unit.get()));
    walk->release();
}

TEST_F(UnitTest, SkillDamageRefusesAnUnknownElement)
{
    UnitPtr attacker = makeUnit();
    UnitPtr target = makeUnit();
    // The five elements are numbered from 0 to 4, so these values lie just outside on both sides
    // and far beyond. The hit comes back empty, although an amount of 50 was asked for.
    for (int type : { -1, 5, 1000 }) {
        SCOPED_TRACE(type);
        DamageInfo hit = attacker->calSkillDamage(
            target.get(), 9, DamageMode::SKILL, static_cast<DamageType>(type), 50, true, false);
        EXPECT_EQ(0, hit.total());
        EXPECT_FALSE(hit.hit);
    }
    DamageInfo info;
    // Writing to an unknown element is ignored and reading it gives 0, so nothing lands outside
    // the array.
    info.setAmount(7, 3);
    EXPECT_EQ(0, info.amount(7));
    EXPECT_EQ(0, info.total());
}

// ---- the scripted pipeline ---------------------------------------------------------------------

// Records every hook it sees, prefixed by its name, and changes the hit the way affixes do.
class RecordingEffect : public SkillEffect
{
public:
    // Effects of both units write into the same list, which shows the order of hooks across the
    // units. The list belongs to the test and has to outlive the effects.
    RecordingEffect(std::string name, std::vector<std::string>* log)
        : _name(std::move(name))
        , _log(log)
    {
    }

    void onArriveFloor(MyPlayer*, unsigned, int) override { note("onArriveFloor"); }
    bool onAttackingEnemy(Unit*, Unit*) override
    {
        note("onAttackingEnemy");
        return false;
    }
    void onHitEnemy(Unit*, Unit*, int damage, const DamageInfo&) override
    {
        note("onHitEnemy " + std::to_string(damage));
    }
    void onDodgeEnemy(Unit*, Unit*, const DamageInfo&) override { note("onDodgeEnemy"); }
    void onUsedSkill(Unit*, Unit*, unsigned, int) override { note("onUsedSkill"); }
    bool onUsingMedicine(Unit*, unsigned) override
    {
        note("onUsingMedicine");
        return true;
    }
    void onEnterBattle(Unit*, Unit*) override { note("onEnterBattle"); }
    void onLeaveBattle(Unit*, Unit*, BattleResult) override { note("onLeaveBattle"); }
    // Works on the hit itself, not on a copy, so the total has to be taken after this call.
    void beDamaging(Unit*, DamageInfo& hit, bool* protect) override
    {
        note("beDamaging");
        // Absorbs 2 of the physical amount.
        hit.damage[DAMAGE_PHYSICAL] -= 2;
        *protect = true;
    }
    void onDamagedByEnemy(Unit*, Unit*, const DamageInfo&, int damage) override
    {
        note("onDamagedByEnemy " + std::to_string(damage));
    }
    void onRecovered(Unit*, DamageMode, UnitAttrib, int gained, int due) override
    {
        note("onRecovered " + std::to_string(gained) + "/" + std::to_string(due));
    }
    void onKillEnemy(Unit*, Unit*, KillMode) override { note("onKillEnemy"); }
    // Own adjustments are indexed by attribute and added to the unit's values before the formula
    // runs. The critical flag set here is passed on to the formula as well.
    void beforeDamageCalculation(Unit*, Unit*, int* own, int*, DamageInfo, DamageInfo* hit) override
    {
        note("beforeDamageCalculation");
        own[ATTRIB_FIRE_ATTACK] += 4;
        hit->critical = true;
    }
    // The snapshot is a copy from before the hooks of this step, so the share does not depend on
    // what other effects have added to the hit meanwhile.
    void afterDamageCalculation(Unit*, Unit*, DamageInfo snapshot, DamageInfo* hit) override
    {
        note("afterDamageCalculation");
        hit->damage[DAMAGE_PHYSICAL] += snapshot.damage[DAMAGE_PHYSICAL] / 10;
    }
    // Here own means the unit being hit, so the 3 raises the victim's defence.
    void beforeBeDamageCalculation(Unit*, Unit*, int* own, int*, DamageInfo, DamageInfo*) override
    {
        note("beforeBeDamageCalculation");
        own[ATTRIB_DEFENSE] += 3;
    }
    void afterBeDamageCalculation(Unit*, Unit*, DamageInfo, DamageInfo*) override { note("afterBeDamageCalculation"); }
    // Adds half of the base, so a recovery of 30 becomes 45.
    void afterRecoverCalculation(Unit*, DamageMode, UnitAttrib, int base, int* amount) override
    {
        note("afterRecoverCalculation");
        *amount += base / 2;
    }
    void afterTrapDamageCalculation(Unit*, int, int*) override { note("afterTrapDamageCalculation"); }
    void onTriggerEffect(Unit*, const std::string&) override { note("onTriggerEffect"); }

private:
    void note(const std::string& hook) { _log->push_back(_name + " " + hook); }

    std::string _name;
    std::vector<std::string>* _log;
};

class MessageLog : public engine::Ref
{
public:
    // Turns the payload into text at once and keeps no pointer to it, so it need not live longer
    // than this call. A payload that is not a dictionary leaves only the number.
    void receive(unsigned msg, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        messages.push_back(std::to_string(msg) + (dict ? " ik=" + dict->valueForKey("ik") : std::string()));
    }
    std::vector<std::string> messages;
};

// Formulas of the test: plain sums and differences so that every number can be followed.
const char* const kFormulas = R"(
function CalAttackDamage(a, d, hit, crit)
    local phys = (a.min_atk + a.max_atk) // 2 - d.defense
    if phys < 0 then phys = 0 end
    return phys, a.fire_atk - d.fire_res, 0, 0, 0, crit
end
function CalPhysicalDamage(lv, atk, def) return atk - def + lv end
function CalEleDmg(atk, lv, res, tlv) return atk - res end
function CalCriticalDamage(req, amount, chance, dmg)
    if req then return amount * 2, true end
    return amount, false
end
)";

// Adds a Lua state with known formulas and a message receiver to the plain unit fixture. The
// message names are bound to numbers before the receivers are added, and the formula file is set
// before the scripts start.
class UnitPipelineTest : public UnitTest
{
protected:
    // Chosen by the test: SetUp binds them to the two message names, and the expected texts are
    // built from the same constants.
    enum : unsigned { kUnitDead = 901, kChangeAttr = 902 };

    void SetUp() override
    {
        ASSERT_TRUE(_folder.ok());
        MsgMap::singleton()->loadFromTable({ { "C_UNIT_DEAD", kUnitDead }, { "C_UNIT_CHANGE_ATTR", kChangeAttr } });
        _messages = new MessageLog();
        MsgCenter::singleton()->addReceiver(kUnitDead, _messages, msg_selector(MessageLog::receive));
        MsgCenter::singleton()->addReceiver(kChangeAttr, _messages, msg_selector(MessageLog::receive));
        ScriptMgr* scripts = ScriptMgr::singleton();
        scripts->setRootFile({ _folder.write("formula.lua", kFormulas) });
        ASSERT_TRUE(scripts->start());
    }

    // The scripts stop first. Messages still waiting are then passed on while the receiver exists;
    // only after that is it removed and released. The message table is emptied and the base
    // fixture finishes.
    void TearDown() override
    {
        ScriptMgr::singleton()->end();
        ScriptMgr::destroySingleton();
        MsgCenter::singleton()->beforeOneScene();
        MsgCenter::singleton()->removeReceiver(_messages);
        _messages->release();
        MsgMap::singleton()->loadFromTable({});
        UnitTest::TearDown();
    }

    // Lets the message centre pass on what is waiting, then takes the texts out by swapping, so a
    // second call returns only what arrived since the first.
    std::vector<std::string> deliver()
    {
        MsgCenter::singleton()->beforeOneScene();
        std::vector<std::string> out;
        out.swap(_messages->messages);
        return out;
    }

    testing_support::TempFolder _folder;
    MessageLog* _messages = nullptr;
};

TEST_F(UnitPipelineTest, AScriptedHitPassesEveryHookDamagesRecoversAndKills)
{
    std::vector<std::string> log;
    UnitPtr striker = makeUnit();
    striker->minAttack = 20;
    striker->maxAttack = 40;
    striker->setFireAttack(6);
    // Missing 40 hit points, so the recovery of 45 further down cannot be used in full.
    striker->setMaxHP(100);
    striker->setCurHP(60);
    UnitPtr victim = makeUnit();
    victim->setDefense(5);
    victim->setFireResist(1);
    victim->setMaxHP(30);
    victim->setCurHP(30);

    auto* strikerEffect = new RecordingEffect("striker", &log);
    auto* victimEffect = new RecordingEffect("victim", &log);
    // The striker's effect is permanent and the victim's is an ordinary buff. Leaving the battle
    // treats them differently, which is checked at the end.
    striker->addSkillBuff(strikerEffect, true);
    victim->addSkillBuff(victimEffect, false);

    striker->onEnterBattle(victim.get());
    victim->onEnterBattle(striker.get());
    // The call asks for no critical. The striker's first hook sets the flag, and the formula hands
    // it back, so the hit ends up critical.
    DamageInfo hit = striker->calAttackDamage(victim.get(), DamageMode::ATTACK, false, false, 1.0f);
    // physical (20 + 40) / 2 - (5 + 3) = 22, plus a tenth of the snapshot: 24; fire 6 + 4 - 1 = 9.
    EXPECT_TRUE(hit.hit);
    EXPECT_TRUE(hit.critical);
    EXPECT_EQ(30, hit.base);
    EXPECT_EQ(24, hit.damage[DAMAGE_PHYSICAL]);
    EXPECT_EQ(9, hit.damage[DAMAGE_FIRE]);
    EXPECT_FALSE(striker->onAttackingEnemy(victim.get()));

    bool protect = false;
    // The victim absorbs 2 of the 24 physical points, leaving 22 + 9 = 31. A total taken before
    // this call would still be 33.
    victim->beDamaging(hit, &protect);
    int damage = hit.total();
    EXPECT_TRUE(protect);
    EXPECT_EQ(31, damage);
    victim->beHurt(hit.mode, damage);
    EXPECT_EQ(0, victim->getCurHP());
    striker->onHitEnemy(victim.get(), damage, hit);
    victim->onDamagedByEnemy(striker.get(), hit, damage);

    int due = striker->calRecover(DamageMode::EFFECT, ATTRIB_MAX_HP, 30);
    EXPECT_EQ(45, due);
    // The striker has 60 of 100, so of the 45 due only 40 are gained. The hook receives both
    // numbers.
    int gained = striker->recoverHP(due);
    EXPECT_EQ(40, gained);
    striker->onRecovered(DamageMode::EFFECT, ATTRIB_MAX_HP, gained, due);

    ASSERT_TRUE(victim->isDead());
    striker->onKillUnit(victim.get(), KillMode::BATTLE);
    striker->onKillEnemy(victim.get(), KillMode::BATTLE);
    victim->die();
    EXPECT_EQ(UnitState::DEAD, victim->getState());
    striker->onLeaveBattle(victim.get(), BattleResult::WON);
    victim->onLeaveBattle(striker.get(), BattleResult::LOST);

    const std::vector<std::string> expected = {
        "striker onEnterBattle", "victim onEnterBattle", "striker beforeDamageCalculation",
        "victim beforeBeDamageCalculation", "striker afterDamageCalculation", "victim afterBeDamageCalculation",
        "striker onAttackingEnemy", "victim beDamaging", "striker onHitEnemy 31", "victim onDamagedByEnemy 31",
        "striker afterRecoverCalculation", "striker onRecovered 40/45", "striker onKillEnemy", "striker onLeaveBattle",
        // The victim's buff was dropped before the event was forwarded.
    };
    EXPECT_EQ(expected, log);
    // Leaving the battle drops skill buffs and keeps permanent effects.
    EXPECT_FALSE(victimEffect->getAttached());
    EXPECT_TRUE(strikerEffect->getAttached());

    // Both messages concern the victim. The attribute notice comes with dropped buffs; the striker
    // had none to drop, so it sends no notice.
    const std::vector<std::string> messages = {
        std::to_string(kUnitDead) + " ik=" + std::to_string(victim->getIndexKey()),
        std::to_string(kChangeAttr) + " ik=" + std::to_string(victim->getIndexKey()),
    };
    EXPECT_EQ(messages, deliver());
    strikerEffect->release();
    victimEffect->release();
}

TEST_F(UnitPipelineTest, AttackMultiplierFillsTheAttackersAdjustments)
{
    class Capture : public SkillEffect
    {
    public:
        // The arrays belong to the caller, so their contents are copied for the comparison after
        // the call.
        void beforeDamageCalculation(Unit*, Unit*, int* own, int* other, DamageInfo, DamageInfo*) override
        {
            ownSeen.assign(own, own + UNIT_ATTRIB_COUNT);
            otherSeen.assign(other, other + UNIT_ATTRIB_COUNT);
        }
        std::vector<int> ownSeen;
        std::vector<int> otherSeen;
    };
    UnitPtr striker = makeUnit();
    striker->minAttack = 11;
    striker->maxAttack = 21;
    striker->setFireAttack(7);
    striker->setPoisonAttack(-3);
    UnitPtr victim = makeUnit();
    auto* capture = new Capture();
    striker->addSkillBuff(capture, false);

    struct Case {
        float multiplier;
        std::map<int, int> entries;
    };
    // Each entry is the attack value times (multiplier - 1), cut toward zero. At 1.5 a minimum of
    // 11 gives 5.5 and so 5, and poison -3 gives -1; at 0.5 the signs turn round. A multiplier of
    // 1 leaves no entries.
    const std::vector<Case> cases = {
        { 1.0f, {} },
        { 1.5f,
            { { ATTRIB_MIN_ATTACK, 5 }, { ATTRIB_MAX_ATTACK, 10 }, { ATTRIB_FIRE_ATTACK, 3 },
                { ATTRIB_POISON_ATTACK, -1 } } },
        { 0.5f,
            { { ATTRIB_MIN_ATTACK, -5 }, { ATTRIB_MAX_ATTACK, -10 }, { ATTRIB_FIRE_ATTACK, -3 },
                { ATTRIB_POISON_ATTACK, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        striker->calAttackDamage(victim.get(), DamageMode::ATTACK, true, false, c.multiplier);
        // Starts from zeros, so an entry filled in for an attribute not listed in the case makes
        // the comparison fail. The victim's array has to stay empty throughout.
        std::vector<int> expected(UNIT_ATTRIB_COUNT, 0);
        for (auto& entry : c.entries)
            expected[entry.first] = entry.second;
        EXPECT_EQ(expected, capture->ownSeen);
        EXPECT_EQ(std::vector<int>(UNIT_ATTRIB_COUNT, 0), capture->otherSeen);
    }
    capture->release();
}

TEST_F(UnitPipelineTest, SkillHitsUseTheFormulasOfTheirElement)
{
    class Adjusting : public SkillEffect
    {
    public:
        // Changes the victim's resistances just before the formula runs, as an effect on the
        // target would.
        void beforeBeDamageCalculation(Unit*, Unit*, int* own, int*, DamageInfo, DamageInfo*) override
        {
            own[ATTRIB_FIRE_RESIST] = fireResist;
            own[ATTRIB_DEFENSE] = defense;
        }
        int fireResist = 0;
        int defense = 0;
    };
    struct Case {
        const char* name;
        DamageType type;
        int amount;
        bool critical;
        int targetDefense;
        int targetFireResist;
        int adjustDefense;
        int adjustFire;
        int expected;
    };
    // The adjustment is added first, then a negative result counts as 0: defence -8 + 2 gives 0,
    // so 20 - 0 + 3 = 23. A critical doubles the outcome of the formula, (20 - 5 + 3) * 2 = 36.
    // Fire is reduced by 2 + 3 to 5, and the level plays no part in it.
    const Case cases[] = {
        // CalPhysicalDamage: attack - defence + level 3.
        { "physical", DAMAGE_PHYSICAL, 20, false, 5, 0, 2, 0, 16 },
        { "physical, defence below zero counts as 0", DAMAGE_PHYSICAL, 20, false, -8, 0, 2, 0, 23 },
        { "physical critical", DAMAGE_PHYSICAL, 20, true, 5, 0, 0, 0, 36 },
        { "fire, resistance -5 passes as 0", DAMAGE_FIRE, 10, false, 0, -5, 0, 0, 10 },
        { "fire, adjusted resistance", DAMAGE_FIRE, 10, false, 0, 2, 0, 3, 5 },
        { "cold, nothing resists", DAMAGE_COLD, 12, false, 0, 0, 0, 0, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitPtr striker = makeUnit();
        striker->level = 3;
        UnitPtr victim = makeUnit();
        victim->setDefense(c.targetDefense);
        victim->setFireResist(c.targetFireResist);
        auto* adjusting = new Adjusting();
        adjusting->defense = c.adjustDefense;
        adjusting->fireResist = c.adjustFire;
        victim->addSkillBuff(adjusting, false);

        DamageInfo hit
            = striker->calSkillDamage(victim.get(), 42, DamageMode::SKILL, c.type, c.amount, c.critical, true);
        EXPECT_EQ(c.expected, hit.damage[c.type]);
        EXPECT_EQ(c.expected, hit.total());
        EXPECT_EQ(c.critical, hit.critical);
        // Skill damage is not marked as a hit even when it does harm, so this flag alone does not
        // tell whether damage was done.
        EXPECT_FALSE(hit.hit);
        EXPECT_TRUE(hit.overTime);
        EXPECT_EQ(42u, hit.skillID);
        EXPECT_EQ(c.amount, hit.base);
        adjusting->release();
    }
}

TEST_F(UnitPipelineTest, SharesOfOneUnitAddUpFromTheSnapshot)
{
    // Each adds half of the physical amount as it stood when the striker's hook began.
    class Share : public SkillEffect
    {
    public:
        void afterDamageCalculation(Unit*, Unit*, DamageInfo snapshot, DamageInfo* hit) override
        {
            hit->damage[DAMAGE_PHYSICAL] += snapshot.damage[DAMAGE_PHYSICAL] / 2;
        }
    };
    UnitPtr striker = makeUnit();
    striker->minAttack = 20;
    striker->maxAttack = 20;
    UnitPtr victim = makeUnit();
    auto* first = new Share();
    auto* second = new Share();
    striker->addSkillBuff(first, false);
    striker->addSkillBuff(second, true);
    DamageInfo hit = striker->calAttackDamage(victim.get(), DamageMode::ATTACK, true, false, 1.0f);
    // The formula gives 20 and each effect adds 10. Had the second one worked from the changed
    // amount, the outcome would be 20 + 10 + 15 = 45. One effect is a buff and the other
    // permanent, so the snapshot is shared by both lists.
    EXPECT_EQ(40, hit.damage[DAMAGE_PHYSICAL]);
    first->release();
    second->release();
}

TEST_F(UnitPipelineTest, ShippedFormulasGiveTheHitItsNumbers)
{
    ScriptMgr* scripts = ScriptMgr::singleton();
    // The running state still holds the simple formulas of the fixture, so it is ended before the
    // other root file is set and started.
    scripts->end();
    scripts->setRootFile({ std::string(VARIZERI_RES_DIR) + "script/formular.lua" });
    ASSERT_TRUE(scripts->start());
    // Sure hits, a fixed attack and requested criticals draw nothing; the source is fixed anyway.
    engine::setRandomSource([] { return 7u; });

    UnitPtr striker = makeUnit();
    striker->minAttack = 50;
    striker->maxAttack = 50;
    striker->setFireAttack(20);
    UnitPtr victim = makeUnit();
    victim->setDefense(40);
    victim->setFireResist(10);

    DamageInfo hit = striker->calAttackDamage(victim.get(), DamageMode::ATTACK, true, true, 1.0f);
    ASSERT_TRUE(hit.hit);
    EXPECT_TRUE(hit.critical);
    // 50 * (1 - 40 / 110) = 31, critical 31 * 1.5 = 46; fire 20 * 90 / 100 = 18.
    EXPECT_EQ(46, hit.damage[DAMAGE_PHYSICAL]);
    EXPECT_EQ(18, hit.damage[DAMAGE_FIRE]);
    // 46 + 18: in this formula the critical raises the physical part alone. The skill below uses
    // another formula, where fire does grow: 27 * 1.5 = 40.5, cut to 40.
    EXPECT_EQ(64, hit.total());

    DamageInfo skill = striker->calSkillDamage(victim.get(), 7, DamageMode::SKILL, DAMAGE_FIRE, 30, true, false);
    // 30 * 90 / 100 = 27, critical 40.
    EXPECT_EQ(40, skill.damage[DAMAGE_FIRE]);
    EXPECT_TRUE(skill.critical);
    EXPECT_FALSE(skill.hit);
}

TEST_F(UnitPipelineTest, AFailingAttackScriptIsAMiss)
{
    lua_State* L = ScriptMgr::singleton()->getLuaState();
    ASSERT_NE(nullptr, L);
    // Replaces the global function in the running state, so the next attack calls the failing one.
    // TearDown ends this state, and the following test starts with the proper formulas again.
    luaL_dostring(L, "function CalAttackDamage() error('broken') end");
    UnitPtr striker = makeUnit();
    striker->minAttack = 10;
    striker->maxAttack = 10;
    UnitPtr victim = makeUnit();
    // A sure hit is requested, and still the script error leaves a miss without damage.
    DamageInfo hit = striker->calAttackDamage(victim.get(), DamageMode::ATTACK, true, false, 1.0f);
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(0, hit.total());
}

TEST_F(UnitPipelineTest, LeavingABattleWithoutBuffsSendsNoAttributeNotice)
{
    UnitPtr unit = makeUnit();
    auto* skill = new RecordBehavior();
    unit->getSkillChain()->append(skill);
    // The enemy may be null here. The skill chain is cancelled in any case, but with no buff to
    // drop there is no message to deliver.
    unit->onLeaveBattle(nullptr, BattleResult::NONE);
    EXPECT_TRUE(skill->isCanceled());
    EXPECT_TRUE(deliver().empty());
    skill->release();
}

} // namespace
