// A small backtracking regular-expression engine (byte-wise, case-sensitive, up to nine groups) and
// the string operations built on it: find, replace, insert, delete and wildcard search in
// zero-terminated byte strings. A compiled expression and every returned text belong to the caller
// (release with free). Writes into a caller's buffer never go past the size the caller gives.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mylib
{

constexpr int NSUBEXP = 10;

// Limits of one regexec, past which it logs the error and returns 0:
// - steps (a node visited, a character taken by a repeat or given back): kMatchBaseSteps plus
//   (text length + 1) x (program size in bytes), as many as trying every node at every start
//   position. Literal alternations such as the banned-word filter's never reach it; nested repeats
//   such as "(.+)*" cannot take exponential time, and a search whose work grows with the square of
//   the text ("a.*b" over many "a" and no "b") gives up beyond about 3,000 bytes.
// - backtracking depth: kMaxMatchDepth levels (under 0.5 MB of stack). Each pass through a
//   repeated group or a "?" costs up to three, so "(ab)*" follows about 650 repeats.
constexpr std::uint64_t kMatchBaseSteps = 10000000;
constexpr int kMaxMatchDepth = 2000;

// One block from regcomp: the slots of the last match, the matcher's hints, then the program.
struct regexp {
    const char* startp[NSUBEXP];
    const char* endp[NSUBEXP];
    char regstart;
    char reganch;
    const char* regmust;
    int regmlen;
    int regsize; // bytes of the program
    unsigned char* program;
};

regexp* regcomp(const char* pattern);
// 1 when the expression matches somewhere in the text (slots filled), else 0.
int regexec(regexp* prog, const char* text);
// Expands "&", "\0" to "\9" from the last match into dest, never writing more than destSize bytes
// (end byte included). False on a bad argument or when the result does not fit (dest then holds
// the part that fits).
bool regsub(const regexp* prog, const char* source, char* dest, std::size_t destSize);
// Prints "regexp(3): <message>" on the standard error stream.
void regerror(const char* message);

// Offset and length of the leftmost match of the pattern; 1 found, 0 not.
int RegexFind(const char* text, const char* pattern, int* pos, int* len);
// Replaces the first match in the buffer (capacity bytes, end byte included) by the expanded
// template; writes the match offset and the replacement's length. 0 when nothing was replaced,
// when the replacement is empty (the match is then deleted), or when it would not fit.
int RegexReplace(char* buffer, std::size_t capacity, const char* pattern, const char* replacement, int* pos, int* len);
// Inserts at pos (0 to the length). grow != 0 reallocates *text to fit; otherwise the result must
// fit in capacity bytes. 0 done, -1 refused (text unchanged).
int StrInsert(char** text, const char* insert, int pos, int grow, std::size_t capacity);
// Removes up to count bytes at pos; grow != 0 shrinks the block. 0 done, -1 refused.
int StrDelete(char** text, int pos, int count, int grow);
// A new copy of up to length bytes from start, or null.
char* ExtractString(const char* text, int start, int length);
// Replaces count bytes at pos by newText in a buffer of capacity bytes; 1 done, 0 refused
// (buffer unchanged).
int ReplaceString(char* buffer, int pos, int count, const char* newText, std::size_t capacity);
bool IsAnyOf(char c, const char* set);
// "*" and "?" become ".*" and "."; "$", "(", ")", "+", ".", "[", "^", "{" and "|" get a backslash.
// A new text, or null.
char* WildCharToRegex(const char* wild);
int WildCharFind(const char* text, const char* wild, int* pos, int* len);

} // namespace mylib
