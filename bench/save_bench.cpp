// The main save of a hero with a full bag (the equipped hero of the player benchmarks and twenty
// pages of drawn pieces): written over the file it wrote last, which needs no look, and over a file
// another writer put in its place since, which is read and judged first; the second is the
// reference of the same run. And the load of the main save of a bag of 100 or 1,000 drawn pieces,
// against the save of the same file written over the one it wrote last (the ratio is reported), so
// that the bytes loaded per second at both sizes show whether the load grows with its file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_support.h"
#include "engine/fileutils.h"
#include "engine/ref.h"
#include "equipped_hero.h"
#include "mylib/common/stringutil.h"
#include "shipped_world.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"

namespace
{

// The equipped hero with that many drawn pieces in the bag, saved once; false when something could
// not be made.
bool saveHeroWithBag(benchmark::State& state, int pieces)
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    if (!player || !bench::equipHero(player)) {
        state.SkipWithError("the shipped data could not be loaded");
        return false;
    }
    player->setName("Bench");
    for (int i = 0; i < pieces; ++i) {
        Equipment* piece = bench::makePiece(bench::kPieces[i % 9], 30);
        if (!piece) {
            state.SkipWithError("a piece could not be made");
            return false;
        }
        player->getPackage()->addItem(piece, false, nullptr);
    }
    engine::AutoreleasePool::getInstance()->clear();
    if (!controller->saveGame()) {
        state.SkipWithError("the save could not be written");
        return false;
    }
    return true;
}

void BM_MainSaveOfAFullBag(benchmark::State& state)
{
    const bool replacedBetween = state.range(0) != 0;
    bench::ShippedWorld world;
    if (!world.ready() || !saveHeroWithBag(state, PACKAGE_MAX_PAGES * PACKAGE_PAGE_SIZE))
        return;
    GameController* controller = GameController::singleton();
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "game.sav";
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

void BM_MainLoadOfABag(benchmark::State& state)
{
    bench::ShippedWorld world;
    if (!world.ready() || !saveHeroWithBag(state, int(state.range(0))))
        return;
    GameController* controller = GameController::singleton();
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "game.sav";
    std::string content;
    ReadWholeFile(path.c_str(), content);
    auto load = [controller, &state] {
        if (!controller->loadGame())
            state.SkipWithError("the save could not be loaded");
        engine::AutoreleasePool::getInstance()->clear();
    };
    for (auto _ : state)
        load();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(content.size()));
    state.counters["bytes"] = double(content.size());
    state.counters["ratio_to_save"] = bench::medianRatio(5, 3, load, [controller] { controller->saveGame(); });
}
BENCHMARK(BM_MainLoadOfABag)->ArgName("pieces")->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
