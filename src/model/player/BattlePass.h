// The battle pass: the season's queues of tasks that the game server hands out, advanced by the
// player's ordinary play and claimed for their score, with the pass's "bpass" record. Only the first
// task of a queue is current; a claimed task gives way to the next of its queue. The controller
// owns the one pass; the pass owns its tasks and hears the server's task lists as messages.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/containers.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"

class BPTaskTemplate;

// What advances a pass task; each kind is fed by one progress operation of the pass.
enum BPTaskType : int {
    BP_TASK_ENTER_MAP = 1,
    BP_TASK_FINISH_TASK = 2,
    BP_TASK_OPEN_BUCKET = 3,
    BP_TASK_ROULETTE = 4,
    BP_TASK_OBTAIN_EQUIPMENT = 5,
    BP_TASK_BATTLE_GOLD = 6,
    BP_TASK_KILL_MONSTER = 7,
    BP_TASK_VIDEO_AD = 8,
    BP_TASK_POWER = 9,
};

class BPDailyTask : public engine::Ref
{
public:
    BPDailyTask() = default;
    ~BPDailyTask() override;

    // False, logged, for an id without a task row.
    bool initWithID(unsigned templateId);
    // The value rises by n, never past the goal.
    void addValue(int n);
    int getValue() const { return _value; }
    void setValue(int value) { _value = value; }
    // 0 open, 1 claimed.
    int getState() const { return _state; }
    void setState(int state) { _state = state; }
    BPTaskTemplate* getTemplate() const { return _temp; }
    void setTemplate(BPTaskTemplate* temp);
    bool isFinished() const;

    // Null, logged, for a task without a template.
    JsonObject* pack() const;
    bool unpack(engine::Ref* record);

private:
    BPTaskTemplate* _temp = nullptr;
    int _value = 0;
    int _state = 0;
};

class BattlePass : public engine::Ref
{
public:
    using TaskQueue = engine::RefVector<BPDailyTask>;

    BattlePass() = default;

    // Listens for the server's task lists (the message centre then holds the pass); cleanup stops
    // listening.
    void init();
    void cleanup();

    int getTaskCount() const { return int(_daily_tasks.size()); }
    // The caller keeps the index in range.
    const TaskQueue& getTasksWithIndex(int index) const { return _daily_tasks[std::size_t(index)]; }
    // The current task of the queue; null, logged, for an index outside the queues.
    BPDailyTask* getTaskWithIndex(int index) const;
    // The current task of every queue in queue order while fn answers true.
    void forEachCurrentTask(const std::function<bool(BPDailyTask*)>& fn) const;
    // The first current task of that template.
    BPDailyTask* getTaskWithID(unsigned templateId) const;
    // The current task of that template is claimed: the next task of its queue moves up, or a
    // queue's last task stays as claimed.
    void finishTask(unsigned templateId);
    void addScore(int n);
    // A current task reached its goal and is not claimed.
    bool hasNewFinTask() const;

    // Progress of the current tasks of each kind.
    void onEnterMap();
    void onFinishTask();
    void onOpenBucket();
    void onRoulette();
    // Only quality 3 counts.
    void onObtainEquipment(int quality);
    void onBattleGold(int amount);
    // Only elites (rank 2) count.
    void onKillMonster(int rank);
    void onVideoAd();
    void onPower(int amount);

    JsonObject* pack() const;
    // False for anything but a dictionary.
    bool unpack(engine::Ref* record);

    int64_t getUpdateTime() const { return _update_time; }
    void setUpdateTime(int64_t time) { _update_time = time; }
    int getTotalScore() const { return _total_score; }
    void setTotalScore(int score) { _total_score = score; }

    // The server's task list: it replaces the queues when it says so or when the pass has none.
    void msg_S_BP_TASK_INFO(unsigned msg, engine::Ref* payload);

private:
    void progress(BPTaskType type, int amount);

    int64_t _update_time = 0;
    int _total_score = 0;
    std::vector<TaskQueue> _daily_tasks;
};
