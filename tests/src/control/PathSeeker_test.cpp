/*
 * Runs the shared path seeker over small floors drawn as text and compares the path, the way, the
 * reached tile and the result with what the picture says. A test hands a floor to the seeker
 * through walkOn(), searches, and draws the path back into the picture for comparison. Random
 * floors are checked against a separate cheapest-cost search instead. Because all tests use one
 * seeker instance, the fixture restores its cost function and limits after each of them. The last
 * test works on the seeker's open and closed lists directly, without a search.
 */
#include "src/control/PathSeeker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "support/outputmask.h"

namespace
{

using Pathway = CPathSeeker::Pathway;

// A floor drawn as text, tile (col, row) at line row, character col: '#' wall, '.' floor,
// 't' trap (cost 110), 'S' start, 'E' end, 'o' a step of the expected path, 'T' a trap on it,
// 'R' the tile where a path that misses the end stops. Tiles outside the picture are impassable.
struct Floor {
    std::vector<std::string> rows;

    char at(int col, int row) const
    {
        // The row is checked first because the column limit is read from that row, so rows may
        // differ in length.
        if (row < 0 || row >= int(rows.size()) || col < 0 || col >= int(rows[size_t(row)].size()))
            return '#';
        return rows[size_t(row)][size_t(col)];
    }

    // Marks such as 'S', 'E', 'o' and 'R' cost the same as plain floor, so drawing the expected
    // path into a picture does not change the search.
    int32_t cost(int col, int row) const
    {
        switch (at(col, row)) {
        case '#':
            return -1;
        case 't':
        case 'T':
            return 110;
        default:
            return 10;
        }
    }

    // Gives the first match in reading order, or (-1, -1) when the mark is absent; callers test
    // for a negative column.
    TileCoord find(char mark) const
    {
        for (size_t row = 0; row < rows.size(); ++row) {
            size_t col = rows[row].find(mark);
            if (col != std::string::npos)
                return TileCoord(int(col), int(row));
        }
        return TileCoord(-1, -1);
    }

    std::string expected() const { return join(rows); }

    // The picture without its marks, with the path drawn in from the tile after the start.
    std::string draw(const Pathway& path) const
    {
        // Works on a copy and first wipes the expected marks, so only the given path can put them
        // back. The path's tiles must lie inside the picture, as they index it directly.
        std::vector<std::string> out = rows;
        for (std::string& row : out) {
            for (char& c : row) {
                if (c == 'o' || c == 'R')
                    c = '.';
                if (c == 'T')
                    c = 't';
            }
        }
        size_t index = 0;
        for (const TileCoord& tile : path) {
            // 'R' is drawn only if the last tile is plain floor. A path that arrives ends on 'E',
            // which stays as it is, and so does 'S'; a path holding only the start therefore draws
            // nothing.
            const bool last = ++index == path.size();
            char& c = out[size_t(tile.row)][size_t(tile.col)];
            if (c == 't')
                c = 'T';
            else if (c == '.')
                c = last ? 'R' : 'o';
        }
        return join(out);
    }

    static std::string join(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
};

// Writes tiles as text such as "(3,1)(5,3)", so lists can be compared as strings and a failure
// shows the coordinates. An empty list gives an empty string.
std::string describe(const Pathway& tiles)
{
    std::string text;
    for (const TileCoord& tile : tiles)
        text += "(" + std::to_string(tile.col) + "," + std::to_string(tile.row) + ")";
    return text;
}

// Put into outputs before a call to show whether the seeker wrote to them; it lies outside every
// floor used here.
const TileCoord kUntouched(77, 77);

class PathSeekerTest : public ::testing::Test
{
protected:
    // The cost function set by a test refers to a floor local to that test, so it must not stay in
    // the shared seeker. Tests that change the limits would otherwise also affect those that run
    // later.
    void TearDown() override
    {
        seeker()->SetCostFunction(nullptr);
        seeker()->SetSeekNodes(16000, 100, 100);
    }

    static CPathSeeker* seeker() { return CPathSeeker::Inst(); }

