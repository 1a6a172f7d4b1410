// Reference counting in the engine's way: an object starts with one reference held by its
// creator; autorelease() hands that reference to the pool, which drops it at the end of the frame.
// Retaining containers and owners call retain()/release(); the last release deletes the object.
// Counts are atomic so that a payload may be retained from another thread; the pool is main-thread only.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine
{

class Ref
{
public:
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return _reference_count.load(); }

protected:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

private:
    std::atomic<unsigned> _reference_count { 1 };
};

// The pool of objects whose one reference is released when the frame ends (Director::mainLoop).
class AutoreleasePool
{
public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every pooled object once; objects autoreleased while clearing wait for the next clear.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// The engine's create pattern: construct, init, hand to the pool; null (and nothing leaked) when
// init fails.
template <class T, class... Args> T* createWithInit(Args&&... args)
{
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The same with an init function taking the new object (for inits with other names or arguments).
template <class T, class Init> T* createWithInitFunction(Init init)
{
    T* object = new T();
    if (!init(object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

template <class T> void safeRetain(T* object)
{
    if (object)
        object->retain();
}

template <class T> void safeRelease(T*& object)
{
    if (object) {
        object->release();
        object = nullptr;
    }
}

// Stores a new retained pointer in place of an old one (retaining before releasing).
template <class T, class U> void assignRef(T*& slot, U* given)
{
    T* value = given;
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

} // namespace engine
