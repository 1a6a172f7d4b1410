// Fuzz target of the banned-word filter: the input's zero-separated parts are the keyword list (one
// a line, loaded as a text and as a file), a text and a capacity byte. Both loads find alike; the
// masked text fits its exact-size buffer, and a text without keywords comes out unchanged.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/stringfilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    const std::string keywords = parts.next();
    const std::string text = parts.next();
    const int capacity = 1 + parts.byte();

    StringFilter fromText;
    fromText.LoadFromString(keywords.c_str());
    StringFilter fromFile;
    FUZZ_CHECK(fromFile.LoadFromFile(fuzz::writeScratchFile("keywords.txt", keywords).c_str()));

    const bool found = fromText.FindKeyword(text.c_str());
    if (keywords.compare(0, 3, "\xEF\xBB\xBF") != 0)
        FUZZ_CHECK(fromFile.FindKeyword(text.c_str()) == found);

    for (int room : { capacity, int(text.size()) + 1 }) {
        std::vector<char> output(std::size_t(room), 'x');
        fromText.Filter(text.c_str(), output.data(), room);
        FUZZ_CHECK(std::memchr(output.data(), '\0', output.size()) != nullptr);
        if (!found && text.size() < std::size_t(room))
            FUZZ_CHECK(text == output.data());
    }
    return 0;
}
