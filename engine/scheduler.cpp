#include "engine/scheduler.h"

#include <algorithm>

#include "engine/log.h"

namespace engine
{

// Entries leave the lists by splicing into a local list that dies at the end of the function: a
// callback's captures may unschedule other entries from their destructors, and they must find the
// lists in a consistent state.

Scheduler::~Scheduler()
{
    std::list<UpdateEntry> updates;
    std::list<TimerEntry> timers;
    updates.swap(_updates);
    timers.swap(_timers);
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback)
{
    ENGINE_ASSERT(callback, "Scheduler::scheduleUpdate without a callback");
    if (!callback)
        return;
    unscheduleUpdate(target);
    auto at = std::find_if(
        _updates.begin(), _updates.end(), [priority](const UpdateEntry& entry) { return entry.priority > priority; });
    _updates.insert(at, UpdateEntry { target, priority, paused, false, _next_order++, std::move(callback) });
}

void Scheduler::unscheduleUpdate(void* target)
{
    std::list<UpdateEntry> dead;
    for (auto it = _updates.begin(); it != _updates.end(); ++it) {
        if (it->target != target || it->removed)
            continue;
        if (_update_depth > 0)
            it->removed = true;
        else
            dead.splice(dead.end(), _updates, it);
        return;
    }
}

bool Scheduler::isUpdateScheduled(void* target) const
{
    return findUpdate(target) != nullptr;
}

void Scheduler::schedule(
    Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused, const std::string& key)
{
    ENGINE_ASSERT(callback, "Scheduler::schedule without a callback");
    if (!callback)
        return;
    interval = std::max(interval, 0.0f);
    if (TimerEntry* timer = findTimer(key, target)) {
        timer->interval = interval;
        return;
    }
    TimerEntry timer { target, key, interval, std::max(delay, 0.0f), repeat, 0, 0.0, false, paused, false,
        _next_order++, std::move(callback) };
    _timers.push_back(std::move(timer));
}

void Scheduler::schedule(Callback callback, void* target, float interval, bool paused, const std::string& key)
{
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::scheduleOnce(Callback callback, void* target, float delay, const std::string& key)
{
    schedule(std::move(callback), target, 0.0f, 0, delay, false, key);
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    std::list<TimerEntry> dead;
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
        if (it->target != target || it->key != key || it->removed)
            continue;
        if (_update_depth > 0)
            it->removed = true;
        else
            dead.splice(dead.end(), _timers, it);
        return;
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const
{
    return findTimer(key, target) != nullptr;
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    unscheduleUpdate(target);
    std::list<TimerEntry> dead;
    for (auto it = _timers.begin(); it != _timers.end();) {
        auto next = std::next(it);
        if (it->target == target) {
            if (_update_depth > 0)
                it->removed = true;
            else
                dead.splice(dead.end(), _timers, it);
        }
        it = next;
    }
}

void Scheduler::unscheduleAll()
{
    if (_update_depth > 0) {
        for (UpdateEntry& entry : _updates)
            entry.removed = true;
        for (TimerEntry& timer : _timers)
            timer.removed = true;
        return;
    }
    std::list<UpdateEntry> updates;
    std::list<TimerEntry> timers;
    updates.swap(_updates);
    timers.swap(_timers);
}

namespace
{

template <typename Entries> void setPaused(Entries& entries, void* target, bool paused)
{
    for (auto& entry : entries)
        if (entry.target == target)
            entry.paused = paused;
}

} // namespace

void Scheduler::pauseTarget(void* target)
{
    setPaused(_updates, target, true);
    setPaused(_timers, target, true);
}

void Scheduler::resumeTarget(void* target)
{
    setPaused(_updates, target, false);
    setPaused(_timers, target, false);
}

bool Scheduler::isTargetPaused(void* target) const
{
    for (const UpdateEntry& entry : _updates)
        if (entry.target == target && !entry.removed && entry.paused)
            return true;
    for (const TimerEntry& timer : _timers)
        if (timer.target == target && !timer.removed && timer.paused)
            return true;
    return false;
}

std::vector<void*> Scheduler::pauseAllTargets()
{
    std::vector<std::pair<uint64_t, void*>> found;
    auto note = [&found](void* target, uint64_t order) {
        for (auto& entry : found)
            if (entry.second == target) {
                entry.first = std::min(entry.first, order);
                return;
            }
        found.emplace_back(order, target);
    };
    for (const UpdateEntry& entry : _updates)
        if (!entry.removed && !entry.paused)
            note(entry.target, entry.order);
    for (const TimerEntry& timer : _timers)
        if (!timer.removed && !timer.paused)
            note(timer.target, timer.order);
    std::sort(found.begin(), found.end());
    std::vector<void*> targets;
    for (auto& entry : found) {
        pauseTarget(entry.second);
        targets.push_back(entry.second);
    }
    return targets;
}

void Scheduler::resumeTargets(const std::vector<void*>& targets)
{
    for (void* target : targets)
        resumeTarget(target);
}

void Scheduler::update(float dt)
{
    dt *= _time_scale;
    uint64_t outerLimit = _pass_limit;
    _pass_limit = _next_order;
    ++_update_depth;

    for (UpdateEntry& entry : _updates) {
        if (!entry.removed && !entry.paused && entry.order < _pass_limit)
            entry.callback(dt);
    }
    for (TimerEntry& timer : _timers) {
        if (!timer.removed && !timer.paused && timer.order < _pass_limit)
            stepTimer(timer, dt);
    }

    --_update_depth;
    _pass_limit = outerLimit;
    if (_update_depth == 0)
        purgeRemoved();
}

void Scheduler::stepTimer(TimerEntry& timer, float dt)
{
    timer.elapsed += dt;
    bool firedThisFrame = false;
    while (!timer.removed && !timer.paused) {
        float threshold = (!timer.started && timer.delay > 0) ? timer.delay : timer.interval;
        if (timer.elapsed < threshold)
            return;
        // A zero step means once every frame, with the frame's time.
        if (threshold <= 0 && firedThisFrame)
            return;
        float step = threshold;
        if (threshold > 0) {
            timer.elapsed -= threshold;
        } else {
            step = float(timer.elapsed);
            timer.elapsed = 0;
        }
        timer.started = true;
        firedThisFrame = true;
        if (timer.repeat != REPEAT_FOREVER) {
            // Marked before the call, so that the last call may schedule the same key afresh.
            if (timer.fired >= timer.repeat)
                timer.removed = true;
            ++timer.fired;
        }
        timer.callback(step);
    }
}

void Scheduler::purgeRemoved()
{
    std::list<UpdateEntry> deadUpdates;
    std::list<TimerEntry> deadTimers;
    for (auto it = _updates.begin(); it != _updates.end();) {
        auto next = std::next(it);
        if (it->removed)
            deadUpdates.splice(deadUpdates.end(), _updates, it);
        it = next;
    }
    for (auto it = _timers.begin(); it != _timers.end();) {
        auto next = std::next(it);
        if (it->removed)
            deadTimers.splice(deadTimers.end(), _timers, it);
        it = next;
    }
}

Scheduler::UpdateEntry* Scheduler::findUpdate(void* target)
{
    for (UpdateEntry& entry : _updates)
        if (entry.target == target && !entry.removed)
            return &entry;
    return nullptr;
}

const Scheduler::UpdateEntry* Scheduler::findUpdate(void* target) const
{
    return const_cast<Scheduler*>(this)->findUpdate(target);
}

Scheduler::TimerEntry* Scheduler::findTimer(const std::string& key, void* target)
{
    for (TimerEntry& timer : _timers)
        if (timer.target == target && timer.key == key && !timer.removed)
            return &timer;
    return nullptr;
}

const Scheduler::TimerEntry* Scheduler::findTimer(const std::string& key, void* target) const
{
    return const_cast<Scheduler*>(this)->findTimer(key, target);
}

} // namespace engine
