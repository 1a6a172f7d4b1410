/*
 * Scrolls by keeping one offset: touches and the frame update change _offset, the container is
 * moved there, and updateItemsContent derives the indices in view from it. Nodes pass between
 * _using, keyed by index, and the pool _recycled, and the list owns one reference to a node in
 * either; pooled nodes stay hidden children of the container. A vertical list rests at _offset.y
 * equal to its content height and scrolls forward as y grows, a horizontal one rests at x 0 and
 * scrolls forward as x falls. After a touch ends, update runs either the ease to an index or the
 * inertia and spring back.
 */
#include "mylib/component/MyScrollView.h"

#include <cmath>
#include <cstdio>

#include "engine/clipping.h"

namespace
{

// Rounds down, not toward zero, so a point just before the first item gives -1 and not 0: -5 / 110
// is -1. A zero step gives index 0 instead of a division by zero.
int floorDiv(float a, float b)
{
    return b == 0 ? 0 : int(std::floor(a / b));
}

} // namespace

MyScrollLayer* MyScrollLayer::create()
{
    return engine::createWithInit<MyScrollLayer>();
}

MyScrollLayer* MyScrollLayer::createWithSize(
    const engine::Size& size, MyScrollDataSource* dataSource, MyScrollDelegate* delegate)
{
    auto* list = new MyScrollLayer();
    // The new list starts with one reference: autorelease hands it over on success, and a failed
    // init deletes the list and gives null.
    if (list->initWithDataSource(dataSource, delegate, size)) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

// Gives back the one reference held per node in use or in the pool, and the one on the touched
// item. The container is not released, because createContainer takes no reference of its own.
MyScrollLayer::~MyScrollLayer()
{
    for (auto& entry : _using)
        entry.second->release();
    for (engine::Node* node : _recycled)
        node->release();
    engine::safeRelease(_touch_item);
}

bool MyScrollLayer::init()
{
    return initWithDataSource(nullptr, nullptr, engine::Size());
}

bool MyScrollLayer::initWithDataSource(
    MyScrollDataSource* dataSource, MyScrollDelegate* delegate, const engine::Size& size)
{
    if (!ViewNode::init())
        return false;
    setTouchEnabled(true);
    _data_source = dataSource;
    _delegate = delegate;
    // The size is set before the container is made, because createContainer reads the content
    // height to place it at rest.
    setContentSize(size);
    createContainer();
    return true;
}

void MyScrollLayer::createContainer()
{
    if (_container)
        _container->removeFromParent();
    _container = engine::Node::create();
    _container->setPosition(0, getContentSize().height);
    addChild(_container);
}

void MyScrollLayer::onNodeLoaded(engine::Node* node, engine::NodeLoader* loader)
{
    ViewNode::onNodeLoaded(node, loader);
    // Built again at the content height in force now; a list made by init() got its first
    // container while its size was still empty.
    createContainer();
}

// Puts the offset back at rest for the new height, so a resize also returns a vertical list to its
// start. The items in view are not worked out again here.
void MyScrollLayer::setContentSize(const engine::Size& size)
{
    ViewNode::setContentSize(size);
    _offset = engine::Vec2(0, size.height);
    if (_container) {
        _container->setPosition(_offset);
        if (_clip_size.width == 0 && _clip_size.height == 0) {
            setClipSize(size);
            // setClipSize has just stored this size. Clearing it marks the clip as not chosen by
            // the caller, so it goes on following later resizes.
            _clip_size = engine::Size();
        }
    }
}

// Goes beyond storing the size only when the container has been put under a ClippingNode with a
// stencil. The stencil is scaled, not resized: one of 100 by 50 gets scales 2 and 4 for a size of
// 200 by 200.
void MyScrollLayer::setClipSize(const engine::Size& size)
{
    _clip_size = size;
    auto* clip = _container ? dynamic_cast<engine::ClippingNode*>(_container->getParent()) : nullptr;
    if (!clip || !clip->getStencil())
        return;
    engine::Node* stencil = clip->getStencil();
    engine::Size own = stencil->getContentSize();
    stencil->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    if (own.width > 0 && own.height > 0)
        stencil->setScale(size.width / own.width, size.height / own.height);
}

void MyScrollLayer::setTouchItem(engine::Node* node)
{
    engine::assignRef(_touch_item, node);
}

// Index maths

int MyScrollLayer::count()
{
    return _data_source ? _data_source->numberOfItems(this) : 0;
}

engine::Size MyScrollLayer::size()
{
    return _data_source ? _data_source->itemSize(this) : engine::Size();
}

// With n of 0 an index of 0 or more becomes -1 and a negative one becomes 0, so check the count
// before using the result as an index.
int MyScrollLayer::clampIndex(int index, int n) const
{
    if (index < 0)
        return 0;
    return index >= n ? n - 1 : index;
}

float MyScrollLayer::step()
{
    engine::Size s = size();
    return _vertical ? s.height + _interval.height : s.width + _interval.width;
}

// Position in container space, where rows run downward from y 0. With items of 100 by 100 and an
// interval of 10, index 2 lies at y -330 in a vertical list and at x 220 in a horizontal one.
engine::Vec2 MyScrollLayer::calItemPosition(int index)
{
    engine::Size s = size();
    if (_vertical)
        return engine::Vec2(_start_offset.x, _start_offset.y - (s.height + _interval.height) * float(index + 1));
    return engine::Vec2(_start_offset.x + (s.width + _interval.width) * float(index), _start_offset.y);
}

// The reverse of calItemPosition for a point in container space: y -150 with a step of 110 gives
// row 1. Unclamped, the result can be negative or past the last item, which is how touches beside
// the items are told apart.
int MyScrollLayer::calItemIndex(const engine::Vec2& p, bool clamped)
{
    int i = _vertical ? floorDiv(-(p.y - _start_offset.y), step()) : floorDiv(p.x - _start_offset.x, step());
    return clamped ? clampIndex(i, count()) : i;
}

// Index at the leading edge of the view. With content height 330, step 110 and _offset.y 550 the
// list has scrolled by 220, so row 2 comes first.
int MyScrollLayer::calFrontItemIndex(bool clamped)
{
    float ch = getContentSize().height;
    int i = _vertical ? floorDiv(_offset.y + _start_offset.y - ch, step())
                      : floorDiv(-_offset.x - _start_offset.x, step());
    return clamped ? clampIndex(i, count()) : i;
}

// Index at the far edge. An item that begins exactly there counts too: at rest with content height
// 330 and step 110 the result is 3, although rows 0 to 2 fill the view.
int MyScrollLayer::calBackItemIndex(bool clamped)
{
    float cw = getContentSize().width;
    int i = _vertical ? floorDiv(_offset.y + _start_offset.y, step())
                      : floorDiv(cw - _offset.x - _start_offset.x, step());
    return clamped ? clampIndex(i, count()) : i;
}

// Changes over about half an item early instead of at the edge. With height 100 and interval 10, a
// scroll of 49 gives 109 / 110, index 0, and a scroll of 50 gives index 1.
int MyScrollLayer::calCurrentItemIndex(bool clamped)
{
    engine::Size s = size();
    float ch = getContentSize().height;
    int i = _vertical ? floorDiv(_offset.y - ch + _interval.height + s.height / 2, step())
                      : floorDiv(-_offset.x + _interval.width + s.width / 2, step());
    return clamped ? clampIndex(i, count()) : i;
}

int MyScrollLayer::calNumberOfItemsInDisplay()
{
    engine::Size s = size();
    float along = _vertical ? s.height : s.width;
    if (along <= 0)
        return 0;
    return int(std::ceil((_vertical ? getContentSize().height : getContentSize().width) / along));
}

// Limits the scroll so that _display_items items remain at the end. With 10 items, 3 displayed,
// step 110 and content height 330, y stays within 330 to 1100. With no more items than displayed,
// both limits meet at the resting offset. The other axis is left as it is.
engine::Vec2 MyScrollLayer::clampOffset(const engine::Vec2& offset)
{
    int m = std::max(count() - _display_items, 0);
    engine::Vec2 o = offset;
    if (_vertical) {
        float ch = getContentSize().height;
        o.y = std::min(std::max(o.y, ch), ch + step() * float(m));
    } else {
        o.x = std::min(std::max(o.x, -step() * float(m)), 0.0f);
    }
    return o;
}

// Items

engine::Node* MyScrollLayer::dequeueItem()
{
    if (_recycled.empty())
        return nullptr;
    engine::Node* node = _recycled.back();
    _recycled.pop_back();
    // The pool's reference is dropped later, not here, so the node stays alive until
    // addItemAtIndex retains it.
    node->autorelease();
    return node;
}

engine::Node* MyScrollLayer::getItemByIndex(int index) const
{
    auto it = _using.find(index);
    return it == _using.end() ? nullptr : it->second;
}

void MyScrollLayer::forEachUsingItem(const std::function<void(engine::Node*)>& function) const
{
    // Walks a copy, so the function may recycle items or reload without breaking the iteration.
    // The copy holds no references.
    std::map<int, engine::Node*> shown(_using);
    for (auto& entry : shown)
        function(entry.second);
}

// Takes over the caller's reference to the node. If the pool already has the node, that reference
// is released instead, so a node is never pooled twice.
void MyScrollLayer::hideIntoPool(engine::Node* node)
{
    node->setVisible(false);
    if (std::find(_recycled.begin(), _recycled.end(), node) == _recycled.end())
        _recycled.push_back(node);
    else
        node->release();
}

void MyScrollLayer::recycleItem(engine::Node* node)
{
    MYLIB_CHECK_RETURN_VOID(node);
    // Keeps the node alive while its entries in _using are released; this reference then passes to
    // the pool. The emptied index is filled again by the next updateItemsContent.
    node->retain();
    for (auto it = _using.begin(); it != _using.end();) {
        if (it->second == node) {
            node->release();
            it = _using.erase(it);
        } else {
            ++it;
        }
    }
    hideIntoPool(node);
}

// Fills one slot from the data source and takes a reference for _using. A start position other
// than the slot's own lets adjustingMotion slide the node into place.
void MyScrollLayer::addItemAtIndex(int index, const engine::Vec2* start)
{
    MYLIB_CHECK_RETURN_VOID(_data_source);
    engine::Node* node = _data_source->itemAtIndex(this, index);
    MYLIB_CHECK_RETURN_VOID(node);
    node->retain();
    // The data source may return a node that is still in the pool. It has to leave the pool, with
    // the pool's reference, or it could be handed out again while shown.
    auto pooled = std::find(_recycled.begin(), _recycled.end(), node);
    if (pooled != _recycled.end()) {
        _recycled.erase(pooled);
        node->release();
    }
    node->setLocalZOrder(index + 20);
    node->setTag(index);
    node->setPosition(start ? *start : calItemPosition(index));
    if (node->getParent())
        node->setVisible(true);
    else
        _container->addChild(node);
    auto it = _using.find(index);
    if (it != _using.end()) {
        it->second->release();
        it->second = node;
    } else {
        _using[index] = node;
    }
}

void MyScrollLayer::updateItemsContent()
{
    int n = count();
    if (n == 0)
        return;
    int front = calFrontItemIndex(true), back = calBackItemIndex(true);
    // Items out of view go to the pool before new ones are asked for, so dequeueItem can hand out
    // the same nodes within this pass.
    for (auto it = _using.begin(); it != _using.end();) {
        if (it->first < front || it->first > back) {
            hideIntoPool(it->second);
            it = _using.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = front; i <= back; ++i) {
        auto it = _using.find(i);
        if (it != _using.end())
            it->second->setVisible(true);
        else
            addItemAtIndex(i);
    }
    int current = calCurrentItemIndex(true);
    if (current != _current_item_index) {
        // Stored before the call, so an update started from inside the delegate does not report
        // the same index again.
        _current_item_index = current;
        if (_delegate)
            _delegate->onItemChanged(this, current);
    }
    // Asked again because the delegate may have changed the data source just now. The loop below
    // uses a copy since itemUpdatePosition may alter _using.
    if (_data_source) {
        std::map<int, engine::Node*> shown(_using);
        for (auto& entry : shown) {
            engine::Vec2 p = entry.second->getPosition();
            // Place of the item relative to the view, not the container: with no start offset, row
            // 0 at -110 and _offset.y 330 give 220.
            float along = _vertical ? p.y + _offset.y - _start_offset.y : p.x + _offset.x - _start_offset.x;
            _data_source->itemUpdatePosition(this, entry.first, entry.second, along);
        }
    }
}

void MyScrollLayer::reload(bool animated)
{
    for (auto& entry : _using)
        hideIntoPool(entry.second);
    _using.clear();
    int old = _current_item_index;
    // Forgetting the index makes updateItemsContent report the current item even if it is the same
    // as before.
    _current_item_index = -1;
    // An animated reload starts one view length away from rest, where the clamped range holds just
    // item 0. That one node is enough for update to run, and the spring back then draws the list
    // in and fills it.
    float ch = getContentSize().height, cw = getContentSize().width;
    if (_vertical)
        _offset = animated ? engine::Vec2(0, 0) : engine::Vec2(0, ch);
    else
        _offset = animated ? engine::Vec2(cw, 0) : engine::Vec2(0, 0);
    _container->setPosition(_offset);
    updateItemsContent();
    if (old != -1 && count() == 0 && _delegate)
        _delegate->onItemClear(this);
}

// Jumps without clamping. An offset beyond the ends is eased back by later updates, unless the
// list is paused or empty.
void MyScrollLayer::setOffset(const engine::Vec2& offset)
{
    _offset = offset;
    _container->setPosition(_offset);
    updateItemsContent();
}

// An index out of range counts as -1, which cancels a pending ease. Animated, the index is just
// noted and update does the moving. The target may pass the scroll limit: index 9 of 10 with 3
// displayed goes to 9 steps, and the spring back then settles at 7.
void MyScrollLayer::selectIndexWithAnimate(int index, bool animated)
{
    if (index < 0 || index >= count())
        index = -1;
    _speed = 0;
    if (animated) {
        _intend_index = index;
        return;
    }
    if (index >= 0) {
        float ch = getContentSize().height;
        _offset = _vertical ? engine::Vec2(_offset.x, ch + step() * float(index))
                            : engine::Vec2(-step() * float(index), _offset.y);
        _container->setPosition(_offset);
        updateItemsContent();
    }
    _intend_index = -1;
    _current_item_index = index;
}

// The data source must count the new item before this call. Shown items from the index on move up
// by one key and then ease to their new slots.
engine::Node* MyScrollLayer::insertItemAtIndex(int index)
{
    MYLIB_CHECK_RETURN(index >= 0 && index < count(), nullptr);
    int first = _using.empty() ? index : _using.begin()->first;
    // Built as a second map, since renumbering in place would overwrite 4 with 3 before 4 had
    // moved on.
    std::map<int, engine::Node*> moved;
    for (auto& entry : _using) {
        int i = entry.first >= index ? entry.first + 1 : entry.first;
        entry.second->setTag(i);
        entry.second->setLocalZOrder(i + 20);
        moved[i] = entry.second;
    }
    _using.swap(moved);
    int at = index;
    engine::Vec2 start = calItemPosition(index);
    // An insertion before the shown items pushes them all on by one. With 4 to 6 shown and an
    // insertion at 1 they become 5 to 7, so slot 4 is filled, starting from the place of slot 3.
    // The node returned is then that of slot 4, not of the index asked for.
    if (index < first) {
        at = first;
        start = calItemPosition(first - 1);
    }
    addItemAtIndex(at, &start);
    _adjusting_item = true;
    return getItemByIndex(at);
}

// The data source must have dropped the item before this call, which is why an index equal to the
// count is accepted: it was the last one. Returns the removed node, or null if it was not shown.
engine::Node* MyScrollLayer::deleteItemAtIndex(int index)
{
    int n = count();
    MYLIB_CHECK_RETURN(index >= 0 && index <= n, nullptr);
    engine::Node* removed = nullptr;
    auto it = _using.find(index);
    if (it != _using.end()) {
        removed = it->second;
        removed->setLocalZOrder(0);
        _using.erase(it);
        // The list gives up its reference but leaves the node in the container, behind the others,
        // so the caller can animate it and must take it out.
        removed->autorelease();
    }
    _adjusting_item = true;
    int last = _using.empty() ? index : std::max(_using.rbegin()->first, index);
    std::map<int, engine::Node*> moved;
    for (auto& entry : _using) {
        int i = entry.first > index ? entry.first - 1 : entry.first;
        entry.second->setTag(i);
        entry.second->setLocalZOrder(i + 20);
        moved[i] = entry.second;
    }
    _using.swap(moved);
    // The shift frees the last shown slot. With 2 to 5 shown and 3 deleted, 4 and 5 become 3 and
    // 4, and a new item 5 slides in from slot 6 if the data source still has one.
    if (last < n && !_using.count(last)) {
        engine::Vec2 start = calItemPosition(last + 1);
        addItemAtIndex(last, &start);
    }
    return removed;
}

// Motion

bool MyScrollLayer::adjustingMotion()
{
    if (!_adjusting_item)
        return false;
    bool changed = false;
    for (auto& entry : _using) {
        engine::Vec2 slot = calItemPosition(entry.first);
        engine::Vec2 p = entry.second->getPosition();
        engine::Vec2 q(easeToward(p.x, slot.x, 0.309f, 1), easeToward(p.y, slot.y, 0.309f, 1));
        if (q.x != p.x || q.y != p.y) {
            entry.second->setPosition(q);
            changed = true;
        }
    }
    // Ends after a pass in which no node moved, so every shown node is in its slot by then.
    if (!changed)
        _adjusting_item = false;
    return changed;
}

// Reports true on the step that arrives as well, so the caller still refreshes the items for the
// final offset. The refresh is left to the caller.
bool MyScrollLayer::moveOffsetToward(const engine::Vec2& target)
{
    if (target.x == _offset.x && target.y == _offset.y)
        return false;
    _offset = engine::Vec2(easeToward(_offset.x, target.x, 0.155f, 1), easeToward(_offset.y, target.y, 0.155f, 1));
    _container->setPosition(_offset);
    return true;
}

bool MyScrollLayer::intendMotion()
{
    float ch = getContentSize().height;
    engine::Vec2 target = _vertical ? engine::Vec2(_offset.x, ch + step() * float(_intend_index))
                                    : engine::Vec2(-step() * float(_intend_index), _offset.y);
    if (!moveOffsetToward(target))
        _intend_index = -1;
    // True even on arrival, so inertia or page snapping starts on the next frame at the earliest.
    return true;
}

// Eases toward the offset plus the speed while there is speed, and toward the allowed range once
// there is none; that second part is the spring back.
bool MyScrollLayer::inertiaMotion()
{
    engine::Vec2 target;
    if (_speed != 0) {
        target = _vertical ? engine::Vec2(_offset.x, _offset.y + _speed) : engine::Vec2(_offset.x + _speed, _offset.y);
        engine::Size s = size();
        float m = float(std::max(count() - _display_items, 0));
        float ch = getContentSize().height;
        bool out = _vertical ? (_offset.y - ch < 0 || _offset.y - ch > s.height * m)
                             : (_offset.x > 0 || _offset.x < -(s.width * m));
        float magnitude = std::fabs(_speed);
        // The speed fades per frame, whatever dt is. From 100 it drops to 93.8 within the range
        // but to 38.2 beyond the ends. With a sensitivity of 8 it becomes 0 at 4 or less inside
        // and at 16 or less outside.
        if (out)
            _speed = magnitude > 2 * _sensitivity ? _speed - 0.618f * _speed : 0;
        else
            _speed = magnitude > _sensitivity / 2 ? _speed - 0.062f * _speed : 0;
    } else {
        target = clampOffset(_offset);
    }
    return moveOffsetToward(target);
}

void MyScrollLayer::update(float dt)
{
    ViewNode::update(dt);
    if (_touching) {
        // The speed also fades under a resting finger, so a drag that pauses before release does
        // not fling the list.
        _speed = std::fabs(_speed) > _sensitivity ? _speed - 0.155f * _speed : 0;
        return;
    }
    if (_move_paused || _using.empty())
        return;
    adjustingMotion();
    bool moved = _intend_index != -1 ? intendMotion() : inertiaMotion();
    if (moved)
        updateItemsContent();
}

// Touches

bool MyScrollLayer::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    // One finger moves the list; a second one is not taken while the first holds it.
    if (_touching || !ViewNode::onTouchBegan(touch, event))
        return false;
    _touching = true;
    _moved = false;
    _touch_pos = touch->getLocation();
    _intend_index = -1;
    if (!_using.empty()) {
        int index = calItemIndex(_container->convertToNodeSpace(_touch_pos), false);
        // Reads the speed from before this touch, so it must come ahead of the reset below. A
        // press on a list faster than 8 just stops it: no item is taken, and so no click follows.
        if (index >= 0 && index < count() && std::fabs(_speed) <= 8) {
            setTouchItem(getItemByIndex(index));
            if (_delegate)
                _delegate->onScrollTouchDown(this, index, _touch_pos);
        }
    }
    _speed = 0;
    return true;
}

bool MyScrollLayer::baseTouchMoved(engine::Touch* touch, bool setSpeed, bool clearTouchItem)
{
    if (_move_paused)
        return false;
    engine::Vec2 p = touch->getLocation();
    engine::Vec2 d = p - _touch_pos;
    // _touch_pos stays at the press until the threshold is passed, so small moves add up. Once
    // _moved is set, even the smallest step counts.
    if (!_moved && std::fabs(d.x) < _sensitivity && std::fabs(d.y) < _sensitivity)
        return false;
    _moved = true;
    float along = _vertical ? d.y : d.x;
    // A step raises the speed but does not lower it; the fading is left to update. A step of 10
    // gives a speed of 28 and shifts the offset by 6.7.
    if (setSpeed && std::fabs(_speed) < std::fabs(2.8f * along))
        _speed = 2.8f * along;
    _intend_index = -1;
    if (_vertical)
        _offset.y += 0.67f * along;
    else
        _offset.x += 0.67f * along;
    _touch_pos = p;
    _container->setPosition(_offset);
    updateItemsContent();
    if (_delegate)
        _delegate->onScrollTouchMove(this, p);
    // Without a touched item onTouchEnded reports neither a touch up nor a click.
    if (clearTouchItem)
        setTouchItem(nullptr);
    return true;
}

void MyScrollLayer::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    baseTouchMoved(touch, true, true);
}

