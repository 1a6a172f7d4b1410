#include "mylib/common/csvreader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/fileutils.h"
#include "mylib/common/output.h"
#include "mylib/common/stringcache.h"
#include "mylib/common/stringutil.h"

namespace
{

// The whole text of a table file; empty, with the error logged, when there is none.
std::string ReadTable(const std::string& file)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(file);
    std::string text = fullPath.empty() ? std::string() : files->getStringFromFile(fullPath);
    if (text.empty())
        OutputString(OUTPUT_ERROR, 10, "open csv '%s' failed.", file.c_str());
    return text;
}

// The data files' escapes and quotes.
void SetDataFileFormat(csv::field_format& format, char delimiter)
{
    format._delimiter = std::string(1, delimiter);
    format._delimiter_escape = "$$";
    format._trim_quote_on_str = true;
    format._quote = '"';
    format._quote_escape = "&quot;";
}

// Rows reserved at most before the rows are read.
constexpr std::size_t kReservedPlaces = 65536;

bool IsBlankLine(std::string_view line)
{
    return line.empty() || line == "\r";
}

// The lines of a text, cut at line feeds as std::getline cuts them, each a view into the text; blank lines are passed
// over.
class LineCursor
{
public:
    explicit LineCursor(std::string_view text)
        : _text(text)
    {
    }

    bool next(std::string_view& line)
    {
        while (_at < _text.size()) {
            const std::size_t feed = _text.find('\n', _at);
            const std::size_t end = feed == std::string_view::npos ? _text.size() : feed;
            line = _text.substr(_at, end - _at);
            _at = feed == std::string_view::npos ? _text.size() : feed + 1;
            ++_line;
            if (!IsBlankLine(line))
                return true;
        }
        return false;
    }
    // The number of the line last given, from 1.
    int lineNumber() const { return _line; }

private:
    std::string_view _text;
    std::size_t _at = 0;
    int _line = 0;
};

} // namespace

namespace csv
{

istringstream::istringstream(const std::string& text)
    : std::istringstream(text)
{
}

bool istringstream::read_line()
{
    _line.clear();
    while (std::getline(*this, _line)) {
        _pos = 0;
        if (!IsBlankLine(_line))
            return true;
        if (_terminate_on_blank_line)
            return false;
    }
    _line.clear();
    _pos = 0;
    return false;
}

std::string istringstream::get_delimited_str()
{
    std::string scratch;
    std::string field(next_field(_line, _pos, scratch));
    if (_pos > _line.size()) {
        _line.clear();
        _pos = 0;
    }
    return field;
}

std::string_view field_format::next_field(std::string_view line, std::size_t& pos, std::string& scratch)
{
    bool escaped = false;
    const std::string_view field = cut_field(line, pos, escaped);
    // Without an escape, unescaping only takes the quotes off.
    if (!escaped)
        return trim_quotes(field);
    scratch.assign(field.data(), field.size());
    unescape(scratch);
    return scratch;
}

std::string_view field_format::cut_field(std::string_view line, std::size_t& pos, bool& escaped)
{
    const char delimiter = _delimiter.empty() ? ',' : _delimiter[0];
    const bool quoting = _trim_quote_on_str;
    const char quote = _quote;
    const char escape = _delimiter_escape.empty() ? delimiter : _delimiter_escape[0];
    const char quoteEscape = quoting && !_quote_escape.empty() ? _quote_escape[0] : delimiter;
    // The field is every character up to its end: a delimiter outside quotes, a carriage return or a line feed. Only
    // the characters marked here need a look.
    const bool* marked = stops(delimiter, escape, quoteEscape, quoting ? quote : delimiter);
    const char* text = line.data();
    const std::size_t size = line.size();
    const std::size_t start = pos < size ? pos : size;
    std::size_t end = start;
    bool inQuotes = false;
    escaped = false;
    for (; end < size; ++end) {
        const char c = text[end];
        if (!marked[static_cast<unsigned char>(c)])
            continue;
        if (quoting && c == quote) {
            if (inQuotes)
                inQuotes = false;
            else if (end == 0 || text[end - 1] == delimiter)
                inQuotes = true;
        }
        if ((c == delimiter && !inQuotes) || c == '\n' || c == '\r')
            break;
        escaped |= (c == escape) | (c == quoteEscape);
    }
    pos = end + 1;
    return line.substr(start, end - start);
}

// The table is made again only when the settings have changed since the last field.
const bool* field_format::stops(char delimiter, char escape, char quoteEscape, char quote)
{
    const uint32_t settings = uint32_t(static_cast<unsigned char>(delimiter))
        | uint32_t(static_cast<unsigned char>(escape)) << 8 | uint32_t(static_cast<unsigned char>(quoteEscape)) << 16
        | uint32_t(static_cast<unsigned char>(quote)) << 24;
    if (_stopsMade && settings == _stopsFor)
        return _stops;
    std::fill(std::begin(_stops), std::end(_stops), false);
    for (const char c : { delimiter, '\n', '\r', escape, quoteEscape, quote })
        _stops[static_cast<unsigned char>(c)] = true;
    _stopsFor = settings;
    _stopsMade = true;
    return _stops;
}

void field_format::unescape(std::string& field) const
{
    if (!_delimiter_escape.empty())
        replace(field, _delimiter_escape, _delimiter);
    if (!_trim_quote_on_str || field.empty())
        return;
    const std::string_view kept = trim_quotes(field);
    const std::size_t first = std::size_t(kept.data() - field.data());
    field.erase(first + kept.size());
    field.erase(0, first);
    if (!_quote_escape.empty() && field.find(_quote_escape) != std::string::npos)
        replace(field, _quote_escape, std::string(1, _quote));
}

// Trailing quotes, then leading ones, unless the field is made of quotes only.
std::string_view field_format::trim_quotes(std::string_view field) const
{
    if (!_trim_quote_on_str || field.empty() || (field.front() != _quote && field.back() != _quote))
        return field;
    const std::size_t last = field.find_last_not_of(_quote);
    if (last == std::string_view::npos)
        return field;
    const std::size_t first = field.find_first_not_of(_quote);
    return field.substr(first, last + 1 - first);
}

std::string& replace(std::string& s, const std::string& from, const std::string& to)
{
    if (from.empty())
        return s;
    std::size_t at = 0;
    while ((at = s.find(from, at)) != std::string::npos) {
        s.replace(at, from.size(), to);
        at += to.size();
    }
    return s;
}

std::string trim_left(const std::string& s, const std::string& chars)
{
    const std::size_t first = s.find_first_not_of(chars);
    if (first == std::string::npos)
        return s;
    return s.substr(first);
}

std::string trim_right(const std::string& s, const std::string& chars)
{
    const std::size_t last = s.find_last_not_of(chars);
    if (last == std::string::npos)
        return s;
    return s.substr(0, last + 1);
}

} // namespace csv

bool OpenCSV(csv::istringstream** out, const std::string& file, char delimiter, bool skipFirstLine)
{
    MYLIB_CHECK_RETURN(out, false);
    *out = nullptr;
    std::string text = ReadTable(file);
    if (text.empty())
        return false;
    // Tables saved by spreadsheet tools often begin with a UTF-8 byte-order mark; left in place it would become part of
    // the first title or header name.
    text.erase(0, ByteOrderMarkLength(text.data(), text.size()));
    auto* stream = new csv::istringstream(text);
    SetDataFileFormat(*stream, delimiter);
    stream->_terminate_on_blank_line = false;
    if (skipFirstLine)
        stream->read_line();
    *out = stream;
    return true;
}

// The rows are read straight from the file's text, line by line and field by field as the stream of OpenCSV reads
// them, with a copy made only of a field that is unescaped or kept.
bool CSVReader::load(const std::string& file, char delimiter, int titleLines)
{
    MYLIB_CHECK_RETURN(titleLines >= 0, false);
    const std::string text = ReadTable(file);
    if (text.empty())
        return false;
    const std::size_t mark = ByteOrderMarkLength(text.data(), text.size());
    LineCursor lines(std::string_view(text).substr(mark));
    std::string_view line;
    for (int i = 0; i <= titleLines; ++i) {
        if (!lines.next(line)) {
            OutputString(OUTPUT_ERROR, 10, "csv '%s' has no data.", file.c_str());
            return false;
        }
    }
    csv::field_format format;
    SetDataFileFormat(format, delimiter);
    std::string scratch;

    // Delimiters inside quotes count too: the header is never quoted in the data files.
    const std::size_t columnCount = 1 + std::size_t(std::count(line.begin(), line.end(), delimiter));
    std::vector<std::string> columns;
    columns.reserve(columnCount);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < columnCount; ++i)
        columns.emplace_back(format.next_field(line, pos, scratch));

    // A row's cells go into its dictionary in the order of their column names, so that each is appended; of a name
    // given twice the later cell stays, and the earlier is not kept at all.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < columnCount; ++i)
        if (!columns[i].empty())
            order.push_back(i);
    std::stable_sort(
        order.begin(), order.end(), [&columns](std::size_t a, std::size_t b) { return columns[a] < columns[b]; });
    std::vector<std::size_t> kept;
    for (std::size_t k = 0; k < order.size(); ++k)
        if (k + 1 == order.size() || columns[order[k]] != columns[order[k + 1]])
            kept.push_back(order[k]);
    // The place of each column's cell among the row's entries, or none; fields past the last kept column are not cut.
    constexpr std::size_t kNotKept = std::size_t(-1);
    std::vector<std::size_t> place(columnCount, kNotKept);
    std::size_t fieldCount = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        place[kept[k]] = k;
        fieldCount = std::max(fieldCount, kept[k] + 1);
    }
    std::vector<engine::String*> cells(kept.size());
    // Every cell string made goes into its row, and the rows outlive the cache.
    StringCache strings;

    _rows.clear();
    _places.clear();
    // A guess of the rows from the line feeds, bounded so that a file of blank lines reserves little.
    _places.reserve(std::min<std::size_t>(std::size_t(std::count(text.begin(), text.end(), '\n')), kReservedPlaces));
    while (lines.next(line)) {
        pos = 0;
        RowPlace place_of_row;
        place_of_row.line = lines.lineNumber();
        for (std::size_t i = 0; i < fieldCount; ++i) {
            if (pos > line.size() && place[i] != kNotKept && place_of_row.cutBefore.empty())
                place_of_row.cutBefore = columns[i];
            const std::string_view field = format.next_field(line, pos, scratch);
            if (place[i] != kNotKept)
                cells[place[i]] = strings.text(field.data(), field.size());
        }
        auto* row = new engine::Dictionary();
        row->reserve(kept.size());
        for (std::size_t k = 0; k < kept.size(); ++k)
            row->appendAdopted(cells[k], columns[kept[k]]);
        _rows.pushBack(row);
        row->release();
        _places.push_back(std::move(place_of_row));
    }
    return true;
}

void CSVReader::forEachDataRow(const std::function<bool(engine::Dictionary*)>& callback) const
{
    MYLIB_CHECK_RETURN_VOID(callback);
    for (std::size_t i = 0; i < _rows.size(); ++i)
        if (!callback(_rows.at(i)))
            return;
}
