// Banned-word filter: tells whether a text holds a banned keyword and masks each occurrence with
// one "*". Keywords are matched literally, byte by byte and case-sensitively; they are kept as
// alternation patterns of up to 500 keywords, so one search tests many at once. The filter owns
// its patterns, has no lock (one thread), and never writes past the room its caller gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class StringFilter
{
public:
    StringFilter();
    ~StringFilter();

    void Reset();
    void AddKeyword(const char* keyword);
    // One keyword a line (LF or CR LF line ends, a UTF-8 byte-order mark skipped); empty lines are
    // skipped and a line is cut at 255 bytes. False when the file cannot be read.
    bool LoadFromFile(const char* path);
    bool LoadFromString(const char* text);

    bool FindKeyword(const char* text) const;
    // Writes the source into output (capacity bytes, end byte included) with every keyword replaced
    // by "*". A source that does not fit leaves output empty.
    void Filter(const char* source, char* output, int capacity) const;

private:
    void LoadLines(const char* text, std::size_t size);

    std::vector<std::string> _groups;
    int32_t _group_count = 0;
    // An upper bound of the compiled size of the last group.
    int32_t _group_program = 0;
};
