// The button of every screen: a view built from its own small layout, whose look for each touch
// state is a timeline of that layout ("normal", "press", "tonormal", "disable", "select", with an
// optional suffix) and whose touches come from the control button "control" in it. A click is a
// touch up inside whose touch never left the button; a locked (coming-soon) button shows its
// notice instead. Check buttons add a checked mark; radio buttons keep one checked per group.
// Members are not held: the layout's tree owns them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/control.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/ViewNode.h"

class RichLabel;

enum ButtonEvent {
    BUTTON_TOUCH_DOWN = 1,
    BUTTON_DRAG_INSIDE = 2,
    BUTTON_DRAG_OUTSIDE = 4,
    BUTTON_DRAG_ENTER = 8,
    BUTTON_DRAG_EXIT = 16,
    BUTTON_TOUCH_UP_INSIDE = 32,
    BUTTON_TOUCH_UP_OUTSIDE = 64,
    BUTTON_TOUCH_CANCEL = 128,
};

enum ButtonState { BUTTON_NORMAL = 1, BUTTON_PRESSED = 2, BUTTON_DISABLED = 4, BUTTON_SELECTED = 8 };

class RichButton : public ViewNode
{
public:
    // Bit 0 of the answer: no click for this event.
    using Handler = std::function<int(RichButton* button, int event)>;
    using ClickHandler = std::function<void(RichButton* button)>;

    static RichButton* create();
    static RichButton* createFromCCB(const std::string& file, engine::Ref* owner);
    RichButton();

    void setContentSize(const engine::Size& size) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;

    // The look's answer to an event; bit 1 of the answer: the raw handler is not called.
    virtual int eventProc(engine::Ref* sender, int event);
    virtual void setText(const std::string& text);
    virtual void setText2(const std::string& text);
    virtual void setTextColor(const engine::Color4B& color);
    virtual void setText2Color(const engine::Color4B& color);
    virtual void setRichText(const std::string& text);
    virtual void setImage(const std::string& file);
    virtual void setImageFrame(const std::string& frame);
    virtual void setImageVisible(bool visible);
    virtual void setImage2(const std::string& file);
    virtual void setImage2Frame(const std::string& frame);
    virtual void setImage2Visible(bool visible);
    virtual void setEnabled(bool on);
    virtual void setEnabledAutoGray(bool on);
    virtual void setControlEnabled(bool on);
    virtual bool isEnabled() const;
    virtual void setGray(bool on);
    virtual void setGrayRate(float rate);
    virtual void setButtonState(int state);
    virtual void setSwallowTouches(bool on);
    virtual void setAnimationSuffix(const std::string& suffix);
    // Entry of every event of the control. A press is one press however many fingers hold the
    // control: a second finger's down and the ups of all but the last finger are passed over.
    virtual void onButtonEvent(engine::Ref* sender, int event);
    // The touch that holds the button is taken by a container that drags: its end clicks nothing.
    void cancelClick();
    virtual bool getComingSoon() const { return _coming_soon; }
    virtual void setComingSoon(bool on) { _coming_soon = on; }

    void setNewsVisible(bool visible);
    void setHandler(const Handler& handler) { _handler = handler; }
    void setClickHandler(const ClickHandler& handler) { _click_handler = handler; }
    std::string getText() const;
    engine::ControlButton* getControl() const { return _control; }
    EffectNode* getGrayRoot() const { return _gray_root; }

protected:
    bool _coming_soon = false;
    Handler _handler;
    ClickHandler _click_handler;
    engine::Label* _text_label = nullptr;
    engine::Label* _text_label2 = nullptr;
    RichLabel* _rich_text = nullptr;
    engine::Sprite* _image = nullptr;
    engine::Sprite* _image2 = nullptr;
    engine::ControlButton* _control = nullptr;
    EffectNode* _gray_root = nullptr;
    engine::Node* _new_node = nullptr;
    std::string _normal_name, _press_name, _tonormal_name, _disable_name, _select_name;
    bool _dragged_out = false;
    // Fingers holding the control now.
    int _fingers = 0;
};

class CheckButton : public RichButton
{
public:
    static CheckButton* create();
    static CheckButton* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    int eventProc(engine::Ref* sender, int event) override;
    void setEnabled(bool on) override;
    virtual void setChecked(bool on);
    virtual void setNodeChecked(bool on);
    virtual bool getChecked() const { return _checked; }

protected:
    bool _checked = false;
    engine::Node* _check_node = nullptr;
};

class RadioGroup;

class RadioButton : public CheckButton
{
public:
    static RadioButton* create();
    static RadioButton* createFromCCB(const std::string& file, engine::Ref* owner);
    ~RadioButton() override;

    int eventProc(engine::Ref* sender, int event) override;
    void setChecked(bool on) override;
    virtual bool getCanRepeat() const { return _can_repeat; }
    virtual void setCanRepeat(bool on) { _can_repeat = on; }
    void setGroup(RadioGroup* group);
    RadioGroup* getGroup() const { return _group; }

private:
    friend class RadioGroup;
    bool _can_repeat = true;
    RadioGroup* _group = nullptr;
};

// At most one of its buttons is checked; it holds each button while the button is in it.
class RadioGroup : public engine::Ref
{
public:
    static RadioGroup* create();
    ~RadioGroup() override;

    void addRadioButton(RadioButton* button);
    void removeRadioButton(RadioButton* button);
    void onButtonChecked(RadioButton* button);
    RadioButton* getCheckedButton() const { return _checked_button; }
    void cancelCheckedButton();
    const std::vector<RadioButton*>& getButtons() const { return _buttons; }

private:
    RadioGroup() = default;
    std::vector<RadioButton*> _buttons;
    RadioButton* _checked_button = nullptr;
};

class RichButtonLoader : public NodeLoaderOf<RichButton>
{
public:
    static RichButtonLoader* create() { return createLoader<RichButtonLoader>(); }
};

class CheckButtonLoader : public NodeLoaderOf<CheckButton>
{
public:
    static CheckButtonLoader* create() { return createLoader<CheckButtonLoader>(); }
};

class RadioButtonLoader : public NodeLoaderOf<RadioButton>
{
public:
    static RadioButtonLoader* create() { return createLoader<RadioButtonLoader>(); }
};
