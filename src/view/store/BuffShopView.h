// The buff panels: the diamond shop sells each of the three timed buffs (experience, gold, luck) in
// two durations; the ad panel grants a buff once enough ads have been watched. Both are opened by
// the hub when the server sends the buff list, ask the server which buffs are running and show
// until when. They keep no game state: prices and hours of a purchase are the controller's.
#pragma once

#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/store/StorePanel.h"

class BuffShopView : public store_panel::BlurredPopup
{
public:
    static constexpr int kBuffCount = 3;
    // The buff's name on the wire, by index; null outside 0 to 2.
    static const char* buffName(int index);

    static BuffShopView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_S_CHECK_BUFF(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BUY_BUFF(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    // A purchase or a check whose request failed lets the panel go: nothing is paid, the veil drops.
    virtual void msg_C_REQUEST_FAILED(unsigned msg, engine::Ref* payload);

    void updateWithData(engine::Ref* dict);
    // The price of the purchase waiting for the server's answer, 0 when none waits.
    int getPendingPrice() const { return _pending_price; }
    // The button of the buff (0 to 2) for its first or second duration (0 or 1); null outside the range.
    RichButton* getBuyButton(int index, int option) const
    {
        return index >= 0 && index < kBuffCount && (option == 0 || option == 1) ? _buy_button[index][option] : nullptr;
    }

private:
    void buy(RichButton* button);
    void colourPrices(int index);

    engine::Label* _title_label = nullptr;
    engine::Sprite* _exp_icon = nullptr;
    engine::Node* _buy_root[kBuffCount] = {};
    engine::Label* _buff_title[kBuffCount] = {};
    engine::Label* _price_label[kBuffCount][2] = {};
    RichButton* _buy_button[kBuffCount][2] = {};
    engine::Label* _buff_label[kBuffCount] = {};
    ViewNode* _get_node[kBuffCount] = {};
    int _pending_price = 0;
};

class BuffAdView : public store_panel::BlurredPopup
{
public:
    static BuffAdView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_S_CHECK_BUFF(unsigned msg, engine::Ref* payload);
    virtual void msg_S_BUY_AD_BUFF(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    virtual void msg_C_REQUEST_FAILED(unsigned msg, engine::Ref* payload);

    void updateWithData(engine::Ref* dict);
    // The watch button of the buff (0 to 2); null outside the range.
    RichButton* getBuyButton(int index) const { return index >= 0 && index < kBuffCount ? _buy_button[index] : nullptr; }

private:
    void watch(RichButton* button);
    void showProgress(int index, int watched, int required);

    static constexpr int kBuffCount = BuffShopView::kBuffCount;
    engine::Label* _title_label = nullptr;
    engine::Sprite* _exp_icon = nullptr;
    engine::Node* _buy_root[kBuffCount] = {};
    engine::Label* _buff_title[kBuffCount] = {};
    engine::Label* _progress_label[kBuffCount] = {};
    RichButton* _buy_button[kBuffCount] = {};
    engine::Label* _buff_label[kBuffCount] = {};
    ViewNode* _get_node[kBuffCount] = {};
    engine::Label* _time_label[kBuffCount] = {};
};
