// The data-table reader: a delimited text file read whole through the file utilities and turned into
// rows, each a dictionary from column name to cell text. Line 1 is a title, the next line the
// header; blank lines are skipped. Quotes, "$$" for the delimiter and "&quot;" for a quote follow
// the format of the data files.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/containers.h"
#include "engine/value.h"

namespace csv
{

// How a line is cut into fields and a field unescaped: the delimiter and its escape, and the quotes around a field
// that holds delimiters, with their escape.
class field_format
{
public:
    // The field of the line that begins at pos, unescaped: a view into the line, or into scratch for a field whose
    // escapes are replaced. pos moves to the start of the next field, past the line's size once the line is used up.
    std::string_view next_field(std::string_view line, std::size_t& pos, std::string& scratch);
    void unescape(std::string& field) const;

    std::string _delimiter = ",";
    std::string _delimiter_escape = "##";
    bool _trim_quote_on_str = false;
    char _quote = '"';
    std::string _quote_escape = "&quot;";

private:
    // The field as it stands in the line; escaped tells whether it holds the first character of an escape.
    std::string_view cut_field(std::string_view line, std::size_t& pos, bool& escaped);
    // The field without the quotes around it, as unescape takes them off.
    std::string_view trim_quotes(std::string_view field) const;
    // The characters a field ends or needs a look at, for the settings of the field being read.
    const bool* stops(char delimiter, char escape, char quoteEscape, char quote);

    bool _stops[256] = {};
    uint32_t _stopsFor = 0;
    bool _stopsMade = false;
};

class istringstream : public std::istringstream, public field_format
{
public:
    explicit istringstream(const std::string& text);

    bool read_line();
    std::string get_delimited_str();

    std::string _line;
    std::size_t _pos = 0;
    bool _terminate_on_blank_line = true;
};

std::string& replace(std::string& s, const std::string& from, const std::string& to);
std::string trim_left(const std::string& s, const std::string& chars);
std::string trim_right(const std::string& s, const std::string& chars);

} // namespace csv

bool OpenCSV(csv::istringstream** out, const std::string& file, char delimiter, bool skipFirstLine);

class CSVReader
{
public:
    CSVReader() = default;
    ~CSVReader() = default;

    bool load(const std::string& file, char delimiter, int titleLines);
    int numberOfRows() const { return int(_rows.size()); }
    engine::Dictionary* getRow(int index) const { return _rows.at(std::size_t(index)); }
    void forEachDataRow(const std::function<bool(engine::Dictionary*)>& callback) const;

    // Where a row stands in its file: the line number (from 1, blank lines counted), and the first
    // named column its line ended before (empty when the line reaches every named column).
    struct RowPlace {
        int line = 0;
        std::string cutBefore;
    };
    const RowPlace& getRowPlace(int index) const { return _places.at(std::size_t(index)); }

private:
    engine::RefVector<engine::Dictionary> _rows;
    std::vector<RowPlace> _places;
};
