// The plain references that the path-finder benchmarks measure against in the same run: a textbook
// A* with a binary heap over a grid of tile costs, in the order of either finder (children, estimate
// and heap comparisons, so that it expands the same nodes) or with ties broken on the larger g, and a
// breadth-first flood. They keep their tables from one question to the next and read costs inline.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "src/model/world/GameMap.h"

namespace pathfind_reference
{

// How the walking finder orders its search: children up, right, down, left; the estimate is ten
// times the Manhattan distance, for the start too; an entry sinks only past a strictly smaller
// child; tiles of row 0 and column 0 are never listed; entering a tile costs the tile's cost.
struct SeekerOrder {
    static constexpr int kSteps[4][2] = { { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } };
    static constexpr bool kSinkPastEqual = false;

    static int32_t estimate(int col, int row, TileCoord end)
    {
        return 10 * (std::abs(col - end.col) + std::abs(row - end.row));
    }
    static int32_t startEstimate(TileCoord start, TileCoord end) { return estimate(start.col, start.row, end); }
    static bool listed(int col, int row, int width, int height)
    {
        return col > 0 && row > 0 && col < width && row < height;
    }
    static int32_t enterCost(int32_t tileCost) { return tileCost; }
};

// How the general grid search orders its search: children in the order of the 3 by 3 window (the
// row above first); the estimate is ten times the difference of x + y, 0 for the start; an entry
// sinks past any child that is not greater; every tile may be listed; a step costs 10.
struct GeneralOrder {
    static constexpr int kSteps[4][2] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };
    static constexpr bool kSinkPastEqual = true;

    static int32_t estimate(int col, int row, TileCoord end) { return 10 * std::abs(end.col + end.row - col - row); }
    static int32_t startEstimate(TileCoord, TileCoord) { return 0; }
    static bool listed(int col, int row, int width, int height)
    {
        return col >= 0 && row >= 0 && col < width && row < height;
    }
    static int32_t enterCost(int32_t) { return 10; }
};

