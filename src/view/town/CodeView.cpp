/*
 * Builds the code dialog, lays it over the blurred screen layer and passes the typed text to the
 * caller's callback. showCodeView is the usual way in: it reads the layout, sets texts and
 * callback, opens the view and then adds it to the game view. onEnter and onExit pair the blur
 * with the message registrations, and confirm closes the dialog only when the callback agrees.
 */
#include "src/view/town/CodeView.h"

#include "src/control/GameController.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ViewMessages.h"

CodeView* CodeView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<CodeView>(file, owner, "CodeView");
}

CodeView* CodeView::showCodeView(const std::string& tips, const std::string& placeHolder, const InputCallback& callback)
{
    CodeView* view = createFromCCB("ccb/ui/window-2-6", nullptr);
    if (!view)
        return nullptr;
    GameView* root = GameView::singleton();
    view->setAutoRemove(true);
    const engine::Size& size = root->getContentSize();
    // Half of each side gives the centre: a root of 960 by 640 puts the dialog at 480, 320.
    view->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    view->setTips(tips);
    view->setPlaceHolderText(placeHolder);
    view->setInputCallback(callback);
    view->open();
    root->addSubView(view, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    return view;
}

void CodeView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_CLOSE_CODE_VIEW", msg_selector(CodeView::msg_C_CLOSE_CODE_VIEW) },
        { "C_POPUP_BACK", msg_selector(CodeView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
    // The flag keeps the blur balanced: one begin for each end, even if onEnter ran twice in a
    // row.
    if (!_blurred) {
        _blurred = true;
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
}

void CodeView::onExit()
{
    if (_blurred) {
        _blurred = false;
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool CodeView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "tips_label") {
            VIEW_BIND_MEMBER(_tips_label, node, "tips_label");
            return true;
        }
        if (name == "input_edit") {
            VIEW_BIND_MEMBER(_input_edit, node, "input_edit");
            return true;
        }
        if (name == "close_button") {
            VIEW_BIND_MEMBER(_close_button, node, "close_button");
            return true;
        }
        if (name == "ok_button") {
            VIEW_BIND_MEMBER(_ok_button, node, "ok_button");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler CodeView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onShakeEvent")
        return [this](engine::Ref*, engine::Control::EventType) { runAnimation("shake"); };
    return ViewNode::onResolveControlSelector(target, name);
}

void CodeView::layout()
{
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_ok_button)
        _ok_button->setClickHandler([this](RichButton*) { confirm(); });
}

// A callback that answers true closes the dialog; false leaves it open for another try. Without an
// edit box the text is empty, and without a callback nothing happens.
void CodeView::confirm()
{
    const std::string text = _input_edit ? _input_edit->getText() : std::string();
    if (!_input_callback)
        return;
    // The callback may close or replace this dialog: keep it until the answer is read.
    retain();
    // Runs a copy, because the callback may set a new one on this view and would otherwise destroy
    // the function being executed.
    const InputCallback callback = _input_callback;
    if (callback(text))
        close();
    // This may drop the last reference, so no member may be used after it.
    release();
}

void CodeView::setTips(const std::string& text)
{
    if (_tips_label)
        _tips_label->setString(text);
}

void CodeView::setPlaceHolderText(const std::string& text)
{
    if (_input_edit)
        _input_edit->setPlaceHolder(text);
}

void CodeView::setDefaultText(const std::string& text)
{
    if (_input_edit)
        _input_edit->setText(text);
}

void CodeView::msg_C_CLOSE_CODE_VIEW(unsigned, engine::Ref*)
{
    close();
}

// One back press should close one view. A level up to 19 is taken and raised to 20, so another
// handler with the same test sees 20 and leaves the press alone.
void CodeView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    if (controller->getResponseBack() > 19 || !isVisible())
        return;
    controller->setResponseBack(20);
    close();
}
