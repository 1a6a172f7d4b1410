/*
 * Runs equipment effects through a stepped fight and compares what they announce, attach and
 * answer at chosen moments. In the table test an effect is made, entered, followed by follow() up
 * to each moment, left, and looked at once more after 120 further frames. look() turns the state
 * into one list of text lines, so a step passes only if the whole list matches in content and
 * order. The other tests call the hooks in their own order to check a wound, a better hit and the
 * player's costumes, where what is worn or set before entering decides the result.
 */
#include "src/model/skill/EquipEffectFight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/model/skill/EquipEffectWorld.h"

namespace
{

using namespace equip_effect_test;

// What the test sees at a moment of the fight: the notices since the last look, then the timed
// lists of the holder and of the enemy, then the member's own answers where it has any.
struct Step {
    float at; // seconds since the fight started
    Lines seen;
};

class EquipEffectFightTest : public EquipEffectWorld
{
protected:
    // The order of the pushes is the order in which the expected lines must be written. An effect
    // of neither class below adds no answer line, so an empty list means that nothing was
    // announced and nothing is attached.
    Lines look(EquipEffect* effect)
    {
        Lines out = notices();
        for (const std::string& line : attached(_holder))
            out.push_back("holder: " + line);
        for (const std::string& line : attached(_other))
            out.push_back("other: " + line);
        if (auto* timed = dynamic_cast<EquipEffect_617*>(effect))
            out.push_back("answers " + number(timed->getAttribGain(_holder, ATTRIB_ATTACK_SPEED)) + " "
                + std::to_string(timed->getAttribBenefit(_holder, ATTRIB_CRITICAL_DAMAGE)));
        if (auto* flagged = dynamic_cast<EquipEffectTimedFlag*>(effect))
            out.push_back(flagged->getFlag() ? "flag" : "no flag");
        return out;
    }

    // Steps the frames up to each moment and compares what is seen there.
    void follow(EquipEffect* effect, const std::vector<Step>& steps)
    {
        // Counts frames from the start of the fight, so the moments must rise and follow() must
        // come straight after entering. For moments 0.9 and 1.1 it runs 54 frames and then only 12
        // more.
        int done = 0;
        for (const Step& step : steps) {
            // Adding a half rounds to the nearest frame. A product such as 4.9 x 60 may come out
            // just below 294 in float, and plain truncation would then stop a frame early.
            const int frame = int(step.at * 60.0f + 0.5f);
            frames(frame - done);
            done = frame;
            EXPECT_EQ(step.seen, look(effect)) << "at " << step.at << " s";
        }
    }

