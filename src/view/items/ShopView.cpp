/*
 * Runs a trading screen with the shop's offers in fixed slots beside the player's item grid.
 * Dragging an offer out buys it, and dragging an item onto the shop area sells it.
 * updateGoodsInfo() redraws the slots from the shop's data and is called again after a purchase, a
 * refresh or a change of the player's assets. The storage number selects the offers, the sounds
 * and the script triggers, so it has to be set before the first fill and before open().
 */
#include "src/view/items/ShopView.h"

#include <cstdio>

#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/UIColors.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Goods.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Shop.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kCellZ = 20;
constexpr int kPanelLevel = 10;
// Taps on the refresh button closer together than this are one tap.
constexpr int64_t kRefreshRepeatMs = 500;

const engine::Color4B kWhite(255, 255, 255, 255);

// These three storages are treated alike: they hide the refresh button and share their own opening
// and closing sounds.
bool isTowerStorage(int storage)
{
    return storage == SHOP_STORAGE_TOWER || storage == SHOP_STORAGE_ENDLESS || storage == SHOP_STORAGE_SPECIAL;
}

// What the offer sells as an asset, for an offer of gold, diamonds or experience.
GameAsset goodsAsset(Goods* goods)
{
    GoodsTemplate* temp = goods ? goods->getTemplate() : nullptr;
    return temp ? GameAsset(temp->_asset_type, temp->_item_id, temp->_stack) : GameAsset();
}

} // namespace

ShopView* ShopView::create()
{
    return engine::createWithInit<ShopView>();
}

// The storage is set first because updateGoodsInfo() reads it. The view comes back filled but not
// opened, so the caller still has to add it and call open().
ShopView* ShopView::createWithStorage(int storage)
{
    ShopView* view = createFromCCB("ccb/ui/shop", nullptr);
    if (!view)
        return nullptr;
    view->setStorage(storage);
    view->updateGoodsInfo();
    return view;
}

ShopView* ShopView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<ShopView>(file, owner, "ShopView");
}

ShopView::ShopView() = default;

// Gives back the highlight that layout() got from createItemHighlight().
ShopView::~ShopView()
{
    engine::safeRelease(_highlight);
}

void ShopView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_PLAYER_ASSET_CHANGE", msg_selector(ShopView::msg_C_PLAYER_ASSET_CHANGE) },
        { "C_PACKAGE_CHANGE", msg_selector(ShopView::msg_C_PACKAGE_CHANGE) },
        { "C_COMMON_BACK", msg_selector(ShopView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

// Stops messages, then ends a drag still in progress. The slot number is range-checked before it
// selects a cell, so with no slot in use the drag is cancelled with a null cell.
void ShopView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // An offer under the finger when the screen goes is no purchase: the drag ends here.
    cancelCellDrag(_drag, _drag.slot >= 0 && _drag.slot < kSlots ? _slots[_drag.slot].cell : nullptr, _drop_pack_root);
    if (_drop_shop_root)
        _drop_shop_root->setVisible(false);
    ViewNode::onExit();
}

bool ShopView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        int i = 0;
        // "item_root" begins with the same prefix but is bound further down, so the numbered match
        // must refuse a suffix that is not a number.
        if (memberIndex(name, "item_", 1, kSlots, &i)) {
            _slots[i].root = node;
            ENGINE_ASSERT(node, "item_%d");
            return true;
        }
        if (memberIndex(name, "cost_icon_", 1, kSlots, &i)) {
            VIEW_BIND_MEMBER(_slots[i].cost_icon, node, "cost_icon_%d");
            return true;
        }
        if (memberIndex(name, "cost_label_", 1, kSlots, &i)) {
            VIEW_BIND_MEMBER(_slots[i].cost_label, node, "cost_label_%d");
            return true;
        }
        ITEM_PANEL_BIND("close_button", _close_button)
        ITEM_PANEL_BIND("refresh_button", _refresh_button)
        ITEM_PANEL_BIND("item_root", _item_root)
        ITEM_PANEL_BIND("drop_pack_root", _drop_pack_root)
        ITEM_PANEL_BIND("drop_shop_root", _drop_shop_root)
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Wires the buttons, embeds the grid and puts one empty cell in each slot the layout has. The
// slots stay hidden until updateGoodsInfo() finds offers for them.
void ShopView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    Shop* shop = GameController::singleton()->getShop();
    if (_refresh_button) {
        // The price is written once here and is 0 when there is no shop; updateGoodsInfo() changes
        // only the button's visibility.
        _refresh_button->setText(StringWithFormat("%d", shop ? shop->getRefreshGoodsDiamond() : 0));
        _refresh_button->setClickHandler([this](RichButton*) { onRefresh(); });
    }
    _highlight = createItemHighlight();
    if (_drop_pack_root)
        _drop_pack_root->setVisible(false);
    if (_drop_shop_root)
        _drop_shop_root->setVisible(false);

    _item_view = ItemView::createForPanel(this, _item_root ? _item_root : this);
    if (_item_view)
        _item_view->setPageStyle(2);
    for (int i = 0; i < kSlots; ++i) {
        engine::Node* root = _slots[i].root;
        if (!root)
            continue;
        PropItem* cell = PropItem::createWithItem(nullptr);
        if (cell) {
            const engine::Size& size = root->getContentSize();
            // Centres the cell in its slot: a root of 80 by 100 gives the position (40, 50).
            cell->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            // The tag is the slot's index, which stays the same while the cell's key changes with
            // each offer.
            cell->setTag(i);
            cell->setHandler([this](RichButton* b, int event) { return onGoodsCellEvent(b, event); });
            root->addChild(cell, kCellZ);
        }
        // Stored even when creation failed, so other methods test the cell before using it. A slot
        // without a root is skipped and never gets a cell.
        _slots[i].cell = cell;
        root->setVisible(false);
    }
}

