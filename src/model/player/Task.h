// A daily task of the player: its kind, the level the reward script sees, up to five rewards and
// its state, with the common part of its record and the hooks through which the game reports what
// the player did. The kinds (TaskSub) choose their goals and count their events; the player's task
// list holds one reference on each task. A task never changes the player except where a kind says so.
#pragma once

#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "src/model/player/GameAsset.h"
#include "src/model/world/GameMap.h"

class Item;
class Monster;

enum TaskType : unsigned {
    TASK_GATHER = 1,
    TASK_KILL = 2,
    TASK_VISIT = 3,
    TASK_OPEN_BOX = 4,
    TASK_EQUIPMENT = 5,
    TASK_HUNT = 6,
    TASK_INTENSIFY = 7,
    TASK_TRANSMUTE = 8,
    TASK_AVOID_TRAP = 9,
};

// The states of a task.
constexpr int TASK_IN_PROGRESS = 0;
constexpr int TASK_REWARDED = 1;
constexpr int TASK_ABANDONED = 2;

constexpr int TASK_REWARD_SLOTS = 5;

// One value filled into a task text: a number or a text.
struct TaskTextArg {
    TaskTextArg(int n)
        : isText(false)
        , number(n)
    {
    }
    TaskTextArg(const std::string& s)
        : isText(true)
        , text(s)
    {
    }
    bool isText;
    int number = 0;
    std::string text;
};

class Task : public engine::Ref
{
public:
    // A new task of the kind's class in its construction state; null for a type outside 1 to 9.
    static Task* createWithType(unsigned type);

    ~Task() override = default;

    virtual TaskType getType() const = 0;
    // Asked after initTask: may the refill give the current player this task.
    virtual bool canBeGenerated();
    // The base part computes the rewards from the script; the kinds set their goal first.
    virtual void initTask();
    virtual JsonObject* pack();
    virtual JsonObject* packForScript();
    virtual void unpack(engine::Dictionary* record);
    virtual std::string getName();
    virtual std::string getDescription();
    virtual std::string getProgress();
    virtual float getProgressRate();
    virtual std::string getDetail();
    virtual bool isCompleted();
    // The floor generator's two candidate lists, changed by whoever takes a tile.
    virtual void onGenerateMapObjects(GameMap* map, std::vector<TileCoord>& cells, std::vector<TileCoord>& cells2);
    virtual void onObtainRewards();
    // drop: the item the kill is about to give (0 none), which the task may change.
    virtual void onKillingMonster(Monster* monster, unsigned* drop);
    virtual void onKilledMonster(Monster* monster);
    virtual void onOpenBox(GameMap* map, MapObjType kind);
    virtual void onObtainItem(Item* item);
    virtual void onIntensify();
    virtual void onTransmute();
    virtual void onLeaveTrap(bool hurt);

    int getLevel() const { return _level; }
    void setLevel(int level) { _level = level; }
    int getState() const { return _state; }
    void setState(int state) { _state = state; }
    void setAbandoned() { _state = TASK_ABANDONED; }
    // The rewards up to the first empty slot.
    std::vector<GameAsset> getRewards() const;
    void setRewards(const GameAsset slots[TASK_REWARD_SLOTS]);
    void setFirstReward(const GameAsset& reward) { _rewards[0] = reward; }

    // The screens fill the table's texts the same way.
    // The text of the key with its "%d", "%u" and "%s" conversions filled from args in order; the
    // table's text is data, so a conversion takes whatever value comes next and never reads beyond.
    static std::string formatText(const char* key, const std::vector<TaskTextArg>& args);

protected:
    Task() = default;

    // min(requirement, counter) / requirement.
    static float rateOf(int counter, int requirement);
    // "%d/%d" of min(requirement, counter) and the requirement, with spaced two blanks before.
    static std::string progressOf(int counter, int requirement, bool spaced = false);

private:
    int _level = 1;
    GameAsset _rewards[TASK_REWARD_SLOTS];
    int _state = TASK_IN_PROGRESS;
};
