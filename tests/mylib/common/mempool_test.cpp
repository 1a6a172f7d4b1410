/*
 * Tests the memory pool's size classes, page requests, block reuse and byte accounting, and its
 * behaviour when the system refuses memory. A replaceable system allocator records the requested
 * sizes and can refuse them, so the tests see exactly what the pool asks for. Most tests drive a
 * fresh _MemPool directly: _Init first, then allocate and free, with the used-byte count returning
 * to zero. The last two cover the locked pool under threads and the shared instances.
 */
#include "mylib/common/mempool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "mylib/common/output.h"
#include "support/outputmask.h"

namespace
{

// The system allocator seen by the pool: every request is recorded, and requests can be refused
// by size (0 refuses nothing) or all at once.
std::vector<std::size_t> g_requests;
std::size_t g_refused_size = 0;
bool g_refuse_all = false;

void* RecordingAlloc(std::size_t size)
{
    // Recorded before the refusal check, so refused requests appear in the list too.
    g_requests.push_back(size);
    if (g_refuse_all || size == g_refused_size)
        return nullptr;
    return std::malloc(size);
}

class MemPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_requests.clear();
        g_refused_size = 0;
        g_refuse_all = false;
        SetMemPoolSystemAlloc(RecordingAlloc);
    }
    // Null brings back the default allocator, so later users of the pool are not recorded.
    void TearDown() override { SetMemPoolSystemAlloc(nullptr); }

    testing_support::OutputMaskGuard _mask { 0xff000000u };
};

TEST_F(MemPoolTest, BlockSizesMapToTheirClass)
{
    struct Case {
        uint32_t size;
        int cls;
    };
    // Sizes include the block header. Classes are 8 bytes apart up to 256, and from there each
    // doubling of the size is split into 16 classes, 16 bytes apart up to 512 and 512 bytes apart
    // above 8192. For example, 8705 is one byte past the first 512-byte step above 8192, so it
    // moves from class 112 to 113.
    const Case cases[] = {
        { 1, 0 },
        { 8, 0 },
        { 9, 1 },
        { 16, 1 },
        { 17, 2 },
        { 256, 31 },
        { 257, 32 },
        { 512, 47 },
        { 513, 48 },
        { 1024, 63 },
        { 1025, 64 },
        { 2048, 79 },
        { 2049, 80 },
        { 4096, 95 },
        { 4097, 96 },
        { 8192, 111 },
        { 8193, 112 },
        { 8704, 112 },
        { 8705, 113 },
        { 16384, 127 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        EXPECT_EQ(_MemPool::_FindTableIndex(c.size), c.cls);
    }
}

TEST_F(MemPoolTest, AllocationTakesAPageOfItsClassOrGoesToTheSystem)
{
    struct Case {
        std::size_t length;
        uint32_t using_bytes;
        std::size_t system_request;
    };
    // Eight header bytes are added to the length, and length 0 counts as 1, hence 9. Pages grow
    // with the class. 16377 plus 8 exceeds the 16384 limit, so that block is requested from the
    // system at its exact size.
    const Case cases[] = {
        { 0, 9, 4096 }, // class 1
        { 248, 256, 4096 }, // class 31
        { 249, 257, 8192 }, // class 32
        { 1500, 1508, 16384 }, // class 71
        { 16376, 16384, 65536 }, // class 127
        { 16377, 16385, 16385 }, // above the threshold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        _MemPool pool;
        pool._Init();
        // Drops what _Init itself requested, so the list holds just the page or block of the
        // allocation.
        g_requests.clear();
        void* block = pool._Allocate(c.length);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xab, c.length);
        EXPECT_EQ(pool._GetUsingBytes(), c.using_bytes);
        EXPECT_EQ(g_requests, std::vector<std::size_t> { c.system_request });
        pool._Free(block);
        EXPECT_EQ(pool._GetUsingBytes(), 0u);
    }
}

TEST_F(MemPoolTest, PageIsCarvedIntoElementsInAddressOrder)
{
    _MemPool pool;
    pool._Init();
    g_requests.clear();
    char* blocks[5];
    // With the header a block takes 16384 bytes, so a 64 KB page holds four and the fifth block
    // needs a second page.
    for (char*& b : blocks)
        b = static_cast<char*>(pool._Allocate(16376));
    // Stops before the fifth block, whose distance to the fourth depends on where the system
    // placed the second page.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(blocks[i] - blocks[i - 1], 16384);
    EXPECT_EQ(g_requests, (std::vector<std::size_t> { 65536, 65536 }));
    EXPECT_EQ(pool._GetUsingBytes(), 5u * 16384u);
    for (char* b : blocks)
        pool._Free(b);
    EXPECT_EQ(pool._GetUsingBytes(), 0u);
}

