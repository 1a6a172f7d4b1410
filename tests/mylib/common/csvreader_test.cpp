/*
 * Writes small tables to a temporary folder, loads them with CSVReader and compares the rows as
 * maps from column name to cell. Larger tables, shipped and generated, are compared through a
 * recorded digest of their rows. The stream from OpenCSV is checked against the reader on the same
 * text, so the two must change together. Failed loads are judged by the log line they leave, which
 * is why the fixture lets errors through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/output.h"
#include "support/digest.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

using Row = std::map<std::string, std::string>;

// Copies the cells into a sorted map, so that comparisons and the text of rowsText do not depend
// on the order in which allKeys() lists the columns.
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
    // titleLines is the number of lines passed over before the header; with 0 the first line is
    // the header.
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
        int titleLines;
        std::vector<Row> rows;
    };
    // With the columns b,a,b the later cell wins even when it is missing: 1,2,3 gives b the 3, and
    // 4,5 gives b an empty text, not the 4. The escape $$ stands for the table's own delimiter, a
    // tab in one table and a comma in the other. Quotes are taken off a cell that starts with one,
    // but a cell of nothing but quotes keeps them.
    const Case cases[] = {
        { "unnamed column is not stored", "title\na,b,,c\n1,2,3,4\n", ',', 1,
            { { { "a", "1" }, { "b", "2" }, { "c", "4" } } } },
        { "repeated column keeps its later cell", "title\nb,a,b\n1,2,3\n4,5\n", ',', 1,
            { { { "a", "2" }, { "b", "3" } }, { { "a", "5" }, { "b", "" } } } },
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
        // Fatal, because getRow below must not be asked for rows that were not read.
        ASSERT_EQ(reader.numberOfRows(), int(c.rows.size()));
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(contentsOf(reader.getRow(int(i))), c.rows[i]) << "row " << i;
    }
}

// The rows of a table as one text, in row order and key order.
std::string rowsText(const CSVReader& reader)
{
    // Each row gives one line such as "a=1|b=2|". The digests below are taken from this text, so
    // any change to its form makes them all fail.
    std::string text;
    reader.forEachDataRow([&text](engine::Dictionary* row) {
        for (const auto& cell : contentsOf(row))
            text += cell.first + "=" + cell.second + "|";
        text += "\n";
        // True asks for the next row.
        return true;
    });
    return text;
}

// Every shipped table, and tables of random pieces of the format (quotes, both delimiters, the
// escapes and parts of them, carriage returns, blank lines), read as recorded.
TEST_F(CSVReaderTest, TablesReadAsRecorded)
{
    struct Shipped {
        const char* file;
        char delimiter;
        uint64_t digest;
    };
    // A digest changes with any cell of its table, so editing a shipped table needs a new one here
    // just as a change in the reading would.
    const Shipped shipped[] = {
        { "data/bptask.csv", ',', 0x54b6fca3fcd48705ull },
        { "data/diary.csv", ',', 0x7f5aa8c5af377210ull },
        { "data/drop.csv", ',', 0xd7501ac6bbb89c98ull },
        { "data/equip.csv", ',', 0xca78f41f434e2567ull },
        { "data/exp.csv", ',', 0xbb529567987756aeull },
        { "data/henchman.csv", ',', 0x9e8d2536cfd0d8c1ull },
        { "data/henchmanstats.csv", ',', 0x0949d8ede0862d4eull },
        { "data/item.csv", ',', 0x6e7100641ac68043ull },
        { "data/map.csv", ',', 0x725de6fb4b1cca72ull },
        { "data/monster.csv", ',', 0xf0771d3b4b5bc713ull },
        { "data/monsterstats.csv", ',', 0x925846ca94d3ce98ull },
        { "data/properties.csv", ',', 0xfa90e76a1e2cd8fdull },
        { "data/recipe.csv", ',', 0xbb88388cc4dac68full },
        { "data/shop.csv", ',', 0x59c9d440ffd5975full },
        { "data/skill.csv", ',', 0x3e3f0400eab3908cull },
        { "data/string.csv", '\t', 0x770556a2731910faull },
        { "data/trap.csv", ',', 0x2d6a040f2bae18fbull },
    };
    // Only the shipped folder: a folder another test left in front may hold tables of the same name.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({ VARIZERI_RES_DIR });
    for (const Shipped& table : shipped) {
        SCOPED_TRACE(table.file);
        CSVReader reader;
        // Not fatal on purpose: leaving the function here would skip the line that puts the search
        // paths back.
        EXPECT_TRUE(reader.load(table.file, table.delimiter, 1));
        EXPECT_EQ(testing_support::digestOf(rowsText(reader)), table.digest);
    }
    // The tables below are written to the temporary folder and loaded by bare name, which needs
    // its search path again.
    files->setSearchPaths(saved);

    // The generator picks by index modulo the number of pieces, so adding or reordering pieces
    // alters the random tables and their digests.
    static const char* const kPieces[] = { "a", "7", ",", "\t", "\"", "\"\"", "$", "$$", "&quot;", "&quo", "&", ";",
        " ", "\r", "\n", "\r\n", "\n\n", "xyz0123456789abcdef" };
    struct Random {
        char delimiter;
        uint64_t seed;
        uint64_t digest;
    };
    const Random random[] = { { ',', 1, 0xc2e05154d3fe07c7ull }, { ',', 2, 0x4bcf75a41a04ef65ull },
        { '\t', 3, 0x9d7bd0f9e76f4ca2ull }, { '\t', 4, 0x856af2d5468d60cfull } };
    for (const Random& table : random) {
        SCOPED_TRACE("seed " + std::to_string(table.seed));
        // The header holds both delimiters. Cut at commas it gives five columns, the third without
        // a name; cut at tabs it gives three, "k0,k1", "k2,,k3" and "k4,k5".
        std::string text = "title\nk0,k1\tk2,,k3\tk4,k5\n";
        uint64_t state = table.seed;
        for (int i = 0; i < 6000; ++i) {
            // A linear congruential generator. Unsigned arithmetic wraps by definition, so a seed
            // gives the same table on each platform, which a library distribution would not
            // promise.
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The low bits of such a generator repeat after short periods, so the choice is made
            // from the upper 31.
            text += kPieces[(state >> 33) % std::size(kPieces)];
        }
        _temp.write("random.csv", text);
        CSVReader reader;
        ASSERT_TRUE(reader.load("random.csv", table.delimiter, 1));
        EXPECT_EQ(testing_support::digestOf(rowsText(reader)), table.digest);
    }
}

// The stream that OpenCSV hands out cuts each line into the same fields as the reader's rows hold.
TEST_F(CSVReaderTest, OpenedStreamCutsTheFieldsOfTheRows)
{
    // The pieces that tend to go wrong are mixed in one text: quoted and escaped delimiters, a
    // short line, a surplus cell, an unclosed quote, a carriage return inside a line and a last
    // line without a line feed.
    _temp.write("table.csv",
        "title\r\n\nb,a,,b\tc\r\n\"1,5\",x$$y,q,z\tw,v\n\r\n4\r\n\"say "
        "&quot;hi&quot;\",\"\"\n\"open,\n,\r\"q\",r\"s\nlast");
    for (const char delimiter : { ',', '\t' }) {
        SCOPED_TRACE(std::string("delimiter ") + (delimiter == ',' ? "comma" : "tab"));
        CSVReader reader;
        ASSERT_TRUE(reader.load("table.csv", delimiter, 1));
        csv::istringstream* opened = nullptr;
        ASSERT_TRUE(OpenCSV(&opened, "table.csv", delimiter, true));
        // The stream is the caller's to delete.
        std::unique_ptr<csv::istringstream> stream(opened);
        // The title line is already behind the stream, so this line is the header.
        ASSERT_TRUE(stream->read_line());
        // One column more than there are delimiters, which holds because no header cell is quoted.
        // "b,a,,b\tc" has four columns cut at commas and two cut at tabs.
        const std::size_t columnCount
            = 1 + std::size_t(std::count(stream->_line.begin(), stream->_line.end(), delimiter));
        std::vector<std::string> columns;
        for (std::size_t i = 0; i < columnCount; ++i)
            columns.push_back(stream->get_delimited_str());
        int rows = 0;
        while (stream->read_line()) {
            Row row;
            // Reads as many fields as there are columns: a short line gives empty texts for the
            // rest, and surplus fields such as the v of the first row stay unread.
            for (std::size_t i = 0; i < columnCount; ++i) {
                std::string field = stream->get_delimited_str();
                // The same rules as in the reader's rows: a column without a name is left out, and
                // a repeated name keeps the later field.
                if (!columns[i].empty())
                    row[columns[i]] = field;
            }
            // Fatal, so that getRow is not asked for a row the reader does not have.
            ASSERT_LT(rows, reader.numberOfRows());
            EXPECT_EQ(row, contentsOf(reader.getRow(rows))) << "row " << rows;
            ++rows;
        }
        EXPECT_EQ(rows, reader.numberOfRows());
        // The rows start with "1,5", 4, "say, "open, a comma and last. Blank lines give none, and
        // the lone carriage return in the fifth does not begin another. Without this number two
        // empty results would pass as equal.
        EXPECT_EQ(rows, 6);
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
    // A missing and an empty file both count as not opened. A file that holds just the byte-order
    // mark does open and fails later, for want of a header.
    const Case cases[] = {
        { "missing file", "missing.csv", nullptr, "open csv 'missing.csv' failed." },
        { "empty file", "empty.csv", "", "open csv 'empty.csv' failed." },
        { "title line only", "title.csv", "title only\n", "csv 'title.csv' has no data." },
        { "blank lines after the title", "blank.csv", "title\n\n\r\n", "csv 'blank.csv' has no data." },
        { "byte-order mark only", "mark.csv", "\xEF\xBB\xBF", "csv 'mark.csv' has no data." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text)
            _temp.write(c.file, c.text);
        // A new capture for each case, so a line logged by an earlier one cannot satisfy the
        // check.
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
    // One row, not three: the second load does not add to the first.
    ASSERT_EQ(reader.numberOfRows(), 1);
    EXPECT_EQ(reader.getRow(0)->valueForKey("id"), "3");
    // The title without a header makes this load fail, and the row from b.csv stays.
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
        // False after the second row ends the walk. That row has been handed over already, the
        // third never is.
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<std::string> { "1", "2" }));
}

TEST(CSVText, ReplaceAndTrim)
{
    std::string grown = "a-a";
    // The search goes on behind the inserted text; looking at it again would find a new match in
    // each replacement and never finish.
    EXPECT_EQ(csv::replace(grown, "a", "aa"), "aa-aa");
    std::string unchanged = "abc";
    // An empty search text matches nothing and leaves the text as it is.
    EXPECT_EQ(csv::replace(unchanged, "", "x"), "abc");
    // A whole run of the given characters goes, but from the one side alone.
    EXPECT_EQ(csv::trim_left("\"\"x\"", "\""), "x\"");
    EXPECT_EQ(csv::trim_right("\"x\"\"", "\""), "\"x");
    // A text made up entirely of the trimmed characters comes back unchanged, in line with the
    // quoted empty cell that keeps its quotes in the table cases.
    EXPECT_EQ(csv::trim_left("\"\"", "\""), "\"\"");
    EXPECT_EQ(csv::trim_right("\"\"", "\""), "\"\"");
}

} // namespace
