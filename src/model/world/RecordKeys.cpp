/*
 * Reads numbers, flags, texts and containers from parsed records whose scalars are strings, and
 * holds them to given limits. The free functions judge one value or container with limits passed
 * by the caller; RecordReader first finds the key in its table, which supplies kind, range and
 * fallback, and then uses the same helpers. When reading, a missing or malformed number gives the
 * fallback, a number out of range is clamped with a log entry, and an oversized container can be
 * read cut to its limit. withinRange() is the strict counterpart that refuses the record instead.
 * The table is not copied, so it must outlive the reader.
 */
#include "src/model/world/RecordKeys.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mylib/common/output.h"

namespace
{

// The text of a scalar; null for arrays, objects and nothing.
const engine::String* scalarOf(const engine::Ref* value)
{
    return dynamic_cast<const engine::String*>(value);
}

// Needs a finite value, which RecordNumber() guarantees: NaN would fail both comparisons and reach
// the cast. Callers truncate first, so 10.9 against a high of 10 arrives as 10 and is not logged.
int64_t clampLogged(const std::string& what, const char* key, double value, double low, double high)
{
    double kept = value;
    if (value < low)
        kept = low;
    else if (value > high)
        kept = high;
    if (kept != value)
        OutputString(OUTPUT_ERROR, 15, "%s: %s %.17g is outside %.17g to %.17g, clamped to %.17g", what.c_str(), key,
            value, low, high, kept);
    // Within the range of int64 by the tables' ranges; the cast cuts toward 0 as the game's reads always did.
    if (kept >= 9.2233720368547758e18)
        return INT64_MAX;
    // -2^63 is exactly INT64_MIN, but 2^63 is one more than INT64_MAX, which a double cannot hold.
    // A high of INT64_MAX therefore becomes 2^63 as a double, and casting that would be undefined
    // without the test for equality above.
    if (kept <= -9.2233720368547758e18)
        return INT64_MIN;
    return int64_t(kept);
}

} // namespace

// Accepts a text only if all of it is one finite decimal number; out is written on success alone,
// so callers may keep a default in it.
bool RecordNumber(const engine::Ref* value, double& out)
{
    const engine::String* text = scalarOf(value);
    if (!text || text->length() == 0)
        return false;
    const char* begin = text->getCString();
    // strtod would skip leading white space by itself, so " 5" has to be refused here. strchr also
    // matches the terminating zero, which refuses a text that starts with a zero byte.
    if (std::strchr(" \t\r\n\f\v", begin[0]))
        return false;
    char* end = nullptr;
    errno = 0;
    const double read = std::strtod(begin, &end);
    // Comparing with the full length refuses "12abc" and a text with a zero byte inside. The
    // finite test refuses "inf", "nan" and overflows such as "1e999".
    if (end != begin + text->length() || !std::isfinite(read))
        return false;
    // Hexadecimal and other forms that strtod takes but no save writes count as no number.
    for (const char* c = begin; c != end; ++c)
        if (!std::strchr("0123456789+-.eE", *c))
            return false;
    out = read;
    return true;
}

// With a range of 0 to 5, "7.9" is cut to 7 and then clamped to 5 with a log entry. The fallback
// is returned as given, without a check against the range.
int64_t RecordElementInt(const engine::Ref* value, const std::string& what, int64_t low, int64_t high, int64_t fallback)
{
    double read = 0;
    if (!RecordNumber(value, read))
        return fallback;
    return clampLogged(what, "value", std::trunc(read), double(low), double(high));
}

// All or nothing: out is replaced only when every field is good and their number lies within least
// and most. "3;-4;5" split at ';' gives 3, -4 and 5. An empty text counts as one empty field and
// is refused, even with a least of 0.
bool RecordIntFields(
    const std::string& text, char separator, std::size_t least, std::size_t most, std::vector<int64_t>& out)
{
    std::vector<int64_t> fields;
    std::size_t start = 0;
    while (true) {
        // Tested before a field is read, so a text with too many fields fails instead of being cut
        // short.
        if (fields.size() == most)
            return false;
        const std::size_t end = std::min(text.find(separator, start), text.size());
        const std::string field = text.substr(start, end - start);
        // Twenty characters are a sign and the 19 digits of the largest 64-bit values. The empty
        // test also refuses doubled and trailing separators: "1;" leaves an empty last field.
        if (field.empty() || field.size() > 20)
            return false;
        std::size_t i = field[0] == '-' || field[0] == '+' ? 1 : 0;
        if (i == field.size())
            return false;
        // Checked by hand because strtoll would stop quietly at a stray character; after this,
        // only overflow is left to detect through errno.
        for (std::size_t j = i; j < field.size(); ++j)
            if (field[j] < '0' || field[j] > '9')
                return false;
        errno = 0;
        char* stop = nullptr;
        const long long value = std::strtoll(field.c_str(), &stop, 10);
        if (errno == ERANGE)
            return false;
        fields.push_back(int64_t(value));
        if (end == text.size())
            break;
        start = end + 1;
    }
    if (fields.size() < least)
        return false;
    out.swap(fields);
    return true;
}

