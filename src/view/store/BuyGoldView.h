// The gold and crystal pop-ups: the gold panel turns diamonds into gold in the four tiers of six
// that suit the player's highest floor; the crystal panel sells crystals in three packs and gives
// one a day for a watched ad. Both change the player's assets at once, without the server.
#pragma once

#include <string>
#include <vector>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/store/StorePanel.h"

class BuyGoldView : public store_panel::BlurredPopup
{
public:
    static constexpr int kTierCount = 6;
    static constexpr int kShownTiers = 4;
    // The first tier shown for a highest floor reached.
    static int firstTier(int maxFloor);

    static BuyGoldView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_S_FIRST_IAP_GIFT(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

    RichButton* getTierButton(int shown) const { return shown >= 0 && shown < kShownTiers ? _buttons[shown] : nullptr; }

private:
    void choose(int tier);

    engine::Node* _buy_root[kTierCount] = {};
    RichButton* _buttons[kShownTiers] = {};
};

// One crystal offer: a pack for diamonds, or the daily crystal for an ad (price 0).
class BuyCrystalCell : public RichButton
{
public:
    static BuyCrystalCell* create();
    static BuyCrystalCell* createFromCCB(const char* file, engine::Node* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void setInfoData(int count, int price);
    int getCount() const { return _count; }
    int getPrice() const { return _price; }

private:
    void onClick();
    void takeAdReward();

    int _count = 0;
    int _price = 0;
    engine::Node* _play_btn = nullptr;
    engine::Node* _diamond_node = nullptr;
    engine::Label* _text_label = nullptr;
    engine::Label* _text_label2 = nullptr;
    engine::Label* _text_label3 = nullptr;
    // Tells the ad's late callback whether this cell is still there.
    store_panel::AliveToken _alive = std::make_shared<bool>(true);
};

class BuyCrystalView : public store_panel::BlurredPopup
{
public:
    static constexpr int kOfferCount = 4;
    // The day of the month of the last daily ad crystal, in the user settings.
    static constexpr const char* kAdDayKey = "restBuyCrystal";

    BuyCrystalView();
    static BuyCrystalView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

    // The cell of the offer while it is shown under its root, else null.
    BuyCrystalCell* getCell(int offer) const;

private:
    std::vector<int> _counts;
    std::vector<int> _prices;
    engine::Node* _buy_root[kOfferCount] = {};
};
