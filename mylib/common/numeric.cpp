/*
 * Implements the number tables, the generator and the id pool on plain vectors and integer
 * arithmetic. The binomial table grows on demand: get calls calculateTo, which replaces all rows
 * at once. The generator keeps one value that step advances, and each draw is derived from it. The
 * id pool threads a free list and a used list through one entry array by index, so taking and
 * returning an id costs constant time.
 */
#include "mylib/common/numeric.h"

#include <limits>

#include "engine/seams.h"
#include "mylib/common/output.h"

namespace
{

BinomialCoefficient* g_binomial = nullptr;

constexpr int64_t kModulus = std::numeric_limits<int64_t>::max();
constexpr uint32_t kInUseBit = 0x80000000u;
constexpr uint32_t kIdMask = 0x7fffffffu;

int64_t SaturatingAdd(int64_t a, int64_t b, bool* saturated)
{
    int64_t sum;
    // Table entries are never negative, so an overflow can only go upward. A saturated entry plus
    // a positive neighbour overflows again and stays at the maximum.
    if (__builtin_add_overflow(a, b, &sum)) {
        *saturated = true;
        return kModulus;
    }
    return sum;
}

} // namespace

BinomialCoefficient* BinomialCoefficient::singleton()
{
    if (!g_binomial)
        g_binomial = new BinomialCoefficient();
    return g_binomial;
}

void BinomialCoefficient::destroySingleton()
{
    delete g_binomial;
    g_binomial = nullptr;
}

void BinomialCoefficient::calculateTo(int n)
{
    MYLIB_CHECK_RETURN_VOID(n >= 0 && n <= kMaxRow);
    if (n <= _max_row)
        return;

    // The extra half leaves room for slowly rising requests: after n = 32 gives 48 rows beyond row
    // 0, asking for row 40 returns early.
    const int last = n + n / 2;
    std::vector<std::vector<int64_t>> rows(std::size_t(last) + 1);
    bool saturated = false;
    rows[0].assign(1, 1);
    for (int i = 1; i <= last; ++i) {
        const std::vector<int64_t>& above = rows[std::size_t(i) - 1];
        std::vector<int64_t>& row = rows[std::size_t(i)];
        // Both ends of a row stay 1 and the inner loop fills the rest: 1 3 3 1 gives 1 4 6 4 1.
        row.assign(std::size_t(i) + 1, 1);
        for (int j = 1; j < i; ++j)
            row[std::size_t(j)] = SaturatingAdd(above[std::size_t(j) - 1], above[std::size_t(j)], &saturated);
    }
    // The old table stays in place until the new one is complete.
    _rows.swap(rows);
    _max_row = last;
    if (saturated)
        OutputString(
            OUTPUT_ERROR, 12, "binomial coefficients beyond row 66 exceed 64 bits, saturated (rows 0 to %d)", last);
}

int64_t BinomialCoefficient::get(int n, int k)
{
    MYLIB_CHECK_RETURN(n >= 0 && n <= kMaxRow, 0);
    MYLIB_CHECK_RETURN(k >= 0 && k <= n, 0);
    calculateTo(n);
    return _rows[std::size_t(n)][std::size_t(k)];
}

uint32_t getFibonacciNumber(int n)
{
    uint32_t previous = 1;
    uint32_t current = 1;
    for (int i = 2; i <= n; ++i) {
        const uint32_t next = previous + current;
        previous = current;
        current = next;
    }
    return current;
}

uint32_t getFibonacciSum(int n)
{
    if (n < 2)
        return 1;
    uint32_t previous = 1;
    uint32_t current = 1;
    // Starts with F(1) and leaves F(0) out: n = 4 gives 1 + 2 + 3 + 5 = 11.
    uint32_t sum = 1;
    for (int i = 2; i <= n; ++i) {
        const uint32_t next = previous + current;
        previous = current;
        current = next;
        sum += current;
    }
    return sum;
}

RandomNumber::RandomNumber()
{
    const uint64_t high = engine::arc4random() & kIdMask;
    const uint64_t low = engine::arc4random() & kIdMask;
    // With bit 31 of the high word cleared, the seed is never negative.
    setSeed(int64_t((high << 32) | low));
}

void RandomNumber::setSeed(int64_t seed)
{
    _seed = seed;
    _value = seed;
}

void RandomNumber::step()
{
    // Unsigned arithmetic makes the wrap well defined; signed overflow would not be. From a value
    // of 1 the next is 134792620.
    const uint64_t wrapped = uint64_t(_value) * 16807u + 134775813u;
    const int64_t value = int64_t(wrapped);
    _value = value % kModulus;
}

