/*
 * Tests the equipment affixes that act during combat by calling their hooks directly, without
 * running a whole fight. The fixture registers a template for each listed id, a monster kind and a
 * holder unit; each test then makes an effect, calls a hook with a snapshot of the hit and a live
 * copy, and compares the damage amounts, attribute arrays or unit state that result. Most cases
 * sit in tables that pair a condition just met with one just missed. Units, templates and the
 * random source are process-wide state, so the fixture's teardown has to undo them in order.
 */
#include "src/model/skill/EquipEffectCombat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SampleHit.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Hero.h"
#include "src/model/world/Monster.h"
#include "support/outputmask.h"

namespace
{

// A unit whose level, attack, critical chance and fighting state the test sets.
class TestUnit : public Unit
{
public:
    int getFinLevel() override { return level; }
    int getFinAverageAttack() override { return averageAttack; }
    int getFinCritical() override { return critical; }
    bool isInFighting() override { return fighting; }

    int level = 1;
    int averageAttack = 0;
    int critical = 0;
    bool fighting = false;
};

// A hero whose equipment page and costume page the test fills.
class TestHero : public Hero
{
public:
    // The vectors own one reference to each piece, the one wear() gets from new, and it is given
    // back here. Pieces must therefore be added through wear() and not be released elsewhere.
    ~TestHero() override
    {
        for (Equipment* piece : pieces)
            piece->release();
        for (Equipment* piece : costumes)
            piece->release();
    }
    // A callback that returns false ends the whole walk, so a stop among the normal pieces also
    // skips the costumes. Costumes are visited last, and only on request.
    void forEachEquipment(const std::function<bool(Equipment*)>& callback, bool withCostumes) override
    {
        for (Equipment* piece : pieces) {
            if (!callback(piece))
                return;
        }
        if (!withCostumes)
            return;
        for (Equipment* piece : costumes) {
            if (!callback(piece))
                return;
        }
    }
    void wear(int quality, bool costume)
    {
        auto* piece = new Equipment();
        piece->setQuality(quality);
        (costume ? costumes : pieces).push_back(piece);
    }

    std::vector<Equipment*> pieces;
    std::vector<Equipment*> costumes;
};

// The least a target needs to count as buffed: an otherwise plain effect that reports itself as a
// buff. Target::BUFFED attaches one.
class BuffMark : public SkillEffect
{
public:
    bool isBuff() override { return true; }
};

#define EQUIP_EFFECT_COMBAT_ID_ENTRY(n) n,
// The id list is a macro that applies its argument to each id. Here it expands to "id," entries,
// so an id added to the list gets a template in SetUp and runs through the neutrality test without
// further changes.
const unsigned kCombatIDs[] = { EQUIP_EFFECT_COMBAT_IDS(EQUIP_EFFECT_COMBAT_ID_ENTRY) };
#undef EQUIP_EFFECT_COMBAT_ID_ENTRY

// The hit every damage case starts from, landed: the live hit begins as a copy of it.
DamageInfo sampleHit(DamageMode mode, DamageType type, bool critical = false)
{
    DamageInfo hit = equip_effect_test::sampleHit(mode, type, critical);
    hit.hit = true;
    return hit;
}

using equip_effect_test::amountsOf;
using equip_effect_test::kUnchanged;
// The sample amounts 100, 40, 20, 10 and -30, each with a tenth of itself added. The negative
// amount grows away from zero, to -33.
const std::vector<int> kTenPercentMore = { 110, 44, 22, 11, -33 };

enum class Target {
    FULL, // a unit at full hit points
    HURT, // a unit at 20 %
    BUFFED, // a unit at full hit points carrying a buff
    ELITE, // a monster of rank 2, category 3
    COMMON, // a monster of rank 1, category 3
};

// Shared setup for the affix tests. It holds plain pointers to the units it creates, while
// EntityMgr keeps them registered, so everything that touches the units has to happen before that
// singleton is destroyed.
class EquipEffectCombatTest : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp makes the framework skip the test body, so no test runs with a
    // template that failed to load. Templates are registered before any effect is made.
    void SetUp() override
    {
        for (unsigned id : kCombatIDs) {
            engine::Dictionary* row = engine::Dictionary::create();
            row->setString("ID", std::to_string(id));
            auto* temp = new EquipEffectTemplate();
            ASSERT_TRUE(temp->initWithDataLine(row));
            EntityMgr::singleton()->addTemplate("EquipEffectTemplate", temp);
            temp->release();
        }
        engine::Dictionary* kind = engine::Dictionary::create();
        kind->setString("ID", "9");
        kind->setString("MonsterModel", "1");
        kind->setString("Category", "3");
        _kind = new MonsterTemplate();
        ASSERT_TRUE(_kind->initWithDataLine(kind));
        // With 100 hit points out of 100 and 100 mana out of 100, a current value in the case
        // tables is also its percentage.
        _holder = place(100, 100);
    }

