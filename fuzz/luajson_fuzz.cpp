// Fuzz target of the JSON and script-table converters: the input is JSON text turned into a table
// and the table back into JSON text. Each step pushes exactly one value; where the input says
// which table it makes (no null inside an array, shallow enough for the printer) the JSON text
// that comes back holds the input's values, its nulls and empty containers left out.
#include <json-c/json.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mylib/wrap/luautils.h"

namespace
{

// Tables nested deeper than this may be cut by the printer's stack limit.
constexpr int kComparedDepth = 6;

using Json = json_object*;

// Whether the JSON-to-table converter leaves the value out of its table: a null, or an empty
// object or array.
bool becomesNil(Json value)
{
    switch (json_object_get_type(value)) {
    case json_type_null:
        return true;
    case json_type_object:
        return json_object_object_length(value) == 0;
    case json_type_array:
        return json_object_array_length(value) == 0;
    default:
        return false;
    }
}

// The JSON value that the converters should give back for the value: null for nothing (what the
// table converter leaves out, or a table without entries); no value when the result is not settled
// by the input. A table with entries that all print as nothing is an empty object or array.
std::optional<Json> expected(Json value, int depth)
{
    if (becomesNil(value))
        return Json(nullptr);
    switch (json_object_get_type(value)) {
    case json_type_object: {
        if (depth > kComparedDepth)
            return std::nullopt;
        Json result = json_object_new_object();
        bool entries = false;
        json_object_object_foreach(value, key, member)
        {
            if (becomesNil(member))
                continue;
            entries = true;
            std::optional<Json> kept = expected(member, depth + 1);
            if (!kept) {
                json_object_put(result);
                return std::nullopt;
            }
            if (*kept)
                json_object_object_add(result, key, *kept);
        }
        if (entries)
            return result;
        json_object_put(result);
        return Json(nullptr);
    }
    case json_type_array: {
        if (depth > kComparedDepth)
            return std::nullopt;
        std::size_t holes = 0;
        for (std::size_t i = 0; i < json_object_array_length(value); ++i)
            holes += becomesNil(json_object_array_get_idx(value, i)) ? 1 : 0;
        if (holes == json_object_array_length(value))
            return Json(nullptr);
        // A hole leaves the sequence's border to the table's inner layout.
        if (holes > 0)
            return std::nullopt;
        Json result = json_object_new_array();
        for (std::size_t i = 0; i < json_object_array_length(value); ++i) {
            std::optional<Json> kept = expected(json_object_array_get_idx(value, i), depth + 1);
            if (!kept) {
                json_object_put(result);
                return std::nullopt;
            }
            if (*kept)
                json_object_array_add(result, *kept);
        }
        return result;
    }
    case json_type_int:
        // A script holds integers in 64 signed bits; one above them comes back as the nearest float.
        if (json_object_get_int64(value) == INT64_MAX && json_object_get_uint64(value) > uint64_t(INT64_MAX))
            return json_object_new_double(double(json_object_get_uint64(value)));
        return json_object_get(value);
    case json_type_double:
        // JSON holds no infinities: a number that overflowed is printed as null, whose place in
        // the table is left to the converter.
        if (!std::isfinite(json_object_get_double(value)))
            return std::nullopt;
        return json_object_get(value);
    default:
        return json_object_get(value);
    }
}

bool sameJson(Json a, Json b)
{
    if (!a || !b)
        return a == b;
    const json_type type = json_object_get_type(a);
    if (type != json_object_get_type(b))
        return false;
    switch (type) {
    case json_type_double: {
        const double x = json_object_get_double(a);
        const double y = json_object_get_double(b);
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    case json_type_object: {
        if (json_object_object_length(a) != json_object_object_length(b))
            return false;
        json_object_object_foreach(a, key, member)
        {
            Json other = nullptr;
            if (!json_object_object_get_ex(b, key, &other) || !sameJson(member, other))
                return false;
        }
        return true;
    }
    case json_type_array: {
        if (json_object_array_length(a) != json_object_array_length(b))
            return false;
        for (std::size_t i = 0; i < json_object_array_length(a); ++i)
            if (!sameJson(json_object_array_get_idx(a, i), json_object_array_get_idx(b, i)))
                return false;
        return true;
    }
    default:
        return json_object_equal(a, b) != 0;
    }
}

Json parse(const char* text, std::size_t length)
{
    json_tokener* tokener = json_tokener_new();
    Json value = json_tokener_parse_ex(tokener, text, int(length));
    const bool ok = json_tokener_get_error(tokener) == json_tokener_success;
    json_tokener_free(tokener);
    if (!ok) {
        json_object_put(value);
        return nullptr;
    }
    return value;
}

// The table's JSON text, popping the value the converter pushed.
std::string roundTrip(lua_State* L, const char* text, std::size_t length)
{
    const int top = lua_gettop(L);
    LuaUtils::jsonToTable(L, text, length);
    FUZZ_CHECK(lua_gettop(L) == top + 1);
    const bool table = lua_istable(L, -1);
    const std::string printed = LuaUtils::tableToJson(L, -1);
    FUZZ_CHECK(lua_gettop(L) == top + 1);
    FUZZ_CHECK(table || printed.empty());
    lua_pop(L, 1);
    return printed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    static lua_State* L = LuaUtils::newLua();
    const char* text = reinterpret_cast<const char*>(data);
    const std::string printed = roundTrip(L, text, size);
    roundTrip(L, printed.c_str(), printed.size());

    Json source = size > 0 ? parse(text, size) : nullptr;
    const json_type type = json_object_get_type(source);
    if (type == json_type_object || type == json_type_array) {
        std::optional<Json> wanted = expected(source, 1);
        if (wanted) {
            Json back = parse(printed.c_str(), printed.size());
            FUZZ_CHECK(printed == "null" ? *wanted == nullptr : sameJson(*wanted, back));
            json_object_put(back);
            json_object_put(*wanted);
        }
    }
    json_object_put(source);
    return 0;
}
