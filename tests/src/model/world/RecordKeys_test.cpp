/*
 * Checks how loosely typed JSON is turned into bounded values. Most record tests take one path:
 * recordOf parses a literal, a RecordReader applies the limits in kProbeKeys, and the result is
 * compared together with the log text. The other tests call the free helpers directly, for single
 * array elements, id keys, saturating arithmetic and separated integer fields. The tests share no
 * mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/numeric.h"
#include "src/model/world/RecordKeys.h"

namespace
{

// Each row gives name, kind, lowest, highest and fallback. For text and containers the highest is
// a size: "t" takes 4 characters, "a" 2 entries, "o" 1. The fallback 7 of "n" lies inside 1 to
// 100, so a result of 7 cannot be mistaken for a clamp to either end.
const RecordKey kProbeKeys[] = {
    { "n", RecordKind::INT, 1, 100, 7 },
    { "f", RecordKind::NUMBER, 0, 1, 0.5 },
    { "b", RecordKind::BOOL, 0, 1, 1 },
    { "t", RecordKind::TEXT, 0, 4, 0 },
    { "a", RecordKind::ARRAY, 0, 2, 0 },
    { "o", RecordKind::OBJECT, 0, 1, 0 },
};

engine::Dictionary* recordOf(const std::string& json)
{
    JsonObject document;
    engine::Ref* root = document.parseJsonAsObject(json.c_str(), -1);
    auto* record = dynamic_cast<engine::Dictionary*>(root);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. A root that is not an object comes back as null.
    EXPECT_NE(record, nullptr) << json;
    // Hands the parse result's reference to the autorelease pool, so callers use the record
    // without releasing it.
    if (root)
        root->autorelease();
    return record;
}

} // namespace

TEST(RecordKeysTest, KindsAndRangesOfScalars)
{
    struct Case {
        const char* json;
        int n;
        float f;
        bool b;
        const char* t;
        const char* log;
    };
    // A missing, wrong-kind or unreadable value gives the fallback silently, while a readable
    // number out of range is clamped and logged. Text must be a number as a whole: "42" reads as
    // 42, but "12abc" and "0x10" give 7. Fractions are cut, so 3.9 becomes 3. Overlong text is
    // dropped rather than shortened: 12345 has five characters and yields "".
    const Case cases[] = {
        { R"({"n":12,"f":0.25,"b":false,"t":"abc"})", 12, 0.25f, false, "abc", nullptr },
        { R"({})", 7, 0.5f, true, "", nullptr },
        { R"({"n":{},"f":[],"b":{},"t":[]})", 7, 0.5f, true, "", nullptr },
        { R"({"n":"12abc","f":"x","b":"yes"})", 7, 0.5f, true, "", nullptr },
        { R"({"n":"42"})", 42, 0.5f, true, "", nullptr },
        { R"({"n":0})", 1, 0.5f, true, "", "n 0 is outside 1 to 100, clamped to 1" },
        { R"({"n":2147483647})", 100, 0.5f, true, "", "clamped to 100" },
        { R"({"n":-9223372036854775808})", 1, 0.5f, true, "", "clamped to 1" },
        { R"({"n":3.9,"f":7})", 3, 1.0f, true, "", "f 7 is outside 0 to 1, clamped to 1" },
        { R"({"n":"0x10"})", 7, 0.5f, true, "", nullptr },
        { R"({"b":1,"t":12345})", 7, 0.5f, true, "", "longer than 4" },
        { R"({"b":true,"t":7})", 7, 0.5f, true, "7", nullptr },
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        RecordReader reader(recordOf(c.json), "probe", kProbeKeys);
        EXPECT_EQ(reader.intValue("n"), c.n) << c.json;
        EXPECT_FLOAT_EQ(reader.floatValue("f"), c.f) << c.json;
        EXPECT_EQ(reader.boolValue("b"), c.b) << c.json;
        EXPECT_EQ(reader.textValue("t"), c.t) << c.json;
        // A null log means the case makes no claim about the log, not that the log must be empty.
        if (c.log)
            EXPECT_TRUE(log.contains(c.log)) << c.json;
    }
}

TEST(RecordKeysTest, ContainersHaveTheirKindAndBound)
{
    engine::LogCapture log;
    RecordReader reader(recordOf(R"({"a":[1,2,3,4],"o":{"1":1,"2":2},"n":[1]})"), "probe", kProbeKeys);
    ASSERT_NE(reader.arrayValue("a"), nullptr);
    // The array has four entries and the limit is 2, so loops over it must stop at boundedCount
    // rather than at the array's own size.
    EXPECT_EQ(reader.boundedCount("a"), 2u);
    EXPECT_TRUE(log.contains("probe: a holds 4 entries, more than 2; the rest are left out"));
    int entries = 0;
    reader.forEachEntry("o", [&entries](const std::string&, engine::Ref*) { return ++entries, true; });
    EXPECT_EQ(entries, 1);
    // An array under an INT key counts as absent.
    EXPECT_FALSE(reader.has("n"));

    RecordReader swapped(recordOf(R"({"a":{},"o":[]})"), "probe", kProbeKeys);
    EXPECT_EQ(swapped.arrayValue("a"), nullptr);
    EXPECT_EQ(swapped.objectValue("o"), nullptr);
    EXPECT_EQ(swapped.boundedCount("a"), 0u);
}

TEST(RecordKeysTest, ElementsAndIdKeys)
{
    engine::Dictionary* record = recordOf(R"({"a":["5","x",-2147483649,9e99]})");
    engine::Array* a = record->arrayForKey("a");
    ASSERT_NE(a, nullptr);
    // The fallback -1 lies outside 0 to 99, which keeps an unreadable element apart from a clamped
    // one. The value -2147483649 must be clamped before it is narrowed: wrapped to 32 bits it
    // would be 2147483647 and end at 99 instead of 0.
    EXPECT_EQ(RecordElementInt(a->objectAtIndex(0), "bottle", 0, 99, -1), 5);
    EXPECT_EQ(RecordElementInt(a->objectAtIndex(1), "bottle", 0, 99, -1), -1);
    EXPECT_EQ(RecordElementInt(a->objectAtIndex(2), "bottle", 0, 99, -1), 0);
    EXPECT_EQ(RecordElementInt(a->objectAtIndex(3), "bottle", 0, 99, -1), 99);

    struct Case {
        const char* key;
        unsigned id;
    };
    // Zero is the answer for a refused key, so it cannot serve as an id. Leading zeros are refused
    // too, and 4294967295 is the largest id accepted.
    for (const Case& c : { Case { "12", 12 }, Case { "0", 0 }, Case { "012", 0 }, Case { "-1", 0 }, Case { "1x", 0 },
             Case { "4294967295", 4294967295u }, Case { "4294967296", 0 }, Case { "", 0 } })
        EXPECT_EQ(RecordIdKey(c.key), c.id) << c.key;
}

TEST(RecordKeysTest, SaturatingArithmetic)
{
    EXPECT_EQ(SaturatingAdd<int>(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(SaturatingAdd<int>(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(SaturatingAdd<int>(5, -7), -2);
    EXPECT_EQ(SaturatingAdd<unsigned>(2u, -5), 0u);
    EXPECT_EQ(SaturatingAdd<int>(0, INT64_MAX), INT32_MAX);
    EXPECT_EQ(SaturatingAdd64(INT64_MAX, 1), INT64_MAX);
    // The true product is 4900000000; wrapped to 32 bits it would be 605032704, a plausible but
    // wrong amount.
    EXPECT_EQ(SaturatingMul<int>(70000, 70000), INT32_MAX);
    EXPECT_EQ(SaturatingMul<int>(-70000, 70000), INT32_MIN);
    // This product overflows even 64 bits, so widening the operands before multiplying is not
    // enough.
    EXPECT_EQ(SaturatingMul<int>(3, INT64_MIN), INT32_MIN);
    EXPECT_EQ(SaturatingMul<int>(6, 7), 42);
}

TEST(RecordKeysTest, FieldsOfARecordText)
{
    struct Case {
        const char* text;
        std::size_t least;
        std::size_t most;
        bool read;
        std::vector<int64_t> fields;
    };
    // The field count must lie between least and most, both included. An empty field, a space, an
    // exponent or a hex prefix refuses the whole text, and so does a number one past INT64_MAX.
    const Case cases[] = {
        { "12,5,-3", 1, 4, true, { 12, 5, -3 } },
        { "12", 1, 4, true, { 12 } },
        { "+7,0", 1, 4, true, { 7, 0 } },
        { "9223372036854775807", 1, 1, true, { INT64_MAX } },
        { "9223372036854775808", 1, 1, false, {} },
        { "12,5", 3, 4, false, {} },
        { "1,2,3,4,5", 1, 4, false, {} },
        { "", 1, 4, false, {} },
        { "1,,2", 1, 4, false, {} },
        { "1,", 1, 4, false, {} },
        { "1, 2", 1, 4, false, {} },
        { "1e3", 1, 4, false, {} },
        { "0x10", 1, 4, false, {} },
        { "-", 1, 4, false, {} },
    };
    for (const Case& c : cases) {
        // The 99 shows both outcomes: a successful read replaces the old contents instead of
        // appending, and a refused one leaves them untouched.
        std::vector<int64_t> fields { 99 };
        EXPECT_EQ(RecordIntFields(c.text, ',', c.least, c.most, fields), c.read) << c.text;
        EXPECT_EQ(fields, c.read ? c.fields : std::vector<int64_t> { 99 }) << c.text;
    }
}

TEST(RecordKeysTest, ARangeThatRefusesInsteadOfClamping)
{
    struct Case {
        const char* json;
        const char* key;
        bool within;
    };
    // Only a value that is present, of the right kind and out of range refuses the record; a
    // missing "n" or an array in its place passes. The limits are inclusive, so 100 passes and 101
    // does not. 0.5 is refused while 1.9 passes. Text length is not judged here: seven characters
    // pass despite the limit of 4.
    const Case cases[] = {
        { R"({"n":100})", "n", true },
        { R"({"n":101})", "n", false },
        { R"({"n":0.5})", "n", false },
        { R"({"n":1.9})", "n", true },
        { R"({})", "n", true },
        { R"({"n":[]})", "n", true },
        { R"({"f":1.5})", "f", false },
        { R"({"a":[1,2]})", "a", true },
        { R"({"a":[1,2,3]})", "a", false },
        { R"({"o":{"1":1,"2":2}})", "o", false },
        { R"({"t":"abcdefg"})", "t", true },
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        RecordReader reader(recordOf(c.json), "probe", kProbeKeys);
        EXPECT_EQ(reader.withinRange(c.key), c.within) << c.json;
        // The refusal must be logged exactly when withinRange returns false.
        EXPECT_EQ(log.contains("the record is refused"), !c.within) << c.json;
    }
}
