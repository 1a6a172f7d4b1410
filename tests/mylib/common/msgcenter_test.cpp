#include "mylib/common/msgcenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/output.h"

namespace
{

constexpr unsigned X = 101;
constexpr unsigned Y = 102;
constexpr unsigned Z = 103;

using Log = std::vector<std::string>;

// A receiver that writes "<name><msg>" per call (msg_other adds "'") and runs an optional action.
class Probe : public engine::Ref
{
public:
    Probe(Log* log, std::string name)
        : _log(log)
        , _name(std::move(name))
    {
    }
    ~Probe() override { _log->push_back("~" + _name); }

    void msg_any(unsigned msg, engine::Ref* payload)
    {
        _log->push_back(_name + std::to_string(msg));
        _last_payload = payload;
        if (_action) {
            auto action = _action;
            if (_once)
                _action = nullptr;
            action(msg);
        }
    }
    void msg_other(unsigned msg, engine::Ref*) { _log->push_back(_name + std::to_string(msg) + "'"); }

    // once: the action runs on the first call only.
    void onCall(std::function<void(unsigned)> action, bool once = true)
    {
        _action = std::move(action);
        _once = once;
    }

    engine::Ref* _last_payload = nullptr;

private:
    Log* _log;
    std::string _name;
    std::function<void(unsigned)> _action;
    bool _once = true;
};

class MsgCenterTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (Probe* p : _probes)
            bus()->removeReceiver(p);
        for (Probe* p : _probes)
            p->release();
        MsgCenter::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    static MsgCenter* bus() { return MsgCenter::singleton(); }
    static void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60.0f); }

    // A probe owned by the fixture (released in TearDown).
    Probe* probe(const std::string& name)
    {
        _probes.push_back(new Probe(&_log, name));
        return _probes.back();
    }
    void listen(unsigned msg, Probe* p) { bus()->addReceiver(msg, p, msg_selector(Probe::msg_any)); }
    std::string joined() const
    {
        std::string text;
        for (const std::string& entry : _log)
            text += (text.empty() ? "" : " ") + entry;
        return text;
    }

    Log _log;
    std::vector<Probe*> _probes;
};

TEST_F(MsgCenterTest, RegistrationsAreOrderedAndDeduplicated)
{
    Probe* a = probe("A");
    Probe* b = probe("B");
    listen(X, a);
    listen(X, b);
    listen(X, a);
    bus()->addReceiver(X, a, msg_selector(Probe::msg_other));
    bus()->addReceiver(X, nullptr, msg_selector(Probe::msg_any));
    bus()->addReceiver(X, b, nullptr);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    EXPECT_EQ(b->getReferenceCount(), 2u);

    bus()->postMsg(X, nullptr);
    frame();
    EXPECT_EQ(joined(), "A101 B101 A101'");

    bus()->removeReceiver(a);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    _log.clear();
    bus()->postMsg(X, nullptr);
    frame();
    EXPECT_EQ(joined(), "B101");
}

