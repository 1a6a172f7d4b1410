// The value objects the core hands around: the engine string, the array and the string-keyed
// dictionary of message payloads and converted JSON. Dictionaries and arrays retain what they hold
// and may nest. Readers never fail: a missing key or index reads as an empty text, 0 or false.
// A dictionary keeps its entries in one array sorted by key: keys set in ascending order are
// appended, others are moved into place.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ref.h"

namespace engine
{

class String : public Ref
{
public:
    static String* create(const std::string& text);

    explicit String(std::string text = std::string())
        : _text(std::move(text))
    {
    }

    const std::string& str() const { return _text; }
    const char* getCString() const { return _text.c_str(); }
    std::size_t length() const { return _text.size(); }

    // Leading-number reads in the C library's way: "12abc" is 12, "abc" is 0.
    int intValue() const;
    int64_t int64Value() const;
    unsigned uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // "true" or any nonzero number.
    bool boolValue() const;

private:
    std::string _text;
};

class Dictionary;

class Array : public Ref
{
public:
    static Array* create();
    ~Array() override;

    void addObject(Ref* object);
    // Takes over the caller's reference to the object and appends it.
    void appendAdopted(Ref* object);
    void addString(const std::string& text);
    void insertObject(Ref* object, std::size_t index);
    void removeObjectAtIndex(std::size_t index);
    void removeAllObjects();
    // Makes room for that many objects in all.
    void reserve(std::size_t count) { _objects.reserve(count); }

    std::size_t count() const { return _objects.size(); }
    Ref* objectAtIndex(std::size_t index) const;
    const std::string& stringAtIndex(std::size_t index) const;
    Dictionary* dictAtIndex(std::size_t index) const;
    Array* arrayAtIndex(std::size_t index) const;

    // Calls f for each element in order while it returns true.
    void forEach(const std::function<bool(Ref*)>& f) const;

private:
    std::vector<Ref*> _objects;
};

class Dictionary : public Ref
{
public:
    static Dictionary* create();
    ~Dictionary() override;

    void setObject(Ref* object, std::string key);
    // Takes over the caller's reference to the object and appends it under a key that sorts after every key held, as
    // a reader that fills entries in a key order it worked out once does. The order is the caller's to keep; only a
    // debug build checks it.
    void appendAdopted(Ref* object, std::string key);
    void setString(const std::string& key, const std::string& value);
    void setInt(const std::string& key, int64_t value);
    void setUInt(const std::string& key, uint64_t value);
    void setFloat(const std::string& key, double value);
    void setBool(const std::string& key, bool value);
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    // Makes room for that many entries in all.
    void reserve(std::size_t count) { _entries.reserve(count); }

    std::size_t count() const { return _entries.size(); }
    bool hasKey(const std::string& key) const { return find(key) != nullptr; }
    Ref* objectForKey(const std::string& key) const;
    // The text of a string value; empty for a missing key or a non-string value.
    const std::string& valueForKey(const std::string& key) const;
    int intForKey(const std::string& key) const;
    int64_t int64ForKey(const std::string& key) const;
    unsigned uintForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    Dictionary* dictForKey(const std::string& key) const;
    Array* arrayForKey(const std::string& key) const;
    std::vector<std::string> allKeys() const;
    // The first key whose text was read as a number (int, int64, uint, float or double) but holds a
    // word, no number at all (read as 0); empty when every such read found a number or nothing.
    const std::string& getWordReadAsNumber() const;

    // Calls f for each entry in key order while it returns true.
    void forEach(const std::function<bool(const std::string&, Ref*)>& f) const;

private:
    struct Entry {
        Entry(std::string&& k, Ref* o)
            : key(std::move(k))
            , object(o)
        {
        }
        Entry(const std::string& k, Ref* o)
            : key(k)
            , object(o)
        {
        }

        std::string key;
        Ref* object;
    };

    const Entry* find(const std::string& key) const;

    std::vector<Entry> _entries;
    // Made at the first such read only: most dictionaries are never read as numbers at all.
    mutable std::unique_ptr<std::string> _word_read_as_number;

    // Notes the key when its text holds no number.
    void noteNumberRead(const std::string& key, const String* text) const;
};

} // namespace engine
