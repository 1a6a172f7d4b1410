/*
 * Creates a Lua state with reduced libraries, loads and runs scripts in it, calls its global
 * functions by a signature of letters, and converts JSON text and SLK tables to Lua values and Lua
 * tables back to JSON. newLua opens the standard libraries and then cuts them down before a script
 * can run; loadFile deciphers a file when needed, and accepts precompiled chunks only from shipped
 * resources. Reads and writes of fields take a direct path on tables without a metatable and
 * otherwise run inside lua_pcall. The Lua stack is the state that the functions share, so each one
 * keeps a fixed balance on it, on failure too.
 */
#include "mylib/wrap/luautils.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <json-c/json.h>
#include <vector>

#include "engine/fileutils.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "mylib/common/slkreader.h"
#include "mylib/common/stringutil.h"
#include "mylib/wrap/aescrypt.h"

namespace
{

// Limit in bytes for the statement that addSearchPath builds; a folder that would pass it is left
// out of package.path as well as of the log.
constexpr std::size_t kMaxSearchPathStatement = 65536;
// Tables nested deeper than this inside the converted one are left out.
constexpr int kMaxJsonDepth = 19;

// Functions run under lua_pcall hold no C++ objects with destructors: a Lua error unwinds them
// with longjmp.

const char* ErrorText(lua_State* L, int index)
{
    // The type is tested first because an error object can be a table or nil. The returned text
    // belongs to the value on the stack, so callers log it before they pop that value.
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
        return lua_tostring(L, index);
    return "(error object is not a string)";
}

// The module name of a loaded key: the part after its last '.', else after its last '/'.
void KeyModuleName(const char* key, std::size_t length, const char** name, std::size_t* nameLength)
{
    // The dot is looked for over the whole key before any slash counts: "game.ui.bag" and "ui/bag"
    // both give "bag", and a key with neither separator is its own name. The result points into
    // `key` and is not terminated at its own length, so it is valid only while the key is.
    std::size_t start = 0;
    bool found = false;
    for (std::size_t i = length; i > 0 && !found; --i)
        if (key[i - 1] == '.') {
            start = i;
            found = true;
        }
    for (std::size_t i = length; i > 0 && !found; --i)
        if (key[i - 1] == '/') {
            start = i;
            found = true;
        }
    *name = key + start;
    *nameLength = length - start;
}

// Argument 1: a module name. Answers whether a key of package.loaded has that module name.
int IsModuleLoadedProc(lua_State* L)
{
    std::size_t nameLength = 0;
    const char* name = lua_tolstring(L, 1, &nameLength);
    int loaded = 0;
    // A package that is no table, or has no loaded table, falls through and answers false. The
    // lookups can run metamethods and raise, hence the lua_pcall in IsModuleLoaded.
    if (name && lua_getglobal(L, "package") == LUA_TTABLE && lua_getfield(L, -1, "loaded") == LUA_TTABLE) {
        const int table = lua_gettop(L);
        lua_pushnil(L);
        while (!loaded && lua_next(L, table)) {
            // Only the key matters; it has to stay on top, since lua_next continues from it.
            lua_pop(L, 1);
            const int keyType = lua_type(L, -1);
            if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER)
                continue;
            // lua_tolstring turns a number into a string in place. Done on the key itself, that
            // would confuse the next lua_next, so a copy is converted.
            lua_pushvalue(L, -1);
            std::size_t keyLength = 0;
            const char* key = lua_tolstring(L, -1, &keyLength);
            const char* keyName = nullptr;
            std::size_t keyNameLength = 0;
            KeyModuleName(key, keyLength, &keyName, &keyNameLength);
            loaded = keyNameLength == nameLength && std::memcmp(keyName, name, nameLength) == 0;
            lua_pop(L, 1);
        }
    }
    lua_pushboolean(L, loaded);
    return 1;
}

// The bodies of the protected accesses: argument 1 the indexed value, 2 the key, 3 the new value.
int IndexProc(lua_State* L)
{
    // Takes the key from the top and puts the value in its place. An __index metamethod may run
    // here, and an error it raises ends in the lua_pcall of getField.
    lua_gettable(L, 1);
    return 1;
}

int NewIndexProc(lua_State* L)
{
    // Consumes key and value, so nothing is left to return; an error from __newindex ends in the
    // lua_pcall of setField.
    lua_settable(L, 1);
    return 0;
}

// A table whose reads and writes can run no metamethod: for it the plain field accessors act as the raw ones.
bool IsPlainTable(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    // lua_getmetatable pushes nothing when there is no metatable, so only the other path has
    // something to pop. The mere presence of a metatable counts, whatever it holds.
    if (!lua_getmetatable(L, index))
        return true;
    lua_pop(L, 1);
    return false;
}

// The value of `load` without its mode argument: chunks are source text only. Upvalue 1 is the
// library's own load.
int LoadTextProc(lua_State* L)
{
    // Taken before lua_settop pads the arguments with nil, because afterwards a missing
    // environment and an explicit nil look the same.
    const int count = lua_gettop(L);
    // Exactly four slots stay below the call, so the results start at slot 5 and their number is
    // the top minus 4. The caller's mode in slot 3 is never passed on.
    lua_settop(L, 4);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushliteral(L, "t");
    // An environment given as nil is not the same as none.
    if (count >= 4)
        lua_pushvalue(L, 4);
    lua_call(L, count >= 4 ? 4 : 3, LUA_MULTRET);
    return lua_gettop(L) - 4;
}