// A receiver for units hears the messages whose payload names one of its units, in its place among
// the receivers of every message; one added during a delivery keeps its units.
TEST_F(MsgCenterTest, AReceiverForUnitsHearsOnlyTheMessagesAboutThem)
{
    Probe* a = probe("A");
    Probe* u = probe("U");
    Probe* b = probe("B");
    Probe* late = probe("L");
    listen(X, a);
    bus()->addReceiverForUnits(X, u, msg_selector(Probe::msg_any), 7, 9);
    listen(X, b);
    a->onCall([late](unsigned) { bus()->addReceiverForUnits(X, late, msg_selector(Probe::msg_any), 0, 9); });
    auto about = [](const char* ik) {
        return [ik]() -> engine::Ref* {
            engine::Dictionary* payload = engine::Dictionary::create();
            if (ik)
                payload->setString("ik", ik);
            return payload;
        };
    };
    // Each payload is made when it is posted: a frame lets go of what it did not keep.
    const std::pair<std::function<engine::Ref*()>, const char*> cases[] = {
        { about("7"), "A101 U101 B101" },
        { about("9"), "A101 U101 B101 L101" },
        { about("8"), "A101 B101" },
        { about("0"), "A101 B101" },
        { about(""), "A101 B101" },
        { about(nullptr), "A101 B101" },
        { [] { return static_cast<engine::Ref*>(nullptr); }, "A101 B101" },
        { [] { return static_cast<engine::Ref*>(engine::String::create("7")); }, "A101 B101" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        _log.clear();
        bus()->postMsg(X, c.first());
        frame();
        EXPECT_EQ(joined(), c.second);
    }
    EXPECT_EQ(u->getReferenceCount(), 2u);
    bus()->removeReceiver(u);
    EXPECT_EQ(u->getReferenceCount(), 1u);
}

// A and B listen to X in that order; X is posted twice in one frame and A's first call changes the
// table. Changes made during a delivery apply before the next message of the same pass.
TEST_F(MsgCenterTest, ChangesDuringDeliveryApplyBeforeTheNextMessage)
{
    struct Case {
        const char* name;
        std::function<void(MsgCenter*, Probe* b, Probe* d)> change;
        const char* expected;
        bool bRegisteredAfter;
    };
    const Case cases[] = {
        { "A removes B", [](MsgCenter* c, Probe* b, Probe*) { c->removeReceiver(b); }, "A101 B101 A101", false },
        { "A adds D", [](MsgCenter* c, Probe*, Probe* d) { c->addReceiver(X, d, msg_selector(Probe::msg_any)); },
            "A101 B101 A101 B101 D101", true },
        { "B removed then added again",
            [](MsgCenter* c, Probe* b, Probe*) {
                c->removeReceiver(b);
                c->addReceiver(X, b, msg_selector(Probe::msg_any));
            },
            "A101 B101 A101", false },
        { "B added again then removed",
            [](MsgCenter* c, Probe* b, Probe*) {
                c->addReceiver(Y, b, msg_selector(Probe::msg_any));
                c->removeReceiver(b);
            },
            "A101 B101 A101", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe* a = probe("A");
        Probe* b = probe("B");
        Probe* d = probe("D");
        listen(X, a);
        listen(X, b);
        a->onCall([&c, b, d](unsigned) { c.change(bus(), b, d); });
        bus()->postMsg(X, nullptr);
        bus()->postMsg(X, nullptr);
        frame();
        EXPECT_EQ(joined(), c.expected);
        // No deferred change is left holding a reference.
        EXPECT_EQ(b->getReferenceCount(), c.bRegisteredAfter ? 2u : 1u);
        bus()->clearReceivers();
        _log.clear();
    }
}

TEST_F(MsgCenterTest, MessagesPostedDuringDeliveryJoinTheSamePass)
{
    Probe* a = probe("A");
    listen(X, a);
    listen(Y, a);
    listen(Z, a);
    a->onCall([](unsigned) { bus()->postMsg(Y, nullptr); });
    bus()->postMsg(X, nullptr);
    bus()->postMsg(Z, nullptr);
    frame();
    EXPECT_EQ(joined(), "A101 A103 A102");
}

TEST_F(MsgCenterTest, QueueHoldsOneReferenceOnThePayloadUntilDelivered)
{
    Probe* a = probe("A");
    listen(X, a);
    auto* payload = new engine::Dictionary();
    payload->setString("ik", "7");

    bus()->postMsg(0, payload);
    EXPECT_EQ(payload->getReferenceCount(), 1u);
    bus()->postMsg(X, payload);
    bus()->postMsg(Y, payload); // nobody listens: dropped, reference given back
    EXPECT_EQ(payload->getReferenceCount(), 3u);
    frame();
    EXPECT_EQ(a->_last_payload, payload);
    EXPECT_EQ(payload->getReferenceCount(), 1u);

    // Destroying the bus gives back what it still holds.
    bus()->postMsg(X, payload);
    MsgCenter::destroySingleton();
    EXPECT_EQ(payload->getReferenceCount(), 1u);
    payload->release();
}

TEST_F(MsgCenterTest, PauseKeepsMessagesQueuedButRunsMainLoopFunctions)
{
    Probe* a = probe("A");
    listen(X, a);
    listen(Y, a);
    listen(Z, a);
    bus()->setPauseHandle(true);
    bus()->postMsg(X, nullptr);
    bus()->runInMainLoop([this] { _log.push_back("f"); });
    bus()->postMsg(Y, nullptr);
    frame();
    EXPECT_EQ(joined(), "f");

    bus()->setPauseHandle(false);
    frame();
    EXPECT_EQ(joined(), "f A101 A102");

    // A pause asked during delivery leaves the rest of the queue for later.
    _log.clear();
    a->onCall([](unsigned) { bus()->setPauseHandle(true); });
    bus()->postMsg(X, nullptr);
    bus()->postMsg(Z, nullptr);
    frame();
    EXPECT_EQ(joined(), "A101");
    bus()->setPauseHandle(false);
    frame();
    EXPECT_EQ(joined(), "A101 A103");
}

TEST_F(MsgCenterTest, SwallowingStopsOnlyTheCurrentMessage)
{
    Probe* a = probe("A");
    Probe* b = probe("B");
    listen(X, a);
    listen(X, b);
    a->onCall([](unsigned) { bus()->setSwallowMessage(true); });
    bus()->postMsg(X, nullptr);
    bus()->postMsg(X, nullptr);
    frame();
    EXPECT_EQ(joined(), "A101 A101 B101");
}

TEST_F(MsgCenterTest, MainLoopFunctionsRunInOrderAndLaterOnesWait)
{
    bus()->runInMainLoop([this] {
        _log.push_back("1");
        bus()->runInMainLoop([this] { _log.push_back("3"); });
    });
    bus()->runInMainLoop([this] { _log.push_back("2"); });
    frame();
    EXPECT_EQ(joined(), "1 2");
    frame();
    EXPECT_EQ(joined(), "1 2 3");

    const uint32_t savedMask = GetOutputMask();
    SetOutputLod(OUTPUT_ERROR, 0);
    engine::LogCapture capture;
    bus()->runInMainLoop(std::function<void()>());
    SetOutputMask(savedMask);
    EXPECT_TRUE(capture.contains("check failed: func"));
    EXPECT_TRUE(capture.contains("file: 'mylib/common/msgcenter', function: 'runInMainLoop'"));
    frame();
    EXPECT_EQ(joined(), "1 2 3");
}

// handleMsg applies its deferred changes as it ends, even inside the delivery of X whose receiver
// list is still being walked. B is held by the bus alone and is removed there: it must still get
// this X, and only then be freed.
TEST_F(MsgCenterTest, NestedDeliveryMayDropAReceiverOfTheOuterMessage)
{
    Probe* a = probe("A");
    Probe* c = probe("C");
    auto* b = new Probe(&_log, "B");
    listen(X, a);
    listen(X, b);
    b->release();
    listen(Y, c);
    a->onCall([](unsigned) { bus()->handleMsg(Y, nullptr); });
    // C also adds receivers to X, which may move the list of X in memory.
    c->onCall([this, b](unsigned) {
        bus()->removeReceiver(b);
        for (int i = 0; i < 16; ++i)
            listen(X, probe("N"));
    });

    bus()->postMsg(X, nullptr);
    frame();
    EXPECT_EQ(joined(), "A101 C102 B101 ~B");
}

TEST_F(MsgCenterTest, PostsAndFunctionsFromOtherThreadsArriveInTheirOrder)
{
    constexpr int kThreads = 4;
    constexpr int kPosts = 200;
    std::vector<std::vector<int>> received(kThreads);
    int functionsRun = 0;

    class Counter : public engine::Ref
    {
    public:
        explicit Counter(std::vector<std::vector<int>>* received)
            : _received(received)
        {
        }
        void msg_count(unsigned msg, engine::Ref* payload)
        {
            auto* dict = static_cast<engine::Dictionary*>(payload);
            (*_received)[msg - X].push_back(dict->intForKey("n"));
        }

    private:
        std::vector<std::vector<int>>* _received;
    };
    auto* counter = new Counter(&received);
    for (int t = 0; t < kThreads; ++t)
        bus()->addReceiver(X + t, counter, msg_selector(Counter::msg_count));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &functionsRun] {
            for (int i = 0; i < kPosts; ++i) {
                auto* payload = new engine::Dictionary();
                payload->setInt("n", i);
                bus()->postMsg(X + t, payload);
                payload->release();
                bus()->runInMainLoop([&functionsRun] { ++functionsRun; });
            }
        });
    }
    // Frames run while the threads post.
    for (int i = 0; i < 20; ++i)
        frame();
    for (std::thread& thread : threads)
        thread.join();
    frame();

    EXPECT_EQ(functionsRun, kThreads * kPosts);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(received[t].size(), std::size_t(kPosts));
        for (int i = 0; i < kPosts; ++i)
            EXPECT_EQ(received[t][i], i);
    }
    bus()->removeReceiver(counter);
    counter->release();
}

} // namespace
