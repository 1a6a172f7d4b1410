// A general A* search over a grid described by one question (size, start, end, a passability
// callback), with BlockAllocator, the pool its nodes come from. AStar uses the allocator it is
// given and never owns it; every node of a search goes back to the pool when the search ends, and
// its emptied tables pass to the next AStar made on the same thread. The allocator keeps its 16 KB
// chunks until it is cleared or destroyed; it never shrinks on free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class BlockAllocator
{
public:
    BlockAllocator();
    ~BlockAllocator();
    BlockAllocator(const BlockAllocator&) = delete;
    BlockAllocator& operator=(const BlockAllocator&) = delete;

    // Null for a size of 0 or less; above the largest block size the system allocator serves.
    void* allocate(int32_t size);
    // size must be the size given to allocate.
    void free(void* block, int32_t size);
    // Gives every chunk back to the system; the chunk table keeps its room.
    void clear();

    static constexpr int32_t kChunkSize = 16384;
    static constexpr int32_t kBlockSizeCount = 14;
    static constexpr int32_t kMaxBlockSize = 640;
    static const int32_t block_sizes_[kBlockSizeCount];

private:
    struct Block {
        Block* next;
    };
    struct Chunk {
        int32_t block_size;
        Block* blocks;
    };

    static uint8_t s_block_size_lookup_[kMaxBlockSize + 1];
    static bool s_block_size_lookup_initialized_;

    std::vector<Chunk> chunks_;
    // The blocks of a size's newest chunk that were never handed out, from next to end; a chunk is
    // cut lazily, in the order an eager cut would have listed its blocks.
    struct Uncut {
        char* next = nullptr;
        char* end = nullptr;
    };

    Block* free_lists_[kBlockSizeCount];
    Uncut uncut_[kBlockSizeCount];
};

class AStar
{
public:
    struct Vec2 {
        int32_t x = 0;
        int32_t y = 0;

        constexpr Vec2() = default;
        constexpr Vec2(int32_t px, int32_t py)
            : x(px)
            , y(py)
        {
        }
        constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
        constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
    };

    using Callback = std::function<bool(const Vec2&)>;

    struct Param {
        bool corner = false; // diagonal steps admitted
        int32_t height = 0; // rows
        int32_t width = 0; // columns
        Vec2 start_pos;
        Vec2 end_pos;
        Callback can_pass;
    };

    enum NodeState : int32_t {
        NOTEXIST = 0,
        IN_OPENLIST = 1,
        IN_CLOSEDLIST = 2,
    };

    struct Node {
        int32_t g = 0;
        int32_t h = 0;
        Vec2 pos;
        NodeState state = NOTEXIST;
        int32_t heap_index = -1; // the node's place in the open list while it is open
        Node* parent = nullptr;

        int32_t f() const { return g + h; }
    };

    explicit AStar(BlockAllocator* allocator);
    ~AStar();
    AStar(const AStar&) = delete;
    AStar& operator=(const AStar&) = delete;

    // The positions from the first step to the end (start excluded); empty when there is none.
    // Tries the paths that keep to the start's and the end's rows and columns first.
    std::vector<Vec2> find(const Param& param);
    std::vector<Vec2> find_path(const Param& param);

    bool can_reach(const Vec2& from, const Vec2& to, bool corner) const;
    bool can_reach(const Vec2& pos) const;
    void find_can_reach_pos(const Vec2& pos, bool corner, std::vector<Vec2>& out) const;
    bool is_vlid_param(const Param& param) const;
    bool get_node_index(const Node* node, size_t* index) const;
    void percolate_up(size_t index);

    int32_t get_step_value() const { return _step_value; }
    void set_step_value(int32_t value) { _step_value = value; }
    int32_t get_oblique_value() const { return _oblique_value; }
    void set_oblique_value(int32_t value) { _oblique_value = value; }

    void clear();

private:
    size_t cell_index(const Vec2& pos) const { return size_t(pos.x) + size_t(_width) * size_t(pos.y); }
    // One search of find_path, asking pass (the question's can_pass or what stands for it).
    template <class Pass> std::vector<Vec2> search(const Param& param, const Pass& pass);
    Node* pop_best();
    // Puts an open node at a place of the heap, with f its f.
    void place(size_t index, Node* node, int32_t f)
    {
        _open_list[index] = node;
        _open_f[index] = f;
        node->heap_index = int32_t(index);
    }
    void push_open(Node* node);
    Node* new_node(const Vec2& pos, Node* parent, int32_t g);

    int32_t _step_value = 10;
    int32_t _oblique_value = 14;
    int32_t _height = 0;
    int32_t _width = 0;
    Vec2 _end_pos;
    std::vector<Node*> _maps;
    std::vector<Node*> _nodes; // every node of the running search, to give back to the pool
    Callback _can_pass;
    std::vector<Node*> _open_list;
    // Beside each open entry, the f of its node, so that the heap compares without reaching the nodes.
    std::vector<int32_t> _open_f;
    BlockAllocator* _allocator;
};
