/*
 * Sets up window-sized scenes and layers and ties a layer's touch settings to one event listener.
 * Switching touch on builds a listener of the kind the current mode asks for, with lambdas that
 * forward to the layer's virtual handlers. Switching it off, or destroying the layer, takes the
 * listener out of the dispatcher again. The mode is read only while the listener is built, so a
 * mode change rebuilds it, whereas swallowing can be changed in place.
 */
#include "engine/scene.h"

#include "engine/director.h"

namespace engine
{

Scene* Scene::create()
{
    return createWithInit<Scene>();
}

namespace
{

// Scenes and layers cover the window from the origin.
void coverWindow(Node* node)
{
    // With the anchor ignored for positioning, the centre anchor set next does not shift the node
    // off the origin.
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Director::getInstance()->getWinSize());
}

} // namespace

bool Scene::init()
{
    if (!Node::init())
        return false;
    coverWindow(this);
    return true;
}

Layer* Layer::create()
{
    return createWithInit<Layer>();
}

Layer::~Layer()
{
    // The listener's lambdas hold a bare this, so it has to leave the dispatcher before the layer
    // is gone.
    dropTouchListener();
}

bool Layer::init()
{
    if (!Node::init())
        return false;
    coverWindow(this);
    return true;
}

void Layer::dropTouchListener()
{
    if (!_touch_listener)
        return;
    // Without a director there is no dispatcher to leave, and only the layer's own reference is
    // given back.
    if (Director* director = Director::instanceIfAny())
        director->getEventDispatcher()->removeEventListener(_touch_listener);
    safeRelease(_touch_listener);
}

void Layer::setTouchEnabled(bool on)
{
    // Returning on an equal value keeps a repeated call from building the listener again.
    if (on == _touch_enabled)
        return;
    _touch_enabled = on;
    dropTouchListener();
    if (!on)
        return;
    if (_touch_mode == Touch::DispatchMode::ONE_BY_ONE) {
        auto* listener = EventListenerTouchOneByOne::create();
        // Taken from the stored flag, so a setSwallowsTouches made while touch was off still
        // counts.
        listener->setSwallowTouches(_swallows);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touch_listener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        _touch_listener = listener;
    }
    // The layer's own reference, given back in dropTouchListener.
    _touch_listener->retain();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, this);
}

void Layer::setTouchMode(Touch::DispatchMode mode)
{
    if (mode == _touch_mode)
        return;
    _touch_mode = mode;
    if (_touch_enabled) {
        // A lone setTouchEnabled(true) would return early because the flag is already set. The new
        // mode is stored before this, since the rebuild reads it.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool on)
{
    _swallows = on;
    // The type check guards the cast; for an all-at-once listener only the flag is stored.
    if (_touch_listener && _touch_listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(_touch_listener)->setSwallowTouches(on);
}

bool Layer::onTouchBegan(Touch*, Event*)
{
    // A layer that wants to claim touches in one-by-one mode overrides this and returns true.
    return false;
}

void Layer::onTouchMoved(Touch*, Event*) { }
void Layer::onTouchEnded(Touch*, Event*) { }
void Layer::onTouchCancelled(Touch*, Event*) { }
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) { }
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) { }
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) { }
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) { }

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color)
{
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init())
        return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Must follow Layer::init, which sets the window's size: a 100 by 50 layer would otherwise end
    // up covering the window.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    recordDraw(renderer, transform, "rect");
}

} // namespace engine
