// The daily-task window: one button per daily task with its description, progress text, progress
// bar and a "new" badge once it is completed; tapping a task folds its detail bar out below it with
// the rewards and the button that claims them. Closing or the back key folds the detail first.
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class PropItem;
class Task;

class TaskButton : public RichButton
{
public:
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    // The bar keeps its height; its width becomes rate x 100.
    void setProgress(float rate);

    engine::Node* getProgressBar() const { return _progress_bar; }

private:
    engine::Node* _progress_bar = nullptr;
};

class TaskBar : public ViewNode
{
public:
    static TaskBar* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void updateWithTask(Task* task);
    // The get button's tap: claims the rewards of the task the bar's tag names.
    void claim();

    RichButton* getGetButton() const { return _get_button; }
    PropItem* getRewardItem(int k) const { return k >= 0 && k < 2 ? _reward_items[k] : nullptr; }
    engine::Node* getRewardRoot(int k) const { return k >= 0 && k < 2 ? _reward_roots[k] : nullptr; }

private:
    RichLabel* _detail_label = nullptr;
    engine::Node* _reward_roots[2] = { nullptr, nullptr };
    PropItem* _reward_items[2] = { nullptr, nullptr };
    RichButton* _get_button = nullptr;
};

class TaskView : public ViewNode
{
public:
    static constexpr int kButtons = 5;
    // The taps of one sequence (buttons 0, 1, 2) and the sequences that show the maker's name.
    static constexpr int kSequenceTaps = 5;

    ~TaskView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual void msg_C_TASK_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_TASK_REWARD(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    void updateTaskContent();
    void onTaskTapped(int tag);
    // Folds the detail when one is shown, else closes the window.
    void closeOrFold();

    TaskBar* getDetailBar() const { return _detail_bar; }
    TaskButton* getTaskButton(int i) const { return i >= 0 && i < kButtons ? _buttons[i] : nullptr; }
    static const char* makerName();

private:
    // The rows below the task whose detail shows (-1: none) moved below its bar, the others back
    // at their places.
    void placeRows(int open);

    int _last_tapped = -1;
    int _tap_count = 0;
    engine::Node* _roots[kButtons] = {};
    float _row_y[kButtons] = {};
    TaskButton* _buttons[kButtons] = {};
    TaskBar* _detail_bar = nullptr;
};