    // The order matters. The random source is reset first so that a fixed draw cannot leak into
    // the next test. Buffs come off while the units are still registered, and only then do the
    // managers go. The autorelease pool is emptied before the singletons are destroyed and once
    // more afterwards, for objects that their destruction may have left in it.
    void TearDown() override
    {
        engine::setRandomSource({});
        for (Unit* unit : _units)
            unit->removeAllSkillBuffs(true, true);
        _units.clear();
        engine::safeRelease(_kind);
        engine::AutoreleasePool::getInstance()->clear();
        EntityMgr::destroySingleton();
        GameController::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // A registered test unit with 100 mana of which mp are left.
    TestUnit* place(int hp, int maxHP, int mp = 100)
    {
        auto* unit = new TestUnit();
        unit->setIndexKey(newIncID());
        unit->setMaxHP(maxHP);
        unit->setCurHP(hp);
        unit->setMaxMP(100);
        unit->setCurMP(mp);
        // The helper returns a value, and a fatal ASSERT works only in void functions, so a failed
        // registration is recorded without stopping here.
        EXPECT_TRUE(EntityMgr::singleton()->addEntity(unit));
        // From here the fixture has no reference of its own, and the returned pointer is good only
        // while the unit stays registered.
        unit->release();
        _units.push_back(unit);
        return unit;
    }

    // Every call builds and registers a new unit, so damage or a stun from one case cannot carry
    // over into the next. ELITE and COMMON differ only in rank and share the category 3 template,
    // which lets a table tell rank conditions from category conditions.
    Unit* target(Target kind)
    {
        if (kind == Target::ELITE || kind == Target::COMMON) {
            auto* monster = new Monster();
            monster->setIndexKey(newIncID());
            monster->setTemplate(_kind);
            monster->setRank(kind == Target::ELITE ? 2 : 1);
            EXPECT_TRUE(EntityMgr::singleton()->addEntity(monster));
            monster->release();
            _units.push_back(monster);
            return monster;
        }
        Unit* unit = place(kind == Target::HURT ? 20 : 100, 100);
        if (kind == Target::BUFFED) {
            auto* mark = new BuffMark();
            unit->addSkillBuff(mark, false);
            mark->release();
        }
        return unit;
    }

    // A null effect is reported together with its id. Since the check is not fatal, tests that go
    // on to cast the result assert on it again.
    static EquipEffect* make(unsigned id, int p1, int p2 = 0)
    {
        EquipEffect* effect = EquipEffect::create(id, p1, p2);
        EXPECT_NE(nullptr, effect) << id;
        return effect;
    }

    // Every draw returns this value until the next call or TearDown. The scale depends on the
    // affix: 251 is tested with draws around 50, 218 with draws around 50000.
    static void fixRandom(uint32_t value)
    {
        engine::setRandomSource([value] { return value; });
    }

    testing_support::OutputMaskGuard _mask { 0 };
    MonsterTemplate* _kind = nullptr;
    TestUnit* _holder = nullptr;
    // Not owned. The list exists so that TearDown can strip the buffs from each unit.
    std::vector<Unit*> _units;
};

// The integer rules behind the tables below. Quotients are cut toward zero: 50 percent of -3 is
// -1, and 33 percent of 10 is 3. A reduction stops a positive amount at zero, so 10 less 12 gives
// 0, while an amount that is already negative keeps falling, from -10 to -15. In the wrapping case
// INT32_MAX times 3 becomes 2147483645, and the share is 21474836.
TEST(EquipEffectCombatMath, SharesPercentsAndReductions)
{
    EXPECT_EQ(-1, EquipEffectCombat::share(50, -3));
    EXPECT_EQ(3, EquipEffectCombat::share(33, 10));
    EXPECT_EQ(3, EquipEffectCombat::pct(33, 10));
    EXPECT_EQ(1, EquipEffectCombat::pct(1, 150));
    EXPECT_EQ(0, EquipEffectCombat::reduce(10, 10));
    EXPECT_EQ(0, EquipEffectCombat::reduce(10, 12));
    EXPECT_EQ(-15, EquipEffectCombat::reduce(-10, 5));
    EXPECT_EQ(7, EquipEffectCombat::reduce(10, 3));
    // A product beyond 32 bits wraps as the device does instead of being undefined.
    EXPECT_EQ(int32_t(uint32_t(INT32_MAX) * 3u) / 100, EquipEffectCombat::share(3, INT32_MAX));
    EXPECT_EQ(0, EquipEffectCombat::reduce(INT32_MIN, INT32_MIN));
}

// Passes a null holder to every hook of every listed id and expects nothing to change. The
// parameters are non-zero, so an affix that forgets the null check either crashes or shows up in
// one of the comparisons.
TEST_F(EquipEffectCombatTest, EveryListedIDIsMadeAndIsNeutralWithoutAHolder)
{
    for (unsigned id : kCombatIDs) {
        SCOPED_TRACE(id);
        EquipEffect* effect = make(id, 20, 30);
        // Proves that the id leads to a combat effect and not merely to some effect.
        ASSERT_NE(nullptr, dynamic_cast<EquipEffectCombat*>(effect));
        for (int a = 0; a < UNIT_ATTRIB_COUNT; ++a) {
            EXPECT_EQ(0, effect->getAttribBenefit(nullptr, UnitAttrib(a)));
            EXPECT_EQ(0.0f, effect->getAttribGain(nullptr, UnitAttrib(a)));
        }
        int own[UNIT_ATTRIB_COUNT] = {};
        int other[UNIT_ATTRIB_COUNT] = {};
        DamageInfo snapshot = sampleHit(DamageMode::ATTACK, DAMAGE_FIRE, true);
        DamageInfo hit = snapshot;
        effect->beforeDamageCalculation(nullptr, _holder, own, other, snapshot, &hit);
        effect->afterDamageCalculation(nullptr, _holder, snapshot, &hit);
        effect->beforeBeDamageCalculation(nullptr, _holder, own, other, snapshot, &hit);
        effect->afterBeDamageCalculation(nullptr, _holder, snapshot, &hit);
        effect->onHitEnemy(nullptr, _holder, 10, hit);
        effect->onDamagedByEnemy(nullptr, _holder, hit, 10);
        effect->onKillEnemy(nullptr, _holder, KillMode::BATTLE);
        effect->onRecovered(nullptr, DamageMode::BOTTLE, ATTRIB_MAX_HP, 1, 50);
        // One variable goes through both the recovery and the trap hook, so it is still 50 at the
        // end only if neither changed it.
        int amount = 50;
        effect->afterRecoverCalculation(nullptr, DamageMode::SKILL, ATTRIB_MAX_HP, 50, &amount);
        effect->afterTrapDamageCalculation(nullptr, 50, &amount);
        EXPECT_EQ(50, amount);
        EXPECT_EQ(amountsOf(snapshot), amountsOf(hit));
        EXPECT_EQ(std::vector<int>(own, own + UNIT_ATTRIB_COUNT), std::vector<int>(UNIT_ATTRIB_COUNT, 0));
        EXPECT_EQ(std::vector<int>(other, other + UNIT_ATTRIB_COUNT), std::vector<int>(UNIT_ATTRIB_COUNT, 0));
        // The unit was the target and the attacker in the calls above, so this catches damage
        // dealt back or healing sent to the wrong side.
        EXPECT_EQ(100, _holder->getCurHP());
    }
}

// Covers affixes that change the holder's own hit once its amounts are known. Thresholds include
// their limit: 206 works at 50 percent hit points and not at 49, 210 at 30 mana and not at 31.
// Shares are cut toward zero for each amount separately, so 33 percent of 100, 40, 20, 10 and -30
// adds 33, 13, 6, 3 and -9. For 288 the share grows with the level up to 100: level 50 turns 10
// percent into 5, and level 150 still gives 10.
TEST_F(EquipEffectCombatTest, OwnHitsAfterTheCalculation)
{
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        int p2;
        DamageMode mode;
        DamageType type;
        int holderHP;
        int holderMP;
        int level;
        // Turned into a new unit by target() when the case runs, so the table itself holds no
        // pointers.
        Target target;
        std::vector<int> expected;
    };
    const DamageMode A = DamageMode::ATTACK;
    const DamageMode S = DamageMode::SKILL;
    const Case cases[] = {
        { "30 physical of a skill", 30, 50, 0, S, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL,
            { 150, 40, 20, 10, -30 } },
        { "30 not for a plain hit", 30, 50, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL, kUnchanged },
        { "34 truncates toward zero", 34, 50, 0, S, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL,
            { 100, 40, 20, 10, -45 } },
        { "50 every amount of a skill", 50, 10, 0, S, DAMAGE_FIRE, 100, 100, 1, Target::FULL, kTenPercentMore },
        { "59 on an elite", 59, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::ELITE, kTenPercentMore },
        { "59 not on a common monster", 59, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::COMMON, kUnchanged },
        { "62 on category 3", 62, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::COMMON, kTenPercentMore },
        { "61 not on category 3", 61, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::COMMON, kUnchanged },
        { "62 not on a plain unit", 62, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL, kUnchanged },
        { "68 on a fire hit", 68, 10, 0, S, DAMAGE_FIRE, 100, 100, 1, Target::FULL, kTenPercentMore },
        { "68 not on a cold hit", 68, 10, 0, S, DAMAGE_COLD, 100, 100, 1, Target::FULL, kUnchanged },
        { "206 adds 12 % whatever p2", 206, 50, 40, A, DAMAGE_PHYSICAL, 50, 100, 1, Target::FULL,
            { 112, 44, 22, 11, -33 } },
        { "206 not below the threshold", 206, 50, 40, A, DAMAGE_PHYSICAL, 49, 100, 1, Target::FULL, kUnchanged },
        { "210 a skill at low mana", 210, 30, 33, S, DAMAGE_PHYSICAL, 100, 30, 1, Target::FULL,
            { 133, 53, 26, 13, -39 } },
        { "210 not at high mana", 210, 30, 33, S, DAMAGE_PHYSICAL, 100, 31, 1, Target::FULL, kUnchanged },
        { "211 a plain hit at high mana", 211, 50, 10, A, DAMAGE_PHYSICAL, 100, 50, 1, Target::FULL, kTenPercentMore },
        { "211 not for a skill", 211, 50, 10, S, DAMAGE_PHYSICAL, 100, 50, 1, Target::FULL, kUnchanged },
        { "222 a weak target", 222, 20, 10, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::HURT, kTenPercentMore },
        { "222 not a sound target", 222, 20, 10, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL, kUnchanged },
        { "224 a buffed target", 224, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::BUFFED, kTenPercentMore },
        { "224 not a bare target", 224, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL, kUnchanged },
        { "245 a skill", 245, 10, 0, S, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL, kTenPercentMore },
        { "254 a plain hit", 254, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL, kTenPercentMore },
        { "254 not a skill", 254, 10, 0, S, DAMAGE_PHYSICAL, 100, 100, 1, Target::FULL, kUnchanged },
        { "288 level capped at 100", 288, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 150, Target::ELITE, kTenPercentMore },
        { "288 at level 50", 288, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 50, Target::ELITE, { 105, 42, 21, 10, -31 } },
        { "288 not on a common monster", 288, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 100, Target::COMMON, kUnchanged },
        { "291 on category 3", 291, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 100, Target::COMMON, kTenPercentMore },
        { "290 not on category 3", 290, 10, 0, A, DAMAGE_PHYSICAL, 100, 100, 100, Target::COMMON, kUnchanged },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder is shared by all cases, so everything a case depends on is set again here. A
        // new field that affects the outcome needs its own line, or the result would depend on the
        // order of the table.
        _holder->setCurHP(c.holderHP);
        _holder->setCurMP(c.holderMP);
        _holder->level = c.level;
        EquipEffect* effect = make(c.id, c.p1, c.p2);
        DamageInfo snapshot = sampleHit(c.mode, c.type);
        // The effect gets the untouched snapshot to read and this copy to change. Both start
        // equal, so any difference from the sample amounts comes from the one hook call.
        DamageInfo hit = snapshot;
        effect->afterDamageCalculation(_holder, target(c.target), snapshot, &hit);
        EXPECT_EQ(c.expected, amountsOf(hit));
    }
}

