// Static helpers over a Lua 5.3 state: create and close it, load and run one script file (source,
// precompiled chunk or enciphered), call a global function by a signature text, run a chunk of
// text, and move JSON, script tables and SLK tables between each other. The caller owns the state;
// calls leave its stack as they found it, save the one value the converters push and the chunks
// runLoadedFiles runs. A bad script or file never stops the program: it is logged and answered with
// a status or nil.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <lua.hpp>
#include <string>

class LuaUtils
{
public:
    // Status of a refused call (missing state or argument, a global that is not a function).
    static constexpr int kRefused = 6;

    // A state with the standard libraries, less what could run commands, load native code or
    // binary chunks, or open files: io, os.execute and the other process and file entries of os,
    // package.loadlib and the native searchers, dofile, loadfile and all of debug but traceback.
    // load takes source text only; require finds Lua modules on package.path.
    static lua_State* newLua();
    static void closeLua(lua_State** L);

    // Loads and runs one script file once per state (skipped when its module name is already in
    // package.loaded). 0 when it ran or was skipped; else the failed load or run status (a file that
    // does not exist is logged and gives LUA_ERRFILE). Only a
    // shipped resource (below a search path, outside the writable folder) may be a precompiled
    // chunk; any other file loads as source text.
    static int loadFile(lua_State* L, const char* path);
    // Whether a file found at the full path is shipped with the game rather than written since.
    static bool isShippedResource(const std::string& fullPath);

    // Signature: argument letters, then optionally ">" and result letters: "b" boolean (int),
    // "d"/"i" integer (int), "f" number (double), "s" text (const char*; a result is copied with
    // its terminating zero into a buffer large enough for the whole text). The variable arguments
    // are the argument values, then one pointer per result letter.
    static int executeFunction(lua_State* L, const char* funcName, const char* format, ...);
    static int executeImplement(lua_State* L, const char* funcName, const char* format, va_list args);

    // Runs source text; a precompiled chunk is refused.
    static int runString(lua_State* L, const char* str);

    // Reads and writes of values a script controls, whose metamethods (a strict-globals __index on
    // _G, say) may raise. They never raise: LUA_OK with the value pushed (the set forms pop the
    // value on top and push nothing), or the failed status with the error message pushed. A
    // table without a metatable is accessed directly.
    static int getGlobal(lua_State* L, const char* name);
    static int getField(lua_State* L, int index, const char* name);
    static int setGlobal(lua_State* L, const char* name);
    static int setField(lua_State* L, int index, const char* name);

    // Pushes exactly one value: the table (or scalar) of the JSON text, or nil.
    static void jsonToTable(lua_State* L, const char* json, std::size_t length);
    // The JSON text of the table at the index; "" when the value there is not a table.
    static std::string tableToJson(lua_State* L, int index = -1);
    // Pushes exactly one value: the array of row tables keyed by the header's column names, or nil.
    static bool slkToTable(lua_State* L, const char* path);

    // Appends "<folder>/?.lua" for every folder below dir to package.path.
    static int addSearchPath(lua_State* L, const char* dir);
    // Loads every file below the folder whose name contains ".lua".
    static void loadDirectory(lua_State* L, const char* directory);
    // Calls the value on top of the stack once per value the stack held, stopping at a failure.
    static int runLoadedFiles(lua_State* L);

    // Deciphers the body of an enciphered script file (the bytes after its 11-byte header) under a
    // key of up to 32 bytes. On success *out is a new buffer of length - 4 bytes (release it with
    // delete[]) and *outLength the plain length it starts with; false for malformed data.
    static bool de_crypt(const unsigned char* key, int keyLength, const unsigned char* data, int length,
        unsigned char** out, int* outLength);
};
