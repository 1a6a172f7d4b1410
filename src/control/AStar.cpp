#include "src/control/AStar.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "mylib/common/output.h"

namespace
{

constexpr size_t kChunkTableGrowth = 128;

} // namespace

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
        free_lists_[index] = block->next;
        return block;
    }

    if (chunks_.size() == chunks_.capacity())
        chunks_.reserve(chunks_.capacity() + kChunkTableGrowth);
    auto* memory = static_cast<char*>(std::malloc(kChunkSize));
    if (!memory)
        return nullptr;

    const int32_t block_size = block_sizes_[index];
    const int32_t block_count = kChunkSize / block_size;
    for (int32_t i = 0; i < block_count; ++i) {
        auto* block = reinterpret_cast<Block*>(memory + i * block_size);
        block->next = i + 1 < block_count ? reinterpret_cast<Block*>(memory + (i + 1) * block_size) : nullptr;
    }
    auto* first = reinterpret_cast<Block*>(memory);
    chunks_.push_back({ block_size, first });
    free_lists_[index] = first->next;
    return first;
}

void BlockAllocator::free(void* block, int32_t size)
{
    if (!block || size <= 0)
        return;
    if (size > kMaxBlockSize) {
        std::free(block);
        return;
    }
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
    std::fill(std::begin(free_lists_), std::end(free_lists_), nullptr);
}

AStar::AStar(BlockAllocator* allocator)
    : _allocator(allocator)
{
}

AStar::~AStar()
{
    clear();
}

std::vector<AStar::Vec2> AStar::find(const Param& param)
{
    if (!is_vlid_param(param))
        return {};

    Param straight = param;
    straight.corner = false;
    const Vec2 start = param.start_pos;
    const Vec2 end = param.end_pos;
    const Callback& can_pass = param.can_pass;
    straight.can_pass = [&can_pass, start, end](const Vec2& pos) {
        bool on_cross = pos.x == start.x || pos.x == end.x || pos.y == start.y || pos.y == end.y;
        return on_cross && can_pass(pos);
    };
    std::vector<Vec2> path = find_path(straight);
    if (path.empty())
        path = find_path(param);
    return path;
}

std::vector<AStar::Vec2> AStar::find_path(const Param& param)
{
    std::vector<Vec2> path;
    if (!is_vlid_param(param))
        return path;
    MYLIB_CHECK_RETURN(_allocator != nullptr, path);

    clear();
    _height = param.height;
    _width = param.width;
    _can_pass = param.can_pass;
    _end_pos = param.end_pos;
    _maps.assign(size_t(_width) * size_t(_height), nullptr);

    Node* start = new_node(param.start_pos, nullptr, 0);
    if (start) {
        start->h = 0;
        _open_list.push_back(start);
    }

    std::vector<Vec2> around;
    around.reserve(8);
    bool exhausted_pool = false;
    while (!_open_list.empty() && !exhausted_pool) {
        Node* current = pop_best();
        current->state = IN_CLOSEDLIST;

        if (current->pos == param.end_pos) {
            for (const Node* node = current; node->parent; node = node->parent)
                path.push_back(node->pos);
            std::reverse(path.begin(), path.end());
            break;
        }

        find_can_reach_pos(current->pos, param.corner, around);
        for (const Vec2& pos : around) {
            const int32_t g = current->g + step_cost(current->pos, pos);
            Node* node = _maps[cell_index(pos)];
            if (node) {
                if (node->state == IN_OPENLIST && g < node->g) {
                    node->g = g;
                    node->parent = current;
                    size_t index = 0;
                    if (get_node_index(node, &index))
                        percolate_up(index);
                }
                continue;
            }
            node = new_node(pos, current, g);
            if (!node) {
                exhausted_pool = true;
                break;
            }
            _open_list.push_back(node);
            percolate_up(_open_list.size() - 1);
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
    for (size_t i = 0; i < _open_list.size(); ++i) {
        if (_open_list[i]->pos == node->pos) {
            *index = i;
            return true;
        }
    }
    return false;
}

void AStar::percolate_up(size_t index)
{
    if (index >= _open_list.size())
        return;
    while (index > 0) {
        const size_t parent = (index - 1) / 2;
        if (_open_list[index]->f() >= _open_list[parent]->f())
            break;
        std::swap(_open_list[index], _open_list[parent]);
        index = parent;
    }
}

void AStar::clear()
{
    for (Node* node : _maps) {
        if (node)
            _allocator->free(node, int32_t(sizeof(Node)));
    }
    _maps.clear();
    _can_pass = nullptr;
    _open_list.clear();
    _height = 0;
    _width = 0;
}

AStar::Node* AStar::pop_best()
{
    Node* best = _open_list.front();
    Node* last = _open_list.back();
    _open_list.pop_back();
    const size_t count = _open_list.size();
    if (count == 0)
        return best;

    _open_list[0] = last;
    size_t index = 0;
    for (;;) {
        const size_t left = index * 2 + 1;
        if (left >= count)
            break;
        size_t child = left;
        if (left + 1 < count && _open_list[left + 1]->f() < _open_list[left]->f())
            child = left + 1;
        if (_open_list[child]->f() > last->f())
            break;
        std::swap(_open_list[index], _open_list[child]);
        index = child;
    }
    return best;
}

AStar::Node* AStar::new_node(const Vec2& pos, Node* parent, int32_t g)
{
    void* memory = _allocator->allocate(int32_t(sizeof(Node)));
    MYLIB_CHECK_RETURN(memory != nullptr, nullptr);
    Node* node = new (memory) Node;
    node->g = g;
    node->h = _step_value * std::abs((_end_pos.x + _end_pos.y) - (pos.x + pos.y));
    node->pos = pos;
    node->state = IN_OPENLIST;
    node->parent = parent;
    _maps[cell_index(pos)] = node;
    return node;
}

int32_t AStar::step_cost(const Vec2& from, const Vec2& to) const
{
    return (from.x != to.x && from.y != to.y) ? _oblique_value : _step_value;
}
