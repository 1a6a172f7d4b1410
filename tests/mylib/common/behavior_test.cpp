/*
 * Drives a BehaviorChain by hand through update() and checks which behaviours start, run and end,
 * and in what order. Probes note their calls in one shared log, which the tests compare as a
 * whole. The queue is a linked list that hangs on the current behaviour, so the tests read it by
 * following getNextBehavior(). A new chain stands on an idle behaviour and comes back to one when
 * its queue runs out.
 */
#include "mylib/common/behavior.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "mylib/common/output.h"

namespace
{

using Log = std::vector<std::string>;

// A base behaviour that notes its init, update and end calls; init fails on request.
class Probe : public Behavior
{
public:
    // The log is borrowed and must outlive the probe. In the fixture TearDown lets the chain and
    // the pool go before _log is destroyed.
    Probe(Log* log, std::string name, bool initOk = true)
        : _log(log)
        , _name(std::move(name))
        , _init_ok(initOk)
    {
    }

    // The base init runs even for a probe that is to fail; its own result is dropped in favour of
    // _init_ok.
    bool init() override
    {
        _log->push_back(_name + ".init");
        Behavior::init();
        return _init_ok;
    }
    void update(float dt) override
    {
        _log->push_back(_name + ".update");
        Behavior::update(dt);
    }
    // The note is written before the base call, as in init and update, so the log shows the order
    // in which the calls arrive.
    void end() override
    {
        _log->push_back(_name + ".end");
        Behavior::end();
    }

private:
    Log* _log;
    std::string _name;
    bool _init_ok;
};

class BehaviorChainTest : public ::testing::Test
{
protected:
    void SetUp() override { _chain = new BehaviorChain(); }
    void TearDown() override
    {
        // The chain goes first, then the pool gives up the references that autorelease() left with
        // it.
        _chain->release();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // Autoreleased like the create functions' results.
    Probe* probe(const std::string& name, bool initOk = true)
    {
        auto* p = new Probe(&_log, name, initOk);
        p->autorelease();
        return p;
    }
    bool idle() const { return dynamic_cast<BehaviorIdle*>(_chain->getCurrentBehavior()) != nullptr; }
    // The behaviours queued after the current one.
    std::vector<Behavior*> queued() const
    {
        std::vector<Behavior*> list;
        // Starts behind the current behaviour, which must exist even when nothing is queued: it is
        // not tested for null.
        for (Behavior* b = _chain->getCurrentBehavior()->getNextBehavior(); b; b = b->getNextBehavior())
            list.push_back(b);
        return list;
    }

    BehaviorChain* _chain = nullptr;
    Log _log;
};

TEST_F(BehaviorChainTest, IdleEndsAsSoonAsSomethingIsQueued)
{
    Behavior* first = _chain->getCurrentBehavior();
    // With nothing queued, an update keeps the very same idle object.
    _chain->update(0.1f);
    EXPECT_EQ(_chain->getCurrentBehavior(), first);
    EXPECT_FALSE(first->isEnded());

    Probe* b = probe("b");
    EXPECT_EQ(_chain->append(b), b);
    // One update ends the idle behaviour, starts b and gives b its first update, so no frame is
    // lost in between.
    _chain->update(0.1f);
    EXPECT_EQ(_chain->getCurrentBehavior(), b);
    EXPECT_EQ(_log, (Log { "b.init", "b.update" }));
}

TEST_F(BehaviorChainTest, CallsRunWhenReachedAndNeverBecomeCurrent)
{
    int calls = 0;
    _chain->append(BehaviorCall::create([&] { ++calls; }));
    // No time needs to pass: a call runs as soon as the chain gets to it, and the chain is idle
    // again within the same update.
    _chain->update(0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(idle());
    EXPECT_TRUE(queued().empty());

    // call, walk, call, sleep: the first call runs and the walk starts in one frame; when the walk
    // ends the second call runs and the sleep starts in that frame.
    Probe* walk = probe("walk");
    _chain->append(BehaviorCall::create([this] { _log.push_back("call1"); }));
    _chain->append(walk);
    _chain->append(BehaviorCall::create([this] { _log.push_back("call2"); }));
    _chain->append(BehaviorSleep::create(1));
    _chain->update(0.1f);
    EXPECT_EQ(_log, (Log { "call1", "walk.init", "walk.update" }));
    // cancel() does not end the walk by itself. The next update still calls walk.update, then
    // walk.end, and goes on to what follows.
    walk->cancel();
    _chain->update(0.1f);
    EXPECT_EQ(_log, (Log { "call1", "walk.init", "walk.update", "walk.update", "walk.end", "call2" }));
    EXPECT_NE(dynamic_cast<BehaviorSleep*>(_chain->getCurrentBehavior()), nullptr);
}

TEST_F(BehaviorChainTest, FailedInitIsPassedOverWithoutEnd)
{
    _chain->append(probe("bad", false));
    _chain->append(probe("good"));
    // A behaviour whose init fails gets neither update nor end, and the next one starts in the
    // same update.
    _chain->update(0);
    EXPECT_EQ(_log, (Log { "bad.init", "good.init", "good.update" }));

    _log.clear();
    _chain->cancelCurrentBehavior();
    _chain->append(probe("last bad", false));
    // The cancelled probe has its last update and its end, then the failing one is tried. Nothing
    // is left after it, so the chain falls back to idle.
    _chain->update(0);
    EXPECT_EQ(_log, (Log { "good.update", "good.end", "last bad.init" }));
    EXPECT_TRUE(idle());
}

TEST_F(BehaviorChainTest, CancelAllEndsEveryBehaviourInOneUpdate)
{
    Probe* first = probe("first");
    _chain->append(first);
    _chain->update(0);
    _chain->append(probe("second"));
    // Drops first.init and the first first.update, so the log below holds the cancelling update
    // alone.
    _log.clear();

    _chain->cancelAllBehaviors();
    // Cancelled behaviours are not skipped: the one still waiting gets its init and one update
    // before its end.
    _chain->update(0);
    EXPECT_EQ(_log, (Log { "first.update", "first.end", "second.init", "second.update", "second.end" }));
    EXPECT_TRUE(idle());
    // The cancelling must not stick to the idle behaviour that the chain ends on.
    EXPECT_FALSE(_chain->getCurrentBehavior()->isCanceled());
}

TEST_F(BehaviorChainTest, StopAllEndsEveryBehaviourAtOnce)
{
    _chain->append(probe("a"));
    _chain->append(probe("b"));
    // end is called straight away, also on behaviours that were never started, and the current
    // idle one is ended too.
    _chain->stopAllBehaviors();
    EXPECT_EQ(_log, (Log { "a.end", "b.end" }));
    EXPECT_TRUE(_chain->getCurrentBehavior()->isEnded());
    // The stopped behaviours are still queued. This update passes through them with an init and
    // one update each, but without a second end.
    _chain->update(0);
    EXPECT_TRUE(idle());
    EXPECT_EQ(_log, (Log { "a.end", "b.end", "a.init", "a.update", "b.init", "b.update" }));
}

TEST_F(BehaviorChainTest, DoNextReplacesTheQueueAndInsertNextGoesInFront)
{
    struct Case {
        const char* name;
        bool insert;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "doNext", false, { "x", "y" } },
        { "insertNext", true, { "x", "y", "q1", "q2", "q3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviorChain* chain = new BehaviorChain();
        std::map<Behavior*, std::string> names;
        for (const char* name : { "q1", "q2", "q3" })
            names[chain->append(probe(name))] = name;
        Probe* x = probe("x");
        names[x] = "x";
        // Behavior's doNext returns its argument, so this labels y and also hangs it behind x. The
        // chain is then given a list of two: insertNext has to join q1 to y, not to x.
        names[x->doNext(probe("y"))] = "y";
        if (c.insert)
            chain->insertNext(x);
        else
            EXPECT_EQ(chain->doNext(x), x);

        std::vector<std::string> order;
        for (Behavior* b = chain->getCurrentBehavior()->getNextBehavior(); b; b = b->getNextBehavior())
            order.push_back(names[b]);
        EXPECT_EQ(order, c.expected);
        chain->release();
    }
}

TEST_F(BehaviorChainTest, NullArgumentsChangeNothingButDoNextDropsTheQueue)
{
    _chain->append(probe("a"));
    Behavior* last = _chain->append(probe("b"));
    // Appending null returns the behaviour that is last at the moment.
    EXPECT_EQ(_chain->append(nullptr), last);
    EXPECT_EQ(queued().size(), 2u);

    // The output mask is shared by the whole program, so it is saved here and put back once the
    // call is made. In between, errors have to be let through for the failed check to reach the
    // capture.
    const uint32_t savedMask = GetOutputMask();
    SetOutputLod(OUTPUT_ERROR, 0);
    engine::LogCapture capture;
    _chain->insertNext(nullptr);
    SetOutputMask(savedMask);
    EXPECT_TRUE(capture.contains("check failed: nextBehavior"));
    EXPECT_TRUE(capture.contains("file: 'mylib/common/behavior', function: 'insertNext'"));
    EXPECT_EQ(queued().size(), 2u);

    // With the queue gone, the current behaviour is itself the last one, and that is what comes
    // back.
    EXPECT_EQ(_chain->doNext(nullptr), _chain->getCurrentBehavior());
    EXPECT_TRUE(queued().empty());
}

TEST_F(BehaviorChainTest, SleepEndsWhenItsTimeIsUsedUp)
{
    BehaviorSleep* sleep = BehaviorSleep::create(1.0f);
    _chain->append(sleep);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        _chain->update(0.4f);
        // The time left goes from 1.0 to 0.6, 0.2 and then below zero, so the third step of 0.4
        // ends the sleep.
        EXPECT_EQ(sleep->isEnded(), step == 3);
    }
    EXPECT_TRUE(idle());

    BehaviorSleep* cancelled = BehaviorSleep::create(100);
    _chain->append(cancelled);
    cancelled->cancel();
    // Cancelled while still queued: a single update of no length starts and ends it, whatever is
    // left of its 100.
    _chain->update(0);
    EXPECT_TRUE(cancelled->isEnded());
}

// Whatever changed the queue since the last append, through the chain or through a queued
// behaviour's own doNext, the next append goes after the behaviour that is last now.
TEST_F(BehaviorChainTest, AppendGoesAfterWhateverIsLastNow)
{
    using Names = std::map<Behavior*, std::string>;
    struct Case {
        const char* name;
        std::function<void(BehaviorChain*, Names&)> change;
        std::vector<std::string> expected; // what is queued after the current behaviour, "z" appended last
    };
    auto named = [this](Names& names, const std::string& name) {
        Probe* p = probe(name);
        names[p] = name;
        return p;
    };
    // Each change gets a chain with a, b and c queued behind an idle behaviour. New probes go
    // through named, since the order is read back through the names map.
    const Case cases[] = {
        { "nothing", [](BehaviorChain*, Names&) {}, { "a", "b", "c", "z" } },
        { "a list appended at once",
            [&](BehaviorChain* chain, Names& names) {
                Probe* x = named(names, "x");
                x->doNext(named(names, "y"));
                chain->append(x);
            },
            { "a", "b", "c", "x", "y", "z" } },
        { "the chain's doNext", [&](BehaviorChain* chain, Names& names) { chain->doNext(named(names, "x")); },
            { "x", "z" } },
        { "the chain's insertNext", [&](BehaviorChain* chain, Names& names) { chain->insertNext(named(names, "x")); },
            { "x", "a", "b", "c", "z" } },
        { "a queued behaviour cuts the queue behind it",
            [&](BehaviorChain* chain, Names& names) {
                // The first queued behaviour is a. Giving it x as follower cuts off b and c
                // without the chain being called.
                chain->getCurrentBehavior()->getNextBehavior()->doNext(named(names, "x"));
            },
            { "a", "x", "z" } },
        { "a queued behaviour drops the queue behind it",
            [](BehaviorChain* chain, Names&) { chain->getCurrentBehavior()->getNextBehavior()->doNext(nullptr); },
            { "a", "z" } },
        { "the last behaviour gets a follower of its own",
            [&](BehaviorChain* chain, Names& names) {
                Behavior* last = chain->getCurrentBehavior();
                while (last->getNextBehavior())
                    last = last->getNextBehavior();
                last->doNext(named(names, "x"));
            },
            { "a", "b", "c", "x", "z" } },
        { "the queue has run out",
            [](BehaviorChain* chain, Names&) {
                chain->stopAllBehaviors();
                // Passes through the stopped a, b and c, so that z is appended to an empty queue.
                chain->update(0);
            },
            { "z" } },
        { "the current behaviour has moved on",
            [](BehaviorChain* chain, Names&) {
                // The first update makes a current. After the cancel, the second one ends a and
                // starts b, which leaves c alone in the queue.
                chain->update(0);
                chain->cancelCurrentBehavior();
                chain->update(0);
            },
            { "c", "z" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BehaviorChain* chain = new BehaviorChain();
        Names names;
        for (const char* name : { "a", "b", "c" })
            chain->append(named(names, name));
        c.change(chain, names);
        Probe* z = named(names, "z");
        EXPECT_EQ(chain->append(z), z);
        // Appending null changes nothing and returns the last behaviour, so it shows that the
        // chain itself takes z for the last.
        EXPECT_EQ(chain->append(nullptr), z);
        std::vector<std::string> order;
        for (Behavior* b = chain->getCurrentBehavior()->getNextBehavior(); b; b = b->getNextBehavior())
            order.push_back(names[b]);
        EXPECT_EQ(order, c.expected);
        chain->release();
        engine::AutoreleasePool::getInstance()->clear();
    }
}

} // namespace
