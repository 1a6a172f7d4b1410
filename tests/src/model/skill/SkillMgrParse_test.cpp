/*
 * Checks how the steps a Lua skill returns become a chain of behaviours, and what that chain does
 * to two fighting units. A test writes its steps as Lua text into a global, skill 7 hands them
 * back, and SkillMgr builds the chain from them. Using a skill only places the chain on the
 * caster; the caster's update moves it on, so the tests advance time by hand. Results are read
 * from the client messages, the effects attached to each unit, the hit points and the log. The
 * last test needs neither units nor Lua and checks how a single step converts its values.
 */
#include "src/model/skill/SkillMgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "mylib/common/behavior.h"
#include "src/control/ScriptMgr.h"
#include "src/model/skill/SkillBehavior.h"
#include "src/model/skill/SkillEffectSingle.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/skill/SkillFixture.h"
#include "support/tempfolder.h"

namespace
{

using skill_fixture::FightUnit;

// Skill 7 answers the global `steps`; its conditions answer what their names say, "gate" answers
// the global of that name when it is asked.
const char* kSkillScript = R"(
g_skills = {
  [7] = {
    use = function(user, target, lv)
      seen = tostring(user and user._ik) .. " " .. tostring(target and target._ik) .. " " .. lv
      return steps
    end,
    yes = function() return true end,
    no = function() return false end,
    broken = function() error("condition broke") end,
    gate = function(user, target, lv)
      asked = (asked or "") .. tostring(user and user._ik) .. "/" .. tostring(target and target._ik) .. "/" .. lv .. ";"
      return gate
    end,
  },
}
)";

// Adds a running Lua state holding skill 7 to the two units and the message log of the base
// fixture.
class SkillUseTest : public skill_fixture::SkillFixture
{
protected:
    // A quarter is exact in binary, so four updates add up to exactly one second and the timings
    // below have no rounding at their edges.
    static constexpr float kStep = 0.25f;

    void SetUp() override
    {
        SkillFixture::SetUp();
        // The script has to be on disk and named as root file before start() reads it, and the Lua
        // state is fetched only after a successful start.
        _folder.write("main.lua", kSkillScript);
        ScriptMgr::singleton()->setRootFile({ _folder.path() + "main.lua" });
        ASSERT_TRUE(ScriptMgr::singleton()->start());
        L = ScriptMgr::singleton()->getLuaState();
    }

    void TearDown() override
    {
        // The units and their effects go while the script manager still exists. After the next
        // line L points to a closed state and must not be used.
        SkillFixture::TearDown();
        ScriptMgr::destroySingleton();
        engine::Director::destroyInstance();
    }

    // A failed ASSERT leaves only this function, not the calling test, so the test goes on with
    // the old globals; the Lua error text is in the failure message.
    void run(const std::string& chunk) { ASSERT_EQ(luaL_dostring(L, chunk.c_str()), LUA_OK) << lua_tostring(L, -1); }
    std::string global(const char* name)
    {
        lua_getglobal(L, name);
        // luaL_tolstring pushes the text on top of the value, hence two pops. The text is copied
        // before them, and an unset global reads as "nil".
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }

    // The chain that skill 7 with these steps builds, at level 2, from _a on _b.
    Behavior* parse(const std::string& steps)
    {
        // The steps are left in a global because skill 7 returns that global when it is asked.
        // Parsing only builds the chain: no step runs until a chain is used and the caster
        // updated.
        run("steps = " + steps);
        return SkillMgr::singleton()->parseSkillUse(7, 2, _a, _b);
    }
    // "wait", "fire" or "attach" for each step of the chain.
    static std::vector<std::string> kinds(Behavior* first)
    {
        std::vector<std::string> out;
        // Walks the links from the first behaviour, so a null chain gives an empty list. A
        // behaviour of another class adds "?" instead of being skipped, which makes a comparison
        // fail.
        for (Behavior* b = first; b; b = b->getNextBehavior()) {
            if (dynamic_cast<BehaviorSleep*>(b))
                out.push_back("wait");
            else if (dynamic_cast<SkillTakeEffect*>(b))
                out.push_back("fire");
            else if (dynamic_cast<SkillAttach*>(b))
                out.push_back("attach");
            else
                out.push_back("?");
        }
        return out;
    }
    // Uses skill 7 and steps the caster once by dt.
    void use(const std::string& steps, float dt = 0.0f)
    {
        run("steps = " + steps);
        SkillMgr::singleton()->use(7, 2, _a, _b);
        // Even an update of zero seconds runs the steps up to the first wait that takes time, so
        // the default dt is enough for chains without a delay.
        _a->update(dt);
    }
    std::string keyA() const { return ik(_a); }
    std::string keyB() const { return ik(_b); }

    testing_support::TempFolder _folder;
    lua_State* L = nullptr;
};

