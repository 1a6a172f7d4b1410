/*
 * Runs per-target updates and keyed timers from one frame step, using two lists whose order is the
 * calling order. Hash indices lead from a target to its live entries, and a map marks where each
 * priority begins in the update list. While a pass runs, a removal marks the entry and drops it
 * from its index, and the entry leaves the list when the outermost pass ends. Every entry takes a
 * number from _next_order, which lets a pass skip what was added after it began.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/log.h"

namespace engine
{

// Entries leave the lists by splicing into a local list that dies at the end of the function: a
// callback's captures may unschedule other entries from their destructors, and they must find the
// lists and the indices in a consistent state.

Scheduler::~Scheduler()
{
    std::list<UpdateEntry> updates;
    std::list<TimerEntry> timers;
    _update_of.clear();
    _timers_of.clear();
    _first_of_priority.clear();
    updates.swap(_updates);
    timers.swap(_timers);
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback)
{
    ENGINE_ASSERT(callback, "Scheduler::scheduleUpdate without a callback");
    if (!callback)
        return;
    // Holds a replaced entry until return, so the old callback is destroyed only after the new one
    // is listed and indexed.
    std::list<UpdateEntry> dead;
    auto old = _update_of.find(target);
    if (old != _update_of.end())
        retireUpdate(old->second, dead);
    // Before the first entry of a higher priority: lower priorities first, then scheduling order.
    auto higher = _first_of_priority.upper_bound(priority);
    // With priorities 0, 0, 5 in the list, a new 0 goes in before the 5 and a new 9 goes to the
    // end. Entries marked as removed still serve as places here, because their marks last until
    // they leave the list.
    UpdateIt at = higher == _first_of_priority.end() ? _updates.end() : higher->second;
    UpdateIt it
        = _updates.insert(at, UpdateEntry { target, priority, paused, false, _next_order++, std::move(callback) });
    // Does nothing when the priority already has a mark, which is right because the new entry
    // stands last among its equals.
    _first_of_priority.emplace(priority, it);
    _update_of[target] = it;
}

void Scheduler::retireUpdate(UpdateIt it, std::list<UpdateEntry>& dead)
{
    // The iterator was passed by value, so it outlives the map node erased here.
    _update_of.erase(it->target);
    if (_update_depth > 0) {
        // The running pass may stand on this entry, or be inside its callback, so unlinking it now
        // would destroy a function in mid-call.
        it->removed = true;
        _has_removed = true;
    } else {
        eraseUpdate(it, dead);
    }
}

void Scheduler::eraseUpdate(UpdateIt it, std::list<UpdateEntry>& dead)
{
    auto first = _first_of_priority.find(it->priority);
    // Only the head of a priority moves the mark. Taking the first entry out of 3, 3, 5 hands the
    // mark to the second 3; taking out the 5 drops its mark.
    if (first != _first_of_priority.end() && first->second == it) {
        UpdateIt next = std::next(it);
        if (next != _updates.end() && next->priority == it->priority)
            first->second = next;
        else
            _first_of_priority.erase(first);
    }
    dead.splice(dead.end(), _updates, it);
}

void Scheduler::unscheduleUpdate(void* target)
{
    std::list<UpdateEntry> dead;
    auto found = _update_of.find(target);
    if (found != _update_of.end())
        retireUpdate(found->second, dead);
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
    // A negative interval becomes 0, which means every frame.
    interval = std::max(interval, 0.0f);
    // For a known key the new callback, repeat, delay and pause flag are dropped, and the elapsed
    // time is kept. A started timer with 0.8 s elapsed that changes from 1 s to 0.5 s therefore
    // fires in its next step.
    if (TimerEntry* timer = findTimer(key, target)) {
        timer->interval = interval;
        return;
    }
    TimerEntry timer { target, key, interval, std::max(delay, 0.0f), repeat, 0, 0.0, false, paused, false,
        _next_order++, std::move(callback) };
    _timers.push_back(std::move(timer));
    // List iterators stay valid while other entries come and go, so the index can store them.
    _timers_of[target].push_back(std::prev(_timers.end()));
}

void Scheduler::schedule(Callback callback, void* target, float interval, bool paused, const std::string& key)
{
    schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::scheduleOnce(Callback callback, void* target, float delay, const std::string& key)
{
    // A repeat of 0 gives exactly one call; with no delay either, it comes in the next pass that
    // takes the timer.
    schedule(std::move(callback), target, 0.0f, 0, delay, false, key);
}

void Scheduler::unindexTimer(TimerIt it)
{
    auto found = _timers_of.find(it->target);
    if (found == _timers_of.end())
        return;
    std::vector<TimerIt>& timers = found->second;
    auto at = std::find(timers.begin(), timers.end(), it);
    // The last slot overwrites this one. The order here may change freely, because timers fire in
    // list order.
    if (at != timers.end()) {
        *at = timers.back();
        timers.pop_back();
    }
    if (timers.empty())
        _timers_of.erase(found);
}

void Scheduler::retireTimer(TimerIt it, std::list<TimerEntry>& dead)
{
    // Comes first because it reads the target from the entry, which may leave the list below.
    unindexTimer(it);
    if (_update_depth > 0) {
        it->removed = true;
        _has_removed = true;
    } else {
        dead.splice(dead.end(), _timers, it);
    }
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    std::list<TimerEntry> dead;
    auto found = _timers_of.find(target);
    if (found == _timers_of.end())
        return;
    for (TimerIt it : found->second) {
        if (it->key == key) {
            // This changes the vector being looped over, so the return must follow at once. One
            // match is enough, since schedule keeps a key unique within its target.
            retireTimer(it, dead);
            return;
        }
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
    auto found = _timers_of.find(target);
    if (found == _timers_of.end())
        return;
    // A copy, because retireTimer shrinks the indexed vector and erases it with its last timer.
    const std::vector<TimerIt> timers = found->second;
    for (TimerIt it : timers)
        retireTimer(it, dead);
}

void Scheduler::unscheduleAll()
{
    _update_of.clear();
    _timers_of.clear();
    // Inside a pass the entries stay linked, and so do the priority marks: scheduleUpdate may
    // still insert against them before purgeRemoved clears them.
    if (_update_depth > 0) {
        for (UpdateEntry& entry : _updates)
            entry.removed = true;
        for (TimerEntry& timer : _timers)
            timer.removed = true;
        _has_removed = true;
        return;
    }
    _first_of_priority.clear();
    std::list<UpdateEntry> updates;
    std::list<TimerEntry> timers;
    updates.swap(_updates);
    timers.swap(_timers);
}

namespace
{

template <typename Index> void setTimersPaused(Index& index, void* target, bool paused)
{
    auto found = index.find(target);
    if (found == index.end())
        return;
    for (auto it : found->second)
        it->paused = paused;
}

} // namespace

void Scheduler::pauseTarget(void* target)
{
    if (UpdateEntry* entry = findUpdate(target))
        entry->paused = true;
    setTimersPaused(_timers_of, target, true);
}

void Scheduler::resumeTarget(void* target)
{
    if (UpdateEntry* entry = findUpdate(target))
        entry->paused = false;
    setTimersPaused(_timers_of, target, false);
}

// One paused entry is enough: a target with a running update and one paused timer counts as
// paused.
bool Scheduler::isTargetPaused(void* target) const
{
    if (const UpdateEntry* entry = findUpdate(target))
        if (entry->paused)
            return true;
    auto found = _timers_of.find(target);
    if (found != _timers_of.end())
        for (TimerIt it : found->second)
            if (it->paused)
                return true;
    return false;
}

std::vector<void*> Scheduler::pauseAllTargets()
{
    // The first order of each running target, then the targets by it.
    std::unordered_map<void*, uint64_t> first;
    // Keeps the smallest order per target: an update numbered 7 and a timer numbered 3 place the
    // target at 3.
    auto note = [&first](void* target, uint64_t order) {
        auto found = first.emplace(target, order);
        if (!found.second)
            found.first->second = std::min(found.first->second, order);
    };
    for (const UpdateEntry& entry : _updates)
        if (!entry.removed && !entry.paused)
            note(entry.target, entry.order);
    for (const TimerEntry& timer : _timers)
        if (!timer.removed && !timer.paused)
            note(timer.target, timer.order);
    std::vector<std::pair<uint64_t, void*>> found;
    found.reserve(first.size());
    for (auto& entry : first)
        found.emplace_back(entry.second, entry.first);
    // Orders are unique, so the pointers in the pairs never decide the sorting.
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
    // Saved because a callback may call update itself; the outer pass then goes on with its own
    // limit.
    uint64_t outerLimit = _pass_limit;
    // If the next order is 5, an entry added by a callback gets 5, fails the test 5 < 5 and waits
    // for a later pass.
    _pass_limit = _next_order;
    ++_update_depth;

    // Insertion does not disturb a walk over a std::list, and nothing is unlinked while the depth
    // is above zero.
    for (UpdateEntry& entry : _updates) {
        if (!entry.removed && !entry.paused && entry.order < _pass_limit)
            entry.callback(dt);
    }
    for (TimerIt it = _timers.begin(); it != _timers.end(); ++it) {
        if (!it->removed && !it->paused && it->order < _pass_limit)
            stepTimer(it, dt);
    }

    --_update_depth;
    _pass_limit = outerLimit;
    // Only the outermost pass may purge, since an outer walk can still stand on a removed entry.
    if (_update_depth == 0)
        purgeRemoved();
}

void Scheduler::stepTimer(TimerIt it, float dt)
{
    TimerEntry& timer = *it;
    timer.elapsed += dt;
    bool firedThisFrame = false;
    // A long frame can fire several times: interval 0.1 and a step of 0.25 give two calls and
    // carry about 0.05 over. The flags are tested again each round because the callback may
    // unschedule or pause its own timer.
    while (!timer.removed && !timer.paused) {
        // The delay replaces the interval for the first call only: delay 2 and interval 1 fire at
        // 2, 3 and 4 seconds.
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
            // Includes what a delay left over: with delay 1, interval 0 and 1.2 s elapsed, the
            // first call gets 1, and the next frame's call gets 0.2 plus that frame's time.
            step = float(timer.elapsed);
            timer.elapsed = 0;
        }
        timer.started = true;
        firedThisFrame = true;
        // With repeat 2, fired is 0, 1 and 2 at the three calls, and the third one retires the
        // timer. Endless timers are not counted.
        if (timer.repeat != REPEAT_FOREVER) {
            // Marked before the call, so that the last call may schedule the same key afresh.
            if (timer.fired >= timer.repeat) {
                timer.removed = true;
                _has_removed = true;
                unindexTimer(it);
            }
            ++timer.fired;
        }
        // Passes the timer's own step, not the frame's time, whenever the threshold is above zero.
        timer.callback(step);
    }
}

void Scheduler::purgeRemoved()
{
    if (!_has_removed)
        return;
    _has_removed = false;
    std::list<UpdateEntry> deadUpdates;
    std::list<TimerEntry> deadTimers;
    for (auto it = _updates.begin(); it != _updates.end();) {
        // Taken before the splice, after which the iterator would walk the dead list instead.
        auto next = std::next(it);
        if (it->removed)
            eraseUpdate(it, deadUpdates);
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
    auto found = _update_of.find(target);
    // The pointer holds only until the entry leaves the list.
    return found == _update_of.end() ? nullptr : &*found->second;
}

const Scheduler::UpdateEntry* Scheduler::findUpdate(void* target) const
{
    return const_cast<Scheduler*>(this)->findUpdate(target);
}

Scheduler::TimerEntry* Scheduler::findTimer(const std::string& key, void* target)
{
    auto found = _timers_of.find(target);
    if (found == _timers_of.end())
        return nullptr;
    for (TimerIt it : found->second)
        if (it->key == key)
            return &*it;
    return nullptr;
}

const Scheduler::TimerEntry* Scheduler::findTimer(const std::string& key, void* target) const
{
    return const_cast<Scheduler*>(this)->findTimer(key, target);
}

} // namespace engine
