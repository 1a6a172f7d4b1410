/*
 * Puts equipment effects, chosen by number, into prepared situations and compares their answers
 * with tables of expected numbers. A test sets the state of the holder, enemy or player, gets the
 * effect from the fixture's make() or from a gem built by newGem(), and then queries an attribute
 * or calls a damage hook directly. Two tests instead hang effects on a player or monster and read
 * its final attributes, which covers effects that ask for the sums they are part of. Units are
 * shared by the rows of a table, so a row sets what it depends on or undoes what it changed.
 */
#include "src/model/skill/EquipEffectSpecial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "src/model/skill/EquipEffectWorld.h"
#include "src/model/skill/SampleHit.h"
#include "src/model/world/Monster.h"

namespace
{

using namespace equip_effect_test;

// Adds gems to the fixture's world, because an effect that reads its gem's other affixes cannot be
// tested with make(), which creates an effect that belongs to no item.
class EquipEffectSpecialTest : public EquipEffectWorld
{
protected:
    // A gem of a new template whose first affix id is firstAffix, with the affixes of the record.
    static Consumable* newGem(unsigned templateID, unsigned firstAffix, const std::string& affixes)
    {
        engine::Dictionary* row = engine::Dictionary::create();
        row->setString("ID", std::to_string(templateID));
        row->setString("Type", "43");
        row->setString("Affix1", std::to_string(firstAffix));
        // The template is registered before the record is unpacked, because the record names it
        // only by id. It goes in under the general item type as well as its own, and release()
        // then gives up this function's reference so that the registry keeps it alive.
        auto* temp = new ConsumableTemplate();
        EXPECT_TRUE(temp->initWithDataLine(row));
        EntityMgr::singleton()->addTemplate("ConsumableTemplate", temp);
        EntityMgr::singleton()->addTemplate("ItemTemplate", temp);
        temp->release();
        const std::string text
            = "{\"id\":" + std::to_string(templateID) + ",\"tp\":43,\"num\":1,\"affix\":[" + affixes + "]}";
        JsonObject parser;
        // The parsed record comes with a reference that this function has to drop, so it is
        // released once unpack() has read it. The gem is autoreleased, so a caller must not
        // release it.
        engine::Ref* record = parser.parseJsonAsObject(text.c_str(), -1);
        auto* gem = new Consumable();
        gem->autorelease();
        EXPECT_TRUE(gem->unpack(dynamic_cast<engine::Dictionary*>(record)));
        engine::safeRelease(record);
        return gem;
    }
};

// Attribute members: the value for the attributes named and 0 for every other one, from the
// holder's state at the moment of the query. The holder has 1000 maximum hit points.
TEST_F(EquipEffectSpecialTest, AttributeMembersFollowTheHoldersState)
{
    // The attributes from first to last, both included, are expected to answer with value. gain
    // chooses the query that carries it: true for the fractional getAttribGain(), false for the
    // whole-number getAttribBenefit(), while the other query must stay at 0.
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        int p2;
        int maxHP;
        int hp;
        int level;
        UnitAttrib first;
        UnitAttrib last;
        bool gain;
        float value;
    };
    // The wound rows scale p1 by the missing share of hit points: 250 of 1000 leaves 75 % missing,
    // so 30 gives 22.5, or 22 as a whole number. The level rows take level hundredths of p1 up to
    // level 100: 300 gives 150 at level 50 and still 300 at level 150. For 647, p2 is the
    // percentage at which the full amount is reached: at 65 % with p2 30 the share is (100 - 65) /
    // (100 - 30) = 0.5, so 40 gives 20.
    const Case cases[] = {
        { "480 unhurt", 480, 30, 0, 1000, 1000, 1, ATTRIB_ATTACK, ATTRIB_ATTACK, true, 0.0f },
        { "480 at a quarter", 480, 30, 0, 1000, 250, 1, ATTRIB_ATTACK, ATTRIB_ATTACK, true, 22.5f },
        { "9033 at a quarter", 9033, 30, 0, 1000, 250, 1, ATTRIB_ATTACK, ATTRIB_ATTACK, true, 22.5f },
        { "481", 481, 30, 0, 1000, 250, 1, ATTRIB_DEFENSE, ATTRIB_DEFENSE, true, 22.5f },
        { "482", 482, 30, 0, 1000, 250, 1, ATTRIB_FIRE_RESIST, ATTRIB_POISON_RESIST, false, 22.0f },
        { "483", 483, 30, 0, 1000, 250, 1, ATTRIB_ATTACK_SPEED, ATTRIB_ATTACK_SPEED, true, 22.5f },
        { "484", 484, 30, 0, 1000, 250, 1, ATTRIB_CRITICAL_DAMAGE, ATTRIB_CRITICAL_DAMAGE, false, 22.0f },
        { "490", 490, 30, 0, 1000, 250, 1, ATTRIB_MP_COST, ATTRIB_MP_COST, true, -22.5f },
        // A unit without maximum hit points counts as unhurt instead of dividing by zero.
        { "480 without maximum", 480, 30, 0, 0, 0, 1, ATTRIB_ATTACK, ATTRIB_ATTACK, true, 0.0f },
        { "482 without maximum", 482, 30, 0, 0, 5, 1, ATTRIB_FIRE_RESIST, ATTRIB_POISON_RESIST, false, 0.0f },
        { "605 level 50", 605, 300, 0, 1000, 1000, 50, ATTRIB_MAX_HP, ATTRIB_MAX_HP, false, 150.0f },
        { "605 level 150", 605, 300, 0, 1000, 1000, 150, ATTRIB_MAX_HP, ATTRIB_MAX_HP, false, 300.0f },
        { "610", 610, 20, 0, 1000, 1000, 50, ATTRIB_DEFENSE, ATTRIB_DEFENSE, true, 10.0f },
        { "621", 621, 20, 0, 1000, 1000, 150, ATTRIB_ATTACK_SPEED, ATTRIB_ATTACK_SPEED, true, 20.0f },
        { "624", 624, 30, 0, 1000, 1000, 50, ATTRIB_DODGE, ATTRIB_DODGE, false, 15.0f },
        { "651", 651, 40, 0, 1000, 1000, 25, ATTRIB_MAX_ATTACK, ATTRIB_MAX_ATTACK, false, 10.0f },
        { "639", 639, 7, 0, 1000, 1000, 1, ATTRIB_LUCK, ATTRIB_LUCK, false, 7.0f },
        { "660 level 40", 660, 0, 0, 1000, 1000, 40, ATTRIB_LUCK, ATTRIB_LUCK, false, 200.0f },
        { "660 level 150", 660, 0, 0, 1000, 1000, 150, ATTRIB_LUCK, ATTRIB_LUCK, false, 500.0f },
        { "647 below the threshold", 647, 40, 30, 1000, 200, 1, ATTRIB_ATTACK_SPEED, ATTRIB_ATTACK_SPEED, true, 40.0f },
        { "647 half way", 647, 40, 30, 1000, 650, 1, ATTRIB_ATTACK_SPEED, ATTRIB_ATTACK_SPEED, true, 20.0f },
        { "647 unhurt", 647, 40, 30, 1000, 1000, 1, ATTRIB_ATTACK_SPEED, ATTRIB_ATTACK_SPEED, true, 0.0f },
        // A threshold of 100 % would divide by zero: full hit points give nothing, any wound all.
        { "647 threshold 100 unhurt", 647, 40, 100, 1000, 1000, 1, ATTRIB_ATTACK_SPEED, ATTRIB_ATTACK_SPEED, true,
            0.0f },
        { "647 threshold 100 hurt", 647, 40, 100, 1000, 999, 1, ATTRIB_ATTACK_SPEED, ATTRIB_ATTACK_SPEED, true, 40.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _holder->setMaxHP(c.maxHP);
        _holder->setCurHP(c.hp);
        _holder->level = c.level;
        EquipEffect* effect = make(c.id, c.p1, c.p2);
        // Asking for the whole range of attributes, not just the named ones, catches an effect
        // that leaks its amount into a neighbouring attribute or answers through both queries,
        // which would count it twice.
        for (int a = 0; a < UNIT_ATTRIB_COUNT; ++a) {
            const bool named = a >= c.first && a <= c.last;
            const float gain = effect->getAttribGain(_holder, UnitAttrib(a));
            const int benefit = effect->getAttribBenefit(_holder, UnitAttrib(a));
            EXPECT_NEAR(named && c.gain ? c.value : 0.0f, gain, 1e-4f) << "attribute " << a;
            EXPECT_EQ(named && !c.gain ? int(c.value) : 0, benefit) << "attribute " << a;
        }
        // Equipment texts ask without a holder.
        EXPECT_EQ(c.id == 639 ? 7 : 0, effect->getAttribBenefit(nullptr, c.first));
        // The gain rows depend on hit points or level, so without a holder there is nothing to
        // scale and they answer 0. Number 639 still gives its 7 above because that amount is p1
        // itself.
        EXPECT_EQ(0.0f, effect->getAttribGain(nullptr, c.first));
    }
}

// The costume members answer the player only, doubled while its current costume page holds their
// costume in their slot; the level members read the stored hero level, not the parameters.
TEST_F(EquipEffectSpecialTest, CostumeMembersDoubleWithTheirCostume)
{
    // plain is the amount without the matching costume. The doubling is applied to this already
    // truncated number: 652 gives 24 at level 99 and must give 48, where doubling 24.95 before
    // cutting would give 49.
    struct Case {
        unsigned id;
        int p1;
        int slot;
        unsigned costume;
        UnitAttrib attribute;
        int plain;
    };
    // Stored level 99: int(99 x 0.05) + 20 = 24, int(99 x 0.3) + 70 = 99, int(99 x 0.1) + 40 = 49,
    // int(99 x 0.6) + 140 = 199, int(99 x 50 / 100) = 49.
    const Case cases[] = {
        { 634, 12, 1, 209034, ATTRIB_EXTRA_EXP, 12 },
        { 636, 12, 1, 209035, ATTRIB_EXTRA_EXP, 12 },
        { 635, 50, 0, 119034, ATTRIB_LUCK, 49 },
        { 637, 50, 0, 119035, ATTRIB_LUCK, 49 },
        { 652, 0, 5, 119047, ATTRIB_EXTRA_EXP, 24 },
        { 653, 0, 0, 119046, ATTRIB_LUCK, 99 },
        { 654, 0, 2, 119045, ATTRIB_LUCK, 99 },
        { 655, 0, 1, 119044, ATTRIB_EXTRA_GOLD, 24 },
        { 656, 0, 5, 119051, ATTRIB_EXTRA_EXP, 49 },
        { 657, 0, 0, 119050, ATTRIB_LUCK, 199 },
        { 658, 0, 2, 119049, ATTRIB_LUCK, 199 },
        { 659, 0, 1, 119048, ATTRIB_EXTRA_GOLD, 49 },
    };
    _player->setLevel(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        _player->clearAllFashions();
        // The second parameter is 7 in each row and appears in none of the expected amounts, so an
        // effect that used it by mistake would fail here.
        EquipEffect* effect = make(c.id, c.p1, 7);
        EXPECT_EQ(0, effect->getAttribBenefit(_holder, c.attribute)) << "not the player";
        EXPECT_EQ(c.plain, effect->getAttribBenefit(_player, c.attribute));
        // The wrong costume sits in the right slot. For 634 it is 209035, the costume of 636, so
        // an effect that accepted its sibling's costume would be caught.
        wearCostume(c.costume + 1, c.slot);
        EXPECT_EQ(c.plain, effect->getAttribBenefit(_player, c.attribute)) << "another costume";
        // The right costume now exists, but on the page after the current one, while the current
        // page still shows the wrong one. Only the page in use may count, so the amount stays
        // plain.
        wearCostume(c.costume, c.slot, _player->getCurFashionPage() + 1);
        EXPECT_EQ(c.plain, effect->getAttribBenefit(_player, c.attribute)) << "on another page";
        wearCostume(c.costume, c.slot);
        EXPECT_EQ(2 * c.plain, effect->getAttribBenefit(_player, c.attribute));
        // Asked while the costume is worn, so that the doubling cannot bring in an attribute the
        // effect does not raise.
        EXPECT_EQ(0, effect->getAttribBenefit(_player, ATTRIB_ATTACK));
    }
    _player->clearAllFashions();
}

// 650 sits on a gem: inlaid in one of its costumes, the gem's first raise counts a second time.
TEST_F(EquipEffectSpecialTest, GemInItsCostumeGivesItsFirstRaiseTwice)
{
    // The last three fields are what 650 itself answers, which is just the second counting. The
    // gem's own first affix supplies the first 15 separately, so the expected number is 15 and not
    // 30.
    struct Case {
        const char* name;
        unsigned costume;
        unsigned firstAffix;
        int critical;
        int criticalDamage;
        int luck;
    };
    const Case cases[] = {
        { "critical damage in 209022", 209022, 24, 0, 15, 0 },
        { "critical chance in 119022", 119022, 23, 15, 0, 0 },
        { "luck in 249022", 249022, 58, 0, 0, 15 },
        { "an attack gem", 209022, 1, 0, 0, 0 },
        { "another costume", 209023, 24, 0, 0, 0 },
    };
    // Incremented before each use, so the gems get the ids 490101 to 490105. A fresh id per row
    // keeps a gem from meeting the template of an earlier row, which has another first affix.
    unsigned gemID = 490100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _player->clearAllFashions();
        // Affix 0 is the raise of 15 and affix 1 is 650 with no parameters of its own, so whatever
        // 650 answers must have been taken from its neighbour.
        Consumable* gem = newGem(++gemID, c.firstAffix, "\"" + std::to_string(c.firstAffix) + ",15,0\",\"650,0,0\"");
        // Stops the test if the record did not unpack to both affixes, because the effect fetched
        // by index 1 is dereferenced below.
        ASSERT_EQ(2, gem->getAffixCount());
        EquipEffect* effect = gem->getAffixWithIndex(1);
        // The gem has to be inlaid in a piece that the player wears before the queries: 650 gets
        // no costume passed in and can judge it only by where its gem sits.
        wearCostume(c.costume, 1)->inlayGemWithIndex(gem, 1);
        EXPECT_EQ(c.critical, effect->getAttribBenefit(_player, ATTRIB_CRITICAL));
        EXPECT_EQ(c.criticalDamage, effect->getAttribBenefit(_player, ATTRIB_CRITICAL_DAMAGE));
        EXPECT_EQ(c.luck, effect->getAttribBenefit(_player, ATTRIB_LUCK));
        EXPECT_EQ(0, effect->getAttribBenefit(_player, ATTRIB_ATTACK));
        EXPECT_EQ(0, effect->getAttribBenefit(_holder, ATTRIB_CRITICAL_DAMAGE)) << "not the player";
    }
    _player->clearAllFashions();
}

