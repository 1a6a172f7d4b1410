// Scenes and layers. A scene is the root of what the director shows: it has the window's size and
// stands at the origin. A layer is a node that can take touches: once touch handling is switched on
// it listens (one by one, or all at once) for as long as it runs, and in one-by-one mode the touches
// its onTouchBegan accepts are swallowed unless swallowing is switched off. A colour layer draws a
// filled rectangle of its content size.
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/node.h"

namespace engine
{

class Scene : public Node
{
public:
    static Scene* create();
    bool init() override;

    Scene() = default;
};

class Layer : public Node
{
public:
    static Layer* create();
    ~Layer() override;
    bool init() override;

    virtual void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return _touch_enabled; }
    virtual void setTouchMode(Touch::DispatchMode mode);
    Touch::DispatchMode getTouchMode() const { return _touch_mode; }
    virtual void setSwallowsTouches(bool on);
    bool isSwallowsTouches() const { return _swallows; }

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    Layer() = default;

protected:
    void dropTouchListener();

    bool _touch_enabled = false;
    Touch::DispatchMode _touch_mode = Touch::DispatchMode::ALL_AT_ONCE;
    bool _swallows = true;
    EventListener* _touch_listener = nullptr;
};

class LayerColor : public Layer
{
public:
    static LayerColor* create(const Color4B& color, float width, float height);
    static LayerColor* create(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    LayerColor() = default;
};

} // namespace engine
