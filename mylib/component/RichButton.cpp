/*
 * Runs buttons built from layouts: plain, checkable and grouped radio buttons. The layout binds
 * the child nodes and routes the control's events to onButtonEvent, which counts fingers, lets the
 * virtual eventProc update the look and state, then calls the general handler and the click
 * handler. The result of eventProc is a set of bits: 2 holds back the general handler, 1 the
 * click. A radio group retains its buttons, while a button points back to its group without
 * retaining it.
 */
#include "mylib/component/RichButton.h"

#include <algorithm>

#include "engine/log.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/RichLabel.h"

// RichButton

RichButton* RichButton::create()
{
    return engine::createWithInit<RichButton>();
}

RichButton* RichButton::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<RichButton>(file, owner, "RichButton");
}

RichButton::RichButton()
{
    // Fills in the animation names before any state can be played.
    setAnimationSuffix("");
}

void RichButton::setContentSize(const engine::Size& size)
{
    ViewNode::setContentSize(size);
    // Keeps the touch area the same size as the button; before the layout has bound the control
    // there is nothing to resize.
    if (_control)
        _control->setContentSize(size);
}

bool RichButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    if (name == "text_label")
        VIEW_BIND_MEMBER(_text_label, node, "text_label");
    else if (name == "text_label2")
        VIEW_BIND_MEMBER(_text_label2, node, "text_label2");
    else if (name == "rich_text")
        VIEW_BIND_MEMBER(_rich_text, node, "rich_text");
    else if (name == "image")
        VIEW_BIND_MEMBER(_image, node, "image");
    else if (name == "image2")
        VIEW_BIND_MEMBER(_image2, node, "image2");
    else if (name == "control")
        VIEW_BIND_MEMBER(_control, node, "control");
    else if (name == "gray_root")
        VIEW_BIND_MEMBER(_gray_root, node, "gray_root");
    else if (name == "new_node")
        VIEW_BIND_MEMBER(_new_node, node, "new_node");
    else
        return ViewNode::onAssignMember(target, name, node);
    return true;
}

engine::MenuHandler RichButton::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback RichButton::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler RichButton::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    // Connects the control named in the layout to this button; the lambda holds a plain pointer
    // and does not keep the button alive.
    if (target == this && name == "onButtonEvent")
        return [this](engine::Ref* sender, engine::Control::EventType event) { onButtonEvent(sender, int(event)); };
    return ViewNode::onResolveControlSelector(target, name);
}

bool RichButton::onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value)
{
    if (target != this)
        return false;
    // The flag is stored here, yet the property still goes on to ViewNode, whose answer is
    // returned.
    if (name == "comingsoon")
        _coming_soon = value.asBool();
    return ViewNode::onAssignCustomProperty(target, name, value);
}

void RichButton::setText(const std::string& text)
{
    if (_text_label)
        _text_label->setString(text);
}

void RichButton::setText2(const std::string& text)
{
    if (_text_label2)
        _text_label2->setString(text);
}

std::string RichButton::getText() const
{
    return _text_label ? _text_label->getString() : std::string();
}

void RichButton::setTextColor(const engine::Color4B& color)
{
    if (_text_label)
        _text_label->setTextColor(color);
}

void RichButton::setText2Color(const engine::Color4B& color)
{
    if (_text_label2)
        _text_label2->setTextColor(color);
}

void RichButton::setRichText(const std::string& text)
{
    if (_rich_text)
        _rich_text->setString(text);
}

void RichButton::setImage(const std::string& file)
{
    // An empty name leaves the present picture as it is; the other image setters follow the same
    // rule.
    if (_image && !file.empty())
        _image->setTexture(file);
}

void RichButton::setImageFrame(const std::string& frame)
{
    if (_image && !frame.empty())
        _image->setSpriteFrame(frame);
}

void RichButton::setImageVisible(bool visible)
{
    if (_image)
        _image->setVisible(visible);
}

void RichButton::setImage2(const std::string& file)
{
    if (_image2 && !file.empty())
        _image2->setTexture(file);
}

void RichButton::setImage2Frame(const std::string& frame)
{
    if (_image2 && !frame.empty())
        _image2->setSpriteFrame(frame);
}

void RichButton::setImage2Visible(bool visible)
{
    if (_image2)
        _image2->setVisible(visible);
}

void RichButton::setNewsVisible(bool visible)
{
    if (_new_node)
        _new_node->setVisible(visible);
}

// Switches the touch control and plays the matching animation; setControlEnabled switches the
// control alone and leaves the look unchanged.
void RichButton::setEnabled(bool on)
{
    if (_control)
        _control->setEnabled(on);
    setButtonState(on ? BUTTON_NORMAL : BUTTON_DISABLED);
}

void RichButton::setEnabledAutoGray(bool on)
{
    setEnabled(on);
    setGray(!on);
}

void RichButton::setControlEnabled(bool on)
{
    if (_control)
        _control->setEnabled(on);
}

