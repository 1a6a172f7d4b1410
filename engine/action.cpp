/*
 * Runs actions on nodes frame by frame. The manager keeps one element per target, found through a
 * map, with a slot for each action; update() steps the slots, and an interval action turns elapsed
 * time into a progress value for its own update(). Callbacks may add or remove actions in the
 * middle of a frame, so while _updating is above zero removals only blank slots or mark elements,
 * and purge() sweeps them once the outermost update ends. An element holds a reference on its
 * target while held is set, and that flag keeps retain and release in balance.
 */
#include "engine/action.h"

#include <algorithm>

#include "engine/node.h"

namespace engine
{

void Action::startWithTarget(Node* target)
{
    _original_target = target;
    _target = target;
}

void Action::stop()
{
    // Only _target is cleared; _original_target keeps the node the action was started on.
    _target = nullptr;
}

void Action::step(float) { }

void Action::update(float) { }

bool ActionInterval::initWithDuration(float duration)
{
    // A negative duration becomes 0, which step() treats as finished at once.
    _duration = duration < 0 ? 0 : duration;
    _elapsed = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
}

void ActionInterval::step(float dt)
{
    _elapsed += dt;
    // Progress is clamped to 0..1: with a duration of 2 and 0.5 elapsed, update() gets 0.25, and
    // an overshoot to 2.3 still gives 1. A zero duration goes straight to 1, which also avoids
    // dividing by it.
    float t = _duration > 0 ? float(std::min(1.0, std::max(0.0, _elapsed / _duration))) : 1.0f;
    update(t);
}

void ActionInstant::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    // Cleared on each start so that the same action can be run again.
    _done = false;
}

void ActionInstant::step(float)
{
    _done = true;
    update(1);
}

ActionManager::~ActionManager()
{
    removeAllActions();
    purge();
}

ActionManager::Element* ActionManager::find(const Node* target) const
{
    auto it = _by_target.find(target);
    // An element marked removed stays in the map until the purge, but callers see it as absent.
    return it == _by_target.end() || it->second->removed ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target)
        return;
    Element* element = find(target);
    if (!element) {
        // The paused argument counts only for a new or revived element; a target that already has
        // a live one keeps its current state.
        auto old = _by_target.find(target);
        if (old != _by_target.end()) {
            // A removed element waiting for the purge comes back to life.
            element = old->second;
            element->removed = false;
            element->paused = paused;
        } else {
            element = new Element { target, {}, paused, false, false };
            _elements.push_back(element);
            _by_target[target] = element;
        }
        element->held = !paused;
        if (element->held)
            target->retain();
    }
    action->retain();
    action->_discarded = false;
    // An action added during an update is marked fresh and gets no step until the next one, so it
    // isn't charged for a frame that began before it.
    element->slots.push_back(Slot { action, _updating > 0 });
    // Comes last because it can run code that calls back into the manager, which by now has the
    // slot recorded.
    action->startWithTarget(target);
}

void ActionManager::drop(Element* element, std::size_t index)
{
    Action* action = element->slots[index].action;
    if (!action)
        return;
    // During an update the slot is blanked rather than erased, so the indices of the running loops
    // stay valid. The discarded flag tells update() not to stop or drop the action again.
    element->slots[index].action = nullptr;
    action->_discarded = true;
    if (_updating == 0)
        element->slots.erase(element->slots.begin() + index);
    // Released after the bookkeeping, as this may destroy the action. Purging an emptied element
    // is left to the caller.
    action->release();
}

void ActionManager::removeAllActions()
{
    // Walks a copy, because outside an update each removal purges and so shrinks _elements.
    for (Element* element : std::vector<Element*>(_elements))
        if (!element->removed)
            removeAllActionsFromTarget(element->target);
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    Element* element = find(target);
    if (!element)
        return;
    std::vector<Action*> dropped;
    for (Slot& slot : element->slots) {
        if (slot.action) {
            slot.action->_discarded = true;
            dropped.push_back(slot.action);
            slot.action = nullptr;
        }
    }
    element->slots.clear();
    element->removed = true;
    // Saved in a local because the purge below may delete the element. References are given up
    // only at the end, actions before the node, since a release can run destructors that call back
    // in here.
    Node* node = element->held ? element->target : nullptr;
    element->held = false;
    if (_updating == 0)
        purge();
    for (Action* action : dropped)
        action->release();
    if (node)
        node->release();
}

