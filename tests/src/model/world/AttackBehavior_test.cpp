/*
 * Plays out fights between two units on small drawn maps and checks positions, states, hit points
 * and the messages sent. An exchange runs as a behavior in the attacker's chain; the entity tick
 * advances it, while an animation relay plays the swings and reports their hit and completion
 * events back. Blows land on those events, so a test has to step both sides together through the
 * frame helper. Units with fixed damage make each message predictable, and their hook journals
 * show when a battle was entered and how it was left.
 */
#include "src/model/world/AttackBehavior.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/walk/AnimationRelay.h"
#include "src/model/world/MovementFixture.h"
#include "engine/log.h"
#include "src/model/world/MoveBehavior.h"

namespace
{

using animation_relay::AnimationRelay;
using animation_relay::Clip;
using movement_fixture::HookUnit;
using Strings = std::vector<std::string>;

// A fighter with fixed blows: every calculation lands for its amount (plus the step for each
// earlier calculation), and its battle hooks are written down.
class DuelUnit : public HookUnit
{
public:
    // The counter makes repeated calculations visible: with amount 4 and step 10 the first blow is
    // 4 and the second 14. With step 0 the blows stay equal, but calls still tells how many were
    // worked out.
    DamageInfo calAttackDamage(Unit*, DamageMode mode, bool, bool, float) override
    {
        DamageInfo blow;
        blow.mode = mode;
        blow.hit = true;
        blow.damage[DAMAGE_PHYSICAL] = amount + step * calls;
        ++calls;
        return blow;
    }
    // Healing after a fight fills the unit up to this value, so tests set it to know the result.
    int getFinMaxHP() override { return maxHP; }
    float getMoveSpeed() override { return moveSpeed; }
    void onEnterBattle(Unit* enemy) override
    {
        battle.push_back("enter");
        Unit::onEnterBattle(enemy);
    }
    // The result is written as its number. In these tests 0 follows the target's death, 1 the
    // attacker's death, and 2 an escape or a cleared floor. The base hook still runs, so the
    // unit's own battle handling is kept.
    void onLeaveBattle(Unit* enemy, BattleResult result) override
    {
        battle.push_back("leave " + std::to_string(int(result)));
        Unit::onLeaveBattle(enemy, result);
    }

    int amount = 4;
    int step = 0;
    int calls = 0;
    int maxHP = 10;
    float moveSpeed = 375.0f;
    Strings battle;
};

// A monster with one fixed landing blow per calculation.
class DuelMonster : public Monster
{
public:
    DamageInfo calAttackDamage(Unit*, DamageMode mode, bool, bool, float) override
    {
        DamageInfo blow;
        blow.mode = mode;
        blow.hit = true;
        blow.damage[DAMAGE_PHYSICAL] = 2;
        return blow;
    }
};

class AttackBehaviorTest : public movement_fixture::MovementFixture
{
protected:
    // The base fixture comes first because the listeners and the relay build on it. The names
    // given to listen are the fields that appear in a recorded line, in that order, as in
    // "C_UNIT_DEAD ik=5".
    void SetUp() override
    {
        MovementFixture::SetUp();
        listen("C_ENTER_BATTLE", { "tik" });
        listen("C_LEAVE_BATTLE", { "ret" });
        listen("C_ATTACK_HIT", { "ik1", "ik2", "hit", "base_dam", "hp" });
        listen("C_UNIT_DEAD", { "ik" });
        listen("C_BOSS_APPEAR", { "tik" });
        _relay = new AnimationRelay();
        _relay->attach();
    }
    // Undoes the set-up in reverse: the relay is detached before its reference is given up, and
    // both happen before the base fixture goes.
    void TearDown() override
    {
        _relay->detach();
        _relay->release();
        MovementFixture::TearDown();
    }