// The wound members read the holder's maximum hit points, which are themselves a sum over the
// holder's effects: inside the player's own sums they answer without asking themselves again.
TEST_F(EquipEffectSpecialTest, WoundMembersInsideThePlayersSums)
{
    // Base values are fixed and the extras cleared so that the percentages below act on known
    // numbers. The assertion makes sure nothing else in the player's sums moves the maximum away
    // from 1000.
    _player->setMaxHP(1000);
    _player->setExtraHP(0);
    _player->setAttack(200);
    _player->setExtraAttack(0);
    ASSERT_EQ(1000, _player->getFinMaxHP());
    // The loaded player brings values of its own for these two, so they are noted before the
    // effects are added and only the difference is checked.
    const int fireResist = _player->getFinFireResist();
    const int criticalDamage = _player->getFinCriticalDamage();
    for (unsigned id : { 480u, 9033u, 482u, 484u, 483u, 490u })
        _player->addItemBuff(make(id, 30, 0), true);
    _player->addItemBuff(make(647, 40, 30), true);
    // The wound comes after the effects are attached, which shows that they read the hit points
    // when asked and keep no amount from the moment they were added.
    _player->setCurHP(250);
    EXPECT_EQ(1000, _player->getFinMaxHP());
    EXPECT_EQ(290, _player->getFinMinAttack()); // 200 x (100 + 22.5 + 22.5) %
    EXPECT_EQ(290, _player->getFinMaxAttack());
    // A benefit is a whole number, so 30 x 0.75 = 22.5 adds 22 here, whereas the two attack gains
    // above keep their halves and add up to 45 %.
    EXPECT_EQ(fireResist + 22, _player->getFinFireResist());
    EXPECT_EQ(criticalDamage + 22, _player->getFinCriticalDamage());
    // With nothing missing the share is 0, so the attack falls back to its base of 200 although
    // the effects are still attached.
    _player->setCurHP(1000);
    EXPECT_EQ(200, _player->getFinMinAttack());
    // The fixture's TearDown() clears the skill buffs of its units but not item buffs, so the test
    // takes these off itself.
    _player->removeAllItemBuffs(true, true);
}

