#include "src/model/skill/SkillUseEntry.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "mylib/common/tools.h"

namespace
{

// Cut toward zero and held at the 64-bit range; false for NaN.
bool cutToInteger(double value, int64_t* out)
{
    if (std::isnan(value))
        return false;
    if (value >= 9223372036854775807.0)
        *out = INT64_MAX;
    else if (value <= -9223372036854775808.0)
        *out = INT64_MIN;
    else
        *out = int64_t(value);
    return true;
}

// The leading number of a text in the C library's way; false when the text starts with none.
bool parseNumber(const std::string& text, double* out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || std::isnan(value))
        return false;
    *out = value;
    return true;
}

// Values beyond the float range become the infinity of their sign rather than an undefined cast.
float toFloat(double value)
{
    if (value > double(FLT_MAX))
        return HUGE_VALF;
    if (value < -double(FLT_MAX))
        return -HUGE_VALF;
    return float(value);
}

int clampInt(int64_t value)
{
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : int(value));
}

} // namespace

SkillUseValue SkillUseValue::integer(int64_t value)
{
    SkillUseValue v;
    v._kind = Kind::INTEGER;
    v._integer = value;
    return v;
}

SkillUseValue SkillUseValue::number(double value)
{
    SkillUseValue v;
    v._kind = Kind::NUMBER;
    v._number = value;
    return v;
}

SkillUseValue SkillUseValue::boolean(bool value)
{
    SkillUseValue v;
    v._kind = Kind::BOOLEAN;
    v._integer = value ? 1 : 0;
    return v;
}

SkillUseValue SkillUseValue::text(const std::string& value)
{
    SkillUseValue v;
    v._kind = Kind::TEXT;
    v._text = value;
    return v;
}

bool SkillUseValue::toInteger(int64_t* out) const
{
    double parsed = 0.0;
    switch (_kind) {
    case Kind::INTEGER:
    case Kind::BOOLEAN:
        *out = _integer;
        return true;
    case Kind::NUMBER:
        return cutToInteger(_number, out);
    case Kind::TEXT:
        return parseNumber(_text, &parsed) && cutToInteger(parsed, out);
    }
    return false;
}

bool SkillUseValue::toNumber(double* out) const
{
    switch (_kind) {
    case Kind::INTEGER:
    case Kind::BOOLEAN:
        *out = double(_integer);
        return true;
    case Kind::NUMBER:
        if (std::isnan(_number))
            return false;
        *out = _number;
        return true;
    case Kind::TEXT:
        return parseNumber(_text, out);
    }
    return false;
}

bool SkillUseValue::toBoolean(bool* out) const
{
    double parsed = 0.0;
    switch (_kind) {
    case Kind::INTEGER:
    case Kind::BOOLEAN:
        *out = _integer != 0;
        return true;
    case Kind::NUMBER:
        *out = _number != 0.0;
        return true;
    case Kind::TEXT:
        if (_text == "true" || _text == "false") {
            *out = _text == "true";
            return true;
        }
        if (!parseNumber(_text, &parsed))
            return false;
        *out = parsed != 0.0;
        return true;
    }
    return false;
}

std::string SkillUseValue::toText() const
{
    switch (_kind) {
    case Kind::INTEGER:
        return StringWithFormat("%lld", static_cast<long long>(_integer));
    case Kind::NUMBER:
        return StringWithFormat("%.14g", _number);
    case Kind::BOOLEAN:
        return _integer ? "true" : "false";
    case Kind::TEXT:
        return _text;
    }
    return std::string();
}

const SkillUseValue* SkillUseEntry::find(const std::string& name) const
{
    auto it = _values.find(name);
    return it == _values.end() ? nullptr : &it->second;
}

std::string SkillUseEntry::getText(const std::string& name, const std::string& fallback) const
{
    const SkillUseValue* value = find(name);
    return value ? value->toText() : fallback;
}

int SkillUseEntry::getInt(const std::string& name, int fallback) const
{
    const SkillUseValue* value = find(name);
    int64_t n = 0;
    return value && value->toInteger(&n) ? clampInt(n) : fallback;
}

unsigned SkillUseEntry::getUInt(const std::string& name, unsigned fallback) const
{
    const SkillUseValue* value = find(name);
    int64_t n = 0;
    if (!value || !value->toInteger(&n))
        return fallback;
    return n < 0 ? 0u : (n > int64_t(UINT_MAX) ? UINT_MAX : unsigned(n));
}

float SkillUseEntry::getFloat(const std::string& name, float fallback) const
{
    const SkillUseValue* value = find(name);
    double n = 0.0;
    return value && value->toNumber(&n) ? toFloat(n) : fallback;
}

bool SkillUseEntry::getBool(const std::string& name, bool fallback) const
{
    const SkillUseValue* value = find(name);
    bool b = false;
    return value && value->toBoolean(&b) ? b : fallback;
}
