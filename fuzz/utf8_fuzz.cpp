// Fuzz target of the UTF-8 tools: the input is a text stepped through character by character, by
// words and by lines. The character count and the display width agree with the walk, and the words
// of a text put together give it back up to its first malformed character. The mended text of
// ValidUTF8 walks to its end, keeps every well-formed text as it is and is mended once for all.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/stringutil.h"

namespace
{

// The characters and the width up to the end or the first malformed character, and where that is.
struct Walk {
    unsigned characters = 0;
    unsigned width = 0;
    unsigned end = 0;
};

Walk walk(const std::string& text)
{
    Walk result;
    unsigned next = 0;
    int c;
    while ((c = GetNextUTF8Character(text, result.end, &next)) != kInvalidUTF8Character) {
        FUZZ_CHECK(next > result.end && next <= text.size() && next - result.end <= 4);
        FUZZ_CHECK(c >= 0);
        IsCharacter(c);
        IsNumber(c);
        IsLatin(c);
        IsBlank(c);
        ++result.characters;
        result.width += unsigned(utf8_char_len(c));
        result.end = next;
    }
    return result;
}

void words(const std::string& text, unsigned validEnd)
{
    std::string joined;
    unsigned pos = 0;
    while (true) {
        unsigned end = 0;
        const std::string word = FetchWord(text, pos, &end);
        if (word.empty()) {
            FUZZ_CHECK(end == pos);
            break;
        }
        FUZZ_CHECK(end == pos + word.size());
        joined += word;
        pos = end;
    }
    FUZZ_CHECK(joined == text.substr(0, validEnd));
}

void lines(const std::string& text)
{
    unsigned pos = 0;
    std::size_t guard = text.size() + 1;
    while (guard-- > 0) {
        unsigned end = 0;
        const std::string line = FetchLine(text, pos, &end);
        if (end == 0xFFFFFFFFu) {
            FUZZ_CHECK(line.empty());
            return;
        }
        FUZZ_CHECK(end > pos && end <= text.size());
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        pos = end;
    }
    FUZZ_CHECK(!"FetchLine kept going");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Walk all = walk(text);
    FUZZ_CHECK(GetUTF8StringLength(text) == all.characters);
    FUZZ_CHECK(GetUTF8WordLength(text) == all.width);
    // The well-formed part is where the walk stopped, and is well-formed through to its end.
    const std::string prefix = WellFormedUTF8Prefix(text);
    FUZZ_CHECK(prefix == text.substr(0, all.end));
    FUZZ_CHECK(WellFormedUTF8Prefix(prefix) == prefix);
    words(text, all.end);
    lines(text);

    const std::string mended = ValidUTF8(text);
    FUZZ_CHECK(walk(mended).end == mended.size());
    FUZZ_CHECK(ValidUTF8(mended) == mended);
    FUZZ_CHECK(mended.size() <= text.size() * 3);
    words(mended, unsigned(mended.size()));
    lines(mended);
    return 0;
}