// Both shares are taken from the snapshot, so two affixes of 10 percent turn 100 into 120. If the
// second one read the live hit instead, the result would be 121.
TEST_F(EquipEffectCombatTest, SharesOfTwoAffixesAddUpFromTheSnapshot)
{
    EquipEffect* first = make(50, 10);
    EquipEffect* second = make(50, 10);
    DamageInfo snapshot = sampleHit(DamageMode::SKILL, DAMAGE_PHYSICAL);
    DamageInfo hit = snapshot;
    first->afterDamageCalculation(_holder, nullptr, snapshot, &hit);
    second->afterDamageCalculation(_holder, nullptr, snapshot, &hit);
    EXPECT_EQ(std::vector<int>({ 120, 48, 24, 12, -36 }), amountsOf(hit));
}

// The defending side: affixes that lower a hit on their holder. The cut stops at zero, so 150
// percent of 100 physical leaves 0. An element guard touches its own element only, and 233 finds
// nothing positive to lower in the -30. The two 251 rows with draws 49 and 50 sit on either side
// of its chance of 50.
TEST_F(EquipEffectCombatTest, HitsTakenAfterTheCalculation)
{
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        int p2;
        DamageMode mode;
        bool critical;
        int holderHP;
        uint32_t draw;
        std::vector<int> expected;
    };
    const DamageMode A = DamageMode::ATTACK;
    const DamageMode S = DamageMode::SKILL;
    const Case cases[] = {
        { "51 lowers physical", 51, 30, 0, S, false, 100, 0, { 70, 40, 20, 10, -30 } },
        { "51 never below zero", 51, 150, 0, S, false, 100, 0, { 0, 40, 20, 10, -30 } },
        { "203 at low hit points", 203, 50, 25, A, false, 50, 0, { 75, 40, 20, 10, -30 } },
        { "203 not at high hit points", 203, 50, 25, A, false, 51, 0, kUnchanged },
        { "230 fire", 230, 50, 0, S, false, 100, 0, { 100, 20, 20, 10, -30 } },
        { "233 no poison to lower", 233, 50, 0, S, false, 100, 0, kUnchanged },
        { "246 a critical hit", 246, 0, 50, A, true, 100, 0, { 50, 20, 10, 5, -15 } },
        { "246 not a plain one", 246, 0, 50, A, false, 100, 0, kUnchanged },
        { "251 halves on a roll", 251, 50, 0, A, false, 100, 49, { 50, 20, 10, 5, -15 } },
        { "251 roll failed", 251, 50, 0, A, false, 100, 50, kUnchanged },
        { "251 not a skill", 251, 50, 0, S, false, 100, 0, kUnchanged },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _holder->setCurHP(c.holderHP);
        // Set for each case, so that a draw left over from the previous row cannot decide this
        // one.
        fixRandom(c.draw);
        EquipEffect* effect = make(c.id, c.p1, c.p2);
        DamageInfo snapshot = sampleHit(c.mode, DAMAGE_PHYSICAL, c.critical);
        DamageInfo hit = snapshot;
        effect->afterBeDamageCalculation(_holder, target(Target::FULL), snapshot, &hit);
        EXPECT_EQ(c.expected, amountsOf(hit));
    }
}

