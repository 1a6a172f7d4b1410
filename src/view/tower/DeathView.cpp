/*
 * Runs the choice between revival and death as a two-button radio group in which the number of
 * selections in a row acts as the confirmation. DeathButton::setChecked keeps that number, and the
 * tap handlers of DeathView act once it reaches 2. A paid revival then waits for the
 * C_HERO_RESURGE message, while a death closes the window directly. Both paths set _decided, which
 * stops later taps and the timed selection, and onCloseEnd reports _revived to the callback.
 */
#include "src/view/tower/DeathView.h"

#include "mylib/common/mylib.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kReviveTag = 1;
constexpr int kDieTag = 2;
constexpr float kAutoSelectSeconds = 5.0f;

} // namespace

// DeathButton

DeathButton* DeathButton::create()
{
    return engine::createWithInit<DeathButton>();
}

bool DeathButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // Binds hint_root_0 to hint_root_2 to the array by their number; names not handled here go
        // on to the base class.
        for (int i = 0; i < 3; ++i) {
            if (name == StringWithFormat("hint_root_%d", i)) {
                _hint_roots[i] = node;
                ENGINE_ASSERT(node, name.c_str());
                return true;
            }
        }
        if (name == "diamond_node" || name == "item_node") {
            (name == "diamond_node" ? _diamond_node : _item_node) = node;
            ENGINE_ASSERT(node, name.c_str());
            return true;
        }
    }
    return RadioButton::onAssignMember(target, name, node);
}

void DeathButton::layout()
{
    CheckButton::layout();
    for (engine::Node* hint : _hint_roots)
        if (hint)
            hint->setVisible(_checked);
}

int DeathButton::eventProc(engine::Ref* sender, int event)
{
    return RadioButton::eventProc(sender, event);
}

void DeathButton::setChecked(bool on)
{
    RadioButton::setChecked(on);
    for (engine::Node* hint : _hint_roots)
        if (hint)
            hint->setVisible(on);
    // Losing the selection starts the count afresh, so two taps with the other button chosen in
    // between do not add up to a confirmation.
    if (!on) {
        _check_count = 0;
        return;
    }
    // Read before the count goes up: the change from 0 to 1 plays the effect, a repeat from 1 to 2
    // does not.
    const bool first = _check_count == 0;
    if (_check_count < INT32_MAX)
        ++_check_count;
    // The tag picks the effect's file. DeathView::layout gives tag 1 to the revive button and 2 to
    // the die button; an untagged button below 1 plays none.
    if (first && getTag() >= 1) {
        if (ViewNode* effect = ViewNode::createFromCCB(StringWithFormat("ccb/object/uieffect-16-%d", getTag()), nullptr)) {
            effect->setAutoRemove(true);
            const engine::Size& size = getContentSize();
            effect->setPosition(size.width / 2, size.height / 2);
            addChild(effect);
        }
    }
}

void DeathButton::setResurgeCost(const GameAsset& asset)
{
    // Another asset type leaves the icons and the price text as they were.
    if (asset.type != ASSET_ITEM && asset.type != ASSET_DIAMOND)
        return;
    if (_diamond_node)
        _diamond_node->setVisible(asset.type == ASSET_DIAMOND);
    if (_item_node)
        _item_node->setVisible(asset.type == ASSET_ITEM);
    setText(StringWithFormat("%d", asset.count));
}

// DeathView

DeathView* DeathView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<DeathView>(file, owner, "DeathView");
}

DeathView::~DeathView()
{
    engine::safeRelease(_radio_group);
}

bool DeathView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "death_root") {
            _death_root = node;
            ENGINE_ASSERT(node, "death_root");
            return true;
        }
        if (name == "resurge_button") {
            VIEW_BIND_MEMBER(_revive_button, node, "resurge_button");
            return true;
        }
        if (name == "die_button") {
            VIEW_BIND_MEMBER(_die_button, node, "die_button");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void DeathView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_HERO_RESURGE", msg_selector(DeathView::msg_C_HERO_RESURGE) } };
    addViewMessages(this, kHandlers);
}

void DeathView::onExit()
{
    // Undoes the registration of onEnter, so no message reaches the window after it has left the
    // scene.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void DeathView::layout()
{
    ViewNode::layout();
    if (_death_root) {
        const std::string lang = NewLocalStringMgr::singleton()->getString("lang");
        // This node is shown just for the two language codes zhs and zht.
        _death_root->setVisible(lang == "zhs" || lang == "zht");
    }
    // Created once and kept if layout runs again; the destructor drops the reference taken here.
    if (!_radio_group) {
        _radio_group = RadioGroup::create();
        _radio_group->retain();
    }
    if (_revive_button) {
        _revive_button->setGroup(_radio_group);
        // The second tap falls on a button that is already selected, so repeats must be allowed
        // for the count to reach 2.
        _revive_button->setCanRepeat(true);
        _revive_button->setTag(kReviveTag);
        if (MyPlayer* player = GameController::singleton()->getMyPlayer())
            _revive_button->setResurgeCost(player->getResurgeCost());
        _revive_button->setClickHandler([this](RichButton*) { onReviveTap(); });
    }
    if (_die_button) {
        _die_button->setGroup(_radio_group);
        _die_button->setCanRepeat(true);
        _die_button->setTag(kDieTag);
        _die_button->setClickHandler([this](RichButton*) { onDieTap(); });
    }
    // A timer that fires late does no harm, as autoSelect checks the state again before it
    // selects.
    delayAction(kAutoSelectSeconds, [this] { autoSelect(); });
}

void DeathView::onReviveTap()
{
    // A count of 1 is a mere selection, whether by tap or by autoSelect; paying needs at least 2.
    if (_decided || !_revive_button || _revive_button->getCheckCount() <= 1)
        return;
    const int code = GameController::singleton()->feedbackResurgeHero();
    if (code == 0) {
        // Paid: the revival's message ends the window; a tap meanwhile must not pay again.
        _decided = true;
        return;
    }
    // After a failure _decided stays false, so the player can try again or choose death. Codes 1
    // and 8 bring up no message here.
    if (code != 1 && code != 8)
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3.0f);
}

void DeathView::onDieTap()
{
    if (_decided || !_die_button || _die_button->getCheckCount() < 2)
        return;
    // Set before the closing animations start, so a tap during them cannot pay for a revival.
    _decided = true;
    _revived = false;
    _die_button->close();
    if (_revive_button)
        _revive_button->runAnimation("ban");
    close();
}

void DeathView::autoSelect()
{
    // A selection already made on either button is left alone, and so is its count.
    if (_decided || !_revive_button || _revive_button->getChecked())
        return;
    if (_die_button && _die_button->getChecked())
        return;
    _revive_button->setChecked(true);
}

void DeathView::msg_C_HERO_RESURGE(unsigned, engine::Ref*)
{
    // Set here as well, because the message may come without a paid tap in this window; a pending
    // autoSelect then does nothing.
    _decided = true;
    _revived = true;
    if (_revive_button)
        _revive_button->close();
    if (_die_button)
        _die_button->runAnimation("ban");
    runAnimation("back");
}

void DeathView::onCloseEnd(const std::string&)
{
    // More than one timeline end may arrive; the flag lets the callback run for the first alone.
    if (_ended)
        return;
    _ended = true;
    // Keeps the window alive to the end of this method, since the callback or removeFromParent may
    // drop the last other reference.
    retain();
    if (_close_callback) {
        // The callback is copied because it may call setCloseCallback, which would replace the
        // function while it runs.
        std::function<void(bool)> callback = _close_callback;
        callback(_revived);
    }
    removeFromParent();
    release();
}