// Acting entries do their work once and leave nothing attached. Each row is parsed alone to see a
// single "fire" step, then used and compared with the exact messages it must cause.
TEST_F(SkillUseTest, EachActingEntryFiresItsEffectWithTheEntrysKeys)
{
    _a->setCurHP(60);
    struct Case {
        const char* step;
        // The index keys are handed out at run time, so the rows hold marks that the loop
        // replaces.
        std::vector<std::string> messages; // %A and %B stand for the two index keys
    };
    // Some amounts are derived: sucking 50 percent of 20 damage recovers 10, recovering 3.9 magic
    // points gives 3, and skill 114004 with p1 = 50 turns an attack of 20 into 10 damage. A qte
    // start without perc fires, while one with perc = 0 posts nothing.
    const Case cases[] = {
        { "{ type = 'action', src = 'caster', idx = 4 }", { "C_SKILL_ACTION ik=%A act=4 rate=1.000000" } },
        { "{ type = 'mp loss', src = 'enemy', tgt = 'caster', loss = 7 }", { "C_UNIT_CHANGE_ATTR ik=%A" } },
        { "{ type = 'qte start' }", { "C_QTE_START" } },
        { "{ type = 'qte start', perc = 0 }", {} },
        { "{ type = 'steal', rate = 100 }", {} }, // no player to steal from
        { "{ type = 'fly effect', mode = 1, track = 2, dir = 3, file = 'f', src = 'caster', src_slot = 's1', "
          "tgt = 'enemy', tgt_slot = 's2', time = 0.5 }",
            { "C_SKILL_FLY_EFFECT mode=1 track=2 dir=3 eff=f src_ik=%A src_slot=s1 tgt_ik=%B tgt_slot=s2 "
              "dur=0.500000" } },
        { "{ type = 'skill hurt', tgt = 'enemy', elem = 2, val = 9 }",
            { "C_UNIT_DAMAGE ik=%B mode=1 type=2 d=9 hp=91 prot=0" } },
        { "{ type = 'body effect', file = 'pe', src = 'enemy', slot = 'dp' }",
            { "C_SKILL_BODY_EFFECT ik=%B eff=pe slot=dp key=" } },
        { "{ type = 'suck damage', src = 'caster', tgt = 'enemy', elem = 1, val = 20, suck = 50 }",
            { "C_UNIT_DAMAGE ik=%B mode=1 type=1 d=20 hp=80 prot=0", "C_UNIT_RECOVER ik=%A mode=1 rhp=10 rmp=0" } },
        { "{ type = 'scene effect', file = 'se', root = 'floor', src = 'enemy', slot = 'dp' }",
            { "C_SKILL_SCENE_EFFECT eff=se root=floor pos_ik=%B pos_slot=dp" } },
        { "{ type = 'skill damage', src = 'caster', tgt = 'enemy', elem = 4, val = '12' }",
            { "C_UNIT_DAMAGE ik=%B mode=1 type=4 d=12 hp=88 prot=0" } },
        { "{ type = 'skill attack', src = 'caster', tgt = 'enemy', hit = true }",
            { "C_ATTACK_HIT ik1=%A ik2=%B hit=1 base_dam=25 protect=0 hp=75" } },
        { "{ type = 'skill recover', src = 'caster', hp = 15, mp = 3.9 }",
            { "C_UNIT_RECOVER ik=%A mode=1 rhp=15 rmp=3" } },
        { "{ type = 'single skill', id = 114004, src = 'caster', tgt = 'enemy', p1 = 50, p2 = 0 }",
            { "C_UNIT_DAMAGE ik=%B mode=1 type=4 d=10 hp=90 prot=0" } },
    };
    // Equal bounds leave no room for a random attack value, so the 10 damage of the single skill
    // row is certain.
    _a->minAttack = 20;
    _a->maxAttack = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // The caster starts each row below full health, so the recovering rows have room for their
        // 10 and 15 points, and the enemy at 100, from which the expected hp values are counted.
        _a->setCurHP(60);
        _a->setCurMP(40);
        _b->setCurHP(100);
        _a->attackHit = DamageInfo();
        // Used by the skill attack row alone: 25 physical damage takes the enemy from 100 to 75,
        // and the step's own hit = true makes it land.
        _a->attackHit.damage[DAMAGE_PHYSICAL] = 25;
        // Throws away the messages of the earlier rows, so that the comparison below sees this
        // step's alone.
        messages();
        EXPECT_EQ(kinds(parse(std::string("{ ") + c.step + " }")), std::vector<std::string>({ "fire" }));
        use(std::string("{ ") + c.step + " }");
        std::vector<std::string> expected;
        for (std::string line : c.messages) {
            for (const auto& [mark, key] : { std::pair<std::string, std::string>("%A", keyA()), { "%B", keyB() } })
                for (std::size_t at; (at = line.find(mark)) != std::string::npos;)
                    line.replace(at, mark.size(), key);
            expected.push_back(line);
        }
        // The whole list is compared, so an additional message or another order fails as well.
        EXPECT_EQ(messages(), expected);
        EXPECT_TRUE(_a->getSkillEffects().empty());
        EXPECT_TRUE(_b->getSkillEffects().empty());
    }
    // 50 less the 7 of the mp loss row. The loop resets the caster's magic points but not the
    // enemy's, so the result is still there at the end.
    EXPECT_EQ(_b->getCurMP(), 43);
}

