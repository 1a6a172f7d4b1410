// Small numeric facilities of the core library: the process-wide table of binomial coefficients (the
// blur weights read its rows), Fibonacci helpers, a seedable linear congruential generator, a
// pool of reusable integer ids and the weighted set that drops and prizes draw from. The table owns
// its rows until destroySingleton(); the allocator owns its entry array. Nothing here draws from the
// C library's random functions.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/seams.h"
#include "mylib/common/output.h"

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

// A weighted set: values in insertion order, each with an integer weight of 1 or more, and their
// total. A value type, copied whole. Draws go through engine::arc4random.
template <class T> class ProbabilitySet
{
public:
    ProbabilitySet() = default;
    virtual ~ProbabilitySet() = default;
    ProbabilitySet(const ProbabilitySet&) = default;
    ProbabilitySet& operator=(const ProbabilitySet&) = default;

    virtual int getTotalProbability() const { return _total; }

    // A weight below 1 is refused and the set stays as it was; so is one that would carry the total
    // past the int range.
    void addData(const T& value, int prob)
    {
        MYLIB_CHECK_RETURN_VOID(prob > 0);
        MYLIB_CHECK_RETURN_VOID(prob <= std::numeric_limits<int>::max() - _total);
        _values.push_back(value);
        _weights.push_back(prob);
        _total += prob;
    }

    // A value drawn with the chance weight / total; an empty set gives T() with a check failure.
    T drawValue() const
    {
        MYLIB_CHECK_RETURN(_total > 0 && !_values.empty(), T());
        int target = int(engine::arc4random() % uint32_t(_total)) + 1;
        int sum = 0;
        for (std::size_t i = 0; i < _weights.size(); ++i) {
            sum += _weights[i];
            if (sum >= target)
                return _values[i];
        }
        return _values.back();
    }

    std::size_t size() const { return _values.size(); }
    bool empty() const { return _values.empty(); }
    const std::vector<T>& getValues() const { return _values; }
    const std::vector<int>& getWeights() const { return _weights; }
    // Calls f with each value and its weight in order while it returns true.
    void forEachData(const std::function<bool(const T&, int)>& f) const
    {
        MYLIB_CHECK_RETURN_VOID(f);
        for (std::size_t i = 0; i < _values.size(); ++i)
            if (!f(_values[i], _weights[i]))
                return;
    }

private:
    int _total = 0;
    std::vector<T> _values;
    std::vector<int> _weights;
};

// Counters and sums that stop at the ends of their type instead of wrapping.
template <typename T> T SaturatingAdd(T a, int64_t b)
{
    static_assert(std::is_integral<T>::value && sizeof(T) <= 4, "counters of 32 bits or fewer");
    const int64_t sum = int64_t(a) + b;
    if (sum > int64_t(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (sum < int64_t(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(sum);
}

inline int64_t SaturatingAdd64(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

template <typename T> T SaturatingMul(T a, int64_t b)
{
    static_assert(std::is_integral<T>::value && sizeof(T) <= 4, "counters of 32 bits or fewer");
    int64_t product = 0;
    if (__builtin_mul_overflow(int64_t(a), b, &product))
        return (a > 0) == (b > 0) ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
    if (product > int64_t(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    if (product < int64_t(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return T(product);
}
