// Reading saved records (saves, floor records, records from the server) through a table of their
// keys: each key has its kind and its range, written once beside the reader that uses it. A value
// of the wrong kind reads as absent (the key's default); a number outside its range is clamped and
// logged as broken data; an array or object holds at most its bound of entries, the rest are left
// out with a log. The reader never changes the record and keeps no reference to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/value.h"

enum class RecordKind {
    INT, // a whole number (a JSON number or a text that is wholly one); floats are cut toward 0
    NUMBER, // any finite number
    BOOL, // true or false, or a number (nonzero is true)
    TEXT, // any scalar, as its text
    ARRAY, // a JSON array; `high` is the most entries read
    OBJECT, // a JSON object; `high` is the most entries read
};

struct RecordKey {
    const char* key;
    RecordKind kind;
    double low;
    double high;
    double fallback;
};

// The scalar's number when it is wholly one (finite, with nothing after it); false otherwise.
bool RecordNumber(const engine::Ref* value, double& out);
// A scalar element of a record's array read as a whole number within low..high (clamped and
// logged), or `fallback` when it is no number; `what` names it in the log line.
int64_t RecordElementInt(
    const engine::Ref* value, const std::string& what, int64_t low, int64_t high, int64_t fallback);
// The fields of a record text such as "12,5,-3" as whole numbers (engine::String's own number
// forms, nothing after them); false when a field is no whole number of 64 bits, when there are
// fewer than `least` or more than `most` fields. `out` is only written on success.
bool RecordIntFields(
    const std::string& text, char separator, std::size_t least, std::size_t most, std::vector<int64_t>& out);
// A record's map key ("12") as an id within 1..high; 0 when it is none.
unsigned RecordIdKey(const std::string& key, unsigned high = 0xFFFFFFFFu);
// A scalar element read as true or false ("true", "false" or a number, nonzero being true), or
// `fallback` when it is neither.
bool RecordElementBool(const engine::Ref* value, bool fallback);
// How many entries of an array or object found inside a record (an element, not a key) to read: its
// size, at most `bound` (logged past it); 0 for anything else.
std::size_t RecordBoundedCount(const engine::Ref* container, const std::string& what, std::size_t bound);
// Calls f for the entries of such an object within `bound`, in key order, while it returns true.
void RecordForEachEntry(engine::Dictionary* object, const std::string& what, std::size_t bound,
    const std::function<bool(const std::string&, engine::Ref*)>& f);

class RecordReader
{
public:
    // `what` names the record in log lines ("player", "monster 1203"). The table outlives the reader.
    template <std::size_t N>
    RecordReader(engine::Dictionary* record, std::string what, const RecordKey (&table)[N])
        : RecordReader(record, std::move(what), table, N)
    {
    }
    RecordReader(engine::Dictionary* record, std::string what, const RecordKey* table, std::size_t count);

    // True when the key is there with its kind.
    bool has(const char* key) const;
    int64_t int64Value(const char* key) const;
    int intValue(const char* key) const;
    unsigned uintValue(const char* key) const;
    float floatValue(const char* key) const;
    bool boolValue(const char* key) const;
    std::string textValue(const char* key) const;
    // The array or object, or null when absent or of another kind.
    engine::Array* arrayValue(const char* key) const;
    engine::Dictionary* objectValue(const char* key) const;
    // How many entries of the array or object to read: its size, at most its bound (logged past it).
    std::size_t boundedCount(const char* key) const;
    // The array within its bound: the array itself, or an autoreleased copy of its first entries (null
    // when absent or of another kind).
    engine::Array* boundedArray(const char* key) const;
    // Calls f for the entries of the object within its bound, in key order, while it returns true.
    void forEachEntry(const char* key, const std::function<bool(const std::string&, engine::Ref*)>& f) const;
    // For a reader that refuses a record instead of clamping: false (logged) when the key holds a
    // number outside its range, or an array or object of more entries than its bound; true when it
    // is absent, of another kind (its default applies) or within its range.
    bool withinRange(const char* key) const;

    engine::Dictionary* record() const { return _record; }
    const std::string& what() const { return _what; }

private:
    const RecordKey* find(const char* key, RecordKind kind) const;
    const RecordKey* findContainer(const char* key) const;
    engine::Ref* container(const RecordKey& entry) const;
    bool number(const RecordKey& entry, double& out) const;

    engine::Dictionary* _record;
    std::string _what;
    const RecordKey* _table;
    std::size_t _count;
};
