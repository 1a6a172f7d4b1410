/*
 * Deletes an object when its last reference is released. The pool holds plain pointers, each
 * standing for one reference that clear() gives back.
 */
#include "engine/ref.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain()
{
    ENGINE_ASSERT(_reference_count.load() > 0, "retain of a released object");
    ++_reference_count;
}

void Ref::release()
{
    unsigned before = _reference_count.load();
    ENGINE_ASSERT(before > 0, "release of a released object");
    if (before == 0)
        return;
    if (--_reference_count == 0)
        delete this;
}

Ref* Ref::autorelease()
{
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance()
{
    static AutoreleasePool pool;
    return &pool;
}

// An object added twice is released twice, so each entry needs a reference of its own.
void AutoreleasePool::addObject(Ref* object)
{
    if (object)
        _objects.push_back(object);
}

void AutoreleasePool::clear()
{
    // Swapped out first, because a release can run a destructor that autoreleases more and grows
    // _objects during the loop.
    std::vector<Ref*> releasing;
    releasing.swap(_objects);
    for (Ref* object : releasing)
        object->release();
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
