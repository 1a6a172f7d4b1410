// The model's part of a frame with every monster ordered at the hero (crowd_at_hero.h): 60, 120 and
// 240 monsters over ten seconds of the fight after the first two, so that the crowd has gathered;
// the cost per monster should stay flat as the crowd grows.
#include <benchmark/benchmark.h>

#include "crowd_at_hero.h"
#include "shipped_world.h"
#include "support/towerscreen.h"

namespace
{

void BM_FloorFrameWithCrowdAtHero(benchmark::State& state)
{
    bench::ShippedWorld world;
    testing_support::TowerScreen tower;
    tower.open();
    bench::CrowdAtHero crowd;
    if (!world.ready() || !crowd.build(int(state.range(0)))) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    for (int i = 0; i < 120; ++i)
        crowd.frame();
    for (auto _ : state)
        crowd.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FloorFrameWithCrowdAtHero)->Arg(60)->Arg(120)->Arg(240)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace
