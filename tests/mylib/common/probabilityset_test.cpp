/*
 * Checks ProbabilitySet, a list of values with integer weights from which one is drawn at random.
 * The fixture opens the output mask fully, so that failed checks reach the log capture, and
 * nextDraw replaces the random source with a constant, which makes every draw predictable. Refused
 * input has to leave the values, the weights and the total as they were.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/seams.h"
#include "mylib/common/numeric.h"
#include "mylib/common/output.h"

namespace
{

class ProbabilitySetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _saved_mask = GetOutputMask();
        // Zero thresholds let check failures through; their level would otherwise be filtered out
        // and the log assertions would find nothing.
        SetOutputMask(0xff000000u);
        _log = std::make_unique<engine::LogCapture>();
    }

    void TearDown() override
    {
        engine::setRandomSource({});
        _log.reset();
        SetOutputMask(_saved_mask);
    }

    // Fixes the number behind every following draw until it is called again or TearDown runs.
    static void nextDraw(uint32_t value)
    {
        engine::setRandomSource([value] { return value; });
    }

    std::unique_ptr<engine::LogCapture> _log;
    uint32_t _saved_mask = 0;
};

TEST_F(ProbabilitySetTest, DrawFollowsTheRunningSumOfWeights)
{
    ProbabilitySet<unsigned> set;
    set.addData(10, 1);
    set.addData(20, 99);
    set.addData(30, 9900);
    ASSERT_EQ(set.getTotalProbability(), 10000);

    struct Case {
        uint32_t draw; // the target is draw % total + 1
        unsigned expected;
    };
    // The weights 1, 99 and 9900 give running sums of 1, 100 and 10000, and the first sum that
    // reaches the target wins. Draw 99 has target 100 and still gives 20, while draw 100 has
    // target 101 and gives 30. The largest draw leaves 7295, so its target is 7296.
    const Case cases[] = {
        { 0, 10 },
        { 1, 20 },
        { 99, 20 },
        { 100, 30 },
        { 9999, 30 },
        { 10000, 10 },
        { 4294967295u, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        nextDraw(c.draw);
        EXPECT_EQ(set.drawValue(), c.expected);
    }
}

TEST_F(ProbabilitySetTest, WeightsBelowOneAreRefused)
{
    ProbabilitySet<unsigned> set;
    set.addData(1, 2);
    for (int weight : { 0, -3 }) {
        SCOPED_TRACE(weight);
        set.addData(99, weight);
        EXPECT_EQ(set.getTotalProbability(), 2);
        EXPECT_EQ(set.getValues(), (std::vector<unsigned> { 1 }));
        EXPECT_EQ(set.getWeights(), (std::vector<int> { 2 }));
    }
    EXPECT_EQ(_log->count("check failed: prob > 0"), 2u);
    EXPECT_TRUE(_log->contains("file: 'mylib/common/numeric'"));
}

TEST_F(ProbabilitySetTest, TotalNeverOverflows)
{
    ProbabilitySet<unsigned> set;
    set.addData(1, 2000000000);
    // The sum would be 4000000000, above the int limit of 2147483647, so the second entry is
    // refused whole.
    set.addData(2, 2000000000);
    EXPECT_EQ(set.getTotalProbability(), 2000000000);
    EXPECT_EQ(set.size(), 1u);
}

TEST_F(ProbabilitySetTest, AnEmptySetDrawsTheNeutralValue)
{
    ProbabilitySet<unsigned> set;
    nextDraw(5);
    // The total is 0, and a remainder by 0 is undefined, so the set has to notice that it is empty
    // before it computes a target.
    EXPECT_EQ(set.drawValue(), 0u);
    EXPECT_TRUE(_log->contains("check failed"));
}

TEST_F(ProbabilitySetTest, CopiesAreIndependentAndWalkInOrder)
{
    ProbabilitySet<std::string> set;
    set.addData("a", 3);
    ProbabilitySet<std::string> copy = set;
    copy.addData("b", 1);
    EXPECT_EQ(set.getTotalProbability(), 3);
    EXPECT_EQ(copy.getTotalProbability(), 4);

    std::vector<std::string> seen;
    copy.forEachData([&](const std::string& value, int weight) {
        seen.push_back(value + std::to_string(weight));
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::string> { "a3", "b1" }));
}

} // namespace
