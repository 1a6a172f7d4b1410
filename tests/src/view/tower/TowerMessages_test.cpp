// The tower scene's answers to the model's messages, in real fights on real floors: the messages
// the model posts and what the scene shows for each (nodes, animations, effects).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/scheduler.h"
#include "engine/seams.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"
#include "src/view/tower/BattleEffect.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/tower/MonsterNode.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/TrapNode.h"
#include "src/view/tower/UnitNode.h"
#include "src/view/tower/TowerSideFixture.h"
#include "support/outputmask.h"
#include "support/screendriver.h"

using testing_support::GameScreenFixture;

namespace
{

// Output mask given to OutputMaskGuard in the two tests that read log lines back through
// LogCapture.
constexpr uint32_t kWarningsAndErrors = 0xff00088fu;

// What the scene showed at some frame of a fight.
struct Seen {
    // The flags latch: sample() ORs into them and inserts into the sets, and neither is reset
    // during a test. A Seen therefore answers whether something showed at some sampled frame, not
    // whether it still shows at the end.
    bool touchOff = false;
    bool ready = false;
    bool finish = false;
    std::set<std::string> numbers; // "prefix text" of every damage number
    std::set<std::string> heroAnimations;
    std::set<std::string> bodyEffects; // names of effects on the units' bodies
    // Collected from layer 1 alone, so an effect placed on another layer, such as the "scene_unit"
    // one that lands on layer 3, does not turn up here.
    std::set<std::string> sceneEffects; // names of effects on the floor layers
};

class TowerMessagesTest : public testing_support::TowerSideFixture
{
protected:
    // Enters through the same message the game uses, then steps half a second so the scene can be
    // built. The result is null when no managed node "tower" of the right type exists, which is
    // why each test wraps the call in ASSERT_TRUE before touching the tower member.
    TowerView* enter(unsigned map)
    {
        startGame();
        frames(1);
        post("C_GOTO_TOWER", payload({ { "map", std::to_string(map) }, { "first", "1" }, { "seconds", "0" } }));
        seconds(0.5f);
        tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
        return tower;
    }
    // Read from the director's scheduler, which outlives the tower, so it can still be asked after
    // the scene has been removed.
    float timeScale() const { return engine::Director::getInstance()->getScheduler()->getTimeScale(); }

    // A weakened monster, so that the fight ends with its death in a few blows.
    static void weaken(Monster* monster) { monster->setCurHP(25); }

    // Puts the hero on a free floor tile next to a monster of the floor and lets the camera settle.
    Monster* monsterBesideHero()
    {
        // May be null when no monster with room beside it is found; the two seconds run regardless
        // and the callers assert on the result.
        Monster* found = putHeroBesideMonster();
        seconds(2.0f);
        return found;
    }

    // Looks at one frame only. Numbers and effects are short-lived, so it has to run after each
    // stepped frame, as runWhile() does; a test that steps with frames() or seconds() must call it
    // itself or those frames go unrecorded.
    void sample(Seen& seen)
    {
        seen.touchOff |= !tower->isTouchEnabled();
        seen.ready |= tower->getRunningAnimation() == "ready";
        seen.finish |= tower->getRunningAnimation() == "finish-1";
        for (engine::Node* child : tower->getFrontRoot()->getChildren()) {
            // A damage number is a HitEffect wrapping a HitNode that holds the labels. Other
            // children of the front root, flying effects for instance, fail one of the two casts
            // and are skipped.
            auto* hit = dynamic_cast<HitEffect*>(child);
            auto* node = hit ? dynamic_cast<HitNode*>(hit->getActualNode()) : nullptr;
            if (!node)
                continue;
            std::string text = node->getNumberLabel()->getString();
            // A miss has an empty number label and carries its text in the word label, so it is
            // recorded as "normal Miss", while a blow of 12 is recorded as "normal -12".
            if (text.empty())
                text = node->getWordLabel()->getString();
            seen.numbers.insert(hit->getPrefix() + " " + text);
        }
        // Several skeleton tracks can play at once, so tracks 0 to 3 are all read; a track with
        // nothing on it returns null and is passed over.
        if (auto* h = dynamic_cast<UnitNode*>(tower->getHeroNode()))
            for (int track = 0; track < 4; ++track)
                if (h->getMainSkeleton() && h->getMainSkeleton()->getCurrent(track))
                    seen.heroAnimations.insert(h->getMainSkeleton()->getCurrent(track)->animation);
        for (auto& entry : tower->getSceneNodes())
            if (auto* unit = dynamic_cast<UnitNode*>(entry.second))
                for (engine::Node* child : unit->getFrontRoot()->getChildren())
                    seen.bodyEffects.insert(child->getName());
        for (engine::Node* child : tower->getLayer(1)->getChildren())
            if (dynamic_cast<ViewNode*>(child) && !child->getName().empty())
                seen.sceneEffects.insert(child->getName());
    }

    // Steps frames while the condition holds, at most the seconds given; true when it ended.
    bool runWhile(const std::function<bool()>& going, float limit, Seen& seen)
    {
        // Frames count as sixtieths of a second, so a limit of 1.5 allows 90 steps. The condition
        // is tested before each step: one that is already false returns true without stepping or
        // sampling anything.
        for (int i = 0; i < int(limit * 60); ++i) {
            if (!going())
                return true;
            frames(1);
            sample(seen);
        }
        // Tested once more because the last step may have been the one that ended the condition;
        // without this, an ending exactly on the limit would be reported as a timeout.
        return !going();
    }

    // Accepts the bare message name or a recorded line that starts with the given text followed by
    // a space. The text may include leading values, and the space keeps "C_UNIT_DEAD ik=1" from
    // matching a line for ik=12.
    bool posted(const std::string& name) const
    {
        for (const std::string& line : messages())
            if (line == name || line.compare(0, name.size() + 1, name + " ") == 0)
                return true;
        return false;
    }
    std::string firstLine(const std::string& name) const
    {
        for (const std::string& line : messages())
            if (line.compare(0, name.size() + 1, name + " ") == 0)
                return line;
        return std::string();
    }

    // Set by enter() and not retained here. A test that takes the scene off its parent retains it
    // first and releases it at the end.
    TowerView* tower = nullptr;
};

// Pairs a message with the evidence that the scene answered it. The predicate runs late, inside
// expectRows(), so it reads what the test gathered by reference, and anything that changes
// meanwhile must be captured in a local first.
struct Row {
    const char* message;
    std::function<bool()> shown;
};

// Both checks use EXPECT, so a message that was never posted is told apart from one posted but not
// shown, and one bad row does not hide the rest. The lookup comes in as a function because this is
// a free function and posted() belongs to the fixture.
void expectRows(const std::vector<Row>& rows, const std::function<bool(const std::string&)>& posted)
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_TRUE(posted(row.message)) << "not posted";
        EXPECT_TRUE(row.shown()) << "not shown";
    }
}

