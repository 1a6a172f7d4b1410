#include "src/model/world/Actor.h"

Actor::Actor()
    : _behavior_chain(new BehaviorChain())
{
}

Actor::~Actor()
{
    engine::safeRelease(_behavior_chain);
}

std::string Actor::realType() const
{
    return "Actor";
}

bool Actor::isTypeOf(const std::string& name) const
{
    return name == "Actor" || Entity::isTypeOf(name);
}

void Actor::onEnter()
{
    Entity::onEnter();
    EntityMgr::singleton()->scheduleEntity(this);
}

void Actor::onLeave()
{
    EntityMgr::singleton()->unscheduleEntity(this);
    Entity::onLeave();
}

void Actor::update(float dt)
{
    _behavior_chain->update(dt);
}

void Actor::endAllBehaviors()
{
    _behavior_chain->dropAllBehaviors();
}