// The searcher of Lua modules in package.searchers (upvalue 1: the package table): the first
// readable file of package.path, loaded as source text, or also as a precompiled chunk when it is
// a shipped resource.
int SearchLuaModuleProc(lua_State* L)
{
    // Follows the searcher protocol of `require`: two values, the loader and its file name, when a
    // file is found; one text listing the tried files when none is. A file that exists but does
    // not compile raises an error instead of letting the search go on.
    const char* name = luaL_checkstring(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    const char* templates = lua_tostring(L, -1);
    if (!templates)
        return luaL_error(L, "'package.path' must be a string");
    // With '/' as the separator, module "ui.bag" becomes "ui/bag", and the template
    // "scripts/?.lua" then gives "scripts/ui/bag.lua".
    const char* fileName = luaL_gsub(L, name, ".", LUA_DIRSEP);
    // The list of misses grows in this slot; each round of the loop has to end with it on top
    // again.
    lua_pushliteral(L, "");
    for (const char* rest = templates; *rest;) {
        if (*rest == ';') {
            ++rest;
            continue;
        }
        const char* end = std::strchr(rest, ';');
        if (!end)
            end = rest + std::strlen(rest);
        lua_pushlstring(L, rest, std::size_t(end - rest));
        const char* candidate = luaL_gsub(L, lua_tostring(L, -1), LUA_PATH_MARK, fileName);
        // Drops the raw template and leaves the candidate above the list of misses. `candidate`
        // points into that stack string, so it has to stay there while the name is in use.
        lua_remove(L, -2);
        rest = end;
        if (FILE* file = std::fopen(candidate, "r")) {
            std::fclose(file);
            const bool shipped = LuaUtils::isShippedResource(candidate);
            if (luaL_loadfilex(L, candidate, shipped ? "bt" : "t") != LUA_OK)
                return luaL_error(
                    L, "error loading module '%s' from file '%s':\n\t%s", name, candidate, lua_tostring(L, -1));
            // The stack ends in candidate, chunk; copying the candidate above the chunk gives the
            // order that `require` expects.
            lua_pushvalue(L, -2);
            return 2;
        }
        // The message is built before the candidate is removed, since it reads the candidate's
        // text. The concat then joins it to the earlier misses.
        lua_pushfstring(L, "\n\tno file '%s'", candidate);
        lua_remove(L, -2);
        lua_concat(L, 2);
    }
    return 1;
}

// Takes out of a fresh state every way to run commands, load native code or binary chunks, or
// open files; the scripts reach files through the functions the host offers them.
void CloseUnsafeLibraries(lua_State* L)
{
    static const char* const kOsEntries[] = { "execute", "exit", "getenv", "remove", "rename", "setlocale", "tmpname" };
    const int top = lua_gettop(L);
    // This registry table is package.loaded, from which `require` answers. A library taken out of
    // the globals alone could still be fetched by `require`.
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    const int loaded = lua_gettop(L);

    // The os table itself is edited, so the global and the package.loaded entry, which are the
    // same table, both lose these functions.
    lua_getglobal(L, LUA_OSLIBNAME);
    for (const char* entry : kOsEntries) {
        lua_pushnil(L);
        lua_setfield(L, -2, entry);
    }
    lua_pop(L, 1);

    lua_pushnil(L);
    lua_setglobal(L, LUA_IOLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, loaded, LUA_IOLIBNAME);

    // The rest of debug reaches every value of the state, the library's own load included.
    lua_createtable(L, 0, 1);
    // The new table takes over only traceback from the old library. It is duplicated below because
    // lua_setfield and lua_setglobal each consume one reference.
    lua_getglobal(L, LUA_DBLIBNAME);
    lua_getfield(L, -1, "traceback");
    lua_setfield(L, -3, "traceback");
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, loaded, LUA_DBLIBNAME);
    lua_setglobal(L, LUA_DBLIBNAME);

    for (const char* name : { "dofile", "loadfile" }) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    // The library's own load survives only as the upvalue of LoadTextProc, where scripts cannot
    // pick it up to pass a mode of their own.
    lua_getglobal(L, "load");
    lua_pushcclosure(L, LoadTextProc, 1);
    lua_setglobal(L, "load");

    lua_getglobal(L, LUA_LOADLIBNAME);
    const int package = lua_gettop(L);
    lua_pushnil(L);
    lua_setfield(L, package, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, package, "cpath");
    // The new list has two entries: the preload searcher, kept from the old list, and
    // SearchLuaModuleProc. The library's searchers for native modules are not carried over, so
    // `require` never tries to load one.
    lua_createtable(L, 2, 0);
    lua_getfield(L, package, "searchers");
    lua_rawgeti(L, -1, 1); // the searcher of package.preload
    lua_rawseti(L, -3, 1);
    lua_pop(L, 1);
    // SearchLuaModuleProc keeps the package table as its upvalue and reads `path` from it at each
    // search, so folders that addSearchPath appends later are seen.
    lua_pushvalue(L, package);
    lua_pushcclosure(L, SearchLuaModuleProc, 1);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, package, "searchers");
    lua_settop(L, top);
}

// Whether the file (a canonical path) lies below the folder.
bool IsInsideFolder(const std::filesystem::path& file, const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code error;
    // Resolves links and ".." in the folder too; the part-by-part comparison below is only
    // meaningful when both paths are canonical.
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    // Whole path parts are compared, not characters: "/data/game" contains "/data/game/ui/a.lua"
    // but not "/data/game2/a.lua".
    auto part = file.begin();
    for (const std::filesystem::path& rootPart : root) {
        // A folder written with a trailing slash may end in an empty part, which has no
        // counterpart in the file's path.
        if (rootPart.empty())
            continue;
        if (part == file.end() || *part != rootPart)
            return false;
        ++part;
    }
    // Something must remain after the folder's parts, so a folder does not lie inside itself.
    return part != file.end();
}

