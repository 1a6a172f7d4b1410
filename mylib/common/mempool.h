// Size-class allocator for many small and medium blocks: blocks up to 16 KB (header included) come
// from 128 free lists fed by pages the pool owns until it is destroyed; larger blocks go straight
// to the system allocator. _MemPool and MemPoolST are for one thread at a time, MemPoolMT locks.
// A pool never hands out memory it failed to get: an exhausted system allocator gives null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mylib/common/thread.h"

// The system allocator behind pages, bookkeeping chunks and large blocks; tests replace it to
// simulate exhaustion. Null restores malloc. Memory is always given back with free.
using MemPoolSystemAlloc = void* (*)(std::size_t size);
void SetMemPoolSystemAlloc(MemPoolSystemAlloc alloc);

// Bump allocator of 16-byte bookkeeping nodes, 255 to a 4 KB chunk; nodes are never freed one by one.
class _ChunkAllocator
{
public:
    _ChunkAllocator();
    ~_ChunkAllocator();
    _ChunkAllocator(const _ChunkAllocator&) = delete;
    _ChunkAllocator& operator=(const _ChunkAllocator&) = delete;

    void* AllocChunkNode();

private:
    bool TakeChunk();

    char* _chunk = nullptr;
    uint32_t _offset = 0;
};

// One size class: fixed-size elements carved from pages of the class's page size.
class _FreeTable
{
public:
    _FreeTable() = default;
    ~_FreeTable();
    _FreeTable(const _FreeTable&) = delete;
    _FreeTable& operator=(const _FreeTable&) = delete;

    void _Initialize(_ChunkAllocator* chunks, uint32_t elementSize, uint32_t pageSize);
    void* _Allocate();
    void _Free(void* element);

private:
    struct PageNode {
        void* page;
        PageNode* next;
    };

    _ChunkAllocator* _chunks = nullptr;
    uint32_t _page_size = 0;
    uint32_t _element_size = 0;
    PageNode* _pages = nullptr;
    char* _free_head = nullptr;
};

class _MemPool
{
public:
    static constexpr int kTableCount = 128;

    _MemPool() = default;
    _MemPool(const _MemPool&) = delete;
    _MemPool& operator=(const _MemPool&) = delete;

    void _Init();
    void* _Allocate(std::size_t length);
    void _Free(void* address);
    static int _FindTableIndex(uint32_t size);
    uint32_t _GetUsingBytes() const { return _using_bytes; }

private:
    _ChunkAllocator _chunks;
    _FreeTable _tables[kTableCount];
    uint32_t _threshold = 0;
    uint32_t _using_bytes = 0;
};

class IMemPool
{
public:
    virtual ~IMemPool() = default;
    virtual void* Allocate(std::size_t length) = 0;
    virtual void Free(void* address) = 0;
};

class MemPoolST : public IMemPool
{
public:
    MemPoolST() { _pool._Init(); }

    void* Allocate(std::size_t length) override { return _pool._Allocate(length); }
    void Free(void* address) override { _pool._Free(address); }

    // One of four process-wide pools, k from 0 to 3; null for any other k.
    static MemPoolST* DefaultInst(int k);

private:
    _MemPool _pool;
};

class MemPoolMT : public IMemPool
{
public:
    MemPoolMT() { _pool._Init(); }

    void* Allocate(std::size_t length) override;
    void Free(void* address) override;
    uint32_t GetUsingBytes();

    // One of four process-wide pools, k from 0 to 3; null for any other k.
    static MemPoolMT* DefaultInst(int k);

private:
    _MemPool _pool;
    Mutexes _lock;
};
