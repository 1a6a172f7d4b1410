// Retaining containers: RefVector and RefMap hold one reference on every element and drop it when
// the element leaves or the container dies. Elements are non-null Ref subclasses.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "engine/ref.h"

namespace engine {

// An ordered list in which each entry owns one reference, so an item stored twice is retained
// twice. Items are retained before they are stored and taken out before they are released, because
// a release may run a destructor that looks at this list again.
template <class T>
class RefVector {
public:
    RefVector() = default;
    // Copying the vector copies bare pointers; retainAll then adds the references that the new
    // list will release.
    RefVector(const RefVector& other) : _items(other._items) { retainAll(); }
    // The copy retains the new items before the old ones are released. An item in both lists with
    // a count of 1 goes to 2 and back to 1 instead of being destroyed.
    RefVector& operator=(const RefVector& other)
    {
        if (this != &other) {
            RefVector copy(other);
            swap(copy);
        }
        return *this;
    }
    // The references move along with the pointers, so no count changes; the source is emptied so
    // that its destructor releases nothing.
    RefVector(RefVector&& other) noexcept : _items(std::move(other._items)) { other._items.clear(); }
    RefVector& operator=(RefVector&& other) noexcept
    {
        if (this != &other) {
            clear();
            _items = std::move(other._items);
            other._items.clear();
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void swap(RefVector& other) { _items.swap(other._items); }

    void pushBack(T* item)
    {
        if (!item)
            return;
        item->retain();
        _items.push_back(item);
    }
    // An index equal to the size appends and a larger one is ignored: with 3 items, index 3
    // appends and index 4 does nothing.
    void insert(std::size_t index, T* item)
    {
        if (!item || index > _items.size())
            return;
        item->retain();
        _items.insert(_items.begin() + index, item);
    }
    void erase(std::size_t index)
    {
        if (index >= _items.size())
            return;
        T* item = _items[index];
        _items.erase(_items.begin() + index);
        item->release();
    }
    // Removes the first occurrence; returns whether it was there.
    bool eraseObject(T* item)
    {
        auto it = std::find(_items.begin(), _items.end(), item);
        if (it == _items.end())
            return false;
        // Only this entry's reference is dropped; a second entry for the same item stays and keeps
        // its own.
        _items.erase(it);
        item->release();
        return true;
    }
    void clear()
    {
        // The items move to a local vector first, so a destructor triggered by a release sees an
        // empty list.
        std::vector<T*> old;
        old.swap(_items);
        for (T* item : old)
            item->release();
    }

    bool contains(const T* item) const { return std::find(_items.begin(), _items.end(), item) != _items.end(); }
    std::size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    // The returned pointer carries no extra reference; a caller that needs it after the entry is
    // gone must retain it.
    T* at(std::size_t index) const { return index < _items.size() ? _items[index] : nullptr; }
    T* front() const { return _items.empty() ? nullptr : _items.front(); }
    T* back() const { return _items.empty() ? nullptr : _items.back(); }

    // These are plain vector iterators, so adding or removing items inside a loop over the list
    // can invalidate them.
    typename std::vector<T*>::const_iterator begin() const { return _items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return _items.end(); }

private:
    void retainAll()
    {
        for (T* item : _items)
            item->retain();
    }

    std::vector<T*> _items;
};

// A sorted map whose entries each own one reference to their value. Null values are never stored,
// so a null from at means that the key is absent.
template <class K, class T>
class RefMap {
public:
    RefMap() = default;
    RefMap(const RefMap& other) : _items(other._items)
    {
        for (auto& entry : _items)
            entry.second->retain();
    }
    // The swap leaves the old entries in the local copy, whose destructor releases them once the
    // new ones are in place.
    RefMap& operator=(const RefMap& other)
    {
        if (this != &other) {
            RefMap copy(other);
            _items.swap(copy._items);
        }
        return *this;
    }
    ~RefMap() { clear(); }

    void insert(const K& key, T* item)
    {
        // A null item does not remove the key; an existing entry stays as it is.
        if (!item)
            return;
        // Retaining before the old value is released makes it harmless to insert the same item
        // under its key again: a count of 1 goes to 2 and back to 1.
        item->retain();
        auto it = _items.find(key);
        if (it != _items.end()) {
            T* old = it->second;
            it->second = item;
            old->release();
        } else {
            _items.emplace(key, item);
        }
    }
    bool erase(const K& key)
    {
        auto it = _items.find(key);
        if (it == _items.end())
            return false;
        T* item = it->second;
        _items.erase(it);
        item->release();
        return true;
    }
    void clear()
    {
        // Released after the map is empty, so a destructor that looks here finds nothing stale.
        std::vector<T*> releasing;
        releasing.reserve(_items.size());
        for (auto& entry : _items)
            releasing.push_back(entry.second);
        _items.clear();
        for (T* item : releasing)
            item->release();
    }

    T* at(const K& key) const
    {
        auto it = _items.find(key);
        return it == _items.end() ? nullptr : it->second;
    }
    bool contains(const K& key) const { return _items.count(key) != 0; }
    std::size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    // The keys are copied in ascending order, so a caller can erase entries while walking the
    // result.
    std::vector<K> keys() const
    {
        std::vector<K> result;
        for (auto& entry : _items)
            result.push_back(entry.first);
        return result;
    }

    typename std::map<K, T*>::const_iterator begin() const { return _items.begin(); }
    typename std::map<K, T*>::const_iterator end() const { return _items.end(); }

private:
    std::map<K, T*> _items;
};

}  // namespace engine
