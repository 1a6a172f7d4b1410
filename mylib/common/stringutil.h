// Free functions over UTF-8 texts shared by the data loaders and the screens: splitting table cells,
// stepping through characters, display widths (1 for an ASCII character, 2 for any other), words
// and lines for the rich-text label, placeholder replacement, walking a folder tree and reading a
// whole file. They own nothing and keep no state; malformed UTF-8 ends a walk at the bad byte, it is
// never guessed at.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Decoded code points are ints; a malformed or missing character decodes as this value.
constexpr int kInvalidUTF8Character = -1;

bool IsCharacter(int c); // ASCII letter
bool IsNumber(int c); // digit or '.'
bool IsLatin(int c); // ASCII, not the invalid character
bool IsBlank(int c); // tab, line feed or space
// Display width: 0 for the invalid character, 1 for ASCII, 2 otherwise.
int utf8_char_len(int c);

// Decodes the character at byte pos; stores the byte position after it in next (when not null).
// At the end of the text or on a malformed character (over-long forms, surrogates and code points
// above U+10FFFF included): kInvalidUTF8Character, next untouched.
int GetNextUTF8Character(const std::string& s, unsigned pos, unsigned* next);
// The text with every byte that does not start a well-formed UTF-8 character (over-long forms,
// surrogates and code points above U+10FFFF included) replaced by U+FFFD, for texts from outside
// that a label or a layout will walk.
std::string ValidUTF8(const std::string& s);
// Characters (or display width) up to the end or the first malformed character.
unsigned GetUTF8StringLength(const std::string& s);
unsigned GetUTF8WordLength(const std::string& s);
// The text up to its first malformed character (all of it when it is well-formed).
std::string WellFormedUTF8Prefix(const std::string& s);

// The next token from byte start: a run of blanks (space, tab), of ASCII letters or of digits and
// dots, or a single line feed or other character. end receives the byte after the token (start
// when the token is empty: end of text or a malformed character).
std::string FetchWord(const std::string& s, unsigned start, unsigned* end);
// Skips line breaks from start, then the text up to the next '\n', '\r' or the end; end receives
// that position, or 0xFFFFFFFF (with an empty result) when only line breaks remain.
std::string FetchLine(const std::string& s, unsigned start, unsigned* end);

// Items between separators, trimmed of spaces and tabs. Empty items are kept except one after a
// final separator; null or empty text gives no items.
std::vector<std::string> SplitString(const char* s, char separator);
// As SplitString, each item read as a decimal number (0 when it is none; clamped to the int range).
std::vector<int> SplitInteger(const char* s, char separator);
std::vector<float> SplitFloat(const char* s, char separator);

// The text cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string CutUTF8Bytes(const std::string& s, std::size_t bytes);
// The text limited to maxWidth display columns, ending in "..." when it had to be cut.
std::string CutString(const std::string& s, int maxWidth);
// Replaces every occurrence of from by to, left to right, each search going on after the text just
// inserted: occurrences that a replacement forms with the text around it stay as they are.
void ReplaceString(std::string& s, const std::string& from, const std::string& to);
// Puts the value in place of the text's first conversion; the text comes from the string table, so
// it is never handed to printf as a format ("%%" reads as "%", later conversions stay as they are).
std::string FormatFirstValue(const std::string& format, const std::string& value);
// The path up to and including its last '/', or "" when it has none.
std::string GetDirectoryWithPath(const std::string& path);

// Walks a folder tree depth first, each folder reported before its contents, entries in the
// order the system lists them ("." and ".." left out). Symbolic links are reported as files and
// never followed; entries whose full path would exceed 1,023 characters are skipped with an error.
void TraversalDirectory(
    const char* folder, const std::function<void(bool isFolder, const char* fullPath, const char* name)>& callback);

// 3 when the text opens with a UTF-8 byte-order mark, else 0.
std::size_t ByteOrderMarkLength(const char* text, std::size_t size);

// Reads the whole file at the path as given (not through the search paths) into content, which
// holds exactly the file's bytes on success. Nothing is logged: each caller reports in its own words.
enum class ReadFileResult { Read, CannotOpen, CannotRead, TooLarge };
ReadFileResult ReadWholeFile(const char* path, std::string& content);
// Like ReadWholeFile, for a file of at most `most` bytes: a larger one is TooLarge, found before its
// bytes are read, and content stays empty.
ReadFileResult ReadWholeFile(const char* path, std::string& content, std::size_t most);
