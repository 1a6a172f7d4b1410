// Text helpers shared by the loaders and the screens: printf-style formatting, number grouping,
// escape handling, template expansion, version numbers, and the process-wide increasing id.
// The helpers are pure and keep no state; only newIncID shares a counter, under a lock.
// NewLocalStringMgr holds the texts of the chosen language; it never changes the string table file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Formats into a 16,384-byte scratch buffer; a longer result is cut to 16,383 characters.
std::string StringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Groups of three digits separated by ",": -1234567 gives -1,234,567; the group in front of the
// last nine digits stays whole (1234567890123 gives 1234,567,890,123).
std::string FormatNumber(int64_t n);
// A whole decimal number (an optional "-" and digits, nothing before or after) from low to high
// into value; false, value untouched, for anything else.
bool ParseWholeNumber(const std::string& text, int64_t low, int64_t high, int64_t* value);
// Turns the escapes of data files into characters: backslash-t a tab, backslash-n a newline.
std::string FormatString(const std::string& s);

// Expands every "<name>" of the template: the callback fills `out` and answers whether to insert
// it. A "<" without its ">" logs an error and ends the expansion there.
using ParseStringCallback = std::function<bool(const std::string& name, std::string& out)>;
std::string ParseString(const std::string& templateText, const ParseStringCallback& callback);
// An unknown name is dropped from the result.
std::string ParseStringWithMap(const std::string& templateText, const std::map<std::string, std::string>& values);

// A null pointer reads as an empty text.
bool IsSameString(const char* a, const char* b);
bool IsSameStringWithLength(const char* a, const char* b, int n);
char* strlwr(char* s);
std::string GetFileExt(const char* name);

// Versions are encoded as a * 10000 + b * 1000 + c ("1.2.3" is 12003).
std::string FormatVersion(int v);
int ParseVersion(const std::string& s);

// The next process-wide id; the first call returns 1.
unsigned newIncID();

class NewLocalStringMgr
{
public:
    static NewLocalStringMgr* singleton();
    static void destroySingleton();

    // On failure the previous strings, language and suffix stay.
    bool initWithFileName(const std::string& filename, const std::string& language);

    // A key the table lacks gives the key itself; a null or empty key an empty text.
    std::string getString(const char* key) const;
    std::string getStringWithCode(int code) const;
    // The key followed by the language code, without lookup ("tip" with "-kr" gives "tip-kr").
    std::string getStringWithSuffix(const char* key) const;
    // The file name with the resource suffix before its last dot ("btn.png" gives "btn-en.png").
    std::string getResourceWithSuffix(const char* fileName) const;

private:
    NewLocalStringMgr() = default;

    std::string _language;
    std::string _suffix;
    std::map<std::string, std::string> _strings;
};
