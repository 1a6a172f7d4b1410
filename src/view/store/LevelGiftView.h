// The level fund: rows of a hero level and the diamonds it pays, claimed one at a time or all
// reached rows at once. The server keeps the rows and which were claimed; the panel asks for them
// each time it opens and changes a row only when a claim's reply arrives. While a claim is out the
// panel stays open (its close button and the back key wait), so that what the server grants reaches
// the player; the claim's failure lets it go.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/label.h"
#include "engine/variant.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/MyScrollView.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/store/StorePanel.h"

using FundRecord = std::unordered_map<std::string, engine::Value>;

class RewardCell : public ViewNode
{
public:
    static RewardCell* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    // `claim` sends the claim of the row's index.
    void updateData(FundRecord& record, const std::function<void(int)>& claim);

    RichButton* getGetButton() const { return _get_btn; }

private:
    engine::Label* _level_label = nullptr;
    engine::Label* _number_label = nullptr;
    RichButton* _get_btn = nullptr;
    EffectNode* _eff_root = nullptr;
};

class LevelGiftView : public ViewNode, public MyScrollDataSource, public MyScrollDelegate
{
public:
    // The most rows a fund list is read with.
    static constexpr int kMaxRows = 200;

    static LevelGiftView* createFromCCB(const std::string& file, engine::Ref* owner);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    int numberOfItems(MyScrollLayer* list) override;
    engine::Size itemSize(MyScrollLayer* list) override;
    engine::Node* itemAtIndex(MyScrollLayer* list, int index) override;
    void onItemClicked(MyScrollLayer* list, int index) override;
    void onScrollTouchDown(MyScrollLayer* list, int index, const engine::Vec2& point) override;
    void onScrollTouchMove(MyScrollLayer* list, const engine::Vec2& point) override;
    void onScrollTouchUp(MyScrollLayer* list, int index, const engine::Vec2& point) override;

    virtual void msg_S_LEVEL_FUND_INFO(unsigned msg, engine::Ref* payload);
    virtual void msg_S_LEVEL_FUND_GET(unsigned msg, engine::Ref* payload);
    virtual void msg_S_LEVEL_FUND_BATCH_GET(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    virtual void msg_C_REQUEST_FAILED(unsigned msg, engine::Ref* payload);

    const std::vector<FundRecord>& getRecords() const { return _records; }
    MyScrollLayer* getScrollLayer() const { return _scroll_layer; }

private:
    void reload();
    void grant(int diamonds);
    // Sends a claim (one row, or every reached row when index < 0) and holds the panel for it.
    void claim(int index);
    // One claim answered or failed.
    void settleClaim();
    void closeUnlessClaiming();

    int _claims_out = 0;

    std::vector<FundRecord> _records;
    RichButton* _one_get_btn = nullptr;
    RichButton* _close_btn = nullptr;
    engine::Node* _buy_panel = nullptr;
    MyScrollLayer* _scroll_layer = nullptr;
    engine::Label* _top_label = nullptr;
    engine::Label* _name_label = nullptr;
    engine::Label* _tips_label = nullptr;
};
