// A story task: a goal that the story scripts put before the player, only texts (already in the
// language that was active when it was set) and an icon, with its record in the player's save.
// The player keeps at most one of each kind; nothing here counts progress.
#pragma once

#include <string>

#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"

// The kind of a story task, chosen by the scripts; the mission panel shows kinds 1 to 3.
using StoryTaskType = int;

class StoryTask : public engine::Ref
{
public:
    static StoryTask* createWithType(StoryTaskType type);

    StoryTask() = default;

    virtual StoryTaskType getType() const { return _type; }
    virtual void setType(StoryTaskType type) { _type = type; }
    virtual std::string getIcon() const { return _icon; }
    virtual void setIcon(const std::string& icon) { _icon = icon; }
    virtual std::string getTitle() const { return _title; }
    virtual void setTitle(const std::string& title) { _title = title; }
    virtual std::string getDescription() const { return _description; }
    virtual void setDescription(const std::string& description) { _description = description; }
    virtual std::string getGoal() const { return _goal; }
    virtual void setGoal(const std::string& goal) { _goal = goal; }
    virtual std::string getReward() const { return _reward; }
    virtual void setReward(const std::string& reward) { _reward = reward; }

    JsonObject* pack() const;
    // False, changing nothing, for a missing record or one that is not a dictionary.
    bool unpack(engine::Ref* record);

private:
    StoryTaskType _type = 1;
    std::string _icon;
    std::string _title;
    std::string _description;
    std::string _goal;
    std::string _reward;
};
