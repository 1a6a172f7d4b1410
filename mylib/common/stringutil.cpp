/*
 * Text and file helpers that share no state. GetNextUTF8Character is the base of the counting,
 * word and width functions: they walk a string by byte offsets and stop at its one failure value,
 * which stands for the end of the text as well as for malformed bytes. Splitting and line fetching
 * work on plain bytes, which is sound in UTF-8 for ASCII separators. The file part walks folders
 * depth first and reads whole files with an optional size bound, reporting failures through a
 * result value.
 */
#include "mylib/common/stringutil.h"

#include <cctype>

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mylib/common/output.h"

namespace
{

constexpr std::size_t kPathBufferSize = 1024;

enum class TokenClass { Blank, Letter, Number, LineFeed, Other };

// Decides where FetchWord breaks: "v1.5" gives "v" and "1.5", as a dot counts as part of a number.
// CR and non-ASCII characters are Other.
TokenClass ClassOf(int c)
{
    if (c == ' ' || c == '\t')
        return TokenClass::Blank;
    if (IsCharacter(c))
        return TokenClass::Letter;
    if (IsNumber(c))
        return TokenClass::Number;
    if (c == '\n')
        return TokenClass::LineFeed;
    return TokenClass::Other;
}

std::string Trim(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    return std::string(begin, end);
}

// Reads the leading number and clamps it to the int range, which matters where long is wider:
// "12abc" gives 12, "99999999999" gives INT_MAX, and text without a number gives 0.
int ReadInt(const std::string& item)
{
    const long value = std::strtol(item.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

bool IsFolderEntry(const struct dirent* entry, const char* fullPath)
{
    if (entry->d_type == DT_DIR)
        return true;
    // A symbolic link has its own type and counts as no folder, so the traversal cannot run in
    // circles through links.
    if (entry->d_type != DT_UNKNOWN)
        return false;
    // Some file systems leave the type to lstat, which does not follow links either.
    struct stat info;
    return lstat(fullPath, &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool IsCharacter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNumber(int c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

bool IsLatin(int c)
{
    return c >= 0 && c < 128;
}

bool IsBlank(int c)
{
    return c == '\t' || c == '\n' || c == ' ';
}

// A width in columns, not a count of bytes: 1 for ASCII and 2 for anything else, so a three-byte
// Chinese character counts 2.
int utf8_char_len(int c)
{
    if (c == kInvalidUTF8Character)
        return 0;
    return c < 128 ? 1 : 2;
}

// Decodes the character at a byte offset. `next` is written on success alone, so callers may pass
// their own position as both arguments and find it unmoved after a failure. The bytes E4 B8 AD
// give 4, then 4 * 64 + 56 = 312, then 312 * 64 + 45 = 20013, which is U+4E2D.
int GetNextUTF8Character(const std::string& s, unsigned pos, unsigned* next)
{
    const std::size_t size = s.size();
    if (pos >= size)
        return kInvalidUTF8Character;
    const unsigned char lead = static_cast<unsigned char>(s[pos]);
    int value;
    std::size_t length;
    if (lead < 0x80) {
        value = lead;
        length = 1;
    } else if (lead < 0xC0) {
        return kInvalidUTF8Character;
    } else if (lead < 0xE0) {
        value = lead & 0x1F;
        length = 2;
    } else if (lead < 0xF0) {
        value = lead & 0x0F;
        length = 3;
    } else {
        value = lead & 0x07;
        length = 4;
    }
    if (length > size - pos)
        return kInvalidUTF8Character;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(s[pos + i]);
        if (byte < 0x80 || byte > 0xBF)
            return kInvalidUTF8Character;
        value = value * 64 + (byte & 0x3F);
    }
    // Well-formed only: the shortest form, no surrogate, nothing above U+10FFFF.
    static const int kLeast[] = { 0, 0, 0x80, 0x800, 0x10000 };
    // The least value is looked up by length: C0 80 decodes to 0, below 0x80, and is refused.
    // Leads from F8 up are tested here because the mask above has already dropped their high bits.
    if (lead >= 0xF8 || value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kInvalidUTF8Character;
    if (next)
        *next = unsigned(pos + length);
    return value;
}

// Counts characters up to the end or the first malformed byte, whichever comes first.
unsigned GetUTF8StringLength(const std::string& s)
{
    unsigned count = 0;
    unsigned pos = 0;
    while (GetNextUTF8Character(s, pos, &pos) != kInvalidUTF8Character)
        ++count;
    return count;
}

unsigned GetUTF8WordLength(const std::string& s)
{
    unsigned width = 0;
    unsigned pos = 0;
    int c;
    while ((c = GetNextUTF8Character(s, pos, &pos)) != kInvalidUTF8Character)
        width += unsigned(utf8_char_len(c));
    return width;
}

std::string WellFormedUTF8Prefix(const std::string& s)
{
    unsigned pos = 0;
    while (GetNextUTF8Character(s, pos, &pos) != kInvalidUTF8Character) { }
    return s.substr(0, pos);
}

// Returns a run of blanks, letters or number characters, or else one single character. "ab12"
// gives "ab" with end 2, then "12" with end 4. At the end of the text or at a malformed byte the
// result is empty and `end` equals `start`, so a calling loop must stop there.
std::string FetchWord(const std::string& s, unsigned start, unsigned* end)
{
    unsigned pos = start;
    int c = GetNextUTF8Character(s, pos, &pos);
    if (c == kInvalidUTF8Character) {
        if (end)
            *end = start;
        return std::string();
    }
    const TokenClass kind = ClassOf(c);
    if (kind != TokenClass::LineFeed && kind != TokenClass::Other) {
        unsigned next = pos;
        // `pos` takes over `next` after the class is checked, which leaves the first character of
        // another class for the next call.
        while ((c = GetNextUTF8Character(s, pos, &next)) != kInvalidUTF8Character && ClassOf(c) == kind)
            pos = next;
    }
    if (end)
        *end = pos;
    return s.substr(start, pos - start);
}

// Skips leading line breaks, so empty lines are not reported. In "a\r\n\nb" the first call gives
// "a" with end 1, and a call from 1 gives "b" with end 5. When no line is left `end` becomes
// 0xFFFFFFFF, which tells this case from a line that reaches the end of the text.
std::string FetchLine(const std::string& s, unsigned start, unsigned* end)
{
    std::size_t pos = start;
    while (pos < s.size() && (s[pos] == '\n' || s[pos] == '\r'))
        ++pos;
    if (pos >= s.size()) {
        if (end)
            *end = 0xFFFFFFFFu;
        return std::string();
    }
    std::size_t stop = s.find_first_of("\n\r", pos);
    if (stop == std::string::npos)
        stop = s.size();
    if (end)
        *end = unsigned(stop);
    return s.substr(pos, stop - pos);
}

std::vector<std::string> SplitString(const char* s, char separator)
{
    std::vector<std::string> items;
    if (!s || !*s)
        return items;
    const char* begin = s;
    const char* p = s;
    for (; *p; ++p) {
        if (*p == separator) {
            items.push_back(Trim(begin, p));
            begin = p + 1;
        }
    }
    // Empty items between separators are kept, but not one after a last separator: "a,,b," gives
    // "a", "" and "b".
    if (begin < p)
        items.push_back(Trim(begin, p));
    return items;
}

// Empty items become 0 and keep their place: "1,,3" gives 1, 0, 3.
std::vector<int> SplitInteger(const char* s, char separator)
{
    std::vector<int> numbers;
    for (const std::string& item : SplitString(s, separator))
        numbers.push_back(ReadInt(item));
    return numbers;
}

std::vector<float> SplitFloat(const char* s, char separator)
{
    std::vector<float> numbers;
    for (const std::string& item : SplitString(s, separator))
        numbers.push_back(std::strtof(item.c_str(), nullptr));
    return numbers;
}

// Cuts to a width in columns, "..." included. With maxWidth 8 the budget is 5, so "abcdefghij"
// becomes "abcde...", while "abcdefgh" fits and stays whole. A limit of 3 or less, or a malformed
// byte met before the cut is decided, returns the text unchanged.
std::string CutString(const std::string& s, int maxWidth)
{
    if (maxWidth <= 3)
        return s;
    const int budget = maxWidth - 3;
    int width = 0;
    unsigned pos = 0;
    while (pos < s.size()) {
        unsigned next = pos;
        const int c = GetNextUTF8Character(s, pos, &next);
        if (c == kInvalidUTF8Character)
            return s;
        if (width + utf8_char_len(c) > budget) {
            // The text may still fit whole in maxWidth, the room kept for "...".
            const unsigned cut = pos;
            int total = width;
            while (pos < s.size()) {
                const int d = GetNextUTF8Character(s, pos, &pos);
                if (d == kInvalidUTF8Character)
                    return s;
                total += utf8_char_len(d);
                if (total > maxWidth)
                    return s.substr(0, cut) + "...";
            }
            return s;
        }
        width += utf8_char_len(c);
        pos = next;
    }
    return s;
}

void ReplaceString(std::string& s, const std::string& from, const std::string& to)
{
    // An empty `from` is found at any position, so the loop would not end.
    if (from.empty())
        return;
    // The search goes on after the inserted text, so a replacement never feeds the next search.
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Puts the value in place of the first d, i, u or s conversion and drops its width and precision;
// "%%" becomes "%". "Lv %03d of %d" with "7" gives "Lv 7 of %d". The value is copied as it is, so
// a "%" in it has no effect.
std::string FormatFirstValue(const std::string& format, const std::string& value)
{
    std::string out;
    bool done = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        size_t j = i + 1;
        if (format[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.'))
            ++j;
        const bool conversion = j < format.size() && std::string("dius").find(format[j]) != std::string::npos;
        if (!conversion || done) {
            out += format[i];
            continue;
        }
        out += value;
        done = true;
        i = j;
    }
    return out;
}

std::string GetDirectoryWithPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

// Reports a folder before its contents, in the order readdir gives. Both strings passed to the
// callback live in this call's buffers and must be copied if kept. A folder that cannot be opened
// is passed over silently.
void TraversalDirectory(
    const char* folder, const std::function<void(bool isFolder, const char* fullPath, const char* name)>& callback)
{
    MYLIB_CHECK_RETURN_VOID(folder);
    MYLIB_CHECK_RETURN_VOID(callback);
    DIR* dir = opendir(folder);
    if (!dir)
        return;
    while (const struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        char fullPath[kPathBufferSize];
        const int length = std::snprintf(fullPath, sizeof fullPath, "%s/%s", folder, name);
        // snprintf returns the length it needed, so a path of 1024 bytes or more shows here; a
        // folder skipped this way is not entered.
        if (length < 0 || std::size_t(length) >= sizeof fullPath) {
            OutputString(OUTPUT_ERROR, 10, "path too long, skipped: '%s' in '%s'", name, folder);
            continue;
        }
        if (IsFolderEntry(entry, fullPath)) {
            callback(true, fullPath, name);
            TraversalDirectory(fullPath, callback);
        } else {
            callback(false, fullPath, name);
        }
    }
    closedir(dir);
}

std::size_t ByteOrderMarkLength(const char* text, std::size_t size)
{
    return size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

ReadFileResult ReadWholeFile(const char* path, std::string& content)
{
    return ReadWholeFile(path, content, std::string().max_size());
}

// A file of exactly `most` bytes is accepted. The content is empty after CannotOpen and TooLarge,
// but after CannotRead it holds what was read before the error.
ReadFileResult ReadWholeFile(const char* path, std::string& content, std::size_t most)
{
    content.clear();
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return ReadFileResult::CannotOpen;
    // The size first, so that a file too large costs no reading; a file that grows while it is
    // read is stopped at the bound all the same.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && static_cast<unsigned long>(size) > most) {
            std::fclose(file);
            return ReadFileResult::TooLarge;
        }
        std::rewind(file);
    }
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // The content does not exceed `most`, so the subtraction cannot wrap. With a bound of
        // 5000, a first chunk of 4096 leaves room for 904 bytes.
        if (n > most - content.size()) {
            std::fclose(file);
            content.clear();
            return ReadFileResult::TooLarge;
        }
        content.append(chunk, n);
    }
    // fread returns 0 at the end and on an error alike; the stream has to be asked before it is
    // closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? ReadFileResult::CannotRead : ReadFileResult::Read;
}

// Copies well-formed characters and puts U+FFFD for a byte that starts none, then resumes one byte
// later. "a" followed by a cut-off E4 B8 gives "a" and two replacements, so the result can be
// longer than the input.
std::string ValidUTF8(const std::string& s)
{
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        unsigned code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        }
        bool good = length != 0 && i + length <= s.size();
        for (std::size_t k = 1; good && k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            good = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Two-byte characters need no such test, since leads from C2 up cannot encode less than
        // 0x80.
        if (good && length == 3)
            good = code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
        if (good && length == 4)
            good = code >= 0x10000 && code <= 0x10FFFF;
        if (good) {
            out.append(s, i, length);
            i += length;
        } else {
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

// Keeps at most `bytes` bytes. For "a" followed by E4 B8 AD and a limit of 3, the end steps back
// from AD over B8 to E4, and "a" remains.
std::string CutUTF8Bytes(const std::string& s, std::size_t bytes)
{
    if (s.size() <= bytes)
        return s;
    std::size_t end = bytes;
    // Back over continuation bytes (10xxxxxx) to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}