// Returns 0 for anything that is not a plain positive number up to high, so 0 can never be a valid
// key. Leading zeros are refused, which keeps "7" and "07" from naming the same entry.
unsigned RecordIdKey(const std::string& key, unsigned high)
{
    if (key.empty() || key.size() > 10 || key[0] == '0')
        return 0;
    // Ten digits reach at most 9999999999, which fits 64 bits, so the sum cannot wrap before it is
    // compared with high. "4294967296" is thus refused and not turned into 0 by overflow.
    uint64_t value = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + unsigned(c - '0');
    }
    return value <= high ? unsigned(value) : 0;
}

// The two words are matched exactly; otherwise a number counts as true unless it is zero. "2" is
// true, "0.0" is false, and "TRUE" gives the fallback.
bool RecordElementBool(const engine::Ref* value, bool fallback)
{
    const engine::String* text = scalarOf(value);
    if (text && (text->str() == "true" || text->str() == "false"))
        return text->str() == "true";
    double read = 0;
    return RecordNumber(value, read) ? read != 0 : fallback;
}

// Null or a value that is no container counts as 0 entries. With a bound of 10, 12 entries are
// logged and give 10.
std::size_t RecordBoundedCount(const engine::Ref* container, const std::string& what, std::size_t bound)
{
    std::size_t held = 0;
    if (const auto* array = dynamic_cast<const engine::Array*>(container))
        held = array->count();
    else if (const auto* object = dynamic_cast<const engine::Dictionary*>(container))
        held = object->count();
    if (held <= bound)
        return held;
    OutputString(
        OUTPUT_ERROR, 15, "%s holds %zu entries, more than %zu; the rest are left out", what.c_str(), held, bound);
    return bound;
}

void RecordForEachEntry(engine::Dictionary* object, const std::string& what, std::size_t bound,
    const std::function<bool(const std::string&, engine::Ref*)>& f)
{
    if (!object || !f)
        return;
    std::size_t left = RecordBoundedCount(object, what, bound);
    // Returning false ends the walk, either because the bound is used up or because f asked for
    // it. Which entries fall beyond the bound depends on the dictionary's own order.
    object->forEach([&left, &f](const std::string& name, engine::Ref* value) {
        if (left == 0)
            return false;
        --left;
        return f(name, value);
    });
}

RecordReader::RecordReader(engine::Dictionary* record, std::string what, const RecordKey* table, std::size_t count)
    : _record(record)
    , _what(std::move(what))
    , _table(table)
    , _count(count)
{
}

const RecordKey* RecordReader::find(const char* key, RecordKind kind) const
{
    for (std::size_t i = 0; i < _count; ++i) {
        if (std::strcmp(_table[i].key, key) == 0) {
            // A scalar of another kind may be read as text, since scalars are stored as strings;
            // any other mismatch gives null, and the caller returns its zero or empty value, not
            // the fallback.
            MYLIB_CHECK_RETURN(_table[i].kind == kind
                    || (kind == RecordKind::TEXT && _table[i].kind != RecordKind::ARRAY
                        && _table[i].kind != RecordKind::OBJECT),
                nullptr);
            return &_table[i];
        }
    }
    MYLIB_CHECK_LOG(!"a record key missing from its table");
    return nullptr;
}

// False means that the caller must use the fallback: a missing value does so silently, a malformed
// one with a warning. The range is left to the caller.
bool RecordReader::number(const RecordKey& entry, double& out) const
{
    if (!_record)
        return false;
    const engine::Ref* value = _record->objectForKey(entry.key);
    if (!value)
        return false;
    if (!RecordNumber(value, out)) {
        OutputString(
            OUTPUT_WARNING, 10, "%s: %s is not a number, read as %.17g", _what.c_str(), entry.key, entry.fallback);
        return false;
    }
    return true;
}

