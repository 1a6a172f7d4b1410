/*
 * Drives the on-hit equipment affixes through two registered units, a holder and a target, and
 * checks what each affix attaches, changes and announces. The fixture replaces the random source
 * with a fixed draw, so a test decides whether a chance row fires. A test makes an effect by ID
 * and calls its battle hooks directly, then reads the effects on the units, their hit points and
 * the notices. Notices are queued by the message centre and reach the log only when the queue is
 * delivered, so each look at them delivers first. Units, log and draw are shared within one test,
 * which is why loops over cases take the effects off again after each round.
 */
#include "src/model/skill/EquipEffectOnHit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/skill/SkillEffect.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/model/world/Unit.h"
#include "support/worldteardown.h"

namespace
{

// The macro turns every entry of the shared ID list into an array element with a trailing comma.
// An ID added to that list joins SetUp's template rows and the two tests that loop over kIDs by
// itself, but the hand-written case tables must be extended separately.
const unsigned kIDs[] = {
#define ONHIT_ID(n) n,
    EQUIP_EFFECT_ONHIT_IDS(ONHIT_ID)
#undef ONHIT_ID
};

// Records the effect and damage notices as "NAME on WHO key=value ...", WHO
// being H for the holder, T for the target or the raw index key.
class NoticeLog : public engine::Ref
{
public:
    // A payload that is not a Dictionary, or a message listened to with no keys, gives a line that
    // is just the message name. Tests can then compare whole strings.
    void receive(unsigned msg, engine::Ref* payload)
    {
        std::string line = names[msg];
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        if (dict) {
            // Keys are written in the order given to listen(), so that order is part of every
            // expected string. Changing it there breaks the comparisons.
            for (const std::string& key : keys[msg]) {
                std::string value = dict->valueForKey(key);
                // Only these two keys carry index keys. They are handed out at run time, so they
                // are replaced by H or T to keep the expected text fixed.
                if (key == "ik" || key == "pos_ik")
                    value = who(value);
                line += " " + key + "=" + value;
            }
        }
        lines.push_back(line);
    }

    std::string who(const std::string& ik) const
    {
        if (ik == std::to_string(holderIK))
            return "H";
        if (ik == std::to_string(targetIK))
            return "T";
        return ik;
    }

