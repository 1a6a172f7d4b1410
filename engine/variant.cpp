/*
 * Keeps a type tag beside three storage fields and lets each read switch on the tag to pick the
 * field to convert. BOOLEAN and INTEGER share _int, FLOAT and DOUBLE share _double, so a new kind
 * needs a case in every switch here. NONE falls through to the neutral result.
 */
#include "engine/variant.h"

#include <cstdio>
#include <cstdlib>

namespace engine
{

bool Value::asBool() const
{
    switch (_type) {
    case Type::BOOLEAN:
    case Type::INTEGER:
        return _int != 0;
    case Type::FLOAT:
    case Type::DOUBLE:
        return _double != 0;
    case Type::STRING:
        return _string == "true" || std::atof(_string.c_str()) != 0;
    case Type::NONE:
        break;
    }
    return false;
}

int Value::asInt() const
{
    switch (_type) {
    case Type::BOOLEAN:
    case Type::INTEGER:
        return int(_int);
    case Type::FLOAT:
    case Type::DOUBLE:
        // Cuts off the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        return int(_double);
    case Type::STRING:
        return std::atoi(_string.c_str());
    case Type::NONE:
        break;
    }
    return 0;
}

double Value::asDouble() const
{
    switch (_type) {
    case Type::BOOLEAN:
    case Type::INTEGER:
        return double(_int);
    case Type::FLOAT:
    case Type::DOUBLE:
        return _double;
    case Type::STRING:
        return std::atof(_string.c_str());
    case Type::NONE:
        break;
    }
    return 0;
}

std::string Value::asString() const
{
    char buffer[64];
    switch (_type) {
    case Type::BOOLEAN:
        return _int ? "true" : "false";
    case Type::INTEGER:
        std::snprintf(buffer, sizeof buffer, "%lld", _int);
        return buffer;
    case Type::FLOAT:
    case Type::DOUBLE:
        // %g keeps six significant digits, so 1234567.0 becomes "1.23457e+06"; the text is not an
        // exact copy of the number.
        std::snprintf(buffer, sizeof buffer, "%g", _double);
        return buffer;
    case Type::STRING:
        return _string;
    case Type::NONE:
        break;
    }
    return std::string();
}

bool Value::operator==(const Value& o) const
{
    // No conversion between kinds: Value(1) differs from Value(1.0) and from Value(true). Two NONE
    // values are equal.
    if (_type != o._type)
        return false;
    switch (_type) {
    case Type::BOOLEAN:
    case Type::INTEGER:
        return _int == o._int;
    case Type::FLOAT:
    case Type::DOUBLE:
        return _double == o._double;
    case Type::STRING:
        return _string == o._string;
    case Type::NONE:
        break;
    }
    return true;
}

} // namespace engine
