#include "src/model/player/StoryTask.h"

StoryTask* StoryTask::createWithType(StoryTaskType type)
{
    auto* task = new StoryTask();
    task->_type = type;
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
    auto* record = dynamic_cast<engine::Dictionary*>(value);
    if (!record)
        return false;
    _type = record->intForKey("t");
    _icon = record->valueForKey("ic");
    _title = record->valueForKey("ti");
    _description = record->valueForKey("de");
    _goal = record->valueForKey("go");
    _reward = record->valueForKey("re");
    return true;
}
