/*
 * Feeds small SLK sheets, from memory or from temporary files, to CSlkReader and checks the table
 * it builds. The reader keeps a current row: GotoNextLine or a successful search selects it, and
 * the field getters then read its columns, so the order of these calls decides what a getter
 * returns. Two helpers turn a cell into a short text naming type and value, which lets tables of
 * cases compare cells as strings. Broken input is checked through the captured log as well as
 * through the cells that survive it.
 */
#include "mylib/common/slkreader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "support/tempfolder.h"

namespace
{

// Rows 1 to 3 of a small sheet, a bounds record naming row 40, and non-cell records in between.
const char kSheet[] = "ID;PWXL;N;E\r\n"
                      "P;PGeneral\r\n"
                      "B;Y40;X3;D0 0 39 2\r\n"
                      "C;Y1;X1;K\"ID\"\r\n"
                      "C;X2;K\"Name\"\r\n"
                      "C;X3;K\"Name\"\r\n"
                      "F;P0;FG0G;X2\r\n"
                      "C;Y2;X1;K101\r\n"
                      "C;X2;K\"Sword\"\r\n"
                      "C;X3;K1.5\r\n"
                      "C;Y3;X1;K-7\r\n"
                      "c;X2;K\"2.25\"\r\n"
                      "C;Y12;X1;K102\r\n"
                      "E\r\n";

// The temporary folder also serves as the writable path, which is where the debug dump is
// expected.
class SlkReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(_temp.ok()); }

    // The bytes are gone when this returns, so the reader must have copied whatever its cells
    // need.
    bool parse(CSlkReader& reader, const std::string& text)
    {
        // Exactly the text's bytes, no end byte, so a read past the data is caught by the sanitizer.
        std::vector<char> bytes(text.begin(), text.end());
        return reader.ReadFromString(bytes.data(), bytes.size());
    }

    testing_support::TempFolder _temp { testing_support::TempFolder::kWritablePath };
};

// The type is part of the text, so a number stored as a string cannot pass for a number. Reals
// show six decimals, as std::to_string prints them: 1.5 becomes "real 1.500000".
std::string describe(const SField_tag* cell)
{
    if (!cell)
        return "none";
    switch (cell->_type) {
    case SLK_FIELD_INT:
        return "int " + std::to_string(cell->_int_value);
    case SLK_FIELD_FLOAT:
        return "real " + std::to_string(cell->_float_value);
    case SLK_FIELD_STRING:
        return std::string("text ") + (cell->_string_value ? cell->_string_value : "<null>");
    }
    return "?";
}

// Moves the reader's current row. "no row" stands for both an empty row and one past the end.
std::string cellAt(CSlkReader& reader, int row, int column)
{
    if (reader.GotoNextLine(row) != 0)
        return "no row";
    return describe(reader.GetFieldOfLine(column));
}

