/*
 * Builds a trimmed, budgeted Lua state that lives as long as its object, and turns input bytes
 * into Lua numbers.
 */
#include "fuzz/LuaSandbox.h"

#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "mylib/wrap/luautils.h"

namespace fuzz
{

namespace
{

// The whole life of the state is one run.
constexpr LuaBudget::Allowance kAllowance { 64u << 20, 1000000 };

const char* const kWithoutMachine
    = "os = { time = os.time, clock = os.clock, date = os.date, difftime = os.difftime }\n"
      "io = nil dofile = nil loadfile = nil load = nil require = nil debug = nil\n"
      "package.loadlib = nil package.searchers = {} string.dump = nil\n";

} // namespace

LuaSandbox::LuaSandbox()
{
    _L = LuaUtils::newLua();
    FUZZ_CHECK(_L != nullptr);
    _budget.attach(_L);
    // Runs before the budget begins, so the trimming is done before any fuzzed script can run.
    FUZZ_CHECK(luaL_dostring(_L, kWithoutMachine) == LUA_OK);
    _budget.begin(kAllowance);
}

LuaSandbox::~LuaSandbox()
{
    // The state closes while the budget is still attached; detaching comes last.
    LuaUtils::closeLua(&_L);
    _budget.detached();
}

void pushFuzzNumber(lua_State* L, const std::function<uint8_t()>& nextByte)
{
    const uint8_t how = nextByte();
    if (how % 4 < 2) {
        uint64_t bits = 0;
        // The first byte ends up highest: 3F F0 and six zero bytes give the double 1.0.
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | nextByte();
        if (how % 4 == 0) {
            double value;
            std::memcpy(&value, &bits, sizeof value);
            lua_pushnumber(L, value);
        } else {
            lua_pushinteger(L, lua_Integer(bits));
        }
    } else if (how % 4 == 2) {
        // A signed byte in quarters: -128 gives -32.0 and 127 gives 31.75.
        lua_pushnumber(L, double(int8_t(nextByte())) / 4.0);
    } else {
        lua_pushinteger(L, int8_t(nextByte()));
    }
}

} // namespace fuzz
