#include "src/view/town/DialogView.h"

#include <algorithm>

#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "src/control/GameController.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// The dialogs hold no reference of their own here: the panel layer keeps them.
DialogView* s_dialogs[DIALOG_DIRECTION_COUNT] = { nullptr, nullptr };

constexpr int kModalLevel = 30;
// The tag of the carrier of a bubble's pending close.
constexpr int kCloseCarrierTag = 0x5042;
// How far the dialog stands above the foot of the screen.
constexpr float kFootMargin = 24.0f;

bool validDirection(DialogDirection direction)
{
    return direction >= 0 && direction < DIALOG_DIRECTION_COUNT;
}

} // namespace

DialogView* DialogView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<DialogView>(file, owner, "DialogView");
}

DialogView* DialogView::find(DialogDirection direction)
{
    if (!validDirection(direction) || !s_dialogs[direction])
        return nullptr;
    // A dialog out of every layer is on its way out.
    return s_dialogs[direction]->getParent() ? s_dialogs[direction] : nullptr;
}

DialogView* DialogView::instance(DialogDirection direction)
{
    MYLIB_CHECK_RETURN(validDirection(direction), nullptr);
    // The panel layer keeps the dialog: without a game scene there is none to show.
    GameView* root = GameView::singleton();
    engine::Node* layer = root->getLayer(GAME_LAYER_PANEL);
    // A dialog taken out of the panel layer other than by clearDialogs (the layer emptied, a new
    // root view) may still be alive for a moment; it would show nothing, so it is forgotten.
    if (s_dialogs[direction] && !s_dialogs[direction]->getParent())
        s_dialogs[direction] = nullptr;
    if (s_dialogs[direction])
        return s_dialogs[direction];
    if (!layer)
        return nullptr;
    DialogView* dialog = createFromCCB(StringWithFormat("ccb/ui/dialog-%d", int(direction) + 1), nullptr);
    if (!dialog)
        return nullptr;
    dialog->setVisible(false);
    dialog->setSoundFile("media/sound/talking");
    s_dialogs[direction] = dialog;
    // The layout stands on its bottom centre: the dialog sits at the foot of the screen, its frame
    // (as tall as the layout) raised off the edge so that its border shows all round.
    dialog->setPosition(root->getCenter().x, kFootMargin);
    dialog->setLocalZOrder(60);
    root->addSubView(dialog, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    return dialog;
}

DialogView* DialogView::show(DialogDirection direction, const std::string& talker, const std::string& name,
    const std::string& words, const std::string& answer1, const std::string& answer2, const Callback& callback)
{
    DialogView* dialog = instance(direction);
    if (!dialog)
        return nullptr;
    hide(direction == DIALOG_LEFT ? DIALOG_RIGHT : DIALOG_LEFT);
    dialog->play(talker, name, words, answer1, answer2, callback);
    return dialog;
}

void DialogView::hide(DialogDirection direction)
{
    if (DialogView* dialog = find(direction))
        dialog->close();
}

void DialogView::hideAll()
{
    hide(DIALOG_LEFT);
    hide(DIALOG_RIGHT);
}

void DialogView::clearDialogs()
{
    for (DialogView*& dialog : s_dialogs) {
        DialogView* held = dialog;
        dialog = nullptr;
        if (held)
            held->removeFromParent();
    }
}

DialogView::~DialogView()
{
    for (DialogView*& dialog : s_dialogs) {
        if (dialog == this)
            dialog = nullptr;
    }
}

void DialogView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_MODAL_BACK", msg_selector(DialogView::msg_C_MODAL_BACK) } };
    addViewMessages(this, kHandlers);
}

void DialogView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool DialogView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "touch_control") {
            VIEW_BIND_MEMBER(_touch_control, node, "touch_control");
            return true;
        }
        if (name == "word_label") {
            VIEW_BIND_MEMBER(_word_label, node, "word_label");
            return true;
        }
        if (name == "name_label") {
            VIEW_BIND_MEMBER(_name_label, node, "name_label");
            return true;
        }
        if (name == "talker") {
            VIEW_BIND_MEMBER(_talker, node, "talker");
            return true;
        }
        if (name == "click_node") {
            _click_node = node;
            return true;
        }
        if (name == "sel_node") {
            _sel_node = node;
            return true;
        }
        for (int i = 0; i < 2; ++i) {
            if (name == StringWithFormat("sel_button%d", i + 1)) {
                _sel_buttons[i] = dynamic_cast<RichButton*>(node);
                ENGINE_ASSERT(_sel_buttons[i], "sel_button");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler DialogView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onTouchEvent")
        return [this](engine::Ref* sender, engine::Control::EventType event) { onTouchEvent(sender, event); };
    return ViewNode::onResolveControlSelector(target, name);
}

void DialogView::layout()
{
    setTouchEnabled(true);
    for (int i = 0; i < 2; ++i) {
        if (!_sel_buttons[i])
            continue;
        _sel_buttons[i]->setTag(i);
        _sel_buttons[i]->setClickHandler([this](RichButton* button) { chooseAnswer(button->getTag()); });
    }
}

void DialogView::play(const std::string& talker, const std::string& name, const std::string& words,
    const std::string& answer1, const std::string& answer2, const Callback& callback)
{
    _callback = callback;
    const std::string* answers[2] = { &answer1, &answer2 };
    for (int i = 0; i < 2; ++i) {
        if (!_sel_buttons[i])
            continue;
        _sel_buttons[i]->setText(*answers[i]);
        _sel_buttons[i]->setVisible(!answers[i]->empty());
    }
    if (_sel_node)
        _sel_node->setVisible(false);
    if (_talker)
        _talker->setTexture(talker);
    if (_name_label)
        _name_label->setString(name);
    if (_word_label) {
        _word_label->setString(words);
        _word_label->refreshContent();
        _word_label->setVisible(false);
    }
    if (_click_node)
        _click_node->setVisible(false);
    open();
    _rest_text = _word_label ? _word_label->getRestText() : std::string();
    if (!_sound_file.empty())
        AudioMgr::singleton()->playSound(_sound_file, true, 0, 0, 0, 1.0f, 0.0f, 1.0f);
}

void DialogView::open()
{
    setTouchEnabled(true);
    if (getRunningAnimation() == "close") {
        runAnimation("open-2");
        setVisible(true);
        return;
    }
    ViewNode::open();
}

void DialogView::close()
{
    ViewNode::close();
    _callback = nullptr;
}

void DialogView::onOpenEnd(const std::string&)
{
    typePage(true);
}

void DialogView::onCloseEnd(const std::string& name)
{
    ViewNode::onCloseEnd(name);
    setTouchEnabled(false);
}

bool DialogView::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    return _can_touch && ViewNode::onTouchBegan(touch, event);
}