// Staying entries are put on the unit named by src, here the enemy, and not on the caster. Each
// row's check looks at the class of the attached effect and, where it has an amount, at what it
// answers.
TEST_F(SkillUseTest, EachStayingEntryAttachesItsEffectToTheSourceUnit)
{
    struct Case {
        const char* step;
        std::function<bool(SkillEffect*)> check;
    };
    // Builds a check that asks the effect itself, without units. The two weapon rows therefore
    // expect 0: with no unit there is no weapon to match, although the class still has to be
    // right.
    auto gives = [](UnitAttrib attribute, int benefit) {
        return [attribute, benefit](SkillEffect* e) {
            return dynamic_cast<SkillAttribBenefit*>(e) && e->getAttribBenefit(nullptr, nullptr, attribute) == benefit;
        };
    };
    auto gains = [](UnitAttrib attribute, float gain) {
        return [attribute, gain](SkillEffect* e) {
            return dynamic_cast<SkillAttribGain*>(e) && e->getAttribGain(nullptr, nullptr, attribute) == gain;
        };
    };
    const Case cases[] = {
        { "{ type = 'froze', src = 'enemy', qte = true }",
            [](SkillEffect* e) { return dynamic_cast<SkillFroze*>(e); } },
        { "{ type = 'faint', src = 'enemy' }", [](SkillEffect* e) { return dynamic_cast<SkillFaint*>(e); } },
        { "{ type = 'shield', src = 'enemy', val = 30 }",
            [](SkillEffect* e) {
                DamageInfo hit;
                hit.damage[DAMAGE_FIRE] = 50;
                // The shield changes the hit in place: 30 of the 50 fire damage are absorbed and
                // 20 stay. It must run before the return line reads the hit.
                e->beDamaging(nullptr, hit, nullptr);
                return dynamic_cast<SkillShield*>(e) && hit.damage[DAMAGE_FIRE] == 20;
            } },
        { "{ type = 'suck red', src = 'enemy', perc = 50 }",
            [](SkillEffect* e) { return dynamic_cast<SkillSuckRed*>(e); } },
        { "{ type = 'speed up', src = 'enemy', val = 30 }",
            [](SkillEffect* e) { return dynamic_cast<SkillSpeedUp*>(e) && e->getActionRateBenefit(nullptr) == 30; } },
        { "{ type = 'attrib gain', src = 'enemy', attr = 5, gain = 12.5 }", gains(ATTRIB_MAX_HP, 12.5f) },
        { "{ type = 'weapon gain', src = 'enemy', attr = 5, gain = 12.5, weap = 10 }", gains(ATTRIB_MAX_HP, 0.0f) },
        { "{ type = 'attrib benefit', src = 'enemy', attr = 4, bene = -3 }", gives(ATTRIB_DEFENSE, -3) },
        { "{ type = 'weapon benefit', src = 'enemy', attr = 4, bene = 3, weap = 11 }", gives(ATTRIB_DEFENSE, 0) },
        { "{ type = 'damage back', src = 'enemy', mode = 1, perc = 50, dam = 4 }",
            [](SkillEffect* e) {
                auto* back = dynamic_cast<SkillDamageBack*>(e);
                // The script gives percent and the effect keeps a fraction, so perc = 50 is read
                // back as 0.5.
                return back && back->getMode() == DamageMode::SKILL && back->getRate() == 0.5f
                    && back->getDamage() == 4;
            } },
        { "{ type = 'double attack', src = 'enemy', perc = 100 }",
            [](SkillEffect* e) { return dynamic_cast<SkillDoubleAttack*>(e); } },
        { "{ type = 'skill benefit', src = 'enemy', skill = 9, bene = 2 }",
            [](SkillEffect* e) { return e->getSkillBenefit(nullptr, 9) == 2 && e->getSkillBenefit(nullptr, 8) == 0; } },
        { "{ type = 'recover change', src = 'enemy', perc = -50 }",
            [](SkillEffect* e) {
                int amount = 10;
                // The amount is changed through the pointer: -50 percent of 10 leaves 5.
                e->afterRecoverCalculation(nullptr, DamageMode::SKILL, ATTRIB_MAX_HP, 10, &amount);
                return dynamic_cast<SkillRecoverChange*>(e) && amount == 5;
            } },
        { "{ type = 'be damage change', src = 'enemy', attack = 10, physics = 20.9, fire = -50 }",
            [](SkillEffect* e) {
                DamageInfo first;
                first.damage[DAMAGE_PHYSICAL] = 100;
                first.damage[DAMAGE_FIRE] = 100;
                DamageInfo hit = first;
                // The general attack share adds to the share of each element. Physical gets 10 +
                // 20, the fraction of 20.9 being lost, so 100 becomes 130; fire gets 10 - 50, so
                // 100 becomes 60. The untouched first hit is passed beside the copy that is
                // changed.
                e->afterBeDamageCalculation(nullptr, nullptr, first, &hit);
                return dynamic_cast<SkillBeDamageChange*>(e) && hit.damage[DAMAGE_PHYSICAL] == 130
                    && hit.damage[DAMAGE_FIRE] == 60;
            } },
        { "{ type = 'cause damage change', src = 'enemy', skill = 50, cold = 10 }",
            [](SkillEffect* e) {
                DamageInfo first;
                // The hit is marked as a skill hit, and the row's 50 for skills and 10 for cold
                // add up: 100 becomes 160.
                first.mode = DamageMode::SKILL;
                first.damage[DAMAGE_COLD] = 100;
                DamageInfo hit = first;
                e->afterDamageCalculation(nullptr, nullptr, first, &hit);
                return dynamic_cast<SkillDamageChange*>(e) && hit.damage[DAMAGE_COLD] == 160;
            } },
        { "{ type = 'additional attack', src = 'enemy', physics = 1, fire = 2, cold = 3, light = 4, poison = 5 }",
            [](SkillEffect* e) {
                // Starts at zero, so after the call each slot holds just what the effect added.
                // The physics value goes to both the minimum and the maximum attack.
                int own[UNIT_ATTRIB_COUNT] = {};
                e->beforeDamageCalculation(nullptr, nullptr, own, nullptr, DamageInfo(), nullptr);
                return dynamic_cast<SkillAdditionalAttack*>(e) && own[ATTRIB_MIN_ATTACK] == 1
                    && own[ATTRIB_MAX_ATTACK] == 1 && own[ATTRIB_FIRE_ATTACK] == 2 && own[ATTRIB_POISON_ATTACK] == 5;
            } },
        { "{ type = 'single skill', src = 'enemy', id = 104100, p1 = 12 }",
            [](SkillEffect* e) {
                return dynamic_cast<SkillEffect_104100*>(e)
                    && e->getAttribGain(nullptr, nullptr, ATTRIB_MAX_MP) == 12.0f;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(kinds(parse(std::string("{ ") + c.step + " }")), std::vector<std::string>({ "attach" }));
        use(std::string("{ ") + c.step + " }");
        // ASSERT and not EXPECT, because the check below reads element 0 and an empty list has
        // none.
        ASSERT_EQ(_b->getSkillEffects().size(), 1u);
        EXPECT_TRUE(_b->getPermanentEffects().empty());
        EXPECT_TRUE(c.check(_b->getSkillEffects().at(0)));
        EXPECT_TRUE(_a->getSkillEffects().empty());
        // Clears the enemy for the next row, which again expects exactly one effect.
        _b->removeAllSkillBuffs(true, true);
    }
}

// A positive duration wraps the effect in a SkillShortEffect; failing that, a period wraps it in a
// SkillPeriodEffect; with neither, the effect is attached as it is. This holds for acting effects
// too, which then stay on the caster instead of firing at once.
TEST_F(SkillUseTest, DurationAndPeriodWrapTheEffect)
{
    struct Case {
        const char* name;
        const char* step;
        const char* wrapper; // "short", "period" or "" for the effect itself
        float time; // the wrapper's duration or period
        int count;
        // Read from the outermost effect, so a wrapper has to carry the step's unique_id; 0 where
        // the step gives none.
        unsigned buffID; // of what is attached
    };
    const Case cases[] = {
        { "staying, for a time", "type = 'faint', duration = 2, unique_id = 7", "short", 2.0f, 0, 7 },
        { "staying, periodically", "type = 'faint', period = 0.5, loop = 2, unique_id = 7", "period", 0.5f, 2, 7 },
        { "acting, for a time", "type = 'skill damage', src = 'caster', tgt = 'enemy', val = 5, duration = 2", "short",
            2.0f, 0, 0 },
        { "acting, periodically", "type = 'skill damage', src = 'caster', tgt = 'enemy', val = 5, period = 1, loop = 3",
            "period", 1.0f, 3, 0 },
        { "duration wins over period", "type = 'faint', duration = 3, period = 1, loop = 2", "short", 3.0f, 0, 0 },
        { "plain, with its buff id", "type = 'faint', unique_id = 9", "", 0.0f, 0, 9 },
        { "a negative duration counts as none", "type = 'faint', duration = -1, period = 0.25", "period", 0.25f, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The acting rows name src again with the same value, which a Lua table accepts.
        use(std::string("{ { src = 'caster', ") + c.step + " } }");
        ASSERT_FALSE(_a->getSkillEffects().empty());
        // The first element is the wrapper when there is one; what a timed wrapper attaches
        // follows it in the list.
        SkillEffect* attached = _a->getSkillEffects().at(0);
        EXPECT_EQ(attached->getBuffID(), c.buffID);
        const std::string wrapper = c.wrapper;
        if (wrapper == "short") {
            auto* timed = dynamic_cast<SkillShortEffect*>(attached);
            ASSERT_NE(timed, nullptr);
            // Compared exactly, which is sound because the times in the rows are all exact in
            // binary.
            EXPECT_EQ(timed->getDuration(), c.time);
        } else if (wrapper == "period") {
            auto* periodic = dynamic_cast<SkillPeriodEffect*>(attached);
            ASSERT_NE(periodic, nullptr);
            EXPECT_EQ(periodic->getPeriod(), c.time);
            // A step without loop leaves the count at 0, as in the last row.
            EXPECT_EQ(periodic->getCount(), c.count);
            EXPECT_NE(periodic->getSubEffect(), nullptr);
        } else {
            EXPECT_NE(dynamic_cast<SkillFaint*>(attached), nullptr);
        }
        _a->removeAllSkillBuffs(true, true);
        // Sets the faint state back by hand, so no row starts with a caster fainted by the row
        // before.
        _a->setFaint(0);
    }
}

TEST_F(SkillUseTest, WrappedDamageRunsOnFrameTimeAndTimedDamageNeverFires)
{
    // One second apart, the first after one second, three in all; the wrapper then leaves the caster.
    use("{ { type = 'skill damage', src = 'caster', tgt = 'enemy', val = 5, period = 1, loop = 3 } }");
    std::vector<int> hp;
    // Four updates make one second, so the damage lands on updates 4, 8 and 12 and takes the enemy
    // from 100 to 85. The remaining four updates show that there is no fourth hit.
    for (int frame = 1; frame <= 16; ++frame) {
        _a->update(kStep);
        hp.push_back(_b->getCurHP());
    }
    EXPECT_EQ(hp, std::vector<int>({ 100, 100, 100, 95, 95, 95, 95, 90, 90, 90, 90, 85, 85, 85, 85, 85 }));
    EXPECT_TRUE(_a->getSkillEffects().empty());

    // For a duration the damage sits on the caster and is never fired.
    use("{ { type = 'skill damage', src = 'caster', tgt = 'enemy', val = 5, duration = 2 } }");
    EXPECT_EQ(_a->getSkillEffects().size(), 2u); // the wrapper and the damage it attached
    // Eight updates are the full two seconds: the wrapper ends and takes the damage effect with
    // it, and the enemy keeps the 85 left by the first part.
    for (int frame = 0; frame < 8; ++frame)
        _a->update(kStep);
    EXPECT_EQ(_b->getCurHP(), 85);
    EXPECT_TRUE(_a->getSkillEffects().empty());
}

// Each chain is damage, wait, damage, so 95 means the wait is still running and 90 that it is
// over.
TEST_F(SkillUseTest, WaitsHoldTheFollowingStepsByTheChainsTime)
{
    struct Case {
        const char* name;
        float wait;
        int speedUp; // percentage points of action rate
        bool frozen;
        std::vector<int> hp; // the enemy's hit points after each of five updates of 0.25 s
    };
    // The update that reaches the wait already counts towards it. A wait of 0.5 therefore ends on
    // the second update, and 0.6 on the third, when 0.75 has passed. At double rate each update
    // counts as 0.5, so a wait of 1.0 ends on the second as well.
    const Case cases[] = {
        { "a wait of half a second", 0.5f, 0, false, { 95, 90, 90, 90, 90 } },
        { "a wait of nothing goes on at once", 0.0f, 0, false, { 90, 90, 90, 90, 90 } },
        { "a wait just over two updates", 0.6f, 0, false, { 95, 95, 90, 90, 90 } },
        { "twice the action rate halves the wait", 1.0f, 100, false, { 95, 90, 90, 90, 90 } },
        { "a frozen caster stands still", 0.5f, 0, true, { 100, 100, 100, 100, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _b->setCurHP(100);
        // Added in every row, with 0 where the rate should stay normal. The unit keeps its own
        // reference, so the test can release its one at once.
        auto* speed = new SkillSpeedUp(c.speedUp);
        _a->addSkillBuff(speed, true);
        speed->release();
        _a->setFroze(c.frozen ? 1 : 0);
        run("steps = { { type = 'skill damage', src = 'caster', tgt = 'enemy', val = 5 }, "
            "{ type = 'delay', time = "
            + std::to_string(c.wait)
            + " }, "
              "{ type = 'skill damage', src = 'caster', tgt = 'enemy', val = 5 } }");
        // Calls the manager directly, because the use() helper would also update the caster and
        // the check below needs the moment before that.
        ASSERT_NE(SkillMgr::singleton()->use(7, 1, _a, _b), nullptr);
        // Nothing happens before the caster's next update.
        EXPECT_EQ(_b->getCurHP(), 100);
        std::vector<int> hp;
        for (int i = 0; i < 5; ++i) {
            _a->update(kStep);
            hp.push_back(_b->getCurHP());
        }
        EXPECT_EQ(hp, c.hp);
        // Cancelled before the caster is thawed; otherwise the steps the frozen row still holds
        // would run in the update that follows.
        _a->getSkillChain()->cancelAllBehaviors();
        _a->setFroze(0);
        _a->update(kStep);
        _a->removeAllSkillBuffs(true, true);
    }
}

// A bad step must cost only itself: it sits between two good ones, and both of those have to be in
// the chain afterwards.
TEST_F(SkillUseTest, UnknownTypesAndIdsAreLoggedAndSkipped)
{
    struct Case {
        const char* name;
        const char* step;
        const char* warning;
    };
    // The type must match exactly, including case and blanks. A number is read as its text, a
    // missing type as an empty name, and a missing id as 0.
    const Case cases[] = {
        { "letter case counts", "{ type = 'Delay', time = 1 }", "parse skill, unknown type: Delay" },
        { "blanks count", "{ type = 'skill  damage' }", "parse skill, unknown type: skill  damage" },
        { "no type", "{ val = 3 }", "parse skill, unknown type: " },
        { "a number as type", "{ type = 12 }", "parse skill, unknown type: 12" },
        { "unknown single skill", "{ type = 'single skill', id = 999 }", "single skill, unknown id: 999" },
        { "single skill without id", "{ type = 'single skill' }", "single skill, unknown id: 0" },
    };
    // Lets warnings through for this test in place of the fixture's mask, so that the capture can
    // find them.
    testing_support::OutputMaskGuard warnings(0xff000aaau);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        const std::string damage = "{ type = 'skill damage', src = 'caster', tgt = 'enemy', val = 1 }";
        Behavior* first = parse("{ " + damage + ", " + c.step + ", " + damage + " }");
        EXPECT_TRUE(log.contains(c.warning));
        // Exactly one warning shows that the bad step is reported once and its good neighbours not
        // at all.
        EXPECT_EQ(log.count("(WARN)"), 1u);
        EXPECT_EQ(kinds(first), std::vector<std::string>({ "fire", "fire" }));
    }
}

// Checks the list as read from Lua, before a chain is built: up to 100 steps are taken, and
// reading stops at the first entry that is not a table.
TEST_F(SkillUseTest, TheListStopsAtItsLimitOrItsFirstNonTableWithAnError)
{
    struct Case {
        const char* name;
        const char* steps;
        std::size_t built;
        const char* error; // "" for none
    };
    // The text follows "steps = ", so the first two rows assign an empty table and fill it in the
    // same chunk. A nil entry or a nil answer is a normal end and logs no error; a number in
    // either place does. A bad member inside a step is not an error of the list.
    const Case cases[] = {
        { "150 steps", "{} for i = 1, 150 do steps[i] = { type = 'faint', src = 'enemy' } end", 100,
            "skill 7: use has more than 100 steps; the steps from 101 on are dropped" },
        { "exactly 100 steps", "{} for i = 1, 100 do steps[i] = { type = 'faint', src = 'enemy' } end", 100, "" },
        { "a number at 3", "{ { type = 'faint' }, { type = 'faint' }, 5, { type = 'faint' } }", 2,
            "skill 7: use step 3 is a number, not a table; the steps from it on are dropped" },
        { "a hole ends the list quietly", "{ { type = 'faint' }, nil, { type = 'faint' } }", 1, "" },
        { "no list", "7", 0, "skill 7: use answered a number, not a list of steps" },
        { "nothing", "nil", 0, "" },
        { "a member of the wrong kind", "{ { type = 'faint', extra = {} } }", 1, "" },
    };
    testing_support::OutputMaskGuard everything(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each row, so one row's error cannot satisfy the next.
        engine::LogCapture log;
        run(std::string("steps = ") + c.steps);
        const SkillUseList list = ScriptMgr::singleton()->skillUse(7, 1, _a, _b);
        EXPECT_EQ(list.size(), c.built);
        EXPECT_EQ(log.contains("(ERROR)"), *c.error != '\0');
        if (*c.error) {
            EXPECT_TRUE(log.contains(c.error));
        }
        // Reading must leave the Lua stack as it found it, also when it stopped early with an
        // error.
        EXPECT_EQ(lua_gettop(L), 0);
    }
    engine::LogCapture log;
    run("steps = { { type = 'faint', extra = {}, [true] = 1 } }");
    // Only the type member is left: the table value and the boolean key are dropped one by one,
    // while the step itself is kept.
    EXPECT_EQ(ScriptMgr::singleton()->skillUse(7, 1, _a, _b).at(0).size(), 1u);
    EXPECT_TRUE(log.contains("skill 7: use step 1: 'extra' is a table; it is left out"));
    EXPECT_TRUE(log.contains("skill 7: use step 1 has a boolean key; it is left out"));
}

// Covers first what each kind of answer means for a step, then when the question is asked and with
// which arguments.
TEST_F(SkillUseTest, ConditionsAreAskedWhenTheStepIsReached)
{
    struct Case {
        const char* cond;
        bool fires;
        bool callError;
    };
    // A condition the skill does not define counts as yes, while one that raises an error counts
    // as no and is logged.
    const Case cases[] = {
        { "yes", true, false },
        { "no", false, false },
        { "missing", true, false },
        { "broken", false, true },
    };
    testing_support::OutputMaskGuard everything(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cond);
        _b->setCurHP(100);
        engine::LogCapture log;
        // The same condition guards an acting and a staying step, so both kinds are covered, and
        // the broken one is called twice, which gives the two errors expected below.
        use(std::string("{ { type = 'skill damage', src = 'caster', tgt = 'enemy', val = 5, cond = '") + c.cond
            + "' }, { type = 'faint', src = 'enemy', cond = '" + c.cond + "' } }");
        EXPECT_EQ(_b->getCurHP(), c.fires ? 95 : 100);
        EXPECT_EQ(_b->getSkillEffects().size(), c.fires ? 1u : 0u);
        EXPECT_EQ(log.count("call error: "), c.callError ? 2u : 0u);
        _b->removeAllSkillBuffs(true, true);
    }

    // Asked with the caster, the target and the level minus one, at the step and not before it.
    run("gate = false asked = nil");
    use("{ { type = 'delay', time = 0.25 }, { type = 'faint', src = 'enemy', cond = 'gate' } }");
    // The helper's update of zero seconds stops at the wait, so the condition has not been called
    // yet.
    EXPECT_EQ(global("asked"), "nil");
    // Changed after the skill was used but before the step is reached: the effect attaches, so the
    // answer at the step decides.
    run("gate = true");
    _a->update(kStep);
    // A single record shows it was asked once. Level 2 reaches the script as 1, for the condition
    // as for the use function.
    EXPECT_EQ(global("asked"), keyA() + "/" + keyB() + "/1;");
    EXPECT_EQ(_b->getSkillEffects().size(), 1u);
    EXPECT_EQ(global("seen"), keyA() + " " + keyB() + " 1");
}

// A step keeps a reference to its unit and looks it up when it runs, so a wrong reference shows up
// in the log at that moment and not when the chain is built.
TEST_F(SkillUseTest, StepsFindTheirUnitsWhenReached)
{
    testing_support::OutputMaskGuard everything(0xff000000u);
    struct Case {
        const char* name;
        const char* step;
    };
    const Case cases[] = {
        { "no source", "{ type = 'faint' }" },
        { "a learned skill is no unit", "{ type = 'faint', src = 'skbn' }" },
        { "an unknown reference", "{ type = 'faint', src = 'Caster' }" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        use(std::string("{ ") + c.step + " }");
        EXPECT_TRUE(log.contains("check failed: src && _effect"));
        EXPECT_TRUE(_a->getSkillEffects().empty());
    }

    // A unit that left the registry between the use and the step is not found; one that is still
    // registered is.
    engine::LogCapture log;
    run("steps = { { type = 'delay', time = 0.25 }, { type = 'faint', src = 'enemy' }, "
        "{ type = 'faint', src = 'caster' } }");
    SkillMgr::singleton()->use(7, 1, _a, _b);
    // Moves the chain to its wait, so the enemy leaves while the later steps are still pending.
    _a->update(0.0f);
    // Removing the enemy drops the registry's reference, so the test holds its own until the unit
    // is registered again; the checks in between and the teardown need it alive.
    _b->retain();
    EntityMgr::singleton()->removeEntity(_b);
    _a->update(kStep);
    EXPECT_TRUE(log.contains("check failed: src && _effect"));
    EXPECT_TRUE(_b->getSkillEffects().empty());
    // The failed step does not end the chain: the one after it still reaches the caster.
    EXPECT_EQ(_a->getSkillEffects().size(), 1u);
    EXPECT_TRUE(EntityMgr::singleton()->addEntity(_b));
    _b->release();
}

TEST_F(SkillUseTest, CancelledStepsDoNothingAndABuffIDLeavesOneBuff)
{
    run("gate = true asked = nil");
    use("{ { type = 'delay', time = 0.25 }, { type = 'faint', src = 'enemy', cond = 'gate' } }");
    // The chain is inside its wait here. The two updates that follow cover 0.5 seconds, twice the
    // wait, and the condition is not even asked.
    _a->getSkillChain()->cancelAllBehaviors();
    _a->update(kStep);
    _a->update(kStep);
    EXPECT_TRUE(_b->getSkillEffects().empty());
    EXPECT_EQ(global("asked"), "nil");

    // Two uses of a timed buff with the same buff id, and two attaches in one use.
    for (int i = 0; i < 2; ++i)
        use("{ { type = 'attrib benefit', src = 'enemy', attr = 4, bene = 5, duration = 5, unique_id = 7 } }");
    // Both steps run in one update and share an id, so the later froze takes the place of the
    // faint, although the classes differ.
    use("{ { type = 'faint', src = 'enemy', unique_id = 8 }, { type = 'froze', src = 'enemy', unique_id = 8 } }");
    std::vector<std::string> kept;
    for (SkillEffect* e : _b->getSkillEffects()) {
        if (dynamic_cast<SkillShortEffect*>(e))
            kept.push_back("timed " + std::to_string(e->getBuffID()));
        else if (dynamic_cast<SkillAttribBenefit*>(e))
            kept.push_back("benefit");
        else if (dynamic_cast<SkillFroze*>(e))
            kept.push_back("froze " + std::to_string(e->getBuffID()));
        else
            kept.push_back("?");
    }
    // The second timed buff replaced the first together with the benefit it had attached. A
    // leftover would show up here as another entry and below as a defense of 10 instead of 5.
    EXPECT_EQ(kept, std::vector<std::string>({ "timed 7", "benefit", "froze 8" }));
    EXPECT_EQ(_b->calAttribWithBuffs(ATTRIB_DEFENSE, 0), 5);
}

TEST(SkillUseEntryTest, ValuesConvertOnReading)
{
    // One entry holds a value of each kind under its own name, and each is then read through every
    // getter.
    SkillUseEntry step;
    step.set("int", SkillUseValue::integer(7));
    step.set("big", SkillUseValue::integer(int64_t(1) << 40));
    step.set("neg", SkillUseValue::integer(-3));
    step.set("frac", SkillUseValue::number(-2.75));
    step.set("nan", SkillUseValue::number(std::nan("")));
    step.set("huge", SkillUseValue::number(1e300));
    step.set("text", SkillUseValue::text("4.5 tiles"));
    step.set("word", SkillUseValue::text("fast"));
    step.set("yes", SkillUseValue::boolean(true));
    step.set("false", SkillUseValue::text("false"));
    struct Case {
        const char* name;
        int asInt;
        unsigned asUInt;
        float asFloat;
        bool asBool;
        std::string asText;
    };
    // Integers are held to the range of the asked type: 2 to the power of 40 becomes INT_MAX or
    // UINT_MAX, and negatives become 0 when unsigned. Fractions are cut towards zero, so -2.75
    // reads as -2. Text counts by its leading number, "4.5 tiles" giving 4 or 4.5, and 1e300 is
    // beyond a float and reads as infinity.
    const Case cases[] = {
        { "int", 7, 7, 7.0f, true, "7" },
        { "big", INT_MAX, UINT_MAX, 1099511627776.0f, true, "1099511627776" },
        { "neg", -3, 0, -3.0f, true, "-3" },
        { "frac", -2, 0, -2.75f, true, "-2.75" },
        { "nan", -1, 9, -1.0f, true, "nan" }, // NaN converts to no number: the defaults
        { "huge", INT_MAX, UINT_MAX, HUGE_VALF, true, "1e+300" },
        { "text", 4, 4, 4.5f, true, "4.5 tiles" },
        { "word", -1, 9, -1.0f, true, "fast" }, // no number: the defaults
        { "yes", 1, 1, 1.0f, true, "true" },
        { "false", -1, 9, -1.0f, false, "false" },
        { "missing", -1, 9, -1.0f, true, "-" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No stored value converts to -1, or to 9 when unsigned, so these numbers in a row mean
        // that the default was used.
        EXPECT_EQ(step.getInt(c.name, -1), c.asInt);
        EXPECT_EQ(step.getUInt(c.name, 9), c.asUInt);
        EXPECT_EQ(step.getFloat(c.name, -1.0f), c.asFloat);
        EXPECT_EQ(step.getBool(c.name, true), c.asBool);
        EXPECT_EQ(step.getText(c.name, "-"), c.asText);
    }
}

} // namespace
