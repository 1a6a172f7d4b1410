#include "engine/director.h"

#include <vector>

#include "engine/ref.h"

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

void Director::destroyInstance()
{
    Director* director = g_director;
    g_director = nullptr;
    delete director;
}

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
    AutoreleasePool::getInstance()->clear();
    ++_total_frames;
}

void Director::runFrames(int n)
{
    for (int i = 0; i < n; ++i)
        mainLoop(float(_animation_interval));
}

} // namespace engine
