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
        int done = 0;
        for (const Step& step : steps) {
            const int frame = int(step.at * 60.0f + 0.5f);
            frames(frame - done);
            done = frame;
            EXPECT_EQ(step.seen, look(effect)) << "at " << step.at << " s";
        }
    }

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
        Lines after = {}; // two seconds after the fight ended
    };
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
        if (auto* timed = dynamic_cast<EquipEffectTimed*>(effect)) {
            EXPECT_FALSE(timed->hasTimer());
        }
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
    setDraw(50);
    wound(effect);
    EXPECT_EQ(Lines { "no flag" }, look(effect));
    setDraw(49);
    wound(effect);
    EXPECT_EQ((Lines { "body pe-9-3-3 holder", "holder: timed 3", "holder: shield", "flag" }), look(effect));
    frames(60 * 3 + 6);
    wound(effect);
    EXPECT_EQ(Lines { "flag" }, look(effect)) << "resting";
    frames(60 * 5);
    wound(effect);
    EXPECT_EQ((Lines { "body pe-9-3-3 holder", "holder: timed 3", "holder: shield", "flag" }), look(effect));
    leave(effect);
    EXPECT_EQ((Lines { "holder: timed 3", "holder: shield", "no flag" }), look(effect));
}

// 9044 lends the holder its dodge only against an enemy of better hit.
TEST_F(EquipEffectFightTest, DodgeAgainstAnEnemyOfBetterHit)
{
    EquipEffect* effect = make(9044, 0, 0);
    enter(effect);
    EXPECT_EQ(Lines {}, look(effect)) << "equal hit";
    _other->setHit(5);
    enter(effect);
    EXPECT_EQ(Lines { "holder: gain 16 100" }, look(effect));
}

} // namespace
