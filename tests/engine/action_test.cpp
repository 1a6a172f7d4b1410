/*
 * Runs actions on nodes frame by frame and checks where they end, in which order they run and what
 * stops them. The fixture supplies a director and a running scene; a frame lasts 1/60 s, so the
 * frame counts below are durations times 60. Most tests add a node, run an action and step time,
 * because actions advance only for nodes inside the running scene. Probe stands in for a real
 * action where the progress values themselves matter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/sprite.h"
#include "support/scenefixture.h"

namespace
{

using namespace engine;

class ActionTest : public testing_support::SceneFixture
{
};

// Records every progress it is stepped with.
struct Probe : ActionInterval {
    // Borrowed from the test, which must keep the vector alive while the action runs. Clones write
    // to the same one.
    std::vector<float>* steps;
    static Probe* create(float duration, std::vector<float>* steps)
    {
        auto* probe = new Probe();
        probe->initWithDuration(duration);
        probe->steps = steps;
        // The caller owns nothing: the probe survives the frame only if runAction or another
        // holder takes it.
        probe->autorelease();
        return probe;
    }
    Probe* clone() const override { return create(_duration, steps); }
    // Progress is only recorded, so there is nothing to turn round and a copy will do.
    Probe* reverse() const override { return clone(); }
    void update(float t) override { steps->push_back(t); }
};

// Half a second at 1/60 s is 30 steps. An action without duration still gets one step, with
// progress 1, so its end state is applied.
TEST_F(ActionTest, IntervalsEndOnExactlyOne)
{
    struct Case {
        const char* name;
        float duration;
        std::size_t steps;
    };
    const Case cases[] = { { "half a second", 0.5f, 30 }, { "no time", 0, 1 }, { "one frame", 1.0f / 60, 1 } };
    for (const Case& c : cases) {
        std::vector<float> steps;
        Node* node = Node::create();
        scene->addChild(node);
        node->runAction(Probe::create(c.duration, &steps));
        // The two extra frames would add to the count if a finished action were stepped again.
        frames(int(c.steps) + 2);
        ASSERT_EQ(steps.size(), c.steps) << c.name;
        // Compared exactly, not nearly: the last progress must be 1 itself for actions to land on
        // their targets.
        EXPECT_EQ(steps.back(), 1.0f) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
        node->removeFromParent();
    }
}

// The null pointer marks the end of the argument list and must be there. Calls take no time, so
// "a" comes in the first frame, "b" after 30 frames (0.5 s) and "c" after 15 more (0.25 s),
// together with the end of the move.
TEST_F(ActionTest, SequencesRunInOrderAndFromANullEndedList)
{
    std::string trace;
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Sequence::create(CallFunc::create([&] { trace += "a"; }), DelayTime::create(0.5f),
        CallFunc::create([&] { trace += "b"; }), MoveBy::create(0.25f, Vec2(10, 0)),
        CallFunc::create([&] { trace += "c"; }), nullptr));
    frames(1);
    EXPECT_EQ(trace, "a");
    frames(29);
    EXPECT_EQ(trace, "ab");
    frames(15);
    EXPECT_EQ(trace, "abc");
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
}

// Durations whose float sum rounds below the sum of their parts still end with the last action.
TEST_F(ActionTest, ASequenceEndsWithItsLastActionWhateverTheRounding)
{
    int calls = 0;
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Sequence::create(DelayTime::create(0.2f), DelayTime::create(0.6f), DelayTime::create(0.2f),
        CallFunc::create([&] { ++calls; }), nullptr));
    // The delays add up to 1 s, or 60 frames; six more leave room for rounding but not for a
    // second call.
    frames(66);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, NodesOutsideTheSceneDoNotAdvance)
{
    int calls = 0;
    Node* node = Node::create();
    // Without a parent nothing else holds the node, and it would go with the autorelease pool at
    // the end of the first frame.
    node->retain();
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }), nullptr));
    frames(30);
    EXPECT_EQ(calls, 0);
    scene->addChild(node);
    // 6 frames are just the 0.1 s delay. The 30 frames spent outside the scene counted for
    // nothing, so the delay starts from zero here.
    frames(6);
    EXPECT_EQ(calls, 1);
    node->release();
}

// Pausing all targets returns only those that were still running. Resuming that set therefore
// leaves alone a target someone had paused before.
TEST_F(ActionTest, PausingEveryTargetReturnsTheSetPaused)
{
    Node* moving = Node::create();
    Node* paused = Node::create();
    scene->addChild(moving);
    scene->addChild(paused);
    moving->runAction(MoveBy::create(1, Vec2(60, 0)));
    paused->runAction(MoveBy::create(1, Vec2(60, 0)));
    director->getActionManager()->pauseTarget(paused);
    std::vector<Node*> set = director->getActionManager()->pauseAllRunningActions();
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0], moving);
    frames(10);
    EXPECT_EQ(moving->getPositionX(), 0);
    director->getActionManager()->resumeTargets(set);
    frames(10);
    // 10 frames at 60 points a second move it by 10; the 10 frames under the pause are not made up
    // for.
    EXPECT_NEAR(moving->getPositionX(), 10, 1e-3);
    EXPECT_EQ(paused->getPositionX(), 0);

    // The scheduler's targets pause the same way.
    int ticks = 0;
    // Interval 0 means a call on every frame, so 5 frames give 5 ticks.
    moving->schedule([&](float) { ++ticks; }, 0, "tick");
    paused->scheduleUpdate();
    director->getScheduler()->pauseTarget(paused);
    std::vector<void*> scheduled = director->getScheduler()->pauseAllTargets();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0], moving);
    frames(5);
    EXPECT_EQ(ticks, 0);
    director->getScheduler()->resumeTargets(scheduled);
    frames(5);
    EXPECT_EQ(ticks, 5);
}

TEST_F(ActionTest, TheTimeScaleSlowsActions)
{
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    director->getScheduler()->setTimeScale(0.5f);
    // 60 frames are 1 s of real time but 0.5 s at half speed, so half of the 100 points are
    // covered.
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-2);
    director->getScheduler()->setTimeScale(1);
}

TEST_F(ActionTest, EasesRepeatsAndBlinks)
{
    struct Case {
        const char* name;
        // A function rather than a finished action, because actions built with the table would be
        // released with the pool in the first frame, before their turn came.
        std::function<ActionInterval*()> make;
        float at; // seconds to run
        float expectedX;
    };
    // At half time, ease in gives 0.5 squared, 0.25 of the way, and ease out the square root of
    // 0.5, about 0.7071. Back out is past its goal at 1.0877 and returns to it later. Three
    // repeats need only 0.75 s of the 1 s. The bezier ends on the first point of its config, x 40.
    const Case cases[] = {
        { "ease in rate 2 at the half", [] { return EaseIn::create(MoveBy::create(1, Vec2(100, 0)), 2); }, 0.5f, 25 },
        { "ease out rate 2 at the half", [] { return EaseOut::create(MoveBy::create(1, Vec2(100, 0)), 2); }, 0.5f,
            70.7107f },
        { "back out overshoots", [] { return EaseBackOut::create(MoveBy::create(1, Vec2(100, 0))); }, 0.5f, 108.77f },
        { "repeat three times", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(10, 0)), 3); }, 1.0f, 30 },
        { "bezier to its end",
            [] {
                return BezierTo::create(0.5f, BezierConfig { Vec2(40, 0), Vec2(10, 50), Vec2(30, 50) });
            },
            0.5f, 40 },
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        scene->addChild(node);
        node->runAction(c.make());
        seconds(c.at);
        EXPECT_NEAR(node->getPositionX(), c.expectedX, 0.05) << c.name;
        node->removeFromParent();
    }
    Node* blinking = Node::create();
    scene->addChild(blinking);
    // Two blinks in 1 s make slots of 0.5 s, each hidden for its first half: hidden at 0.2 s,
    // shown at 0.3 s. After the end the node must be left visible.
    blinking->runAction(Blink::create(1, 2));
    seconds(0.2f);
    EXPECT_FALSE(blinking->isVisible());
    seconds(0.1f);
    EXPECT_TRUE(blinking->isVisible());
    seconds(1);
    EXPECT_TRUE(blinking->isVisible());
}

TEST_F(ActionTest, TintsAndProgressReachTheirEnds)
{
    Node* node = Node::create();
    node->setColor(Color3B(100, 100, 100));
    scene->addChild(node);
    // The relative tint starts from where the first one ends: 200 - 100 is 100, 0 + 300 is held at
    // 255, and 100 stays.
    node->runAction(Sequence::create(TintTo::create(0.5f, 200, 0, 100), TintBy::create(0.5f, -100, 300, 0), nullptr));
    seconds(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(200, 0, 100));
    seconds(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(100, 255, 100));
    ProgressTimer* gauge = ProgressTimer::create(Sprite::create("image/empty.png"));
    scene->addChild(gauge);
    gauge->setPercentage(20);
    gauge->runAction(ProgressTo::create(1, 70));
    seconds(0.5f);
    // Starts from the present 20, not from zero, so half way to 70 is 45.
    EXPECT_NEAR(gauge->getPercentage(), 45, 0.1);
    seconds(0.5f);
    EXPECT_FLOAT_EQ(gauge->getPercentage(), 70);
}

TEST_F(ActionTest, RemoveSelfEndsTheSequenceItStandsIn)
{
    int calls = 0;
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(
        Sequence::create(FadeOut::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++calls; }), nullptr));
    // Far beyond the 0.1 s fade, so the call after RemoveSelf had time to run. It does not,
    // because a node taken out of the scene loses its remaining actions.
    seconds(0.5f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(calls, 0);
}

TEST_F(ActionTest, ASequenceWhoseFloatTotalFallsShortOfItsPartsStillEndsThemAll)
{
    // 0.2 + 0.6 + 0.2 in single precision is below the sum of the three in double precision.
    int calls = 0;
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(Sequence::create(DelayTime::create(0.2f), DelayTime::create(0.6f), DelayTime::create(0.2f),
        CallFunc::create([&] { ++calls; }), nullptr));
    // 1.1 s is 0.1 s more than the delays need. The check for running actions then shows that the
    // sequence itself was let go, not only that its last call was made.
    seconds(1.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

} // namespace
