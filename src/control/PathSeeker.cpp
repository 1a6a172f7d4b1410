/*
 * Searches the grid by always expanding the open tile with the smallest f, the cost so far plus an
 * estimate of the rest. The open list is a binary heap, and one map word per tile tells which list
 * holds it and at what index, so a lookup needs no scan. Each search takes two new stamps, which
 * makes the words of earlier searches stale without clearing the map. SeekPath resets the lists,
 * runs the loop, then follows the parent links back into _tiles and copies them to the caller's
 * lists.
 */
#include "src/control/PathSeeker.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "mylib/common/output.h"

namespace
{

constexpr int kDefaultSeekNodes = 16000;
constexpr int kEstimateStep = 10;
constexpr uint32_t kStampLimit = 4096;

// Steps in columns plus steps in rows, times 10: from (2, 3) to (5, 7) gives 70. The path found is
// sure to be the cheapest only while no tile costs less than 10; below that the estimate can
// exceed the true cost.
int32_t estimate(int col, int row, const TileCoord& end)
{
    return kEstimateStep * (std::abs(col - end.col) + std::abs(row - end.row));
}

} // namespace

bool CPathSeeker::Lists::Reset(int maxNodes, int cols, int rows)
{
    // Zero for all three arguments is accepted and means a new search with the sizes kept.
    MYLIB_CHECK_RETURN(
        maxNodes >= 0 && maxNodes <= kMaxSeekNodes && cols <= kMaxGridSide && rows <= kMaxGridSide, false);

    // Five nodes per expansion cover the four children and the start; 16000 expansions make 80000
    // list entries.
    const size_t nodes = size_t(5) * size_t(maxNodes);
    if (buf.size() < nodes + 9)
        buf.resize(nodes + 9);
    buf[0].col = -1;
    buf[0].row = -1;
    // Entry 0 of the pool and of both lists is a placeholder, so index 0 can mean "no entry" and
    // the heap can start at 1.
    usedCount = 1;

    if (nodes > size_t(capacity) || open.empty()) {
        open.assign(nodes + 1, nullptr);
        openKeys.assign(nodes + 1, OpenKey { 0, 0 });
        closed.assign(nodes + 1, nullptr);
        capacity = int(nodes);
    } else {
        // The arrays are large, so only the entries the last search left in use are cleared.
        std::fill(open.begin() + 1, open.begin() + 1 + openCount, nullptr);
        std::fill(closed.begin() + 1, closed.begin() + 1 + closedCount, nullptr);
    }
    open[0] = &buf[0];
    closed[0] = &buf[0];
    openCount = 0;
    closedCount = 0;

    const bool sized = cols > 0 && rows > 0;
    if (sized && map.size() < size_t(cols) * size_t(rows)) {
        // A fresh map: no word may keep a stamp of an earlier search.
        map.assign(size_t(cols) * size_t(rows), MapNode());
        numCols = cols;
        numRows = rows;
        openStamp = 1;
        closedStamp = 2;
        return true;
    }
    if (sized) {
        numCols = cols;
        numRows = rows;
    }
    openStamp += 2;
    closedStamp += 2;
    // Stamps have 12 bits. The pairs run 1/2, 3/4 up to 4093/4094; the next pair would not fit, so
    // the map is wiped and counting restarts. Stamp 0 is left for tiles in neither list.
    if (closedStamp >= kStampLimit) {
        openStamp = 1;
        closedStamp = 2;
        std::fill(map.begin(), map.end(), MapNode());
    }
    return true;
}

// The node's position and f must be set before the call, as GoUp takes the key from them. A node
// off the listed grid, or one too many, is dropped silently.
void CPathSeeker::Lists::AppendToOpen(Node* node)
{
    if (openCount >= capacity || !isListed(node->col, node->row))
        return;
    ++openCount;
    open[size_t(openCount)] = node;
    openKeys[size_t(openCount)].tile = uint32_t(tileOf(node->col, node->row));
    GoUp(openCount);
}

void CPathSeeker::Lists::AppendToClosed(Node* node)
{
    if (closedCount >= capacity || !isListed(node->col, node->row))
        return;
    ++closedCount;
    closed[closedCount] = node;
    wordAt(node->col, node->row).set(uint32_t(closedCount), closedStamp);
}

CPathSeeker::Node* CPathSeeker::Lists::PopBestNode()
{
    uint32_t tile = 0;
    Node* best = TakeBest(&tile);
    // Clearing the word puts the tile in neither list until the caller closes it.
    if (best)
        map[tile] = MapNode();
    return best;
}

