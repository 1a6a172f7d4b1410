// An entity that acts over time: it owns a movement chain of behaviours and, while registered,
// sits on the registry's schedule so that it is stepped once a frame. The chain is created with
// the actor and released with it; the actor never queues behaviours of its own accord.
#pragma once

#include <string>

#include "mylib/common/behavior.h"
#include "src/model/world/Entity.h"

class Actor : public Entity
{
public:
    Actor();
    ~Actor() override;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    // Subclasses that override these call them.
    void onEnter() override;
    void onLeave() override;
    // Steps the movement chain.
    void update(float dt) override;

    BehaviorChain* getBehaviorChain() const { return _behavior_chain; }
    // For a game that ends: every behaviour the actor runs or has queued is dropped without acting,
    // so that none of them keeps another entity (or, through one, this actor) alive.
    virtual void endAllBehaviors();

protected:
    BehaviorChain* _behavior_chain;
};
