// The first gift: a one-time gift of gold and items, claimed once with the server's consent when
// the bag has room for it. The plugin adds the gift when the reply arrives; the panel records the
// claim in the player's first-gift flag and closes.
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/store/StorePanel.h"

class FirstGiftView : public ViewNode
{
public:
    // The free bag slots the gift needs is more than this.
    static constexpr int kLeastFreeSlots = 4;

    static FirstGiftView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_S_FIRST_IAP_GIFT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

    void getFirstGiftData();

private:
    RichButton* _one_get_btn = nullptr;
    engine::Node* _btn_panel = nullptr;
};
