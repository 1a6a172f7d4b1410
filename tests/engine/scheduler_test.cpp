/*
 * Steps a Scheduler by hand with chosen time steps and checks which callbacks ran, in what order
 * and in which frame. The tests register lambdas that append to local records, call update() once
 * per simulated frame and compare the result. Entries are keyed by target address, and timers by a
 * name as well. Later tests change the schedule from inside callbacks, and the last one compares
 * the scheduler with a simple model over 200 rounds of pseudo-random changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scheduler.h"

namespace
{

using engine::Scheduler;

// Only the addresses matter: they serve as target keys, and the values are never read.
int g_a, g_b, g_c, g_d;

TEST(Scheduler, UpdatesRunByPriorityThenSchedulingOrder)
{
    Scheduler scheduler;
    std::string order;
    scheduler.scheduleUpdate(&g_a, 5, false, [&](float) { order += "a"; });
    scheduler.scheduleUpdate(&g_b, -1, false, [&](float) { order += "b"; });
    scheduler.scheduleUpdate(&g_c, 0, false, [&](float) { order += "c"; });
    scheduler.scheduleUpdate(&g_d, 0, false, [&](float) { order += "d"; });
    scheduler.update(0.1f);
    EXPECT_EQ(order, "bcda");

    // Scheduling again replaces the callback and the priority.
    scheduler.scheduleUpdate(&g_a, -5, false, [&](float) { order += "A"; });
    order.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(order, "Abcd");
}

TEST(Scheduler, TimersFireByIntervalRepeatAndDelay)
{
    struct Case {
        const char* name;
        float dt;
        int frames;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> expectedFrames; // the frame of every call, repeated when a frame calls twice
    };
    const unsigned forever = Scheduler::REPEAT_FOREVER;
    // The delay stands in for the first interval instead of adding to it: with steps of 0.25, a
    // delay of 1.0 ends in frame 4 and the next 0.5 in frame 6. The repeat count excludes the
    // first call, so 2 gives three calls. 1/60 has no exact float form, so the last row also
    // checks that summed rounding doesn't move a call to another frame.
    const Case cases[] = {
        { "every frame", 0.25f, 4, 0, forever, 0, { 1, 2, 3, 4 } },
        { "every half second", 0.25f, 8, 0.5f, forever, 0, { 2, 4, 6, 8 } },
        { "three calls", 0.25f, 12, 0.5f, 2, 0, { 2, 4, 6 } },
        { "delay then interval", 0.25f, 12, 0.5f, 1, 1.0f, { 4, 6 } },
        { "once after a delay", 0.25f, 8, 0, 0, 0.75f, { 3 } },
        { "every frame after a delay", 0.25f, 4, 0, forever, 0.5f, { 2, 3, 4 } },
        { "catches up within a frame", 0.25f, 2, 0.125f, forever, 0, { 1, 1, 2, 2 } },
        { "one second at 60 frames a second", 1.0f / 60, 120, 1.0f, forever, 0, { 60, 120 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scheduler scheduler;
        std::vector<int> calls;
        int frame = 0;
        scheduler.schedule([&](float) { calls.push_back(frame); }, &g_a, c.interval, c.repeat, c.delay, false, "t");
        for (frame = 1; frame <= c.frames; ++frame)
            scheduler.update(c.dt);
        EXPECT_EQ(calls, c.expectedFrames);
        // A timer with a finite repeat count is gone after its last call; only the endless ones
        // are still registered.
        EXPECT_EQ(scheduler.isScheduled("t", &g_a), c.repeat == forever);
    }
}

TEST(Scheduler, TimeScaleMultipliesEveryStep)
{
    Scheduler scheduler;
    scheduler.setTimeScale(2.0f);
    std::vector<float> updates;
    std::vector<float> timers;
    scheduler.scheduleUpdate(&g_a, 0, false, [&](float dt) { updates.push_back(dt); });
    scheduler.schedule([&](float dt) { timers.push_back(dt); }, &g_a, 1.0f, false, "t");
    for (int i = 0; i < 4; ++i)
        scheduler.update(0.25f);
    // A step of 0.25 becomes 0.5, so the 1 second timer fires in frames 2 and 4. These values are
    // exact in binary, which lets the vectors be compared with ==.
    EXPECT_EQ(updates, (std::vector<float> { 0.5f, 0.5f, 0.5f, 0.5f }));
    EXPECT_EQ(timers, (std::vector<float> { 1.0f, 1.0f }));
}

TEST(Scheduler, RemovalsInsideAPassTakeEffectAtOnce)
{
    Scheduler scheduler;
    std::string calls;
    scheduler.scheduleUpdate(&g_a, 0, false, [&](float) {
        calls += "a";
        scheduler.unscheduleUpdate(&g_b);
        scheduler.unschedule("later", &g_c);
        scheduler.unscheduleUpdate(&g_a);
    });
    scheduler.scheduleUpdate(&g_b, 1, false, [&](float) { calls += "b"; });
    scheduler.schedule(
        [&](float) {
            calls += "s";
            scheduler.unschedule("self", &g_c);
        },
        &g_c, 0, false, "self");
    scheduler.schedule([&](float) { calls += "l"; }, &g_c, 0, false, "later");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    // Updates run before timers, so a removes b and "later" ahead of their turn in the first pass.
    // The second pass adds nothing, because a and "self" removed themselves too.
    EXPECT_EQ(calls, "as");
    EXPECT_FALSE(scheduler.isUpdateScheduled(&g_a));
    EXPECT_FALSE(scheduler.isScheduled("self", &g_c));
}

TEST(Scheduler, AdditionsInsideAPassRunFromTheNextFrame)
{
    Scheduler scheduler;
    std::string calls;
    scheduler.scheduleUpdate(&g_b, 0, false, [&](float) {
        calls += "b";
        if (!scheduler.isUpdateScheduled(&g_a))
            scheduler.scheduleUpdate(&g_a, 1, false, [&](float) { calls += "a"; });
    });
    // A one-shot timer that schedules itself again from its last call.
    scheduler.scheduleOnce(
        [&](float) {
            calls += "t";
            // The new entry reuses the target and key of the timer that is just finishing, and
            // must survive the end of the old one.
            scheduler.scheduleOnce([&](float) { calls += "T"; }, &g_c, 0, "once");
        },
        &g_c, 0, "once");
    scheduler.update(0.1f);
    calls += "|";
    scheduler.update(0.1f);
    calls += "|";
    scheduler.update(0.1f);
    // Although a comes after b by priority, it isn't reached in the pass that adds it; a and T
    // first appear after the first bar, and T runs once.
    EXPECT_EQ(calls, "bt|baT|ba");
}

TEST(Scheduler, PausedTargetsStandStill)
{
    Scheduler scheduler;
    int updates = 0;
    std::vector<float> fired;
    float now = 0;
    scheduler.scheduleUpdate(&g_a, 0, false, [&](float) { ++updates; });
    scheduler.schedule([&](float) { fired.push_back(now); }, &g_a, 1.0f, false, "t");
    scheduler.schedule([&](float) {}, &g_b, 1.0f, false, "other");

    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            now += 0.25f;
            scheduler.update(0.25f);
        }
    };
    run(2);
    scheduler.pauseTarget(&g_a);
    EXPECT_TRUE(scheduler.isTargetPaused(&g_a));
    EXPECT_FALSE(scheduler.isTargetPaused(&g_b));
    run(8);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(fired.empty());
    scheduler.resumeTarget(&g_a);
    EXPECT_FALSE(scheduler.isTargetPaused(&g_a));
    run(2);
    EXPECT_EQ(updates, 4);
    // The timer had gathered 0.5 of its second before the pause. The eight paused frames move now
    // to 2.5 but not the timer, which needs two more steps and fires at 3.0.
    EXPECT_EQ(fired, (std::vector<float> { 3.0f }));
}

TEST(Scheduler, SchedulingAnExistingKeyChangesOnlyTheInterval)
{
    Scheduler scheduler;
    std::string calls;
    scheduler.schedule([&](float) { calls += "1"; }, &g_a, 1.0f, false, "t");
    scheduler.update(0.5f);
    scheduler.schedule([&](float) { calls += "2"; }, &g_a, 0.5f, false, "t");
    scheduler.update(0.0f);
    scheduler.update(0.5f);
    // The half second gathered before the second schedule() is kept, and so is the first callback.
    // One second in total against the new 0.5 interval makes two calls; a restarted timer would
    // make one, and a replaced callback would write "2".
    EXPECT_EQ(calls, "11");
}

// A callback's captures may unschedule other entries when they die.
TEST(Scheduler, DroppedCallbacksMayUnscheduleFromTheirDestructors)
{
    Scheduler scheduler;
    // Calls back into the scheduler from a destructor, which runs in the middle of whatever
    // removal drops the last closure holding it.
    struct Cleanup {
        Scheduler* scheduler;
        ~Cleanup() { scheduler->unscheduleAllForTarget(&g_b); }
    };
    std::shared_ptr<Cleanup> cleanup(new Cleanup { &scheduler });
    scheduler.schedule([cleanup](float) {}, &g_a, 0, false, "holder");
    for (const char* key : { "x", "y" })
        scheduler.schedule([](float) {}, &g_b, 0, false, key);
    scheduler.schedule([&](float) { scheduler.unscheduleAllForTarget(&g_a); }, &g_c, 0, false, "dropper");
    // From here the closure under "holder" is the only owner, so Cleanup dies when "dropper"
    // removes that entry in mid-pass, and x and y go with it.
    cleanup.reset();

    scheduler.update(0.1f);
    EXPECT_FALSE(scheduler.isScheduled("holder", &g_a));
    EXPECT_FALSE(scheduler.isScheduled("x", &g_b));
    EXPECT_FALSE(scheduler.isScheduled("y", &g_b));

    cleanup.reset(new Cleanup { &scheduler });
    scheduler.scheduleUpdate(&g_c, 0, false, [cleanup](float) {});
    cleanup.reset();
    scheduler.schedule([](float) {}, &g_b, 0, false, "z");
    // Clearing everything destroys the update's closure, whose destructor asks for another removal
    // while this one is under way.
    scheduler.unscheduleAll();
    EXPECT_FALSE(scheduler.isScheduled("z", &g_b));
}

// Many targets scheduled, replaced, paused, resumed and dropped, some of it from inside a pass: the
// updates run in the order a plain list kept by priority and scheduling order gives.
TEST(Scheduler, ManyChangesKeepTheOrderOfAPlainList)
{
    struct Model {
        int target;
        int priority;
        uint64_t order;
        bool paused;
    };
    Scheduler scheduler;
    std::vector<Model> model;
    uint64_t nextOrder = 0;
    static int targets[64];
    std::vector<int> ran;
    uint32_t seed = 12345;
    // Linear congruential generator on wrapping unsigned arithmetic; the fixed seed repeats the
    // same sequence in each run. The low eight bits are dropped because they have short periods.
    auto draw = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    auto schedule = [&](int t, int priority) {
        scheduler.scheduleUpdate(&targets[t], priority, false, [&ran, t](float) { ran.push_back(t); });
        for (auto it = model.begin(); it != model.end(); ++it)
            if (it->target == t) {
                model.erase(it);
                break;
            }
        // A replaced entry goes behind its equals, as its order is new, and starts unpaused even
        // if the old one was paused.
        model.push_back(Model { t, priority, nextOrder++, false });
    };
    for (int round = 0; round < 200; ++round) {
        for (int step = 0; step < 8; ++step) {
            const int t = int(draw(64));
            switch (draw(4)) {
            case 0:
            case 1:
                schedule(t, int(draw(3)) - 1);
                break;
            case 2:
                scheduler.unscheduleUpdate(&targets[t]);
                for (auto it = model.begin(); it != model.end(); ++it)
                    if (it->target == t) {
                        model.erase(it);
                        break;
                    }
                break;
            default: {
                // A target without an entry isn't in the model, so pausing it leaves no trace: an
                // update scheduled later runs.
                const bool pause = draw(2) == 0;
                if (pause)
                    scheduler.pauseTarget(&targets[t]);
                else
                    scheduler.resumeTarget(&targets[t]);
                for (Model& m : model)
                    if (m.target == t)
                        m.paused = pause;
            }
            }
        }
        std::vector<Model> expected = model;
        std::stable_sort(expected.begin(), expected.end(), [](const Model& a, const Model& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
        std::vector<int> want;
        for (const Model& m : expected)
            if (!m.paused)
                want.push_back(m.target);
        ran.clear();
        scheduler.update(0.1f);
        ASSERT_EQ(ran, want) << "round " << round;
        for (const Model& m : model)
            EXPECT_TRUE(scheduler.isUpdateScheduled(&targets[m.target]));
    }
}

} // namespace
