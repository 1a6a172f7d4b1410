/*
 * Shows the player's daily tasks in a fixed set of rows and opens or folds them on two control
 * events from the layout. The first layout, the open event and both messages go through
 * updateTaskContent(), which reads the tasks afresh from the player and keeps no copy. Rows and
 * labels are bound by name through onAssignMember() and may be missing. The open or folded state
 * is kept in the player, so layout() can restore it.
 */
#include "src/view/tower/TaskPanel.h"

#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Task.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

const engine::Color4B kCompletedColour(0, 200, 255, 255);
const engine::Color4B kWhite(255, 255, 255, 255);

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

} // namespace

void TaskPanel::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_TASK_CHANGE", msg_selector(TaskPanel::msg_C_TASK_CHANGE) },
        { "C_PACKAGE_CHANGE", msg_selector(TaskPanel::msg_C_PACKAGE_CHANGE) },
    };
    addViewMessages(this, kHandlers);
}

void TaskPanel::onExit()
{
    // Undoes the registration of onEnter(), so a panel that has left the scene gets no more
    // messages.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool TaskPanel::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // Names end in the zero-based row: task_label_1 fills _labels[1]. A name that matches no
        // row goes on to the base class.
        for (int i = 0; i < kRows; ++i) {
            if (name == StringWithFormat("task_root_%d", i)) {
                _roots[i] = node;
                ENGINE_ASSERT(node, "task_root");
                return true;
            }
            if (name == StringWithFormat("task_label_%d", i)) {
                VIEW_BIND_MEMBER(_labels[i], node, "task_label");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler TaskPanel::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onOpenEvent")
        return [this](engine::Ref*, engine::Control::EventType) { onOpenEvent(); };
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { onCloseEvent(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void TaskPanel::layout()
{
    // The rows are filled even when the panel is then hidden. Without a player the panel takes the
    // folded branch.
    updateTaskContent();
    if (GameController::singleton()->isInEndlessMap())
        setVisible(false);
    else if (player() && player()->getShowTask())
        open();
    else
        runAnimation("normal");
}

void TaskPanel::updateTaskContent()
{
    MyPlayer* hero = player();
    for (int i = 0; i < kRows; ++i) {
        Task* task = hero ? hero->getDailyTaskWithIndex(i) : nullptr;
        // A row without a task is hidden as a whole, so its label may keep the old text.
        if (_roots[i])
            _roots[i]->setVisible(task != nullptr);
        if (!task || !_labels[i])
            continue;
        _labels[i]->setString(task->getDescription() + "\n" + task->getProgress());
        // The colour is set in both cases, because a row that was completed may later show an
        // unfinished task and must turn white again.
        const engine::Color4B& colour = task->isCompleted() ? kCompletedColour : kWhite;
        _labels[i]->setTextColor(colour);
        _labels[i]->setColor(engine::Color3B(colour.r, colour.g, colour.b));
    }
}

void TaskPanel::onOpenEvent()
{
    // Refreshed before the panel unfolds, so it opens with current progress.
    updateTaskContent();
    open();
    if (MyPlayer* hero = player())
        hero->setShowTask(true);
}

void TaskPanel::onCloseEvent()
{
    close();
    if (MyPlayer* hero = player())
        hero->setShowTask(false);
}

void TaskPanel::msg_C_TASK_CHANGE(unsigned, engine::Ref*)
{
    updateTaskContent();
}

void TaskPanel::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updateTaskContent();
}