// Argument 1: a text appended to package.path.
int AppendPackagePathProc(lua_State* L)
{
    // Errors raised here are caught by the lua_pcall in addSearchPath.
    if (lua_getglobal(L, "package") != LUA_TTABLE)
        return luaL_error(L, "package is not a table");
    if (lua_getfield(L, -1, "path") != LUA_TSTRING)
        return luaL_error(L, "package.path is not a text");
    lua_pushvalue(L, 1);
    // The appended text brings its own leading ';', so the existing path and the new entries stay
    // apart.
    lua_concat(L, 2);
    lua_setfield(L, -2, "path");
    return 0;
}

// Gives the name that is compared with the loaded keys: "scripts/ui/bag.lua" becomes "bag". The
// cut is made at the first ".lua", so "ui/bag.luac" gives "bag" as well.
std::string ModuleNameOfPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    std::string name = path.substr(slash + 1);
    const std::size_t lua = name.find(".lua");
    if (lua != std::string::npos)
        name.erase(lua);
    return name;
}

// Compares only last name parts, so files of the same name in different folders count as one
// module. When package.loaded cannot be walked the answer is false, and the caller goes on to load
// the file. The stack is left as it was.
bool IsModuleLoaded(lua_State* L, const std::string& moduleName)
{
    lua_pushcfunction(L, IsModuleLoadedProc);
    lua_pushlstring(L, moduleName.data(), moduleName.size());
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        OutputString(OUTPUT_WARNING, 8, "load lua file: package.loaded unreadable: %s", ErrorText(L, -1));
        lua_pop(L, 1);
        return false;
    }
    const bool loaded = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return loaded;
}

// Pushes exactly one value: the converted JSON value, or nil for nothing.
void PushJson(lua_State* L, json_object* object)
{
    // A JSON null is a null pointer in json-c, and json_object_get_type answers json_type_null for
    // it, so no separate null test is needed.
    switch (json_object_get_type(object)) {
    case json_type_null:
        lua_pushnil(L);
        return;
    case json_type_boolean:
        lua_pushboolean(L, json_object_get_boolean(object));
        return;
    case json_type_double:
        lua_pushnumber(L, json_object_get_double(object));
        return;
    case json_type_int: {
        // json-c keeps an integer above the signed 64-bit range unsigned; like a Lua numeral of that
        // size it becomes a float instead of being held at the largest integer.
        const int64_t number = json_object_get_int64(object);
        if (number == INT64_MAX && json_object_get_uint64(object) > uint64_t(INT64_MAX))
            lua_pushnumber(L, lua_Number(json_object_get_uint64(object)));
        else
            lua_pushinteger(L, lua_Integer(number));
        return;
    }
    case json_type_string:
        lua_pushlstring(L, json_object_get_string(object), std::size_t(json_object_get_string_len(object)));
        return;
    case json_type_object: {
        // An empty object becomes nil, the same as null, and so vanishes from the table around it.
        // Each nesting level reserves its own stack room, and a level that gets none turns into
        // nil too.
        const int count = json_object_object_length(object);
        if (count == 0 || !lua_checkstack(L, 3)) {
            lua_pushnil(L);
            return;
        }
        lua_createtable(L, 0, count);
        json_object_object_foreach(object, key, value)
        {
            PushJson(L, value);
            // A nil is popped rather than stored: the key is simply absent, and the stack is level
            // again for the next entry.
            if (lua_isnil(L, -1))
                lua_pop(L, 1);
            else
                lua_setfield(L, -2, key);
        }
        return;
    }
    case json_type_array: {
        const std::size_t count = json_object_array_length(object);
        // An empty array becomes nil as well. The limit on the count is needed because
        // lua_createtable takes an int.
        if (count == 0 || count > INT_MAX || !lua_checkstack(L, 3)) {
            lua_pushnil(L);
            return;
        }
        lua_createtable(L, int(count), 0);
        // Elements keep their positions, moved from base 0 to base 1. For [1,null,3] the table
        // gets t[1] = 1 and t[3] = 3, with nothing at 2.
        for (std::size_t i = 0; i < count; ++i) {
            PushJson(L, json_object_array_get_idx(object, i));
            if (lua_isnil(L, -1))
                lua_pop(L, 1);
            else
                lua_rawseti(L, -2, lua_Integer(i + 1));
        }
        return;
    }
    }
    OutputString(OUTPUT_WARNING, 8, "Json -> Lua, unknown type[%d]", int(json_object_get_type(object)));
    lua_pushnil(L);
}

// Declared ahead because this function and ValueToJson call each other for nested tables.
json_object* TableToJsonObject(lua_State* L, int depth);

// The JSON value of the value on top of the stack, an entry of the table at `table` nested
// `depth` tables deep; null when it is left out.
json_object* ValueToJson(lua_State* L, int table, int depth)
{
    // Leaves the stack as it found it. A non-null result is a new reference, which the caller
    // hands over to the array or object it is filling.
    switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN:
        return json_object_new_boolean(lua_toboolean(L, -1));
    case LUA_TNUMBER:
        // Keeps Lua's two kinds of number apart: 3 becomes a JSON integer, 3.0 a double.
        if (lua_isinteger(L, -1))
            return json_object_new_int64(int64_t(lua_tointeger(L, -1)));
        return json_object_new_double(lua_tonumber(L, -1));
    case LUA_TSTRING: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        // json-c takes the length as an int, so a longer text cannot be handed over.
        if (length > INT_MAX) {
            OutputString(OUTPUT_WARNING, 8, "_AddTableToJson: unexpected value type[%s]!", "string");
            return nullptr;
        }
        return json_object_new_string_len(text, int(length));
    }
    case LUA_TTABLE:
        // Catches only a table that is a direct entry of itself. A longer ring, a in b and b in a,
        // is ended by the depth limit in TableToJsonObject.
        if (lua_rawequal(L, -1, table)) {
            OutputString(OUTPUT_WARNING, 8, "_AddTableToJson: table can't include self!");
            return nullptr;
        }
        return TableToJsonObject(L, depth + 1);
    default:
        OutputString(OUTPUT_WARNING, 8, "_AddTableToJson: unexpected value type[%s]!", luaL_typename(L, -1));
        return nullptr;
    }
}

