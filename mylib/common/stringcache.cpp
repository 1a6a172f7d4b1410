#include "mylib/common/stringcache.h"

#include <cstring>
#include <utility>

namespace
{

// Longer texts are rarely repeated and not worth the hash.
constexpr std::size_t kSharedTextLength = 32;

} // namespace

StringCache::~StringCache()
{
    for (Slot& slot : _slots)
        if (slot.string)
            slot.string->release();
}

StringCache::Slot* StringCache::textSlot(const char* bytes, std::size_t length, uint64_t* hash)
{
    if (length > kSharedTextLength)
        return nullptr;
    uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    *hash = h;
    return &_slots[std::size_t(h >> 56) % kSlots];
}

engine::String* StringCache::text(const char* bytes, std::size_t length)
{
    uint64_t hash = 0;
    Slot* slot = textSlot(bytes, length, &hash);
    if (!slot)
        return new engine::String(std::string(bytes, length));
    if (slot->string && slot->kind == 0 && slot->bits == hash && slot->string->length() == length
        && std::memcmp(slot->string->getCString(), bytes, length) == 0) {
        slot->string->retain();
        return slot->string;
    }
    return keep(*slot, 0, hash, new engine::String(std::string(bytes, length)));
}

engine::String* StringCache::text(std::string&& text)
{
    uint64_t hash = 0;
    Slot* slot = textSlot(text.data(), text.size(), &hash);
    if (!slot)
        return new engine::String(std::move(text));
    if (slot->string && slot->kind == 0 && slot->bits == hash && slot->string->str() == text) {
        slot->string->retain();
        return slot->string;
    }
    return keep(*slot, 0, hash, new engine::String(std::move(text)));
}

engine::String* StringCache::number(unsigned kind, uint64_t bits, std::string (*format)(unsigned kind, uint64_t bits))
{
    Slot& slot = _slots[std::size_t(((bits ^ kind) * 0x9E3779B97F4A7C15ull) >> 56) % kSlots];
    if (slot.string && slot.kind == kind && slot.bits == bits) {
        slot.string->retain();
        return slot.string;
    }
    return keep(slot, kind, bits, new engine::String(format(kind, bits)));
}

// The slot keeps a reference of its own; the caller gets the new string's first one.
engine::String* StringCache::keep(Slot& slot, unsigned kind, uint64_t bits, engine::String* string)
{
    if (slot.string)
        slot.string->release();
    string->retain();
    slot = Slot { kind, bits, string };
    return string;
}
