#include "src/model/player/BattlePass.h"

#include <algorithm>
#include <cstdlib>

#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "src/control/GameSession.h"
#include "src/model/player/BPTaskTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/RecordKeys.h"

namespace
{

constexpr std::size_t kQueueBound = 32;
constexpr std::size_t kQueueTaskBound = 64;
const RecordKey kBattlePassKeys[] = {
    { "ts", RecordKind::INT, 0, 9.2233720368547758e18, 0 },
    { "scr", RecordKind::INT, 0, 2147483647.0, 0 },
    { "dtasks", RecordKind::ARRAY, 0, kQueueBound, 0 },
};
// A task's template, its progress and whether its reward was taken.
const RecordKey kBattlePassTaskKeys[] = {
    { "id", RecordKind::INT, 0, 4294967295.0, 0 },
    { "val", RecordKind::INT, 0, 2147483647.0, 0 },
    { "st", RecordKind::INT, 0, 1, 0 },
};

// One queue per element of the lists that is an array, holding the tasks that `read` makes of its
// values; a queue left without a task is not kept.
std::vector<BattlePass::TaskQueue> readQueues(
    engine::Array* lists, const std::function<bool(BPDailyTask*, engine::Array*, std::size_t)>& read)
{
    std::vector<BattlePass::TaskQueue> queues;
    const std::size_t queueCount = RecordBoundedCount(lists, "battle pass: task queues", kQueueBound);
    for (std::size_t q = 0; q < queueCount; ++q) {
        engine::Array* values = lists->arrayAtIndex(q);
        if (!values)
            continue;
        BattlePass::TaskQueue queue;
        const std::size_t count = RecordBoundedCount(values, "battle pass: task queue", kQueueTaskBound);
        for (std::size_t i = 0; i < count; ++i) {
            auto* task = new BPDailyTask();
            if (read(task, values, i))
                queue.pushBack(task);
            task->release();
        }
        if (!queue.empty())
            queues.push_back(std::move(queue));
    }
    return queues;
}

} // namespace

// BPDailyTask

BPDailyTask::~BPDailyTask()
{
    engine::safeRelease(_temp);
}

void BPDailyTask::setTemplate(BPTaskTemplate* temp)
{
    engine::assignRef(_temp, temp);
}

bool BPDailyTask::initWithID(unsigned templateId)
{
    setTemplate(EntityMgr::singleton()->getTemplate<BPTaskTemplate>(templateId));
    MYLIB_CHECK_RETURN(_temp, false);
    _value = 0;
    _state = 0;
    return true;
}

void BPDailyTask::addValue(int n)
{
    MYLIB_CHECK_RETURN_VOID(_temp);
    _value = int(std::min<int64_t>(int64_t(_value) + n, _temp->_require_num));
}

bool BPDailyTask::isFinished() const
{
    return _temp && _value >= _temp->_require_num;
}

JsonObject* BPDailyTask::pack() const
{
    MYLIB_CHECK_RETURN(_temp, nullptr);
    auto* record = new JsonObject();
    record->autorelease();
    record->setDictInt64("id", int64_t(_temp->getID()));
    record->setDictInt32("val", _value);
    record->setDictInt32("st", _state);
    return record;
}

bool BPDailyTask::unpack(engine::Ref* value)
{
    auto* record = dynamic_cast<engine::Dictionary*>(value);
    if (!record)
        return false;
    const RecordReader reader(record, "battle pass task", kBattlePassTaskKeys);
    BPTaskTemplate* temp = EntityMgr::singleton()->getTemplate<BPTaskTemplate>(reader.uintValue("id"));
    if (!temp) {
        CheckFailed("_temp", __FILE__, __func__, __LINE__);
        return false;
    }
    setTemplate(temp);
    // Progress stops at the requirement, as adding does.
    _value = std::min(reader.intValue("val"), std::max(0, temp->_require_num));
    _state = reader.intValue("st");
    return true;
}

// BattlePass

void BattlePass::init()
{
    MsgCenter::singleton()->addReceiver(
        MsgMap::singleton()->getMsgNumber("S_BP_TASK_INFO"), this, msg_selector(BattlePass::msg_S_BP_TASK_INFO));
}

void BattlePass::cleanup()
{
    MsgCenter::singleton()->removeReceiver(this);
}

BPDailyTask* BattlePass::getTaskWithIndex(int idx) const
{
    if (idx < 0 || idx >= getTaskCount()) {
        CheckFailed("idx >= 0 && idx < _daily_tasks.size()", __FILE__, __func__, __LINE__);
        return nullptr;
    }
    const TaskQueue& queue = _daily_tasks[std::size_t(idx)];
    return queue.empty() ? nullptr : queue.at(0);
}

