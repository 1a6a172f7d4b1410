/*
 * Keeps a screen's top bar in step with the player. The layout loader first hands over the named
 * nodes through onAssignMember, then layout sets the starting state and creates the experience
 * ring. From onEnter to onExit, messages drive the rest: asset and attribute changes lead to
 * updateInfo, server messages switch badges and the first-gift button, and the blur messages
 * animate the effect root. The gold and diamond labels' own texts serve as the record of what was
 * last shown. Nodes may be missing, so code that uses one tests it first.
 */
#include "src/view/BackView.h"

#include <cstdlib>

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "mylib/component/CustomAction.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/MessageView.h"
#include "src/view/ViewMessages.h"

namespace
{

const engine::Color4B kOrange(255, 140, 0, 255);
const engine::Color3B kRed(255, 0, 0);

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

// Reads the number back from the label's text; a text that does not start with a number counts as
// 0. During a roll this is the number reached so far, not the target.
int shownNumber(engine::Label* label)
{
    return int(std::strtol(label->getString().c_str(), nullptr, 10));
}

// Stops a running roll first, so that two never write the same label. The new one starts where the
// old one stood: if gold rolls from 100 to 200 and changes to 250 when the label shows 130, it
// goes from 130 to 250. Other actions on the label are stopped too.
void rollTo(engine::Label* label, int value)
{
    label->stopAllActions();
    label->runAction(ScrollNumber::create(0.3f, label, shownNumber(label), value));
}

} // namespace

BackView::BackView()
    : _timer(new MyTimer(true))
{
}

BackView::~BackView()
{
    // Releases the reference that the constructor's new created.
    engine::safeRelease(_timer);
}

