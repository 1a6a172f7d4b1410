/*
 * Exercises JsonObject through its public calls: documents are built by setters or parsed from
 * text, then compared as compact JSON text or as trees of engine objects. The fixture supplies a
 * temporary folder for the load and save tests. Trees returned by parseJsonAsObject are held in
 * Owned and flattened by dump, so a whole conversion is checked with one string compare. Several
 * tests are tables whose rows share one document, so they also check that a parse does not depend
 * on what the document held before.
 */
#include <gtest/gtest.h>
#include <json-c/json.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/output.h"
#include "support/digest.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

// Deleter that gives up one reference instead of deleting. The result of parseJsonAsObject belongs
// to the caller with a count of 1, so dropping an Owned frees the root together with its last
// reference.
struct ReleaseRef {
    void operator()(engine::Ref* object) const
    {
        if (object)
            object->release();
    }
};
using Owned = std::unique_ptr<engine::Ref, ReleaseRef>;

// Reads in binary mode so the bytes compare exactly. A file that cannot be opened also yields "",
// so a test expecting empty contents has to check the save's own result as well.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class JsonObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temp.ok());
        SetOutputLod(OUTPUT_ERROR, 0);
    }

    // Counts direct entries, folders included, without descending. The save tests use it to notice
    // a helper file left beside the target.
    std::size_t entriesInFolder() const
    {
        return std::size_t(std::distance(std::filesystem::directory_iterator(_temp.path()), {}));
    }

    testing_support::OutputMaskGuard _mask;
    testing_support::TempFolder _temp { testing_support::TempFolder::kSearchPath
        | testing_support::TempFolder::kKeepSearchPaths };
};

// A document has no kind until a value is stored, and prints as empty text rather than {} in that
// state. A null string stores nothing, so it does not turn the document into a dictionary.
TEST_F(JsonObjectTest, BuildsCompactText)
{
    JsonObject doc;
    EXPECT_EQ(doc.generateJsonString(), "");
    doc.setDictString("name", nullptr);
    EXPECT_EQ(doc.generateJsonString(), "");
    doc.setDictInt32("lv", 3);
    EXPECT_EQ(doc.generateJsonString(), "{\"lv\":3}");
    // Writing an existing key replaces the value but keeps its place: lv still prints first, now
    // as 4.
    doc.setDictInt32("lv", 4);
    doc.setDictInt64("gold", 123456789012LL);
    doc.setDictDouble("q", 2.5);
    doc.setDictBoolean("lock", true);
    doc.setDictString("s", "a\"b/c");
    EXPECT_EQ(doc.generateJsonString(),
        "{\"lv\":4,\"gold\":123456789012,\"q\":2."
        "5,\"lock\":true,\"s\":\"a\\\"b\\/c\"}");
    // After reset the document is back in its kindless state and could become an array next.
    doc.reset();
    EXPECT_EQ(doc.generateJsonString(), "");
}

// A child without a kind and a null child are both ignored, which leaves the parent itself without
// a kind.
TEST_F(JsonObjectTest, ChildrenAreShared)
{
    JsonObject empty;
    JsonObject parent;
    parent.setDictObject("none", &empty);
    parent.addArrayObject(nullptr);
    EXPECT_EQ(parent.generateJsonString(), "");

    JsonObject child;
    child.addArrayInt32(1);
    parent.setDictObject("ef", &child);
    // The parent refers to the child's data instead of copying it, so an element added after the
    // child was attached shows up in the parent's text.
    child.addArrayInt32(2);
    EXPECT_EQ(parent.generateJsonString(), "{\"ef\":[1,2]}");
}

// Replacing works for existing indexes and does not grow the array. With two elements, index 2 is
// already outside, and index 0 of a document without a kind is refused too. A null string is
// refused even at a valid index.
TEST_F(JsonObjectTest, ArrayReplaceStaysInsideTheArray)
{
    JsonObject doc;
    EXPECT_FALSE(doc.setArrayInt32AtIndex(9, 0));
    doc.addArrayInt32(1);
    doc.addArrayInt32(2);
    EXPECT_FALSE(doc.setArrayInt32AtIndex(9, 2));
    EXPECT_FALSE(doc.setArrayInt32AtIndex(9, -1));
    EXPECT_FALSE(doc.setArrayStringAtIndex(nullptr, 0));
    EXPECT_TRUE(doc.setArrayInt32AtIndex(9, 1));
    // The new element may have another type than the one it replaces: the number 1 becomes the
    // string "x".
    EXPECT_TRUE(doc.setArrayStringAtIndex("x", 0));
    EXPECT_EQ(doc.generateJsonString(), "[\"x\",9]");
}