// Can be called at any time, also during a drag. With no shop or no such storage every slot counts
// as empty and is hidden.
void ShopView::updateGoodsInfo()
{
    GameController* controller = GameController::singleton();
    Shop* shop = controller->getShop();
    SubShop* goodsList = shop ? shop->getStorage(_storage) : nullptr;
    MyPlayer* player = controller->getMyPlayer();
    if (_refresh_button)
        _refresh_button->setVisible(!isTowerStorage(_storage));
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = _slots[i];
        Goods* goods = goodsList ? goodsList->getGoodsWithIndex(i) : nullptr;
        // Called for an empty slot too, so the hidden cell drops its old key and selectGoods()
        // cannot match an offer that is gone.
        if (slot.cell)
            slot.cell->updateWithGoods(goods);
        if (slot.root)
            slot.root->setVisible(goods != nullptr);
        if (!goods)
            continue;
        const GameAsset price = goods->getCost();
        const std::string icon = ResMgr::getAssetIconName(price);
        // Without a player the code is 2, which lies outside the red range below and leaves the
        // price white.
        const int code = player ? player->checkBuyGoods(goods) : 2;
        // An offer being dragged keeps its cell hidden; otherwise a redraw in mid-drag, such as
        // one after an asset change, would show it in two places.
        if (slot.cell)
            slot.cell->setVisible(!(_drag.dragging && _drag.slot == i));
        if (!icon.empty() && slot.cost_icon) {
            // Gold and diamond icons are sprite frames, while item icons are textures of their
            // own. Other price types leave the icon as it was.
            if (price.type == ASSET_GOLD || price.type == ASSET_DIAMOND)
                slot.cost_icon->setSpriteFrame(icon);
            else if (price.type == ASSET_ITEM)
                slot.cost_icon->setTexture(icon);
        }
        if (slot.cost_label) {
            slot.cost_label->setString(StringWithFormat("%d", price.count));
            // Buying codes 101 to 104 turn the price red: 103 gives red, 0 gives white.
            slot.cost_label->setTextColor(code >= 101 && code <= 104 ? COLOR4B_RED : kWhite);
        }
    }
}

// Starts a new visit: the grid is brought up to date and the flags from the previous visit are
// cleared, which also makes close() work again.
void ShopView::open()
{
    ViewNode::open();
    if (_item_view)
        _item_view->updateItems();
    ScriptMgr::singleton()->triggerOpenShop(_storage);
    _bought = false;
    _sold = false;
    _closing = false;
    if (_storage == SHOP_STORAGE_CAMP)
        AudioMgr::singleton()->playSound("media/sound/ui-030");
    else if (isTowerStorage(_storage))
        AudioMgr::singleton()->playSound("media/sound/ui-041");
}

