/*
 * Drives equipment effects one callback at a time against a holder and an opposing unit, and
 * compares the outcome with lists of text lines. An Event names the callback and its damage, and
 * raise() makes the call on an effect that make() built from an id and two parameters. The outcome
 * is read through notices(), which also lets the next frame run and empties the record, and
 * through attached(), which lists what a unit carries. Units, draw and record are shared, so a
 * test sets units and draw first, raises an event, then reads the notices before raising another.
 */
#include "src/model/skill/EquipEffectProc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "src/model/skill/EquipEffectWorld.h"
#include "src/model/world/Monster.h"

namespace
{

using namespace equip_effect_test;

// Each value stands for one callback of the effect, chosen in raise(). Hit and Wound are the two
// directions of damage: in Hit the holder strikes the other unit, in Wound the other unit strikes
// the holder.
enum class Hook { Skill, Hit, Dodge, Kill, Wound, Trigger };

// One event of the holder: a skill use on the other unit (mana cost 30), a hit on it or a wound
// from it (200 damage), a dodge of its attack, a kill of it, or a trigger key.
struct Event {
    Hook hook;
    DamageMode mode = DamageMode::ATTACK;
    bool critical = false;
    // Copied into the hit flag of the damage, so false makes a miss that still reaches the
    // callback. Row 640 and the counter of 641 depend on that: the effect itself has to ignore the
    // miss.
    bool landed = true;
    unsigned skillID = 0;
    // Points at text the event does not own. The rows pass string literals, which last for the
    // whole program, so events can be copied and kept in tables freely.
    const char* key = "";
};

Event skill(unsigned id)
{
    return { Hook::Skill, DamageMode::SKILL, false, true, id };
}

Event normal(bool critical = false, bool landed = true)
{
    return { Hook::Hit, DamageMode::ATTACK, critical, landed };
}

// Differs from normal() in its mode and skill id, both of which effects look at: 485 heals on a
// normal hit but not on this one, while 554 heals only if the id is its own skill, 114004.
Event skillHit(unsigned id)
{
    return { Hook::Hit, DamageMode::SKILL, false, true, id };
}

Event wound(DamageMode mode = DamageMode::ATTACK)
{
    return { Hook::Wound, mode };
}

Event key(const char* text)
{
    Event event { Hook::Trigger };
    event.key = text;
    return event;
}

// Only the hook is given; the other members keep their defaults, so the damage passed along with a
// dodge is a plain, landed attack.
const Event kDodge { Hook::Dodge };
const Event kKill { Hook::Kill };

class EquipEffectProcTest : public EquipEffectWorld
{
protected:
    // Fills one DamageInfo for all hooks, though only hits, dodges and wounds pass it on. The
    // target is the victim of a hit or kill and the attacker of a wound; without an explicit unit
    // it is _other. The amount 200 is given twice, as physical damage and as the separate
    // argument, so percentages in the tables can be checked against it: 554 with 10 heals 20, 604
    // with 50 returns 100.
    void raise(EquipEffect* effect, const Event& event, Unit* other = nullptr)
    {
        Unit* target = other ? other : _other;
        DamageInfo hit;
        hit.mode = event.mode;
        hit.skillID = event.skillID;
        hit.critical = event.critical;
        hit.hit = event.landed;
        hit.damage[DAMAGE_PHYSICAL] = 200;
        switch (event.hook) {
        case Hook::Skill:
            // The cost of 30 is what 9052 gives back in its row as mp+30, so changing it here
            // changes that expected line too.
            effect->onUsedSkill(_holder, target, event.skillID, 30);
            break;
        case Hook::Hit:
            effect->onHitEnemy(_holder, target, 200, hit);
            break;
        case Hook::Dodge:
            effect->onDodgeEnemy(_holder, target, hit);
            break;
        case Hook::Kill:
            effect->onKillEnemy(_holder, target, KillMode::BATTLE);
            break;
        case Hook::Wound:
            effect->onDamagedByEnemy(_holder, target, hit, 200);
            break;
        case Hook::Trigger:
            effect->onTriggerEffect(_holder, event.key);
            break;
        }
    }
};

// Each event member with its parameters, the event it answers, the draw of its roll, and what it
// leaves: the notices, then the timed lists of the holder and of the other unit. The holder has an
// average attack of 100, 500 of 1000 hit points and 100 of 200 mana; the other unit 1000 hit points.
// A faint or a freeze shows its own body effect as it is attached.
TEST_F(EquipEffectProcTest, EachMemberDoesWhatItsRowSays)
{
    struct Case {
        const char* name;
        unsigned id;
        // The meaning of both parameters depends on the id: p1 is a chance for 510, a share of the
        // maximum for 608 and a threshold for 603. The thresholds are strict. The holder has 500
        // of 1000 hit points, so 603 and 629 act with 60 but not with 50, where the share is
        // exactly equal.
        int p1;
        int p2;
        Event event;
        // A roll succeeds when the draw is below the chance: 510 with 30 freezes at 29 and does
        // nothing at 30. The chance need not come from p1, as 666 passes at 14 and 662 at 49 with
        // both parameters 0. A draw of 0 passes each roll with a chance above zero, which is why
        // most rows use it.
        uint32_t draw;
        // Compared as a whole, so order and number of lines count, and an empty list asserts that
        // nothing was shown, healed or hurt. The same holds for the two lists after it.
        Lines notices;
        Lines holder;
        Lines other;
    };
    // The amounts follow from the starting values. For 521, 10 % of 1000 hit points and of 200
    // mana gives hp+100 mp+20. For 631, 50 % of the average attack of 100 gives 50 damage, and
    // only on a critical hit. For 640, 10 % of the other unit's 1000 hit points gives 100, and a
    // miss gives nothing. In the attached lists a line such as "timed 4" comes before the line of
    // what lasts that long. Rows that expect three empty lists mark the border of a condition, so
    // a new condition needs a row on each side.
    const Case cases[] = {
        // Skill uses.
        { "501 x001", 501, 5, 0, skill(102001), 0, {}, { "timed 4", "benefit 17 5" }, {} },
        { "501 x002", 501, 5, 0, skill(102002), 0, {}, {}, {} },
        { "503 x001", 503, 5, 0, skill(105001), 0, {}, { "timed 4", "benefit 18 5" }, {} },
        { "512 x002", 512, 5, 0, skill(114002), 0, {}, { "timed 4", "benefit 18 5" }, {} },
        { "502 x002", 502, 10, 0, skill(102002), 0, { "recover holder hp+0 mp+20", "body pe-9-15-1 holder" }, {}, {} },
        { "510 x002", 510, 30, 0, skill(105002), 29, { "body pe-3-2-1 other dp-3 froze" }, {}, { "timed 2", "froze" } },
        { "510 roll fails", 510, 30, 0, skill(105002), 30, {}, {}, {} },
        { "521 x003", 521, 10, 10, skill(114003), 0, { "recover holder hp+100 mp+20" }, {}, {} },
        { "522 x003", 522, 30, 0, skill(102003), 0, { "body pe-3-3-1 other dp-2 faint" }, {}, { "timed 2", "faint" } },
        { "618 x003", 618, 30, 50, skill(105003), 0, { "damage other 3 50", "scene pe-3-1-1 scene_orna other" }, {},
            {} },
        { "531 x004", 531, 30, 0, skill(114004), 0, {}, {}, { "timed 4", "taken change" } },
        { "532 x004", 532, 30, 0, skill(102004), 0, {}, {}, { "timed 3", "change" } },
        { "553 its skill", 553, 50, 0, skill(114003), 0, {}, {}, { "timed 4", "free" } },
        { "553 another", 553, 50, 0, skill(105003), 0, {}, {}, {} },
        // Stored maximum mana 200 x 25 / 100 while the mana rate 0.5 is below 0.6.
        { "619 low mana", 619, 60, 25, skill(1), 0, { "recover holder hp+0 mp+50", "body pe-9-10-1 holder ap-1" }, {},
            {} },
        { "619 enough mana", 619, 50, 25, skill(1), 0, {}, {}, {} },
        { "9052 refund", 9052, 20, 0, skill(7), 19, { "recover holder hp+0 mp+30", "body pe-9-10-1 holder ap-1" }, {},
            {} },
        // Hits: 200 damage on the other unit.
        { "485 half hurt", 485, 50, 0, normal(), 0, { "recover holder hp+50 mp+0" }, {}, {} },
        { "485 skill hit", 485, 50, 0, skillHit(1), 0, {}, {}, {} },
        { "554 its skill", 554, 10, 0, skillHit(114004), 0, { "recover holder hp+20 mp+0" }, {}, {} },
        { "554 normal", 554, 10, 0, normal(), 0, {}, {}, {} },
        { "600", 600, 30, 0, normal(), 0, { "action holder 3" }, {}, {} },
        { "601", 601, 20, 0, normal(), 0, { "scene pe-9-8-1 scene_unit other dp-1" }, {}, { "every 1 x5: damage" } },
        { "602", 602, 20, 0, normal(), 0, { "body pe-9-9-1 other dp-1" }, {}, { "timed 3", "gain 19 -20" } },
        { "623", 623, 30, 0, normal(), 0, { "body pe-3-3-1 other dp-2 faint" }, {}, { "timed 2", "faint" } },
        { "625", 625, 30, 0, normal(), 0, { "body pe-3-3-1 other dp-2 faint", "trigger 625" }, {},
            { "timed 2", "faint" } },
        { "625 skill hit", 625, 30, 0, skillHit(1), 0, {}, {}, {} },
        { "631 critical", 631, 30, 50, normal(true), 0, { "damage other 0 50" }, {}, {} },
        { "631 plain", 631, 30, 50, normal(), 0, {}, {}, {} },
        { "9002 critical", 9002, 30, 50, normal(true), 0, { "damage other 0 50" }, {}, {} },
        { "640 landed", 640, 10, 0, normal(), 0, { "damage other 0 100" }, {}, {} },
        { "640 missed", 640, 10, 0, normal(false, false), 0, {}, {}, {} },
        { "666 draw 14", 666, 0, 0, normal(), 14,
            { "body pe-3-2-1 other dp-3 froze", "scene pe-9-2-1 scene_unit other dp-1" }, {}, { "timed 3", "froze" } },
        { "666 draw 15", 666, 0, 0, normal(), 15, {}, {}, {} },
        { "9001", 9001, 30, 50, normal(), 0, { "damage other 1 50", "scene pe-9-1-1 scene_unit other dp-1" }, {}, {} },
        { "9003 critical", 9003, 0, 0, normal(true), 0, { "body pe-9-6-1 holder ap-4 euqeff374" },
            { "timed 4", "free" }, {} },
        { "9003 plain", 9003, 0, 0, normal(), 0, {}, {}, {} },
        { "9004", 9004, 30, 50, normal(), 0, { "scene pe-9-7-1 scene_unit other dp-1" }, {}, { "every 1 x3: damage" } },
        { "9005", 9005, 30, 50, normal(), 0, { "damage other 3 50", "scene pe-3-1-1 scene_orna other" }, {}, {} },
        { "9006", 9006, 30, 50, normal(), 0, { "damage other 2 50", "scene pe-9-2-1 scene_unit other dp-1" }, {}, {} },
        { "9011", 9011, 30, 0, normal(true), 0, { "body pe-12-1-1 holder effect9001" }, { "timed 4", "recover change" },
            {} },
        { "9012", 9012, 30, 10, normal(true), 0, { "body pe-9-4-1 holder" }, { "every 1 x3: recover" }, {} },
        { "9022", 9022, 15, 0, normal(true), 0, { "recover holder hp+0 mp+15" }, {}, {} },
        { "9022 plain", 9022, 15, 0, normal(), 0, {}, {}, {} },
        { "9034", 9034, 30, 10, normal(), 0, { "damage other 0 100", "body pe-3-4-2 other" }, {}, {} },
        { "9042", 9042, 30, 0, normal(), 0, { "body pe-9-5-2 holder ap-4 euqeff9042" }, { "timed 3", "free" }, {} },
        { "9051", 9051, 30, 0, normal(), 0, { "body pe-3-2-1 other dp-3 froze" }, {}, { "timed 2", "froze" } },
        { "9051 roll fails", 9051, 30, 0, normal(), 30, {}, {}, {} },
        // Dodges and kills.
        { "9015", 9015, 10, 0, kDodge, 0, { "body pe-9-4-1 holder" }, { "every 1 x3: recover" }, {} },
        { "9045", 9045, 50, 0, kDodge, 0, { "damage other 0 50", "body pe-3-4-2 other" }, {}, {} },
        { "608", 608, 10, 10, kKill, 0, { "recover holder hp+100 mp+20" }, {}, {} },
        // Wounds: 200 damage from the other unit.
        { "603 below the share", 603, 60, 20, wound(), 0, { "body pe-9-3-1 holder" }, { "shield" }, {} },
        { "603 above the share", 603, 50, 20, wound(), 0, {}, {}, {} },
        { "603 skill wound", 603, 60, 20, wound(DamageMode::SKILL), 0, {}, {}, {} },
        { "604 thorns", 604, 50, 0, wound(), 0, { "damage other 0 100" }, {}, {} },
        { "614 thorns", 614, 25, 0, wound(), 0, { "damage other 0 50" }, {}, {} },
        { "609", 609, 30, 10, wound(), 0, { "recover holder hp+100 mp+0" }, {}, {} },
        { "620 first wound", 620, 10, 20, wound(), 0, { "body pe-9-9-1 other dp-1" }, {},
            { "timed 3600", "gain 19 -20" } },
        { "626", 626, 30, 0, wound(), 0, { "body pe-9-3-2 holder", "trigger 626" }, { "timed 2", "protect" }, {} },
        { "626 skill wound", 626, 30, 0, wound(DamageMode::SKILL), 0, {}, {}, {} },
        { "629 below", 629, 60, 0, wound(), 0, { "body pe-9-3-2 holder" }, { "timed 2", "protect" }, {} },
        { "629 above", 629, 50, 0, wound(), 0, {}, {}, {} },
        { "645 below", 645, 60, 250, wound(), 0, { "body pe-9-3-1 holder" }, {}, { "timed 6", "taken change" } },
        { "662 draw 49", 662, 0, 0, wound(), 49, { "body pe-9-3-3 holder" }, { "timed 3", "shield" }, {} },
        { "662 draw 50", 662, 0, 0, wound(), 50, {}, {}, {} },
        { "9032", 9032, 30, 50, wound(), 0, { "body pe-9-16-1 holder ap-4" }, {}, { "every 1 x4: free" } },
        // Trigger keys match exactly.
        { "627 626", 627, 10, 0, key("626"), 0, { "recover holder hp+100 mp+0", "body pe-9-4-1 holder" }, {}, {} },
        { "627 6260", 627, 10, 0, key("6260"), 0, {}, {}, {} },
        { "627 62", 627, 10, 0, key("62"), 0, {}, {}, {} },
        { "627 625", 627, 10, 0, key("625"), 0, {}, {}, {} },
        { "628 625", 628, 20, 0, key("625"), 0, { "body pe-9-12-1 holder ap-4" }, { "timed 3", "gain 19 20" }, {} },
        { "628 626", 628, 20, 0, key("626"), 0, {}, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Units are reset and the effect is made anew for each row, so a used-up once-per-fight
        // effect or something attached by an earlier row cannot leak into this one. The draw has
        // to be set before raise(), because the roll happens inside the callback.
        resetUnits();
        setDraw(c.draw);
        raise(make(c.id, c.p1, c.p2), c.event);
        EXPECT_EQ(c.notices, notices());
        EXPECT_EQ(c.holder, attached(_holder));
        EXPECT_EQ(c.other, attached(_other));
    }
}

// Every p1-th landed normal hit of a fight adds fire; entering a fight counts from 0 again.
TEST_F(EquipEffectProcTest, EveryThirdLandedHitBurns)
{
    EquipEffect* every3 = make(641, 3, 50);
    // A period of 0 must mean that the effect does not fire, and must not end in a division by
    // zero. Both effects write to the same record, so a burn from this one would appear as extra
    // lines in the expected list.
    EquipEffect* never = make(641, 0, 50);
    Lines burns;
    for (int n = 1; n <= 9; ++n) {
        raise(every3, normal());
        // A miss after each landed hit shows that only landed hits are counted. If misses counted
        // too, the burns would no longer fall on hits 3, 6 and 9.
        raise(every3, normal(false, false));
        raise(never, normal());
        for (const std::string& line : notices())
            burns.push_back(std::to_string(n) + " " + line);
    }
    const Lines expected = { "3 damage other 1 50", "3 scene pe-9-1-1 scene_unit other dp-1", "6 damage other 1 50",
        "6 scene pe-9-1-1 scene_unit other dp-1", "9 damage other 1 50", "9 scene pe-9-1-1 scene_unit other dp-1" };
    EXPECT_EQ(expected, burns);
    // The tenth landed hit brings the count to 1, and entering a fight clears it. The next two
    // hits reach 2 and stay silent; without the reset they would be counted as 11 and 12, and the
    // twelfth would burn.
    raise(every3, normal());
    enter(every3);
    raise(every3, normal());
    raise(every3, normal());
    EXPECT_EQ(Lines {}, notices()) << "a new fight counts from 0";
}

// The first wound of a fight slows the attacker; every wound, up to three, cuts the hits taken.
TEST_F(EquipEffectProcTest, WoundsCutLaterHitsUpToThreeTimes)
{
    auto* effect = static_cast<EquipEffect_620*>(make(620, 10, 20));
    // Sends a fresh hit of 100 physical and 5 fire through the effect and returns what is left of
    // both. The effect gets the untouched amounts in first and changes only the copy, so each call
    // measures the current cut and not a sum of earlier ones.
    auto cut = [&] {
        DamageInfo first;
        first.damage[DAMAGE_PHYSICAL] = 100;
        first.damage[DAMAGE_FIRE] = 5;
        DamageInfo hit = first;
        effect->afterBeDamageCalculation(_holder, _other, first, &hit);
        return std::to_string(hit.damage[DAMAGE_PHYSICAL]) + " " + std::to_string(hit.damage[DAMAGE_FIRE]);
    };
    EXPECT_EQ("100 5", cut());
    // Each wound adds 10 % up to 30 %, so physical damage goes 90, 80, 70 and the fourth wound
    // changes nothing. The small fire amount pins the rounding: of 5, the losses 0.5, 1 and 1.5
    // take off 0, 1 and 1, leaving 5, 4 and 4.
    const char* expected[] = { "90 5", "80 4", "70 4", "70 4" };
    for (const char* amounts : expected) {
        raise(effect, wound());
        EXPECT_EQ(amounts, cut()) << "wound " << effect->getCounter();
    }
    EXPECT_EQ((Lines { "timed 3600", "gain 19 -20" }), attached(_other)) << "slowed once";
    enter(effect);
    EXPECT_EQ("100 5", cut());
}

// Skill 114005 arms three charges: the next normal hits lose 99, 66 and 33 % and each heals;
// a skill hit between them is lowered by the current share without spending it; leaving ends it.
TEST_F(EquipEffectProcTest, ChargesOfTheSkillSoftenTheNextNormalHits)
{
    auto* effect = static_cast<EquipEffect_555*>(make(555, 10, 0));
    // Returns the remaining damage of a 1000 point hit as the first line, followed by the notices,
    // so that one comparison covers both the reduction and the heal. It calls the effect directly,
    // since raise() has no event for damage calculation.
    auto strike = [&](DamageMode mode) {
        DamageInfo first;
        first.mode = mode;
        first.damage[DAMAGE_PHYSICAL] = 1000;
        DamageInfo hit = first;
        effect->afterDamageCalculation(_holder, _other, first, &hit);
        Lines out = notices();
        out.insert(out.begin(), std::to_string(hit.damage[DAMAGE_PHYSICAL]));
        return out;
    };
    EXPECT_EQ(Lines { "1000" }, strike(DamageMode::ATTACK));
    raise(effect, skill(114004));
    EXPECT_EQ(0, effect->getCounter());
    raise(effect, skill(114005));
    EXPECT_EQ((Lines { "10", "recover holder hp+100 mp+0" }), strike(DamageMode::ATTACK));
    // Struck after the first charge is gone, so the current share is 66 % and 340 is left. The
    // normal hit that follows also leaves 340, which proves that the skill hit took no charge;
    // only normal hits heal, by 10 % of 1000.
    EXPECT_EQ(Lines { "340" }, strike(DamageMode::SKILL));
    EXPECT_EQ((Lines { "340", "recover holder hp+100 mp+0" }), strike(DamageMode::ATTACK));
    EXPECT_EQ((Lines { "670", "recover holder hp+100 mp+0" }), strike(DamageMode::ATTACK));
    EXPECT_EQ(Lines { "1000" }, strike(DamageMode::ATTACK));
    // Armed again so that leaving the fight has charges to clear. If they survived, the last
    // strike would leave 10 instead of 1000.
    raise(effect, skill(114005));
    effect->onLeaveBattle(_holder, _other, BattleResult::WON);
    EXPECT_EQ(Lines { "1000" }, strike(DamageMode::ATTACK));
}

// After skill 114003 the target's mark answers each normal hit it takes for 4 s with lightning
// from the holder, of p1 % of the holder's average attack at the time of the skill.
TEST_F(EquipEffectProcTest, MarkOfTheSkillAnswersNormalHitsOnTheTarget)
{
    raise(make(553, 50, 0), skill(114003));
    // Raised only after the mark is set. The answer must stay at 50 % of the earlier 100, which is
    // 50; an effect that read the attack at the time of the hit would deal 150.
    _holder->attack = 300;
    auto takes = [&](DamageMode mode) {
        DamageInfo hit;
        hit.mode = mode;
        hit.hit = true;
        // The mark sits on the other unit, so the roles are swapped here: _other is the wounded
        // holder of the effect and _holder the attacker. All effects of the unit are asked, as the
        // test has no pointer to the mark.
        for (SkillEffect* effect : _other->getSkillEffects())
            effect->onDamagedByEnemy(_other, _holder, hit, 10);
        return notices();
    };
    EXPECT_EQ(Lines { "damage other 3 50" }, takes(DamageMode::ATTACK));
    EXPECT_EQ(Lines {}, takes(DamageMode::SKILL));
    // Goes close to the end of the 4 seconds, where the mark still has to answer. The further 0.2
    // passes the limit, after which nothing may remain attached.
    seconds(3.9f);
    EXPECT_EQ(Lines { "damage other 3 50" }, takes(DamageMode::ATTACK));
    seconds(0.2f);
    EXPECT_EQ(Lines {}, attached(_other));
}

// The members that act once a fight do so again only after the next fight starts.
TEST_F(EquipEffectProcTest, OncePerFightMembersWaitForTheNextFight)
{
    struct Case {
        unsigned id;
        int p1;
        int p2;
        Event event;
    };
    const Case cases[] = {
        { 619, 60, 25, skill(1) },
        { 603, 60, 20, wound() },
        { 645, 60, 250, wound() },
        { 629, 60, 0, wound() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        resetUnits();
        EquipEffect* effect = make(c.id, c.p1, c.p2);
        raise(effect, c.event);
        // Reading the notices also empties the record, so the next check sees only what the second
        // event causes.
        EXPECT_FALSE(notices().empty());
        raise(effect, c.event);
        EXPECT_EQ(Lines {}, notices()) << "the same fight";
        enter(effect);
        // Entering the fight resets the effect, and this resets the units, so the condition of the
        // row holds again whatever the first round left behind, for example mana at 0.5 of the
        // maximum for 619.
        resetUnits();
        raise(effect, c.event);
        EXPECT_FALSE(notices().empty()) << "the next fight";
    }
}

// 616 kills a hit monster by the chance of its rank, 606 hurts an attacking one; neither touches a
// boss, and 616 ignores hits over time.
TEST_F(EquipEffectProcTest, MonsterKillersByRank)
{
    struct Case {
        unsigned id;
        int rank;
        uint32_t draw;
        bool overTime;
        Lines seen;
    };
    // The draws mark the chance by rank for 616 with 10 and 20: rank 1 succeeds at 9 and fails at
    // 10, rank 2 still succeeds at 19, rank 3 succeeds at 1 and fails at 2, and rank 4 fails even
    // at 0. For 606 the rank changes the amount instead: all 1000 hit points at rank 1, a quarter
    // at rank 3, none at rank 4.
    const Case cases[] = {
        { 616, 1, 9, false, { "damage m 0 1000", "body pe-3-4-2 m" } },
        { 616, 1, 10, false, {} },
        { 616, 2, 19, false, { "damage m 0 1000", "body pe-3-4-2 m" } },
        { 616, 3, 1, false, { "damage m 0 1000", "body pe-3-4-2 m" } },
        { 616, 3, 2, false, {} },
        { 616, 4, 0, false, {} },
        { 616, 1, 0, true, {} },
        { 606, 1, 0, false, { "damage m 0 1000", "body pe-3-4-2 m" } },
        { 606, 3, 0, false, { "damage m 0 250", "body pe-3-4-2 m" } },
        { 606, 4, 0, false, {} },
        { 606, 2, 0, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " rank " + std::to_string(c.rank));
        auto* monster = new Monster();
        monster->setIndexKey(newIncID());
        monster->setRank(c.rank);
        monster->setMaxHP(1000);
        monster->setCurHP(1000);
        EntityMgr::singleton()->addEntity(monster);
        // Gives up the reference from new; from here the entity manager keeps the monster alive,
        // until it is removed at the end of the row.
        monster->release();
        setDraw(c.draw);
        DamageInfo hit;
        hit.hit = true;
        hit.overTime = c.overTime;
        EquipEffect* effect = make(c.id, 10, 20);
        if (c.id == 616)
            effect->onHitEnemy(_holder, monster, 10, hit);
        else
            effect->onDamagedByEnemy(_holder, monster, hit, 10);
        Lines seen;
        for (std::string line : notices()) {
            // Each monster gets a new index key, so its name in the record cannot be written into
            // the table. It is replaced by "m" before comparing.
            const std::string key = "ik" + std::to_string(monster->getIndexKey());
            const std::size_t at = line.find(key);
            if (at != std::string::npos)
                line.replace(at, key.size(), "m");
            seen.push_back(line);
        }
        EXPECT_EQ(c.seen, seen);
        EntityMgr::singleton()->removeEntityWithIK(monster->getIndexKey());
    }
}

// 642 spends mana on cold damage while the holder has its share, and with the piece of template
// 303117 in slot 6 may also freeze; its scene is shown either way.
TEST_F(EquipEffectProcTest, ManaIntoColdDamage)
{
    EquipEffect* effect = make(642, 50, 30);
    raise(effect, normal());
    EXPECT_EQ((Lines { "damage other 2 50", "scene pe-9-2-1 scene_unit other dp-1" }), notices());
    // The holder starts with 100 of 200 mana, and 60 are spent. The 40 left are 20 % of the
    // maximum, below the required 30 %, so the second hit shows the scene but neither deals damage
    // nor spends mana.
    EXPECT_EQ(40, _holder->getCurMP()) << "int(0.3 x 200) drained";
    _holder->setCurMP(40);
    raise(effect, normal());
    EXPECT_EQ(Lines { "scene pe-9-2-1 scene_unit other dp-1" }, notices()) << "20 % of the mana";
    EXPECT_EQ(40, _holder->getCurMP());

    _player->setMaxMP(100);
    // With no mana the damage part stays out, and only the freeze that comes with the worn piece
    // can act. Its roll succeeds at 19 and fails at 20.
    _player->setCurMP(0);
    wearPiece(303117, 6);
    setDraw(19);
    DamageInfo hit;
    hit.hit = true;
    effect->onHitEnemy(_player, _other, 10, hit);
    // Called for the frame it runs and to empty the record; the lines themselves are not compared.
    notices();
    EXPECT_EQ((Lines { "timed 1", "froze", "timed 3", "gain 19 -0.1" }), attached(_other));
    resetUnits();
    setDraw(20);
    effect->onHitEnemy(_player, _other, 10, hit);
    EXPECT_EQ(Lines {}, attached(_other));
}

// 626 on a normal wound protects the player and, one frame later, its key lets 627 heal.
TEST_F(EquipEffectProcTest, KeyOfOneMemberWakesAnotherNextFrame)
{
    _player->addItemBuff(make(627, 10, 0), true);
    const int maxHP = _player->getFinMaxHP();
    // Below 10 hit points a tenth would be 0 in integer division and the heal could not be seen.
    // Starting at 1 leaves room for it below the maximum.
    ASSERT_GE(maxHP, 10);
    _player->setCurHP(1);
    // Makes the record call the player "holder", as the expected lines do.
    _log->holderIK = _player->getIndexKey();
    DamageInfo hit;
    hit.hit = true;
    make(626, 100, 0)->onDamagedByEnemy(_player, _other, hit, 10);
    // Has to come before notices(), because that call runs the frame in which the key reaches 627.
    // The two checks around it show that the heal is delayed and not part of the wound itself.
    EXPECT_EQ(1, _player->getCurHP()) << "before the next frame";
    EXPECT_EQ((Lines { "body pe-9-3-2 holder", "trigger 626",
                  "recover holder hp+" + std::to_string(maxHP / 10) + " mp+0", "body pe-9-4-1 holder" }),
        notices());
    EXPECT_EQ(1 + maxHP / 10, _player->getCurHP());
    EXPECT_EQ((Lines { "timed 2", "protect" }), attached(_player));
    _player->removeAllItemBuffs(true, true);
}

// Every effect of the shipped table, held by a unit without maximum hit points or mana (a monster
// without mana, a unit not set up yet) and given ordinary and extreme parameters, goes through every
// hook and, with the extreme ones, two seconds of its fight: nothing divides by zero, overflows or
// answers a value that is not finite.
TEST_F(EquipEffectProcTest, EveryEffectCopesWithoutMaximumsAndWithExtremeParameters)
{
    std::vector<unsigned> ids;
    EntityMgr::singleton()->forEachTemplateWithType<EquipEffectTemplate>([&ids](EquipEffectTemplate* temp) {
        ids.push_back(temp->getID());
        return true;
    });
    // Without this an empty or badly loaded table would let the loops below pass without testing
    // anything.
    ASSERT_GT(ids.size(), 400u);
    const int params[][2] = { { 0, 0 }, { 100, 100 }, { INT_MAX, INT_MAX }, { INT_MIN, INT_MIN } };
    for (const auto& p : params) {
        for (unsigned id : ids) {
            SCOPED_TRACE(std::to_string(id) + " with " + std::to_string(p[0]) + ", " + std::to_string(p[1]));
            resetUnits();
            for (Unit* unit : { static_cast<Unit*>(_holder), static_cast<Unit*>(_other) }) {
                // Zero maximums turn each share, such as current by maximum hit points, into 0 /
                // 0, which an effect has to catch before it uses the result.
                unit->setMaxHP(0);
                unit->setCurHP(0);
                unit->setMaxMP(0);
                unit->setCurMP(0);
            }
            EquipEffect* effect = make(id, p[0], p[1]);
            for (int a = 0; a < UNIT_ATTRIB_COUNT; ++a) {
                EXPECT_TRUE(std::isfinite(effect->getAttribGain(_holder, UnitAttrib(a)))) << "attribute " << a;
                // Called only to run its calculation with these parameters; the answer is not
                // checked.
                effect->getAttribBenefit(_holder, UnitAttrib(a));
            }
            enter(effect);
            // The ids and keys are ones that effects react to: 114005 arms 555, 102003 belongs to
            // 522, 114004 to 554, and the keys wake 628 and 627. Other values would leave those
            // branches unvisited.
            for (const Event& event : { skill(114005), skill(102003), normal(true), skillHit(114004), kDodge, kKill,
                     wound(), key("625"), key("626") })
                raise(effect, event);
            int own[UNIT_ATTRIB_COUNT] = {};
            int other[UNIT_ATTRIB_COUNT] = {};
            DamageInfo first;
            first.damage[DAMAGE_PHYSICAL] = INT_MAX;
            first.damage[DAMAGE_POISON] = INT_MIN;
            // One damage value passes through all the calculation hooks in turn, so each works on
            // the result of the one before, starting from the largest and the smallest int.
            DamageInfo hit = first;
            effect->beforeDamageCalculation(_holder, _other, own, other, first, &hit);
            effect->afterDamageCalculation(_holder, _other, first, &hit);
            effect->afterBeDamageCalculation(_holder, _other, first, &hit);
            bool protect = false;
            effect->beDamaging(_holder, hit, &protect);
            // Two seconds of the fight in coarse steps: each timer and periodic effect fires.
            if (p[0] == INT_MAX || p[0] == INT_MIN) {
                // Nine steps of 0.25 make 2.25 seconds, enough for an effect with a period of one
                // second to fire twice. Both the director and the entity manager are moved on, by
                // the same amount.
                for (int step = 0; step < 9; ++step) {
                    engine::Director::getInstance()->mainLoop(0.25f);
                    EntityMgr::singleton()->update(0.25f);
                }
            }
            leave(effect);
            // Runs what the hooks left for the next frame, as trigger keys are, before the next
            // effect is made.
            frames(1);
        }
    }
}

} // namespace
