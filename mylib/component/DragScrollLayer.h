// A window onto a large content node (its container): the content is dragged in both directions
// with inertia, springs back to or is held at its borders, zooms around a double-tapped point, and
// can be zoomed in steps, centred on a point or eased to one. The view clips its children to its
// box. What screens add as items belongs to the container.
#pragma once

#include <functional>

#include "mylib/component/ViewNode.h"

class DragScrollLayer : public ViewNode
{
public:
    static DragScrollLayer* create();
    static DragScrollLayer* createWithSize(const engine::Size& size);

    bool init() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    virtual bool initWithSize(const engine::Size& size);
    virtual bool getMovePaused() const { return _move_paused; }
    virtual void setMovePaused(bool on) { _move_paused = on; }
    virtual float getSensitivity() const { return _sensitivity; }
    virtual void setSensitivity(float s) { _sensitivity = s; }
    virtual float getMinScale() const { return _min_scale; }
    virtual void setMinScale(float s) { _min_scale = s; }
    virtual float getMaxScale() const { return _max_scale; }
    virtual void setMaxScale(float s) { _max_scale = s; }
    virtual const engine::Vec2& getOffset() const { return _offset; }
    virtual bool getLimitBorderX() const { return _limit_border_x; }
    virtual void setLimitBorderX(bool on) { _limit_border_x = on; }
    virtual bool getLimitBorderY() const { return _limit_border_y; }
    virtual void setLimitBorderY(bool on) { _limit_border_y = on; }
    virtual bool getLimitForceX() const { return _limit_force_x; }
    virtual void setLimitForceX(bool on) { _limit_force_x = on; }
    virtual bool getLimitForceY() const { return _limit_force_y; }
    virtual void setLimitForceY(bool on) { _limit_force_y = on; }
    virtual const std::function<bool()>& getDoubleClickHandler() const { return _double_click_handler; }
    virtual void setDoubleClickHandler(const std::function<bool()>& f) { _double_click_handler = f; }

    void createContainer();
    engine::Node* getContainer() const { return _container; }
    float getContainerScale() const { return _container->getScale(); }
    void setContainerSize(const engine::Size& size) { _container->setContentSize(size); }
    void addItem(engine::Node* node);
    void removeItem(engine::Node* node);
    void removeItemWithTag(int tag);
    engine::Node* getItemWithTag(int tag) const;
    void removeAllItems();
    void setOffset(const engine::Vec2& offset);
    void setDisplayCenter(const engine::Vec2& point, bool animated);
    void magnify(float fraction, bool animated);
    void minify(float fraction, bool animated);
    void setContainerScaleWithCenter(const engine::Vec2& worldPoint, float scale);
    void stopSlide() { _speed = engine::Vec2(); }
    const engine::Vec2& getSpeed() const { return _speed; }
    float getIntendScale() const { return _intend_scale; }

private:
    bool easedMotion();
    void inertiaMotion();
    void holdWithinBorders(bool x, bool y);
    engine::Vec2 anchorInPoints() const;
    engine::Size scaledSize() const;

    bool _move_paused = false;
    float _sensitivity = 8;
    float _min_scale = 1;
    float _max_scale = 4;
    engine::Vec2 _offset;
    bool _limit_border_x = true;
    bool _limit_border_y = true;
    bool _limit_force_x = false;
    bool _limit_force_y = false;
    std::function<bool()> _double_click_handler;

    engine::Node* _container = nullptr;
    engine::Vec2 _touch_pos;
    double _last_tap_time = 0;
    bool _touching = false;
    bool _moved = false;
    engine::Vec2 _speed;
    engine::Vec2 _intend_pos;
    float _intend_scale = 1.0f;
};
