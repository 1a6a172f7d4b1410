/*
 * Finds a path on a grid with A* and takes the search's nodes from a pool of fixed-size blocks. A
 * search sizes its node table, then repeatedly pops the cheapest open node, closes it and opens or
 * improves its neighbours, until the end is popped or the open heap runs dry. The node table, the
 * heap and the node list point at the same pooled nodes, so clear() must empty all three before
 * the tables are reused or passed on. Grid size and passability callback are dropped with them, so
 * the neighbour queries depend on a running search.
 */
#include "src/control/AStar.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>

#include "mylib/common/output.h"

namespace
{

constexpr size_t kChunkTableGrowth = 128;

// The tables of the last search object that ended on this thread (the node table with every
// entry null, the other two empty), kept for the next one so that a search object made for one
// question need not fill and grow tables of its own.
struct SpareTables {
    std::vector<AStar::Node*> maps;
    std::vector<AStar::Node*> nodes;
    std::vector<AStar::Node*> open_list;
    std::vector<int32_t> open_f;
};
thread_local SpareTables t_spare;

} // namespace

// Must ascend and end with kMaxBlockSize, because the lookup built from it advances one entry at a
// time. The smallest size must still hold the link of a freed block.
const int32_t BlockAllocator::block_sizes_[BlockAllocator::kBlockSizeCount] = {
    16,
    32,
    64,
    96,
    128,
    160,
    192,
    224,
    256,
    320,
    384,
    448,
    512,
    640,
};
uint8_t BlockAllocator::s_block_size_lookup_[BlockAllocator::kMaxBlockSize + 1];
bool BlockAllocator::s_block_size_lookup_initialized_ = false;

BlockAllocator::BlockAllocator()
{
    chunks_.reserve(kChunkTableGrowth);
    std::fill(std::begin(free_lists_), std::end(free_lists_), nullptr);

    if (!s_block_size_lookup_initialized_) {
        int32_t index = 0;
        s_block_size_lookup_[0] = 0;
        // One advance per byte is enough because the sizes rise: 16 gives index 0, 17 moves on to
        // index 1 (32 bytes), and 100 gets index 4 (128 bytes).
        for (int32_t size = 1; size <= kMaxBlockSize; ++size) {
            if (size > block_sizes_[index])
                ++index;
            s_block_size_lookup_[size] = uint8_t(index);
        }
        s_block_size_lookup_initialized_ = true;
    }
}

BlockAllocator::~BlockAllocator()
{
    // Blocks above kMaxBlockSize came straight from malloc and are not listed here; each must go
    // back through free() before the allocator ends.
    for (const Chunk& chunk : chunks_)
        std::free(chunk.blocks);
}

void* BlockAllocator::allocate(int32_t size)
{
    if (size <= 0)
        return nullptr;
    if (size > kMaxBlockSize)
        return std::malloc(size_t(size));

    const int32_t index = s_block_size_lookup_[size];
    if (Block* block = free_lists_[index]) {
        // The link to the next free block lies in the first bytes of the freed block itself, so
        // taking one is a single pointer move.
        free_lists_[index] = block->next;
        return block;
    }
    // The newest chunk of the size hands out its blocks in address order, after every freed one.
    const int32_t block_size = block_sizes_[index];
    Uncut& uncut = uncut_[index];
    if (uncut.next < uncut.end) {
        char* block = uncut.next;
        uncut.next += block_size;
        return block;
    }

    // Room is made before the chunk is allocated, so the push_back below cannot reallocate and
    // throw while the new memory has no owner.
    if (chunks_.size() == chunks_.capacity())
        chunks_.reserve(chunks_.capacity() + kChunkTableGrowth);
    auto* memory = static_cast<char*>(std::malloc(kChunkSize));
    if (!memory)
        return nullptr;
    chunks_.push_back({ block_size, reinterpret_cast<Block*>(memory) });
    uncut.next = memory + block_size;
    // The end is rounded down to whole blocks: for 96 bytes, 16384 / 96 gives 170 blocks or 16320
    // bytes, and the last 64 bytes stay unused.
    uncut.end = memory + (kChunkSize / block_size) * block_size;
    return memory;
}

