#include "mylib/common/csvreader.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/fileutils.h"
#include "mylib/common/output.h"
#include "mylib/common/stringcache.h"
#include "mylib/common/stringutil.h"

namespace
{

// Tables saved by spreadsheet tools often begin with a UTF-8 byte-order mark; left in place it would become part of the
// first title or header name.
std::string WithoutByteOrderMark(std::string text)
{
    text.erase(0, ByteOrderMarkLength(text.data(), text.size()));
    return text;
}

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
        if (!_line.empty() && _line != "\r")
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
    const char delimiter = _delimiter.empty() ? ',' : _delimiter[0];
    const bool quoting = _trim_quote_on_str;
    const char quote = _quote;
    // Only a field holding the first character of an escape, or beginning or ending with a quote, is unescaped.
    const char escape = _delimiter_escape.empty() ? delimiter : _delimiter_escape[0];
    const char quoteEscape = quoting && !_quote_escape.empty() ? _quote_escape[0] : delimiter;
    // The field is every character up to its end: a delimiter outside quotes, a carriage return or a line feed. Only
    // the characters marked here need a look.
    const bool* marked = stops(delimiter, escape, quoteEscape, quoting ? quote : delimiter);
    const char* line = _line.data();
    const std::size_t size = _line.size();
    const std::size_t start = _pos < size ? _pos : size;
    std::size_t end = start;
    bool inQuotes = false;
    bool escaped = false;
    for (; end < size; ++end) {
        const char c = line[end];
        if (!marked[static_cast<unsigned char>(c)])
            continue;
        if (quoting && c == quote) {
            if (inQuotes)
                inQuotes = false;
            else if (end == 0 || line[end - 1] == delimiter)
                inQuotes = true;
        }
        if ((c == delimiter && !inQuotes) || c == '\n' || c == '\r')
            break;
        escaped |= (c == escape) | (c == quoteEscape);
    }
    std::string field(line + start, end - start);
    if (end < size) {
        _pos = end + 1;
    } else {
        _line.clear();
        _pos = 0;
    }
    if (escaped || (quoting && !field.empty() && (field.front() == quote || field.back() == quote)))
        unescape(field);
    return field;
}

// The table is made again only when the settings have changed since the last field.
const bool* istringstream::stops(char delimiter, char escape, char quoteEscape, char quote)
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

void istringstream::unescape(std::string& field) const
{
    if (!_delimiter_escape.empty())
        replace(field, _delimiter_escape, _delimiter);
    if (!_trim_quote_on_str || field.empty())
        return;
    // Trailing quotes, then leading ones, unless the field is made of quotes only.
    if (field.front() == _quote || field.back() == _quote) {
        const std::size_t last = field.find_last_not_of(_quote);
        if (last != std::string::npos) {
            field.erase(last + 1);
            field.erase(0, field.find_first_not_of(_quote));
        }
    }
    if (!_quote_escape.empty() && field.find(_quote_escape) != std::string::npos)
        replace(field, _quote_escape, std::string(1, _quote));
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
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(file);
    std::string text = fullPath.empty() ? std::string() : files->getStringFromFile(fullPath);
    if (text.empty()) {
        OutputString(OUTPUT_ERROR, 10, "open csv '%s' failed.", file.c_str());
        return false;
    }

    auto* stream = new csv::istringstream(WithoutByteOrderMark(std::move(text)));
    stream->_delimiter = std::string(1, delimiter);
    stream->_delimiter_escape = "$$";
    stream->_trim_quote_on_str = true;
    stream->_quote = '"';
    stream->_quote_escape = "&quot;";
    stream->_terminate_on_blank_line = false;
    if (skipFirstLine)
        stream->read_line();
    *out = stream;
    return true;
}

bool CSVReader::load(const std::string& file, char delimiter, int titleLines)
{
    MYLIB_CHECK_RETURN(titleLines >= 0, false);
    csv::istringstream* opened = nullptr;
    if (!OpenCSV(&opened, file, delimiter, false))
        return false;
    std::unique_ptr<csv::istringstream> stream(opened);

    for (int i = 0; i <= titleLines; ++i) {
        if (!stream->read_line()) {
            OutputString(OUTPUT_ERROR, 10, "csv '%s' has no data.", file.c_str());
            return false;
        }
    }

    // Delimiters inside quotes count too: the header is never quoted in the data files.
    std::size_t columnCount = 1;
    for (char c : stream->_line)
        if (c == delimiter)
            ++columnCount;
    std::vector<std::string> columns;
    columns.reserve(columnCount);
    for (std::size_t i = 0; i < columnCount; ++i)
        columns.push_back(stream->get_delimited_str());

    // A row's cells go into its dictionary in the order of their column names, so that each is appended; of a name
    // given twice the later cell stays.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < columnCount; ++i)
        if (!columns[i].empty())
            order.push_back(i);
    std::stable_sort(
        order.begin(), order.end(), [&columns](std::size_t a, std::size_t b) { return columns[a] < columns[b]; });
    std::vector<std::string> fields(columnCount);
    StringCache strings;

    _rows.clear();
    while (stream->read_line()) {
        for (std::size_t i = 0; i < columnCount; ++i)
            fields[i] = stream->get_delimited_str();
        auto* row = new engine::Dictionary();
        row->reserve(order.size());
        for (std::size_t i : order) {
            engine::String* cell = strings.text(std::move(fields[i]));
            row->setObject(cell, columns[i]);
            cell->release();
        }
        _rows.pushBack(row);
        row->release();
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
