// The build of one whole random floor with the shipped tables and scripts: the walk, the walls, the
// entry and exit, every object and every monster, then the clearing of the previous floor on the
// next build. The random source is seeded so that every run builds the same floors.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "engine/seams.h"
#include "mylib/common/output.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"

namespace
{

// The shipped data lives beside the benchmarks' folder.
std::string shippedResources()
{
    std::string path = __FILE__;
    const std::string::size_type slash = path.rfind("/bench/");
    return slash == std::string::npos ? std::string("res/") : path.substr(0, slash) + "/res/";
}

void buildFloors(benchmark::State& state, unsigned mapID)
{
    const uint32_t savedMask = GetOutputMask();
    SetOutputMask(0xff000fffu);
    bench::makeScratchFolder();
    engine::FileUtils::getInstance()->addSearchPath(shippedResources());
    engine::setRandomSource(engine::makeSeededRandom(2024));
    GameController* gc = GameController::singleton();
    gc->init();
    GameMap* floor = gc->getGameMap();
    if (!floor || !gc->getMyPlayer()) {
        state.SkipWithError("the shipped data could not be loaded");
    } else {
        for (auto _ : state) {
            floor->resetWithID(mapID);
            benchmark::DoNotOptimize(floor->getMonsterCount());
            engine::AutoreleasePool::getInstance()->clear();
        }
        state.counters["monsters"] = floor->getMonsterCount();
    }
    GameController::destroySingleton();
    ScriptMgr::destroySingleton();
    EntityMgr::destroySingleton();
    engine::Director::destroyInstance();
    engine::AutoreleasePool::getInstance()->clear();
    engine::setRandomSource({});
    SetOutputMask(savedMask);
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
