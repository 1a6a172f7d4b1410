// The CSV reader on a 10,000-row template table of 8 columns, with the time of one cell, and its ratio to the
// building of the same rows alone (the engine dictionaries and strings the reader hands out, made and freed).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/containers.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"

namespace
{

const std::vector<std::string> kColumns = { "ID", "Name", "Level", "Hp", "Attack", "Defence", "Drops", "Skills" };

// The cells of each row as the reader reads them, and the table's text.
std::vector<std::vector<std::string>> tableCells(std::string* text)
{
    std::vector<std::vector<std::string>> rows;
    *text = "monster table\nID,Name,Level,Hp,Attack,Defence,Drops,Skills\n";
    for (int i = 1; i <= 10000; ++i) {
        rows.push_back({ std::to_string(i), "Monster, number " + std::to_string(i), std::to_string(i % 99 + 1),
            std::to_string(100 + i), std::to_string(10 + i % 50), std::to_string(i % 30), "101", "1;102" });
        *text += std::to_string(i) + ",\"Monster, number " + std::to_string(i) + "\"," + std::to_string(i % 99 + 1)
            + "," + std::to_string(100 + i) + "," + std::to_string(10 + i % 50) + "," + std::to_string(i % 30)
            + ",101,1;102,2;103,3,5;6;7\n";
    }
    return rows;
}

void buildRows(const std::vector<std::vector<std::string>>& cells)
{
    engine::RefVector<engine::Dictionary> rows;
    for (const std::vector<std::string>& line : cells) {
        auto* row = new engine::Dictionary();
        for (std::size_t i = 0; i < kColumns.size(); ++i)
            row->setString(kColumns[i], line[i]);
        rows.pushBack(row);
        row->release();
    }
    benchmark::DoNotOptimize(rows.size());
}

} // namespace

static void BM_CSVReaderLoad10000Rows(benchmark::State& state)
{
    std::string folder = bench::makeScratchFolder();
    std::string text;
    const std::vector<std::vector<std::string>> cells = tableCells(&text);
    engine::FileUtils::getInstance()->writeStringToFile(text, folder + "bench.csv");
    auto load = [&state] {
        CSVReader reader;
        bool ok = reader.load("bench.csv", ',', 1);
        benchmark::DoNotOptimize(ok);
        if (reader.numberOfRows() != 10000)
            state.SkipWithError("wrong row count");
    };
    for (auto _ : state)
        load();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["seconds_per_cell"]
        = benchmark::Counter(80000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["ratio_to_rows_alone"] = bench::medianRatio(5, 3, load, [&cells] { buildRows(cells); });
    engine::AutoreleasePool::getInstance()->clear();
}
BENCHMARK(BM_CSVReaderLoad10000Rows)->Unit(benchmark::kMillisecond);
