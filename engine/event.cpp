/*
 * Keeps the registered listeners in one list and calls them for touches and custom events.
 * Removing a listener only marks it; purge later takes it off the list and releases it. Each
 * dispatch takes a sorted snapshot from ordered, retains its listeners and tests each with hears
 * just before its turn, so callbacks can add or remove listeners without disturbing the loop. A
 * count of running dispatches holds purges back until the outermost one ends. Touches stay in
 * _touches from their begin to their end or cancel.
 */
#include "engine/event.h"

#include <algorithm>
#include <unordered_map>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace engine
{

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::create(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback)
{
    auto* listener = new EventListenerCustom();
    listener->_event_name = eventName;
    listener->_callback = callback;
    listener->autorelease();
    return listener;
}

EventDispatcher::~EventDispatcher()
{
    // If the count were above 0, removeAllEventListeners would skip its purge and the dispatcher's
    // references to the listeners would not be given back.
    _dispatching = 0;
    removeAllEventListeners();
    for (Touch* touch : _touches)
        touch->release();
    _touches.clear();
}

void EventDispatcher::add(EventListener* listener)
{
    // This reference is given back in purge. The order number rises with each registration and
    // settles ties between equal fixed priorities.
    listener->retain();
    listener->_registered = true;
    listener->_order = _next_order++;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    ENGINE_ASSERT(listener && node && !listener->_registered, "listener already registered or without a node");
    if (!listener || !node || listener->_registered)
        return;
    // The node is held as a plain pointer, not retained, so the listener has to be unregistered
    // before the node goes away.
    listener->_node = node;
    listener->_fixed_priority = 0;
    // A listener added to a node that is not running starts paused, and stays silent until
    // resumeEventListenersForTarget clears the flag, even if the node runs by then.
    listener->_paused = !node->isRunning();
    ++_node_listeners[node];
    add(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority)
{
    ENGINE_ASSERT(listener && priority != 0 && !listener->_registered, "fixed listener of priority 0 or registered");
    if (!listener || priority == 0 || listener->_registered)
        return;
    listener->_node = nullptr;
    listener->_fixed_priority = priority;
    listener->_paused = false;
    add(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& name, const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(name, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Leaves _listeners itself alone, so callers may use it while looping over that list. A node's
// entry is erased when its count reaches 0, so a lookup is enough to tell that a node has no
// listeners.
void EventDispatcher::unregister(EventListener* listener)
{
    if (listener->_registered)
        ++_dropped;
    listener->_registered = false;
    if (Node* node = listener->_node) {
        auto counted = _node_listeners.find(node);
        if (counted != _node_listeners.end() && --counted->second == 0)
            _node_listeners.erase(counted);
        listener->_node = nullptr;
    }
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener || !listener->_registered)
        return;
    unregister(listener);
    // This may release the last reference, so the pointer should not be used afterwards unless the
    // caller holds its own.
    purgeWhenMany();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive)
{
    if (!node)
        return;
    // Most nodes have no listener of their own: those are passed without a look at the list.
    if (_node_listeners.count(node) != 0) {
        for (EventListener* listener : _listeners)
            if (listener->_registered && listener->_node == node)
                unregister(listener);
        purgeWhenMany();
    }
    if (recursive)
        for (Node* child : node->getChildren())
            removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name)
{
    for (EventListener* listener : _listeners)
        if (listener->_registered && listener->getType() == EventListener::Type::CUSTOM
            && static_cast<EventListenerCustom*>(listener)->getEventName() == name)
            unregister(listener);
    purgeWhenMany();
}

void EventDispatcher::removeAllEventListeners()
{
    for (EventListener* listener : _listeners) {
        listener->_registered = false;
        listener->_node = nullptr;
    }
    _node_listeners.clear();
    if (_dispatching == 0)
        purge();
}

// Dropped listeners leave the list once they are as many as the ones kept (or when a dispatch
// ends), so that removing the listeners of many nodes one after the other stays linear.
void EventDispatcher::purgeWhenMany()
{
    // With 10 entries the fifth drop purges (2 * 5 >= 10), the fourth does not.
    if (_dispatching == 0 && 2 * _dropped >= _listeners.size())
        purge();
}

void EventDispatcher::purge()
{
    _dropped = 0;
    std::vector<EventListener*> dead;
    // The stable partition keeps the survivors in registration order, which decides between
    // listeners of the same node in ordered.
    auto keep = std::stable_partition(
        _listeners.begin(), _listeners.end(), [](const EventListener* l) { return l->_registered; });
    dead.assign(keep, _listeners.end());
    _listeners.erase(keep, _listeners.end());
    // Released only after the list is whole again, since destroying a listener can destroy
    // captured objects whose destructors call back into the dispatcher.
    for (EventListener* listener : dead)
        listener->release();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive)
{
    // A null node is never counted, so nothing happens for it; without this test it would match
    // the fixed listeners, whose _node is null.
    if (_node_listeners.count(node) != 0)
        for (EventListener* listener : _listeners)
            if (listener->_registered && listener->_node == node)
                listener->_paused = true;
    if (recursive && node)
        for (Node* child : node->getChildren())
            pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive)
{
    if (_node_listeners.count(node) != 0)
        for (EventListener* listener : _listeners)
            if (listener->_registered && listener->_node == node)
                listener->_paused = false;
    if (recursive && node)
        for (Node* child : node->getChildren())
            resumeEventListenersForTarget(child, true);
}

// A null node yields the registered fixed-priority listeners, as their _node is null.
std::vector<EventListener*> EventDispatcher::getListenersForTarget(const Node* node) const
{
    std::vector<EventListener*> found;
    for (EventListener* listener : _listeners)
        if (listener->_registered && listener->_node == node)
            found.push_back(listener);
    return found;
}

std::size_t EventDispatcher::getListenerCount() const
{
    std::size_t n = 0;
    for (EventListener* listener : _listeners)
        if (listener->_registered)
            ++n;
    return n;
}

// Asked again before each call, because an earlier callback in the same dispatch may have removed,
// disabled or paused the listener or stopped its node.
bool EventDispatcher::hears(const EventListener* listener) const
{
    return listener->_registered && listener->_enabled && !listener->_paused
        && (!listener->_node || listener->_node->isRunning());
}

namespace
{

// Numbers the nodes of a tree in drawing order.
void numberInDrawingOrder(Node* node, std::unordered_map<const Node*, unsigned>& order, unsigned& next)
{
    // Sorting comes first because the loop below stops at the first child with z 0 or more. With
    // next at 1, childless children of z -1, 0 and 2 get 1, 3 and 4, and the node itself gets 2.
    node->sortAllChildren();
    const std::vector<Node*>& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawingOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i)
        numberInDrawingOrder(children[i], order, next);
}

} // namespace

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type) const
{
    // Three groups, joined at the end: for example fixed priorities -5 and -1, then the node
    // listeners, then 1 and 3.
    std::vector<EventListener*> below, graph, above;
    for (EventListener* listener : _listeners) {
        if (!listener->_registered || listener->getType() != type)
            continue;
        if (listener->_node)
            graph.push_back(listener);
        else if (listener->_fixed_priority < 0)
            below.push_back(listener);
        else
            above.push_back(listener);
    }
    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->_fixed_priority != b->_fixed_priority ? a->_fixed_priority < b->_fixed_priority
                                                        : a->_order < b->_order;
    };
    std::stable_sort(below.begin(), below.end(), byPriority);
    std::stable_sort(above.begin(), above.end(), byPriority);
    // Numbering walks the whole running scene, so it is done only when a node listener of this
    // type exists. Numbers start at 1, leaving 0 for nodes outside the scene, which sort last
    // among equal global z.
    if (!graph.empty()) {
        std::unordered_map<const Node*, unsigned> order;
        unsigned next = 1;
        Director* director = Director::instanceIfAny();
        if (director && director->getRunningScene())
            numberInDrawingOrder(director->getRunningScene(), order, next);
        auto rank = [&order](const EventListener* l) {
            auto it = order.find(l->_node);
            return it == order.end() ? 0u : it->second;
        };
        std::stable_sort(graph.begin(), graph.end(), [&rank](const EventListener* a, const EventListener* b) {
            // Both tests put the larger first: a node numbered 4 hears before one numbered 2,
            // unless the latter has the higher global z.
            float za = a->_node->getGlobalZOrder(), zb = b->_node->getGlobalZOrder();
            if (za != zb)
                return za > zb;
            return rank(a) > rank(b);
        });
    }
    std::vector<EventListener*> all(below);
    all.insert(all.end(), graph.begin(), graph.end());
    all.insert(all.end(), above.begin(), above.end());
    return all;
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (!event || event->getType() != Event::Type::CUSTOM)
        return;
    auto* custom = static_cast<EventCustom*>(event);
    std::vector<EventListener*> listeners = ordered(EventListener::Type::CUSTOM);
    for (EventListener* listener : listeners)
        listener->retain();
    ++_dispatching;
    for (EventListener* listener : listeners) {
        auto* l = static_cast<EventListenerCustom*>(listener);
        if (event->isStopped() || !hears(l) || l->_event_name != custom->getEventName() || !l->_callback)
            continue;
        event->setCurrentTarget(l->_node);
        auto callback = l->_callback;
        callback(custom);
    }
    --_dispatching;
    for (EventListener* listener : listeners)
        listener->release();
    if (_dispatching == 0)
        purge();
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData)
{
    // The event lives on the stack, so callbacks must not keep its pointer after they return.
    EventCustom event(name);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location)
{
    Touch* touch = nullptr;
    auto found = std::find_if(_touches.begin(), _touches.end(), [id](const Touch* t) { return t->getID() == id; });
    if (code == EventTouch::EventCode::BEGAN) {
        // An id that begins again while still active first has its old touch cancelled at its last
        // location. That nested dispatch removes it from _touches, so found is stale afterwards.
        if (found != _touches.end())
            dispatchTouch(EventTouch::EventCode::CANCELLED, id, (*found)->getLocation());
        touch = new Touch(id, location);
        _touches.push_back(touch);
    } else {
        // Moves and ends of an unknown id are ignored, for example a second end for the same
        // touch.
        if (found == _touches.end())
            return;
        touch = *found;
        touch->moveTo(location);
    }
    // A handler may end or cancel this same touch in a nested dispatch, which releases the
    // _touches reference; this one keeps the touch valid until the end of the method.
    touch->retain();

    EventTouch event(code);
    std::vector<EventListener*> listeners = ordered(EventListener::Type::TOUCH_ONE_BY_ONE);
    std::vector<EventListener*> group = ordered(EventListener::Type::TOUCH_ALL_AT_ONCE);
    for (EventListener* l : listeners)
        l->retain();
    for (EventListener* l : group)
        l->retain();
    ++_dispatching;
    bool swallowed = false;
    for (EventListener* listener : listeners) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(listener);
        if (!hears(l))
            continue;
        event.setCurrentTarget(l->_node);
        auto claim = std::find(l->_claimed.begin(), l->_claimed.end(), touch);
        bool claimed = false;
        if (code == EventTouch::EventCode::BEGAN) {
            if (l->onTouchBegan) {
                auto began = l->onTouchBegan;
                claimed = began(touch, &event);
            }
            // A listener removed inside its own handler gets no claim recorded, though a true
            // result still counts for swallowing below.
            if (claimed && l->_registered)
                l->_claimed.push_back(touch);
        } else if (claim != l->_claimed.end()) {
            claimed = true;
            // The claim goes before the handler is called, because the handler could change
            // _claimed and leave the iterator invalid.
            if (code != EventTouch::EventCode::MOVED)
                l->_claimed.erase(claim);
            std::function<void(Touch*, Event*)> handler = code == EventTouch::EventCode::MOVED ? l->onTouchMoved
                : code == EventTouch::EventCode::ENDED                                         ? l->onTouchEnded
                                                                                               : l->onTouchCancelled;
            if (handler)
                handler(touch, &event);
        }
        // Swallowing needs a claim, but stopPropagation ends the round even from a listener that
        // did not claim the touch; both also keep it from the all-at-once group.
        if ((claimed && l->_swallow) || event.isStopped()) {
            swallowed = true;
            break;
        }
    }
    if (!swallowed) {
        std::vector<Touch*> touches { touch };
        for (EventListener* listener : group) {
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(listener);
            if (!hears(l) || event.isStopped())
                continue;
            event.setCurrentTarget(l->_node);
            std::function<void(const std::vector<Touch*>&, Event*)> handler = code == EventTouch::EventCode::BEGAN
                ? l->onTouchesBegan
                : code == EventTouch::EventCode::MOVED ? l->onTouchesMoved
                : code == EventTouch::EventCode::ENDED ? l->onTouchesEnded
                                                       : l->onTouchesCancelled;
            if (handler)
                handler(touches, &event);
        }
    }
    --_dispatching;
    if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
        // A paused listener did not hear the end and still holds its claim. Left there, the
        // pointer could later match a new touch allocated at the same address.
        for (EventListener* listener : _listeners)
            if (listener->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
                auto& claimed = static_cast<EventListenerTouchOneByOne*>(listener)->_claimed;
                claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
            }
        auto it = std::find(_touches.begin(), _touches.end(), touch);
        // The touch is already gone when a nested dispatch ended it; a second release here would
        // give back a reference held elsewhere.
        if (it != _touches.end()) {
            _touches.erase(it);
            touch->release();
        }
    }
    for (EventListener* l : listeners)
        l->release();
    for (EventListener* l : group)
        l->release();
    touch->release();
    if (_dispatching == 0)
        purge();
}

void EventDispatcher::touchBegan(int id, const Vec2& location)
{
    dispatchTouch(EventTouch::EventCode::BEGAN, id, location);
}

void EventDispatcher::touchMoved(int id, const Vec2& location)
{
    dispatchTouch(EventTouch::EventCode::MOVED, id, location);
}

void EventDispatcher::touchEnded(int id, const Vec2& location)
{
    dispatchTouch(EventTouch::EventCode::ENDED, id, location);
}

void EventDispatcher::touchCancelled(int id, const Vec2& location)
{
    dispatchTouch(EventTouch::EventCode::CANCELLED, id, location);
}

// If the id is already active, touchBegan cancels that touch first, so the order is cancelled,
// began, ended.
void EventDispatcher::tap(int id, const Vec2& location)
{
    touchBegan(id, location);
    touchEnded(id, location);
}

} // namespace engine
