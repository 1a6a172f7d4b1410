/*
 * Tests LocalTime against a replaced wall clock and a fixed time zone, so results do not depend on
 * the machine. The fixture installs both before the singleton is first used and removes them
 * afterwards. The tests move the clock through setNow, then check elapsed and server time, local
 * dates and formats, parsing, and day comparison.
 */
#include "mylib/common/localtime.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/seams.h"

namespace
{

constexpr int kUtcPlus8 = 8 * 3600;
// 2025-01-03 09:05:07 at UTC+8.
constexpr int64_t kJan3 = 1735866307;

class LocalTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::setTimeZoneOffset(kUtcPlus8);
        setNow(kJan3 + 0.25);
    }
    void TearDown() override
    {
        // The singleton goes first, while the test clock is still installed. The clock must then
        // be removed, because its lambda holds a pointer to this fixture.
        LocalTime::destroySingleton();
        engine::setWallClock(nullptr);
        engine::setTimeZoneOffset(std::nullopt);
    }

    void setNow(double seconds)
    {
        _now = seconds;
        engine::setWallClock([this] { return _now; });
    }

    static LocalTime* clock() { return LocalTime::singleton(); }

    double _now = 0;
};

TEST_F(LocalTimeTest, ClocksReadTheWallClock)
{
    EXPECT_EQ(clock()->getCurrentTimestamp(), kJan3);
    EXPECT_DOUBLE_EQ(clock()->getCurrentSeconds(), kJan3 + 0.25);
    // Elapsed time starts at 0 for a new singleton and counts milliseconds: from .25 to 1.75
    // seconds gives 1500.
    EXPECT_EQ(clock()->getClock(), 0);
    setNow(kJan3 + 1.75);
    EXPECT_EQ(clock()->getClock(), 1500);
    // Until a server time is set, it equals the local clock with the fraction cut off.
    EXPECT_EQ(clock()->getServerTimestamp(), kJan3 + 1);

    // Server time then runs on with the local clock: ten seconds later, 61 has become 71.
    clock()->initServerTimestamp(kJan3 + 61);
    EXPECT_EQ(clock()->getServerTimestamp(), kJan3 + 61);
    setNow(kJan3 + 11.75);
    EXPECT_EQ(clock()->getServerTimestamp(), kJan3 + 71);
}

TEST_F(LocalTimeTest, DatesAndFormatsAreLocal)
{
    const std::tm date = clock()->getTimeDate(kJan3);
    // The returned tm holds the full year and months counted from 1, unlike the C library's
    // convention, so it cannot be passed to mktime or strftime as it is.
    EXPECT_EQ(date.tm_year, 2025);
    EXPECT_EQ(date.tm_mon, 1);
    EXPECT_EQ(date.tm_mday, 3);
    EXPECT_EQ(date.tm_hour, 9);

    // The default format leaves the hour unpadded, while %H below pads it.
    EXPECT_EQ(clock()->getTimeString(kJan3), "2025-01-03 9:05:07");
    EXPECT_EQ(clock()->formatTimeString(kJan3, "%Y/%m/%d %H.%M"), "2025/01/03 09.05");
    // A result of 200 characters gives empty text, and so does a null format.
    EXPECT_EQ(clock()->formatTimeString(kJan3, std::string(200, 'x').c_str()), "");
    EXPECT_EQ(clock()->formatTimeString(kJan3, nullptr), "");
}

TEST_F(LocalTimeTest, TimestampFromTextReadsLocalTime)
{
    struct Case {
        const char* text;
        int64_t expected;
    };
    // The text is read as local time: 18:30 at UTC+8 is 10:30 UTC. Text without a time of day, or
    // that is no date, gives 0.
    const Case cases[] = {
        { "2025-01-03 09:05:07", kJan3 },
        { "2024-07-04 18:30:00", 1720089000 },
        { "2025-01-03", 0 },
        { "yesterday", 0 },
        { "", 0 },
        { nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(clock()->getTimestampFromString(c.text), c.expected);
    }
}

TEST_F(LocalTimeTest, SameDayFollowsTheLocalCalendar)
{
    struct Case {
        const char* name;
        int64_t a;
        int64_t b;
        bool same;
    };
    // Local midnight falls on 1710000000, which is 16:00 UTC. The third row pairs 1 March 2024
    // with 2 March 2025: both are day 61 of their year because of the leap day, so comparing the
    // day of the year alone would wrongly match.
    const Case cases[] = {
        { "last second and first second of the next day", 1709999999, 1710000000, false },
        { "first and last second of one day", 1709913600, 1709999999, true },
        { "same day of the year in another year", 1709265600, 1740888000, false },
        { "new year's eve of two years", 1735617600, 1767153600, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clock()->isSameDayTS(c.a, c.b), c.same);
        // The variant taking split dates must agree with the one taking timestamps.
        EXPECT_EQ(clock()->isSameDay(clock()->getTimeDate(c.a), clock()->getTimeDate(c.b)), c.same);
    }

    // At UTC the same two instants fall on one day.
    engine::setTimeZoneOffset(0);
    EXPECT_TRUE(clock()->isSameDayTS(1709999999, 1710000000));
}

} // namespace