// Asks whether the value is usable as the table's kind, not merely present: "abc" under a
// whole-number key gives false. A number outside its range still counts as held.
bool RecordReader::has(const char* key) const
{
    if (!_record)
        return false;
    for (std::size_t i = 0; i < _count; ++i) {
        if (std::strcmp(_table[i].key, key) != 0)
            continue;
        const engine::Ref* value = _record->objectForKey(key);
        double read = 0;
        switch (_table[i].kind) {
        case RecordKind::ARRAY:
            return dynamic_cast<const engine::Array*>(value) != nullptr;
        case RecordKind::OBJECT:
            return dynamic_cast<const engine::Dictionary*>(value) != nullptr;
        case RecordKind::TEXT:
            return scalarOf(value) != nullptr;
        default:
            return RecordNumber(value, read);
        }
    }
    MYLIB_CHECK_LOG(!"a record key missing from its table");
    return false;
}

// A key that find() rejects gives 0, because without an entry there is no fallback. Fractions are
// cut before the range is applied, and the fallback itself is not clamped.
int64_t RecordReader::int64Value(const char* key) const
{
    const RecordKey* entry = find(key, RecordKind::INT);
    if (!entry)
        return 0;
    double read = 0;
    if (!number(*entry, read))
        return int64_t(entry->fallback);
    return clampLogged(_what, key, std::trunc(read), entry->low, entry->high);
}

int RecordReader::intValue(const char* key) const
{
    const int64_t value = int64Value(key);
    // The table's range may be wider than int, so a second, unlogged clamp follows: 3000000000
    // becomes 2147483647.
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int(value);
}

unsigned RecordReader::uintValue(const char* key) const
{
    const int64_t value = int64Value(key);
    // A negative value becomes 0; a bare conversion would turn -5 into 4294967291.
    return value > int64_t(UINT32_MAX) ? UINT32_MAX : value < 0 ? 0u : unsigned(value);
}

float RecordReader::floatValue(const char* key) const
{
    const RecordKey* entry = find(key, RecordKind::NUMBER);
    if (!entry)
        return 0;
    double read = 0;
    if (!number(*entry, read))
        return float(entry->fallback);
    // The range is applied in double, before narrowing to float can round the value across a
    // limit.
    double kept = read < entry->low ? entry->low : read > entry->high ? entry->high : read;
    if (kept != read)
        OutputString(OUTPUT_ERROR, 15, "%s: %s %.17g is outside %.17g to %.17g, clamped to %.17g", _what.c_str(), key,
            read, entry->low, entry->high, kept);
    return float(kept);
}

bool RecordReader::boolValue(const char* key) const
{
    const RecordKey* entry = find(key, RecordKind::BOOL);
    if (!entry || !_record)
        return entry && entry->fallback != 0;
    const engine::String* text = scalarOf(_record->objectForKey(key));
    // The words are tried before number(), which would report them as malformed and return the
    // fallback.
    if (text && (text->str() == "true" || text->str() == "false"))
        return text->str() == "true";
    double read = 0;
    if (!number(*entry, read))
        return entry->fallback != 0;
    return read != 0;
}

// The table's fallback is not used for texts: a missing, non-scalar or overlong value reads as an
// empty string, and the caller cannot tell these apart.
std::string RecordReader::textValue(const char* key) const
{
    const RecordKey* entry = find(key, RecordKind::TEXT);
    if (!entry || !_record)
        return std::string();
    const engine::String* text = scalarOf(_record->objectForKey(key));
    if (!text)
        return std::string();
    // A high of 0 or less means no limit. The length is in bytes, and an overlong text is dropped
    // whole, not shortened.
    if (entry->high > 0 && double(text->length()) > entry->high) {
        OutputString(OUTPUT_ERROR, 15, "%s: %s of %zu bytes is longer than %.17g, read as empty", _what.c_str(), key,
            text->length(), entry->high);
        return std::string();
    }
    return text->str();
}

// Null when the value is missing or no array. The table's limit is not applied here;
// boundedArray() does that.
engine::Array* RecordReader::arrayValue(const char* key) const
{
    if (!find(key, RecordKind::ARRAY) || !_record)
        return nullptr;
    return dynamic_cast<engine::Array*>(_record->objectForKey(key));
}

