// The nine kinds of daily task: each chooses its goal for the current player in initTask (a floor
// and a monster or item of the data tables, or a count scaled by the player's progress), counts its
// events in its hooks, and writes its target and counter after the common keys of the record.
// Every counter change tells the screens; only a gather task takes anything from the player.
#pragma once

#include <string>
#include <vector>

#include "src/model/player/Task.h"

// Bring a number of one item, dropped by one monster of one floor.
class TaskGather : public Task
{
public:
    TaskType getType() const override { return TASK_GATHER; }
    void initTask() override;
    JsonObject* pack() override;
    JsonObject* packForScript() override;
    void unpack(engine::Dictionary* record) override;
    std::string getDescription() override;
    std::string getDetail() override;
    std::string getProgress() override;
    float getProgressRate() override;
    // Takes the gathered items out of the bag.
    void onObtainRewards() override;
    // Turns most drops of the task's monster (of the common rank) into the required item.
    void onKillingMonster(Monster* monster, unsigned* drop) override;

    // The bag's count of the required item; worn pieces and the warehouse do not count.
    int getGatherNumber() const;
    unsigned getMapID() const { return _map_id; }
    void setMapID(unsigned id) { _map_id = id; }
    unsigned getMonsterID() const { return _monster_id; }
    void setMonsterID(unsigned id) { _monster_id = id; }
    unsigned getRequireItemID() const { return _item_id; }
    void setRequireItemID(unsigned id) { _item_id = id; }
    int getRequireNumber() const { return _require; }
    void setRequireNumber(int n) { _require = n; }

private:
    unsigned _map_id = 0;
    unsigned _monster_id = 0;
    unsigned _item_id = 0;
    int _require = 0;
};

// Open one map object of a chosen kind, which the task places on its floor when that floor is built.
class TaskVisit : public Task
{
public:
    TaskType getType() const override { return TASK_VISIT; }
    void initTask() override;
    JsonObject* pack() override;
    void unpack(engine::Dictionary* record) override;
    std::string getDescription() override;
    std::string getDetail() override;
    std::string getProgress() override;
    float getProgressRate() override;
    void onGenerateMapObjects(GameMap* map, std::vector<TileCoord>& cells, std::vector<TileCoord>& cells2) override;
    void onOpenBox(GameMap* map, MapObjType kind) override;

    unsigned getMapID() const { return _map_id; }
    unsigned getObjectKind() const { return _object_kind; }
    bool isVisited() const { return _visited; }
    void setVisited(bool visited) { _visited = visited; }

private:
    unsigned _map_id = 0;
    unsigned _object_kind = 0;
    bool _visited = false;
};

// The kinds that count one kind of event up to a requirement. They share the requirement and the
// counter with their record keys (written after the kind's target keys), "num" in the script
// table, the progress and, unless a kind names its target, the texts of the requirement alone.
class TaskCount : public Task
{
public:
    JsonObject* pack() override;
    JsonObject* packForScript() override;
    void unpack(engine::Dictionary* record) override;
    std::string getDescription() override;
    std::string getDetail() override;
    std::string getProgress() override;
    float getProgressRate() override;

    int getRequireNumber() const { return _require; }
    void setRequireNumber(int n) { _require = n; }
    int getCount() const { return _count; }
    void setCount(int n) { _count = n; }

protected:
    // The record keys of the requirement and the counter; spaced progress texts lead with two blanks.
    TaskCount(const char* requireKey, const char* countKey, bool spaced = false);

    void packCount(JsonObject* record) const;
    void readCount(engine::Dictionary* record);
    // One more event, told to the screens.
    void addCount();
    // "task_%03u" of the kind's description and of its detail.
    std::string descriptionKey() const;
    std::string detailKey() const;

private:
    const char* _require_key;
    const char* _count_key;
    bool _spaced;
    int _require = 0;
    int _count = 0;
};

