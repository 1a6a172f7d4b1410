/*
 * Ties a map character's touch button to the scripts: the layout binds the button and supplies the
 * name, and layout() joins the two. A tap passes the stored name to ScriptMgr.
 */
#include "src/view/tower/NPCNode.h"

#include "src/control/ScriptMgr.h"

NPCNode::~NPCNode() = default;

bool NPCNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "touch_button") {
        VIEW_BIND_MEMBER(_touch_button, node, "touch_button");
        return true;
    }
    return ViewNode::onAssignMember(target, name, node);
}

bool NPCNode::onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value)
{
    if (target != this)
        return false;
    // The name is kept here, and the property still goes on to the base class, whose result is
    // returned.
    if (name == "npc_name")
        _npc_name = value.asString();
    return ViewNode::onAssignCustomProperty(target, name, value);
}

engine::MenuHandler NPCNode::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::ControlHandler NPCNode::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

void NPCNode::layout()
{
    ViewNode::layout();
    // The handler reads _npc_name at the tap, so a later setNPCName takes effect without another
    // layout().
    if (_touch_button)
        _touch_button->setClickHandler([this](RichButton*) { ScriptMgr::singleton()->triggerClickNPC(_npc_name); });
}

void NPCNode::setCanClick(bool on)
{
    if (_touch_button)
        _touch_button->setEnabled(on);
}
