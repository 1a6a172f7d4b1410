/*
 * Checks how OutputString filters, labels, stamps and cuts a log line, and how a failed check
 * reports its condition and source file. The output mask decides what gets through: its high byte
 * enables types, and its three low hex digits hold the thresholds for error, warning and
 * information, in that order from the left. Tests adjust the mask first, then open a LogCapture,
 * write, and compare the captured lines. The expected time stamps and masks rely on the state that
 * LogFixture provides.
 */
#include "mylib/common/output.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "support/logfixture.h"

namespace
{

using OutputTest = testing_support::LogFixture;

int g_check_line = 0;

int FailingCheck()
{
    // The macro reports the line it stands on, so the check has to stay directly below this
    // statement; anything put between them makes the recorded number wrong.
    g_check_line = __LINE__ + 1;
    MYLIB_CHECK_RETURN(1 + 1 == 3, -1);
    return 0;
}

TEST_F(OutputTest, FilterAndPatternFollowTypeAndLevel)
{
    struct Case {
        const char* name;
        uint32_t type;
        int level;
        const char* expected; // null: nothing written
    };
    // A message passes when its level reaches the threshold of 12. Levels outside 0 to 15 are
    // accepted: 99 passes and -5 is dropped. A type with several bits gets no label, and one with
    // no type bit is never written.
    const Case cases[] = {
        { "check-failure level is filtered", OUTPUT_ERROR, 8, nullptr },
        { "error at the threshold", OUTPUT_ERROR, 12, "(ERROR)[2024. 3. 7 9:05:02] hello 7" },
        { "warning", OUTPUT_WARNING, 15, "(WARN) [2024. 3. 7 9:05:02] hello 7" },
        { "information", OUTPUT_INFO, 12, "(INFO) [2024. 3. 7 9:05:02] hello 7" },
        { "information below threshold", OUTPUT_INFO, 11, nullptr },
        { "combined type, level above 15", 0x3000000u, 99, "[2024. 3. 7 9:05:02] hello 7" },
        { "combined type, negative level", 0x3000000u, -5, nullptr },
        { "no type bit at all", 0x10u, 15, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture capture;
        OutputString(c.type, c.level, "hello %d", 7);
        if (!c.expected) {
            EXPECT_TRUE(capture.lines().empty());
            continue;
        }
        // This has to be fatal, because the next line reads element 0.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0], c.expected);
    }
}

TEST_F(OutputTest, TimeStampPadsMonthAndDayWithBlanks)
{
    // Two-digit months and days fill the place that otherwise holds a blank, and the fraction of a
    // second is dropped. The hour isn't padded, as 9:05:02 in the other tests shows.
    engine::setWallClock([] { return 1732372209.75; }); // 2024-11-23 14:30:09
    engine::LogCapture capture;
    OutputString(OUTPUT_INFO, 12, "x");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "(INFO) [2024.11.23 14:30:09] x");
}

TEST_F(OutputTest, DisabledTypeBitDropsEveryLevel)
{
    // Only the type bit is cleared. The error threshold stays at 12, so level 15 would pass if the
    // threshold alone decided.
    SetOutputMask(0xff000cccu & ~uint32_t(OUTPUT_ERROR));
    engine::LogCapture capture;
    OutputString(OUTPUT_ERROR, 15, "gone");
    OutputString(OUTPUT_WARNING, 15, "kept");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("kept"), std::string::npos);
}

TEST_F(OutputTest, SetOutputLodChangesOnlyItsTypesThreshold)
{
    SetOutputLod(OUTPUT_WARNING, 3);
    // The warning threshold is the middle of the three low digits, so 0xccc turns into 0xc3c.
    EXPECT_EQ(GetOutputMask(), 0xff000c3cu);
    {
        engine::LogCapture capture;
        OutputString(OUTPUT_WARNING, 3, "w3");
        OutputString(OUTPUT_WARNING, 2, "w2");
        // A combined type keeps the information threshold, not the warning one.
        OutputString(0x3000000u, 5, "combined");
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_NE(capture.lines()[0].find("w3"), std::string::npos);
    }
    // A threshold above 15 is held at 15, since it has one hex digit: 40 is stored as f.
    SetOutputLod(OUTPUT_WARNING, 40);
    EXPECT_EQ(GetOutputMask(), 0xff000cfcu);
    SetOutputLod(OUTPUT_ERROR, 0);
    SetOutputLod(OUTPUT_INFO, 1);
    EXPECT_EQ(GetOutputMask(), 0xff0000f1u);
    // A combined type has no threshold of its own, so setting one leaves the mask as it was.
    SetOutputLod(0x3000000u, 9);
    EXPECT_EQ(GetOutputMask(), 0xff0000f1u);
}