void MyScrollLayer::onTouchEnded(engine::Touch*, engine::Event*)
{
    // The delegate may free the list from its click: it lives until the end is handled.
    retain();
    _touching = false;
    if (!_using.empty() && _touch_item) {
        int n = count();
        int index = calItemIndex(_container->convertToNodeSpace(_touch_pos), false);
        if (_delegate)
            _delegate->onScrollTouchUp(this, clampIndex(index, n), _touch_pos);
        if (index >= 0 && index < n && !_moved) {
            // Set before the click is reported, so a delegate that selects another index has the
            // last word.
            if (_click_move) {
                _speed = 0;
                _intend_index = index;
            }
            if (_delegate)
                _delegate->onItemClicked(this, index);
        }
    }
    setTouchItem(nullptr);
    _moved = false;
    release();
}

void MyScrollLayer::onTouchCancelled(engine::Touch* touch, engine::Event* event)
{
    // The same ending is needed here: with _touching left set, no later touch would be accepted.
    onTouchEnded(touch, event);
}

// Clipping

void MyScrollLayer::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisible())
        return;
    engine::Mat4 transform = parentTransform * getNodeToParentTransform();
    engine::Vec2 origin = transform.transformPoint(engine::Vec2());
    // The corner comes from the transform but the size straight from the content size, so the box
    // fits a list that is neither scaled nor rotated.
    engine::Rect box(origin.x, origin.y, getContentSize().width, getContentSize().height);
    _scissor_on_command.label = "scissor on";
    _scissor_on_command.func = [renderer, box] {
        renderer->setScissorTest(true);
        renderer->setScissorRect(box);
    };
    _scissor_off_command.label = "scissor off";
    _scissor_off_command.func = [renderer] { renderer->setScissorTest(false); };
    _scissor_on_command.init(getGlobalZOrder());
    _scissor_off_command.init(getGlobalZOrder());
    // The renderer gets pointers and runs the commands later, so they are members and not locals.
    // The items are queued between the two, which confines the scissor to them.
    renderer->addCommand(&_scissor_on_command);
    ViewNode::visit(renderer, parentTransform, parentFlags);
    renderer->addCommand(&_scissor_off_command);
}