void BlockAllocator::free(void* block, int32_t size)
{
    if (!block || size <= 0)
        return;
    if (size > kMaxBlockSize) {
        std::free(block);
        return;
    }
    // The size alone picks the list. A 32-byte block given back as 64 would later be handed out as
    // 64 bytes and overrun its neighbour.
    const int32_t index = s_block_size_lookup_[size];
    auto* freed = static_cast<Block*>(block);
    freed->next = free_lists_[index];
    free_lists_[index] = freed;
}

void BlockAllocator::clear()
{
    for (const Chunk& chunk : chunks_)
        std::free(chunk.blocks);
    chunks_.clear();
    // The free lists and uncut ranges point into the chunks just released, so they must be reset
    // too; every pooled block still held by a caller is now invalid.
    std::fill(std::begin(free_lists_), std::end(free_lists_), nullptr);
    std::fill(std::begin(uncut_), std::end(uncut_), Uncut());
}

AStar::AStar(BlockAllocator* allocator)
    : _allocator(allocator)
{
    // The swap leaves the spare tables empty, so a second search object alive on the same thread
    // starts with tables of its own.
    _maps.swap(t_spare.maps);
    _nodes.swap(t_spare.nodes);
    _open_list.swap(t_spare.open_list);
    _open_f.swap(t_spare.open_f);
}

AStar::~AStar()
{
    clear();
    // Only after clear() is the node table all null, as the next owner expects. The larger set is
    // kept, and the smaller one is freed with this object.
    if (_maps.size() >= t_spare.maps.size()) {
        _maps.swap(t_spare.maps);
        _nodes.swap(t_spare.nodes);
        _open_list.swap(t_spare.open_list);
        _open_f.swap(t_spare.open_f);
    }
}

std::vector<AStar::Vec2> AStar::find(const Param& param)
{
    if (!is_vlid_param(param))
        return {};

    const Callback& can_pass = param.can_pass;
    const Vec2 start = param.start_pos;
    const Vec2 end = param.end_pos;
    // For start (1,1) and end (4,3) this admits columns 1 and 4 and rows 1 and 3. The cheap
    // comparison comes first, so the callback is not asked about other cells.
    auto on_cross = [&can_pass, start, end](const Vec2& pos) {
        return (pos.x == start.x || pos.x == end.x || pos.y == start.y || pos.y == end.y) && can_pass(pos);
    };
    Param straight;
    straight.corner = false;
    straight.height = param.height;
    straight.width = param.width;
    straight.start_pos = start;
    straight.end_pos = end;
    straight.can_pass = [&on_cross](const Vec2& pos) { return on_cross(pos); };
    std::vector<Vec2> path = search(straight, on_cross);
    // Also reached when start equals end, where both searches give an empty path. A path found on
    // the cross is returned even if diagonal steps would have been cheaper.
    if (path.empty())
        path = find_path(param);
    return path;
}

std::vector<AStar::Vec2> AStar::find_path(const Param& param)
{
    if (!is_vlid_param(param))
        return {};
    return search(param, param.can_pass);
}

