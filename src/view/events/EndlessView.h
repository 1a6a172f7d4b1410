// The endless mode's three panels. The entry panel (opened from the hub) shows the best endless
// score and the keys in the bag, hands over the rewards earlier runs left pending, and opens the
// preparation panel. The preparation panel embeds the inventory grid: the player drags up to three
// pieces of equipment, three endless-mode items and one spirit into its seven cells and asks the
// server to start; on the server's consent it posts "C_GOTO_TOWER" with the chosen keys and the
// root view starts the run. The rank-reward panel (opened by the leaderboards when the server's
// reward information arrives) lists the tiers by rank, shows the player's own tier and claims it.
// Members belong to the layouts' trees; the panels keep index keys, never items, across frames.
#pragma once

#include <string>
#include <vector>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/GameAsset.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/PropItem.h"

class EndlessEntryView : public ViewNode
{
public:
    static EndlessEntryView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;
    void close() override;

    // Redraws the keys, the best score and the pending-reward notice from the model.
    void updateContent();
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

private:
    void onOk();
    // Moves the pending rewards into the bag while they fit, each with its notice.
    void handOverRewards();
    void openReadyPanel();

    RichButton* _ok_button = nullptr;
    engine::Label* _cost_label = nullptr;
    engine::Node* _cost_root = nullptr;
    engine::Label* _score_label = nullptr;
    engine::Label* _reward_label = nullptr;
};

class EndlessReadyView : public ViewNode, public ItemViewDelegate
{
public:
    // The cells in the order their keys go to the run: equipment 1 to 3, items 1 to 3, the spirit.
    enum Slot { EQUIP_1 = 0, ITEM_1 = 3, SPIRIT = 6, SLOT_COUNT = 7 };

    static EndlessReadyView* createFromCCB(const std::string& file, engine::Ref* owner);
    ~EndlessReadyView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void open() override;

    // Gives the grid, as its bag list, the bag's endless-mode items that no cell holds, in bag order.
    void resetItemSourceIKs();
    // An item dragged out of a cell goes back to the grid when dropped on the bag's area.
    bool onDropEquip(PropItem* cell, Item* item, const engine::Vec2& touch);

    void onStateReset(ItemView* view) override;
    void onTouchDownItem(ItemView* view, Item* item, PropItem* cell) override;
    void onDraggingItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;

    virtual void msg_S_REQUEST_ENDLESS(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_EQUIPMENT_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);
    virtual void msg_C_REQUEST_FAILED(unsigned msg, engine::Ref* payload);

    ItemView* getItemView() const { return _item_view; }
    PropItem* getCell(int slot) const { return slot >= 0 && slot < SLOT_COUNT ? _cells[slot] : nullptr; }
    // The cells' item keys in slot order, 0 for an empty cell.
    std::vector<unsigned> getCellKeys() const;

private:
    int onCellEvent(RichButton* button, int event);
    void markCell(PropItem* cell, Item* item);
    void takeHighlightAway();
    void closePanel();
    void start();
    // The cell a dropped item goes to (the rule of its kind).
    PropItem* cellFor(Item* item) const;

    ItemView* _item_view = nullptr;
    ViewNode* _highlight = nullptr;
    PropItem* _cells[SLOT_COUNT] = {};
    engine::Node* _roots[SLOT_COUNT] = {};
    RichButton* _close_button = nullptr;
    RichButton* _ok_button = nullptr;
    engine::Node* _drop_item_root = nullptr;
    engine::Node* _drop_pack_root = nullptr;
    engine::Node* _item_root = nullptr;
    bool _dragging = false;
    // The request of a run is out: the panel stays open until its answer or its failure, since the
    // server's consent takes one of the day's entries.
    bool _requesting = false;
};

class EndlessRewardView : public ViewNode
{
public:
    static constexpr int kCells = 4;

    static EndlessRewardView* createFromCCB(const std::string& file, engine::Ref* owner);
    // The leaderboards' way in: a new panel from "ccb/ui/window-8-1" that removes itself when
    // closed, centred on the root view's panel layer and filled from the reply; null when none.
    static EndlessRewardView* openWithReply(engine::Ref* reply);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;
    void close() override;

    // Fills the panel from the reply of "S_EL_REWARD_INFO" and opens it; a missing reply opens nothing.
    void openWithData(engine::Ref* dict);
    const std::vector<GameAsset>& getClaimList() const { return _claim_list; }

    virtual void msg_S_EL_REWARD_GET(unsigned msg, engine::Ref* payload);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

private:
    void claim();

    engine::Label* _rank_label = nullptr;
    RichLabel* _rewards_label = nullptr;
    RichButton* _get_button = nullptr;
    engine::Node* _item_roots[kCells] = {};
    PropItem* _item_nodes[kCells] = {};
    std::vector<GameAsset> _claim_list;
    bool _blurred = false;
};