    // One frame with the screens' side: the tick, the delivery, then the relayed animations.
    void fightFrame()
    {
        EntityMgr::singleton()->update(kStep);
        deliver();
        _relay->step(kStep);
        // Emptying the pool per frame drops autoreleased objects as soon as the frame is over. A
        // test that keeps a pointer across frames therefore relies on some other holder, such as
        // the behavior chain.
        engine::AutoreleasePool::getInstance()->clear();
    }
    // Returns the number of frames run, at least 1 because idleness is tested after a frame, or -1
    // when the limit is reached. Callers therefore check for a result above 0.
    int fightUntilIdle(Actor* actor, int limit = 300)
    {
        for (int n = 1; n <= limit; ++n) {
            fightFrame();
            if (isIdle(actor))
                return n;
        }
        return -1;
    }
    // Frames until the unit's chain runs an exchange in the state; false after the limit.
    bool fightUntilState(Unit* unit, int state, int limit = 100)
    {
        for (int n = 0; n < limit; ++n) {
            // The state is tested before a frame is run, so a state already reached costs no
            // frame. No test follows the last frame: with a limit of 5 the state has to show after
            // at most four. The cast also accepts a FightBehavior, which is an AttackBehavior too.
            if (auto* exchange = dynamic_cast<AttackBehavior*>(unit->getBehaviorChain()->getCurrentBehavior()))
                if (exchange->getState() == state)
                    return true;
            fightFrame();
        }
        return false;
    }
    // Null means the unit's current behavior is not an exchange, which the tests also use to see
    // that one has ended.
    AttackBehavior* exchangeOf(Unit* unit)
    {
        return dynamic_cast<AttackBehavior*>(unit->getBehaviorChain()->getCurrentBehavior());
    }
    // Current and maximum points start equal, so a later restore brings the unit back to the hp
    // given here. The tile is marked with the unit's key as well, since placing and occupying are
    // separate steps.
    DuelUnit* placeDuel(char c, int hp)
    {
        DuelUnit* unit = place(new DuelUnit(), mark(c));
        unit->setCurHP(hp);
        unit->maxHP = hp;
        occupy(mark(c), unit->getIndexKey());
        return unit;
    }
    static std::string ik(Unit* unit) { return std::to_string(unit->getIndexKey()); }
    // Describes a landed blow, with hp being what the victim has left after it. A swing that
    // misses carries hit=0 and has to be spelled out by the test.
    std::string hitLine(Unit* striker, Unit* victim, int damage, int hp)
    {
        return "C_ATTACK_HIT ik1=" + ik(striker) + " ik2=" + ik(victim) + " hit=1 base_dam=" + std::to_string(damage)
            + " hp=" + std::to_string(hp);
    }

