// The two path finders on a 100 by 100 floor of rooms and corridors made by a small deterministic
// generator: a walk from a room in one corner to a room in the far corner, and a walk toward a
// sealed room that cannot be reached (the walking finder in its nearest mode, as the game walks).
// Then both finders on every kind of grid, each with its ratio to a textbook A* that expands the
// same nodes, timed in the same run; the general search also on growing open grids.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pathfind_maps.h"
#include "pathfind_reference.h"
#include "src/control/AStar.h"
#include "src/control/PathSeeker.h"

namespace
{

constexpr int kSide = 100;

struct Room {
    int col, row, width, height;

    TileCoord centre() const { return TileCoord(col + width / 2, row + height / 2); }
    bool overlaps(const Room& o) const
    {
        return col - 1 <= o.col + o.width && o.col - 1 <= col + width && row - 1 <= o.row + o.height
            && o.row - 1 <= row + height;
    }
};

// Walls everywhere, then up to 24 rooms in the upper rows joined in order by corridors that turn
// once, with a few traps in the corridors; below them a sealed room that no corridor reaches (the
// corridors stay between the rooms' centres).
struct BenchFloor {
    std::vector<char> tiles = std::vector<char>(kSide * kSide, '#');
    TileCoord nearCorner;
    TileCoord farCorner;
    TileCoord sealed;

    char at(int col, int row) const
    {
        if (col < 0 || row < 0 || col >= kSide || row >= kSide)
            return '#';
        return tiles[size_t(row * kSide + col)];
    }
    void set(int col, int row, char c) { tiles[size_t(row * kSide + col)] = c; }

    int32_t cost(int col, int row) const
    {
        switch (at(col, row)) {
        case '.':
            return 10;
        case 't':
            return 110;
        default:
            return -1;
        }
    }

    BenchFloor()
    {
        uint32_t seed = 20240611u;
        auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % uint32_t(range));
        };
        std::vector<Room> rooms;
        for (int attempt = 0; attempt < 400 && rooms.size() < 24; ++attempt) {
            Room room { 2 + next(86), 2 + next(70), 4 + next(8), 4 + next(8) };
            bool free = true;
            for (const Room& other : rooms)
                free = free && !room.overlaps(other);
            if (free)
                rooms.push_back(room);
        }
        for (const Room& room : rooms)
            carve(room, '.');
        for (size_t i = 1; i < rooms.size(); ++i)
            corridor(rooms[i - 1].centre(), rooms[i].centre(), next);
        const Room sealedRoom { 40, 88, 10, 8 };
        carve(sealedRoom, '.');
        sealed = sealedRoom.centre();

        nearCorner = rooms.front().centre();
        farCorner = nearCorner;
        for (const Room& room : rooms) {
            TileCoord c = room.centre();
            if (c.col + c.row < nearCorner.col + nearCorner.row)
                nearCorner = c;
            if (c.col + c.row > farCorner.col + farCorner.row)
                farCorner = c;
        }
    }

    void carve(const Room& room, char c)
    {
        for (int row = room.row; row < room.row + room.height && row < kSide - 1; ++row)
            for (int col = room.col; col < room.col + room.width && col < kSide - 1; ++col)
                set(col, row, c);
    }

    template <class Next> void corridor(TileCoord from, TileCoord to, Next& next)
    {
        int col = from.col;
        int row = from.row;
        auto dig = [&]() {
            if (at(col, row) == '#')
                set(col, row, next(12) == 0 ? 't' : '.');
        };
        const bool columnsFirst = next(2) == 0;
        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0) == columnsFirst) {
                while (col != to.col) {
                    col += col < to.col ? 1 : -1;
                    dig();
                }
            } else {
                while (row != to.row) {
                    row += row < to.row ? 1 : -1;
                    dig();
                }
            }
        }
    }
};

const BenchFloor& benchFloor()
{
    static const BenchFloor floor;
    return floor;
}

void seek(benchmark::State& state, TileCoord end)
{
    const BenchFloor& floor = benchFloor();
    CPathSeeker* seeker = CPathSeeker::Inst();
    seeker->SetCostFunction([&floor](int col, int row) { return floor.cost(col, row); });
    CPathSeeker::Pathway path;
    CPathSeeker::Pathway way;
    size_t steps = 0;
    for (auto _ : state) {
        bool found = seeker->SeekPath(floor.nearCorner, end, &way, &path, 0, true, nullptr);
        benchmark::DoNotOptimize(found);
        steps = path.size();
    }
    if (steps < 2)
        state.SkipWithError("no path was planned");
    state.counters["path_tiles"] = double(steps);
    seeker->SetCostFunction(nullptr);
}

