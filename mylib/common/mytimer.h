// MyTimer: a reference-counted timer (first delay, period, number of firings with 0 for forever,
// callback), stepped either by the director's scheduler while it runs or by its owner's update.
// Cooldown: a duration and the time elapsed toward it. Neither owns anything beyond its callback; a
// timer never fires more than once per step and never outlives its place on the scheduler.
#pragma once

#include <functional>
#include <utility>

#include "engine/ref.h"

namespace engine
{
class Scheduler;
}

class MyTimer : public engine::Ref
{
public:
    using Callback = std::function<void()>;

    // steppedByOwner false: the timer puts itself on the scheduler while it runs.
    explicit MyTimer(bool steppedByOwner);
    ~MyTimer() override;

    bool initWithDelay(float delay, float period, int count, Callback callback);
    bool initWithPeriodForever(float period, Callback callback);
    bool initWithDelayOneShot(float delay, Callback callback);

    void update(float dt);
    void cancel();
    void pause();
    void resume();
    void restart();

    virtual bool getFixedInterval() const { return _fixed_interval; }
    virtual void setFixedInterval(bool fixed) { _fixed_interval = fixed; }
    virtual float getDelay() const { return _delay; }
    virtual void setDelay(float delay) { _delay = delay; }
    virtual float getPeriod() const { return _period; }
    virtual void setPeriod(float period) { _period = period; }
    virtual int getCount() const { return _count; }
    virtual void setCount(int count) { _count = count; }
    virtual int getPassed() const { return _passed; }
    virtual const Callback& getCallback() const { return _callback; }
    virtual void setCallback(Callback callback) { _callback = std::move(callback); }

private:
    void trigger();
    void schedule();
    void unschedule();

    float _delay = 0;
    float _period = 0;
    int _count = 0;
    int _passed = 0;
    Callback _callback;
    bool _running = true;
    bool _fixed_interval = false;
    engine::Scheduler* _scheduler = nullptr;
    float _elapsed = 0;
};

class Cooldown : public engine::Ref
{
public:
    void beginCooldown(float seconds);
    void update(float dt);
    bool isCooling() const;
    float getProgress() const;
    float getRestTime() const;

private:
    float _duration = 0;
    float _cooled = 0;
};
