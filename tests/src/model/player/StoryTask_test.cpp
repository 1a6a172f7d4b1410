/*
 * Checks how a StoryTask survives a round trip through its record and what it makes of damaged
 * ones. The first test packs a task, rereads the record and unpacks it into a second object, which
 * it then reuses to see what a failed unpack leaves behind. The second test feeds parsed JSON
 * straight to unpack.
 */
#include "src/model/player/StoryTask.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "support/outputmask.h"
#include "support/records.h"

namespace
{

using testing_support::reread;

TEST(StoryTaskTest, RecordKeepsTheTextsAsShown)
{
    StoryTask* task = StoryTask::createWithType(2);
    task->setIcon("icon-3");
    task->setTitle("The Gate");
    task->setDescription("Find the key.\n\tIt lies below.");
    task->setGoal("1 key");
    engine::Dictionary* record = reread(task->pack());
    ASSERT_NE(record, nullptr);
    // No reward was set, yet the key is written with an empty text.
    EXPECT_EQ(record->valueForKey("re"), "");

    auto* loaded = new StoryTask();
    ASSERT_TRUE(loaded->unpack(record));
    EXPECT_EQ(loaded->getType(), 2);
    EXPECT_EQ(loaded->getDescription(), "Find the key.\n\tIt lies below.");
    EXPECT_EQ(loaded->getIcon(), "icon-3");
    EXPECT_EQ(loaded->getReward(), "");

    // A record without a kind reads as kind 0; a value that is no object changes nothing.
    record->removeObjectForKey("t");
    ASSERT_TRUE(loaded->unpack(record));
    EXPECT_EQ(loaded->getType(), 0);
    // Kind 3 differs from the 0 just read, so a rejected unpack that still reset the kind would
    // show.
    loaded->setType(3);
    auto* text = engine::String::create("not a task");
    EXPECT_FALSE(loaded->unpack(text));
    EXPECT_FALSE(loaded->unpack(nullptr));
    EXPECT_EQ(loaded->getType(), 3);
    EXPECT_EQ(loaded->getTitle(), "The Gate");
    loaded->release();
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(StoryTaskTest, HostileRecordsReadAsMissing)
{
    testing_support::OutputMaskGuard quiet(0);
    struct Case {
        std::string json;
        int type;
        const char* title;
    };
    // Wrong types fall back to 0 or an empty text. The number 12 is accepted as a title, 9e99
    // stops at the largest int, and a title of 2000 characters is dropped.
    const Case cases[] = {
        { R"({"t":{},"ti":["x"]})", 0, "" },
        { R"({"t":"7x","ti":12})", 0, "12" },
        { R"({"t":9e99,"ti":")" + std::string(2000, 'a') + "\"}", 2147483647, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 40));
        JsonObject parser;
        engine::Ref* record = parser.parseJsonAsObject(c.json.c_str(), -1);
        ASSERT_NE(record, nullptr);
        auto* loaded = new StoryTask();
        ASSERT_TRUE(loaded->unpack(record));
        EXPECT_EQ(loaded->getType(), c.type);
        EXPECT_EQ(loaded->getTitle(), c.title);
        loaded->release();
        record->release();
    }
}

} // namespace
