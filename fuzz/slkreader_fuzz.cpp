// Fuzz target of the SLK reader: the input is read as a text and as a file, then every row and
// cell is visited through each accessor (by column number, letter and header name) and the row
// searches run over the integer cells of the first column.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/slkreader.h"

namespace
{

// Beyond these a fuzzed table is only wider, not different.
constexpr int kColumnsVisited = 64;
constexpr int kRowsVisited = 256;

void visitRow(const CSlkReader& reader)
{
    const int columns = reader.GetFieldNumOfLine();
    for (int column = 0; column < columns && column < kColumnsVisited; ++column) {
        int32_t i = 0;
        float f = 0.0f;
        std::string s;
        reader.GetFieldOfLine(column);
        reader.GetIntField(column, i);
        reader.GetFloatField(column, f);
        reader.GetStringField(column, s);
        if (reader.GetStringField(column, s) && !s.empty()) {
            reader.GetIntFieldByName(s, i);
            reader.GetFloatFieldByName(s, f);
            reader.GetStringFieldByName(s, s);
        }
    }
    for (const char* letter : { "A", "b", "Z", "", "?" }) {
        int32_t i = 0;
        std::string s;
        reader.GetIntField(letter, i);
        reader.GetStringField(letter, s);
    }
}

void visit(CSlkReader& reader)
{
    int visited = 0;
    for (int32_t row = reader.NextLineAfter(0); row > 0 && visited < kRowsVisited; row = reader.NextLineAfter(row)) {
        FUZZ_CHECK(row <= reader.GetMaxLine());
        FUZZ_CHECK(reader.GotoNextLine(row) == 0);
        visitRow(reader);
        int32_t first = 0;
        if (reader.GetIntField(1, first)) {
            reader.FindLineByIntField(1, first);
            reader.FindFirstLineByIntField(1, first);
        }
        ++visited;
    }
    if (reader.GetMaxLine() < INT32_MAX)
        FUZZ_CHECK(reader.GotoNextLine(reader.GetMaxLine() + 1) == 2);
    reader.GotoNextLine(-1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    CSlkReader text;
    text.ReadFromString(reinterpret_cast<const char*>(data), size);
    text.InitFiledName();
    visit(text);

    CSlkReader file;
    if (file.ReadFromFile(fuzz::writeScratchFile("table.slk", data, size))) {
        FUZZ_CHECK(file.GetMaxLine() == text.GetMaxLine());
        visit(file);
    }
    return 0;
}
