// A character of the camp map: a layout node whose touch button tells the scripts that the player
// touched the character named by the layout's custom property "npc_name".
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class NPCNode : public ViewNode
{
public:
    NPCNode() = default;
    ~NPCNode() override;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual const std::string& getNPCName() const { return _npc_name; }
    virtual void setNPCName(const std::string& name) { _npc_name = name; }

    void setCanClick(bool on);
    RichButton* getTouchButton() const { return _touch_button; }

private:
    std::string _npc_name;
    RichButton* _touch_button = nullptr;
};
