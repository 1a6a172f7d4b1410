/*
 * Shows the player's first story tasks as bars in a panel. As the layout loads, onAssignMember()
 * stores the named nodes in both classes; layout() then runs updateMissions(), which empties the
 * bar roots, asks MyPlayer for its tasks and builds a MissionBar for a task of a known kind. Nodes
 * must be bound before the fill, since a null root is skipped and its task is not shown.
 */
#include "src/view/town/MissionView.h"

#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/StoryTask.h"

// MissionBar

MissionBar* MissionBar::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MissionBar>(file, owner, "MissionBar");
}

// Names are matched only when this bar is the target; other targets and unknown names go on to
// ViewNode.
bool MissionBar::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "icon") {
            VIEW_BIND_MEMBER(_icon, node, "icon");
            return true;
        }
        // The table pairs a layout name with the address of its field, so one loop does cast,
        // store and assert. Labels and rich texts need separate tables because their field types
        // differ.
        const std::pair<const char*, engine::Label**> labels[]
            = { { "title", &_title }, { "goal_name", &_goal_name }, { "reward_name", &_reward_name } };
        for (const auto& l : labels) {
            if (name == l.first) {
                *l.second = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(*l.second, l.first);
                return true;
            }
        }
        const std::pair<const char*, RichLabel**> texts[]
            = { { "desc", &_desc }, { "goal", &_goal }, { "reward", &_reward } };
        for (const auto& t : texts) {
            if (name == t.first) {
                *t.second = dynamic_cast<RichLabel*>(node);
                ENGINE_ASSERT(*t.second, t.first);
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Called before the bar joins the panel. The null checks on the fields let a layout leave a part
// out.
void MissionBar::updateWithMission(StoryTask* task)
{
    if (!task)
        return;
    if (_icon) {
        const std::string icon = task->getIcon();
        // An empty name never reaches setTexture(); it and a texture that fails to load both end
        // in the empty picture, so no stale icon stays.
        if (icon.empty() || !_icon->setTexture(icon))
            _icon->setTexture("image/empty.png");
    }
    if (_title)
        _title->setString(task->getTitle());
    if (_desc)
        _desc->setString(task->getDescription());
    if (_goal)
        _goal->setString(task->getGoal());
    if (_reward)
        _reward->setString(task->getReward());
    // The headings "goal_name" and "reward_name" are hidden when their text is empty, so no
    // heading stands over nothing.
    if (_goal_name)
        _goal_name->setVisible(!task->getGoal().empty());
    if (_reward_name)
        _reward_name->setVisible(!task->getReward().empty());
}

// MissionView

bool MissionView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < kBars; ++i) {
            if (name == StringWithFormat("bar_root_%d", i)) {
                _bar_roots[i] = node;
                ENGINE_ASSERT(node, "bar_root");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler MissionView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void MissionView::layout()
{
    updateMissions();
}

void MissionView::open()
{
    ViewNode::open();
}

void MissionView::updateMissions()
{
    // Old bars go first, so a second call replaces them instead of stacking new ones on top.
    for (engine::Node* root : _bar_roots)
        if (root)
            root->removeAllChildren();
    MyPlayer* hero = GameController::singleton()->getMyPlayer();
    // Five tasks give 3, two give 2, and no player gives 0, which leaves the panel empty. The cast
    // hands std::min a temporary int rather than a reference to the constexpr member.
    const int count = hero ? std::min(hero->getStoryTaskCount(), int(kBars)) : 0;
    for (int i = 0; i < count; ++i) {
        StoryTask* task = hero->getStoryTaskWithIndex(i);
        if (!task || !_bar_roots[i])
            continue;
        const int kind = task->getType();
        // The kind becomes part of the layout's file name, so one outside 1 to 3 is passed over.
        // Its root stays empty and later tasks don't move up: kinds 1, 5, 2 fill roots 0 and 2.
        if (kind < 1 || kind > 3)
            continue;
        if (MissionBar* bar = MissionBar::createFromCCB(StringWithFormat("ccb/ui/mission-%d", kind), nullptr)) {
            bar->updateWithMission(task);
            _bar_roots[i]->addChild(bar);
        }
    }
}