// Converts the table on top of the stack, nested `depth` tables deep in the converted one; null
// when it converts to nothing.
json_object* TableToJsonObject(lua_State* L, int depth)
{
    // The outermost table has depth 0, so 20 levels are converted and the next one is refused. The
    // four slots cover key, value and key copy at this level.
    if (depth > kMaxJsonDepth || !lua_checkstack(L, 4)) {
        OutputString(OUTPUT_WARNING, 8, "_AddTableToJson: too deep recursion!");
        return nullptr;
    }
    const int table = lua_gettop(L);
    // Any sequence part decides for an array, and the other keys are then not visited: {1, 2, x =
    // 5} converts to [1,2].
    const std::size_t length = lua_rawlen(L, table);
    if (length > 0) {
        // By index rather than traversal order: the hash part may hold sequence keys out of order.
        json_object* array = json_object_new_array();
        for (std::size_t i = 1; i <= length; ++i) {
            lua_rawgeti(L, table, lua_Integer(i));
            // Holes and values that do not convert are skipped without a placeholder, so later
            // elements move down by one each time.
            if (!lua_isnil(L, -1)) {
                json_object* value = ValueToJson(L, table, depth);
                if (value)
                    json_object_array_add(array, value);
            }
            lua_pop(L, 1);
        }
        return array;
    }

    json_object* object = json_object_new_object();
    bool empty = true;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // Set for each entry, including those left out below. A table whose entries all drop out
        // thus converts to an empty object, while a table without entries converts to null.
        empty = false;
        const int keyType = lua_type(L, -2);
        if (keyType == LUA_TSTRING || keyType == LUA_TNUMBER) {
            // The copy is converted to text instead of the key, because lua_next needs the
            // original key, number or string, to continue.
            lua_pushvalue(L, -2);
            std::size_t keyLength = 0;
            const char* key = lua_tolstring(L, -1, &keyLength);
            // Copied before the pop, since the text made from a number key has no other holder
            // once it leaves the stack. A key 1.5 becomes the name "1.5".
            const std::string name(key, keyLength);
            lua_pop(L, 1);
            json_object* value = ValueToJson(L, table, depth);
            if (value)
                json_object_object_add(object, name.c_str(), value);
        }
        lua_pop(L, 1);
    }
    if (empty) {
        json_object_put(object);
        return nullptr;
    }
    return object;
}

// Pushes the globals table and, above it, the global's raw value, when that is what an ordinary read gives: the name
// is there, or the table has no metatable whose metamethods could run. Otherwise pushes nothing and answers false:
// the read must run protected.
bool PushGlobalRaw(lua_State* L, const char* name, int* type)
{
    if (lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS) != LUA_TTABLE) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushstring(L, name);
    *type = lua_rawget(L, -2);
    // A nil in a table with a metatable might be filled in by __index, which a raw read does not
    // see, so only that case is handed to the protected read.
    if (*type != LUA_TNIL || !lua_getmetatable(L, -2))
        return true;
    // Removes the metatable just pushed, the nil and the globals table.
    lua_pop(L, 3);
    return false;
}

