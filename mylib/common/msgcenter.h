// The process-wide message bus. Senders post a number with an optional payload from any thread;
// receivers register an object and one of its member functions per number, and the bus delivers on
// the main thread at the start of every frame. The bus holds one reference per registration and one
// per queued payload; it never delivers number 0 and never calls a handler off the main thread.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "engine/ref.h"
#include "mylib/common/thread.h"

typedef void (engine::Ref::*MsgHandler)(unsigned, engine::Ref*);

// A receiver's own member function as a handler: msg_selector(MyView::msg_C_PLAYER_LEVEL_UP).
#define msg_selector(_SELECTOR) static_cast<MsgHandler>(&_SELECTOR)

struct MsgPack {
    unsigned _msg = 0;
    engine::Ref* _payload = nullptr;
};

// First-in first-out; with the lock flag set every operation takes the queue's mutex.
class MsgQueue
{
public:
    MsgQueue() = default;
    virtual ~MsgQueue() = default;
    MsgQueue(const MsgQueue&) = delete;
    MsgQueue& operator=(const MsgQueue&) = delete;

    virtual bool getNeedLock() const { return _need_lock.load(); }
    virtual void setNeedLock(bool needLock) { _need_lock.store(needLock); }

    void push(const MsgPack& pack);
    bool pop(MsgPack* pack);
    bool peek(MsgPack* pack);
    std::size_t size();

private:
    std::deque<MsgPack> _packs;
    Mutexes _mutex;
    std::atomic<bool> _need_lock { false };
};

class MsgCenter
{
public:
    static MsgCenter* singleton();
    // Destroy the bus before the director it listens to.
    static void destroySingleton();

    void addReceiver(unsigned msg, engine::Ref* target, MsgHandler handler);
    // As addReceiver, for a message about one unit: delivered only when its payload is a dictionary
    // whose "ik" reads as one of the two index keys (0 stands for none). The receiver keeps its place
    // among the others of the number.
    void addReceiverForUnits(unsigned msg, engine::Ref* target, MsgHandler handler, unsigned ik1, unsigned ik2);
    void addReceiverImpl(unsigned msg, engine::Ref* target, MsgHandler handler);
    void removeReceiver(engine::Ref* target);
    void removeReceiverImpl(engine::Ref* target);
    void clearReceivers();

    // Any thread.
    void postMsg(unsigned msg, engine::Ref* payload);
    // Delivers at once on the calling thread; the payload's count is left alone.
    void handleMsg(unsigned msg, engine::Ref* payload);

    void setPauseHandle(bool pause) { _pause_handle = pause; }
    void setSwallowMessage(bool swallow) { _swallow_message = swallow; }

    // Any thread; the function runs on the main thread after the next frame's messages.
    void runInMainLoop(std::function<void()> func);

    void beforeOneScene();
    void dealPendingReceivers();

private:
    struct Receiver {
        engine::Ref* target;
        MsgHandler handler;
        // Both 0 for a receiver of every message of its number.
        unsigned ik1 = 0;
        unsigned ik2 = 0;
    };
    struct PendingAdd {
        unsigned msg;
        Receiver receiver;
    };

    void addReceiverWith(unsigned msg, const Receiver& receiver);
    void addReceiverNow(unsigned msg, const Receiver& receiver);

    MsgCenter();
    virtual ~MsgCenter();
    MsgCenter(const MsgCenter&) = delete;
    MsgCenter& operator=(const MsgCenter&) = delete;

    void deliver(unsigned msg, engine::Ref* payload);

    MsgQueue _queue;
    std::map<unsigned, std::vector<Receiver>> _receivers;
    int _dispatch_depth = 0;
    std::vector<PendingAdd> _pending_adds;
    std::vector<engine::Ref*> _pending_removes;
    bool _pause_handle = false;
    bool _swallow_message = false;
    Mutexes _mutex;
    std::vector<std::function<void()>> _main_loop_funcs;
    std::vector<std::function<void()>> _running_funcs;
    int _listener_id = 0;
};
