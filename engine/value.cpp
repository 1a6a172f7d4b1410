/*
 * Stores scalar values as text and converts them on the way in and out: a dictionary's number
 * setters format their value into a String, and its number reads parse that text again on each
 * call. Ownership goes by reference count: a container holds one reference per slot and gives it
 * back when the slot is emptied or replaced. Key lookups use a binary search, so entries must stay
 * sorted with unique keys. Object pointers and text references handed out are borrowed: whoever
 * keeps one past a change of the container needs a reference or a copy of its own.
 */
#include "engine/value.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "engine/log.h"

namespace engine
{

namespace
{

const std::string& emptyText()
{
    // Static, because readers return a reference to it when there is no text to refer to; a local
    // would be gone by then.
    static const std::string empty;
    return empty;
}

const String* asString(const Ref* object)
{
    return dynamic_cast<const String*>(object);
}

// Shortest text that reads back as the same double.
std::string formatDouble(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end of the text has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

// Holds one reference on every element for the length of a walk, so that a callback may change
// the container it walks.
class RetainedSnapshot
{
public:
    // Takes the list by value: the walk runs over this private copy, so growing or emptying the
    // container cannot invalidate it, and the references keep removed elements alive until the
    // destructor.
    explicit RetainedSnapshot(std::vector<Ref*> objects)
        : _objects(std::move(objects))
    {
        for (Ref* object : _objects)
            object->retain();
    }
    ~RetainedSnapshot()
    {
        for (Ref* object : _objects)
            object->release();
    }
    const std::vector<Ref*>& objects() const { return _objects; }

private:
    std::vector<Ref*> _objects;
};

// The first entry of a sorted entry array whose key is not below the key.
template <class Entries> auto LowerBound(Entries& entries, const std::string& key)
{
    // With the keys a, c and e, "d" gives the entry of e and "f" gives end(). Callers must rule
    // out the end before they read the entry.
    return std::lower_bound(
        entries.begin(), entries.end(), key, [](const auto& entry, const std::string& k) { return entry.key < k; });
}

} // namespace

// The pool gives back the creating reference when it is cleared, so a caller that keeps the text
// longer must retain it.
String* String::create(const std::string& text)
{
    auto* object = new String(text);
    object->autorelease();
    return object;
}

int String::intValue() const
{
    long long value = std::strtoll(_text.c_str(), nullptr, 10);
    // Clamps before narrowing: with a 32-bit int, "3000000000" reads as 2147483647, where a bare
    // cast would make it negative. strtoll itself already stops at the limits of long long.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

int64_t String::int64Value() const
{
    return int64_t(std::strtoll(_text.c_str(), nullptr, 10));
}

// Negative texts wrap as in C ("-1" is all ones); larger texts than fit read as the largest value.
unsigned String::uintValue() const
{
    long long value = std::strtoll(_text.c_str(), nullptr, 10);
    // With a 32-bit unsigned, "4294967296" is one above the largest value and would wrap to 0 in
    // the cast below.
    if (value > (long long)UINT_MAX)
        return UINT_MAX;
    return unsigned(value);
}

float String::floatValue() const
{
    return std::strtof(_text.c_str(), nullptr);
}

double String::doubleValue() const
{
    return std::strtod(_text.c_str(), nullptr);
}

bool String::boolValue() const
{
    // The word must match exactly: "TRUE" and "yes" parse as 0 and read as false, while "0.5"
    // reads as true.
    return _text == "true" || doubleValue() != 0;
}

Array* Array::create()
{
    auto* array = new Array();
    array->autorelease();
    return array;
}

Array::~Array()
{
    removeAllObjects();
}

void Array::addObject(Ref* object)
{
    ENGINE_ASSERT(object, "Array::addObject of null");
    if (!object)
        return;
    object->retain();
    _objects.push_back(object);
}

void Array::appendAdopted(Ref* object)
{
    ENGINE_ASSERT(object, "Array::appendAdopted of null");
    if (object)
        _objects.push_back(object);
}

void Array::addString(const std::string& text)
{
    // The reference that comes with new becomes the array's own, so there is neither a retain nor
    // a release here.
    auto* object = new String(text);
    _objects.push_back(object);
}

void Array::insertObject(Ref* object, std::size_t index)
{
    ENGINE_ASSERT(object, "Array::insertObject of null");
    // An index equal to the count is allowed and appends; a larger one leaves the array as it was.
    if (!object || index > _objects.size())
        return;
    object->retain();
    _objects.insert(_objects.begin() + std::ptrdiff_t(index), object);
}

void Array::removeObjectAtIndex(std::size_t index)
{
    if (index >= _objects.size())
        return;
    // The slot goes first and the reference last: the release may delete the object, and the array
    // must not hold a dead pointer while that destructor runs.
    Ref* object = _objects[index];
    _objects.erase(_objects.begin() + std::ptrdiff_t(index));
    object->release();
}

void Array::removeAllObjects()
{
    // Empties the array before releasing anything, so code run by an element's destructor finds it
    // empty, not half released.
    std::vector<Ref*> old;
    old.swap(_objects);
    for (Ref* object : old)
        object->release();
}

Ref* Array::objectAtIndex(std::size_t index) const
{
    return index < _objects.size() ? _objects[index] : nullptr;
}

const std::string& Array::stringAtIndex(std::size_t index) const
{
    const String* text = asString(objectAtIndex(index));
    return text ? text->str() : emptyText();
}

Dictionary* Array::dictAtIndex(std::size_t index) const
{
    return dynamic_cast<Dictionary*>(objectAtIndex(index));
}

Array* Array::arrayAtIndex(std::size_t index) const
{
    return dynamic_cast<Array*>(objectAtIndex(index));
}

void Array::forEach(const std::function<bool(Ref*)>& f) const
{
    // The callback may add or remove elements, but this walk still visits exactly those present at
    // its start.
    RetainedSnapshot snapshot(_objects);
    for (Ref* object : snapshot.objects())
        if (!f(object))
            return;
}

Dictionary* Dictionary::create()
{
    auto* dictionary = new Dictionary();
    dictionary->autorelease();
    return dictionary;
}

Dictionary::~Dictionary()
{
    removeAllObjects();
}

const Dictionary::Entry* Dictionary::find(const std::string& key) const
{
    auto it = LowerBound(_entries, key);
    // The result points into _entries and is valid only until entries are next added or removed.
    return it != _entries.end() && it->key == key ? &*it : nullptr;
}

void Dictionary::setObject(Ref* object, std::string key)
{
    ENGINE_ASSERT(object, "Dictionary::setObject of null");
    if (!object)
        return;
    // Retained before an old value is released: setting the object a key already holds takes its
    // count from 1 to 2 and back to 1, never through 0.
    object->retain();
    // Keys arriving in ascending order end here, without a search or a move of other entries.
    if (_entries.empty() || _entries.back().key < key) {
        _entries.emplace_back(std::move(key), object);
        return;
    }
    // The last key is not below the new one here, so the search always stops at an entry and needs
    // no check for the end.
    auto it = LowerBound(_entries, key);
    if (it->key != key) {
        _entries.emplace(it, std::move(key), object);
        return;
    }
    // The slot gets its new object before the old one is released, since that release may run a
    // destructor.
    Ref* old = it->object;
    it->object = object;
    old->release();
}

void Dictionary::appendAdopted(Ref* object, std::string key)
{
    ENGINE_ASSERT(object, "Dictionary::appendAdopted of null");
    if (!object)
        return;
#ifndef NDEBUG
    // The comparison is strict, so a repeated key counts as out of order too. Either would break
    // the binary search: a key placed after a larger one may not be found although it is there.
    ENGINE_ASSERT(_entries.empty() || _entries.back().key < key, "Dictionary::appendAdopted out of key order");
#endif
    _entries.emplace_back(std::move(key), object);
}

void Dictionary::setString(const std::string& key, const std::string& value)
{
    // The text starts with one reference, setObject adds the dictionary's, and the release drops
    // the first, leaving the dictionary as sole owner.
    auto* text = new String(value);
    setObject(text, key);
    text->release();
}

void Dictionary::setInt(const std::string& key, int64_t value)
{
    setString(key, std::to_string(value));
}

void Dictionary::setUInt(const std::string& key, uint64_t value)
{
    // Keeps all digits of values above the int64_t range; int64ForKey reads such a text as the
    // largest int64_t, uintForKey as the largest unsigned.
    setString(key, std::to_string(value));
}

void Dictionary::setFloat(const std::string& key, double value)
{
    setString(key, formatDouble(value));
}

void Dictionary::setBool(const std::string& key, bool value)
{
    setString(key, value ? "true" : "false");
}

void Dictionary::removeObjectForKey(const std::string& key)
{
    auto it = LowerBound(_entries, key);
    if (it == _entries.end() || it->key != key)
        return;
    Ref* object = it->object;
    _entries.erase(it);
    object->release();
}

void Dictionary::removeAllObjects()
{
    std::vector<Entry> old;
    old.swap(_entries);
    for (Entry& entry : old)
        entry.object->release();
}

Ref* Dictionary::objectForKey(const std::string& key) const
{
    const Entry* entry = find(key);
    return entry ? entry->object : nullptr;
}

const std::string& Dictionary::valueForKey(const std::string& key) const
{
    // A missing key and a value of another kind both end as a null cast and read as empty. The
    // reference points into the stored String, so it must not outlive that entry's value.
    const String* text = asString(objectForKey(key));
    return text ? text->str() : emptyText();
}

// Called by the number reads before they convert. A blank text or one that starts with a digit
// returns early, without a parse. For the rest strtod decides: "-5" and ".5" move end past start
// and pass, while "abc" leaves end at start and the key is noted. Once a nonempty key is noted,
// later reads change nothing.
void Dictionary::noteNumberRead(const std::string& key, const String* text) const
{
    if (!text || (_word_read_as_number && !_word_read_as_number->empty()))
        return;
    const std::string& value = text->str();
    const std::size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || std::isdigit(static_cast<unsigned char>(value[first])))
        return;
    const char* start = value.c_str() + first;
    char* end = nullptr;
    std::strtod(start, &end);
    if (end == start)
        _word_read_as_number = std::make_unique<std::string>(key);
}

const std::string& Dictionary::getWordReadAsNumber() const
{
    return _word_read_as_number ? *_word_read_as_number : emptyText();
}

int Dictionary::intForKey(const std::string& key) const
{
    const String* text = asString(objectForKey(key));
    noteNumberRead(key, text);
    return text ? text->intValue() : 0;
}

int64_t Dictionary::int64ForKey(const std::string& key) const
{
    const String* text = asString(objectForKey(key));
    noteNumberRead(key, text);
    return text ? text->int64Value() : 0;
}

unsigned Dictionary::uintForKey(const std::string& key) const
{
    const String* text = asString(objectForKey(key));
    noteNumberRead(key, text);
    return text ? text->uintValue() : 0;
}

float Dictionary::floatForKey(const std::string& key) const
{
    const String* text = asString(objectForKey(key));
    noteNumberRead(key, text);
    return text ? text->floatValue() : 0;
}

double Dictionary::doubleForKey(const std::string& key) const
{
    const String* text = asString(objectForKey(key));
    noteNumberRead(key, text);
    return text ? text->doubleValue() : 0;
}

bool Dictionary::boolForKey(const std::string& key) const
{
    // Does not call noteNumberRead: "true" and "false" are words, yet proper values for this read.
    const String* text = asString(objectForKey(key));
    return text ? text->boolValue() : false;
}

Dictionary* Dictionary::dictForKey(const std::string& key) const
{
    return dynamic_cast<Dictionary*>(objectForKey(key));
}

Array* Dictionary::arrayForKey(const std::string& key) const
{
    return dynamic_cast<Array*>(objectForKey(key));
}

std::vector<std::string> Dictionary::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(_entries.size());
    for (const Entry& entry : _entries)
        keys.push_back(entry.key);
    return keys;
}

void Dictionary::forEach(const std::function<bool(const std::string&, Ref*)>& f) const
{
    // Keys are copied along with the objects, as a callback that changes the dictionary may move
    // or destroy the entries. Both lists are filled in entry order, so index i names the same
    // entry in each.
    std::vector<std::string> keys = allKeys();
    std::vector<Ref*> objects;
    objects.reserve(_entries.size());
    for (const Entry& entry : _entries)
        objects.push_back(entry.object);
    RetainedSnapshot snapshot(std::move(objects));
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!f(keys[i], snapshot.objects()[i]))
            return;
}

} // namespace engine