void CPathSeeker::Lists::GoUp(int index)
{
    Node* rising = open[size_t(index)];
    const OpenKey key { rising->f, openKeys[size_t(index)].tile };
    while (index > 1) {
        const int parent = index / 2;
        // Strictly smaller, so on equal f the entry already higher up stays there. Parents move
        // down through place, which also keeps their map words right, and the rising entry is
        // written once at the end.
        if (!(key.f < openKeys[size_t(parent)].f))
            break;
        place(index, open[size_t(parent)], openKeys[size_t(parent)]);
        index = parent;
    }
    place(index, rising, key);
}

bool CPathSeeker::Lists::FindInOpen(int col, int row, Node** node, int* index) const
{
    if (!isListed(col, row))
        return false;
    const MapNode& word = wordAt(col, row);
    const int i = int(word.index());
    if (word.stamp() != openStamp || i < 1 || i > openCount)
        return false;
    *node = open[i];
    *index = i;
    return true;
}

bool CPathSeeker::Lists::FindInClosed(int col, int row, Node** node, int* index) const
{
    if (!isListed(col, row))
        return false;
    const MapNode& word = wordAt(col, row);
    const int i = int(word.index());
    // An impassable tile carries the closed stamp with index 0, so it is not found here although
    // the search treats it as closed.
    if (word.stamp() != closedStamp || i < 1 || i > closedCount)
        return false;
    *node = closed[i];
    *index = i;
    return true;
}

CPathSeeker* CPathSeeker::Inst()
{
    static CPathSeeker instance;
    return &instance;
}

CPathSeeker::CPathSeeker()
{
    SetSeekNodes(kDefaultSeekNodes, MAP_GRID_SIZE, MAP_GRID_SIZE);
}

bool CPathSeeker::SetSeekNodes(int maxNodes, int cols, int rows)
{
    if (!_lists.Reset(maxNodes, cols, rows))
        return false;
    // Stored only once Reset has accepted it, so a refused call leaves the old limit working.
    this->maxNodes = maxNodes;
    return true;
}

template <class Tiles> void CPathSeeker::_Assign(Pathway& list, Tiles first, Tiles last)
{
    // With 10 entries and 6 tiles, the last 4 entries move to _spare; a later list that lacks 3
    // takes them from there. Splicing moves entries without allocating, and assign then only has
    // to make those still missing.
    const size_t count = size_t(std::distance(first, last));
    if (list.size() > count)
        _spare.splice(_spare.end(), list, std::prev(list.end(), long(list.size() - count)), list.end());
    while (list.size() < count && !_spare.empty())
        list.splice(list.end(), _spare, _spare.begin());
    list.assign(first, last);
}

