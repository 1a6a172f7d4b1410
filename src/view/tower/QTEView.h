// The quick-time panel of a boss floor: while the game runs at a tenth of its speed, the player taps
// among six buttons the one whose icon is shown, three times in a row, before the time runs out.
// The panel reports the outcome to the controller (1 success, 0 time out, -1 wrong button); the
// tower scene opens and closes it on the quick-time messages.
#pragma once

#include "mylib/component/RichButton.h"
#include "mylib/component/ShowNode.h"
#include "mylib/component/ViewNode.h"

constexpr int QTE_BUTTON_COUNT = 6;

class QTEView : public ViewNode
{
public:
    static QTEView* create();
    static QTEView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;
    void close() override;

    // A new icon to answer.
    void reset();
    // The tip of a result: 0 time out, -1 wrong button, 1 correct, 2 correct and fast, 3 done.
    void notifyHit(int kind);
    void setButtonEnabled(bool on);

    RichButton* getButton(int i) const { return i >= 0 && i < QTE_BUTTON_COUNT ? _buttons[i] : nullptr; }
    ShowNode* getAnswerIcon() const { return _answer_icon; }
    ShowNode* getTip() const { return _tip; }
    int getHits() const { return _hits; }
    int getAnswer() const { return _answer_icon ? _answer_icon->getTag() : 0; }

private:
    int onButton(RichButton* button, int event);
    void onOK();
    void onOver();
    void onTimeout();
    void onTimeEnd();

    engine::Node* _roots[QTE_BUTTON_COUNT] = {};
    RichButton* _buttons[QTE_BUTTON_COUNT] = {};
    engine::Node* _answer_root = nullptr;
    ShowNode* _answer_icon = nullptr;
    ShowNode* _tip = nullptr;
    int _hits = 0;
    int _hits_needed = 3;
    double _shown_at = 0;
};

class QTEViewLoader : public NodeLoaderOf<QTEView>
{
public:
    static QTEViewLoader* create() { return createLoader<QTEViewLoader>(); }
};
