// Fuzz target of the JSON document: the input is parsed as a text and as a file, printed, and the
// printed text parsed again, twice. Both reads of the input agree, the second document converts to
// the same engine values as the first (unless a number that is not finite printed as null), and the
// third prints and converts as the second. Every double of the input, set into a new document,
// prints and reads back as itself.
#include <json-c/json.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/jsonobject.h"

namespace
{

// Doubles set into documents of their own; beyond these an input only repeats the check.
constexpr std::size_t kDoublesChecked = 64;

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

// The doubles of a json-c value, nested ones included, and whether one of them is not finite.
void collectDoubles(json_object* value, std::vector<double>& doubles, bool& nonFinite)
{
    switch (json_object_get_type(value)) {
    case json_type_double: {
        const double d = json_object_get_double(value);
        if (!std::isfinite(d))
            nonFinite = true;
        else if (doubles.size() < kDoublesChecked)
            doubles.push_back(d);
        return;
    }
    case json_type_object: {
        json_object_object_foreach(value, key, member)
        {
            (void)key;
            collectDoubles(member, doubles, nonFinite);
        }
        return;
    }
    case json_type_array:
        for (std::size_t i = 0; i < json_object_array_length(value); ++i)
            collectDoubles(json_object_array_get_idx(value, i), doubles, nonFinite);
        return;
    default:
        return;
    }
}

void checkBuiltDouble(double d)
{
    JsonObject built;
    built.setDictDouble("v", d);
    const Reading set(built);
    JsonObject back;
    FUZZ_CHECK(back.parseJson(set.printed.c_str(), int(set.printed.size())) == 0);
    FUZZ_CHECK(fuzz::sameValue(Reading(back).value, set.value));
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

    std::vector<double> doubles;
    bool nonFinite = false;
    json_tokener* tokener = json_tokener_new();
    json_object* source = json_tokener_parse_ex(tokener, text, int(size));
    if (json_tokener_get_error(tokener) == json_tokener_continue)
        source = json_tokener_parse_ex(tokener, "", 1); // the text ends here, as the document reads it
    json_tokener_free(tokener);
    collectDoubles(source, doubles, nonFinite);
    json_object_put(source);
    for (double d : doubles)
        checkBuiltDouble(d);

    const Reading one(first);
    FUZZ_CHECK(fuzz::sameValue(one.value, Reading(fromFile).value));
    if (one.printed.empty()) {
        FUZZ_CHECK(one.value == nullptr || nonFinite);
        return 0;
    }

    JsonObject second;
    FUZZ_CHECK(second.parseJson(one.printed.c_str(), int(one.printed.size())) == 0);
    const Reading two(second);
    if (!nonFinite)
        FUZZ_CHECK(fuzz::sameValue(two.value, one.value));
    // From the second document on the printed text stays as it is.
    JsonObject third;
    FUZZ_CHECK(third.parseJson(two.printed.c_str(), int(two.printed.size())) == 0);
    const Reading three(third);
    FUZZ_CHECK(three.printed == two.printed);
    FUZZ_CHECK(fuzz::sameValue(three.value, two.value));
    return 0;
}
