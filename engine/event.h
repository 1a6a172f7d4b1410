// Touches and custom events. The host hands touches to the dispatcher (touchBegan ... touchCancelled,
// in world coordinates). One-by-one listeners see each touch in turn: a listener that claims a touch
// in onTouchBegan receives its moves and its end, and a swallowing claimer keeps it from every
// listener after it. The order is: fixed priorities below 0, then the listeners of nodes by drawing
// order reversed (what is drawn last, the higher layer, comes first; a higher global z before a
// lower), then fixed priorities above 0. All-at-once listeners then get the touches nobody
// swallowed. Listeners of nodes outside the running scene, or paused, hear nothing. Custom events
// go by name to their listeners in the same order. Adding or removing listeners while dispatching
// is safe; added ones hear from the next event on.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine
{

class Node;

class Touch : public Ref
{
public:
    enum class DispatchMode { ALL_AT_ONCE, ONE_BY_ONE };

    Touch(int id, const Vec2& location)
        : _id(id)
        , _start(location)
        , _previous(location)
        , _location(location)
    {
    }
    int getID() const { return _id; }
    const Vec2& getLocation() const { return _location; }
    const Vec2& getPreviousLocation() const { return _previous; }
    const Vec2& getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    void moveTo(const Vec2& location)
    {
        _previous = _location;
        _location = location;
    }

private:
    int _id;
    Vec2 _start;
    Vec2 _previous;
    Vec2 _location;
};

class Event
{
public:
    enum class Type { TOUCH, CUSTOM };
    explicit Event(Type type)
        : _type(type)
    {
    }
    virtual ~Event() = default;
    Type getType() const { return _type; }
    // A listener may stop the event from reaching the listeners after it.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    Node* getCurrentTarget() const { return _current_target; }
    void setCurrentTarget(Node* node) { _current_target = node; }

private:
    Type _type;
    bool _stopped = false;
    Node* _current_target = nullptr;
};

class EventTouch : public Event
{
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    explicit EventTouch(EventCode code)
        : Event(Type::TOUCH)
        , _code(code)
    {
    }
    EventCode getEventCode() const { return _code; }

private:
    EventCode _code;
};

class EventCustom : public Event
{
public:
    explicit EventCustom(const std::string& name)
        : Event(Type::CUSTOM)
        , _name(name)
    {
    }
    const std::string& getEventName() const { return _name; }
    void setUserData(void* data) { _user_data = data; }
    void* getUserData() const { return _user_data; }

private:
    std::string _name;
    void* _user_data = nullptr;
};

class EventListener : public Ref
{
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, CUSTOM };
    Type getType() const { return _type; }
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }
    bool isPaused() const { return _paused; }
    Node* getSceneGraphNode() const { return _node; }
    int getFixedPriority() const { return _fixed_priority; }
    bool isRegistered() const { return _registered; }

protected:
    explicit EventListener(Type type)
        : _type(type)
    {
    }

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixed_priority = 0;
    unsigned _order = 0;
};

class EventListenerTouchOneByOne : public EventListener
{
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool on) { _swallow = on; }
    bool isSwallowTouches() const { return _swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne()
        : EventListener(Type::TOUCH_ONE_BY_ONE)
    {
    }
    bool _swallow = false;
    std::vector<Touch*> _claimed;
};

class EventListenerTouchAllAtOnce : public EventListener
{
public:
    static EventListenerTouchAllAtOnce* create();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce()
        : EventListener(Type::TOUCH_ALL_AT_ONCE)
    {
    }
};

class EventListenerCustom : public EventListener
{
public:
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& callback);
    const std::string& getEventName() const { return _event_name; }

private:
    EventListenerCustom()
        : EventListener(Type::CUSTOM)
    {
    }
    std::string _event_name;
    std::function<void(EventCustom*)> _callback;
    friend class EventDispatcher;
};

class EventDispatcher
{
public:
    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The listener hears while the node runs; it is dropped with the node.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Priority 0 is not allowed for fixed listeners (it is the place of the node listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(
        const std::string& name, const std::function<void(EventCustom*)>& callback);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);
    std::vector<EventListener*> getListenersForTarget(const Node* node) const;
    std::size_t getListenerCount() const;

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

    // The host's touches, in world coordinates.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);
    // A tap: began and ended at one point.
    void tap(int id, const Vec2& location);
    std::size_t getActiveTouchCount() const { return _touches.size(); }

private:
    void add(EventListener* listener);
    // Marks the listener dropped (it leaves the list at the next purge).
    void unregister(EventListener* listener);
    std::vector<EventListener*> ordered(EventListener::Type type) const;
    bool hears(const EventListener* listener) const;
    void dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location);
    void purgeWhenMany();
    void purge();

    std::vector<EventListener*> _listeners;
    // The registered listeners of each node that has any.
    std::unordered_map<const Node*, std::size_t> _node_listeners;
    std::size_t _dropped = 0; // dropped listeners still in the list
    unsigned _next_order = 1;
    int _dispatching = 0;
    std::vector<Touch*> _touches;
};

} // namespace engine
