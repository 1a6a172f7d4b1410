#include "mylib/common/jsonobject.h"

#include <fcntl.h>
#include <json-c/json.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/fileutils.h"
#include "mylib/common/output.h"
#include "mylib/common/stringcache.h"

namespace
{

// Longer texts are left out of the parse-failure line.
constexpr int kLoggedTextLimit = 2049;
// Numbers are formed in a fixed buffer; a longer form (a huge double) is cut.
constexpr std::size_t kScalarBufferSize = 128;

// The text of a double as "%f" prints it (six decimals, the C locale's point, "nan" and "inf"), formed without the
// C library's formatter.
std::string FixedText(double value)
{
    // The longest "%f" form of a double: a sign, 309 digits, the point and six decimals.
    char buffer[320];
    const std::to_chars_result printed
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    const std::size_t length = printed.ec == std::errc() ? std::size_t(printed.ptr - buffer) : 0;
    return std::string(buffer, std::min(length, kScalarBufferSize - 1));
}

// The text of a number of a json-c type, as the conversion reads it: "%lld", "%f", or 1 and 0.
std::string NumberText(unsigned type, uint64_t bits)
{
    if (type == json_type_double) {
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        return FixedText(real);
    }
    if (type == json_type_boolean)
        return bits ? "1" : "0";
    char buffer[24];
    const std::to_chars_result printed = std::to_chars(buffer, buffer + sizeof buffer, int64_t(bits));
    return std::string(buffer, printed.ptr);
}

// Turns json-c values into engine objects; equal scalars of one conversion share one engine string. Every string
// made goes into the tree being built (or is its root), which outlives the conversion, as the cache needs.
class Converter
{
public:
    // A new reference, or null for a JSON null.
    engine::Ref* convert(json_object* value)
    {
        const json_type type = json_object_get_type(value);
        switch (type) {
        case json_type_object: {
            auto* dict = new engine::Dictionary();
            fillObject(value, dict);
            return dict;
        }
        case json_type_array: {
            auto* array = new engine::Array();
            fillArray(value, array);
            return array;
        }
        case json_type_string:
            return _strings.text(json_object_get_string(value), std::size_t(json_object_get_string_len(value)));
        case json_type_int:
            return _strings.number(type, uint64_t(json_object_get_int64(value)), NumberText);
        case json_type_double: {
            const double real = json_object_get_double(value);
            uint64_t bits = 0;
            std::memcpy(&bits, &real, sizeof bits);
            return _strings.number(type, bits, NumberText);
        }
        case json_type_boolean:
            return _strings.number(type, json_object_get_boolean(value) ? 1 : 0, NumberText);
        case json_type_null:
            break;
        }
        return nullptr;
    }

    void fill(json_object* value, engine::Dictionary* d, engine::Array* a)
    {
        if (!value)
            return;
        const json_type type = json_object_get_type(value);
        if (d && type == json_type_object)
            fillObject(value, d);
        else if (a && type == json_type_array)
            fillArray(value, a);
    }

private:
    struct Member {
        const char* key;
        engine::Ref* child;
    };

    void fillObject(json_object* value, engine::Dictionary* d)
    {
        if (json_object_object_length(value) > 0)
            d->removeAllObjects();
        // The members go into the dictionary in key order, so that each is appended; members of nested objects
        // are gathered above these and gone again when their object is filled.
        const std::size_t first = _members.size();
        json_object_object_foreach(value, key, member)
        {
            engine::Ref* child = convert(member);
            if (child)
                _members.push_back(Member { key, child });
        }
        const auto begin = _members.begin() + std::ptrdiff_t(first);
        SortByKey(begin, _members.end());
        // The keys of a parsed object are distinct (json-c keeps the last of a key given twice), so that, in
        // key order, each member goes in after the last one, keeping the reference it was made with. An
        // object without members left the dictionary as it was and has nothing to add.
        const bool empty = d->count() == 0;
        d->reserve(d->count() + (_members.size() - first));
        for (auto it = begin; it != _members.end(); ++it) {
            if (empty) {
                d->appendAdopted(it->child, it->key);
                continue;
            }
            d->setObject(it->child, it->key);
            it->child->release();
        }
        _members.resize(first);
    }

    // The elements are read from the array's list itself, without a call for each.
    void fillArray(json_object* value, engine::Array* a)
    {
        const array_list* list = json_object_get_array(value);
        const std::size_t count = list ? list->length : 0;
        if (count > 0)
            a->removeAllObjects();
        a->reserve(a->count() + count);
        for (std::size_t i = 0; i < count; ++i) {
            if (engine::Ref* child = convert(static_cast<json_object*>(list->array[i])))
                a->appendAdopted(child);
        }
    }