// Kill a number of one monster kind, chosen from one floor; kills on any floor count.
class TaskKill : public TaskCount
{
public:
    TaskKill();
    TaskType getType() const override { return TASK_KILL; }
    void initTask() override;
    JsonObject* pack() override;
    void unpack(engine::Dictionary* record) override;
    std::string getDescription() override;
    std::string getDetail() override;
    void onKilledMonster(Monster* monster) override;

    unsigned getMapID() const { return _map_id; }
    unsigned getMonsterID() const { return _monster_id; }
    int getKillCount() const { return getCount(); }
    void setKillCount(int n) { setCount(n); }

private:
    unsigned _map_id = 0;
    unsigned _monster_id = 0;
};

// Open a number of map objects of one kind, on any floor.
class TaskOpenBox : public TaskCount
{
public:
    TaskOpenBox();
    TaskType getType() const override { return TASK_OPEN_BOX; }
    void initTask() override;
    JsonObject* pack() override;
    JsonObject* packForScript() override;
    void unpack(engine::Dictionary* record) override;
    std::string getDescription() override;
    std::string getDetail() override;
    void onOpenBox(GameMap* map, MapObjType kind) override;

    int getObjectKind() const { return _object_kind; }
    int getOpenCount() const { return getCount(); }
    void setOpenCount(int n) { setCount(n); }

private:
    int _object_kind = 0;
};

// The kinds whose goal is a grade (an equipment quality or a monster rank), named in their texts
// in the grade's colour.
class TaskGrade : public TaskCount
{
public:
    JsonObject* pack() override;
    JsonObject* packForScript() override;
    void unpack(engine::Dictionary* record) override;
    std::string getDescription() override;
    std::string getDetail() override;

    unsigned getRequireQuality() const { return _grade; }
    void setRequireQuality(unsigned grade) { _grade = grade; }

protected:
    // gradeKey: the string-table key of a grade's name, with "%d" for the grade.
    TaskGrade(const char* requireKey, const char* countKey, const char* gradeKey);

private:
    std::string gradeName() const;

    const char* _grade_key;
    unsigned _grade = 0;
};

// Obtain a number of equipment pieces of at least one quality.
class TaskEquipment : public TaskGrade
{
public:
    TaskEquipment();
    TaskType getType() const override { return TASK_EQUIPMENT; }
    void initTask() override;
    void onObtainItem(Item* item) override;

    int getObtainCount() const { return getCount(); }
    void setObtainCount(int n) { setCount(n); }
};

// Kill a number of monsters of one rank.
class TaskHunt : public TaskGrade
{
public:
    TaskHunt();
    TaskType getType() const override { return TASK_HUNT; }
    bool canBeGenerated() override;
    void initTask() override;
    void onKilledMonster(Monster* monster) override;

    int getKillCount() const { return getCount(); }
    void setKillCount(int n) { setCount(n); }
};

// Succeed in a number of strengthenings.
class TaskIntensify : public TaskCount
{
public:
    TaskIntensify();
    TaskType getType() const override { return TASK_INTENSIFY; }
    bool canBeGenerated() override;
    void initTask() override;
    void onIntensify() override;

    int getIntensifyCount() const { return getCount(); }
    void setIntensifyCount(int n) { setCount(n); }
};

// Succeed in a number of transmutations.
class TaskTransmute : public TaskCount
{
public:
    TaskTransmute();
    TaskType getType() const override { return TASK_TRANSMUTE; }
    bool canBeGenerated() override;
    void initTask() override;
    void onTransmute() override;

    int getTransmuteCount() const { return getCount(); }
    void setTransmuteCount(int n) { setCount(n); }
};

// Leave a number of trap areas without being hurt.
class TaskAvoidTrap : public TaskCount
{
public:
    TaskAvoidTrap();
    TaskType getType() const override { return TASK_AVOID_TRAP; }
    bool canBeGenerated() override;
    void initTask() override;
    void onLeaveTrap(bool hurt) override;

    int getAvoidCount() const { return getCount(); }
    void setAvoidCount(int n) { setCount(n); }
};
