/*
 * Supplies what the task kinds share: creation by type, rewards, the save record and the text and
 * progress helpers. A task gets its rewards either from the scripts in initTask or from a record
 * in unpack, and both replace the full set of slots. The event hooks and progress methods have
 * neutral bodies here, and completion is derived from the progress rate.
 */
#include "src/model/player/Task.h"

#include <algorithm>

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/TaskSub.h"
#include "src/model/world/Monster.h"
#include "src/model/world/RecordKeys.h"

namespace
{

const RecordKey kTaskKeys[] = {
    { "st", RecordKind::INT, TASK_IN_PROGRESS, TASK_ABANDONED, TASK_IN_PROGRESS },
    { "lv", RecordKind::INT, 0, MONSTER_MAX_LEVEL, 0 },
    { "re", RecordKind::ARRAY, 0, TASK_REWARD_SLOTS, 0 },
};
const RecordKey kTaskRewardKeys[] = {
    { "t", RecordKind::INT, ASSET_NONE, ASSET_ITEM, ASSET_NONE },
    { "id", RecordKind::INT, 0, 4294967295.0, 0 },
    { "n", RecordKind::INT, 0, PLAYER_ASSET_CAP, 0 },
};

} // namespace

// The switch is the one place here that ties a type to its class, so a new kind needs a case. An
// unlisted type gives null, and a created task is autoreleased, so the caller retains it to keep
// it.
Task* Task::createWithType(unsigned type)
{
    Task* task = nullptr;
    switch (type) {
    case TASK_GATHER:
        task = new TaskGather();
        break;
    case TASK_KILL:
        task = new TaskKill();
        break;
    case TASK_VISIT:
        task = new TaskVisit();
        break;
    case TASK_OPEN_BOX:
        task = new TaskOpenBox();
        break;
    case TASK_EQUIPMENT:
        task = new TaskEquipment();
        break;
    case TASK_HUNT:
        task = new TaskHunt();
        break;
    case TASK_INTENSIFY:
        task = new TaskIntensify();
        break;
    case TASK_TRANSMUTE:
        task = new TaskTransmute();
        break;
    case TASK_AVOID_TRAP:
        task = new TaskAvoidTrap();
        break;
    default:
        return nullptr;
    }
    task->autorelease();
    return task;
}

bool Task::canBeGenerated()
{
    return true;
}

void Task::initTask()
{
    const std::vector<GameAsset> rewards = ScriptMgr::singleton()->calTaskRewards(this);
    // Slots the scripts do not fill keep their default value, and rewards beyond the last slot are
    // dropped. Because the whole array is handed over, no reward from before survives.
    GameAsset slots[TASK_REWARD_SLOTS];
    for (std::size_t i = 0; i < rewards.size() && i < std::size_t(TASK_REWARD_SLOTS); ++i)
        slots[i] = rewards[i];
    setRewards(slots);
}

JsonObject* Task::pack()
{
    auto* record = new JsonObject();
    record->autorelease();
    // unpack does not read the type back, so whoever loads a record must first create a task of
    // the right kind.
    record->setDictInt32("tp", int(getType()));
    record->setDictInt32("st", _state);
    record->setDictInt32("lv", _level);
    auto* rewards = new JsonObject();
    // Parsing "[]" makes this an array even when there are no rewards to add.
    rewards->parseJson("[]", 2);
    for (const GameAsset& reward : getRewards()) {
        auto* entry = new JsonObject();
        entry->setDictInt32("t", reward.type);
        // Ids are unsigned, so one such as 3000000000 would not fit a signed 32-bit field; it is
        // written as 64-bit.
        entry->setDictInt64("id", int64_t(reward.id));
        entry->setDictInt32("n", reward.count);
        rewards->addArrayObject(entry);
        entry->release();
    }
    record->setDictObject("re", rewards);
    rewards->release();
    return record;
}

JsonObject* Task::packForScript()
{
    auto* table = new JsonObject();
    table->autorelease();
    table->setDictInt32("type", int(getType()));
    table->setDictInt32("lv", _level);
    return table;
}

