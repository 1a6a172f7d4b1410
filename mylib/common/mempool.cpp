/*
 * Serves a request by adding an 8-byte header, mapping the total to a size class and popping an
 * element from that class's free list, which is refilled with a new page when empty. The header
 * keeps the total size, so freeing finds the same list, or the system's free, without being told
 * the length. Freed small blocks return to their list, and pages are released only with the pool.
 * The nodes that record the pages live in the chunk allocator, so _MemPool must declare it before
 * the tables to have it destroyed after them.
 */
#include "mylib/common/mempool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "mylib/common/output.h"

namespace
{

constexpr uint32_t kChunkSize = 4096;
constexpr uint32_t kChunkHeader = 16;
constexpr uint32_t kNodeSize = 16;
// The last offset at which a whole node still fits: 4080, which gives 255 nodes from offset 16 on.
constexpr uint32_t kLastNodeOffset = kChunkSize - kNodeSize;
constexpr uint32_t kPageUnit = 4096;
constexpr uint32_t kMinElementSize = 16;
constexpr uint32_t kBlockHeader = 8;
// The free-list link lies behind the header word, so linking a freed block leaves its cleared
// header intact.
constexpr uint32_t kLinkOffset = 8;
constexpr uint32_t kPoolThreshold = 16384;
// The header word holds size * 2 + 1, so a block size must stay below 2^31.
constexpr std::size_t kMaxLength = 0x7fffffffu - kBlockHeader;

std::atomic<MemPoolSystemAlloc> g_system_alloc { nullptr };

void* SystemAlloc(std::size_t size)
{
    // Read once, so that the pointer tested is the pointer called even if another thread replaces
    // it meanwhile.
    MemPoolSystemAlloc alloc = g_system_alloc.load();
    return alloc ? alloc(size) : std::malloc(size);
}

struct ChunkHead {
    uintptr_t flag;
    char* previous;
};

char*& LinkOf(char* element)
{
    return *reinterpret_cast<char**>(element + kLinkOffset);
}

uint32_t& HeaderOf(char* block)
{
    return *reinterpret_cast<uint32_t*>(block);
}

} // namespace

void SetMemPoolSystemAlloc(MemPoolSystemAlloc alloc)
{
    g_system_alloc.store(alloc);
}

_ChunkAllocator::_ChunkAllocator()
{
    // Not final: _chunk stays null and AllocChunkNode tries again on its next call.
    if (!TakeChunk())
        OutputString(OUTPUT_ERROR, 8, "memory pool: no memory for the first bookkeeping chunk");
}

_ChunkAllocator::~_ChunkAllocator()
{
    while (_chunk) {
        char* previous = reinterpret_cast<ChunkHead*>(_chunk)->previous;
        std::free(_chunk);
        _chunk = previous;
    }
}

bool _ChunkAllocator::TakeChunk()
{
    char* chunk = static_cast<char*>(SystemAlloc(kChunkSize));
    if (!chunk)
        return false;
    auto* head = reinterpret_cast<ChunkHead*>(chunk);
    head->flag = 1;
    head->previous = _chunk;
    _chunk = chunk;
    _offset = kChunkHeader;
    return true;
}

void* _ChunkAllocator::AllocChunkNode()
{
    // The offset refers to the newest chunk only; older ones are full and stay linked just for the
    // destructor.
    if ((!_chunk || _offset > kLastNodeOffset) && !TakeChunk())
        return nullptr;
    void* node = _chunk + _offset;
    _offset += kNodeSize;
    return node;
}

_FreeTable::~_FreeTable()
{
    for (PageNode* node = _pages; node; node = node->next)
        std::free(node->page);
}

void _FreeTable::_Initialize(_ChunkAllocator* chunks, uint32_t elementSize, uint32_t pageSize)
{
    _chunks = chunks;
    _page_size = (pageSize + kPageUnit - 1) / kPageUnit * kPageUnit;
    _element_size = elementSize < kMinElementSize ? kMinElementSize : elementSize;
}

void* _FreeTable::_Allocate()
{
    if (!_free_head) {
        // A class of 24 bytes gets 170 elements from a 4096-byte page and leaves 16 bytes unused.
        // A table that was never initialized counts 0 and gives null.
        const uint32_t count = _element_size ? _page_size / _element_size : 0;
        if (!_chunks || count == 0)
            return nullptr;
        // The page comes first: a node taken for a page that then fails would be lost for good.
        char* page = static_cast<char*>(SystemAlloc(_page_size));
        if (!page)
            return nullptr;
        auto* node = static_cast<PageNode*>(_chunks->AllocChunkNode());
        if (!node) {
            std::free(page);
            return nullptr;
        }
        std::memset(page, 0, _page_size);
        node->page = page;
        node->next = _pages;
        _pages = node;
        // Chains the elements in address order; the last one is ended separately below.
        for (uint32_t i = 0; i + 1 < count; ++i)
            LinkOf(page + i * _element_size) = page + (i + 1) * _element_size;
        LinkOf(page + (count - 1) * _element_size) = nullptr;
        _free_head = page;
    }
    char* element = _free_head;
    _free_head = LinkOf(element);
    return element;
}

