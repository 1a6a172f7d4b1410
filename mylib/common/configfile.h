// A reader of sectioned key=value text ("[section]", "key = value", "#" comments at the very start
// of a line). Keys before the first section line belong to the section with the empty name. The
// reader owns copies of every text it stores; it never fails on content: malformed lines are
// skipped and only a line longer than the scratch buffer ends a parse early.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class ConfigFile
{
public:
    using Section = std::map<std::string, std::string>;
    using Sections = std::map<std::string, Section>;

    explicit ConfigFile(const char* path = nullptr);

    // False when the file is missing or unreadable (nothing logged); a leading UTF-8 byte-order
    // mark is skipped.
    bool Load(const char* path);
    // A negative length means up to the zero byte. Lines longer than 511 characters end the parse.
    bool LoadFromString(const char* text, int length);
    bool ParseEntries(Sections& sections, char comment, char sectionOpen, char sectionClose, char assign,
        const char* text, unsigned length, char* buffer, unsigned bufferLength);
    void Clear();

    // Missing section or key gives the default; numbers are read from the leading part of the value.
    std::string GetString(const char* section, const char* key, const char* defaultValue) const;
    bool GetBool(const char* section, const char* key, bool defaultValue) const;
    int GetInt32(const char* section, const char* key, int defaultValue) const;
    int64_t GetInt64(const char* section, const char* key, int64_t defaultValue) const;
    float GetFloat(const char* section, const char* key, float defaultValue) const;
    double GetDouble(const char* section, const char* key, double defaultValue) const;

    // Copies the first line of src into dst and terminates it; returns its length, or -1 when
    // dstLength characters were copied without meeting a line end.
    int GetLine(const char* src, unsigned srcLength, char* dst, unsigned dstLength) const;

    const Sections& GetSections() const { return _sections; }

    // One extra character that also ends a line (0: none); the rich-text label sets "#".
    char _line_end = 0;

private:
    const std::string* Find(const char* section, const char* key) const;

    Sections _sections;
};
