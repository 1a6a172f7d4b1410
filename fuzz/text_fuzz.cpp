// Fuzz target of the text helpers of the data loaders and screens: cell splitting, escapes,
// placeholder templates, placeholder replacement, width cutting and path parts. The input's
// zero-separated parts are a text, a separator byte, a placeholder, its replacement and a width.
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"

namespace
{

void split(const std::string& text, char separator)
{
    const std::size_t items = SplitString(text.c_str(), separator).size();
    FUZZ_CHECK(SplitInteger(text.c_str(), separator).size() == items);
    FUZZ_CHECK(SplitFloat(text.c_str(), separator).size() == items);
}

void templates(const std::string& text, const std::string& name, const std::string& value)
{
    FUZZ_CHECK(FormatString(text).size() <= text.size());
    const std::map<std::string, std::string> values = { { name, value } };
    ParseStringWithMap(text, values);
    int calls = 0;
    ParseString(text, [&calls](const std::string&, std::string& out) {
        out = "x";
        return ++calls % 2 == 0;
    });
}

// Every occurrence of the original text is replaced once, left to right; nothing else changes length.
void replace(std::string text, const std::string& from, const std::string& to)
{
    std::size_t occurrences = 0;
    for (std::size_t at = from.empty() ? std::string::npos : text.find(from); at != std::string::npos;
         at = text.find(from, at + from.size()))
        ++occurrences;
    const std::size_t expected = text.size() - occurrences * from.size() + occurrences * to.size();
    ReplaceString(text, from, to);
    FUZZ_CHECK(text.size() == expected);
}

void cut(const std::string& text, int width)
{
    const std::string result = CutString(text, width);
    if (result == text)
        return;
    FUZZ_CHECK(result.size() >= 3 && result.compare(result.size() - 3, 3, "...") == 0);
    FUZZ_CHECK(text.compare(0, result.size() - 3, result, 0, result.size() - 3) == 0);
    FUZZ_CHECK(int(GetUTF8WordLength(result)) <= width);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    const std::string text = parts.next();
    const char separator = char(parts.byte());
    const std::string name = parts.next();
    const std::string value = parts.next();
    const int width = int(parts.byte()) - 4;

    split(text, separator);
    templates(text, name, value);
    replace(text, name, value);
    cut(text, width);
    const std::string folder = GetDirectoryWithPath(text);
    FUZZ_CHECK(text.compare(0, folder.size(), folder) == 0);
    GetFileExt(text.c_str());
    IsSameStringWithLength(text.c_str(), name.c_str(), width);
    return 0;
}