    // A stable sort by key; the few members of most objects are sorted in place.
    static void SortByKey(std::vector<Member>::iterator begin, std::vector<Member>::iterator end)
    {
        // The first bytes tell most keys apart without a call.
        const auto before = [](const Member& a, const Member& b) {
            const unsigned char x = static_cast<unsigned char>(a.key[0]);
            const unsigned char y = static_cast<unsigned char>(b.key[0]);
            return x != y ? x < y : x != 0 && std::strcmp(a.key + 1, b.key + 1) < 0;
        };
        if (end - begin > 16) {
            std::stable_sort(begin, end, before);
            return;
        }
        for (auto it = begin; it != end; ++it) {
            const Member member = *it;
            auto hole = it;
            for (; hole != begin && before(member, *(hole - 1)); --hole)
                *hole = *(hole - 1);
            *hole = member;
        }
    }

    StringCache _strings;
    std::vector<Member> _members;
};

bool IsJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The position after a comment ("/* ... */" or "// ..." to the line end) that starts at i; i itself
// when none starts there.
std::size_t SkipComment(const char* text, std::size_t length, std::size_t i)
{
    if (i + 1 >= length || text[i] != '/')
        return i;
    const char* rest = text + i + 2;
    const std::size_t restLength = length - i - 2;
    if (text[i + 1] == '*') {
        const void* close = ::memmem(rest, restLength, "*/", 2);
        return close ? std::size_t(static_cast<const char*>(close) - text) + 2 : length;
    }
    if (text[i + 1] == '/') {
        const void* lineEnd = std::memchr(rest, '\n', restLength);
        return lineEnd ? std::size_t(static_cast<const char*>(lineEnd) - text) + 1 : length;
    }
    return i;
}

// json-c keeps object keys as C strings: a key holding the escape \u0000 would be cut there and
// could fall together with another key, so such a text is refused. Only the part of the text that
// the tokener accepted is read, so its strings and comments are well formed.
bool KeyHoldsZeroByte(const char* text, std::size_t length)
{
    static const char kZero[] = "\\u0000";
    const std::size_t zeroLength = sizeof kZero - 1;
    if (!::memmem(text, length, kZero, zeroLength))
        return false;
    std::size_t i = 0;
    while (i < length) {
        const std::size_t afterComment = SkipComment(text, length, i);
        if (afterComment != i) {
            i = afterComment;
            continue;
        }
        const char quote = text[i++];
        if (quote != '"' && quote != '\'')
            continue;
        bool zero = false;
        while (i < length && text[i] != quote) {
            if (text[i] != '\\') {
                ++i;
                continue;
            }
            zero = zero || (length - i >= zeroLength && std::memcmp(text + i, kZero, zeroLength) == 0);
            i += 2;
        }
        ++i;
        if (!zero)
            continue;
        // The string is a key when a colon follows it.
        std::size_t next = i;
        for (;;) {
            while (next < length && IsJsonBlank(text[next]))
                ++next;
            const std::size_t afterNext = SkipComment(text, length, next);
            if (afterNext == next)
                break;
            next = afterNext;
        }
        if (next < length && text[next] == ':')
            return true;
    }
    return false;
}

// A string in json-c's escaping: the named escapes, "\/" for a slash, \u00XX for other control
// bytes; every other byte as it is.
void AppendString(std::string& out, const char* text, std::size_t length)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char* named = nullptr;
        switch (c) {
        case '\b':
            named = "\\b";
            break;
        case '\n':
            named = "\\n";
            break;
        case '\r':
            named = "\\r";
            break;
        case '\t':
            named = "\\t";
            break;
        case '\f':
            named = "\\f";
            break;
        case '"':
            named = "\\\"";
            break;
        case '\\':
            named = "\\\\";
            break;
        case '/':
            named = "\\/";
            break;
        default:
            if (c >= ' ')
                continue;
        }
        out.append(text + start, i - start);
        if (named) {
            out += named;
        } else {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
        start = i + 1;
    }
    out.append(text + start, length - start);
    out += '"';
}

// The value itself, never the text it was parsed from (which may be "01.5" or "1."): "%.17g", with
// ".0" after an integral value so that it reads back as a double. JSON has no NaN or infinity;
// those print as null.
void AppendDouble(std::string& out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, "%.17g", value);
    bool integral = true;
    for (int i = 0; i < length; ++i) {
        if (buffer[i] == ',')
            buffer[i] = '.';
        if (buffer[i] == '.' || buffer[i] == 'e')
            integral = false;
    }
    out.append(buffer, std::size_t(length));
    if (integral)
        out += ".0";
}