    // Filled by listen() for each message number, before the log is registered as its receiver.
    std::map<unsigned, std::string> names;
    std::map<unsigned, std::vector<std::string>> keys;
    std::vector<std::string> lines;
    unsigned holderIK = 0;
    unsigned targetIK = 0;
};

class EquipEffectOnHitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _player = testing_support::startWorld(&_saved_paths);
        ASSERT_NE(_player, nullptr);
        // Every random request gets the same _draw and is counted, so tests can also check that a
        // roll was made when nothing came of it. The lambda captures the fixture, so it must be
        // removed in TearDown.
        engine::setRandomSource([this] {
            ++_draws;
            return _draw;
        });
        // The affix rows, whatever the shipped table holds.
        for (unsigned id : kIDs) {
            engine::Dictionary* row = engine::Dictionary::create();
            // The row holds nothing but the ID, so what an affix does in these tests comes from
            // the two parameters given to make(), not from table data.
            row->setString("ID", std::to_string(id));
            auto* temp = new EquipEffectTemplate();
            ASSERT_TRUE(temp->initWithDataLine(row));
            EntityMgr::singleton()->addTemplate("EquipEffectTemplate", temp);
            temp->release();
        }
        _holder = newUnit(new Unit());
        _target = newUnit(new Unit());
        _log = new NoticeLog();
        // The log needs both index keys before any message is delivered, or the units would show
        // up as raw numbers.
        _log->holderIK = _holder->getIndexKey();
        _log->targetIK = _target->getIndexKey();
        listen("C_SKILL_BODY_EFFECT", { "ik", "eff", "slot", "key" });
        listen("C_SKILL_SCENE_EFFECT", { "eff", "root", "pos_ik", "pos_slot" });
        listen("C_SKILL_FLY_EFFECT", { "eff", "src_slot", "tgt_slot" });
        listen("C_UNIT_DAMAGE", { "ik", "mode", "type", "d" });
        // The payload keys named here are the only ones logged. The fly effect, for example, is
        // recorded without the units it links, so no test can see those.
        listen("C_OBTAIN_BASE_ASSET", { "exp", "gold", "diamond" });
        listen("C_PLAYER_ASSET_CHANGE", {});
        // Starting the world and adding units may leave messages queued. They are delivered and
        // thrown away here so that the first notices() of a test holds only what the test caused.
        deliver();
        _log->lines.clear();
    }

    void TearDown() override
    {
        // The installed lambda points at this fixture, which is destroyed after the test. An empty
        // function takes it out before that.
        engine::setRandomSource({});
        // A timed effect holds its unit while attached: take them off before the registry goes.
        _holder->removeAllSkillBuffs(true, true);
        _target->removeAllSkillBuffs(true, true);
        testing_support::tearDownWorld(_log, _saved_paths);
    }

    // Registered with full hit points; the registry keeps the only reference.
    template <class T> T* newUnit(T* unit)
    {
        // The key must be set before addEntity, since the log and the registry identify the unit
        // by it. The caller gets a borrowed pointer that stays valid as long as the registry holds
        // the unit, so it must not release it.
        unit->setIndexKey(newIncID());
        unit->setMaxHP(1000);
        unit->setCurHP(1000);
        EXPECT_TRUE(EntityMgr::singleton()->addEntity(unit));
        unit->release();
        return unit;
    }

    void listen(const std::string& name, std::vector<std::string> keys)
    {
        const unsigned number = MsgMap::singleton()->getMsgNumber(name);
        // A number of 0 stands for a name the message map does not know. The assertion leaves only
        // this helper, so the caller goes on to its next line.
        ASSERT_NE(number, 0u) << name;
        _log->names[number] = name;
        _log->keys[number] = std::move(keys);
        MsgCenter::singleton()->addReceiver(number, _log, msg_selector(NoticeLog::receive));
    }

    // Delivers what is queued, then empties the log by swapping. Each call therefore returns just
    // the notices since the previous call, and calling it without using the result serves to
    // discard them.
    std::vector<std::string> notices()
    {
        MsgCenter::singleton()->beforeOneScene();
        std::vector<std::string> out;
        out.swap(_log->lines);
        return out;
    }
    void deliver() { MsgCenter::singleton()->beforeOneScene(); }

    // The mode stays at its default, which the affixes accept as a plain attack. Only the amount
    // at index 0, the physical one, is set.
    static DamageInfo plainHit(bool critical = false)
    {
        DamageInfo hit;
        hit.hit = true;
        hit.critical = critical;
        hit.damage[0] = 40;
        return hit;
    }

    EquipEffect* make(unsigned id, int p1, int p2)
    {
        EquipEffect* effect = EquipEffect::create(id, p1, p2);
        EXPECT_NE(effect, nullptr) << id;
        return effect;
    }

    // The damage dealt is a separate argument from the amounts inside the hit. Its default matches
    // the 40 in plainHit(), and the shield test changes it alone.
    void hitWith(unsigned id, int p1, int p2, const DamageInfo& hit, int damage = 40)
    {
        EquipEffect* effect = make(id, p1, p2);
        if (effect)
            effect->onHitEnemy(_holder, _target, damage, hit);
    }

    // Steps both units, a frame at a time, for that many seconds.
    void step(float seconds)
    {
        // The small tolerance keeps rounding in the summed float from adding an extra frame:
        // step(0.05f) runs exactly one, because after it t is 0.05 and the limit is 0.049.
        for (float t = 0.0f; t < seconds - 0.001f; t += 0.05f) {
            _holder->update(0.05f);
            _target->update(0.05f);
        }
    }

    // Zero by default, so a chance above zero succeeds unless a test sets another draw.
    uint32_t _draw = 0;
    int _draws = 0;
    MyPlayer* _player = nullptr;
    // Borrowed from the registry; the fixture holds no reference to either unit.
    Unit* _holder = nullptr;
    Unit* _target = nullptr;
    NoticeLog* _log = nullptr;
    std::vector<std::string> _saved_paths;
};

