// Fuzz target of the data-table reader: the input is a table file, read with a comma (as the
// template tables are) and with a tab (as the string table is), and line by line through the
// stream the reader opens. Every row holds the same columns: each named header column, once.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/csvreader.h"

namespace
{

const char* const kTable = "data/table.csv";

void readTable(char delimiter)
{
    CSVReader reader;
    if (!reader.load(kTable, delimiter, 1))
        return;
    int visited = 0;
    int line = 0;
    std::size_t columns = 0;
    reader.forEachDataRow([&](engine::Dictionary* row) {
        FUZZ_CHECK(row != nullptr);
        if (visited == 0)
            columns = row->count();
        FUZZ_CHECK(row->count() == columns);
        FUZZ_CHECK(!row->hasKey(""));
        // Rows stand on lines after the title and the header, in order; a row cut short names a
        // column of the row.
        const CSVReader::RowPlace& place = reader.getRowPlace(visited);
        FUZZ_CHECK(place.line > line && place.line >= 3);
        FUZZ_CHECK(place.cutBefore.empty() || row->hasKey(place.cutBefore));
        line = place.line;
        ++visited;
        return true;
    });
    FUZZ_CHECK(visited == reader.numberOfRows());
}

void readStream(char delimiter)
{
    csv::istringstream* opened = nullptr;
    if (!OpenCSV(&opened, kTable, delimiter, true))
        return;
    std::unique_ptr<csv::istringstream> stream(opened);
    while (stream->read_line()) {
        // Every field of the line, then the empty field that follows its end.
        std::size_t guard = stream->_line.size() + 2;
        while (!stream->_line.empty() && guard-- > 0)
            stream->get_delimited_str();
        FUZZ_CHECK(stream->_line.empty());
        FUZZ_CHECK(stream->get_delimited_str().empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::writeScratchFile(kTable, data, size);
    for (char delimiter : { ',', '\t' }) {
        readTable(delimiter);
        readStream(delimiter);
    }
    return 0;
}