// One A* over a width by height grid; cost(col, row) is negative where no step may enter. Order
// gives the search order above; with largerG equal f is broken toward the larger g.
template <class Order, bool largerG = false> class TextbookAStar
{
public:
    // The cells from the start to the end (start included), or, when the end is missed and nearest
    // is set, to the expanded cell of least estimate; true when the end was reached.
    template <class Cost>
    bool search(
        int width, int height, TileCoord start, TileCoord end, bool nearest, const Cost& cost, std::vector<int>& path)
    {
        prepare(width, height);
        path.clear();
        const int startCell = start.row * width + start.col;
        const int endCell = end.row * width + end.col;
        if (!Order::listed(start.col, start.row, width, height)) {
            if (nearest)
                path.push_back(startCell);
            return false;
        }
        open(startCell, 0, Order::startEstimate(start, end), -1);
        int best = startCell;
        int found = -1;
        expanded_ = 0;
        while (!heap_.empty()) {
            const int cell = pop();
            ++expanded_;
            mark_[size_t(cell)] = closedMark();
            if (cell == endCell) {
                found = cell;
                break;
            }
            if (nearest && h_[size_t(cell)] < h_[size_t(best)])
                best = cell;
            const int col = cell % width;
            const int row = cell / width;
            for (const auto& step : Order::kSteps) {
                const int c = col + step[0];
                const int r = row + step[1];
                const bool listed = Order::listed(c, r, width, height);
                const int next = r * width + c;
                if (listed && mark_[size_t(next)] == closedMark())
                    continue;
                const int32_t tileCost = cost(c, r);
                if (tileCost < 0 || !listed)
                    continue;
                const int32_t g = g_[size_t(cell)] + Order::enterCost(tileCost);
                if (mark_[size_t(next)] == openMark()) {
                    if (g < g_[size_t(next)]) {
                        g_[size_t(next)] = g;
                        f_[size_t(next)] = g + h_[size_t(next)];
                        parent_[size_t(next)] = cell;
                        rise(slot_[size_t(next)]);
                    }
                    continue;
                }
                open(next, g, Order::estimate(c, r, end), cell);
            }
        }
        if (found < 0 && !nearest)
            return false;
        for (int cell = found >= 0 ? found : best; cell >= 0; cell = parent_[size_t(cell)])
            path.push_back(cell);
        return found >= 0;
    }

    size_t expanded() const { return expanded_; }

private:
    uint32_t openMark() const { return stamp_ * 2; }
    uint32_t closedMark() const { return stamp_ * 2 + 1; }

    void prepare(int width, int height)
    {
        const size_t cells = size_t(width) * size_t(height);
        if (mark_.size() < cells) {
            mark_.assign(cells, 0);
            g_.resize(cells);
            h_.resize(cells);
            f_.resize(cells);
            parent_.resize(cells);
            slot_.resize(cells);
        }
        ++stamp_;
        heap_.clear();
    }

    void open(int cell, int32_t g, int32_t h, int parent)
    {
        mark_[size_t(cell)] = openMark();
        g_[size_t(cell)] = g;
        h_[size_t(cell)] = h;
        f_[size_t(cell)] = g + h;
        parent_[size_t(cell)] = parent;
        heap_.push_back(cell);
        slot_[size_t(cell)] = int(heap_.size() - 1);
        rise(heap_.size() - 1);
    }

    bool before(int a, int b) const
    {
        const int32_t fa = f_[size_t(a)];
        const int32_t fb = f_[size_t(b)];
        return fa < fb || (largerG && fa == fb && g_[size_t(a)] > g_[size_t(b)]);
    }

    void place(size_t index, int cell)
    {
        heap_[index] = cell;
        slot_[size_t(cell)] = int(index);
    }

    void rise(size_t index)
    {
        const int cell = heap_[index];
        while (index > 0) {
            const size_t parent = (index - 1) / 2;
            if (!before(cell, heap_[parent]))
                break;
            place(index, heap_[parent]);
            index = parent;
        }
        place(index, cell);
    }

    int pop()
    {
        const int top = heap_.front();
        const int last = heap_.back();
        heap_.pop_back();
        const size_t count = heap_.size();
        if (count == 0)
            return top;
        size_t index = 0;
        for (;;) {
            const size_t left = index * 2 + 1;
            if (left >= count)
                break;
            size_t child = left;
            if (left + 1 < count && before(heap_[left + 1], heap_[left]))
                child = left + 1;
            const bool sinks = Order::kSinkPastEqual ? !before(last, heap_[child]) : before(heap_[child], last);
            if (!sinks)
                break;
            place(index, heap_[child]);
            index = child;
        }
        place(index, last);
        return top;
    }

    std::vector<uint32_t> mark_;
    std::vector<int32_t> g_;
    std::vector<int32_t> h_;
    std::vector<int32_t> f_;
    std::vector<int> parent_;
    std::vector<int> slot_;
    std::vector<int> heap_;
    uint32_t stamp_ = 0;
    size_t expanded_ = 0;
};

// A breadth-first flood from one cell that stops when it reaches the goal; pass(cell) says whether a
// walk may enter a cell (the start is never asked).
class Flood
{
public:
    template <class Pass> bool reaches(int width, int height, TileCoord from, TileCoord to, const Pass& pass)
    {
        const size_t cells = size_t(width) * size_t(height);
        if (seen_.size() < cells)
            seen_.assign(cells, 0);
        ++stamp_;
        queue_.clear();
        const int goal = to.row * width + to.col;
        queue_.push_back(from.row * width + from.col);
        seen_[size_t(queue_.back())] = stamp_;
        for (size_t head = 0; head < queue_.size(); ++head) {
            const int cell = queue_[head];
            if (cell == goal)
                return true;
            const int col = cell % width;
            const int next[4]
                = { col + 1 < width ? cell + 1 : -1, col > 0 ? cell - 1 : -1, cell + width, cell - width };
            for (const int n : next) {
                if (n < 0 || size_t(n) >= cells || seen_[size_t(n)] == stamp_ || !pass(n))
                    continue;
                seen_[size_t(n)] = stamp_;
                queue_.push_back(n);
            }
        }
        return false;
    }

private:
    std::vector<uint32_t> seen_;
    std::vector<int> queue_;
    uint32_t stamp_ = 0;
};

// The median over rounds of the time of ours divided by the time of reference, the two timed in
// turn in every round so that both see the same load.
template <class Ours, class Reference> double medianRatio(int rounds, const Ours& ours, const Reference& reference)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        reference();
        const auto t2 = Clock::now();
        const double spentOurs = std::chrono::duration<double>(t1 - t0).count();
        const double spentReference = std::chrono::duration<double>(t2 - t1).count();
        ratios.push_back(spentReference > 0 ? spentOurs / spentReference : 0.0);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

} // namespace pathfind_reference