TEST_F(EquipEffectOnHitTest, EveryIDIsMadeByTheFactory)
{
    for (unsigned id : kIDs) {
        SCOPED_TRACE(id);
        EquipEffect* effect = make(id, 1, 2);
        ASSERT_NE(effect, nullptr);
        // typeid looks at the object's real class, so this fails for an ID for which the factory
        // hands out a bare EquipEffect.
        EXPECT_EQ(typeid(*effect) == typeid(EquipEffect), false);
    }
}

// One proc never starts another: only plain attacks count, for every id and
// even on sure rolls.
TEST_F(EquipEffectOnHitTest, HitsOfOtherModesDoNothing)
{
    const DamageMode modes[] = { DamageMode::SKILL, DamageMode::TRAP, DamageMode::EFFECT };
    for (unsigned id : kIDs) {
        for (DamageMode mode : modes) {
            SCOPED_TRACE(std::to_string(id) + " mode " + std::to_string(int(mode)));
            // Critical, with a first parameter of 100 and a draw of 0, so the chance rows and the
            // critical rows would both fire on a plain attack. The mode is then the only thing
            // that holds them back.
            DamageInfo hit = plainHit(true);
            hit.mode = mode;
            hitWith(id, 100, 50, hit);
            EXPECT_TRUE(_holder->getSkillEffects().empty());
            EXPECT_TRUE(_target->getSkillEffects().empty());
            EXPECT_EQ(1000, _target->getCurHP());
            EXPECT_TRUE(notices().empty());
        }
    }
}

