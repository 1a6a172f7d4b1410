// The CSV reader on a 10,000-row template table of 8 columns, with the time of one cell.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "engine/ref.h"
#include "mylib/common/csvreader.h"

static void BM_CSVReaderLoad10000Rows(benchmark::State& state)
{
    std::string folder = bench::makeScratchFolder();
    std::string text = "monster table\nID,Name,Level,Hp,Attack,Defence,Drops,Skills\n";
    for (int i = 1; i <= 10000; ++i) {
        text += std::to_string(i) + ",\"Monster, number " + std::to_string(i) + "\"," + std::to_string(i % 99 + 1) + ","
            + std::to_string(100 + i) + "," + std::to_string(10 + i % 50) + "," + std::to_string(i % 30)
            + ",101,1;102,2;103,3,5;6;7\n";
    }
    engine::FileUtils::getInstance()->writeStringToFile(text, folder + "bench.csv");
    for (auto _ : state) {
        CSVReader reader;
        bool ok = reader.load("bench.csv", ',', 1);
        benchmark::DoNotOptimize(ok);
        if (reader.numberOfRows() != 10000)
            state.SkipWithError("wrong row count");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["seconds_per_cell"]
        = benchmark::Counter(80000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::AutoreleasePool::getInstance()->clear();
}
BENCHMARK(BM_CSVReaderLoad10000Rows)->Unit(benchmark::kMillisecond);