// The first stored value fixes the kind. Calls of the other kind, and attempts to put a document
// into itself, must leave the contents untouched; a self-reference would make printing recurse
// without end.
TEST_F(JsonObjectTest, MixingKindsOrNestingInItselfIsRefused)
{
    engine::LogCapture log;
    JsonObject list;
    list.addArrayInt32(1);
    list.setDictInt32("k", 2);
    list.addArrayObject(&list);
    EXPECT_FALSE(list.setArrayObjectAtIndex(&list, 0));
    EXPECT_EQ(list.generateJsonString(), "[1]");

    JsonObject dict;
    dict.setDictInt32("k", 1);
    dict.addArrayInt32(2);
    dict.setDictObject("self", &dict);
    dict.setDictInt32(nullptr, 3);
    EXPECT_FALSE(dict.setArrayInt32AtIndex(4, 0));
    EXPECT_EQ(dict.generateJsonString(), "{\"k\":1}");
    // Seven calls above are refused, three on the list and four on the dictionary. The bound asks
    // for a failed check from at least six of them.
    EXPECT_GE(log.count("check failed: "), 6u);
}

// JSON nulls have no engine object, so they are dropped: key "c" is missing from the dictionary,
// and the three-element array becomes two elements, with 2.5 moving to index 1. Scalars become
// strings, which is why numbers are compared as text.
TEST_F(JsonObjectTest, ConvertsToEngineObjects)
{
    JsonObject doc;
    const std::string text = "{\"a\":1,\"b\":[true,null,2.5],\"c\":null,\"d\":{"
                             "\"e\":false,\"f\":-9000000000},\"g\":\"x\"}";
    Owned root(doc.parseJsonAsObject(text.c_str(), int(text.size())));
    auto* dict = dynamic_cast<engine::Dictionary*>(root.get());
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->allKeys(), (std::vector<std::string> { "a", "b", "d", "g" }));
    EXPECT_EQ(dict->valueForKey("a"), "1");
    engine::Array* b = dict->arrayForKey("b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->count(), 2u);
    EXPECT_EQ(b->stringAtIndex(0), "1");
    EXPECT_EQ(b->stringAtIndex(1), "2.500000");
    engine::Dictionary* d = dict->dictForKey("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->valueForKey("e"), "0");
    // This number does not fit in 32 bits, so it shows that the conversion works with 64-bit
    // integers.
    EXPECT_EQ(d->valueForKey("f"), "-9000000000");
    EXPECT_EQ(dict->valueForKey("g"), "x");
    // The sole reference is the one held by root, so nothing else keeps the tree alive.
    EXPECT_EQ(root->getReferenceCount(), 1u);

    // The length counts the quotes as well: 4 bytes for a string of two characters. A lone scalar
    // converts to an engine String without a container around it.
    Owned scalar(doc.parseJsonAsObject("\"ab\"", 4));
    auto* string = dynamic_cast<engine::String*>(scalar.get());
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->str(), "ab");
}

// The engine objects of a document as one text: {key=value;...} in key order, [a;b], strings bare.
std::string dump(const engine::Ref* object)
{
    // Recurses through containers. A null pointer fails the casts and ends as "none", and an
    // object of another type as "?", so an unexpected result shows up in the compare instead of
    // crashing.
    std::string out;
    if (auto* text = dynamic_cast<const engine::String*>(object)) {
        // A zero byte is written as backslash and 0, because the expected texts are C strings and
        // would end at a real one.
        for (char c : text->str())
            out += c == '\0' ? std::string("\\0") : std::string(1, c);
        return out;
    }
    if (auto* dict = dynamic_cast<const engine::Dictionary*>(object)) {
        out += '{';
        for (const std::string& key : dict->allKeys())
            out += key + "=" + dump(dict->objectForKey(key)) + ";";
        return out + '}';
    }
    if (auto* array = dynamic_cast<const engine::Array*>(object)) {
        out += '[';
        for (std::size_t i = 0; i < array->count(); ++i)
            out += dump(array->objectAtIndex(i)) + ";";
        return out + ']';
    }
    return object ? "?" : "none";
}