// Answers that read the holder's maximum hit points before they look at the attribute asked, so
// that asking them for maximum hit points asks them again: a tenth of a point of gain per point.
class MaximumFirstAffix : public EquipEffect
{
public:
    float getAttribGain(Unit* unit, UnitAttrib attribute) override
    {
        // Reading the maximum ahead of the attribute check is what creates the loop. Moved behind
        // the check, a query for maximum hit points would return 0 without asking the unit, and
        // the test below would no longer prove anything.
        const int maxHP = unit ? unit->getFinMaxHP() : 0;
        return attribute == ATTRIB_ATTACK ? float(maxHP) / 100.0f : 0.0f;
    }
};

// The counterpart for skill buffs, which add whole numbers instead of percentages: 1000 maximum
// hit points give 1000 / 10 = 100 defense. It covers the second way an effect can enter a unit's
// sums.
class MaximumFirstBuff : public SkillEffect
{
public:
    int getAttribBenefit(Unit* unit, Unit*, UnitAttrib attribute) override
    {
        const int maxHP = unit ? unit->getFinMaxHP() : 0;
        return attribute == ATTRIB_DEFENSE ? maxHP / 10 : 0;
    }
};

// An answer that asks itself again through its holder's attributes ends: the query answers as if
// the effect were absent at the depth where it would loop, and the first loop of each effect is
// logged.
TEST_F(EquipEffectSpecialTest, AnswersThatAskThemselvesAgainEnd)
{
    // Must exist before the first query. A loop is reported only the first time for each effect,
    // so a capture started later would miss the line.
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    _player->setMaxHP(1000);
    _player->setExtraHP(0);
    _player->setAttack(200);
    _player->setExtraAttack(0);
    auto* affix = new MaximumFirstAffix();
    _player->addItemBuff(affix, true);
    // The player holds its own reference after addItemBuff(), so the one from new is given up here
    // and removing the buffs at the end frees the affix.
    affix->release();
    // The sum asks the affix, the affix asks for the sum again, and that inner sum leaves the
    // affix out and returns 1000. The affix then adds nothing to the maximum, so the outer sum is
    // 1000 too.
    EXPECT_EQ(1000, _player->getFinMaxHP());
    EXPECT_EQ(220, _player->getFinMinAttack()); // 200 x (100 + 1000 / 100) %
    // Asked a second time, after the attack query, to show that nothing of the earlier loop is
    // left behind. The single log line expected next covers all three queries.
    EXPECT_EQ(1000, _player->getFinMaxHP());
    // The effect is reported as 0 because this affix was never given a buff id; the monster's buff
    // below gets 77 so that the two reports can be told apart.
    EXPECT_EQ(1u, log.count("effect 0 asked for attribute 5 inside its own answer; answered without it"));
    _player->removeAllItemBuffs(true, true);

    // Not registered with the entity manager, so the test owns the only reference to the monster
    // and releases it itself once its buffs are gone.
    auto* monster = new Monster();
    monster->setMaxHP(1000);
    auto* buff = new MaximumFirstBuff();
    buff->setBuffID(77);
    monster->addSkillBuff(buff, false);
    buff->release();
    EXPECT_EQ(100, monster->getFinDefense());
    EXPECT_EQ(1000, monster->getFinMaxHP());
    monster->removeAllSkillBuffs(true, true);
    monster->release();
    EXPECT_EQ(1u, log.count("effect 77 asked for attribute 5 inside its own answer"));
}

