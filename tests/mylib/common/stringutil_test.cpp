/*
 * Tests the string helpers mostly through tables in which each row holds an input and its expected
 * result. They cover decoding and mending UTF-8, character classes and display width, splitting
 * text into words, lines, items and numbers, and cutting and replacing. Positions are byte
 * offsets, and FetchWord and FetchLine hand back the offset from which the next call continues.
 * The last group walks real folders created below a temporary one.
 */
#include "mylib/common/stringutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "mylib/common/output.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

// Five characters of three bytes each, width 10.
const std::string kChinese = "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6\xe4\xb8\xb2";

TEST(StringUtil, DecodesUTF8Characters)
{
    struct Case {
        const char* name;
        std::string text;
        unsigned pos;
        int expected;
        unsigned next; // 77: left alone
    };
    // The value comes from the payload bits: E4 B8 AD gives 0x4000 + 0xE00 + 0x2D = 0x4E2D. The
    // refused rows include sequences that would yield a number but are not valid UTF-8: C0 80 is a
    // two-byte zero, ED A0 80 is the surrogate U+D800 and F4 90 80 80 is U+110000, just past the
    // last code point.
    const Case cases[] = {
        { "ascii", "A", 0, 'A', 1 },
        { "two bytes", "x\xc3\xa9", 1, 0xE9, 3 },
        { "three bytes", "\xe4\xb8\xad", 0, 0x4E2D, 3 },
        { "four bytes", "\xf0\x9f\x98\x80", 0, 0x1F600, 4 },
        { "over-long two bytes", "\xc0\x80", 0, -1, 77 },
        { "over-long two bytes of a C1 lead", "\xc1\xbf", 0, -1, 77 },
        { "over-long three bytes", "\xe0\x80\xaf", 0, -1, 77 },
        { "over-long four bytes", "\xf0\x8f\xbf\xbf", 0, -1, 77 },
        { "surrogate", "\xed\xa0\x80", 0, -1, 77 },
        { "above U+10FFFF", "\xf4\x90\x80\x80", 0, -1, 77 },
        { "the last code point", "\xf4\x8f\xbf\xbf", 0, 0x10FFFF, 4 },
        { "lead byte 0xff", "\xff\xbf\xbf\xbf", 0, -1, 77 },
        { "lone continuation byte", "\x80", 0, -1, 77 },
        { "three-byte lead in the last two bytes", "a\xe4\xb8", 1, -1, 77 },
        { "wrong following byte", "\xc3\x41", 0, -1, 77 },
        { "end of text", "ab", 2, -1, 77 },
        { "beyond the end", "ab", 9, -1, 77 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, so that 77 afterwards proves a failed call did not write to it.
        unsigned next = 77;
        EXPECT_EQ(GetNextUTF8Character(c.text, c.pos, &next), c.expected);
        EXPECT_EQ(next, c.next);
    }
    // The out parameter is optional.
    EXPECT_EQ(GetNextUTF8Character("a", 0, nullptr), 'a');
}

// Texts from the server reach labels mended: each byte that starts no well-formed character
// becomes U+FFFD, the rest stays as sent.
TEST(StringUtil, ValidUTF8MendsEveryMalformedByte)
{
    // U+FFFD itself, in its UTF-8 form.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // Replacement goes byte by byte: the cut character E5 8B gives two marks, not one. The "a\x80"
    // literal is joined to "b" at run time because "b" would be read as part of the hex escape,
    // and the NUL row passes its length because a plain literal would end at the zero.
    const Case cases[] = {
        { "well formed", "Hero \xE5\x8B\x87\xF0\x9F\x98\x80", "Hero \xE5\x8B\x87\xF0\x9F\x98\x80" },
        { "a lone continuation", std::string("a\x80") + "b", "a" + r + "b" },
        { "a cut character", "ab\xE5\x8B", "ab" + r + r },
        { "an over-long form", "\xC0\xAF", r + r },
        { "an over-long three bytes", "\xE0\x80\xAF", r + r + r },
        { "a surrogate", "\xED\xA0\x80", r + r + r },
        { "past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r },
        { "a bad lead", "\xFFx", r + "x" },
        { "a NUL kept", std::string("a\0b", 3), std::string("a\0b", 3) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidUTF8(c.in), c.out) << c.name;
}

TEST(StringUtil, CharacterClasses)
{
    struct Case {
        int c;
        bool character, number, latin, blank;
        int width;
    };
    // The full stop counts as a number character, so FetchWord can keep "1.5" whole. A carriage
    // return is Latin but not blank. -1, the decoder's failure value, belongs to no class and has
    // width 0.
    const Case cases[] = {
        { 'a', true, false, true, false, 1 },
        { 'Z', true, false, true, false, 1 },
        { '7', false, true, true, false, 1 },
        { '.', false, true, true, false, 1 },
        { ' ', false, false, true, true, 1 },
        { '\t', false, false, true, true, 1 },
        { '\n', false, false, true, true, 1 },
        { '\r', false, false, true, false, 1 },
        { 127, false, false, true, false, 1 },
        { 0xE9, false, false, false, false, 2 },
        { 0x4E2D, false, false, false, false, 2 },
        { -1, false, false, false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code point " + std::to_string(c.c));
        EXPECT_EQ(IsCharacter(c.c), c.character);
        EXPECT_EQ(IsNumber(c.c), c.number);
        EXPECT_EQ(IsLatin(c.c), c.latin);
        EXPECT_EQ(IsBlank(c.c), c.blank);
        EXPECT_EQ(utf8_char_len(c.c), c.width);
    }
}

TEST(StringUtil, LengthAndWidthStopAtTheFirstBadByte)
{
    struct Case {
        const char* name;
        std::string text;
        unsigned length, width;
    };
    // Length counts characters and width counts columns, two for a Chinese character, so "ab" plus
    // one gives 3 and 4. Nothing after a bad byte is counted. The literals are split after "\x80"
    // because the letters that follow are hex digits and would join the escape.
    const Case cases[] = {
        { "empty", "", 0, 0 },
        { "three Chinese", kChinese.substr(0, 9), 3, 6 },
        { "ab and one Chinese", "ab\xe4\xb8\xad", 3, 4 },
        { "bad byte inside",
            "ab\x80"
            "cd",
            2, 2 },
        { "bad first byte",
            "\x80"
            "ab",
            0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetUTF8StringLength(c.text), c.length);
        EXPECT_EQ(GetUTF8WordLength(c.text), c.width);
    }
}

TEST(StringUtil, FetchWordSplitsRunsOfOneClass)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> tokens;
        unsigned stop; // where the empty token was met
    };
    // Letters, numbers and blanks form runs, while a line feed or a Chinese character is a token
    // by itself. "ab12 cd" is read from offsets 0, 2, 4 and 5 and stops at 7.
    const Case cases[] = {
        { "letters numbers blanks", "ab12 cd", { "ab", "12", " ", "cd" }, 7 },
        { "one Chinese character per token", kChinese.substr(0, 6), { "\xe4\xb8\xad", "\xe6\x96\x87" }, 6 },
        { "line feeds stand alone", "a\n\nb", { "a", "\n", "\n", "b" }, 4 },
        { "mark-up", "x<cr=1.5>", { "x", "<", "cr", "=", "1.5", ">" }, 9 },
        { "blank run with tabs", " \t q", { " \t ", "q" }, 4 },
        { "letters before Chinese", "ab\xe4\xb8\xad", { "ab", "\xe4\xb8\xad" }, 5 },
        { "bad byte ends the text",
            "ab\x80"
            "cd",
            { "ab" }, 2 },
        { "empty", "", {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> tokens;
        unsigned pos = 0;
        for (;;) {
            unsigned end = 12345;
            const std::string token = FetchWord(c.text, pos, &end);
            // An empty token means either the end of the text or a bad byte; only the stop offset
            // tells them apart. The end must then equal the start, which also shows that it was
            // written over 12345.
            if (token.empty()) {
                EXPECT_EQ(end, pos);
                break;
            }
            // Tokens follow each other without a gap, so joining them gives back the text that was
            // read.
            EXPECT_EQ(end, pos + token.size());
            tokens.push_back(token);
            pos = end;
        }
        EXPECT_EQ(tokens, c.tokens);
        EXPECT_EQ(pos, c.stop);
    }
}

TEST(StringUtil, FetchLineSkipsLineBreaks)
{
    struct Case {
        std::string text;
        unsigned start;
        std::string line;
        unsigned end;
    };
    // In the first text the call from 0 skips two line-break bytes and returns "ab" with end 4, on
    // the line feed itself. The call from 4 skips that and returns "cd". Empty lines are therefore
    // never reported, and 0xFFFFFFFF says that no line was left.
    const Case cases[] = {
        { "\r\nab\ncd", 0, "ab", 4 },
        { "\r\nab\ncd", 4, "cd", 7 },
        { "\r\nab\ncd", 7, "", 0xFFFFFFFFu },
        { "\n\r\n", 0, "", 0xFFFFFFFFu },
        { "", 0, "", 0xFFFFFFFFu },
        { "one\rtwo", 0, "one", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start) + " of '" + c.text + "'");
        unsigned end = 12345;
        EXPECT_EQ(FetchLine(c.text, c.start, &end), c.line);
        EXPECT_EQ(end, c.end);
    }
}

TEST(StringUtil, SplitKeepsInnerEmptyItemsAndTrims)
{
    struct Case {
        const char* text;
        char separator;
        std::vector<std::string> items;
    };
    // An empty item is dropped only when nothing at all follows the last separator: "1;2;" gives
    // two items, but "a, " gives a second one because a blank follows the comma and is trimmed
    // afterwards. A lone ";" yields the one empty item before it.
    const Case cases[] = {
        { " a , b ,", ',', { "a", "b" } },
        { "a, ", ',', { "a", "" } },
        { "1;;2", ';', { "1", "", "2" } },
        { "1;2;", ';', { "1", "2" } },
        { ";", ';', { "" } },
        { ";a", ';', { "", "a" } },
        { "\t x y\t", ';', { "x y" } },
        { "", ';', {} },
        { nullptr, ';', {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? std::string("'") + c.text + "'" : std::string("null"));
        EXPECT_EQ(SplitString(c.text, c.separator), c.items);
    }
}

TEST(StringUtil, SplitNumbers)
{
    // An item that does not start with a number becomes 0 rather than being left out, so positions
    // in the result still match positions in the text.
    EXPECT_EQ(SplitInteger("3;x;5", ';'), (std::vector<int> { 3, 0, 5 }));
    // Reading stops at the first character that does not fit, so "12ab" gives 12.
    EXPECT_EQ(SplitInteger(" -7;+8;12ab;;4", ';'), (std::vector<int> { -7, 8, 12, 0, 4 }));
    // Values out of range are held at the limits of int and do not wrap around.
    EXPECT_EQ(SplitInteger("99999999999,-99999999999", ','), (std::vector<int> { INT_MAX, INT_MIN }));
    // These fractions have exact binary forms, so comparing floats for equality is sound here.
    EXPECT_EQ(SplitFloat("1.5, -2 ,abc,0.25", ','), (std::vector<float> { 1.5f, -2.0f, 0.0f, 0.25f }));
    EXPECT_TRUE(SplitFloat(nullptr, ',').empty());
}

TEST(StringUtil, CutStringKeepsWholeCharacters)
{
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::string expected;
    };
    // The three dots count towards the width: a cut to 8 keeps 5 columns of text. In the
    // wide-character row 3 columns remain, "ab" uses 2 and the next character would need 2 more,
    // so it is left out whole. The text comes back unchanged when it fits, when the width has room
    // for the dots only, and when it holds a bad byte anywhere, even past the cut.
    const Case cases[] = {
        { "cut", "abcdefghij", 8, "abcde..." },
        { "fits exactly", "abcdefghij", 10, "abcdefghij" },
        { "width 3", "abcdefghij", 3, "abcdefghij" },
        { "short text", "abc", 8, "abc" },
        { "Chinese", kChinese, 7, kChinese.substr(0, 6) + "..." },
        { "wide character at the cut", "ab" + kChinese.substr(0, 9), 6, "ab..." },
        { "bad byte before the cut",
            "ab\x80"
            "cdefghij",
            8,
            "ab\x80"
            "cdefghij" },
        { "bad byte after the cut point", "abcdefg\x80hij", 8, "abcdefg\x80hij" },
        { "empty", "", 8, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutString(c.text, c.width), c.expected);
    }
}

TEST(StringUtil, ReplaceStringEnds)
{
    struct Case {
        const char* name;
        std::string text, from, to, expected;
    };
    // The text is gone through once and replaced parts are not searched again. Removing "ab" from
    // "aabb" leaves a new "ab" that stays, and replacing "a" by "aa" ends after one step instead
    // of growing without end.
    const Case cases[] = {
        { "placeholder", "<p1>%", "<p1>", "30", "30%" },
        { "every occurrence", "a<p1>b<p1>", "<p1>", "7", "a7b7" },
        { "empty pattern", "abc", "", "x", "abc" },
        { "absent", "abc", "zz", "x", "abc" },
        { "an occurrence formed by a deletion stays", "aabb", "ab", "", "ab" },
        { "an occurrence formed by an insertion stays", std::string(30, 'a') + "b", "ab", "bba",
            std::string(29, 'a') + "bba" },
        { "replacement contains the pattern", "xax", "a", "aa", "xaax" },
        { "replacement contains the pattern twice", "aa", "a", "bab", "babbab" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text;
        ReplaceString(text, c.from, c.to);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringUtil, DirectoryOfAPath)
{
    // The result runs up to and including the last slash, so a file name can be appended directly;
    // with no slash it is empty.
    EXPECT_EQ(GetDirectoryWithPath("avatar/hero/h1.json"), "avatar/hero/");
    EXPECT_EQ(GetDirectoryWithPath("h1.json"), "");
    EXPECT_EQ(GetDirectoryWithPath("/h1.json"), "/");
    EXPECT_EQ(GetDirectoryWithPath("avatar/"), "avatar/");
}

class TraversalDirectoryTest : public ::testing::Test
{
protected:
    struct Call {
        bool isFolder;
        std::string path, name;
        bool operator==(const Call& o) const { return isFolder == o.isFolder && path == o.path && name == o.name; }
    };

    void SetUp() override
    {
        ASSERT_TRUE(_temp.ok());
        // The walks take folder paths without the final "/".
        _root = _temp.path().substr(0, _temp.path().size() - 1);
    }

    // Keeps the calls in the order they came, since the tests also check order. The names arrive
    // as char pointers and are copied into strings.
    std::vector<Call> walk(const std::string& folder)
    {
        std::vector<Call> calls;
        TraversalDirectory(folder.c_str(), [&](bool isFolder, const char* path, const char* name) {
            calls.push_back(Call { isFolder, path, name });
        });
        return calls;
    }
    // Returns -1 for a call that was not made, so one comparison can test both presence and order;
    // this is why the type is signed.
    static std::ptrdiff_t indexOf(const std::vector<Call>& calls, const Call& call)
    {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call)
                return std::ptrdiff_t(i);
        return -1;
    }

    testing_support::OutputMaskGuard _mask;
    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
    std::string _root;
};

TEST_F(TraversalDirectoryTest, FoldersBeforeTheirContentsAndLinksAsFiles)
{
    const std::string a = _root + "/a";
    std::filesystem::create_directories(a + "/b");
    std::ofstream(a + "/b/c.txt") << "c";
    std::ofstream(a + "/d.txt") << "d";
    // The link points back to a folder above it. A walk that followed it would go round in
    // circles, so it must be reported as a file and not entered.
    std::filesystem::create_directory_symlink(a, a + "/b/loop");

    const std::vector<Call> calls = walk(a);
    // Exactly four entries: the folder b, its file c.txt, the link and d.txt. The starting folder
    // itself is not reported.
    ASSERT_EQ(calls.size(), 4u);
    const std::ptrdiff_t folder = indexOf(calls, { true, a + "/b", "b" });
    const std::ptrdiff_t file = indexOf(calls, { false, a + "/b/c.txt", "c.txt" });
    // Must stop the test when the folder is missing: with -1 here the order check below would pass
    // for any file found.
    ASSERT_GE(folder, 0);
    EXPECT_GT(file, folder);
    EXPECT_GE(indexOf(calls, { false, a + "/d.txt", "d.txt" }), 0);
    EXPECT_GE(indexOf(calls, { false, a + "/b/loop", "loop" }), 0);
}

TEST_F(TraversalDirectoryTest, MissingFolderGivesNoCalls)
{
    EXPECT_TRUE(walk(_root + "/missing").empty());
}

TEST_F(TraversalDirectoryTest, SkipsEntriesWhosePathIsTooLong)
{
    SetOutputMask(0xff000000u);
    engine::LogCapture log;
    // Each level adds 251 characters; the fourth would pass 1,023.
    const std::string part(250, 'x');
    std::string deepest = _root;
    std::vector<std::string> folders;
    // Adds levels while the path stays within 1,023 characters. A root of 40 characters, for
    // example, gives 291, 542 and 793; the next would be 1,044, so three folders are expected.
    while (deepest.size() + 251 <= 1023) {
        deepest += "/" + part;
        folders.push_back(deepest);
    }
    // Creates one level more than fits, with a folder inside it. The walk must leave out the long
    // entry and so never reach "inner", which is why a single log line is expected.
    std::filesystem::create_directories(deepest + "/" + part + "/inner");

    const std::vector<Call> calls = walk(_root);
    ASSERT_EQ(calls.size(), folders.size());
    // Each folder holds a single entry, so the order of the calls is fixed and can be compared by
    // index.
    for (std::size_t i = 0; i < folders.size(); ++i) {
        EXPECT_TRUE(calls[i].isFolder);
        EXPECT_EQ(calls[i].path, folders[i]);
    }
    EXPECT_EQ(log.count("path too long"), 1u);
}

} // namespace
