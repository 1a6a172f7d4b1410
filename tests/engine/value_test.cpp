/*
 * Pins down how String, Dictionary and Array convert, order and own their contents. Text converts
 * by its leading number, absent or mistyped entries read as neutral values, and dictionary keys
 * come back sorted whatever the order of insertion. Objects made with new are released by the
 * test, while those from create are left to the autorelease pool. The pool is cleared by hand, in
 * one test midway, to show that a container keeps its children alive by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/value.h"

namespace
{

using engine::Array;
using engine::Dictionary;
using engine::String;

TEST(EngineString, LeadingNumberReads)
{
    struct Case {
        const char* text;
        int asInt;
        int64_t asInt64;
        unsigned asUInt;
        double asDouble;
        // True for a nonzero number, fractions included, or for the exact lower-case word: "0.25"
        // is true although its integers are 0, and "TRUE" is false.
        bool asBool;
    };
    // Integer reads stop at the first character that is not a digit, so "1e3" gives 1 while the
    // double gives 1000. Too large values clamp for int, but negative ones wrap for unsigned: -3
    // becomes 4294967296 - 3 = 4294967293, and -99999999999 becomes 24 * 4294967296 - 99999999999
    // = 3079215105.
    const Case cases[] = {
        { "12abc", 12, 12, 12u, 12, true },
        { "abc", 0, 0, 0u, 0, false },
        { "", 0, 0, 0u, 0, false },
        { "  7 ", 7, 7, 7u, 7, true },
        { "-3.5x", -3, -3, 4294967293u, -3.5, true },
        { "0", 0, 0, 0u, 0, false },
        { "0.0", 0, 0, 0u, 0, false },
        { "0.25", 0, 0, 0u, 0.25, true },
        { "1e3", 1, 1, 1u, 1000, true },
        { "true", 0, 0, 0u, 0, true },
        { "false", 0, 0, 0u, 0, false },
        { "TRUE", 0, 0, 0u, 0, false },
        { "99999999999", INT_MAX, 99999999999LL, 4294967295u, 99999999999.0, true },
        { "-99999999999", INT_MIN, -99999999999LL, 3079215105u, -99999999999.0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        String text(c.text);
        EXPECT_EQ(text.intValue(), c.asInt);
        EXPECT_EQ(text.int64Value(), c.asInt64);
        EXPECT_EQ(text.uintValue(), c.asUInt);
        EXPECT_DOUBLE_EQ(text.doubleValue(), c.asDouble);
        EXPECT_FLOAT_EQ(text.floatValue(), float(c.asDouble));
        EXPECT_EQ(text.boolValue(), c.asBool);
    }
}

TEST(EngineDictionary, MissingAndMistypedKeysReadNeutral)
{
    auto* dict = new Dictionary();
    // A dictionary has no text or number to give, so "inner" must read just like an absent key.
    dict->setObject(Dictionary::create(), "inner");
    for (const char* key : { "missing", "inner" }) {
        SCOPED_TRACE(key);
        EXPECT_EQ(dict->valueForKey(key), "");
        EXPECT_EQ(dict->intForKey(key), 0);
        EXPECT_EQ(dict->int64ForKey(key), 0);
        EXPECT_EQ(dict->uintForKey(key), 0u);
        EXPECT_EQ(dict->floatForKey(key), 0.0f);
        EXPECT_EQ(dict->doubleForKey(key), 0.0);
        EXPECT_FALSE(dict->boolForKey(key));
        EXPECT_EQ(dict->arrayForKey(key), nullptr);
    }
    // These stand outside the loop because the two keys differ here: "inner" does hold an object.
    EXPECT_EQ(dict->objectForKey("missing"), nullptr);
    EXPECT_EQ(dict->dictForKey("missing"), nullptr);
    EXPECT_NE(dict->dictForKey("inner"), nullptr);
    dict->release();
    // The inner dictionary came from create, so the pool still has a reference to it after its
    // parent is gone.
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(EngineDictionary, TypedValuesRoundTrip)
{
    auto* dict = new Dictionary();
    // Too wide for 32 bits: the 64-bit read returns it whole, and intForKey clamps to INT_MIN
    // instead of wrapping.
    dict->setInt("int", -9000000000LL);
    // The largest unsigned 64-bit value. A detour through a signed integer would turn the text
    // into "-1".
    dict->setUInt("uint", 18446744073709551615ull);
    dict->setFloat("float", 0.1);
    dict->setBool("yes", true);
    dict->setBool("no", false);
    dict->setString("text", "hello");

    EXPECT_EQ(dict->int64ForKey("int"), -9000000000LL);
    EXPECT_EQ(dict->intForKey("int"), INT_MIN);
    EXPECT_EQ(dict->valueForKey("uint"), "18446744073709551615");
    EXPECT_EQ(dict->doubleForKey("float"), 0.1);
    EXPECT_EQ(dict->floatForKey("float"), 0.1f);
    // The text is the short form, yet it reads back as exactly the same double.
    EXPECT_EQ(dict->valueForKey("float"), "0.1");
    EXPECT_TRUE(dict->boolForKey("yes"));
    EXPECT_FALSE(dict->boolForKey("no"));
    EXPECT_EQ(dict->valueForKey("yes"), "true");
    EXPECT_EQ(dict->valueForKey("text"), "hello");
    EXPECT_EQ(dict->allKeys(), (std::vector<std::string> { "float", "int", "no", "text", "uint", "yes" }));

    dict->setString("text", "again");
    EXPECT_EQ(dict->valueForKey("text"), "again");
    // Setting "text" again replaces its value, so the count stays at six.
    EXPECT_EQ(dict->count(), 6u);
    dict->removeObjectForKey("text");
    EXPECT_FALSE(dict->hasKey("text"));
    dict->release();
}

TEST(EngineDictionary, KeysSetInAnyOrderReadBackInKeyOrder)
{
    struct Case {
        const char* name;
        int first;
        int step;
    };
    // 37 keys, each order visiting every one once.
    const Case cases[] = { { "ascending", 0, 1 }, { "descending", 36, 36 }, { "scrambled", 5, 11 } };
    std::vector<std::string> sorted;
    for (int i = 0; i < 37; ++i)
        sorted.push_back("k" + std::to_string(i));
    // Text order, not number order: "k10" comes before "k2".
    std::sort(sorted.begin(), sorted.end());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dict = new Dictionary();
        // Adding 36 modulo 37 steps back by one, and 11 shares no factor with 37, so no key comes
        // up twice. The scrambled order starts 5, 16, 27, 1, 12.
        for (int i = 0, k = c.first; i < 37; ++i, k = (k + c.step) % 37)
            dict->setInt("k" + std::to_string(k), k);
        // "k20" exists by now, so this must overwrite it and not add a second entry. Further down,
        // "k37" was never set and removing it must change nothing.
        dict->setInt("k20", 120);
        dict->removeObjectForKey("k3");
        dict->removeObjectForKey("k37");
        std::vector<std::string> expected = sorted;
        expected.erase(std::find(expected.begin(), expected.end(), "k3"));
        EXPECT_EQ(dict->allKeys(), expected);
        for (int k = 0; k < 37; ++k)
            EXPECT_EQ(dict->intForKey("k" + std::to_string(k)), k == 3 ? 0 : k == 20 ? 120 : k) << "k" << k;
        dict->release();
    }
}

// The dictionary holds the reference each string came with: when it dies, only the test's own one is left.
TEST(EngineDictionary, AppendedObjectsKeepTheCallersReference)
{
    // Already in ascending byte order, where capitals come before small letters, so allKeys must
    // return the list unchanged.
    const std::vector<std::string> keys = { "Attack", "ID", "Name", "hp" };
    std::vector<String*> strings;
    auto* dict = new Dictionary();
    for (const std::string& key : keys) {
        strings.push_back(new String(key + " cell"));
        // The count is now two: one reference for the dictionary to take over, one for the test to
        // look at the string after the dictionary has died.
        strings.back()->retain();
        dict->appendAdopted(strings.back(), key);
    }
    EXPECT_EQ(dict->allKeys(), keys);
    for (const std::string& key : keys)
        EXPECT_EQ(dict->valueForKey(key), key + " cell");
    // Replacing the value gives up the dictionary's reference to the original "ID" string early.
    // That string must end at a count of one like the others, not at zero.
    dict->setString("ID", "7");
    EXPECT_EQ(dict->valueForKey("ID"), "7");
    dict->release();
    for (String* string : strings) {
        EXPECT_EQ(string->getReferenceCount(), 1u) << string->str();
        string->release();
    }
}

TEST(EngineDictionary, NestsArraysAndDictionaries)
{
    auto* root = new Dictionary();
    Array* list = Array::create();
    list->addString("first");
    Dictionary* item = Dictionary::create();
    item->setInt("id", 7);
    list->addObject(item);
    root->setObject(list, "list");
    // Drops the references that create left in the pool. From here root alone keeps the list
    // alive, and the list keeps the item.
    engine::AutoreleasePool::getInstance()->clear();

    Array* read = root->arrayForKey("list");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->count(), 2u);
    EXPECT_EQ(read->stringAtIndex(0), "first");
    // Index 1 exists but holds a dictionary, and index 9 lies past the end; both read as empty
    // text.
    EXPECT_EQ(read->stringAtIndex(1), "");
    EXPECT_EQ(read->stringAtIndex(9), "");
    EXPECT_EQ(read->dictAtIndex(0), nullptr);
    ASSERT_NE(read->dictAtIndex(1), nullptr);
    EXPECT_EQ(read->dictAtIndex(1)->intForKey("id"), 7);
    EXPECT_EQ(read->arrayAtIndex(1), nullptr);
    EXPECT_EQ(read->objectAtIndex(2), nullptr);
    root->release();
}

TEST(EngineDictionary, ForEachWalksInKeyOrderAndSurvivesChanges)
{
    auto* dict = new Dictionary();
    for (const char* key : { "c", "a", "b", "d" })
        dict->setString(key, key);
    std::string seen;
    dict->forEach([&](const std::string& key, engine::Ref* value) {
        seen += key + "=" + static_cast<String*>(value)->str() + " ";
        // The first visit empties the dictionary, yet "b" and "c" are still visited with valid
        // values, so the walk must not lean on the live entries. Returning false at "c" ends it
        // before "d".
        dict->removeAllObjects();
        return key != "c";
    });
    EXPECT_EQ(seen, "a=a b=b c=c ");
    EXPECT_EQ(dict->count(), 0u);
    dict->release();
}

TEST(EngineArray, InsertRemoveAndForEach)
{
    auto* array = new Array();
    array->addString("b");
    array->insertObject(String::create("a"), 0);
    // Index 5 lies past the two elements present, so the insertion is ignored and "late" does not
    // show up in the walk below. The removal at index 9 is ignored likewise.
    array->insertObject(String::create("late"), 5);
    array->addString("c");
    array->removeObjectAtIndex(9);
    ASSERT_EQ(array->count(), 3u);

    std::string seen;
    array->forEach([&](engine::Ref* value) {
        seen += static_cast<String*>(value)->str();
        // The array shrinks from the front during the walk. A loop over live indexes would skip
        // "b"; all three elements must still be seen.
        array->removeObjectAtIndex(0);
        return true;
    });
    EXPECT_EQ(seen, "abc");
    EXPECT_EQ(array->count(), 0u);
    array->release();
    engine::AutoreleasePool::getInstance()->clear();
}

} // namespace
