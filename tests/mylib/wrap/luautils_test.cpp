// Enciphered script files are made at test time with the same AESCrypt calls as
// tools/encipher_script, and precompiled chunks with lua_dump, so no binary fixture is stored.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/output.h"
#include "mylib/wrap/aescrypt.h"
#include "mylib/wrap/luautils.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

const char kBuiltInKey[] = "wobmvtlepqrkzyax7318/]unfhebtrp";

std::string Precompile(const std::string& source)
{
    lua_State* L = luaL_newstate();
    std::string chunk;
    if (luaL_loadstring(L, source.c_str()) == LUA_OK) {
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
                return 0;
            },
            &chunk, 0);
    }
    lua_close(L);
    return chunk;
}

// A precompiled chunk whose first instruction loads constant 200000 of a function that has one:
// run unchecked it reads far outside the constants.
std::string MalformedChunk()
{
    lua_State* L = luaL_newstate();
    std::string chunk;
    if (luaL_loadstring(L, "local a = 'x'") == LUA_OK) {
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t size, void* out) {
                static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
                return 0;
            },
            &chunk, 1);
    }
    lua_close(L);
    // Header (34 bytes), no source name, two lines and three bytes, the code size: the first
    // instruction follows.
    const std::size_t first = 34 + 1 + 8 + 3 + 4;
    EXPECT_GT(chunk.size(), first + 4);
    EXPECT_EQ(chunk[first] & 0x3f, 1) << "LOADK";
    if (chunk.size() > first + 4) {
        const uint32_t instruction = 1u | (200000u << 14);
        std::memcpy(&chunk[first], &instruction, 4);
    }
    return chunk;
}

std::string Encipher(const std::string& plain, const std::string& key = kBuiltInKey)
{
    const std::vector<uint8_t> file = AESCrypt::encipherScript(key, plain);
    return std::string(file.begin(), file.end());
}

// The enciphered file with its plain length replaced.
std::string WithLength(std::string file, uint32_t n)
{
    file[11] = char(n >> 24);
    file[12] = char(n >> 16);
    file[13] = char(n >> 8);
    file[14] = char(n);
    return file;
}

class LuaUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temp.ok());
        // Settings are read afresh from the empty folder: the built-in key applies.
        AppSettings::destroySingleton();
        L = LuaUtils::newLua();
        ASSERT_NE(L, nullptr);
    }

    void TearDown() override
    {
        LuaUtils::closeLua(&L);
        EXPECT_EQ(L, nullptr);
        AppSettings::destroySingleton();
    }

    // The truth of a Lua expression over the state's globals.
    bool holds(const std::string& expression)
    {
        if (LuaUtils::runString(L, ("__holds = (" + expression + ")").c_str()) != LUA_OK)
            return false;
        const bool result = LuaUtils::getGlobal(L, "__holds") == LUA_OK && lua_toboolean(L, -1);
        lua_pop(L, 1);
        return result;
    }

    lua_State* L = nullptr;
    testing_support::TempFolder _temp { testing_support::TempFolder::kSearchPath
        | testing_support::TempFolder::kKeepSearchPaths };

private:
    testing_support::OutputMaskGuard _mask { 0xff000000u };
};

TEST_F(LuaUtilsTest, SourcePrecompiledAndEncipheredFilesLoadAlike)
{
    const std::string source = "loaded = (loaded or 0) + 1\nfunction twice(x) return 2 * x end\n";
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "source", source },
        { "source after a byte-order mark", bom + source },
        { "precompiled", Precompile(source) },
        { "enciphered source", Encipher(source) },
        { "enciphered source after a byte-order mark", Encipher(bom + source) },
        { "enciphered precompiled", Encipher(Precompile(source)) },
        { "enciphered, a whole number of blocks", Encipher(source + std::string(16 - source.size() % 16, ' ')) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lua_State* state = LuaUtils::newLua();
        std::swap(state, L);
        EXPECT_EQ(LuaUtils::loadFile(L, _temp.write("script/main.lua", c.bytes).c_str()), LUA_OK);
        EXPECT_TRUE(holds("loaded == 1 and twice(21) == 42"));
        EXPECT_EQ(lua_gettop(L), 0);
        std::swap(state, L);
        LuaUtils::closeLua(&state);
    }
}

