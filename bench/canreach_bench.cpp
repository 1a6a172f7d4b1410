// The floor's reachability test on the full 100 by 100 grid in the cases that cost it most: a
// goal sealed off in the corner of an all-floor grid, which the search must exhaust, and a winding
// floor whose only walk to the far end runs through every row; then on generated floors, for
// questions across the floor and for trivial ones. Each reports its ratio to a breadth-first flood
// of the same grid, timed in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ref.h"
#include "pathfind_maps.h"
#include "pathfind_reference.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"

namespace
{

void setKind(GameMap* floor, int col, int row, int kind)
{
    MapTile tile;
    tile.kind = kind;
    floor->setTile(col, row, tile);
}

// Every tile floor, but the corner (99, 99) is walled off by its two side neighbours.
GameMap* sealedCornerFloor()
{
    auto* floor = new GameMap();
    for (int row = 0; row < MAP_GRID_SIZE; ++row)
        for (int col = 0; col < MAP_GRID_SIZE; ++col)
            setKind(floor, col, row, MAP_TILE_FLOOR);
    setKind(floor, 98, 99, MAP_TILE_WALL);
    setKind(floor, 99, 98, MAP_TILE_WALL);
    return floor;
}

// Walls on every odd row, each with one gap at alternating ends: the walk from (0, 0) to
// (0, 99) zigzags over the whole grid.
GameMap* winding()
{
    auto* floor = sealedCornerFloor();
    setKind(floor, 98, 99, MAP_TILE_FLOOR);
    setKind(floor, 99, 98, MAP_TILE_FLOOR);
    for (int row = 1; row < MAP_GRID_SIZE; row += 2) {
        const int gap = (row / 2) % 2 == 0 ? MAP_GRID_SIZE - 1 : 0;
        for (int col = 0; col < MAP_GRID_SIZE; ++col)
            if (col != gap)
                setKind(floor, col, row, MAP_TILE_WALL);
    }
    return floor;
}

// The flood over the same grid: a tile passes when it is free floor or an object that lets units
// pass; the goal passes when it is floor at all; the exit passes only as the goal.
class FloodOfFloor
{
public:
    explicit FloodOfFloor(const GameMap& floor)
        : _exit(floor.getPassTile())
    {
        const pathfind_maps::Chart chart = pathfind_maps::chartOf(floor, "");
        for (int row = 0; row < MAP_GRID_SIZE; ++row) {
            for (int col = 0; col < MAP_GRID_SIZE; ++col) {
                _floor.push_back(chart.isFloor(col, row));
                _free.push_back(chart.cost(col, row) >= 0);
            }
        }
    }

