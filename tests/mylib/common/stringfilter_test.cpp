/*
 * Checks how StringFilter collects keywords, one by one or from the lines of a text or file, and
 * how it then finds them in a text or replaces each with a star. Most tests fill a filter, query
 * it with FindKeyword and compare the masked copy, which the Masked helper obtains through a
 * buffer of sufficient size. Further tests cover keyword sets too large for one group, long texts
 * and buffers that are too small.
 */
#include "mylib/common/stringfilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/log.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

std::string Masked(const StringFilter& filter, const std::string& source)
{
    // One star never takes more room than the keyword it replaces, so the source length plus the
    // final zero is enough. The '#' fill keeps a missing terminator from being hidden by zeros
    // that were there already.
    std::vector<char> out(source.size() + 1, '#');
    filter.Filter(source.c_str(), out.data(), int(out.size()));
    return out.data();
}

TEST(StringFilterTest, EmptyFilterFindsNothingAndCopiesTheSource)
{
    StringFilter filter;
    EXPECT_FALSE(filter.FindKeyword("anything"));
    EXPECT_EQ(Masked(filter, "anything"), "anything");

    filter.AddKeyword("thing");
    filter.AddKeyword("");
    filter.AddKeyword(nullptr);
    // The hit shows that the empty and the null keyword, added after "thing", did not disturb it.
    EXPECT_TRUE(filter.FindKeyword("anything"));
    filter.Reset();
    EXPECT_FALSE(filter.FindKeyword("anything"));
    EXPECT_EQ(Masked(filter, "anything"), "anything");
    EXPECT_FALSE(filter.FindKeyword(nullptr));
}

TEST(StringFilterTest, KeywordsMatchLiterally)
{
    struct Case {
        const char* keyword;
        const char* hit;
        const char* miss;
    };
    // Many keywords hold characters with a special meaning in regular expressions, and several
    // misses are texts that would match if that meaning applied: "a.b" would find "axb". The UTF-8
    // miss is a character cut after two of its three bytes, and the last row shows that case
    // matters.
    const Case cases[] = {
        { "a.b", "xa.by", "axb" },
        { "c++", "I like c++", "cc" },
        { "(x)", "f(x)", "x" },
        { "[ab]", "s[ab]", "a" },
        { "^s$", "x^s$y", "s" },
        { "a|b", "a|b", "a" },
        { "back\\slash", "back\\slash", "backslash" },
        { "<{?}>", "<{?}>", "<{x}>" },
        { "\xe6\x9d\x80", "\xe5\xa5\xbd\xe6\x9d\x80", "\xe6\x9d" }, // UTF-8 bytes
        { "Word", "Word", "word" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // A new filter for each row, so a keyword from an earlier row cannot supply the hit.
        StringFilter filter;
        filter.AddKeyword(c.keyword);
        EXPECT_TRUE(filter.FindKeyword(c.hit));
        EXPECT_FALSE(filter.FindKeyword(c.miss));
    }
}

TEST(StringFilterTest, KeywordsBeyondOneGroupAreFound)
{
    struct Case {
        const char* name;
        int count;
        std::size_t length;
    };
    // 501 short keywords pass the 500 of a group; 500 long ones pass the size a group can compile to.
    const Case cases[] = { { "501 short", 501, 6 }, { "500 long", 500, 64 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringFilter filter;
        std::vector<std::string> keywords;
        for (int i = 0; i < c.count; ++i) {
            // The number makes each keyword unique and 'z' fills it up: 7 with length 6 gives
            // "k7_zzz", 500 gives "k500_z". The longest stem has 5 characters, so resize never
            // cuts one.
            std::string k = "k" + std::to_string(i) + "_";
            k.resize(c.length, 'z');
            keywords.push_back(k);
            filter.AddKeyword(k.c_str());
        }
        // The first and last keywords added lie at opposite ends of the set, so a search that
        // stopped after one group would miss one of them.
        EXPECT_TRUE(filter.FindKeyword(("<" + keywords.front() + ">").c_str()));
        EXPECT_TRUE(filter.FindKeyword(("<" + keywords.back() + ">").c_str()));
        EXPECT_FALSE(filter.FindKeyword("k_zz"));
        EXPECT_EQ(Masked(filter, keywords.front() + " " + keywords.back()), "* *");
    }
}

// A full group searched over a long text takes more steps than the matcher's fixed allowance; the
// allowance that grows with the text and the pattern must still carry it. A text made of keywords
// is masked in one pass.
TEST(StringFilterTest, FullGroupOverALongText)
{
    StringFilter filter;
    // The closing "x" keeps keywords apart: without it "w1" would also match the start of "w10".
    for (int i = 0; i < 500; ++i)
        filter.AddKeyword(("w" + std::to_string(i) + "x").c_str());
    std::string keywords;
    for (int i = 0; i < 5000; ++i)
        keywords += "w" + std::to_string(i % 500) + "x";
    const std::string text = std::string(24000, 'y') + "w499x" + std::string(100, 'w') + "w0x" + keywords;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(filter.FindKeyword(text.c_str()));
    // The 100 loose "w" stay because none of them is followed by a number. After them come "w0x"
    // and the 5000 keywords, each turned into one star: 5001 in all.
    EXPECT_EQ(Masked(filter, text), std::string(24000, 'y') + "*" + std::string(100, 'w') + std::string(5001, '*'));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(StringFilterTest, LinesBecomeKeywords)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> found;
        std::vector<std::string> missed;
    };
    const std::string longLine(300, 'q');
    // Of the 300 characters in the long line the first 255 become the keyword. The other 45 are
    // dropped and not read as a line of their own, which is why 45 "q" must not be found.
    const Case cases[] = {
        { "empty lines skipped", "one\n\ntwo\n", { "one", "two" }, { "tw" } },
        { "CR LF line ends", "one\r\n\r\ntwo\r\nthree", { "one", "two", "three" }, { "\r" } },
        { "last line without end", "one\ntwo", { "one", "two" }, {} },
        { "long line cut, reading goes on", longLine + "\nafter\n", { longLine.substr(0, 255), "after" },
            { std::string(45, 'q') } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringFilter filter;
        EXPECT_TRUE(filter.LoadFromString(c.text.c_str()));
        for (const std::string& text : c.found)
            EXPECT_TRUE(filter.FindKeyword(text.c_str())) << text;
        for (const std::string& text : c.missed)
            EXPECT_FALSE(filter.FindKeyword(text.c_str())) << text;
    }
}

class StringFilterFileTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(_temp.ok()); }

    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
};