template <class Pass> std::vector<AStar::Vec2> AStar::search(const Param& param, const Pass& pass)
{
    std::vector<Vec2> path;
    MYLIB_CHECK_RETURN(_allocator != nullptr, path);

    clear();
    _height = param.height;
    _width = param.width;
    _can_pass = param.can_pass;
    _end_pos = param.end_pos;
    // Every entry of the table is null between searches; it only grows.
    const size_t cells = size_t(_width) * size_t(_height);
    if (_maps.size() < cells)
        _maps.assign(cells, nullptr);

    // The start is opened without asking pass, so a search may begin on a blocked cell; the end is
    // entered as a neighbour and must pass.
    Node* start = new_node(param.start_pos, nullptr, 0);
    if (start) {
        start->h = 0;
        push_open(start);
    }

    // The neighbours in the order of the 3 by 3 window, the row above first; without diagonal
    // steps only the four straight ones can be admitted.
    static const Vec2 kWindow[]
        = { { -1, -1 }, { 0, -1 }, { 1, -1 }, { -1, 0 }, { 1, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } };
    static const Vec2 kStraight[] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };
    const Vec2* const steps = param.corner ? kWindow : kStraight;
    const size_t stepCount = param.corner ? std::size(kWindow) : std::size(kStraight);

    bool exhausted_pool = false;
    while (!_open_list.empty() && !exhausted_pool) {
        Node* current = pop_best();
        current->state = IN_CLOSEDLIST;

        // Tested when the end is popped, not when it is first seen, so a cheaper parent found
        // while it was open still counts.
        if (current->pos == param.end_pos) {
            size_t length = 0;
            for (const Node* node = current; node->parent; node = node->parent)
                ++length;
            path.resize(length);
            // Filled from the back, since parents lead from end to start: for start, A, B, end the
            // length is 3 and path[2] is the end, path[0] is A. The start has no parent and is
            // left out.
            for (const Node* node = current; node->parent; node = node->parent)
                path[--length] = node->pos;
            break;
        }

        const Vec2 at = current->pos;
        for (size_t i = 0; i < stepCount; ++i) {
            const Vec2 pos(at.x + steps[i].x, at.y + steps[i].y);
            if (pos.x < 0 || pos.x >= _width || pos.y < 0 || pos.y >= _height)
                continue;
            Node*& slot = _maps[cell_index(pos)];
            if (slot && slot->state == IN_CLOSEDLIST)
                continue;
            // A listed node passed when it was made; a diagonal step also needs both corner cells.
            const bool diagonal = steps[i].x != 0 && steps[i].y != 0;
            if (!slot && !pass(pos))
                continue;
            // From (2,2) to (3,3) both (3,2) and (2,3) must pass, so a path does not cut a blocked
            // corner.
            if (diagonal && !(pass(Vec2(pos.x, at.y)) && pass(Vec2(at.x, pos.y))))
                continue;

            const int32_t g = current->g + (diagonal ? _oblique_value : _step_value);
            if (slot) {
                // On equal cost the earlier parent stays. A lower g only lowers f, so moving the
                // node up is enough to restore the heap.
                if (slot->state == IN_OPENLIST && g < slot->g) {
                    slot->g = g;
                    slot->parent = current;
                    percolate_up(size_t(slot->heap_index));
                }
                continue;
            }
            Node* node = new_node(pos, current, g);
            if (!node) {
                // The break leaves only the neighbour loop; the flag ends the search, which then
                // returns an empty path just as when no way exists.
                exhausted_pool = true;
                break;
            }
            push_open(node);
        }
    }

    clear();
    return path;
}

bool AStar::can_reach(const Vec2& from, const Vec2& to, bool corner) const
{
    if (to.x < 0 || to.x >= _width || to.y < 0 || to.y >= _height)
        return false;
    const Node* node = _maps[cell_index(to)];
    if (node && node->state == IN_CLOSEDLIST)
        return false;

    // Meant for cells of the 3 by 3 window: a straight neighbour changes the coordinate sum by 1,
    // a diagonal one by 0 or 2. The cell itself also gives 0 and falls through to the corner case.
    if (std::abs((from.x + from.y) - (to.x + to.y)) == 1)
        return can_reach(to);
    if (!corner)
        return false;
    return can_reach(to) && can_reach(Vec2(to.x, from.y)) && can_reach(Vec2(from.x, to.y));
}

bool AStar::can_reach(const Vec2& pos) const
{
    if (pos.x < 0 || pos.x >= _width || pos.y < 0 || pos.y >= _height)
        return false;
    return _can_pass && _can_pass(pos);
}

void AStar::find_can_reach_pos(const Vec2& pos, bool corner, std::vector<Vec2>& out) const
{
    out.clear();
    // Only the low side is clipped here; cells past the right or lower edge are refused by
    // can_reach.
    for (int32_t y = std::max(pos.y - 1, 0); y <= pos.y + 1; ++y) {
        for (int32_t x = std::max(pos.x - 1, 0); x <= pos.x + 1; ++x) {
            const Vec2 to(x, y);
            if (can_reach(pos, to, corner))
                out.push_back(to);
        }
    }
}