    AnimationRelay* _relay = nullptr;
};

TEST_F(AttackBehaviorTest, AnAttackWalksSlidesFightsAndWalksIntoTheFreedTile)
{
    draw({
        "#####",
        "#A.T#",
        "#####",
    });
    DuelUnit* attacker = placeDuel('A', 100);
    // Blows of 4 take the target from 10 to 6, 2 and 0. The third still reports its full 4
    // although 2 points were left. Two blows of 1 in return take the attacker from 100 to 98.
    DuelUnit* target = placeDuel('T', 10);
    target->amount = 1;
    attacker->attack(target);

    // By now the approach is over and both sides face each other. The spots are already fixed at
    // about x 320 and x 370, 50 apart, but the units have yet to slide there.
    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::STARTED));
    AttackBehavior* exchange = exchangeOf(attacker);
    EXPECT_EQ(TileCoord(2, 1), attacker->getTilePosition()) << "the walk stops next to the target";
    EXPECT_EQ(Direction::RIGHT, attacker->getDirection());
    EXPECT_EQ(Direction::LEFT, target->getDirection());
    EXPECT_EQ(engine::Vec2(350.0f - 30.000002f, 100.0f), exchange->getAttackerSpot());
    EXPECT_EQ(engine::Vec2(370.0f, 100.0f), exchange->getTargetSpot());
    EXPECT_TRUE(attacker->isInFighting());
    EXPECT_EQ(target, attacker->getEnemy());
    EXPECT_EQ(take("C_ENTER_BATTLE"), (Strings { "C_ENTER_BATTLE tik=" + ik(target) }));

    // Reaching FIGHTING means the slide is finished, so both map positions must match the spots
    // exactly.
    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::FIGHTING));
    EXPECT_EQ(attacker->getMapPosition(), exchange->getAttackerSpot());
    EXPECT_EQ(target->getMapPosition(), exchange->getTargetSpot());
    EXPECT_EQ(UnitState::ATTACK, attacker->getState());
    EXPECT_EQ(UnitState::ATTACK, target->getState());
    EXPECT_EQ((Strings { "enter" }), attacker->battle);
    EXPECT_EQ((Strings { "enter" }), target->battle);
    EXPECT_TRUE(take("C_ATTACK_HIT").empty()) << "no blow before a swing's hit event";

    ASSERT_GT(fightUntilIdle(attacker), 0);
    // The opening swing plays at four times the rate, so the attacker strikes first; the target's
    // blows land between the attacker's until its third blow kills it.
    EXPECT_EQ(take("C_ATTACK_HIT"),
        (Strings { hitLine(attacker, target, 4, 6), hitLine(target, attacker, 1, 99), hitLine(attacker, target, 4, 2),
            hitLine(target, attacker, 1, 98), hitLine(attacker, target, 4, 0) }));
    EXPECT_EQ(take("C_UNIT_DEAD"), (Strings { "C_UNIT_DEAD ik=" + ik(target) }));
    EXPECT_EQ(take("C_LEAVE_BATTLE"), (Strings { "C_LEAVE_BATTLE ret=0" }));
    EXPECT_EQ((Strings { "enter", "leave 0" }), attacker->battle);
    EXPECT_EQ((Strings { "enter", "leave 0" }), target->battle);
    EXPECT_EQ(UnitState::DEAD, target->getState());
    // The kill restored the attacker, and it ends standing on the target's tile.
    EXPECT_EQ(100, attacker->getCurHP());
    EXPECT_EQ(mark('T'), attacker->getTilePosition());
    EXPECT_EQ(GameMap::calPositionWithTile(mark('T')), attacker->getMapPosition());
    EXPECT_EQ(UnitState::STAND, attacker->getState());
    // The fighting flag and the enemy must both be cleared along with the walk, or the unit would
    // still count as engaged.
    EXPECT_FALSE(attacker->isInFighting());
    EXPECT_EQ(nullptr, attacker->getEnemy());
}

TEST_F(AttackBehaviorTest, ALaterHitOfTheSameSwingIsComputedAfresh)
{
    draw({
        "####",
        "#AT#",
        "####",
    });
    // One swing carries two hit events, at 0.2 and 0.3 seconds. The "spark" shares the second
    // one's time and must not count as a blow.
    _relay->setClip(UnitState::ATTACK, Clip { 0.5f, { { 0.2f, "hit" }, { 0.3f, "hit" }, { 0.3f, "spark" } } });
    DuelUnit* attacker = placeDuel('A', 100);
    DuelUnit* target = placeDuel('T', 100);
    // The step tells a new calculation from a reused one: the strikes must be 4 and 14, taking the
    // target from 100 to 96 and then 82. Reusing the opening blow would give 4 twice.
    attacker->step = 10;
    target->amount = 0;
    attacker->attack(target);
    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::FIGHTING));
    // The opening blow (4) is the first calculation; the second hit of that swing is computed anew.
    Strings strikes;
    // Stops at the second strike, or after ten frames if it never comes. The space after the key
    // in the search keeps key 1 from matching key 12, and the target's own lines are left out.
    for (int n = 0; n < 10 && strikes.size() < 2; ++n) {
        fightFrame();
        for (const std::string& line : take("C_ATTACK_HIT"))
            if (line.find("ik1=" + ik(attacker) + " ") != std::string::npos)
                strikes.push_back(line);
    }
    EXPECT_EQ(strikes, (Strings { hitLine(attacker, target, 4, 96), hitLine(attacker, target, 14, 82) }));
    EXPECT_EQ(2, attacker->calls);
}

