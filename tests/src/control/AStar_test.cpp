/*
 * Checks the path search on small grids drawn as text, and then the block allocator that the
 * search is given for its memory. A Picture turns its drawing into the question put to AStar and
 * draws the answer back into the same form, so that the expected and the found path compare as
 * text. Generated grids are measured against a plain breadth-first search. A path lists the cells
 * after the start, up to and including the end, so its size is the number of steps. The allocator
 * has to outlive the search objects that use it.
 */
#include "src/control/AStar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <set>
#include <string>
#include <vector>

namespace
{

using Vec2 = AStar::Vec2;

// A grid drawn as text: '#' wall, '.' floor, 'S' start, 'E' end, 'o' a step of the expected path.
struct Picture {
    // All rows must have the same length, since the width is taken from the first one.
    std::vector<std::string> rows;

    int width() const { return rows.empty() ? 0 : int(rows[0].size()); }
    int height() const { return int(rows.size()); }
    // There is no range check: the caller keeps x and y inside the grid. The row comes first in
    // the storage, so y is the outer index.
    char at(int x, int y) const { return rows[size_t(y)][size_t(x)]; }

    // Goes row by row and gives the first cell with the mark, or (-1, -1), a place outside every
    // grid, when the mark is not drawn.
    Vec2 find(char mark) const
    {
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (at(x, y) == mark)
                    return Vec2(x, y);
        return Vec2(-1, -1);
    }

    AStar::Param question(bool corner) const
    {
        AStar::Param param;
        param.corner = corner;
        param.height = height();
        param.width = width();
        param.start_pos = find('S');
        param.end_pos = find('E');
        // The function keeps a pointer to this Picture, which must therefore live as long as the
        // question is used. Every mark but '#' can be passed, so the drawn path does not influence
        // the search.
        param.can_pass = [this](const Vec2& pos) { return at(pos.x, pos.y) != '#'; };
        return param;
    }

    // The picture without its path marks, with the given path drawn in (the end keeps its 'E').
    std::string draw(const std::vector<Vec2>& path) const
    {
        std::vector<std::string> out = rows;
        for (std::string& row : out)
            for (char& c : row)
                if (c == 'o')
                    c = '.';
        for (const Vec2& pos : path) {
            // Only floor is drawn over. A step on a wall leaves its '#' in place, and the start
            // and the end keep their letters.
            char& c = out[size_t(pos.y)][size_t(pos.x)];
            if (c == '.')
                c = 'o';
        }
        return join(out);
    }

    std::string expected() const { return join(rows); }

