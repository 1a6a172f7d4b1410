/*
 * Wraps json-c trees so that lookups can be chained without tests in between. parse() puts the
 * root under a shared pointer, and each member or element carries a copy of it beside its own raw
 * pointer, so the tree is released once, with the last holder. The accessors test the type before
 * they call json-c and fall back to null, zero, a default or an empty text.
 */
#include "server/JsonValue.h"

#include <json-c/json.h>

#include <cerrno>
#include <cstdlib>

JsonValue JsonValue::parse(const std::string& text)
{
    json_tokener* tokener = json_tokener_new();
    if (!tokener)
        return JsonValue();
    json_object* value = json_tokener_parse_ex(tokener, text.data(), int(text.size()));
    // The stopping place must be read before the tokener is freed. With "{} x" the x is found
    // after the value, so the text is refused; an unfinished text does not reach success at all.
    const bool parsed = json_tokener_get_error(tokener) == json_tokener_success
        && text.find_first_not_of(" \t\r\n", json_tokener_get_parse_end(tokener)) == std::string::npos;
    json_tokener_free(tokener);
    if (!parsed || !value) {
        // Releases a value that was followed by other text; json-c accepts null here.
        json_object_put(value);
        return JsonValue();
    }
    return JsonValue(value, std::shared_ptr<json_object>(value, [](json_object* v) { json_object_put(v); }));
}

bool JsonValue::isObject() const
{
    return _value && json_object_is_type(_value, json_type_object);
}

bool JsonValue::isArray() const
{
    return _value && json_object_is_type(_value, json_type_array);
}

bool JsonValue::isString() const
{
    return _value && json_object_is_type(_value, json_type_string);
}

JsonValue JsonValue::operator[](const char* key) const
{
    json_object* member = nullptr;
    if (!isObject() || !json_object_object_get_ex(_value, key, &member))
        return JsonValue();
    return JsonValue(member, _owner);
}

// Tells a key set to JSON null from a missing one, which operator[] does not, as json-c holds null
// as a null pointer.
bool JsonValue::has(const char* key) const
{
    return isObject() && json_object_object_get_ex(_value, key, nullptr);
}

std::size_t JsonValue::size() const
{
    return isArray() ? json_object_array_length(_value) : 0;
}

JsonValue JsonValue::at(std::size_t index) const
{
    // size() is 0 for anything but an array, so this test also keeps other types from the array
    // call.
    if (index >= size())
        return JsonValue();
    return JsonValue(json_object_array_get_idx(_value, index), _owner);
}

int64_t JsonValue::asInt(int64_t defaultValue) const
{
    if (!_value)
        return defaultValue;
    switch (json_object_get_type(_value)) {
    case json_type_int:
        return json_object_get_int64(_value);
    case json_type_double: {
        const double d = json_object_get_double(_value);
        // The bounds lie just inside the int64_t range, so the cast cannot overflow, and NaN fails
        // both comparisons. 2.9 becomes 2.
        return d >= -9.2e18 && d <= 9.2e18 ? int64_t(d) : defaultValue;
    }
    case json_type_boolean:
        return json_object_get_boolean(_value) ? 1 : 0;
    case json_type_string: {
        const char* text = json_object_get_string(_value);
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it, so an older error would spoil a
        // good number. "12abc" reads as 12; "abc" and numbers out of range give the default.
        errno = 0;
        const long long n = std::strtoll(text, &end, 10);
        return end != text && errno == 0 ? int64_t(n) : defaultValue;
    }
    default:
        return defaultValue;
    }
}

std::string JsonValue::asText() const
{
    if (!_value)
        return std::string();
    // The length is passed along so that a text with a zero byte inside is not cut short.
    if (isString())
        return std::string(json_object_get_string(_value), std::size_t(json_object_get_string_len(_value)));
    if (json_object_is_type(_value, json_type_object) || json_object_is_type(_value, json_type_array))
        return std::string();
    return json_object_to_json_string_ext(_value, JSON_C_TO_STRING_PLAIN);
}

std::string JsonValue::toJson() const
{
    return _value ? json_object_to_json_string_ext(_value, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOZERO)
                  : std::string();
}