// Every scalar reads as the text recorded for it: integers "%lld", doubles "%f", booleans 1 or 0.
TEST_F(JsonObjectTest, ScalarsConvertToTheirRecordedTexts)
{
    struct Case {
        const char* text;
        const char* converted;
    };
    // The doubles include exact ties, which go to the even digit: 0.0078125 gives 0.007812 but
    // 0.0234375 gives 0.023438. Above 2^52 doubles are whole numbers, so 4503599627370497.5 is
    // already read as ...498. Integers outside the signed 64-bit range are clamped to its ends. In
    // the mixed array the empty item between two semicolons comes from "", since null is dropped.
    // For a repeated key the last value wins.
    const Case cases[] = {
        { "[0,-1,2147483648,-9223372036854775808,9223372036854775807]",
            "[0;-1;2147483648;-9223372036854775808;9223372036854775807;]" },
        { "[99999999999999999999,-99999999999999999999]", "[9223372036854775807;-9223372036854775808;]" },
        { "[1.5,-0.0,0.0078125,0.0234375,2.5e-7,5e-7,1e-7,123456.789,0.1]",
            "[1.500000;-0.000000;0.007812;0.023438;0.000000;0.000000;0.000000;123456.789000;0.100000;]" },
        { "[1e20,-1e15,4503599627370497.5,1.7976931348623157e308]",
            "[100000000000000000000.000000;-1000000000000000.000000;4503599627370498.000000;"
            "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154"
            "04589535143824642343213;]" },
        { "[NaN,Infinity,-Infinity]", "[nan;inf;-inf;]" },
        { "[true,false,null,\"\",\"a\\u0000b\"]", "[1;0;;a\\0b;]" },
        { "{\"b\":{\"c\":[[],{}],\"d\":null},\"a\":[null],\"a\":2}", "{a=2;b={c=[[];{};];};}" },
        { "{\"q\":1,\"p\":{\"z\":1,\"y\":2},\"o\":3,\"n\":4,\"m\":5,\"l\":6,\"k\":7,\"j\":8,\"i\":9,\"h\":10,"
          "\"g\":11,\"f\":12,\"e\":13,\"d\":14,\"c\":15,\"b\":16,\"a\":17,\"r\":[{\"t\":1,\"s\":2}],\"aa\":null}",
            "{a=17;b=16;c=15;d=14;e=13;f=12;g=11;h=10;i=9;j=8;k=7;l=6;m=5;n=4;o=3;p={y=2;z=1;};q=1;r=[{s=2;t=1;};];}" },
        { "-7", "-7" },
        { "2.25", "2.250000" },
        { "false", "0" },
    };
    JsonObject doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A length of -1 lets the parser run to the terminating zero.
        Owned object(doc.parseJsonAsObject(c.text, -1));
        EXPECT_EQ(dump(object.get()), c.converted);
    }

    // Doubles of every magnitude and sign, drawn from a fixed sequence of bit patterns.
    std::string many = "[";
    // The fixed seed makes the run repeatable; the digest below depends on it.
    uint64_t state = 2024;
    for (int i = 0; i < 4000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top six bits give 0 to 63, so the exponent lies between -32 and 31.
        const int exponent = int(state >> 58) - 32;
        // The signed shift keeps the sign and leaves 53 bits, which a double holds exactly, so the
        // value does not depend on rounding here.
        const double value = std::ldexp(double(int64_t(state) >> 11), exponent);
        char buffer[64];
        // Seventeen significant digits are enough for a double to be read back unchanged. A whole
        // value below 1e17 prints without a point and is therefore parsed as an integer, so the
        // list covers both number paths.
        std::snprintf(buffer, sizeof buffer, "%s%.17g", i > 0 ? "," : "", value);
        many += buffer;
    }
    many += "]";
    Owned all(doc.parseJsonAsObject(many.c_str(), int(many.size())));
    // One digest stands for the texts of the 4000 elements. It changes with the seed, the number
    // format above or the layout written by dump, so touching one of these means recording it
    // again.
    EXPECT_EQ(testing_support::digestOf(dump(all.get())), 0x72701ab5572d8704ull);
}

