// The shop screen: the twelve offers of one shop storage beside the bag's inventory grid. An offer
// dragged onto the bag area is bought, a bag item dragged onto the shop area (or picked with the
// grid's sell bar) is sold, and the storages of the hub and the camp refresh their offers for
// diamonds. Each offer shows its price, red while the player cannot pay it.
// It holds the selection highlight; its slots and cells belong to its layout's tree.
#pragma once

#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/ItemView.h"

class Goods;

class ShopView : public ViewNode, public ItemViewDelegate
{
public:
    static ShopView* create();
    // The screen of the storage from "ccb/ui/shop", its offers drawn.
    static ShopView* createWithStorage(int storage);
    static ShopView* createFromCCB(const std::string& file, engine::Ref* owner);
    ShopView();
    ~ShopView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void open() override;
    void close() override;

    void onTouchDownItem(ItemView* view, Item* item, PropItem* cell) override;
    void onDraggingItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    void onItemsSold() override;
    virtual void msg_C_PLAYER_ASSET_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);
    virtual int getStorage() const { return _storage; }
    virtual void setStorage(int storage) { _storage = storage; }

    void updateGoodsInfo();
    // Buys the offer; true when it was bought.
    bool onGoodsDropOut(Goods* goods, const engine::Vec2& point);
    void selectGoods(unsigned indexKey);
    void unselectGoods();

    ItemView* getItemView() const { return _item_view; }
    // The close button; it carries no view name, since other screens over the floor have theirs.
    RichButton* getCloseButton() const { return _close_button; }
    // The shown cell of slot 0 to 11, null when the slot has no offer.
    PropItem* getGoodsCell(int slot) const;
    ViewNode* getHighlight() const { return _highlight; }

private:
    static constexpr int kSlots = 12;

    struct Slot {
        engine::Node* root = nullptr;
        engine::Sprite* cost_icon = nullptr;
        engine::Label* cost_label = nullptr;
        PropItem* cell = nullptr;
    };

    int onGoodsCellEvent(RichButton* button, int event);
    void onRefresh();
    void clearGridDetail();

    int _storage = 0;
    ItemView* _item_view = nullptr;
    Slot _slots[kSlots];
    ViewNode* _highlight = nullptr;
    bool _bought = false;
    bool _sold = false;
    bool _closing = false;
    CellDrag _drag;
    // When the last refresh was asked, so that a double tap pays once.
    int64_t _last_refresh_ms = 0;

    RichButton* _close_button = nullptr;
    RichButton* _refresh_button = nullptr;
    engine::Node* _item_root = nullptr;
    engine::Node* _drop_pack_root = nullptr;
    engine::Node* _drop_shop_root = nullptr;
};
