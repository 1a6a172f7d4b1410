/*
 * Drives MyTimer and Cooldown with chosen time steps and checks when callbacks fire and what the
 * counters say. A timer built with true is stepped by the test calling update; one built with
 * false enters the Director's scheduler while it runs and advances with frame(). The tests own
 * their timers and release them, and TearDown drops the Director together with its scheduler.
 */
#include "mylib/common/mytimer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/director.h"

namespace
{

class MyTimerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    static engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }
    static void frame(float dt) { engine::Director::getInstance()->mainLoop(dt); }
};

TEST_F(MyTimerTest, OwnerSteppedRunsFireAtMostOncePerStep)
{
    struct Case {
        const char* name;
        std::function<void(MyTimer*, MyTimer::Callback)> start;
        float dt;
        int steps;
        // Step numbers, counted from 1, at which the callback is expected.
        std::vector<int> firedAt;
        // Runs inside the n-th firing (1-based).
        std::function<void(MyTimer*, int)> react;
    };
    // A step fires at most once, however many periods it covers, so three firings need three steps
    // even at four periods per step. Time left over is kept: with period 1 and steps of 0.75 the
    // sums are 0.75, 1.5 (fires, 0.5 left), 1.25 (fires, 0.25 left), 1.0 (fires, 0 left), 0.75 and
    // 1.5 (fires), hence steps 2, 3, 4 and 6. With delay 0 and dt 0 the first step fires, but the
    // following period of 1 never passes.
    const Case cases[] = {
        { "one shot of 2 s in steps of 0.5", [](MyTimer* t, MyTimer::Callback f) { t->initWithDelayOneShot(2, f); },
            0.5f, 8, { 4 }, nullptr },
        { "three firings, each step covering four periods",
            [](MyTimer* t, MyTimer::Callback f) { t->initWithDelay(1, 0.25f, 3, f); }, 1, 6, { 1, 2, 3 }, nullptr },
        { "period 0 fires every step", [](MyTimer* t, MyTimer::Callback f) { t->initWithPeriodForever(0, f); }, 0.1f, 5,
            { 1, 2, 3, 4, 5 }, nullptr },
        { "delay 0 fires on the first step", [](MyTimer* t, MyTimer::Callback f) { t->initWithDelay(0, 1, 2, f); },
            0.0f, 3, { 1 }, nullptr },
        { "the remainder counts toward the next firing",
            [](MyTimer* t, MyTimer::Callback f) { t->initWithPeriodForever(1, f); }, 0.75f, 6, { 2, 3, 4, 6 },
            nullptr },
        { "cancel inside a forever timer's firing",
            [](MyTimer* t, MyTimer::Callback f) { t->initWithPeriodForever(1, f); }, 1, 4, { 1 },
            [](MyTimer* t, int) { t->cancel(); } },
        { "cancel inside the last firing", [](MyTimer* t, MyTimer::Callback f) { t->initWithDelayOneShot(1, f); }, 1, 4,
            { 1 }, [](MyTimer* t, int) { t->cancel(); } },
        { "a new run started inside the last firing",
            [](MyTimer* t, MyTimer::Callback f) { t->initWithDelayOneShot(1, f); }, 1, 5, { 1, 3 },
            [](MyTimer* t, int n) {
                // Only the first firing starts a new run, whose 2 seconds end at step 3. The
                // ending of the old run must not wipe out the one begun inside its callback.
                if (n == 1)
                    t->initWithDelayOneShot(2, t->getCallback());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* timer = new MyTimer(true);
        std::vector<int> fired;
        int step = 0;
        // The callback refers to locals of this loop body, so the timer is released before the
        // body ends.
        c.start(timer, [&] {
            fired.push_back(step);
            if (c.react)
                c.react(timer, int(fired.size()));
        });
        for (step = 1; step <= c.steps; ++step)
            timer->update(c.dt);
        EXPECT_EQ(fired, c.firedAt);
        // An owner-stepped timer stays out of the scheduler even when, like the period 0 case, it
        // is still running here.
        EXPECT_FALSE(scheduler()->isUpdateScheduled(timer));
        timer->release();
    }
}

// The first of two firings sees passed 1 and count 2; the last one sees 0 and 0. Resetting before
// the callback is what lets the callback start a new run without having its counters cleared
// afterwards.
TEST_F(MyTimerTest, LastFiringResetsTheCountersBeforeTheCallback)
{
    auto* timer = new MyTimer(true);
    int passedSeen = -1;
    int countSeen = -1;
    timer->initWithDelay(0, 0, 2, [&] {
        passedSeen = timer->getPassed();
        countSeen = timer->getCount();
    });
    timer->update(0);
    EXPECT_EQ(passedSeen, 1);
    EXPECT_EQ(countSeen, 2);
    timer->update(0);
    EXPECT_EQ(passedSeen, 0);
    EXPECT_EQ(countSeen, 0);

    // A finished timer restarted has no count left and fires forever at its period.
    int fires = 0;
    timer->setCallback([&] { ++fires; });
    timer->restart();
    for (int i = 0; i < 5; ++i)
        timer->update(0);
    EXPECT_EQ(fires, 5);
    timer->release();
}

TEST_F(MyTimerTest, SchedulerStepsTheTimerExactlyWhileItRuns)
{
    auto* timer = new MyTimer(false);
    int fires = 0;
    EXPECT_FALSE(scheduler()->isUpdateScheduled(timer));

    timer->initWithDelay(1, 1, 3, [&] { ++fires; });
    EXPECT_TRUE(scheduler()->isUpdateScheduled(timer));
    frame(0.5f);
    // Half of the 1 second delay has passed. The 10 second frame must not count while paused, and
    // the half already passed must be kept, so 0.5 more after resume fires.
    timer->pause();
    EXPECT_FALSE(scheduler()->isUpdateScheduled(timer));
    frame(10);
    EXPECT_EQ(fires, 0);
    timer->resume();
    frame(0.5f);
    EXPECT_EQ(fires, 1);

    // Two of the three firings are still due and must be dropped.
    timer->cancel();
    EXPECT_FALSE(scheduler()->isUpdateScheduled(timer));
    frame(10);
    EXPECT_EQ(fires, 1);

    // A cancelled timer can be started again: the new run puts it back in the scheduler, and its
    // last firing takes it out.
    timer->initWithDelayOneShot(0.25f, [&] { ++fires; });
    frame(0.25f);
    EXPECT_EQ(fires, 2);
    EXPECT_FALSE(scheduler()->isUpdateScheduled(timer));

    timer->initWithPeriodForever(1, [&] { ++fires; });
    // Drops the last reference while a forever run is scheduled, so the timer must leave the
    // scheduler as it dies. From here on the pointer serves only as a key for the lookup.
    timer->release();
    EXPECT_FALSE(scheduler()->isUpdateScheduled(timer));
    frame(1);
    EXPECT_EQ(fires, 2);
}

TEST_F(MyTimerTest, CallbackMayReleaseItsOwnScheduledTimer)
{
    auto* timer = new MyTimer(false);
    int fires = 0;
    // The callback gives up the only reference in the middle of the timer's own update, so neither
    // the timer nor the scheduler may touch it afterwards. Period 0 would fire on every frame; a
    // count of 1 after two frames shows it is gone. Nothing captured is used after the release,
    // since the closure may go with the timer.
    timer->initWithPeriodForever(0, [&fires, timer] {
        ++fires;
        timer->release();
    });
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(fires, 1);
}

TEST_F(MyTimerTest, FixedIntervalCountsTheConfiguredFrameTime)
{
    engine::Director::getInstance()->setAnimationInterval(0.25);
    auto* timer = new MyTimer(true);
    timer->setFixedInterval(true);
    int fires = 0;
    timer->initWithDelayOneShot(1, [&] { ++fires; });
    // The dt of 100 is ignored and 0.25 is counted instead: three steps make 0.75, short of the
    // delay, and the fourth reaches 1.
    for (int i = 0; i < 3; ++i)
        timer->update(100);
    EXPECT_EQ(fires, 0);
    timer->update(100);
    EXPECT_EQ(fires, 1);
    timer->release();
}

TEST(CooldownTest, ProgressAndRestFollowTheCooledTime)
{
    struct Case {
        const char* name;
        float duration; // negative: never begun
        std::vector<float> steps;
        bool cooling;
        float progress;
        float rest;
    };
    // A cooldown that never began reads as finished. In the overshoot case 6 seconds pass against
    // a duration of 2, yet progress stays at 1 and the rest at 0 instead of going negative. A zero
    // duration must also give progress 1, not the result of dividing by zero.
    const Case cases[] = {
        { "never begun", -1, {}, false, 1, 0 },
        { "half way", 2, { 0.5f, 0.5f }, true, 0.5f, 1 },
        { "overshoot stops at the duration", 2, { 0.5f, 0.5f, 5 }, false, 1, 0 },
        { "zero duration", 0, { 1 }, false, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cooldown cooldown;
        if (c.duration >= 0)
            cooldown.beginCooldown(c.duration);
        for (float dt : c.steps)
            cooldown.update(dt);
        EXPECT_EQ(cooldown.isCooling(), c.cooling);
        EXPECT_FLOAT_EQ(cooldown.getProgress(), c.progress);
        EXPECT_FLOAT_EQ(cooldown.getRestTime(), c.rest);
    }

    Cooldown again;
    again.beginCooldown(2);
    again.update(5);
    // Beginning again discards the time already cooled, so the full 4 seconds remain.
    again.beginCooldown(4);
    EXPECT_TRUE(again.isCooling());
    EXPECT_FLOAT_EQ(again.getRestTime(), 4);
}

} // namespace