void BattlePass::forEachCurrentTask(const std::function<bool(BPDailyTask*)>& fn) const
{
    MYLIB_CHECK_RETURN_VOID(fn);
    // A copy of the current tasks: a claim may change the queues while the walk goes on.
    TaskQueue current;
    for (const TaskQueue& queue : _daily_tasks)
        if (!queue.empty())
            current.pushBack(queue.at(0));
    for (BPDailyTask* task : current)
        if (!fn(task))
            return;
}

BPDailyTask* BattlePass::getTaskWithID(unsigned templateId) const
{
    for (const TaskQueue& queue : _daily_tasks) {
        BPDailyTask* task = queue.empty() ? nullptr : queue.at(0);
        if (task && task->getTemplate() && task->getTemplate()->getID() == templateId)
            return task;
    }
    return nullptr;
}

void BattlePass::finishTask(unsigned templateId)
{
    for (TaskQueue& queue : _daily_tasks) {
        BPDailyTask* task = queue.empty() ? nullptr : queue.at(0);
        if (!task || !task->getTemplate() || task->getTemplate()->getID() != templateId)
            continue;
        if (queue.size() == 1)
            task->setState(1);
        else
            queue.erase(0);
        return;
    }
}

void BattlePass::addScore(int n)
{
    _total_score = int(std::clamp<int64_t>(int64_t(_total_score) + n, INT32_MIN, INT32_MAX));
}

bool BattlePass::hasNewFinTask() const
{
    bool found = false;
    forEachCurrentTask([&found](BPDailyTask* task) {
        found = task->isFinished() && task->getState() != 1;
        return !found;
    });
    return found;
}

void BattlePass::progress(BPTaskType type, int amount)
{
    forEachCurrentTask([type, amount](BPDailyTask* task) {
        if (task->getTemplate() && task->getTemplate()->_type == type)
            task->addValue(amount);
        return true;
    });
}

void BattlePass::onEnterMap()
{
    progress(BP_TASK_ENTER_MAP, 1);
}

void BattlePass::onFinishTask()
{
    progress(BP_TASK_FINISH_TASK, 1);
}

void BattlePass::onOpenBucket()
{
    progress(BP_TASK_OPEN_BUCKET, 1);
}

void BattlePass::onRoulette()
{
    progress(BP_TASK_ROULETTE, 1);
}

void BattlePass::onObtainEquipment(int quality)
{
    if (quality == 3)
        progress(BP_TASK_OBTAIN_EQUIPMENT, 1);
}

void BattlePass::onBattleGold(int amount)
{
    progress(BP_TASK_BATTLE_GOLD, amount);
}

void BattlePass::onKillMonster(int rank)
{
    if (rank == 2)
        progress(BP_TASK_KILL_MONSTER, 1);
}

void BattlePass::onVideoAd()
{
    progress(BP_TASK_VIDEO_AD, 1);
}

void BattlePass::onPower(int amount)
{
    progress(BP_TASK_POWER, amount);
}

JsonObject* BattlePass::pack() const
{
    auto* record = new JsonObject();
    record->autorelease();
    record->setDictInt64("ts", _update_time);
    record->setDictInt32("scr", _total_score);
    auto* queues = new JsonObject();
    for (const TaskQueue& queue : _daily_tasks) {
        auto* tasks = new JsonObject();
        for (BPDailyTask* task : queue)
            if (task->getTemplate())
                tasks->addArrayObject(task->pack());
        queues->addArrayObject(tasks);
        tasks->release();
    }
    record->setDictObject("dtasks", queues);
    queues->release();
    return record;
}

bool BattlePass::unpack(engine::Ref* value)
{
    auto* record = dynamic_cast<engine::Dictionary*>(value);
    if (!record)
        return false;
    const RecordReader reader(record, "battle pass", kBattlePassKeys);
    _update_time = reader.int64Value("ts");
    _total_score = reader.intValue("scr");
    _daily_tasks.clear();
    if (engine::Array* queues = reader.arrayValue("dtasks")) {
        _daily_tasks = readQueues(queues, [](BPDailyTask* task, engine::Array* records, std::size_t i) {
            return task->unpack(records->objectAtIndex(i));
        });
    }
    return true;
}

void BattlePass::msg_S_BP_TASK_INFO(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int64_t time = dict->int64ForKey("ts");
    const bool update = dict->boolForKey("update");
    engine::Array* lists = dict->arrayForKey("tasks");
    if (lists && (update || _daily_tasks.empty())) {
        _update_time = time;
        _daily_tasks = readQueues(lists, [](BPDailyTask* task, engine::Array* ids, std::size_t i) {
            return task->initWithID(unsigned(std::strtoul(ids->stringAtIndex(i).c_str(), nullptr, 10)));
        });
    }
    if (dict->intForKey("mode") == 1)
        GameSession::singleton()->sendBPRewardInfo();
}