// Before the holder's attack is calculated: the adjustments of either side and the hit flag.
TEST_F(EquipEffectSpecialTest, BeforeTheHoldersAttackIsCalculated)
{
    // entry names the one adjustment expected, own tells whether it is on the holder's side or the
    // enemy's, and change is its amount. Where entry is ATTRIB_NONE the change is 0, so own has no
    // influence there.
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        DamageMode mode;
        DamageType type;
        unsigned skillID;
        bool enemyFrozen;
        int enemySpeed;
        int holderHP;
        UnitAttrib entry; // ATTRIB_NONE when no entry changes
        bool own;
        int change;
        bool sureHit;
    };
    const DamageMode N = DamageMode::ATTACK;
    const DamageMode S = DamageMode::SKILL;
    // Rows come in pairs or groups that differ in one condition, so a failure points to that
    // condition. For 552 the two bonuses add up: an enemy slower than 100 gives p1, here 10, a
    // frozen one gives 25, and one that is both gives 35. For 9036 the holder stands at 500 of
    // 1000, which is above a p1 of 40 % and below one of 60 %.
    const Case cases[] = {
        { "511 cold skill", 511, 7, S, DAMAGE_COLD, 0, false, 100, 500, ATTRIB_COLD_RESIST, false, -7, false },
        { "511 fire skill", 511, 7, S, DAMAGE_FIRE, 0, false, 100, 500, ATTRIB_NONE, false, 0, false },
        { "511 normal cold", 511, 7, N, DAMAGE_COLD, 0, false, 100, 500, ATTRIB_NONE, false, 0, false },
        { "520 lightning skill", 520, 9, S, DAMAGE_LIGHT, 0, false, 100, 500, ATTRIB_CRITICAL, false, 9, false },
        { "520 cold skill", 520, 9, S, DAMAGE_COLD, 0, false, 100, 500, ATTRIB_NONE, false, 0, false },
        { "550 its skill", 550, 12, S, DAMAGE_PHYSICAL, 114000, false, 100, 500, ATTRIB_CRITICAL_DAMAGE, true, 12,
            false },
        { "550 another skill", 550, 12, S, DAMAGE_PHYSICAL, 114001, false, 100, 500, ATTRIB_NONE, true, 0, false },
        { "551 its skill", 551, 12, S, DAMAGE_FIRE, 114001, false, 100, 500, ATTRIB_FIRE_RESIST, false, -12, false },
        { "552 slow enemy", 552, 10, S, DAMAGE_COLD, 114002, false, 99, 500, ATTRIB_CRITICAL, true, 10, false },
        { "552 quick enemy", 552, 10, S, DAMAGE_COLD, 114002, false, 100, 500, ATTRIB_CRITICAL, true, 0, false },
        { "552 frozen quick enemy", 552, 10, S, DAMAGE_COLD, 114002, true, 100, 500, ATTRIB_CRITICAL, true, 25, false },
        { "552 frozen slow enemy", 552, 10, S, DAMAGE_COLD, 114002, true, 80, 500, ATTRIB_CRITICAL, true, 35, false },
        { "9021 hurt", 9021, 0, N, DAMAGE_PHYSICAL, 0, false, 100, 500, ATTRIB_NONE, true, 0, true },
        { "9021 nearly unhurt", 9021, 0, N, DAMAGE_PHYSICAL, 0, false, 100, 995, ATTRIB_NONE, true, 0, false },
        { "9021 skill", 9021, 0, S, DAMAGE_PHYSICAL, 0, false, 100, 500, ATTRIB_NONE, true, 0, false },
        { "9036 above", 9036, 40, N, DAMAGE_PHYSICAL, 0, false, 100, 500, ATTRIB_NONE, true, 0, true },
        { "9036 below", 9036, 60, N, DAMAGE_PHYSICAL, 0, false, 100, 500, ATTRIB_NONE, true, 0, false },
        { "664 frozen enemy", 664, 0, S, DAMAGE_FIRE, 0, true, 100, 500, ATTRIB_NONE, true, 0, true },
        { "664 free enemy", 664, 0, N, DAMAGE_PHYSICAL, 0, false, 100, 500, ATTRIB_NONE, true, 0, false },
    };
    // The frozen rows of 552 expect this same 25 as their change, so the two numbers have to be
    // altered together.
    _holder->setCritical(25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _holder->setCurHP(c.holderHP);
        _other->attackSpeed = c.enemySpeed;
        // The enemy is shared by the rows, so the status is taken away again at the end of the
        // row; left in place it would turn the later free enemy into a frozen one.
        if (c.enemyFrozen)
            _other->addAbnormalStatus(AbnormalStatus::FROZEN);
        // Zeroed anew for each row, so any non-zero entry after the call was written by the effect
        // under test.
        int own[UNIT_ATTRIB_COUNT] = {};
        int other[UNIT_ATTRIB_COUNT] = {};
        DamageInfo hit = sampleHit(c.mode, c.type, false, c.skillID);
        make(c.id, c.p1, 0)->beforeDamageCalculation(_holder, _other, own, other, hit, &hit);
        // Both arrays are compared in full, since a right amount on the wrong side, such as
        // lowering the holder's own resistance, would otherwise pass unseen.
        for (int a = 0; a < UNIT_ATTRIB_COUNT; ++a) {
            EXPECT_EQ(a == c.entry && c.own ? c.change : 0, own[a]) << "own " << a;
            EXPECT_EQ(a == c.entry && !c.own ? c.change : 0, other[a]) << "other " << a;
        }
        EXPECT_EQ(c.sureHit, hit.hit);
        if (c.enemyFrozen)
            _other->removeAbnormalStatus(AbnormalStatus::FROZEN);
    }
}

