// One step of a skill use as the script bridge reads it from the table a skill's script answers:
// named values that are integers, other numbers, booleans or texts. The readers convert on the way
// out and never fail: a missing name, or a value that does not convert, reads as the default given.
// The entry owns plain values only; it knows nothing of units or effects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The most steps one use of a skill may have; the script bridge drops the rest with an error.
constexpr std::size_t SKILL_USE_STEP_LIMIT = 100;

class SkillUseValue
{
public:
    enum class Kind : int {
        INTEGER,
        NUMBER,
        BOOLEAN,
        TEXT,
    };

    static SkillUseValue integer(int64_t value);
    static SkillUseValue number(double value);
    static SkillUseValue boolean(bool value);
    static SkillUseValue text(const std::string& value);

    Kind kind() const { return _kind; }
    // Numbers cut toward zero and held at the int range; texts parsed; booleans 1 or 0.
    bool toInteger(int64_t* out) const;
    // NaN does not convert.
    bool toNumber(double* out) const;
    // Numbers are true when not 0; texts "true", "false" or a number.
    bool toBoolean(bool* out) const;
    std::string toText() const;

private:
    Kind _kind = Kind::INTEGER;
    int64_t _integer = 0;
    double _number = 0.0;
    std::string _text;
};

class SkillUseEntry
{
public:
    void set(const std::string& name, const SkillUseValue& value) { _values[name] = value; }
    bool has(const std::string& name) const { return _values.count(name) != 0; }
    std::size_t size() const { return _values.size(); }

    std::string getText(const std::string& name, const std::string& fallback = std::string()) const;
    int getInt(const std::string& name, int fallback = 0) const;
    // Negative values read as 0.
    unsigned getUInt(const std::string& name, unsigned fallback = 0) const;
    float getFloat(const std::string& name, float fallback = 0.0f) const;
    bool getBool(const std::string& name, bool fallback = false) const;

private:
    const SkillUseValue* find(const std::string& name) const;

    std::map<std::string, SkillUseValue> _values;
};

using SkillUseList = std::vector<SkillUseEntry>;