TEST_F(AttackBehaviorTest, AFleeingAttackerGetsAwayAfterTwoSeconds)
{
    draw({
        "####",
        "#AT#",
        "####",
    });
    DuelUnit* attacker = placeDuel('A', 100);
    DuelUnit* target = placeDuel('T', 50);
    target->amount = 3;
    attacker->amount = 5;
    attacker->moveSpeed = 50.0f; // a slide of six frames
    attacker->attack(target);

    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::STARTED));
    // A request made while the units are still sliding must not put the exchange into its fleeing
    // state.
    GameController::singleton()->feedbackEscape();
    fightFrame();
    ASSERT_NE(nullptr, exchangeOf(attacker));
    EXPECT_NE(AttackBehavior::FLEEING, exchangeOf(attacker)->getState()) << "no escape during the slide";

    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::FIGHTING));
    // Gives the attacker time to land a blow. The target has to be below 50 here, or finding it at
    // 50 after the escape would prove nothing.
    for (int n = 0; n < 8; ++n)
        fightFrame();
    ASSERT_LT(target->getCurHP(), 50);
    GameController::singleton()->feedbackEscape();
    fightFrame();
    ASSERT_EQ(AttackBehavior::FLEEING, exchangeOf(attacker)->getState());
    EXPECT_EQ(UnitState::FLEE, attacker->getState());
    // The target stands to the right, so facing left means the attacker has turned its back.
    EXPECT_EQ(Direction::LEFT, attacker->getDirection());
    // Asking again while already fleeing must not extend the window: it is still open after
    // nineteen more frames and closed after the twentieth.
    GameController::singleton()->feedbackEscape();
    const int hpAtEscape = attacker->getCurHP();
    messages().clear();

    // The target keeps striking during the window, which closes after two seconds.
    for (int n = 0; n < 19; ++n)
        fightFrame();
    EXPECT_EQ(AttackBehavior::FLEEING, exchangeOf(attacker)->getState());
    fightFrame();
    EXPECT_LT(attacker->getCurHP(), hpAtEscape);
    EXPECT_EQ(nullptr, exchangeOf(attacker));
    // An escape is reported as 2. It also heals the target back to 50 and puts it on the middle of
    // its own tile.
    EXPECT_EQ(take("C_LEAVE_BATTLE"), (Strings { "C_LEAVE_BATTLE ret=2" }));
    EXPECT_EQ((Strings { "enter", "leave 2" }), target->battle);
    EXPECT_EQ(50, target->getCurHP());
    EXPECT_EQ(UnitState::STAND, target->getState());
    EXPECT_EQ(GameMap::calPositionWithTile(mark('T')), target->getMapPosition());

    // The exchange has left the chain, but the attacker is still off its place; it needs further
    // frames to get back to its tile and stand.
    ASSERT_GT(fightUntilIdle(attacker), 0);
    EXPECT_EQ(mark('A'), attacker->getTilePosition());
    EXPECT_EQ(GameMap::calPositionWithTile(mark('A')), attacker->getMapPosition());
    EXPECT_EQ(UnitState::STAND, attacker->getState());
}

TEST_F(AttackBehaviorTest, ADeathFromOutsideTheExchangeTestsTheAttackerFirst)
{
    draw({
        "####",
        "#AT#",
        "####",
    });
    DuelUnit* attacker = placeDuel('A', 100);
    DuelUnit* target = placeDuel('T', 100);
    // Blows of 0 make sure nobody dies in the exchange itself, so the deaths come from the two
    // setCurHP calls below.
    attacker->amount = target->amount = 0;
    attacker->attack(target);
    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::FIGHTING));
    messages().clear();

    attacker->setCurHP(0);
    target->setCurHP(0);
    // The message makes the exchange look at both sides' points. Both are at 0, yet a single death
    // is announced, the attacker's, and the battle ends with 1.
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_DEATH_CLEARING"), nullptr);
    fightFrame();
    EXPECT_EQ(take("C_UNIT_DEAD"), (Strings { "C_UNIT_DEAD ik=" + ik(attacker) }));
    EXPECT_EQ(take("C_LEAVE_BATTLE"), (Strings { "C_LEAVE_BATTLE ret=1" }));
    EXPECT_EQ((Strings { "enter", "leave 1" }), attacker->battle);
    EXPECT_EQ(UnitState::DEAD, attacker->getState());
    // The fighting flag is checked one frame after the death is reported, when the exchange has
    // wound up.
    fightFrame();
    EXPECT_FALSE(attacker->isInFighting());
}