int64_t RandomNumber::randomInt()
{
    step();
    return _value;
}

int64_t RandomNumber::nextRandom()
{
    step();
    return _value;
}

int64_t RandomNumber::randomIntInRange(int64_t a, int64_t b)
{
    step();
    const int64_t lo = a < b ? a : b;
    const int64_t hi = a < b ? b : a;
    // Counts both ends, so 1 to 6 gives 6. The full int64 range wraps to 0, which must be caught
    // before the remainder divides by it.
    const uint64_t span = uint64_t(hi) - uint64_t(lo) + 1u;
    if (span == 0)
        return _value;
    // The floored remainder keeps negative values inside the range.
    uint64_t offset;
    // For the range 1 to 6, a value of 8 has offset 2 and gives 3, -1 has offset 5 and gives 6,
    // and -7 also gives 6. Adding 1 before negating keeps even the lowest int64 from overflowing.
    if (_value >= 0)
        offset = uint64_t(_value) % span;
    else
        offset = span - 1u - uint64_t(-(_value + 1)) % span;
    return int64_t(uint64_t(lo) + offset);
}

IDAllocator::IDAllocator(uint32_t capacity)
{
    Resize(capacity);
}

IDAllocator::~IDAllocator()
{
    Clear();
}

void IDAllocator::Resize(uint32_t capacity)
{
    // Clearing precedes the check, so a refused capacity leaves an empty pool.
    Clear();
    MYLIB_CHECK_RETURN_VOID(capacity <= kIdMask);
    if (capacity == 0)
        return;
    _entries.resize(std::size_t(capacity) + 1);
    // Index 0 is no id: as a link it means the end of a list.
    _entries[0] = Entry { 0, 0 };
    for (uint32_t id = 1; id <= capacity; ++id)
        _entries[id] = Entry { id - 1, id < capacity ? id + 1 : 0 };
    _capacity = capacity;
    _free_head = 1;
    _free_tail = capacity;
}

uint32_t IDAllocator::Pop()
{
    const uint32_t id = _free_head;
    if (id == 0)
        return 0;
    unlinkFree(id);
    pushUsedFront(id);
    return id;
}

bool IDAllocator::Pop(uint32_t id)
{
    // The range tests must come before inUse, which indexes the array unchecked.
    if (id == 0 || id > _capacity || inUse(id))
        return false;
    unlinkFree(id);
    pushUsedFront(id);
    return true;
}

void IDAllocator::Push(uint32_t id)
{
    if (id == 0 || id > _capacity || !inUse(id))
        return;
    unlinkUsed(id);
    pushFreeBack(id);
}

void IDAllocator::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<Entry>().swap(_entries);
    _capacity = 0;
    _used_count = 0;
    _free_head = 0;
    _free_tail = 0;
    _used_head = 0;
}

bool IDAllocator::inUse(uint32_t id) const
{
    return (_entries[id].next & kInUseBit) != 0;
}

uint32_t IDAllocator::nextOf(uint32_t id) const
{
    return _entries[id].next & kIdMask;
}

void IDAllocator::setNext(uint32_t id, uint32_t next, bool used)
{
    // Rewrites link and flag together, so a caller must pass the flag of the list the entry is in.
    _entries[id].next = (next & kIdMask) | (used ? kInUseBit : 0u);
}

void IDAllocator::unlinkFree(uint32_t id)
{
    const uint32_t prev = _entries[id].prev;
    const uint32_t next = nextOf(id);
    if (prev)
        setNext(prev, next, false);
    else
        _free_head = next;
    if (next)
        _entries[next].prev = prev;
    else
        _free_tail = prev;
}

void IDAllocator::unlinkUsed(uint32_t id)
{
    const uint32_t prev = _entries[id].prev;
    const uint32_t next = nextOf(id);
    if (prev)
        setNext(prev, next, true);
    else
        _used_head = next;
    // The used list keeps no tail, because entries join it only at the front.
    if (next)
        _entries[next].prev = prev;
    --_used_count;
}

void IDAllocator::pushUsedFront(uint32_t id)
{
    _entries[id].prev = 0;
    setNext(id, _used_head, true);
    if (_used_head)
        _entries[_used_head].prev = id;
    _used_head = id;
    ++_used_count;
}

void IDAllocator::pushFreeBack(uint32_t id)
{
    // Joining at the back delays reuse: with ids 1 to 3 all taken, returning 2 and then 1 makes
    // the next Pop give 2.
    _entries[id].prev = _free_tail;
    setNext(id, 0, false);
    if (_free_tail)
        setNext(_free_tail, id, false);
    else
        _free_head = id;
    _free_tail = id;
}

template class ProbabilitySet<unsigned int>;