// The call of executeFunction and executeImplement, once the state, name and signature are known to be there.
// Inlined into both, so that a call by signature costs one function frame.
__attribute__((always_inline)) inline int CallGlobal(
    lua_State* L, const char* funcName, const char* format, va_list args)
{
    // On the direct path the globals table stays below the function until the call is over: `below` counts what the
    // call keeps under the function.
    int type = LUA_TNIL;
    int below = 1;
    if (!PushGlobalRaw(L, funcName, &type)) {
        // The protected read leaves only the value or the error object, without the globals table,
        // which is why `below` drops to 0 here.
        const int status = LuaUtils::getGlobal(L, funcName);
        if (status != LUA_OK) {
            OutputString(OUTPUT_ERROR, 10, "call error: %s", ErrorText(L, -1));
            lua_pop(L, 1);
            return status;
        }
        type = lua_type(L, -1);
        below = 0;
    }
    if (type != LUA_TFUNCTION) {
        OutputString(OUTPUT_ERROR, 8, "call lua: not function '%s'", funcName);
        lua_pop(L, 1 + below);
        return LuaUtils::kRefused;
    }

    // One check makes room for every letter of the signature; only when it fails is the room checked as the letters
    // come, so that a call fails where it always did.
    const std::size_t letters = std::strlen(format);
    // The length counts the '>' as well, so the room is at least enough for arguments and results
    // together.
    const bool roomy = letters < std::size_t(INT_MAX) && lua_checkstack(L, int(letters));
    int argumentCount = 0;
    const char* letter = format;
    // The letters are tested most common first.
    for (char code; (code = *letter) != '\0' && code != '>'; ++letter) {
        if (!roomy && !lua_checkstack(L, 1)) {
            OutputString(OUTPUT_ERROR, 10, "call lua '%s', too many arguments", funcName);
            lua_pop(L, argumentCount + 1 + below);
            return LuaUtils::kRefused;
        }
        if (code == 'i' || code == 'd') {
            lua_pushinteger(L, va_arg(args, int));
        } else if (code == 's') {
            lua_pushstring(L, va_arg(args, const char*));
        } else if (code == 'f') {
            lua_pushnumber(L, va_arg(args, double));
        } else if (code == 'b') {
            lua_pushboolean(L, va_arg(args, int));
        } else {
            // The type of an unknown letter's argument is not known, so nothing is read from
            // `args` and nothing is pushed; the next letter reads the next argument.
            OutputString(OUTPUT_ERROR, 10, "call lua '%s', unexpected input %c", funcName, code);
            continue;
        }
        ++argumentCount;
    }

    // For "is>i" the loop stops at offset 2, the results start at offset 3, and 4 - 3 = 1 result
    // is expected. Without a '>' the loop stops at the terminator and no result is expected.
    const char* results = *letter == '>' ? letter + 1 : letter;
    const std::size_t resultLength = std::size_t(format + letters - results);
    if (!roomy && (resultLength > INT_MAX || !lua_checkstack(L, int(resultLength)))) {
        OutputString(OUTPUT_ERROR, 10, "call lua '%s', too many results", funcName);
        lua_pop(L, argumentCount + 1 + below);
        return LuaUtils::kRefused;
    }
    const int resultCount = int(resultLength);

    // Lua adjusts the results to this fixed number: missing ones arrive as nil and surplus ones
    // are dropped, so the indices below always exist.
    const int status = lua_pcall(L, argumentCount, resultCount, 0);
    if (status != LUA_OK) {
        OutputString(OUTPUT_ERROR, 10, "call error: %s", ErrorText(L, -1));
        lua_pop(L, 1 + below);
        return status;
    }

    for (int i = 0; i < resultCount; ++i) {
        // Counts from the top: with two results the first is at -2 and the second at -1.
        const int index = i - resultCount;
        const char code = results[i];
        bool accepted = true;
        if (code == 'i' || code == 'd') {
            int* out = va_arg(args, int*);
            // A float with a whole value converts, 3.0 to 3. A number without an integer form,
            // such as 3.5, stores 0 and passes as accepted; a value that is no number at all
            // stores 0 too but is logged.
            int isInteger = 0;
            const lua_Integer value = lua_tointegerx(L, index, &isInteger);
            accepted = isInteger || lua_isnumber(L, index);
            if (out)
                *out = isInteger ? int(value) : 0;
        } else if (code == 's') {
            char* out = va_arg(args, char*);
            const int type = lua_type(L, index);
            accepted = type == LUA_TSTRING || type == LUA_TNUMBER;
            if (out) {
                std::size_t length = 0;
                const char* text = accepted ? lua_tolstring(L, index, &length) : nullptr;
                if (text)
                    std::memcpy(out, text, length);
                out[text ? length : 0] = '\0';
            }
        } else if (code == 'f') {
            double* out = va_arg(args, double*);
            int isNumber = 0;
            const lua_Number value = lua_tonumberx(L, index, &isNumber);
            accepted = isNumber;
            if (out)
                *out = double(value);
        } else if (code == 'b') {
            int* out = va_arg(args, int*);
            // Only a real boolean is accepted, yet the output gets the value's truth either way: a
            // returned 0 stores 1, as Lua counts it true, and is logged as a mismatch.
            accepted = lua_type(L, index) == LUA_TBOOLEAN;
            if (out)
                *out = lua_toboolean(L, index) ? 1 : 0;
        } else {
            // Takes no output pointer from `args`, though the letter still used up one of the
            // results.
            OutputString(OUTPUT_ERROR, 10, "call lua '%s', unexpected output! (%c)", funcName, code);
            continue;
        }
        if (!accepted)
            OutputString(OUTPUT_ERROR, 10, "call lua '%s', return value dismatch! (%c)", funcName, code);
    }
    // A mismatch has only been logged; the call itself ran, so the status stays LUA_OK. The pop
    // also removes the globals table of the direct path.
    lua_pop(L, resultCount + below);
    return LUA_OK;
}

} // namespace

// Gives a state whose libraries are already reduced, or null when Lua cannot allocate one. The
// caller owns it and gives it back through closeLua.
lua_State* LuaUtils::newLua()
{
    lua_State* L = luaL_newstate();
    if (!L) {
        OutputString(OUTPUT_ERROR, 12, "init lua failed!");
        return nullptr;
    }
    luaL_openlibs(L);
    CloseUnsafeLibraries(L);
    return L;
}

// Takes the address of the caller's pointer to set it to null, so a second call on the same
// variable does nothing.
void LuaUtils::closeLua(lua_State** L)
{
    if (L && *L) {
        lua_close(*L);
        *L = nullptr;
    }
}

