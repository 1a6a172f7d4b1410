// The panel of the story tasks that the scripts gave the player: the first three, each in a bar
// whose layout follows the task's kind ("ccb/ui/mission-1" to "-3"). A plain display, filled once.
#pragma once

#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class StoryTask;

class MissionBar : public ViewNode
{
public:
    static MissionBar* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override { }
    void updateWithMission(StoryTask* task);

private:
    engine::Sprite* _icon = nullptr;
    engine::Label* _title = nullptr;
    RichLabel* _desc = nullptr;
    RichLabel* _goal = nullptr;
    RichLabel* _reward = nullptr;
    engine::Label* _goal_name = nullptr;
    engine::Label* _reward_name = nullptr;
};

class MissionView : public ViewNode
{
public:
    static constexpr int kBars = 3;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;
    void updateMissions();

    engine::Node* getBarRoot(int i) const { return i >= 0 && i < kBars ? _bar_roots[i] : nullptr; }

private:
    engine::Node* _bar_roots[kBars] = { nullptr, nullptr, nullptr };
};