void _FreeTable::_Free(void* element)
{
    char* e = static_cast<char*>(element);
    LinkOf(e) = _free_head;
    _free_head = e;
}

void _MemPool::_Init()
{
    struct Band {
        int lastClass;
        uint32_t step;
        uint32_t pageSize;
    };
    // Last class index, size step and page size of each band. The bands end at 256, 512, 1024,
    // 2048, 4096, 8192 and 16384 bytes and must stay in step with the limits in _FindTableIndex.
    static const Band kBands[] = {
        { 31, 8, 4096 },
        { 47, 16, 8192 },
        { 63, 32, 8192 },
        { 79, 64, 16384 },
        { 95, 128, 32768 },
        { 111, 256, 65536 },
        { 127, 512, 65536 },
    };
    int cls = 0;
    uint32_t size = 0;
    for (const Band& band : kBands) {
        for (; cls <= band.lastClass; ++cls) {
            size += band.step;
            _tables[cls]._Initialize(&_chunks, size, band.pageSize);
        }
    }
    _threshold = kPoolThreshold;
}

// Gives the smallest class that holds the size, header included. For 300 it is (300 - 257) / 16 +
// 32 = 34, whose elements have 256 + 3 * 16 = 304 bytes. Sizes above 16384 would run past the last
// table; callers compare with _threshold first.
int _MemPool::_FindTableIndex(uint32_t size)
{
    if (size == 0)
        return 0;
    if (size <= 256)
        return int((size - 1) / 8);
    if (size <= 512)
        return int((size - 257) / 16 + 32);
    if (size <= 1024)
        return int((size - 513) / 32 + 48);
    if (size <= 2048)
        return int((size - 1025) / 64 + 64);
    if (size <= 4096)
        return int((size - 2049) / 128 + 80);
    if (size <= 8192)
        return int((size - 4097) / 256 + 96);
    return int((size - 8193) / 512 + 112);
}

void* _MemPool::_Allocate(std::size_t length)
{
    MYLIB_CHECK_RETURN(length <= kMaxLength, nullptr);
    if (length == 0)
        length = 1;
    const uint32_t size = uint32_t(length) + kBlockHeader;
    char* block;
    if (size > _threshold)
        block = static_cast<char*>(SystemAlloc(size));
    else
        block = static_cast<char*>(_tables[_FindTableIndex(size)]._Allocate());
    if (!block)
        return nullptr;
    // Only the header is cleared. The caller's bytes may hold old contents or a former list link.
    std::memset(block, 0, kBlockHeader);
    // The low bit marks a block in use: 100 requested bytes make a size of 108 and a header of
    // 217, and 217 / 2 gives 108 back.
    HeaderOf(block) = size * 2 + 1;
    _using_bytes += size;
    return block + kBlockHeader;
}

void _MemPool::_Free(void* address)
{
    if (!address)
        return;
    char* block = static_cast<char*>(address) - kBlockHeader;
    const uint32_t header = HeaderOf(block);
    if ((header & 1) == 0)
        return;
    const uint32_t size = header / 2;
    _using_bytes -= size;
    // Must be the same test as in _Allocate, since it decides whether the block came from the
    // system or from a table.
    if (size > _threshold) {
        std::free(block);
        return;
    }
    // An even header makes a repeated free return early for as long as the block waits in the
    // list.
    HeaderOf(block) = 0;
    _tables[_FindTableIndex(size)]._Free(block);
}

MemPoolST* MemPoolST::DefaultInst(int k)
{
    MYLIB_CHECK_RETURN(k >= 0 && k < 4, nullptr);
    static MemPoolST pools[4];
    return &pools[k];
}

void* MemPoolMT::Allocate(std::size_t length)
{
    MutexesGuard guard(_lock);
    return _pool._Allocate(length);
}

void MemPoolMT::Free(void* address)
{
    MutexesGuard guard(_lock);
    _pool._Free(address);
}

uint32_t MemPoolMT::GetUsingBytes()
{
    MutexesGuard guard(_lock);
    return _pool._GetUsingBytes();
}

MemPoolMT* MemPoolMT::DefaultInst(int k)
{
    MYLIB_CHECK_RETURN(k >= 0 && k < 4, nullptr);
    static MemPoolMT pools[4];
    return &pools[k];
}