// Page lists

PageScrollLayer* PageScrollLayer::create()
{
    return engine::createWithInit<PageScrollLayer>();
}

PageScrollLayer* PageScrollLayer::createWithSize(
    const engine::Size& size, MyScrollDataSource* dataSource, MyScrollDelegate* delegate)
{
    auto* list = new PageScrollLayer();
    if (list->initWithDataSource(dataSource, delegate, size)) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

bool PageScrollLayer::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    if (!MyScrollLayer::onTouchBegan(touch, event))
        return false;
    _page_direction = 0;
    return true;
}

void PageScrollLayer::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    // Taken before baseTouchMoved, which overwrites _touch_pos. That call sets no speed, since a
    // page list snaps instead of flinging, and keeps the touched item, so the touch up is still
    // reported after a drag.
    engine::Vec2 d = touch->getLocation() - _touch_pos;
    if (!baseTouchMoved(touch, false, false))
        return;
    if (_vertical) {
        if (d.y < -24)
            _page_direction = -1;
        else if (d.y > 24)
            _page_direction = 1;
    } else {
        _page_direction = d.x < -24 ? 1 : -1;
    }
    if (std::fabs(_vertical ? d.y : d.x) >= _sensitivity)
        _still_time = 0;
}

void PageScrollLayer::onTouchEnded(engine::Touch* touch, engine::Event* event)
{
    // A finger held still for 0.067 seconds or more before release cancels the direction, and the
    // list snaps to the nearest page.
    if (_still_time >= 0.067f)
        _page_direction = 0;
    MyScrollLayer::onTouchEnded(touch, event);
}