bool AStar::is_vlid_param(const Param& param) const
{
    if (!param.can_pass || param.width < 1 || param.height < 1)
        return false;
    auto inside
        = [&param](const Vec2& pos) { return pos.x >= 0 && pos.x < param.width && pos.y >= 0 && pos.y < param.height; };
    return inside(param.start_pos) && inside(param.end_pos);
}

bool AStar::get_node_index(const Node* node, size_t* index) const
{
    // The open list holds at most one node per position: the one the table keeps there.
    const Vec2& pos = node->pos;
    if (pos.x < 0 || pos.x >= _width || pos.y < 0 || pos.y >= _height)
        return false;
    // Looked up by position, not by pointer; heap_index is current because place() writes it at
    // each move, so the heap need not be scanned.
    const Node* listed = _maps[cell_index(pos)];
    if (!listed || listed->state != IN_OPENLIST)
        return false;
    *index = size_t(listed->heap_index);
    return true;
}

void AStar::percolate_up(size_t index)
{
    if (index >= _open_list.size())
        return;
    Node* rising = _open_list[index];
    // Read from the node, not from _open_f, whose entry is stale after g was lowered; the final
    // place() writes the new value.
    const int32_t f = rising->f();
    while (index > 0) {
        const size_t parent = (index - 1) / 2;
        if (f >= _open_f[parent])
            break;
        place(index, _open_list[parent], _open_f[parent]);
        index = parent;
    }
    place(index, rising, f);
}

void AStar::push_open(Node* node)
{
    node->heap_index = int32_t(_open_list.size());
    _open_list.push_back(node);
    _open_f.push_back(node->f());
    percolate_up(_open_list.size() - 1);
}

void AStar::clear()
{
    // Must run while _width still holds the search's width, since cell_index needs it. Clearing
    // only the cells used spares a pass over the whole table.
    for (Node* node : _nodes) {
        _maps[cell_index(node->pos)] = nullptr;
        _allocator->free(node, int32_t(sizeof(Node)));
    }
    _nodes.clear();
    // In find() the stored callback refers to a local of that call, so it must not outlive the
    // search.
    _can_pass = nullptr;
    _open_list.clear();
    _open_f.clear();
    _height = 0;
    _width = 0;
}

AStar::Node* AStar::pop_best()
{
    Node* best = _open_list.front();
    Node* last = _open_list.back();
    const int32_t lastF = _open_f.back();
    _open_list.pop_back();
    _open_f.pop_back();
    const size_t count = _open_list.size();
    // Here best was also the last entry; going on would write to slot 0 of an empty heap.
    if (count == 0)
        return best;

    size_t index = 0;
    for (;;) {
        const size_t left = index * 2 + 1;
        if (left >= count)
            break;
        size_t child = left;
        if (left + 1 < count && _open_f[left + 1] < _open_f[left])
            child = left + 1;
        // The last entry sinks from the root past children that are smaller or equal. Popping from
        // f values 10, 20, 15, 30 lifts 15 to the root and leaves 15, 20, 30.
        if (_open_f[child] > lastF)
            break;
        place(index, _open_list[child], _open_f[child]);
        index = child;
    }
    place(index, last, lastF);
    return best;
}

AStar::Node* AStar::new_node(const Vec2& pos, Node* parent, int32_t g)
{
    void* memory = _allocator->allocate(int32_t(sizeof(Node)));
    MYLIB_CHECK_RETURN(memory != nullptr, nullptr);
    // The memory goes back to the pool without a destructor call, so Node must stay trivially
    // destructible.
    Node* node = new (memory) Node;
    node->g = g;
    // Estimates by the difference of the coordinate sums: from (1,2) to (4,6) with step 10 it is
    // 10 * |10 - 3| = 70. A cell whose sum equals the end's gets 0, however far away it is.
    node->h = _step_value * std::abs((_end_pos.x + _end_pos.y) - (pos.x + pos.y));
    node->pos = pos;
    node->state = IN_OPENLIST;
    node->parent = parent;
    _maps[cell_index(pos)] = node;
    _nodes.push_back(node);
    return node;
}