// The guard decides by the snapshot. Fire that is present only in the live hit, for instance added
// by another affix in between, passes through in full.
TEST_F(EquipEffectCombatTest, ElementGuardNeedsTheElementInTheSnapshot)
{
    EquipEffect* effect = make(230, 50);
    DamageInfo snapshot = sampleHit(DamageMode::SKILL, DAMAGE_PHYSICAL);
    snapshot.damage[DAMAGE_FIRE] = 0;
    // Copied after fire is cleared, so the 12 set below exists in the live hit alone.
    DamageInfo hit = snapshot;
    hit.damage[DAMAGE_FIRE] = 12;
    effect->afterBeDamageCalculation(_holder, nullptr, snapshot, &hit);
    EXPECT_EQ(12, hit.damage[DAMAGE_FIRE]);

    // 7 physical and 3 fire halved by 251: 3 and 1 are taken.
    fixRandom(0);
    // For 251 the parameter is the chance and not the size of the cut: 100 still only halves.
    // Rounding favours the hit, since 7 loses 3 and keeps 4, and 3 loses 1 and keeps 2.
    EquipEffect* halve = make(251, 100);
    DamageInfo small;
    small.damage[DAMAGE_PHYSICAL] = 7;
    small.damage[DAMAGE_FIRE] = 3;
    DamageInfo taken = small;
    halve->afterBeDamageCalculation(_holder, nullptr, small, &taken);
    EXPECT_EQ(std::vector<int>({ 4, 2, 0, 0, 0 }), amountsOf(taken));
}