void DialogView::setCanTouch(bool on)
{
    _can_touch = on;
    if (_touch_control)
        _touch_control->setEnabled(on);
}

bool DialogView::hasAnswers() const
{
    for (RichButton* button : _sel_buttons) {
        if (button && button->isVisible())
            return true;
    }
    return false;
}

void DialogView::showPageEnd()
{
    if (_rest_text.empty() && hasAnswers()) {
        if (_sel_node)
            _sel_node->setVisible(true);
    } else if (_can_touch && _click_node) {
        _click_node->setVisible(true);
    }
}

void DialogView::stopTalking()
{
    if (!_sound_file.empty())
        AudioMgr::singleton()->stopSound(_sound_file);
}

void DialogView::typePage(bool first)
{
    if (!_word_label) {
        if (first)
            stopTalking();
        showPageEnd();
        return;
    }
    _word_label->setVisible(true);
    _word_label->playText(_play_speed, 0, [this, first] {
        if (first)
            stopTalking();
        showPageEnd();
    });
}

void DialogView::onTouchEvent(engine::Ref*, engine::Control::EventType)
{
    if (!_can_touch)
        return;
    if (_word_label && _word_label->isPlayingText()) {
        _word_label->finishPlay();
        showPageEnd();
        stopTalking();
        return;
    }
    if (!_rest_text.empty()) {
        if (_click_node)
            _click_node->setVisible(false);
        _word_label->setString(_rest_text);
        _word_label->refreshContent();
        _rest_text = _word_label->getRestText();
        typePage(false);
        return;
    }
    if (hasAnswers()) {
        if (_click_node)
            _click_node->setVisible(false);
        if (_sel_node)
            _sel_node->setVisible(true);
        return;
    }
    Callback callback;
    callback.swap(_callback);
    retain();
    close();
    if (callback)
        callback(0);
    release();
}

void DialogView::chooseAnswer(int index)
{
    Callback callback;
    callback.swap(_callback);
    retain();
    if (_sel_node)
        _sel_node->setVisible(false);
    close();
    if (callback)
        callback(index + 1);
    release();
}

void DialogView::msg_C_MODAL_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    if (controller->getResponseBack() >= kModalLevel)
        return;
    if (!isVisible() || !_can_touch)
        return;
    controller->setResponseBack(kModalLevel);
    onTouchEvent(this, engine::Control::EventType::TOUCH_UP_INSIDE);
}

PopupDialog* PopupDialog::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<PopupDialog>(file, owner, "PopupDialog");
}

PopupDialog* PopupDialog::createWithContent(int direction, const std::string& text, float seconds)
{
    // A bubble has a left and a right layout only: any other side speaks from the left.
    if (direction != DIALOG_LEFT && direction != DIALOG_RIGHT) {
        OutputString(OUTPUT_WARNING, 8, "bubble side %d is neither left nor right, left taken", direction);
        direction = DIALOG_LEFT;
    }
    PopupDialog* bubble = createFromCCB(StringWithFormat("ccb/ui/tips-2-%d", direction + 1), nullptr);
    if (!bubble)
        return nullptr;
    bubble->show(text, seconds);
    return bubble;
}

PopupDialog::~PopupDialog() = default;

bool PopupDialog::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "bar_0") {
            VIEW_BIND_MEMBER(_bar_0, node, "bar_0");
            return true;
        }
        if (name == "bar_1") {
            VIEW_BIND_MEMBER(_bar_1, node, "bar_1");
            return true;
        }
        if (name == "content") {
            VIEW_BIND_MEMBER(_content, node, "content");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void PopupDialog::layout() { }

void PopupDialog::show(const std::string& text, float seconds)
{
    if (!_content || !_bar_0 || !_bar_1)
        return;
    _content->setDimensions(engine::Size(270, 0));
    _content->setString(text);
    _content->refreshContent();
    const engine::Size& real = _content->getRealSize();
    engine::Size frame(std::max(real.width + 32, 90.0f), std::max(real.height + 16, 45.0f));
    _bar_0->setPreferredSize(frame);
    _bar_1->setPreferredSize(frame);
    ViewNode::open();
    // A new line keeps the bubble for its own time: the close of an earlier line is dropped.
    while (engine::Node* pending = getChildByTag(kCloseCarrierTag))
        pending->removeFromParent();
    if (seconds > 0) {
        if (engine::Node* carrier = delayAction(seconds, [this]() { close(); }))
            carrier->setTag(kCloseCarrierTag);
    }
}
