#include "fuzz/LuaSandbox.h"

#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "mylib/wrap/luautils.h"

namespace fuzz
{

namespace
{

constexpr std::size_t kMemoryBudget = 64u << 20;
constexpr int kHookPeriod = 1000;
constexpr int kInstructionBudget = 1000000;

// Counted in hook periods; the state is used on one thread.
int g_periods = 0;

const char* const kWithoutMachine
    = "os = { time = os.time, clock = os.clock, date = os.date, difftime = os.difftime }\n"
      "io = nil dofile = nil loadfile = nil load = nil require = nil debug = nil\n"
      "package.loadlib = nil package.searchers = {} string.dump = nil\n";

} // namespace

LuaSandbox::LuaSandbox()
{
    _L = LuaUtils::newLua();
    FUZZ_CHECK(_L != nullptr);
    _alloc = lua_getallocf(_L, &_alloc_data);
    lua_setallocf(_L, allocate, this);
    FUZZ_CHECK(luaL_dostring(_L, kWithoutMachine) == LUA_OK);
    g_periods = 0;
    lua_sethook(_L, countHook, LUA_MASKCOUNT, kHookPeriod);
}

LuaSandbox::~LuaSandbox()
{
    LuaUtils::closeLua(&_L);
}

void* LuaSandbox::allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto* sandbox = static_cast<LuaSandbox*>(self);
    // Blocks made before the budget began are freed through it too; the count only has to grow
    // and shrink with the script's own use.
    const std::size_t old = block ? oldSize : 0;
    if (newSize > old && newSize - old > kMemoryBudget - sandbox->_used)
        return nullptr;
    void* result = sandbox->_alloc(sandbox->_alloc_data, block, oldSize, newSize);
    if (result || newSize == 0)
        sandbox->_used = newSize > old ? sandbox->_used + (newSize - old)
                                       : (sandbox->_used > old - newSize ? sandbox->_used - (old - newSize) : 0);
    return result;
}

void LuaSandbox::countHook(lua_State* L, lua_Debug*)
{
    if (++g_periods * kHookPeriod > kInstructionBudget)
        luaL_error(L, "instruction budget spent");
}

void pushFuzzNumber(lua_State* L, const std::function<uint8_t()>& nextByte)
{
    const uint8_t how = nextByte();
    if (how % 4 < 2) {
        uint64_t bits = 0;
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
        lua_pushnumber(L, double(int8_t(nextByte())) / 4.0);
    } else {
        lua_pushinteger(L, int8_t(nextByte()));
    }
}

} // namespace fuzz
