/*
 * Checks the regular expression engine and the C-style string helpers around it. regcomp turns a
 * pattern into a heap block, regexec fills that block's group slots, and regsub expands a template
 * from the slots of the last match; RegexFind and RegexReplace take the pattern as text instead.
 * Errors are printed to stderr, so tests capture it, either to compare the message or to keep the
 * output quiet. Edited buffers have an exact size, which makes the limits testable to the byte.
 */
#include "mylib/common/regex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"

namespace
{

// Patterns and strings returned by the library are malloc blocks owned by the caller, so they need
// free rather than delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using RegexPtr = std::unique_ptr<mylib::regexp, FreeDeleter>;
using TextPtr = std::unique_ptr<char, FreeDeleter>;

// Makes a malloc block of exactly the text and its terminator, as needed by the edits that may
// reallocate it.
char* dupText(const char* text)
{
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// A heap buffer of exactly `capacity` bytes, so that a write past it is caught by the sanitizer.
std::vector<char> roomFor(const char* text, std::size_t capacity)
{
    std::vector<char> buffer(capacity, '\0');
    // The capacity has to cover the text and its terminator, or this copy itself would overrun the
    // buffer.
    std::memcpy(buffer.data(), text, std::strlen(text) + 1);
    return buffer;
}

// Returns a group's text from its pair of pointers. A group that took no part in the match has
// null pointers and is told apart from one that matched an empty string.
std::string group(const mylib::regexp* r, int i)
{
    if (!r->startp[i] || !r->endp[i])
        return "<unset>";
    return std::string(r->startp[i], r->endp[i]);
}

TEST(Regex, FindReportsTheLeftmostWholeMatch)
{
    struct Case {
        const char* pattern;
        const char* text;
        int found;
        int pos;
        int len;
    };
    // The earliest start wins, and from there the first alternative that matches, not the longest:
    // a|ab finds just a. Repeats take as much as they can, so a.*b runs to the last b. Positions
    // and lengths count bytes, which makes the three-byte character 3 long. A pattern that doesn't
    // compile counts as not found.
    const Case cases[] = {
        { "b+", "aabbbc", 1, 2, 3 },
        { "a\\.c", "abc a.c", 1, 4, 3 },
        { "a.c", "xxabc", 1, 2, 3 },
        { "^ab", "cab", 0, 0, 0 },
        { "^ca", "cab", 1, 0, 2 },
        { "b$", "abab", 1, 3, 1 },
        { "[a-c]+", "xxcabz", 1, 2, 3 },
        { "[^a-c]+", "abxyc", 1, 2, 2 },
        { "[]x]", "ab]", 1, 2, 1 },
        { "[-x]", "a-b", 1, 1, 1 },
        { "[x-]", "a-b", 1, 1, 1 },
        { "ab|a", "xab", 1, 1, 2 },
        { "a|ab", "xab", 1, 1, 1 },
        { "x*", "abc", 1, 0, 0 },
        { "(ab)+", "xababy", 1, 1, 4 },
        { "(ab)*c", "ababc", 1, 0, 5 },
        { "colou?r", "my color", 1, 3, 5 },
        { "a[0-9]?b", "a7b", 1, 0, 3 },
        { "a.*b", "xaxxbxxbx", 1, 1, 7 },
        { "ab*c", "ac abbc", 1, 0, 2 },
        { "\xe5\x90\x8d", "x\xe5\x90\x8d", 1, 1, 3 },
        { "abc", "ab", 0, 0, 0 },
        { "a(", "a", 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
        testing::internal::CaptureStderr();
        // The starting value of -7 can't be a real position, so it shows whether a failed search
        // left pos alone.
        int pos = -7, len = -7;
        EXPECT_EQ(mylib::RegexFind(c.text, c.pattern, &pos, &len), c.found);
        testing::internal::GetCapturedStderr();
        if (c.found) {
            EXPECT_EQ(pos, c.pos);
            EXPECT_EQ(len, c.len);
        } else {
            EXPECT_EQ(pos, -7);
        }
    }
}

TEST(Regex, GroupsFillTheirSlotsInOrderOfOpening)
{
    // Slots are numbered by opening parenthesis, so the outer group is 2 and the one nested in it
    // is 3. Slot 0 is the whole match.
    RegexPtr r(mylib::regcomp("(a)(b(c))"));
    ASSERT_TRUE(r);
    ASSERT_EQ(mylib::regexec(r.get(), "xabcd"), 1);
    EXPECT_EQ(group(r.get(), 0), "abc");
    EXPECT_EQ(group(r.get(), 1), "a");
    EXPECT_EQ(group(r.get(), 2), "bc");
    EXPECT_EQ(group(r.get(), 3), "c");
    EXPECT_EQ(group(r.get(), 4), "<unset>");

    RegexPtr alt(mylib::regcomp("(a)|(b)"));
    ASSERT_TRUE(alt);
    ASSERT_EQ(mylib::regexec(alt.get(), "b"), 1);
    EXPECT_EQ(group(alt.get(), 1), "<unset>");
    EXPECT_EQ(group(alt.get(), 2), "b");

    // Nine groups are the most a pattern can have, filling slots 1 to 9; a tenth is refused with
    // an error.
    const std::string nine = "(a)(b)(c)(d)(e)(f)(g)(h)(i)";
    RegexPtr full(mylib::regcomp(nine.c_str()));
    ASSERT_TRUE(full);
    ASSERT_EQ(mylib::regexec(full.get(), "abcdefghi"), 1);
    EXPECT_EQ(group(full.get(), 9), "i");
}

TEST(Regex, BadPatternsAndBlocksReportTheirError)
{
    struct Case {
        const char* pattern;
        const char* message;
    };
    const std::string tooBig(40000, 'a');
    const Case cases[] = {
        { nullptr, "NULL argument to regcomp" },
        { tooBig.c_str(), "regexp too big" },
        { "ab\\", "trailing \\" },
        { "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "too many ()" },
        { "[z-a]", "invalid [] range" },
        { "[abc", "unmatched []" },
        { "(ab", "unterminated ()" },
        { "ab)", "unmatched ()" },
        { "*a", "?+* follows nothing" },
        { "a|+", "?+* follows nothing" },
        { "a**", "nested *?+" },
        { "(a*)+", "*+ operand could be empty" },
    };
    // Each pattern has to fail with exactly one message and no block.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStderr();
        mylib::regexp* r = mylib::regcomp(c.pattern);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, nullptr);
        // This does nothing for the expected null and releases the block if a pattern compiles
        // after all.
        std::free(r);
        EXPECT_EQ(err, std::string("regexp(3): ") + c.message + "\n");
    }

    RegexPtr r(mylib::regcomp("abc"));
    ASSERT_TRUE(r);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mylib::regexec(r.get(), nullptr), 0);
    EXPECT_EQ(mylib::regexec(nullptr, "abc"), 0);
    // Overwriting the first program byte makes the block unrecognizable to regexec and regsub, and
    // each reports it in its own words. The capture stays open over all four failing calls, so the
    // messages are compared as one text in call order.
    r->program[0] = 0;
    EXPECT_EQ(mylib::regexec(r.get(), "abc"), 0);
    char out[8] = "keep";
    EXPECT_FALSE(mylib::regsub(r.get(), "&", out, sizeof(out)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "regexp(3): NULL argument to regexec\n"
        "regexp(3): NULL argument to regexec\n"
        "regexp(3): corrupted regexp\n"
        "regexp(3): damaged regexp\n");
}

TEST(Regex, HostileSearchesGiveUpWithALoggedError)
{
    struct Case {
        const char* name;
        std::string pattern;
        std::string text;
        const char* message;
    };
    const std::string optional = [] {
        // Thirty optional letters followed by thirty required ones, tried on just thirty letters,
        // match only if every optional one is skipped. Trying the longer choice first goes through
        // a huge number of combinations before that.
        std::string p;
        for (int i = 0; i < 30; ++i)
            p += "a?";
        return p + std::string(30, 'a');
    }();
    // A search is bounded both in steps and in backtracking depth. The last two texts do contain a
    // match, so a result of 0 can also mean that the search gave up.
    const Case cases[] = {
        { "nested repeats", "^(.+)*c$", std::string(26, 'a'), "too many steps" },
        { "many wildcards", ".*a.*a.*a.*a.*a.*a.*a.*a.*b", "b" + std::string(3000, 'a'), "too many steps" },
        { "optional atoms", optional, std::string(30, 'a'), "too many steps" },
        { "a group repeated 100,000 times", "(a)*c", std::string(100000, 'a') + "c", "backtracking too deep" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegexPtr r(mylib::regcomp(c.pattern.c_str()));
        ASSERT_TRUE(r);
        engine::LogCapture log;
        testing::internal::CaptureStderr();
        EXPECT_EQ(mylib::regexec(r.get(), c.text.c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("regexp(3): match gave up: ") + c.message + "\n");
        EXPECT_TRUE(log.contains(c.message));
        // No half-finished match may stay in the slots, because regsub would expand it.
        EXPECT_EQ(group(r.get(), 0), "<unset>");
    }
}

TEST(Regex, LongOrdinarySearchesStayWithinTheLimits)
{
    struct Case {
        const char* name;
        const char* pattern;
        std::string text;
        int pos;
        int len;
    };
    // These sizes guard against limits set too low. The quadratic case tries each of 2000 starts
    // and backs up over the rest of the text, about two million steps, and still has to end as a
    // plain no match.
    const std::string runs(200000, 'a');
    std::string pairs;
    for (int i = 0; i < 600; ++i)
        pairs += "ab";
    const Case cases[] = {
        { "a group repeated 600 times", "x(ab)+y", "x" + pairs + "y", 0, 1202 },
        { "a long repeat", "x.*y", "x" + runs + "y", 0, 200002 },
        { "a late literal", "ab+c", runs + "bbc", 199999, 4 },
        { "a quadratic wildcard search", "a.*b", "b" + std::string(2000, 'a'), -1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed search leaves both values alone, so they start as the table's values for no
        // match, -1 and 0.
        int pos = -1, len = 0;
        testing::internal::CaptureStderr();
        const int found = mylib::RegexFind(c.text.c_str(), c.pattern, &pos, &len);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(found, c.pos >= 0 ? 1 : 0);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(len, c.len);
    }
}

TEST(Regex, SubstituteExpandsTheLastMatchWithinTheDestination)
{
    RegexPtr r(mylib::regcomp("b(c)"));
    ASSERT_TRUE(r);
    // regsub gets no text of its own. It reads through the slots, which point into the text
    // searched here, so that text has to stay alive until the substitutions are done.
    ASSERT_EQ(mylib::regexec(r.get(), "abcd"), 1);
    struct Case {
        const char* source;
        std::size_t size;
        const char* expected;
        bool fits;
    };
    // & and \\0 stand for the whole match bc, \\1 for the group c, and an unset group for nothing.
    // A backslash makes & or another backslash literal and is itself kept before other letters.
    // The size includes the terminator: &&& needs 6 + 1 = 7 bytes, and with 6 it is cut to bcbcb.
    const Case cases[] = {
        { "x&y", 16, "xbcy", true },
        { "\\0-\\1", 16, "bc-c", true },
        { "[\\2]", 16, "[]", true },
        { "\\&\\\\", 16, "&\\", true },
        { "\\n", 16, "\\n", true },
        { "&&&", 7, "bcbcbc", true },
        { "&&&", 6, "bcbcb", false },
        { "x&", 2, "x", false },
        { "&", 1, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " in " + std::to_string(c.size));
        // The filler leaves no zero byte in the buffer, so the comparison below works only if
        // regsub writes the terminator itself, also when the text is cut.
        std::vector<char> out(c.size, '#');
        testing::internal::CaptureStderr();
        EXPECT_EQ(mylib::regsub(r.get(), c.source, out.data(), out.size()), c.fits);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(out.data(), c.expected);
        EXPECT_EQ(err.empty(), c.fits);
    }
}

TEST(Regex, ReplaceEditsOnlyTheFirstMatchAndOnlyWhenItFits)
{
    struct Case {
        const char* name;
        const char* text;
        std::size_t capacity;
        const char* pattern;
        const char* replacement;
        int result;
        const char* expected;
        int pos;
        int len;
    };
    const std::string huge(1024, 'r');
    // On success pos and len describe the replacement, not the old match. Turning ab into axy
    // needs 3 + 1 = 4 bytes; with 3 the text stays whole. An empty replacement deletes the match
    // but still returns 0, so 0 doesn't prove that the text is unchanged. A replacement of 1024
    // bytes is refused even though the buffer has room for it.
    const Case cases[] = {
        { "grows", "a bad word", 16, "bad", "nice", 1, "a nice word", 2, 4 },
        { "shrinks", "a bad word", 11, "bad", "*", 1, "a * word", 2, 1 },
        { "first only", "bad bad", 8, "bad", "*", 1, "* bad", 0, 1 },
        { "group in template", "key=val", 8, "(k.y)=(v.l)", "\\2=\\1", 1, "val=key", 0, 7 },
        { "exact fit", "ab", 4, "b", "xy", 1, "axy", 1, 2 },
        { "one byte short", "ab", 3, "b", "xy", 0, "ab", -1, -1 },
        { "no match", "abc", 8, "z", "*", 0, "abc", -1, -1 },
        { "bad pattern", "abc", 8, "[", "*", 0, "abc", -1, -1 },
        { "empty replacement deletes", "abcd", 5, "bc", "", 0, "ad", -1, -1 },
        { "replacement of 1024 bytes", "abc", 2048, "b", huge.c_str(), 0, "abc", -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buffer = roomFor(c.text, c.capacity);
        int pos = -1, len = -1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(mylib::RegexReplace(buffer.data(), buffer.size(), c.pattern, c.replacement, &pos, &len), c.result);
        testing::internal::GetCapturedStderr();
        EXPECT_STREQ(buffer.data(), c.expected);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(len, c.len);
    }
}

TEST(Regex, InsertAndDeleteEditInPlaceOrGrow)
{
    struct Case {
        const char* name;
        const char* text;
        std::size_t capacity; // 0: a block of just the text, edited with the grow flag
        bool insert;
        const char* piece;
        int pos;
        int count;
        int result;
        const char* expected;
    };
    // Success is 0 and refusal is -1, with the text untouched. Inserting at the length appends,
    // while deleting there is refused. An empty piece or a count of 0 succeeds at any place, even
    // beyond the end. A count that runs past the end is cut to what is there.
    const Case cases[] = {
        { "insert in the middle", "abef", 8, true, "cd", 2, 0, 0, "abcdef" },
        { "insert at the end", "ab", 8, true, "c", 2, 0, 0, "abc" },
        { "insert growing", "ab", 0, true, "xyz", 0, 0, 0, "xyzab" },
        { "insert exact fit", "ab", 4, true, "c", 1, 0, 0, "acb" },
        { "insert without room", "ab", 3, true, "c", 1, 0, -1, "ab" },
        { "insert beyond the length", "ab", 8, true, "c", 3, 0, -1, "ab" },
        { "insert at a negative place", "ab", 8, true, "c", -1, 0, -1, "ab" },
        { "insert nothing", "ab", 3, true, "", 9, 0, 0, "ab" },
        { "insert a null text", "ab", 8, true, nullptr, 0, 0, -1, "ab" },
        { "delete past the end", "abcde", 0, false, nullptr, 3, 10, 0, "abc" },
        { "delete in the middle", "abcde", 6, false, nullptr, 1, 2, 0, "ade" },
        { "delete nothing", "abc", 4, false, nullptr, 7, 0, 0, "abc" },
        { "delete at the length", "abc", 4, false, nullptr, 3, 1, -1, "abc" },
        { "delete a negative count", "abc", 4, false, nullptr, 0, -2, -1, "abc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char* text = nullptr;
        std::vector<char> room;
        // Growing may move the block, so it needs memory from malloc and hands the new address
        // back through the pointer. The vector's memory must never take that path.
        if (c.capacity == 0) {
            text = dupText(c.text);
        } else {
            room = roomFor(c.text, c.capacity);
            text = room.data();
        }
        int grow = c.capacity == 0 ? 1 : 0;
        int result = c.insert ? mylib::StrInsert(&text, c.piece, c.pos, grow, c.capacity)
                              : mylib::StrDelete(&text, c.pos, c.count, grow);
        EXPECT_EQ(result, c.result);
        EXPECT_STREQ(text, c.expected);
        // Only the malloc block is freed here, through the possibly changed pointer; the vector
        // releases its own memory.
        if (c.capacity == 0)
            std::free(text);
    }

    // A missing pointer and a pointer to null are both refused, even with growing allowed.
    char* none = nullptr;
    EXPECT_EQ(mylib::StrInsert(nullptr, "a", 0, 1, 0), -1);
    EXPECT_EQ(mylib::StrInsert(&none, "a", 0, 1, 0), -1);
    EXPECT_EQ(mylib::StrDelete(&none, 0, 1, 1), -1);
}

TEST(Regex, ReplaceStringAtAPlaceStaysInsideTheBuffer)
{
    struct Case {
        const char* name;
        const char* text;
        std::size_t capacity;
        int pos;
        int count;
        const char* piece;
        int result;
        const char* expected;
    };
    // Here 1 is success and 0 refusal. Position 4 of abcd can't be replaced because no byte is
    // there, though a count of 0 at the length appends. Replacing b by XYZ gives 6 characters, so
    // 8 bytes are enough and 6 are not.
    const Case cases[] = {
        { "same length", "abcd", 5, 1, 2, "XY", 1, "aXYd" },
        { "longer", "abcd", 8, 1, 1, "XYZ", 1, "aXYZcd" },
        { "count past the end", "abcd", 5, 2, 9, "X", 1, "abX" },
        { "pure insert at the end", "ab", 4, 2, 0, "c", 1, "abc" },
        { "no room", "abcd", 6, 1, 1, "XYZ", 0, "abcd" },
        { "delete beyond the length", "abcd", 8, 4, 1, "X", 0, "abcd" },
        { "insert beyond the length", "abcd", 8, 5, 0, "X", 0, "abcd" },
        { "null new text", "abcd", 8, 0, 1, nullptr, 0, "abcd" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buffer = roomFor(c.text, c.capacity);
        EXPECT_EQ(mylib::ReplaceString(buffer.data(), c.pos, c.count, c.piece, buffer.size()), c.result);
        EXPECT_STREQ(buffer.data(), c.expected);
    }
    EXPECT_EQ(mylib::ReplaceString(nullptr, 0, 0, "x", 8), 0);
}

TEST(Regex, ExtractCopiesWhatTheTextHolds)
{
    struct Case {
        const char* text;
        int start;
        int length;
        const char* expected; // null: no copy
    };
    // A length past the end is cut, so 4 bytes from index 2 of abc give just c. When nothing would
    // be copied the result is null, never an empty string.
    const Case cases[] = {
        { "abc", 2, 4, "c" },
        { "abcdef", 1, 3, "bcd" },
        { "abc", 3, 1, nullptr },
        { "abc", -1, 2, nullptr },
        { "abc", 0, 0, nullptr },
        { nullptr, 0, 1, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "null") + " " + std::to_string(c.start));
        TextPtr copy(mylib::ExtractString(c.text, c.start, c.length));
        if (c.expected)
            EXPECT_STREQ(copy.get(), c.expected);
        else
            EXPECT_EQ(copy, nullptr);
    }
}

TEST(Regex, WildcardsBecomeEscapedPatterns)
{
    struct Case {
        const char* wild;
        const char* pattern; // null: none
        const char* text;
        int found;
        int pos;
        int len;
    };
    // A star becomes .* and a question mark becomes a dot, while characters with a meaning in
    // patterns are escaped. That is why a.c doesn't find abc. An empty wildcard has no pattern and
    // finds nothing.
    const Case cases[] = {
        { "a*b?.c", "a.*b.\\.c", "xxaQQbZ.c", 1, 2, 7 },
        { "$(x)+[^{|", "\\$\\(x\\)\\+\\[\\^\\{\\|", "$(x)+[^{|", 1, 0, 9 },
        { "f?o", "f.o", "a.fxo", 1, 2, 3 },
        { "a.c", "a\\.c", "abc", 0, 0, 0 },
        { "", nullptr, "abc", 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wild);
        TextPtr pattern(mylib::WildCharToRegex(c.wild));
        if (c.pattern)
            EXPECT_STREQ(pattern.get(), c.pattern);
        else
            EXPECT_EQ(pattern, nullptr);
        int pos = -1, len = -1;
        EXPECT_EQ(mylib::WildCharFind(c.text, c.wild, &pos, &len), c.found);
        if (c.found) {
            EXPECT_EQ(pos, c.pos);
            EXPECT_EQ(len, c.len);
        }
    }
    EXPECT_EQ(mylib::WildCharToRegex(nullptr), nullptr);
}

TEST(Regex, IsAnyOfLooksOnlyAtTheSetsBytes)
{
    EXPECT_TRUE(mylib::IsAnyOf('b', "abc"));
    EXPECT_FALSE(mylib::IsAnyOf('d', "abc"));
    // A byte above 0x7f is negative where char is signed and still has to be found.
    EXPECT_TRUE(mylib::IsAnyOf('\xe5', "x\xe5"));
    // The terminator doesn't belong to the set. A plain strchr would find it and answer yes.
    EXPECT_FALSE(mylib::IsAnyOf('\0', "abc"));
    EXPECT_FALSE(mylib::IsAnyOf('a', nullptr));
}

} // namespace
