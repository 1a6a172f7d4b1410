/*
 * Scans SYLK text once from front to back: X and Y fields move a current column and row, and a K
 * field stores a typed cell there. Rows live in _lines, which owns them in order of first
 * appearance, while _line_index sorts the same pointers by row number. _found_line and _cur_line
 * point into those rows, so deleting a row must clear them too. After a read, row 0 is current if
 * it exists, and InitFiledName moves on to row 1. The getters look only at the current row, so a
 * caller picks one with GotoNextLine or a search first.
 */
#include "mylib/common/slkreader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/fileutils.h"
#include "mylib/common/output.h"

namespace
{

// One byte is kept for the terminator: a raw value of 63999 bytes still fits, one of 64000 is
// skipped by GetFieldValue.
constexpr std::size_t kValueTempSize = 64000;
// Limit of the text after unescaping: 16383 characters and the terminator.
constexpr std::size_t kStringValueTempSize = 16384;
// Columns 0 to 256 inclusive are searched for names; cells farther right can still be read by
// number.
constexpr int kNameColumns = 256;

// Both buffers hold one value at a time and are overwritten by the next; setString copies the text
// out before that happens.
char g_szValueTemp[kValueTempSize];
char g_szStringValueTemp[kStringValueTempSize];

// First byte of the three-byte sequence ESC, space, colon, which stands for a line break inside
// quoted text.
const char kEsc = 27;

long offsetOf(const char* base, const char* p)
{
    return long(p - base);
}

// Leading blanks, a sign and decimal digits, as atoi reads them, held to the 32-bit range.
int32_t readInt(const char* text, bool* overflow)
{
    // strtoll sets errno on overflow but does not clear it on success, so a leftover ERANGE would
    // mark a good number as overflowing.
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    bool out = errno == ERANGE || value > INT32_MAX || value < INT32_MIN;
    if (overflow)
        *overflow = out;
    // Text too long even for 64 bits comes back as the 64-bit limit of its sign, so these two
    // comparisons hold it as well: "99999999999" gives 2147483647. Text without digits gives 0.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return int32_t(value);
}

// Converting a double outside the float range is undefined in C++, so it is held to the largest
// finite float first: 1e300 and infinity both end there. NaN fails both comparisons and is passed
// through beforehand.
float toFloat(double value)
{
    if (std::isnan(value))
        return float(value);
    const double limit = double(std::numeric_limits<float>::max());
    if (value > limit)
        return std::numeric_limits<float>::max();
    if (value < -limit)
        return -std::numeric_limits<float>::max();
    return float(value);
}

// Drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2. NaN gives 0, since its conversion
// to an integer is undefined.
int32_t truncToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // INT32_MAX has no exact float; the nearest one is 2147483648, already too large for int32_t,
    // hence >= against that value.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// Checks the length first, because the main loop also calls this at the very end of the data,
// where p[0] may not be readable.
bool isCellRecord(const char* p, const char* end)
{
    return end - p >= 2 && (p[0] == 'C' || p[0] == 'c') && p[1] == ';';
}

} // namespace

// _string_value starts at its null default and gets a duplicate of the text, so each cell frees
// only its own buffer.
SField_tag::SField_tag(const SField_tag& other)
    : _type(other._type)
    , _int_value(other._int_value)
    , _float_value(other._float_value)
{
    if (other._string_value)
        setString(other._string_value, std::strlen(other._string_value));
    // setString has set the type to text, so the source's type is put back last.
    _type = other._type;
}

SField_tag& SField_tag::operator=(const SField_tag& other)
{
    // Self-assignment would otherwise free the text before it is copied.
    if (this == &other)
        return *this;
    std::free(_string_value);
    _string_value = nullptr;
    _int_value = other._int_value;
    _float_value = other._float_value;
    if (other._string_value)
        setString(other._string_value, std::strlen(other._string_value));
    _type = other._type;
    return *this;
}

SField_tag::~SField_tag()
{
    std::free(_string_value);
}

// Any text goes first, so a cell that turns into a number does not keep a buffer.
void SField_tag::setInt(int32_t value)
{
    std::free(_string_value);
    _string_value = nullptr;
    _type = SLK_FIELD_INT;
    _int_value = value;
}

