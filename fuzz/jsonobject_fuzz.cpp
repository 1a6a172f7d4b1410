// Fuzz target of the JSON document: the input is parsed as a text and as a file, printed, and the
// printed text parsed again, twice. Both reads of the input agree, the second document converts to
// the same engine values as the first, and the third prints and converts as the second.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/ref.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/jsonobject.h"

namespace
{

// The printed text and the engine values of a document.
struct Reading {
    std::string printed;
    engine::Ref* value = nullptr;

    explicit Reading(const JsonObject& document)
        : printed(document.generateJsonString())
        , value(document.generateObject())
    {
    }
    ~Reading() { engine::safeRelease(value); }
};

bool isBareNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("+-.0123456789eE") == std::string::npos;
}

// json-c takes a few texts that are no JSON numbers ("0e", "1e+", "07") and prints them much as they came,
// so a double ("7.000000") may come back as an integer ("7"): the number must stay the same.
bool sameScalar(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    if (!isBareNumber(a) || !isBareNumber(b))
        return false;
    return std::strtod(a.c_str(), nullptr) == std::strtod(b.c_str(), nullptr);
}

// json-c cannot tell that a number or a literal (true, null, NaN...) has ended without a byte after it: a
// document that is one is read back with the text's end byte.
bool parseAgain(JsonObject& document, const std::string& printed)
{
    const bool bare = !printed.empty() && printed[0] != '{' && printed[0] != '[' && printed[0] != '"';
    const int length = int(printed.size()) + (bare ? 1 : 0);
    return document.parseJson(printed.c_str(), length) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    if (size > INT_MAX)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);

    JsonObject first;
    const bool parsed = first.parseJson(text, int(size)) == 0;
    JsonObject fromFile;
    const bool loaded = fromFile.loadFromFile(fuzz::writeScratchFile("input.json", data, size));
    FUZZ_CHECK(loaded == (parsed && size > 0));
    if (!parsed)
        return 0;

    const Reading one(first);
    FUZZ_CHECK(fuzz::sameValue(one.value, Reading(fromFile).value));
    if (one.printed.empty()) {
        FUZZ_CHECK(one.value == nullptr);
        return 0;
    }

    JsonObject second;
    FUZZ_CHECK(parseAgain(second, one.printed));
    const Reading two(second);
    FUZZ_CHECK(fuzz::sameValue(two.value, one.value, sameScalar));
    // From the second document on the printed text stays as it is.
    JsonObject third;
    FUZZ_CHECK(parseAgain(third, two.printed));
    const Reading three(third);
    FUZZ_CHECK(three.printed == two.printed);
    FUZZ_CHECK(fuzz::sameValue(three.value, two.value));
    return 0;
}
