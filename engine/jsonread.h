// Small helpers over json-c for the stand-in's own file formats (layouts, sheets, skeletons): parse
// a whole text (null and a logged reason when it is no JSON), and read members with a default when
// they are missing or of another kind. The caller puts the parsed object with json_object_put.
#pragma once

#include <json-c/json.h>

#include <string>

namespace engine
{

// depth: the deepest nesting of arrays and objects taken (json-c's default unless given).
json_object* parseJsonText(const std::string& text, const std::string& what, int depth = JSON_TOKENER_DEFAULT_DEPTH);

json_object* jsonMember(json_object* object, const char* key, json_type type);
std::string jsonString(json_object* object, const char* key, const std::string& fallback = std::string());
double jsonNumber(json_object* object, const char* key, double fallback = 0);
bool jsonBool(json_object* object, const char* key, bool fallback = false);
// The number of an array element or a plain value (a bool reads as 0 or 1); fallback otherwise.
double jsonAsNumber(json_object* value, double fallback = 0);
bool jsonIsNumber(json_object* value);

} // namespace engine

namespace engine
{

// A number cut toward zero into an int, with what lies outside the range (and NaN) made safe.
inline int clampToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

// A number held in single precision, with NaN made 0 and the rest kept inside the float range.
inline float clampToFloat(double v)
{
    if (!(v == v))
        return 0;
    if (v > 3.0e38)
        return 3.0e38f;
    if (v < -3.0e38)
        return -3.0e38f;
    return float(v);
}

} // namespace engine
