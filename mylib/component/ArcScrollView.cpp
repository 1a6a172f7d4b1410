/*
 * Turns one angle, _theta, into the place, scale, shade and depth of each item: item i stands
 * getStep() * i - _theta away from the apex. Touches, inertia, the endless loop and the spin of
 * runTo() change _theta and then call updateLayout(), which first refreshes the selected index and
 * tells the delegate if it changed. _run_state decides who drives: -2 leaves the wheel to inertia,
 * -1 loops, and an item index means a runTo() spin. setArcSize() supplies the centre, radius and
 * arc angle that a layout needs, so init() calls it early.
 */
#include "mylib/component/ArcScrollView.h"

#include <cmath>
#include <cstdarg>

#include "engine/actions.h"
#include "engine/director.h"
#include "mylib/component/CustomAction.h"

namespace
{

const float kPi = 3.14159265358979f;

} // namespace

ArcScrollView* ArcScrollView::create()
{
    return engine::createWithInit<ArcScrollView>();
}

ArcScrollView* ArcScrollView::createReversal()
{
    // _reversal has to be set before init(), which calls setArcSize(), and that reads the flag to
    // choose the side of the apex.
    auto* view = new ArcScrollView();
    view->_reversal = true;
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ArcScrollView::~ArcScrollView()
{
    for (engine::Node* item : _items)
        item->release();
}

bool ArcScrollView::init()
{
    if (!ViewNode::init())
        return false;
    float height = engine::Director::getInstance()->getWinSize().height;
    setArcSize(engine::Size(200, height));
    setContentSize(engine::Size(200 * 1.6f, height));
    setTouchEnabled(true);
    _container = engine::Node::create();
    addChild(_container);
    return true;
}

void ArcScrollView::setArcSize(const engine::Size& size)
{
    _arc_size = size;
    float w = size.width, h = size.height;
    float a = _reversal ? w : 0, d = _reversal ? 0 : w;
    if (d == a) {
        // A flat arc has no circle through it: everything stands at its apex.
        _center = engine::Vec2(d, h / 2);
        _radius = 0;
        _arc_angle = 0;
        return;
    }
    // The centre is equally far from an arc end (a, 0) and the apex (d, h / 2), which solves to
    // this x. For w = 200 and h = 640, not reversed: (40000 - 102400) / 400 = -156, so the radius
    // is 356 and the arc angle 2 * atan(320 / 156), about 2.23. Reversed, cx is 356 and the arc
    // angle about -2.23, so the step is negative too.
    float cx = (d * d - a * a - h * h / 4) / (2 * (d - a));
    _center = engine::Vec2(cx, h / 2);
    _radius = std::fabs(d - cx);
    // With h = 2 * w the centre is level with the arc's ends: a half circle, where the division
    // would be by zero.
    _arc_angle = a - cx != 0 ? 2 * std::atan((h / 2) / (a - cx)) : kPi;
    if (_reversal)
        _center.x -= 1.5f * _radius;
}

float ArcScrollView::getStep() const
{
    return _segment != 0 ? _arc_angle / _segment : 0;
}

// Items

void ArcScrollView::addItem(engine::Node* node, bool relayout)
{
    if (!node)
        return;
    // This reference is the view's own, besides the container's, and is given back on replacement,
    // removal or destruction.
    node->retain();
    _items.push_back(node);
    _container->addChild(node);
    if (relayout)
        updateLayout();
}

void ArcScrollView::addItems(engine::Node* node, ...)
{
    va_list args;
    va_start(args, node);
    for (engine::Node* n = node; n; n = va_arg(args, engine::Node*))
        addItem(n, false);
    va_end(args);
    updateLayout();
}

bool ArcScrollView::replaceItem(int index, engine::Node* node)
{
    if (index < 0 || index >= int(_items.size()) || !node || _items[std::size_t(index)] == node)
        return false;
    engine::Node* old = _items[std::size_t(index)];
    _container->removeChild(old, true);
    old->release();
    node->retain();
    _items[std::size_t(index)] = node;
    _container->addChild(node);
    return true;
}

void ArcScrollView::removeAllItems()
{
    _container->removeAllChildren();
    for (engine::Node* item : _items)
        item->release();
    _items.clear();
    updateLayout();
}

engine::Node* ArcScrollView::getItemByIndex(int index) const
{
    return index >= 0 && index < int(_items.size()) ? _items[std::size_t(index)] : nullptr;
}

// Selection and layout

int ArcScrollView::calculateIndexWithTheta(float theta) const
{
    int n = int(_items.size());
    float step = getStep();
    if (n == 0)
        return -1;
    if (step == 0)
        return 0;
    // Rounds to the nearest item: step 0.5 and theta 0.8 give floor(1.6 + 0.5) = 2. The clamp maps
    // an angle past either end to the end item, which is how an overshooting wheel finds its way
    // back.
    int i = int(std::floor(theta / step + 0.5f));
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

void ArcScrollView::updateSelectIndex()
{
    int index = calculateIndexWithTheta(_theta);
    if (index == _select_index)
        return;
    // Stored before the delegate is called, so getSelectIndex() already gives the new index inside
    // the callback.
    _select_index = index;
    if (!_delegate)
        return;
    if (index >= 0)
        _delegate->onSelectChanged(this, index);
    else
        _delegate->onSelectClear(this);
}

void ArcScrollView::selectIndexWithAnimate(int index, bool animated)
{
    if (index < 0 || index >= int(_items.size()))
        index = -1;
    _speed = 0;
    if (animated) {
        _intend_index = index;
        return;
    }
    _select_index = index;
    _intend_index = -1;
    _theta = getStep() * float(index);
    updateLayout();
}

void ArcScrollView::updateLayout()
{
    updateSelectIndex();
    float step = getStep();
    for (std::size_t i = 0; i < _items.size(); ++i) {
        float phi = step * float(i) - _theta;
        // v falls from 1 at the apex to 0 half a turn away. At phi = 0 the scale is 1.2, the shade
        // 255 and the z-order 100; at phi = pi / 2, v is 0.5, so the scale stops at its floor of
        // 0.7, the shade is int(31.875) = 31 and the z-order 50.
        float u = std::fabs(phi / kPi);
        float v = std::fmin(std::fabs(1 - u), 1.0f);
        engine::Node* item = _items[i];
        item->setScale(_item_scale * std::fmax(1.2f * v, 0.7f));
        item->setPosition(_center.x + _radius * std::cos(phi), _center.y + _radius * std::sin(phi));
        int c = int(255 * v * v * v);
        c = c < 0 ? 0 : (c > 255 ? 255 : c);
        item->setColor(engine::Color3B(uint8_t(c), uint8_t(c), uint8_t(c)));
        item->setOpacity(uint8_t(c));
        item->setLocalZOrder(int(100 * v));
    }
}

// Motion

void ArcScrollView::inertiaMotion()
{
    if (_touching) {
        // The speed fades while the finger rests, so a drag that pauses before release does not
        // fling the wheel.
        _speed = std::fabs(_speed) > 0.04f ? _speed - 0.155f * _speed : 0;
        return;
    }
    if (_items.empty())
        return;
    float step = getStep();
    if (_intend_index != -1) {
        float target = step * float(_intend_index);
        if (_theta == target) {
            _intend_index = -1;
        } else {
            _theta = easeToward(_theta, target, 0.155f, 0.005f);
            updateLayout();
        }
        return;
    }
    if (_speed != 0) {
        _theta -= _speed;
        // The return on an empty list above keeps size() - 1 from wrapping. The glide may run pi /
        // 4 beyond the first or last item before it is halted; reversed, m is negative and the two
        // limits change sides.
        float m = step * float(_items.size() - 1);
        float quarter = kPi / 4;
        bool past
            = _reversal ? (_theta > quarter || _theta < m - quarter) : (_theta < -quarter || _theta > m + quarter);
        if (past)
            _speed = 0;
        else
            _speed = std::fabs(_speed) > 0.02f ? _speed - 0.104f * _speed : 0;
        updateLayout();
        return;
    }
    // With no touch, goal or speed left, the wheel settles on the nearest item.
    float target = step * float(calculateIndexWithTheta(_theta));
    float next = easeToward(_theta, target, 0.155f, 0.005f);
    if (next != _theta) {
        _theta = next;
        updateLayout();
    }
}

bool ArcScrollView::updateRunning()
{
    if (_run_state == -2)
        return false;
    if (_run_state == -1) {
        // A fixed step per frame, whatever dt is: 32 frames make a full turn.
        _theta += _reversal ? -kPi / 16 : kPi / 16;
        if (_theta >= 2 * kPi)
            _theta -= 2 * kPi;
        else if (_theta <= -2 * kPi)
            _theta += 2 * kPi;
        updateLayout();
    }
    return true;
}

void ArcScrollView::update(float dt)
{
    ViewNode::update(dt);
    if (!updateRunning())
        inertiaMotion();
}

void ArcScrollView::runTo(int index, int turns, float duration, const std::function<void()>& onEnd, float delay)
{
    // The index stays here after the spin ends, so inertia stays off until stopRunning() is
    // called.
    _run_state = index;
    float theta0 = _theta;
    float step = getStep();
    float full = 2 * kPi * float(turns);
    float target = step * float(index) + (step > 0 ? full : -full);
    stopAllActions();
    auto* spin = CustomAction::create(duration, [this, theta0, target](engine::Node*, float t) {
        // Worked out from the captured start each time, so wrapping _theta below does not disturb
        // the rest of the spin.
        _theta = theta0 + t * (target - theta0);
        // The remainder, not repeated steps: far from zero a step of one turn no longer changes a float.
        if (_theta <= -2 * kPi)
            _theta = std::fmod(_theta, 2 * kPi);
        updateLayout();
    });
    // Copied because onEnd is a reference and the callback runs long after this method has
    // returned.
    std::function<void()> end = onEnd;
    runAction(engine::Sequence::create(engine::EaseBackOut::create(spin), engine::DelayTime::create(delay),
        engine::CallFunc::create([end] {
            if (end)
                end();
        }),
        nullptr));
}

// Touches

bool ArcScrollView::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    if (!ViewNode::onTouchBegan(touch, event))
        return false;
    _intend_index = -1;
    _touching = true;
    _speed = 0;
    _touch_pos = touch->getLocation();
    return true;
}

void ArcScrollView::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    _intend_index = -1;
    engine::Vec2 p = touch->getLocation();
    float delta = (p.y - _touch_pos.y) / kPi * 0.005f;
    _theta -= delta;
    // Keeps the largest step of the drag as the release speed, in the sign that inertiaMotion()
    // subtracts.
    if (std::fabs(_speed) < std::fabs(delta))
        _speed = delta;
    _touch_pos = p;
    updateLayout();
}

void ArcScrollView::onTouchEnded(engine::Touch* touch, engine::Event* event)
{
    // Takes in the last stretch of the drag before inertia is let loose.
    onTouchMoved(touch, event);
    _touching = false;
}

void ArcScrollView::onTouchCancelled(engine::Touch* touch, engine::Event* event)
{
    onTouchEnded(touch, event);
}