void find(benchmark::State& state, TileCoord end)
{
    const BenchFloor& floor = benchFloor();
    AStar::Param param;
    param.corner = false;
    param.height = kSide;
    param.width = kSide;
    param.start_pos = AStar::Vec2(floor.nearCorner.col, floor.nearCorner.row);
    param.end_pos = AStar::Vec2(end.col, end.row);
    param.can_pass = [&floor](const AStar::Vec2& pos) { return floor.cost(pos.x, pos.y) >= 0; };
    size_t steps = 0;
    for (auto _ : state) {
        // One allocator and one search object per question, as the reachability test asks.
        BlockAllocator allocator;
        AStar astar(&allocator);
        std::vector<AStar::Vec2> path = astar.find(param);
        steps = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["path_tiles"] = double(steps);
}

} // namespace

static void BM_PathSeekerWalkAcrossFloor(benchmark::State& state)
{
    seek(state, benchFloor().farCorner);
}
BENCHMARK(BM_PathSeekerWalkAcrossFloor)->Unit(benchmark::kMicrosecond);

static void BM_PathSeekerUnreachableEnd(benchmark::State& state)
{
    seek(state, benchFloor().sealed);
}
BENCHMARK(BM_PathSeekerUnreachableEnd)->Unit(benchmark::kMicrosecond);

static void BM_AStarFindAcrossFloor(benchmark::State& state)
{
    find(state, benchFloor().farCorner);
    if (state.counters["path_tiles"] < 1)
        state.SkipWithError("no path was found");
}
BENCHMARK(BM_AStarFindAcrossFloor)->Unit(benchmark::kMicrosecond);

static void BM_AStarFindUnreachableEnd(benchmark::State& state)
{
    find(state, benchFloor().sealed);
    if (state.counters["path_tiles"] != 0)
        state.SkipWithError("a sealed room was reached");
}
BENCHMARK(BM_AStarFindUnreachableEnd)->Unit(benchmark::kMicrosecond);

namespace
{

using pathfind_maps::Chart;
using Pairs = std::vector<std::pair<TileCoord, TileCoord>>;
using SeekerReference = pathfind_reference::TextbookAStar<pathfind_reference::SeekerOrder>;
using SeekerLargerG = pathfind_reference::TextbookAStar<pathfind_reference::SeekerOrder, true>;
using GeneralReference = pathfind_reference::TextbookAStar<pathfind_reference::GeneralOrder>;
using GeneralLargerG = pathfind_reference::TextbookAStar<pathfind_reference::GeneralOrder, true>;

constexpr int kPairsPerChart = 48;
constexpr int kRatioRounds = 15;

// The floors of the game's own generator, as the recorded answers of the finders keep them.
const std::vector<Chart>& towerCharts()
{
    static const std::vector<Chart> charts = pathfind_maps::recordedCharts(VARIZERI_SOURCE_DIR, "tower-");
    return charts;
}

// A 100 by 100 chart of each kind, in the order of kKindNames.
const Chart& chartOfKind(int kind)
{
    static const std::vector<Chart> charts = [] {
        std::vector<Chart> out;
        out.push_back(pathfind_maps::openChart(kSide, kSide));
        out.push_back(pathfind_maps::scatterChart(kSide, kSide, 30, 11));
        out.push_back(pathfind_maps::mazeChart(kSide, kSide, 5, 12));
        out.push_back(pathfind_maps::pocketChart(kSide, kSide, 14, 13));
        out.push_back(pathfind_maps::roomsChart(kSide, kSide, 14));
        out.push_back(towerCharts().empty() ? Chart() : towerCharts().front());
        return out;
    }();
    return charts[size_t(kind)];
}

const char* const kKindNames[] = { "open", "scatter30", "maze", "pockets", "rooms", "tower" };

// The time of one call of run, which answers n questions, divided among them.
template <class Run> double secondsPerQuestion(const Run& run, size_t n)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return n > 0 ? spent.count() / double(n) : 0.0;
}

std::vector<int> cellsOf(const CPathSeeker::Pathway& path, int width)
{
    std::vector<int> cells;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        cells.push_back(it->row * width + it->col);
    return cells;
}

