// Fuzz target of the regular expressions and the string operations built on them. The input's
// zero-separated parts are a pattern, a text, a replacement template and a few position bytes.
// A match lies inside the text, and no operation writes past the room it is given (the buffers are
// allocated to their exact size).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/regex.h"

namespace
{

// Room beyond the text for the operations that grow it in place.
constexpr std::size_t kSpare = 64;

// The caller owns the buffer and releases it with free. The capacity must be at least text.size()
// + 1, since the copy takes the terminating zero along with the text.
char* copyOf(const std::string& text, std::size_t capacity)
{
    char* buffer = static_cast<char*>(std::malloc(capacity));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// A search that found nothing has its position and length ignored. The signs are checked first,
// because a negative int cast to size_t would become a huge number. For a text of 3 characters,
// position 3 with length 0 passes, while position 2 with length 2 fails.
void checkMatch(int found, int pos, int len, const std::string& text)
{
    if (!found)
        return;
    FUZZ_CHECK(pos >= 0 && len >= 0);
    FUZZ_CHECK(std::size_t(pos) + std::size_t(len) <= text.size());
}

void compiled(const std::string& pattern, const std::string& text, const std::string& replacement)
{
    mylib::regexp* prog = mylib::regcomp(pattern.c_str());
    if (!prog)
        return;
    if (mylib::regexec(prog, text.c_str())) {
        for (int i = 0; i < mylib::NSUBEXP; ++i) {
            // Groups with a null start or end are skipped, as they have no span to compare with
            // the text.
            if (prog->startp[i] && prog->endp[i]) {
                FUZZ_CHECK(prog->startp[i] >= text.c_str() && prog->endp[i] <= text.c_str() + text.size());
                FUZZ_CHECK(prog->startp[i] <= prog->endp[i]);
            }
        }
        // A room of 1 fits the terminator alone, so a substitution that succeeds there must give
        // an empty string. The memchr below is bounded by the room, where strlen could read past
        // its end.
        for (std::size_t room : { std::size_t(1), std::size_t(16), std::size_t(4096) }) {
            std::vector<char> dest(room);
            if (mylib::regsub(prog, replacement.c_str(), dest.data(), room))
                FUZZ_CHECK(std::memchr(dest.data(), '\0', room) != nullptr);
        }
    }
    std::free(prog);
}

void searches(const std::string& pattern, const std::string& text, const std::string& replacement)
{
    int pos = -1;
    int len = -1;
    const int found = mylib::RegexFind(text.c_str(), pattern.c_str(), &pos, &len);
    checkMatch(found, pos, len, text);

    const std::size_t capacity = text.size() + 1 + kSpare;
    char* buffer = copyOf(text, capacity);
    mylib::RegexReplace(buffer, capacity, pattern.c_str(), replacement.c_str(), &pos, &len);
    FUZZ_CHECK(std::memchr(buffer, '\0', capacity) != nullptr);
    std::free(buffer);

    if (char* wild = mylib::WildCharToRegex(pattern.c_str()))
        std::free(wild);
    // Reset so that the result of the earlier search cannot pass for this one's: a match that left
    // either at -1 fails checkMatch.
    pos = -1;
    len = -1;
    const int wildFound = mylib::WildCharFind(text.c_str(), pattern.c_str(), &pos, &len);
    checkMatch(wildFound, pos, len, text);
}

void edits(const std::string& text, const std::string& insert, fuzz::Parts& parts)
{
    // The shift by 8 also yields negative arguments: a byte of 5 becomes -3.
    const int pos = int(parts.byte()) - 8;
    const int count = int(parts.byte()) - 8;
    const bool grow = parts.byte() & 1;

    const std::size_t capacity = text.size() + 1 + kSpare;
    char* buffer = copyOf(text, capacity);
    // Both calls take the pointer's address, so the deletion works on the inserted result, and the
    // free below releases whatever the pointer holds by then.
    mylib::StrInsert(&buffer, insert.c_str(), pos, grow, capacity);
    mylib::StrDelete(&buffer, pos, count, grow);
    std::free(buffer);

    buffer = copyOf(text, capacity);
    mylib::ReplaceString(buffer, pos, count, insert.c_str(), capacity);
    FUZZ_CHECK(std::memchr(buffer, '\0', capacity) != nullptr);
    std::free(buffer);

    if (char* part = mylib::ExtractString(text.c_str(), pos, count)) {
        FUZZ_CHECK(std::strlen(part) <= std::size_t(count));
        std::free(part);
    }
    mylib::IsAnyOf(insert.empty() ? '\0' : insert[0], text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    const std::string pattern = parts.next();
    const std::string text = parts.next();
    const std::string replacement = parts.next();
    compiled(pattern, text, replacement);
    searches(pattern, text, replacement);
    // Runs last, as its position bytes are read from what follows the three parts already taken.
    edits(text, replacement, parts);
    return 0;
}