TEST_F(AttackBehaviorTest, AMonsterWhoseActionAnswersTrueSwingsWithoutABlow)
{
    draw({
        "####",
        "#AM#",
        "####",
    });
    // The action stands at index 0, where this monster's lookup finds it. An existing g_monster_ai
    // table is kept, and just that entry is replaced.
    ScriptMgr::singleton()->runString(
        "g_monster_ai = g_monster_ai or {} g_monster_ai[0] = { action = function() return true end }");
    DuelUnit* attacker = placeDuel('A', 100);
    attacker->amount = 0;
    Monster* monster = place(new DuelMonster(), mark('M'));
    // placeDuel builds DuelUnits, so the monster's tile is marked by hand.
    occupy(mark('M'), monster->getIndexKey());
    monster->setCurHP(100);
    attacker->attack(monster);
    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::FIGHTING));
    for (int n = 0; n < 20; ++n)
        fightFrame();
    Strings strikes;
    for (const std::string& line : take("C_ATTACK_HIT"))
        if (line.find("ik1=" + ik(monster) + " ") != std::string::npos)
            strikes.push_back(line);
    // Three strikes are needed so that at least two swings follow the opening one, which is the
    // part the action decides.
    ASSERT_GE(strikes.size(), 3u);
    // The opening blow was computed before any action was asked.
    EXPECT_EQ(hitLine(monster, attacker, 2, 98), strikes[0]);
    // A swing taken over by the action is still reported, with hit=0 and no damage, and the
    // attacker stays at the 98 left by the opening blow.
    for (std::size_t i = 1; i < strikes.size(); ++i)
        EXPECT_EQ("C_ATTACK_HIT ik1=" + ik(monster) + " ik2=" + ik(attacker) + " hit=0 base_dam=0 hp=98", strikes[i]);
    EXPECT_EQ(98, attacker->getCurHP());
}

TEST_F(AttackBehaviorTest, AFaintedSideStopsAndSwingsAgainWhenItEnds)
{
    draw({
        "####",
        "#AT#",
        "####",
    });
    DuelUnit* attacker = placeDuel('A', 100);
    DuelUnit* target = placeDuel('T', 100);
    attacker->amount = 1;
    target->amount = 0;
    attacker->attack(target);
    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::FIGHTING));
    GameController::singleton()->notifyAbnormalStatus(attacker->getIndexKey(), AbnormalStatus::FAINT, true, 1);
    // Ten frames let a swing already under way run out before the points and the count are
    // sampled. The next ten must change neither.
    for (int n = 0; n < 10; ++n)
        fightFrame();
    const int hp = target->getCurHP();
    const int calls = attacker->calls;
    for (int n = 0; n < 10; ++n)
        fightFrame();
    EXPECT_EQ(hp, target->getCurHP()) << "a fainted side does not swing";

    EXPECT_EQ(calls, attacker->calls);

    GameController::singleton()->notifyAbnormalStatus(attacker->getIndexKey(), AbnormalStatus::FAINT, false, 0);
    // Lifting the faint starts a new swing on the next frame with exactly one new calculation. Its
    // hit comes later in the animation, which is why ten more frames pass before the target's
    // points are compared.
    fightFrame();
    EXPECT_EQ(calls + 1, attacker->calls) << "a fresh blow";
    for (int n = 0; n < 10; ++n)
        fightFrame();
    EXPECT_LT(target->getCurHP(), hp);
}

TEST_F(AttackBehaviorTest, ClearingTheFloorEndsARunningExchange)
{
    draw({
        "####",
        "#AT#",
        "####",
    });
    DuelUnit* attacker = placeDuel('A', 100);
    DuelUnit* target = placeDuel('T', 100);
    attacker->amount = target->amount = 0;
    attacker->attack(target);
    ASSERT_TRUE(fightUntilState(attacker, AttackBehavior::FIGHTING));
    // With the relay paused no hit or completion event arrives, so the exchange can end only
    // through the cleared floor.
    _relay->setPaused(true);
    _floor->clearDungeon();
    fightFrame();
    fightFrame();
    EXPECT_FALSE(attacker->isInFighting());
    // The unit's hook hears of the end with result 2, but no C_LEAVE_BATTLE goes out to the
    // listeners.
    EXPECT_EQ((Strings { "enter", "leave 2" }), attacker->battle);
    EXPECT_TRUE(take("C_LEAVE_BATTLE").empty());
}

