/*
 * Checks equipment effects that react to a dodge, a wound or the start of a battle, by calling
 * their hooks directly without running time. SetUp builds a message table, a notice log, a script
 * with pass-through formulas and two units, and TearDown takes them down again. A table row calls
 * one hook, reads the notices it queued, lets exercise() work the attached effects once so that
 * their numbers show, and then compares the lists on both units. Further tests cover chance rolls,
 * monster ranks, stacks, once-per-battle state and missing units. Random draws are fixed by
 * setDraw(), so each outcome repeats.
 */
#include "src/model/skill/EquipEffectOnGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/seams.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/skill/EquipEffectFixture.h"
#include "src/model/skill/EquipEffectNotices.h"
#include "src/model/world/Monster.h"
#include "src/model/skill/SkillEffectSub.h"
#include "src/model/world/Unit.h"
#include "support/tempfolder.h"

namespace
{

// A unit whose attack range is set by the test (the base unit answers 0 for both ends).
class GuardUnit : public Unit
{
public:
    // Both ends answer the same number, so the average attack equals it and a percentage of it can
    // be read straight from a notice: 50 % of 100 is 50.
    int getFinMinAttack() override { return attack; }
    int getFinMaxAttack() override { return attack; }
    int attack = 0;
};

// Formulas that hand every amount through unchanged, so that each number of a case can be followed.
const char* const kFormulas = R"(
function CalPhysicalDamage(lv, atk, def) return atk end
function CalEleDmg(atk, lv, res, tlv) return atk end
function CalCriticalDamage(req, amount, chance, dmg) return amount, false end
)";

// The numbers must differ, because the log finds the kind of a notice by its number, and must not
// be 0, because listen() skips a name whose number is 0.
enum : unsigned { kBody = 801, kScene, kFly, kDamage, kRecover };

using equip_effect_test::attached;
using equip_effect_test::Lines;
using equip_effect_test::NoticeLog;