void ActionManager::removeAction(Action* action)
{
    if (!action)
        return;
    // Only the action is known, so all elements are searched; the first match is dropped and the
    // search ends.
    for (Element* element : _elements) {
        if (element->removed)
            continue;
        for (std::size_t i = 0; i < element->slots.size(); ++i)
            if (element->slots[i].action == action) {
                drop(element, i);
                if (_updating == 0 && element->slots.empty())
                    purge();
                // Returning at once matters, as the purge may have changed the vector this loop
                // walks.
                return;
            }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    Element* element = find(target);
    if (!element || tag == Action::INVALID_TAG)
        return;
    for (std::size_t i = 0; i < element->slots.size(); ++i)
        if (element->slots[i].action && element->slots[i].action->getTag() == tag) {
            drop(element, i);
            break;
        }
    if (_updating == 0 && element->slots.empty())
        purge();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    Element* element = find(target);
    if (!element || tag == Action::INVALID_TAG)
        return;
    // Goes backwards because drop() erases the slot outside an update: with matches at 1 and 2,
    // dropping 2 first leaves index 1 in place.
    for (std::size_t i = element->slots.size(); i-- > 0;)
        if (element->slots[i].action && element->slots[i].action->getTag() == tag)
            drop(element, i);
    if (_updating == 0 && element->slots.empty())
        purge();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    Element* element = find(target);
    if (!element || tag == Action::INVALID_TAG)
        return nullptr;
    for (const Slot& slot : element->slots)
        if (slot.action && slot.action->getTag() == tag)
            return slot.action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    Element* element = find(target);
    if (!element)
        return 0;
    std::size_t n = 0;
    // Blanked slots awaiting the purge aren't counted; paused and fresh actions are.
    for (const Slot& slot : element->slots)
        if (slot.action)
            ++n;
    return n;
}

std::size_t ActionManager::getNumberOfTargets() const
{
    std::size_t n = 0;
    for (Element* element : _elements)
        if (!element->removed)
            ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target)
{
    Element* element = find(target);
    if (!element)
        return;
    element->paused = true;
    // Pausing twice gives up the reference once. Without it, a paused target can be freed while
    // its actions still wait.
    if (!element->held)
        return;
    element->held = false;
    // The last thing done here: a target freed now drops its element with its actions.
    target->release();
}

void ActionManager::resumeTarget(Node* target)
{
    Element* element = find(target);
    if (!element)
        return;
    element->paused = false;
    // No second reference is taken for a target that is already running or was paused by
    // pauseAllRunningActions(), which leaves held set.
    if (!element->held) {
        element->held = true;
        target->retain();
    }
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    Element* element = find(target);
    return element && element->paused;
}

std::vector<Node*> ActionManager::pauseAllRunningActions()
{
    std::vector<Node*> paused;
    for (Element* element : _elements) {
        // Targets that were already paused are left out of the result, so resumeTargets() won't
        // wake them.
        if (element->removed || element->paused)
            continue;
        element->paused = true;
        paused.push_back(element->target);
    }
    return paused;
}

void ActionManager::resumeTargets(const std::vector<Node*>& targets)
{
    for (Node* target : targets)
        resumeTarget(target);
}

void ActionManager::update(float dt)
{
    ++_updating;
    // Fixed before the loop, so elements appended by callbacks wait for the next update.
    std::size_t count = _elements.size();
    for (std::size_t e = 0; e < count; ++e) {
        Element* element = _elements[e];
        if (element->removed || element->paused)
            continue;
        Node* target = element->target;
        // Keeps the node alive even if one of its own actions removes everything that held it.
        target->retain();
        for (std::size_t i = 0; i < element->slots.size(); ++i) {
            // Copied, since a step may add actions and reallocate the slots; the size is read
            // again on each pass for the same reason.
            Slot slot = element->slots[i];
            if (!slot.action || slot.fresh || element->removed || element->paused)
                continue;
            Action* action = slot.action;
            // The action may remove itself during step(), and isDiscarded() must still be readable
            // afterwards.
            action->retain();
            action->step(dt);
            if (!action->isDiscarded() && action->isDone()) {
                action->stop();
                // Looked up again by pointer, because step() or stop() may have cleared or
                // refilled the slots.
                for (std::size_t j = 0; j < element->slots.size(); ++j)
                    if (element->slots[j].action == action) {
                        drop(element, j);
                        break;
                    }
            }
            action->release();
        }
        target->release();
    }
    --_updating;
    // A nested update leaves both fresh marks and blanked slots to the outermost one, whose loops
    // still rely on them.
    if (_updating == 0) {
        for (Element* element : _elements)
            for (Slot& slot : element->slots)
                slot.fresh = false;
        purge();
    }
}

void ActionManager::purge()
{
    std::vector<Node*> released;
    for (std::size_t e = 0; e < _elements.size();) {
        Element* element = _elements[e];
        element->slots.erase(std::remove_if(element->slots.begin(), element->slots.end(),
                                 [](const Slot& s) { return s.action == nullptr; }),
            element->slots.end());
        // An element that lost its last action counts as removed here and gives back its hold on
        // the target.
        if (!element->removed && element->slots.empty()) {
            element->removed = true;
            if (element->held)
                released.push_back(element->target);
            element->held = false;
        }
        if (element->removed) {
            _by_target.erase(element->target);
            _elements.erase(_elements.begin() + e);
            delete element;
            continue;
        }
        ++e;
    }
    // Released after the sweep, since freeing a node may re-enter the manager and change
    // _elements.
    for (Node* node : released)
        node->release();
}

} // namespace engine
