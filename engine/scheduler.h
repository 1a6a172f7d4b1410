// The frame scheduler: per-target updates ordered by priority (lower first, then in scheduling
// order) and keyed timers with interval, repeat count and first delay. Scheduling, unscheduling,
// pausing and resuming are safe from inside any callback: removals take effect at once (a removed
// callback is not called again), additions join from the next frame on. The time scale multiplies
// every step. Lookups by target take constant time; the lists keep the order in which updates and
// timers run.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class Scheduler
{
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = 0xFFFFFFFEu;

    Scheduler() = default;
    ~Scheduler();

    // One update per frame for the target; scheduling it again replaces the callback and priority.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(void* target);
    bool isUpdateScheduled(void* target) const;

    // A keyed timer: first call after `delay` (or `interval` when delay is 0), then every
    // `interval`; it fires 1 + repeat times (REPEAT_FOREVER never stops). An interval of 0 fires
    // every frame. Scheduling an existing key of the target changes its interval and keeps it.
    void schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
        const std::string& key);
    void schedule(Callback callback, void* target, float interval, bool paused, const std::string& key);
    void scheduleOnce(Callback callback, void* target, float delay, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;
    // Pauses every target with a running update or timer; returns those that were running, in
    // the order they were first scheduled, for resumeTargets.
    std::vector<void*> pauseAllTargets();
    void resumeTargets(const std::vector<void*>& targets);

    void setTimeScale(float scale) { _time_scale = scale; }
    float getTimeScale() const { return _time_scale; }

    // One frame: updates by priority, then timers in scheduling order.
    void update(float dt);

private:
    struct UpdateEntry {
        void* target;
        int priority;
        bool paused;
        bool removed;
        uint64_t order;
        Callback callback;
    };
    struct TimerEntry {
        void* target;
        std::string key;
        float interval;
        float delay;
        unsigned repeat;
        unsigned fired;
        double elapsed; // double, so that 60 steps of 1/60 s make a whole second
        bool started;
        bool paused;
        bool removed;
        uint64_t order;
        Callback callback;
    };

    using UpdateIt = std::list<UpdateEntry>::iterator;
    using TimerIt = std::list<TimerEntry>::iterator;

    UpdateEntry* findUpdate(void* target);
    const UpdateEntry* findUpdate(void* target) const;
    TimerEntry* findTimer(const std::string& key, void* target);
    const TimerEntry* findTimer(const std::string& key, void* target) const;
    // Takes an entry out of the running: marked while a pass runs, out of the list otherwise; in
    // both cases it leaves the index at once. The dead list takes what leaves the list.
    void retireUpdate(UpdateIt it, std::list<UpdateEntry>& dead);
    void retireTimer(TimerIt it, std::list<TimerEntry>& dead);
    void unindexTimer(TimerIt it);
    // Moves an update out of the list, keeping the first-of-priority marks right.
    void eraseUpdate(UpdateIt it, std::list<UpdateEntry>& dead);
    void purgeRemoved();
    void stepTimer(TimerIt timer, float dt);

    std::list<UpdateEntry> _updates;
    std::list<TimerEntry> _timers;
    // The live (not removed) update of each target, and its live timers.
    std::unordered_map<void*, UpdateIt> _update_of;
    std::unordered_map<void*, std::vector<TimerIt>> _timers_of;
    // The first entry of each priority in the update list.
    std::map<int, UpdateIt> _first_of_priority;
    bool _has_removed = false;
    float _time_scale = 1.0f;
    uint64_t _next_order = 0;
    int _update_depth = 0;
    // Entries scheduled at or after this order joined during the running pass and wait for the next.
    uint64_t _pass_limit = UINT64_MAX;
};

} // namespace engine
