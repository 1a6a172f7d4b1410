// The shared modal message box: a title, a scrollable text and either one close button or a
// confirm and a cancel button, each bound to a function. It sits in the messages layer of the root
// view, blurs the current screen while open, answers the back key at the modal level and removes
// itself once closed; a box is used once. The functions run when a button is chosen, or when the
// closing has ended with the immediate flag off.
#pragma once

#include <functional>
#include <string>

#include "engine/label.h"
#include "mylib/component/DragScrollLayer.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class MessageView : public ViewNode
{
public:
    using Function = std::function<void()>;

    static MessageView* createFromCCB(const std::string& file, engine::Ref* owner);
    static MessageView* createMessageView(const std::string& file);
    static MessageView* showWithClose(const std::string& content, const std::string& title,
        const Function& closeFunction, const std::string& closeText, bool needBlur);
    static MessageView* showWithConfirmCancel(const std::string& content, const std::string& title,
        const Function& confirmFunction, const Function& cancelFunction, const std::string& confirmText,
        const std::string& cancelText, bool needBlur);

    MessageView() = default;
    ~MessageView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;
    void close() override;
    void onCloseEnd(const std::string& name) override;

    void setContentTitle(const std::string& content, const std::string& title);
    void setButtonText(const std::string& closeText, const std::string& confirmText, const std::string& cancelText);
    void setCallback(const Function& close, const Function& confirm, const Function& cancel);
    bool getNeedBlur() const { return _need_blur; }
    void setNeedBlur(bool on) { _need_blur = on; }
    bool getImmediate() const { return _immediate; }
    void setImmediate(bool on) { _immediate = on; }
    int getChosen() const { return _chosen; }

    engine::Label* getTitleLabel() const { return _title_label; }
    DragScrollLayer* getContentScroll() const { return _content_scroll; }
    RichLabel* getContentLabel() const { return _content_label; }
    // The close (0), confirm (1) or cancel (2) button, null otherwise; the close button carries no view
    // name, since two boxes can show at once.
    RichButton* getButton(int index) const;

    virtual void msg_C_MODAL_BACK(unsigned msg, engine::Ref* payload);

private:
    void choose(int index);
    void endBlur();

    bool _need_blur = true;
    bool _immediate = true;
    engine::Label* _title_label = nullptr;
    DragScrollLayer* _content_scroll = nullptr;
    RichLabel* _content_label = nullptr;
    RichButton* _close_button = nullptr;
    RichButton* _confirm_button = nullptr;
    RichButton* _cancel_button = nullptr;
    Function _functions[3];
    int _chosen = 0;
    // A button was chosen: the box is closing and takes no other choice nor the back key.
    bool _choice_made = false;
    // A blur begun on opening and not yet ended.
    bool _blurred = false;
};