// Every walk of the walking behaviour is planned here: the calls of the search are folded into it.
[[gnu::flatten]] bool CPathSeeker::SeekPath(const TileCoord& start, const TileCoord& end, Pathway* way, Pathway* path,
    unsigned maxSteps, bool nearest, TileCoord* reached)
{
    if (!_costFunction)
        return false;
    // Standing on the end already counts as no path: false is returned and way and path stay as
    // they were.
    if (start == end) {
        if (reached)
            *reached = start;
        return false;
    }

    _lists.Reset(0, 0, 0);
    _start = start;
    _end = end;

    Node* first = _lists.NewNode();
    if (!first)
        return false;
    first->col = int16_t(start.col);
    first->row = int16_t(start.row);
    first->g = 0;
    first->h = estimate(start.col, start.row, end);
    first->f = first->h;
    // A start in row 0, column 0 or off the grid is not listed, so the loop below does not run and
    // the nearest mode saves the start alone.
    _lists.AppendToOpen(first);

    unsigned limit = unsigned(maxNodes);
    // maxSteps counts only in the nearest mode; 0 or a value above the pool's limit leaves the
    // full limit.
    if (nearest && maxSteps >= 1 && maxSteps <= limit)
        limit = maxSteps;

    Node* best = first;
    Node* goal = nullptr;
    // The search keeps the lists' arrays and stamps at hand; an expansion's four children are made
    // in place, each tile word read once.
    Lists& lists = _lists;
    // These pointers hold because nothing below resizes the vectors. The cost function must
    // therefore not call SetSeekNodes or replace itself.
    MapNode* const map = lists.map.data();
    Node** const open = lists.open.data();
    Lists::OpenKey* const keys = lists.openKeys.data();
    const uint32_t openStamp = lists.openStamp;
    const uint32_t closedStamp = lists.closedStamp;
    const int numCols = lists.numCols;
    const int numRows = lists.numRows;
    const int capacity = lists.capacity;
    const CostFunction& costOf = _costFunction;
    const TileCoord target = end;
    // A rise of the open entry at index whose node has the f of key.
    auto rise = [&lists, open, keys](int index, Node* rising, Lists::OpenKey key) {
        while (index > 1) {
            const int parent = index / 2;
            if (!(key.f < keys[parent].f))
                break;
            lists.place(index, open[parent], keys[parent]);
            index = parent;
        }
        lists.place(index, rising, key);
    };
    // False when the pool is exhausted.
    auto child = [&](Node* parent, int slot, int col, int row) {
        // Within one search every tile costs the same each time it is asked, so a tile is asked
        // once: a listed node's cost is what its g adds to its parent's, and an impassable tile
        // keeps the closed stamp (with no closed index) for the rest of the search. Tiles of row 0
        // and column 0 and tiles off the grid are asked each time they are met, and never enter
        // the lists.
        if (col <= 0 || row <= 0 || col >= numCols || row >= numRows) {
            costOf(col, row);
            return true;
        }
        const uint32_t tile = uint32_t(row) * uint32_t(numCols) + uint32_t(col);
        MapNode& word = map[tile];
        const uint32_t stamp = word.stamp();
        if (stamp == closedStamp)
            return true;
        if (stamp == openStamp) {
            const int index = int(word.index());
            Node* node = open[index];
            // The parent is closed and its g is final, so the difference is this tile's own cost.
            // With g 50 under a parent of 40 the cost is 10; a new parent of 30 makes it 40. The
            // start, which has no parent, is closed before any child exists.
            const int32_t g = parent->g + (node->g - node->parent->g);
            if (g >= node->g)
                return true;
            node->parent = parent;
            node->g = g;
            node->f = g + node->h;
            // h is unchanged and g fell, so f can only have fallen and the entry never has to
            // sink.
            rise(index, node, Lists::OpenKey { node->f, tile });
            return true;
        }
        const int32_t cost = costOf(col, row);
        if (cost < 0) {
            word.set(0, closedStamp);
            return true;
        }
        Node* node = lists.NewNode();
        if (!node)
            return false;
        node->col = int16_t(col);
        node->row = int16_t(row);
        node->g = parent->g + cost;
        node->h = estimate(col, row, target);
        node->f = node->g + node->h;
        node->parent = parent;
        parent->children[slot] = node;
        if (lists.openCount < capacity) {
            const int index = ++lists.openCount;
            open[index] = node;
            rise(index, node, Lists::OpenKey { node->f, tile });
        }
        return true;
    };
    for (unsigned rounds = 0; lists.openCount > 0 && rounds < limit; ++rounds) {
        Node* node = lists.CloseBest();
        // The end counts when it is taken from the heap, not when first met, so a cheaper parent
        // can still replace the first one.
        if (node->col == target.col && node->row == target.row) {
            goal = node;
            break;
        }
        // Only expanded tiles compete, and of equally near ones the first expanded wins.
        if (nearest && node->h < best->h)
            best = node;

        const int col = node->col;
        const int row = node->row;
        // The order of the four sides influences which of several equally cheap paths comes out.
        // An exhausted pool ends the search like a reached limit.
        if (!child(node, 0, col, row + 1) || !child(node, 1, col + 1, row) || !child(node, 2, col, row - 1)
            || !child(node, 3, col - 1, row))
            break;
    }

    const Node* found = goal ? goal : (nearest ? best : first);
    if (goal || nearest) {
        _tiles.clear();
        for (const Node* node = found; node; node = node->parent)
            _tiles.emplace_back(node->col, node->row);
        Pathway& saved = path ? *path : _pathway;
        _Assign(saved, _tiles.rbegin(), _tiles.rend());
        if (way == &saved) {
            // The way clears its list before reading the path from it.
            saved.clear();
        } else if (way) {
            // _tiles is overwritten with the way here, which is possible only because saved
            // already has its copy.
            _SaveWay(saved, _tiles);
            _Assign(*way, _tiles.begin(), _tiles.end());
        }
    }
    if (reached)
        *reached = TileCoord(found->col, found->row);
    return goal != nullptr;
}

void CPathSeeker::_SaveWay(const Pathway& path, std::vector<TileCoord>& way)
{
    way.clear();
    if (path.empty())
        return;
    // One or two tiles have no turn. The early return also keeps the code below from reading a
    // second tile that a path of one does not have.
    if (path.size() <= 2) {
        way.push_back(path.back());
        return;
    }

    auto it = path.begin();
    TileCoord previous = *it++;
    TileCoord direction(it->col - previous.col, it->row - previous.row);
    // A tile is kept when the step after it changes direction. (1,1) (2,1) (3,1) (3,2) gives (3,1)
    // and (3,2); the first step equals direction by construction, so the start is never kept.
    for (; it != path.end(); ++it) {
        const TileCoord step(it->col - previous.col, it->row - previous.row);
        if (step != direction) {
            way.push_back(previous);
            direction = step;
        }
        previous = *it;
    }
    way.push_back(path.back());
}
