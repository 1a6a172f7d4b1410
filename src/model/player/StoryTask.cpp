/*
 * Creates story tasks and converts their type, icon and texts to a save record and back. pack and
 * the key table that unpack reads through must use the same short keys, so a new field needs a
 * change in both.
 */
#include "src/model/player/StoryTask.h"

#include "src/model/world/RecordKeys.h"

namespace
{

// The type and the names of the icon and of the texts' string keys.
const RecordKey kStoryTaskKeys[] = {
    { "t", RecordKind::INT, -2147483648.0, 2147483647.0, 0 },
    { "ic", RecordKind::TEXT, 0, 1024, 0 },
    { "ti", RecordKind::TEXT, 0, 1024, 0 },
    { "de", RecordKind::TEXT, 0, 1024, 0 },
    { "go", RecordKind::TEXT, 0, 1024, 0 },
    { "re", RecordKind::TEXT, 0, 1024, 0 },
};

} // namespace

StoryTask* StoryTask::createWithType(StoryTaskType type)
{
    auto* task = new StoryTask();
    task->_type = type;
    // The task is handed out autoreleased, so a caller that wants to keep it must retain it.
    task->autorelease();
    return task;
}

JsonObject* StoryTask::pack() const
{
    auto* record = new JsonObject();
    record->autorelease();
    record->setDictInt32("t", _type);
    record->setDictString("ic", _icon.c_str());
    record->setDictString("ti", _title.c_str());
    record->setDictString("de", _description.c_str());
    record->setDictString("go", _goal.c_str());
    record->setDictString("re", _reward.c_str());
    return record;
}

bool StoryTask::unpack(engine::Ref* value)
{
    // The cast also gives null for a null value, so both cases leave before a field is touched.
    auto* record = dynamic_cast<engine::Dictionary*>(value);
    if (!record)
        return false;
    const RecordReader reader(record, "story task", kStoryTaskKeys);
    _type = reader.intValue("t");
    _icon = reader.textValue("ic");
    _title = reader.textValue("ti");
    _description = reader.textValue("de");
    _goal = reader.textValue("go");
    _reward = reader.textValue("re");
    return true;
}