TEST_F(LuaUtilsTest, FileRunsOncePerModuleName)
{
    _temp.write("mods/helper.lua", "return {}");
    ASSERT_EQ(
        LuaUtils::runString(L, ("package.path = '" + _temp.path() + "mods/?.lua'; require 'helper'").c_str()), LUA_OK);
    ASSERT_EQ(LuaUtils::runString(L, "package.loaded['game.unit'] = true"), LUA_OK);
    const std::string body = "ran = true";
    struct Case {
        const char* path;
        bool runs;
    };
    const Case cases[] = {
        { "script/string.lua", false }, // a standard library
        { "script/helper.lua", false }, // brought in with require
        { "other/unit.lua", false }, // last part of the key game.unit
        { "script/unit.lua.bak", false }, // cut before ".lua"
        { "script/game.lua", true }, { "b.lua", true }, // no slash: the module name keeps ".lua"
        { "unit", false }, // no slash and no ".lua"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        _temp.write(c.path, body);
        ASSERT_EQ(LuaUtils::runString(L, "ran = false"), LUA_OK);
        EXPECT_EQ(LuaUtils::loadFile(L, c.path), LUA_OK);
        EXPECT_EQ(holds("ran"), c.runs);
    }
    EXPECT_TRUE(holds("package.loaded['b.lua'] == nil"));
}

TEST_F(LuaUtilsTest, LoadResults)
{
    struct Case {
        const char* name;
        std::string bytes; // empty: no file
        int status;
    };
    const Case cases[] = {
        { "missing file is logged and runs nothing", "", LUA_ERRFILE },
        { "two bytes of a byte-order mark stay", "\xEF\xBB", LUA_ERRSYNTAX },
        { "syntax error", "x = = 1", LUA_ERRSYNTAX },
        { "run error", "error('boom')", LUA_ERRRUN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path
            = c.bytes.empty() ? _temp.path() + "absent.lua" : _temp.write("script/case.lua", c.bytes);
        engine::LogCapture log;
        EXPECT_EQ(LuaUtils::loadFile(L, path.c_str()), c.status);
        EXPECT_EQ(log.contains("load lua error: "), c.status != LUA_OK);
        EXPECT_EQ(log.contains("load lua error: " + path + ": no such file"), c.bytes.empty());
        EXPECT_EQ(lua_gettop(L), 0);
    }
    engine::LogCapture log;
    EXPECT_EQ(LuaUtils::loadFile(L, nullptr), 6);
    EXPECT_EQ(LuaUtils::loadFile(nullptr, "a.lua"), 6);
    EXPECT_TRUE(log.contains("check failed: path"));
    EXPECT_TRUE(log.contains("check failed: L"));
}

TEST_F(LuaUtilsTest, EncipheredFileRunsOnlyItsPlainLength)
{
    const std::string plain = "a = 1 error('past the plain length')";
    EXPECT_EQ(LuaUtils::loadFile(L, _temp.write("script/cut.lua", WithLength(Encipher(plain), 5)).c_str()), LUA_OK);
    EXPECT_TRUE(holds("a == 1"));
}

TEST_F(LuaUtilsTest, MalformedEncipheredFilesRunNothing)
{
    const std::string file = Encipher("ran = true"); // 15 + 16 bytes
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "header only", file.substr(0, 11) },
        { "header and part of the length", file.substr(0, 13) },
        { "cipher part not whole blocks", file.substr(0, file.size() - 3) },
        { "plain length past the deciphered data", WithLength(file, 17) },
        { "plain length far past the file", WithLength(file, 0xffffffffu) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        EXPECT_NE(LuaUtils::loadFile(L, _temp.write("script/bad.lua", c.bytes).c_str()), LUA_OK);
        EXPECT_TRUE(log.contains("load lua error: "));
        EXPECT_FALSE(log.contains(kBuiltInKey));
        EXPECT_TRUE(holds("ran == nil"));
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(LuaUtilsTest, PrecompiledChunksLoadOnlyFromTheShippedResources)
{
    // The writable folder, also searched first as a hot-update cache is.
    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
    engine::FileUtils::getInstance()->addSearchPath(writable.path(), true);
    const std::string chunk = Precompile("ran = true");
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "precompiled", chunk },
        { "malformed precompiled", MalformedChunk() },
        { "enciphered precompiled", Encipher(chunk) },
        { "enciphered malformed precompiled", Encipher(MalformedChunk()) },
        { "precompiled after a byte-order mark", "\xEF\xBB\xBF" + chunk },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* path : { "script/cached.lua", "" }) {
            // By its name through the search paths, and by its full path.
            const std::string full = writable.write("script/cached.lua", c.bytes);
            engine::LogCapture log;
            EXPECT_NE(LuaUtils::loadFile(L, *path ? path : full.c_str()), LUA_OK);
            EXPECT_TRUE(log.contains("precompiled chunk refused"));
            EXPECT_TRUE(holds("ran == nil"));
            EXPECT_EQ(lua_gettop(L), 0);
        }
    }
    EXPECT_EQ(LuaUtils::loadFile(L, writable.write("script/plain.lua", "ran = 'source'").c_str()), LUA_OK);
    EXPECT_TRUE(holds("ran == 'source'"));
    EXPECT_EQ(LuaUtils::loadFile(L, _temp.write("script/shipped.lua", chunk).c_str()), LUA_OK);
    EXPECT_TRUE(holds("ran == true"));

    // A module found by require follows the same rule.
    writable.write("mods/cached.lua", chunk);
    _temp.write("mods/shipped.lua", Precompile("return 'shipped'"));
    ASSERT_EQ(LuaUtils::runString(
                  L, ("package.path = '" + writable.path() + "mods/?.lua;" + _temp.path() + "mods/?.lua'").c_str()),
        LUA_OK);
    EXPECT_TRUE(holds("not pcall(require, 'cached') and require('shipped') == 'shipped'"));
}

