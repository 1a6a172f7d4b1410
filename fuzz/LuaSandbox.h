// A Lua state for the fuzz targets that run fuzzed scripts: every standard library, except what
// reaches the machine (os, io, files, modules, binary chunks made from text, the debug library),
// a budget of instructions and a budget of memory. A script over either budget fails with an
// error; the state never outlives the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <lua.hpp>

#include "mylib/wrap/luabudget.h"

namespace fuzz
{

class LuaSandbox
{
public:
    LuaSandbox();
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    lua_State* state() const { return _L; }

private:
    // Declared first: it goes after the state it lies under.
    LuaBudget _budget;
    lua_State* _L = nullptr;
};

// Pushes a number made from the next bytes: small numbers most of the time, now and then any bit
// pattern of a float (NaN, infinities, extremes) or of an integer.
void pushFuzzNumber(lua_State* L, const std::function<uint8_t()>& nextByte);

} // namespace fuzz
