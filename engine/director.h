// The director runs frames. The host (the command-line program, the tests) calls mainLoop with a
// fixed step; a frame is: the before-update listeners, the scheduler, then the end-of-frame release
// of the autorelease pool. It owns the scheduler and knows the configured animation interval.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "engine/scheduler.h"

namespace engine
{

class Director
{
public:
    static Director* getInstance();
    // Frees the director and its scheduler (tests start from a fresh one).
    static void destroyInstance();

    void setAnimationInterval(double seconds) { _animation_interval = seconds; }
    double getAnimationInterval() const { return _animation_interval; }

    Scheduler* getScheduler() { return &_scheduler; }

    // Listeners of the event raised at the start of every frame, before the scheduler; called in
    // the order they were added. Removing one from inside a listener is safe.
    int addBeforeUpdateListener(std::function<void()> listener);
    void removeBeforeUpdateListener(int id);

    // One frame of dt seconds (the animation interval when dt is negative).
    void mainLoop(float dt = -1.0f);
    // Runs n frames of the animation interval.
    void runFrames(int n);

    uint64_t getTotalFrames() const { return _total_frames; }
    float getDeltaTime() const { return _delta_time; }

    // While animation is stopped (the app in the background), mainLoop does nothing.
    void startAnimation() { _animating = true; }
    void stopAnimation() { _animating = false; }
    bool isAnimating() const { return _animating; }

private:
    Director() = default;

    Scheduler _scheduler;
    std::map<int, std::function<void()>> _before_update;
    int _next_listener = 1;
    double _animation_interval = 1.0 / 60.0;
    uint64_t _total_frames = 0;
    float _delta_time = 0;
    bool _animating = true;
};

} // namespace engine