// Answers LUA_OK, a Lua status for a failed load or run, or kRefused for a null argument. Failures
// are logged here and the error object is popped, so the stack is level on return.
int LuaUtils::loadFile(lua_State* L, const char* path)
{
    MYLIB_CHECK_RETURN(L, kRefused);
    MYLIB_CHECK_RETURN(path, kRefused);
    OutputString(OUTPUT_INFO, 8, "load lua file: %s", path);

    // The file is not run again when its name is already in package.loaded. This function adds no
    // entry there itself; entries come from `require` or from scripts.
    if (IsModuleLoaded(L, ModuleNameOfPath(path)))
        return LUA_OK;

    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path)) {
        OutputString(OUTPUT_ERROR, 12, "load lua error: %s: no such file", path);
        return LUA_ERRFILE;
    }
    const std::vector<uint8_t> data = files->getDataFromFile(path);
    // An empty file has no data pointer to give, so it is replaced by an empty text, which loads
    // as a chunk that does nothing.
    const char* chunk = data.empty() ? "" : reinterpret_cast<const char*>(data.data());
    std::size_t size = data.size();
    // Declared out here because `chunk` points into it until the load below is over.
    std::string deciphered;
    if (AESCrypt::isEncipheredScript(data.data(), data.size())) {
        const AESCrypt::ScriptError error
            = AESCrypt::decipherScript(AESCrypt::scriptKey(), data.data(), data.size(), deciphered);
        if (error != AESCrypt::ScriptError::None) {
            OutputString(OUTPUT_ERROR, 12, "load lua error: %s: enciphered file %s", path, AESCrypt::describe(error));
            return LUA_ERRFILE;
        }
        chunk = deciphered.c_str();
        size = deciphered.size();
    }
    // Comes after deciphering, so a mark inside an enciphered text is dropped as well.
    // luaL_loadbufferx, unlike luaL_loadfilex, does not skip one itself.
    const std::size_t mark = ByteOrderMarkLength(chunk, size);
    chunk += mark;
    size -= mark;

    // Lua does not check precompiled chunks: a malformed one corrupts memory.
    const bool shipped = isShippedResource(files->fullPathForFilename(path));
    // Precompiled chunks begin with the first byte of LUA_SIGNATURE. The "t" mode below would
    // refuse them too; testing here gives a log line with the reason.
    if (!shipped && size > 0 && chunk[0] == LUA_SIGNATURE[0]) {
        OutputString(
            OUTPUT_ERROR, 12, "load lua error: %s: precompiled chunk refused outside the shipped resources", path);
        return LUA_ERRSYNTAX;
    }
    int status = luaL_loadbufferx(L, chunk, size, path, shipped ? "bt" : "t");
    if (status == LUA_OK)
        status = lua_pcall(L, 0, 0, 0);
    if (status != LUA_OK) {
        OutputString(OUTPUT_ERROR, 12, "load lua error: %s", ErrorText(L, -1));
        lua_pop(L, 1);
    }
    return status;
}

// Arguments follow the letters before '>', output pointers those after it: executeFunction(L,
// "add", "ii>i", 2, 3, &sum) calls add(2, 3) and stores an int in sum. The compiler does not check
// the list against the format, so each letter must match its type: int for 'i', 'd' and 'b',
// double for 'f', a C string for 's'.
int LuaUtils::executeFunction(lua_State* L, const char* funcName, const char* format, ...)
{
    MYLIB_CHECK_RETURN(L, kRefused);
    MYLIB_CHECK_RETURN(funcName && format, kRefused);
    va_list args;
    va_start(args, format);
    const int status = CallGlobal(L, funcName, format, args);
    va_end(args);
    return status;
}

// The same call for a caller that has its own variable arguments. CallGlobal reads from `args`, so
// the caller must not read on from it afterwards, and va_end remains the caller's job.
int LuaUtils::executeImplement(lua_State* L, const char* funcName, const char* format, va_list args)
{
    MYLIB_CHECK_RETURN(L, kRefused);
    MYLIB_CHECK_RETURN(funcName && format, kRefused);
    return CallGlobal(L, funcName, format, args);
}

int LuaUtils::runString(lua_State* L, const char* str)
{
    MYLIB_CHECK_RETURN(L, kRefused);
    MYLIB_CHECK_RETURN(str, kRefused);
    // The text serves as its own chunk name, so Lua's messages quote its beginning. Mode "t" keeps
    // precompiled chunks out here whatever the source of the text.
    int status = luaL_loadbufferx(L, str, std::strlen(str), str, "t");
    if (status == LUA_OK)
        status = lua_pcall(L, 0, 0, 0);
    if (status != LUA_OK) {
        OutputString(OUTPUT_ERROR, 10, "run error: %s", ErrorText(L, -1));
        lua_pop(L, 1);
    }
    return status;
}

// Decides whether a file may be a precompiled chunk, both for loadFile and for `require`. A path
// that is empty or cannot be resolved answers false, so a failure leads to the stricter treatment.
bool LuaUtils::isShippedResource(const std::string& fullPath)
{
    if (fullPath.empty())
        return false;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::weakly_canonical(fullPath, error);
    if (error)
        return false;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Tested before the search paths, because the writable folder may itself be a search path or
    // lie below one; files in it never count as shipped.
    if (IsInsideFolder(file, files->getWritablePath()))
        return false;
    for (const std::string& folder : files->getSearchPaths())
        if (IsInsideFolder(file, folder))
            return true;
    return false;
}

// Leaves exactly one new value on the stack: the global on LUA_OK, else the error object, which
// the caller has to pop.
int LuaUtils::getGlobal(lua_State* L, const char* name)
{
    int type = LUA_TNIL;
    if (PushGlobalRaw(L, name, &type)) {
        // PushGlobalRaw left the globals table under the value; only the value stays.
        lua_remove(L, -2);
        return LUA_OK;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    const int status = getField(L, -1, name);
    lua_remove(L, -2);
    return status;
}

// Pushes one value in either case, the field or the error object. An indexed value that is no
// table, nil for example, takes the protected way, so its error comes back as a status instead of
// unwinding the caller.
int LuaUtils::getField(lua_State* L, int index, const char* name)
{
    // The pushes below would shift what a negative index refers to, so it is made absolute first.
    index = lua_absindex(L, index);
    if (IsPlainTable(L, index)) {
        lua_getfield(L, index, name);
        return LUA_OK;
    }
    lua_pushcfunction(L, IndexProc);
    lua_pushvalue(L, index);
    lua_pushstring(L, name);
    return lua_pcall(L, 2, 1, 0);
}

// Consumes the value on top of the stack. On failure the error object is left in its place.
int LuaUtils::setGlobal(lua_State* L, const char* name)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    // Moves the globals table below the value, because setField expects the value on top.
    lua_insert(L, -2);
    const int status = setField(L, -2, name);
    // After success the globals table is on top; after a failure it lies under the error object,
    // which has to survive.
    lua_remove(L, status == LUA_OK ? -1 : -2);
    return status;
}

