// A call of a small global Lua function through LuaUtils' signature text, against a bare
// lua_pcall of the same function, reported as a ratio.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "mylib/wrap/luautils.h"

namespace
{

// The caller owns the returned state: each benchmark builds its own and closes it when done.
lua_State* makeState()
{
    lua_State* L = LuaUtils::newLua();
    LuaUtils::runString(L, "function Add(a, b) return a + b end");
    return L;
}

// Pushes the function before its arguments, the order lua_pcall expects; a failed call returns 0.
int barePcall(lua_State* L, int a, int b)
{
    lua_getglobal(L, "Add");
    lua_pushinteger(L, a);
    lua_pushinteger(L, b);
    int result = 0;
    if (lua_pcall(L, 2, 1, 0) == LUA_OK)
        result = int(lua_tointeger(L, -1));
    // Success leaves one result and failure one error message, so a single pop balances the stack
    // either way; without it the stack would grow with every iteration.
    lua_pop(L, 1);
    return result;
}

int bySignature(lua_State* L, int a, int b)
{
    int result = 0;
    // The two letters before '>' pair with a and b, the one after it with the pointer that
    // receives the sum.
    LuaUtils::executeFunction(L, "Add", "ii>i", a, b, &result);
    return result;
}

} // namespace

static void BM_LuaUtilsCallBySignature(benchmark::State& state)
{
    lua_State* L = makeState();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bySignature(L, ++i, 2));
    // Runs after the timed loop, so these calls stay out of the reported time; both lambdas
    // advance the same i.
    state.counters["ratio_to_bare_pcall"] = bench::medianRatio(
        15, 20000, [&] { benchmark::DoNotOptimize(bySignature(L, ++i, 2)); },
        [&] { benchmark::DoNotOptimize(barePcall(L, ++i, 2)); });
    LuaUtils::closeLua(&L);
}
BENCHMARK(BM_LuaUtilsCallBySignature);

static void BM_LuaBarePcall(benchmark::State& state)
{
    lua_State* L = makeState();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(barePcall(L, ++i, 2));
    LuaUtils::closeLua(&L);
}
BENCHMARK(BM_LuaBarePcall);
