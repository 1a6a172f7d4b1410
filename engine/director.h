// The director runs frames and shows one scene. The host (the command-line program, the tests)
// calls mainLoop with a fixed step; a frame is: the before-update listeners, the scheduler, the
// actions (under the scheduler's time scale), the switch to a scene asked for by run, replace, push
// or pop, the drawing of the running scene into the recording renderer, and last the end-of-frame
// release of the autorelease pool. It owns the scheduler, the action manager, the event dispatcher
// and the renderer, and knows the window (design) size and the animation interval.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/action.h"
#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"

namespace engine
{

class GLView;
class Scene;

class Director
{
public:
    static Director* getInstance();
    // The director when one exists, else null (for clean-up code that must not create one).
    static Director* instanceIfAny();
    // Ends the scenes and frees the director with everything it owns (tests start from a fresh one).
    static void destroyInstance();

    void setAnimationInterval(double seconds) { _animation_interval = seconds; }
    double getAnimationInterval() const { return _animation_interval; }

    // The GL view, retained; none until the app or the host gives one.
    GLView* getOpenGLView() const { return _gl_view; }
    void setOpenGLView(GLView* view);
    void setDisplayStats(bool on) { _display_stats = on; }
    bool isDisplayStats() const { return _display_stats; }
    // The stand-in steps frames by the host's fixed step whatever the flag says.
    void setFixedFrameRate(bool on) { _fixed_frame_rate = on; }
    bool isFixedFrameRate() const { return _fixed_frame_rate; }
    // The app's end (the director ends): the host stops running frames.
    void end() { _ended = true; }
    bool isEnded() const { return _ended; }
    // The next frame's time step counts as zero (after a long stall such as a folder deleted).
    void setNextDeltaTimeZero(bool on) { _next_delta_time_zero = on; }

    Scheduler* getScheduler() { return &_scheduler; }
    ActionManager* getActionManager() { return &_action_manager; }
    EventDispatcher* getEventDispatcher() { return &_event_dispatcher; }
    Renderer* getRenderer() { return &_renderer; }

    // The window in design points (750 by 1334 unless the host sets another), with the whole of it
    // visible from the origin.
    void setWinSize(const Size& size) { _win_size = size; }
    const Size& getWinSize() const { return _win_size; }
    Size getVisibleSize() const { return _win_size; }
    Vec2 getVisibleOrigin() const { return Vec2(); }
    float getContentScaleFactor() const { return _content_scale; }
    void setContentScaleFactor(float scale) { _content_scale = scale; }

    // Scenes: the switch happens in the next frame, after the actions.
    Scene* getRunningScene() const { return _running_scene; }
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    std::size_t getSceneCount() const { return _scenes.size(); }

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
    ~Director();
    void switchScene();
    void endScenes();

    Scheduler _scheduler;
    ActionManager _action_manager;
    EventDispatcher _event_dispatcher;
    Renderer _renderer;
    std::map<int, std::function<void()>> _before_update;
    int _next_listener = 1;
    double _animation_interval = 1.0 / 60.0;
    uint64_t _total_frames = 0;
    float _delta_time = 0;
    bool _animating = true;
    GLView* _gl_view = nullptr;
    bool _display_stats = true;
    bool _fixed_frame_rate = false;
    bool _ended = false;
    bool _next_delta_time_zero = false;
    Size _win_size = Size(750, 1334);
    float _content_scale = 1;

    std::vector<Scene*> _scenes;
    Scene* _running_scene = nullptr;
    Scene* _next_scene = nullptr;
    bool _send_cleanup = false;
};

} // namespace engine