    // The floor must outlive the searches.
    static void walkOn(const Floor& floor)
    {
        seeker()->SetCostFunction([&floor](int col, int row) { return floor.cost(col, row); });
    }
};

TEST_F(PathSeekerTest, ReachesTheEndAlongTheCheapestPath)
{
    struct Case {
        const char* name;
        Floor floor;
        // The tiles where the path turns, then the end; the start is left out. The corridor with
        // two turns gives (3,1), (3,3) and (5,3), and a straight walk gives the end alone.
        Pathway way;
    };
    // The two trap floors lie on either side of the break-even point. Crossing the trap costs 110
    // + 3 * 10 = 140 in both. The short detour enters 6 tiles for 60 and wins; the long one enters
    // 18 tiles for 180 and loses.
    const Case cases[] = {
        { "straight across a room",
            { {
                "#######",
                "#SoooE#",
                "#.....#",
                "#######",
            } },
            { { 5, 1 } } },
        { "a corridor with two turns",
            { {
                "#######",
                "#Soo###",
                "###o###",
                "###ooE#",
                "#######",
            } },
            { { 3, 1 }, { 3, 3 }, { 5, 3 } } },
        { "next door",
            { {
                "####",
                "#SE#",
                "####",
            } },
            { { 2, 1 } } },
        { "a short detour round a trap",
            { {
                "#######",
                "##ooo##",
                "#SotoE#",
                "#######",
            } },
            { { 2, 2 }, { 2, 1 }, { 4, 1 }, { 4, 2 }, { 5, 2 } } },
        { "over the trap when the detour costs more",
            { {
                "#######",
                "##...##",
                "##.#.##",
                "##.#.##",
                "##.#.##",
                "##.#.##",
                "##.#.##",
                "##.#.##",
                "#SoToE#",
                "#######",
            } },
            { { 5, 8 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walkOn(c.floor);
        const TileCoord start = c.floor.find('S');
        const TileCoord end = c.floor.find('E');
        Pathway path;
        Pathway way;
        TileCoord reached = kUntouched;
        ASSERT_TRUE(seeker()->SeekPath(start, end, &way, &path, 0, false, &reached));
        // Comparing pictures checks the whole route at once, including whether a trap was crossed.
        EXPECT_EQ(c.floor.expected(), c.floor.draw(path));
        EXPECT_TRUE(start == path.front());
        EXPECT_TRUE(end == path.back());
        EXPECT_TRUE(end == reached);
        EXPECT_EQ(describe(c.way), describe(way));

        // The nearest mode finds the same path when the end can be reached.
        Pathway nearest;
        // The way and the reached tile are optional outputs; null is passed for both here.
        EXPECT_TRUE(seeker()->SeekPath(start, end, nullptr, &nearest, 0, true, nullptr));
        EXPECT_EQ(describe(path), describe(nearest));
    }
}

// Cheapest cost of entering every tile on the way from start to end, or -1 when there is none.
int64_t cheapestCost(const Floor& floor, TileCoord start, TileCoord end)
{
    // The first row sets the width for the cell numbers, so all rows must be equally long.
    const int width = int(floor.rows[0].size());
    const int height = int(floor.rows.size());
    std::vector<int64_t> best(size_t(width * height), INT64_MAX);
    using Entry = std::pair<int64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    // The start is free: only tiles that are entered are paid for, and the test adds up the
    // seeker's path in the same way.
    best[size_t(start.row * width + start.col)] = 0;
    queue.push({ 0, start.row * width + start.col });
    while (!queue.empty()) {
        auto [cost, cell] = queue.top();
        queue.pop();
        // A tile is queued again whenever a cheaper route to it turns up, so entries with an
        // outdated cost are skipped here.
        if (cost != best[size_t(cell)])
            continue;
        const int col = cell % width;
        const int row = cell / width;
        const int steps[4][2] = { { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } };
        for (const auto& step : steps) {
            const int c = col + step[0];
            const int r = row + step[1];
            const int32_t enter = floor.cost(c, r);
            // Row 0 and column 0 are left out because the seeker does not enter them either. Tiles
            // past the right or bottom edge cost -1, so they are dropped before they could index
            // best.
            if (enter < 0 || c < 1 || r < 1)
                continue;
            const int next = r * width + c;
            if (cost + enter < best[size_t(next)]) {
                best[size_t(next)] = cost + enter;
                queue.push({ cost + enter, next });
            }
        }
    }
    const int64_t found = best[size_t(end.row * width + end.col)];
    return found == INT64_MAX ? -1 : found;
}

TEST_F(PathSeekerTest, PathsOnGeneratedFloorsAreTheCheapest)
{
    // A fixed seed and unsigned wraparound give the same 300 floors on every run, so a failing
    // round can be repeated by its number.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        // Uses the upper bits because the low bits of such a generator repeat after short periods.
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("floor " + std::to_string(round));
        Floor floor;
        // Starts as solid wall, 16 columns by 12 rows; the loops fill only the inside, so a closed
        // border remains.
        floor.rows.assign(12, std::string(16, '#'));
        for (int row = 1; row < 11; ++row) {
            for (int col = 1; col < 15; ++col) {
                const uint32_t draw = next(100);
                // Draws 0 to 27 give a wall, 28 to 39 a trap and 40 to 99 plain floor: 28, 12 and
                // 60 percent.
                floor.rows[size_t(row)][size_t(col)] = draw < 28 ? '#' : (draw < 40 ? 't' : '.');
            }
        }
        const TileCoord start(int(1 + next(14)), int(1 + next(10)));
        const TileCoord end(int(1 + next(14)), int(1 + next(10)));
        // Only the start is cleared. The end may be a wall or cut off, which supplies the rounds
        // where both searches must find nothing.
        floor.rows[size_t(start.row)][size_t(start.col)] = '.';
        // With equal tiles the seeker reports false while cheapestCost() gives 0, so the
        // comparison below would not hold.
        if (start == end)
            continue;
        walkOn(floor);

        const int64_t cheapest = cheapestCost(floor, start, end);
        Pathway path;
        const bool found = seeker()->SeekPath(start, end, nullptr, &path, 0, false, nullptr);
        ASSERT_EQ(cheapest >= 0, found) << floor.expected();
        if (!found)
            continue;
        int64_t cost = 0;
        TileCoord previous = path.front();
        EXPECT_TRUE(start == previous);
        for (auto it = std::next(path.begin()); it != path.end(); ++it) {
            // A distance of exactly one rules out diagonal steps, gaps and repeated tiles.
            EXPECT_EQ(1, std::abs(it->col - previous.col) + std::abs(it->row - previous.row));
            cost += floor.cost(it->col, it->row);
            previous = *it;
        }
        EXPECT_TRUE(end == previous);
        // Costs are compared, not tiles, since several different paths can be equally cheap.
        EXPECT_EQ(cheapest, cost) << floor.expected();
    }
}

TEST_F(PathSeekerTest, MissingTheEndSavesThePathOnlyInTheNearestMode)
{
    struct Case {
        const char* name;
        Floor floor;
    };
    // In the first floor 'R' at (3,2) is 3 steps from the end and the tile above it 4. In the
    // second, (4,2) is 2 steps away, just like the start, and a tie does not replace the start.
    // Ends in row 0 or column 0 are missed although their cost is that of plain floor.
    const Case cases[] = {
        { "behind a wall: the expanded tile closest to the end",
            { {
                "########",
                "#Soo#..#",
                "###R#.E#",
                "########",
            } } },
        { "no tile closer than the start: the start alone",
            { {
                "######",
                "#..S#E",
                "###..#",
                "######",
            } } },
        { "end in row 0",
            { {
                "##E##",
                "#SR.#",
                "#...#",
                "#####",
            } } },
        { "end in column 0",
            { {
                "#####",
                "#S..#",
                "ER..#",
                "#####",
            } } },
        { "walled-in start",
            { {
                "#####",
                "#S#E#",
                "#####",
            } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walkOn(c.floor);
        const TileCoord start = c.floor.find('S');
        const TileCoord end = c.floor.find('E');
        // A picture without 'R' expects the seeker to stay at the start.
        TileCoord expectedReached = c.floor.find('R');
        if (expectedReached.col < 0)
            expectedReached = start;

        Pathway path { kUntouched };
        Pathway way { kUntouched };
        TileCoord reached = kUntouched;
        // The plain mode must leave both lists as they were but still set the reached tile, to the
        // start.
        EXPECT_FALSE(seeker()->SeekPath(start, end, &way, &path, 0, false, &reached));
        EXPECT_EQ(describe({ kUntouched }), describe(path));
        EXPECT_EQ(describe({ kUntouched }), describe(way));
        EXPECT_TRUE(start == reached);

        EXPECT_FALSE(seeker()->SeekPath(start, end, &way, &path, 0, true, &reached));
        EXPECT_EQ(c.floor.expected(), c.floor.draw(path));
        EXPECT_TRUE(start == path.front());
        EXPECT_TRUE(expectedReached == reached);
        // The way is not empty even if the path is the start alone; it then ends with the start.
        EXPECT_TRUE(expectedReached == way.back());
    }
}

TEST_F(PathSeekerTest, StartAtTheEndOrNoCostFunctionSavesNothing)
{
    seeker()->SetCostFunction(nullptr);
    Pathway path { kUntouched };
    Pathway way { kUntouched };
    TileCoord reached = kUntouched;
    // Without a cost function nothing is written, not even the reached tile. A start that is also
    // the end, tried below, fails too but does set the reached tile.
    EXPECT_FALSE(seeker()->SeekPath({ 3, 3 }, { 5, 3 }, &way, &path, 0, true, &reached));
    EXPECT_TRUE(kUntouched == reached);
    EXPECT_EQ(describe({ kUntouched }), describe(path));

    const Floor floor { {
        "#####",
        "#S..#",
        "#####",
    } };
    walkOn(floor);
    EXPECT_FALSE(seeker()->SeekPath({ 1, 1 }, { 1, 1 }, &way, &path, 0, true, &reached));
    EXPECT_TRUE(TileCoord(1, 1) == reached);
    EXPECT_EQ(describe({ kUntouched }), describe(path));
    EXPECT_EQ(describe({ kUntouched }), describe(way));
}

TEST_F(PathSeekerTest, ExpansionLimits)
{
    // Each round expands the next tile of the corridor, so the limit is the reached column.
    const Floor floor { {
        "###############",
        "#S...........E#",
        "###############",
    } };
    struct Case {
        const char* name;
        int maxNodes;
        int cols;
        unsigned maxSteps;
        bool nearest;
        bool found;
        // Also the expected path length, because the corridor begins in column 1: a walk to column
        // 13 has 13 tiles.
        int reachedCol;
    };
    // With maxSteps 3 the nearest mode expands columns 1, 2 and 3 and stops at 3. A maxSteps of 6
    // is capped by maxNodes 5, giving column 5. The plain mode falls back to column 1, the start,
    // when it runs out. A grid of 10 columns ends at column 9.
    const Case cases[] = {
        { "the default limit", 16000, 100, 0, false, true, 13 },
        { "plain mode ignores maxSteps", 16000, 100, 3, false, true, 13 },
        { "nearest mode takes maxSteps", 16000, 100, 3, true, false, 3 },
        { "nearest mode, maxSteps 0 means maxNodes", 5, 100, 0, true, false, 5 },
        { "nearest mode, maxSteps above maxNodes means maxNodes", 5, 100, 6, true, false, 5 },
        { "plain mode stops at maxNodes", 5, 100, 100, false, false, 1 },
        { "the end beyond a narrower grid", 16000, 10, 0, true, false, 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(seeker()->SetSeekNodes(c.maxNodes, c.cols, 100));
        walkOn(floor);
        Pathway path;
        TileCoord reached = kUntouched;
        EXPECT_EQ(c.found,
            seeker()->SeekPath(floor.find('S'), floor.find('E'), nullptr, &path, c.maxSteps, c.nearest, &reached));
        EXPECT_TRUE(TileCoord(c.reachedCol, 1) == reached) << reached.col << "," << reached.row;
        // A failed plain search saves no path, so there is no length to check.
        if (c.found || c.nearest) {
            EXPECT_EQ(size_t(c.reachedCol), path.size());
        }
    }
}

TEST_F(PathSeekerTest, SearchesAfterTheStampWrapSeeEveryTileUnvisited)
{
    // A larger grid brings a fresh tile map and the first stamps; the searches after it are counted.
    ASSERT_TRUE(seeker()->SetSeekNodes(16000, 101, 100));
    // Two corridors of the same shape that do not touch, so searches in the lower one never
    // overwrite what the first search left in the upper one.
    const Floor floor { {
        "###############",
        "#.............#",
        "###############",
        "#.............#",
        "###############",
    } };
    // Counts how often the seeker asks for a cost. A tile wrongly taken for visited would change
    // this number or make the walk fail.
    int calls = 0;
    seeker()->SetCostFunction([&floor, &calls](int col, int row) {
        ++calls;
        return floor.cost(col, row);
    });
    // The number of cost questions of a walk along a corridor, or -1 when the walk fails.
    auto walk = [&calls](TileCoord from, TileCoord to) {
        calls = 0;
        Pathway path;
        bool found = CPathSeeker::Inst()->SeekPath(from, to, nullptr, &path, 0, false, nullptr);
        // Both corridors run from column 1 to 13, so a complete walk has 13 tiles in either
        // direction.
        return found && path.size() == 13 ? calls : -1;
    };

    const int upper = walk({ 1, 1 }, { 13, 1 });
    // Rules out both a failed walk, which is -1, and a count of zero, which would make the
    // comparisons below meaningless.
    ASSERT_GT(upper, 0);
    // The 2,047th search restarts the stamps; the upper corridor keeps the first search's words.
    for (int search = 2; search <= 2047; ++search)
        ASSERT_EQ(upper, walk({ 1, 3 }, { 13, 3 })) << "search " << search;
    // The first search's stamps are current again: its words must be gone.
    EXPECT_EQ(upper, walk({ 13, 1 }, { 1, 1 }));
    // Walks the upper corridor once more in the first direction, now that the reversed search has
    // written to it as well.
    EXPECT_EQ(upper, walk({ 1, 1 }, { 13, 1 }));
}

TEST_F(PathSeekerTest, LimitsThePackedWordsCannotHoldAreRefused)
{
    testing_support::OutputMaskGuard mask(0xff000000u);
    // Captures the log so that the refusals can be counted below.
    engine::LogCapture log;
    // One node above the maximum, then a negative count, then a grid that is too wide even with
    // few rows. Each must be refused and log exactly one failed check.
    EXPECT_FALSE(seeker()->SetSeekNodes(CPathSeeker::kMaxSeekNodes + 1, 100, 100));
    EXPECT_FALSE(seeker()->SetSeekNodes(-1, 100, 100));
    EXPECT_FALSE(seeker()->SetSeekNodes(16000, 40000, 10));
    EXPECT_EQ(3u, log.count("check failed"));

    // The seeker keeps its limits and goes on working.
    const Floor floor { {
        "######",
        "#SooE#",
        "######",
    } };
    walkOn(floor);
    Pathway path;
    EXPECT_TRUE(seeker()->SeekPath({ 1, 1 }, { 4, 1 }, nullptr, &path, 0, false, nullptr));
    EXPECT_EQ(floor.expected(), floor.draw(path));
}

TEST_F(PathSeekerTest, WithoutAPathListTheInternalOneIsUsed)
{
    const Floor floor { {
        "#####",
        "#S.E#",
        "#####",
    } };
    walkOn(floor);
    Pathway way;
    TileCoord reached;
    // With no path list given, the way must still come out complete, as it is derived from the
    // path.
    EXPECT_TRUE(seeker()->SeekPath({ 1, 1 }, { 3, 1 }, &way, nullptr, 0, false, &reached));
    EXPECT_EQ(describe({ { 3, 1 } }), describe(way));
    EXPECT_TRUE(TileCoord(3, 1) == reached);
}

TEST_F(PathSeekerTest, ListsUsedAgainHoldOnlyTheNewWalk)
{
    // A ring with two equally long routes between opposite corners, so a walk there has to settle
    // a tie. The repeated searches must settle it the same way for the lists to match.
    const Floor floor { {
        "###########",
        "#.........#",
        "#.#######.#",
        "#.........#",
        "###########",
    } };
    walkOn(floor);
    // Long, short, long again and a miss: every list must read as if it had been empty.
    const std::pair<TileCoord, TileCoord> walks[]
        = { { { 1, 1 }, { 9, 3 } }, { { 1, 1 }, { 2, 1 } }, { { 9, 1 }, { 1, 3 } }, { { 5, 1 }, { 5, 2 } } };
    Pathway path;
    Pathway way;
    Pathway other;
    for (const auto& walk : walks) {
        SCOPED_TRACE(describe({ walk.first, walk.second }));
        // New lists for each walk give the reference that the reused lists must match.
        Pathway freshPath;
        Pathway freshWay;
        seeker()->SeekPath(walk.first, walk.second, &freshWay, &freshPath, 0, true, nullptr);
        seeker()->SeekPath(walk.first, walk.second, &way, &path, 0, true, nullptr);
        EXPECT_EQ(describe(freshPath), describe(path));
        EXPECT_EQ(describe(freshWay), describe(way));
        // Another caller's list after entries were given up by these.
        seeker()->SeekPath(walk.first, walk.second, nullptr, &other, 0, true, nullptr);
        EXPECT_EQ(describe(freshPath), describe(other));
    }

    // A way saved over its own path clears the list before reading the path from it.
    EXPECT_TRUE(seeker()->SeekPath({ 1, 1 }, { 9, 3 }, &path, &path, 0, false, nullptr));
    // The call still reports success, so the result alone does not tell a caller that the list
    // came back empty.
    EXPECT_TRUE(path.empty());
}

TEST(PathSeekerListsTest, TheHeapKeepsTheTileWordsInStep)
{
    using Node = CPathSeeker::Node;
    CPathSeeker::Lists lists;
    ASSERT_TRUE(lists.Reset(20, 12, 12));
    uint32_t seed = 7;
    std::vector<Node*> nodes;
    for (int i = 0; i < 60; ++i) {
        Node* node = lists.NewNode();
        ASSERT_NE(nullptr, node);
        // Spreads the 60 nodes over columns 1 to 10 and rows 1 to 6, one node per tile; node 59
        // lands on (10,6). A shared tile would make the lookups below ambiguous.
        node->col = int16_t(1 + i % 10);
        node->row = int16_t(1 + i / 10);
        seed = seed * 1103515245u + 12345u;
        // Costs run from 0 to 49, so 60 nodes must include equal ones and the heap is tested with
        // ties.
        node->f = int32_t((seed >> 16) % 50);
        lists.AppendToOpen(node);
        nodes.push_back(node);
    }
    // Row 0, column 0 and tiles past the grid never enter the lists.
    for (TileCoord tile : { TileCoord(0, 3), TileCoord(3, 0), TileCoord(12, 3), TileCoord(3, 12) }) {
        Node* node = lists.NewNode();
        node->col = int16_t(tile.col);
        node->row = int16_t(tile.row);
        lists.AppendToOpen(node);
        lists.AppendToClosed(node);
    }
    // The four refused nodes must not have raised either count.
    ASSERT_EQ(60, lists.openCount);
    EXPECT_EQ(0, lists.closedCount);

    // Looks each node up by its tile and checks that the index found is its real place in the
    // heap. This fails if a node moves without its tile's word being updated. An ASSERT failing in
    // here ends only this lambda, not the test.
    auto expectAllListed = [&lists](const std::vector<Node*>& listed) {
        for (Node* node : listed) {
            Node* found = nullptr;
            int index = 0;
            ASSERT_TRUE(lists.FindInOpen(node->col, node->row, &found, &index));
            EXPECT_EQ(node, found);
            EXPECT_EQ(node, lists.open[size_t(index)]);
        }
    };
    expectAllListed(nodes);

    Node* cheaper = nodes[41];
    // Lower than every other cost, so this node has to come out first. The heap order is broken
    // from here until GoUp() is called with the node's index.
    cheaper->f = -5;
    Node* found = nullptr;
    int index = 0;
    ASSERT_TRUE(lists.FindInOpen(cheaper->col, cheaper->row, &found, &index));
    lists.GoUp(index);
    expectAllListed(nodes);

    // The nodes still expected in the open list; each popped one is removed from it below.
    std::vector<Node*> remaining = nodes;
    int previous = INT_MIN;
    for (int i = 0; i < 60; ++i) {
        Node* best = lists.PopBestNode();
        ASSERT_NE(nullptr, best);
        if (i == 0) {
            EXPECT_EQ(cheaper, best);
        }
        // Equal costs are allowed, so the order may not fall but need not rise. INT_MIN lets the
        // first node pass.
        EXPECT_LE(previous, best->f);
        previous = best->f;
        // After the pop and before the append the node is in neither list, so its tile must no
        // longer be found as open.
        EXPECT_FALSE(lists.FindInOpen(best->col, best->row, &found, &index));
        lists.AppendToClosed(best);
        ASSERT_TRUE(lists.FindInClosed(best->col, best->row, &found, &index));
        EXPECT_EQ(best, found);
        remaining.erase(std::find(remaining.begin(), remaining.end(), best));
        // Each pop rearranges the heap, so the indexes of all the other nodes are checked again
        // every time.
        expectAllListed(remaining);
    }
    // An empty open list gives null; all 60 nodes have been popped by now.
    EXPECT_EQ(nullptr, lists.PopBestNode());
}

} // namespace