// Binds a node of the layout to the field of the same name. Targets other than this view and names
// not found in the tables go on to ViewNode. A node of the wrong class becomes null in the cast
// and trips the assertion.
bool BackView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    struct Button {
        const char* name;
        RichButton** field;
    };
    // Holds addresses of this object's fields, so the table is built on each call and must not
    // become static. A new button belongs here and in getButton.
    const Button buttons[] = { { "setting_button", &_setting_button }, { "buygold_button", &_buygold_button },
        { "ad_button", &_ad_button }, { "mission_button", &_mission_button }, { "fashion_button", &_fashion_button },
        { "_mowang_button", &_mowang_button }, { "level_button", &_level_button }, { "first_button", &_first_button } };
    for (const Button& b : buttons) {
        if (name == b.name) {
            *b.field = dynamic_cast<RichButton*>(node);
            ENGINE_ASSERT(*b.field, b.name);
            return true;
        }
    }
    struct Label {
        const char* name;
        engine::Label** field;
    };
    const Label labels[]
        = { { "gold_label", &_gold_label }, { "diamond_label", &_diamond_label }, { "level_label", &_level_label } };
    for (const Label& l : labels) {
        if (name == l.name) {
            *l.field = dynamic_cast<engine::Label*>(node);
            ENGINE_ASSERT(*l.field, l.name);
            return true;
        }
    }
    if (name == "eff_root") {
        VIEW_BIND_MEMBER(_eff_root, node, "eff_root");
        return true;
    }
    struct Root {
        const char* name;
        engine::Node** field;
    };
    const Root roots[]
        = { { "exp_bar_root", &_exp_bar_root }, { "window_root", &_window_root }, { "crystal_root", &_crystal_root } };
    for (const Root& r : roots) {
        if (name == r.name) {
            *r.field = node;
            ENGINE_ASSERT(node, r.name);
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Null means either an unknown name or a button that the layout did not supply.
RichButton* BackView::getButton(const std::string& member) const
{
    const std::pair<const char*, RichButton*> buttons[] = { { "setting_button", _setting_button },
        { "buygold_button", _buygold_button }, { "ad_button", _ad_button }, { "mission_button", _mission_button },
        { "fashion_button", _fashion_button }, { "_mowang_button", _mowang_button }, { "level_button", _level_button },
        { "first_button", _first_button } };
    for (auto& b : buttons)
        if (member == b.first)
            return b.second;
    return nullptr;
}

bool BackView::checkNetwork() const
{
    // State 0 is taken as no network; every other state passes.
    if (PlatformMgr::singleton()->getNetState() != 0)
        return true;
    MessageView::showWithClose(NewLocalStringMgr::singleton()->getStringWithCode(7),
        NewLocalStringMgr::singleton()->getString("prompt"), nullptr, "", true);
    return false;
}

void BackView::layout()
{
    if (_crystal_root)
        _crystal_root->setVisible(false);
    if (_mission_button) {
        _mission_button->setVisible(false);
        // The player is looked up at the click, not captured, as it may be missing or replaced by
        // then. The text appears without a player or with no story tasks.
        _mission_button->setClickHandler([](RichButton*) {
            MyPlayer* p = player();
            if (!p || p->getStoryTaskCount() == 0)
                FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(272), 3.0f);
        });
    }
    if (_first_button) {
        MyPlayer* p = player();
        _first_button->setVisible(p && !p->getFirstGiftTaken());
    }
    MyPlayer* p = player();
    // Set directly, without a roll. The updateInfo call below then finds the numbers equal and
    // starts no animation when the screen opens.
    if (_gold_label)
        _gold_label->setString(StringWithFormat("%d", p ? p->getGold() : 0));
    if (_diamond_label)
        _diamond_label->setString(StringWithFormat("%d", p ? p->getDiamond() : 0));
    if (_exp_bar_root) {
        // The ring is made here rather than bound from the layout; the bar root holds it as a
        // child, and the field is only a plain pointer to it.
        _exp_ring = FanNode::createWithSegment(51);
        if (_exp_ring) {
            const engine::Size& size = _exp_bar_root->getContentSize();
            _exp_ring->setPosition(size.width * 0.5f, size.height * 0.5f);
            _exp_ring->setClockwise(true);
            _exp_ring->setFanColor(kOrange);
            _exp_ring->setStartAngle(-45);
            _exp_ring->setRadius(size.width * 0.5f);
            _exp_bar_root->addChild(_exp_ring);
        }
    }
    // Comes after the ring is created, because this call sets its fill angle.
    updateInfo();
    updateFunctionContent();
}

void BackView::updateInfo()
{
    MyPlayer* p = player();
    if (!p)
        return;
    if (_gold_label && _diamond_label) {
        const int gold = p->getGold();
        // Compares with the shown number so that a message that changes nothing starts no roll.
        if (gold != shownNumber(_gold_label)) {
            rollTo(_gold_label, gold);
            _gold_label->setColor(gold > 0 ? engine::Color3B::WHITE : kRed);
        }
        if (p->getDiamond() != shownNumber(_diamond_label))
            rollTo(_diamond_label, p->getDiamond());
    }
    if (_level_label)
        _level_label->setString(StringWithFormat("%d", p->getLevel()));
    if (_exp_ring) {
        const int next = p->getNextLevelExp();
        // Without a positive requirement the ring is full, which also avoids a division by zero.
        if (next < 1) {
            _exp_ring->setFillAngle(360);
        } else {
            // Progress in thousandths, rounded down: 250 of 400 gives 625, an angle of 225
            // degrees. The product needs 64 bits, since 3,000,000 * 1000 already exceeds a 32-bit
            // int.
            const int64_t q = int64_t(p->getExp()) * 1000 / int64_t(next);
            _exp_ring->setFillAngle(360.0f * float(q) / 1000.0f);
        }
    }
}

engine::Node* BackView::findEntityWithIK(unsigned)
{
    return nullptr;
}

void BackView::onEnter()
{
    ViewNode::onEnter();
    // The handlers are virtual, so a subclass's override is reached through these entries without
    // registering it again.
    static const ViewMessage kHandlers[] = {
        { "C_BEGIN_BG_BLUR", msg_selector(BackView::msg_C_BEGIN_BG_BLUR) },
        { "C_END_BG_BLUR", msg_selector(BackView::msg_C_END_BG_BLUR) },
        { "C_PLAYER_ASSET_CHANGE", msg_selector(BackView::msg_C_PLAYER_ASSET_CHANGE) },
        { "C_PLAYER_ATTRIB_CHANGE", msg_selector(BackView::msg_C_PLAYER_ATTRIB_CHANGE) },
        { "S_CHECK_NEWS", msg_selector(BackView::msg_S_CHECK_NEWS) },
        { "C_AD_OPEN", msg_selector(BackView::msg_C_AD_OPEN) },
        { "C_AD_CLOSE", msg_selector(BackView::msg_C_AD_CLOSE) },
        { "C_FUNCTION_UNLOCK", msg_selector(BackView::msg_C_FUNCTION_UNLOCK) },
        { "S_ENTER_GAME", msg_selector(BackView::msg_S_ENTER_GAME) },
        { "S_FIRST_IAP_GIFT", msg_selector(BackView::msg_S_FIRST_IAP_GIFT) },
    };
    addViewMessages(this, kHandlers);
}

void BackView::onExit()
{
    // Undoes the registration of onEnter, so that no message reaches a view that has left the
    // scene.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void BackView::msg_C_BEGIN_BG_BLUR(unsigned, engine::Ref*)
{
    if (!getSwitchEffect())
        return;
    // The strength grows with t; at t = 0.5 the call is setBlur(0.5, 8, 0.2, 4). The action runs
    // on this view, which the captured pointer refers to.
    runAction(CustomAction::create(0.4f, [this](engine::Node*, float t) {
        if (_eff_root)
            _eff_root->setBlur(t, 8, 0.4f * t, 4);
    }));
}

void BackView::msg_C_END_BG_BLUR(unsigned, engine::Ref*)
{
    if (!getSwitchEffect())
        return;
    // The same curve backwards in half the time: at t = 0.25 the values are 0.75 and 0.3.
    runAction(CustomAction::create(0.2f, [this](engine::Node*, float t) {
        if (_eff_root)
            _eff_root->setBlur(1 - t, 8, 0.4f * (1 - t), 4);
    }));
}

void BackView::msg_C_PLAYER_ASSET_CHANGE(unsigned, engine::Ref*)
{
    updateInfo();
}

void BackView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned, engine::Ref*)
{
    updateInfo();
}

void BackView::msg_C_FUNCTION_UNLOCK(unsigned, engine::Ref*)
{
    updateFunctionContent();
}

void BackView::msg_S_CHECK_NEWS(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // A message without "nbp" leaves this badge as it is. When the key is there but false, a newly
    // finished battle pass task still lights the badge.
    if (_mowang_button && dict->hasKey("nbp")) {
        BattlePass* pass = GameController::singleton()->getBattlePass();
        _mowang_button->setNewsVisible(dict->boolForKey("nbp") || (pass && pass->hasNewFinTask()));
    }
    if (_level_button)
        _level_button->setNewsVisible(dict->boolForKey("lvf"));
    if (_first_button)
        _first_button->setNewsVisible(dict->boolForKey("isf"));
}

void BackView::msg_S_ENTER_GAME(unsigned, engine::Ref*)
{
    MyPlayer* p = player();
    // Covers a player whose data was not there yet at layout. It only ever shows the button;
    // hiding it is left to msg_S_FIRST_IAP_GIFT.
    if (_first_button && p && !p->getFirstGiftTaken())
        _first_button->setVisible(true);
}

void BackView::msg_S_FIRST_IAP_GIFT(unsigned, engine::Ref*)
{
    if (_first_button)
        _first_button->setVisible(false);
}