TEST_F(LuaUtilsTest, StateOffersNoCommandsNativeCodeOrFiles)
{
    const std::string outside = _temp.path() + "outside.txt";
    const char* absent[] = { "io", "os.execute", "os.exit", "os.getenv", "os.remove", "os.rename", "os.tmpname",
        "os.setlocale", "package.loadlib", "package.searchers[3]", "dofile", "loadfile", "debug.getupvalue",
        "debug.getregistry", "debug.sethook", "package.loaded.io" };
    for (const char* name : absent) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(holds(std::string(name) + " == nil"));
    }
    struct Case {
        const char* name;
        const char* expression;
    };
    const Case cases[] = {
        { "no native searcher", "package.cpath == '' and #package.searchers == 2" },
        { "load refuses binary chunks", "load(string.dump(function() return 1 end)) == nil" },
        { "even when asked for them", "load(string.dump(function() return 1 end), 'c', 'b') == nil" },
        { "load takes text", "load('return 1 + 1')() == 2" },
        { "from a function",
            "load((function() local d = false return function() if d then return nil end "
            "d = true return 'return 3' end end)())() == 3" },
        { "with an environment", "load('return x', 'c', 'bt', { x = 5 })() == 5" },
        { "with a nil environment", "not pcall(load('return x', 'c', 't', nil))" },
        { "clock and calendar stay",
            "type(os.time()) == 'number' and type(os.clock()) == 'number' and "
            "type(os.date('%Y')) == 'string'" },
        { "libraries stay",
            "string.format and table.concat and math.floor and coroutine.wrap and utf8.char and "
            "debug.traceback and require and package.path and true" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(holds(c.expression));
    }
    EXPECT_NE(LuaUtils::runString(L, ("io.open('" + outside + "', 'w')").c_str()), LUA_OK);
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(LuaUtilsTest, ProtectedAccessesCatchRaisingMetamethods)
{
    ASSERT_EQ(LuaUtils::runString(L, R"(
        plain = { a = 1 }
        guarded = setmetatable({ a = 1 }, {
            __index = function(_, k) error('no field ' .. k) end,
            __newindex = function(_, k) error('read only ' .. k) end })
        inherited = setmetatable({}, { __index = { a = 2 } })
        setmetatable(_G, {
            __index = function(_, k) error('undeclared ' .. k) end,
            __newindex = function(_, k, v) if k == 'late' then error('frozen') end rawset(_G, k, v) end })
    )"),
        LUA_OK);
    // A failed access leaves its error message in place of the value.
    constexpr int kFails = -2;
    struct Case {
        const char* name;
        const char* table; // the global pushed first, or nullptr
        std::function<int()> access;
        int type; // of the value pushed; LUA_TNONE: nothing pushed; kFails: the access fails
        const char* after; // holds after the access, or nullptr
    };
    const std::vector<Case> cases = {
        { "declared global", nullptr, [&] { return LuaUtils::getGlobal(L, "plain"); }, LUA_TTABLE, nullptr },
        { "undeclared global", nullptr, [&] { return LuaUtils::getGlobal(L, "missing"); }, kFails, nullptr },
        { "missing plain field", "plain", [&] { return LuaUtils::getField(L, -1, "b"); }, LUA_TNIL, nullptr },
        { "guarded field", "guarded", [&] { return LuaUtils::getField(L, -1, "b"); }, kFails, nullptr },
        { "inherited field", "inherited", [&] { return LuaUtils::getField(L, -1, "a"); }, LUA_TNUMBER, nullptr },
        { "field of a number", nullptr, [&] { return (lua_pushinteger(L, 3), LuaUtils::getField(L, -1, "a")); }, kFails,
            nullptr },
        { "new global", nullptr, [&] { return (lua_pushinteger(L, 4), LuaUtils::setGlobal(L, "fresh")); }, LUA_TNONE,
            "fresh == 4" },
        { "frozen global", nullptr, [&] { return (lua_pushinteger(L, 4), LuaUtils::setGlobal(L, "late")); }, kFails,
            nullptr },
        { "plain field", "plain", [&] { return (lua_pushinteger(L, 6), LuaUtils::setField(L, -2, "c")); }, LUA_TNONE,
            "plain.c == 6" },
        { "guarded field set", "guarded", [&] { return (lua_pushinteger(L, 6), LuaUtils::setField(L, -2, "c")); },
            kFails, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.table) {
            ASSERT_EQ(LuaUtils::getGlobal(L, c.table), LUA_OK);
        }
        const int base = lua_gettop(L);
        const int status = c.access();
        if (c.type == kFails) {
            EXPECT_NE(status, LUA_OK);
            EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
        } else {
            EXPECT_EQ(status, LUA_OK);
            EXPECT_EQ(lua_gettop(L), c.type == LUA_TNONE ? base : base + 1);
            if (c.type != LUA_TNONE) {
                EXPECT_EQ(lua_type(L, -1), c.type);
            }
        }
        lua_settop(L, 0);
        if (c.after) {
            EXPECT_TRUE(holds(c.after));
        }
    }
}

TEST_F(LuaUtilsTest, KeyComesFromTheSettings)
{
    AppSettings::singleton()->setString("script", "key", "another key");
    EXPECT_NE(LuaUtils::loadFile(L, _temp.write("script/old.lua", Encipher("old = true")).c_str()), LUA_OK);
    EXPECT_EQ(
        LuaUtils::loadFile(L, _temp.write("script/new.lua", Encipher("new = true", "another key")).c_str()), LUA_OK);
    EXPECT_TRUE(holds("old == nil and new == true"));
}

TEST_F(LuaUtilsTest, ShippedSettingsHoldTheBuiltInKey)
{
    ASSERT_TRUE(AppSettings::singleton()->load(VARIZERI_RES_DIR "settings.ini"));
    EXPECT_EQ(AESCrypt::scriptKey(), kBuiltInKey);
}

TEST_F(LuaUtilsTest, ExecuteFunctionConvertsArgumentsAndResults)
{
    ASSERT_EQ(LuaUtils::runString(L, R"(
        function add(a, b) return a + b end
        function echo(...) return ... end
        function give(v) return v end
        function kinds(...) local t = {} for i = 1, select('#', ...) do t[i] = math.type(select(i, ...)) or type(select(i, ...)) end return table.concat(t, ',') end
    )"),
        LUA_OK);

    int sum = 0;
    EXPECT_EQ(LuaUtils::executeFunction(L, "add", "ii>i", 3, 4, &sum), LUA_OK);
    EXPECT_EQ(sum, 7);

    int flag = 0;
    double real = 0;
    char text[32] = "untouched";
    EXPECT_EQ(LuaUtils::executeFunction(L, "echo", "bfs>bfs", 1, 2.5, "hi", &flag, &real, text), LUA_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(real, 2.5);
    EXPECT_STREQ(text, "hi");

    // An unknown letter takes no value and no pointer.
    char kinds[64] = "";
    engine::LogCapture log;
    EXPECT_EQ(LuaUtils::executeFunction(L, "kinds", "ixdf>s", 1, 2, 3.0, kinds), LUA_OK);
    EXPECT_STREQ(kinds, "integer,integer,float");
    EXPECT_TRUE(log.contains("call lua 'kinds', unexpected input x"));
    int second = 0;
    EXPECT_EQ(LuaUtils::executeFunction(L, "echo", "ii>xi", 5, 6, &second), LUA_OK);
    EXPECT_EQ(second, 6);
    EXPECT_TRUE(log.contains("call lua 'echo', unexpected output! (x)"));
    EXPECT_EQ(lua_gettop(L), 0);

    // With a metatable on the globals table, a global of its own and one it inherits are both called.
    ASSERT_EQ(
        LuaUtils::runString(L, "setmetatable(_G, { __index = { twice = function(a) return a * 2 end } })"), LUA_OK);
    EXPECT_EQ(LuaUtils::executeFunction(L, "add", "ii>i", 5, 6, &sum), LUA_OK);
    EXPECT_EQ(sum, 11);
    int doubled = 0;
    EXPECT_EQ(LuaUtils::executeFunction(L, "twice", "i>i", 21, &doubled), LUA_OK);
    EXPECT_EQ(doubled, 42);
    EXPECT_EQ(LuaUtils::executeFunction(L, "absent", ">i", &doubled), 6);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaUtilsTest, ResultsOfTheWrongTypeNeverAbort)
{
    ASSERT_EQ(LuaUtils::runString(L, "function give() return value end"), LUA_OK);
    struct Case {
        const char* value;
        char letter;
        double stored; // the int or double written; for 's' the length of the text
        bool mismatch;
    };
    const Case cases[] = {
        { "2.5", 'i', 0, false },
        { "'7'", 'i', 7, false },
        { "nil", 'i', 0, true },
        { "{}", 'd', 0, true },
        { "'x'", 'f', 0, true },
        { "'1.5'", 'f', 1.5, false },
        { "1", 'b', 1, true },
        { "nil", 'b', 0, true },
        { "false", 'b', 0, false },
        { "12", 's', 2, false },
        { "{}", 's', 0, true },
        { "'a\\0b'", 's', 3, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " as " + c.letter);
        ASSERT_EQ(LuaUtils::runString(L, (std::string("value = ") + c.value).c_str()), LUA_OK);
        const char format[] = { '>', c.letter, '\0' };
        engine::LogCapture log;
        int integer = -1;
        double real = -1;
        char text[16];
        std::memset(text, 'z', sizeof text);
        int status = -1;
        if (c.letter == 'f')
            status = LuaUtils::executeFunction(L, "give", format, &real);
        else if (c.letter == 's')
            status = LuaUtils::executeFunction(L, "give", format, text);
        else
            status = LuaUtils::executeFunction(L, "give", format, &integer);
        EXPECT_EQ(status, LUA_OK);
        if (c.letter == 'f')
            EXPECT_EQ(real, c.stored);
        else if (c.letter == 's')
            EXPECT_EQ(text[int(c.stored)], '\0');
        else
            EXPECT_EQ(integer, int(c.stored));
        EXPECT_EQ(
            log.contains("call lua 'give', return value dismatch! (" + std::string(1, c.letter) + ")"), c.mismatch);
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(LuaUtilsTest, FailedCallsWriteNoResult)
{
    ASSERT_EQ(LuaUtils::runString(L, "tbl = {} function fail() error('bad') end"), LUA_OK);
    int result = 99;
    engine::LogCapture log;
    EXPECT_EQ(LuaUtils::executeFunction(L, "tbl", ">i", &result), 6);
    EXPECT_TRUE(log.contains("call lua: not function 'tbl'"));
    EXPECT_EQ(LuaUtils::executeFunction(L, "nothing", ">i", &result), 6);
    EXPECT_EQ(LuaUtils::executeFunction(L, "fail", ">i", &result), LUA_ERRRUN);
    EXPECT_TRUE(log.contains("call error: "));
    EXPECT_EQ(result, 99);
    EXPECT_EQ(LuaUtils::executeFunction(L, nullptr, ">i", &result), 6);
    EXPECT_TRUE(log.contains("check failed: funcName && format"));
    // More results than a stack can hold.
    EXPECT_EQ(LuaUtils::executeFunction(L, "fail", (">" + std::string(1100000, 'i')).c_str()), 6);
    EXPECT_TRUE(log.contains("call lua 'fail', too many results"));
    EXPECT_EQ(result, 99);

    // A script that makes reading an unknown global raise is answered with a status.
    ASSERT_EQ(
        LuaUtils::runString(L, "setmetatable(_G, {__index = function(_, k) error('undeclared ' .. k) end})"), LUA_OK);
    EXPECT_EQ(LuaUtils::executeFunction(L, "undeclared", ""), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);

    // Host code that put something else in the globals' place gets a status, not a crash.
    lua_pushinteger(L, 1);
    lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    EXPECT_EQ(LuaUtils::executeFunction(L, "fail", ""), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaUtilsTest, RunString)
{
    engine::LogCapture log;
    EXPECT_EQ(LuaUtils::runString(L, "x = 1"), LUA_OK);
    EXPECT_EQ(LuaUtils::runString(L, "x = = 1"), LUA_ERRSYNTAX);
    EXPECT_EQ(LuaUtils::runString(L, "error({})"), LUA_ERRRUN);
    EXPECT_EQ(log.count("run error: "), 2u);
    EXPECT_EQ(LuaUtils::runString(L, nullptr), 6);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaUtilsTest, JsonToTable)
{
    ASSERT_EQ(LuaUtils::runString(L, "function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end"),
        LUA_OK);
    struct Case {
        std::string json;
        const char* expected; // a Lua expression over v
        bool warned;
    };
    const Case cases[] = {
        { "{}", "v == nil", false },
        { "[]", "v == nil", false },
        { "", "v == nil", false },
        { R"({"a":null})", "type(v) == 'table' and next(v) == nil", false },
        { "[1,null,3]", "v[1] == 1 and v[3] == 3 and count(v) == 2", false },
        { R"({"i":5,"f":2.5,"s":"x","t":true,"o":{"e":[]},"a":[[1]]})",
            "math.type(v.i) == 'integer' and math.type(v.f) == 'float' and v.s == 'x' and v.t == true and "
            "type(v.o) == 'table' and v.o.e == nil and v.a[1][1] == 1",
            false },
        // Above the 64-bit integers a number is a float, as a Lua numeral of that size is.
        { "[9223372036854775807,18446744073709551615]",
            "math.type(v[1]) == 'integer' and v[1] == math.maxinteger and math.type(v[2]) == 'float' and "
            "v[2] == 2.0^64",
            false },
        { "{\"a\":", "v == nil", true },
        { "[1,2", "v == nil", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::LogCapture log;
        LuaUtils::jsonToTable(L, c.json.data(), c.json.size());
        ASSERT_EQ(lua_gettop(L), 1);
        lua_setglobal(L, "v");
        EXPECT_TRUE(holds(c.expected));
        EXPECT_EQ(log.contains("JsonToTable: parse json failed["), c.warned);
    }
    // Only the given number of bytes is parsed.
    const char text[] = "[1,2]garbage";
    LuaUtils::jsonToTable(L, text, 3);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaUtilsTest, TableToJson)
{
    const std::string deep = std::string(25, '{') + "1" + std::string(25, '}');
    struct Case {
        const char* table;
        const char* json;
        const char* warning; // nullptr: none
    };
    const Case cases[] = {
        { "{}", "null", nullptr },
        { "{1, 2, x = 3}", "[1,2]", nullptr },
        { "{[2] = 'a'}", R"({"2":"a"})", nullptr },
        { "{a = {b = {}}}", R"({"a":{}})", nullptr },
        { "{1.5, 2, -0.25}", "[1.5,2,-0.25]", nullptr },
        // Zeros that end an exponent stay: 1.5e20 must not read back as 150.
        { "{1.5e20, 2.5e-10, 2.0}", "[1.5e+20,2.5000000000000002e-10,2.0]", nullptr },
        { "{1, {}, 'x'}", R"([1,"x"])", nullptr },
        { "{f = print}", "{}", "_AddTableToJson: unexpected value type[function]!" },
        { "(function() local t = {k = 1} t.me = t return t end)()", R"({"k":1})",
            "_AddTableToJson: table can't include self!" },
        // A sequence whose keys sit in the hash part out of order still prints in order.
        { "(function() local t = {a=1,b=2,c=3,d=4,e=5} t[3] = 3 t[1] = 1 t[2] = 2 return t end)()", "[1,2,3]",
            nullptr },
        { deep.c_str(), nullptr, "_AddTableToJson: too deep recursion!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_EQ(LuaUtils::runString(L, (std::string("v = ") + c.table).c_str()), LUA_OK);
        lua_getglobal(L, "v");
        engine::LogCapture log;
        const std::string json = LuaUtils::tableToJson(L, -1);
        if (c.json) {
            EXPECT_EQ(json, c.json);
        }
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning));
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        EXPECT_EQ(lua_gettop(L), 1);
        lua_pop(L, 1);
    }

    // The depth counts tables, not the values a caller holds below them.
    ASSERT_EQ(LuaUtils::runString(L, "v = {a = {b = {1}}}"), LUA_OK);
    for (int i = 0; i < 19; ++i)
        lua_pushinteger(L, i);
    lua_getglobal(L, "v");
    EXPECT_EQ(LuaUtils::tableToJson(L, -1), R"({"a":{"b":[1]}})");
    lua_settop(L, 0);
    const std::string nineteen = std::string(19, '{') + "1" + std::string(19, '}');
    ASSERT_EQ(LuaUtils::runString(L, ("v = " + nineteen).c_str()), LUA_OK);
    lua_getglobal(L, "v");
    EXPECT_EQ(LuaUtils::tableToJson(L, -1), std::string(19, '[') + "1" + std::string(19, ']'));
    lua_settop(L, 0);

    ASSERT_EQ(LuaUtils::runString(L, "v = {a = {b = 2}, n = 1.5}"), LUA_OK);
    lua_getglobal(L, "v");
    lua_pushinteger(L, 7);
    const std::string json = LuaUtils::tableToJson(L, 1);
    EXPECT_TRUE(json == R"({"a":{"b":2},"n":1.5})" || json == R"({"n":1.5,"a":{"b":2}})") << json;
    EXPECT_EQ(LuaUtils::tableToJson(L, -1), "");
    EXPECT_EQ(LuaUtils::tableToJson(L, -5), "");
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);
    engine::LogCapture log;
    EXPECT_EQ(LuaUtils::tableToJson(L, -1), "");
    EXPECT_TRUE(log.contains("TableToJson: no arg!"));
}

TEST_F(LuaUtilsTest, SlkToTable)
{
    // Row 1 is empty, so the header is row 2; row 4 has no cells and leaves row number 2 without
    // a row.
    _temp.write("data/table.slk",
        "ID;P\r\n"
        "B;Y6;X4\r\n"
        "C;Y2;X1;K\"Name\"\r\n"
        "C;X2;K\"Level\"\r\n"
        "C;X3;K\"Rate\"\r\n"
        "C;Y3;X1;K\"Hero\"\r\n"
        "C;X2;K12\r\n"
        "C;X3;K1.5\r\n"
        "C;Y5;X1;K\"Mage\"\r\n"
        "C;X4;K\"unnamed\"\r\n"
        "E\r\n");
    EXPECT_TRUE(LuaUtils::slkToTable(L, "data/table.slk"));
    ASSERT_EQ(lua_gettop(L), 1);
    lua_setglobal(L, "rows");
    EXPECT_TRUE(holds("rows[1].Name == 'Hero' and math.type(rows[1].Level) == 'integer' and rows[1].Level == 12 "
                      "and rows[1].Rate == 1.5"));
    EXPECT_TRUE(holds("rows[2] == nil and rows[3].Name == 'Mage' and rows[3].Level == nil and rows[4] == nil"));

    struct Case {
        const char* name;
        const char* bytes; // nullptr: no file
        const char* error;
    };
    const Case cases[] = {
        { "missing", nullptr, "LuaUtils::slkToTable: read 'data/case.slk' failed!" },
        { "no cells", "ID;P\r\nB;Y3;X2\r\nE\r\n", "LuaUtils::slkToTable: 'data/case.slk' no data." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(_temp.path() + "data/case.slk");
        if (c.bytes)
            _temp.write("data/case.slk", c.bytes);
        engine::LogCapture log;
        EXPECT_FALSE(LuaUtils::slkToTable(L, "data/case.slk"));
        ASSERT_EQ(lua_gettop(L), 1);
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_pop(L, 1);
        EXPECT_TRUE(log.contains(c.error));
    }

    _temp.write("data/gap.slk", "ID;P\r\nC;Y1;X1;K\"A\"\r\nC;X3;K\"C\"\r\nC;Y2;X1;K1\r\nC;X3;K3\r\nE\r\n");
    engine::LogCapture log;
    EXPECT_TRUE(LuaUtils::slkToTable(L, "data/gap.slk"));
    lua_setglobal(L, "rows");
    EXPECT_TRUE(log.contains("LuaUtils::slkToTable: 'data/gap.slk' no name at column 2"));
    EXPECT_TRUE(holds("rows[1].A == 1 and rows[1].C == nil"));

    // A far-away row number is reached without visiting the numbers before it.
    _temp.write("data/far.slk", "ID;P\r\nC;Y1;X1;K\"A\"\r\nC;Y2000000000;X1;K7\r\nE\r\n");
    EXPECT_TRUE(LuaUtils::slkToTable(L, "data/far.slk"));
    lua_setglobal(L, "rows");
    EXPECT_TRUE(holds("rows[1999999999].A == 7"));
}

TEST_F(LuaUtilsTest, FoldersOfScripts)
{
    _temp.write("lib/sub/deep.lua", "return 'deep'");
    _temp.write("lib/it's/quoted.lua", "return 'quoted'");
    EXPECT_EQ(LuaUtils::addSearchPath(L, (_temp.path() + "lib").c_str()), LUA_OK);
    EXPECT_TRUE(holds("require('deep') == 'deep' and require('quoted') == 'quoted'"));
    EXPECT_TRUE(holds("package.path:find(\"" + _temp.path() + "lib/it's/?.lua\", 1, true) ~= nil"));

    _temp.write("all/a.lua", "a = true");
    _temp.write("all/nested/b.lua", "b = true");
    _temp.write("all/c.txt", "c = true");
    LuaUtils::loadDirectory(L, (_temp.path() + "all").c_str());
    EXPECT_TRUE(holds("a and b and c == nil"));

    ASSERT_EQ(luaL_loadstring(L, "first = (second or 0) + 1"), LUA_OK);
    ASSERT_EQ(luaL_loadstring(L, "second = 1"), LUA_OK);
    EXPECT_EQ(LuaUtils::runLoadedFiles(L), LUA_OK);
    EXPECT_TRUE(holds("first == 2"));
    ASSERT_EQ(luaL_loadstring(L, "third = true"), LUA_OK);
    ASSERT_EQ(luaL_loadstring(L, "error('stop')"), LUA_OK);
    engine::LogCapture log;
    EXPECT_EQ(LuaUtils::runLoadedFiles(L), LUA_ERRRUN);
    EXPECT_TRUE(log.contains("run lua error: "));
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(LuaUtilsTest, DecryptBody)
{
    const std::string file = Encipher("print(1)");
    const auto* body = reinterpret_cast<const unsigned char*>(file.data()) + 11;
    const int bodyLength = int(file.size()) - 11;
    const std::string key(kBuiltInKey, sizeof kBuiltInKey); // 32 bytes, the last one zero
    unsigned char* out = nullptr;
    int outLength = 0;
    ASSERT_TRUE(LuaUtils::de_crypt(
        reinterpret_cast<const unsigned char*>(key.data()), int(key.size()), body, bodyLength, &out, &outLength));
    EXPECT_EQ(outLength, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "print(1)");
    EXPECT_EQ(out[8], 0);
    EXPECT_EQ(out[bodyLength - 5], 0);
    delete[] out;

    for (int length : { 0, 3, bodyLength - 1 }) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(LuaUtils::de_crypt(
            reinterpret_cast<const unsigned char*>(key.data()), int(key.size()), body, length, &out, &outLength));
        EXPECT_EQ(out, nullptr);
    }
}

} // namespace
