/*
 * Turns stored keyframes into tagged actions on nodes and lets the action system play them.
 * addTimeline and addTrack fill the tables, sorted by time; runTimeline clears the previous run,
 * puts the tracked properties at their starting values and builds one sequence per property that
 * has further keyframes. A separate sequence on the root keeps the clock: it fires the callbacks
 * and finally calls completed, which may start the chained timeline. stopTimeline finds these
 * actions by ACTION_TAG alone. The root has to be set before tracks are added, as it decides which
 * nodes are retained.
 */
#include "engine/timeline.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/actions.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace engine
{

namespace
{

float number(const TimelineManager::Keyframe& key, std::size_t i, float fallback = 0)
{
    return i < key.numbers.size() ? key.numbers[i] : fallback;
}

// Captures the current value in the layout applyProperty reads, so that a base value can be
// written back later. A displayFrame on a node that is not a Sprite gives an empty text, which
// applyProperty ignores.
TimelineManager::Keyframe readProperty(Node* node, const std::string& property)
{
    TimelineManager::Keyframe key;
    if (property == "position")
        key.numbers = { node->getPositionX(), node->getPositionY() };
    else if (property == "scale")
        key.numbers = { node->getScaleX(), node->getScaleY() };
    else if (property == "skew")
        key.numbers = { node->getSkewX(), node->getSkewY() };
    else if (property == "rotation")
        key.numbers = { node->getRotation() };
    else if (property == "opacity")
        key.numbers = { float(node->getOpacity()) };
    else if (property == "color")
        key.numbers = { float(node->getColor().r), float(node->getColor().g), float(node->getColor().b) };
    else if (property == "visible")
        key.numbers = { node->isVisible() ? 1.0f : 0.0f };
    else if (property == "displayFrame")
        if (auto* sprite = dynamic_cast<Sprite*>(node))
            key.text = sprite->getSpriteFrameName();
    return key;
}

// Rounds, then clamps, because back easings can carry a tween beyond its end values: 300 gives
// 255, -3 gives 0 and 127.5 gives 128.
uint8_t toByte(float v)
{
    long r = std::lround(v);
    return uint8_t(r < 0 ? 0 : (r > 255 ? 255 : r));
}

// Missing numbers fall back to a neutral value, and a scale with one number is uniform: { 2 } sets
// both axes to 2.
void applyProperty(Node* node, const std::string& property, const TimelineManager::Keyframe& key)
{
    if (property == "position")
        node->setPosition(number(key, 0), number(key, 1));
    else if (property == "scale")
        node->setScale(number(key, 0, 1), number(key, 1, number(key, 0, 1)));
    else if (property == "skew") {
        node->setSkewX(number(key, 0));
        node->setSkewY(number(key, 1));
    } else if (property == "rotation")
        node->setRotation(number(key, 0));
    else if (property == "opacity")
        node->setOpacity(toByte(number(key, 0, 255)));
    else if (property == "color")
        node->setColor(Color3B(toByte(number(key, 0, 255)), toByte(number(key, 1, 255)), toByte(number(key, 2, 255))));
    else if (property == "visible")
        node->setVisible(number(key, 0) != 0);
    else if (property == "displayFrame")
        if (auto* sprite = dynamic_cast<Sprite*>(node))
            if (!key.text.empty())
                sprite->setSpriteFrame(key.text);
}

// A tween would switch these too early: a visibility going from 0 to 1 counts as shown at the
// first value above 0, and the later frame's name would be applied from the first update.
bool isDiscrete(const std::string& property)
{
    return property == "visible" || property == "displayFrame";
}

// Tweens one property from a keyframe to the next.
class KeyframeTween : public ActionInterval
{
public:
    // Needs to.time not below from.time, which the sorting in addTrack ensures. Both keyframes are
    // copied, so the tween does not depend on the track's list.
    static KeyframeTween* create(
        const std::string& property, const TimelineManager::Keyframe& from, const TimelineManager::Keyframe& to)
    {
        auto* tween = new KeyframeTween();
        tween->initWithDuration(to.time - from.time);
        tween->_property = property;
        tween->_from = from;
        tween->_to = to;
        tween->autorelease();
        return tween;
    }
    KeyframeTween* clone() const override { return create(_property, _from, _to); }
    KeyframeTween* reverse() const override { return create(_property, _to, _from); }
    void update(float t) override
    {
        if (!_target)
            return;
        // Starting from _to fixes how many numbers are written. One that _from lacks takes its
        // target value and stays still: from { 0 } to { 10, 5 } at t = 0.5 gives { 5, 5 }.
        TimelineManager::Keyframe now = _to;
        for (std::size_t i = 0; i < now.numbers.size(); ++i)
            now.numbers[i] = number(_from, i, now.numbers[i]) + (now.numbers[i] - number(_from, i, now.numbers[i])) * t;
        applyProperty(_target, _property, now);
    }

private:
    std::string _property;
    TimelineManager::Keyframe _from, _to;
};

// The rate matters to the three plain easings only. "linear" and unknown names return the action
// unwrapped.
ActionInterval* eased(ActionInterval* action, const std::string& easing, float rate)
{
    if (easing == "in")
        return EaseIn::create(action, rate);
    if (easing == "out")
        return EaseOut::create(action, rate);
    if (easing == "inout")
        return EaseInOut::create(action, rate);
    if (easing == "backin")
        return EaseBackIn::create(action);
    if (easing == "backout")
        return EaseBackOut::create(action);
    if (easing == "backinout")
        return EaseBackInOut::create(action);
    return action;
}

} // namespace

TimelineManager* TimelineManager::create()
{
    auto* manager = new TimelineManager();
    manager->autorelease();
    return manager;
}

// Gives back the retains made in addTrack; the counts match only while _root is the same node as
// it was then.
TimelineManager::~TimelineManager()
{
    for (Animated& animated : _animated)
        if (animated.node != _root)
            animated.node->release();
}

bool TimelineManager::isAnimatedProperty(const std::string& property)
{
    return property == "position" || property == "scale" || property == "skew" || property == "rotation"
        || property == "opacity" || property == "color" || property == "visible" || property == "displayFrame";
}

void TimelineManager::addTimeline(const Timeline& timeline)
{
    Timeline copy = timeline;
    // runTimeline computes delays from rising times; the stable sort keeps callbacks of equal time
    // in their given order.
    std::stable_sort(copy.callbacks.begin(), copy.callbacks.end(),
        [](const CallbackKey& a, const CallbackKey& b) { return a.time < b.time; });
    // A name added again keeps its old index and replaces that timeline. A new name gets the
    // current size, which is the index push_back fills next.
    const auto placed = _timeline_places.emplace(copy.name, _timelines.size());
    if (!placed.second) {
        _timelines[placed.first->second] = std::move(copy);
        return;
    }
    _timelines.push_back(std::move(copy));
}

void TimelineManager::addTrack(
    Node* node, const std::string& timeline, const std::string& property, const std::vector<Keyframe>& keys)
{
    if (!node || keys.empty() || !isAnimatedProperty(property))
        return;
    // A node's tracks come one after another: its entry is most often the last one.
    Animated* animated = !_animated.empty() && _animated.back().node == node ? &_animated.back() : nullptr;
    for (std::size_t i = 0; !animated && i < _animated.size(); ++i)
        if (_animated[i].node == node)
            animated = &_animated[i];
    if (!animated) {
        if (node != _root)
            node->retain();
        _animated.push_back(Animated { node, {} });
        // Taken after push_back, since growth can move the entries.
        animated = &_animated.back();
    }
    // The base is read only when the node first gets this property and is shared by its timelines,
    // so tracks should be added before a run changes the node.
    auto found = animated->properties.find(property);
    if (found == animated->properties.end())
        found = animated->properties.emplace(property, Track { {}, readProperty(node, property) }).first;
    std::vector<Keyframe> sorted = keys;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    found->second.keys[timeline] = sorted;
}

// f may change a key in place but must keep the times in order, as sorting happens in addTimeline
// only. A run already started works on a copy and does not see the change.
void TimelineManager::forEachCallback(const std::function<void(CallbackKey&)>& f)
{
    for (Timeline& timeline : _timelines)
        for (CallbackKey& key : timeline.callbacks)
            f(key);
}

std::vector<std::string> TimelineManager::getTimelineNames() const
{
    std::vector<std::string> names;
    for (const Timeline& timeline : _timelines)
        names.push_back(timeline.name);
    return names;
}

// The pointer goes into _timelines, so it may dangle once addTimeline adds another.
const TimelineManager::Timeline* TimelineManager::find(const std::string& name) const
{
    const auto placed = _timeline_places.find(name);
    return placed == _timeline_places.end() ? nullptr : &_timelines[placed->second];
}

float TimelineManager::getTimelineDuration(const std::string& name) const
{
    const Timeline* timeline = find(name);
    return timeline ? timeline->duration : -1.0f;
}

const std::string& TimelineManager::getRunningTimelineName() const
{
    // Static because the method returns a reference, which must outlive the call.
    static const std::string none;
    if (_running.empty() || !_root || !_root->getActionByTag(ACTION_TAG))
        return none;
    return _running;
}

// Nodes keep the values they have reached, and completed is not called, so neither the listener
// nor the chained timeline runs. The root is handled separately because it may have no track of
// its own.
void TimelineManager::stopTimeline()
{
    for (Animated& animated : _animated)
        animated.node->stopAllActionsByTag(ACTION_TAG);
    if (_root)
        _root->stopAllActionsByTag(ACTION_TAG);
    _running.clear();
}

bool TimelineManager::runTimelineByIndex(int index, float tween)
{
    if (index < 0 || index >= int(_timelines.size()))
        return false;
    return runTimeline(_timelines[std::size_t(index)].name, tween);
}

bool TimelineManager::runTimeline(const std::string& name, float)
{
    const Timeline* found = find(name);
    if (!found || !_root) {
        log(LOG_WARNING, LOG_LOAD_FAILED, "layout '%s' has no timeline '%s'", _document.c_str(), name.c_str());
        return false;
    }
    // Copied before stopTimeline, which clears _running: name may refer to that very string. An
    // unknown name has returned by now and leaves the current run untouched.
    Timeline timeline = *found;
    stopTimeline();
    _running = timeline.name;
    for (Animated& animated : _animated) {
        for (auto& entry : animated.properties) {
            const std::string& property = entry.first;
            auto keys = entry.second.keys.find(timeline.name);
            if (keys == entry.second.keys.end() || keys->second.empty()) {
                applyProperty(animated.node, property, entry.second.base);
                continue;
            }
            const std::vector<Keyframe>& list = keys->second;
            // The first value shows at once, even if its time is later; the delay below only holds
            // it. Keys at 0.5, 1 and 2 give a delay of 0.5, then tweens of 0.5 and 1.
            applyProperty(animated.node, property, list.front());
            std::vector<FiniteTimeAction*> steps;
            if (list.front().time > 0)
                steps.push_back(DelayTime::create(list.front().time));
            for (std::size_t i = 1; i < list.size(); ++i) {
                const Keyframe& from = list[i - 1];
                const Keyframe& to = list[i];
                // The easing of the earlier keyframe governs the step, so the last keyframe's
                // easing has no effect. A discrete or instant step holds the old value, then jumps
                // at to.time.
                if (isDiscrete(property) || from.easing == "instant") {
                    steps.push_back(DelayTime::create(to.time - from.time));
                    Node* node = animated.node;
                    // The callback runs later, when the list behind these references may have been
                    // replaced by addTrack, so it captures copies.
                    Keyframe value = to;
                    std::string p = property;
                    steps.push_back(CallFunc::create([node, p, value] { applyProperty(node, p, value); }));
                } else {
                    steps.push_back(eased(KeyframeTween::create(property, from, to), from.easing, from.rate));
                }
            }
            if (steps.empty())
                continue;
            Action* action = Sequence::createWithVector(steps);
            action->setTag(ACTION_TAG);
            animated.node->runAction(action);
        }
    }
    std::vector<FiniteTimeAction*> steps;
    float at = 0;
    for (const CallbackKey& key : timeline.callbacks) {
        // Late callbacks are pulled back to the end: with a duration of 2, times 0.5 and 3 give a
        // delay of 0.5, a call, a delay of 1.5 and a call at 2, before completed.
        float time = std::fmin(std::fmax(key.time, 0.0f), timeline.duration);
        if (time > at)
            steps.push_back(DelayTime::create(time - at));
        at = std::fmax(at, time);
        Callback function = key.function;
        std::string callbackName = key.name;
        if (function)
            steps.push_back(CallFunc::create([function, callbackName] { function(callbackName); }));
    }
    if (timeline.duration > at)
        steps.push_back(DelayTime::create(timeline.duration - at));
    std::string timelineName = timeline.name;
    // The end holds the manager, which may lose its other holders while the timeline runs.
    retain();
    // Copies of the callback share this one reference. It is released when the last copy is
    // destroyed, so a stopped sequence gives it back too.
    std::shared_ptr<TimelineManager> self(this, [](TimelineManager* m) { m->release(); });
    steps.push_back(CallFunc::create([self, timelineName] { self->completed(timelineName); }));
    Action* sequence = Sequence::createWithVector(steps);
    sequence->setTag(ACTION_TAG);
    _root->runAction(sequence);
    return true;
}

void TimelineManager::completed(const std::string& name)
{
    // The listener or the next run can stop the sequence that holds the manager, so it keeps
    // itself alive until the end of this method.
    retain();
    _last_completed = name;
    // Cleared before the listener is called, so that a non-empty name afterwards means the
    // listener started a timeline; that one then takes precedence over the chained one.
    _running.clear();
    const Timeline* timeline = find(name);
    std::string next = timeline ? timeline->next : std::string();
    if (_on_completed) {
        // The listener may replace itself through setCompletedListener, so a copy is called.
        Callback listener = _on_completed;
        listener(name);
    }
    if (!next.empty() && _running.empty())
        runTimeline(next);
    release();
}

} // namespace engine
