/*
 * Checks the text, version and ID helpers, mostly by tables of input and expected output that also
 * pin their limits. SCOPED_TRACE names the failing row in the table loops. The parser tests go
 * further and watch the callback's calls and the captured log, and the ID test draws from two
 * threads at once.
 */
#include "mylib/common/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"

namespace
{

TEST(ToolsTest, StringWithFormatFormatsAndCutsAtTheBuffer)
{
    EXPECT_EQ(StringWithFormat("%s-%03d", "lv", 7), "lv-007");
    const std::string longText(20000, 'z');
    const std::string cut = StringWithFormat("%s", longText.c_str());
    // 16383 is one less than 16384, which leaves room for the terminating zero. The excess is cut
    // silently from the end.
    EXPECT_EQ(cut.size(), 16383u);
    EXPECT_EQ(cut, longText.substr(0, 16383));
}

TEST(ToolsTest, FormatNumberGroupsThousands)
{
    struct Case {
        int64_t n;
        const char* expected;
    };
    // At most three commas are set, so digits above the billions stay together in the first group:
    // 1234567890123 gives 1234,567,890,123. INT64_MIN has no positive counterpart in int64_t, so
    // its sign cannot be handled by plain negation.
    const Case cases[] = {
        { 0, "0" },
        { 999, "999" },
        { -999, "-999" },
        { 1000, "1,000" },
        { -1000, "-1,000" },
        { 999999, "999,999" },
        { -1234567, "-1,234,567" },
        { 1000000000, "1,000,000,000" },
        { 1234567890123, "1234,567,890,123" },
        { INT64_MAX, "9223372036,854,775,807" },
        { INT64_MIN, "-9223372036,854,775,808" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FormatNumber(c.n), c.expected);
    }
}

TEST(ToolsTest, FormatStringTurnsTabAndNewlineEscapes)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    // A doubled backslash in these literals is one character, so the first input holds a backslash
    // and a t, not a tab. Unknown escapes and a trailing backslash pass through unchanged.
    const Case cases[] = {
        { "a\\tb", "a\tb" },
        { "one\\ntwo", "one\ntwo" },
        { "\\x stays", "\\x stays" },
        { "ends in\\", "ends in\\" },
        { "\\\\t", "\\\\t" }, // the first backslash takes the second, so the t stays a letter
        { "plain", "plain" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(FormatString(c.input), c.expected);
    }
}

TEST(ToolsTest, ParseStringExpandsKnownFieldsAndDropsOthers)
{
    std::vector<std::string> asked;
    const std::string result = ParseString("Hit <n> for <m><>!", [&asked](const std::string& name, std::string& out) {
        EXPECT_TRUE(out.empty());
        asked.push_back(name);
        // Written before the refusal below, to prove that the output is thrown away when the
        // callback returns false: <m> adds nothing to the result.
        out = "ignored";
        if (name != "n")
            return false;
        out = "5";
        return true;
    });
    EXPECT_EQ(result, "Hit 5 for !");
    // The empty field <> is asked for too, with an empty name.
    EXPECT_EQ(asked, (std::vector<std::string> { "n", "m", "" }));

    EXPECT_EQ(ParseStringWithMap("<p1> and <p2>", { { "p1", "x" } }), "x and ");
}

TEST(ToolsTest, ParseStringWithoutClosingBracketLogsAndStops)
{
    engine::LogCapture capture;
    // Text before the unclosed bracket is kept and the rest dropped, even though b is a known
    // name. The log line carries the whole input, not just the bad tail.
    EXPECT_EQ(ParseStringWithMap("a<b", { { "b", "B" } }), "a");
    EXPECT_EQ(ParseStringWithMap("<b> then <c", { { "b", "B" } }), "B then ");
    const std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string texts[] = { "error>>>>>>>>>>>a<b", "error>>>>>>>>>>><b> then <c" };
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].rfind("(ERROR)", 0), 0u) << lines[i];
        // Compares the end of the line, as a prefix comes before the message. The min keeps the
        // start at 0 when the line is shorter than the expected text; otherwise the subtraction
        // would wrap and substr would throw.
        EXPECT_EQ(lines[i].substr(lines[i].size() - std::min(lines[i].size(), texts[i].size())), texts[i]);
    }
}

TEST(ToolsTest, ComparisonsAndSmallTextHelpers)
{
    EXPECT_TRUE(IsSameString("abc", "abc"));
    EXPECT_FALSE(IsSameString("abc", "abd"));
    EXPECT_FALSE(IsSameString("abc", "ab"));
    // A null pointer compares as an empty string.
    EXPECT_TRUE(IsSameString(nullptr, ""));
    EXPECT_FALSE(IsSameString(nullptr, "a"));
    EXPECT_TRUE(IsSameStringWithLength("abcX", "abcY", 3));
    EXPECT_FALSE(IsSameStringWithLength("abcX", "abcY", 4));

    char text[] = "MiXed-42";
    // The text is changed in place and the same pointer returned, hence a writable array rather
    // than a literal.
    EXPECT_EQ(strlwr(text), text);
    EXPECT_STREQ(text, "mixed-42");
    EXPECT_EQ(strlwr(nullptr), nullptr);

    EXPECT_EQ(GetFileExt("a.b.png"), "png");
    EXPECT_EQ(GetFileExt("noext"), "");
    EXPECT_EQ(GetFileExt(nullptr), "");
}

TEST(ToolsTest, VersionsRoundTripWithinTheirDigitRanges)
{
    struct Case {
        const char* text;
        int value;
    };
    // The value is major * 10000 + minor * 1000 + patch, so 1.2.3 gives 10000 + 2000 + 3 = 12003.
    // This leaves one digit for minor and three for patch; a missing part counts as 0.
    const Case cases[] = {
        { "1.2.3", 12003 }, { "2.0.15", 20015 }, { "1.0.3", 10003 }, { "3.1", 31000 }, { "abc", 0 },
        { "99999999999.9.9", 0 }, // beyond any encoding, and no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseVersion(c.text), c.value);
    }
    // The patch is padded to three digits, so 1.2.3 comes back as 1.2.003: the number survives the
    // round trip, the text does not.
    EXPECT_EQ(FormatVersion(10003), "1.0.003");
    EXPECT_EQ(FormatVersion(ParseVersion("1.2.3")), "1.2.003");
}

TEST(ToolsTest, NewIncIDIsUniqueAcrossThreads)
{
    std::vector<unsigned> first, second;
    auto draw = [](std::vector<unsigned>& out) {
        for (int i = 0; i < 1000; ++i)
            out.push_back(newIncID());
    };
    std::thread a(draw, std::ref(first));
    // std::ref is needed because std::thread copies its arguments. Each thread fills its own
    // vector, so only newIncID() is shared.
    std::thread b(draw, std::ref(second));
    a.join();
    b.join();
    std::set<unsigned> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    // The set drops duplicates, so a repeated ID would make it smaller than 2000.
    EXPECT_EQ(all.size(), 2000u);
    EXPECT_EQ(all.count(0u), 0u);
    EXPECT_GT(newIncID(), *all.rbegin());
}

} // namespace
