// Fuzz target of the banned-word filter: the input's zero-separated parts are the keyword list (one
// a line, loaded as a text and as a file), a text and a capacity byte. Every keyword is found in a
// text of its own and both loads find alike; the masked text fits its exact-size buffer, and a
// text without keywords comes out unchanged.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/stringfilter.h"

namespace
{

// Keywords looked for one by one, at each end of the list (every search compiles every group).
constexpr std::size_t kKeywordsChecked = 32;

// The keywords of a list: its lines without a carriage return at the end, cut at 255 bytes.
std::vector<std::string> keywordsOf(const std::string& list)
{
    std::vector<std::string> keywords;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 255)
            line.resize(255);
        if (!line.empty())
            keywords.push_back(line);
        start = end + 1;
    }
    return keywords;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    const std::string list = parts.next();
    const std::string text = parts.next();
    const int capacity = 1 + parts.byte();

    StringFilter fromText;
    fromText.LoadFromString(list.c_str());
    StringFilter fromFile;
    FUZZ_CHECK(fromFile.LoadFromFile(fuzz::writeScratchFile("keywords.txt", list).c_str()));

    const std::vector<std::string> keywords = keywordsOf(list);
    for (std::size_t i = 0; i < keywords.size(); ++i)
        if (i < kKeywordsChecked || i + kKeywordsChecked >= keywords.size())
            FUZZ_CHECK(fromText.FindKeyword(keywords[i].c_str()));

    const bool found = fromText.FindKeyword(text.c_str());
    if (list.compare(0, 3, "\xEF\xBB\xBF") != 0)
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
