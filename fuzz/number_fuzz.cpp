// Fuzz target of the number readers: the input is a cell or value text read as every kind of
// number the engine's strings and dictionaries give, and as a list of numbers the way table cells
// are split. The readers agree with each other and stay inside their types' ranges.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/stringutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    fuzz::Parts parts(data, size);
    const std::string text = parts.next();
    const char separator = char(parts.byte());

    const engine::String value(text);
    const int64_t wide = value.int64Value();
    const int narrow = value.intValue();
    FUZZ_CHECK(narrow == (wide > INT_MAX ? INT_MAX : (wide < INT_MIN ? INT_MIN : wide)));
    const unsigned positive = value.uintValue();
    if (wide >= 0)
        FUZZ_CHECK(positive == (wide > int64_t(UINT_MAX) ? UINT_MAX : unsigned(wide)));
    const double real = value.doubleValue();
    const float single = value.floatValue();
    FUZZ_CHECK(std::isnan(real) == std::isnan(single));
    FUZZ_CHECK(value.boolValue() == (text == "true" || real != 0));

    auto* dict = engine::Dictionary::create();
    dict->setString("v", text);
    FUZZ_CHECK(dict->intForKey("v") == narrow);
    FUZZ_CHECK(dict->int64ForKey("v") == wide);
    FUZZ_CHECK(dict->uintForKey("v") == positive);
    dict->floatForKey("v");
    dict->boolForKey("v");

    const std::size_t items = SplitString(text.c_str(), separator).size();
    const std::vector<int> numbers = SplitInteger(text.c_str(), separator);
    FUZZ_CHECK(numbers.size() == items);
    FUZZ_CHECK(SplitFloat(text.c_str(), separator).size() == items);
    return 0;
}
