// Small numeric facilities of the core library: the process-wide table of binomial coefficients (the
// blur weights read its rows), Fibonacci helpers, a seedable linear congruential generator and a
// pool of reusable integer ids. The table owns its rows until destroySingleton(); the allocator owns
// its entry array. Nothing here draws from the C library's random functions.
#pragma once

#include <cstdint>
#include <vector>

// Row n holds n choose 0 .. n choose n. Values are exact up to row 66; from row 67 on the middle
// entries exceed 64 bits and are stored as INT64_MAX (a rebuild that saturates logs one error).
// Requests for rows above kMaxRow are refused: the table grows quadratically.
class BinomialCoefficient
{
public:
    static constexpr int kMaxRow = 1024;

    static BinomialCoefficient* singleton();
    static void destroySingleton();

    // Rebuilds rows 0 to n + n / 2 when row n is not yet held.
    void calculateTo(int n);
    // n choose k; 0 (with a check failure) unless 0 <= k <= n <= kMaxRow.
    int64_t get(int n, int k);
    // The highest row held, -1 while empty.
    int maxRow() const { return _max_row; }

private:
    BinomialCoefficient() = default;

    std::vector<std::vector<int64_t>> _rows;
    int _max_row = -1;
};

// F(0) = F(1) = 1, F(n) = F(n - 1) + F(n - 2); 1 for n below 2. Results wrap modulo 2^32 beyond
// F(46).
uint32_t getFibonacciNumber(int n);
// F(1) + ... + F(n); 1 for n below 2. Wraps modulo 2^32 like getFibonacciNumber.
uint32_t getFibonacciSum(int n);

// value := (value * 16807 + 134775813) mod 2^64, read as signed, then the truncated remainder by
// 2^63 - 1, so values may be negative. The same seed always gives the same sequence.
class RandomNumber
{
public:
    // Seeds from two engine::arc4random() draws (top bits cleared): the first is the high word.
    RandomNumber();

    void setSeed(int64_t seed);
    int64_t getSeed() const { return _seed; }

    int64_t randomInt();
    int64_t nextRandom();
    // Steps the generator; the result lies in [min(a, b), max(a, b)], also over the whole int64 range.
    int64_t randomIntInRange(int64_t a, int64_t b);

private:
    void step();

    int64_t _seed = 0;
    int64_t _value = 0;
};

// Ids 1 to capacity (at most 2^31 - 1). Pop takes the lowest never-used id first, then freed ids
// in the order they were freed. Out-of-range ids and ids in the wrong state are ignored.
class IDAllocator
{
public:
    explicit IDAllocator(uint32_t capacity = 0);
    ~IDAllocator();
    IDAllocator(const IDAllocator&) = delete;
    IDAllocator& operator=(const IDAllocator&) = delete;

    // Discards the old state; every id of the new capacity is free.
    void Resize(uint32_t capacity);
    // The first free id, 0 when none is free.
    uint32_t Pop();
    // Takes that id when it is free; false when it is out of range or already in use.
    bool Pop(uint32_t id);
    // Gives back an id in use.
    void Push(uint32_t id);
    void Clear();

private:
    struct Entry {
        uint32_t prev;
        uint32_t next; // low 31 bits: the next id; top bit: in use
    };

    bool inUse(uint32_t id) const;
    uint32_t nextOf(uint32_t id) const;
    void setNext(uint32_t id, uint32_t next, bool used);
    void unlinkFree(uint32_t id);
    void unlinkUsed(uint32_t id);
    void pushUsedFront(uint32_t id);
    void pushFreeBack(uint32_t id);

    std::vector<Entry> _entries;
    uint32_t _capacity = 0;
    uint32_t _used_count = 0;
    uint32_t _free_head = 0;
    uint32_t _free_tail = 0;
    uint32_t _used_head = 0;
};