void ShopView::close()
{
    // A second tap on the close button while the screen closes closes nothing more.
    if (_closing || !isVisible())
        return;
    // Set before ViewNode::close(), so a further call during the closing returns at the guard and
    // neither sound nor script trigger runs twice.
    _closing = true;
    ViewNode::close();
    // In the camp a purchase outweighs a sale: after both, ui-033 plays; after a sale alone,
    // ui-032; after neither, ui-031.
    if (isTowerStorage(_storage))
        AudioMgr::singleton()->playSound("media/sound/ui-042");
    else if (_storage == SHOP_STORAGE_CAMP)
        AudioMgr::singleton()->playSound(
            _bought ? "media/sound/ui-033" : _sold ? "media/sound/ui-032" : "media/sound/ui-031");
    ScriptMgr::singleton()->triggerCloseShop(_storage);
}

void ShopView::clearGridDetail()
{
    if (_item_view)
        _item_view->updateItemDetail(nullptr);
}

void ShopView::unselectGoods()
{
    clearItemHighlight(_highlight);
}

// Highlights the offer with this key. If it is already highlighted, or no cell carries the key,
// the highlight stays where it is.
void ShopView::selectGoods(unsigned indexKey)
{
    if (!_highlight || unsigned(_highlight->getTag()) == indexKey)
        return;
    for (const Slot& slot : _slots) {
        if (slot.cell && slot.cell->getItemIK() == indexKey) {
            putItemHighlight(_highlight, int(indexKey), slot.cell);
            return;
        }
    }
}

// Gives the cell only while it can be seen. The result is null for an index out of range, for an
// empty slot, and for an offer whose cell is hidden during a drag.
PropItem* ShopView::getGoodsCell(int slot) const
{
    if (slot < 0 || slot >= kSlots)
        return nullptr;
    const Slot& s = _slots[slot];
    return s.cell && s.root && s.root->isVisible() && s.cell->isVisible() ? s.cell : nullptr;
}

void ShopView::onRefresh()
{
    const int64_t now = LocalTime::singleton()->getClock();
    // After an accepted tap at 1000 ms, one at 1300 is ignored and one at 1500 is accepted.
    // Ignored taps do not move the stored time, so steady tapping cannot block the button for
    // good.
    if (_last_refresh_ms != 0 && now - _last_refresh_ms < kRefreshRepeatMs)
        return;
    // Zero stands for no earlier tap, so a clock reading of 0 is stored as 1.
    _last_refresh_ms = now != 0 ? now : 1;
    const int code = GameController::singleton()->feedbackRefreshShop(_storage);
    if (code == 0) {
        // Detail and highlight may belong to offers that were just replaced, so both are cleared
        // before the slots are redrawn.
        clearGridDetail();
        unselectGoods();
        updateGoodsInfo();
    } else if (code != 1 && code != 8) {
        floatResultCode(code);
    }
}

// Finds the offer through the key that updateWithGoods() left in the cell, then gives the shared
// drag routine three steps: what to do on touch, how to build the dragged icon, and what a drop
// does. An empty cell or an offer with neither item nor template ends at the check.
int ShopView::onGoodsCellEvent(RichButton* button, int event)
{
    auto* cell = static_cast<PropItem*>(button);
    Goods* goods = cell->getItemIK() ? EntityMgr::singleton()->getEntity<Goods>(cell->getItemIK()) : nullptr;
    // An offer of gold, diamonds or experience has no item: it is shown and bought as its asset.
    Item* item = goods ? goods->getItem() : nullptr;
    MYLIB_CHECK_RETURN(goods && (item || goods->getTemplate()), 0);
    CellDragSteps steps;
    steps.touchDown = [this, goods, item, cell] {
        // An offer that is already highlighted is left alone, so its highlight is not placed
        // again.
        if (unsigned(_highlight->getTag()) != goods->getIndexKey())
            putItemHighlight(_highlight, int(goods->getIndexKey()), cell);
        if (_item_view) {
            // Grid and offers share one selection. For an offer without an item the detail
            // receives null, the same call that clears it.
            _item_view->unselectItem();
            _item_view->updateItemDetail(item);
        }
    };
    // The drag shows a separate new cell, so the slot's own cell stays in its place in the tree.
    steps.icon = [goods, item] {
        return item ? PropItem::createWithItem(item) : PropItem::createWithAsset(goodsAsset(goods));
    };
    steps.drop = [this, goods](const engine::Vec2& point) { return onGoodsDropOut(goods, point); };
    return onCellDragEvent(_drag, cell, item, event, _drop_pack_root, steps);
}

