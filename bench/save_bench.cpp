// The main save of a hero with a full bag (the equipped hero of the player benchmarks and twenty
// pages of drawn pieces): written over the file it wrote last, which needs no look, and over a file
// another writer put in its place since, which is read and judged first; the second is the
// reference of the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/fileutils.h"
#include "engine/ref.h"
#include "equipped_hero.h"
#include "mylib/common/stringutil.h"
#include "shipped_world.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"

namespace
{

void BM_MainSaveOfAFullBag(benchmark::State& state)
{
    const bool replacedBetween = state.range(0) != 0;
    bench::ShippedWorld world;
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    if (!world.ready() || !bench::equipHero(player)) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    player->setName("Bench");
    for (int i = 0; i < PACKAGE_MAX_PAGES * PACKAGE_PAGE_SIZE; ++i) {
        Equipment* piece = bench::makePiece(bench::kPieces[i % 9], 30);
        if (!piece) {
            state.SkipWithError("a piece could not be made");
            return;
        }
        player->getPackage()->addItem(piece, false, nullptr);
    }
    engine::AutoreleasePool::getInstance()->clear();
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "game.sav";
    if (!controller->saveGame()) {
        state.SkipWithError("the save could not be written");
        return;
    }
    std::string content;
    for (auto _ : state) {
        if (replacedBetween) {
            state.PauseTiming();
            // The same text under a new file: what another writer's save looks like to this one.
            ReadWholeFile(path.c_str(), content);
            engine::FileUtils::getInstance()->writeStringToFile(content, path);
            state.ResumeTiming();
        }
        if (!controller->saveGame()) {
            state.SkipWithError("the save could not be written");
            break;
        }
    }
    ReadWholeFile(path.c_str(), content);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(content.size()));
}
BENCHMARK(BM_MainSaveOfAFullBag)->ArgName("replaced")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
