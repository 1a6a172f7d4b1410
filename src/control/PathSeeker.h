// The walking path finder of the floor: one process-wide A* over the tile grid with a fixed node
// pool, a caller-supplied cost per tile (negative: impassable), a limit on expansions, and a
// nearest mode that, when the end cannot be reached, plans the way to the closest tile it reached.
// Pool, heap arrays, tile map and list entries are made once and reused; tiles of row 0 and
// column 0 never take part in a search. Main thread only, one search at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "mylib/common/output.h"
#include "src/model/world/GameMap.h"

class CPathSeeker
{
public:
    using Pathway = std::list<TileCoord>;
    using CostFunction = std::function<int32_t(int col, int row)>;

    struct Node {
        int16_t col = 0; // col and row share one 32-bit position word
        int16_t row = 0;
        int32_t f = 0;
        int32_t g = 0;
        int32_t h = 0;
        Node* parent = nullptr;
        Node* children[8] = {};
    };

    // Low 12 bits: the stamp of the search that listed the tile; high 20 bits: the index of its node
    // in the open or the closed list.
    struct MapNode {
        uint32_t word = 0;

        uint32_t stamp() const { return word & kStampMask; }
        uint32_t index() const { return word >> kStampBits; }
        void set(uint32_t index, uint32_t stamp) { word = (index << kStampBits) | (stamp & kStampMask); }
    };

    static constexpr uint32_t kStampBits = 12;
    static constexpr uint32_t kStampMask = (1u << kStampBits) - 1;
    // The largest limits the packed words can index: list entries in 20 bits, positions in 16.
    static constexpr int kMaxSeekNodes = int(((1u << (32 - kStampBits)) - 1) / 5);
    static constexpr int kMaxGridSide = INT16_MAX;

    struct Lists {
        // Refuses (with a check failure) limits the packed words cannot hold.
        bool Reset(int maxNodes, int cols, int rows);
        Node* NewNode();
        void AppendToOpen(Node* node);
        void AppendToClosed(Node* node);
        // Null when the open list is empty.
        Node* PopBestNode();
        void GoUp(int index);
        bool FindInOpen(int col, int row, Node** node, int* index) const;
        bool FindInClosed(int col, int row, Node** node, int* index) const;

        std::vector<Node> buf;
        size_t usedCount = 1;
        int capacity = 0;
        std::vector<Node*> open;
        int openCount = 0;
        std::vector<Node*> closed;
        int closedCount = 0;
        std::vector<MapNode> map;
        int numCols = 0;
        int numRows = 0;
        uint32_t openStamp = 1;
        uint32_t closedStamp = 2;

    private:
        friend class CPathSeeker;

        // Beside each open entry, in heap order: its f, and its tile, which its node had when listed
        // (a rise takes the node's f afresh).
        struct OpenKey {
            int32_t f;
            uint32_t tile;
        };

        // PopBestNode without clearing the taken node's tile word; tile receives the word's place.
        Node* TakeBest(uint32_t* tile);
        // PopBestNode, then AppendToClosed, writing the tile word once.
        Node* CloseBest();
        bool isListed(int col, int row) const { return col > 0 && row > 0 && col < numCols && row < numRows; }
        MapNode& wordAt(int col, int row) { return map[tileOf(col, row)]; }
        const MapNode& wordAt(int col, int row) const { return map[tileOf(col, row)]; }
        size_t tileOf(int col, int row) const { return size_t(row) * size_t(numCols) + size_t(col); }
        // Puts an open entry at a place of the heap; its tile word keeps the open stamp.
        void place(int index, Node* node, OpenKey key)
        {
            open[size_t(index)] = node;
            openKeys[size_t(index)] = key;
            map[key.tile].set(uint32_t(index), openStamp);
        }

        std::vector<OpenKey> openKeys;
    };

    static CPathSeeker* Inst();

    // A search asks for a tile's cost once (for a tile it never lists, each time it meets it), so a
    // tile's cost must not change while a search runs.
    void SetCostFunction(CostFunction fn) { _costFunction = std::move(fn); }
    // True only when the end was reached. path runs from start to the tile where the saved path ends,
    // both included (the internal list when path is null); way receives its turning points and
    // last tile. The path is saved on success and always in the nearest mode.
    bool SeekPath(const TileCoord& start, const TileCoord& end, Pathway* way = nullptr, Pathway* path = nullptr,
        unsigned maxSteps = 0, bool nearest = false, TileCoord* reached = nullptr);
    bool SetSeekNodes(int maxNodes, int cols, int rows);

    CPathSeeker(const CPathSeeker&) = delete;
    CPathSeeker& operator=(const CPathSeeker&) = delete;

private:
    CPathSeeker();

    // Gives the list the tiles, keeping its own entries and taking spare ones before making any.
    template <class Tiles> void _Assign(Pathway& list, Tiles first, Tiles last);
    static void _SaveWay(const Pathway& path, std::vector<TileCoord>& way);

    Lists _lists;
    int maxNodes = 0; // the expansion limit
    TileCoord _start;
    TileCoord _end;
    Pathway _pathway;
    Pathway _spare; // entries that saved lists gave up, for the lists of later searches
    std::vector<TileCoord> _tiles; // the saved path from its end back, then its way
    CostFunction _costFunction;
};

// The steps of every expansion, here so that the search folds them in.

inline CPathSeeker::Node* CPathSeeker::Lists::NewNode()
{
    MYLIB_CHECK_RETURN(usedCount < buf.size(), nullptr);
    Node* node = &buf[usedCount++];
    *node = Node();
    return node;
}

inline CPathSeeker::Node* CPathSeeker::Lists::TakeBest(uint32_t* tile)
{
    if (openCount <= 0)
        return nullptr;
    Node* best = open[1];
    *tile = openKeys[1].tile;
    Node* last = open[size_t(openCount)];
    const OpenKey key = openKeys[size_t(openCount)];
    open[size_t(openCount)] = nullptr;
    --openCount;
    if (openCount == 0)
        return best;

    // The last entry sinks from the top: to the right child only when it is strictly smaller than
    // the left, and only past a child strictly smaller than itself.
    int index = 1;
    for (;;) {
        const int left = index * 2;
        if (left > openCount)
            break;
        int child = left;
        if (left + 1 <= openCount && openKeys[size_t(left) + 1].f < openKeys[size_t(left)].f)
            child = left + 1;
        if (!(openKeys[size_t(child)].f < key.f))
            break;
        place(index, open[size_t(child)], openKeys[size_t(child)]);
        index = child;
    }
    place(index, last, key);
    return best;
}

inline CPathSeeker::Node* CPathSeeker::Lists::CloseBest()
{
    uint32_t tile = 0;
    Node* best = TakeBest(&tile);
    if (!best)
        return nullptr;
    // An open node's tile is always listed; only a full closed list refuses it.
    if (closedCount < capacity) {
        ++closedCount;
        closed[size_t(closedCount)] = best;
        map[tile].set(uint32_t(closedCount), closedStamp);
    } else {
        map[tile] = MapNode();
    }
    return best;
}