// Affix 257 scales with the number of high quality pieces worn. Qualities 4 and 5 count, 3 does
// not, and the costume of quality 6 is left out, so two pieces at 10 percent give 20: 100 becomes
// 120 when dealing and 80 when taking. Counting the costume would give 130 and 70.
TEST_F(EquipEffectCombatTest, HighQualityPiecesOfTheHeroPage)
{
    auto* hero = new TestHero();
    hero->wear(4, false);
    hero->wear(5, false);
    hero->wear(3, false);
    hero->wear(6, true);
    EquipEffect* effect = make(257, 10, 10);
    DamageInfo snapshot = sampleHit(DamageMode::ATTACK, DAMAGE_PHYSICAL);
    DamageInfo dealt = snapshot;
    effect->afterDamageCalculation(hero, nullptr, snapshot, &dealt);
    EXPECT_EQ(std::vector<int>({ 120, 48, 24, 12, -36 }), amountsOf(dealt));
    DamageInfo taken = snapshot;
    effect->afterBeDamageCalculation(hero, nullptr, snapshot, &taken);
    EXPECT_EQ(std::vector<int>({ 80, 32, 16, 8, -24 }), amountsOf(taken));

    // The holder is a plain unit without equipment pages, so neither hook may change anything. One
    // copy goes through both, and a change by either would show.
    DamageInfo other = snapshot;
    effect->afterDamageCalculation(_holder, nullptr, snapshot, &other);
    effect->afterBeDamageCalculation(_holder, nullptr, snapshot, &other);
    EXPECT_EQ(kUnchanged, amountsOf(other));
    // This hero never went to EntityMgr, so the test holds its only reference and has to release
    // it, which also frees the pieces.
    hero->release();
}

// These affixes act before the amounts are calculated. They adjust the attribute arrays of both
// sides or request a sure hit or a critical hit through the flags. Elemental bonuses are a share
// of the average attack: 50 percent of 30 adds 15.
TEST_F(EquipEffectCombatTest, BeforeTheCalculation)
{
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        DamageMode mode;
        DamageType type;
        int holderHP;
        Target target;
        // Index and expected value of the one entry that changes. Rows that expect no change use
        // index 0 with value 0, which leaves the expected array all zero.
        int ownEntry;
        int ownValue;
        int targetEntry;
        int targetValue;
        bool hitRequest;
        bool criticalRequest;
    };
    const DamageMode A = DamageMode::ATTACK;
    const DamageMode S = DamageMode::SKILL;
    const DamageType P = DAMAGE_PHYSICAL;
    const Case cases[] = {
        { "43 defence", 43, 5, S, P, 100, Target::FULL, 0, 0, ATTRIB_DEFENSE, -5, false, false },
        { "45 cold resistance", 45, 7, A, P, 100, Target::FULL, 0, 0, ATTRIB_COLD_RESIST, -7, false, false },
        { "200 low hit points", 200, 50, A, P, 50, Target::FULL, 0, 0, 0, 0, false, true },
        { "200 not for a skill", 200, 50, S, P, 50, Target::FULL, 0, 0, 0, 0, false, false },
        { "205 high hit points", 205, 50, A, P, 50, Target::FULL, 0, 0, 0, 0, true, false },
        { "205 not at low hit points", 205, 50, A, P, 49, Target::FULL, 0, 0, 0, 0, false, false },
        { "220 a target at full hit points", 220, 0, A, P, 100, Target::FULL, 0, 0, 0, 0, false, true },
        { "220 not a hurt target", 220, 0, A, P, 100, Target::HURT, 0, 0, 0, 0, false, false },
        { "223 healthier than the target", 223, 15, S, P, 60, Target::HURT, ATTRIB_CRITICAL, 15, 0, 0, false, false },
        { "223 not when weaker", 223, 15, S, P, 10, Target::HURT, ATTRIB_CRITICAL, 0, 0, 0, false, false },
        { "235 fire on a plain hit", 235, 50, A, P, 100, Target::FULL, ATTRIB_FIRE_ATTACK, 15, 0, 0, false, false },
        { "235 not on a cold skill", 235, 50, S, DAMAGE_COLD, 100, Target::FULL, ATTRIB_FIRE_ATTACK, 0, 0, 0, false,
            false },
        { "236 cold on a cold skill", 236, 50, S, DAMAGE_COLD, 100, Target::FULL, ATTRIB_COLD_ATTACK, 15, 0, 0, false,
            false },
        { "239 every element", 239, 50, S, DAMAGE_FIRE, 100, Target::FULL, ATTRIB_POISON_ATTACK, 15, 0, 0, false,
            false },
        { "250 below 99 %", 250, 0, A, P, 98, Target::FULL, 0, 0, 0, 0, true, false },
        { "250 not at 99 %", 250, 0, A, P, 99, Target::FULL, 0, 0, 0, 0, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _holder->setCurHP(c.holderHP);
        _holder->averageAttack = 30;
        EquipEffect* effect = make(c.id, c.p1);
        int own[UNIT_ATTRIB_COUNT] = {};
        int other[UNIT_ATTRIB_COUNT] = {};
        // Starts from a default hit and not from sampleHit(), which already marks the hit as
        // landed and would hide a request for a sure hit.
        DamageInfo snapshot;
        snapshot.mode = c.mode;
        snapshot.type = c.type;
        DamageInfo hit = snapshot;
        effect->beforeDamageCalculation(_holder, target(c.target), own, other, snapshot, &hit);
        std::vector<int> ownExpected(UNIT_ATTRIB_COUNT, 0);
        std::vector<int> otherExpected(UNIT_ATTRIB_COUNT, 0);
        ownExpected[std::size_t(c.ownEntry)] = c.ownValue;
        otherExpected[std::size_t(c.targetEntry)] = c.targetValue;
        // 239 fills all elements, while a row can name just one entry. The loop relies on the
        // elemental attack attributes being consecutive, from fire to poison.
        if (c.id == 239) {
            for (int entry = ATTRIB_FIRE_ATTACK; entry <= ATTRIB_POISON_ATTACK; ++entry)
                ownExpected[std::size_t(entry)] = c.ownValue;
        }
        // The whole arrays are compared, so a change to an attribute that the row does not name
        // also fails.
        EXPECT_EQ(ownExpected, std::vector<int>(own, own + UNIT_ATTRIB_COUNT));
        EXPECT_EQ(otherExpected, std::vector<int>(other, other + UNIT_ATTRIB_COUNT));
        EXPECT_EQ(c.hitRequest, hit.hit);
        EXPECT_EQ(c.criticalRequest, hit.critical);
    }
}

