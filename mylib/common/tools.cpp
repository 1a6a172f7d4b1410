/*
 * Turns raw table and version texts into what the screens show, and back into numbers. Most
 * functions stand alone; ParseStringWithMap runs on ParseString, and FormatVersion and
 * ParseVersion share one number encoding. NewLocalStringMgr has to be filled by initWithFileName
 * first: it reads the table through CSVReader, passes each text through FormatString and stores it
 * by ID, and the getters then only read that map and the two suffixes. File-level state is the id
 * counter with its mutex and the pointer to the one string manager.
 */
#include "mylib/common/tools.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/value.h"
#include "mylib/common/csvreader.h"
#include "mylib/common/output.h"
#include "mylib/common/thread.h"

namespace
{

constexpr std::size_t kFormatBufferSize = 16384;

Mutexes g_id_mutex;
unsigned g_id_counter = 0;

NewLocalStringMgr* s_local_strings = nullptr;

// Pictures and layouts exist only in Japanese, the two Chinese scripts and English.
std::string ResourceSuffixOf(const std::string& language)
{
    // The texts may be in another language than the pictures: "-kr" keeps "-kr" for its texts but
    // gets "-en" here.
    if (language == "-jp" || language == "-zhs" || language == "-zht")
        return language;
    return "-en";
}

// Reads a "%d"-style number at p: leading blanks, an optional sign, digits. Returns false when
// there are no digits; the value saturates instead of overflowing.
bool ReadVersionNumber(const char*& p, long long& value)
{
    char* end = nullptr;
    // strtoll returns 0 when it finds no digits, so a part that fails to read still counts as 0 in
    // ParseVersion.
    value = std::strtoll(p, &end, 10);
    if (end == p)
        return false;
    p = end;
    return true;
}

} // namespace

std::string StringWithFormat(const char* format, ...)
{
    if (!format)
        return std::string();
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    // The return value is the length the full text would have had, not what was written, hence the
    // cap to the buffer size below.
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer, std::size_t(n) < sizeof buffer ? std::size_t(n) : sizeof buffer - 1);
}

std::string FormatNumber(int64_t n)
{
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    uint64_t m = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    // The largest 64-bit magnitude has 20 digits, so 32 bytes leave room to spare.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(m));
    const std::size_t length = std::strlen(digits);

    std::string result;
    result.reserve(length + length / 3 + 1);
    if (n < 0)
        result += '-';
    // At most the last nine digits are grouped; a leading group of billions stays whole.
    for (std::size_t i = 0; i < length; ++i) {
        // Digits still to write, this one included. For 1234567 it is 6 at i = 1 and 3 at i = 4,
        // so commas go before the 2 and the 5. The i > 0 test keeps 123 from starting with a
        // comma.
        std::size_t rest = length - i;
        if (i > 0 && rest % 3 == 0 && rest <= 9)
            result += ',';
        result += digits[i];
    }
    return result;
}

bool ParseWholeNumber(const std::string& text, int64_t low, int64_t high, int64_t* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    int64_t read = 0;
    // from_chars takes no leading blank or "+" and reports overflow as an error. It stops quietly
    // at the first foreign character, so "12x" is caught only by comparing result.ptr with the
    // end.
    const std::from_chars_result result = std::from_chars(begin, end, read);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || read < low || read > high)
        return false;
    // A null value pointer turns the call into a mere check.
    if (value)
        *value = read;
    return true;
}

std::string FormatString(const std::string& s)
{
    std::string result;
    result.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            // The character after a backslash is consumed with it, so two backslashes followed by
            // n stay as they are and make no newline. A single backslash at the very end is kept
            // too.
            char next = s[++i];
            if (next == 't') {
                result += '\t';
            } else if (next == 'n') {
                result += '\n';
            } else {
                result += c;
                result += next;
            }
            continue;
        }
        result += c;
    }
    return result;
}

// Copies plain text up to each "<", then puts the callback's answer in place of the name. Inserted
// text is not scanned again, so a value containing "<x>" appears literally. Without a callback the
// placeholders are simply dropped.
std::string ParseString(const std::string& templateText, const ParseStringCallback& callback)
{
    std::string result;
    std::size_t i = 0;
    while (i < templateText.size()) {
        std::size_t open = templateText.find('<', i);
        if (open == std::string::npos) {
            result.append(templateText, i, std::string::npos);
            break;
        }
        result.append(templateText, i, open - i);
        // The name runs to the first ">" after the bracket, so "<a<b>" asks for the name "a<b".
        std::size_t close = templateText.find('>', open + 1);
        if (close == std::string::npos) {
            OutputString(OUTPUT_ERROR, 12, "error>>>>>>>>>>>%s", templateText.c_str());
            break;
        }
        std::string out;
        if (callback && callback(templateText.substr(open + 1, close - open - 1), out))
            result += out;
        i = close + 1;
    }
    return result;
}

std::string ParseStringWithMap(const std::string& templateText, const std::map<std::string, std::string>& values)
{
    return ParseString(templateText, [&values](const std::string& name, std::string& out) {
        auto it = values.find(name);
        if (it == values.end())
            return false;
        out = it->second;
        return true;
    });
}

