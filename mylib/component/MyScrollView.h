// The recycling lists of the screens: a clipped view that shows a long row or column of equal-sized
// items, asks its data source only for the items in view and takes back, for reuse, the nodes that
// scroll out of sight, so scrolling costs the same whatever the count. It scrolls by dragging with
// inertia, springs back at its ends, can ease to an index and tells its delegate of touches,
// clicks and the item at its leading edge. PageScrollLayer snaps to whole items. The data source
// and the delegate are not held and must outlive the list.
#pragma once

#include <map>
#include <vector>

#include "mylib/component/ViewNode.h"

class MyScrollLayer;

class MyScrollDataSource
{
public:
    virtual ~MyScrollDataSource() = default;
    virtual int numberOfItems(MyScrollLayer* list) = 0;
    virtual engine::Size itemSize(MyScrollLayer* list) = 0;
    // Never null: usually dequeueItem() refilled, or a new node.
    virtual engine::Node* itemAtIndex(MyScrollLayer* list, int index) = 0;
    virtual void itemUpdatePosition(MyScrollLayer*, int, engine::Node*, float) { }
};

class MyScrollDelegate
{
public:
    virtual ~MyScrollDelegate() = default;
    virtual void onItemChanged(MyScrollLayer*, int) { }
    virtual void onItemClear(MyScrollLayer*) { }
    virtual void onItemClicked(MyScrollLayer* list, int index) = 0;
    virtual void onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2& point) = 0;
    virtual void onScrollTouchMove(MyScrollLayer* list, const engine::Vec2& point) = 0;
    virtual void onScrollTouchUp(MyScrollLayer*, int, const engine::Vec2&) { }
};

class MyScrollLayer : public ViewNode
{
public:
    static MyScrollLayer* create();
    static MyScrollLayer* createWithSize(
        const engine::Size& size, MyScrollDataSource* dataSource, MyScrollDelegate* delegate);
    ~MyScrollLayer() override;

    bool init() override;
    void setContentSize(const engine::Size& size) override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;

    virtual bool initWithDataSource(
        MyScrollDataSource* dataSource, MyScrollDelegate* delegate, const engine::Size& size);
    virtual MyScrollDataSource* getDataSource() const { return _data_source; }
    virtual void setDataSource(MyScrollDataSource* source) { _data_source = source; }
    virtual MyScrollDelegate* getDelegate() const { return _delegate; }
    virtual void setDelegate(MyScrollDelegate* delegate) { _delegate = delegate; }
    virtual bool getVertical() const { return _vertical; }
    virtual void setVertical(bool on) { _vertical = on; }
    virtual bool getMovePaused() const { return _move_paused; }
    virtual void setMovePaused(bool on) { _move_paused = on; }
    virtual bool getAdjustingItem() const { return _adjusting_item; }
    virtual void setAdjustingItem(bool on) { _adjusting_item = on; }
    virtual int getDisplayItems() const { return _display_items; }
    virtual void setDisplayItems(int count) { _display_items = count; }
    virtual float getSensitivity() const { return _sensitivity; }
    virtual void setSensitivity(float s) { _sensitivity = s; }
    virtual bool getClickMove() const { return _click_move; }
    virtual void setClickMove(bool on) { _click_move = on; }
    virtual int getIntendIndex() const { return _intend_index; }
    virtual const engine::Size& getInterval() const { return _interval; }
    virtual void setInterval(const engine::Size& gap) { _interval = gap; }
    virtual const engine::Vec2& getStartOffset() const { return _start_offset; }
    virtual void setStartOffset(const engine::Vec2& offset) { _start_offset = offset; }
    virtual const engine::Vec2& getOffset() const { return _offset; }
    virtual int getCurrentItemIndex() const { return _current_item_index; }
    virtual engine::Node* getTouchItem() const { return _touch_item; }
    virtual void setTouchItem(engine::Node* node);

    void createContainer();
    engine::Node* getContainer() const { return _container; }
    void reload(bool animated);
    engine::Node* dequeueItem();
    engine::Node* getItemByIndex(int index) const;
    void forEachUsingItem(const std::function<void(engine::Node*)>& function) const;
    void setOffset(const engine::Vec2& offset);
    void setClipSize(const engine::Size& size);
    void selectIndexWithAnimate(int index, bool animated);
    engine::Node* insertItemAtIndex(int index);
    engine::Node* deleteItemAtIndex(int index);
    void recycleItem(engine::Node* node);
    void updateItemsContent();

    engine::Vec2 calItemPosition(int index);
    int calItemIndex(const engine::Vec2& point, bool clamped);
    int calFrontItemIndex(bool clamped);
    int calBackItemIndex(bool clamped);
    int calCurrentItemIndex(bool clamped);
    int calNumberOfItemsInDisplay();
    // How many nodes the list holds, shown and kept for reuse.
    std::size_t getUsingCount() const { return _using.size(); }
    std::size_t getRecycledCount() const { return _recycled.size(); }
    float getSpeed() const { return _speed; }

protected:
    int count();
    engine::Size size();
    int clampIndex(int index, int n) const;
    // The step from one slot to the next along the axis.
    float step();
    void addItemAtIndex(int index, const engine::Vec2* start = nullptr);
    void hideIntoPool(engine::Node* node);
    bool adjustingMotion();
    bool intendMotion();
    bool inertiaMotion();
    // The offset moved toward the target; false when it is there already.
    bool moveOffsetToward(const engine::Vec2& target);
    engine::Vec2 clampOffset(const engine::Vec2& offset);
    // False when the move does not count (paused, or still within the sensitivity square).
    bool baseTouchMoved(engine::Touch* touch, bool setSpeed, bool clearTouchItem);

    MyScrollDataSource* _data_source = nullptr;
    MyScrollDelegate* _delegate = nullptr;
    bool _vertical = true;
    bool _move_paused = false;
    bool _adjusting_item = false;
    int _display_items = 1;
    float _sensitivity = 8;
    bool _click_move = false;
    int _intend_index = -1;
    engine::Size _interval;
    engine::Vec2 _start_offset;
    engine::Vec2 _offset;
    int _current_item_index = -1;
    engine::Node* _touch_item = nullptr;

    engine::Node* _container = nullptr;
    std::map<int, engine::Node*> _using;
    std::vector<engine::Node*> _recycled;
    engine::Size _clip_size;
    engine::Vec2 _touch_pos;
    bool _touching = false;
    bool _moved = false;
    float _speed = 0;
    engine::CustomCommand _scissor_on_command;
    engine::CustomCommand _scissor_off_command;
};

class PageScrollLayer : public MyScrollLayer
{
public:
    static PageScrollLayer* create();
    static PageScrollLayer* createWithSize(
        const engine::Size& size, MyScrollDataSource* dataSource, MyScrollDelegate* delegate);

    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    int _page_direction = 0;
    float _still_time = 0;
};

class MyScrollLayerLoader : public NodeLoaderOf<MyScrollLayer>
{
public:
    static MyScrollLayerLoader* create() { return createLoader<MyScrollLayerLoader>(); }
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
};

class PageScrollLayerLoader : public MyScrollLayerLoader
{
public:
    static PageScrollLayerLoader* create() { return createLoader<PageScrollLayerLoader>(); }
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override { return PageScrollLayer::create(); }
};