// 246 has two parts: the first parameter lowers the attacker's critical chance here, and the
// second softens critical hits in the test of hits taken. The holder's own chance must stay as it
// is.
TEST_F(EquipEffectCombatTest, CriticalGuardLowersTheAttackersChance)
{
    EquipEffect* effect = make(246, 12, 0);
    int own[UNIT_ATTRIB_COUNT] = {};
    int attacker[UNIT_ATTRIB_COUNT] = {};
    DamageInfo hit;
    effect->beforeBeDamageCalculation(_holder, nullptr, own, attacker, hit, &hit);
    EXPECT_EQ(-12, attacker[ATTRIB_CRITICAL]);
    EXPECT_EQ(0, own[ATTRIB_CRITICAL]);
}

// Values that follow the holder's current state. With 30 mana and a critical chance of 9, 240 at
// 50 percent gives 15 attack and 241 gives 4 dodge, cut from 4.5. Affixes that follow the level
// count it up to 100, so 20 at level 50 gives 10 and at level 150 gives 20. 243 and 244 trade a
// bonus of the first parameter for a penalty of the second.
TEST_F(EquipEffectCombatTest, AttributeQueries)
{
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        int p2;
        int level;
        int holderHP;
        UnitAttrib attribute;
        // Both queries are checked in every row, so a value delivered as a gain where a benefit is
        // expected fails twice.
        int benefit;
        float gain;
    };
    const Case cases[] = {
        { "201 dodge at low hit points", 201, 50, 20, 1, 50, ATTRIB_DODGE, 20, 0.0f },
        { "201 nothing at high hit points", 201, 50, 20, 1, 51, ATTRIB_DODGE, 0, 0.0f },
        { "201 nothing for attack", 201, 50, 20, 1, 50, ATTRIB_ATTACK, 0, 0.0f },
        { "204 shorter cooldown", 204, 50, 20, 1, 50, ATTRIB_SKILL_COOLDOWN, 0, -20.0f },
        { "204 not at high hit points", 204, 50, 20, 1, 51, ATTRIB_SKILL_COOLDOWN, 0, 0.0f },
        { "240 attack from mana", 240, 50, 0, 1, 100, ATTRIB_ATTACK, 15, 0.0f },
        { "241 dodge from critical", 241, 50, 0, 1, 100, ATTRIB_DODGE, 4, 0.0f },
        { "243 resistances", 243, 10, 5, 1, 100, ATTRIB_LIGHT_RESIST, -5, 0.0f },
        { "243 attack", 243, 10, 5, 1, 100, ATTRIB_ATTACK, 0, 10.0f },
        { "243 defence", 243, 10, 5, 1, 100, ATTRIB_DEFENSE, 0, -5.0f },
        { "244 hit", 244, 30, 5, 1, 100, ATTRIB_HIT, -5, 0.0f },
        { "244 critical damage", 244, 30, 5, 1, 100, ATTRIB_CRITICAL_DAMAGE, 30, 0.0f },
        { "245 mana cost", 245, 10, 12, 1, 100, ATTRIB_MP_COST, 0, 12.0f },
        { "255 control resistance", 255, 0, 0, 1, 100, ATTRIB_CONTROL_RESIST, 10000000, 0.0f },
        { "270 attack by level", 270, 20, 0, 50, 100, ATTRIB_ATTACK, 0, 10.0f },
        { "279 capped level", 279, 20, 0, 150, 100, ATTRIB_MAX_ATTACK, 0, 20.0f },
        { "272 level 150", 272, 20, 0, 150, 100, ATTRIB_FIRE_RESIST, 20, 0.0f },
        { "272 level 50", 272, 20, 0, 50, 100, ATTRIB_FIRE_RESIST, 10, 0.0f },
        { "272 not cold", 272, 20, 0, 50, 100, ATTRIB_COLD_RESIST, 0, 0.0f },
        { "276 every resistance", 276, 8, 0, 100, 100, ATTRIB_POISON_RESIST, 8, 0.0f },
        { "287 luck truncated", 287, 10, 0, 35, 100, ATTRIB_LUCK, 3, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _holder->level = c.level;
        _holder->setCurHP(c.holderHP);
        _holder->setCurMP(30);
        _holder->critical = 9;
        EquipEffect* effect = make(c.id, c.p1, c.p2);
        EXPECT_EQ(c.benefit, effect->getAttribBenefit(_holder, c.attribute));
        EXPECT_FLOAT_EQ(c.gain, effect->getAttribGain(_holder, c.attribute));
    }
}

// 50 percent of 40 extra gold is 20 extra experience. The gold itself gets no bonus, and a holder
// that is not the player gets nothing.
TEST_F(EquipEffectCombatTest, ExperienceFromGoldOnlyForThePlayer)
{
    auto* player = new MyPlayer();
    player->setExtraGold(40);
    EquipEffect* effect = make(242, 50);
    EXPECT_EQ(20, effect->getAttribBenefit(player, ATTRIB_EXTRA_EXP));
    EXPECT_EQ(0, effect->getAttribBenefit(player, ATTRIB_EXTRA_GOLD));
    EXPECT_EQ(0, effect->getAttribBenefit(_holder, ATTRIB_EXTRA_EXP));
    player->release();
}

