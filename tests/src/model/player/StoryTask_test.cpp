#include "src/model/player/StoryTask.h"

#include <gtest/gtest.h>

#include "engine/ref.h"
#include "engine/value.h"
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
    loaded->setType(3);
    auto* text = engine::String::create("not a task");
    EXPECT_FALSE(loaded->unpack(text));
    EXPECT_FALSE(loaded->unpack(nullptr));
    EXPECT_EQ(loaded->getType(), 3);
    EXPECT_EQ(loaded->getTitle(), "The Gate");
    loaded->release();
    engine::AutoreleasePool::getInstance()->clear();
}

} // namespace
