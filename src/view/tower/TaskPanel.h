// The daily-task tracker that screen layouts place: the three tasks with their progress, folded
// open or shut as the player last left it (the player's show-task flag). Hidden on endless-mode
// floors.
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/component/ViewNode.h"

class TaskPanel : public ViewNode
{
public:
    static constexpr int kRows = 3;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual void msg_C_TASK_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);

    void updateTaskContent();
    void onOpenEvent();
    void onCloseEvent();

    engine::Label* getRowLabel(int row) const { return row >= 0 && row < kRows ? _labels[row] : nullptr; }

private:
    engine::Node* _roots[kRows] = { nullptr, nullptr, nullptr };
    engine::Label* _labels[kRows] = { nullptr, nullptr, nullptr };
};
