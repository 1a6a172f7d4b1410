#include "mylib/component/DragScrollLayer.h"

#include <cmath>

#include "engine/seams.h"
#include "mylib/component/RichButton.h"

namespace
{

// Every button under the node that a touch holds lets that touch go without a click.
void cancelClicks(engine::Node* node)
{
    for (engine::Node* child : node->getChildren()) {
        if (auto* button = dynamic_cast<RichButton*>(child))
            button->cancelClick();
        cancelClicks(child);
    }
}

} // namespace

DragScrollLayer* DragScrollLayer::create()
{
    return engine::createWithInit<DragScrollLayer>();
}

DragScrollLayer* DragScrollLayer::createWithSize(const engine::Size& size)
{
    auto* view = new DragScrollLayer();
    if (view->initWithSize(size)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool DragScrollLayer::init()
{
    return initWithSize(engine::Size());
}

bool DragScrollLayer::initWithSize(const engine::Size& size)
{
    if (!ViewNode::init())
        return false;
    setTouchEnabled(true);
    setClipChildren(true);
    setContentSize(size);
    createContainer();
    _container->setContentSize(size);
    return true;
}

void DragScrollLayer::createContainer()
{
    if (_container)
        _container->removeFromParent();
    _container = engine::Node::create();
    _container->setPosition(_offset);
    addChild(_container);
}

void DragScrollLayer::onNodeLoaded(engine::Node* node, engine::NodeLoader* loader)
{
    ViewNode::onNodeLoaded(node, loader);
    createContainer();
}

// Items

void DragScrollLayer::addItem(engine::Node* node)
{
    if (node)
        _container->addChild(node);
}

void DragScrollLayer::removeItem(engine::Node* node)
{
    if (node)
        _container->removeChild(node, true);
}

void DragScrollLayer::removeItemWithTag(int tag)
{
    if (tag != -1)
        _container->removeChildByTag(tag, true);
}

engine::Node* DragScrollLayer::getItemWithTag(int tag) const
{
    return _container->getChildByTag(tag);
}

void DragScrollLayer::removeAllItems()
{
    _container->removeAllChildren();
}

// Placement

engine::Vec2 DragScrollLayer::anchorInPoints() const
{
    engine::Size s = _container->getContentSize();
    engine::Vec2 a = _container->getAnchorPoint();
    return engine::Vec2(a.x * s.width * _container->getScaleX(), a.y * s.height * _container->getScaleY());
}

engine::Size DragScrollLayer::scaledSize() const
{
    engine::Size s = _container->getContentSize();
    return engine::Size(s.width * _container->getScaleX(), s.height * _container->getScaleY());
}

void DragScrollLayer::setOffset(const engine::Vec2& offset)
{
    _offset = offset;
    _container->setPosition(_offset);
}

void DragScrollLayer::holdWithinBorders(bool x, bool y)
{
    engine::Size l = getContentSize(), s = scaledSize();
    engine::Vec2 a = anchorInPoints();
    engine::Vec2 q = _offset - a;
    if (x)
        q.x = q.x > 0 ? 0 : (q.x < l.width - s.width ? l.width - s.width : q.x);
    if (y)
        q.y = q.y > 0 ? 0 : (q.y < l.height - s.height ? l.height - s.height : q.y);
    setOffset(q + a);
}

void DragScrollLayer::setDisplayCenter(const engine::Vec2& point, bool animated)
{
    engine::Vec2 target(getContentSize().width / 2 - point.x, getContentSize().height / 2 - point.y);
    if (animated)
        _intend_pos = target;
    else
        setOffset(target);
}

void DragScrollLayer::setContainerScaleWithCenter(const engine::Vec2& worldPoint, float scale)
{
    engine::Vec2 p = _container->convertToNodeSpace(worldPoint);
    engine::Size size = _container->getContentSize();
    engine::Vec2 oldAnchor = _container->getAnchorPoint();
    engine::Vec2 oldPosition = _container->getPosition();
    float oldScaleX = _container->getScaleX(), oldScaleY = _container->getScaleY();
    if (size.width > 0 && size.height > 0)
        _container->setAnchorPoint(engine::Vec2(p.x / size.width, p.y / size.height));
    _container->setScale(scale);
    setOffset(engine::Vec2(oldPosition.x + (p.x - oldAnchor.x * size.width) * oldScaleX,
        oldPosition.y + (p.y - oldAnchor.y * size.height) * oldScaleY));
}

void DragScrollLayer::magnify(float fraction, bool animated)
{
    float scale = _container->getScale();
    if (scale >= _max_scale)
        return;
    float step = (_max_scale - _min_scale) * fraction;
    float target = _max_scale;
    if (step > 0) {
        for (int i = 1; i < 100000; ++i) {
            float v = _min_scale + step * float(i);
            if (v > scale) {
                target = v < _max_scale ? v : _max_scale;
                break;
            }
        }
    }
    _intend_scale = target;
    engine::Vec2 center = convertToWorldSpace(engine::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    setContainerScaleWithCenter(center, animated ? scale : target);
}

void DragScrollLayer::minify(float fraction, bool animated)
{
    float scale = _container->getScale();
    if (scale <= _min_scale)
        return;
    float step = (_max_scale - _min_scale) * fraction;
    float target = _min_scale;
    if (step > 0) {
        for (int i = 1; i < 100000; ++i) {
            float v = _max_scale - step * float(i);
            if (v < scale) {
                target = v > _min_scale ? v : _min_scale;
                break;
            }
        }
    }
    _intend_scale = target;
    if (!animated)
        _container->setScale(target);
}

// Motion

bool DragScrollLayer::easedMotion()
{
    bool moved = false;
    float scale = _container->getScale();
    if (scale != _intend_scale) {
        _container->setScale(easeToward(scale, _intend_scale, 0.155f, 0.005f));
        moved = true;
    }
    if (_intend_pos.x != 0 || _intend_pos.y != 0) {
        if (_offset.x == _intend_pos.x && _offset.y == _intend_pos.y) {
            _intend_pos = engine::Vec2();
        } else {
            setOffset(engine::Vec2(
                easeToward(_offset.x, _intend_pos.x, 0.155f, 1), easeToward(_offset.y, _intend_pos.y, 0.155f, 1)));
            moved = true;
        }
    }
    return moved;
}

void DragScrollLayer::inertiaMotion()
{
    engine::Size l = getContentSize(), s = scaledSize();
    engine::Vec2 a = anchorInPoints();
    engine::Vec2 q = _offset - a;
    float qs[2] = { q.x, q.y };
    float vs[2] = { _speed.x, _speed.y };
    float ls[2] = { l.width, l.height };
    float ss[2] = { s.width, s.height };
    float margins[2] = { l.width / 20, l.height / 8 };
    float targets[2];
    for (int i = 0; i < 2; ++i) {
        float low = ls[i] - ss[i];
        if (vs[i] != 0) {
            targets[i] = qs[i] + vs[i];
            float next = std::fabs(vs[i]) <= 1 ? targets[i] : qs[i] + 0.155f * vs[i];
            if (next > margins[i] || next < low - margins[i])
                vs[i] = 0;
            else
                vs[i] = std::fabs(vs[i]) > _sensitivity / 2 ? vs[i] - 0.052f * vs[i] : 0;
        } else {
            targets[i] = qs[i] > 0 ? 0 : (qs[i] < low ? low : qs[i]);
        }
    }
    _speed = engine::Vec2(vs[0], vs[1]);
    if (targets[0] == qs[0] && targets[1] == qs[1])
        return;
    engine::Vec2 corner(easeToward(qs[0], targets[0], 0.155f, 1), easeToward(qs[1], targets[1], 0.155f, 1));
    setOffset(corner + a);
}

void DragScrollLayer::update(float dt)
{
    ViewNode::update(dt);
    if (_touching) {
        auto slow = [this](float v) { return std::fabs(v) > _sensitivity ? v - 0.104f * v : 0.0f; };
        _speed = engine::Vec2(slow(_speed.x), slow(_speed.y));
        _intend_pos = engine::Vec2();
    } else if (easedMotion()) {
        holdWithinBorders(true, true);
    } else {
        inertiaMotion();
        holdWithinBorders(_limit_border_x, _limit_border_y);
    }
    if (_limit_force_x || _limit_force_y)
        holdWithinBorders(_limit_force_x, _limit_force_y);
}

// Touches

bool DragScrollLayer::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    if (!ViewNode::onTouchBegan(touch, event))
        return false;
    _touching = true;
    _moved = false;
    _touch_pos = touch->getLocation();
    _speed = engine::Vec2();
    return true;
}

void DragScrollLayer::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    if (_move_paused)
        return;
    engine::Vec2 p = touch->getLocation();
    engine::Vec2 d = p - _touch_pos;
    if (!_moved && std::fabs(d.x) < _sensitivity && std::fabs(d.y) < _sensitivity)
        return;
    if (!_moved)
        cancelClicks(this);
    _moved = true;
    _speed = engine::Vec2(2.8f * d.x, 2.8f * d.y);
    setOffset(engine::Vec2(_offset.x + 0.67f * d.x, _offset.y + 0.67f * d.y));
    _touch_pos = p;
}

void DragScrollLayer::onTouchEnded(engine::Touch*, engine::Event*)
{
    if (_moved) {
        _last_tap_time = 0;
    } else {
        double now = engine::wallClockSeconds();
        if (_last_tap_time != 0 && now - _last_tap_time < 0.333) {
            bool zoom = true;
            if (_double_click_handler) {
                std::function<bool()> ask = _double_click_handler;
                zoom = ask();
            }
            if (zoom) {
                setContainerScaleWithCenter(_touch_pos, _container->getScale());
                _intend_scale = _container->getScale() < _max_scale ? _max_scale : _min_scale;
            }
            _last_tap_time = 0;
        } else {
            _last_tap_time = now;
        }
    }
    _touching = false;
    _moved = false;
}

void DragScrollLayer::onTouchCancelled(engine::Touch* touch, engine::Event* event)
{
    onTouchEnded(touch, event);
}