// Values that come back again and again (and names of the same spelling) each read as their own text, with
// integers, doubles, booleans and strings of equal bits or bytes mixed in one document.
TEST_F(JsonObjectTest, RepeatedScalarsReadAsTheirTexts)
{
    std::string text = "[";
    std::vector<std::string> expected;
    uint64_t state = 7;
    for (int i = 0; i < 6000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Gives -50 to 649. With 700 possible values for 6000 elements, repeats are certain.
        const int value = int((state >> 33) % 700) - 50;
        char json[64];
        char converted[64];
        switch ((state >> 20) % 4) {
        case 0:
            std::snprintf(json, sizeof json, "%d", value);
            std::snprintf(converted, sizeof converted, "%d", value);
            break;
        case 1:
            // Multiples of a quarter need no more than two decimals, so the JSON text loses
            // nothing: 7 is written as 1.75 and expected as 1.750000.
            std::snprintf(json, sizeof json, "%.2f", value * 0.25);
            std::snprintf(converted, sizeof converted, "%f", value * 0.25);
            break;
        case 2:
            // An odd negative value has remainder -1, which also counts as true.
            std::snprintf(json, sizeof json, "%s", value % 2 ? "true" : "false");
            std::snprintf(converted, sizeof converted, "%d", value % 2 ? 1 : 0);
            break;
        default:
            // The quoted number is expected to read the same as the plain integer of case 0, so
            // equal texts arise from different JSON types.
            std::snprintf(json, sizeof json, "\"%d\"", value);
            std::snprintf(converted, sizeof converted, "%d", value);
            break;
        }
        text += std::string(i > 0 ? "," : "") + json;
        expected.push_back(converted);
    }
    text += "]";
    JsonObject doc;
    Owned root(doc.parseJsonAsObject(text.c_str(), int(text.size())));
    auto* array = dynamic_cast<engine::Array*>(root.get());
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->count(), expected.size());
    // Stops at the first mismatch, since one wrong element could otherwise print thousands of
    // failures.
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(array->stringAtIndex(i), expected[i]) << "element " << i;
}

// A converted number is limited to 127 characters, while 1e200 in "%f" form needs over 200. The
// limit must not reach strings, so the 300-character one comes back whole.
TEST_F(JsonObjectTest, LongScalarsAreCutButStringsAreKept)
{
    JsonObject doc;
    const std::string longText(300, 'z');
    const std::string text = "{\"d\":1e200,\"s\":\"" + longText + "\"}";
    Owned root(doc.parseJsonAsObject(text.c_str(), int(text.size())));
    auto* dict = dynamic_cast<engine::Dictionary*>(root.get());
    ASSERT_NE(dict, nullptr);
    const std::string& number = dict->valueForKey("d");
    EXPECT_EQ(number.size(), 127u);
    // The double nearest to 1e200 lies slightly below it, so its digits start with nines rather
    // than with 1.
    EXPECT_EQ(number.compare(0, 5, "99999"), 0);
    EXPECT_EQ(dict->valueForKey("s"), longText);
}

TEST_F(JsonObjectTest, ParseResults)
{
    struct Case {
        const char* name;
        // A std::string because one row holds a real zero byte; that row passes its size, 7,
        // explicitly.
        std::string text;
        int length; // -1: the text's size
        int result;
        std::string printed;
    };
    // Text that ends before its value is complete gives 1, and parsing stops after the first
    // complete value, so what follows it is ignored. An escaped zero byte is refused in a key but
    // accepted in a value. The last rows make sure that this refusal looks at real keys: an
    // escaped backslash before u0000, a comment and text behind the first value do not trigger it.
    // A lone null succeeds and leaves an empty document.
    const Case cases[] = {
        { "object", "{\"a\":[1,2]}", -1, 0, "{\"a\":[1,2]}" },
        { "opening brace alone", "{", -1, 1, "" },
        { "truncated object", "{\"a\":[1,2", -1, 1, "" },
        { "empty text", "", -1, 1, "" },
        { "bad value", "{\"a\":-}", -1, 7, "" },
        { "trailing garbage after the value", "{\"a\":1}xyz", -1, 0, "{\"a\":1}" },
        { "length shorter than the text", "{\"a\":1}", 4, 1, "" },
        { "zero byte inside", std::string("{\"a\":\0}", 7), -1, 3, "" },
        { "deep nesting", std::string(200, '[') + std::string(200, ']'), -1, 2, "" },
        { "lone number", "12", -1, 0, "12" },
        { "lone word", "true", -1, 0, "true" },
        { "lone null", "null", -1, 0, "" },
        { "lone number cut by the length", "1234", 2, 0, "12" },
        { "cut word", "tru", -1, 1, "" },
        { "lone minus", "-", -1, 1, "" },
        { "keys apart only after a zero byte", "{\"a\\u0000b\":1,\"a\\u0000c\":2}", -1, 9, "" },
        { "single-quoted key with a zero byte", "{'a\\u0000\"':1}", -1, 9, "" },
        { "key with a zero byte behind a comment", "{\"a\\u0000\" /* : */ : 1}", -1, 9, "" },
        { "value with a zero byte", "{\"k\":\"a\\u0000b\"}", -1, 0, "{\"k\":\"a\\u0000b\"}" },
        { "escaped backslash before u0000", "{\"a\\\\u0000\":1}", -1, 0, "{\"a\\\\u0000\":1}" },
        { "zero escape in a comment", "{/* \"\\u0000\": */\"a\":1}", -1, 0, "{\"a\":1}" },
        { "zero escape after the first value", "[1] {\"\\u0000\":1}", -1, 0, "[1]" },
    };
    JsonObject doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the document old contents, so a failed parse has to clear them to print as "".
        doc.setDictInt32("old", 1);
        const int length = c.length < 0 ? int(c.text.size()) : c.length;
        EXPECT_EQ(doc.parseJson(c.text.data(), length), c.result);
        EXPECT_EQ(doc.generateJsonString(), c.printed);
        // Needed before the next row: after an array such as [1], setDictInt32 would be refused
        // and the old contents would be missing.
        doc.reset();
    }
}

