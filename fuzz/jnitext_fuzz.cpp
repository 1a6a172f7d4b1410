// Fuzz target of the JNI bridge's text conversion, which every text from the Java side goes
// through: the input is read as UTF-8 and, byte pairs, as UTF-16. Each conversion gives well-formed
// text that converts back to itself, and well-formed UTF-8 comes back unchanged.
#include <cstdint>
#include <string>

#include "engine/jni.h"
#include "fuzz/FuzzSupport.h"

namespace
{

bool wellFormed(const std::u16string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using engine::JniBridge;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string wide = JniBridge::utf8ToUtf16(bytes);
    FUZZ_CHECK(wellFormed(wide));
    const std::string back = JniBridge::utf16ToUtf8(wide);
    FUZZ_CHECK(JniBridge::utf8ToUtf16(back) == wide);
    if (wide.find(u'\uFFFD') == std::u16string::npos)
        FUZZ_CHECK(back == bytes);

    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    const std::string narrow = JniBridge::utf16ToUtf8(units);
    const std::u16string again = JniBridge::utf8ToUtf16(narrow);
    FUZZ_CHECK(wellFormed(again));
    FUZZ_CHECK(JniBridge::utf16ToUtf8(again) == narrow);
    if (wellFormed(units))
        FUZZ_CHECK(again == units);
    return 0;
}
