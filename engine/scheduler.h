// The frame scheduler: per-target updates ordered by priority (lower first, then in scheduling
// order) and keyed timers with interval, repeat count and first delay. Scheduling, unscheduling,
// pausing and resuming are safe from inside any callback: removals take effect at once (a removed
// callback is not called again), additions join from the next frame on. The time scale multiplies
// every step.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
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

    UpdateEntry* findUpdate(void* target);
    const UpdateEntry* findUpdate(void* target) const;
    TimerEntry* findTimer(const std::string& key, void* target);
    const TimerEntry* findTimer(const std::string& key, void* target) const;
    void purgeRemoved();
    void stepTimer(TimerEntry& timer, float dt);

    std::list<UpdateEntry> _updates;
    std::list<TimerEntry> _timers;
    float _time_scale = 1.0f;
    uint64_t _next_order = 0;
    int _update_depth = 0;
    // Entries scheduled at or after this order joined during the running pass and wait for the next.
    uint64_t _pass_limit = UINT64_MAX;
};

} // namespace engine
