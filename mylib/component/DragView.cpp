#include "mylib/component/DragView.h"

#include "engine/director.h"
#include "mylib/component/ViewNode.h"

namespace
{

DragView* s_drag_view = nullptr;

} // namespace

DragView* DragView::singleton()
{
    if (!s_drag_view) {
        s_drag_view = new DragView();
        if (!s_drag_view->init()) {
            delete s_drag_view;
            s_drag_view = nullptr;
        }
    }
    return s_drag_view;
}

void DragView::destroySingleton()
{
    if (s_drag_view) {
        DragView* view = s_drag_view;
        s_drag_view = nullptr;
        view->release();
    }
}

DragView::~DragView()
{
    engine::safeRelease(_drag_item);
    engine::safeRelease(_home_parent);
}

bool DragView::init()
{
    if (!Layer::init())
        return false;
    setContentSize(engine::Director::getInstance()->getWinSize());
    setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

void DragView::onEnter()
{
    Layer::onEnter();
    scheduleUpdate();
}

void DragView::onExit()
{
    unscheduleUpdate();
    Layer::onExit();
}

void DragView::setDragItem(engine::Node* node)
{
    if (node == _drag_item)
        return;
    if (engine::Node* old = _drag_item) {
        _drag_item = nullptr;
        if (old->getParent() == this)
            old->removeFromParentAndCleanup(true);
        old->release();
    }
    engine::safeRelease(_home_parent);
    if (!node)
        return;
    node->retain();
    _drag_item = node;
    if (node->getParent() && node->getParent() != this) {
        _home_parent = node->getParent();
        _home_parent->retain();
        _home_position = node->getPosition();
        _home_z = node->getLocalZOrder();
    }
    if (!_ease_motion)
        node->setPosition(_drag_position);
    if (!node->getParent())
        addChild(node);
}

void DragView::cancelDrag()
{
    setDragItem(nullptr);
    _dragging_func = nullptr;
    _dropped_func = nullptr;
    _update_func = nullptr;
}

bool DragView::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    _dragging = true;
    _down_position = _touch_position = touch->getLocation();
    _drag_position = convertToNodeSpace(_touch_position);
    return true;
}

void DragView::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    _touch_position = touch->getLocation();
    if (_drag_item) {
        if (!_ease_motion)
            _drag_item->setPosition(_drag_position);
        if (_dragging_func) {
            Func f = _dragging_func;
            f(_drag_item, _touch_position);
        }
    }
    _drag_position = convertToNodeSpace(_touch_position);
}

void DragView::end(engine::Touch* touch)
{
    _dragging = false;
    _touch_position = touch->getLocation();
    if (_drag_item && _is_drag) {
        if (!_ease_motion)
            _drag_item->setPosition(_drag_position);
        engine::Node* item = _drag_item;
        item->retain();
        engine::Node* home = _home_parent;
        engine::safeRetain(home);
        engine::Vec2 homePosition = _home_position;
        int homeZ = _home_z;
        setDragItem(nullptr);
        engine::Vec2 before = item->getPosition();
        if (_dropped_func) {
            Func f = _dropped_func;
            f(item, _touch_position);
        }
        // What no receiver took goes back where it came from.
        if (home && !item->getParent())
            home->addChild(item, homeZ);
        if (home && item->getParent() == home && item->getPosition() == before)
            item->setPosition(homePosition);
        engine::safeRelease(home);
        item->release();
        _dragging_func = nullptr;
        _dropped_func = nullptr;
        _update_func = nullptr;
    }
    _drag_position = convertToNodeSpace(_touch_position);
}

void DragView::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    end(touch);
}

void DragView::onTouchCancelled(engine::Touch* touch, engine::Event*)
{
    end(touch);
}

void DragView::update(float)
{
    if (!_drag_item)
        return;
    if (_ease_motion) {
        engine::Vec2 p = _drag_item->getPosition();
        _drag_item->setPosition(
            easeToward(p.x, _drag_position.x, 0.309f, 1), easeToward(p.y, _drag_position.y, 0.309f, 1));
    }
    if (_update_func) {
        Func f = _update_func;
        f(_drag_item, _touch_position);
    }
}
