/*
 * Holds two panels, "pack" and "skill", and keeps one of them as the current panel that opening,
 * closing and the callbacks act on. The pack panel is built in init, the skill panel at the first
 * switch to it. Both get the same two close functions, which tell the owner's close call and the
 * scripts and can remove the whole view. While in the scene it also listens for two messages, one
 * to switch panels and one for the back press.
 */
#include "src/view/items/MainInfoView.h"

#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/view/items/PackageView.h"
#include "src/view/tower/SkillView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kPanelLevel = 10;

void post(const char* name)
{
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber(name), nullptr);
}

} // namespace

MainInfoView* MainInfoView::create()
{
    return engine::createWithInit<MainInfoView>();
}

MainInfoView::MainInfoView()
{
    // Reads _current when it runs, not when it is made, so one function serves both panels. The
    // null tests matter: before the first switch _skill_view is null too, and a null _current
    // would compare equal to it.
    _sub_close_function = [this] {
        if (_close_call)
            _close_call(_current);
        if (_current && _current == _pack_view) {
            ScriptMgr::singleton()->triggerClosePackage();
        } else if (_current && _current == _skill_view) {
            ScriptMgr::singleton()->triggerCloseSkill();
            post("C_END_BG_BLUR");
        }
    };
    _sub_close_end_function = [this] {
        if (getAutoRemove())
            removeFromParent();
    };
}

bool MainInfoView::init()
{
    MYLIB_CHECK_RETURN(ViewNode::init(), false);
    setContentSize(engine::Size(0, 0));
    _pack_view = PackageView::createFromCCB("ccb/ui/package", nullptr);
    MYLIB_CHECK_RETURN(_pack_view, false);
    // Read once, as the panel is built.
    _pack_view->setFighting(GameController::singleton()->isInTower());
    _pack_view->setCloseFunction(_sub_close_function);
    _pack_view->setCloseEndFunction(_sub_close_end_function);
    addChild(_pack_view);
    _current = _pack_view;
    return true;
}

void MainInfoView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_MAIN_INFO_SWITCH", msg_selector(MainInfoView::msg_C_MAIN_INFO_SWITCH) },
        { "C_COMMON_BACK", msg_selector(MainInfoView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void MainInfoView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool MainInfoView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler MainInfoView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback MainInfoView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler MainInfoView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

ViewNode* MainInfoView::getSubView(const std::string& name) const
{
    if (name == "pack")
        return _pack_view;
    if (name == "skill")
        return _skill_view;
    return nullptr;
}

// An unknown name, or a skill layout that cannot be loaded, leaves the current panel as it was.
void MainInfoView::setCurrentSubView(const std::string& name)
{
    if (name == "pack") {
        _current = _pack_view;
    } else if (name == "skill") {
        if (!_skill_view) {
            _skill_view = ViewNode::createFromCCB("ccb/ui/skill", nullptr);
            if (!_skill_view)
                return;
            _skill_view->setCloseFunction(_sub_close_function);
            _skill_view->setCloseEndFunction(_sub_close_end_function);
            addChild(_skill_view);
        }
        _current = _skill_view;
    }
}

// The name is the panel the button leads to, so the button itself sits on the other one: "skill"
// changes a button of the pack panel. With "pack" nothing happens until the skill panel exists.
void MainInfoView::setSubButtonEnabled(const std::string& name, bool on)
{
    if (name == "skill" && _pack_view)
        _pack_view->setSkillButtonEnabled(on);
    else if (name == "pack")
        if (auto* skill = dynamic_cast<SkillView*>(_skill_view))
            skill->setPackButtonEnabled(on);
}

void MainInfoView::reportOpened()
{
    if (_open_call)
        _open_call(_current);
}

void MainInfoView::open()
{
    setVisible(true);
    if (!_current)
        return;
    _current->open();
    reportOpened();
    if (_current == _pack_view)
        ScriptMgr::singleton()->triggerOpenPackage();
}

void MainInfoView::close()
{
    // A panel that is hidden or still playing "close" is left alone, so a repeated call does not
    // restart its closing.
    if (_current && _current->isVisible() && _current->getRunningAnimation() != "close")
        _current->close();
}

void MainInfoView::msg_C_MAIN_INFO_SWITCH(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    // Without a dictionary the current panel stays open.
    MYLIB_CHECK_RETURN_VOID(dict);
    // Comes before the switch of _current, so that a close function run during this call still
    // sees the old panel.
    if (_current)
        _current->close();
    setCurrentSubView(dict->valueForKey("to"));
    if (!_current)
        return;
    _current->open();
    if (_current == _pack_view) {
        ScriptMgr::singleton()->triggerOpenPackage();
    } else if (_current == _skill_view) {
        ScriptMgr::singleton()->triggerOpenSkill();
        // Paired with the C_END_BG_BLUR that the close function posts for the skill panel.
        post("C_BEGIN_BG_BLUR");
    }
    reportOpened();
}

void MainInfoView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A press already taken at level 10 or above is ignored; one at 9 goes on.
    if (controller->getResponseBack() >= kPanelLevel)
        return;
    if (!_current || !_current->isVisible())
        return;
    // Takes the press even when close() then does nothing because the panel is already closing.
    controller->setResponseBack(kPanelLevel);
    close();
}