engine::Dictionary* RecordReader::objectValue(const char* key) const
{
    if (!find(key, RecordKind::OBJECT) || !_record)
        return nullptr;
    return dynamic_cast<engine::Dictionary*>(_record->objectForKey(key));
}

// Unlike find(), accepts either container kind, so that boundedCount() can serve arrays and
// objects alike.
const RecordKey* RecordReader::findContainer(const char* key) const
{
    for (std::size_t i = 0; i < _count; ++i) {
        if (std::strcmp(_table[i].key, key) != 0)
            continue;
        MYLIB_CHECK_RETURN(_table[i].kind == RecordKind::ARRAY || _table[i].kind == RecordKind::OBJECT, nullptr);
        return &_table[i];
    }
    MYLIB_CHECK_LOG(!"a record key missing from its table");
    return nullptr;
}

// The array or object of the key when it is of the table's kind, else null.
engine::Ref* RecordReader::container(const RecordKey& entry) const
{
    if (entry.kind == RecordKind::ARRAY)
        return arrayValue(entry.key);
    return objectValue(entry.key);
}

std::size_t RecordReader::boundedCount(const char* key) const
{
    const RecordKey* entry = findContainer(key);
    if (!entry || !_record)
        return 0;
    // Unlike for texts, a high of 0 or less is a bound of 0, so such a container counts as empty.
    // The test also keeps a negative double from being converted to an unsigned size.
    return RecordBoundedCount(container(*entry), _what + ": " + key, entry->high > 0 ? std::size_t(entry->high) : 0);
}

// Within the limit this is the record's own array, beyond it a new one with the first entries, so
// changes to the result reach the record only in the first case. The elements are shared either
// way.
engine::Array* RecordReader::boundedArray(const char* key) const
{
    engine::Array* array = arrayValue(key);
    if (!array)
        return nullptr;
    const std::size_t count = boundedCount(key);
    if (count == array->count())
        return array;
    engine::Array* kept = engine::Array::create();
    kept->reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        kept->addObject(array->objectAtIndex(i));
    return kept;
}

void RecordReader::forEachEntry(const char* key, const std::function<bool(const std::string&, engine::Ref*)>& f) const
{
    const RecordKey* entry = findContainer(key);
    if (!entry || !_record)
        return;
    // The bound follows the same rule as in boundedCount(): with a high of 100 and 120 entries, f
    // is called at most 100 times.
    RecordForEachEntry(objectValue(key), _what + ": " + key, entry->high > 0 ? std::size_t(entry->high) : 0, f);
}

// Tells whether reading the key would exceed its limit. A missing record, a missing value and a
// malformed number pass, because the readers use the fallback there; a key that the table lacks
// fails.
bool RecordReader::withinRange(const char* key) const
{
    if (!_record)
        return true;
    for (std::size_t i = 0; i < _count; ++i) {
        const RecordKey& entry = _table[i];
        if (std::strcmp(entry.key, key) != 0)
            continue;
        std::size_t held = 0;
        switch (entry.kind) {
        case RecordKind::ARRAY:
            if (engine::Array* array = arrayValue(key))
                held = array->count();
            break;
        case RecordKind::OBJECT:
            if (engine::Dictionary* object = objectValue(key))
                held = object->count();
            break;
        case RecordKind::INT:
        case RecordKind::NUMBER: {
            double read = 0;
            if (!RecordNumber(_record->objectForKey(key), read))
                return true;
            // Cut as in int64Value(), so both agree: 10.9 passes a high of 10.
            if (entry.kind == RecordKind::INT)
                read = std::trunc(read);
            if (read >= entry.low && read <= entry.high)
                return true;
            OutputString(OUTPUT_ERROR, 15, "%s: %s %.17g is outside %.17g to %.17g, the record is refused",
                _what.c_str(), key, read, entry.low, entry.high);
            return false;
        }
        default:
            return true;
        }
        // Only the container kinds get here; one that is missing or of the wrong kind counts as 0
        // entries.
        if (double(held) <= entry.high)
            return true;
        OutputString(OUTPUT_ERROR, 15, "%s: %s holds %zu entries, more than %.17g; the record is refused",
            _what.c_str(), key, held, entry.high);
        return false;
    }
    MYLIB_CHECK_LOG(!"a record key missing from its table");
    return false;
}
