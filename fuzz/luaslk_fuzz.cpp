// Fuzz target of the SLK-to-table converter: the input is an SLK table file read into an array of
// row tables. Success pushes a table and failure nil, exactly one value either way, and the
// result prints as JSON.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mylib/wrap/luautils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    static lua_State* L = LuaUtils::newLua();
    const std::string path = fuzz::writeScratchFile("data/table.slk", data, size);
    const bool read = LuaUtils::slkToTable(L, path.c_str());
    FUZZ_CHECK(lua_gettop(L) == 1);
    FUZZ_CHECK(read ? lua_istable(L, -1) : lua_isnil(L, -1));
    LuaUtils::tableToJson(L, -1);
    FUZZ_CHECK(lua_gettop(L) == 1);
    lua_settop(L, 0);
    return 0;
}
