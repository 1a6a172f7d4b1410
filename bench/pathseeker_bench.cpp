// The two path finders on a 100 by 100 floor of rooms and corridors made by a small deterministic
// generator: a walk from a room in one corner to a room in the far corner, and a walk toward a
// sealed room that cannot be reached (the walking finder in its nearest mode, as the game walks).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
