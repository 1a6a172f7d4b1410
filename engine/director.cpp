/*
 * Drives each frame and manages the scene stack through a delayed switch. Run, replace and push,
 * and pop while scenes remain, only edit the stack and record the next scene; switchScene makes
 * the change later in mainLoop. The stack, the next scene and the running scene each hold a
 * separate reference, so a scene taken off the stack stays alive until it has exited.
 */
#include "engine/director.h"

#include <algorithm>
#include <vector>

#include "engine/glview.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"

namespace engine
{

namespace
{

Director* g_director = nullptr;

} // namespace

Director* Director::getInstance()
{
    if (!g_director)
        g_director = new Director();
    return g_director;
}

Director* Director::instanceIfAny()
{
    return g_director;
}

void Director::destroyInstance()
{
    if (!g_director)
        return;
    // The scenes end while the instance is still set, so clean-up code that calls getInstance
    // reaches this director and does not create a second one.
    g_director->endScenes();
    Director* director = g_director;
    // Cleared before the delete, so instanceIfAny answers null while the members are being
    // destroyed.
    g_director = nullptr;
    delete director;
}

Director::~Director()
{
    safeRelease(_gl_view);
}

void Director::setOpenGLView(GLView* view)
{
    if (view == _gl_view)
        return;
    safeRetain(view);
    safeRelease(_gl_view);
    _gl_view = view;
}

void Director::endScenes()
{
    if (_running_scene) {
        _running_scene->onExitTransitionDidStart();
        _running_scene->onExit();
        _running_scene->cleanup();
    }
    std::vector<Scene*> scenes;
    // The stack is emptied first, so a scene's destructor finds no stale entries in it.
    scenes.swap(_scenes);
    for (Scene* scene : scenes)
        scene->release();
    safeRelease(_next_scene);
    safeRelease(_running_scene);
    // Nodes kept alive by their actions or by the pool go now, while the director still answers.
    _action_manager.removeAllActions();
    AutoreleasePool::getInstance()->clear();
    _event_dispatcher.removeAllEventListeners();
}

void Director::runWithScene(Scene* scene)
{
    ENGINE_ASSERT(scene && _scenes.empty(), "runWithScene: no scene, or one already runs");
    if (!scene || !_scenes.empty())
        return;
    pushScene(scene);
}

void Director::replaceScene(Scene* scene)
{
    if (!scene)
        return;
    if (_scenes.empty()) {
        runWithScene(scene);
        return;
    }
    // The replaced scene will not come back, so the switch also cleans it up. pushScene clears
    // this flag because the covered scene stays on the stack and may be shown again.
    _send_cleanup = true;
    // Retained before the old top is released, so replacing a scene with itself does not destroy
    // it.
    scene->retain();
    _scenes.back()->release();
    _scenes.back() = scene;
    assignRef(_next_scene, scene);
}

void Director::pushScene(Scene* scene)
{
    if (!scene)
        return;
    _send_cleanup = false;
    scene->retain();
    _scenes.push_back(scene);
    assignRef(_next_scene, scene);
}

// With A and B on the stack, popping B makes A the next scene, and B exits at the next switch.
// Popping the last scene ends it right away without waiting for a frame.
void Director::popScene()
{
    if (_scenes.empty())
        return;
    _scenes.back()->release();
    _scenes.pop_back();
    safeRelease(_next_scene);
    _send_cleanup = true;
    if (!_scenes.empty()) {
        assignRef(_next_scene, _scenes.back());
        return;
    }
    // Nothing is left to show: the running scene ends at once.
    if (_running_scene) {
        _running_scene->onExitTransitionDidStart();
        _running_scene->onExit();
        _running_scene->cleanup();
        safeRelease(_running_scene);
    }
}

void Director::switchScene()
{
    if (!_next_scene)
        return;
    Scene* next = _next_scene;
    // Cleared before any callback runs, so a scene requested from onExit or onEnter is kept for
    // the next frame.
    _next_scene = nullptr;
    if (_running_scene) {
        _running_scene->onExitTransitionDidStart();
        _running_scene->onExit();
        if (_send_cleanup)
            _running_scene->cleanup();
        _running_scene->release();
    }
    _running_scene = next; // takes the reference _next_scene held
    _running_scene->onEnter();
    _running_scene->onEnterTransitionDidFinish();
}

// Ids start at 1, so 0 reports an empty listener. They only grow, and the map sorts by id, which
// gives calls in order of adding.
int Director::addBeforeUpdateListener(std::function<void()> listener)
{
    if (!listener)
        return 0;
    int id = _next_listener++;
    _before_update.emplace(id, std::move(listener));
    return id;
}

void Director::removeBeforeUpdateListener(int id)
{
    _before_update.erase(id);
}

void Director::mainLoop(float dt)
{
    if (!_animating)
        return;
    if (dt < 0)
        dt = float(_animation_interval);
    // The zero step applies to one frame and overrides both a given dt and the default interval.
    if (_next_delta_time_zero) {
        _next_delta_time_zero = false;
        dt = 0;
    }
    _delta_time = dt;

    // Listeners added while dispatching wait for the next frame; removed ones are skipped. Each is
    // called through a copy because it may remove itself.
    std::vector<int> ids;
    ids.reserve(_before_update.size());
    for (auto& entry : _before_update)
        ids.push_back(entry.first);
    for (int id : ids) {
        auto it = _before_update.find(id);
        if (it == _before_update.end())
            continue;
        std::function<void()> listener = it->second;
        listener();
    }

    _scheduler.update(dt);
    // The scale is read after the scheduler ran, so a change made there already counts here: dt
    // 0.02 at scale 0.5 gives the actions 0.01.
    _action_manager.update(dt * _scheduler.getTimeScale());
    switchScene();
    if (_running_scene) {
        _running_scene->visit(&_renderer, Mat4::identity(), 0);
        _renderer.render();
    }
    // The pool is cleared after rendering because queued commands can be members of nodes that
    // only the pool keeps alive.
    AutoreleasePool::getInstance()->clear();
    ++_total_frames;
}

void Director::runFrames(int n)
{
    for (int i = 0; i < n; ++i)
        mainLoop(float(_animation_interval));
}

} // namespace engine
