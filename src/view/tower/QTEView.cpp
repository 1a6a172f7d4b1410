/*
 * Runs one quick-time event as a loop between taps and timeline callbacks. open() clears the count
 * and, after a short delay, reset() draws an icon whose number is kept as the icon node's tag.
 * onButton() compares that tag with the tapped button's tag and starts an icon timeline; the
 * callbacks onOK and onOver then draw the next icon or report the outcome. Time running out takes
 * the separate path of onTimeout and onTimeEnd.
 */
#include "src/view/tower/QTEView.h"

#include "engine/seams.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"

namespace
{

// A correct tap within this time of the icon counts as fast.
constexpr double kFastAnswer = 0.8;

// Only differences of this value are used, to measure how long an icon has been shown.
double now()
{
    return LocalTime::singleton()->getCurrentSeconds();
}

} // namespace

QTEView* QTEView::create()
{
    return engine::createWithInit<QTEView>();
}

QTEView* QTEView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<QTEView>(file, owner, "QTEView");
}

void QTEView::onEnter()
{
    ViewNode::onEnter();
}

void QTEView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool QTEView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "answer_root") {
            _answer_root = node;
            ENGINE_ASSERT(node, "answer_root");
            return true;
        }
        // The layout numbers its names from 0, so "qte_button_0" to "qte_button_5" fill the six
        // slots.
        for (int i = 0; i < QTE_BUTTON_COUNT; ++i) {
            if (name == StringWithFormat("qte_root_%d", i)) {
                _roots[i] = node;
                ENGINE_ASSERT(node, "qte_root_%d");
                return true;
            }
            if (name == StringWithFormat("qte_button_%d", i)) {
                VIEW_BIND_MEMBER(_buttons[i], node, "qte_button_%d");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::TimelineCallback QTEView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    // Only names asked of the panel itself are resolved here; the strings must match the callback
    // names in the layouts.
    if (target == this) {
        if (name == "onOK")
            return [this](const std::string&) { onOK(); };
        if (name == "onOver")
            return [this](const std::string&) { onOver(); };
        if (name == "onTimeout")
            return [this](const std::string&) { onTimeout(); };
        if (name == "onTimeEnd")
            return [this](const std::string&) { onTimeEnd(); };
    }
    return ViewNode::onResolveTimelineCallback(target, name);
}

void QTEView::layout()
{
    ViewNode::layout();
    // The panel is passed as the owner of the icon's layout, while the tip below gets none.
    _answer_icon = ShowNode::createFromCCB("ccb/ui/qte-1-1", this);
    if (_answer_icon) {
        // No answer until the first icon is drawn.
        _answer_icon->setTag(0);
        if (_answer_root)
            _answer_root->addChild(_answer_icon);
    }
    _tip = ShowNode::createFromCCB("ccb/object/uieffect-1-7", nullptr);
    if (_tip) {
        _tip->setVisible(false);
        if (_answer_root)
            _answer_root->addChild(_tip);
    }
    for (int i = 0; i < QTE_BUTTON_COUNT; ++i) {
        if (!_buttons[i])
            continue;
        // Tags run from 1 to 6 because 0 on the icon means that there is no answer yet.
        _buttons[i]->setTag(i + 1);
        _buttons[i]->setHandler([this](RichButton* button, int event) { return onButton(button, event); });
    }
}

void QTEView::open()
{
    // The allowed time runs from each opening, however the last event ended.
    if (hasAnimation("open"))
        runAnimationCover("open");
    setVisible(true);
    // A wrong tap, a time out or the final hit leaves the buttons disabled, so each opening must
    // enable them again.
    setButtonEnabled(true);
    _hits = 0;
    if (_answer_icon)
        _answer_icon->setTag(0);
    if (_tip)
        _tip->setVisible(false);
    // Until this call runs the icon's tag stays 0, and onButton() turns taps away.
    delayAction(0.09f, [this] { reset(); });
}

void QTEView::close()
{
    // The closing timeline replaces the running one, so a time out of an event that has ended
    // reports nothing.
    if (hasAnimation("close"))
        runAnimationCover("close");
    setVisible(false);
}

void QTEView::reset()
{
    // The remainder is 0 to 5 and the answer 1 to 6, the range of the button tags. A draw of 14
    // leaves 2, so the answer is 3: the image is "qteicon-1-3.png" and _buttons[2] is correct.
    const int answer = int(engine::arc4random() % QTE_BUTTON_COUNT) + 1;
    _shown_at = now();
    if (!_answer_icon)
        return;
    _answer_icon->setTag(answer);
    _answer_icon->setImageFrame(StringWithFormat("qteicon-1-%d.png", answer));
    if (_answer_icon->hasAnimation("hint"))
        _answer_icon->runAnimationCover("hint");
}

void QTEView::notifyHit(int kind)
{
    if (!_tip)
        return;
    _tip->setVisible(true);
    const char* text = nullptr;
    const char* timeline = nullptr;
    switch (kind) {
    case 0:
        text = "tower_019";
        timeline = "fail";
        break;
    case -1:
        text = "tower_020";
        timeline = "fail";
        break;
    case 1:
        text = "tower_021";
        timeline = "combo";
        break;
    case 2:
        text = "tower_022";
        timeline = "combo";
        break;
    case 3:
        timeline = "done";
        break;
    default:
        return;
    }
    // Kind 3 has no text of its own, so the tip keeps the one set before and only plays "done".
    if (text)
        _tip->setText(NewLocalStringMgr::singleton()->getString(text));
    if (_tip->hasAnimation(timeline))
        _tip->runAnimationCover(timeline);
}

void QTEView::setButtonEnabled(bool on)
{
    for (RichButton* button : _buttons)
        if (button)
            button->setEnabled(on);
}

int QTEView::onButton(RichButton* button, int event)
{
    if (event != BUTTON_TOUCH_DOWN)
        return 0;
    const int ans = getAnswer();
    // With no icon, or before the first draw, the answer is 0 and the tap ends here without
    // counting as wrong.
    MYLIB_CHECK_RETURN(ans > 0, 0);
    if (!button->isEnabled())
        return 0;
    auto play = [this](const char* name) {
        if (_answer_icon && _answer_icon->hasAnimation(name))
            _answer_icon->runAnimationCover(name);
    };
    if (button->getTag() == ans) {
        ++_hits;
        play("ok");
        // With three hits needed, the first and second correct taps show kind 1 or 2, and the
        // third makes _hits 3 and shows kind 3. A tap exactly 0.8 s after the icon still counts as
        // fast.
        if (_hits < _hits_needed) {
            notifyHit(now() - _shown_at <= kFastAnswer ? 2 : 1);
        } else {
            notifyHit(3);
            setButtonEnabled(false);
        }
    } else {
        play("over");
        notifyHit(-1);
        setButtonEnabled(false);
    }
    return 0;
}

void QTEView::onOK()
{
    // Reached from the timeline, after onButton() has counted the hit: a count of 1 or 2 draws a
    // new icon, 3 reports success.
    if (_hits < _hits_needed)
        reset();
    else
        GameController::singleton()->feedbackQTEEnd(1);
}

void QTEView::onOver()
{
    GameController::singleton()->feedbackQTEEnd(-1);
}

void QTEView::onTimeout()
{
    // Locks the buttons and shows the tip only; the controller hears of the time out later, from
    // onTimeEnd().
    setButtonEnabled(false);
    notifyHit(0);
}

void QTEView::onTimeEnd()
{
    GameController::singleton()->feedbackQTEEnd(0);
}