TEST_F(AttackBehaviorTest, AnExchangeNeedsNeighbouringUnits)
{
    draw({
        "#####",
        "#A.T#",
        "#####",
    });
    DuelUnit* attacker = placeDuel('A', 100);
    DuelUnit* target = placeDuel('T', 100);
    // Appending the exchange directly skips the walk that attack() puts in front of it, so it
    // starts with the units two tiles apart and its distance check fails.
    auto* exchange = new AttackBehavior(attacker, target);
    attacker->getBehaviorChain()->append(exchange);
    // The chain took its own reference on append, so the one from new is given back here.
    exchange->release();
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    fightFrame();
    EXPECT_FALSE(attacker->isInFighting());
    EXPECT_TRUE(log.contains("check failed: dist == 1\nfile: 'src/model/AttackBehavior'"));
    EXPECT_TRUE(take("C_ENTER_BATTLE").empty());
}

TEST_F(AttackBehaviorTest, ARestoreHealsAtOnceAndStandsWhenTheSwingCompletes)
{
    struct Case {
        const char* name;
        bool zeroTile; // (0, 0): stays where it is
    };
    const Case cases[] = { { "back onto a tile", false }, { "stays put", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw({
            "#####",
            "#A.R#",
            "#####",
        });
        DuelUnit* unit = placeDuel('A', 40);
        unit->setCurHP(5);
        unit->setMaxMP(30);
        // The attack state gives the restore a swing to wait for.
        unit->setState(UnitState::ATTACK);
        unit->restore(c.zeroTile ? TileCoord() : mark('R'));
        fightFrame();
        // Points jump from 5 to 40 and mana to 30 within the first frame; just the move back to
        // standing waits for the animation.
        EXPECT_EQ(40, unit->getCurHP());
        EXPECT_EQ(30, unit->getCurMP());
        EXPECT_FALSE(isIdle(unit)) << "waits for the swing";

        // The completion of a MOVE animation must be ignored, even though it names the right unit.
        GameController::singleton()->feedbackUnitAnimationComplete(unit->getIndexKey(), int(UnitState::MOVE), 1);
        fightFrame();
        EXPECT_FALSE(isIdle(unit)) << "only an attack animation ends it";
        GameController::singleton()->feedbackUnitAnimationComplete(unit->getIndexKey(), int(UnitState::ATTACK), 1);
        fightFrame();
        fightFrame();
        EXPECT_TRUE(isIdle(unit));
        EXPECT_EQ(UnitState::STAND, unit->getState());
        EXPECT_EQ(c.zeroTile ? mark('A') : mark('R'), unit->getTilePosition());
        EXPECT_EQ(GameMap::calPositionWithTile(unit->getTilePosition()), unit->getMapPosition());
        // Empties the map so that the next case can draw it again with new units.
        clearFloor();
    }
}

TEST_F(AttackBehaviorTest, AHiddenBossAppearsBeforeTheFightAndThePlayerStaysPut)
{
    draw({
        "####",
        "#AB#",
        "####",
    });
    DuelUnit* player = placeDuel('A', 100);
    // With 8 points the boss falls to the second blow of 4.
    DuelUnit* boss = placeDuel('B', 8);
    boss->setState(UnitState::HIDE);
    boss->amount = 1;
    auto* fight = new FightBehavior(player, boss);
    player->getBehaviorChain()->append(fight);
    fight->release();

    // A hidden boss holds the fight in STARTED. It is announced first, and the battle is not
    // entered until its appearance has finished playing.
    fightFrame();
    EXPECT_EQ(take("C_BOSS_APPEAR"), (Strings { "C_BOSS_APPEAR tik=" + ik(boss) }));
    EXPECT_TRUE(take("C_ENTER_BATTLE").empty());
    EXPECT_EQ(UnitState::READY, player->getState());
    EXPECT_EQ(AttackBehavior::STARTED, fight->getState());
    for (int n = 0; n < 5; ++n)
        fightFrame();
    EXPECT_EQ(AttackBehavior::STARTED, fight->getState()) << "the appearance is still playing";
    ASSERT_TRUE(fightUntilState(player, AttackBehavior::FIGHTING, 5));
    EXPECT_EQ(take("C_ENTER_BATTLE"), (Strings { "C_ENTER_BATTLE tik=" + ik(boss) }));
    EXPECT_EQ(GameMap::calPositionWithTile(mark('A')), player->getMapPosition()) << "nobody slides";

    // The number handed in with the feedback must arrive unchanged as the player's QTE state.
    GameController::singleton()->feedbackQTEEnd(3);
    fightFrame();
    EXPECT_EQ(3, player->getQTEState());

    // TARGET_DEAD begins with the killing hit, while that swing is still playing. The player
    // therefore stays in the fight until the swing's completion event, which the bounded loop
    // waits for.
    ASSERT_TRUE(fightUntilState(player, AttackBehavior::TARGET_DEAD));
    EXPECT_EQ(take("C_ATTACK_HIT").back(), hitLine(player, boss, 4, 0));
    for (int n = 0; n < 10 && player->isInFighting(); ++n)
        fightFrame();
    EXPECT_FALSE(player->isInFighting()) << "the fight ends when the killing swing completes";
    EXPECT_EQ(take("C_LEAVE_BATTLE"), (Strings { "C_LEAVE_BATTLE ret=0" }));
    EXPECT_EQ((Strings { "enter", "leave 0" }), player->battle);
    // A fight leaves the player in the ready stance, unlike a plain exchange, which ends in STAND.
    EXPECT_EQ(UnitState::READY, player->getState());
    EXPECT_EQ(mark('A'), player->getTilePosition());
    EXPECT_EQ(GameMap::calPositionWithTile(mark('A')), player->getMapPosition());
    // The kill's restore waits for a swing that the ready stance never completes: the next order
    // leaves it.
    EXPECT_NE(nullptr, dynamic_cast<RestoreBehavior*>(player->getBehaviorChain()->getCurrentBehavior()));
    player->getBehaviorChain()->cancelAllBehaviors();
    fightFrame();
    EXPECT_TRUE(isIdle(player));
}

} // namespace