class EquipEffectOnGuardTest : public EquipEffectFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_folder.ok());
        // The table has to be loaded before listen(), which looks the numbers up by name and
        // registers only for those it finds.
        MsgMap::singleton()->loadFromTable({ { "C_SKILL_BODY_EFFECT", kBody }, { "C_SKILL_SCENE_EFFECT", kScene },
            { "C_SKILL_FLY_EFFECT", kFly }, { "C_UNIT_DAMAGE", kDamage }, { "C_UNIT_RECOVER", kRecover } });
        _log = new NoticeLog();
        _log->listen();
        ScriptMgr* scripts = ScriptMgr::singleton();
        // The script folder and the root file must be in place before start(), since the damage
        // and recovery amounts pass through these formulas.
        scripts->setRootFile({ _folder.write("formula.lua", kFormulas) });
        ASSERT_TRUE(scripts->start());

        _holder = addUnit(new GuardUnit());
        _holder->attack = 100;
        _holder->setMaxHP(1000);
        _holder->setCurHP(500);
        _holder->setMaxMP(200);
        _holder->setDefense(40);
        _other = addUnit(new GuardUnit());
        _other->setMaxHP(1000);
        _other->setCurHP(1000);
        // Set only after addUnit() has given both units their keys. The log compares the keys in a
        // notice with these two to write "holder" or "other".
        _log->holderIK = _holder->getIndexKey();
        _log->otherIK = _other->getIndexKey();
        // With a draw of 0 a roll succeeds for any chance above 0, so effects fire unless a test
        // sets another draw.
        setDraw(0);
    }

    void TearDown() override
    {
        // The buffs come off first, while the units are still registered and the script manager
        // and message centre are still there for whatever their removal sets off. The release
        // gives back the reference each unit got from new.
        for (Unit* unit : _units) {
            unit->removeAllSkillBuffs(true, true);
            EntityMgr::singleton()->removeEntity(unit);
            unit->release();
        }
        ScriptMgr::singleton()->end();
        ScriptMgr::destroySingleton();
        // Delivers what is still queued while the log can receive it. The log is then taken out of
        // the centre before its reference is released, so the centre has no receiver that is gone.
        MsgCenter::singleton()->beforeOneScene();
        MsgCenter::singleton()->removeReceiver(_log);
        _log->release();
        MsgMap::singleton()->loadFromTable({});
        engine::setRandomSource({});
        GameController::destroySingleton();
        // Comes last, because it clears the autorelease pool and with it the effects the test
        // made, after the units have let go of them.
        EquipEffectFixture::TearDown();
    }

    // Returns the type it was given, so callers can still reach members such as attack or
    // setRank(). The key is set before the unit is registered, and the list makes TearDown release
    // it.
    template <class T> T* addUnit(T* unit)
    {
        unit->setIndexKey(newIncID());
        EntityMgr::singleton()->addEntity(unit);
        _units.push_back(unit);
        return unit;
    }

    // Every draw answers this number, so a percent roll succeeds when it is below the chance.
    static void setDraw(uint32_t value)
    {
        // The value is captured by copy, so the source stays valid after this function returns and
        // gives the same number however often it is asked.
        engine::setRandomSource([value] { return value; });
    }

    EquipEffect* make(unsigned id, int param1, int param2)
    {
        // The row has to be in the registry before the effect is created from its id. The effect
        // is autoreleased: the tests do not release it, and it lasts until the pool is cleared in
        // TearDown.
        addRow(id);
        return EquipEffect::create(id, param1, param2);
    }

    Lines notices()
    {
        // Notices wait in the message centre until this call delivers them to the log. Without it
        // the list would still be empty right after a hook.
        MsgCenter::singleton()->beforeOneScene();
        Lines out;
        // The swap empties the log, so each call returns only what came since the one before.
        out.swap(_log->lines);
        return out;
    }

    // Fires each periodic effect once, lets each shield soak a large physical hit and each damage
    // change work on a hit of 100 in every element; returns the notices and results in that order.
    Lines exercise()
    {
        Lines out;
        for (Unit* unit : { static_cast<Unit*>(_holder), static_cast<Unit*>(_other) }) {
            // A copy, because triggering an effect may change the list being walked. The holder
            // comes first, and the other unit's list is copied only afterwards, so it already
            // includes what the holder's effects have just attached there.
            std::vector<SkillEffect*> effects(unit->getSkillEffects().begin(), unit->getSkillEffects().end());
            for (SkillEffect* effect : effects) {
                if (auto* period = dynamic_cast<SkillPeriodEffect*>(effect)) {
                    // Triggers the inner effect directly, regardless of period and count. 393
                    // repeats three times, "every 1 x3", yet reports a single recovery of 100.
                    period->getSubEffect()->onTriggered();
                } else if (dynamic_cast<SkillShield*>(effect)) {
                    DamageInfo hit;
                    // Far more than the shield can hold, so what is missing afterwards is its
                    // whole strength. For 442, 99900 is left and the line reads "soaks 100".
                    hit.damage[DAMAGE_PHYSICAL] = 100000;
                    bool protect = false;
                    effect->beDamaging(unit, hit, &protect);
                    out.push_back("soaks " + std::to_string(100000 - hit.damage[DAMAGE_PHYSICAL]));
                } else if (dynamic_cast<SkillDamageChange*>(effect)) {
                    // Starting from 100 in each element makes the change readable as a percentage:
                    // 460 with parameter 30 turns the entry at index 1 into 130 and leaves the
                    // others.
                    DamageInfo hit;
                    for (int& amount : hit.damage)
                        amount = 100;
                    // The same hit serves as base and as result, so the change is written back
                    // into the amounts printed below.
                    effect->afterDamageCalculation(unit, nullptr, hit, &hit);
                    std::string text = "change";
                    for (int amount : hit.damage)
                        text += " " + std::to_string(amount);
                    out.push_back(text);
                }
            }
        }
        // Read only at the end, so the "soaks" and "change" lines stand before the notices even
        // when the periodic effect was triggered first. In row 460 the tick of 20 % of attack 100
        // is raised by 30 %, hence "damage other 1 26" after the "change" line.
        for (const std::string& line : notices())
            out.push_back(line);
        return out;
    }

    testing_support::TempFolder _folder;
    NoticeLog* _log = nullptr;
    GuardUnit* _holder = nullptr;
    GuardUnit* _other = nullptr;
    // Holds the units whose first reference this test owns, including a monster added by a single
    // test.
    std::vector<Unit*> _units;
};

enum class Hook { Dodge, Damaged, Enter };