    static std::string join(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
};

// The distances in x and y must add up to 1: a diagonal step gives 2 and standing still gives 0.
bool isStraightStep(const Vec2& from, const Vec2& to)
{
    return std::abs(from.x - to.x) + std::abs(from.y - to.y) == 1;
}

TEST(AStarTest, FindDrawsTheExpectedPath)
{
    struct Case {
        const char* name;
        Picture picture;
    };
    // In the second case the cross is the top row and the last column, as the other turn is walled
    // below the start. In the last case the way over the top takes 8 steps and the one below takes
    // 10.
    const Case cases[] = {
        { "straight along the start's row", { { "SoooE" } } },
        { "the open turn along the cross of start and end",
            { {
                "Sooo",
                "#..o",
                "...E",
            } } },
        { "a corridor off the cross needs the full search",
            { {
                "Sooo#",
                "###o#",
                "Eooo#",
                "#####",
            } } },
        { "the shorter of two detours",
            { {
                "#.ooo.#",
                "##o#o##",
                "#So#oE#",
                "##.#.##",
                "##.#.##",
                "##...##",
            } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The allocator is declared before the search object, so it is destroyed after it.
        BlockAllocator allocator;
        AStar astar(&allocator);
        AStar::Param param = c.picture.question(false);
        std::vector<Vec2> path = astar.find(param);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(c.picture.expected(), c.picture.draw(path));
        EXPECT_EQ(param.end_pos, path.back());
        Vec2 previous = param.start_pos;
        // The path leaves out the start, so the first step is measured from there.
        for (const Vec2& step : path) {
            EXPECT_TRUE(isStraightStep(previous, step)) << step.x << "," << step.y;
            previous = step;
        }
    }
}

// Number of straight steps from start to end, or -1 when there is no way.
int fewestSteps(const Picture& picture)
{
    // Both marks must be drawn, as their positions are used as indexes without a check.
    const Vec2 start = picture.find('S');
    const Vec2 end = picture.find('E');
    // One entry for each cell, numbered y * width + x, with -1 for a cell not yet reached.
    std::vector<int> steps(size_t(picture.width() * picture.height()), -1);
    std::queue<Vec2> queue;
    steps[size_t(start.y * picture.width() + start.x)] = 0;
    queue.push(start);
    while (!queue.empty()) {
        const Vec2 pos = queue.front();
        queue.pop();
        const Vec2 around[4]
            = { { pos.x + 1, pos.y }, { pos.x - 1, pos.y }, { pos.x, pos.y + 1 }, { pos.x, pos.y - 1 } };
        for (const Vec2& next : around) {
            if (next.x < 0 || next.y < 0 || next.x >= picture.width() || next.y >= picture.height())
                continue;
            // Cells are taken from the queue in order of distance, so the first number a cell gets
            // is its smallest and is not replaced. It is set when the cell is queued, which keeps
            // a cell from being queued twice.
            int& seen = steps[size_t(next.y * picture.width() + next.x)];
            if (seen >= 0 || picture.at(next.x, next.y) == '#')
                continue;
            seen = steps[size_t(pos.y * picture.width() + pos.x)] + 1;
            queue.push(next);
        }
    }
    return steps[size_t(end.y * picture.width() + end.x)];
}

TEST(AStarTest, PathsOnGeneratedGridsAreShortest)
{
    uint32_t seed = 99;
    // Gives a number from 0 to range - 1. The fixed seed repeats the same sequence, the
    // multiplication wraps as unsigned arithmetic does, and the upper 16 bits are used because the
    // low bits of such a generator repeat after short periods.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % range);
    };
    BlockAllocator allocator;
    AStar astar(&allocator);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("grid " + std::to_string(round));
        Picture picture;
        picture.rows.assign(12, std::string(16, '.'));
        for (std::string& row : picture.rows)
            for (char& c : row)
                c = next(100) < 32 ? '#' : '.';
        const Vec2 start(next(16), next(12));
        Vec2 end(next(16), next(12));
        // One cell cannot carry both marks, so this round is passed over.
        if (start == end)
            continue;
        // The marks are set after the walls, so the start and the end are open whatever was drawn
        // there.
        picture.rows[size_t(start.y)][size_t(start.x)] = 'S';
        picture.rows[size_t(end.y)][size_t(end.x)] = 'E';

        const int fewest = fewestSteps(picture);
        const std::vector<Vec2> plain = astar.find_path(picture.question(false));
        // An empty path stands for no way, which fewestSteps reports as -1.
        EXPECT_EQ(fewest, plain.empty() ? -1 : int(plain.size())) << picture.expected();
        // find may keep to the cross of start and end first: a valid path, not always a shortest one.
        const std::vector<Vec2> path = astar.find(picture.question(false));
        // Whether there is a way must be answered alike by both searches, though the lengths may
        // differ. Without a way the comparison below is -1 against 0 and holds as well.
        EXPECT_EQ(fewest < 0, path.empty());
        EXPECT_LE(fewest, int(path.size()));
        Vec2 previous = start;
        for (const Vec2& step : path) {
            EXPECT_TRUE(isStraightStep(previous, step));
            EXPECT_NE('#', picture.at(step.x, step.y));
            previous = step;
        }
        if (!path.empty()) {
            EXPECT_EQ(end, path.back());
        }
    }
}

TEST(AStarTest, FindGivesNothingWithoutAWay)
{
    // The wall fills the middle column from top to bottom, so diagonal steps do not help either.
    const Picture walled { {
        "S.#..",
        "..#.E",
        "..#..",
    } };
    BlockAllocator allocator;
    AStar astar(&allocator);
    EXPECT_TRUE(astar.find(walled.question(false)).empty());
    EXPECT_TRUE(astar.find(walled.question(true)).empty());

    // Start and end on the same cell give an empty path, the same answer as no way at all.
    AStar::Param same = walled.question(false);
    same.end_pos = same.start_pos;
    EXPECT_TRUE(astar.find(same).empty());

    // The same object answers a reachable question afterwards.
    const Picture open { { "SoE" } };
    EXPECT_EQ(2u, astar.find(open.question(false)).size());
}

TEST(AStarTest, InvalidQuestionsGiveNothing)
{
    const Picture grid { {
        "S..",
        "..E",
    } };
    struct Case {
        const char* name;
        // Each function spoils one thing in a question that is otherwise good, so a failure points
        // at a single check. Lambdas without captures convert to this plain function pointer.
        void (*spoil)(AStar::Param&);
    };
    const Case cases[] = {
        { "no passability", [](AStar::Param& p) { p.can_pass = nullptr; } },
        { "no columns", [](AStar::Param& p) { p.width = 0; } },
        { "no rows", [](AStar::Param& p) { p.height = -1; } },
        { "start left of the grid", [](AStar::Param& p) { p.start_pos.x = -1; } },
        { "end below the grid", [](AStar::Param& p) { p.end_pos.y = p.height; } },
        { "end right of the grid", [](AStar::Param& p) { p.end_pos.x = p.width; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockAllocator allocator;
        AStar astar(&allocator);
        // The question is built anew for each case, so no damage carries over to the next.
        AStar::Param param = grid.question(false);
        c.spoil(param);
        // The searches are called with the bad question as well, because they have to refuse it
        // themselves and not rely on the caller to check first.
        EXPECT_FALSE(astar.is_vlid_param(param));
        EXPECT_TRUE(astar.find(param).empty());
        EXPECT_TRUE(astar.find_path(param).empty());
    }
}

TEST(AStarTest, DiagonalStepsNeedBothCornerCells)
{
    struct Case {
        const char* name;
        Picture picture;
        bool corner;
        size_t steps;
    };
    // A diagonal step needs both cells beside it open. With one of them walled the path goes round
    // through the other in 2 steps; with both walled there is no way, and 0 steps are expected.
    const Case cases[] = {
        { "open corners", { { "S.", ".E" } }, true, 1 },
        { "open corners, rising diagonal", { { ".E", "S." } }, true, 1 },
        { "the corner beside the start walled", { { "S#", ".E" } }, true, 2 },
        { "the corner below the start walled", { { "S.", "#E" } }, true, 2 },
        { "both corners walled", { { "S#", "#E" } }, true, 0 },
        { "diagonals off", { { "S.", ".E" } }, false, 2 },
        { "diagonals off, rising diagonal", { { ".E", "S." } }, false, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockAllocator allocator;
        AStar astar(&allocator);
        AStar::Param param = c.picture.question(c.corner);
        std::vector<Vec2> path = astar.find_path(param);
        ASSERT_EQ(c.steps, path.size());
        if (!path.empty()) {
            EXPECT_EQ(param.end_pos, path.back());
        }
        // With diagonals off, each step must also be straight, which the number of steps alone
        // does not show.
        if (!c.corner) {
            Vec2 previous = param.start_pos;
            for (const Vec2& step : path) {
                EXPECT_TRUE(isStraightStep(previous, step));
                previous = step;
            }
        }
    }
}

TEST(AStarTest, FindTriesTheStraightSearchFirst)
{
    // With diagonals admitted the plain search takes the one diagonal step; find takes the turn.
    const Picture grid { { "S.", ".E" } };
    BlockAllocator allocator;
    AStar astar(&allocator);
    EXPECT_EQ(1u, astar.find_path(grid.question(true)).size());
    std::vector<Vec2> path = astar.find(grid.question(true));
    ASSERT_EQ(2u, path.size());
    EXPECT_TRUE(isStraightStep(grid.find('S'), path[0]));
    EXPECT_TRUE(isStraightStep(path[0], path[1]));
}

TEST(AStarTest, SearchObjectsAliveTogetherOrOneAfterAnotherAnswerAlike)
{
    const Picture wide { {
        "S.........#.........",
        "#########.#.#######.",
        "..........#.#.....E.",
        ".##########.#.######",
        "............#.......",
    } };
    // The only way leads down the left side, along the bottom and up the right side: 2 + 2 + 2 = 6
    // steps.
    const Picture narrow { {
        "S#E",
        ".#.",
        "...",
    } };
    BlockAllocator allocator;
    // The length on the wide grid is not fixed here; it only has to be found and then to stay the
    // same in the later searches.
    size_t wideSteps = 0;
    {
        // This inner block ends both objects before the later ones are made, while the allocator
        // lives on.
        AStar first(&allocator);
        wideSteps = first.find(wide.question(false)).size();
        ASSERT_GT(wideSteps, 0u);
        // A second object while the first lives, on another width, then the first again.
        AStar second(&allocator);
        EXPECT_EQ(6u, second.find(narrow.question(false)).size());
        EXPECT_EQ(wideSteps, first.find(wide.question(false)).size());
        // The first object now changes from a grid 20 cells wide to one of 3; marks kept from the
        // wider grid would spoil the answer.
        EXPECT_EQ(6u, first.find(narrow.question(false)).size());
    }
    // Objects made after those ended take over their tables.
    for (int round = 0; round < 3; ++round) {
        AStar later(&allocator);
        EXPECT_EQ(6u, later.find(narrow.question(false)).size());
        EXPECT_EQ(wideSteps, later.find(wide.question(false)).size());
    }
}

TEST(AStarTest, WithoutAnAllocatorTheSearchIsRefused)
{
    // A way of two steps exists, so the empty answer comes from the missing allocator alone.
    const Picture grid { { "S.E" } };
    AStar astar(nullptr);
    EXPECT_TRUE(astar.find(grid.question(false)).empty());
}

TEST(BlockAllocatorTest, RequestsTakeTheSmallestBlockThatHoldsThem)
{
    struct Case {
        int32_t request;
        int32_t block;
    };
    // The requests lie at the edges of the block sizes, as with 32, which still fits its block,
    // and 33, which moves on to 64. After 16 the sizes grow by 32 up to 256, then by 64 up to 512,
    // and the largest is 640.
    const Case cases[] = {
        { 1, 16 },
        { 16, 16 },
        { 17, 32 },
        { 32, 32 },
        { 33, 64 },
        { 64, 64 },
        { 65, 96 },
        { 96, 96 },
        { 97, 128 },
        { 129, 160 },
        { 161, 192 },
        { 193, 224 },
        { 225, 256 },
        { 256, 256 },
        { 257, 320 },
        { 321, 384 },
        { 385, 448 },
        { 449, 512 },
        { 513, 640 },
        { 600, 640 },
        { 640, 640 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        // A new allocator for each case makes sure that no freed block of an earlier one is handed
        // out.
        BlockAllocator allocator;
        // A fresh chunk hands its blocks out in address order.
        auto* first = static_cast<char*>(allocator.allocate(c.request));
        auto* second = static_cast<char*>(allocator.allocate(c.request));
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        // The two blocks are neighbours, so the distance between their addresses is the block
        // size.
        EXPECT_EQ(c.block, second - first);
        // The first block is filled to its full size, beyond the request: the rounded-up part
        // belongs to it as well.
        std::memset(first, 0xab, size_t(c.block));
        std::memset(second, 0xcd, size_t(c.request));
        // The allocator is told the size again when a block comes back; it must round to the same
        // block size as the request did.
        allocator.free(first, c.request);
        allocator.free(second, c.request);
    }
}

TEST(BlockAllocatorTest, FreedBlocksAreReusedFirst)
{
    BlockAllocator allocator;
    // 20 and 24 both round up to blocks of 32 bytes, and so do the 17, 30 and 32 used below.
    void* a = allocator.allocate(20);
    void* b = allocator.allocate(24);
    allocator.free(a, 20);
    // Any request of the same block size takes the block freed last.
    EXPECT_EQ(a, allocator.allocate(32));
    // The block freed last comes back first: b goes back before a, so the next request gets a and
    // the one after it gets b.
    allocator.free(b, 24);
    allocator.free(a, 32);
    EXPECT_EQ(a, allocator.allocate(17));
    EXPECT_EQ(b, allocator.allocate(30));
    // With no freed block left, the chunk goes on with the block after the last one handed out.
    EXPECT_EQ(static_cast<char*>(b) + 32, allocator.allocate(32));
    // Another block size has its own list.
    void* c = allocator.allocate(64);
    EXPECT_NE(a, c);
    EXPECT_NE(b, c);
}

TEST(BlockAllocatorTest, AChunkHoldsSixteenKilobytesOfBlocks)
{
    BlockAllocator allocator;
    // The division drops the rest. With the sixteen kilobytes of the test's name, 16384 / 640
    // gives 25 blocks and leaves 384 bytes that are too few for another.
    const int32_t perChunk = BlockAllocator::kChunkSize / 640;
    auto* first = static_cast<char*>(allocator.allocate(640));
    for (int32_t i = 1; i < perChunk; ++i)
        EXPECT_EQ(first + i * 640, allocator.allocate(640));
    // The first chunk is used up, so this block has to lie outside it, at a lower or a higher
    // address.
    auto* next = static_cast<char*>(allocator.allocate(640));
    EXPECT_TRUE(next < first || next >= first + BlockAllocator::kChunkSize);
}

TEST(BlockAllocatorTest, ManyChunksGrowTheTableAndClearStartsAfresh)
{
    BlockAllocator allocator;
    // A set keeps each address once, so its size equals the number of requests only if no block
    // was handed out twice.
    std::set<void*> blocks;
    // 300 chunks of the largest blocks: past two growths of the chunk table.
    const int32_t count = 300 * (BlockAllocator::kChunkSize / 640);
    for (int32_t i = 0; i < count; ++i) {
        void* block = allocator.allocate(640);
        ASSERT_NE(nullptr, block);
        // Writing the whole block touches all the memory handed out, also in the chunks added
        // after the table has grown.
        std::memset(block, 0x5a, 640);
        blocks.insert(block);
    }
    EXPECT_EQ(size_t(count), blocks.size());

    // The addresses collected above are no longer valid after this. Blocks of another size then
    // come from a fresh chunk, 16 bytes apart.
    allocator.clear();
    auto* first = static_cast<char*>(allocator.allocate(16));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first + 16, allocator.allocate(16));
}

TEST(BlockAllocatorTest, LargeAndEmptyRequests)
{
    BlockAllocator allocator;
    EXPECT_EQ(nullptr, allocator.allocate(0));
    EXPECT_EQ(nullptr, allocator.allocate(-8));
    // 641 is one byte more than the largest block holds, and the request must still be served. It
    // is freed with the same size, which tells the allocator that it is no pooled block.
    void* large = allocator.allocate(641);
    ASSERT_NE(nullptr, large);
    std::memset(large, 0x11, 641);
    allocator.free(large, 641);
    // Freeing a null pointer must do nothing.
    allocator.free(nullptr, 16);
    void* block = allocator.allocate(16);
    allocator.free(block, 0); // ignored: the block stays taken
    // Had the call with size 0 put the block back, this request would get the same address again.
    EXPECT_NE(block, allocator.allocate(16));
}

} // namespace
