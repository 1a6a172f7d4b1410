// The CSV reader on a 10,000-row template table of 8 columns, with the time of one cell, and its ratio to the
// building of the same rows alone: the engine dictionaries the reader hands out, made and freed, each filled with
// strings made before the timing in the reader's own way (entries appended in the order of their keys), so that the
// reference does only part of what the reader does and the ratio is a lower bound. The two run back to back in each
// round. And the first load of the table in a fresh process, where nothing is warm yet.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/containers.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "fresh_process.h"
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

// The cells of every row as the strings a row holds, in the order of the sorted column names.
struct PreparedRows {
    std::vector<std::string> keys;
    std::vector<std::vector<engine::String*>> cells;
    ~PreparedRows()
    {
        for (auto& row : cells)
            for (engine::String* cell : row)
                cell->release();
    }
};

void prepareRows(const std::vector<std::vector<std::string>>& lines, PreparedRows& out)
{
    std::vector<std::size_t> order(kColumns.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return kColumns[a] < kColumns[b]; });
    for (std::size_t i : order)
        out.keys.push_back(kColumns[i]);
    for (const std::vector<std::string>& line : lines) {
        std::vector<engine::String*> row;
        for (std::size_t i : order)
            row.push_back(new engine::String(line[i]));
        out.cells.push_back(std::move(row));
    }
}

void buildRows(const PreparedRows& prepared)
{
    engine::RefVector<engine::Dictionary> rows;
    for (const std::vector<engine::String*>& cells : prepared.cells) {
        auto* row = new engine::Dictionary();
        row->reserve(cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k) {
            cells[k]->retain();
            row->appendAdopted(cells[k], prepared.keys[k]);
        }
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
    const std::vector<std::vector<std::string>> lines = tableCells(&text);
    PreparedRows prepared;
    prepareRows(lines, prepared);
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
    state.counters["ratio_to_rows_alone"] = bench::medianRatio(5, 3, load, [&prepared] { buildRows(prepared); });
    engine::AutoreleasePool::getInstance()->clear();
}
BENCHMARK(BM_CSVReaderLoad10000Rows)->Unit(benchmark::kMillisecond);

namespace
{

// The table written to a scratch folder, then its first load.
double firstLoadInFreshProcess()
{
    std::string folder = bench::makeScratchFolder();
    std::string text;
    tableCells(&text);
    engine::FileUtils::getInstance()->writeStringToFile(text, folder + "bench.csv");
    CSVReader reader;
    const double seconds = bench::secondsPerCall(1, [&reader] { reader.load("bench.csv", ',', 1); });
    return reader.numberOfRows() == 10000 ? seconds : -1;
}

const bench::FreshJobRegistration kFirstLoadJob("csv reader, first load of 10,000 rows", firstLoadInFreshProcess);

} // namespace

static void BM_CSVReaderFirstLoad10000RowsInAFreshProcess(benchmark::State& state)
{
    for (auto _ : state) {
        const double seconds = bench::secondsInFreshProcess("csv reader, first load of 10,000 rows");
        if (seconds < 0) {
            state.SkipWithError("the fresh process failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_CSVReaderFirstLoad10000RowsInAFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond);