// The walking finder in its nearest mode over the pairs, against the textbook A* in its order;
// the reference must give the same path for every pair before anything is timed. The finder takes
// its costs through its cost function, and the textbook A* asks the same function; it asks once
// more with the costs read inline, which shows what asking through the function costs. Returns the
// mean time of one question.
double seekOnChart(benchmark::State& state, const Chart& chart, const Pairs& pairs)
{
    if (chart.width != kSide || pairs.empty()) {
        state.SkipWithError("no chart");
        return 0.0;
    }
    const std::vector<int32_t> costs = chart.costs();
    auto inlineCost = [&costs](int col, int row) {
        return col >= 0 && row >= 0 && col < kSide && row < kSide ? costs[size_t(row * kSide + col)] : -1;
    };
    const CPathSeeker::CostFunction cost = inlineCost;
    CPathSeeker* seeker = CPathSeeker::Inst();
    seeker->SetCostFunction(cost);
    SeekerReference reference;
    SeekerLargerG largerG;
    CPathSeeker::Pathway path;
    std::vector<int> cells;
    size_t expanded = 0;
    for (const auto& pair : pairs) {
        seeker->SeekPath(pair.first, pair.second, nullptr, &path, 0, true, nullptr);
        reference.search(kSide, kSide, pair.first, pair.second, true, cost, cells);
        expanded += reference.expanded();
        if (cellsOf(path, kSide) != cells) {
            state.SkipWithError("the reference took another path");
            seeker->SetCostFunction(nullptr);
            return 0.0;
        }
    }
    auto runSeeker = [&] {
        for (const auto& pair : pairs)
            seeker->SeekPath(pair.first, pair.second, nullptr, &path, 0, true, nullptr);
    };
    auto runReference = [&] {
        for (const auto& pair : pairs)
            reference.search(kSide, kSide, pair.first, pair.second, true, cost, cells);
    };
    auto runInline = [&] {
        for (const auto& pair : pairs)
            reference.search(kSide, kSide, pair.first, pair.second, true, inlineCost, cells);
    };
    auto runLargerG = [&] {
        for (const auto& pair : pairs)
            largerG.search(kSide, kSide, pair.first, pair.second, true, cost, cells);
    };
    double spent = 0;
    for (auto _ : state) {
        const double seconds = secondsPerQuestion(runSeeker, pairs.size());
        state.SetIterationTime(seconds);
        spent += seconds;
    }
    state.counters["expanded"] = double(expanded) / double(pairs.size());
    state.counters["ratio_to_textbook"] = pathfind_reference::medianRatio(kRatioRounds, runSeeker, runReference);
    state.counters["ratio_to_inline_textbook"] = pathfind_reference::medianRatio(kRatioRounds, runSeeker, runInline);
    state.counters["textbook_to_larger_g"] = pathfind_reference::medianRatio(kRatioRounds, runReference, runLargerG);
    seeker->SetCostFunction(nullptr);
    return state.iterations() > 0 ? spent / double(state.iterations()) : 0.0;
}

std::vector<int> cellsOf(const std::vector<AStar::Vec2>& path, TileCoord start, int width)
{
    std::vector<int> cells;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        cells.push_back(it->y * width + it->x);
    if (!path.empty())
        cells.push_back(start.row * width + start.col);
    return cells;
}