// 36 returns a share of the damage dealt by plain hits: 50 percent of 30 lifts 50 to 65, and the
// same hit as a skill adds nothing. 38 gives its full 20 mana although the hit did only 5 damage,
// and it does so for a skill.
TEST_F(EquipEffectCombatTest, HitsRecoverTheHolder)
{
    _holder->setCurHP(50);
    _holder->setCurMP(10);
    DamageInfo hit = sampleHit(DamageMode::ATTACK, DAMAGE_PHYSICAL);
    hit.damage[DAMAGE_PHYSICAL] = 30;
    make(36, 50)->onHitEnemy(_holder, nullptr, 30, hit);
    EXPECT_EQ(65, _holder->getCurHP());
    hit.mode = DamageMode::SKILL;
    make(36, 50)->onHitEnemy(_holder, nullptr, 30, hit);
    EXPECT_EQ(65, _holder->getCurHP());

    make(38, 20)->onDamagedByEnemy(_holder, nullptr, hit, 5);
    EXPECT_EQ(30, _holder->getCurMP());
}

// Each affix that strikes back must stay silent when the hit is flagged as damage over time. 226
// returns a share, and 50 percent of 1 is cut to 0. 284 scales its 20 by level 50 and takes 10.
TEST_F(EquipEffectCombatTest, HurtingTheAttackerBack)
{
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        int level;
        int damage;
        // Copied into the hit's overTime flag.
        bool third;
        int attackerHP;
    };
    const Case cases[] = {
        { "48 by p1", 48, 7, 1, 10, false, 93 },
        { "48 silent on a third-flag hit", 48, 7, 1, 10, true, 100 },
        { "226 by a share of the damage", 226, 50, 1, 30, false, 85 },
        { "226 nothing below 1", 226, 50, 1, 1, false, 100 },
        { "226 silent on a third-flag hit", 226, 50, 1, 30, true, 100 },
        { "284 by level", 284, 20, 50, 10, false, 90 },
        { "284 silent on a third-flag hit", 284, 20, 50, 10, true, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _holder->level = c.level;
        Unit* attacker = target(Target::FULL);
        DamageInfo hit = sampleHit(DamageMode::ATTACK, DAMAGE_PHYSICAL);
        hit.overTime = c.third;
        make(c.id, c.p1)->onDamagedByEnemy(_holder, attacker, hit, c.damage);
        EXPECT_EQ(c.attackerHP, attacker->getCurHP());
    }
}

