// A read-only view of JSON text for the server: requests and data files are read through it.
// Readers never fail: a missing key, a wrong type or a bad number reads as null, 0 or an empty
// text, and numbers may come as JSON numbers or as texts. A parsed value owns its tree; views
// taken from it (members, elements) borrow and must not outlive it. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct json_object;

class JsonValue
{
public:
    // The whole text as one value (only white space may follow it); null when it is not JSON.
    static JsonValue parse(const std::string& text);

    JsonValue() = default;

    bool isNull() const { return _value == nullptr; }
    bool isObject() const;
    bool isArray() const;
    bool isString() const;

    JsonValue operator[](const char* key) const;
    bool has(const char* key) const;
    std::size_t size() const;
    JsonValue at(std::size_t index) const;

    int64_t asInt(int64_t defaultValue = 0) const;
    // A text as it is; a number or boolean as its JSON text; empty otherwise.
    std::string asText() const;
    bool asBool() const { return asInt() != 0 || asText() == "true"; }
    // Compact JSON text of the value ("" for null).
    std::string toJson() const;

private:
    explicit JsonValue(json_object* borrowed, std::shared_ptr<json_object> owner)
        : _value(borrowed)
        , _owner(std::move(owner))
    {
    }

    json_object* _value = nullptr;
    std::shared_ptr<json_object> _owner;
};
