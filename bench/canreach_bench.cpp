// The floor's reachability test on the full 100 by 100 grid in the cases that cost it most: a
// goal sealed off in the corner of an all-floor grid, which the search must exhaust, and a winding
// floor whose only walk to the far end runs through every row. Each question builds its own node
// pool and search, as the floor does.
#include <benchmark/benchmark.h>

#include "engine/ref.h"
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

void ask(benchmark::State& state, GameMap* floor, TileCoord from, TileCoord to, bool expected)
{
    bool reached = !expected;
    for (auto _ : state) {
        reached = floor->canReach(from, to);
        benchmark::DoNotOptimize(reached);
    }
    if (reached != expected)
        state.SkipWithError("unexpected answer");
    floor->release();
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