bool RichButton::isEnabled() const
{
    // A button whose layout has no control counts as disabled.
    return _control && _control->isEnabled();
}

void RichButton::setGray(bool on)
{
    if (!_gray_root)
        return;
    // Full grey is set only when there is no effect yet, so a rate chosen earlier through
    // setGrayRate survives being switched off and on.
    if (on && !_gray_root->getEffect())
        _gray_root->setGray(1.0f);
    _gray_root->setEnabled(on);
}

void RichButton::setGrayRate(float rate)
{
    if (_gray_root)
        _gray_root->setGray(rate);
}

void RichButton::setButtonState(int state)
{
    switch (state) {
    case BUTTON_NORMAL:
        runAnimation(_normal_name);
        break;
    case BUTTON_PRESSED:
        runAnimationCover(_press_name);
        break;
    case BUTTON_DISABLED:
        runAnimationCover(_disable_name);
        break;
    case BUTTON_SELECTED:
        runAnimationCover(_select_name);
        break;
    default:
        break;
    }
}

void RichButton::setSwallowTouches(bool on)
{
    if (_control)
        _control->setSwallowTouches(on);
}

// Lets one layout hold several sets of animations: the suffix "2" selects "normal2", "press2" and
// so on. The current state is not replayed, so the change shows at the next state.
void RichButton::setAnimationSuffix(const std::string& suffix)
{
    _normal_name = "normal" + suffix;
    _press_name = "press" + suffix;
    _tonormal_name = "tonormal" + suffix;
    _disable_name = "disable" + suffix;
    _select_name = "select" + suffix;
}

int RichButton::eventProc(engine::Ref*, int event)
{
    switch (event) {
    case BUTTON_TOUCH_DOWN:
        _dragged_out = false;
        setButtonState(BUTTON_PRESSED);
        break;
    case BUTTON_DRAG_ENTER:
        setButtonState(BUTTON_PRESSED);
        break;
    case BUTTON_DRAG_EXIT:
    case BUTTON_TOUCH_UP_INSIDE:
        // Once the finger has left, _dragged_out stays set until the next touch down. Sliding back
        // in and releasing shows the press again but does not click.
        if (event == BUTTON_DRAG_EXIT)
            _dragged_out = true;
        // The return animation is optional; a layout without it goes straight to the normal state.
        if (hasAnimation(_tonormal_name))
            runAnimationCover(_tonormal_name);
        else
            setButtonState(BUTTON_NORMAL);
        break;
    case BUTTON_TOUCH_UP_OUTSIDE:
    case BUTTON_TOUCH_CANCEL:
        setButtonState(BUTTON_NORMAL);
        break;
    default:
        break;
    }
    return 0;
}

void RichButton::cancelClick()
{
    // Without a finger down there is no click to cancel, and the animation is left alone.
    // Otherwise the flag makes the coming release pass without a click.
    if (_fingers == 0)
        return;
    _dragged_out = true;
    setButtonState(BUTTON_NORMAL);
}

void RichButton::onButtonEvent(engine::Ref* sender, int event)
{
    // Only the first finger starts a press and only the last one ends it: down (1, handled), down
    // (2, ignored), up (1, ignored), up (0, handled).
    if (event == BUTTON_TOUCH_DOWN && _fingers++ > 0)
        return;
    if (event == BUTTON_TOUCH_UP_INSIDE || event == BUTTON_TOUCH_UP_OUTSIDE || event == BUTTON_TOUCH_CANCEL) {
        if (_fingers > 1) {
            --_fingers;
            return;
        }
        _fingers = 0;
    }
    // A handler may drop the last outside reference to the button, so it is held until the end,
    // and each way out from here needs its release.
    retain();
    int r = eventProc(sender, event);
    // The look has already been updated, but neither handler hears of the release; the player sees
    // a message instead.
    if (event == BUTTON_TOUCH_UP_INSIDE && _coming_soon) {
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(323), 3);
        release();
        return;
    }
    if (!(r & 2) && _handler) {
        // The copy keeps the running function alive if it replaces or clears the button's handler.
        // Its result joins the bits, so a handler returning 1 suppresses the click.
        Handler handler = _handler;
        r |= handler(this, event);
    }
    if (!(r & 1) && event == BUTTON_TOUCH_UP_INSIDE && _click_handler && !_dragged_out) {
        ClickHandler click = _click_handler;
        click(this);
    }
    release();
}

// CheckButton

CheckButton* CheckButton::create()
{
    return engine::createWithInit<CheckButton>();
}

CheckButton* CheckButton::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<CheckButton>(file, owner, "CheckButton");
}

bool CheckButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "check_node") {
        _check_node = node;
        ENGINE_ASSERT(node, "check_node");
        return true;
    }
    return RichButton::onAssignMember(target, name, node);
}

void CheckButton::layout()
{
    RichButton::layout();
    // The starting state comes from the layout: a check mark left visible there means checked.
    if (_check_node && _check_node->isVisible())
        setChecked(true);
}

