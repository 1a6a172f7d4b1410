// The bag and the making of equipment with the shipped tables and scripts: one item added to a full
// bag of twenty pages (400 entries of pieces and stacks) with the sort that follows, against the
// same sort asking every score at each comparison (the ratio is reported); a bag filled with n
// items one sorting add at a time, against n times one add to the bag of n (the ratio is
// reported); and one piece drawn with its base attributes, affixes and specials. The random
// source is seeded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "shipped_world.h"
#include "src/model/player/Item.h"
#include "src/model/player/Package.h"

namespace
{

Item* makeItem(unsigned id, int level)
{
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", std::to_string(id));
    data->setString("lv", std::to_string(level));
    return Item::createWithIDAndData(id, data);
}

const unsigned kPieces[] = { 100001, 100002, 100003, 120001, 120002, 120003, 120004, 120005, 130001, 130002, 130003 };
const unsigned kStacks[] = { 400001, 400002, 400010, 400020, 400022, 400030, 610000 };

// The i-th item of a fill: two pieces in three, and full stacks, which the next stack of their kind
// cannot join.
Item* fillItem(int i)
{
    Item* item = i % 3 == 2 ? makeItem(kStacks[i % 7], 1) : makeItem(kPieces[i % 11], 1 + i % 30);
    item->setCount(item->getTemplate()->getOverlap());
    return item;
}

// 400 entries.
void fillBag(Package* bag)
{
    for (int i = 0; bag->getItemCount() < 400; ++i)
        bag->addItem(fillItem(i), false, nullptr);
    engine::AutoreleasePool::getInstance()->clear();
}

void BM_AddItemToFullBagAndSort(benchmark::State& state)
{
    bench::ShippedWorld world;
    if (!world.ready()) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    auto* bag = new Package();
    fillBag(bag);
    std::vector<Item*> entries;
    bag->forEachItem([&entries](Item* item) {
        entries.push_back(item);
        return true;
    });
    for (auto _ : state) {
        Item* piece = makeItem(100003, 20);
        Item* held = bag->addItem(piece, true, nullptr);
        benchmark::DoNotOptimize(held);
        state.PauseTiming();
        bag->removeItemWithIK(piece->getIndexKey(), false, nullptr);
        engine::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    // The same order with every score asked at each comparison, as a sort without the cache would,
    // against the bag's sort, back to back in each round.
    auto uncached = [&entries] {
        std::vector<Item*> order = entries;
        std::stable_sort(order.begin(), order.end(), [](Item* a, Item* b) { return Item::s_pack_compare(a, b); });
        benchmark::DoNotOptimize(order.data());
    };
    state.counters["entries"] = bag->getItemCount();
    state.counters["uncached_sort_ratio"] = bench::medianRatio(5, 5, uncached, [bag] { bag->sortItems(); });
    bag->release();
}
BENCHMARK(BM_AddItemToFullBagAndSort)->Unit(benchmark::kMillisecond);

// Each add sorts, as the bag does for every item the hero gains.
void BM_FillBagOneSortingAddAtATime(benchmark::State& state)
{
    bench::ShippedWorld world;
    if (!world.ready()) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    const int n = int(state.range(0));
    Package* bag = nullptr;
    double filling = 0.0;
    int fills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::safeRelease(bag);
        bag = new Package();
        engine::RefVector<Item> items;
        for (int i = 0; i < n; ++i)
            items.pushBack(fillItem(i));
        engine::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
        filling += bench::secondsPerCall(1, [&] {
            for (Item* item : items)
                bag->addItem(item, true, nullptr);
        });
        ++fills;
    }
    // One sorting add to the bag of n: two hundred more pieces, one at a time.
    engine::RefVector<Item> more;
    for (int i = 0; i < 200; ++i)
        more.pushBack(makeItem(kPieces[i % 11], 1 + i % 30));
    engine::AutoreleasePool::getInstance()->clear();
    const double oneAdd = bench::secondsPerCall(1, [&] {
                              for (Item* item : more)
                                  bag->addItem(item, true, nullptr);
                          })
        / 200;
    state.counters["entries"] = n;
    state.counters["fill_to_n_adds_ratio"] = filling / fills / (n * oneAdd);
    engine::safeRelease(bag);
}
BENCHMARK(BM_FillBagOneSortingAddAtATime)->Arg(400)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_DrawEquipmentWithAffixes(benchmark::State& state)
{
    bench::ShippedWorld world;
    if (!world.ready()) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    int affixes = 0;
    for (auto _ : state) {
        auto* piece = dynamic_cast<Equipment*>(makeItem(100003, 20));
        affixes += piece ? piece->getAffixCount() : 0;
        benchmark::DoNotOptimize(piece);
        engine::AutoreleasePool::getInstance()->clear();
    }
    state.counters["affixes"] = benchmark::Counter(affixes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawEquipmentWithAffixes)->Unit(benchmark::kMicrosecond);

} // namespace
