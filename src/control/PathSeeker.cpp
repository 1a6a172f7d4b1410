#include "src/control/PathSeeker.h"

#include <algorithm>
#include <cstdlib>

#include "mylib/common/output.h"

namespace
{

constexpr int kDefaultSeekNodes = 16000;
constexpr int kEstimateStep = 10;
constexpr uint32_t kStampLimit = 4096;

int32_t estimate(int col, int row, const TileCoord& end)
{
    return kEstimateStep * (std::abs(col - end.col) + std::abs(row - end.row));
}

} // namespace

bool CPathSeeker::Lists::Reset(int maxNodes, int cols, int rows)
{
    MYLIB_CHECK_RETURN(
        maxNodes >= 0 && maxNodes <= kMaxSeekNodes && cols <= kMaxGridSide && rows <= kMaxGridSide, false);

    const size_t nodes = size_t(5) * size_t(maxNodes);
    if (buf.size() < nodes + 9)
        buf.resize(nodes + 9);
    buf[0].col = -1;
    buf[0].row = -1;
    usedCount = 1;

    if (nodes > size_t(capacity) || open.empty()) {
        open.assign(nodes + 1, nullptr);
        closed.assign(nodes + 1, nullptr);
        capacity = int(nodes);
    } else {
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
    if (closedStamp >= kStampLimit) {
        openStamp = 1;
        closedStamp = 2;
        std::fill(map.begin(), map.end(), MapNode());
    }
    return true;
}

CPathSeeker::Node* CPathSeeker::Lists::NewNode()
{
    MYLIB_CHECK_RETURN(usedCount < buf.size(), nullptr);
    Node* node = &buf[usedCount++];
    *node = Node();
    return node;
}

void CPathSeeker::Lists::AppendToOpen(Node* node)
{
    if (openCount >= capacity || !isListed(node->col, node->row))
        return;
    ++openCount;
    open[openCount] = node;
    wordAt(node->col, node->row).set(uint32_t(openCount), openStamp);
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
    if (openCount <= 0)
        return nullptr;
    Node* best = open[1];
    if (openCount > 1) {
        Node* last = open[openCount];
        open[1] = last;
        MapNode& word = wordAt(last->col, last->row);
        word.set(1, word.stamp());
    }
    open[openCount] = nullptr;
    --openCount;

    int index = 1;
    for (;;) {
        const int left = index * 2;
        if (left > openCount)
            break;
        int child = left;
        if (left + 1 <= openCount && open[left + 1]->f < open[left]->f)
            child = left + 1;
        if (!(open[child]->f < open[index]->f) || !_Swap(index, child))
            break;
        index = child;
    }
    wordAt(best->col, best->row) = MapNode();
    return best;
}

void CPathSeeker::Lists::GoUp(int index)
{
    while (index > 1) {
        const int parent = index / 2;
        if (!(open[index]->f < open[parent]->f) || !_Swap(index, parent))
            break;
        index = parent;
    }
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
    if (word.stamp() != closedStamp || i < 1 || i > closedCount)
        return false;
    *node = closed[i];
    *index = i;
    return true;
}

bool CPathSeeker::Lists::_Swap(int i, int j)
{
    Node* p1 = open[i];
    Node* p2 = open[j];
    MYLIB_CHECK_RETURN(p1->col < numCols && p1->row < numRows && p2->col < numCols && p2->row < numRows, false);
    open[i] = p2;
    open[j] = p1;
    MapNode& w1 = wordAt(p1->col, p1->row);
    MapNode& w2 = wordAt(p2->col, p2->row);
    const uint32_t index1 = w1.index();
    w1.set(w2.index(), w1.stamp());
    w2.set(index1, w2.stamp());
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
    this->maxNodes = maxNodes;
    return true;
}

bool CPathSeeker::SeekPath(const TileCoord& start, const TileCoord& end, Pathway* way, Pathway* path, unsigned maxSteps,
    bool nearest, TileCoord* reached)
{
    if (!_costFunction)
        return false;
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
    _lists.AppendToOpen(first);

    unsigned limit = unsigned(maxNodes);
    if (nearest && maxSteps >= 1 && maxSteps <= limit)
        limit = maxSteps;

    Node* best = first;
    Node* goal = nullptr;
    for (unsigned rounds = 0; _lists.openCount > 0 && rounds < limit; ++rounds) {
        Node* node = _lists.PopBestNode();
        _lists.AppendToClosed(node);
        if (node->col == end.col && node->row == end.row) {
            goal = node;
            break;
        }
        if (nearest && node->h < best->h)
            best = node;

        const int col = node->col;
        const int row = node->row;
        if (!_GenerateChild(node, 0, col, row + 1) || !_GenerateChild(node, 1, col + 1, row)
            || !_GenerateChild(node, 2, col, row - 1) || !_GenerateChild(node, 3, col - 1, row))
            break;
    }

    const Node* found = goal ? goal : (nearest ? best : first);
    if (goal || nearest) {
        Pathway& saved = path ? *path : _pathway;
        saved.clear();
        for (const Node* node = found; node; node = node->parent)
            saved.push_front(TileCoord(node->col, node->row));
        if (way)
            _SaveWay(saved, *way);
    }
    if (reached)
        *reached = TileCoord(found->col, found->row);
    return goal != nullptr;
}

bool CPathSeeker::_GenerateChild(Node* parent, int slot, int col, int row)
{
    Node* node = nullptr;
    int index = 0;
    if (_lists.FindInClosed(col, row, &node, &index))
        return true;

    const int32_t cost = _costFunction(col, row);
    if (cost < 0)
        return true;
    const int32_t g = parent->g + cost;

    if (_lists.FindInOpen(col, row, &node, &index)) {
        if (g >= node->g)
            return true;
        node->parent = parent;
        node->g = g;
        node->f = g + node->h;
        _lists.GoUp(index);
        return true;
    }

    node = _lists.NewNode();
    if (!node)
        return false;
    node->col = int16_t(col);
    node->row = int16_t(row);
    node->g = g;
    node->h = estimate(col, row, _end);
    node->f = g + node->h;
    node->parent = parent;
    parent->children[slot] = node;
    _lists.AppendToOpen(node);
    return true;
}

void CPathSeeker::_SaveWay(const Pathway& path, Pathway& way)
{
    way.clear();
    if (path.empty())
        return;
    if (path.size() <= 2) {
        way.push_back(path.back());
        return;
    }

    auto it = path.begin();
    TileCoord previous = *it++;
    TileCoord direction(it->col - previous.col, it->row - previous.row);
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