// One row of the table. All four lists are compared in full and in order, so an empty list means
// that nothing at all may be there.
struct Case {
    unsigned id;
    int param1;
    int param2;
    Hook hook;
    // This and the next field are put into the hit and matter only for the hooks that receive one.
    // 425 picks its element by type and does nothing for a physical hit, while 430, 431 and 432
    // need a critical one.
    DamageType type;
    bool critical;
    Lines notices; // right after the hook
    Lines holder; // the holder's skill buffs after exercise()
    // Also read after exercise(), so it includes what a tick attaches: the four losses of 467 come
    // from its periodic effect and not from the hook.
    Lines other; // the attacker's or the enemy's
    Lines exercised; // what exercise() reports
};

// The holder: average attack 100, 500 of 1000 hit points, 0 of 200 mana, defence 40.
const Case CASES[] = {
    { 390, 50, 0, Hook::Dodge, DAMAGE_PHYSICAL, false, { "damage other 0 50", "body pe-3-4-2 other" }, {}, {}, {} },
    { 392, 12, 0, Hook::Dodge, DAMAGE_PHYSICAL, false, { "body pe-9-6-1 holder ap-4" }, { "timed 4", "gain 17 12" }, {},
        {} },
    { 393, 10, 0, Hook::Dodge, DAMAGE_PHYSICAL, false, { "body pe-9-4-1 holder" }, { "every 1 x3: recover" }, {},
        { "recover holder hp+100 mp+0" } },
    { 400, 30, 10, Hook::Damaged, DAMAGE_PHYSICAL, false, { "recover holder hp+100 mp+0", "body pe-9-4-1 holder" }, {},
        {}, {} },
    { 401, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-3-2-1 other dp-3 froze" }, {},
        { "timed 2", "froze" }, {} },
    { 402, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-3-3-1 other dp-2 faint" }, {},
        { "timed 2", "faint" }, {} },
    { 403, 30, 20, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-9-16-1 holder ap-4" }, {}, { "every 1 x4: free" },
        { "recover holder hp+0 mp+50", "damage other 3 20" } },
    { 404, 30, 25, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-9-6-1 holder ap-4" },
        { "timed 4", "benefit 17 10", "timed 4", "gain 3 25" }, {}, {} },
    { 405, 30, 8, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-9-12-1 holder ap-4" },
        { "timed 4", "gain 19 15 #40500", "timed 4", "benefit 7 8 #40507", "timed 4", "benefit 8 8 #40508", "timed 4",
            "benefit 9 8 #40509", "timed 4", "benefit 10 8 #40510" },
        {}, {} },
    { 406, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-9-3-2 holder" }, { "timed 2", "protect" }, {}, {} },
    { 407, 30, 20, Hook::Damaged, DAMAGE_PHYSICAL, false, {}, {}, { "every 1 x1: damage", "every 1 x1 now: fly" },
        { "damage other 1 20", "fly pe-9-1-2 holder fx-3 -> other dp-1" } },
    { 408, 30, 20, Hook::Damaged, DAMAGE_PHYSICAL, false, {}, {}, { "every 1 x1: damage", "every 1 x1 now: fly" },
        { "damage other 2 20", "fly pe-9-2-2 holder fx-3 -> other dp-1" } },
    { 409, 30, 20, Hook::Damaged, DAMAGE_PHYSICAL, false, {}, {}, { "every 1 x1: damage", "every 1 x1 now: scene" },
        { "damage other 3 20", "scene pe-9-6-1 scene_unit other" } },
    { 410, 30, 20, Hook::Damaged, DAMAGE_PHYSICAL, false, { "scene pe-9-7-1 scene_unit other dp-1" }, {},
        { "timed 4", "gain 4 -15", "every 1 x4: damage" }, { "damage other 4 20" } },
    { 411, 30, 7, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-9-9-1 other dp-1" }, {}, { "timed 4", "gain 3 -7" },
        {} },
    { 412, 30, 7, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-9-9-1 other dp-1" }, {},
        { "timed 4", "benefit 15 -7" }, {} },
    { 413, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, { "body pe-9-9-1 other dp-1" }, {}, { "timed 4", "free" },
        {} },
    { 420, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, { "damage other 3 30", "scene pe-3-1-1 scene_orna other" }, {},
        {}, {} },
    { 425, 20, 0, Hook::Damaged, DAMAGE_POISON, false, {}, { "timed 3", "benefit 10 20" }, {}, {} },
    { 425, 20, 0, Hook::Damaged, DAMAGE_FIRE, false, {}, { "timed 3", "benefit 7 20" }, {}, {} },
    { 425, 20, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, {}, {}, {}, {} },
    { 430, 0, 0, Hook::Damaged, DAMAGE_PHYSICAL, true, { "body pe-9-3-3 other" }, { "timed 5", "free" }, {}, {} },
    { 430, 0, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, {}, {}, {}, {} },
    { 431, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, true, { "body pe-9-4-1 other" }, { "every 1 x3: recover" }, {},
        { "recover holder hp+100 mp+0" } },
    { 431, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, {}, {}, {}, {} },
    { 432, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, true, { "body pe-9-3-2 holder" }, { "timed 2", "protect" }, {}, {} },
    { 432, 30, 0, Hook::Damaged, DAMAGE_PHYSICAL, false, {}, {}, {}, {} },
    { 441, 20, 0, Hook::Enter, DAMAGE_PHYSICAL, false, { "body pe-9-12-2 other ap-4" }, { "timed 3", "gain 19 20" }, {},
        {} },
    { 442, 50, 0, Hook::Enter, DAMAGE_PHYSICAL, false, { "body pe-9-3-1 holder" }, { "shield" }, {}, { "soaks 100" } },
    { 443, 0, 0, Hook::Enter, DAMAGE_PHYSICAL, false, { "body pe-9-6-1 holder ap-4" }, { "timed 4", "free" }, {}, {} },
    { 444, 10, 15, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "gain 3 10", "gain 19 15" }, {}, {} },
    { 445, 10, 5, Hook::Enter, DAMAGE_PHYSICAL, false, {},
        { "gain 4 10", "benefit 7 5", "benefit 8 5", "benefit 9 5", "benefit 10 5" }, {}, {} },
    { 446, 20, 50, Hook::Enter, DAMAGE_PHYSICAL, false, {}, {}, { "gain 5 -20", "free" }, {} },
    { 447, 10, 5, Hook::Enter, DAMAGE_PHYSICAL, false, {}, {},
        { "gain 4 -10", "benefit 7 -5", "benefit 8 -5", "benefit 9 -5", "benefit 10 -5" }, {} },
    { 448, 10, 15, Hook::Enter, DAMAGE_PHYSICAL, false, {}, {}, { "gain 15 -10", "gain 19 -15" }, {} },
    { 449, 10, 5, Hook::Enter, DAMAGE_PHYSICAL, false, {}, {}, { "gain 3 -10", "benefit 17 -5" }, {} },
    { 451, 0, 0, Hook::Enter, DAMAGE_PHYSICAL, false, { "body pe-9-3-2 holder" }, { "timed 2", "protect" }, {}, {} },
    // The holder's own damage change raises its tick by 30 %.
    { 460, 20, 30, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 1 x0: damage", "change" }, {},
        { "change 100 130 100 100 100", "damage other 1 26" } },
    { 461, 20, 30, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 1 x0: damage", "change" }, {},
        { "change 100 100 130 100 100", "damage other 2 26" } },
    { 462, 20, 30, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 1 x0: damage", "change" }, {},
        { "change 100 100 100 130 100", "damage other 3 26" } },
    { 463, 20, 30, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 1 x0: damage", "change" }, {},
        { "change 100 100 100 100 130", "damage other 4 26" } },
    // 0.1 x defence 40 x 1.5 at half hit points; 0.1 x average attack 100 x 1.5 as mana.
    { 464, 10, 0, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 2 x0: free" }, {}, { "recover holder hp+6 mp+0" } },
    { 465, 10, 0, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 2 x0: free" }, {},
        { "recover holder hp+0 mp+15" } },
    { 466, 25, 0, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 2 x0: free" }, {},
        { "damage other 0 25", "recover holder hp+25 mp+0" } },
    { 467, 5, 0, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 2 x5: free" },
        { "benefit 7 -5", "benefit 8 -5", "benefit 9 -5", "benefit 10 -5" }, {} },
    { 468, 20, 30, Hook::Enter, DAMAGE_PHYSICAL, false, {}, { "every 1 x0: damage", "change" }, { "gain 19 -30" },
        { "change 100 100 130 100 100", "damage other 2 26" } },
};

TEST_F(EquipEffectOnGuardTest, EachAffixAttachesAndAnnouncesWhatItsRowSays)
{
    for (const Case& c : CASES) {
        SCOPED_TRACE(
            "id " + std::to_string(c.id) + " type " + std::to_string(int(c.type)) + (c.critical ? " critical" : ""));
        // Earlier rows change these values by damage and recovery. 464 depends on the holder being
        // at half its hit points, so a leftover recovery would shift its result.
        _holder->setCurHP(500);
        _holder->setCurMP(0);
        _other->setCurHP(1000);
        EquipEffect* effect = make(c.id, c.param1, c.param2);
        // Stops the test here, because the hooks below are called through this pointer.
        ASSERT_NE(effect, nullptr);
        DamageInfo hit;
        hit.hit = true;
        hit.type = c.type;
        hit.critical = c.critical;
        switch (c.hook) {
        case Hook::Dodge:
            effect->onDodgeEnemy(_holder, _other, hit);
            break;
        case Hook::Damaged:
            effect->onDamagedByEnemy(_holder, _other, hit, 10);
            break;
        case Hook::Enter:
            effect->onEnterBattle(_holder, _other);
            break;
        }
        // These two lines must stay in this order: exercise() reads the notices as well and would
        // otherwise take those of the hook into its own result.
        EXPECT_EQ(c.notices, notices());
        EXPECT_EQ(c.exercised, exercise());
        EXPECT_EQ(c.holder, attached(_holder));
        EXPECT_EQ(c.other, attached(_other));
        // Both units are stripped, since one row may attach to either. The notices are then read
        // and dropped, so anything the removal announces is not counted for the next row.
        _holder->removeAllSkillBuffs(true, true);
        _other->removeAllSkillBuffs(true, true);
        notices();
    }
}

TEST_F(EquipEffectOnGuardTest, ChancesFollowTheDrawAndReprisalsNeedAPlainAttacker)
{
    struct Roll {
        int chance;
        uint32_t draw;
        bool fires;
    };
    // The draw counts modulo 100, so 129 acts as 29 and passes a chance of 30, while 30 itself
    // fails. Chances of 0 and below fail even at the lowest draw, and 100 succeeds at the highest,
    // 99.
    const Roll rolls[] = { { 30, 29, true }, { 30, 30, false }, { 30, 129, true }, { 0, 0, false }, { -5, 0, false },
        { 100, 99, true } };
    for (const Roll& r : rolls) {
        SCOPED_TRACE("chance " + std::to_string(r.chance) + " draw " + std::to_string(r.draw));
        setDraw(r.draw);
        EquipEffect* effect = make(406, r.chance, 0);
        effect->onDamagedByEnemy(_holder, _other, DamageInfo(), 5);
        // A success attaches two entries, the timed wrapper and the protection inside it.
        EXPECT_EQ(r.fires ? 2u : 0u, _holder->getSkillEffects().size());
        _holder->removeAllSkillBuffs(true, true);
    }
    notices();
    // With draw 0 and chance 100 no roll can fail, so silence in the loop below is due to the kind
    // of hit or to a missing unit.
    setDraw(0);
    DamageInfo overTime;
    overTime.overTime = true;
    // The ids whose effect is aimed at the attacker.
    for (unsigned id : { 401u, 402u, 403u, 407u, 408u, 409u, 410u, 411u, 412u, 413u, 420u }) {
        SCOPED_TRACE("id " + std::to_string(id));
        EquipEffect* effect = make(id, 100, 20);
        // Three calls that must each do nothing: damage over time, no attacker, and no holder.
        // They share one check, as a single success among them would leave a buff or a notice
        // behind.
        effect->onDamagedByEnemy(_holder, _other, overTime, 5);
        effect->onDamagedByEnemy(_holder, nullptr, DamageInfo(), 5);
        effect->onDamagedByEnemy(nullptr, _other, DamageInfo(), 5);
        EXPECT_TRUE(_other->getSkillEffects().empty());
        EXPECT_TRUE(notices().empty());
    }
}

TEST_F(EquipEffectOnGuardTest, DodgeStrikeTakesAShareOfAMonsterByItsRank)
{
    auto* monster = addUnit(new Monster());
    // Gives the monster the role of "other" in the notices, in place of the plain unit from SetUp.
    _log->otherIK = monster->getIndexKey();
    monster->setMaxHP(1000);
    struct RankCase {
        int rank;
        int damage;
    };
    // The damage is a share of the 1000 maximum hit points: all for rank 1, a half for 2, a
    // quarter for 3 and a tenth for 4. Rank 5 takes the whole again.
    for (const RankCase& r :
        { RankCase { 1, 1000 }, RankCase { 2, 500 }, RankCase { 3, 250 }, RankCase { 4, 100 }, RankCase { 5, 1000 } }) {
        SCOPED_TRACE("rank " + std::to_string(r.rank));
        monster->setRank(r.rank);
        // Set far above the maximum, so that even the full share leaves the monster alive and the
        // loss can be read as a plain difference.
        monster->setCurHP(5000);
        make(391, 40, 0)->onDodgeEnemy(_holder, monster, DamageInfo());
        EXPECT_EQ(5000 - r.damage, monster->getCurHP());
        EXPECT_EQ(Lines({ "damage other 0 " + std::to_string(r.damage), "body pe-3-4-2 other" }), notices());
    }
    // A failed roll, and an attacker that is no monster, do nothing.
    setDraw(40);
    // Draw 40 is not below chance 40, so this roll just fails.
    make(391, 40, 0)->onDodgeEnemy(_holder, monster, DamageInfo());
    setDraw(0);
    make(391, 40, 0)->onDodgeEnemy(_holder, _other, DamageInfo());
    // Still the 4000 left by the rank 5 round, which shows that neither of the two calls took
    // anything.
    EXPECT_EQ(5000 - 1000, monster->getCurHP());
    EXPECT_TRUE(notices().empty());
}

TEST_F(EquipEffectOnGuardTest, BlowsStackUpToFiveAndEndWithTheBattle)
{
    struct StackCase {
        unsigned id;
        UnitAttrib attribute;
        // Tells which getter carries the bonus: the whole-number benefit or the float gain.
        bool benefit;
    };
    const StackCase cases[] = { { 421, ATTRIB_DEFENSE, false }, { 422, ATTRIB_DODGE, true },
        { 423, ATTRIB_ATTACK_SPEED, false }, { 424, ATTRIB_ATTACK, false } };
    for (const StackCase& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        // The first parameter is the bonus per blow, 4 here. The second feeds the side effect that
        // 421 and 422 have, tested further down.
        EquipEffect* effect = make(c.id, 4, 10);
        auto* stacks = dynamic_cast<EquipEffectGuardStacks*>(effect);
        ASSERT_NE(stacks, nullptr);
        // Brings both getters to float, so the same expectations serve all four ids.
        auto answer = [&](UnitAttrib attribute) {
            return c.benefit ? float(effect->getAttribBenefit(_holder, attribute))
                             : effect->getAttribGain(_holder, attribute);
        };
        // Two blows more than the limit: the bonus climbs 4, 8, 12, 16, 20 and stays at 20 for the
        // sixth and seventh.
        for (int blow = 1; blow <= 7; ++blow) {
            effect->onDamagedByEnemy(_holder, _other, DamageInfo(), 3);
            const int expected = blow < 5 ? blow : 5;
            EXPECT_EQ(expected, stacks->getStacks());
            EXPECT_EQ(float(4 * expected), answer(c.attribute));
        }
        // Asked while five stacks are up, so a bonus leaking into a wrong attribute would show.
        for (int a = 0; a < UNIT_ATTRIB_COUNT; ++a) {
            if (a != c.attribute) {
                EXPECT_EQ(0.0f, answer(UnitAttrib(a))) << "attribute " << a;
            }
        }
        // Without a unit the answer is 0 even though the stacks are still there.
        EXPECT_EQ(0.0f,
            c.benefit ? float(effect->getAttribBenefit(nullptr, c.attribute))
                      : effect->getAttribGain(nullptr, c.attribute));
        effect->onLeaveBattle(_holder, _other, BattleResult::WON);
        EXPECT_EQ(0, stacks->getStacks());
        EXPECT_EQ(0.0f, answer(c.attribute));
    }

    // The loop above left the slowing from 421 on this unit, and it would appear in the list
    // compared below.
    _other->removeAllSkillBuffs(true, true);
    // 421 slows its attacker once per battle and counts no blow without an attacker.
    EquipEffect* slowing = make(421, 4, 10);
    slowing->onDamagedByEnemy(_holder, nullptr, DamageInfo(), 3);
    EXPECT_EQ(0, static_cast<EquipEffectGuardStacks*>(slowing)->getStacks());
    for (int blow = 0; blow < 3; ++blow)
        slowing->onDamagedByEnemy(_holder, _other, DamageInfo(), 3);
    // Three blows give one slowing of 10 but three stacks, and so 3 x 4 = 12 defence.
    EXPECT_EQ(Lines({ "gain 19 -10" }), attached(_other));
    EXPECT_EQ(12.0f, slowing->getAttribGain(_holder, ATTRIB_DEFENSE));

    // 422 raises every recovery by a share of its base for each blow, truncated.
    EquipEffect* healing = make(422, 3, 10);
    // Unlike 421, this one counts blows without an attacker, so two stacks are up for the
    // recoveries below.
    healing->onDamagedByEnemy(_holder, nullptr, DamageInfo(), 3);
    healing->onDamagedByEnemy(_holder, nullptr, DamageInfo(), 3);
    struct Recovery {
        int base;
        int grows;
    };
    // Two stacks of 10 % make 20 %: 55 gives 11, 4 gives 0.8 and so 0, and -55 gives -11. The cut
    // comes after multiplying by the stacks; cutting 5.5 for each blow would give 10.
    for (const Recovery& r : { Recovery { 55, 11 }, Recovery { 4, 0 }, Recovery { -55, -11 } }) {
        // Differs from the bases, to show that the growth is reckoned from the base and added to
        // the amount already reached.
        int amount = 7;
        healing->afterRecoverCalculation(_holder, DamageMode::BOTTLE, ATTRIB_MAX_MP, r.base, &amount);
        EXPECT_EQ(7 + r.grows, amount) << "base " << r.base;
    }
}

TEST_F(EquipEffectOnGuardTest, FirstHitAndFirstSkillOfEachBattle)
{
    EquipEffect* miss = make(440, 0, 0);
    miss->onEnterBattle(_holder, _other);
    // The first hit is turned into a miss and uses the effect up; the next two pass.
    for (bool expectHit : { false, true, true }) {
        DamageInfo hit;
        hit.hit = true;
        miss->afterBeDamageCalculation(_holder, _other, hit, &hit);
        EXPECT_EQ(expectHit, hit.hit);
    }
    // Entering a battle again makes the effect ready for one more miss.
    miss->onEnterBattle(_holder, _other);
    DamageInfo again;
    again.hit = true;
    miss->afterBeDamageCalculation(_holder, _other, again, &again);
    EXPECT_FALSE(again.hit);

    auto* refund = static_cast<EquipEffect_450*>(make(450, 0, 0));
    refund->onEnterBattle(_holder, _other);
    refund->onUsedSkill(_holder, _other, 101000, 30);
    // The second skill of the same battle costs 40 but gives nothing back, so mana stays at the 30
    // returned for the first and only one recovery is announced.
    refund->onUsedSkill(_holder, _other, 101000, 40);
    EXPECT_EQ(30, _holder->getCurMP());
    EXPECT_EQ(Lines({ "recover holder hp+0 mp+30", "body pe-9-10-1 holder ap-1" }), notices());
    refund->onEnterBattle(_holder, _other);
    EXPECT_FALSE(refund->isUsed());
    refund->onUsedSkill(_holder, _other, 101000, 40);
    // 30 from the first battle plus the 40 of the first skill in the second.
    EXPECT_EQ(70, _holder->getCurMP());
}

TEST_F(EquipEffectOnGuardTest, MarksAndCursesWorkWhileAttached)
{
    // 413 and 443 hold their status only while their timed wrapper sits on the unit.
    make(413, 100, 0)->onDamagedByEnemy(_holder, _other, DamageInfo(), 5);
    EXPECT_TRUE(_other->isAbnormal(AbnormalStatus::LOWER_ATTACK));
    // Taking the wrapper off must end the status at once, without waiting for its 4 s to run out.
    _other->removeAllSkillBuffs(true, false);
    EXPECT_FALSE(_other->isAbnormal(AbnormalStatus::LOWER_ATTACK));
    make(443, 0, 0)->onEnterBattle(_holder, _other);
    EXPECT_TRUE(_holder->isAbnormal(AbnormalStatus::UPPER_ATTACK));
    _holder->removeAllSkillBuffs(true, false);
    EXPECT_FALSE(_holder->isAbnormal(AbnormalStatus::UPPER_ATTACK));

    // A second proc of 405 replaces the inner effects of the first; the spent wrappers stay.
    EquipEffect* haste = make(405, 100, 8);
    haste->onDamagedByEnemy(_holder, _other, DamageInfo(), 5);
    haste->onDamagedByEnemy(_holder, _other, DamageInfo(), 5);
    Lines effects = attached(_holder);
    // One proc attaches five wrappers and five inner effects. The second adds five of each while
    // the inner effects of the first go, so 10 + 10 - 5 = 15.
    EXPECT_EQ(15u, effects.size());
    // The number after # is the buff ID, by which the two procs share the same inner effect. It
    // must be there only once, or the bonus would count double.
    EXPECT_EQ(1, std::count(effects.begin(), effects.end(), "benefit 9 8 #40509"));
    _holder->removeAllSkillBuffs(true, false);

    // 430 blanks only critical hits.
    DamageInfo critical;
    // 430 attaches only when the wound itself is critical, so the trigger needs the mark too.
    critical.critical = true;
    make(430, 0, 0)->onDamagedByEnemy(_holder, _other, critical, 5);
    for (bool isCritical : { true, false }) {
        DamageInfo hit;
        hit.critical = isCritical;
        hit.damage[DAMAGE_PHYSICAL] = 40;
        hit.damage[DAMAGE_FIRE] = 9;
        bool protect = false;
        _holder->beDamaging(hit, &protect);
        // The critical hit loses both of its amounts and reports protection through the flag,
        // while the normal one keeps 40 + 9 = 49.
        EXPECT_EQ(isCritical ? 0 : 49, hit.total());
        EXPECT_EQ(isCritical, protect);
    }
    _holder->removeAllSkillBuffs(true, false);

    // 446 cuts every recovery of the enemy by a share of its base, and its maximum at once.
    _other->setCurMP(0);
    make(446, 20, 50)->onEnterBattle(_holder, _other);
    int amount = 30;
    _other->afterRecoverCalculation(DamageMode::BOTTLE, ATTRIB_MAX_HP, 25, &amount);
    EXPECT_EQ(17, amount); // trunc(30 - 0.5 x 25)
}

TEST_F(EquipEffectOnGuardTest, BattleEffectsNeedAnEnemyAndForgetAVanishedOne)
{
    // Effects that involve the enemy. With either unit missing they attach nothing at all, not
    // even the part meant for the holder, such as the damage change of 460.
    for (unsigned id : { 446u, 447u, 448u, 449u, 460u, 461u, 462u, 463u, 466u, 467u, 468u }) {
        SCOPED_TRACE("id " + std::to_string(id));
        make(id, 10, 10)->onEnterBattle(_holder, nullptr);
        make(id, 10, 10)->onEnterBattle(nullptr, _other);
        EXPECT_TRUE(_holder->getSkillEffects().empty());
        EXPECT_TRUE(_other->getSkillEffects().empty());
    }
    make(466, 25, 0)->onEnterBattle(_holder, _other);
    make(467, 5, 0)->onEnterBattle(_holder, _other);
    // Takes the enemy out of the registry only. The object lives on through the reference held for
    // _units, so its list can still be read below.
    EntityMgr::singleton()->removeEntity(_other);
    std::vector<SkillEffect*> effects(_holder->getSkillEffects().begin(), _holder->getSkillEffects().end());
    // The cast holds because 466 and 467 have each put a single periodic effect on the holder and
    // nothing else is attached.
    for (SkillEffect* effect : effects)
        static_cast<SkillPeriodEffect*>(effect)->getSubEffect()->onTriggered();
    // The holder gets nothing either: 466 would otherwise announce its recovery of 25 along with
    // the damage.
    EXPECT_TRUE(notices().empty());
    EXPECT_TRUE(_other->getSkillEffects().empty());
    // The two periodic effects stay attached after a tick that found no enemy.
    EXPECT_EQ(2u, _holder->getSkillEffects().size());
}

} // namespace