bool IsSameString(const char* a, const char* b)
{
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

bool IsSameStringWithLength(const char* a, const char* b, int n)
{
    // Without this test a negative n would become a huge size_t and compare the texts in full.
    if (n <= 0)
        return true;
    return std::strncmp(a ? a : "", b ? b : "", std::size_t(n)) == 0;
}

// Changes the text in place and returns the same pointer, so it needs writable memory, not a
// literal.
char* strlwr(char* s)
{
    if (!s)
        return nullptr;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes;
    // hence the cast.
    for (char* p = s; *p; ++p)
        *p = char(std::tolower(static_cast<unsigned char>(*p)));
    return s;
}

std::string GetFileExt(const char* name)
{
    if (!name)
        return std::string();
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(dot + 1) : std::string();
}

// The last part is padded to three digits: 12003 gives "1.2.003", which ParseVersion reads back as
// 12003.
std::string FormatVersion(int v)
{
    return StringWithFormat("%d.%d.%03d", v / 10000, (v % 10000) / 1000, v % 1000);
}

// Reading stops at the first part that does not fit, and the parts after it stay 0: "1.2" gives
// 12000, "1..3" gives 10000, and the tail of "1.2.3b" is ignored.
int ParseVersion(const std::string& s)
{
    long long parts[3] = { 0, 0, 0 };
    const char* p = s.c_str();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*p != '.')
                break;
            ++p;
        }
        if (!ReadVersionNumber(p, parts[i]))
            break;
    }
    // Parts far outside their digit ranges would overflow the encoding; such a text is no version.
    for (long long part : parts)
        if (part > INT_MAX / 10000 || part < INT_MIN / 10000)
            return 0;
    // Parts that each pass the limit can still add up to more than an int holds: 214748 twice
    // already gives 2,362,228,000. The sum is therefore made in long long and checked again.
    long long value = parts[0] * 10000 + parts[1] * 1000 + parts[2];
    if (value > INT_MAX || value < INT_MIN)
        return 0;
    return int(value);
}

unsigned newIncID()
{
    MutexesGuard guard(g_id_mutex);
    return ++g_id_counter;
}

NewLocalStringMgr* NewLocalStringMgr::singleton()
{
    if (!s_local_strings)
        s_local_strings = new NewLocalStringMgr();
    return s_local_strings;
}

void NewLocalStringMgr::destroySingleton()
{
    // Pointers taken from singleton() earlier are invalid after this. The next call makes a new,
    // empty manager whose table has to be loaded again.
    delete s_local_strings;
    s_local_strings = nullptr;
}

bool NewLocalStringMgr::initWithFileName(const std::string& filename, const std::string& language)
{
    const std::string column = "Content" + language;
    CSVReader reader;
    // Only this one table is read as tab-separated; other names are read with commas.
    if (filename == "data/string.csv") {
        MYLIB_CHECK_RETURN(reader.load(filename, '\t', 1), false);
    } else {
        MYLIB_CHECK_RETURN(reader.load(filename, ',', 1), false);
    }

    // A table without the language's column would turn every text empty: keep the old strings.
    bool hasColumn = reader.numberOfRows() == 0;
    // A table without rows starts out accepted, as there is no row to look at, and then leaves the
    // map empty.
    reader.forEachDataRow([&hasColumn, &column](engine::Dictionary* row) {
        hasColumn = row->hasKey(column);
        return false;
    });
    if (!hasColumn) {
        OutputString(OUTPUT_ERROR, 12, "string table '%s' has no column '%s'", filename.c_str(), column.c_str());
        return false;
    }

    // Members change only from here on, after the failure returns, which is what keeps the old
    // strings on an error.
    _language = language;
    _suffix = ResourceSuffixOf(language);
    _strings.clear();
    reader.forEachDataRow([this, &column](engine::Dictionary* row) {
        const std::string& key = row->valueForKey("ID");
        // Rows without an ID are skipped; when an ID occurs twice, the later row wins.
        if (!key.empty())
            _strings[key] = FormatString(row->valueForKey(column));
        return true;
    });
    return true;
}

std::string NewLocalStringMgr::getString(const char* key) const
{
    if (!key || !*key)
        return std::string();
    auto it = _strings.find(key);
    return it == _strings.end() ? std::string(key) : it->second;
}

std::string NewLocalStringMgr::getStringWithCode(int code) const
{
    // The code is looked up by its decimal digits, so 404 asks for the key "404" and shows "404"
    // if the table lacks it.
    return getString(std::to_string(code).c_str());
}

std::string NewLocalStringMgr::getStringWithSuffix(const char* key) const
{
    return std::string(key ? key : "") + _language;
}

std::string NewLocalStringMgr::getResourceWithSuffix(const char* fileName) const
{
    std::string name = fileName ? fileName : "";
    // A name without a dot gets the suffix at its end: "btn" gives "btn-en".
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return name + _suffix;
    return name.insert(dot, _suffix);
}
