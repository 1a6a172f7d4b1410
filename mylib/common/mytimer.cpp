/*
 * Adds up step times and fires a callback whenever a threshold is reached. The init methods,
 * resume and restart put the timer on the scheduler; pause, cancel and the last counted firing
 * take it off. Without a scheduler those steps do nothing, and _running alone decides whether time
 * passed to update counts.
 */
#include "mylib/common/mytimer.h"

#include <algorithm>
#include <utility>

#include "engine/director.h"
#include "engine/scheduler.h"

MyTimer::MyTimer(bool steppedByOwner)
{
    if (!steppedByOwner)
        _scheduler = engine::Director::getInstance()->getScheduler();
}

MyTimer::~MyTimer()
{
    // The scheduled lambda holds a bare this, so it must be gone before the object is.
    unschedule();
}

bool MyTimer::initWithDelay(float delay, float period, int count, Callback callback)
{
    unschedule();
    _count = count;
    _passed = 0;
    _elapsed = 0;
    _running = true;
    _delay = delay;
    _period = period;
    _callback = std::move(callback);
    schedule();
    return true;
}

bool MyTimer::initWithPeriodForever(float period, Callback callback)
{
    return initWithDelay(period, period, 0, std::move(callback));
}

bool MyTimer::initWithDelayOneShot(float delay, Callback callback)
{
    return initWithDelay(delay, delay, 1, std::move(callback));
}

void MyTimer::update(float dt)
{
    if (!_running)
        return;
    if (_fixed_interval)
        dt = float(engine::Director::getInstance()->getAnimationInterval());
    _elapsed += dt;
    // The first firing waits for _delay, later ones for _period: 2 and 0.5 fire at 2, 2.5 and 3
    // seconds.
    const float threshold = _passed == 0 ? _delay : _period;
    if (_elapsed < threshold)
        return;
    // The surplus carries over: with a threshold of 1, a step of 1.25 leaves 0.25 toward the next
    // firing.
    _elapsed -= threshold;
    // The callback may release this timer: nothing here touches it afterwards.
    trigger();
}

void MyTimer::cancel()
{
    unschedule();
    _running = false;
    _count = 0;
    _passed = 0;
    _elapsed = 0;
}

void MyTimer::pause()
{
    _running = false;
    unschedule();
}

void MyTimer::resume()
{
    if (_running)
        return;
    _running = true;
    schedule();
}

void MyTimer::restart()
{
    if (_running)
        return;
    _running = true;
    _passed = 0;
    _elapsed = 0;
    schedule();
}

void MyTimer::trigger()
{
    Callback callback = _callback;
    ++_passed;
    // The reset comes before the call, so a callback that starts this timer again is not undone. A
    // _count of 0 does not match here, since _passed is already 1 or more.
    if (_passed == _count) {
        unschedule();
        _running = false;
        _count = 0;
        _passed = 0;
        _elapsed = 0;
    }
    if (callback)
        callback();
}

void MyTimer::schedule()
{
    if (_scheduler)
        _scheduler->scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
}

void MyTimer::unschedule()
{
    if (_scheduler)
        _scheduler->unscheduleUpdate(this);
}

void Cooldown::beginCooldown(float seconds)
{
    _duration = seconds;
    _cooled = 0;
}

void Cooldown::update(float dt)
{
    // Stops at the duration, so progress ends at exactly 1.
    _cooled = std::min(_duration, _cooled + dt);
}

bool Cooldown::isCooling() const
{
    return _duration > 0 && _cooled < _duration;
}

float Cooldown::getProgress() const
{
    return _duration > 0 ? _cooled / _duration : 1.0f;
}

float Cooldown::getRestTime() const
{
    const float rest = _duration - _cooled;
    return rest > 0 ? rest : 0.0f;
}