    // Calls only the hook, with the damage of 10 given both in the hit and as the amount.
    void wound(EquipEffect* effect)
    {
        DamageInfo hit;
        hit.hit = true;
        hit.damage[DAMAGE_PHYSICAL] = 10;
        effect->onDamagedByEnemy(_holder, _other, hit, 10);
    }
};

// The fight members, entered at 0 s and followed frame by frame. The holder has an average and a
// maximum attack of 100, 500 of 1000 hit points and 100 of 200 mana; the enemy 1000 hit points.
TEST_F(EquipEffectFightTest, TimedMembersStepWithTheFight)
{
    struct Case {
        const char* name;
        unsigned id;
        int p1;
        int p2;
        std::vector<Step> steps;
        // Left out, it expects complete silence. Effects that always give an answer line must name
        // it here, such as "no flag" or "answers 0 0".
        Lines after = {}; // two seconds after the fight ended
    };
    // Moments around a tick lie on both sides of it, so a timer that is early or late fails. 617
    // adds 10 and 5 every 2 s and stops at 30 and 15 after the third step. 646 loses 15 each
    // second, 100 to 85 to 70 to 40 at 4.5 s, then stays at -30. 622 gives 10 % of 200 mana, so
    // 20. The last step of 644 expects no second damage notice.
    const Case cases[] = {
        { "617 grows three times", 617, 10, 5,
            { { 1.0f, { "answers 0 0" } }, { 2.5f, { "answers 10 5" } }, { 4.5f, { "answers 20 10" } },
                { 6.5f, { "answers 30 15" } }, { 12.0f, { "answers 30 15" } } },
            { "answers 0 0" } },
        { "630 sure hits end at 5 s", 630, 0, 0,
            { { 4.9f, { "no flag" } }, { 5.1f, { "flag" } }, { 9.0f, { "flag" } } }, { "no flag" } },
        { "643 misses start at 5 s", 643, 50, 0, { { 4.9f, { "no flag" } }, { 5.1f, { "flag" } } }, { "no flag" } },
        { "640 pays every second", 640, 10, 5,
            { { 0.9f, {} }, { 1.1f, { "damage holder 0 50" } }, { 2.1f, { "damage holder 0 50" } } } },
        { "644 piles up, then kills", 644, 500, 3,
            { { 0.9f, {} }, { 1.1f, { "holder: gain 19 0" } },
                { 3.1f, { "holder: gain 19 0", "holder: gain 19 5", "holder: gain 19 10" } },
                { 4.1f,
                    { "damage holder 0 1100", "body pe-3-4-2 holder", "holder: gain 19 0", "holder: gain 19 5",
                        "holder: gain 19 10" } },
                { 6.1f, { "holder: gain 19 0", "holder: gain 19 5", "holder: gain 19 10" } } } },
        { "646 fades into a loss", 646, 100, 0,
            { { 0.5f, { "holder: timed 1", "holder: gain 3 100" } },
                { 1.5f, { "holder: timed 1", "holder: gain 3 85" } },
                { 2.5f, { "holder: timed 1", "holder: gain 3 70" } },
                { 4.5f, { "holder: timed 1", "holder: gain 3 40" } },
                { 5.5f, { "holder: timed 1", "holder: gain 3 -30" } },
                { 8.5f, { "holder: timed 1", "holder: gain 3 -30" } } } },
        { "661 slows the enemy down to 30", 661, 0, 0,
            { { 0.5f, {} }, { 1.5f, { "other: timed 1", "other: gain 19 -10" } },
                { 2.5f, { "other: timed 1", "other: gain 19 -20" } },
                { 3.5f, { "other: timed 1", "other: gain 19 -30" } },
                { 5.5f, { "other: timed 1", "other: gain 19 -30" } } } },
        { "665 cold every second", 665, 0, 0,
            { { 0.9f, {} }, { 1.1f, { "damage other 2 10", "scene pe-9-2-1 scene_unit other dp-1" } } } },
        { "615 lightning and its scene", 615, 30, 0,
            { { 0.1f,
                  { "scene pe-9-6-1 scene_unit other", "other: every 1 x0: damage", "other: every 1 x0 now: scene" } },
                { 1.05f,
                    { "damage other 3 30", "scene pe-9-6-1 scene_unit other", "other: every 1 x0: damage",
                        "other: every 1 x0 now: scene" } } } },
        { "622 mana every second", 622, 10, 0,
            { { 0.5f, { "body pe-9-4-1 holder", "holder: every 1 x0: recover" } },
                { 1.5f, { "recover holder hp+0 mp+20", "holder: every 1 x0: recover" } } } },
        { "9013 shield of mana", 9013, 50, 0, { { 0.5f, { "body pe-9-3-1 holder", "holder: shield" } } } },
        { "9035 drains every 2 s", 9035, 25, 0,
            { { 1.5f, { "holder: every 2 x0: free" } },
                { 2.5f, { "damage other 0 25", "recover holder hp+25 mp+0", "holder: every 2 x0: free" } } } },
        { "9041 weakens for the fight", 9041, 10, 5,
            { { 0.5f,
                { "other: gain 4 -10", "other: benefit 7 -5", "other: benefit 8 -5", "other: benefit 9 -5",
                    "other: benefit 10 -5" } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetUnits();
        EquipEffect* effect = make(c.id, c.p1, c.p2);
        enter(effect);
        follow(effect, c.steps);
        leave(effect);
        // Only the timed members have a timer to ask for. It must be gone as soon as the fight is
        // left, before any further frame runs.
        if (auto* timed = dynamic_cast<EquipEffectTimed*>(effect)) {
            EXPECT_FALSE(timed->hasTimer());
        }
        // The reset comes before the wait, so that what shows up afterwards comes from an effect
        // that went on working after the fight.
        resetUnits();
        frames(120);
        EXPECT_EQ(c.after, look(effect)) << "after the fight";
    }
}

// 662 raises a shield on half the wounds and then waits 8 s before it may again.
TEST_F(EquipEffectFightTest, ShieldOnAWoundThenEightSecondsOfRest)
{
    EquipEffect* effect = make(662, 0, 0);
    enter(effect);
    // Draws of 50 and then 49 test both sides of the chance: a roll succeeds only when the draw is
    // below 50.
    setDraw(50);
    wound(effect);
    EXPECT_EQ(Lines { "no flag" }, look(effect));
    setDraw(49);
    wound(effect);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // of its own arguments.
    EXPECT_EQ((Lines { "body pe-9-3-3 holder", "holder: timed 3", "holder: shield", "flag" }), look(effect));
    // 186 frames are 3.1 s, past the 3 s of the shield but within the rest. The draw is still 49,
    // so only the rest holds the effect back.
    frames(60 * 3 + 6);
    wound(effect);
    EXPECT_EQ(Lines { "flag" }, look(effect)) << "resting";
    // Brings the time since the first shield to 8.1 s. The wound at 3.1 s must not have restarted
    // the rest, or only 5 s of it would have passed.
    frames(60 * 5);
    wound(effect);
    EXPECT_EQ((Lines { "body pe-9-3-3 holder", "holder: timed 3", "holder: shield", "flag" }), look(effect));
    leave(effect);
    // Leaving lowers the flag but does not take the shield off the holder.
    EXPECT_EQ((Lines { "holder: timed 3", "holder: shield", "no flag" }), look(effect));
}

// 9044 lends the holder its dodge only against an enemy of better hit.
TEST_F(EquipEffectFightTest, DodgeAgainstAnEnemyOfBetterHit)
{
    EquipEffect* effect = make(9044, 0, 0);
    enter(effect);
    EXPECT_EQ(Lines {}, look(effect)) << "equal hit";
    _other->setHit(5);
    // The first entry attached nothing, so the one line expected below comes from this second
    // entry, made after the enemy's hit was raised.
    enter(effect);
    EXPECT_EQ(Lines { "holder: gain 16 100" }, look(effect));
}

// The player's costumes and pieces change some rules: 630's sure hits last 7 s with costume
// 229033 in slot 3, 644 lasts four seconds more with piece 313117 in slot 7, 629 takes its
// threshold from the special of costume 229032 in slot 3, and 632 works only with costume 219027
// in slot 2, on the first normal hit taken in each fight.
TEST_F(EquipEffectFightTest, CostumesAndPiecesOfThePlayer)
{
    // The log names units by index key. Without this the player's notices would not read "holder".
    _log->holderIK = _player->getIndexKey();
    auto* sure = static_cast<EquipEffectTimedFlag*>(make(630, 0, 0));
    sure->onEnterBattle(_player, _other);
    seconds(5.5f);
    EXPECT_TRUE(sure->getFlag()) << "without the costume";
    // The costume is put on before the second entry, which also lowers the flag raised in the
    // first round.
    wearCostume(229033, 3);
    sure->onEnterBattle(_player, _other);
    seconds(6.5f);
    EXPECT_FALSE(sure->getFlag());
    seconds(1.0f);
    EXPECT_TRUE(sure->getFlag());
    sure->onLeaveBattle(_player, _other, BattleResult::WON);

    auto* rush = static_cast<EquipEffect_644*>(make(644, 0, 3));
    wearPiece(313117, 7);
    rush->onEnterBattle(_player, _other);
    // Parameter 3 and the four extra seconds make 7, and the payment falls on the next second, the
    // 8th. At 7.5 s the timer must therefore still run.
    seconds(7.5f);
    EXPECT_EQ(7, rush->getCounter());
    EXPECT_TRUE(rush->hasTimer());
    seconds(1.0f);
    EXPECT_EQ(8, rush->getCounter());
    EXPECT_FALSE(rush->hasTimer()) << "the player paid at the 8th second";
    _player->removeAllSkillBuffs(true, true);
    notices();

    EquipEffect* guard = make(629, 10, 0);
    // Half the hit points lie between the two thresholds, 10 and 60, so the costume alone decides
    // whether the shield comes.
    _player->setCurHP(_player->getFinMaxHP() / 2);
    DamageInfo hit;
    hit.hit = true;
    guard->onDamagedByEnemy(_player, _other, hit, 10);
    EXPECT_EQ(Lines {}, notices()) << "threshold 10 %";
    Equipment* costume = wearCostume(229032, 3);
    // The first parameter of this special, 60, takes the place of the 10 given to the guard, which
    // was made before the costume was worn.
    costume->addSpecial(make(1, 60, 0));
    guard->onDamagedByEnemy(_player, _other, hit, 10);
    EXPECT_EQ(Lines { "body pe-9-3-2 holder" }, notices()) << "threshold 60 % from the costume";
    _player->removeAllSkillBuffs(true, true);

    // Builds a fresh blow for each call, so a reduction seen in one result cannot carry over into
    // the next.
    auto taken = [&](EquipEffect* effect, DamageMode mode) {
        DamageInfo blow;
        blow.mode = mode;
        blow.damage[DAMAGE_PHYSICAL] = 5000;
        blow.damage[DAMAGE_FIRE] = 20000;
        effect->beDamaging(_player, blow, nullptr);
        return std::to_string(blow.damage[DAMAGE_PHYSICAL]) + " " + std::to_string(blow.damage[DAMAGE_FIRE]);
    };
    EquipEffect* softened = make(632, 0, 0);
    softened->onEnterBattle(_player, _other);
    EXPECT_EQ("5000 20000", taken(softened, DamageMode::ATTACK)) << "without the costume";
    wearCostume(219027, 2);
    softened->onEnterBattle(_player, _other);
    // A skill blow passes unchanged and does not use up the protection, which the normal blow
    // after it still gets.
    EXPECT_EQ("5000 20000", taken(softened, DamageMode::SKILL));
    EXPECT_EQ("1 2", taken(softened, DamageMode::ATTACK));
    EXPECT_EQ("5000 20000", taken(softened, DamageMode::ATTACK)) << "spent";
    // Entering again restores the protection that the earlier normal hit had used up.
    softened->onEnterBattle(_player, _other);
    EXPECT_EQ("1 2", taken(softened, DamageMode::ATTACK)) << "the next fight";
    _player->clearAllFashions();
}

} // namespace