// Hit points come back as a share of the maximum: 10 percent of 200 lifts 10 to 30, where a flat
// 10 would reach only 20. The maximum of 200 is there to tell the two apart. Each case gets its
// own holder, so recoveries do not add up.
TEST_F(EquipEffectCombatTest, KillsRecoverTheHolder)
{
    struct Case {
        unsigned id;
        int p1;
        int p2;
        int hp;
        int mp;
    };
    // From 10 of 200 hit points and 10 of 100 mana.
    const Case cases[] = {
        { 40, 10, 0, 30, 10 },
        { 42, 15, 0, 10, 25 },
        { 227, 15, 0, 10, 25 },
        { 228, 10, 0, 30, 10 },
        { 229, 10, 20, 30, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TestUnit* holder = place(10, 200, 10);
        make(c.id, c.p1, c.p2)->onKillEnemy(holder, target(Target::FULL), KillMode::BATTLE);
        EXPECT_EQ(c.hp, holder->getCurHP());
        EXPECT_EQ(c.mp, holder->getCurMP());
    }
}

// 221 keeps state between hooks. A plain attack on a target at full hit points arms the stun
// before the calculation, and the next landed hit spends it. The same effect object therefore has
// to receive all the calls, in this order.
TEST_F(EquipEffectCombatTest, StunPendingFromFullHitPointsToTheNextLandedHit)
{
    auto* effect = dynamic_cast<EquipEffect_221*>(make(221, 0));
    ASSERT_NE(nullptr, effect);
    Unit* hurt = target(Target::HURT);
    int own[UNIT_ATTRIB_COUNT] = {};
    int other[UNIT_ATTRIB_COUNT] = {};
    DamageInfo plain;
    effect->beforeDamageCalculation(_holder, hurt, own, other, plain, &plain);
    EXPECT_FALSE(effect->isStunPending());

    Unit* full = target(Target::FULL);
    DamageInfo skill;
    skill.mode = DamageMode::SKILL;
    // A skill against the same full target must not arm the stun, although a skill hit may deliver
    // it later.
    effect->beforeDamageCalculation(_holder, full, own, other, skill, &skill);
    EXPECT_FALSE(effect->isStunPending());
    effect->beforeDamageCalculation(_holder, full, own, other, plain, &plain);
    EXPECT_TRUE(effect->isStunPending());

    // The next landed hit of any mode stuns and clears.
    effect->onHitEnemy(_holder, full, 5, skill);
    EXPECT_FALSE(effect->isStunPending());
    EXPECT_TRUE(full->isAbnormal(AbnormalStatus::FAINT));
    // The stun was spent by the hit before, so this target stays awake.
    effect->onHitEnemy(_holder, hurt, 5, plain);
    EXPECT_FALSE(hurt->isAbnormal(AbnormalStatus::FAINT));
}

// 247 collects 5 points for each plain hit that was not critical, so two such hits make 10, and
// the skill hit adds none. The bonus goes into the holder's critical chance for plain attacks
// only, and a critical hit sets it back to zero.
TEST_F(EquipEffectCombatTest, CriticalBonusGrowsUntilACriticalHit)
{
    auto* effect = dynamic_cast<EquipEffect_247*>(make(247, 5));
    ASSERT_NE(nullptr, effect);
    DamageInfo plain;
    DamageInfo critical;
    critical.critical = true;
    DamageInfo skill;
    skill.mode = DamageMode::SKILL;
    effect->onHitEnemy(_holder, nullptr, 1, plain);
    effect->onHitEnemy(_holder, nullptr, 1, plain);
    effect->onHitEnemy(_holder, nullptr, 1, skill);
    EXPECT_EQ(10, effect->getCritBonus());

    int own[UNIT_ATTRIB_COUNT] = {};
    int other[UNIT_ATTRIB_COUNT] = {};
    effect->beforeDamageCalculation(_holder, nullptr, own, other, skill, &skill);
    EXPECT_EQ(0, own[ATTRIB_CRITICAL]);
    // The array is not cleared after the skill call, so exactly 10 here also confirms that the
    // skill added nothing.
    effect->beforeDamageCalculation(_holder, nullptr, own, other, plain, &plain);
    EXPECT_EQ(10, own[ATTRIB_CRITICAL]);

    effect->onHitEnemy(_holder, nullptr, 1, critical);
    EXPECT_EQ(0, effect->getCritBonus());
}

// 217 turns half of a bottle's excess healing into a shield, and 219 raises the attack during a
// fight. Both leave an effect on the unit, so the test looks at the effect list and at what the
// effects do.
TEST_F(EquipEffectCombatTest, BottleRecoveriesAttachShortEffects)
{
    // An overheal of 20 becomes a shield of 10 that soaks the next hit.
    make(217, 50)->onRecovered(_holder, DamageMode::BOTTLE, ATTRIB_MAX_HP, 10, 30);
    ASSERT_FALSE(_holder->getSkillEffects().empty());
    DamageInfo hit;
    hit.damage[DAMAGE_PHYSICAL] = 25;
    bool protect = false;
    // The shield lowers the hit in place, from 25 to 15.
    _holder->beDamaging(hit, &protect);
    EXPECT_EQ(15, hit.damage[DAMAGE_PHYSICAL]);

    TestUnit* other = place(100, 100);
    // Each of these calls breaks one condition of 217: nothing in excess, not a bottle, or mana
    // instead of hit points. The 219 call after them fails too, as the unit is not fighting yet.
    // One empty list at the end covers all four.
    make(217, 50)->onRecovered(other, DamageMode::BOTTLE, ATTRIB_MAX_HP, 30, 30);
    make(217, 50)->onRecovered(other, DamageMode::SKILL, ATTRIB_MAX_HP, 10, 30);
    make(217, 50)->onRecovered(other, DamageMode::BOTTLE, ATTRIB_MAX_MP, 10, 30);
    make(219, 40)->onRecovered(other, DamageMode::BOTTLE, ATTRIB_MAX_HP, 10, 30);
    EXPECT_TRUE(other->getSkillEffects().empty());

    other->fighting = true;
    make(219, 40)->onRecovered(other, DamageMode::BOTTLE, ATTRIB_MAX_MP, 10, 30);
    // 40 percent on a base of 100, read through the buffs attached to the unit.
    EXPECT_EQ(140, other->calAttribWithBuffs(ATTRIB_ATTACK, 100));
}

// Recovery bonuses are a share of the base of 50, so 20 percent makes 60 and 10 percent makes 55.
// For 218 the draw 50000 still wins at a chance of 50 and 50001 loses, so its draws run on a scale
// of 100000. At 1 of 1000 hit points even 99000 wins, which only a raised chance allows.
TEST_F(EquipEffectCombatTest, RecoveryAndTrapCalculations)
{
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        int p2;
        DamageMode mode;
        UnitAttrib attribute;
        int holderHP;
        int maxHP;
        uint32_t draw;
        int amount;
    };
    const DamageMode B = DamageMode::BOTTLE;
    const DamageMode S = DamageMode::SKILL;
    const Case cases[] = {
        { "53 a share of the base", 53, 20, 0, B, ATTRIB_MAX_HP, 100, 100, 0, 60 },
        { "202 at low hit points", 202, 50, 20, B, ATTRIB_MAX_HP, 50, 100, 0, 60 },
        { "202 not at high hit points", 202, 50, 20, B, ATTRIB_MAX_HP, 51, 100, 0, 50 },
        { "245 a skill's recovery", 245, 10, 0, S, ATTRIB_MAX_MP, 100, 100, 0, 55 },
        { "245 not a bottle", 245, 10, 0, B, ATTRIB_MAX_HP, 100, 100, 0, 50 },
        { "218 at full hit points: chance p1", 218, 50, 20, B, ATTRIB_MAX_HP, 100, 100, 50000, 60 },
        { "218 at full hit points: missed", 218, 50, 20, B, ATTRIB_MAX_HP, 100, 100, 50001, 50 },
        { "218 nearly dead: twice the chance", 218, 50, 20, B, ATTRIB_MAX_HP, 1, 1000, 99000, 60 },
        { "218 not for mana", 218, 50, 20, B, ATTRIB_MAX_MP, 1, 1000, 0, 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The maximum is set before the current value, because the rows switch between 100 and
        // 1000 and the percentage is taken from both.
        _holder->setMaxHP(c.maxHP);
        _holder->setCurHP(c.holderHP);
        fixRandom(c.draw);
        int amount = 50;
        make(c.id, c.p1, c.p2)->afterRecoverCalculation(_holder, c.mode, c.attribute, 50, &amount);
        EXPECT_EQ(c.amount, amount);
    }

    int damage = 40;
    make(112, 50)->afterTrapDamageCalculation(_holder, 40, &damage);
    EXPECT_EQ(20, damage);
    // The damage was already down to 10 before this affix, but its share still comes from the
    // base: 50 percent of 40 is 20, and 10 less 20 stops at 0.
    damage = 10;
    make(112, 50)->afterTrapDamageCalculation(_holder, 40, &damage);
    EXPECT_EQ(0, damage);
}

} // namespace
