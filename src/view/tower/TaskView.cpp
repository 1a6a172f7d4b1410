/*
 * Lists the daily tasks as buttons and shows the details of one at a time in a single shared bar.
 * A tap moves that bar under the tapped button's parent, fills it and pushes the lower rows down;
 * closing folds the bar first and closes the view only when no bar is open. The bar's tag ties
 * this together: it holds the index of the task shown, or -1 for none, and is also the index sent
 * when its reward is claimed. Messages refresh the buttons, and a task change also takes the bar
 * away.
 */
#include "src/view/tower/TaskView.h"

#include <algorithm>

#include "mylib/common/tools.h"
#include "mylib/component/ShowNode.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Task.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/items/PropItem.h"
#include "src/view/frame/ViewMessages.h"

#ifndef VARIZERI_MAKER_NAME
// Fallback only: a build that defines this name beforehand replaces the text makerName() returns.
#define VARIZERI_MAKER_NAME "VARizeri team"
#endif

namespace
{

// Gives nullptr for a missing player or an index outside the current task count, so callers need
// only one test.
Task* dailyTask(int index)
{
    MyPlayer* hero = GameController::singleton()->getMyPlayer();
    return hero && index >= 0 && index < hero->getDailyTaskCount() ? hero->getDailyTaskWithIndex(index) : nullptr;
}

} // namespace

// TaskButton

bool TaskButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "progress_bar") {
        _progress_bar = node;
        ENGINE_ASSERT(node, "progress_bar");
        return true;
    }
    return RichButton::onAssignMember(target, name, node);
}

// The rate is a fraction, and a full bar is 100 units wide: 0.25 gives a width of 25. The height
// set in the layout is kept.
void TaskButton::setProgress(float rate)
{
    if (!_progress_bar)
        return;
    const float height = _progress_bar->getContentSize().height;
    _progress_bar->setContentSize(engine::Size(rate * 100.0f, height));
}

// TaskBar

TaskBar* TaskBar::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<TaskBar>(file, owner, "TaskBar");
}

