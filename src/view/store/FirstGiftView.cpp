/*
 * Lets the player claim a one-time gift through a single button and ends the panel once the claim
 * is accepted. Node binding fills in the button and its panel, and onEnter then hooks up the click
 * and the message handlers, so a reply reaches the panel only between onEnter and onExit. The
 * player's taken flag links the two ends: it decides on entry whether the button shows, and an
 * accepted reply sets it.
 */
#include "src/view/store/FirstGiftView.h"

#include <climits>

#include "mylib/common/msgcenter.h"
#include "src/control/GameSession.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/frame/ViewMessages.h"

using namespace store_panel;

namespace
{

// The full int range is allowed so that a refusal code of either sign reaches showCode. A reply
// without "r" reads as 0, which counts as accepted.
const RecordKey kResultKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
};

} // namespace

FirstGiftView* FirstGiftView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<FirstGiftView>(file, owner, "FirstGiftView");
}

bool FirstGiftView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "oneGetBtn") {
            VIEW_BIND_MEMBER(_one_get_btn, node, "oneGetBtn");
            return true;
        }
        if (name == "btnPanel") {
            _btn_panel = node;
            ENGINE_ASSERT(node, "btnPanel");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler FirstGiftView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void FirstGiftView::layout()
{
    ViewNode::layout();
}

void FirstGiftView::onEnter()
{
    ViewNode::onEnter();
    setAutoRemove(true);
    MyPlayer* p = player();
    // Without a player the button panel is hidden too, since there is no flag to consult.
    if (_btn_panel)
        _btn_panel->setVisible(p && !p->getFirstGiftTaken());
    if (_one_get_btn)
        _one_get_btn->setClickHandler([this](RichButton*) { getFirstGiftData(); });
    static const ViewMessage kHandlers[] = {
        { "S_FIRST_IAP_GIFT", msg_selector(FirstGiftView::msg_S_FIRST_IAP_GIFT) },
        { "C_POPUP_BACK", msg_selector(FirstGiftView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void FirstGiftView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void FirstGiftView::getFirstGiftData()
{
    MyPlayer* p = player();
    if (!panels::checkNetwork())
        return;
    // At least 5 free slots are needed: with exactly 4, the test 4 > 4 fails, and code 200 is
    // shown instead of a request being sent.
    if (p && p->getPackageSpace() > kLeastFreeSlots)
        GameSession::singleton()->sendFirstIAPGift();
    else
        showCode(200);
}

void FirstGiftView::msg_S_FIRST_IAP_GIFT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    if (!dict)
        return;
    // A refusal returns before the flag is touched, so the button stays and the player can claim
    // again.
    if (const int r = RecordReader(dict, "first gift reply", kResultKeys).intValue("r")) {
        showCode(r);
        return;
    }
    if (MyPlayer* p = player())
        p->setFirstGiftTaken(true);
    if (_btn_panel)
        _btn_panel->setVisible(false);
    close();
}

void FirstGiftView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    if (takeBack(this, kPopupLevel))
        close();
}