void SField_tag::setFloat(float value)
{
    std::free(_string_value);
    _string_value = nullptr;
    _type = SLK_FIELD_FLOAT;
    _float_value = value;
}

// The copy is made before the old buffer is freed, so `text` may point into this cell's own
// string. If malloc fails, the cell is of text type with a null buffer, which the getters report
// as no value.
void SField_tag::setString(const char* text, std::size_t length)
{
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    std::free(_string_value);
    _string_value = copy;
    _type = SLK_FIELD_STRING;
}

CSlkReader::CSlkReader() = default;

CSlkReader::~CSlkReader()
{
    FreeAll();
}

// When no data comes back, the earlier table stays as it was, because the old rows are freed only
// inside ReadFromString. Column names are built here; a caller of ReadFromString has to call
// InitFiledName itself.
bool CSlkReader::ReadFromFile(const std::string& path)
{
    std::vector<uint8_t> data = engine::FileUtils::getInstance()->getDataFromFile(path);
    if (data.empty())
        return false;
    ReadFromString(reinterpret_cast<const char*>(data.data()), data.size());
    InitFiledName();
    return true;
}

bool CSlkReader::ReadFromString(const char* data, std::size_t size)
{
    // The old rows go before the input is looked at, so row and cell pointers from an earlier read
    // end here even when the new text is empty.
    FreeAll();
    MYLIB_CHECK_RETURN(data != nullptr || size == 0, false);
    if (size == 0)
        return true;

    // A zero byte ends the text early; the helpers below rely on there being none before `end`.
    const char* end = static_cast<const char*>(std::memchr(data, '\0', size));
    if (!end)
        end = data + size;

    // Row and column carry over from one record to the next, since a record may leave out a
    // coordinate that has not changed. After "C;Y3;X1;K5", the record "C;X2;K7" puts 7 into row 3,
    // column 2. Until the first X the column is 0, and until the first Y there is no row.
    int32_t column = 0;
    SLine_tag* line = nullptr;
    bool cellRecord = isCellRecord(data, end);
    const char* p = data;
    while (p < end) {
        if (*p == '\n') {
            ++p;
            // The record type is looked up again after each LF. It matters for K only; X and Y
            // move the position in any record.
            cellRecord = isCellRecord(p, end);
            continue;
        }
        if (*p != ';' || p + 1 >= end) {
            ++p;
            continue;
        }
        char kind = p[1];
        if (kind == 'K') {
            // A K outside a "C;" record is not a cell value, so only the two characters are
            // stepped over and scanning goes on in the same record.
            if (!cellRecord) {
                p += 2;
                continue;
            }
            SField_tag cell;
            bool stored = false;
            const char* record = p;
            p = GetFieldValue(p + 2, end, cell, stored);
            if (stored && line)
                SetValue(line, column, cell);
            else if (stored)
                OutputString(
                    OUTPUT_ERROR, 15, "CSlkReader: cell before any row at offset %ld, dropped", offsetOf(data, record));
        } else if (kind == ';') {
            // A doubled semicolon is an escaped one. Both are skipped together, so the second
            // cannot be taken for the start of a field.
            p += 2;
        } else if (kind == 'X' || kind == 'Y') {
            int32_t number = 0;
            bool malformed = false;
            const char* next = GetRowOrLineNO(p + 2, end, number, malformed);
            // A coordinate that cannot be used ends the whole scan, because the cells after it
            // would land in a wrong place. The rows read so far are kept and the read still
            // returns true.
            if (!next) {
                OutputString(OUTPUT_ERROR, 15, "CSlkReader: empty %c field at offset %ld, reading stopped", kind,
                    offsetOf(data, p));
                break;
            }
            if (malformed) {
                OutputString(OUTPUT_ERROR, 15, "CSlkReader: bad %c field at offset %ld, reading stopped", kind,
                    offsetOf(data, p));
                break;
            }
            const int32_t limit = kind == 'X' ? kSlkMaxColumn : kSlkMaxRow;
            if (number < 0 || number > limit) {
                OutputString(OUTPUT_ERROR, 15, "CSlkReader: %c%d outside 0 to %d at offset %ld, reading stopped", kind,
                    number, limit, offsetOf(data, p));
                break;
            }
            // A Y creates its row at once, before any cell is known to follow; ClearBlankRow
            // removes it again if none does.
            if (kind == 'X')
                column = number;
            else
                line = FindLine(number, true);
            p = next;
        } else {
            ++p;
        }
    }

    ClearBlankRow();
    _cur_line = FindLine(0, false);
    return true;
}