// The roll succeeds when the draw is below the chance: 49 against 50 fires, 50 against 50 does
// not. Chances outside 0 to 100 need no clamping by the caller, as -5 never fires and 250 fires
// even on a draw of 99.
TEST_F(EquipEffectOnHitTest, ChanceRowsFireOnlyBelowTheChance)
{
    struct Case {
        const char* name;
        uint32_t draw;
        int chance;
        bool fires;
    };
    const Case cases[] = {
        { "just below", 49, 50, true },
        { "at the chance", 50, 50, false },
        { "zero", 0, 0, false },
        { "negative", 0, -5, false },
        { "sure", 99, 100, true },
        { "above sure", 99, 250, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _draw = c.draw;
        _draws = 0;
        hitWith(330, c.chance, 20, plainHit());
        // One draw is used up in every case, including those whose result is already certain, so
        // the chance does not alter how many random numbers are consumed.
        EXPECT_EQ(1, _draws);
        // Affix 330 attaches two effects to the target when it fires, hence 2 or nothing.
        EXPECT_EQ(c.fires ? 2u : 0u, _target->getSkillEffects().size());
        EXPECT_EQ(c.fires, !notices().empty());
        _target->removeAllSkillBuffs(true, true);
    }
}

// What each row attaches, where, and the notices it posts right away (the
// damage rows included).
TEST_F(EquipEffectOnHitTest, EachRowAttachesAndNotices)
{
    struct Case {
        unsigned id;
        int p1;
        int p2;
        bool critical;
        size_t holderEffects;
        size_t targetEffects;
        std::vector<std::string> notices;
    };
    // The mark affixes share this one notice; they differ in what they do later, not in what they
    // show when attached.
    const std::string dp = "C_SKILL_BODY_EFFECT ik=T eff=pe-9-9-1 slot=dp-1 key=";
    const Case cases[] = {
        { 300, 100, 50, false, 0, 0,
            { "C_UNIT_DAMAGE ik=T mode=4 type=1",
                "C_SKILL_SCENE_EFFECT eff=pe-9-1-1 root=scene_unit pos_ik=T "
                "pos_slot=dp-1" } },
        { 301, 100, 50, false, 0, 0,
            { "C_UNIT_DAMAGE ik=T mode=4 type=2",
                "C_SKILL_SCENE_EFFECT eff=pe-9-2-1 root=scene_unit pos_ik=T "
                "pos_slot=dp-1" } },
        { 302, 100, 50, false, 0, 0,
            { "C_UNIT_DAMAGE ik=T mode=4 type=3",
                "C_SKILL_SCENE_EFFECT eff=pe-3-1-1 root=scene_orna pos_ik=T "
                "pos_slot=" } },
        { 303, 100, 10, false, 0, 0,
            { "C_UNIT_DAMAGE ik=T mode=4 type=0 d=100", "C_SKILL_BODY_EFFECT ik=T eff=pe-3-4-2 slot= key=" } },
        { 304, 100, 5, false, 0, 0,
            { "C_UNIT_DAMAGE ik=T mode=4 type=0 d=50", "C_SKILL_BODY_EFFECT ik=T eff=pe-3-4-2 slot= key=" } },
        { 305, 100, 50, false, 0, 2, {} },
        { 306, 100, 50, false, 0, 2, {} },
        { 307, 100, 50, false, 0, 2, {} },
        { 308, 100, 50, false, 0, 1,
            { "C_SKILL_SCENE_EFFECT eff=pe-9-7-1 root=scene_unit pos_ik=T "
              "pos_slot=dp-1" } },
        { 309, 100, 50, false, 0, 1,
            { "C_SKILL_SCENE_EFFECT eff=pe-9-8-1 root=scene_unit pos_ik=T "
              "pos_slot=dp-1" } },
        { 310, 100, 50, false, 0, 3, {} },
        { 311, 100, 50, false, 0, 1, {} },
        { 312, 100, 50, false, 0, 1, {} },
        { 314, 100, 0, false, 0, 2, { "C_SKILL_BODY_EFFECT ik=T eff=pe-3-2-1 slot=dp-3 key=froze" } },
        { 315, 100, 0, false, 0, 2, { "C_SKILL_BODY_EFFECT ik=T eff=pe-3-3-1 slot=dp-2 key=faint" } },
        { 320, 100, 0, false, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-5-2 slot=ap-4 key=euqeff320" } },
        { 321, 100, 0, false, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-6-1 slot=ap-4 key=euqeff321" } },
        { 323, 100, 30, false, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-6-1 slot=ap-4 key=" } },
        { 324, 100, 30, false, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-13-1 slot=ap-4 key=" } },
        { 325, 100, 30, false, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-14-1 slot=ap-4 key=" } },
        { 326, 100, 30, false, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-18-1 slot=ap-4 key=" } },
        { 330, 100, 20, false, 0, 2, { dp } },
        { 338, 100, 20, false, 0, 2, { dp } },
        { 339, 100, 20, false, 0, 2, { dp } },
        { 340, 100, 20, false, 0, 2, { dp } },
        { 341, 100, 20, false, 0, 2, { dp } },
        { 360, 100, 20, false, 0, 2, { dp } },
        { 361, 50, 0, false, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-3-1 slot= key=" } },
        { 370, 20, 0, true, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-13-1 slot=ap-4 key=" } },
        { 371, 20, 0, true, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-12-1 slot=ap-4 key=" } },
        { 372, 20, 0, true, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-6-1 slot=ap-4 key=" } },
        { 373, 20, 0, true, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-14-1 slot=ap-4 key=" } },
        { 374, 20, 0, true, 2, 0, { "C_SKILL_BODY_EFFECT ik=H eff=pe-9-6-1 slot=ap-4 key=euqeff374" } },
        { 375, 20, 0, true, 0, 0, { "C_UNIT_DAMAGE ik=T mode=4 type=0" } },
        { 376, 20, 0, true, 0, 1, { "C_SKILL_BODY_EFFECT ik=T eff=pe-3-4-2 slot= key=" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Rows 300 to 304 hurt the target, and 303 takes a share of its current life: 10 % of 1000
        // gives the expected d=100. Without the reset the result would depend on the rows before
        // it.
        _target->setCurHP(1000);
        hitWith(c.id, c.p1, c.p2, plainHit(c.critical));
        EXPECT_EQ(c.holderEffects, _holder->getSkillEffects().size());
        EXPECT_EQ(c.targetEffects, _target->getSkillEffects().size());
        std::vector<std::string> got = notices();
        // The amount of a calculated damage belongs to the formulas: compare it
        // only where given.
        for (size_t i = 0; i < got.size() && i < c.notices.size(); ++i) {
            // An expected damage line without " d=" means the amount is not checked, so it is cut
            // from the recorded line as well. "C_UNIT_DAMAGE ik=T mode=4 type=1 d=37" becomes
            // "C_UNIT_DAMAGE ik=T mode=4 type=1", while rows 303 and 304 keep theirs.
            if (got[i].rfind("C_UNIT_DAMAGE", 0) == 0 && c.notices[i].find(" d=") == std::string::npos)
                got[i] = got[i].substr(0, got[i].find(" d="));
        }
        // Compares the whole list, so extra, missing or reordered notices fail too.
        EXPECT_EQ(c.notices, got);
        _holder->removeAllSkillBuffs(true, true);
        _target->removeAllSkillBuffs(true, true);
        // Drops anything posted while the effects were removed, which would otherwise be counted
        // for the next row.
        notices();
    }
}

TEST_F(EquipEffectOnHitTest, CriticalRowsNeedACriticalPlainHit)
{
    for (unsigned id = 370; id <= 376; ++id) {
        SCOPED_TRACE(id);
        // The draw of 0 would let a chance of 20 succeed, so the missing critical flag is what
        // stops these rows. The table test above fires the same IDs with the flag set.
        hitWith(id, 20, 0, plainHit(false));
        EXPECT_TRUE(_holder->getSkillEffects().empty());
        EXPECT_TRUE(_target->getSkillEffects().empty());
        EXPECT_TRUE(notices().empty());
    }
}

// The share is taken from current life, not from the maximum: 50 % of 1 is 0.5, cut to 0, whereas
// the maximum of 1000 would give 500. The zero damage is still announced with its effect.
TEST_F(EquipEffectOnHitTest, HurtOfTheTargetsLifeRoundsTowardZero)
{
    _target->setCurHP(1);
    hitWith(303, 100, 50, plainHit());
    EXPECT_EQ((std::vector<std::string> {
                  "C_UNIT_DAMAGE ik=T mode=4 type=0 d=0", "C_SKILL_BODY_EFFECT ik=T eff=pe-3-4-2 slot= key=" }),
        notices());
    EXPECT_EQ(1, _target->getCurHP());
}

// The flight shows at once, the fire follows a second later, three times in
// all; then both wrappers go.
TEST_F(EquipEffectOnHitTest, BurnShowsItsFlightFirstAndTicksThreeTimes)
{
    hitWith(305, 100, 50, plainHit());
    // Counts lines that begin with the prefix, so a damage line matches whatever its amount.
    auto count = [](const std::vector<std::string>& lines, const std::string& prefix) {
        int n = 0;
        for (const std::string& line : lines)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    };
    step(0.05f);
    std::vector<std::string> first = notices();
    EXPECT_EQ(1, count(first, "C_SKILL_FLY_EFFECT eff=pe-9-1-2 src_slot=fx-3 tgt_slot=dp-1"));
    EXPECT_EQ(0, count(first, "C_UNIT_DAMAGE"));
    // Together with the first frame this covers about 3.25 seconds, enough for the third fire to
    // land a second after the third flight. The first flight was already read, so two are left to
    // count.
    step(3.2f);
    std::vector<std::string> rest = notices();
    EXPECT_EQ(2, count(rest, "C_SKILL_FLY_EFFECT"));
    EXPECT_EQ(3, count(rest, "C_UNIT_DAMAGE ik=T mode=4 type=1"));
    EXPECT_TRUE(_target->getSkillEffects().empty());
}

TEST_F(EquipEffectOnHitTest, SureCriticalBuffRequestsBothFlagsAndEnds)
{
    hitWith(320, 100, 0, plainHit());
    int adjust[UNIT_ATTRIB_COUNT] = {};
    int other[UNIT_ATTRIB_COUNT] = {};
    DamageInfo live;
    // The test sets neither flag on the hit beforehand; both must be put there through the pointer
    // in the last argument.
    _holder->beforeDamageCalculation(_target, adjust, other, live, &live);
    EXPECT_TRUE(live.hit);
    EXPECT_TRUE(live.critical);
    step(3.1f);
    EXPECT_TRUE(_holder->getSkillEffects().empty());
}

TEST_F(EquipEffectOnHitTest, UpperAttackLastsFourSeconds)
{
    for (unsigned id : { 321u, 374u }) {
        SCOPED_TRACE(id);
        // Row 374 needs a critical hit, while 321 fires on either kind, so a critical one serves
        // both.
        hitWith(id, 100, 0, plainHit(true));
        EXPECT_TRUE(_holder->isAbnormal(AbnormalStatus::UPPER_ATTACK));
        step(4.1f);
        EXPECT_FALSE(_holder->isAbnormal(AbnormalStatus::UPPER_ATTACK));
        EXPECT_TRUE(_holder->getSkillEffects().empty());
    }
}

// The holder's own later hits: each element change acts on the amounts of its elements.
TEST_F(EquipEffectOnHitTest, DamageChangesRaiseTheHoldersLaterHits)
{
    // The expected amounts are indexed by damage type. Rows 323 to 326 each raise one type by the
    // second parameter, 100 to 130; row 370 raises types 1 to 4 by its first parameter, 100 to
    // 125, and leaves type 0 alone.
    struct Case {
        unsigned id;
        int p1;
        int p2;
        int expected[DAMAGE_TYPE_COUNT];
    };
    const Case cases[] = {
        { 323, 100, 30, { 100, 130, 100, 100, 100 } },
        { 324, 100, 30, { 100, 100, 130, 100, 100 } },
        { 325, 100, 30, { 100, 100, 100, 130, 100 } },
        { 326, 100, 30, { 100, 100, 100, 100, 130 } },
        { 370, 25, 0, { 100, 125, 125, 125, 125 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        hitWith(c.id, c.p1, c.p2, plainHit(true));
        DamageInfo later;
        // A skill hit, to show that an attached change works on more than the plain attacks that
        // can start it.
        later.mode = DamageMode::SKILL;
        for (int& amount : later.damage)
            amount = 100;
        // The changes are written to this copy, while the calculated amounts are passed beside it
        // as they were.
        DamageInfo live = later;
        _holder->afterDamageCalculation(_target, later, &live);
        for (int t = 0; t < DAMAGE_TYPE_COUNT; ++t)
            EXPECT_EQ(c.expected[t], live.damage[t]) << "type " << t;
        // A change left in place would also raise the amounts in the next case.
        _holder->removeAllSkillBuffs(true, true);
    }
}

TEST_F(EquipEffectOnHitTest, ShieldIsAShareOfTheDamageDealt)
{
    struct Case {
        int dealt;
        int physicalLeft;
    };
    // A hit that dealt nothing still gives an (empty) shield.
    const Case cases[] = { { 40, 10 }, { 0, 30 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dealt);
        hitWith(361, 50, 0, plainHit(), c.dealt);
        EXPECT_EQ(2u, _holder->getSkillEffects().size());
        DamageInfo taken;
        taken.damage[0] = 30;
        bool protect = false;
        _holder->beDamaging(taken, &protect);
        EXPECT_EQ(c.physicalLeft, taken.damage[0]);
        _holder->removeAllSkillBuffs(true, true);
    }
}

TEST_F(EquipEffectOnHitTest, MarksAnswerTheMarkedUnitsOwnEvents)
{
    hitWith(339, 100, 20, plainHit());
    // Discards the notice of the mark being attached, so that the list read next holds only the
    // answer to the event.
    notices();
    DamageInfo hit = plainHit();
    // Reports a hit to the marked unit without dealing it; the one notice expected is the mark's
    // own extra damage. Its amount is left open by comparing only the start of the line.
    _target->onDamagedByEnemy(_holder, hit, 10);
    std::vector<std::string> got = notices();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(0u, got[0].rfind("C_UNIT_DAMAGE ik=T mode=4 type=3", 0));
    _target->removeAllSkillBuffs(true, true);

    hitWith(360, 100, 7, plainHit());
    notices();
    // Here the marked unit is the attacker and loses the affix's second parameter, 7, for its own
    // hit.
    _target->onHitEnemy(_holder, 30, hit);
    EXPECT_EQ((std::vector<std::string> { "C_UNIT_DAMAGE ik=T mode=4 type=0 d=7" }), notices());
    // 1000 - 7, so this also needs the target to have lost no life in the part before.
    EXPECT_EQ(993, _target->getCurHP());
    _target->removeAllSkillBuffs(true, true);

    // The unit the marked one hits gets back a share of the affix holder's maximum life.
    hitWith(341, 100, 20, plainHit());
    _holder->setCurHP(500);
    _target->onHitEnemy(_holder, 30, hit);
    // 20 % of the maximum of 1000 is 200, added to the 500 left.
    EXPECT_EQ(700, _holder->getCurHP());
}

TEST_F(EquipEffectOnHitTest, StolenGoldShareHasAFloorAndAtLeastOne)
{
    struct Case {
        int chance;
        int monsterGold;
        int share;
    };
    const Case cases[] = {
        { 5, 7, 1 }, // 25 % of 7
        { 5, 3, 1 }, // 0, raised to 1
        { 5, 100, 25 },
        { 25, 100, 10 }, // the share never falls below 10 %
        { 29, 100, 10 },
    };
    auto* monster = newUnit(new Monster());
    _player->setCurHP(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chance) + " " + std::to_string(c.monsterGold));
        monster->setGold(c.monsterGold);
        // The cast is unchecked and relies on the factory making this class for ID 313. A new
        // thief for each case keeps the total to a single theft.
        auto* thief = static_cast<EquipEffect_313*>(make(313, c.chance, 0));
        thief->onEnterBattle(_player, monster);
        thief->onHitEnemy(_player, monster, 40, plainHit());
        EXPECT_EQ(c.share, thief->getTotalGold());
        // The theft is announced at the hit itself, before the battle is decided and the gold is
        // paid out.
        EXPECT_EQ(
            (std::vector<std::string> { "C_OBTAIN_BASE_ASSET exp=0 gold=" + std::to_string(c.share) + " diamond=0" }),
            notices());
    }
}

TEST_F(EquipEffectOnHitTest, StolenGoldIsPaidOnlyForAWonBattle)
{
    auto* monster = newUnit(new Monster());
    monster->setGold(100);
    auto* thief = static_cast<EquipEffect_313*>(make(313, 5, 0));
    const int gold = _player->getGold();

    thief->onEnterBattle(_player, monster);
    thief->onHitEnemy(_player, monster, 40, plainHit());
    thief->onLeaveBattle(_player, monster, BattleResult::LOST);
    EXPECT_EQ(gold, _player->getGold());
    // A lost battle pays nothing but leaves the total standing; it is the next onEnterBattle that
    // clears it.
    EXPECT_EQ(25, thief->getTotalGold());

    thief->onEnterBattle(_player, monster);
    EXPECT_EQ(0, thief->getTotalGold());
    thief->onHitEnemy(_player, monster, 40, plainHit());
    thief->onHitEnemy(_player, monster, 40, plainHit());
    notices();
    thief->onLeaveBattle(_player, monster, BattleResult::WON);
    // Two hits of 25 each. The second share is again 25 % of 100, so the first theft does not
    // shrink the amount it is taken from.
    EXPECT_EQ(gold + 50, _player->getGold());
    EXPECT_EQ(0, thief->getTotalGold());
    std::vector<std::string> got = notices();
    // Searched for rather than compared as a list, because other notices may be posted along with
    // the payment.
    EXPECT_NE(std::find(got.begin(), got.end(), "C_PLAYER_ASSET_CHANGE"), got.end());
}

TEST_F(EquipEffectOnHitTest, GoldIsStolenOnlyByThePlayerFromMonsters)
{
    auto* monster = newUnit(new Monster());
    monster->setGold(100);
    auto* pet = newUnit(new Pet());
    struct Case {
        const char* name;
        Unit* holder;
        Unit* target;
    };
    // Each case breaks one condition only: a pet hitting a monster, then the player hitting a unit
    // that is not a monster.
    const Case cases[] = {
        { "pet holder", pet, monster },
        { "plain target", _player, _target },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* thief = static_cast<EquipEffect_313*>(make(313, 5, 0));
        _draws = 0;
        thief->onHitEnemy(c.holder, c.target, 40, plainHit());
        // The roll is made even though nothing can be stolen, so an unsuitable pair uses up a
        // random number just like a suitable one.
        EXPECT_EQ(1, _draws);
        EXPECT_EQ(0, thief->getTotalGold());
        EXPECT_TRUE(notices().empty());
    }
}

} // namespace