// Takes the new value from the top of the stack. Afterwards the stack is one shorter on success,
// or has the error object where the value was.
int LuaUtils::setField(lua_State* L, int index, const char* name)
{
    index = lua_absindex(L, index);
    if (IsPlainTable(L, index)) {
        lua_setfield(L, index, name);
        return LUA_OK;
    }
    lua_pushcfunction(L, NewIndexProc);
    lua_pushvalue(L, index);
    lua_pushstring(L, name);
    // Value, procedure, table and name are on the stack now, which puts the value at -4. lua_pcall
    // consumes only this copy, so the original is removed separately afterwards.
    lua_pushvalue(L, -4);
    const int status = lua_pcall(L, 3, 0, 0);
    lua_remove(L, status == LUA_OK ? -1 : -2);
    return status;
}

// For a valid state, exactly one value is pushed on each path, with nil standing for empty input,
// a failed parse and a JSON null alike.
void LuaUtils::jsonToTable(lua_State* L, const char* json, std::size_t length)
{
    MYLIB_CHECK_RETURN_VOID(L);
    if (!json || length == 0) {
        lua_pushnil(L);
        return;
    }
    // The tokener takes the length as an int. No parse takes place here, so the log carries the
    // code one past the tokener's real errors.
    if (length > INT_MAX) {
        OutputString(OUTPUT_WARNING, 8, "JsonToTable: parse json failed[%d]!", int(json_tokener_error_size));
        lua_pushnil(L);
        return;
    }
    json_tokener* tokener = json_tokener_new();
    json_object* object = tokener ? json_tokener_parse_ex(tokener, json, int(length)) : nullptr;
    // Read before the tokener is freed. A text that breaks off, such as {"a":1 without its closing
    // brace, leaves the tokener waiting for more; that is not success either and gives nil.
    const json_tokener_error error = tokener ? json_tokener_get_error(tokener) : json_tokener_error_size;
    if (tokener)
        json_tokener_free(tokener);
    if (error != json_tokener_success) {
        json_object_put(object);
        OutputString(OUTPUT_WARNING, 8, "JsonToTable: parse json failed[%d]!", int(error));
        lua_pushnil(L);
        return;
    }
    PushJson(L, object);
    // The Lua values are copies, so the JSON tree can go as soon as they are pushed.
    json_object_put(object);
}

std::string LuaUtils::tableToJson(lua_State* L, int index)
{
    MYLIB_CHECK_RETURN(L, std::string());
    const int top = lua_gettop(L);
    if (top == 0) {
        OutputString(OUTPUT_WARNING, 8, "TableToJson: no arg!");
        return std::string();
    }
    // With three values on the stack 1 to 3 and -1 to -3 pass; 0 and pseudo-indices such as the
    // registry do not.
    const bool valid = index > 0 ? index <= top : (index < 0 && -index <= top);
    if (!valid || lua_type(L, index) != LUA_TTABLE)
        return std::string();

    // TableToJsonObject works on the top of the stack, so a table lying deeper is copied up and
    // popped again afterwards.
    if (index != -1)
        lua_pushvalue(L, index);
    json_object* object = TableToJsonObject(L, 0);
    if (index != -1)
        lua_pop(L, 1);
    // The project's printer, not json-c's: its flag that drops trailing zeros also drops the zeros
    // that end an exponent (1.5e20 would print as 1.5e+2).
    std::string text = JsonObject::printJson(object);
    json_object_put(object);
    return text;
}

// Pushes one value whatever happens, given a state: the table of rows on true, nil on false. The
// first existing line supplies the field names, and each later line becomes a table keyed by them.
bool LuaUtils::slkToTable(lua_State* L, const char* path)
{
    MYLIB_CHECK_RETURN(L, false);
    if (!path) {
        CheckFailed("path", __FILE__, __func__, __LINE__);
        lua_pushnil(L);
        return false;
    }
    CSlkReader reader;
    const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty() || !reader.ReadFromFile(fullPath)) {
        lua_pushnil(L);
        OutputString(OUTPUT_ERROR, 15, "LuaUtils::slkToTable: read '%s' failed!", path);
        return false;
    }

    // Rows are visited by the lines that exist, so a far-away row number costs nothing.
    const int32_t header = reader.NextLineAfter(0);
    if (header < 1 || reader.GotoNextLine(header) != 0) {
        lua_pushnil(L);
        OutputString(OUTPUT_ERROR, 10, "LuaUtils::slkToTable: '%s' no data.", path);
        return false;
    }

    std::vector<std::string> names;
    const int fieldCount = reader.GetFieldNumOfLine();
    // The names end at the first column without one; cells to the right of it are not read in any
    // row.
    for (int column = 1; column < fieldCount; ++column) {
        std::string name;
        if (!reader.GetStringField(column, name) || name.empty()) {
            OutputString(OUTPUT_WARNING, 12, "LuaUtils::slkToTable: '%s' no name at column %d", path, column);
            break;
        }
        names.push_back(name);
    }

    lua_newtable(L);
    for (int32_t line = reader.NextLineAfter(header); line > 0; line = reader.NextLineAfter(line)) {
        if (reader.GotoNextLine(line) != 0)
            continue;
        lua_createtable(L, 0, int(names.size()));
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int column = int(i) + 1;
            // A cell that does not exist leaves its field out of the row, so a script reads nil
            // there.
            const SField_tag* cell = reader.GetFieldOfLine(column);
            if (!cell)
                continue;
            if (cell->_type == SLK_FIELD_INT) {
                lua_pushinteger(L, cell->_int_value);
            } else if (cell->_type == SLK_FIELD_STRING && cell->_string_value) {
                lua_pushstring(L, cell->_string_value);
            } else if (cell->_type == SLK_FIELD_FLOAT) {
                lua_pushnumber(L, double(cell->_float_value));
            } else {
                OutputString(OUTPUT_WARNING, 12, "LuaUtils::slkToTable: '%s' unknown cell at [%d, %d]", path, int(line),
                    column + 1);
                // Nothing was pushed for this cell, so the lua_setfield below has to be skipped.
                continue;
            }
            lua_setfield(L, -2, names[i].c_str());
        }
        lua_rawseti(L, -2, lua_Integer(line - header));
    }
    return true;
}