// After the holder's attack is calculated: the five amounts of the hit.
TEST_F(EquipEffectSpecialTest, AfterTheHoldersAttackIsCalculated)
{
    // Stands in for the elite enemy of 9031, which the plain units of the fixture cannot be. The
    // entity manager keeps it alive after release(), so the pointer in the table stays valid
    // through the loop.
    auto* monster = new Monster();
    monster->setIndexKey(newIncID());
    monster->setRank(2);
    EntityMgr::singleton()->addEntity(monster);
    monster->release();
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        int p2;
        DamageMode mode;
        DamageType type;
        bool critical;
        int maxHP;
        Unit* enemy;
        std::vector<int> amounts;
    };
    const DamageMode N = DamageMode::ATTACK;
    const DamageMode S = DamageMode::SKILL;
    // The sample hit starts as 100, 40, 20, 10 and -30, the last being poison, which grows by
    // becoming more negative. With p1 50, 500 raises just the fire amount from 40 to 60, 607
    // raises all five by half, and 612 leaves the leading 100 alone. 663 adds 30 % without using a
    // parameter.
    const Case cases[] = {
        { "500 critical skill", 500, 50, 0, S, DAMAGE_FIRE, true, 1000, _other, { 100, 60, 20, 10, -30 } },
        { "500 plain skill", 500, 50, 0, S, DAMAGE_FIRE, false, 1000, _other, kUnchanged },
        { "500 critical attack", 500, 50, 0, N, DAMAGE_FIRE, true, 1000, _other, kUnchanged },
        // At half hit points with p1 50: the poison grows by p2 % of its first amount.
        { "530 poison skill", 530, 50, 50, S, DAMAGE_POISON, false, 1000, _other, { 100, 40, 20, 10, -45 } },
        { "530 below the share", 530, 51, 50, S, DAMAGE_POISON, false, 1000, _other, kUnchanged },
        { "530 without maximum", 530, 0, 50, S, DAMAGE_POISON, false, 0, _other, kUnchanged },
        { "607 critical lightning", 607, 50, 0, N, DAMAGE_LIGHT, true, 1000, _other, { 150, 60, 30, 15, -45 } },
        { "607 plain lightning", 607, 50, 0, N, DAMAGE_LIGHT, false, 1000, _other, kUnchanged },
        { "612 elements only", 612, 50, 0, N, DAMAGE_PHYSICAL, false, 1000, _other, { 100, 60, 30, 15, -45 } },
        { "663 cold", 663, 0, 0, S, DAMAGE_COLD, false, 1000, _other, { 130, 52, 26, 13, -39 } },
        { "663 fire", 663, 0, 0, S, DAMAGE_FIRE, false, 1000, _other, kUnchanged },
        // Level 50 with p1 100: half as much again against an elite.
        { "9031 elite", 9031, 100, 0, N, DAMAGE_PHYSICAL, false, 1000, monster, { 150, 60, 30, 15, -45 } },
        { "9031 no monster", 9031, 100, 0, N, DAMAGE_PHYSICAL, false, 1000, _other, kUnchanged },
    };
    // Matters for 9031, whose p1 of 100 at level 50 gives 100 x 50 / 100 = 50 % more, turning 100
    // into 150.
    _holder->level = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _holder->setMaxHP(c.maxHP);
        // Half of the maximum makes the share exactly 50 %, the border for 530: a p1 of 50 is
        // still met and 51 is not. In the row without a maximum both numbers are 0.
        _holder->setCurHP(c.maxHP / 2);
        // The unchanged amounts are kept apart from the hit being edited, because the effect
        // receives both: the first to calculate from, the second to write to.
        const DamageInfo first = sampleHit(c.mode, c.type, c.critical);
        DamageInfo hit = first;
        make(c.id, c.p1, c.p2)->afterDamageCalculation(_holder, c.enemy, first, &hit);
        EXPECT_EQ(c.amounts, amountsOf(hit));
    }
}

} // namespace
