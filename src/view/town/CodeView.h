// The small modal dialog in which the player types a code: a tips text, one edit box, close and
// ok. The caller's input callback judges the text and answers whether the dialog closes.
#pragma once

#include <functional>
#include <string>

#include "engine/editbox.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class CodeView : public ViewNode
{
public:
    using InputCallback = std::function<bool(const std::string& text)>;

    static CodeView* createFromCCB(const std::string& file, engine::Ref* owner);
    // The dialog from "ccb/ui/window-2-6", opened on the panel layer; null when it cannot be read.
    static CodeView* showCodeView(
        const std::string& tips, const std::string& placeHolder, const InputCallback& callback);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual void msg_C_CLOSE_CODE_VIEW(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    virtual const InputCallback& getInputCallback() const { return _input_callback; }
    virtual void setInputCallback(const InputCallback& callback) { _input_callback = callback; }

    void setTips(const std::string& text);
    void setPlaceHolderText(const std::string& text);
    void setDefaultText(const std::string& text);
    // The ok button's tap.
    void confirm();

    engine::EditBox* getInputEdit() const { return _input_edit; }

private:
    InputCallback _input_callback;
    RichLabel* _tips_label = nullptr;
    engine::EditBox* _input_edit = nullptr;
    RichButton* _close_button = nullptr;
    RichButton* _ok_button = nullptr;
    bool _blurred = false;
};
