/*
 * Joins banned keywords into alternation patterns, one string for a group, and runs them over a
 * text to find or mask matches. Both loaders pass their text to LoadLines, which hands single
 * lines to AddKeyword; that fills the last group and opens a new one at a limit. The two group
 * counters describe the last group alone, so they restart together with it. Loading adds to the
 * keywords already held until Reset drops them.
 */
#include "mylib/common/stringfilter.h"

#include <cstdlib>
#include <cstring>

#include "mylib/common/output.h"
#include "mylib/common/regex.h"
#include "mylib/common/stringutil.h"

namespace
{

constexpr int32_t kKeywordsPerGroup = 500;
constexpr std::size_t kLineBuffer = 256;
// The expression engine refuses programs of 32,767 bytes and more.
constexpr int32_t kGroupProgramLimit = 30000;
// The magic byte and the end node of a compiled group.
constexpr int32_t kProgramFrame = 4;
constexpr int32_t kNodeHeader = 3;

bool NeedsEscape(char c)
{
    // strchr also finds the end byte of its own list, so a zero byte is ruled out separately.
    return std::strchr("$()*+.<>?[]^{}|\\", c) != nullptr && c != '\0';
}

// Compiled size of one escaped keyword as a branch: the branch node, one literal node for each
// run of plain bytes, and one single-byte literal node for each escaped byte.
int32_t BranchProgramSize(const char* keyword)
{
    // For "a.b": 3 for the branch, 5 for "a", 5 for the escaped dot and 5 for "b", 18 in all.
    int32_t size = kNodeHeader;
    int32_t run = 0;
    for (const char* p = keyword; *p; ++p) {
        if (NeedsEscape(*p)) {
            if (run > 0)
                size += kNodeHeader + run + 1;
            run = 0;
            size += kNodeHeader + 2;
        } else {
            ++run;
        }
    }
    if (run > 0)
        size += kNodeHeader + run + 1;
    return size;
}

} // namespace

StringFilter::StringFilter()
{
    Reset();
}

StringFilter::~StringFilter() = default;

void StringFilter::Reset()
{
    // One empty group stays, because AddKeyword appends to _groups.back(); the searches skip it
    // while it is empty.
    _groups.assign(1, std::string());
    _group_count = 0;
    _group_program = kProgramFrame;
}

void StringFilter::AddKeyword(const char* keyword)
{
    if (!keyword || !*keyword)
        return;
    const int32_t branch = BranchProgramSize(keyword);
    // The size test applies to a group that already holds a keyword, so an oversized keyword does
    // not leave an empty group behind it.
    if (_group_count >= kKeywordsPerGroup || (_group_count > 0 && _group_program + branch > kGroupProgramLimit)) {
        _groups.emplace_back();
        _group_count = 0;
        _group_program = kProgramFrame;
    }
    std::string& group = _groups.back();
    if (!group.empty())
        group += '|';
    for (const char* p = keyword; *p; ++p) {
        if (NeedsEscape(*p))
            group += '\\';
        group += *p;
    }
    ++_group_count;
    _group_program += branch;
}

void StringFilter::LoadLines(const char* text, std::size_t size)
{
    std::size_t pos = 0;
    while (pos < size) {
        const char* start = text + pos;
        const void* lf = std::memchr(start, '\n', size - pos);
        std::size_t length = lf ? std::size_t(static_cast<const char*>(lf) - start) : size - pos;
        // Moves past the whole line before the length is trimmed, so a dropped CR or a cut tail is
        // not read as another line.
        pos += length + (lf ? 1 : 0);
        if (length > 0 && start[length - 1] == '\r')
            --length;
        if (length >= kLineBuffer)
            length = kLineBuffer - 1;
        if (length == 0)
            continue;
        // The copy supplies the end byte AddKeyword needs; a zero byte inside the line ends the
        // keyword there.
        AddKeyword(std::string(start, length).c_str());
    }
}

bool StringFilter::LoadFromFile(const char* path)
{
    MYLIB_CHECK_RETURN(path != nullptr, false);
    std::string content;
    const ReadFileResult read = ReadWholeFile(path, content);
    if (read == ReadFileResult::CannotOpen) {
        OutputString(OUTPUT_ERROR, 8, "StringFilter: cannot open \"%s\"", path);
        return false;
    }
    if (read == ReadFileResult::CannotRead) {
        OutputString(OUTPUT_ERROR, 8, "StringFilter: cannot read \"%s\"", path);
        return false;
    }
    const std::size_t skip = ByteOrderMarkLength(content.data(), content.size());
    LoadLines(content.data() + skip, content.size() - skip);
    return true;
}

bool StringFilter::LoadFromString(const char* text)
{
    if (text)
        LoadLines(text, std::strlen(text));
    return true;
}

bool StringFilter::FindKeyword(const char* text) const
{
    if (!text)
        return false;
    for (const std::string& group : _groups) {
        if (group.empty())
            continue;
        int pos = 0;
        int len = 0;
        if (mylib::RegexFind(text, group.c_str(), &pos, &len))
            return true;
    }
    return false;
}

void StringFilter::Filter(const char* source, char* output, int capacity) const
{
    if (!source || !output || capacity <= 0)
        return;
    const std::size_t length = std::strlen(source);
    const std::size_t room = std::size_t(capacity);
    if (length >= room) {
        output[0] = '\0';
        MYLIB_CHECK_RETURN_VOID(length < room);
    }
    // memmove lets source and output be the same buffer.
    std::memmove(output, source, length + 1);

    // Each group is compiled once per call and its matches masked in one pass: the text after a
    // "*" is the text after the match, so the masked part is written behind the searched one.
    for (const std::string& group : _groups) {
        if (group.empty())
            continue;
        mylib::regexp* program = mylib::regcomp(group.c_str());
        if (!program)
            continue;
        std::size_t read = 0;
        std::size_t write = 0;
        while (output[read] != '\0' && mylib::regexec(program, output + read)) {
            const std::size_t at = std::size_t(program->startp[0] - (output + read));
            const std::size_t matched = std::size_t(program->endp[0] - program->startp[0]);
            // An empty match would not advance `read`, and the loop would not end.
            if (matched == 0)
                break;
            // A match of at least one byte becomes one "*", so `write` stays at or below `read`
            // and unsearched text is not overwritten. With the keyword "bad", "xbadybad" reaches
            // write 2 and read 4, then write 4 and read 8, and ends as "x*y*".
            std::memmove(output + write, output + read, at);
            write += at;
            output[write++] = '*';
            read += at + matched;
        }
        // Brings up the rest with its end byte, so the next group searches a complete string.
        std::memmove(output + write, output + read, std::strlen(output + read) + 1);
        std::free(program);
    }
}
