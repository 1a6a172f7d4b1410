#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/output.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

using Row = std::map<std::string, std::string>;

Row contentsOf(const engine::Dictionary* row)
{
    Row result;
    for (const std::string& key : row->allKeys())
        result[key] = row->valueForKey(key);
    return result;
}

class CSVReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temp.ok());
        SetOutputLod(OUTPUT_ERROR, 0);
    }

    testing_support::OutputMaskGuard _mask;
    testing_support::TempFolder _temp { testing_support::TempFolder::kSearchPath
        | testing_support::TempFolder::kKeepSearchPaths };
};

TEST_F(CSVReaderTest, RowsFollowTheDataFileFormat)
{
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
        int titleLines;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        { "unnamed column is not stored", "title\na,b,,c\n1,2,3,4\n", ',', 1,
            { { { "a", "1" }, { "b", "2" }, { "c", "4" } } } },
        { "missing cells read empty", "title\nx,y,z\nv\n", ',', 1, { { { "x", "v" }, { "y", "" }, { "z", "" } } } },
        { "surplus cells are dropped", "title\na,b\n1,2,3\n", ',', 1, { { { "a", "1" }, { "b", "2" } } } },
        { "quoted cell keeps its delimiter", "title\na,b\n\"1,5\",2\n", ',', 1, { { { "a", "1,5" }, { "b", "2" } } } },
        { "quote escape inside quotes", "title\na\n\"say &quot;hi&quot;\"\n", ',', 1, { { { "a", "say \"hi\"" } } } },
        { "delimiter escape in a tab table", "title\nID\tContent\nk\tx$$y\n", '\t', 1,
            { { { "ID", "k" }, { "Content", "x\ty" } } } },
        { "delimiter escape in a comma table", "title\na,b\n1$$2,3\n", ',', 1, { { { "a", "1,2" }, { "b", "3" } } } },
        { "quoted empty cell keeps its quotes", "title\na,b\n\"\",x\n", ',', 1, { { { "a", "\"\"" }, { "b", "x" } } } },
        { "quote inside a cell is text", "title\na,b\nab\"c,d\n", ',', 1, { { { "a", "ab\"c" }, { "b", "d" } } } },
        { "unclosed quote ends at the line end", "title\na,b\n\"1,2\n3,4\n", ',', 1,
            { { { "a", "1,2" }, { "b", "" } }, { { "a", "3" }, { "b", "4" } } } },
        { "carriage returns end lines", "title\r\na,b\r\n1,2\r\n3,4\r\n", ',', 1,
            { { { "a", "1" }, { "b", "2" } }, { { "a", "3" }, { "b", "4" } } } },
        { "blank lines are skipped", "title\n\na,b\n\n1,2\n\r\n3,4\n\n", ',', 1,
            { { { "a", "1" }, { "b", "2" } }, { { "a", "3" }, { "b", "4" } } } },
        { "last line without a line feed", "title\na\n1", ',', 1, { { { "a", "1" } } } },
        { "byte-order mark before the header", "\xEF\xBB\xBFID,Name\n7,x\n", ',', 0,
            { { { "ID", "7" }, { "Name", "x" } } } },
        { "byte-order mark before the title", "\xEF\xBB\xBFtitle\nID\n7\n", ',', 1, { { { "ID", "7" } } } },
        { "header only", "title\na,b\n", ',', 1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _temp.write("table.csv", c.text);
        CSVReader reader;
        ASSERT_TRUE(reader.load("table.csv", c.delimiter, c.titleLines));
        ASSERT_EQ(reader.numberOfRows(), int(c.rows.size()));
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(contentsOf(reader.getRow(int(i))), c.rows[i]) << "row " << i;
    }
}

TEST_F(CSVReaderTest, UnreadableTablesFailWithTheirLogLine)
{
    struct Case {
        const char* name;
        const char* file;
        const char* text; // null: no file
        const char* line;
    };
    const Case cases[] = {
        { "missing file", "missing.csv", nullptr, "open csv 'missing.csv' failed." },
        { "empty file", "empty.csv", "", "open csv 'empty.csv' failed." },
        { "title line only", "title.csv", "title only\n", "csv 'title.csv' has no data." },
        { "blank lines after the title", "blank.csv", "title\n\n\r\n", "csv 'blank.csv' has no data." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text)
            _temp.write(c.file, c.text);
        engine::LogCapture log;
        CSVReader reader;
        EXPECT_FALSE(reader.load(c.file, ',', 1));
        EXPECT_EQ(reader.numberOfRows(), 0);
        EXPECT_TRUE(log.contains(c.line));
    }
}

TEST_F(CSVReaderTest, ReloadReplacesRowsAndFailedLoadKeepsThem)
{
    _temp.write("a.csv", "t\nid\n1\n2\n");
    _temp.write("b.csv", "t\nid\n3\n");
    _temp.write("bad.csv", "t\n");
    CSVReader reader;
    ASSERT_TRUE(reader.load("a.csv", ',', 1));
    ASSERT_TRUE(reader.load("b.csv", ',', 1));
    ASSERT_EQ(reader.numberOfRows(), 1);
    EXPECT_EQ(reader.getRow(0)->valueForKey("id"), "3");
    EXPECT_FALSE(reader.load("bad.csv", ',', 1));
    EXPECT_EQ(reader.numberOfRows(), 1);
}

TEST_F(CSVReaderTest, ForEachDataRowStopsAtFalse)
{
    _temp.write("rows.csv", "t\nid\n1\n2\n3\n");
    CSVReader reader;
    ASSERT_TRUE(reader.load("rows.csv", ',', 1));
    std::vector<std::string> seen;
    reader.forEachDataRow([&seen](engine::Dictionary* row) {
        seen.push_back(row->valueForKey("id"));
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::string> { "1", "2" }));
}

TEST(CSVText, ReplaceAndTrim)
{
    std::string grown = "a-a";
    EXPECT_EQ(csv::replace(grown, "a", "aa"), "aa-aa");
    std::string unchanged = "abc";
    EXPECT_EQ(csv::replace(unchanged, "", "x"), "abc");
    EXPECT_EQ(csv::trim_left("\"\"x\"", "\""), "x\"");
    EXPECT_EQ(csv::trim_right("\"x\"\"", "\""), "\"x");
    EXPECT_EQ(csv::trim_left("\"\"", "\""), "\"\"");
    EXPECT_EQ(csv::trim_right("\"\"", "\""), "\"\"");
}

} // namespace
