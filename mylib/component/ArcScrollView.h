// Items placed along a circular arc like a wheel seen edge-on: the item at the apex is selected and
// drawn largest, brightest and in front. Dragging up and down turns the wheel, which glides and
// settles on the nearest item; it can also spin on and on, or spin turns to a chosen item (a prize
// wheel). The view holds its items; the delegate is not held.
#pragma once

#include <functional>
#include <vector>

#include "mylib/component/ViewNode.h"

class ArcScrollView;

class ArcScrollDelegate
{
public:
    virtual ~ArcScrollDelegate() = default;
    virtual void onSelectChanged(ArcScrollView* view, int index) = 0;
    virtual void onSelectClear(ArcScrollView* view) = 0;
};

class ArcScrollView : public ViewNode
{
public:
    static ArcScrollView* create();
    static ArcScrollView* createReversal();
    ~ArcScrollView() override;

    bool init() override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    virtual ArcScrollDelegate* getDelegate() const { return _delegate; }
    virtual void setDelegate(ArcScrollDelegate* delegate) { _delegate = delegate; }
    virtual bool getReversal() const { return _reversal; }
    virtual void setReversal(bool on) { _reversal = on; }
    virtual const engine::Size& getArcSize() const { return _arc_size; }
    virtual void setArcSize(const engine::Size& size);
    virtual float getItemScale() const { return _item_scale; }
    virtual void setItemScale(float scale) { _item_scale = scale; }
    virtual float getSegment() const { return _segment; }
    virtual void setSegment(float segment) { _segment = segment; }
    virtual int getSelectIndex() const { return _select_index; }
    virtual int getIntendIndex() const { return _intend_index; }
    virtual void setIntendIndex(int index) { _intend_index = index; }
    virtual float getRadius() const { return _radius; }
    virtual void setRadius(float radius) { _radius = radius; }

    void addItem(engine::Node* node, bool relayout);
    // Adds the nodes of a list ended by null, then lays out.
    void addItems(engine::Node* node, ...);
    bool replaceItem(int index, engine::Node* node);
    void removeAllItems();
    engine::Node* getItemByIndex(int index) const;
    engine::Node* getSelectItem() const { return getItemByIndex(_select_index); }
    std::size_t getItemCount() const { return _items.size(); }
    void selectIndexWithAnimate(int index, bool animated);
    int calculateIndexWithTheta(float theta) const;
    void updateSelectIndex();
    void updateLayout();

    void runLoop() { _run_state = -1; }
    void stopRunning() { _run_state = -2; }
    void runTo(int index, int turns, float duration, const std::function<void()>& onEnd, float delay);
    bool updateRunning();

    const engine::Vec2& getCenter() const { return _center; }
    float getTheta() const { return _theta; }
    // The angle from one item to the next.
    float getStep() const;

private:
    void inertiaMotion();

    ArcScrollDelegate* _delegate = nullptr;
    bool _reversal = false;
    engine::Size _arc_size;
    float _item_scale = 1.0f;
    float _segment = 4.8f;
    int _select_index = -1;
    int _intend_index = -1;
    float _radius = 1.0f;

    engine::Node* _container = nullptr;
    std::vector<engine::Node*> _items;
    engine::Vec2 _center;
    float _arc_angle = 0;
    bool _touching = false;
    engine::Vec2 _touch_pos;
    float _theta = 0;
    float _speed = 0;
    int _run_state = -2;
};
