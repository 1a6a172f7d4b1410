// The player's final attributes with the shipped tables and scripts: a hero at level 30 wearing a
// drawn piece in each of the nine slots and a costume, with a following pet, learned passive skill
// buffs and a floor and a tower item buff, asked for all thirteen final getters that the pet, the
// buffs and the floor change. The random source is seeded.
#include <benchmark/benchmark.h>

#include "engine/ref.h"
#include "engine/value.h"
#include "equipped_hero.h"
#include "shipped_world.h"
#include "src/model/player/MyPlayer.h"

namespace
{

void BM_FinalAttributesOfAnEquippedHero(benchmark::State& state)
{
    bench::ShippedWorld world;
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!world.ready() || !bench::equipHero(player)) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    engine::AutoreleasePool::getInstance()->clear();
    for (auto _ : state) {
        int sum = player->getFinMaxHP() + player->getFinMaxMP() + player->getFinDefense() + player->getFinMinAttack()
            + player->getFinMaxAttack() + player->getFinFireAttack() + player->getFinColdAttack()
            + player->getFinLightAttack() + player->getFinPoisonAttack() + player->getFinFireResist()
            + player->getFinColdResist() + player->getFinLightResist() + player->getFinPoisonResist();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(BM_FinalAttributesOfAnEquippedHero);

} // namespace
