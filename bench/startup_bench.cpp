// The start from the shipped resources: every template table of res/data read into the registry as
// the controller's init does it, and the strings with the controller's start (the string table and
// message numbers, the tables, the root scripts and the player).
#include <benchmark/benchmark.h>

#include "engine/ref.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/tools.h"
#include "shipped_world.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Entity.h"

namespace
{

void BM_StartupTemplateTables(benchmark::State& state)
{
    bench::ShippedWorld world;
    GameController* gc = GameController::singleton();
    for (auto _ : state) {
        gc->initTemplates();
        engine::AutoreleasePool::getInstance()->clear();
    }
    state.counters["monster_kinds"] = double(EntityMgr::singleton()->getTemplates("MonsterTemplate").size());
    if (EntityMgr::singleton()->getTemplates("ItemTemplate").empty())
        state.SkipWithError("the shipped tables could not be read");
}
BENCHMARK(BM_StartupTemplateTables)->Unit(benchmark::kMillisecond);

void BM_StartupStringsAndController(benchmark::State& state)
{
    bench::ShippedWorld world;
    for (auto _ : state) {
        state.PauseTiming();
        GameController::singleton()->cleanup();
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
        InitLang("script/uni/msgnumber.lua", "data/string.csv", "-en");
        GameController::singleton()->init();
    }
    NewLocalStringMgr::destroySingleton();
    MsgMap::destroySingleton();
}
BENCHMARK(BM_StartupStringsAndController)->Unit(benchmark::kMillisecond);

} // namespace