TEST_F(MemPoolTest, ReleasedBlocksAreReusedAndReleasedOnlyOnce)
{
    _MemPool pool;
    pool._Init();
    void* a = pool._Allocate(40);
    void* b = pool._Allocate(40);
    EXPECT_EQ(pool._GetUsingBytes(), 96u);
    pool._Free(a);
    // Releasing the same block again, or null, must change neither the count nor the free list.
    pool._Free(a);
    pool._Free(nullptr);
    EXPECT_EQ(pool._GetUsingBytes(), 48u);
    g_requests.clear();
    // With the header, 33 becomes 41 and 40 becomes 48, and both fall in class 5.
    EXPECT_EQ(pool._Allocate(33), a); // same class, taken back from the free list
    EXPECT_TRUE(g_requests.empty());
    pool._Free(a);
    pool._Free(b);
    EXPECT_EQ(pool._GetUsingBytes(), 0u);
}

// A refused request returns null without changing the used bytes, and the same request succeeds
// once memory is available again.
TEST_F(MemPoolTest, ExhaustedSystemGivesNullAndLeavesThePoolUsable)
{
    _MemPool pool;
    pool._Init();
    void* kept = pool._Allocate(100);
    ASSERT_NE(kept, nullptr);

    g_refuse_all = true;
    EXPECT_EQ(pool._Allocate(300), nullptr); // a page of a new class
    EXPECT_EQ(pool._Allocate(20000), nullptr); // a block above the threshold
    EXPECT_EQ(pool._GetUsingBytes(), 108u);
    g_refuse_all = false;

    void* block = pool._Allocate(300);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 300);
    EXPECT_EQ(pool._GetUsingBytes(), 108u + 308u);
    pool._Free(block);
    pool._Free(kept);
    EXPECT_EQ(pool._GetUsingBytes(), 0u);
}

TEST_F(MemPoolTest, PageWithoutBookkeepingNodeIsGivenBack)
{
    // A new page needs a bookkeeping node besides its own memory. If the node cannot be had, the
    // page must not stay half registered.
    _MemPool pool;
    pool._Init();
    // Class 32 carves 30 elements from each 8 KB page; 255 pages use up the first chunk's nodes.
    std::vector<void*> blocks;
    // With the header a block takes 272 bytes, and 8192 / 272 leaves room for 30.
    for (int i = 0; i < 255 * 30; ++i)
        blocks.push_back(pool._Allocate(264));
    const uint32_t used = pool._GetUsingBytes();

    g_refused_size = 4096; // the next bookkeeping chunk
    g_requests.clear();
    EXPECT_EQ(pool._Allocate(264), nullptr);
    // The page is obtained first and the node chunk second, so the refusal arrives when the pool
    // already holds the page.
    EXPECT_EQ(g_requests, (std::vector<std::size_t> { 8192, 4096 }));
    EXPECT_EQ(pool._GetUsingBytes(), used);

    g_refused_size = 0;
    void* block = pool._Allocate(264);
    ASSERT_NE(block, nullptr);
    blocks.push_back(block);
    for (void* b : blocks)
        pool._Free(b);
    EXPECT_EQ(pool._GetUsingBytes(), 0u);
}

TEST_F(MemPoolTest, OversizedLengthIsRefused)
{
    engine::LogCapture log;
    _MemPool pool;
    pool._Init();
    // 2^31 bytes is one more than a signed 32-bit size can hold; the request fails a check and
    // leaves the count at zero.
    EXPECT_EQ(pool._Allocate(std::size_t(0x80000000u)), nullptr);
    EXPECT_TRUE(log.contains("check failed"));
    EXPECT_EQ(pool._GetUsingBytes(), 0u);
}

TEST_F(MemPoolTest, LockedPoolCountsBlocksOfSeveralThreads)
{
    // The recording allocator appends to a plain vector, which several threads must not do at
    // once.
    SetMemPoolSystemAlloc(nullptr);
    MemPoolMT pool;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, t] {
            std::vector<void*> blocks;
            // The size ranges of the threads overlap, 8 to 207 for the first and 32 to 231 for the
            // last, so they compete for the same classes.
            for (int i = 0; i < 200; ++i)
                blocks.push_back(pool.Allocate(std::size_t(8 * (t + 1) + i)));
            for (void* b : blocks)
                pool.Free(b);
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(pool.GetUsingBytes(), 0u);
}

// Valid indexes run from 0 to 3, and the same index returns the same pool. Each index outside that
// range gives null and logs one failed check.
TEST_F(MemPoolTest, SharedPoolsAreFourPerKind)
{
    engine::LogCapture log;
    EXPECT_EQ(MemPoolST::DefaultInst(2), MemPoolST::DefaultInst(2));
    EXPECT_NE(MemPoolST::DefaultInst(0), MemPoolST::DefaultInst(3));
    EXPECT_NE(MemPoolMT::DefaultInst(1), nullptr);
    EXPECT_EQ(MemPoolST::DefaultInst(4), nullptr);
    EXPECT_EQ(MemPoolMT::DefaultInst(-1), nullptr);
    EXPECT_EQ(log.count("check failed"), 2u);
}

} // namespace
