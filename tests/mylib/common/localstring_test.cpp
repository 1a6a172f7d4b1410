/*
 * Tests the string table manager: loading one language column from a table file, looking strings
 * up by key or number, and adding language suffixes to names. The fixture writes a small
 * tab-separated table before each test and destroys the manager singleton afterwards. A test loads
 * a language through initWithFileName and then queries the same singleton. Failed loads are
 * checked for their log text and for leaving the earlier strings and language in force.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/ref.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

// A title line comes first, then the header whose "Content" plus language names pick the column.
// Data rows may be shorter than the header; here they stop before the jp column. The backslash
// sequences in the tip row are two characters each in the file, while the column separators are
// real tabs.
const char kStringTable[] = "strings of the test\n"
                            "ID\tContent-zhs\tContent-kr\tContent-en\tContent-jp\tContent-zht\n"
                            "useful_117\tni hao\tannyeong\tHello\n"
                            "101\tjinbi buzu\tgold kr\tNot enough gold\n"
                            "\torphan\torphan\torphan\n"
                            "tip\tzh\tA\\tB\\nC\\x\ten\n"
                            "empty_kr\tzh\t\ten\n"
                            "dup\tzh\tfirst\ten\n"
                            "dup\tzh\tsecond\ten\n";

class LocalStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temp.ok());
        _temp.write("data/string.csv", kStringTable);
    }
    // The manager is a singleton and would outlive the test. Without this, the test that expects
    // an unloaded manager could see strings loaded by an earlier one.
    void TearDown() override
    {
        NewLocalStringMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
    }

    testing_support::OutputMaskGuard _mask;
    testing_support::TempFolder _temp { testing_support::TempFolder::kSearchPath
        | testing_support::TempFolder::kKeepSearchPaths };
};

// A lookup that finds nothing returns the key, and a numeric code its decimal text, so a lookup
// works without a loaded table.
TEST_F(LocalStringTest, BeforeAnyLoadEveryKeyShowsAsItself)
{
    NewLocalStringMgr* mgr = NewLocalStringMgr::singleton();
    EXPECT_EQ(mgr->getString("useful_117"), "useful_117");
    EXPECT_EQ(mgr->getStringWithCode(200), "200");
}

TEST_F(LocalStringTest, LoadsTheLanguageColumnWithEscapes)
{
    NewLocalStringMgr* mgr = NewLocalStringMgr::singleton();
    ASSERT_TRUE(mgr->initWithFileName("data/string.csv", "-kr"));
    struct Case {
        const char* key;
        const char* expected;
    };
    // Backslash-t and backslash-n become a tab and a line break, while the unknown \x stays as
    // written. An existing but empty cell gives "", not the key. For a repeated key the later row
    // wins, and the row without an ID cannot be reached through the empty key.
    const Case cases[] = {
        { "useful_117", "annyeong" },
        { "tip", "A\tB\nC\\x" },
        { "empty_kr", "" },
        { "dup", "second" },
        { "no_such_key", "no_such_key" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(mgr->getString(c.key), c.expected);
    }
    EXPECT_EQ(mgr->getString(nullptr), "");
    // The code is looked up as decimal text, so 101 finds the row with ID "101".
    EXPECT_EQ(mgr->getStringWithCode(101), "gold kr");
    EXPECT_EQ(mgr->getStringWithCode(999), "999");
    // The suffix is added to the name itself; the string stored under "tip" is not looked up.
    EXPECT_EQ(mgr->getStringWithSuffix("tip"), "tip-kr");
    EXPECT_EQ(mgr->getStringWithSuffix(nullptr), "-kr");
    // Resources have no -kr variant and use -en, although strings keep -kr.
    EXPECT_EQ(mgr->getResourceWithSuffix("btn.png"), "btn-en.png");
}

TEST_F(LocalStringTest, ResourceSuffixFollowsTheLanguage)
{
    struct Case {
        const char* language;
        const char* name;
        const char* expected;
    };
    // The suffix goes before the last dot, so a.b.png becomes a.b-zht.png, and at the end when
    // there is no dot. Korean falls back to the English resource.
    const Case cases[] = {
        { "-jp", "title.png", "title-jp.png" },
        { "-zhs", "ccb/ui/logo", "ccb/ui/logo-zhs" },
        { "-zht", "a.b.png", "a.b-zht.png" },
        { "-kr", "title.png", "title-en.png" },
        { "-en", "title.png", "title-en.png" },
    };
    NewLocalStringMgr* mgr = NewLocalStringMgr::singleton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Loads again into the same singleton, so each row also checks that the previous language
        // is replaced.
        ASSERT_TRUE(mgr->initWithFileName("data/string.csv", c.language));
        EXPECT_EQ(mgr->getResourceWithSuffix(c.name), c.expected);
    }
}

// The separator depends on the file: data/string.csv is split at tabs, this one at commas. The
// space in the cell is kept.
TEST_F(LocalStringTest, OtherTablesAreCommaSeparated)
{
    _temp.write("data/other.csv", "title\nID,Content-en\nhello,Hi there\n");
    NewLocalStringMgr* mgr = NewLocalStringMgr::singleton();
    ASSERT_TRUE(mgr->initWithFileName("data/other.csv", "-en"));
    EXPECT_EQ(mgr->getString("hello"), "Hi there");
    EXPECT_EQ(mgr->getString("useful_117"), "useful_117");
}

TEST_F(LocalStringTest, FailedLoadLogsTheCheckAndKeepsTheOldStrings)
{
    NewLocalStringMgr* mgr = NewLocalStringMgr::singleton();
    ASSERT_TRUE(mgr->initWithFileName("data/string.csv", "-kr"));
    SetOutputLod(OUTPUT_ERROR, 8);
    engine::LogCapture capture;

    EXPECT_FALSE(mgr->initWithFileName("data/missing.csv", "-jp"));
    // The quoted check shows which separator was chosen. The expected text stops before the line
    // number, so moving code in the tools source does not break the test.
    EXPECT_TRUE(capture.contains("check failed: reader.load(filename, ',', 1)\n"
                                 "file: 'mylib/common/tools', function: 'initWithFileName', line: "));
    // With the file gone, the tab-separated branch fails as well. The file is missing before its
    // columns matter, so the unknown language plays no part here.
    std::filesystem::remove(_temp.path() + "data/string.csv");
    EXPECT_FALSE(mgr->initWithFileName("data/string.csv", "-xx"));
    EXPECT_TRUE(capture.contains("check failed: reader.load(filename, '\\t', 1)\n"
                                 "file: 'mylib/common/tools', function: 'initWithFileName', line: "));

    // Both failed calls named other languages, yet strings and both suffixes still belong to -kr.
    EXPECT_EQ(mgr->getString("useful_117"), "annyeong");
    EXPECT_EQ(mgr->getStringWithSuffix("tip"), "tip-kr");
    EXPECT_EQ(mgr->getResourceWithSuffix("btn.png"), "btn-en.png");
}

} // namespace

namespace
{

// The file can be read here, but its header lacks the wanted column. The load must notice this
// before it gives up the strings and the suffix of the earlier language.
TEST_F(LocalStringTest, TableWithoutTheLanguageKeepsTheOldStrings)
{
    ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
    engine::LogCapture log;
    EXPECT_FALSE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-xx"));
    EXPECT_TRUE(log.contains("has no column 'Content-xx'"));
    EXPECT_EQ(NewLocalStringMgr::singleton()->getString("useful_117"), "Hello");
    EXPECT_EQ(NewLocalStringMgr::singleton()->getStringWithSuffix("tip"), "tip-en");
}

} // namespace