TEST_F(OutputTest, OverlongMessageIsCut)
{
    const std::string text(20000, 'a');
    engine::LogCapture capture;
    OutputString(OUTPUT_ERROR, 12, "%s", text.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string line = capture.lines()[0];
    // The limit covers the whole line. The label and stamp take 28 bytes, which leaves room for
    // 16355 of the 20000 letters.
    EXPECT_EQ(line.size(), 16383u);
    EXPECT_EQ(line.compare(0, 30, "(ERROR)[2024. 3. 7 9:05:02] aa"), 0);
}

TEST_F(OutputTest, CheckFailureLogsConditionAndSourcePath)
{
    // Check failures are logged at level 8, below the usual threshold of 12, so without this
    // nothing would be captured.
    SetOutputLod(OUTPUT_ERROR, 8);
    engine::LogCapture capture;
    EXPECT_EQ(FailingCheck(), -1);
    ASSERT_EQ(capture.lines().size(), 1u);
    // The source path loses its extension. The number is read after FailingCheck has run, which is
    // when it gets recorded.
    EXPECT_EQ(capture.lines()[0],
        "(ERROR)[2024. 3. 7 9:05:02] check failed: 1 + 1 == 3\n"
        "file: 'tests/mylib/common/output_test', function: 'FailingCheck', line: "
            + std::to_string(g_check_line));
    // A file named relative to the build folder, as a compiler cache hands it over, reads the same.
    CheckFailed("c", "../../src/control/Thing.cpp", "f", 3);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[1],
        "(ERROR)[2024. 3. 7 9:05:02] check failed: c\nfile: 'src/control/Thing', function: 'f', line: 3");
}

// However the build names a source (absolute, or relative to a build folder inside the tree), its
// log line names it from the tree's root.
TEST_F(OutputTest, CheckFailureNamesSourcesFromTheTreesRoot)
{
    SetOutputLod(OUTPUT_ERROR, 8);
    // The root is joined to the names without a separator, so it has to end with a slash.
    const std::string root = VARIZERI_SOURCE_ROOT;
    const struct {
        std::string given;
        const char* named;
    } cases[] = {
        { root + "mylib/common/behavior.cpp", "mylib/common/behavior" },
        { "../../mylib/common/behavior.cpp", "mylib/common/behavior" },
        { "../src/model/world/Unit.cpp", "src/model/Unit" },
        { "./src/view/GameView.cpp", "src/view/GameView" },
    };
    for (const auto& c : cases) {
        engine::LogCapture capture;
        CheckFailed("x", c.given.c_str(), "f", 1);
        ASSERT_EQ(capture.lines().size(), 1u) << c.given;
        EXPECT_NE(capture.lines()[0].find(std::string("file: '") + c.named + "'"), std::string::npos)
            << capture.lines()[0];
    }
}

// The file is named the same whether the compiler saw it by its full path or relative to the
// build folder.
TEST_F(OutputTest, CheckFailureNamesTheSourceHoweverTheCompilerSawIt)
{
    SetOutputLod(OUTPUT_ERROR, 8);
    const std::string root = VARIZERI_SOURCE_ROOT;
    struct Case {
        std::string file;
        const char* named;
    };
    // Paths under tests keep their inner folders, unlike those under src, where player disappears
    // from the name.
    const Case cases[] = {
        { root + "mylib/common/behavior.cpp", "mylib/common/behavior" },
        { "../mylib/common/behavior.cpp", "mylib/common/behavior" },
        { "../../tests/mylib/common/output_test.cpp", "tests/mylib/common/output_test" },
        { "./../src/model/player/Shop.cpp", "src/model/Shop" },
    };
    for (const Case& c : cases) {
        engine::LogCapture capture;
        CheckFailed("x", c.file.c_str(), "f", 1);
        ASSERT_EQ(capture.lines().size(), 1u) << c.file;
        EXPECT_NE(capture.lines()[0].find(std::string("file: '") + c.named + "'"), std::string::npos)
            << capture.lines()[0];
    }
}

} // namespace
