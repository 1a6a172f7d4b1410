// Fuzz target of the script loader: the input is a script file as LuaUtils::loadFile reads it, Lua
// source, a precompiled chunk or an enciphered file alike. It runs in a sandboxed state; whatever
// the file holds, the load answers with a status and leaves the stack as it found it.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LuaSandbox.h"
#include "mylib/wrap/luautils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::string path = fuzz::writeScratchFile("script/input.lua", data, size);
    fuzz::LuaSandbox sandbox;
    lua_State* L = sandbox.state();
    const int top = lua_gettop(L);
    LuaUtils::loadFile(L, path.c_str());
    FUZZ_CHECK(lua_gettop(L) == top);
    return 0;
}
