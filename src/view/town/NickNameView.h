// The role's name dialog of role creation: an edit box of at most 20 characters filled with the
// login's user name or a random one, a button for another random name, a close button and a
// confirm button that checks the name (not empty, well-formed UTF-8, at most 16 display columns,
// no banned word) before it becomes the player's name. The close callback hears 1 for an accepted
// name and 0 for a closed dialog; the dialog itself is kept by its opener for the next time.
#pragma once

#include <functional>
#include <string>

#include "engine/editbox.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class NickNameView : public ViewNode
{
public:
    static constexpr int kMaxLength = 20;
    static constexpr unsigned kMaxWidth = 16;

    static NickNameView* createFromCCB(const std::string& file, engine::Ref* owner);
    // 0 for a name that may be taken, else the code whose text tells why not.
    static int checkName(const std::string& name);

    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual const std::function<void(int)>& getCloseCallback() const { return _close_callback; }
    virtual void setCloseCallback(const std::function<void(int)>& callback) { _close_callback = callback; }

    void onShakeEvent(engine::Ref* sender, int event);
    engine::EditBox* getNameEdit() const { return _name_edit; }

private:
    void confirmName();
    void tellClosed(int result);

    std::function<void(int)> _close_callback;
    engine::EditBox* _name_edit = nullptr;
    RichButton* _random_button = nullptr;
    RichButton* _close_button = nullptr;
    RichButton* _confirm_button = nullptr;
};
