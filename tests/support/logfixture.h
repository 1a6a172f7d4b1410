// A test of log lines: the wall clock stands at 2024-03-07 09:05:02 in UTC, so that the lines' time
// stamps read "2024. 3. 7 9:05:02", and the filter holds its default thresholds; both are put back
// when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/seams.h"
#include "support/outputmask.h"

namespace testing_support
{

class LogFixture : public ::testing::Test
{
protected:
    static constexpr double kMorning = 1709802302.0;

    void SetUp() override
    {
        engine::setWallClock([] { return kMorning; });
        engine::setTimeZoneOffset(0);
    }
    void TearDown() override
    {
        engine::setWallClock(nullptr);
        engine::setTimeZoneOffset(std::nullopt);
    }

    OutputMaskGuard _mask { 0xff000cccu };
};

} // namespace testing_support