    bool reaches(TileCoord from, TileCoord to)
    {
        if (from == to)
            return true;
        auto inside
            = [](TileCoord t) { return t.col >= 0 && t.row >= 0 && t.col < MAP_GRID_SIZE && t.row < MAP_GRID_SIZE; };
        if (!inside(from) || !inside(to))
            return false;
        const int goal = to.row * MAP_GRID_SIZE + to.col;
        const int exit = to == _exit || !inside(_exit) ? -1 : _exit.row * MAP_GRID_SIZE + _exit.col;
        return _flood.reaches(MAP_GRID_SIZE, MAP_GRID_SIZE, from, to, [this, goal, exit](int cell) {
            return cell != exit && (cell == goal ? _floor[size_t(cell)] : _free[size_t(cell)]);
        });
    }

private:
    TileCoord _exit;
    std::vector<bool> _floor;
    std::vector<bool> _free;
    pathfind_reference::Flood _flood;
};

// A question of one of several floors.
struct Question {
    size_t floor;
    TileCoord from;
    TileCoord to;
};

// Asks every question in turn; the flood must agree on every answer.
void askAll(benchmark::State& state, const std::vector<GameMap*>& floors, const std::vector<Question>& questions)
{
    std::vector<FloodOfFloor> floods;
    for (const GameMap* floor : floors)
        floods.emplace_back(*floor);
    for (const Question& q : questions) {
        if (floors[q.floor]->canReach(q.from, q.to) != floods[q.floor].reaches(q.from, q.to)) {
            state.SkipWithError("the flood answers otherwise");
            return;
        }
    }
    int reached = 0;
    auto runCanReach = [&] {
        for (const Question& q : questions)
            reached += floors[q.floor]->canReach(q.from, q.to) ? 1 : 0;
    };
    auto runFlood = [&] {
        for (const Question& q : questions)
            reached += floods[q.floor].reaches(q.from, q.to) ? 1 : 0;
    };
    for (auto _ : state) {
        runCanReach();
        benchmark::DoNotOptimize(reached);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(questions.size()));
    state.counters["ratio_to_flood"] = pathfind_reference::medianRatio(15, runCanReach, runFlood);
}

void ask(benchmark::State& state, GameMap* floor, TileCoord from, TileCoord to, bool expected)
{
    if (floor->canReach(from, to) != expected)
        state.SkipWithError("unexpected answer");
    else
        askAll(state, { floor }, { { 0, from, to } });
    floor->release();
}

// The first generated floors that the recorded answers of the finders keep, each painted onto a
// floor of its own with its occupants registered; pairsOf gives the questions of each.
template <class PairsOf> void askOnTowerFloors(benchmark::State& state, const PairsOf& pairsOf)
{
    std::vector<GameMap*> floors;
    std::vector<Question> questions;
    for (const pathfind_maps::Chart& chart : pathfind_maps::recordedCharts(VARIZERI_SOURCE_DIR, "tower-")) {
        if (floors.size() == 4)
            break;
        floors.push_back(new GameMap());
        pathfind_maps::paint(*floors.back(), chart);
        for (const auto& pair : pairsOf(chart))
            questions.push_back({ floors.size() - 1, pair.first, pair.second });
    }
    if (floors.empty())
        state.SkipWithError("no recorded floors");
    else
        askAll(state, floors, questions);
    for (GameMap* floor : floors)
        floor->release();
    EntityMgr::destroySingleton();
    engine::AutoreleasePool::getInstance()->clear();
}

} // namespace

static void BM_CanReachSealedCorner(benchmark::State& state)
{
    ask(state, sealedCornerFloor(), TileCoord(0, 0), TileCoord(99, 99), false);
}
BENCHMARK(BM_CanReachSealedCorner)->Unit(benchmark::kMillisecond);

static void BM_CanReachWindingFloor(benchmark::State& state)
{
    ask(state, winding(), TileCoord(0, 0), TileCoord(0, 99), true);
}
BENCHMARK(BM_CanReachWindingFloor)->Unit(benchmark::kMillisecond);

static void BM_CanReachTowerFloors(benchmark::State& state)
{
    askOnTowerFloors(state, [](const pathfind_maps::Chart& chart) { return pathfind_maps::floorPairs(chart, 64, 7); });
}
BENCHMARK(BM_CanReachTowerFloors)->Unit(benchmark::kMicrosecond);

// A tile and itself, and a tile and its neighbours: the questions a search barely starts on.
static void BM_CanReachTrivial(benchmark::State& state)
{
    askOnTowerFloors(state, [](const pathfind_maps::Chart& chart) {
        std::vector<std::pair<TileCoord, TileCoord>> pairs;
        for (const auto& pair : pathfind_maps::floorPairs(chart, 16, 8)) {
            const TileCoord t = pair.first;
            pairs.push_back({ t, t });
            for (const TileCoord n : { TileCoord(t.col + 1, t.row), TileCoord(t.col, t.row + 1) })
                pairs.push_back({ t, n });
        }
        return pairs;
    });
}
BENCHMARK(BM_CanReachTrivial)->Unit(benchmark::kMicrosecond);
