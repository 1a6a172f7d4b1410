/*
 * Checks four numeric helpers against worked-out values: a binomial table that grows on demand,
 * Fibonacci numbers with their sums, a seeded random generator and an allocator of integer ids.
 * The binomial table is a singleton and the random source a global hook, so the fixtures reset
 * them and no test depends on what ran before it. Case tables name the current case through
 * SCOPED_TRACE, which tells failures inside a loop apart. The expected random values follow from
 * one step, seed * 16807 + 134775813 in wrapping 64-bit arithmetic.
 */
#include "mylib/common/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/seams.h"

namespace
{

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
using Wide = unsigned __int128;

class BinomialCoefficientTest : public ::testing::Test
{
protected:
    // Dropping the table makes the next singleton() call start with no rows, which the checks for
    // a maxRow() of -1 rely on. Pointers taken from singleton() earlier are dead after this.
    void SetUp() override { BinomialCoefficient::destroySingleton(); }
    void TearDown() override { BinomialCoefficient::destroySingleton(); }
};

TEST_F(BinomialCoefficientTest, ExactValues)
{
    struct Case {
        int n, k;
        int64_t expected;
    };
    // 66 choose 33 is the largest entry of the last row that fits int64_t throughout; the middle
    // of row 67 is about 1.42e19, above the limit of about 9.22e18. The entries from row 90 show
    // that small coefficients in later rows stay exact.
    const Case cases[] = {
        { 0, 0, 1 },
        { 5, 2, 10 },
        { 40, 20, 137846528820 },
        { 66, 33, 7219428434016265740 },
        { 90, 1, 90 },
        { 90, 10, 5720645481903 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " choose " + std::to_string(c.k));
        EXPECT_EQ(BinomialCoefficient::singleton()->get(c.n, c.k), c.expected);
    }
}

TEST_F(BinomialCoefficientTest, GrowsByHalfAgainOnlyWhenTheRowIsMissing)
{
    BinomialCoefficient* table = BinomialCoefficient::singleton();
    EXPECT_EQ(table->maxRow(), -1);
    // Growth adds half of the requested row: 32 gives 32 + 16 = 48. Row 40 is then already
    // present, while row 60 is missing and takes the table to 60 + 30 = 90.
    table->calculateTo(32);
    EXPECT_EQ(table->maxRow(), 48);
    table->get(40, 20);
    EXPECT_EQ(table->maxRow(), 48);
    table->get(60, 30);
    EXPECT_EQ(table->maxRow(), 90);
}

TEST_F(BinomialCoefficientTest, RowsBeyond66SaturateWithOneError)
{
    engine::LogCapture log;
    BinomialCoefficient* table = BinomialCoefficient::singleton();
    // This single call builds rows up to 90 and so saturates many entries, yet one message is
    // expected for all of them. The capture has to exist before the call to see it.
    table->calculateTo(60);
    EXPECT_EQ(log.count("exceed 64 bits"), 1u);

    // The reference is Pascal's triangle in 128 bits, where even the middle of row 90, about
    // 1.04e26, is exact.
    std::vector<Wide> row { 1 };
    for (int n = 1; n <= 90; ++n) {
        // Filling with ones settles both edges of the row. The inner entries read the previous
        // row, which holds n values, so index k, at most n - 1, stays in range.
        std::vector<Wide> next(std::size_t(n) + 1, 1);
        for (int k = 1; k < n; ++k)
            next[std::size_t(k)] = row[std::size_t(k) - 1] + row[std::size_t(k)];
        row.swap(next);
        for (int k = 0; k <= n; ++k) {
            const Wide exact = row[std::size_t(k)];
            const int64_t expected = exact > Wide(kInt64Max) ? kInt64Max : int64_t(exact);
            ASSERT_EQ(table->get(n, k), expected) << n << " choose " << k;
        }
    }
}

TEST_F(BinomialCoefficientTest, RefusesArgumentsOutsideTheTable)
{
    struct Case {
        int n, k;
    };
    // A refused pair gives 0, which can't be mistaken for a coefficient, since the smallest one is
    // 1.
    const Case cases[] = { { 5, 6 }, { 5, -1 }, { -1, 0 }, { BinomialCoefficient::kMaxRow + 1, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " choose " + std::to_string(c.k));
        EXPECT_EQ(BinomialCoefficient::singleton()->get(c.n, c.k), 0);
    }
    BinomialCoefficient::singleton()->calculateTo(BinomialCoefficient::kMaxRow + 1);
    // A maxRow() still at -1 shows that neither the refused lookups nor the refused calculateTo
    // built anything.
    EXPECT_EQ(BinomialCoefficient::singleton()->maxRow(), -1);
}

TEST(Fibonacci, NumbersAndSums)
{
    struct Case {
        int n;
        uint32_t number, sum;
    };
    // The sum starts at index 1, so for 4 it is 1 + 2 + 3 + 5 = 11, and a negative index answers
    // like 0. Index 44 is the last whose sum fits uint32_t: the next would be 4807526974, above
    // 4294967295.
    const Case cases[] = {
        { -3, 1, 1 },
        { 0, 1, 1 },
        { 1, 1, 1 },
        { 2, 2, 3 },
        { 3, 3, 6 },
        { 4, 5, 11 },
        { 5, 8, 19 },
        { 10, 89, 231 },
        { 44, 1134903170u, 2971215071u },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        EXPECT_EQ(getFibonacciNumber(c.n), c.number);
        EXPECT_EQ(getFibonacciSum(c.n), c.sum);
    }
}

class RandomNumberTest : public ::testing::Test
{
protected:
    // The source installed by the seeding test refers to that test's locals, so it must not stay
    // in place for a later generator to draw from.
    void TearDown() override { engine::setRandomSource({}); }
};

TEST_F(RandomNumberTest, SeedsFromTwoDrawsWithTopBitsCleared)
{
    std::vector<uint32_t> draws { 0xFFFFFFFFu, 0x80000001u };
    std::size_t next = 0;
    engine::setRandomSource([&] { return draws[next++ % draws.size()]; });
    RandomNumber generator;
    // Construction alone takes both draws, the first for the high half. 0xFFFFFFFF becomes
    // 0x7FFFFFFF and 0x80000001 becomes 1, so the seed can't be negative.
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(generator.getSeed(), int64_t(0x7FFFFFFF00000001));
}

TEST_F(RandomNumberTest, StepsInWrappingArithmetic)
{
    struct Case {
        const char* name;
        int64_t seed, expected;
    };
    // From kInt64Max the product wraps to 2^63 - 16807; adding 134775813 gives 2^63 + 134759006,
    // which reads as a negative int64_t.
    const Case cases[] = {
        { "zero", 0, 134775813 },
        { "one", 1, 134792620 },
        { "wraps negative", kInt64Max, kInt64Min + 134759006 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomNumber generator;
        generator.setSeed(c.seed);
        EXPECT_EQ(generator.getSeed(), c.seed);
        EXPECT_EQ(generator.randomInt(), c.expected);
    }
}

TEST_F(RandomNumberTest, SameSeedSameSequenceThroughEitherStep)
{
    RandomNumber a;
    RandomNumber b;
    a.setSeed(987654321);
    b.setSeed(987654321);
    for (int i = 0; i < 20; ++i) {
        // Each generator alternates between the two methods, out of phase with the other, so the
        // sequences agree only if both methods advance the state in the same way.
        if (i % 2)
            ASSERT_EQ(a.randomInt(), b.nextRandom()) << "step " << i;
        else
            ASSERT_EQ(a.nextRandom(), b.randomInt()) << "step " << i;
    }
}

TEST_F(RandomNumberTest, RangeHoldsForNegativeValuesAndHugeSpans)
{
    // Seeded with the largest value, the first step is negative: kInt64Min + 134759006.
    struct Case {
        const char* name;
        int64_t a, b, expected;
    };
    // The offset from the lower bound is the step's remainder by the number of values, raised by
    // that number when negative. For 1 to 10 the step -9223372036720016802 leaves -2, which
    // becomes 8 and gives 9. The whole range has 2^64 values, a count that wraps to 0 in 64 bits,
    // so there the step itself is the answer.
    const Case cases[] = {
        { "small range", 1, 10, 9 },
        { "bounds swapped", 10, 1, 9 },
        { "single value", -5, -5, -5 },
        { "span above int64", -10, kInt64Max, 134759006 },
        { "span 2^64 - 1", kInt64Min, kInt64Max - 1, 134759005 },
        { "whole range", kInt64Min, kInt64Max, kInt64Min + 134759006 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomNumber generator;
        generator.setSeed(kInt64Max);
        EXPECT_EQ(generator.randomIntInRange(c.a, c.b), c.expected);
    }

    RandomNumber positive;
    positive.setSeed(0);
    // The first step from seed 0 is 134775813, and its remainder by 100 is 13.
    EXPECT_EQ(positive.randomIntInRange(0, 99), 13);

    RandomNumber generator;
    generator.setSeed(kInt64Max);
    for (int i = 0; i < 1000; ++i) {
        const int64_t value = generator.randomIntInRange(-3, 3);
        ASSERT_GE(value, -3) << "draw " << i;
        ASSERT_LE(value, 3) << "draw " << i;
    }
}

TEST(IDAllocator, FreeAndInUseLists)
{
    enum Kind { PopAny, PopId, Push };
    struct Op {
        Op(Kind k, uint32_t i, bool ok = false)
            : kind(k)
            , id(i)
            , succeeds(ok)
        {
        }
        Kind kind;
        uint32_t id; // the id for PopId and Push; the expected id for PopAny
        bool succeeds; // PopId only
    };
    struct Case {
        const char* name;
        uint32_t capacity;
        std::vector<Op> ops;
    };
    // Ids run from 1 to the capacity, and 0 means none is left. Freed ids queue up behind the
    // never-used ones. In the unlinking case the queue is 3, 5, 1, 4; taking 5 from its middle and
    // 4 from its end and then freeing 2 leaves 3, 1, 2.
    const Case cases[] = {
        { "pops ascending, then none", 3, { { PopAny, 1 }, { PopAny, 2 }, { PopAny, 3 }, { PopAny, 0 } } },
        { "freed ids come back in order freed", 3,
            { { PopAny, 1 }, { PopAny, 2 }, { PopAny, 3 }, { Push, 2 }, { Push, 1 }, { PopAny, 2 }, { PopAny, 1 },
                { PopAny, 0 } } },
        { "never-used ids before freed ones", 3,
            { { PopAny, 1 }, { Push, 1 }, { PopAny, 2 }, { PopAny, 3 }, { PopAny, 1 } } },
        { "pop a given id", 3, { { PopId, 2, true }, { PopAny, 1 }, { PopAny, 3 }, { PopAny, 0 } } },
        { "pop a given id refused", 3,
            { { PopId, 2, true }, { PopId, 2, false }, { PopId, 0, false }, { PopId, 4, false }, { PopAny, 1 } } },
        { "push of an id not in use is ignored", 3,
            { { Push, 2 }, { Push, 0 }, { Push, 9 }, { PopAny, 1 }, { PopAny, 2 }, { PopAny, 3 }, { Push, 3 },
                { Push, 3 }, { PopAny, 3 }, { PopAny, 0 } } },
        { "unlinks from anywhere in either list", 5,
            { { PopAny, 1 }, { PopAny, 2 }, { PopAny, 3 }, { PopAny, 4 }, { PopAny, 5 }, { Push, 3 }, { Push, 5 },
                { Push, 1 }, { Push, 4 }, { PopId, 5, true }, { PopId, 4, true }, { Push, 2 }, { PopAny, 3 },
                { PopAny, 1 }, { PopAny, 2 }, { PopAny, 0 }, { Push, 4 }, { Push, 5 }, { PopAny, 4 }, { PopAny, 5 } } },
        { "capacity 0", 0, { { PopAny, 0 }, { PopId, 1, false }, { Push, 1 }, { PopAny, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDAllocator ids(c.capacity);
        for (std::size_t i = 0; i < c.ops.size(); ++i) {
            const Op& op = c.ops[i];
            SCOPED_TRACE("op " + std::to_string(i));
            if (op.kind == PopAny)
                EXPECT_EQ(ids.Pop(), op.id);
            else if (op.kind == PopId)
                EXPECT_EQ(ids.Pop(op.id), op.succeeds);
            else
                ids.Push(op.id);
        }
    }
}

TEST(IDAllocator, ResizeAndClearDiscardTheState)
{
    IDAllocator ids(2);
    EXPECT_EQ(ids.Pop(), 1u);
    // Id 1 is still in use here, but resizing forgets that and hands it out again.
    ids.Resize(3);
    EXPECT_EQ(ids.Pop(), 1u);
    EXPECT_EQ(ids.Pop(), 2u);
    EXPECT_EQ(ids.Pop(), 3u);
    ids.Clear();
    // After Clear there is no id to pop, and pushing 1 doesn't bring one back, just as with
    // capacity 0.
    EXPECT_EQ(ids.Pop(), 0u);
    ids.Push(1);
    EXPECT_FALSE(ids.Pop(1));
}

} // namespace