bool TaskBar::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "detail_label") {
            VIEW_BIND_MEMBER(_detail_label, node, "detail_label");
            return true;
        }
        if (name == "get_button") {
            VIEW_BIND_MEMBER(_get_button, node, "get_button");
            return true;
        }
        for (int k = 0; k < 2; ++k) {
            if (name == StringWithFormat("reward_root_%d", k)) {
                _reward_roots[k] = node;
                ENGINE_ASSERT(node, "reward_root");
                return true;
            }
            if (name == StringWithFormat("reward_item_%d", k)) {
                VIEW_BIND_MEMBER(_reward_items[k], node, "reward_item");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void TaskBar::layout()
{
    for (PropItem* item : _reward_items)
        if (item)
            item->setControlEnabled(false);
    // The handler captures this bar and reads its tag at the click, so one handler serves
    // whichever task the bar shows.
    if (_get_button)
        _get_button->setClickHandler([this](RichButton*) { claim(); });
}

void TaskBar::updateWithTask(Task* task)
{
    if (!task)
        return;
    const std::vector<GameAsset> rewards = task->getRewards();
    if (_detail_label)
        _detail_label->setString(task->getDetail());
    if (_get_button)
        _get_button->setEnabledAutoGray(task->isCompleted());
    // The bar has two reward slots. One reward gives shown = 1: slot 0 is filled and slot 1
    // hidden. Rewards after the second are not shown, and the k < shown test keeps rewards[k]
    // within the vector.
    const std::size_t shown = std::min<std::size_t>(rewards.size(), 2);
    for (std::size_t k = 0; k < 2; ++k) {
        if (_reward_roots[k])
            _reward_roots[k]->setVisible(k < shown);
        if (k < shown && _reward_items[k])
            _reward_items[k]->updateWithAsset(rewards[k]);
    }
}

void TaskBar::claim()
{
    // The tag must be the task's index, as onTaskTapped() sets it. The result code is shown to the
    // player; the bar itself is not redrawn here.
    panels::showCode(GameController::singleton()->feedbackObtainTaskReward(getTag()));
}

// TaskView

TaskView::~TaskView()
{
    // Balances the retain() in layout().
    engine::safeRelease(_detail_bar);
}

const char* TaskView::makerName()
{
    return VARIZERI_MAKER_NAME;
}

void TaskView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_TASK_CHANGE", msg_selector(TaskView::msg_C_TASK_CHANGE) },
        { "C_TASK_REWARD", msg_selector(TaskView::msg_C_TASK_REWARD) },
        { "C_PACKAGE_CHANGE", msg_selector(TaskView::msg_C_PACKAGE_CHANGE) },
        { "C_COMMON_BACK", msg_selector(TaskView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void TaskView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool TaskView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < kButtons; ++i) {
            if (name == StringWithFormat("task_root_%d", i)) {
                _roots[i] = node;
                ENGINE_ASSERT(node, "task_root");
                return true;
            }
            if (name == StringWithFormat("task_button_%d", i)) {
                VIEW_BIND_MEMBER(_buttons[i], node, "task_button");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler TaskView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { closeOrFold(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void TaskView::layout()
{
    // The view holds its own reference because the bar has no parent until a row is tapped, and is
    // detached again whenever it moves. A bar left from an earlier layout is released first.
    engine::safeRelease(_detail_bar);
    _detail_bar = TaskBar::createFromCCB("ccb/ui/taskbar-1-1", nullptr);
    if (_detail_bar) {
        _detail_bar->retain();
        _detail_bar->setTag(-1);
        _detail_bar->setVisible(false);
    }
    // The rows' resting heights. placeRows() starts from these each time, so opening one row after
    // another does not add up the shifts.
    for (int i = 0; i < kButtons; ++i)
        _row_y[i] = _roots[i] ? _roots[i]->getPositionY() : 0.0f;
    for (int i = 0; i < kButtons; ++i) {
        if (!_buttons[i])
            continue;
        // The tag carries the row index to onTaskTapped(), so it must match the index of the task
        // shown on the button.
        _buttons[i]->setTag(i);
        _buttons[i]->setClickHandler([this](RichButton* button) { onTaskTapped(button->getTag()); });
    }
    updateTaskContent();
}

void TaskView::updateTaskContent()
{
    MyPlayer* hero = GameController::singleton()->getMyPlayer();
    // Without a player n is 0, which hides every button and keeps hero from being used below.
    const int n = hero ? std::min(hero->getDailyTaskCount(), int(kButtons)) : 0;
    for (int i = 0; i < kButtons; ++i) {
        if (!_buttons[i])
            continue;
        Task* task = i < n ? hero->getDailyTaskWithIndex(i) : nullptr;
        _buttons[i]->setVisible(task != nullptr);
        if (!task)
            continue;
        _buttons[i]->setNewsVisible(task->isCompleted());
        _buttons[i]->setRichText(task->getDescription());
        _buttons[i]->setText(task->getProgress());
        _buttons[i]->setProgress(task->getProgressRate());
    }
}

void TaskView::onTaskTapped(int tag)
{
    Task* task = dailyTask(tag);
    // Tapping the row whose bar is already open leaves the bar as it is, though the tap still
    // counts for the sequence below.
    if (task && _detail_bar && _detail_bar->getTag() != tag && _buttons[tag]) {
        _detail_bar->close();
        _detail_bar->setTag(tag);
        _detail_bar->updateWithTask(task);
        // A node must leave its old parent before it is added to another. The view's reference
        // keeps the bar alive in between, and no cleanup is asked for because it is used again at
        // once.
        _detail_bar->removeFromParentAndCleanup(false);
        if (engine::Node* parent = _buttons[tag]->getParent())
            parent->addChild(_detail_bar);
        _detail_bar->open();
        placeRows(tag);
    }
    // Counts complete runs of taps on rows 0, 1, 2 in that order. From -1, tap 0 matches -1 + 1,
    // then 1 and 2 follow; the third raises the count and returns to -1 for the next run. Any tap
    // out of order clears the count and is not itself taken as a start: after 0, 0 the player must
    // tap 0 again. At kSequenceTaps runs the maker's name is shown.
    if (tag == _last_tapped + 1) {
        _last_tapped = tag;
        if (tag == 2) {
            ++_tap_count;
            _last_tapped = -1;
        }
    } else {
        _last_tapped = -1;
        _tap_count = 0;
    }
    if (_tap_count >= kSequenceTaps) {
        _tap_count = 0;
        MessageView::showWithClose(makerName(), panels::text("title"), nullptr, "", true);
    }
}

void TaskView::closeOrFold()
{
    // With the bar open the first call only folds it and puts the rows back; a second call closes
    // the view.
    if (!_detail_bar || _detail_bar->getTag() == -1) {
        close();
        return;
    }
    _detail_bar->close();
    _detail_bar->setTag(-1);
    placeRows(-1);
}

void TaskView::placeRows(int open)
{
    // The rows below the task shown move down so that they stand below its detail bar with the
    // list's own spacing: by the bar's depth below the row's middle, less half the row.
    float shift = 0;
    if (open >= 0 && open < kButtons && _detail_bar && _buttons[open]) {
        // The lower edge of the bar in its parent's coordinates. At y -40 with anchor 1 and height
        // 100 it is -140; for a button 80 high the shift is 140 - 40 = 100. A bar that ends within
        // the row gives 0.
        const float barBottom = _detail_bar->getPositionY()
            - _detail_bar->getAnchorPoint().y * _detail_bar->getContentSize().height;
        shift = std::max(0.0f, -barBottom - _buttons[open]->getContentSize().height / 2);
    }
    // Heights grow upwards, so subtracting moves a row down. With open = -1 each row returns to
    // its resting height.
    for (int i = 0; i < kButtons; ++i)
        if (_roots[i])
            _roots[i]->setPositionY(_row_y[i] - (open >= 0 && i > open ? shift : 0.0f));
}

void TaskView::msg_C_TASK_CHANGE(unsigned, engine::Ref*)
{
    updateTaskContent();
    // The bar is detached without being destroyed. Setting the tag to -1 makes the next tap on the
    // same row fill it anew instead of taking it as already open.
    if (_detail_bar) {
        _detail_bar->removeFromParentAndCleanup(false);
        _detail_bar->setTag(-1);
    }
    placeRows(-1);
}

void TaskView::msg_C_TASK_REWARD(unsigned, engine::Ref* payload)
{
    // The payload must be a dictionary whose "i" is the zero-based row; the finished effect plays
    // on that row and removes itself.
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int i = dict->intForKey("i");
    if (i < 0 || i >= kButtons || !_roots[i])
        return;
    ShowNode* effect = ShowNode::createFromCCB("ccb/object/uieffect-1-4", nullptr);
    if (!effect)
        return;
    effect->setAutoRemove(true);
    _roots[i]->addChild(effect);
    effect->runAnimationCover("jobdone");
}

void TaskView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updateTaskContent();
}

void TaskView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A value above 9 means the back request has been taken. A visible view sets 10, so a handler
    // with the same test that runs later leaves the request alone.
    if (controller->getResponseBack() > 9)
        return;
    if (isVisible())
        controller->setResponseBack(10);
    closeOrFold();
}
