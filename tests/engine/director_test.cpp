/*
 * Checks the frame of the director: what runs in which order, how its length is found and what
 * stopping or destroying the director does. Frames are stepped by hand, and callbacks write to a
 * trace or a list that is compared afterwards. The director is a singleton, so the fixture
 * destroys it after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/ref.h"

namespace
{

using engine::Director;

struct Probe : engine::Ref {
    // The trace is written to on death, so it must outlive the pool that holds the probe.
    explicit Probe(std::string* trace)
        : _trace(trace)
    {
    }
    ~Probe() override { *_trace += "release "; }
    std::string* _trace;
};

class DirectorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }
};

// Only its address is used, as the key of the scheduled updates.
int g_target;

TEST_F(DirectorTest, FrameRunsListenersThenSchedulerThenReleasesThePool)
{
    Director* director = Director::getInstance();
    std::string trace;
    director->addBeforeUpdateListener([&] { trace += "before "; });
    director->getScheduler()->scheduleUpdate(&g_target, 0, false, [&](float) {
        trace += "update ";
        (new Probe(&trace))->autorelease();
    });
    director->mainLoop(0.5f);
    // The probe made during the update dies within the same frame, because the pool is emptied at
    // its end.
    EXPECT_EQ(trace, "before update release ");
    EXPECT_EQ(director->getTotalFrames(), 1u);
    EXPECT_EQ(director->getDeltaTime(), 0.5f);
}

TEST_F(DirectorTest, ListenersMayBeRemovedAndAddedWhileDispatching)
{
    Director* director = Director::getInstance();
    std::string trace;
    int second = 0;
    // The lambda refers to its own number, which is set only when the call returns; it is first
    // run in mainLoop, after that.
    int first = director->addBeforeUpdateListener([&] {
        trace += "1";
        director->removeBeforeUpdateListener(first);
        director->removeBeforeUpdateListener(second);
        director->addBeforeUpdateListener([&] { trace += "3"; });
    });
    second = director->addBeforeUpdateListener([&] { trace += "2"; });
    director->mainLoop();
    trace += "|";
    director->mainLoop();
    // The second listener is removed before its turn and never runs. The one added during dispatch
    // waits for the next frame.
    EXPECT_EQ(trace, "1|3");
}

TEST_F(DirectorTest, RunFramesStepsTheAnimationIntervalUnderTheTimeScale)
{
    Director* director = Director::getInstance();
    director->setAnimationInterval(0.25);
    director->getScheduler()->setTimeScale(2.0f);
    std::vector<float> steps;
    director->getScheduler()->scheduleUpdate(&g_target, 0, false, [&](float dt) { steps.push_back(dt); });
    director->runFrames(3);
    // An interval of 0.25 s at double speed gives steps of 0.5.
    EXPECT_EQ(steps, (std::vector<float> { 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ(director->getTotalFrames(), 3u);

    director->stopAnimation();
    // While stopped, frames are not even counted, so the total stays at 3.
    director->runFrames(2);
    EXPECT_EQ(director->getTotalFrames(), 3u);
    director->startAnimation();
    director->mainLoop();
    EXPECT_EQ(director->getTotalFrames(), 4u);
}

TEST_F(DirectorTest, DestroyInstanceStartsAFreshDirector)
{
    // Leaves a scheduled update and two frames behind, so that a new director can be told from the
    // old one by its state.
    Director::getInstance()->getScheduler()->scheduleUpdate(&g_target, 0, false, [](float) {});
    Director::getInstance()->runFrames(2);
    Director::destroyInstance();
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u);
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isUpdateScheduled(&g_target));
}

} // namespace
