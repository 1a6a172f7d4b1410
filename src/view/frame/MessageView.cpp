/*
 * Makes a message box from a layout, fills it, opens it and carries one choice through to its
 * function. Nodes are bound in onAssignMember() and must be there before layout() adds the text
 * label and the click handlers. Buttons and the back key meet in choose(), which closes the box,
 * and onCloseEnd() takes it out of its layer. That removal can drop the last reference, hence the
 * retain() and release() pairs around code that touches members afterwards. A flag pairs the blur
 * begun in open() with one ending, in close() or onExit().
 */
#include "src/view/frame/MessageView.h"

#include <algorithm>

#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// These values are both button tags and indices into _functions, so the button arrays below must
// keep the same order.
constexpr int kClose = 0;
constexpr int kConfirm = 1;
constexpr int kCancel = 2;
constexpr int kModalLevel = 30;

std::string localised(const std::string& text, const char* fallbackKey)
{
    return text.empty() ? NewLocalStringMgr::singleton()->getString(fallbackKey) : text;
}

} // namespace

MessageView* MessageView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<MessageView>(file, owner, "MessageView");
}

MessageView* MessageView::createMessageView(const std::string& file)
{
    // A reply can come in while no game scene stands (between scenes, or before the first): there is
    // no screen to ask the player on, and the box is not made.
    GameView* root = GameView::singleton();
    if (!root->getLayer(GAME_LAYER_MESSAGE)) {
        OutputString(OUTPUT_INFO, 10, "message box %s not shown: no game scene", file.c_str());
        return nullptr;
    }
    MessageView* box = createFromCCB(file, nullptr);
    if (!box)
        return nullptr;
    box->setLocalZOrder(60);
    box->setPosition(root->getCenter());
    root->addSubView(box, GAME_LAYER_MESSAGE, GAME_VIEW_OWN_Z);
    return box;
}

// The blur flag has to be set before open(), which reads it. An empty closeText shows the string
// of the key "close". The result is null when no box could be made; otherwise the pointer must not
// be used once the box has closed and been removed, unless the caller retains it.
MessageView* MessageView::showWithClose(const std::string& content, const std::string& title,
    const Function& closeFunction, const std::string& closeText, bool needBlur)
{
    MessageView* box = createMessageView("ccb/ui/window-1-1");
    if (!box)
        return nullptr;
    box->setNeedBlur(needBlur);
    box->setContentTitle(content, title);
    box->setButtonText(closeText, "", "");
    box->setCallback(closeFunction, nullptr, nullptr);
    box->open();
    return box;
}

MessageView* MessageView::showWithConfirmCancel(const std::string& content, const std::string& title,
    const Function& confirmFunction, const Function& cancelFunction, const std::string& confirmText,
    const std::string& cancelText, bool needBlur)
{
    MessageView* box = createMessageView("ccb/ui/window-2-1");
    if (!box)
        return nullptr;
    box->setNeedBlur(needBlur);
    box->setContentTitle(content, title);
    box->setButtonText("", confirmText, cancelText);
    box->setCallback(nullptr, confirmFunction, cancelFunction);
    box->open();
    return box;
}

MessageView::~MessageView() = default;

void MessageView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_MODAL_BACK", msg_selector(MessageView::msg_C_MODAL_BACK) } };
    addViewMessages(this, kHandlers);
}

void MessageView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // A box taken away without its closing still ends the blur it began.
    endBlur();
    ViewNode::onExit();
}

