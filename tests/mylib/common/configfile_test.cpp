/*
 * Loads texts and files into a ConfigFile and compares the whole map of sections, keys and values,
 * or reads single values through the typed getters. A successful load replaces what was there,
 * while a file that cannot be read leaves it in place. Strings and files are read through line
 * buffers of different size, which decides how long a line may be.
 */
#include "mylib/common/configfile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tempfolder.h"

namespace
{

using Sections = ConfigFile::Sections;

TEST(ConfigFileTest, ParsesSectionsKeysAndValues)
{
    struct Case {
        const char* name;
        const char* text;
        Sections expected;
    };
    // Blanks around keys and values go, those inside a section's brackets stay. A # further in
    // than the first column is part of the key: "  #k=v" stores v under #k.
    const Case cases[] = {
        { "keys before the first section go to the empty one", "x=1\n[a]\ny = 2",
            { { "", { { "x", "1" } } }, { "a", { { "y", "2" } } } } },
        { "comment only in the very first column", "#c=1\n  #k=v\n", { { "", { { "#k", "v" } } } } },
        { "blanks trimmed around key and value", " \t key \t=\t value with blanks \t\r\n",
            { { "", { { "key", "value with blanks" } } } } },
        { "section is untrimmed and ends at ] or the line end", "[ s ] junk\nk=1\n[open\nk=2",
            { { " s ", { { "k", "1" } } }, { "open", { { "k", "2" } } } } },
        { "lines without = are skipped, empty key and value kept", "no assignment\n=v\nk=\n",
            { { "", { { "", "v" }, { "k", "" } } } } },
        { "a later line replaces the value", "k=1\r\nk=2\r\n", { { "", { { "k", "2" } } } } },
        { "only the first = splits", "url=a=b\n", { { "", { { "url", "a=b" } } } } },
        { "blank lines only", "\n\n \t \n", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigFile config;
        // A length of -1 takes the text up to its terminating null. A text without a single key
        // still loads with success and gives an empty map.
        EXPECT_TRUE(config.LoadFromString(c.text, -1));
        EXPECT_EQ(config.GetSections(), c.expected);
    }
}

TEST(ConfigFileTest, ExtraLineEndSplitsAttributeLists)
{
    ConfigFile config;
    // Has to be set before loading. The text then reads as two lines, cr=255,0,0 and fs=30.
    config._line_end = '#';
    config.LoadFromString("cr=255,0,0#fs=30", -1);
    EXPECT_EQ(config.GetString("", "cr", ""), "255,0,0");
    EXPECT_EQ(config.GetInt32("", "fs", 0), 30);
}

TEST(ConfigFileTest, LengthLimitsTheTextAndReloadReplaces)
{
    ConfigFile config;
    // Six characters reach as far as "a=1", the line feed and "b=", so b is stored with an empty
    // value.
    config.LoadFromString("a=1\nb=2", 6);
    EXPECT_EQ(config.GetSections(), (Sections { { "", { { "a", "1" }, { "b", "" } } } }));
    config.LoadFromString("c=3", -1);
    EXPECT_EQ(config.GetSections(), (Sections { { "", { { "c", "3" } } } }));
    config.Clear();
    EXPECT_TRUE(config.GetSections().empty());
}

TEST(ConfigFileTest, LineTooLongForTheBufferEndsTheParse)
{
    // The long line has 605 characters. Parsing stops there with success: a, read before it, is
    // kept and b, behind it, is never seen.
    const std::string text = "a=1\nlong=" + std::string(600, 'x') + "\nb=2\n";
    ConfigFile config;
    EXPECT_TRUE(config.LoadFromString(text.c_str(), -1));
    EXPECT_EQ(config.GetSections(), (Sections { { "", { { "a", "1" } } } }));

    // Room for three characters and the terminating null: abc fits, abcd gives -1.
    char line[4];
    EXPECT_EQ(config.GetLine("abc\ndef", 7, line, sizeof line), 3);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(config.GetLine("abcd", 4, line, sizeof line), -1);
}

TEST(ConfigFileTest, TypedGettersReadLeadingNumbersOrGiveTheDefault)
{
    ConfigFile config;
    config.LoadFromString("[v]\nf=false\nt=true\nz=0\ntwo=2\nyes=yes\n"
                          "n=12abc\nw=abc\nbig=-9000000000\nr=2.5x\n",
        -1);
    struct BoolCase {
        const char* key;
        bool expected;
    };
    const BoolCase bools[] = { { "f", false }, { "t", true }, { "z", false }, { "two", true }, { "yes", false } };
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.key);
        // The default is the opposite of the expected value, so falling back to it would show.
        EXPECT_EQ(config.GetBool("v", c.key, !c.expected), c.expected);
    }
    EXPECT_TRUE(config.GetBool("v", "missing", true));
    EXPECT_TRUE(config.GetBool("nosection", "f", true));

    EXPECT_EQ(config.GetInt32("v", "n", 7), 12);
    // A key that is present but holds no number gives 0; the default 7 is for a missing key.
    EXPECT_EQ(config.GetInt32("v", "w", 7), 0);
    EXPECT_EQ(config.GetInt32("v", "missing", 7), 7);
    // Too large for 32 bits, so it shows that the value does not pass through an int.
    EXPECT_EQ(config.GetInt64("v", "big", 0), -9000000000LL);
    EXPECT_FLOAT_EQ(config.GetFloat("v", "r", 0.f), 2.5f);
    EXPECT_DOUBLE_EQ(config.GetDouble("v", "missing", 1.25), 1.25);
    EXPECT_EQ(config.GetString("v", "missing", "dflt"), "dflt");
    // A null default counts as the empty string.
    EXPECT_EQ(config.GetString("v", "missing", nullptr), "");
}

class ConfigFileLoadTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(_temp.ok()); }

    testing_support::TempFolder _temp { testing_support::TempFolder::kNoUse };
};

TEST_F(ConfigFileLoadTest, LoadsAFileSkippingTheByteOrderMark)
{
    // One unterminated line longer than the string buffer still fits the file's buffer.
    const std::string value(700, 'v');
    // Were the three bytes of the mark kept, the first line would not begin with a bracket and k
    // would land in the section with the empty name.
    const std::string path = _temp.write("a.ini", "\xEF\xBB\xBF[s]\nk=" + value);
    ConfigFile config(path.c_str());
    EXPECT_EQ(config.GetSections(), (Sections { { "s", { { "k", value } } } }));
}

TEST_F(ConfigFileLoadTest, MissingFileFailsAndKeepsWhatWasLoaded)
{
    ConfigFile config;
    config.LoadFromString("k=1", -1);
    EXPECT_FALSE(config.Load((_temp.path() + "missing.ini").c_str()));
    // A folder's path fails just like a missing file.
    EXPECT_FALSE(config.Load(_temp.path().c_str()));
    EXPECT_EQ(config.GetInt32("", "k", 0), 1);
}

} // namespace
