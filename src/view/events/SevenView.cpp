/*
 * Binds the layout's numbered members to seven day slots and paints the slots from one number, the
 * count of days signed. layout() sets what stays fixed: the gift text, the button's tag and its
 * click handler. updateContent() sets what changes. A click goes from the button's tag through the
 * gift check to the server, and the slots stay as they are until msg_S_SEVEN_SIGN() brings the new
 * count. Messages arrive between onEnter() and onExit().
 */
#include "src/view/events/SevenView.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/store/StorePanel.h"
#include "src/view/frame/ViewMessages.h"

using namespace store_panel;

namespace
{

const RecordKey kInfoKeys[] = {
    { "day", RecordKind::INT, 0, SevenView::kDays, 0 },
    { "cg", RecordKind::BOOL, 0, 1, 0 },
};

// A sign-in reply names the day just signed: one of the seven.
const RecordKey kSignKeys[] = {
    { "r", RecordKind::INT, INT_MIN, INT_MAX, 0 },
    { "day", RecordKind::INT, 1, SevenView::kDays, 0 },
};

// The day d of a member "<prefix>d", 0 when the name is not one of the seven.
int slotDay(const std::string& name, const char* prefix)
{
    // Exactly one character may follow the prefix: with "gift_label_" the name "gift_label_3"
    // gives 3, while "gift_label_" and "gift_label_12" fail on their length and give 0.
    const std::string head(prefix);
    if (name.size() != head.size() + 1 || name.compare(0, head.size(), head) != 0)
        return 0;
    const char digit = name.back();
    // The highest digit accepted is '0' + 7, that is '7'; the sum names a digit only while kDays
    // stays below 10.
    return digit >= '1' && digit <= '0' + SevenView::kDays ? digit - '0' : 0;
}

// T is deduced from the slot's field, so the cast checks the node against the type that this field
// needs.
template <class T> bool bindSlot(const std::string& name, engine::Node* node, T*& field)
{
    field = dynamic_cast<T*>(node);
    ENGINE_ASSERT(field, name.c_str());
    return true;
}

// The gift of a day as the slot shows it: the first asset large, each further one on a line of its own.
std::string giftText(int day)
{
    // An empty text marks the first asset. Assets A and B give "<fs=30>A\nB"; a day without a gift
    // gives an empty text.
    std::string text;
    for (const GameAsset& asset : GameController::getSevenSignGift(day))
        text += (text.empty() ? "<fs=30>" : "\n") + ResMgr::getAssetString(asset, 1.0f);
    return text;
}

} // namespace

SevenView::SignState SevenView::readSignInfo(engine::Dictionary* reply)
{
    // Without a reply the defaults stand: no day signed and signing not allowed, so no button
    // would show.
    SignState state;
    if (!reply)
        return state;
    const RecordReader info(reply, "seven-day sign-in info", kInfoKeys);
    state.day = info.intValue("day");
    state.canSign = info.boolValue("cg");
    return state;
}

SevenView* SevenView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<SevenView>(file, owner, "SevenView");
}

bool SevenView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (const int d = slotDay(name, "eff_root_"))
            return bindSlot(name, node, _slots[d - 1].effect);
        if (const int d = slotDay(name, "sign_button_"))
            return bindSlot(name, node, _slots[d - 1].button);
        if (const int d = slotDay(name, "get_root_"))
            return bindSlot(name, node, _slots[d - 1].mark);
        if (const int d = slotDay(name, "gift_label_"))
            return bindSlot(name, node, _slots[d - 1].gift);
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler SevenView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void SevenView::layout()
{
    ViewNode::layout();
    for (int d = 1; d <= kDays; ++d) {
        Slot& s = _slots[d - 1];
        if (s.gift)
            s.gift->setString(giftText(d));
        if (s.button) {
            // The tag carries the zero-based slot index; sign() adds 1 to get the day back, so
            // both must change together.
            s.button->setTag(d - 1);
            s.button->setClickHandler([this](RichButton* b) { sign(b); });
        }
    }
}

void SevenView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_SEVEN_SIGN", msg_selector(SevenView::msg_S_SEVEN_SIGN) },
        { "C_COMMON_BACK", msg_selector(SevenView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void SevenView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void SevenView::updateContent(int day, bool canSign)
{
    day = std::clamp(day, 0, kDays);
    for (int d = 1; d <= kDays; ++d) {
        Slot& s = _slots[d - 1];
        // With day 3 and signing allowed, slots 1 to 3 are grey and marked and slot 4 alone has
        // its button. With day 7 no slot matches day + 1, so no button shows even if canSign is
        // true.
        const bool signedDay = d <= day;
        if (s.effect)
            s.effect->setGray(signedDay ? 1.0f : 0.0f);
        if (s.mark)
            s.mark->setVisible(signedDay);
        if (s.button)
            s.button->setVisible(!signedDay && d == day + 1 && canSign);
    }
}

void SevenView::sign(RichButton* button)
{
    MyPlayer* p = player();
    if (!p)
        return;
    const int code = p->checkObtainAssets(GameController::getSevenSignGift(button->getTag() + 1));
    if (code == 0) {
        if (checkNetwork())
            GameSession::singleton()->sendSevenSign();
        return;
    }
    // Codes 1 and 8 end the click without a message from here; the other refusals are shown to the
    // player.
    if (code != 1 && code != 8)
        showCode(code);
}

void SevenView::msg_S_SEVEN_SIGN(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "seven-day sign-in", kSignKeys);
    // The controller tells of a refusal; a day that is none of the seven leaves the panel as it is.
    if (reply.intValue("r") != 0 || !reply.has("day") || !reply.withinRange("day"))
        return;
    // Signing uses up today's permission, so false hides the next day's button.
    updateContent(reply.intValue("day"), false);
}

void SevenView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    if (takeBack(this, kPanelLevel))
        close();
}