// Buys the offer and returns true only when the purchase went through. The drop point is not used,
// as the drag routine was given the pack area.
bool ShopView::onGoodsDropOut(Goods* goods, const engine::Vec2&)
{
    MYLIB_CHECK_RETURN(goods, false);
    GameController* controller = GameController::singleton();
    GameAsset paid;
    const int code = controller->feedbackBuyShopGoods(goods->getIndexKey(), &paid);
    if (code == 0) {
        _bought = true;
        // The amount goes to the argument of its own currency: 50 diamonds give (0, 0, 50) and 300
        // gold give (0, 300, 0). A price paid in items gives zeros.
        controller->notifyObtainBaseAsset(
            0, paid.type == ASSET_GOLD ? paid.count : 0, paid.type == ASSET_DIAMOND ? paid.count : 0);
        clearGridDetail();
        // The bought offer may be gone or changed, so its highlight is cleared before the slots
        // are read again.
        unselectGoods();
        updateGoodsInfo();
        return true;
    }
    if (code != 1 && code != 8)
        floatResultCode(code);
    return false;
}

// The reverse of touching an offer: picking an item in the grid takes the highlight off the goods.
void ShopView::onTouchDownItem(ItemView*, Item*, PropItem*)
{
    unselectGoods();
}

void ShopView::onDraggingItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    // A locked item is not for sale: the shop area does not light up for it.
    if (_drop_shop_root)
        _drop_shop_root->setVisible(!item->isLocked() && nodeContainsWorldPoint(_drop_shop_root, point));
}

// Sells the item at once when it is released over the shop area. The area is hidden first, so its
// light goes out whatever the outcome, and the lock is checked again because dragging a locked
// item is not prevented.
bool ShopView::onDropItem(ItemView* view, Item* item, PropItem*, engine::Vec2& point)
{
    if (_drop_shop_root)
        _drop_shop_root->setVisible(false);
    if (!nodeContainsWorldPoint(_drop_shop_root, point))
        return false;
    if (item->isLocked()) {
        floatResultCode(266);
        return false;
    }
    GameController* controller = GameController::singleton();
    int gold = 0;
    const int code = controller->feedbackSellItems({ item->getIndexKey() }, &gold);
    if (code == 0) {
        controller->notifyObtainBaseAsset(0, gold, 0);
        // Only the detail is cleared here; the grid itself is reloaded when the package message
        // arrives.
        view->updateItemDetail(nullptr);
        _sold = true;
        return true;
    }
    if (code != 1 && code != 8)
        floatResultCode(code);
    return false;
}

// Records sales reported through this call instead of a drop, so that close() chooses its sound
// correctly.
void ShopView::onItemsSold()
{
    _sold = true;
}

// Whether a price is red depends on checkBuyGoods(), so a change in the player's assets has all
// prices checked again.
void ShopView::msg_C_PLAYER_ASSET_CHANGE(unsigned, engine::Ref*)
{
    updateGoodsInfo();
}

void ShopView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    if (_item_view) {
        // The package data is reset first, since updateItems() would otherwise draw from the old
        // list.
        _item_view->resetPackageData();
        _item_view->updateItems();
    }
}

void ShopView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A back press already claimed at this level or higher is ignored, and a hidden shop claims
    // none. The level is set before closing, so views asked later leave this press alone.
    if (controller->getResponseBack() >= kPanelLevel || !isVisible())
        return;
    controller->setResponseBack(kPanelLevel);
    close();
}
