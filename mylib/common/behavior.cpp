/*
 * Runs queued steps one after another, frame by frame. The chain holds the current step and each
 * step holds its follower; an update initialises the current step, runs it and, once its ended
 * flag is up, goes on to the follower within the same call. Appending relies on a remembered last
 * step, which is trusted only while a drop counter shared by all chains stands still.
 */
#include "mylib/common/behavior.h"

#include <utility>

#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"

Behavior::~Behavior()
{
    engine::safeRelease(_next);
}

bool Behavior::init()
{
    _flags |= FLAG_INITIALIZED;
    return true;
}

void Behavior::update(float)
{
    if (isCanceled())
        end();
}

void Behavior::end()
{
    _flags |= FLAG_ENDED;
}

void Behavior::cancel()
{
    _flags |= FLAG_CANCELED;
}

void Behavior::drop()
{
    // Sets the flag directly instead of calling end(), so an override of end() does not run.
    _flags |= FLAG_ENDED;
    MsgCenter::singleton()->removeReceiver(this);
}

uint64_t Behavior::s_drops = 0;

Behavior* Behavior::doNext(Behavior* b)
{
    if (_next && _next != b)
        ++s_drops;
    engine::assignRef(_next, b);
    return b ? b : this;
}

void BehaviorIdle::update(float)
{
    // With nothing queued and no cancel the idle step stays unended, which lets
    // BehaviorChain::update return.
    if (_next || isCanceled())
        end();
}

BehaviorSleep* BehaviorSleep::create(float seconds)
{
    auto* sleep = new BehaviorSleep(seconds);
    sleep->autorelease();
    return sleep;
}

BehaviorSleep::BehaviorSleep(float seconds)
    : _rest(seconds)
{
}

void BehaviorSleep::update(float dt)
{
    // A sleep of 0.5 at 0.2 a frame ends in the third update. The overshoot is not carried over:
    // the next step gets the full dt in that same call.
    _rest -= dt;
    if (_rest <= 0 || isCanceled())
        end();
}

BehaviorCall* BehaviorCall::create(std::function<void()> func)
{
    auto* call = new BehaviorCall(std::move(func));
    call->autorelease();
    return call;
}

BehaviorCall::BehaviorCall(std::function<void()> func)
    : _func(std::move(func))
{
}

bool BehaviorCall::init()
{
    // Marked before the function runs, so a nested update of the chain from inside it does not
    // call the function again.
    _flags |= FLAG_INITIALIZED;
    if (_func)
        _func();
    return false;
}

BehaviorChain::BehaviorChain()
    : _current(new BehaviorIdle())
{
}

BehaviorChain::~BehaviorChain()
{
    engine::safeRelease(_current);
}

Behavior* BehaviorChain::lastBehavior()
{
    // A drop in another chain costs a full walk here, never a wrong answer.
    Behavior* last = _last && _last_drops == Behavior::s_drops ? _last : _current;
    while (last->getNextBehavior())
        last = last->getNextBehavior();
    _last = last;
    _last_drops = Behavior::s_drops;
    return last;
}

Behavior* BehaviorChain::append(Behavior* b)
{
    // The last behaviour has no follower, so linking b behind it drops nothing.
    return lastBehavior()->doNext(b);
}

Behavior* BehaviorChain::doNext(Behavior* b)
{
    return _current->doNext(b);
}

// With A current and B queued, inserting X followed by Y gives A, X, Y, B.
void BehaviorChain::insertNext(Behavior* nextBehavior)
{
    MYLIB_CHECK_RETURN_VOID(nextBehavior);
    Behavior* last = nextBehavior;
    while (last->getNextBehavior())
        last = last->getNextBehavior();
    // The old follower is linked behind b's list before the current one lets go of it; nothing
    // leaves the queue, so the remembered last behaviour stays valid.
    if (Behavior* queued = _current->getNextBehavior())
        last->doNext(queued);
    // Linked directly, because doNext() would count a drop and make the chains walk their queues
    // again.
    engine::assignRef(_current->_next, nextBehavior);
}

void BehaviorChain::cancelCurrentBehavior()
{
    _current->cancel();
}

void BehaviorChain::cancelAllBehaviors()
{
    for (Behavior* b = _current; b; b = b->getNextBehavior())
        b->cancel();
}

void BehaviorChain::stopAllBehaviors()
{
    for (Behavior* b = _current; b;) {
        Behavior* next = b->getNextBehavior();
        b->end();
        b = next;
    }
}

void BehaviorChain::dropAllBehaviors()
{
    Behavior* queue = _current;
    // The new idle step goes in first, so the chain is whole while drop() runs. The old queue is
    // released only after the walk, since each step is kept alive by the one before it.
    _current = new BehaviorIdle();
    _last = nullptr;
    for (Behavior* b = queue; b; b = b->getNextBehavior())
        b->drop();
    queue->release();
}

void BehaviorChain::update(float dt)
{
    for (;;) {
        if (_current->isEnded())
            advance();
        initBehavior();
        _current->update(dt);
        if (!_current->isEnded())
            return;
    }
}

void BehaviorChain::initBehavior()
{
    if (_current->isInitialized())
        return;
    // A step whose init() answers false is passed over without an update. The loop ends at the
    // latest on the idle step made by advance(), whose init() answers true.
    while (!_current->init())
        advance();
}

void BehaviorChain::advance()
{
    // _last holds no reference, so it must be cleared before the release below can free the step.
    if (_last == _current)
        _last = nullptr;
    Behavior* next = _current->getNextBehavior();
    if (next) {
        // Retained first, because releasing the current step may destroy it and with it its hold
        // on the follower.
        next->retain();
        _current->release();
        _current = next;
    } else {
        _current->release();
        _current = new BehaviorIdle();
    }
}