TEST_F(StringFilterFileTest, FileWithByteOrderMarkAndCrLfLines)
{
    StringFilter filter;
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows: the "f" of "first" would become part of "\xbf".
    const std::string path = _temp.write("names.txt",
        "\xef\xbb\xbf"
        "first\r\n\r\nsecond\r\n");
    EXPECT_TRUE(filter.LoadFromFile(path.c_str()));
    // The mark must not become part of the first keyword, or this text, which lacks it, would not
    // match.
    EXPECT_TRUE(filter.FindKeyword("my first"));
    EXPECT_TRUE(filter.FindKeyword("second"));
    EXPECT_FALSE(filter.FindKeyword("\xef\xbb\xbf"));
}

TEST_F(StringFilterFileTest, MissingFileLeavesTheFilterUnchanged)
{
    engine::LogCapture log;
    StringFilter filter;
    filter.AddKeyword("kept");
    EXPECT_FALSE(filter.LoadFromFile((_temp.path() + "missing.txt").c_str()));
    // A failed load must not clear the keywords that are already there.
    EXPECT_TRUE(filter.FindKeyword("kept"));
    EXPECT_EQ(Masked(filter, "kept it"), "* it");
}

TEST(StringFilterTest, FilterMasksEachOccurrenceWithOneStar)
{
    StringFilter filter;
    // The order of the lines matters: "ab" comes before "abc", so "abcd" is masked to "*cd" and
    // not to "*d". The third keyword has two characters in six bytes and still gives one star.
    filter.LoadFromString("ab\nabc\n\xe6\x9d\x80\xe4\xba\xba\nbad\n");
    struct Case {
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        { "abcd", "*cd" }, // the first keyword added wins at a position
        { "abab", "**" },
        { "a bad \xe6\x9d\x80\xe4\xba\xba!", "a * *!" },
        { "clean", "clean" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Masked(filter, c.source), c.expected);
    }
}

TEST(StringFilterTest, FilterNeverWritesPastTheGivenRoom)
{
    testing_support::OutputMaskGuard quiet(0xff000000u);
    engine::LogCapture log;
    StringFilter filter;
    filter.AddKeyword("bad");

    char out[16];
    std::memset(out, '#', sizeof out);
    // The source needs 11 bytes with its final zero. With 6 the call gives up: it writes only an
    // empty string, leaves the other 15 bytes alone and logs the failed check, rather than
    // returning a cut text.
    filter.Filter("a bad word", out, 6);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(std::string(out + 1, 15), std::string(15, '#'));
    EXPECT_TRUE(log.contains("check failed"));

    filter.Filter("a bad word", out, 11);
    EXPECT_STREQ(out, "a * word");

    // With no room, or with no source, not even the terminator is written, so the first byte keeps
    // its '#'.
    std::memset(out, '#', sizeof out);
    filter.Filter("a bad word", out, 0);
    filter.Filter(nullptr, out, 16);
    EXPECT_EQ(out[0], '#');
}

} // namespace
