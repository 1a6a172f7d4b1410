// The engine strings made while one document or table is read, shared: engine strings never change, so equal texts,
// and equal numbers of one kind, can all be one string. The cache holds one reference on every string in it and lets
// them go when it dies; a set of slots wanted by another text lets its least recent string go at once. It is small
// and forgets freely, lives on the stack of one read and is never shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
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
    static constexpr unsigned kSetBits = 9;
    static constexpr std::size_t kWays = 2;

    // The key's bits are mixed into the top ones, which pick the set.
    static Slot* setOf(Slot* slots, uint64_t key)
    {
        return slots + ((key * 0x9E3779B97F4A7C15ull) >> (64 - kSetBits)) * kWays;
    }
    Slot* textSet(const char* bytes, std::size_t length, uint64_t* hash);
    template <class Same> static engine::String* find(Slot* set, unsigned kind, uint64_t bits, Same same);
    static engine::String* keep(Slot* set, unsigned kind, uint64_t bits, engine::String* string);

    Slot _slots[kWays << kSetBits];
};
