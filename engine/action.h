// The action system's bases and its manager. An action runs on one target node; interval actions
// turn the time since their start into a progress from 0 to 1 and call update with it, and the
// step that reaches the end calls update(1). The manager steps every action of every target once a
// frame (after the scheduler, under its time scale): an action's first step already counts the
// frame's time, actions added while the manager steps wait for the next frame, and the actions of
// a paused target (every node outside the running scene) do not advance. The manager holds a
// reference on each action and on each target that has actions.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"

namespace engine
{

class Node;

class Action : public Ref
{
public:
    static const int INVALID_TAG = -1;

    // A new action of the same kind and settings (the caller owns one reference, autoreleased).
    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt);
    virtual void update(float t);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _original_target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Set by the manager when it drops the action while it is being stepped: composite actions
    // then run nothing more of it.
    bool isDiscarded() const { return _discarded; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _original_target = nullptr;
    int _tag = INVALID_TAG;

private:
    friend class ActionManager;
    bool _discarded = false;
};

class FiniteTimeAction : public Action
{
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float _duration = 0;
};

class ActionInterval : public FiniteTimeAction
{
public:
    bool initWithDuration(float duration);
    bool isDone() const override { return _elapsed >= _duration; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    double getElapsed() const { return _elapsed; }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    double _elapsed = 0;
};

class ActionInstant : public FiniteTimeAction
{
public:
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

protected:
    bool _done = false;
};

class ActionManager
{
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target; a paused target keeps it waiting, and only a target that is
    // not paused is held by the manager (see pauseTarget).
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfTargets() const;

    // The target leaves the scene: its actions wait and the manager lets go of its reference, so
    // that a target nothing else holds is freed (and its actions with it).
    void pauseTarget(Node* target);
    // The target enters the scene: its actions go on and the manager holds it while they do.
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Pauses every target that runs actions and is not paused yet; returns those targets, in the
    // order their first action was added, for resumeTargets.
    std::vector<Node*> pauseAllRunningActions();
    void resumeTargets(const std::vector<Node*>& targets);

    void update(float dt);

private:
    struct Slot {
        Action* action;
        bool fresh;
    };
    struct Element {
        Node* target;
        std::vector<Slot> slots;
        bool paused;
        bool removed;
        // Whether the manager holds a reference on the target: from the start, or from the moment
        // the target enters the scene (resumeTarget), until it leaves again (pauseTarget) or its
        // actions are gone. A target that never entered is not kept alive by its waiting actions.
        bool held;
    };

    Element* find(const Node* target) const;
    void drop(Element* element, std::size_t index);
    void purge();

    std::vector<Element*> _elements;
    std::unordered_map<const Node*, Element*> _by_target;
    int _updating = 0;
};

} // namespace engine
