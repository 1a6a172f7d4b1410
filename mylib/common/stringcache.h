// The engine strings made while one document or table is read, shared: engine strings never change, so equal texts,
// and equal numbers of one kind, can all be one string. The cache holds no reference of its own: the reader keeps
// every string it was handed (in the rows or the tree it builds) for as long as the cache lives, so that a string the
// cache forgets, or the cache itself going, touches no string at all. A set of slots wanted by another text forgets
// its least recent string. It starts small, on the stack of one read, and grows once a large read has made it forget
// a quarter as many strings as it holds; it is never shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/value.h"

class StringCache
{
public:
    StringCache() = default;
    StringCache(const StringCache&) = delete;
    StringCache& operator=(const StringCache&) = delete;
    ~StringCache();

    // A new reference to a string of the text.
    engine::String* text(const char* bytes, std::size_t length);
    engine::String* text(std::string&& text);
    // A new reference to the string of a number of a kind (1 and up), known by its bit pattern; `format` makes the
    // text the first time.
    engine::String* number(unsigned kind, uint64_t bits, std::string (*format)(unsigned kind, uint64_t bits));

private:
    struct Slot {
        unsigned kind = 0; // 0 for a text
        uint64_t bits = 0; // a text's hash
        engine::String* string = nullptr;
    };
    // A key picks a set of two slots; the one used last comes first and the other is the one let go.
    static constexpr unsigned kFirstSetBits = 9;
    static constexpr unsigned kGrownSetBits = 11;
    static constexpr std::size_t kWays = 2;

    static uint64_t keyOf(unsigned kind, uint64_t bits) { return bits ^ kind; }
    // The key's bits are mixed into the top ones, which pick the set.
    Slot* setOf(uint64_t key) const { return _slots + ((key * 0x9E3779B97F4A7C15ull) >> (64 - _setBits)) * kWays; }
    Slot* textSet(const char* bytes, std::size_t length, uint64_t* hash);
    template <class Same> static engine::String* find(Slot* set, unsigned kind, uint64_t bits, Same same);
    engine::String* keep(Slot* set, unsigned kind, uint64_t bits, engine::String* string);
    static void putFirst(Slot* set, const Slot& slot);
    void grow();

    // The grown table of the thread's last large read, emptied, for its next one: a large block taken from the heap
    // and given back at every read would move where the heap puts its other blocks, and hand its pages back to the
    // system only to take them again.
    static thread_local std::unique_ptr<Slot[]> _spareTable;

    Slot _first[kWays << kFirstSetBits];
    std::unique_ptr<Slot[]> _grown;
    Slot* _slots = _first;
    unsigned _setBits = kFirstSetBits;
    // Strings the first table has let go to make room.
    std::size_t _forgotten = 0;
};
