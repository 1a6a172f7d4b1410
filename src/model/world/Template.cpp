/*
 * Reads the non-zero id a template is known by, answers type questions by class name, and brings
 * out-of-range input numbers back to their nearest bound.
 */
#include "src/model/world/Template.h"

#include "mylib/common/output.h"

std::string Template::realType() const
{
    return "Template";
}

bool Template::isTypeOf(const std::string& name) const
{
    return name == "Template";
}

bool Template::initWithDataLine(engine::Dictionary* data)
{
    if (!data)
        return false;
    unsigned id = data->uintForKey("ID");
    // An "ID" of 0 also falls through to "id".
    if (id == 0)
        id = data->uintForKey("id");
    _id = id;
    return _id != 0;
}

bool Template::initWithData(engine::Dictionary*)
{
    return true;
}

int clampReadValue(const std::string& what, int64_t value, int low, int high)
{
    // Compared as 64 bits before narrowing: 5000000000 with a high of 100 gives 100, not a wrapped
    // int.
    if (value >= low && value <= high)
        return int(value);
    const int clamped = value < low ? low : high;
    OutputString(OUTPUT_ERROR, 15, "%s %lld is outside %d to %d, clamped to %d", what.c_str(), (long long)value, low,
        high, clamped);
    return clamped;
}
