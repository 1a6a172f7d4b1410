// Controls: layers that turn one-by-one touches into control events, one bit each (touch down 1,
// drag inside 2, drag outside 4, drag enter 8, drag exit 16, touch up inside 32, touch up outside
// 64, cancel 128), sent to the handlers registered for them. A control takes a touch that begins
// inside its content box while it is enabled and it and its ancestors are visible; it swallows the
// touches it takes unless told not to. The control button adds a title and a background per state
// and a preferred size.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"

namespace engine
{

class Control : public Layer
{
public:
    enum class EventType : unsigned {
        TOUCH_DOWN = 1,
        DRAG_INSIDE = 2,
        DRAG_OUTSIDE = 4,
        DRAG_ENTER = 8,
        DRAG_EXIT = 16,
        TOUCH_UP_INSIDE = 32,
        TOUCH_UP_OUTSIDE = 64,
        TOUCH_CANCEL = 128,
        VALUE_CHANGED = 256,
    };
    enum class State : unsigned { NORMAL = 1, HIGH_LIGHTED = 2, DISABLED = 4, SELECTED = 8 };
    using Handler = std::function<void(Ref* sender, EventType event)>;

    static Control* create();
    bool init() override;

    // Calls the handler for every event whose bit is in `events`; the target names the registration.
    void addTargetWithActionForControlEvents(Ref* target, const Handler& handler, unsigned events);
    void removeTargetWithActionForControlEvents(Ref* target, unsigned events);
    void sendActionsForControlEvents(unsigned events);

    virtual void setEnabled(bool on);
    bool isEnabled() const { return _enabled; }
    virtual void setSelected(bool on) { _selected = on; }
    bool isSelected() const { return _selected; }
    virtual void setHighlighted(bool on) { _highlighted = on; }
    bool isHighlighted() const { return _highlighted; }
    State getState() const;
    bool isTouchInside(Touch* touch) const;
    void setSwallowTouches(bool on) { setSwallowsTouches(on); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    struct Registration {
        Ref* target;
        Handler handler;
        unsigned events;
    };
    std::vector<Registration> _registrations;
    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
    bool _pushed = false;
};

class ControlButton : public Control
{
public:
    static ControlButton* create();
    static ControlButton* create(const std::string& title, const std::string& font, float fontSize);
    ~ControlButton() override;
    bool init() override;

    void setTitleForState(const std::string& title, State state);
    std::string getTitleForState(State state) const;
    void setTitleColorForState(const Color3B& color, State state);
    void setTitleTTFForState(const std::string& font, State state);
    void setTitleTTFSizeForState(float size, State state);
    void setBackgroundSpriteFrameForState(SpriteFrame* frame, State state);
    Scale9Sprite* getBackgroundSpriteForState(State state) const;
    Label* getTitleLabel() const { return _title_label; }
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return _preferred_size; }
    void setZoomOnTouchDown(bool on) { _zoom_on_touch_down = on; }
    bool getZoomOnTouchDown() const { return _zoom_on_touch_down; }
    void setLabelAnchorPoint(const Vec2& anchor);

    void setEnabled(bool on) override;
    void setSelected(bool on) override;
    void setHighlighted(bool on) override;
    void setContentSize(const Size& size) override;

private:
    void needsLayout();

    Label* _title_label = nullptr;
    std::map<unsigned, std::string> _titles;
    std::map<unsigned, Color3B> _title_colors;
    std::map<unsigned, Scale9Sprite*> _backgrounds;
    Size _preferred_size;
    bool _zoom_on_touch_down = false;
};

} // namespace engine