// Generated text is valid JSON and reads back to itself, whatever number forms the source used.
TEST_F(JsonObjectTest, NumbersPrintFromTheirValues)
{
    struct Case {
        const char* text;
        const char* printed;
    };
    // Doubles print with 17 significant digits, so 0.1 shows its tail, and whole doubles keep ".0"
    // so that they read back as doubles. NaN, infinities and overflowing values become null
    // because JSON has no form for them. The large positive integer is kept up to the unsigned
    // 64-bit maximum here, whereas conversion to engine objects clamps it to the signed one.
    const Case cases[] = {
        { "[01.5]", "[1.5]" },
        { "[-.5]", "[-0.5]" },
        { "[1.]", "[1.0]" },
        { "[123e+]", "[123.0]" },
        { "[1.0e5]", "[100000.0]" },
        { "[1e300]", "[1.0000000000000001e+300]" },
        { "[0.1]", "[0.10000000000000001]" },
        { "[-0.0]", "[-0.0]" },
        { "[NaN]", "[null]" },
        { "[1e400]", "[null]" },
        { "[-Infinity]", "[null]" },
        { "[01]", "[1]" },
        { "[99999999999999999999]", "[18446744073709551615]" },
        { "[-99999999999999999999]", "[-9223372036854775808]" },
        { "-.5", "-0.5" },
        { "NaN", "" },
    };
    JsonObject doc;
    JsonObject again;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(doc.parseJson(c.text, -1), 0);
        const std::string printed = doc.generateJsonString();
        EXPECT_EQ(printed, c.printed);
        // A lone NaN prints as empty text, which parseJson rejects as incomplete, so there is
        // nothing to read back.
        if (printed.empty())
            continue;
        ASSERT_EQ(again.parseJson(printed.c_str(), int(printed.size())), 0);
        // Printing must be stable after one pass: [-.5] becomes [-0.5] and stays so.
        EXPECT_EQ(again.generateJsonString(), printed);
    }

    // Doubles stored through the setter must follow the same rules as parsed ones.
    JsonObject built;
    built.setDictDouble("big", 1e300);
    built.setDictDouble("nan", std::nan(""));
    built.setDictDouble("two", 2.0);
    EXPECT_EQ(built.generateJsonString(), "{\"big\":1.0000000000000001e+300,\"nan\":null,\"two\":2.0}");
}

// Strings and keys keep json-c's escaping, byte for byte.
TEST_F(JsonObjectTest, StringsEscapeAsJsonCDoes)
{
    std::string every;
    // Starts at 1 because a zero would end the C string. The counter is an int, since a char could
    // not reach 256.
    for (int c = 1; c < 256; ++c)
        every += char(c);
    JsonObject doc;
    doc.setDictString(every.c_str(), every.c_str());
    // The expected text comes from json-c itself, so the test follows the library's escaping
    // instead of a copied table.
    json_object* reference = json_object_new_object();
    json_object_object_add(reference, every.c_str(), json_object_new_string(every.c_str()));
    // The returned text belongs to the reference object, so it has to be compared before the put
    // below. That put also frees the string, which the add handed over to the object.
    EXPECT_EQ(doc.generateJsonString(), json_object_to_json_string_ext(reference, JSON_C_TO_STRING_PLAIN));
    json_object_put(reference);
}

