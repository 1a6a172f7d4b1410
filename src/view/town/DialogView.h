// The story's talk dialog: the talker's picture and name and the words, typed out at the play speed
// with a looping talking sound, paged when they do not fit, and ended by a tap or by one of two
// answers. There is one dialog per side (left and right), made on first use in the panel layer and
// kept there until clearDialogs; showing one side closes the other. The answer callback hears how a
// line ended (0 without an answer, 1 or 2 for the answer taken); a line that is hidden, replaced
// or closed otherwise drops its callback without calling it.
//
// The speech bubble: a nine-slice frame sized to a short mark-up text, shown over a unit or a
// character and closed again after a number of seconds. Its layout "ccb/ui/tips-2-%d" is chosen by
// the direction (0 left, 1 right) + 1; members "bar_0", "bar_1" (the frames) and "content".
#pragma once

#include <functional>
#include <string>

#include "engine/control.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

enum DialogDirection : int {
    DIALOG_LEFT = 0,
    DIALOG_RIGHT = 1,
};

// The sides the dialog store holds.
constexpr int DIALOG_DIRECTION_COUNT = 2;

class DialogView : public ViewNode
{
public:
    using Callback = std::function<void(int outcome)>;

    static DialogView* createFromCCB(const std::string& file, engine::Ref* owner);
    // The dialog of the side, made from "ccb/ui/dialog-%d" (side + 1) and added to the panel layer
    // on first use; null for another side or when the layout cannot be read.
    static DialogView* instance(DialogDirection direction);
    // Closes the other side's dialog and plays the line on this side's.
    static DialogView* show(DialogDirection direction, const std::string& talker, const std::string& name,
        const std::string& words, const std::string& answer1, const std::string& answer2, const Callback& callback);
    static void hide(DialogDirection direction);
    static void hideAll();
    // Takes both dialogs out of the scene and forgets them.
    static void clearDialogs();
    // The side's dialog when it was made, else null; never makes one.
    static DialogView* find(DialogDirection direction);

    DialogView() = default;
    ~DialogView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;
    void close() override;
    void onOpenEnd(const std::string& name) override;
    void onCloseEnd(const std::string& name) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    virtual void msg_C_MODAL_BACK(unsigned msg, engine::Ref* payload);
    virtual const std::string& getSoundFile() const { return _sound_file; }
    virtual void setSoundFile(const std::string& file) { _sound_file = file; }
    virtual float getPlaySpeed() const { return _play_speed; }
    virtual void setPlaySpeed(float speed) { _play_speed = speed; }

    void play(const std::string& talker, const std::string& name, const std::string& words, const std::string& answer1,
        const std::string& answer2, const Callback& callback);
    void setCanTouch(bool on);
    bool getCanTouch() const { return _can_touch; }
    // The tap on the dialog.
    void onTouchEvent(engine::Ref* sender, engine::Control::EventType event);
    // An answer button taken: index 0 or 1.
    void chooseAnswer(int index);

    RichLabel* getWordLabel() const { return _word_label; }
    engine::Label* getNameLabel() const { return _name_label; }
    engine::Sprite* getTalker() const { return _talker; }
    engine::Node* getClickNode() const { return _click_node; }
    engine::Node* getSelectionNode() const { return _sel_node; }
    RichButton* getAnswerButton(int index) const { return index == 0 || index == 1 ? _sel_buttons[index] : nullptr; }
    const std::string& getRestText() const { return _rest_text; }

private:
    bool hasAnswers() const;
    // The end of a page's typing: the answers after the last page, else the tap mark.
    void showPageEnd();
    void typePage(bool first);
    void stopTalking();

    std::string _sound_file;
    float _play_speed = 50.0f;
    bool _can_touch = true;
    engine::Control* _touch_control = nullptr;
    RichLabel* _word_label = nullptr;
    engine::Label* _name_label = nullptr;
    engine::Sprite* _talker = nullptr;
    engine::Node* _click_node = nullptr;
    engine::Node* _sel_node = nullptr;
    std::string _rest_text;
    RichButton* _sel_buttons[2] = { nullptr, nullptr };
    Callback _callback;
};

class PopupDialog : public ViewNode
{
public:
    static PopupDialog* createFromCCB(const std::string& file, engine::Ref* owner);
    // The bubble of a direction showing the text; null when its layout cannot be read.
    static PopupDialog* createWithContent(int direction, const std::string& text, float seconds);

    PopupDialog() = default;
    ~PopupDialog() override;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    void show(const std::string& text, float seconds);

    RichLabel* getContent() const { return _content; }
    engine::Scale9Sprite* getFrame(int index) const { return index == 0 ? _bar_0 : index == 1 ? _bar_1 : nullptr; }

private:
    engine::Scale9Sprite* _bar_0 = nullptr;
    engine::Scale9Sprite* _bar_1 = nullptr;
    RichLabel* _content = nullptr;
};
