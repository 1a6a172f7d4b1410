// The seven-day sign-in: seven slots, one for each day the player signs in, each with its fixed gift.
// The server keeps how many days were signed and whether signing is allowed today; the panel shows
// the days signed greyed with their marks and, when signing is allowed, the next day's button. A
// sign-in is sent only when the gift fits into the bag and the network is up; the controller gives
// the gift when the reply comes, and the panel redraws with the signed count of that reply.
#pragma once

#include <string>

#include "engine/value.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class SevenView : public ViewNode
{
public:
    static constexpr int kDays = 7;

    // What a reply tells of the sign-in: the days signed so far (0 to 7) and whether signing is
    // allowed today.
    struct SignState {
        int day = 0;
        bool canSign = false;
    };
    // The state of an info reply ("day", "cg"); a count outside 0 to 7 is clamped with a log.
    static SignState readSignInfo(engine::Dictionary* reply);

    static SevenView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    // Days 1 to day signed, and the next day's button when signing is allowed.
    void updateContent(int day, bool canSign);

    virtual void msg_S_SEVEN_SIGN(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    // The members of day 1 to 7; null for another day or a member the layout lacks.
    EffectNode* getSlotEffect(int day) const { return slot(day) ? slot(day)->effect : nullptr; }
    RichButton* getSignButton(int day) const { return slot(day) ? slot(day)->button : nullptr; }
    engine::Node* getSignedMark(int day) const { return slot(day) ? slot(day)->mark : nullptr; }
    RichLabel* getGiftLabel(int day) const { return slot(day) ? slot(day)->gift : nullptr; }

private:
    struct Slot {
        EffectNode* effect = nullptr;
        RichButton* button = nullptr;
        engine::Node* mark = nullptr;
        RichLabel* gift = nullptr;
    };
    const Slot* slot(int day) const { return day >= 1 && day <= kDays ? &_slots[day - 1] : nullptr; }
    void sign(RichButton* button);

    Slot _slots[kDays];
};