TEST_F(SlkReaderTest, CellsKeepTheirTypeAndPlace)
{
    CSlkReader reader;
    ASSERT_TRUE(reader.ReadFromFile(_temp.write("sheet.slk", kSheet)));
    struct Case {
        int row;
        int column;
        const char* expected;
    };
    // Records without Y stay on the row named last, and a lower-case c works like C. A quoted 2.25
    // remains a text. Row 40 is named by the bounds record alone, so it has no cells.
    const Case cases[] = {
        { 1, 1, "text ID" },
        { 1, 2, "text Name" },
        { 1, 3, "text Name" },
        { 1, 0, "none" },
        { 2, 1, "int 101" },
        { 2, 2, "text Sword" },
        { 2, 3, "real 1.500000" },
        { 2, 4, "none" },
        { 3, 1, "int -7" },
        { 3, 2, "text 2.25" },
        { 12, 1, "int 102" },
        { 40, 1, "no row" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(cellAt(reader, c.row, c.column), c.expected);
    }
    ASSERT_EQ(reader.GotoNextLine(2), 0);
    // One more than the highest column, as columns count from 0: three cells in columns 1 to 3
    // give 4.
    EXPECT_EQ(reader.GetFieldNumOfLine(), 4);
}

TEST_F(SlkReaderTest, RowsFollowTheHighestRowNamed)
{
    CSlkReader reader;
    ASSERT_TRUE(parse(reader, kSheet));
    // The highest row comes from the bounds record, although the last cell is in row 12.
    EXPECT_EQ(reader.GetMaxLine(), 40);
    struct Case {
        int row;
        int result;
    };
    // 0 means a row with cells, 1 a row within the range that has none, and 2 a row past the last.
    // The order matters: 40 selects a row without cells, and 41 changes nothing, so the field
    // count is still 0 there.
    const Case cases[] = { { 0, 1 }, { 1, 0 }, { 12, 0 }, { 13, 1 }, { 40, 1 }, { 41, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(reader.GotoNextLine(c.row), c.result);
        EXPECT_EQ(reader.GetFieldNumOfLine() > 0, c.result == 0);
    }
    // Beyond the last row nothing changes: row 12 stays current.
    ASSERT_EQ(reader.GotoNextLine(12), 0);
    EXPECT_EQ(reader.GotoNextLine(41), 2);
    EXPECT_EQ(describe(reader.GetFieldOfLine(1)), "int 102");
}

TEST_F(SlkReaderTest, GettersConvertEachCellType)
{
    CSlkReader reader;
    // The added rows follow the sheet's E record and are read all the same, so E does not end the
    // parse.
    ASSERT_TRUE(parse(reader, kSheet + std::string("C;Y4;X1;K\"12abc\"\r\nC;X2;K\"none\"\r\nC;X3;K-2.75\r\n")));
    struct Case {
        int row;
        int column;
        int32_t asInt;
        float asFloat;
        const char* asText;
    };
    // Reals lose their fraction towards zero, so -2.75 gives -2. Texts are read as far as they
    // form a number: "12abc" gives 12, and "none" gives 0 while the getter still returns true. The
    // return value tells whether the cell exists, not whether its text was a number.
    const Case cases[] = {
        { 2, 1, 101, 101.0f, "101" },
        { 2, 3, 1, 1.5f, "1.500000" },
        { 3, 2, 2, 2.25f, "2.25" },
        { 4, 1, 12, 12.0f, "12abc" },
        { 4, 2, 0, 0.0f, "none" },
        { 4, 3, -2, -2.75f, "-2.750000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        ASSERT_EQ(reader.GotoNextLine(c.row), 0);
        int32_t i = 0;
        float f = 0;
        std::string s;
        EXPECT_TRUE(reader.GetIntField(c.column, i));
        EXPECT_TRUE(reader.GetFloatField(c.column, f));
        EXPECT_TRUE(reader.GetStringField(c.column, s));
        EXPECT_EQ(i, c.asInt);
        EXPECT_FLOAT_EQ(f, c.asFloat);
        EXPECT_EQ(s, c.asText);
    }

    // Missing cells leave the output alone.
    ASSERT_EQ(reader.GotoNextLine(2), 0);
    int32_t i = 55;
    std::string s = "kept";
    EXPECT_FALSE(reader.GetIntField(9, i));
    EXPECT_FALSE(reader.GetIntField(-1, i));
    EXPECT_FALSE(reader.GetStringField(0, s));
    EXPECT_EQ(i, 55);
    EXPECT_EQ(s, "kept");
    // Selecting a row without cells leaves no field to read, not even those of the row selected
    // before.
    ASSERT_EQ(reader.GotoNextLine(13), 1);
    EXPECT_FALSE(reader.GetIntField(1, i));
    EXPECT_EQ(reader.GetFieldNumOfLine(), 0);
}

TEST_F(SlkReaderTest, ColumnsByLetterAndByName)
{
    CSlkReader reader;
    ASSERT_TRUE(reader.ReadFromFile(_temp.write("sheet.slk", kSheet)));
    EXPECT_EQ(reader.GetFiledNameID("ID"), 1);
    // Names are looked up in row 1 only, and the first match wins: columns 2 and 3 are both called
    // Name. Sword stands in row 2 and is not found.
    EXPECT_EQ(reader.GetFiledNameID("Name"), 2);
    EXPECT_EQ(reader.GetFiledNameID("Sword"), -1);

    struct Letter {
        const char* text;
        int id;
    };
    // Only the first character counts, in either case, so "bcd" is column 2. [ directly follows Z
    // in ASCII and tests the upper end of the range.
    const Letter letters[] = { { "a", 1 }, { "B", 2 }, { "bcd", 2 }, { "z", 26 }, { "Z", 26 }, { "2b", -1 }, { "", -1 },
        { "[", -1 }, { nullptr, -1 } };
    for (const Letter& l : letters) {
        SCOPED_TRACE(l.text ? l.text : "null");
        EXPECT_EQ(CSlkReader::ConvHeaderToId(l.text), l.id);
    }

    ASSERT_EQ(reader.GotoNextLine(2), 0);
    std::string s;
    int32_t i = 0;
    float f = 0;
    EXPECT_TRUE(reader.GetStringField("b", s));
    EXPECT_EQ(s, "Sword");
    EXPECT_TRUE(reader.GetIntField("A", i));
    EXPECT_EQ(i, 101);
    EXPECT_FALSE(reader.GetIntField("1", i));
    // The name is sought in row 1 but the value is read from the current row, 2, which the lookup
    // must leave selected.
    EXPECT_TRUE(reader.GetStringFieldByName("Name", s));
    EXPECT_EQ(s, "Sword");
    EXPECT_TRUE(reader.GetFloatFieldByName("ID", f));
    EXPECT_FLOAT_EQ(f, 101.0f);
    EXPECT_TRUE(reader.GetIntFieldByName("ID", i));
    s = "kept";
    EXPECT_FALSE(reader.GetStringFieldByName("Price", s));
    EXPECT_EQ(s, "kept");
}

TEST_F(SlkReaderTest, TextsDecodeEscapes)
{
    struct Case {
        const char* value; // what follows K
        const char* text;
    };
    // A doubled semicolon stands for one, and a single one inside the quotes is kept. Escape,
    // space and colon become a line break of CR and LF, while an escape before other characters
    // stays in the text. Quotes within the text do not end it, but a quote with another field
    // after it does. An empty pair of quotes is a text cell with no characters, not a missing
    // cell.
    const Case cases[] = {
        { "\"a;;b\"", "a;b" },
        { "\"line\x1b :two\"", "line\r\ntwo" },
        { "\"a;b\"", "a;b" },
        { "\"esc\x1b;x\"", "esc\x1b;x" },
        { "\"say \"hi\"\"", "say \"hi\"" },
        { "\"cut\";ESUM(A1)", "cut" },
        { "\"\"", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSlkReader reader;
        ASSERT_TRUE(parse(reader, std::string("C;Y1;X1;K") + c.value + "\r\nE\r\n"));
        EXPECT_EQ(cellAt(reader, 1, 1), std::string("text ") + c.text);
    }
}

TEST_F(SlkReaderTest, MalformedDataIsLoggedAndTheRestKept)
{
    // The limits are tried from both sides: a text of 16383 characters is kept and one of 16384 is
    // refused.
    const std::string longValue(64000, '7');
    const std::string longText = "\"" + std::string(16384, 'x') + "\"";
    const std::string fullText = "\"" + std::string(16383, 'x') + "\"";
    struct Case {
        const char* name;
        std::string data;
        const char* log; // null: nothing logged
        int32_t maxLine;
        std::vector<std::pair<int, std::string>> row1; // column and expected cell
    };
    // A value or text that is too long, or a cell before any row, costs only that cell, and later
    // records are still read. A bad X or Y ends the reading: after the empty X field, the sound
    // record for column 3 is not taken. Either way the parse returns true and keeps the earlier
    // cells. A missing quote or line end keeps the text read so far, and a number beyond 32 bits
    // is held at the limit, 2147483647.
    const Case cases[] = {
        { "value without line end", "C;Y1;X1;K5\r\nC;X2;K\"end", "value without line end", 1,
            { { 1, "int 5" }, { 2, "text end" } } },
        { "value without CR ends at LF", "C;Y1;X1;K\"a\"\nC;X2;K2\n", nullptr, 1, { { 1, "text a" }, { 2, "int 2" } } },
        { "value too long", "C;Y1;X1;K" + longValue + "\r\nC;X2;K3\r\n", "too long", 1,
            { { 1, "none" }, { 2, "int 3" } } },
        { "text too long", "C;Y1;X1;K" + longText + "\r\nC;X2;K3\r\n", "text longer than", 1,
            { { 1, "none" }, { 2, "int 3" } } },
        { "text at the limit", "C;Y1;X1;K" + fullText + "\r\n", nullptr, 1,
            { { 1, "text " + std::string(16383, 'x') } } },
        { "no closing quote", "C;Y1;X1;K\"open\r\n", "without closing quote", 1, { { 1, "text open" } } },
        { "number beyond 32 bits", "C;Y1;X1;K99999999999\r\n", "beyond 32 bits", 1, { { 1, "int 2147483647" } } },
        { "empty X stops", "C;Y1;X1;K1\r\nC;X;K2\r\nC;X3;K3\r\n", "empty X field", 1,
            { { 1, "int 1" }, { 3, "none" } } },
        { "empty Y at the end stops", "C;Y1;X1;K1\r\nC;Y", "empty Y field", 1, { { 1, "int 1" } } },
        { "negative column stops", "C;Y1;X1;K1\r\nC;X-2;K2\r\n", "X-2 outside 0 to 16384", 1, { { 1, "int 1" } } },
        { "huge column stops", "C;Y1;X1;K1\r\nC;X2000000000;K2\r\n", "X2000000000 outside 0 to 16384", 1,
            { { 1, "int 1" } } },
        { "last column kept", "C;Y1;X16384;K1\r\n", nullptr, 1, { { 16384, "int 1" } } },
        { "negative row stops", "C;Y1;X1;K1\r\nC;Y-1;K2\r\n", "Y-1 outside 0 to 2147483647", 1, { { 1, "int 1" } } },
        { "row beyond 32 bits stops", "C;Y1;X1;K1\r\nC;Y99999999999;X1;K2\r\n", "bad Y field", 1, { { 1, "int 1" } } },
        { "cell before any row is dropped", "C;X1;K9\r\nC;Y1;X2;K1\r\n", "before any row", 1,
            { { 1, "none" }, { 2, "int 1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture capture;
        CSlkReader reader;
        // Even broken data gives true, so a caller learns of the trouble from the log alone.
        EXPECT_TRUE(parse(reader, c.data));
        if (c.log)
            EXPECT_TRUE(capture.contains(c.log));
        else
            EXPECT_TRUE(capture.lines().empty());
        // A refused row number must not raise the highest row.
        EXPECT_EQ(reader.GetMaxLine(), c.maxLine);
        for (const auto& [column, expected] : c.row1) {
            SCOPED_TRACE(column);
            EXPECT_EQ(cellAt(reader, 1, column), expected);
        }
    }
}

TEST_F(SlkReaderTest, ReadingAgainDiscardsTheFirstTable)
{
    CSlkReader reader;
    ASSERT_TRUE(reader.ReadFromFile(_temp.write("a.slk", kSheet)));
    ASSERT_TRUE(reader.ReadFromFile(_temp.write("b.slk", "C;Y1;X1;K\"Key\"\r\nC;Y2;X1;K1\r\nE\r\n")));
    // The highest row falls from 40 to 2, so nothing is merged: the old names are gone, and the
    // old Sword in row 2, column 2 is too.
    EXPECT_EQ(reader.GetMaxLine(), 2);
    EXPECT_EQ(reader.GetFiledNameID("Name"), -1);
    EXPECT_EQ(reader.GetFiledNameID("Key"), 1);
    EXPECT_EQ(cellAt(reader, 2, 2), "none");

    EXPECT_FALSE(reader.ReadFromFile(_temp.path() + "missing.slk"));
    // An empty file counts as a failed read, like a missing one.
    EXPECT_FALSE(reader.ReadFromFile(_temp.write("empty.slk", "")));
    CSlkReader fresh;
    EXPECT_FALSE(fresh.ReadFromFile(_temp.path() + "missing.slk"));
    EXPECT_EQ(fresh.GetMaxLine(), 0);
    // With no rows at all, row 1 already lies past the end.
    EXPECT_EQ(fresh.GotoNextLine(1), 2);
}

TEST_F(SlkReaderTest, SearchesByIntegerValue)
{
    CSlkReader reader;
    // Row 5 comes first in the file; row 4 holds 102 as a real, row 6 as a text.
    ASSERT_TRUE(parse(reader, "C;Y5;X1;K102\r\nC;Y4;X1;K102.9\r\nC;Y6;X1;K\"102\"\r\nC;Y2;X1;K7\r\n"));
    struct Case {
        bool firstByRow;
        int column;
        int32_t value;
        int32_t row;
    };
    // The plain search returns the match that comes first in the file, row 5; the other returns
    // the lowest row, 4, whose 102.9 reads as 102. In column 2 there are no cells, so nothing
    // matches.
    const Case cases[] = {
        { false, 1, 102, 5 },
        { true, 1, 102, 4 },
        { false, 1, 7, 2 },
        { true, 1, 7, 2 },
        { false, 1, 8, -1 },
        { true, 1, 8, -1 },
        { false, 2, 102, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstByRow) + " " + std::to_string(c.value));
        int32_t row = c.firstByRow ? reader.FindFirstLineByIntField(c.column, c.value)
                                   : reader.FindLineByIntField(c.column, c.value);
        EXPECT_EQ(row, c.row);
        // A found row is also the current one, so its cell can be read without another
        // GotoNextLine.
        if (row > 0) {
            int32_t value = 0;
            EXPECT_TRUE(reader.GetIntField(c.column, value));
            EXPECT_EQ(value, c.value);
        }
    }
    // A failed search by row leaves the last row current, as a walk up to it would.
    int32_t last = 0;
    ASSERT_EQ(reader.FindFirstLineByIntField(1, 8), -1);
    EXPECT_TRUE(reader.GetIntField(1, last));
    // Row 6 is the last one, and its text "102" reads as 102.
    EXPECT_EQ(last, 102);

    CSlkReader empty;
    // Searching for 0 would reveal a missing cell being taken for a zero.
    EXPECT_EQ(empty.FindFirstLineByIntField(1, 0), -1);
}

TEST_F(SlkReaderTest, SearchByRowTakesOnlyTheRowsThatExist)
{
    struct Case {
        const char* name;
        const char* data;
        int32_t value;
        int32_t row;
    };
    // The first sheet has a single row with cells but a highest row of 2147483647, so trying every
    // row number would take about two billion steps. In the second that number is a real row, the
    // largest an int32_t can hold, and a counter stepping past it would overflow.
    const Case cases[] = {
        { "far bounds record", "C;Y1;X1;K3\r\nB;Y2147483647\r\n", 4, -1 },
        { "last row", "C;Y1;X1;K3\r\nC;Y2147483647;X1;K4\r\n", 4, 2147483647 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture quiet;
        CSlkReader reader;
        ASSERT_TRUE(parse(reader, c.data));
        // Both searches start with row 1 in reach, so the second must find its answer whatever row
        // the first one left current.
        EXPECT_EQ(reader.FindFirstLineByIntField(1, 3), 1);
        EXPECT_EQ(reader.FindFirstLineByIntField(1, c.value), c.row);
    }
}

// A column carried from one cell record to the next rows makes each row hold one cell, not a slot
// for every column before it.
TEST_F(SlkReaderTest, RowsHoldOnlyTheirCells)
{
    // Only the first record names a column. The others give just Y and K and so inherit 16384; a
    // slot for every column up to it would make 2000 rows times 16385, nearly 33 million.
    std::string data = "C;Y1;X16384;K1\r\n";
    for (int row = 2; row <= 2000; ++row)
        data += "C;Y" + std::to_string(row) + ";K" + std::to_string(row) + "\r\n";
    CSlkReader reader;
    ASSERT_TRUE(parse(reader, data));
    for (int row : { 1, 2, 1999, 2000 }) {
        SCOPED_TRACE(row);
        ASSERT_EQ(reader.GotoNextLine(row), 0);
        // The stored cells are counted here, whereas the field count below still follows the
        // highest column: 16384 + 1.
        EXPECT_EQ(reader.FindLine(row, false)->_fields.size(), 1u);
        EXPECT_EQ(reader.GetFieldNumOfLine(), 16385);
        EXPECT_EQ(describe(reader.GetFieldOfLine(16384)), "int " + std::to_string(row));
        // A column without a cell gives a null pointer, which callers must check before use.
        EXPECT_EQ(reader.GetFieldOfLine(1), nullptr);
    }
}

TEST_F(SlkReaderTest, DebugDumpAppendsToTheWritableFolder)
{
    CSlkReader reader;
    // Row 2 comes before row 1 on purpose: the dump keeps the order of the file. The second record
    // has no Y and stays on row 2.
    ASSERT_TRUE(parse(reader, "C;Y2;X1;K7\r\nC;X3;K0.5\r\nC;Y1;X2;K\"a b\"\r\n"));
    reader.OutDebugInfo();
    reader.OutDebugInfo();
    // Binary mode keeps CR and LF as written, also on platforms that translate line ends in text
    // mode.
    std::ifstream in(_temp.path() + "slkinfo.txt", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // Positions are printed as column, then row, so (3,2) is column 3 of row 2.
    const std::string once = "\r\n\r\nbegin info log:\r\n"
                             "(1,2)  :7\r\n"
                             "(3,2)  :0.500000\r\n"
                             "(2,1)  :a b\r\n";
    // The second call adds to the file instead of replacing it, so the whole block stands there
    // twice.
    EXPECT_EQ(content.str(), once + once);
}

} // namespace