int LuaUtils::addSearchPath(lua_State* L, const char* dir)
{
    MYLIB_CHECK_RETURN(L, kRefused);
    MYLIB_CHECK_RETURN(dir, kRefused);

    // The statement is logged the way a script would write it; the folders are appended through
    // the API so that no folder name can change what runs.
    std::string statement = "package.path = package.path";
    std::string appended;
    // Each folder reported adds one template: "res/ui" gives "res/ui/?.lua", with the slash added
    // only when the path does not end in one already.
    TraversalDirectory(dir, [&](bool isFolder, const char* fullPath, const char*) {
        if (!isFolder)
            return;
        std::string entry = fullPath;
        const char last = entry.empty() ? '\0' : entry.back();
        entry += (last == '/' || last == '\\') ? "?.lua" : "/?.lua";
        std::string quoted;
        for (char c : entry) {
            quoted += c;
            // Doubled only in the logged statement, where a backslash would start an escape;
            // `appended` gets the plain path.
            if (c == '\\')
                quoted += c;
        }
        quoted = " .. ';" + quoted + "'";
        // Returns from the callback only, so a shorter path reported later may still fit.
        // Statement and appended text skip the same folder and stay in step.
        if (statement.size() + quoted.size() > kMaxSearchPathStatement) {
            OutputString(OUTPUT_WARNING, 8, "lua search path too long, '%s' left out", fullPath);
            return;
        }
        statement += quoted;
        appended += ";" + entry;
    });
    OutputString(OUTPUT_INFO, 4, "lua search path: %s", statement.c_str());

    lua_pushcfunction(L, AppendPackagePathProc);
    lua_pushlstring(L, appended.data(), appended.size());
    const int status = lua_pcall(L, 1, 0, 0);
    if (status != LUA_OK) {
        OutputString(OUTPUT_ERROR, 10, "run error: %s", ErrorText(L, -1));
        lua_pop(L, 1);
    }
    return status;
}

// Loads each file whose name contains ".lua" anywhere. A file that fails is logged by loadFile and
// does not stop the walk.
void LuaUtils::loadDirectory(lua_State* L, const char* directory)
{
    MYLIB_CHECK_RETURN_VOID(L);
    MYLIB_CHECK_RETURN_VOID(directory);
    TraversalDirectory(directory, [L](bool isFolder, const char* fullPath, const char* name) {
        if (isFolder || !std::strstr(name, ".lua"))
            return;
        if (loadFile(L, fullPath) == LUA_OK)
            OutputString(OUTPUT_INFO, 4, "load lua '%s'", name);
    });
}

// Takes every value on the stack at entry as a loaded chunk and calls them from the top down, so
// the one pushed last runs first. After a failure the chunks not yet run stay on the stack.
int LuaUtils::runLoadedFiles(lua_State* L)
{
    MYLIB_CHECK_RETURN(L, kRefused);
    const int count = lua_gettop(L);
    for (int i = 0; i < count; ++i) {
        const int status = lua_pcall(L, 0, 0, 0);
        if (status != LUA_OK) {
            OutputString(OUTPUT_ERROR, 10, "run lua error: %s", ErrorText(L, -1));
            lua_pop(L, 1);
            return status;
        }
    }
    return LUA_OK;
}

// Deciphers data laid out as a 4-byte big-endian plain length followed by cipher blocks, without
// the script header. On true the caller owns *out and releases it with delete[]; on false *out is
// null and *outLength is 0, provided both pointers were given.
bool LuaUtils::de_crypt(
    const unsigned char* key, int keyLength, const unsigned char* data, int length, unsigned char** out, int* outLength)
{
    MYLIB_CHECK_RETURN(out && outLength, false);
    *out = nullptr;
    *outLength = 0;
    MYLIB_CHECK_RETURN(key && keyLength >= 0 && std::size_t(keyLength) <= AESCrypt::kKeySize, false);
    MYLIB_CHECK_RETURN(data && length >= 0, false);

    // Data shorter than its length field counts as 0 here, so the bytes are not read before the
    // check below rejects it. For 36 bytes the cipher part is 32, and a plain length up to 32
    // passes.
    const std::size_t cipherSize = length >= 4 ? std::size_t(length) - 4 : 0;
    const uint32_t plainLength = length >= 4
        ? uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | uint32_t(data[3])
        : 0;
    if (length < 4 || cipherSize % AESCrypt::kBlockSize != 0 || plainLength > cipherSize) {
        OutputString(OUTPUT_ERROR, 12, "de_crypt: malformed enciphered data (%d bytes)", length);
        return false;
    }
    // The caller gets every deciphered byte; the plain text is the first *outLength of them.
    std::vector<uint8_t> deciphered;
    const std::string keyBytes(reinterpret_cast<const char*>(key), std::size_t(keyLength));
    if (!AESCrypt::decrypt(keyBytes, data + 4, cipherSize, deciphered))
        return false;
    *out = new unsigned char[cipherSize > 0 ? cipherSize : 1];
    // At least one byte was allocated, so an empty text still gives a non-null pointer, but then
    // there is nothing to copy.
    if (cipherSize > 0)
        std::memcpy(*out, deciphered.data(), cipherSize);
    *outLength = int(plainLength);
    return true;
}