// The general search as the floor asked it (one allocator and one search per question, diagonal
// steps off) against the textbook A* in its order, which also tries the start's and the end's rows
// and columns first; the textbook A* asks the question's passability callback, and once more reads
// the costs inline; and find_path alone against the textbook A*'s one search (the counter
// find_path_ratio_to_textbook). Returns the mean time of one question.
double findOnChart(benchmark::State& state, const Chart& chart, const Pairs& pairs)
{
    if (chart.width <= 0 || pairs.empty()) {
        state.SkipWithError("no chart");
        return 0.0;
    }
    const std::vector<int32_t> costs = chart.costs();
    const int width = chart.width;
    const int height = chart.height;
    auto inlineCost = [&costs, width, height](int col, int row) {
        return col >= 0 && row >= 0 && col < width && row < height ? costs[size_t(row * width + col)] : -1;
    };
    AStar::Param param;
    param.height = height;
    param.width = width;
    param.can_pass = [&inlineCost](const AStar::Vec2& pos) { return inlineCost(pos.x, pos.y) >= 0; };
    auto cost = [&param](int col, int row) { return param.can_pass(AStar::Vec2(col, row)) ? 10 : -1; };
    GeneralReference reference;
    GeneralLargerG largerG;
    std::vector<int> cells;
    auto textbook = [&](auto& search, const auto& tileCost, TileCoord start, TileCoord end) {
        auto onCross = [&tileCost, start, end](int col, int row) {
            const bool cross = col == start.col || col == end.col || row == start.row || row == end.row;
            return cross ? tileCost(col, row) : -1;
        };
        if (!search.search(width, height, start, end, false, onCross, cells))
            search.search(width, height, start, end, false, tileCost, cells);
    };
    std::vector<AStar::Vec2> path;
    // find, or find_path alone when plain.
    auto ask = [&](TileCoord start, TileCoord end, bool plain = false) {
        param.start_pos = AStar::Vec2(start.col, start.row);
        param.end_pos = AStar::Vec2(end.col, end.row);
        BlockAllocator allocator;
        AStar astar(&allocator);
        path = plain ? astar.find_path(param) : astar.find(param);
    };
    for (const auto& pair : pairs) {
        ask(pair.first, pair.second);
        textbook(reference, cost, pair.first, pair.second);
        if (cellsOf(path, pair.first, width) != cells) {
            state.SkipWithError("the reference took another path");
            return 0.0;
        }
    }
    auto runFind = [&] {
        for (const auto& pair : pairs)
            ask(pair.first, pair.second);
    };
    auto runReference = [&] {
        for (const auto& pair : pairs)
            textbook(reference, cost, pair.first, pair.second);
    };
    auto runInline = [&] {
        for (const auto& pair : pairs)
            textbook(reference, inlineCost, pair.first, pair.second);
    };
    auto runLargerG = [&] {
        for (const auto& pair : pairs)
            textbook(largerG, cost, pair.first, pair.second);
    };
    // find_path alone, the one search without the try along the rows and columns, against the
    // textbook A*'s one search.
    auto runFindPath = [&] {
        for (const auto& pair : pairs)
            ask(pair.first, pair.second, true);
    };
    auto runPlainReference = [&] {
        for (const auto& pair : pairs)
            reference.search(width, height, pair.first, pair.second, false, cost, cells);
    };
    for (const auto& pair : pairs) {
        ask(pair.first, pair.second, true);
        reference.search(width, height, pair.first, pair.second, false, cost, cells);
        if (cellsOf(path, pair.first, width) != cells) {
            state.SkipWithError("the reference took another path than find_path");
            return 0.0;
        }
    }
    double spent = 0;
    for (auto _ : state) {
        const double seconds = secondsPerQuestion(runFind, pairs.size());
        state.SetIterationTime(seconds);
        spent += seconds;
    }
    state.counters["ratio_to_textbook"] = pathfind_reference::medianRatio(kRatioRounds, runFind, runReference);
    state.counters["ratio_to_inline_textbook"] = pathfind_reference::medianRatio(kRatioRounds, runFind, runInline);
    state.counters["textbook_to_larger_g"] = pathfind_reference::medianRatio(kRatioRounds, runReference, runLargerG);
    state.counters["find_path_ratio_to_textbook"]
        = pathfind_reference::medianRatio(kRatioRounds, runFindPath, runPlainReference);
    return state.iterations() > 0 ? spent / double(state.iterations()) : 0.0;
}

} // namespace

static void BM_PathSeekerOnGrid(benchmark::State& state)
{
    const Chart& chart = chartOfKind(int(state.range(0)));
    state.SetLabel(kKindNames[state.range(0)]);
    seekOnChart(state, chart, pathfind_maps::floorPairs(chart, kPairsPerChart, 101));
}
BENCHMARK(BM_PathSeekerOnGrid)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The walk along the open diagonal: how many times the finder asks for a tile's cost.
static void BM_PathSeekerOpenDiagonal(benchmark::State& state)
{
    const Chart& open = chartOfKind(0);
    const Pairs diagonal { { TileCoord(1, 1), TileCoord(97, 97) } };
    seekOnChart(state, open, diagonal);
    int calls = 0;
    CPathSeeker::Inst()->SetCostFunction([&open, &calls](int col, int row) {
        ++calls;
        return open.cost(col, row);
    });
    CPathSeeker::Pathway path;
    CPathSeeker::Inst()->SeekPath(diagonal[0].first, diagonal[0].second, nullptr, &path, 0, true, nullptr);
    CPathSeeker::Inst()->SetCostFunction(nullptr);
    state.counters["cost_calls"] = calls;
    state.counters["path_tiles"] = double(path.size());
}
BENCHMARK(BM_PathSeekerOpenDiagonal)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_AStarOnGrid(benchmark::State& state)
{
    const Chart& chart = chartOfKind(int(state.range(0)));
    state.SetLabel(kKindNames[state.range(0)]);
    findOnChart(state, chart, pathfind_maps::floorPairs(chart, kPairsPerChart, 102));
}
BENCHMARK(BM_AStarOnGrid)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An open square grid whose far corner is walled off: the search must list every other tile, so
// the time per tile shows how the search grows with the grid.
static void BM_AStarSealedCorner(benchmark::State& state)
{
    const int side = int(state.range(0));
    Chart chart = pathfind_maps::openChart(side, side);
    chart.set(side - 2, side - 1, '#');
    chart.set(side - 1, side - 2, '#');
    const double seconds = findOnChart(state, chart, { { TileCoord(0, 0), TileCoord(side - 1, side - 1) } });
    state.counters["ns_per_tile"] = seconds * 1e9 / (double(side) * double(side));
}
BENCHMARK(BM_AStarSealedCorner)->Arg(100)->Arg(200)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond);