namespace
{

// The player walks to a boss and fights it through a FightBehavior; any other monster through the
// unit's own exchange.
TEST_F(AttackBehaviorTest, ThePlayerFightsABossThroughAFight)
{
    draw({
        "######",
        "#S..b#",
        "#..m.#",
        "######",
    });
    placePlayer(mark('S'));
    struct Case {
        char at;
        int rank;
        bool fight;
    };
    // The monster's rank makes the difference: the boss rank must lead to a FightBehavior, rank 1
    // to a plain exchange.
    const Case cases[] = { { 'b', MONSTER_BOSS_RANK, true }, { 'm', 1, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        Monster* monster = _floor->addRandomMonster(1001, c.rank, 1, mark(c.at));
        ASSERT_NE(monster, nullptr);
        _player->attack(monster);
        // No frame has run since the order, so the whole plan can be read from the chain: behind
        // the current behavior comes the walk, and behind that the exchange.
        Behavior* walk = _player->getBehaviorChain()->getCurrentBehavior()->getNextBehavior();
        ASSERT_NE(dynamic_cast<MoveBehavior*>(walk), nullptr);
        Behavior* exchange = walk->getNextBehavior();
        EXPECT_EQ(dynamic_cast<FightBehavior*>(exchange) != nullptr, c.fight);
        // Holds for both cases, because a FightBehavior is an AttackBehavior as well; the check
        // above is what tells them apart.
        EXPECT_NE(dynamic_cast<AttackBehavior*>(exchange), nullptr);
        // Drops the planned walk and fight so that the second monster's plan starts from an idle
        // chain.
        _player->getBehaviorChain()->stopAllBehaviors();
        _player->getBehaviorChain()->update(0); // back to idle
    }
}

} // namespace
