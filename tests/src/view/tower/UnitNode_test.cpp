/*
 * Drives a tower unit's node and checks the animation, mirroring, sounds, messages and speech
 * bubble that come of it. Most tests place one node showing the monster made in SetUp, change the
 * monster, and then call animateWithState, because the node reads state and facing from the
 * monster rather than being told of changes. Results are read back from the skeleton's tracks, the
 * recorded messages and the audio command list. Tests move time on with frames and seconds before
 * checking anything that plays or is sent. The random source is shared by the whole engine, so
 * TearDown puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Monster.h"
#include "src/view/town/DialogView.h"
#include "src/view/tower/UnitNode.h"
#include "support/audiolog.h"
#include "support/outputmask.h"
#include "support/screendriver.h"

namespace
{

using testing_support::GameScreenFixture;

// The game started from the shipped data, with a monster of kind 1001 on hand and the model
// messages recorded.
class UnitNodeTest : public GameScreenFixture
{
protected:
    // The game has to be running before an entity is created from its data. The listeners come
    // last, so messages sent during the start stay out of the record. The names passed to listen
    // are the fields printed after the message name, in that order, as in "C_UNIT_ANIM_START ik=7
    // state=2".
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        engine::Dictionary* request = engine::Dictionary::create();
        request->setString("id", "1001");
        request->setString("r", "1");
        request->setString("lv", "3");
        monster = EntityMgr::singleton()->createEntity<Monster>(0, request);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // monster unchecked.
        ASSERT_NE(monster, nullptr);
        EntityMgr::singleton()->addEntity(monster);
        listen("C_UNIT_ANIM_START", { "ik", "state" });
        listen("C_UNIT_ANIM_COMPLETE", { "ik", "state", "loopc" });
        listen("C_UNIT_ANIM_EVENT", { "ik", "state", "name", "int_val", "str_val" });
        listen("C_TOWER_SHAKE", { "anim" });
    }
    void TearDown() override
    {
        // A fixed draw left in place would carry over into the next test.
        engine::setRandomSource(nullptr);
        GameScreenFixture::TearDown();
    }

    // A plain unit node of the monster's skeleton showing the monster, in the scene.
    UnitNode* place()
    {
        UnitNode* node = UnitNode::createWithFile("avatar/npc/101", "avatar/npc/101", 1);
        EXPECT_NE(node, nullptr);
        node->updateWithUnit(monster);
        director->getRunningScene()->addChild(node);
        return node;
    }
    // Gives an empty string for a track with no entry, so a comparison with a name fails instead
    // of crashing.
    std::string current(UnitNode* node, int track) const
    {
        engine::TrackEntry* entry = node->getMainSkeleton()->getCurrent(track);
        return entry ? entry->animation : std::string();
    }

    Monster* monster = nullptr;
};

// The last digit of a name follows the facing: 1 for up, 2 for down, 3 for both sides. Right is
// left mirrored with a scale of -1.
TEST_F(UnitNodeTest, TheStateAndFacingChooseTheAnimationTrackAndMirror)
{
    UnitNode* node = place();
    ASSERT_NE(node, nullptr);
    struct Case {
        UnitState state;
        Direction facing;
        bool faint;
        const char* name;
        float scale;
    };
    // Fleeing borrows the run animation. Fainting replaces the attack by the stand animation, yet
    // the entry still sits on the attack's track. The last row shows that a direction value of 0
    // gets the same form as up.
    const Case cases[] = {
        { UnitState::STAND, Direction::UP, false, "stand-1-1", 1 },
        { UnitState::MOVE, Direction::DOWN, false, "run-1-2", 1 },
        { UnitState::ATTACK, Direction::LEFT, false, "attack-1-3", 1 },
        { UnitState::ATTACK, Direction::RIGHT, false, "attack-1-3", -1 },
        { UnitState::READY, Direction::RIGHT, false, "ready-1-3", -1 },
        { UnitState::HIDE, Direction::UP, false, "hide-1-1", 1 },
        { UnitState::FLEE, Direction::LEFT, false, "run-1-3", 1 },
        { UnitState::ATTACK, Direction::DOWN, true, "stand-1-2", 1 },
        { UnitState::MOVE, Direction(0), false, "run-1-1", 1 },
    };
    for (const Case& c : cases) {
        monster->setState(c.state);
        monster->setDirection(c.facing);
        // The status is taken off again at the end of the pass, or it would turn the next row into
        // a stand as well.
        if (c.faint)
            monster->addAbnormalStatus(AbnormalStatus::FAINT);
        node->animateWithState(true, 1);
        EXPECT_EQ(current(node, int(c.state)), c.name) << c.name;
        // The list must hold just the current state, which proves that the track of the previous
        // row was cleared and does not play on beneath the new one.
        EXPECT_EQ(node->getMainSkeleton()->getTracks(), std::vector<int> { int(c.state) }) << c.name;
        EXPECT_EQ(node->getEffectRoot()->getScaleX(), c.scale) << c.name;
        EXPECT_EQ(node->getFrontRoot()->getScaleX(), c.scale) << c.name;
        // The fixed roots are not mirrored, also when the model faces right.
        EXPECT_EQ(node->getFixedFrontRoot()->getScaleX(), 1) << c.name;
        EXPECT_EQ(node->getFixedBottomRoot()->getScaleX(), 1) << c.name;
        if (c.faint)
            monster->removeAbnormalStatus(AbnormalStatus::FAINT);
    }
    monster->setDirection(Direction::RIGHT);
    // For a skill the middle number is the skill's own, so skill 2 facing right gives "skill-2-3"
    // with a scale of -1.
    EXPECT_EQ(node->getSkillAnimate(2), UnitAnimate("skill-2-3", -1.0f));

    // The dead state has no animation: the model keeps what it played.
    testing_support::OutputMaskGuard loud(0xff000888u);
    // The failed check is logged and the call returns, so the test can go on and read the text
    // from the capture.
    engine::LogCapture log;
    monster->setState(UnitState::DEAD);
    node->animateWithState(true, 1);
    EXPECT_TRUE(log.contains("check failed: _skels.size() > 0 && anim.length() > 0"));
    EXPECT_TRUE(log.contains("file: 'src/view/tower/UnitNode'"));
    // Track 1 belongs to the move state of the table's last row. Turning right afterwards left its
    // name alone, as the only animateWithState call since then was the rejected one.
    EXPECT_EQ(current(node, 1), "run-1-1");

    // A node whose unit is gone does nothing.
    node->setIndexKey(0);
    // Clearing the key is enough to cut the node off from its unit. The answer is then an empty
    // name with scale 0, which no valid facing gives.
    EXPECT_EQ(node->getAnimateWithState(), UnitAnimate("", 0.0f));
    EXPECT_EQ(node->getSkillAnimate(1).first, "");
}

// A runner that turns must not start its stride again, so on track 1 the new animation takes over
// the time of the old one.
TEST_F(UnitNodeTest, ARunTurnedOnTrackOneKeepsItsPhase)
{
    UnitNode* node = place();
    monster->setState(UnitState::MOVE);
    monster->setDirection(Direction::UP);
    node->animateWithState(true, 1);
    frames(12); // 0.2 s into the run
    monster->setDirection(Direction::LEFT);
    node->animateWithState(true, 1);
    engine::TrackEntry* run = node->getMainSkeleton()->getCurrent(1);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->animation, "run-1-3");
    // Twelve frames at 60 a second make 0.2 s, and the tolerance is a little over one frame. A
    // restarted run would read about 0.
    EXPECT_NEAR(run->getTrackTime(), 0.2f, 0.02f);
    // On another track a new entry starts from its beginning.
    node->spineAnimate(2, "attack-1-3", false, 0);
    // A tenth of a second goes by first, so a time carried over on track 2 would show as about 0.1
    // instead of 0.
    frames(6);
    node->spineAnimate(2, "attack-1-1", false, 0);
    EXPECT_FLOAT_EQ(node->getMainSkeleton()->getCurrent(2)->getTrackTime(), 0);
}

TEST_F(UnitNodeTest, StartsCompletionsAndEventsGoBackToTheControllerWithTheirTrack)
{
    UnitNode* node = place();
    const std::string ik = std::to_string(monster->getIndexKey());
    monster->setState(UnitState::ATTACK);
    monster->setDirection(Direction::UP);
    node->animateWithState(false, 1);
    // Waiting slightly longer than the swing lets the completion fire.
    seconds(0.8f); // the swing lasts 0.7 s
    frames(1);
    std::vector<std::string> seen = messages();
    // The exact count matters: one start, two events in the order of the animation's timeline, one
    // completion. The state field carries the track number, which is 2 for an attack.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "C_UNIT_ANIM_START ik=" + ik + " state=2");
    EXPECT_EQ(seen[1], "C_UNIT_ANIM_EVENT ik=" + ik + " state=2 name=gsound-1 int_val=0 str_val=npc_101_swing");
    EXPECT_EQ(seen[2], "C_UNIT_ANIM_EVENT ik=" + ik + " state=2 name=hit int_val=1 str_val=");
    EXPECT_EQ(seen.back(), "C_UNIT_ANIM_COMPLETE ik=" + ik + " state=2 loopc=1");
    // The group sound plays in the group of the unit's class.
    EXPECT_EQ(testing_support::effectsPlayed("media/sound/npc_101_swing.wav"), 1);
}

TEST_F(UnitNodeTest, EventsPlaySoundsAndShakeTheTower)
{
    UnitNode* node = place();
    // Each draw returns 1 and is reduced to the length of the comma-separated list: "a,b" gives b,
    // "c" gives c because 1 % 1 is 0, and "d,e,f" gives e. An empty list plays and sends nothing.
    engine::setRandomSource([] { return 1u; });
    struct Case {
        const char* name;
        const char* text;
        const char* sound;
        const char* shake;
    };
    const Case cases[] = {
        { "sound-1", "a,b", "media/sound/b.wav", nullptr },
        { "sound-2", "c", "media/sound/c.wav", nullptr },
        { "sound-1", "", nullptr, nullptr },
        { "gsound-2", "d,e,f", "media/sound/e.wav", nullptr },
        { "shake-t", "shake-1,shake-2", nullptr, "C_TOWER_SHAKE anim=shake-2" },
        { "shake-t", "", nullptr, nullptr },
        { "other", "x", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        // Both records keep growing, so they are emptied for each row. Otherwise a sound or shake
        // of an earlier row would be counted again.
        engine::AudioEngine::getInstance()->clearCommands();
        clearMessages();
        node->onAnimationEvent(0, c.name, 0, 0, c.text);
        frames(1);
        // Counting every played effect, whatever its file, also catches an extra sound next to the
        // expected one.
        int played = 0;
        for (auto& command : engine::AudioEngine::getInstance()->commands())
            played += command.op == "playEffect";
        EXPECT_EQ(played, c.sound ? 1 : 0) << c.name << " " << c.text;
        if (c.sound)
            EXPECT_EQ(testing_support::effectsPlayed(c.sound), 1) << c.name;
        // Keeps the shake lines only, since animation events are reported in the same record. The
        // prefix "C_TOWER_SHAKE" is 13 characters long.
        std::vector<std::string> shakes;
        for (const std::string& line : messages())
            if (line.compare(0, 13, "C_TOWER_SHAKE") == 0)
                shakes.push_back(line);
        EXPECT_EQ(shakes, c.shake ? std::vector<std::string> { c.shake } : std::vector<std::string> {}) << c.name;
    }
}

TEST_F(UnitNodeTest, RelaxComesAfterTheThirdToFifthStandAndThenEveryFourthToNinth)
{
    // Counts the calls instead of playing anything, so the node needs no unit.
    struct Relaxing : public UnitNode {
        void relaxAnimate() override { ++relaxed; }
        int relaxed = 0;
    };
    for (uint32_t draw : { 0u, 1u, 2u }) {
        // Set before the node is built, so that a draw made during construction is fixed too.
        engine::setRandomSource([draw] { return draw; });
        auto* node = new Relaxing();
        ASSERT_TRUE(node->initWithFile("avatar/npc/101", "avatar/npc/101", 1));
        node->autorelease();
        int first = 0;
        // The limit of 5 ends the loop if the node never relaxes. In that case the second loop,
        // which needs relaxed to be 1, would not run and next would stay 0.
        for (int i = 1; i <= 5 && node->relaxed == 0; ++i) {
            node->onAnimationComplete(0, i);
            // If track 1 counted, a draw of 0 would relax in the second pass, on the third call,
            // and first would be 2 instead of 3.
            node->onAnimationComplete(1, i); // other tracks do not count
            first = i;
        }
        EXPECT_EQ(first, int(draw) + 3);
        int next = 0;
        for (int i = 1; i <= 9 && node->relaxed == 1; ++i) {
            node->onAnimationComplete(0, i);
            next = i;
        }
        // The count starts afresh after a relax: draws 0, 1 and 2 give 4, 5 and 6 stands.
        EXPECT_EQ(next, int(draw % 6) + 4);
    }
}

TEST_F(UnitNodeTest, DeathFlashesFadesShowsTheEffectAndRemovesTheNode)
{
    UnitNode* node = place();
    // The node leaves its parent during the test. This extra reference keeps it alive for the last
    // getParent call and is given back at the end.
    node->retain();
    monster->setDirection(Direction::RIGHT);
    node->idleAnimate();
    EXPECT_EQ(current(node, 0), "stand-1-3");
    node->dieAnimate();
    EXPECT_TRUE(node->getMainSkeleton()->getTracks().empty());
    ASSERT_EQ(node->getFrontRoot()->getChildrenCount(), 1u);
    auto* death = dynamic_cast<ViewNode*>(node->getFrontRoot()->getChildren()[0]);
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->getCCBFileName(), "ccb/object/usefuldeath");
    EXPECT_EQ(death->getRunningAnimation(), "left"); // the model is mirrored
    // The two waits bracket the removal: the node is still in the scene at 0.9 s and gone by 1.1
    // s.
    seconds(0.9f);
    EXPECT_NE(node->getParent(), nullptr);
    seconds(0.2f);
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();
}

TEST_F(UnitNodeTest, NumbersAreCopiedAndWordsShowInABubble)
{
    UnitNode* node = place();
    EXPECT_EQ(node->getIndexKey(), monster->getIndexKey());
    EXPECT_EQ(node->getMaxHP(), monster->getFinMaxHP());
    EXPECT_EQ(node->getCriticalDamage(), monster->getFinCriticalDamage());
    EXPECT_EQ(node->getUnitName(), "");
    // The second argument is the time on show in seconds, so the bubble is up at once and hidden
    // by the check at 2.5 s.
    node->showPopupDialog("hi", 2);
    PopupDialog* bubble = node->getPopupDialog();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getCCBFileName(), "ccb/ui/tips-2-1");
    EXPECT_EQ(bubble->getPosition(), engine::Vec2(0, 100));
    EXPECT_EQ(bubble->getLocalZOrder(), 80);
    // A short text gets the smallest frame.
    EXPECT_EQ(bubble->getFrame(0)->getContentSize(), engine::Size(90, 45));
    EXPECT_TRUE(bubble->isVisible());
    seconds(2.5f);
    EXPECT_FALSE(bubble->isVisible());
    // A long text wraps at 270 and the frame grows with its height.
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word ";
    node->showPopupDialog(words, 0);
    engine::Size grown = bubble->getFrame(1)->getContentSize();
    // The frame may be as wide as the 270 wrap width plus 32 around the text.
    EXPECT_LE(grown.width, 270 + 32);
    EXPECT_GT(grown.width, 90);
    EXPECT_GT(grown.height, 45);
    EXPECT_EQ(bubble->getContent()->getDimensions().width, 270);
    node->showPopupDialog("again", 0);
    // A later text reuses the bubble, so its pointer stays valid from one text to the next.
    EXPECT_EQ(node->getPopupDialog(), bubble);
    EXPECT_TRUE(bubble->isVisible());
    node->hidePopupDialog();
    seconds(0.5f);
    EXPECT_FALSE(bubble->isVisible());

    testing_support::OutputMaskGuard loud(0xff000888u);
    engine::LogCapture log;
    // A null unit is reported by a check and the call returns.
    node->updateWithUnit(nullptr);
    EXPECT_TRUE(log.contains("check failed: unit"));
}

} // namespace
