// Fuzz target of the sectioned key=value reader: the input is read as a file, as a text (as the
// rich-text label reads its tag attributes, also with "#" ending lines) and every value through
// each typed getter. A file whose lines all fit the text reader's line buffer reads alike both ways.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/configfile.h"

namespace
{

// The text reader's scratch line holds 511 characters and the end byte.
constexpr std::size_t kTextLineLimit = 511;

bool linesFit(const std::string& text)
{
    std::size_t run = 0;
    for (char c : text) {
        run = (c == '\n' || c == '\r' || c == '\0') ? 0 : run + 1;
        if (run > kTextLineLimit)
            return false;
    }
    return true;
}

void readEveryValue(const ConfigFile& config)
{
    for (const auto& section : config.GetSections()) {
        for (const auto& entry : section.second) {
            const char* s = section.first.c_str();
            const char* k = entry.first.c_str();
            FUZZ_CHECK(config.GetString(s, k, nullptr) == entry.second);
            config.GetBool(s, k, false);
            config.GetInt32(s, k, 0);
            config.GetInt64(s, k, 0);
            config.GetFloat(s, k, 0.0f);
            config.GetDouble(s, k, 0.0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    const std::string text(reinterpret_cast<const char*>(data), size);

    ConfigFile fromFile;
    FUZZ_CHECK(fromFile.Load(fuzz::writeScratchFile("input.ini", text).c_str()));
    readEveryValue(fromFile);

    ConfigFile fromText;
    fromText.LoadFromString(text.c_str(), int(text.size()));
    readEveryValue(fromText);
    const bool byteOrderMark = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (!byteOrderMark && linesFit(text))
        FUZZ_CHECK(fromText.GetSections() == fromFile.GetSections());

    ConfigFile attributes;
    attributes._line_end = '#';
    attributes.LoadFromString(text.c_str(), -1);
    readEveryValue(attributes);
    return 0;
}
