#include "mylib/common/stringcache.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

// Longer texts are rarely repeated and not worth the hash.
constexpr std::size_t kSharedTextLength = 32;

} // namespace

thread_local std::unique_ptr<StringCache::Slot[]> StringCache::_spareTable;

StringCache::~StringCache()
{
    if (!_grown || _spareTable)
        return;
    std::fill(_slots, _slots + (kWays << _setBits), Slot {});
    _spareTable = std::move(_grown);
}

StringCache::Slot* StringCache::textSet(const char* bytes, std::size_t length, uint64_t* hash)
{
    if (length > kSharedTextLength)
        return nullptr;
    // Eight bytes at a time, the last word filled up with zeros; the length keeps texts that differ only in trailing
    // zero bytes apart.
    uint64_t h = 14695981039346656037ull ^ length;
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    if (at < length) {
        uint64_t word = 0;
        for (std::size_t i = at; i < length; ++i)
            word |= uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * (i - at));
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    *hash = h;
    return setOf(h);
}

// A new reference to the string of the set that is of the kind and bits and that `same` accepts, now first in its
// set; null when there is none.
template <class Same> engine::String* StringCache::find(Slot* set, unsigned kind, uint64_t bits, Same same)
{
    for (std::size_t way = 0; way < kWays; ++way) {
        Slot& slot = set[way];
        if (slot.string && slot.kind == kind && slot.bits == bits && same(*slot.string)) {
            std::swap(set[0], slot);
            set[0].string->retain();
            return set[0].string;
        }
    }
    return nullptr;
}

engine::String* StringCache::text(const char* bytes, std::size_t length)
{
    uint64_t hash = 0;
    Slot* set = textSet(bytes, length, &hash);
    if (!set)
        return new engine::String(std::string(bytes, length));
    const auto same = [bytes, length](const engine::String& string) {
        return string.length() == length && std::memcmp(string.getCString(), bytes, length) == 0;
    };
    if (engine::String* found = find(set, 0, hash, same))
        return found;
    return keep(set, 0, hash, new engine::String(std::string(bytes, length)));
}

engine::String* StringCache::text(std::string&& text)
{
    uint64_t hash = 0;
    Slot* set = textSet(text.data(), text.size(), &hash);
    if (!set)
        return new engine::String(std::move(text));
    if (engine::String* found
        = find(set, 0, hash, [&text](const engine::String& string) { return string.str() == text; }))
        return found;
    return keep(set, 0, hash, new engine::String(std::move(text)));
}

engine::String* StringCache::number(unsigned kind, uint64_t bits, std::string (*format)(unsigned kind, uint64_t bits))
{
    Slot* set = setOf(keyOf(kind, bits));
    if (engine::String* found = find(set, kind, bits, [](const engine::String&) { return true; }))
        return found;
    return keep(set, kind, bits, new engine::String(format(kind, bits)));
}

// The set notes the new string in its first slot; the caller gets the string's one reference.
engine::String* StringCache::keep(Slot* set, unsigned kind, uint64_t bits, engine::String* string)
{
    if (set[kWays - 1].string && ++_forgotten > (kWays << _setBits) / 4 && _setBits < kGrownSetBits) {
        grow();
        set = setOf(keyOf(kind, bits));
    }
    putFirst(set, Slot { kind, bits, string });
    return string;
}

// Puts the slot first in its set, forgetting the set's least recent string.
void StringCache::putFirst(Slot* set, const Slot& slot)
{
    for (std::size_t way = kWays - 1; way > 0; --way)
        set[way] = set[way - 1];
    set[0] = slot;
}

// Moves every string of the first table into one large enough for a whole large read, each set keeping its order of
// use.
void StringCache::grow()
{
    const std::size_t oldCount = kWays << _setBits;
    Slot* old = _slots;
    _grown = _spareTable ? std::move(_spareTable) : std::unique_ptr<Slot[]>(new Slot[kWays << kGrownSetBits]);
    _slots = _grown.get();
    _setBits = kGrownSetBits;
    _forgotten = 0;
    // Least recent first, so that each string moved in later comes before it in its new set.
    for (std::size_t way = kWays; way-- > 0;)
        for (std::size_t i = way; i < oldCount; i += kWays) {
            Slot& slot = old[i];
            if (!slot.string)
                continue;
            putFirst(setOf(keyOf(slot.kind, slot.bits)), slot);
            slot.string = nullptr;
        }
}
