// The process-wide overlay that carries one dragged item across screens: a layer of the window's
// size that watches every touch without taking it from other receivers, keeps the item under the
// finger and, on release, hands it with the release point to the screen's drop function. A
// release that no drop function takes puts the item back where it came from (its old parent and
// place), so nothing is lost. It holds the item while carrying it.
#pragma once

#include <functional>

#include "engine/scene.h"

class DragView : public engine::Layer
{
public:
    using Func = std::function<void(engine::Node* item, const engine::Vec2& worldPoint)>;

    static DragView* singleton();
    static void destroySingleton();
    ~DragView() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    virtual engine::Node* getDragItem() const { return _drag_item; }
    virtual void setDragItem(engine::Node* node);
    virtual const engine::Vec2& getDownPosition() const { return _down_position; }
    virtual const engine::Vec2& getTouchPosition() const { return _touch_position; }
    virtual const engine::Vec2& getDragPosition() const { return _drag_position; }
    virtual bool getEaseMotion() const { return _ease_motion; }
    virtual void setEaseMotion(bool on) { _ease_motion = on; }
    virtual const Func& getDraggingFunc() const { return _dragging_func; }
    virtual void setDraggingFunc(const Func& f) { _dragging_func = f; }
    virtual const Func& getDroppedFunc() const { return _dropped_func; }
    virtual void setDroppedFunc(const Func& f) { _dropped_func = f; }
    virtual const Func& getUpdateFunc() const { return _update_func; }
    virtual void setUpdateFunc(const Func& f) { _update_func = f; }
    virtual bool getIsDrag() const { return _is_drag; }
    virtual void setIsDrag(bool on) { _is_drag = on; }
    virtual bool getDragging() const { return _dragging; }

    void cancelDrag();

private:
    DragView() = default;
    void end(engine::Touch* touch);

    engine::Node* _drag_item = nullptr;
    // Where the item stood before it was carried: its parent (held), place and order.
    engine::Node* _home_parent = nullptr;
    engine::Vec2 _home_position;
    int _home_z = 0;
    engine::Vec2 _down_position;
    engine::Vec2 _touch_position;
    engine::Vec2 _drag_position;
    bool _ease_motion = false;
    Func _dragging_func;
    Func _dropped_func;
    Func _update_func;
    bool _is_drag = true;
    bool _dragging = false;
};