void AppendJson(std::string& out, json_object* value)
{
    char buffer[32];
    switch (json_object_get_type(value)) {
    case json_type_null:
        out += "null";
        break;
    case json_type_boolean:
        out += json_object_get_boolean(value) ? "true" : "false";
        break;
    case json_type_int: {
        // Above the signed range json-c holds the number unsigned.
        const int64_t number = json_object_get_int64(value);
        const std::to_chars_result printed = number == INT64_MAX
            ? std::to_chars(buffer, buffer + sizeof buffer, json_object_get_uint64(value))
            : std::to_chars(buffer, buffer + sizeof buffer, number);
        out.append(buffer, printed.ptr);
        break;
    }
    case json_type_double:
        AppendDouble(out, json_object_get_double(value));
        break;
    case json_type_string:
        AppendString(out, json_object_get_string(value), std::size_t(json_object_get_string_len(value)));
        break;
    case json_type_array: {
        out += '[';
        const std::size_t count = json_object_array_length(value);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                out += ',';
            AppendJson(out, json_object_array_get_idx(value, i));
        }
        out += ']';
        break;
    }
    case json_type_object: {
        out += '{';
        json_object_iterator it = json_object_iter_begin(value);
        const json_object_iterator end = json_object_iter_end(value);
        for (bool first = true; !json_object_iter_equal(&it, &end); json_object_iter_next(&it), first = false) {
            if (!first)
                out += ',';
            const char* key = json_object_iter_peek_name(&it);
            AppendString(out, key, std::strlen(key));
            out += ':';
            AppendJson(out, json_object_iter_peek_value(&it));
        }
        out += '}';
        break;
    }
    }
}

// Writes the text beside the target first and renames it over the target only when every step succeeded; on failure the
// temporary file is removed and the target is untouched.
bool WriteFileReplacing(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = ok && std::fflush(file) == 0;
    ok = ok && ::fsync(::fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace

JsonObject::~JsonObject()
{
    reset();
}

int JsonObject::parseJson(const char* text, int length)
{
    if (_json) {
        json_object_put(_json);
        _json = nullptr;
    }
    if (!text) {
        text = "";
        length = 0;
    }
    if (length < 0)
        length = int(std::strlen(text));
    if (_tokener)
        json_tokener_reset(_tokener);
    else
        _tokener = json_tokener_new();
    MYLIB_CHECK_RETURN(_tokener, -1);

    _json = json_tokener_parse_ex(_tokener, text, length);
    json_tokener_error error = json_tokener_get_error(_tokener);
    std::size_t consumed = json_tokener_get_parse_end(_tokener);
    if (error == json_tokener_continue) {
        // The tokener cannot know that the text ends here: a lone number or word at the end of a
        // text is complete only once a zero byte follows it.
        _json = json_tokener_parse_ex(_tokener, "", 1);
        if (json_tokener_get_error(_tokener) == json_tokener_success) {
            error = json_tokener_success;
            consumed = std::size_t(length);
        } else {
            _json = nullptr;
        }
    }
    if (error == json_tokener_success && KeyHoldsZeroByte(text, consumed))
        error = json_tokener_error_parse_object_key_name;
    if (error == json_tokener_success)
        return 0;
    if (_json) {
        json_object_put(_json);
        _json = nullptr;
    }
    const std::string shown = length < kLoggedTextLimit ? std::string(text, std::size_t(length)) : std::string();
    OutputString(OUTPUT_ERROR, 8, "JsonObject::parseJson failed[%d]. json string: %s", int(error), shown.c_str());
    return int(error);
}

engine::Ref* JsonObject::parseJsonAsObject(const char* text, int length)
{
    if (parseJson(text, length) != 0)
        return nullptr;
    return generateObject();
}

engine::Ref* JsonObject::generateObject() const
{
    if (!_json)
        return nullptr;
    Converter converter;
    return converter.convert(_json);
}

void JsonObject::pushObject(json_object* value, engine::Dictionary* d, engine::Array* a)
{
    Converter converter;
    converter.fill(value, d, a);
}

bool JsonObject::loadFromFile(const std::string& path)
{
    const std::vector<uint8_t> bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty())
        return false;
    MYLIB_CHECK_RETURN(bytes.size() <= std::size_t(INT_MAX), false);
    reset();
    return parseJson(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())) == 0;
}

json_object* JsonObject::dictRoot(const char* key)
{
    MYLIB_CHECK_RETURN(key, nullptr);
    if (!_json)
        _json = json_object_new_object();
    MYLIB_CHECK_RETURN(json_object_is_type(_json, json_type_object), nullptr);
    return _json;
}

json_object* JsonObject::arrayRoot()
{
    if (!_json)
        _json = json_object_new_array();
    MYLIB_CHECK_RETURN(json_object_is_type(_json, json_type_array), nullptr);
    return _json;
}

void JsonObject::setDictValue(const char* key, json_object* value)
{
    if (json_object_object_add(_json, key, value) != 0)
        json_object_put(value);
}

