/*
 * Checks that settings written through UserDefault outlive its singleton, that unreadable files
 * count as empty and are kept as a copy, and that scalar JSON values typed by hand can be read.
 * Destroying the instance plays the end of a run: the next getInstance has to take its values from
 * UserDefault.json in the temporary folder. UserDefault and FileUtils are shared by the whole
 * process, so the fixture drops them around the tests.
 */
#include <gtest/gtest.h>
#include <json-c/json.h>

#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/userdefault.h"
#include "support/tempfolder.h"

namespace
{

using engine::FileUtils;
using engine::UserDefault;

class UserDefaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_temp.ok());
        UserDefault::destroyInstance();
    }
    void TearDown() override
    {
        // Members are destroyed after TearDown, so both singletons go while the folder still
        // exists.
        UserDefault::destroyInstance();
        FileUtils::destroyInstance();
    }
    std::string settingsPath() const { return _temp.path() + "UserDefault.json"; }

    testing_support::TempFolder _temp { testing_support::TempFolder::kWritablePath };
};

TEST_F(UserDefaultTest, ValuesPersistAcrossInstances)
{
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getFilePath(), settingsPath());
    settings->setStringForKey("lang", "zhs \"quoted\"");
    settings->setIntegerForKey("restBuyCrystal", -42);
    settings->setBoolForKey("isOneOpen", true);
    // Neither 0.3f nor 0.1 has an exact binary form. The exact comparisons after the reload fail
    // if the saved text carries too few digits.
    settings->setFloatForKey("volume", 0.3f);
    settings->setDoubleForKey("ratio", 0.1);
    settings->setStringForKey("gone", "x");
    settings->deleteValueForKey("gone");
    UserDefault::destroyInstance();

    settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getStringForKey("lang"), "zhs \"quoted\"");
    EXPECT_EQ(settings->getIntegerForKey("restBuyCrystal"), -42);
    EXPECT_TRUE(settings->getBoolForKey("isOneOpen"));
    EXPECT_EQ(settings->getFloatForKey("volume"), 0.3f);
    EXPECT_EQ(settings->getDoubleForKey("ratio"), 0.1);
    EXPECT_EQ(settings->getStringForKey("gone", "default"), "default");
    EXPECT_EQ(settings->getIntegerForKey("missing", 7), 7);
    EXPECT_TRUE(settings->getBoolForKey("missing", true));
    // A save that left a helper file beside the settings would show up in this list.
    EXPECT_EQ(FileUtils::getInstance()->listFiles(_temp.path()), (std::vector<std::string> { "UserDefault.json" }));

    // The file is one JSON object of text values.
    json_object* root = json_tokener_parse(FileUtils::getInstance()->getStringFromFile(settingsPath()).c_str());
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(json_object_is_type(root, json_type_object));
    // Six keys were set and "gone" was deleted, which leaves five.
    EXPECT_EQ(json_object_object_length(root), 5);
    json_object_object_foreach(root, key, value)
    {
        SCOPED_TRACE(key);
        EXPECT_TRUE(json_object_is_type(value, json_type_string));
    }
    // Frees the whole tree; key and value in the loop above were borrowed from it.
    json_object_put(root);
}

TEST_F(UserDefaultTest, CorruptFilesReadAsEmptyAndAreKeptAside)
{
    // An object cut short, an array where an object is needed, text after the closing brace, an
    // empty file, and bytes that are not JSON.
    const char* const texts[]
        = { "{\"lang\": \"en\"", "[\"lang\", \"en\"]", "{\"lang\": \"en\"} trailing", "", "\x01\xff" };
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("file \"") + text + "\"");
        _temp.write("UserDefault.json", text);
        // From the second round on, the old instance still holds "kr"; without this it would
        // answer in place of the new file.
        UserDefault::destroyInstance();
        engine::LogCapture log;
        UserDefault* settings = UserDefault::getInstance();
        EXPECT_EQ(settings->getStringForKey("lang", "none"), "none");
        EXPECT_EQ(log.count("UserDefault: "), 1u);
        // The copy must match this round's text, so a later round has to replace the copy left by
        // the one before.
        EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(settingsPath() + ".corrupt"), text);

        settings->setStringForKey("lang", "kr");
        UserDefault::destroyInstance();
        EXPECT_EQ(UserDefault::getInstance()->getStringForKey("lang"), "kr");
    }
}

TEST_F(UserDefaultTest, ScalarValuesWrittenByHandAreRead)
{
    _temp.write("UserDefault.json", R"({"n": 12, "on": true, "f": 2.5, "nested": {"a": "b"}, "s": "5x"})");
    UserDefault* settings = UserDefault::getInstance();
    EXPECT_EQ(settings->getIntegerForKey("n"), 12);
    EXPECT_TRUE(settings->getBoolForKey("on"));
    EXPECT_EQ(settings->getDoubleForKey("f"), 2.5);
    // An object is not a scalar, so the caller's default comes back instead of its JSON text.
    EXPECT_EQ(settings->getStringForKey("nested", "skipped"), "skipped");
    EXPECT_EQ(settings->getIntegerForKey("s"), 5);
}

} // namespace