// Returning true marks the node as taken. A layout may hold only some of the three buttons; the
// fields of the others stay null, so later code tests them.
bool MessageView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "title_label") {
            VIEW_BIND_MEMBER(_title_label, node, "title_label");
            return true;
        }
        if (name == "content_scroll") {
            VIEW_BIND_MEMBER(_content_scroll, node, "content_scroll");
            return true;
        }
        const char* names[3] = { "close_button", "confirm_button", "cancel_button" };
        RichButton** fields[3] = { &_close_button, &_confirm_button, &_cancel_button };
        for (int i = 0; i < 3; ++i) {
            if (name == names[i]) {
                *fields[i] = dynamic_cast<RichButton*>(node);
                ENGINE_ASSERT(*fields[i], names[i]);
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler MessageView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onShakeEvent")
        return [this](engine::Ref*, engine::Control::EventType) { runAnimation("shake"); };
    return ViewNode::onResolveControlSelector(target, name);
}

void MessageView::layout()
{
    if (_content_scroll) {
        const engine::Size size = _content_scroll->getContentSize();
        // The label takes the scroll area's width and a height of 0; setContentTitle() measures
        // the height once there is text. With the anchor at the top left, the positions set there
        // are those of the top edge.
        _content_label = RichLabel::createWithString(
            "", "Helvetica", 20, engine::Color3B(149, 113, 69), engine::Size(size.width, 0));
        if (_content_label) {
            _content_label->setHorizontalAlignment(int(engine::TextHAlignment::LEFT));
            _content_label->setVerticalAlignment(int(engine::TextVAlignment::TOP));
            _content_label->setAnchorPoint(engine::Vec2(0, 1));
        }
        _content_scroll->setTouchEnabled(true);
        _content_scroll->setContainerSize(size);
        _content_scroll->setMinScale(1);
        _content_scroll->setMaxScale(1);
        _content_scroll->setLimitBorderX(true);
        _content_scroll->setLimitBorderY(false);
        _content_scroll->setLimitForceX(true);
        _content_scroll->setLimitForceY(true);
        if (_content_label)
            _content_scroll->addItem(_content_label);
    }
    if (_title_label)
        _title_label->setString(NewLocalStringMgr::singleton()->getString("waitsel"));
    setButtonText("", "", "");
    RichButton* buttons[3] = { _close_button, _confirm_button, _cancel_button };
    for (int i = 0; i < 3; ++i) {
        if (!buttons[i])
            continue;
        // The tag carries the index, so the same handler code serves the three buttons.
        buttons[i]->setTag(i);
        buttons[i]->setClickHandler([this](RichButton* button) { choose(button->getTag()); });
    }
}

RichButton* MessageView::getButton(int index) const
{
    switch (index) {
    case kClose:
        return _close_button;
    case kConfirm:
        return _confirm_button;
    case kCancel:
        return _cancel_button;
    default:
        return nullptr;
    }
}

// The first choice wins. It is stored before close(), because without a closing animation close()
// reaches onCloseEnd() at once, and that reads _chosen. With the immediate flag on, the function
// runs after close() has ended this box's blur, so a box opened by it begins its own blur
// afterwards.
void MessageView::choose(int index)
{
    if (_choice_made)
        return;
    _choice_made = true;
    _chosen = index;
    retain();
    close();
    if (_immediate && index >= 0 && index < 3 && _functions[index]) {
        // A copy is called, so a function that replaces the callbacks does not destroy itself
        // while running.
        Function f = _functions[index];
        f();
    }
    release();
}

// The label is refreshed before it is measured. In a scroll area 200 high, a label 80 high gets
// its top at 100 + 40 = 140 and stands centred. One 500 high makes the container 500 high, has its
// top at 500, and the offset 200 - 500 = -300 brings the first lines into view.
void MessageView::setContentTitle(const std::string& content, const std::string& title)
{
    if (_title_label)
        _title_label->setString(localised(title, "waitsel"));
    if (!_content_label || !_content_scroll)
        return;
    _content_label->setString(content);
    _content_label->refreshContent();
    const engine::Size scroll = _content_scroll->getContentSize();
    const engine::Size label = _content_label->getContentSize();
    const float height = std::max(scroll.height, label.height);
    _content_scroll->setContainerSize(engine::Size(scroll.width, height));
    if (label.height < scroll.height)
        _content_label->setPosition(0, scroll.height / 2 + label.height / 2);
    else
        _content_label->setPosition(0, height);
    _content_scroll->setOffset(engine::Vec2(0, scroll.height - height));
}

void MessageView::setButtonText(
    const std::string& closeText, const std::string& confirmText, const std::string& cancelText)
{
    if (_close_button)
        _close_button->setText(localised(closeText, "close"));
    if (_confirm_button)
        _confirm_button->setText(localised(confirmText, "confirm"));
    if (_cancel_button)
        _cancel_button->setText(localised(cancelText, "cancel"));
}

// Empty functions are allowed, as they are tested before being called.
void MessageView::setCallback(const Function& close, const Function& confirm, const Function& cancel)
{
    _functions[kClose] = close;
    _functions[kConfirm] = confirm;
    _functions[kCancel] = cancel;
}

void MessageView::open()
{
    _choice_made = false;
    ViewNode::open();
    // The _blurred test keeps a repeated open() from beginning a second blur that the single
    // ending would not match.
    if (_need_blur && !_blurred) {
        _blurred = true;
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
}

// With a "close" animation the closing is left to ViewNode::close(). Without one, the inherited
// close function, which is separate from _functions[kClose], runs here and onCloseEnd() follows
// directly. If the removal has already ended the blur through onExit(), the endBlur() call does
// nothing.
void MessageView::close()
{
    if (!isVisible())
        return;
    retain();
    if (hasAnimation("close")) {
        ViewNode::close();
    } else {
        if (_close_function) {
            Function f = _close_function;
            f();
        }
        onCloseEnd("");
    }
    endBlur();
    release();
}

void MessageView::endBlur()
{
    if (!_blurred)
        return;
    _blurred = false;
    GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
}

// With the immediate flag off, the chosen function runs here. _chosen starts at 0, so a box closed
// by code without any choice then runs its close function.
void MessageView::onCloseEnd(const std::string&)
{
    retain();
    if (!_immediate && _chosen >= 0 && _chosen < 3 && _functions[_chosen]) {
        Function f = _functions[_chosen];
        f();
    }
    RichButton* buttons[3] = { _close_button, _confirm_button, _cancel_button };
    for (RichButton* button : buttons) {
        if (button)
            button->setButtonState(BUTTON_NORMAL);
    }
    removeFromParent();
    release();
}

// One back press closes one box: the first to answer sets the level to 30, and a second box sees
// 30 >= 30 and returns. Cancel is preferred; without that button the press counts as close.
void MessageView::msg_C_MODAL_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    if (controller->getResponseBack() >= kModalLevel || !isVisible() || _choice_made)
        return;
    controller->setResponseBack(kModalLevel);
    choose(_cancel_button ? kCancel : kClose);
}