// Reads the number of an X or Y field and returns the position of the separator that ends it, or
// null when nothing stands before that separator. Characters after the digits are ignored: "12 a"
// gives 12.
const char* CSlkReader::GetRowOrLineNO(const char* text, const char* end, int32_t& out, bool& malformed) const
{
    const char* stop = text;
    while (stop < end && *stop != ';' && *stop != '\r' && *stop != '\n')
        ++stop;
    if (stop == text)
        return nullptr;
    // The digits are read in place, so no field length can overrun a buffer.
    const char* q = text;
    while (q < stop && (*q == ' ' || *q == '\t'))
        ++q;
    bool negative = false;
    if (q < stop && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
    }
    int64_t value = 0;
    malformed = false;
    for (; q < stop && *q >= '0' && *q <= '9'; ++q) {
        value = value * 10 + (*q - '0');
        // One above INT32_MAX is let through here so that "-2147483648" can still be negated into
        // range; the check after the loop rejects the positive 2147483648. Stopping early also
        // keeps `value` from overflowing on long digit runs.
        if (value > int64_t(INT32_MAX) + 1) {
            malformed = true;
            break;
        }
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        malformed = true;
    out = malformed ? 0 : int32_t(value);
    return stop;
}

// Turns the rest of the line into a cell, so a semicolon within a value does not start a new
// field. `stored` becomes true only on the last path; a value that is too long leaves it false and
// the cell is dropped. The returned position is past a CR but still on an LF, because the main
// loop has to see the LF to look up the next record's type.
const char* CSlkReader::GetFieldValue(const char* text, const char* end, SField_tag& cell, bool& stored) const
{
    stored = false;
    // A value ends at its CR. A value cut short by the end of the data is kept but logged; an LF
    // without a CR before it also ends the value, so that LF-only files do not run one value on.
    const char* stop = text;
    while (stop < end && *stop != '\r' && *stop != '\n')
        ++stop;
    const char* next = stop;
    if (stop == end)
        OutputString(OUTPUT_ERROR, 15, "CSlkReader: value without line end at the end of the data");
    else if (*stop == '\r')
        next = stop + 1;

    std::size_t rawLength = std::size_t(stop - text);
    if (rawLength >= kValueTempSize) {
        OutputString(OUTPUT_ERROR, 15, "CSlkReader: value of %zu bytes is too long, cell skipped", rawLength);
        return next;
    }
    std::memcpy(g_szValueTemp, text, rawLength);
    g_szValueTemp[rawLength] = '\0';

    if (rawLength > 0 && g_szValueTemp[0] == '"') {
        // The last quote closes the text, so quotes inside it are kept as characters. A lone
        // opening quote is read to the end of the value.
        const char* close = std::strrchr(g_szValueTemp + 1, '"');
        if (!close) {
            OutputString(OUTPUT_ERROR, 15, "CSlkReader: text without closing quote, read to the end of the value");
            close = g_szValueTemp + rawLength;
        }
        std::size_t length = 0;
        for (const char* s = g_szValueTemp + 1; s < close;) {
            char c = *s;
            char second = 0;
            std::size_t used = 1;
            // The escapes are undone while copying: ESC, space, colon becomes CR LF, and ";;"
            // becomes ";", so "a;;b" is stored as a;b. `close - s` keeps the look-ahead from
            // reading past the closing quote.
            if (c == kEsc && close - s >= 3 && s[1] == ' ' && s[2] == ':') {
                c = '\r';
                second = '\n';
                used = 3;
            } else if (c == ';' && close - s >= 2 && s[1] == ';') {
                used = 2;
            }
            std::size_t needed = second ? 2 : 1;
            // The >= keeps one byte free for the terminator written after the loop; a CR LF pair
            // is tested as two bytes so that it is not split.
            if (length + needed >= kStringValueTempSize) {
                OutputString(
                    OUTPUT_ERROR, 15, "CSlkReader: text longer than %zu bytes, cell skipped", kStringValueTempSize - 1);
                return next;
            }
            g_szStringValueTemp[length++] = c;
            if (second)
                g_szStringValueTemp[length++] = second;
            s += used;
        }
        g_szStringValueTemp[length] = '\0';
        cell.setString(g_szStringValueTemp, length);
    } else if (std::memchr(g_szValueTemp, '.', rawLength)) {
        // A dot decides for float: 3.0 is stored as a float and 3 as an integer.
        cell.setFloat(toFloat(std::strtod(g_szValueTemp, nullptr)));
    } else {
        bool overflow = false;
        cell.setInt(readInt(g_szValueTemp, &overflow));
        if (overflow)
            OutputString(OUTPUT_ERROR, 15, "CSlkReader: number '%s' beyond 32 bits, held to the limit", g_szValueTemp);
    }
    stored = true;
    return next;
}

// Makes row 1 current and leaves it so. When a name occurs twice, emplace keeps the first,
// leftmost column. Number cells count as names too, in the form GetStringField gives them. Without
// a row 1 no names are added.
void CSlkReader::InitFiledName()
{
    if (_max_line > 0)
        _cur_line = FindLine(1, false);
    std::string name;
    for (int column = 0; column <= kNameColumns; ++column) {
        if (GetStringField(column, name))
            _field_names.emplace(name, column);
    }
}

// Lets a caller walk sparse rows without trying each number: with rows 1 and 5, the row after 1 is
// 5 and the row after 5 is -1.
int32_t CSlkReader::NextLineAfter(int32_t row) const
{
    auto it = _line_index.upper_bound(row);
    return it == _line_index.end() ? -1 : it->first;
}

// Despite its name it goes to the given row, not to the one after the current row.
int CSlkReader::GotoNextLine(int32_t row)
{
    if (row > _max_line)
        return 2;
    _cur_line = FindLine(row, false);
    return _cur_line ? 0 : 1;
}

// Gaps count as well: cells in columns 1 and 4 give 5, so a loop from 0 below the result reaches
// the last cell.
int CSlkReader::GetFieldNumOfLine() const
{
    if (!_cur_line || _cur_line->_fields.empty())
        return 0;
    return int(_cur_line->_fields.rbegin()->first) + 1;
}

// The cell stays owned by its row; SetValue on the same column deletes it, so the pointer must not
// be kept across that.
SField_tag* CSlkReader::GetFieldOfLine(int column) const
{
    if (!_cur_line)
        return nullptr;
    auto it = _cur_line->_fields.find(column);
    return it == _cur_line->_fields.end() ? nullptr : it->second;
}

// Converts whatever type the cell has: the float 2.9 gives 2 and the text "12" gives 12. Text that
// is not a number gives 0 and still returns true. On false, `out` keeps its earlier value, so a
// caller can preset a default.
bool CSlkReader::GetIntField(int column, int32_t& out) const
{
    const SField_tag* cell = GetFieldOfLine(column);
    if (!cell)
        return false;
    switch (cell->_type) {
    case SLK_FIELD_INT:
        out = cell->_int_value;
        return true;
    case SLK_FIELD_FLOAT:
        out = truncToInt(cell->_float_value);
        return true;
    case SLK_FIELD_STRING:
        if (!cell->_string_value)
            return false;
        out = readInt(cell->_string_value, nullptr);
        return true;
    }
    return false;
}

bool CSlkReader::GetFloatField(int column, float& out) const
{
    const SField_tag* cell = GetFieldOfLine(column);
    if (!cell)
        return false;
    switch (cell->_type) {
    case SLK_FIELD_INT:
        out = float(cell->_int_value);
        return true;
    case SLK_FIELD_FLOAT:
        out = cell->_float_value;
        return true;
    case SLK_FIELD_STRING:
        if (!cell->_string_value)
            return false;
        out = toFloat(std::strtod(cell->_string_value, nullptr));
        return true;
    }
    return false;
}

// Numbers are written as text, floats with six decimals: 1.5 gives "1.500000".
bool CSlkReader::GetStringField(int column, std::string& out) const
{
    const SField_tag* cell = GetFieldOfLine(column);
    if (!cell)
        return false;
    char buffer[64];
    switch (cell->_type) {
    case SLK_FIELD_INT:
        std::snprintf(buffer, sizeof(buffer), "%d", cell->_int_value);
        out = buffer;
        return true;
    case SLK_FIELD_FLOAT:
        // "%f" of the largest float needs about 48 characters.
        std::snprintf(buffer, sizeof(buffer), "%f", double(cell->_float_value));
        out = buffer;
        return true;
    case SLK_FIELD_STRING:
        if (!cell->_string_value)
            return false;
        out = cell->_string_value;
        return true;
    }
    return false;
}

// ConvHeaderToId gives -1 for anything but a letter, which ends the lookup here without touching
// `out`. The float and string versions below work the same way.
bool CSlkReader::GetIntField(const char* letter, int32_t& out) const
{
    int column = ConvHeaderToId(letter);
    return column >= 0 && GetIntField(column, out);
}

bool CSlkReader::GetFloatField(const char* letter, float& out) const
{
    int column = ConvHeaderToId(letter);
    return column >= 0 && GetFloatField(column, out);
}

bool CSlkReader::GetStringField(const char* letter, std::string& out) const
{
    int column = ConvHeaderToId(letter);
    return column >= 0 && GetStringField(column, out);
}

// An unknown name gives -1 and so false. The name comes from row 1 but the value from the current
// row, so the row has to be chosen first.
bool CSlkReader::GetIntFieldByName(const std::string& name, int32_t& out) const
{
    int column = GetFiledNameID(name);
    return column >= 0 && GetIntField(column, out);
}

bool CSlkReader::GetFloatFieldByName(const std::string& name, float& out) const
{
    int column = GetFiledNameID(name);
    return column >= 0 && GetFloatField(column, out);
}

bool CSlkReader::GetStringFieldByName(const std::string& name, std::string& out) const
{
    int column = GetFiledNameID(name);
    return column >= 0 && GetStringField(column, out);
}

int CSlkReader::GetFiledNameID(const std::string& name) const
{
    auto it = _field_names.find(name);
    return it == _field_names.end() ? -1 : it->second;
}

// Letters count from 1, so "A" and "a" both give 1, and column 0 can be reached by number only.
int CSlkReader::ConvHeaderToId(const char* letter)
{
    if (!letter)
        return -1;
    char c = letter[0];
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 1;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 1;
    return -1;
}

// Goes through the rows in the order the text first named them, and matches integer cells only: a
// float 5.0 or a text "5" is passed over. FindFirstLineByIntField differs in both points.
int32_t CSlkReader::FindLineByIntField(int column, int32_t value)
{
    for (SLine_tag* line : _lines) {
        _cur_line = line;
        const SField_tag* cell = GetFieldOfLine(column);
        if (cell && cell->_type == SLK_FIELD_INT && cell->_int_value == value)
            return line->_line_no;
    }
    return -1;
}

// Finds the lowest matching row number, from row 0 up, and converts float and text cells before
// comparing, so 5.7 and "5" both match 5.
int32_t CSlkReader::FindFirstLineByIntField(int column, int32_t value)
{
    // A table whose highest row is 0 is not searched, and the current row stays unchanged.
    if (_max_line < 1)
        return -1;
    // Rows are taken in ascending order from the index, so only rows that exist cost a step.
    for (auto it = _line_index.lower_bound(0); it != _line_index.end() && it->first <= _max_line; ++it) {
        _cur_line = it->second;
        const SField_tag* cell = GetFieldOfLine(column);
        if (!cell)
            continue;
        bool match = false;
        switch (cell->_type) {
        case SLK_FIELD_INT:
            match = cell->_int_value == value;
            break;
        case SLK_FIELD_FLOAT:
            match = truncToInt(cell->_float_value) == value;
            break;
        case SLK_FIELD_STRING:
            match = cell->_string_value && readInt(cell->_string_value, nullptr) == value;
            break;
        }
        if (match)
            return it->first;
    }
    // As after visiting every row up to the last: that row, when it exists, stays current.
    _cur_line = FindLine(_max_line, false);
    return -1;
}

void CSlkReader::OutDebugInfo() const
{
    std::string path = engine::FileUtils::getInstance()->getWritablePath() + "slkinfo.txt";
    // Opened in append mode, so earlier dumps stay; binary mode keeps the written CR LF pairs as
    // they are.
    FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return;
    std::fputs("\r\n\r\nbegin info log:\r\n", file);
    for (const SLine_tag* line : _lines)
        OutDebugLine(line, file);
    std::fclose(file);
}

void CSlkReader::OutDebugLine(const SLine_tag* line, FILE* file) const
{
    for (const auto& [column, cell] : line->_fields) {
        std::fprintf(file, "(%d,%d)  :", int(column), line->_line_no);
        switch (cell->_type) {
        case SLK_FIELD_INT:
            std::fprintf(file, "%d", cell->_int_value);
            break;
        case SLK_FIELD_FLOAT:
            std::fprintf(file, "%f", double(cell->_float_value));
            break;
        case SLK_FIELD_STRING:
            if (cell->_string_value)
                std::fputs(cell->_string_value, file);
            break;
        }
        std::fputs("\r\n", file);
    }
}

// _found_line remembers the last hit, which makes repeated calls for one row cheap. A new row goes
// into _lines, _line_index and _max_line together; these must stay in step, since searches and
// deletion each rely on a different one. A miss without `create` leaves the remembered row alone.
SLine_tag* CSlkReader::FindLine(int32_t row, bool create)
{
    if (_found_line && _found_line->_line_no == row)
        return _found_line;
    auto it = _line_index.find(row);
    if (it != _line_index.end()) {
        _found_line = it->second;
        return _found_line;
    }
    if (!create)
        return nullptr;
    SLine_tag* line = new SLine_tag;
    line->_line_no = row;
    _lines.push_back(line);
    _line_index.emplace(row, line);
    _max_line = std::max(_max_line, row);
    _found_line = line;
    return line;
}

void CSlkReader::SetValue(SLine_tag* line, int column, const SField_tag& cell)
{
    MYLIB_CHECK_RETURN_VOID(line != nullptr);
    MYLIB_CHECK_RETURN_VOID(column >= 0 && column <= kSlkMaxColumn);
    // A new column gets a null slot here, and deleting null does nothing. A column already filled
    // loses its old cell, so the last value read for a position wins.
    SField_tag*& slot = line->_fields[column];
    delete slot;
    slot = new SField_tag(cell);
}

// Deletes the cells but not the row itself; FreeAll and ClearBlankRow delete that afterwards.
void CSlkReader::FreeLine(SLine_tag* line)
{
    if (!line)
        return;
    for (const auto& entry : line->_fields)
        delete entry.second;
    line->_fields.clear();
}

// Clears the index and both row pointers along with the rows, since none of them may outlive what
// they point to.
void CSlkReader::FreeAll()
{
    for (SLine_tag* line : _lines) {
        FreeLine(line);
        delete line;
    }
    _lines.clear();
    _line_index.clear();
    _field_names.clear();
    _found_line = nullptr;
    _cur_line = nullptr;
    _max_line = 0;
}

// Removes rows that a Y field named but no cell filled, and keeps the order of the others.
// _max_line is not lowered, so it stands for the highest row number named in the text.
void CSlkReader::ClearBlankRow()
{
    std::vector<SLine_tag*> kept;
    kept.reserve(_lines.size());
    for (SLine_tag* line : _lines) {
        if (!line->_fields.empty()) {
            kept.push_back(line);
            continue;
        }
        _line_index.erase(line->_line_no);
        // FindLine would otherwise read the deleted row on its next call.
        if (_found_line == line)
            _found_line = nullptr;
        if (_cur_line == line)
            _cur_line = nullptr;
        FreeLine(line);
        delete line;
    }
    _lines.swap(kept);
}
