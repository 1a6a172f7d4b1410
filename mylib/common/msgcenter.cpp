/*
 * Carries numbered messages to registered handlers in two ways: postMsg queues them for
 * beforeOneScene, which the director runs before an update, and handleMsg delivers on the spot.
 * Both use deliver and raise _dispatch_depth, and while it is raised, registrations and removals
 * are put off until dealPendingReceivers. Registrations, queued payloads and deferred changes hold
 * a reference each, released by whoever takes the entry out. Locks cover only the message queue
 * and the list of main-loop functions; the receiver table has none and belongs to the main thread.
 */
#include "mylib/common/msgcenter.h"

#include <cstdlib>
#include <utility>

#include "engine/director.h"
#include "engine/value.h"
#include "mylib/common/output.h"

namespace
{

MsgCenter* s_center = nullptr;

// Takes the queue's mutex only when the queue asks for it.
class QueueLock
{
public:
    // The choice is made once here, so the destructor unlocks exactly what was locked even if the
    // queue's flag changes in between.
    QueueLock(Mutexes& mutex, bool needLock)
        : _mutex(needLock ? &mutex : nullptr)
    {
        if (_mutex)
            _mutex->Lock();
    }
    ~QueueLock()
    {
        if (_mutex)
            _mutex->Unlock();
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    Mutexes* _mutex;
};

} // namespace

void MsgQueue::push(const MsgPack& pack)
{
    QueueLock lock(_mutex, getNeedLock());
    _packs.push_back(pack);
}

// The payload reference held by the queue passes to the caller along with the pack. A null pack
// drops the front entry without releasing its payload.
bool MsgQueue::pop(MsgPack* pack)
{
    QueueLock lock(_mutex, getNeedLock());
    if (_packs.empty())
        return false;
    if (pack)
        *pack = _packs.front();
    _packs.pop_front();
    return true;
}

// The payload still belongs to the queue: the copy carries no reference of its own.
bool MsgQueue::peek(MsgPack* pack)
{
    QueueLock lock(_mutex, getNeedLock());
    if (_packs.empty())
        return false;
    if (pack)
        *pack = _packs.front();
    return true;
}

std::size_t MsgQueue::size()
{
    QueueLock lock(_mutex, getNeedLock());
    return _packs.size();
}

MsgCenter* MsgCenter::singleton()
{
    if (!s_center)
        s_center = new MsgCenter();
    return s_center;
}

void MsgCenter::destroySingleton()
{
    delete s_center;
    s_center = nullptr;
}

MsgCenter::MsgCenter()
{
    _queue.setNeedLock(true);
    _listener_id = engine::Director::getInstance()->addBeforeUpdateListener([this] { beforeOneScene(); });
}

MsgCenter::~MsgCenter()
{
    // Unhooked first, so that no frame can call into a bus being taken apart.
    engine::Director::getInstance()->removeBeforeUpdateListener(_listener_id);
    MsgPack pack;
    // Messages still queued are dropped undelivered; only their references are given back.
    while (_queue.pop(&pack)) {
        if (pack._payload)
            pack._payload->release();
    }
    clearReceivers();
    for (auto& add : _pending_adds)
        add.receiver.target->release();
    _pending_adds.clear();
    for (engine::Ref* target : _pending_removes)
        target->release();
    _pending_removes.clear();
}

void MsgCenter::addReceiver(unsigned msg, engine::Ref* target, MsgHandler handler)
{
    addReceiverWith(msg, Receiver { target, handler });
}

// Moves a lone second key to the front, because deliver looks at ik1 alone to see whether a
// receiver filters: keys 0 and 7 are stored as 7 and 0.
void MsgCenter::addReceiverForUnits(unsigned msg, engine::Ref* target, MsgHandler handler, unsigned ik1, unsigned ik2)
{
    // A receiver of no unit would hear nothing; one of key 0 alone hears everything as before.
    addReceiverWith(msg, Receiver { target, handler, ik1 != 0 ? ik1 : ik2, ik1 != 0 ? ik2 : 0 });
}

void MsgCenter::addReceiverWith(unsigned msg, const Receiver& receiver)
{
    if (!receiver.target || !receiver.handler)
        return;
    if (_dispatch_depth > 0) {
        // Keeps the target alive until dealPendingReceivers has registered it.
        receiver.target->retain();
        _pending_adds.push_back({ msg, receiver });
        return;
    }
    addReceiverNow(msg, receiver);
}

void MsgCenter::addReceiverImpl(unsigned msg, engine::Ref* target, MsgHandler handler)
{
    addReceiverNow(msg, Receiver { target, handler });
}

void MsgCenter::addReceiverNow(unsigned msg, const Receiver& receiver)
{
    std::vector<Receiver>& list = _receivers[msg];
    for (const Receiver& r : list) {
        // The unit keys are not compared: registering the same pair again with other keys changes
        // nothing, and the first keys stay.
        if (r.target == receiver.target && r.handler == receiver.handler)
            return;
    }
    receiver.target->retain();
    list.push_back(receiver);
}

void MsgCenter::removeReceiver(engine::Ref* target)
{
    if (!target)
        return;
    if (_dispatch_depth > 0) {
        // Until the removal is applied, the target remains registered and can still receive the
        // message being delivered.
        target->retain();
        _pending_removes.push_back(target);
        return;
    }
    removeReceiverImpl(target);
}

// Drops the target from every message number, then releases one reference for each entry erased.
void MsgCenter::removeReceiverImpl(engine::Ref* target)
{
    int removed = 0;
    for (auto it = _receivers.begin(); it != _receivers.end();) {
        std::vector<Receiver>& list = it->second;
        for (auto r = list.begin(); r != list.end();) {
            if (r->target == target) {
                r = list.erase(r);
                ++removed;
            } else {
                ++r;
            }
        }
        it = list.empty() ? _receivers.erase(it) : std::next(it);
    }
    // Released once the table is consistent: the last release may run the target's destructor.
    while (removed-- > 0)
        target->release();
}

void MsgCenter::clearReceivers()
{
    // Emptied before any release, so that a destructor calling back into the bus finds a
    // consistent table.
    std::map<unsigned, std::vector<Receiver>> receivers;
    receivers.swap(_receivers);
    for (auto& entry : receivers) {
        for (Receiver& r : entry.second)
            r.target->release();
    }
}

void MsgCenter::postMsg(unsigned msg, engine::Ref* payload)
{
    if (msg == 0)
        return;
    // Taken before the push, since the main thread may pop and release the payload at once.
    if (payload)
        payload->retain();
    _queue.push({ msg, payload });
}

// Walks a copy of the list whose targets are held for the walk, so that a handler may change the
// table (a nested handleMsg applies its deferred changes at once) without freeing what is walked.
void MsgCenter::deliver(unsigned msg, engine::Ref* payload)
{
    auto it = _receivers.find(msg);
    if (it == _receivers.end() || it->second.empty())
        return;
    // The unit a message is about, read once and only when a receiver asks for it.
    bool unitRead = false;
    unsigned unit = 0;
    std::vector<Receiver> walk;
    walk.reserve(it->second.size());
    for (const Receiver& r : it->second) {
        if (r.ik1 != 0) {
            if (!unitRead) {
                unitRead = true;
                // With another kind of payload, or an "ik" that is not a number, the unit stays 0
                // and receivers with keys are skipped.
                if (auto* dict = dynamic_cast<engine::Dictionary*>(payload))
                    unit = unsigned(std::strtoul(dict->valueForKey("ik").c_str(), nullptr, 10));
            }
            if (unit == 0 || (unit != r.ik1 && unit != r.ik2))
                continue;
        }
        walk.push_back(r);
    }
    for (Receiver& r : walk)
        r.target->retain();
    for (Receiver& r : walk) {
        (r.target->*r.handler)(msg, payload);
        // Set by a handler through setSwallowMessage; the receivers later in the walk then miss
        // this message.
        if (_swallow_message)
            break;
    }
    for (Receiver& r : walk)
        r.target->release();
}

void MsgCenter::handleMsg(unsigned msg, engine::Ref* payload)
{
    if (msg == 0)
        return;
    auto it = _receivers.find(msg);
    if (it == _receivers.end() || it->second.empty())
        return;
    _swallow_message = false;
    ++_dispatch_depth;
    deliver(msg, payload);
    // Runs with the depth still raised, so a change requested by a destructor meanwhile is queued
    // and cannot disturb the lists being edited.
    dealPendingReceivers();
    --_dispatch_depth;
}

void MsgCenter::runInMainLoop(std::function<void()> func)
{
    MYLIB_CHECK_RETURN_VOID(func);
    MutexesGuard guard(_mutex);
    _main_loop_funcs.push_back(std::move(func));
}

void MsgCenter::beforeOneScene()
{
    if (!_pause_handle) {
        ++_dispatch_depth;
        MsgPack pack;
        // Pops until the queue is empty, so a message posted by a handler is still delivered in
        // this frame.
        while (_queue.pop(&pack)) {
            _swallow_message = false;
            deliver(pack._msg, pack._payload);
            if (pack._payload)
                pack._payload->release();
            dealPendingReceivers();
            // A pause set by a handler takes effect after the current message; the rest wait in
            // order.
            if (_pause_handle)
                break;
        }
        --_dispatch_depth;
    }

    {
        MutexesGuard guard(_mutex);
        // Swapped under the lock but run outside it, so a function may call runInMainLoop itself;
        // what it adds runs next frame. This happens even while message handling is paused.
        _running_funcs.swap(_main_loop_funcs);
    }
    for (auto& func : _running_funcs)
        func();
    _running_funcs.clear();
}

void MsgCenter::dealPendingReceivers()
{
    std::vector<PendingAdd> adds;
    adds.swap(_pending_adds);
    std::vector<engine::Ref*> removes;
    removes.swap(_pending_removes);
    // Additions go before removals, so a target both added and removed during one dispatch ends up
    // unregistered, whichever call came first.
    for (PendingAdd& add : adds) {
        addReceiverNow(add.msg, add.receiver);
        add.receiver.target->release();
    }
    for (engine::Ref* target : removes) {
        removeReceiverImpl(target);
        target->release();
    }
}