int CheckButton::eventProc(engine::Ref* sender, int event)
{
    // The base goes first, because it plays the normal or return animation on release and the
    // checked look must come after it.
    RichButton::eventProc(sender, event);
    if (event == BUTTON_TOUCH_UP_INSIDE)
        setChecked(!_checked);
    return 0;
}

void CheckButton::setEnabled(bool on)
{
    if (_control)
        _control->setEnabled(on);
    // Enabling brings back the selected look of a checked button, where the base version would
    // show it as normal.
    setButtonState(!on ? BUTTON_DISABLED : (_checked ? BUTTON_SELECTED : BUTTON_NORMAL));
}

void CheckButton::setChecked(bool on)
{
    _checked = on;
    setButtonState(on ? BUTTON_SELECTED : BUTTON_NORMAL);
    if (_check_node)
        _check_node->setVisible(on);
}

// Changes the state and the check mark without playing an animation.
void CheckButton::setNodeChecked(bool on)
{
    _checked = on;
    if (_check_node)
        _check_node->setVisible(on);
}

// RadioButton

RadioButton* RadioButton::create()
{
    return engine::createWithInit<RadioButton>();
}

RadioButton* RadioButton::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<RadioButton>(file, owner, "RadioButton");
}

RadioButton::~RadioButton() = default;

int RadioButton::eventProc(engine::Ref* sender, int event)
{
    RichButton::eventProc(sender, event);
    if (event == BUTTON_TOUCH_UP_INSIDE) {
        // Taken before setChecked, which would make the answer always yes. Releasing on a button
        // already checked returns 1 and so gives no click, unless repeats are allowed; the general
        // handler is still called.
        int r = _can_repeat ? 0 : (_checked ? 1 : 0);
        setChecked(true);
        return r;
    }
    // The base has just shown the normal state for the abandoned touch, so a checked button gets
    // its selected look back.
    if ((event == BUTTON_TOUCH_UP_OUTSIDE || event == BUTTON_TOUCH_CANCEL) && _checked)
        setButtonState(BUTTON_SELECTED);
    return 0;
}

void RadioButton::setChecked(bool on)
{
    _checked = on;
    setButtonState(on ? BUTTON_SELECTED : BUTTON_NORMAL);
    if (_check_node)
        _check_node->setVisible(on);
    // Only checking is reported. The group unchecks the others through this same method, and
    // reporting that as well would call back into the group.
    if (on && _group)
        _group->onButtonChecked(this);
}

void RadioButton::setGroup(RadioGroup* group)
{
    if (group == _group)
        return;
    // The old group's reference may be the last one, and removal releases it, so the button holds
    // itself during the move.
    retain();
    if (_group) {
        RadioGroup* old = _group;
        // Cleared first, so that the button no longer points to the old group while it is being
        // removed.
        _group = nullptr;
        old->removeRadioButton(this);
    }
    _group = group;
    if (group)
        group->addRadioButton(this);
    release();
}

// RadioGroup

RadioGroup* RadioGroup::create()
{
    auto* group = new RadioGroup();
    group->autorelease();
    return group;
}

RadioGroup::~RadioGroup()
{
    for (RadioButton* button : _buttons) {
        // A button may sit in this list while it belongs to another group; that link must stay.
        if (button->_group == this)
            button->_group = nullptr;
        button->release();
    }
}

void RadioGroup::addRadioButton(RadioButton* button)
{
    if (!button)
        return;
    // Each entry in the list owns one reference, so a button added twice is retained twice.
    button->retain();
    _buttons.push_back(button);
    // A button that already has a group keeps reporting to it; setGroup is the call that moves a
    // button.
    if (!button->_group)
        button->_group = this;
}

void RadioGroup::removeRadioButton(RadioButton* button)
{
    if (button == _checked_button)
        _checked_button = nullptr;
    auto it = std::find(_buttons.begin(), _buttons.end(), button);
    if (it == _buttons.end())
        return;
    _buttons.erase(it);
    // Takes out one entry at a time, and the link goes only with the last entry for this button.
    if (button->_group == this && std::find(_buttons.begin(), _buttons.end(), button) == _buttons.end())
        button->_group = nullptr;
    // Comes last because it may destroy the button.
    button->release();
}

void RadioGroup::onButtonChecked(RadioButton* button)
{
    // Loops over a copy, so a change to the group's list during setChecked does not upset the
    // iteration.
    std::vector<RadioButton*> buttons(_buttons);
    _checked_button = button;
    for (RadioButton* other : buttons)
        if (other != button)
            other->setChecked(false);
}

void RadioGroup::cancelCheckedButton()
{
    if (!_checked_button)
        return;
    RadioButton* button = _checked_button;
    // Forgotten before unchecking, as setChecked(false) does not tell the group.
    _checked_button = nullptr;
    button->setChecked(false);
}
