/*
 * Turns touches into state changes and handler calls, and lays out a button to match its state.
 * The touch callbacks update the pushed and highlighted flags first and then send one event bit to
 * the registrations. The button overrides the state and size setters so that each ends in
 * needsLayout, which picks the title, colour and background again from per-state maps. Those maps
 * are keyed by the numeric state value and fall back to the normal state.
 */
#include "engine/control.h"

namespace engine
{

Control* Control::create()
{
    return createWithInit<Control>();
}

bool Control::init()
{
    if (!Layer::init())
        return false;
    // Position now names the centre: a 200 by 100 control at (300, 400) covers x 200 to 400 and y
    // 350 to 450.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size());
    setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    setTouchEnabled(true);
    return true;
}

// An empty handler or an empty mask is ignored. The target is not retained here; it serves as the
// key for removal, and one target may have several registrations.
void Control::addTargetWithActionForControlEvents(Ref* target, const Handler& handler, unsigned events)
{
    if (handler && events)
        _registrations.push_back(Registration { target, handler, events });
}

void Control::removeTargetWithActionForControlEvents(Ref* target, unsigned events)
{
    for (auto it = _registrations.begin(); it != _registrations.end();) {
        if (it->target == target) {
            // Only the given bits are cleared: a mask of 33 with 1 removed becomes 32 and stays
            // registered. The entry goes when no bit is left.
            it->events &= ~events;
            if (it->events == 0) {
                it = _registrations.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // A handler may drop the last outside reference to this control, so it holds itself until the
    // loop is over.
    retain();
    // Handlers may add or remove registrations while they run. The loop walks a copy, so such
    // changes take effect from the next send.
    std::vector<Registration> registrations(_registrations);
    // Events go out one bit at a time from the lowest up: a mask of 33 calls all touch-down
    // handlers (1) before any touch-up-inside handler (32).
    for (unsigned bit = 1; bit <= unsigned(EventType::VALUE_CHANGED); bit <<= 1) {
        if (!(events & bit))
            continue;
        for (const Registration& r : registrations)
            if (r.events & bit)
                r.handler(this, EventType(bit));
    }
    release();
}

void Control::setEnabled(bool on)
{
    _enabled = on;
}

// The flags can be set together, so the order of the tests decides: disabled wins over selected,
// and selected over highlighted.
Control::State Control::getState() const
{
    if (!_enabled)
        return State::DISABLED;
    if (_selected)
        return State::SELECTED;
    if (_highlighted)
        return State::HIGH_LIGHTED;
    return State::NORMAL;
}

bool Control::isTouchInside(Touch* touch) const
{
    if (!touch)
        return false;
    // The test runs in the control's own space, where the box starts at the origin whatever the
    // node's position.
    Vec2 p = convertToNodeSpace(touch->getLocation());
    return Rect(Vec2(), getContentSize()).containsPoint(p);
}

bool Control::onTouchBegan(Touch* touch, Event*)
{
    if (!isTouchInside(touch) || !_enabled || !isVisibleWithAncestors())
        return false;
    _pushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(unsigned(EventType::TOUCH_DOWN));
    return true;
}

void Control::onTouchMoved(Touch* touch, Event*)
{
    // A control that is disabled, selected or not pushed sends no drag events and only loses its
    // highlight.
    if (!_enabled || !_pushed || _selected) {
        if (_highlighted)
            setHighlighted(false);
        return;
    }
    bool inside = isTouchInside(touch);
    // The highlight flag remembers whether the last position was inside. After touch down, moving
    // out sends DRAG_EXIT, further moves outside send DRAG_OUTSIDE, coming back sends DRAG_ENTER,
    // and then DRAG_INSIDE follows.
    if (inside && !_highlighted) {
        setHighlighted(true);
        sendActionsForControlEvents(unsigned(EventType::DRAG_ENTER));
    } else if (inside) {
        sendActionsForControlEvents(unsigned(EventType::DRAG_INSIDE));
    } else if (_highlighted) {
        setHighlighted(false);
        sendActionsForControlEvents(unsigned(EventType::DRAG_EXIT));
    } else {
        sendActionsForControlEvents(unsigned(EventType::DRAG_OUTSIDE));
    }
}

void Control::onTouchEnded(Touch* touch, Event*)
{
    // The flags are reset before the event is sent, so handlers see the released state. The inside
    // test also comes after the reset and so measures a zoomed button at its normal scale.
    _pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(
        unsigned(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE));
}

void Control::onTouchCancelled(Touch*, Event*)
{
    _pushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(unsigned(EventType::TOUCH_CANCEL));
}

ControlButton* ControlButton::create()
{
    return createWithInit<ControlButton>();
}

ControlButton* ControlButton::create(const std::string& title, const std::string& font, float fontSize)
{
    ControlButton* button = create();
    if (button) {
        button->_title_label->setSystemFontName(font);
        button->_title_label->setSystemFontSize(fontSize);
        button->setTitleForState(title, State::NORMAL);
    }
    return button;
}

// The map holds its own reference to each background, apart from the child list, and gives it back
// here.
ControlButton::~ControlButton()
{
    for (auto& entry : _backgrounds)
        entry.second->release();
}

bool ControlButton::init()
{
    if (!Control::init())
        return false;
    _title_label = Label::createWithSystemFont("", "", 24);
    // The title sits at z order 1 and the backgrounds at -1, so the text is drawn over them.
    addChild(_title_label, 1);
    return true;
}

void ControlButton::setTitleForState(const std::string& title, State state)
{
    _titles[unsigned(state)] = title;
    needsLayout();
}

std::string ControlButton::getTitleForState(State state) const
{
    auto it = _titles.find(unsigned(state));
    if (it != _titles.end())
        return it->second;
    it = _titles.find(unsigned(State::NORMAL));
    return it == _titles.end() ? std::string() : it->second;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state)
{
    _title_colors[unsigned(state)] = color;
    needsLayout();
}

// One label serves all states, so the font applies whichever state is passed; the same holds for
// the size setter.
void ControlButton::setTitleTTFForState(const std::string& font, State)
{
    _title_label->setSystemFontName(font);
    needsLayout();
}

void ControlButton::setTitleTTFSizeForState(float size, State)
{
    _title_label->setSystemFontSize(size);
    needsLayout();
}

// Replaces the state's background; a null frame just removes it. The old sprite leaves the child
// list before the map's reference is released.
void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* frame, State state)
{
    Scale9Sprite* sprite = frame ? Scale9Sprite::createWithSpriteFrame(frame) : nullptr;
    auto it = _backgrounds.find(unsigned(state));
    if (it != _backgrounds.end()) {
        it->second->removeFromParent();
        it->second->release();
        _backgrounds.erase(it);
    }
    if (sprite) {
        sprite->retain();
        _backgrounds[unsigned(state)] = sprite;
        addChild(sprite, -1);
    }
    needsLayout();
}

Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) const
{
    auto it = _backgrounds.find(unsigned(state));
    return it == _backgrounds.end() ? nullptr : it->second;
}

void ControlButton::setPreferredSize(const Size& size)
{
    _preferred_size = size;
    setContentSize(size);
}

void ControlButton::setLabelAnchorPoint(const Vec2& anchor)
{
    _title_label->setAnchorPoint(anchor);
    needsLayout();
}

void ControlButton::setEnabled(bool on)
{
    Control::setEnabled(on);
    needsLayout();
}

void ControlButton::setSelected(bool on)
{
    Control::setSelected(on);
    needsLayout();
}

void ControlButton::setHighlighted(bool on)
{
    Control::setHighlighted(on);
    if (_zoom_on_touch_down)
        setScale(on ? 1.1f : 1.0f);
    needsLayout();
}

void ControlButton::setContentSize(const Size& size)
{
    Control::setContentSize(size);
    needsLayout();
}

void ControlButton::needsLayout()
{
    // Control::init sets the content size through the virtual setter, which lands here before the
    // title label has been created.
    if (!_title_label)
        return;
    State state = getState();
    _title_label->setString(getTitleForState(state));
    auto color = _title_colors.find(unsigned(state));
    if (color == _title_colors.end())
        color = _title_colors.find(unsigned(State::NORMAL));
    if (color != _title_colors.end())
        _title_label->setColor(color->second);
    Size size = getContentSize();
    _title_label->setPosition(size.width / 2, size.height / 2);
    Scale9Sprite* shown = getBackgroundSpriteForState(state);
    // With backgrounds for normal and disabled only, a highlighted button shows the normal one and
    // hides the other. If there is no normal one either, all are hidden.
    if (!shown)
        shown = getBackgroundSpriteForState(State::NORMAL);
    for (auto& entry : _backgrounds) {
        entry.second->setVisible(entry.second == shown);
        entry.second->setPreferredSize(size);
        entry.second->setPosition(size.width / 2, size.height / 2);
    }
}

} // namespace engine
