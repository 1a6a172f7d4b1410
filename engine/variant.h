// The engine's variant value: nothing, a bool, an integer, a float, a double or a text, as layout
// files carry custom properties. Reads convert between the kinds and never fail: a text reads as a
// number by its leading digits ("12abc" is 12), as a bool when it is "true" or a nonzero number.
#pragma once

#include <string>

namespace engine
{

class Value
{
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, DOUBLE, STRING };

    Value() = default;
    explicit Value(bool v)
        : _type(Type::BOOLEAN)
        , _int(v ? 1 : 0)
    {
    }
    explicit Value(int v)
        : _type(Type::INTEGER)
        , _int(v)
    {
    }
    explicit Value(float v)
        : _type(Type::FLOAT)
        , _double(v)
    {
    }
    explicit Value(double v)
        : _type(Type::DOUBLE)
        , _double(v)
    {
    }
    explicit Value(const std::string& v)
        : _type(Type::STRING)
        , _string(v)
    {
    }
    explicit Value(const char* v)
        : _type(Type::STRING)
        , _string(v ? v : "")
    {
    }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const { return float(asDouble()); }
    double asDouble() const;
    std::string asString() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Type _type = Type::NONE;
    long long _int = 0;
    double _double = 0;
    std::string _string;
};

} // namespace engine