TEST_F(TowerMessagesTest, AFightOnARealFloorIsShown)
{
    ASSERT_TRUE(enter(1003));
    // The second argument lists the values to be written into each recorded line, in that order.
    // Listening has to start before the fight, since messages are recorded as they are posted.
    for (const char* name : { "C_ENTER_BATTLE", "C_UNIT_CHANGE_STATE", "C_UNIT_MOVE", "C_UNIT_DEAD", "C_LEAVE_BATTLE",
             "C_UNIT_CHANGE_ATTR" })
        listen(name, { "ik", "tik", "ret" });
    // The order of these keys matters: the search for the first blow below expects ik2 then hit at
    // the start of the line, and base_dam directly before hp.
    listen("C_ATTACK_HIT", { "ik2", "hit", "base_dam", "hp" });
    Monster* monster = monsterBesideHero();
    ASSERT_TRUE(monster);
    weaken(monster);
    // The key is kept apart from the pointer because the monster is gone by the time the rows are
    // checked, and a key can still be looked up.
    const unsigned mk = monster->getIndexKey();
    ViewNode* node = tower->getSceneNode(mk);
    ASSERT_TRUE(dynamic_cast<MonsterNode*>(node));
    // Retained so that the node can still be asked for its parent after the scene has dropped it;
    // the release at the end of the test balances this.
    node->retain();
    // Whatever was posted while the hero was placed and the camera settled must not count as
    // evidence for the fight.
    clearMessages();
    hero()->attack(monster);
    Seen seen;
    // Ends when the model no longer holds an entity under the key, which is the monster's removal
    // and not merely its HP reaching zero.
    EXPECT_TRUE(runWhile([&] { return EntityMgr::singleton()->getEntity<Monster>(mk) != nullptr; }, 60, seen));
    // The condition never turns false, so this steps and samples 90 more frames. They give the
    // scene time to play "finish-1", enable touches and remove the monster's node; the return
    // value is false by construction and is not checked.
    runWhile([] { return true; }, 1.5f, seen);

    // The base damage of the first hit that went home.
    std::string firstBlow;
    // Takes the text between "base_dam=" and " hp=". From "C_ATTACK_HIT ik2=7 hit=1 base_dam=12
    // hp=13" the start is nine characters past the "b", the length runs up to the space before
    // "hp", and the result is "12". The scene must then have shown "normal -12".
    for (const std::string& line : messages())
        if (line.find("C_ATTACK_HIT ik2=" + std::to_string(mk) + " hit=1") == 0 && firstBlow.empty())
            firstBlow = line.substr(line.find("base_dam=") + 9, line.find(" hp=") - line.find("base_dam=") - 9);
    const std::vector<Row> rows = {
        { "C_ENTER_BATTLE", [&] { return seen.ready && seen.touchOff; } },
        { "C_ATTACK_HIT", [&] { return !firstBlow.empty() && seen.numbers.count("normal -" + firstBlow) == 1; } },
        { "C_UNIT_CHANGE_STATE",
            [&] {
                for (const std::string& a : seen.heroAnimations)
                    if (a.compare(0, 7, "attack-") == 0)
                        return true;
                return false;
            } },
        { "C_UNIT_MOVE",
            [&] {
                // The node must stand exactly where the model has the hero, and be drawn one step
                // above the depth that belongs to that height, not at the plain towerDepth()
                // value.
                return tower->getHeroNode()->getPosition() == hero()->getMapPosition()
                    && tower->getHeroNode()->getLocalZOrder() == towerDepth(hero()->getMapPosition().y) + 1;
            } },
        { "C_UNIT_DEAD",
            [&] {
                // A dead monster has to leave three places: the scene's lookup by key, the
                // thumbnail map, where the key is the child's tag, and the node tree itself.
                return !tower->getSceneNode(mk) && !tower->getThumbnailRoot()->getChildByTag(int(mk))
                    && !node->getParent();
            } },
        { "C_LEAVE_BATTLE", [&] { return seen.finish && tower->isTouchEnabled(); } },
        { "C_UNIT_CHANGE_ATTR",
            [&] {
                auto* h = dynamic_cast<UnitNode*>(tower->getHeroNode());
                return h && h->getCurHP() == hero()->getCurHP() && h->getMaxHP() == hero()->getFinMaxHP();
            } },
    };
    expectRows(rows, [&](const std::string& name) { return posted(name); });
    node->release();
}

// Damage, recovery, skill and the messages of moments: each caused through the model on a real floor.
TEST_F(TowerMessagesTest, DamageRecoveryAndMomentsAreShown)
{
    ASSERT_TRUE(enter(1003));
    // With these keys a line reads like "C_UNIT_DAMAGE ik=7 mode=2 d=5". This test takes its
    // expected amounts from the hero's HP instead and uses the lines just to prove the posting.
    listen("C_UNIT_DAMAGE", { "ik", "mode", "d" });
    listen("C_UNIT_RECOVER", { "ik", "mode", "rhp" });
    listen("C_ALL_MONSTER_KILLED");
    listen("C_UNIT_ADD_ABNORMAL", { "ik", "s" });
    listen("C_UNIT_REMOVE_ABNORMAL", { "ik", "s" });
    listen("C_UNIT_ACTION_RATE", { "ik", "rate" });
    listen("C_HERO_VISIBLE", { "vis", "ae" });
    Seen seen;
    auto* heroNode = dynamic_cast<UnitNode*>(tower->getHeroNode());
    ASSERT_TRUE(heroNode);

    // A bottle: the hero's HP comes back with the potion's glow and a green number.
    hero()->setCurHP(1);
    // Each of the two counts is 1, so the red bottle used next is in stock and the call can return
    // 0.
    const int bottles[2] = { 1, 1 };
    hero()->setBottle(bottles);
    ASSERT_EQ(GameController::singleton()->feedbackUseBottle(BOTTLE_RED), 0);
    frames(1);
    // Sampled after a single frame, because a number leaves the scene again when its animation
    // ends.
    sample(seen);
    bool glow = false;
    for (engine::Node* child : heroNode->getFixedFrontRoot()->getChildren())
        if (auto* effect = dynamic_cast<SpecialEffect*>(child))
            glow |= effect->getCCBFileName() == "ccb/object/effect-3-2-1";
    // The hero started from 1 HP, so the gain is the present HP less 1: a rise from 1 to 51 must
    // show as "health +50".
    const int healed = hero()->getCurHP() - 1;

    // A trap's blow on the hero: a white number, the HP the node keeps follows.
    const int before = hero()->getCurHP();
    // The trap hits through the model, which works out the amount itself. The expected number is
    // therefore the difference in HP before and after the blow.
    GameController::singleton()->feedbackTriggerTrap(DAMAGE_PHYSICAL);
    frames(1);
    sample(seen);
    const int hurt = before - hero()->getCurHP();
    // Compared one frame after the blow and stored, since the steps that follow could change both
    // values before the rows are evaluated.
    const bool nodeFollows = heroNode->getCurHP() == hero()->getCurHP();

    // Frozen, then thawed: the models stand still meanwhile.
    post("C_HERO_VISIBLE", payload({ { "vis", "0" }, { "ae", "1" } }));
    GameController::singleton()->notifyAbnormalStatus(hero()->getIndexKey(), AbnormalStatus::FROZEN, true, 1);
    frames(1);
    // Has to be read between the two abnormal-status calls. The row for the removal reads the same
    // flag at the end of the test, when it must be false again.
    const bool paused = heroNode->getMainSkeleton()->getPaused();
    const bool visibleDuringEffect = heroNode->isVisible();
    GameController::singleton()->notifyAbnormalStatus(hero()->getIndexKey(), AbnormalStatus::FROZEN, false, 0);
    GameController::singleton()->notifyUnitActionRate(hero()->getIndexKey());
    seconds(0.6f);
    const bool hidden = !heroNode->isVisible();

    // Every monster killed: the traps stop, the world shakes, a message says so.
    int traps = 0;
    for (auto& entry : tower->getSceneNodes())
        traps += dynamic_cast<TrapNode*>(entry.second) != nullptr;
    // The row for C_ALL_MONSTER_KILLED passes if it finds no active trap, which would hold
    // trivially on a floor without traps; this makes sure there is something to check.
    ASSERT_GT(traps, 0);
    std::vector<unsigned> monsters;
    // Returning true goes on to the next monster and false stops. The keys are collected first and
    // the killing is done afterwards, so no monster is killed while the walk over them is running.
    floor()->forEachMonster([&](Monster* m) {
        monsters.push_back(m->getIndexKey());
        return true;
    });
    for (unsigned ik : monsters)
        GameController::singleton()->dealKillUnit(hero()->getIndexKey(), ik, KillMode::BATTLE);
    frames(2);
    ViewNode* rootView = tower->getRootView();

    const std::vector<Row> rows = {
        { "C_UNIT_RECOVER", [&] { return glow && healed > 0 && seen.numbers.count("health +" + std::to_string(healed)); } },
        { "C_UNIT_DAMAGE",
            [&] {
                return hurt > 0 && seen.numbers.count("normal -" + std::to_string(hurt)) && nodeFollows;
            } },
        { "C_UNIT_ADD_ABNORMAL", [&] { return paused; } },
        { "C_UNIT_REMOVE_ABNORMAL", [&] { return !heroNode->getMainSkeleton()->getPaused(); } },
        { "C_UNIT_ACTION_RATE",
            [&] { return heroNode->getMainSkeleton()->getTimeScale() == hero()->getFinActionRate(); } },
        { "C_HERO_VISIBLE", [&] { return visibleDuringEffect && hidden; } },
        { "C_ALL_MONSTER_KILLED",
            [&] {
                // The shake plays on the root view around the scene, not on the tower itself. A
                // missing root view counts as not shown instead of being dereferenced.
                if (!rootView || rootView->getRunningAnimation() != "shake-2")
                    return false;
                for (auto& entry : tower->getSceneNodes())
                    if (auto* trap = dynamic_cast<TrapNode*>(entry.second))
                        if (trap->getActive())
                            return false;
                return true;
            } },
    };
    expectRows(rows, [&](const std::string& name) { return posted(name); });
}


