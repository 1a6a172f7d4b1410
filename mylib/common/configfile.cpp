/*
 * Turns sectioned key=value text into a map of maps and answers typed lookups from it. Both
 * loaders pass their text to ParseEntries, which empties the target, cuts lines into a scratch
 * buffer with GetLine and stores trimmed copies. Values stay text until a getter converts them, so
 * the caller chooses the type. A file that cannot be read leaves the earlier entries in place.
 */
#include "mylib/common/configfile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mylib/common/stringutil.h"

namespace
{

constexpr unsigned kStringLineBuffer = 512;

bool IsSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

ConfigFile::ConfigFile(const char* path)
{
    if (path)
        Load(path);
}

bool ConfigFile::Load(const char* path)
{
    if (!path)
        return false;
    std::string content;
    if (ReadWholeFile(path, content) != ReadFileResult::Read)
        return false;

    const std::size_t start = ByteOrderMarkLength(content.data(), content.size());
    const unsigned length = unsigned(content.size() - start);
    // One byte more than the text, so that even a file of one unterminated line fits.
    std::vector<char> buffer(std::size_t(length) + 1);
    ParseEntries(_sections, '#', '[', ']', '=', content.data() + start, length, buffer.data(), length + 1);
    return true;
}

bool ConfigFile::LoadFromString(const char* text, int length)
{
    if (!text)
        text = "";
    const unsigned size = length < 0 ? unsigned(std::strlen(text)) : unsigned(length);
    char buffer[kStringLineBuffer];
    // The parse result is not passed on: after an overlong line the entries before it stay and the
    // answer is still true. Unlike Load, this skips no byte-order mark.
    ParseEntries(_sections, '#', '[', ']', '=', text, size, buffer, sizeof buffer);
    return true;
}

bool ConfigFile::ParseEntries(Sections& sections, char comment, char sectionOpen, char sectionClose, char assign,
    const char* text, unsigned length, char* buffer, unsigned bufferLength)
{
    sections.clear();
    std::string current;
    unsigned pos = 0;
    while (pos < length) {
        const int n = GetLine(text + pos, length - pos, buffer, bufferLength);
        if (n < 0)
            return false;
        pos += unsigned(n);
        // Steps over the character that ended the line; without it GetLine would return 0 at the
        // same place for ever. "\r\n" therefore yields one extra empty line, which is skipped.
        if (pos < length)
            ++pos;

        const char* line = buffer;
        const char* end = buffer + n;
        // Tested before blanks are skipped, so an indented "#a=1" is stored under the key "#a".
        if (line == end || *line == comment)
            continue;
        while (line < end && IsSpaceOrTab(*line))
            ++line;
        if (line == end)
            continue;

        if (*line == sectionOpen) {
            const char* name = line + 1;
            const char* close = name;
            // Without a closing character the name runs to the line end, and text behind the
            // closing one is ignored. Names are not trimmed: "[ net ]" gives " net ".
            while (close < end && *close != sectionClose)
                ++close;
            current.assign(name, close);
            continue;
        }

        const char* eq = line;
        // The first assign character splits the line, so "a = b=c" gives the key "a" and the value
        // "b=c".
        while (eq < end && *eq != assign)
            ++eq;
        if (eq == end)
            continue;
        const char* keyEnd = eq;
        while (keyEnd > line && IsSpaceOrTab(keyEnd[-1]))
            --keyEnd;
        const char* value = eq + 1;
        while (value < end && IsSpaceOrTab(*value))
            ++value;
        const char* valueEnd = end;
        while (valueEnd > value && IsSpaceOrTab(valueEnd[-1]))
            --valueEnd;
        // A repeated key keeps its last value, and a section opened twice gathers the entries of
        // both. A section without entries never enters the map.
        sections[current][std::string(line, keyEnd)] = std::string(value, valueEnd);
    }
    return true;
}

void ConfigFile::Clear()
{
    _sections.clear();
}

int ConfigFile::GetLine(const char* src, unsigned srcLength, char* dst, unsigned dstLength) const
{
    // Without room for even the terminator, dst is left untouched.
    if (!dst || dstLength == 0)
        return -1;
    unsigned n = 0;
    while (n < srcLength && n < dstLength) {
        const char c = src[n];
        if (c == '\0' || c == '\n' || c == '\r' || (_line_end != 0 && c == _line_end))
            break;
        dst[n] = c;
        ++n;
    }
    // The terminator needs a place too: with dstLength 4, "abc" returns 3, while "abcd" returns -1
    // and leaves "abc" in dst.
    if (n == dstLength) {
        dst[dstLength - 1] = '\0';
        return -1;
    }
    dst[n] = '\0';
    return int(n);
}

// A null section or key counts as the empty name. The pointer leads into _sections, so it must not
// be kept across a load or Clear().
const std::string* ConfigFile::Find(const char* section, const char* key) const
{
    auto s = _sections.find(section ? section : "");
    if (s == _sections.end())
        return nullptr;
    auto k = s->second.find(key ? key : "");
    return k == s->second.end() ? nullptr : &k->second;
}

std::string ConfigFile::GetString(const char* section, const char* key, const char* defaultValue) const
{
    const std::string* value = Find(section, key);
    if (value)
        return *value;
    // A null default becomes an empty string, as std::string cannot be made from null.
    return defaultValue ? defaultValue : "";
}

bool ConfigFile::GetBool(const char* section, const char* key, bool defaultValue) const
{
    const std::string* value = Find(section, key);
    if (!value)
        return defaultValue;
    if (*value == "false")
        return false;
    if (*value == "true")
        return true;
    // Other text is judged as a number: "2" is true, while "yes" and "True" read as 0 and give
    // false, not the default.
    return std::strtoll(value->c_str(), nullptr, 10) != 0;
}

int ConfigFile::GetInt32(const char* section, const char* key, int defaultValue) const
{
    const std::string* value = Find(section, key);
    // Only an absent key gives the default; "12px" reads as 12, and an empty value as 0.
    return value ? int(std::strtol(value->c_str(), nullptr, 10)) : defaultValue;
}

int64_t ConfigFile::GetInt64(const char* section, const char* key, int64_t defaultValue) const
{
    const std::string* value = Find(section, key);
    // Base 10 only, so "0x10" reads as 0; a number out of range is held at the 64-bit limit.
    return value ? int64_t(std::strtoll(value->c_str(), nullptr, 10)) : defaultValue;
}

float ConfigFile::GetFloat(const char* section, const char* key, float defaultValue) const
{
    const std::string* value = Find(section, key);
    // strtof follows the C locale in force, which decides the decimal point it accepts;
    // GetDouble's strtod does the same.
    return value ? std::strtof(value->c_str(), nullptr) : defaultValue;
}

double ConfigFile::GetDouble(const char* section, const char* key, double defaultValue) const
{
    const std::string* value = Find(section, key);
    return value ? std::strtod(value->c_str(), nullptr) : defaultValue;
}