void PageScrollLayer::update(float dt)
{
    // Calls ViewNode directly, because MyScrollLayer::update would move the offset a second time
    // in the frame.
    ViewNode::update(dt);
    if (_touching) {
        _speed = std::fabs(_speed) > _sensitivity ? _speed - 0.104f * _speed : 0;
        _still_time += dt;
        return;
    }
    if (_move_paused) {
        _still_time += dt;
        return;
    }
    if (_using.empty())
        return;
    adjustingMotion();
    bool moved = _intend_index != -1 ? intendMotion() : inertiaMotion();
    if (!moved) {
        // Shifts the rounding by the direction: f is 0.99 forward, 0.5 for the nearest and 0.01
        // backward. At 1.3 pages these give pages 2, 1 and 1. Staying short of 1 keeps a list that
        // is exactly on page 1 there, as 1.99 still rounds down to 1.
        float f = 0.5f + 0.49f * float(_page_direction);
        float s = step();
        engine::Vec2 target = _offset;
        if (s > 0) {
            float ch = getContentSize().height;
            if (_vertical)
                target.y = ch + s * std::floor((_offset.y - ch) / s + f);
            else
                target.x = s * std::ceil(_offset.x / s - f);
        }
        target = clampOffset(target);
        moved = moveOffsetToward(target);
        // The direction is kept until arrival. Cleared earlier, a forward snap at 1.3 pages would
        // turn back to page 1.
        if (!moved)
            _page_direction = 0;
    }
    if (moved)
        updateItemsContent();
}

// Loader

void MyScrollLayerLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* list = dynamic_cast<MyScrollLayer*>(node);
    if (list && name == "clipSize") {
        float w = 0, h = 0;
        // A part that cannot be read stays 0, so "200" gives a width of 200 and a height of 0.
        std::sscanf(value.c_str(), "%f,%f", &w, &h);
        list->setClipSize(engine::Size(w, h));
        return;
    }
    if (list && name == "startPos") {
        float x = 0, y = 0;
        std::sscanf(value.c_str(), "%f,%f", &x, &y);
        list->setStartOffset(engine::Vec2(x, y));
        return;
    }
    NodeLoaderOf<MyScrollLayer>::onHandlePropTypeString(node, parent, name, value, reader);
}
