// The feedback form: a free text sent to the game server, at most one every 180 s of server time
// (the controller keeps the time of the last one for the run of the game). A pop-up on the panel
// layer that blurs the screen layer while it is open; a successful reply closes it.
#pragma once

#include <string>

#include "engine/editbox.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class FeedbackView : public ViewNode
{
public:
    static FeedbackView* createFromCCB(const std::string& file, engine::Ref* owner);
    // Builds the form from "ccb/ui/window-2-7", opens it and adds it at the root view's centre.
    static FeedbackView* show();

    void onEnter() override;
    void onExit() override;
    void layout() override;
    void open() override;
    void close() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    virtual void msg_S_FEEDBACK(unsigned msg, engine::Ref* payload);

    engine::EditBox* getInputEdit() const { return _input_edit; }

private:
    void send();

    RichButton* _close_button = nullptr;
    RichButton* _ok_button = nullptr;
    engine::EditBox* _input_edit = nullptr;
    bool _blurred = false;
};
