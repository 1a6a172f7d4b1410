// The build of one whole random floor with the shipped tables and scripts: the walk, the walls, the
// entry and exit, every object and every monster, then the clearing of the previous floor on the
// next build. The random source is seeded so that every run builds the same floors.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "mylib/common/output.h"
#include "shipped_world.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"

namespace
{

void buildFloors(benchmark::State& state, unsigned mapID)
{
    bench::ShippedWorld world;
    GameMap* floor = GameController::singleton()->getGameMap();
    if (!world.ready()) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    for (auto _ : state) {
        floor->resetWithID(mapID);
        benchmark::DoNotOptimize(floor->getMonsterCount());
        engine::AutoreleasePool::getInstance()->clear();
    }
    state.counters["monsters"] = floor->getMonsterCount();
}

void BM_FloorGenTower(benchmark::State& state)
{
    buildFloors(state, 1009);
}
BENCHMARK(BM_FloorGenTower)->Unit(benchmark::kMicrosecond);

void BM_FloorGenEndless(benchmark::State& state)
{
    buildFloors(state, 10001);
}
BENCHMARK(BM_FloorGenEndless)->Unit(benchmark::kMicrosecond);

} // namespace
