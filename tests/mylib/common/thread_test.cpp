/*
 * Runs the lock, event and thread wrappers against real threads. The thread tests share one
 * looping body whose two atomics show that it ran and that it returned, so a completed join can be
 * told apart from a mere request to stop. The last test changes the process-wide thread defaults
 * to force a failed start, and must put them back before it checks results.
 */
#include "mylib/common/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <thread>

#include "engine/log.h"

namespace
{

// A body in the usual pattern: loop while the flag is set, then note the end.
Thread::Function LoopUntilStopped(std::atomic<int>& turns, std::atomic<bool>& ended)
{
    // The atomics are captured by reference, so they must outlive the thread. The tests declare
    // them before the Thread, which is therefore destroyed first.
    return [&turns, &ended](Thread* self) {
        while (self->IsRunning()) {
            ++turns;
            std::this_thread::yield();
        }
        // Set after the loop, so reading true proves that the body got past its last turn.
        ended = true;
    };
}

TEST(MutexesTest, TryLockFailsWhileAnotherThreadHoldsIt)
{
    Mutexes mutex;
    mutex.Lock();
    // Starts as true, so the check can pass only if the other thread stored false. A plain bool is
    // enough because join() orders that write before the read.
    bool gotIt = true;
    std::thread other([&] { gotIt = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(gotIt);
    mutex.Unlock();

    std::thread again([&] {
        gotIt = mutex.TryLock();
        if (gotIt)
            mutex.Unlock();
    });
    again.join();
    EXPECT_TRUE(gotIt);
}

TEST(SignEventTest, WaitReturnsThePayloadAndResetClearsIt)
{
    int a = 1, b = 2;
    SignEvent event;

    event.Signal(&a);
    EXPECT_EQ(event.WaitAndReset(false), &a);
    // The wait above passed false and left the payload in place; this one passes true and clears
    // it.
    EXPECT_EQ(event.WaitAndReset(true), &a);

    // Cleared: the next wait blocks until the other thread signals.
    std::thread producer([&] { event.Signal(&b); });
    EXPECT_EQ(event.WaitAndReset(true), &b);
    producer.join();

    event.Signal(&a);
    // Drops the pending &a. If it stayed, the wait below would return &a instead of &b.
    event.Reset();
    std::thread second([&] { event.Signal(&b); });
    EXPECT_EQ(event.WaitAndReset(true), &b);
    second.join();
}

TEST(ThreadTest, WaitForEndingWithoutThreadReturnsZero)
{
    Thread thread;
    EXPECT_EQ(thread.WaitForEnding(), 0);
    EXPECT_FALSE(thread.HasThread());
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadTest, BodyRunsUntilExitAndIsJoined)
{
    std::atomic<int> turns { 0 };
    std::atomic<bool> ended { false };
    Thread thread;
    ASSERT_TRUE(thread.Create(LoopUntilStopped(turns, ended)));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.HasThread());
    // Without this wait, Exit() could clear the flag before the loop first tests it, and the body
    // would end without a single turn.
    while (turns.load() == 0)
        std::this_thread::yield();
    thread.Exit();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.WaitForEnding(), 0);
    EXPECT_TRUE(ended.load());
    EXPECT_FALSE(thread.HasThread());
}

TEST(ThreadTest, DestructorStopsAndJoinsARunningThread)
{
    std::atomic<int> turns { 0 };
    std::atomic<bool> ended { false };
    {
        Thread thread;
        ASSERT_TRUE(thread.Create(LoopUntilStopped(turns, ended)));
    }
    EXPECT_TRUE(ended.load());
}

TEST(ThreadTest, CreateOnARunningThreadJoinsTheOldOneFirst)
{
    std::atomic<int> firstTurns { 0 }, secondTurns { 0 };
    std::atomic<bool> firstEnded { false }, secondEnded { false };
    Thread thread;
    ASSERT_TRUE(thread.Create(LoopUntilStopped(firstTurns, firstEnded)));
    // There is no Exit() in between: Create() itself must stop and join the first body, which is
    // why firstEnded is already true on return.
    ASSERT_TRUE(thread.Create(LoopUntilStopped(secondTurns, secondEnded)));
    EXPECT_TRUE(firstEnded.load());
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.WaitForEnding(), 0);
    EXPECT_TRUE(secondEnded.load());
}

TEST(ThreadTest, CreateFailureIsLoggedAndLeavesNoThread)
{
    // Default attributes asking for an impossible stack make the system refuse the thread.
    pthread_attr_t saved, huge;
    ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
    ASSERT_EQ(pthread_attr_init(&huge), 0);
    // 2^46 bytes is 64 TiB of stack. The shift needs a 64-bit size_t.
    ASSERT_EQ(pthread_attr_setstacksize(&huge, std::size_t(1) << 46), 0);
    ASSERT_EQ(pthread_setattr_default_np(&huge), 0);

    engine::LogCapture capture;
    Thread thread;
    bool ran = false;
    const bool created = thread.Create([&ran](Thread*) { ran = true; });

    // Restored ahead of the checks, because a failing ASSERT returns at once and would leave the
    // huge default in force for later tests.
    pthread_setattr_default_np(&saved);
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&saved);

    EXPECT_FALSE(created);
    EXPECT_FALSE(thread.HasThread());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.WaitForEnding(), 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("(WARN) "), std::string::npos);
    EXPECT_NE(capture.lines()[0].find("] Thread::Create failed! [11]"), std::string::npos);
}

} // namespace