// The log names the result code and quotes a short text, but leaves out one of 3000 characters.
// The separate scopes give each parse its own capture.
TEST_F(JsonObjectTest, ParseFailureLogsTheTextWhenShort)
{
    JsonObject doc;
    {
        engine::LogCapture log;
        EXPECT_EQ(doc.parseJson("{", 1), 1);
        EXPECT_TRUE(log.contains("JsonObject::parseJson failed[1]. json string: {"));
    }
    {
        engine::LogCapture log;
        const std::string text = "[" + std::string(2999, '1');
        EXPECT_EQ(doc.parseJson(text.c_str(), int(text.size())), 1);
        ASSERT_EQ(log.count("JsonObject::parseJson failed[1]. json string: "), 1u);
        const std::string line = log.lines().back();
        // The last 13 characters are exactly the label, which proves that nothing was printed
        // after it.
        EXPECT_EQ(line.substr(line.size() - 13), "json string: ");
    }
    EXPECT_EQ(doc.parseJson("[1]", 3), 0);
    EXPECT_EQ(doc.generateJsonString(), "[1]");
}

// Two kinds of failure differ here. A missing or empty file returns false silently and keeps the
// old contents; a file that is read but does not parse clears the document.
TEST_F(JsonObjectTest, LoadFromFile)
{
    _temp.write("good.json", "{\"lv\":7}");
    _temp.write("empty.json", "");
    _temp.write("cut.json", "{\"lv\":");
    JsonObject doc;
    ASSERT_TRUE(doc.loadFromFile("good.json"));
    EXPECT_EQ(doc.generateJsonString(), "{\"lv\":7}");
    engine::LogCapture log;
    EXPECT_FALSE(doc.loadFromFile("missing.json"));
    EXPECT_FALSE(doc.loadFromFile("empty.json"));
    // Checked before cut.json is loaded, because a failing parse writes to the log.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(doc.generateJsonString(), "{\"lv\":7}");
    EXPECT_FALSE(doc.loadFromFile("cut.json"));
    EXPECT_EQ(doc.generateJsonString(), "");
}

TEST_F(JsonObjectTest, SaveReplacesTheFile)
{
    const std::string path = _temp.path() + "game.sav";
    _temp.write("game.sav", "old");
    JsonObject doc;
    doc.setDictInt32("lv", 3);
    ASSERT_TRUE(doc.saveToFile(path.c_str()));
    EXPECT_EQ(readFile(path), "{\"lv\":3}");
    // The target is the sole entry, so saving left no second file behind.
    EXPECT_EQ(entriesInFolder(), 1u);

    // Saving a document without contents succeeds and truncates the old file to zero bytes.
    // loadFromFile would then return false for it.
    JsonObject empty;
    ASSERT_TRUE(empty.saveToFile(path.c_str()));
    EXPECT_EQ(readFile(path), "");
}

// Whatever step of the save fails, the previous file must survive and no partial file may remain.
TEST_F(JsonObjectTest, FailedSaveLeavesTheOldFile)
{
    JsonObject doc;
    doc.setDictString("big", std::string(4096, 'x').c_str());
    const std::string target = _temp.path() + "game.sav";
    _temp.write("game.sav", "old");

    struct Case {
        const char* name;
        std::string path;
    };
    const std::filesystem::path folderTarget = _temp.path() + "folder";
    // The inner folder makes the target a non-empty directory, which a rename cannot replace.
    std::filesystem::create_directories(folderTarget / "inside");
    const Case cases[] = {
        { "missing folder", _temp.path() + "no/game.sav" },
        { "target is a folder", folderTarget.string() },
        { "empty path", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        EXPECT_FALSE(doc.saveToFile(c.path.c_str()));
        EXPECT_TRUE(log.contains("JsonObject::saveToFile '" + c.path + "' failed."));
    }
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget / "inside"));

    // A file-size limit below the text makes the write or the flush fail part-way.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored the write reports an error instead.
    void (*savedHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit alone, so the process may raise it again without extra rights. 100
    // bytes are far below the text of over 4096.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored, since the limit holds for the
    // whole process and could also cut a report file the test runner writes.
    const bool saved_ok = doc.saveToFile(target.c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, savedHandler);
    EXPECT_FALSE(saved_ok);

    EXPECT_EQ(readFile(target), "old");
    // The two entries are game.sav and the folder from the table above; a leftover partial file
    // would be a third.
    EXPECT_EQ(entriesInFolder(), 2u);
}

} // namespace
