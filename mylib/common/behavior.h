// Step behaviours and the chain that runs them. A behaviour lasts one or more frames; each holds
// one reference on its follower, so a chain owns its queued tail. The chain runs its current
// behaviour every frame, moves on when it ends and falls back to an idle behaviour when nothing is
// queued. Behaviours never run themselves: only a chain initialises, updates and drops them.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/ref.h"

class Behavior : public engine::Ref
{
public:
    Behavior() = default;
    ~Behavior() override;

    virtual bool init();
    virtual void update(float dt);
    virtual void end();
    virtual void cancel();
    // Ends at once without acting on anything, and gives back its registrations on the message
    // bus: for a game that ends, when nothing it would act on is to be touched any more.
    virtual void drop();

    bool isInitialized() const { return (_flags & FLAG_INITIALIZED) != 0; }
    bool isEnded() const { return (_flags & FLAG_ENDED) != 0; }
    bool isCanceled() const { return (_flags & FLAG_CANCELED) != 0; }
    Behavior* getNextBehavior() const { return _next; }
    // Replaces the follower and everything queued behind it; returns b, or this when b is null.
    Behavior* doNext(Behavior* b);

protected:
    static constexpr unsigned FLAG_INITIALIZED = 1u << 0;
    static constexpr unsigned FLAG_ENDED = 1u << 1;
    static constexpr unsigned FLAG_CANCELED = 1u << 2;

    unsigned _flags = 0;
    Behavior* _next = nullptr;

private:
    friend class BehaviorChain;

    // Grows each time a follower is replaced while one was queued, in any chain: a chain trusts the
    // last behaviour it remembers only while no queued behaviour has been dropped since.
    static uint64_t s_drops;
};

// Ends as soon as something is queued after it.
class BehaviorIdle : public Behavior
{
public:
    void update(float dt) override;
};

class BehaviorSleep : public Behavior
{
public:
    static BehaviorSleep* create(float seconds);
    explicit BehaviorSleep(float seconds);

    void update(float dt) override;

private:
    float _rest;
};

// Calls its function when the chain reaches it and is never run as the current behaviour.
class BehaviorCall : public Behavior
{
public:
    static BehaviorCall* create(std::function<void()> func);
    explicit BehaviorCall(std::function<void()> func);

    bool init() override;

private:
    std::function<void()> _func;
};

class BehaviorChain : public engine::Ref
{
public:
    BehaviorChain();
    ~BehaviorChain() override;

    Behavior* getCurrentBehavior() const { return _current; }
    // Queues b after the last behaviour; returns b, or that last behaviour when b is null. Takes
    // constant time for a steady queue: the chain remembers its last behaviour.
    Behavior* append(Behavior* b);
    // Makes b the only behaviour queued after the current one; returns b, or the current one.
    Behavior* doNext(Behavior* b);
    // Puts b and its own followers right after the current behaviour, ahead of what was queued.
    void insertNext(Behavior* nextBehavior);

    void cancelCurrentBehavior();
    void cancelAllBehaviors();
    void stopAllBehaviors();
    // Drops the current behaviour and every queued one (see Behavior::drop) and lets go of them;
    // the chain goes on idle.
    void dropAllBehaviors();

    void update(float dt);
    void initBehavior();

private:
    void advance();
    // The last queued behaviour (the current one when nothing is queued); walks only what was
    // linked behind the remembered one, or the whole queue after a drop.
    Behavior* lastBehavior();

    Behavior* _current;
    // Not held: valid while Behavior::s_drops equals _last_drops and it is not released by advance.
    Behavior* _last = nullptr;
    uint64_t _last_drops = 0;
};