void JsonObject::addArrayValue(json_object* value)
{
    if (json_object_array_add(_json, value) != 0)
        json_object_put(value);
}

bool JsonObject::setArrayValue(json_object* value, int index)
{
    if (json_object_array_put_idx(_json, std::size_t(index), value) != 0) {
        json_object_put(value);
        return false;
    }
    return true;
}

bool JsonObject::canSetArrayAt(int index) const
{
    if (index < 0 || !_json)
        return false;
    MYLIB_CHECK_RETURN(json_object_is_type(_json, json_type_array), false);
    return std::size_t(index) < json_object_array_length(_json);
}

void JsonObject::setDictInt32(const char* key, int v)
{
    if (dictRoot(key))
        setDictValue(key, json_object_new_int(v));
}

void JsonObject::setDictInt64(const char* key, int64_t v)
{
    if (dictRoot(key))
        setDictValue(key, json_object_new_int64(v));
}

void JsonObject::setDictDouble(const char* key, double v)
{
    if (dictRoot(key))
        setDictValue(key, json_object_new_double(v));
}

void JsonObject::setDictBoolean(const char* key, bool v)
{
    if (dictRoot(key))
        setDictValue(key, json_object_new_boolean(v));
}

void JsonObject::setDictString(const char* key, const char* v)
{
    if (!v)
        return;
    if (dictRoot(key))
        setDictValue(key, json_object_new_string(v));
}

void JsonObject::setDictObject(const char* key, JsonObject* child)
{
    if (!child || !child->_json)
        return;
    // A document inside itself could never be printed or freed.
    MYLIB_CHECK_RETURN_VOID(child->_json != _json);
    if (dictRoot(key))
        setDictValue(key, json_object_get(child->_json));
}

void JsonObject::addArrayInt32(int v)
{
    if (arrayRoot())
        addArrayValue(json_object_new_int(v));
}

void JsonObject::addArrayInt64(int64_t v)
{
    if (arrayRoot())
        addArrayValue(json_object_new_int64(v));
}

void JsonObject::addArrayDouble(double v)
{
    if (arrayRoot())
        addArrayValue(json_object_new_double(v));
}

void JsonObject::addArrayBoolean(bool v)
{
    if (arrayRoot())
        addArrayValue(json_object_new_boolean(v));
}

void JsonObject::addArrayString(const char* v)
{
    if (!v)
        return;
    if (arrayRoot())
        addArrayValue(json_object_new_string(v));
}

void JsonObject::addArrayObject(JsonObject* child)
{
    if (!child || !child->_json)
        return;
    MYLIB_CHECK_RETURN_VOID(child->_json != _json);
    if (arrayRoot())
        addArrayValue(json_object_get(child->_json));
}

bool JsonObject::setArrayInt32AtIndex(int v, int index)
{
    return canSetArrayAt(index) && setArrayValue(json_object_new_int(v), index);
}

bool JsonObject::setArrayInt64AtIndex(int64_t v, int index)
{
    return canSetArrayAt(index) && setArrayValue(json_object_new_int64(v), index);
}

bool JsonObject::setArrayDoubleAtIndex(double v, int index)
{
    return canSetArrayAt(index) && setArrayValue(json_object_new_double(v), index);
}

bool JsonObject::setArrayBooleanAtIndex(bool v, int index)
{
    return canSetArrayAt(index) && setArrayValue(json_object_new_boolean(v), index);
}

bool JsonObject::setArrayStringAtIndex(const char* v, int index)
{
    return v && canSetArrayAt(index) && setArrayValue(json_object_new_string(v), index);
}

bool JsonObject::setArrayObjectAtIndex(JsonObject* child, int index)
{
    if (!child || !child->_json)
        return false;
    MYLIB_CHECK_RETURN(child->_json != _json, false);
    return canSetArrayAt(index) && setArrayValue(json_object_get(child->_json), index);
}

void JsonObject::reset()
{
    if (_json) {
        json_object_put(_json);
        _json = nullptr;
    }
    if (_tokener) {
        json_tokener_free(_tokener);
        _tokener = nullptr;
    }
}

std::string JsonObject::printJson(json_object* value)
{
    std::string text;
    text.reserve(256);
    AppendJson(text, value);
    return text;
}

std::string JsonObject::generateJsonString() const
{
    std::string text;
    if (_json)
        text = printJson(_json);
    // A JSON null read as a root leaves the document empty; a root that prints as null is the same.
    if (text == "null")
        text.clear();
    return text;
}

bool JsonObject::saveToFile(const char* path) const
{
    if (!path || !*path || !WriteFileReplacing(path, generateJsonString())) {
        OutputString(OUTPUT_ERROR, 8, "JsonObject::saveToFile '%s' failed.", path ? path : "");
        return false;
    }
    return true;
}
