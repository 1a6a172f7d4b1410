#include "mylib/wrap/luabudget.h"

#include <algorithm>
#include <limits>

#include "mylib/common/output.h"

namespace
{

// Instructions between two counts.
constexpr int kHookPeriod = 1000;

} // namespace

void LuaBudget::attach(lua_State* L)
{
    if (!L)
        return;
    _L = L;
    _alloc = lua_getallocf(L, &_alloc_data);
    lua_setallocf(L, allocate, this);
    _used = 0;
    _depth = 0;
    _outcome = Outcome::WITHIN;
}

void LuaBudget::detached()
{
    _L = nullptr;
    _depth = 0;
    _used = 0;
}

void LuaBudget::begin(const Allowance& allowance)
{
    if (!_L)
        return;
    if (_depth++ > 0)
        return;
    _allowance = allowance;
    _memory_limit = _used > std::numeric_limits<std::size_t>::max() - allowance.memory
        ? std::numeric_limits<std::size_t>::max()
        : _used + allowance.memory;
    _instructions = 0;
    _outcome = Outcome::WITHIN;
    _late_logged = false;
    lua_sethook(_L, countHook, LUA_MASKCOUNT, kHookPeriod);
}

LuaBudget::Outcome LuaBudget::end()
{
    if (!_L || _depth == 0)
        return Outcome::WITHIN;
    if (--_depth > 0)
        return _outcome;
    lua_sethook(_L, nullptr, 0, 0);
    return _outcome;
}

LuaBudget* LuaBudget::of(lua_State* L)
{
    void* data = nullptr;
    return lua_getallocf(L, &data) == allocate ? static_cast<LuaBudget*>(data) : nullptr;
}

void* LuaBudget::allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto* budget = static_cast<LuaBudget*>(self);
    // Without a block the old size tells the kind of object; blocks made before the budget was
    // attached are freed through it too, so the count only has to follow the state's own use.
    const std::size_t old = block ? oldSize : 0;
    const std::size_t room = budget->_memory_limit > budget->_used ? budget->_memory_limit - budget->_used : 0;
    if (budget->_depth > 0 && newSize > old && newSize - old > room) {
        if (budget->_outcome == Outcome::WITHIN)
            OutputString(
                OUTPUT_ERROR, 12, "script stopped: memory budget of %zu bytes spent", budget->_allowance.memory);
        budget->_outcome = Outcome::MEMORY;
        return nullptr;
    }
    void* result = budget->_alloc(budget->_alloc_data, block, oldSize, newSize);
    if (result || newSize == 0) {
        if (newSize > old)
            budget->_used += newSize - old;
        else
            budget->_used -= std::min(budget->_used, old - newSize);
    }
    return result;
}

int LuaBudget::stop(lua_State* L, const char* why)
{
    // Every instruction from here raises again, so that a script that catches the error cannot
    // go on; the run's caller lifts the hook of the state when it gets control back.
    lua_sethook(L, countHook, LUA_MASKCOUNT, 1);
    return luaL_error(L, "%s", why);
}

void LuaBudget::countHook(lua_State* L, lua_Debug*)
{
    LuaBudget* budget = of(L);
    if (!budget)
        return;
    if (budget->_depth == 0) {
        // A coroutine of an earlier run, resumed by other code.
        if (!budget->_late_logged)
            OutputString(OUTPUT_ERROR, 12, "script stopped: a coroutine of an event script ran after its run");
        budget->_late_logged = true;
        stop(L, "script stopped after its run");
        return;
    }
    if (budget->_outcome != Outcome::WITHIN) {
        stop(L, budget->_outcome == Outcome::MEMORY ? "memory budget spent" : "instruction budget spent");
        return;
    }
    budget->_instructions += kHookPeriod;
    if (budget->_instructions > budget->_allowance.instructions) {
        budget->_outcome = Outcome::INSTRUCTIONS;
        OutputString(OUTPUT_ERROR, 12, "script stopped: instruction budget of %lld spent",
            static_cast<long long>(budget->_allowance.instructions));
        stop(L, "instruction budget spent");
    }
}