// The hero dies in a real fight: the scene shows the death, pauses for a moment, then the time
// scale runs from 0.2 back to exactly 1; the player raises the hero. A second death that the scene does not see to its end (the
// scene leaves mid-ramp) still leaves the time scale at 1.
TEST_F(TowerMessagesTest, TheHerosDeathSlowsTimeTheHeroRisesAndSpeedIsAlwaysNormalAfter)
{
    ASSERT_TRUE(enter(1003));
    listen("C_UNIT_DEAD", { "ik" });
    Monster* monster = monsterBesideHero();
    ASSERT_TRUE(monster);
    // With 5 HP the monster's blows end the hero within the 30 seconds allowed; the monster is
    // left at full strength so that it does not die first.
    hero()->setCurHP(5);
    clearMessages();
    hero()->attack(monster);
    Seen seen;
    ASSERT_TRUE(runWhile([&] { return !hero()->isDead(); }, 30, seen));
    frames(2);
    // The hero's own key is part of the text, so the death of some other unit on the floor would
    // not satisfy this.
    EXPECT_TRUE(posted("C_UNIT_DEAD ik=" + std::to_string(hero()->getIndexKey())));
    EXPECT_EQ(tower->getRunningAnimation(), "death");
    EXPECT_TRUE(tower->isDeathSlowMotion());
    seconds(0.4f);
    // Strictly below 1 and not below 0.2: at this moment the ramp must have begun and must not
    // have finished.
    EXPECT_LT(timeScale(), 1.0f);
    EXPECT_GE(timeScale(), 0.2f);
    // Two seconds of the scaled time are more frames than two seconds.
    seconds(4.0f);
    // An exact comparison on purpose of the check: the ramp has to end by setting 1 itself, not
    // merely come close to it, or the rest of the game would run slightly slow.
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(tower->isDeathSlowMotion());

    // The player raises the hero: a veil, the timeline "back", the resurrection glow on the hero, and
    // after it the hero stands again and the scene takes touches.
    listen("C_HERO_RESURGE");
    // Diamonds are given before the raise is asked for, and the call must return 0, so the scene's
    // answer is tested on a raise that the model accepted.
    hero()->setDiamond(1000);
    ASSERT_EQ(GameController::singleton()->feedbackResurgeHero(), 0);
    frames(2);
    EXPECT_TRUE(posted("C_HERO_RESURGE"));
    // The veil's mask is read one bit at a time. Bit 512 is up during the resurrection, apart from
    // bit 32 that the boss tests watch, so the two can be put up and taken down independently.
    EXPECT_TRUE(Veil::singleton()->getMask() & 512);
    EXPECT_EQ(tower->getRunningAnimation(), "back");
    auto* heroNode = dynamic_cast<UnitNode*>(tower->getHeroNode());
    ASSERT_TRUE(heroNode);
    // The glow is looked for 2.2 seconds in, while it is on the hero. After 1.5 seconds more the
    // veil bit must be down and touches on again.
    seconds(2.2f);
    bool glow = false;
    for (engine::Node* child : heroNode->getFixedFrontRoot()->getChildren())
        if (auto* effect = dynamic_cast<SpecialEffect*>(child))
            glow |= effect->getCCBFileName() == "ccb/object/resurrection";
    EXPECT_TRUE(glow);
    seconds(1.5f);
    EXPECT_FALSE(Veil::singleton()->getMask() & 512);
    EXPECT_TRUE(tower->isTouchEnabled());

    // Sent straight to the scene: the hero stays alive in the model, and just the scene's own
    // answer to a death is started a second time.
    post("C_UNIT_DEAD", payload({ { "ik", std::to_string(hero()->getIndexKey()) } }));
    seconds(1.0f);
    ASSERT_LT(timeScale(), 1.0f);
    // Retaining the tower keeps it from being destroyed by the removal, so the time scale checked
    // next must have been restored by leaving the parent and not by the destructor.
    tower->retain();
    tower->removeFromParent();
    EXPECT_EQ(timeScale(), 1.0f);
    tower->release();
}

// The scene leaves during the pause after the death: the animations the death paused run again and
// the time scale is 1.
TEST_F(TowerMessagesTest, LeavingDuringTheDeathPauseResumesTheAnimations)
{
    ASSERT_TRUE(enter(1003));
    bool ran = false;
    // The probe hangs on the root, not on the tower, so it survives the tower's removal. Its flag
    // is set after 0.5 seconds of action time, which passes only while actions are running.
    engine::Node* probe = engine::Node::create();
    root->addChild(probe);
    probe->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::CallFunc::create([&] { ran = true; }), nullptr));
    post("C_UNIT_DEAD", payload({ { "ik", std::to_string(hero()->getIndexKey()) } }));
    frames(2);
    // Two frames after the death the slow motion is still on, so the removal falls inside it and
    // well before the probe's half second is over.
    ASSERT_TRUE(tower->isDeathSlowMotion());
    tower->retain();
    tower->removeFromParent();
    // One second is twice what the probe needs, so a flag that is still false means the actions
    // were never resumed.
    seconds(1.0f);
    EXPECT_TRUE(ran) << "the animations stayed paused";
    EXPECT_EQ(timeScale(), 1.0f);
    tower->release();
}

// A unit dies while a quick-time event is open: the event closes and the time runs at normal speed.
TEST_F(TowerMessagesTest, ADeathDuringAQuickTimeEventEndsIt)
{
    ASSERT_TRUE(enter(1003));
    engine::Node* qte = testing_support::findNode(tower, "qte");
    ASSERT_TRUE(qte);
    // The open event is set up by hand: tag 1 on the "qte" node together with a slowed time scale.
    // The kill must bring the tag back to 0 and the scale to exactly 1.
    qte->setTag(1);
    engine::Director::getInstance()->getScheduler()->setTimeScale(0.1f);
    Monster* monster = monsterBesideHero();
    ASSERT_TRUE(monster);
    GameController::singleton()->dealKillUnit(hero()->getIndexKey(), monster->getIndexKey(), KillMode::BATTLE);
    frames(2);
    EXPECT_EQ(qte->getTag(), 0);
    EXPECT_EQ(timeScale(), 1.0f);
}