void Task::unpack(engine::Dictionary* dict)
{
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reader(dict, "task", kTaskKeys);
    _state = reader.intValue("st");
    _level = reader.intValue("lv");
    // Reading starts from fresh slots, so a record without a reward list replaces the old rewards
    // with default slots.
    GameAsset slots[TASK_REWARD_SLOTS];
    if (engine::Array* rewards = reader.arrayValue("re")) {
        const std::size_t count = reader.boundedCount("re");
        for (std::size_t i = 0; i < count; ++i) {
            engine::Dictionary* entry = rewards->dictAtIndex(i);
            if (!entry)
                continue;
            const RecordReader reward(entry, "task reward", kTaskRewardKeys);
            slots[i] = GameAsset(reward.intValue("t"), reward.uintValue("id"), reward.intValue("n"));
        }
    }
    setRewards(slots);
}

std::string Task::getName()
{
    // The type is padded to three digits: type 7 looks up "task_007".
    return NewLocalStringMgr::singleton()->getString(StringWithFormat("task_%03u", unsigned(getType())).c_str());
}

std::string Task::getDescription()
{
    return std::string();
}

std::string Task::getProgress()
{
    return std::string();
}

float Task::getProgressRate()
{
    return 0.0f;
}

std::string Task::getDetail()
{
    return std::string();
}

bool Task::isCompleted()
{
    // The base rate is 0, so a task counts as completed only where its kind reports a rate of its
    // own.
    return getProgressRate() >= 1.0f;
}

// This hook and the ones below do nothing for a kind that has no use for the event.
void Task::onGenerateMapObjects(GameMap*, std::vector<TileCoord>&, std::vector<TileCoord>&) { }

void Task::onObtainRewards() { }

void Task::onKillingMonster(Monster*, unsigned*) { }

void Task::onKilledMonster(Monster*) { }

void Task::onOpenBox(GameMap*, MapObjType) { }

void Task::onObtainItem(Item*) { }

void Task::onIntensify() { }

void Task::onTransmute() { }

void Task::onLeaveTrap(bool) { }

std::vector<GameAsset> Task::getRewards() const
{
    std::vector<GameAsset> rewards;
    for (const GameAsset& slot : _rewards) {
        // The first slot of type ASSET_NONE ends the list, so rewards have to fill the slots from
        // the front.
        if (slot.type == ASSET_NONE)
            break;
        rewards.push_back(slot);
    }
    return rewards;
}

void Task::setRewards(const GameAsset slots[TASK_REWARD_SLOTS])
{
    // The parameter is really a pointer, so the caller must pass at least TASK_REWARD_SLOTS
    // elements; exactly that many are copied.
    std::copy(slots, slots + TASK_REWARD_SLOTS, _rewards);
}

// Fills the placeholders of a localized text in order. "Kill %d %s" with 3 and "bats" gives "Kill
// 3 bats"; with only the 3 it gives "Kill 3 " because a placeholder without an argument vanishes.
// Surplus arguments are ignored.
std::string Task::formatText(const char* key, const std::vector<TaskTextArg>& args)
{
    const std::string format = NewLocalStringMgr::singleton()->getString(key);
    std::string text;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A percent sign at the very end has no conversion after it and is copied as it is.
        if (c != '%' || i + 1 >= format.size()) {
            text += c;
            continue;
        }
        const char conversion = format[i + 1];
        // Widths and flags are not understood: "%5d" comes out unchanged and uses up no argument.
        if (conversion != 'd' && conversion != 'u' && conversion != 's') {
            // "%%" and anything unknown stand for themselves.
            text += conversion == '%' ? "%" : format.substr(i, 2);
            ++i;
            continue;
        }
        ++i;
        if (next >= args.size())
            continue;
        const TaskTextArg& arg = args[next++];
        // The argument's own kind decides how it is written, not the letter in the text, so a
        // number under "%s" is still printed as a number.
        text += arg.isText ? arg.text : StringWithFormat("%d", arg.number);
    }
    return text;
}

float Task::rateOf(int counter, int requirement)
{
    // Capping the counter keeps the rate from passing 1: 3 of 4 gives 0.75, and 7 of 4 gives 1.0,
    // which isCompleted accepts.
    return float(std::min(requirement, counter)) / float(requirement);
}

std::string Task::progressOf(int counter, int requirement, bool spaced)
{
    // Surplus progress is hidden: 7 of 4 shows as "4/4", with two leading spaces when spaced is
    // set.
    const int shown = std::min(requirement, counter);
    return StringWithFormat("%s%d/%d", spaced ? "  " : "", shown, requirement);
}
