/*
 * Checks the general skill effects one by one: changes of damage, recovery and attributes,
 * shields, control, and the steps that post a message or hurt and heal through the controller.
 * Lasting effects are attached to the unit _a or _b or have their hooks called directly, while
 * one-time steps mostly go through fire(). Results are read from the units' values and from
 * messages(), which hands over what was posted since the last read, so an unread message would
 * turn up in the next check.
 */
#include "src/model/skill/SkillEffectSub.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillFixture.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Unit.h"
#include "support/outputmask.h"

namespace
{

using skill_fixture::FightUnit;

// Adds nothing to the shared fixture and only gives these tests a suite of their own. The bounded
// change needs no units and is tested without it.
class SkillEffectSubTest : public skill_fixture::SkillFixture
{
};

TEST(SkillBoundedChangeTest, MovesTowardTheChangeButNeverPastZero)
{
    struct Case {
        int amount, change, expected;
    };
    // The result is 0 as soon as the change is at least as large as the amount in size, so 100 by
    // 100 gives 0 and not 200, and an amount of 0 stays 0. Otherwise the two are added, as in -40
    // by 10 giving -30. The last two cases stay at the limits of int instead of wrapping; the size
    // of INT_MIN does not even fit into an int.
    const Case cases[] = {
        { 100, 50, 150 },
        { 100, -30, 70 },
        { 100, -100, 0 },
        { 100, -150, 0 },
        { 100, 100, 0 }, // sizes are compared, not signs
        { 20, 50, 0 },
        { 0, 10, 0 },
        { -40, 10, -30 },
        { INT_MAX, 10, INT_MAX },
        { INT_MIN, -5, INT_MIN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " by " + std::to_string(c.change));
        EXPECT_EQ(c.expected, applyBoundedChange(c.amount, c.change));
    }
}

TEST_F(SkillEffectSubTest, DamageChangesUseTheFirstAmountsAndTheModeShare)
{
    struct Case {
        const char* name;
        bool taken; // a change of the hits the unit takes
        // One share in percent for each damage mode, placed by the value of the mode: ATTACK is
        // entry 0 and SKILL entry 1.
        std::vector<float> modes; // empty: none
        std::vector<float> elements; // empty: none
        DamageMode mode;
        std::vector<int> first;
        std::vector<int> live;
        std::vector<int> expected;
    };
    // The shares of mode and element are added before they are applied, 20 + 30 making 150 out of
    // 100 and not 156. A fraction is dropped, so 20 % of 7 adds 1. In the trap case 50 % of the
    // first amount 40 is 20, which goes on top of the live 60.
    const Case cases[] = {
        { "element and mode shares add", false, { 20, 0, 0, 0, 0, 0 }, { 30, 0, 0, 0, 0 }, DamageMode::ATTACK,
            { 100, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 }, { 150, 0, 0, 0, 0 } },
        { "a cut larger than the amount leaves 0", false, {}, { -150, 0, 0, 0, 0 }, DamageMode::ATTACK,
            { 100, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "a mode share alone changes every element", false, { 20, 0, 0, 0, 0, 0 }, {}, DamageMode::ATTACK,
            { 100, 50, 0, 0, 7 }, { 100, 50, 0, 0, 7 }, { 120, 60, 0, 0, 8 } },
        { "another mode is left alone", false, { 20, 0, 0, 0, 0, 0 }, {}, DamageMode::SKILL, { 100, 50, 0, 0, 0 },
            { 100, 50, 0, 0, 0 }, { 100, 50, 0, 0, 0 } },
        { "a raise as large as the amount also leaves 0", false, {}, { 100, 0, 0, 0, 0 }, DamageMode::ATTACK,
            { 100, 0, 0, 0, 0 }, { 100, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "the change is of the first amount", false, {}, { 0, 50, 0, 0, 0 }, DamageMode::TRAP, { 0, 40, 0, 0, 0 },
            { 0, 60, 0, 0, 0 }, { 0, 80, 0, 0, 0 } },
        { "a hit taken", true, { 0, -50, 0, 0, 0, 0 }, {}, DamageMode::SKILL, { 0, 0, 30, 0, 0 }, { 0, 0, 30, 0, 0 },
            { 0, 0, 15, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer stands for no shares of that kind, which the table writes as an empty
        // list.
        const float* modes = c.modes.empty() ? nullptr : c.modes.data();
        const float* elements = c.elements.empty() ? nullptr : c.elements.data();
        DamageInfo first;
        first.mode = c.mode;
        for (int e = 0; e < DAMAGE_TYPE_COUNT; ++e)
            first.damage[e] = c.first[e];
        DamageInfo live = first;
        for (int e = 0; e < DAMAGE_TYPE_COUNT; ++e)
            live.damage[e] = c.live[e];
        // Both effects get the same shares, and in each case the one for the other side is called
        // first through the same hook. If it changed anything, the result of the acting one would
        // be off.
        SkillEffect* dealt = new SkillDamageChange(modes, elements);
        SkillEffect* taken = new SkillBeDamageChange(modes, elements);
        // Each acts on its own side only.
        SkillEffect* acting = c.taken ? taken : dealt;
        SkillEffect* idle = c.taken ? dealt : taken;
        if (c.taken) {
            idle->afterBeDamageCalculation(_a, _b, first, &live);
            acting->afterBeDamageCalculation(_a, _b, first, &live);
        } else {
            idle->afterDamageCalculation(_a, _b, first, &live);
            acting->afterDamageCalculation(_a, _b, first, &live);
        }
        EXPECT_EQ(c.expected, std::vector<int>(live.damage, live.damage + DAMAGE_TYPE_COUNT));
        dealt->release();
        taken->release();
    }
}

TEST_F(SkillEffectSubTest, ShieldSoaksInElementOrderUntilEmptyAndProtectBlocksAll)
{
    auto* shield = new SkillShield(50);
    DamageInfo hit;
    hit.damage[DAMAGE_PHYSICAL] = 30;
    hit.damage[DAMAGE_FIRE] = 40;
    hit.damage[DAMAGE_COLD] = 5;
    bool protect = false;
    // The shield of 50 takes all 30 physical and 20 of the 40 fire damage. Nothing is left for the
    // cold damage, nor for the poison of the next hit.
    shield->beDamaging(_a, hit, &protect);
    EXPECT_EQ(std::vector<int>({ 0, 20, 5, 0, 0 }), std::vector<int>(hit.damage, hit.damage + 5));
    // Soaking does not set the flag, even for a part that was taken whole. The protection further
    // down does.
    EXPECT_FALSE(protect);
    DamageInfo next;
    next.damage[DAMAGE_POISON] = 9;
    shield->beDamaging(_a, next, &protect);
    EXPECT_EQ(9, next.damage[DAMAGE_POISON]);
    shield->release();

    auto* heal = new SkillShield(10);
    DamageInfo mixed;
    mixed.damage[DAMAGE_PHYSICAL] = -20; // a negative amount is passed over
    mixed.damage[DAMAGE_FIRE] = 4;
    mixed.damage[DAMAGE_LIGHT] = 8;
    // The negative amount neither uses up the shield nor refills it: 10 less 4 leaves 6 against
    // the 8 of lightning, and 2 come through.
    heal->beDamaging(_a, mixed, &protect);
    EXPECT_EQ(std::vector<int>({ -20, 0, 0, 2, 0 }), std::vector<int>(mixed.damage, mixed.damage + 5));
    heal->release();

    auto* guard = new SkillProtect();
    // The hit still carries the 20 and 5 that the first shield let through, so there is something
    // to block.
    guard->beDamaging(_a, hit, &protect);
    EXPECT_EQ(0, hit.total());
    EXPECT_TRUE(protect);
    guard->release();
}

TEST_F(SkillEffectSubTest, AttributeEffectsKindAndAnswers)
{
    struct Case {
        UnitAttrib attribute;
        int value;
        bool buff, debuff;
    };
    // For the first three attributes the sign decides between buff and debuff, and a value of 0 is
    // neither. The last three count as neither whatever their sign.
    const Case cases[] = {
        { ATTRIB_ATTACK, 5, true, false },
        { ATTRIB_DEFENSE, -5, false, true },
        { ATTRIB_LUCK, -1, false, true },
        { ATTRIB_MIN_ATTACK, 0, false, false },
        { ATTRIB_EXTRA_EXP, 10, false, false },
        { ATTRIB_MP_ON_HIT, 5, false, false },
        { ATTRIB_CONTROL_RESIST, -5, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.attribute)) + " by " + std::to_string(c.value));
        auto* benefit = new SkillAttribBenefit(c.attribute, c.value);
        auto* gain = new SkillAttribGain(c.attribute, float(c.value));
        EXPECT_EQ(c.buff, benefit->isBuff());
        EXPECT_EQ(c.debuff, benefit->isDebuff());
        EXPECT_EQ(c.buff, gain->isBuff());
        EXPECT_EQ(c.debuff, gain->isDebuff());
        EXPECT_EQ(c.value, benefit->getAttribBenefit(_a, nullptr, c.attribute));
        EXPECT_EQ(float(c.value), gain->getAttribGain(_a, nullptr, c.attribute));
        // An effect answers 0 for an attribute that is not its own, so the caller can add up the
        // answers of many effects.
        EXPECT_EQ(0, benefit->getAttribBenefit(_a, nullptr, ATTRIB_HIT));
        EXPECT_EQ(0.0f, gain->getAttribGain(_a, nullptr, ATTRIB_HIT));
        benefit->release();
        gain->release();
    }
}

TEST_F(SkillEffectSubTest, AttributeEffectsChangeTheUnitUnderTheirConditionAndTellTheScreens)
{
    auto* benefit = new SkillAttribBenefit(ATTRIB_DEFENSE, 7);
    auto* gain = new SkillAttribGain(ATTRIB_DEFENSE, 50.0f);
    _a->addSkillBuff(benefit, false);
    _a->addSkillBuff(gain, false);
    // The gain is taken from the base value and not from the raised one: 20 + 7 + 50 % of 20 is
    // 37.
    EXPECT_EQ(37, _a->calAttribWithBuffs(ATTRIB_DEFENSE, 20));
    // Each of the two attachments posts one message.
    EXPECT_EQ(std::vector<std::string>(2, "C_UNIT_CHANGE_ATTR ik=" + ik(_a)), messages());

    bool holds = false;
    std::vector<Unit*> asked;
    benefit->setCondition([&](Unit* unit, UnitAttrib) {
        asked.push_back(unit);
        return holds;
    });
    // Both effects now ask the same condition, so one switch turns off the 7 and the 10 together.
    gain->setCondition(benefit->getCondition());
    EXPECT_EQ(20, _a->calAttribWithBuffs(ATTRIB_DEFENSE, 20));
    // The condition is asked again at each calculation, so flipping it works at once without
    // attaching the effects anew.
    holds = true;
    EXPECT_EQ(37, _a->calAttribWithBuffs(ATTRIB_DEFENSE, 20));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(_a, asked.front());

    _a->removeSkillBuff(benefit);
    // The single message comes from the removal. Setting the conditions and calculating have
    // posted nothing.
    EXPECT_EQ(std::vector<std::string>({ "C_UNIT_CHANGE_ATTR ik=" + ik(_a) }), messages());
    benefit->release();
    gain->release();
}

TEST_F(SkillEffectSubTest, RecoverChangeScalesEveryRecoveryButNeverBelowZero)
{
    struct Case {
        float percent;
        int base, amount, expected;
    };
    // The percentage is taken from the base and added to the current amount: 25 % of 40 raises 10
    // to 20. With -100 % of 50 an amount of 30 would fall below zero and stops at 0. 35 less a
    // tenth is 31.5 and gives 31.
    const Case cases[] = {
        { -100, 50, 50, 0 },
        { -100, 50, 30, 0 },
        { 50, 40, 40, 60 },
        { 25, 40, 10, 20 },
        { -10, 35, 35, 31 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + "% of " + std::to_string(c.base));
        auto* change = new SkillRecoverChange(c.percent);
        // The effect makes no difference between modes or between hit points and mana, so the
        // result must be the same in all four combinations.
        for (DamageMode mode : { DamageMode::ATTACK, DamageMode::BOTTLE }) {
            for (UnitAttrib attribute : { ATTRIB_MAX_HP, ATTRIB_MAX_MP }) {
                int amount = c.amount;
                change->afterRecoverCalculation(_a, mode, attribute, c.base, &amount);
                EXPECT_EQ(c.expected, amount);
            }
        }
        change->release();
    }
}

TEST_F(SkillEffectSubTest, DamageBackHurtsTheAttackerForHitsOfItsMode)
{
    struct Case {
        const char* name;
        float percent;
        int fixed;
        DamageMode hitMode;
        bool overTime;
        int damage;
        int attackerHP;
    };
    // The share comes first: 50 % of 40 costs the attacker 20, and the fixed 3 is not added. The
    // fixed damage steps in when the share comes to nothing, as with 1 % of 40, which is 0.4.
    // Damage over time and hits of another mode cost nothing.
    const Case cases[] = {
        { "a share of the damage", 50, 3, DamageMode::ATTACK, false, 40, 80 },
        { "the fixed damage without share", 0, 12, DamageMode::ATTACK, false, 40, 88 },
        { "a share too small gives the fixed damage", 1, 6, DamageMode::ATTACK, false, 40, 94 },
        { "damage over time", 50, 12, DamageMode::ATTACK, true, 40, 100 },
        { "another mode", 50, 12, DamageMode::SKILL, false, 40, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _b->setCurHP(100);
        auto* back = new SkillDamageBack(DamageMode::ATTACK, c.percent, c.fixed);
        DamageInfo hit;
        hit.mode = c.hitMode;
        hit.overTime = c.overTime;
        back->onDamagedByEnemy(_a, _b, hit, c.damage);
        EXPECT_EQ(c.attackerHP, _b->getCurHP());
        back->release();
    }
    // The messages were left unread during the loop, so three of them stand for the three cases
    // that hurt. The first carries mode 1, that of a skill, although the hit answered was an
    // attack.
    const std::vector<std::string> posted = messages();
    ASSERT_EQ(3u, posted.size());
    EXPECT_EQ("C_UNIT_DAMAGE ik=" + ik(_b) + " mode=1 type=0 d=20 hp=80 prot=0", posted[0]);
}

TEST_F(SkillEffectSubTest, SuckRedHealsAShareOfTheDamageDealt)
{
    _a->setCurHP(50);
    auto* suck = new SkillSuckRed(30);
    suck->onHitEnemy(_a, _b, 100, DamageInfo());
    EXPECT_EQ(80, _a->getCurHP());
    // 30 % of 3 is less than one point, so nothing is healed and no second message is posted.
    suck->onHitEnemy(_a, _b, 3, DamageInfo());
    EXPECT_EQ(80, _a->getCurHP());
    EXPECT_EQ(std::vector<std::string>({ "C_UNIT_RECOVER ik=" + ik(_a) + " mode=0 rhp=30 rmp=0" }), messages());
    suck->release();
}

TEST_F(SkillEffectSubTest, FaintAndFreezeCountTheStatusAndTellTheScreens)
{
    struct Case {
        const char* name;
        // A function makes the effect when its case runs, so a failed case leaves no effects of
        // later ones behind.
        SkillEffect* (*make)();
        AbnormalStatus status;
        const char* body;
    };
    const Case cases[] = {
        { "faint", [] { return static_cast<SkillEffect*>(new SkillFaint()); }, AbnormalStatus::FAINT,
            "eff=pe-3-3-1 slot=dp-2 key=faint" },
        { "freeze", [] { return static_cast<SkillEffect*>(new SkillFroze()); }, AbnormalStatus::FROZEN,
            "eff=pe-3-2-1 slot=dp-3 key=froze" },
        // Outside a melee exchange there is no quick-time result, so the unit is frozen.
        { "quick-time freeze without event", [] { return static_cast<SkillEffect*>(new SkillFroze(true)); },
            AbnormalStatus::FROZEN, "eff=pe-3-2-1 slot=dp-3 key=froze" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves a count of 1 behind, and two of them use the frozen status, so both
        // counts go back to 0 first.
        _a->setFaint(0);
        _a->setFroze(0);
        SkillEffect* effect = c.make();
        EXPECT_TRUE(effect->isControl());
        _a->addSkillBuff(effect, false);
        const int s = int(c.status);
        EXPECT_EQ(std::vector<std::string>({ "C_UNIT_ADD_ABNORMAL ik=" + ik(_a) + " s=" + std::to_string(s) + " val=1",
                      "C_SKILL_BODY_EFFECT ik=" + ik(_a) + " " + c.body }),
            messages());
        EXPECT_TRUE(_a->isAbnormal(c.status));

        // A status from elsewhere keeps the count at 1 after the detach.
        _a->addAbnormalStatus(c.status);
        _a->removeSkillBuff(effect);
        EXPECT_EQ(
            std::vector<std::string>({ "C_UNIT_REMOVE_ABNORMAL ik=" + ik(_a) + " s=" + std::to_string(s) + " val=1" }),
            messages());
        EXPECT_TRUE(_a->isAbnormal(c.status));
        EXPECT_EQ(1, c.status == AbnormalStatus::FAINT ? _a->getFaint() : _a->getFroze());
        effect->release();
    }
}

TEST_F(SkillEffectSubTest, VisualEffectsPostWithAFileAndPassOverWithout)
{
    struct Case {
        const char* name;
        SkillEffect* effect;
        std::vector<std::string> expected;
    };
    const std::string a = ik(_a), b = ik(_b);
    // A unit key of 0 or an empty file name makes the effect pass without a message. The fly
    // numbers 2, 1 and 3 differ so that swapped fields would show, and the %s and %n in its file
    // name must arrive unchanged.
    const Case cases[] = {
        { "body", new SkillBodyEffect("fx-a", _a->getIndexKey(), "top"),
            { "C_SKILL_BODY_EFFECT ik=" + a + " eff=fx-a slot=top key=" } },
        { "body without unit", new SkillBodyEffect("fx-a", 0, "top"), {} },
        { "body without file", new SkillBodyEffect("", _a->getIndexKey(), "top"), {} },
        { "fly",
            new SkillFlyEffect(FlyMode(2), FlyTrack(1), FlyDirection(3), "fx-%s-%n", _a->getIndexKey(), "hand",
                _b->getIndexKey(), "chest", 0.5f),
            { "C_SKILL_FLY_EFFECT mode=2 track=1 dir=3 eff=fx-%s-%n src_ik=" + a + " src_slot=hand tgt_ik=" + b
                + " tgt_slot=chest dur=0.500000" } },
        { "fly without file", new SkillFlyEffect(FlyMode(0), FlyTrack(0), FlyDirection(0), "", 1, "", 2, "", 1), {} },
        { "scene", new SkillSceneEffect("fx-c", "floor", _b->getIndexKey(), "feet"),
            { "C_SKILL_SCENE_EFFECT eff=fx-c root=floor pos_ik=" + b + " pos_slot=feet" } },
        { "scene without file", new SkillSceneEffect("", "floor", _b->getIndexKey(), "feet"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The effects are not released in this test, unlike those that other tests trigger by
        // hand.
        fire(c.effect);
        EXPECT_EQ(c.expected, messages());
    }
}

TEST_F(SkillEffectSubTest, ActionsPostTheActionAtTheUnitsRate)
{
    auto* speed = new SkillSpeedUp(50);
    // A speed-up of 50 % makes the rate 1.5, which is posted as soon as the effect is attached.
    _a->addSkillBuff(speed, false);
    EXPECT_EQ(std::vector<std::string>({ "C_UNIT_ACTION_RATE ik=" + ik(_a) + " rate=1.500000" }), messages());
    _a->attackSpeed = 120;

    fire(new SkillAction(_a->getIndexKey(), 2));
    auto* fast = new SkillAction(_a->getIndexKey(), 5);
    fast->setUseAttackSpeed(true);
    fire(fast);
    // The plain action uses the rate of 1.5 alone. The other one multiplies it by the attack speed
    // of 120 %, which gives 1.8.
    EXPECT_EQ(std::vector<std::string>({ "C_SKILL_ACTION ik=" + ik(_a) + " act=2 rate=1.500000",
                  "C_SKILL_ACTION ik=" + ik(_a) + " act=5 rate=1.800000" }),
        messages());

    auto* twice = new SkillDoubleAttack(_a->getIndexKey(), 25);
    engine::setRandomSource([] { return 25001u; }); // 0.25001 > 0.25
    EXPECT_FALSE(twice->onAttackingEnemy(_a, _b));
    EXPECT_TRUE(messages().empty());
    // The bound is included: a draw of exactly 0.25 still gives the second attack at a chance of
    // 25 %. It is posted as action 3 with the attack speed counted in.
    engine::setRandomSource([] { return 25000u; });
    EXPECT_TRUE(twice->onAttackingEnemy(_a, _b));
    EXPECT_EQ(std::vector<std::string>({ "C_SKILL_ACTION ik=" + ik(_a) + " act=3 rate=1.800000" }), messages());
    twice->release();

    _a->removeSkillBuff(speed);
    // The rate falls back to 1 although the attack speed is still 120, so this message does not
    // include the attack speed.
    EXPECT_EQ(std::vector<std::string>({ "C_UNIT_ACTION_RATE ik=" + ik(_a) + " rate=1.000000" }), messages());
    speed->release();

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    // Unit key 0 finds no unit, so the step ends in the logged check and posts nothing.
    fire(new SkillAction(0, 1));
    EXPECT_TRUE(log.contains("check failed: unit"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(SkillEffectSubTest, QuickTimeStartRollsItsChance)
{
    struct Case {
        int chance;
        uint32_t draw;
        bool posted;
    };
    // The draw has to be below the chance: 29 starts the event at 30. A chance of 0 does not start
    // it even on the lowest draw.
    const Case cases[] = { { 100, 99, true }, { 30, 29, true }, { 30, 130, false }, { 0, 0, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chance) + " with " + std::to_string(c.draw));
        engine::setRandomSource([&] { return c.draw; });
        fire(new SkillQTE(c.chance));
        EXPECT_EQ(c.posted ? std::vector<std::string>({ "C_QTE_START" }) : std::vector<std::string>(), messages());
    }
}

TEST_F(SkillEffectSubTest, SkillDamageHurtAndRecoverGoThroughTheController)
{
    auto* damage
        = new SkillDamage(42, _a->getIndexKey(), _b->getIndexKey(), DamageMode::SKILL, DAMAGE_COLD, 30, false, false);
    damage->onTriggered();
    EXPECT_EQ(70, _b->getCurHP());
    EXPECT_EQ(std::vector<int>({ 30 }), _b->taken);
    // Without pass-on the hit points still fall, from 70 to 40, but the target's own reaction is
    // left out, so its list keeps the single entry.
    damage->setPassOn(false);
    damage->onTriggered();
    EXPECT_EQ(40, _b->getCurHP());
    EXPECT_EQ(1u, _b->taken.size());
    damage->release();

    fire(new SkillHurt(_b->getIndexKey(), DamageMode::SKILL, DAMAGE_FIRE, 15));
    // A unit key of 0 is passed over. The first hurt alone takes 40 down to 25, and it does not
    // tell the target either.
    fire(new SkillHurt(0, DamageMode::SKILL, DAMAGE_FIRE, 15));
    EXPECT_EQ(25, _b->getCurHP());
    EXPECT_TRUE(_b->taken.size() == 1u);
    // Reading the messages here discards those of the damage, so the next check sees the recovery
    // alone.
    messages();

    // Made with the equipment mode, recovered as a skill's.
    fire(new SkillRecover(DamageMode::EFFECT, _b->getIndexKey(), 10, 0));
    EXPECT_EQ(35, _b->getCurHP());
    EXPECT_EQ(std::vector<std::string>({ "C_UNIT_RECOVER ik=" + ik(_b) + " mode=1 rhp=10 rmp=0" }), messages());

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    fire(new SkillRecover(DamageMode::SKILL, 0, 10, 0));
    EXPECT_TRUE(log.contains("check failed: src"));
}

TEST_F(SkillEffectSubTest, ManaLossDrainsOneUnitAndRefreshesTheOther)
{
    fire(new SkillMPLoss(_b->getIndexKey(), _a->getIndexKey(), 20));
    // The drained unit goes from 50 to 30 mana, while the message names the other unit.
    EXPECT_EQ(30, _b->getCurMP());
    EXPECT_EQ(std::vector<std::string>({ "C_UNIT_CHANGE_ATTR ik=" + ik(_a) }), messages());

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    fire(new SkillMPLoss(0, _a->getIndexKey(), 20));
    EXPECT_TRUE(log.contains("check failed: tgt"));
    // Without a target the step stops before the refresh, so the source posts nothing.
    EXPECT_TRUE(messages().empty());
}

TEST_F(SkillEffectSubTest, SuckDamageHurtsTheTargetAndHealsTheSource)
{
    _a->setCurHP(40);
    auto* shield = new SkillShield(10);
    _b->addSkillBuff(shield, false);
    fire(new SkillSuckDamage(7, _a->getIndexKey(), _b->getIndexKey(), DAMAGE_FIRE, 50, 50, true, false));
    // The heal is taken from what came through the shield: 50 less 10 is 40, and half of that
    // brings the source from 40 to 60.
    EXPECT_EQ(60, _b->getCurHP());
    EXPECT_EQ(std::vector<int>({ 40 }), _b->taken);
    EXPECT_EQ(60, _a->getCurHP());
    EXPECT_EQ(std::vector<std::string>({ "C_UNIT_DAMAGE ik=" + ik(_b) + " mode=1 type=1 d=40 hp=60 prot=0",
                  "C_UNIT_RECOVER ik=" + ik(_a) + " mode=1 rhp=20 rmp=0" }),
        messages());
    shield->release();

    // The shield is still attached but used up, so the 200 meet the remaining 60 hit points in
    // full. They stop at 0, and the clearing of the dead is posted last.
    fire(new SkillSuckDamage(7, _a->getIndexKey(), _b->getIndexKey(), DAMAGE_POISON, 200, 10, false, false));
    EXPECT_EQ(0, _b->getCurHP());
    const std::vector<std::string> posted = messages();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ("C_DEATH_CLEARING", posted.back());

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    fire(new SkillSuckDamage(7, _a->getIndexKey(), 0, DAMAGE_FIRE, 50, 50, false, false));
    EXPECT_TRUE(log.contains("check failed: src && tgt"));
}

TEST_F(SkillEffectSubTest, SkillAttackFollowsTheQuickTimeResult)
{
    struct Case {
        const char* name;
        bool qteFlag;
        bool mustHit;
        float percent;
        int hp; // the target's hit points afterwards
        bool hit;
    };
    // Outside a melee exchange the target has no quick-time result: the flag changes nothing.
    const Case cases[] = {
        { "plain", false, true, 100, 75, true },
        { "quick-time flag without event", true, true, 100, 75, true },
        { "a miss", false, false, 150, 100, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _b->setCurHP(100);
        _b->taken.clear();
        _a->dealt.clear();
        _a->multipliers.clear();
        // The new hit does not have its hit flag set, so it lands only when the step demands a
        // hit. That is how the third case becomes a miss.
        _a->attackHit = DamageInfo();
        _a->attackHit.damage[DAMAGE_PHYSICAL] = 25;
        fire(new SkillAttack(_a->getIndexKey(), _b->getIndexKey(), c.percent, c.mustHit, false, c.qteFlag, true));
        ASSERT_EQ(1u, _a->multipliers.size());
        // The test unit records the multiplier and returns its prepared 25 unscaled, so the
        // percentage is checked here and not through the damage.
        EXPECT_FLOAT_EQ(c.percent / 100.0f, _a->multipliers[0]);
        EXPECT_EQ(c.hp, _b->getCurHP());
        // On a miss neither side is told of damage, yet the notice is still posted, with hit=0 and
        // a base damage of 0.
        EXPECT_EQ(c.hit ? std::vector<int>({ 25 }) : std::vector<int>(), _a->dealt);
        EXPECT_EQ(c.hit ? std::vector<int>({ 25 }) : std::vector<int>(), _b->taken);
        const std::string notice = "C_ATTACK_HIT ik1=" + ik(_a) + " ik2=" + ik(_b) + (c.hit ? " hit=1" : " hit=0")
            + " base_dam=" + (c.hit ? "25" : "0") + " protect=0 hp=" + std::to_string(c.hp);
        EXPECT_EQ(std::vector<std::string>({ notice }), messages());
    }

    // Without pass-on the target hears nothing of the damage.
    _b->taken.clear();
    _b->setCurHP(100);
    fire(new SkillAttack(_a->getIndexKey(), _b->getIndexKey(), 100, true, false, false, false));
    EXPECT_EQ(75, _b->getCurHP());
    EXPECT_TRUE(_b->taken.empty());
    // The attacker is told even without pass-on. The miss before left this list empty, so the 25
    // comes from the last attack.
    EXPECT_EQ(std::vector<int>({ 25 }), _a->dealt);
}

TEST_F(SkillEffectSubTest, AdditionalAttackAndSkillBenefit)
{
    auto* extra = new SkillAdditionalAttack(3, 4, 5, 6, 7);
    int own[UNIT_ATTRIB_COUNT] = {};
    int other[UNIT_ATTRIB_COUNT] = {};
    own[ATTRIB_MIN_ATTACK] = 10;
    extra->beforeDamageCalculation(_a, _b, own, other, DamageInfo(), nullptr);
    // The first number is added to both ends of the attack range, 10 + 3 and 0 + 3, and not to the
    // plain attack attribute checked below.
    EXPECT_EQ(13, own[ATTRIB_MIN_ATTACK]);
    EXPECT_EQ(3, own[ATTRIB_MAX_ATTACK]);
    // The four elemental attacks must stand together directly before the hit attribute for this
    // range to cover them.
    EXPECT_EQ(std::vector<int>({ 4, 5, 6, 7 }), std::vector<int>(own + ATTRIB_FIRE_ATTACK, own + ATTRIB_HIT));
    EXPECT_EQ(0, own[ATTRIB_ATTACK]);
    for (int v : other)
        EXPECT_EQ(0, v);
    extra->release();

    struct Case {
        unsigned own, asked;
        int expected;
    };
    // An effect made for skill 0 answers for any skill asked about, one made for skill 5 only for
    // that skill.
    const Case cases[] = { { 0, 5, 2 }, { 5, 5, 2 }, { 5, 6, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.own) + " asked " + std::to_string(c.asked));
        auto* benefit = new SkillBenefit(c.own, 2);
        EXPECT_EQ(c.expected, benefit->getSkillBenefit(_a, c.asked));
        benefit->release();
    }
}

TEST_F(SkillEffectSubTest, FloorBottlesGiveBothBottlesToThePlayer)
{
    auto* player = new MyPlayer();
    const int bottles[2] = { 1, 2 };
    player->setBottle(bottles);
    auto* effect = new SkillFloorBottle(3);
    // Both kinds grow by 3, from 1 to 4 and from 2 to 5. Each posts its own message, and a single
    // change of assets follows after both.
    effect->onArriveFloor(player, 100, 2);
    EXPECT_EQ(4, player->getBottle(BOTTLE_RED));
    EXPECT_EQ(5, player->getBottle(BOTTLE_BLUE));
    EXPECT_EQ(std::vector<std::string>(
                  { "C_OBTAIN_BOTTLE bt=0 src_ik=0", "C_OBTAIN_BOTTLE bt=1 src_ik=0", "C_PLAYER_ASSET_CHANGE" }),
        messages());
    effect->release();
    player->release();
}

} // namespace