// Messages whose unit has no node (gone, or never had one) are logged and change nothing.
TEST_F(TowerMessagesTest, AMessageForAUnitWithoutNodeIsLoggedAndIgnored)
{
    ASSERT_TRUE(enter(1003));
    Monster* monster = monsterBesideHero();
    ASSERT_TRUE(monster);
    const unsigned mk = monster->getIndexKey();
    const std::string gone = std::to_string(mk);
    // The key belonged to a real unit that had a node, which covers the message that arrives late,
    // after its unit has gone.
    GameController::singleton()->dealKillUnit(hero()->getIndexKey(), mk, KillMode::BATTLE);
    seconds(1.5f);
    // Each case below depends on the node being really gone. If it were still there, the messages
    // would be answered normally and the log checks would mean nothing.
    ASSERT_FALSE(tower->getSceneNode(mk));
    // Nothing in the front root is about the gone unit or made of the effects its messages name.
    auto nothingShown = [&] {
        // Two tests are needed: damage numbers and similar effects name their target by key, while
        // a flying effect is recognised by its layout file.
        for (engine::Node* child : tower->getFrontRoot()->getChildren()) {
            auto* effect = dynamic_cast<SpecialEffect*>(child);
            auto* view = dynamic_cast<ViewNode*>(child);
            if ((effect && effect->getTargetIK() == mk) || (view && view->getCCBFileName() == "ccb/object/fx-3"))
                return false;
        }
        return true;
    };
    // The line is the beginning of the expected log text, cut before the part that varies or needs
    // no checking.
    struct Case {
        const char* message;
        std::map<std::string, std::string> values;
        const char* line;
    };
    // Every entry names the gone unit where the scene would look up a node. In the flying effect
    // the source is the living hero, so the missing target alone must be enough to refuse it.
    const Case cases[] = {
        { "C_ATTACK_HIT", { { "ik2", gone }, { "hit", "1" }, { "base_dam", "5" } }, "attack hit: unit " },
        { "C_UNIT_DAMAGE", { { "ik", gone }, { "d", "5" } }, "unit damage: unit " },
        { "C_UNIT_RECOVER", { { "ik", gone }, { "rhp", "5" } }, "check failed: un" },
        { "C_UNIT_DEAD", { { "ik", gone } }, "check failed: un" },
        { "C_UNIT_MOVE", { { "ik", gone }, { "x", "10" }, { "y", "10" } }, "check failed: un" },
        { "C_UNIT_CHANGE_STATE", { { "ik", gone } }, "check failed: un" },
        { "C_UNIT_CHANGE_ATTR", { { "ik", gone } }, "unit attributes: unit " },
        { "C_UNIT_ACTION_RATE", { { "ik", gone }, { "rate", "2" } }, "action rate: unit " },
        { "C_UNIT_ADD_ABNORMAL", { { "ik", gone }, { "s", "2" } }, "abnormal status: unit " },
        { "C_ENTER_BATTLE", { { "tik", gone } }, "check failed: mn" },
        { "C_SKILL_ACTION", { { "ik", gone }, { "act", "2" } }, "check failed: un" },
        { "C_SKILL_BODY_EFFECT", { { "ik", gone }, { "eff", "pe-2-1-1" } }, "body effect: unit " },
        { "C_SKILL_SCENE_EFFECT", { { "pos_ik", gone }, { "eff", "se-103000" }, { "root", "scene_tile" } },
            "scene effect: unit " },
        { "C_SKILL_FLY_EFFECT", { { "src_ik", std::to_string(hero()->getIndexKey()) }, { "tgt_ik", gone }, { "eff", "fx-3" } },
            "fly effect: unit " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The mask guard and the capture are made anew for each case, so a line logged by one case
        // cannot satisfy the next.
        testing_support::OutputMaskGuard loud(kWarningsAndErrors);
        engine::LogCapture log;
        post(c.message, payload(c.values));
        frames(1);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_TRUE(nothingShown());
    }
    // Among the messages was a C_UNIT_DEAD; for a unit without a node it must not have started any
    // slow motion.
    EXPECT_EQ(timeScale(), 1.0f);
}


// The boss floor: the boss appears when the hero goes for it, and the hero's blow kills it.
TEST_F(TowerMessagesTest, TheBossAppearsAndDies)
{
    ASSERT_TRUE(enter(1010));
    listen("C_BOSS_APPEAR", { "tik" });
    listen("C_UNIT_DEAD", { "ik" });
    Monster* boss = nullptr;
    // Stops at the first monster of the floor and takes it for the boss; the cast to BossNode a
    // few lines on confirms the choice.
    floor()->forEachMonster([&](Monster* m) {
        boss = m;
        return false;
    });
    ASSERT_TRUE(boss);
    const unsigned bk = boss->getIndexKey();
    auto* bossNode = dynamic_cast<BossNode*>(tower->getSceneNode(bk));
    ASSERT_TRUE(bossNode);
    // The boss's entrance and death are played by this surrounding node and not by the boss node
    // itself, so it is the one whose running animation is watched.
    ShowNode* frame = bossNode->getSuperNode();
    ASSERT_TRUE(frame);
    // One HP lets the first blow kill, yet the appearance still has to come before it.
    boss->setCurHP(1);
    hero()->attack(boss);
    Seen seen;
    bool veiled = false;
    bool touchOff = false;
    bool frameAppeared = false;
    // The condition also does the observing. It runs before each frame and latches the veil, the
    // touch lock and the frame's animation once C_BOSS_APPEAR has been posted, because these are
    // over by the time the rows are checked.
    ASSERT_TRUE(runWhile(
        [&] {
            if (posted("C_BOSS_APPEAR")) {
                veiled |= (Veil::singleton()->getMask() & 32) != 0;
                touchOff |= !tower->isTouchEnabled();
                frameAppeared |= frame->getRunningAnimation() == "appear";
            }
            // Waits for the death message of this very boss instead of its removal from the model,
            // so the frame after it still shows the start of the death.
            return !posted("C_UNIT_DEAD ik=" + std::to_string(bk));
        },
        30, seen));
    frames(1);
    const bool veiledAtDeath = (Veil::singleton()->getMask() & 32) != 0;
    const bool frameDied = frame->getRunningAnimation() == "death";
    // The veil bit must be up one frame after the death and down 2.2 seconds later; both readings
    // are stored because only the later state could be read at the end.
    seconds(2.2f);
    const bool unveiledAfter = (Veil::singleton()->getMask() & 32) == 0;

    const std::vector<Row> rows = {
        { "C_BOSS_APPEAR", [&] { return veiled && touchOff && frameAppeared; } },
        { "C_UNIT_DEAD",
            [&] {
                // Unlike an ordinary monster, the boss's node still has its parent here although
                // the scene no longer finds it by key.
                return veiledAtDeath && unveiledAfter && frameDied && bossNode->getParent() && !tower->getSceneNode(bk);
            } },
    };
    expectRows(rows, [&](const std::string& name) { return posted(name); });
    EXPECT_EQ(timeScale(), 1.0f);
}

// The hero's skills in a real fight: the caster's action animation, the effect on the enemy's body,
// the effect on the floor and the skill's damage numbers; then an effect that flies to the enemy.
TEST_F(TowerMessagesTest, SkillsInAFightShowTheirEffects)
{
    ASSERT_TRUE(enter(1003));
    listen("C_SKILL_ACTION", { "ik", "act" });
    listen("C_SKILL_BODY_EFFECT", { "ik", "eff" });
    listen("C_SKILL_SCENE_EFFECT", { "pos_ik", "eff", "root" });
    listen("C_SKILL_FLY_EFFECT", { "tgt_ik", "eff" });
    listen("C_UNIT_DAMAGE", { "ik", "mode", "d" });
    listen("C_ENTER_BATTLE", { "tik" });
    // The skills are added to the hero's own first; updateFightSkills() follows so that the fight
    // set is worked out with them in it.
    for (unsigned id : { 100000u, 103000u })
        hero()->addOwnSkill(HeroSkill::createWithSkillID(id));
    hero()->updateFightSkills();
    Monster* monster = monsterBesideHero();
    ASSERT_TRUE(monster);
    const unsigned mk = monster->getIndexKey();
    auto* monsterNode = dynamic_cast<UnitNode*>(tower->getSceneNode(mk));
    ASSERT_TRUE(monsterNode);
    // Both sides get far more HP than the blows take, so neither dies before the two skills and
    // the flight have been seen.
    monster->setCurHP(10000);
    hero()->setCurHP(100000);
    hero()->attack(monster);
    Seen seen;
    // A fight skill is used while the hero is in his attack.
    auto attacking = [&] { return hero()->getState() != UnitState::ATTACK; };
    // The condition holds while the hero is in any state but ATTACK, so the run ends at the first
    // moment he is attacking.
    ASSERT_TRUE(runWhile(attacking, 10, seen));
    // Mana is filled up before each of the two uses, so that a lack of it cannot be why useSkill()
    // returns something other than 0.
    hero()->setCurMP(1000);
    ASSERT_EQ(hero()->useSkill(100000, monster), 0);
    // Twelve sampled frames right after the use, enough to catch the action and the effects while
    // they are there.
    runWhile([] { return true; }, 0.2f, seen);
    // Goes on until both things hold at once: the hero is attacking again and skill 103000 has
    // cooled down. Waiting for one alone would let the use below be refused.
    ASSERT_TRUE(runWhile(
        [&] { return attacking() || hero()->getOwnSkill(103000)->getCooldown()->isCooling(); }, 20, seen));
    hero()->setCurMP(1000);
    ASSERT_EQ(hero()->useSkill(103000, monster), 0);
    runWhile([] { return true; }, 0.3f, seen);
    std::string skillNumber;
    // Takes the first mode 1 damage on this monster. As d is the last key listened to, the amount
    // is the rest of the line: "C_UNIT_DAMAGE ik=7 mode=1 d=40" gives "skill -40", the form in
    // which sample() stores numbers.
    for (const std::string& line : messages())
        if (line.find("C_UNIT_DAMAGE ik=" + std::to_string(mk) + " mode=1 d=") == 0 && skillNumber.empty())
            skillNumber = "skill -" + line.substr(line.find(" d=") + 3);
    bool skillAnimation = false;
    for (const std::string& a : seen.heroAnimations)
        skillAnimation |= a.compare(0, 6, "skill-") == 0;

    // A straight flight that turns toward its target, and ends where the target was when it died.
    GameController::singleton()->notifyFlyEffect(0, 0, 1, "fx-3", hero()->getIndexKey(), "", mk, "", 0.5f);
    frames(2);
    ViewNode* flying = nullptr;
    for (engine::Node* child : tower->getFrontRoot()->getChildren())
        if (auto* view = dynamic_cast<ViewNode*>(child))
            if (view->getCCBFileName() == "ccb/object/fx-3")
                flying = view;
    ASSERT_TRUE(flying);
    // Its rotation and position are read after the flight is over, when the scene may already have
    // let go of it.
    flying->retain();
    engine::Node* front = tower->getFrontRoot();
    // Both ends are brought into the front root's coordinates, where the effect moves, and are
    // taken before the kill, while the monster's node still has its place in the scene.
    const engine::Vec2 from = front->convertToNodeSpace(tower->getHeroNode()->convertToWorldSpace(engine::Vec2(0, 0)));
    const engine::Vec2 to = front->convertToNodeSpace(monsterNode->convertToWorldSpace(engine::Vec2(0, 0)));
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The distance is a divisor, so the two units must stand apart. For dx 3 and dy 4 the arcsine
    // of 0.8 is about 53.13 degrees and the expected rotation is -53.13; for dx -3 it is 53.13 +
    // 180 = 233.13, because the arcsine cannot tell left from right.
    const float a = std::asin(dy / std::sqrt(dx * dx + dy * dy));
    const float turned = (dx >= 0 ? -a : a + float(M_PI)) * 180.0f / float(M_PI);
    // The target dies while the effect is on its way. The flight lasts 0.5 seconds and 0.6 are
    // stepped, so it must have arrived at the place measured before the kill.
    GameController::singleton()->dealKillUnit(hero()->getIndexKey(), mk, KillMode::BATTLE);
    seconds(0.6f);
    const engine::Vec2 landed = flying->getPosition();

    const std::vector<Row> rows = {
        { "C_SKILL_ACTION", [&] { return skillAnimation; } },
        { "C_SKILL_BODY_EFFECT", [&] { return seen.bodyEffects.count("pe-2-1-1") == 1; } },
        { "C_SKILL_SCENE_EFFECT", [&] { return seen.sceneEffects.count("se-103000") == 1; } },
        { "C_UNIT_DAMAGE", [&] { return !skillNumber.empty() && seen.numbers.count(skillNumber) == 1; } },
        { "C_SKILL_FLY_EFFECT",
            [&] {
                // The turn is checked closely because it is computed from the same points; the
                // landing may be off by half a unit on each axis.
                return std::fabs(flying->getRotation() - turned) < 0.01f && std::fabs(landed.x - to.x) < 0.5f
                    && std::fabs(landed.y - to.y) < 0.5f;
            } },
    };
    expectRows(rows, [&](const std::string& name) { return posted(name); });
    flying->release();
    hero()->getBehaviorChain()->cancelAllBehaviors();
}

// Map objects, items, the floor map, the floor buffs, the endless score and leaving the tower, each
// caused the way the game causes it on a real floor.
TEST_F(TowerMessagesTest, MapObjectsBuffsAndLeavingAreShown)
{
    ASSERT_TRUE(enter(1003));
    // One list of keys serves all these messages. As obj_ik stands first, a box line starts with
    // "C_OPEN_MAP_BOX obj_ik=", which the search for the opened object relies on.
    for (const char* name : { "C_OPEN_MAP", "C_PASS_TRANS", "C_ADD_MAP_OBJECT", "C_ADD_MAP_MONSTER", "C_SWITCH_MAP_OBJECT",
             "C_OPEN_MAP_BOX", "C_ADD_ENDLESS_SCORE", "C_ASK_RETURN", "C_LEAVE_TOWER", "S_CHECK_BUFF", "C_HERO_VISIBLE" })
        listen(name, { "obj_ik", "ik", "way", "vis" });
    GameMap* map = floor();
    const TileCoord at = hero()->getTilePosition();

    // The server's buff reply: the icons follow it and the floor buffs are the player's.
    post("S_CHECK_BUFF", payload({ { "exp", "1" }, { "ep1", "10" }, { "gold", "0" }, { "luck", "1" }, { "lp1", "5" } }));
    frames(1);
    // The same reply a second time; the state is checked after both, so repeating it must neither
    // switch an icon back nor lose an effect.
    post("S_CHECK_BUFF", payload({ { "exp", "1" }, { "ep1", "10" }, { "gold", "0" }, { "luck", "1" }, { "lp1", "5" } }));
    frames(1);
    auto* expIcon = testing_support::findNode(tower, "exp-buff");
    auto* goldIcon = testing_support::findNode(tower, "gold-buff");
    auto* luckIcon = testing_support::findNode(tower, "luck-buff");
    // The reply has exp and luck on and gold off, so the icons must agree and the hero must have
    // effects 56 and 58 but not 57.
    const bool buffsShown = expIcon && expIcon->isVisible() && goldIcon && !goldIcon->isVisible() && luckIcon
        && luckIcon->isVisible() && hero()->hasEffectWithBuffID(56) && hero()->hasEffectWithBuffID(58)
        && !hero()->hasEffectWithBuffID(57);

    // The open-map skill opens the floor map and shows the exit.
    hero()->addOwnSkill(HeroSkill::createWithSkillID(108002));
    hero()->setCurMP(1000);
    // This one use stands behind two rows: the floor map becoming visible and the exit being
    // activated.
    ASSERT_EQ(hero()->useSkill(108002, nullptr), 0);
    frames(2);
    auto* exitNode = tower->getExitNode();
    // Stored at once, since later steps could start another animation on the exit node.
    const bool exitActive = exitNode->getTag() == 1 && exitNode->getRunningAnimation() == "activate";

    // An object and a monster added as the scripts add them.
    MapObject* first = nullptr;
    // The floor's first object serves as a pattern: its type and parameter are known to be valid
    // here, so the added one does not depend on the floor's data.
    map->forEachMapObject([&](MapObject* o) {
        first = o;
        return false;
    });
    ASSERT_TRUE(first);
    MapObject* added = map->addRandomObject(first->getObjectType(), first->getParam(), freeTileNear(at));
    ASSERT_TRUE(added);
    const unsigned addedIK = added->getIndexKey();
    // The object is put into the model first and the message carries just its key, so the object
    // must already exist when the scene handles it.
    GameController::singleton()->notifyAddMapObject(addedIK);
    MonsterTemplate* kind = nullptr;
    map->forEachMonster([&](Monster* m) {
        kind = m->getTemplate();
        return false;
    });
    ASSERT_TRUE(kind);
    // Made from the template of a monster already on the floor, at the floor's level. Its key is
    // used again further down as the place the endless score's sparks start from.
    Monster* newcomer = map->addRandomMonster(kind->getID(), 1, map->getMapLevel(), freeTileNear(at));
    ASSERT_TRUE(newcomer);
    const unsigned newcomerIK = newcomer->getIndexKey();
    post("C_ADD_MAP_MONSTER", payload({ { "ik", std::to_string(newcomerIK) } }));
    frames(1);
    GameController::singleton()->notifySwitchMapObject(addedIK, true);
    frames(1);
    // Read one frame after the switch and kept as text; an empty string stands for a missing node
    // and fails the row without a crash.
    const std::string switched = tower->getSceneNode(addedIK) ? tower->getSceneNode(addedIK)->getRunningAnimation() : "";

    // The hero opens the first object of the floor that gives something.
    unsigned opened = 0;
    std::string openedAnimation;
    // Tries one object after another: true moves on to the next, false stops at the first that
    // opened. The object added above and those of type 20 are left out, as are objects with no
    // free tile beside them, reported by a negative column.
    map->forEachMapObject([&](MapObject* o) {
        if (o->getIndexKey() == addedIK || o->getObjectType() == 20)
            return true;
        const TileCoord next = freeTileNear(o->getTilePosition());
        if (next.col < 0)
            return true;
        const unsigned ik = o->getIndexKey();
        // A previous try may have left the hero walking or picking up, so his behaviours are
        // cancelled before he is set down at the next object.
        hero()->getBehaviorChain()->cancelAllBehaviors();
        hero()->setTilePosition(next, true);
        frames(1);
        hero()->pickupItem(o, false);
        Seen ignored;
        // Gives the object at most three seconds, 180 frames, to post its own box message. One
        // that stays silent is passed over, and if all do, opened remains 0 and the row fails.
        runWhile([&] { return !posted("C_OPEN_MAP_BOX obj_ik=" + std::to_string(ik)); }, 3, ignored);
        if (!posted("C_OPEN_MAP_BOX obj_ik=" + std::to_string(ik)))
            return true;
        opened = ik;
        if (auto* node = tower->getSceneNode(ik))
            openedAnimation = node->getRunningAnimation();
        return false;
    });
    const std::string popup = CongratulationView::singleton()->getRunningAnimation();

    // The endless score's sparks fly from a monster to the score.
    hero()->addEndlessScore(25);
    GameController::singleton()->notifyAddEndlessScore(25, newcomerIK);
    frames(2);
    int sparks = 0;
    for (engine::Node* child : tower->getFrontRoot()->getChildren())
        if (auto* view = dynamic_cast<ViewNode*>(child))
            sparks += view->getCCBFileName() == "ccb/object/effect-5-1-1";
    auto* score = dynamic_cast<engine::Label*>(testing_support::findNode(tower, "endless-score"));

    // The return asked, then the player's return: the hero vanishes and the scene closes 2 s later.
    GameController::singleton()->notifyAskReturn(0);
    frames(1);
    // The question counts as shown if the message layer has a node named "message" or any child at
    // all.
    const bool asked = testing_support::findNode(root->getLayer(GAME_LAYER_MESSAGE), "message") != nullptr
        || root->getLayer(GAME_LAYER_MESSAGE)->getChildrenCount() > 0;
    // The return power is given first so that the player's return is accepted with 0.
    hero()->addReturnPower(100);
    ASSERT_EQ(GameController::singleton()->dealReturnCity(RETURN_WAY_PLAYER), 0);
    frames(2);
    bool vanishing = false;
    for (const std::string& line : messages())
        vanishing |= line.compare(0, 14, "C_HERO_VISIBLE") == 0 && line.find("vis=0") != std::string::npos;
    // Two readings bracket the delay: right after the return the closing must not have begun, and
    // 2.1 seconds later it must be running.
    const std::string beforeClose = tower->getRunningAnimation();
    seconds(2.1f);
    const std::string closing = tower->getRunningAnimation();

    const std::vector<Row> rows = {
        { "S_CHECK_BUFF",
[&] { return buffsShown; } },
        { "C_OPEN_MAP", [&] { return testing_support::findNode(tower, "map-open")->isVisible(); } },
        { "C_PASS_TRANS", [&] { return exitActive; } },
        { "C_ADD_MAP_OBJECT", [&] { return dynamic_cast<MapObjectNode*>(tower->getSceneNode(addedIK)) != nullptr; } },
        { "C_ADD_MAP_MONSTER",
            [&] { return dynamic_cast<MonsterNode*>(tower->getSceneNode(newcomerIK)) != nullptr; } },
        { "C_SWITCH_MAP_OBJECT",
            [&] { return switched == "use-1"; } },
        { "C_OPEN_MAP_BOX",
            [&] {
                return opened != 0 && (openedAnimation == "use-1" || openedAnimation == "use-2") && popup == "getitem";
            } },
        { "C_ADD_ENDLESS_SCORE",
            [&] { return sparks == 3 && score && score->getString() == std::to_string(hero()->getEndlessScore()); } },
        { "C_ASK_RETURN", [&] { return asked; } },
        { "C_LEAVE_TOWER", [&] { return vanishing && beforeClose != "close" && closing == "close"; } },
    };
    expectRows(rows, [&](const std::string& name) { return posted(name); });
}

// The damage numbers' families, texts, colours and sizes for each kind of blow, damage and recovery.
TEST_F(TowerMessagesTest, DamageNumbersFollowTheirStyleTable)
{
    ASSERT_TRUE(enter(1003));
    auto* heroNode = dynamic_cast<UnitNode*>(tower->getHeroNode());
    ASSERT_TRUE(heroNode);
    const std::string ik = std::to_string(hero()->getIndexKey());
    // "prefix|number|r,g,b|size|word" of every number shown, in any order.
    auto shown = [&] {
        // A multiset, because the order of the children does not matter but their count does: the
        // same number shown twice must not pass for one.
        std::multiset<std::string> out;
        for (engine::Node* child : tower->getFrontRoot()->getChildren()) {
            auto* hit = dynamic_cast<HitEffect*>(child);
            auto* node = hit ? dynamic_cast<HitNode*>(hit->getActualNode()) : nullptr;
            if (!node)
                continue;
            const engine::Color4B& c = node->getNumberLabel()->getTextColor();
            // A critical blow of 10 comes out as "normal|-10|255,255,255|60|Critical"; a number
            // without a word ends in a bare bar.
            out.insert(hit->getPrefix() + "|" + node->getNumberLabel()->getString() + "|" + std::to_string(c.r) + ","
                + std::to_string(c.g) + "," + std::to_string(c.b) + "|"
                + std::to_string(int(node->getNumberLabel()->getSystemFontSize())) + "|"
                + node->getWordLabel()->getString());
        }
        return out;
    };
    auto glows = [&](const char* file) {
        int n = 0;
        for (engine::Node* child : heroNode->getFixedFrontRoot()->getChildren())
            if (auto* effect = dynamic_cast<SpecialEffect*>(child))
                n += effect->getCCBFileName() == file;
        return n;
    };
    // The values leave out the target, which the loop adds, so the table holds only what decides
    // the style.
    struct Case {
        const char* name;
        const char* message;
        std::map<std::string, std::string> values;
        std::multiset<std::string> numbers;
        int hpGlows;
        int mpGlows;
    };
    // In the critical blow, base 10 is a large white number with its word, while fire 3 and poison
    // 2 are summed into one "-5" of normal size. A negative amount turns into a green "+" number
    // of the "health" family, and recovered mana uses that family too, in blue.
    const Case cases[] = {
        { "a hit of nothing", "C_ATTACK_HIT", { { "hit", "1" } }, {}, 0, 0 },
        { "a miss", "C_ATTACK_HIT", { { "hit", "0" } }, { "normal||255,255,255|30|Miss" }, 0, 0 },
        { "a negative blow heals", "C_ATTACK_HIT", { { "hit", "1" }, { "base_dam", "-5" } },
            { "health|+5|0,255,0|30|" }, 0, 0 },
        { "a critical blow enlarges only its base", "C_ATTACK_HIT",
            { { "hit", "1" }, { "base_dam", "10" }, { "fire_dam", "3" }, { "poison_dam", "2" }, { "critical", "1" } },
            { "normal|-10|255,255,255|60|Critical", "skill|-5|255,255,0|30|" }, 0, 0 },
        { "an attack of another type is a skill's", "C_UNIT_DAMAGE", { { "mode", "0" }, { "type", "1" }, { "d", "7" } },
            { "skill|-7|255,255,0|30|" }, 0, 0 },
        { "a trap is white whatever the type", "C_UNIT_DAMAGE", { { "mode", "2" }, { "type", "3" }, { "d", "7" } },
            { "normal|-7|255,255,255|30|" }, 0, 0 },
        { "a critical effect", "C_UNIT_DAMAGE", { { "mode", "4" }, { "d", "7" }, { "crit", "1" } },
            { "dot|-7|255,0,0|60|Critical" }, 0, 0 },
        { "a negative damage heals", "C_UNIT_DAMAGE", { { "mode", "1" }, { "d", "-4" } }, { "health|+4|0,255,0|30|" }, 0,
            0 },
        { "a skill's recovery glows for mana only", "C_UNIT_RECOVER", { { "mode", "1" }, { "rhp", "5" }, { "rmp", "6" } },
            { "health|+5|0,255,0|30|", "health|+6|0,0,255|30|" }, 0, 1 },
        { "a potion glows for both", "C_UNIT_RECOVER", { { "mode", "3" }, { "rhp", "5" }, { "rmp", "6" } },
            { "health|+5|0,255,0|30|", "health|+6|0,0,255|30|" }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the case before showed goes first.
        for (engine::Node* root : { tower->getFrontRoot(), heroNode->getFixedFrontRoot() }) {
            // Gathered first and removed in a second loop, because removing a child changes the
            // list that the first loop walks.
            std::vector<engine::Node*> effects;
            for (engine::Node* child : root->getChildren())
                if (dynamic_cast<SpecialEffect*>(child))
                    effects.push_back(child);
            for (engine::Node* effect : effects)
                effect->removeFromParent();
        }
        ASSERT_TRUE(shown().empty());
        std::map<std::string, std::string> values = c.values;
        // An attack names its target under "ik2", the other messages under "ik"; the hero is the
        // target throughout.
        values[std::string(c.message) == "C_ATTACK_HIT" ? "ik2" : "ik"] = ik;
        post(c.message, payload(values));
        frames(1);
        EXPECT_EQ(shown(), c.numbers);
        EXPECT_EQ(glows("ccb/object/effect-3-2-1"), c.hpGlows);
        EXPECT_EQ(glows("ccb/object/effect-3-2-2"), c.mpGlows);
    }
}

// A number that has ended shows a later hit: the same node, set out as a fresh one from the layout
// would be; the scene lets go of its finished numbers when it closes.
TEST_F(TowerMessagesTest, AFinishedDamageNumberShowsTheNextAsAFreshOneWould)
{
    ASSERT_TRUE(enter(1003));
    const std::string ik = std::to_string(hero()->getIndexKey());
    // All of a number that shows, but for its timeline (drawn at random).
    auto look = [](HitEffect* hit) {
        auto xy = [](const engine::Vec2& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; };
        // Two numbers with equal text here look the same: place, opacity, and for each part its
        // name, place, scale and visibility, with text, size, colour and extent for labels. Scale
        // and visibility would betray a part still enlarged, mirrored or hidden from an earlier
        // use.
        std::string out = hit->getPrefix() + xy(hit->getPosition()) + std::to_string(hit->getDisplayedOpacity());
        for (engine::Node* part : hit->getActualNode()->getChildren()) {
            out += " " + part->getName() + xy(part->getPosition()) + xy(engine::Vec2(part->getScaleX(), part->getScaleY()))
                + (part->isVisible() ? "" : " hidden") + std::to_string(part->getDisplayedOpacity());
            if (auto* label = dynamic_cast<engine::Label*>(part)) {
                const engine::Color4B& c = label->getTextColor();
                out += "'" + label->getString() + "'" + std::to_string(label->getSystemFontSize()) + "/"
                    + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ","
                    + std::to_string(c.a) + xy(engine::Vec2(label->getContentSize().width, label->getContentSize().height));
            }
        }
        return out;
    };
    auto shownNumber = [&]() -> HitEffect* {
        for (engine::Node* child : tower->getFrontRoot()->getChildren())
            if (auto* hit = dynamic_cast<HitEffect*>(child))
                return hit;
        return nullptr;
    };

    // A critical blow from the left: a large number with its word, mirrored.
    post("C_ATTACK_HIT",
        payload({ { "ik2", ik }, { "hit", "1" }, { "base_dam", "10" }, { "critical", "1" },
            { "atk_dir", std::to_string(int(Direction::LEFT)) } }));
    frames(1);
    HitEffect* first = shownNumber();
    ASSERT_TRUE(first);
    EXPECT_EQ(dynamic_cast<HitNode*>(first->getActualNode())->getWordLabel()->getString(), "Critical");
    // Keeps the first number alive after it ends, so that its reference count and identity can be
    // checked.
    first->retain();
    seconds(1.0f);
    EXPECT_FALSE(first->getParent());
    // One reference is the test's own and the other shows that the scene keeps the finished number
    // for later use.
    EXPECT_EQ(first->getReferenceCount(), 2u) << "ours and the scene's";

    post("C_ATTACK_HIT", payload({ { "ik2", ik }, { "hit", "1" }, { "base_dam", "-5" } }));
    frames(1);
    // The same pointer proves the reuse; the comparison of looks below then proves that nothing of
    // the critical blow is left on it.
    EXPECT_EQ(shownNumber(), first);
    HitEffect* fresh = HitEffect::createWithCCB("ccb/object/damegefont");
    ASSERT_TRUE(fresh);
    fresh->setup(newIncID(), "scene_front", "target", 0, hero()->getIndexKey());
    fresh->setPrefix("health");
    // Text, colour and size are what a base_dam of -5 leads to, so the only possible difference
    // from the reused node is what it kept from its past.
    fresh->setNumberText("+5", engine::Color4B(0, 255, 0, 255), 30);
    // The earlier blow came from the left and was mirrored, so the direction is one of the things
    // the reuse has to set back.
    fresh->setReverse(false);
    ASSERT_TRUE(fresh->startEffect());
    EXPECT_EQ(look(first), look(fresh));
    seconds(1.0f);
    EXPECT_FALSE(shownNumber());

    tower->retain();
    tower->removeFromParent();
    // The removal alone must drop the scene's reference, leaving just the test's own, which the
    // last line gives back.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    tower->release();
    first->release();
}

// A body effect sent again under its key plays the running one again; a scene effect is placed at
// its unit's origin, and not at all for an unknown root or a slot the unit lacks; a flying effect
// may close before its flight ends.
TEST_F(TowerMessagesTest, BodyAndSceneEffectsArePlacedOrRefused)
{
    ASSERT_TRUE(enter(1003));
    auto* heroNode = dynamic_cast<UnitNode*>(tower->getHeroNode());
    ASSERT_TRUE(heroNode);
    const unsigned ik = hero()->getIndexKey();
    GameController::singleton()->notifyBodyEffect("pe-2-1-1", ik, "", "pe-2-1-1");
    frames(1);
    seconds(0.3f);
    // Sent again 0.3 seconds later under the same key. There must still be a single child of that
    // name, and it must be playing "normal".
    GameController::singleton()->notifyBodyEffect("pe-2-1-1", ik, "", "pe-2-1-1");
    frames(1);
    int copies = 0;
    for (engine::Node* child : heroNode->getFrontRoot()->getChildren())
        copies += child->getName() == "pe-2-1-1";
    EXPECT_EQ(copies, 1);
    auto* body = dynamic_cast<ViewNode*>(heroNode->getFrontRoot()->getChildByName("pe-2-1-1"));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getRunningAnimation(), "normal");

    GameController::singleton()->notifySceneEffect("se-103000", "scene_unit", ik, "");
    frames(1);
    auto* placed = dynamic_cast<ViewNode*>(tower->getLayer(3)->getChildByName("se-103000"));
    ASSERT_TRUE(placed);
    // The hero's origin goes through world coordinates into those of layer 3, since the two nodes
    // do not share a parent.
    EXPECT_EQ(placed->getPosition(), tower->getLayer(3)->convertToNodeSpace(heroNode->convertToWorldSpace(engine::Vec2(0, 0))));
    EXPECT_EQ(placed->getLocalZOrder(), towerDepth(placed->getPositionY()));

    // A flight longer than its effect's own life: the effect closes on its way and the flight goes on
    // without it.
    const unsigned pet = hero()->getFollowingPet() ? hero()->getFollowingPet()->getIndexKey() : ik;
    // The 2 seconds of flight are outlasted by the 2.5 stepped. No expectation follows: the point
    // is that the frames run through after the effect has closed. Without a following pet, the
    // hero is both start and target.
    GameController::singleton()->notifyFlyEffect(1, 1, 0, "fx-3", ik, "", pet, "", 2.0f);
    seconds(2.5f);

    testing_support::OutputMaskGuard loud(kWarningsAndErrors);
    engine::LogCapture log;
    // Two different refusals: here the root's name is unknown, and in the next call the root is
    // valid but the hero has no slot "dp-9". Each has its own log line, and neither may leave a
    // node behind.
    GameController::singleton()->notifySceneEffect("se-210023", "floor", ik, "");
    GameController::singleton()->notifySceneEffect("se-210023", "scene_tile", ik, "dp-9");
    frames(1);
    EXPECT_TRUE(log.contains("scene effect: unknown root 'floor'."));
    EXPECT_TRUE(log.contains("scene effect: '" + heroNode->getUnitName() + "' no slot 'dp-9'."));
    EXPECT_FALSE(testing_support::findNode(tower, "se-210023"));
}

// The buff check is the server's: a value out of its range is held to it, a wrong kind counts as
// absent.
TEST(FloorBuffReplyTest, ValuesAreReadWithinTheirRange)
{
    struct Case {
        const char* name;
        std::map<std::string, std::string> values;
        bool exp;
        int expValue;
    };
    // The accepted range is 0 to 1000. 99999999999 does not even fit 32 bits and must still give
    // 1000, -5 gives 0, and text that is no number switches the buff off with value 0.
    const Case cases[] = {
        { "as sent", { { "exp", "1" }, { "ep1", "20" } }, true, 20 },
        { "a value too high", { { "exp", "1" }, { "ep1", "99999999999" } }, true, 1000 },
        { "a negative value", { { "exp", "1" }, { "ep1", "-5" } }, true, 0 },
        { "not a number", { { "exp", "yes" }, { "ep1", "lots" } }, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Dictionary* dict = engine::Dictionary::create();
        for (auto& v : c.values)
            dict->setString(v.first, v.second);
        const FloorBuffReply buffs = readFloorBuffReply(dict);
        // Index 0 is the exp buff. The other two have no keys in any case, so they must be read as
        // off.
        EXPECT_EQ(buffs.on[0], c.exp);
        EXPECT_EQ(buffs.value[0], c.expValue);
        EXPECT_FALSE(buffs.on[1] || buffs.on[2]);
    }
    // This test steps no frames that would empty the autorelease pool, so the dictionaries created
    // above are let go here.
    engine::AutoreleasePool::getInstance()->clear();
}

// The scene leaves while a veil bit it put up waits for its delayed call: the bit goes with it.
TEST_F(TowerMessagesTest, LeavingWithinTheBossDeathTakesItsVeilDown)
{
    ASSERT_TRUE(enter(1010));
    unsigned bk = 0;
    floor()->forEachMonster([&](Monster* m) {
        bk = m->getIndexKey();
        return false;
    });
    ASSERT_NE(bk, 0u);
    // Killed straight through the model, without a fight or an appearance, so the veil bit found
    // next comes from the death alone.
    GameController::singleton()->dealKillUnit(hero()->getIndexKey(), bk, KillMode::BATTLE);
    frames(2);
    ASSERT_TRUE(Veil::singleton()->getMask() & 32);
    tower->retain();
    tower->removeFromParent();
    // Checked with no frame in between: the removal itself must clear the bit, as the delayed call
    // that would have done it belongs to a scene that has left.
    EXPECT_FALSE(Veil::singleton()->getMask() & 32);
    tower->release();
}

TEST_F(TowerMessagesTest, LeavingWithinTheResurrectionTakesItsVeilDown)
{
    ASSERT_TRUE(enter(1003));
    // Posted directly, with the hero alive and nothing paid, so that just the scene's veil is
    // started. Two frames later the bit is up, and the removal has to take it down at once.
    post("C_HERO_RESURGE");
    frames(2);
    ASSERT_TRUE(Veil::singleton()->getMask() & 512);
    tower->retain();
    tower->removeFromParent();
    EXPECT_FALSE(Veil::singleton()->getMask() & 512);
    tower->release();
}

} // namespace
