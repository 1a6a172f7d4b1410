// The inventory grid that every item panel embeds: twenty icon cells a page, page 0 the worn
// equipment and pages 1 to 20 the bag; one highlighted item with its detail panel; paging and
// unlocking bag pages; locking an item; picking items one by one or by quality to discard or sell
// them; dragging an item out. It decides nothing about what a touch, a click or a drop means: it
// reports them to its delegate, the embedding panel, which answers whether it took a dropped item.
// The grid holds the highlight and the picked items; it never holds its delegate.
// The same file holds the full-bag notice and the pick-by-quality window.
#pragma once

#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/label.h"
#include "mylib/component/DragScrollLayer.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/PropItem.h"

class Item;
class ItemView;

// Whether the world-space point lies in the node's box (drop areas of the drag from the grid).
bool nodeContainsWorldPoint(engine::Node* node, const engine::Vec2& worldPoint);
// The item template's drag sound, once; nothing without one.
void playItemDragSound(Item* item);
// The text of a refused command's result code as a floating notice for 3 s.
void floatResultCode(int code);

// The index of a numbered layout member: the number after the prefix less `first`, when the name
// is the prefix and up to three digits and the index lies from 0 to count - 1.
bool memberIndex(const std::string& name, const char* prefix, int first, int count, int* index);
// In onAssignMember: binds the member of that name to the field, of the field's type, and returns.
#define ITEM_PANEL_BIND(member, field)                                                                                 \
    if (name == member) {                                                                                              \
        VIEW_BIND_MEMBER(field, node, member);                                                                         \
        return true;                                                                                                   \
    }
// In onAssignMember: binds "<prefix><n>" (a string literal prefix) to element n - first of the field
// array, for n from first on, and returns.
#define ITEM_PANEL_BIND_NUMBERED(prefix, first, fields)                                                                \
    {                                                                                                                  \
        int index_ = 0;                                                                                                \
        if (memberIndex(name, prefix, first, int(std::size(fields)), &index_)) {                                       \
            VIEW_BIND_MEMBER(fields[index_], node, prefix "%d");                                                       \
            return true;                                                                                               \
        }                                                                                                              \
    }

// The selection highlight of an item panel (its layout, or a bare view when that cannot be read),
// retained for the caller, who releases it; tag 0, on no cell.
ViewNode* createItemHighlight();
// Puts the highlight on the cell with its "hint" timeline restarted, tagged with the key.
void putItemHighlight(ViewNode* highlight, int tag, PropItem* cell);
// Takes the highlight off its cell, tag 0; null is passed over.
void clearItemHighlight(ViewNode* highlight);

// A panel's own cell carried out of the panel by a drag (an offer onto the bag, a worn piece off
// the body, a warehouse item back): which cell is carried. The carried icon is the drag overlay's.
struct CellDrag {
    bool dragging = false;
    int slot = -1;
};

// What a panel does at the steps of its cell's drag; any step may be empty.
struct CellDragSteps {
    std::function<void()> touchDown;
    // The icon to carry, null when the cell cannot be carried now.
    std::function<PropItem*()> icon;
    // While carried, at each move of the finger.
    std::function<void(const engine::Vec2& point)> moved;
    // A release that is no cancel, inside the drop area (with no area, any such release): true
    // when the cell's content has left it, so that it stays hidden until redrawn.
    std::function<bool(const engine::Vec2& point)> drop;
};

// One touch event of a cell carried onto the drop area, which lights while the finger is over it;
// `item`'s drag sound plays when the drag begins. The cell hides while carried and shows again at
// a release that was no drop. 1 for a release that ended a drag, otherwise 0.
int onCellDragEvent(CellDrag& drag, PropItem* cell, Item* item, int event, engine::Node* dropArea,
    const CellDragSteps& steps);
// The drag ends with no drop (the panel goes): the icon goes, the cell shows again, the area darkens.
void cancelCellDrag(CellDrag& drag, PropItem* cell, engine::Node* dropArea);

// 1 normal, 2 picking items to discard, 3 picking items to sell; other values are only stored.
typedef int ItemViewState;
enum {
    ITEM_VIEW_STATE_NORMAL = 1,
    ITEM_VIEW_STATE_JUNK = 2,
    ITEM_VIEW_STATE_SELL = 3,
};

class ItemViewDelegate
{
public:
    virtual void onStateReset(ItemView* view) { (void)view; }
    virtual void onTouchDownItem(ItemView* view, Item* item, PropItem* cell) = 0;
    // doubleClick: a second click on the item within 500 ms.
    virtual void onClickItem(ItemView* view, Item* item, PropItem* cell, bool doubleClick)
    {
        (void)view, (void)item, (void)cell, (void)doubleClick;
    }
    // While an item is dragged out of the grid; point is the drag layer's touch position.
    virtual void onDraggingItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point)
    {
        (void)view, (void)item, (void)cell, (void)point;
    }
    // The touch ended after a drag; true when the owner took the item.
    virtual bool onDropItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point)
    {
        (void)view, (void)item, (void)cell, (void)point;
        return false;
    }
    virtual void onItemsSold() {}
};

class ItemView : public ViewNode
{
public:
    static ItemView* create();
    static ItemView* createFromCCB(const std::string& file, engine::Ref* owner);
    // The grid of "ccb/ui/item" with the owner as its delegate, added to the holder when given.
    static ItemView* createForPanel(ItemViewDelegate* owner, engine::Node* holder);
    ItemView();
    ~ItemView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual void onButtonEvent(engine::Ref* sender, int event);
    virtual ItemViewDelegate* getDelegate() const { return _delegate; }
    virtual void setDelegate(ItemViewDelegate* delegate) { _delegate = delegate; }
    virtual ItemViewState getOpState() const { return _op_state; }
    virtual void setOpState(ItemViewState state) { _op_state = state; }
    virtual const std::vector<unsigned>& getBodyIKs() const { return _body_iks; }
    virtual void setBodyIKs(const std::vector<unsigned>& keys) { _body_iks = keys; }
    virtual const std::vector<unsigned>& getItemIKs() const { return _item_iks; }
    virtual void setItemIKs(const std::vector<unsigned>& keys) { _item_iks = keys; }

    // 0 worn page and no bars, 1 junk bar, 2 sell bar.
    void setPageStyle(int style);
    // Sets the page and checks its tab; draws nothing.
    void selectPage(int page);
    int getCurrentPage() const { return _current_page; }
    void resetPackageData();
    void resetBodyData();
    void updateItems();
    void updateItemDetail(Item* item);
    void selectItem(Item* item);
    void unselectItem();
    unsigned getSelectItemIK() const;
    void updateViewState(ItemViewState state);
    // The owner gives back (add) or takes (remove) n units of a stack, or the whole item for 0.
    void addCurrentItemIK(unsigned ik, int n);
    void removeCurrentItemIK(unsigned ik, int n);
    void removeIKFromItems(unsigned ik, int n);
    void updateItemPrice();
    void updateUpScoreEquipments();
    void setItemsCanbeCheck(bool on);
    const std::vector<unsigned>& getCurrentItemIKs() const;
    void setCurrentItemIKs(const std::vector<unsigned>& keys);

    // The shown cell of slot 0 to 19, null when the slot has none or hides it.
    PropItem* getCell(int slot) const;
    // The shown cell of the item, null when it is not on the current page.
    PropItem* findCellWithIK(unsigned ik) const;
    ViewNode* getHighlight() const { return _highlight; }
    const std::map<unsigned, Item*>& getSelection() const { return _selection; }
    bool isDragging() const { return _dragging; }
    // The grid's own buttons, which carry no view name since two grids show at once: the tab and the
    // lock of a page (0 to 20), the arrows, and button 1 or 2 of the discard, sell and confirm bars;
    // null outside the range.
    RadioButton* getPageButton(int page) const { return page >= 0 && page < 21 ? _page_btn[page] : nullptr; }
    RichButton* getLockButton(int page) const { return page >= 0 && page < 21 ? _lock_btn[page] : nullptr; }
    RichButton* getArrowButton(bool right) const { return right ? _right_btn : _left_btn; }
    RichButton* getJunkButton(int n) const { return n == 1 || n == 2 ? _junk_button[n - 1] : nullptr; }
    RichButton* getSellButton(int n) const { return n == 1 || n == 2 ? _sell_button[n - 1] : nullptr; }
    RichButton* getConfirmButton(int n) const { return n == 1 || n == 2 ? _confirm_button[n - 1] : nullptr; }

private:
    int onCellEvent(RichButton* button, int event);
    void onCellClick(RichButton* button);
    void onPageClick(RichButton* button);
    void onArrowClick(RichButton* button);
    void onConfirmClick(RichButton* button);
    void onLockClick(RichButton* button);
    void promptUnlock(bool fromArrow);
    void enterSelection(ItemViewState state, bool refreshCoin);
    void leaveSelection();
    void clearSelection();
    void clearHighlight();
    void showPageTabs(int pages);
    void batchByQuality(bool sell);
    Item* cellItem(RichButton* button) const;

    ItemViewDelegate* _delegate = nullptr;
    ItemViewState _op_state = ITEM_VIEW_STATE_NORMAL;
    std::vector<unsigned> _body_iks;
    std::vector<unsigned> _item_iks;
    int _current_page = 1;
    std::map<unsigned, Item*> _selection;
    ViewNode* _highlight = nullptr;
    bool _dragging = false;
    unsigned _drag_ik = 0;
    // The bar that a selection state replaced, shown again when it ends.
    engine::Node* _left_bar = nullptr;
    RadioGroup* _page_group = nullptr;
    DragScrollLayer* _info_scroll = nullptr;
    RichLabel* _info_label = nullptr;

    engine::Node* _op_hint_root = nullptr;
    engine::Node* _junk_node = nullptr;
    RichButton* _junk_button[2] = { nullptr, nullptr };
    engine::Node* _sell_node = nullptr;
    RichButton* _sell_button[2] = { nullptr, nullptr };
    engine::Node* _confirm_node = nullptr;
    RichButton* _confirm_button[2] = { nullptr, nullptr };
    RadioButton* _page_btn[21] = {};
    RichButton* _lock_btn[21] = {};
    engine::Node* _item_root[20] = {};
    ViewNode* _box_effect_node = nullptr;
    engine::Node* _coin_node = nullptr;
    engine::Label* _coin_value = nullptr;
    engine::Node* _detail_root = nullptr;
    engine::Node* _icon_root = nullptr;
    PropItem* _item_icon = nullptr;
    CheckButton* _item_lock = nullptr;
    engine::Label* _item_type = nullptr;
    engine::Label* _item_score = nullptr;
    engine::Label* _item_name = nullptr;
    engine::Label* _item_tips = nullptr;
    engine::Label* _attr_level = nullptr;
    RichLabel* _item_base = nullptr;
    engine::Node* _item_info_root = nullptr;
    engine::Node* _outside_button = nullptr;
    RichButton* _left_btn = nullptr;
    RichButton* _right_btn = nullptr;
    engine::Label* _page_label = nullptr;
};

// The full-bag notice: the found item and two answers, whose meaning the caller gives.
class CleanNoticeView : public ViewNode
{
public:
    using Callback = std::function<void()>;

    static CleanNoticeView* showWithItem(Item* item, const Callback& confirm, const Callback& cancel);
    static CleanNoticeView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void close() override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    virtual const Callback& getConfirmCallback() const { return _confirm_callback; }
    virtual void setConfirmCallback(const Callback& f) { _confirm_callback = f; }
    virtual const Callback& getCancelCallback() const { return _cancel_callback; }
    virtual void setCancelCallback(const Callback& f) { _cancel_callback = f; }

    void updateWithItem(Item* item);

private:
    void answer(RichButton* button);

    Callback _confirm_callback;
    Callback _cancel_callback;
    bool _answered = false;
    engine::Label* _item_name = nullptr;
    engine::Label* _item_score = nullptr;
    engine::Label* _item_level = nullptr;
    engine::Node* _item_quality[2] = { nullptr, nullptr };
    engine::Sprite* _item_icon = nullptr;
    RichButton* _confirm_button = nullptr;
    RichButton* _cancel_button = nullptr;
};

// The pick-by-quality window: five quality boxes, the bag equipment that matches them and the
// caller's filter, handed to the caller's confirm action.
class BatchSellView : public ViewNode
{
public:
    using StatItemCall = std::function<std::string(const std::vector<unsigned>& keys)>;
    using ConfirmCall = std::function<void(const std::vector<unsigned>& keys)>;
    using Filter = std::function<bool(Item* item)>;

    static BatchSellView* showWithTitle(
        const std::string& title, const StatItemCall& statCall, const ConfirmCall& confirmCall, const Filter& filter);
    static BatchSellView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void close() override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    virtual const StatItemCall& getStatItemCall() const { return _stat_item_call; }
    virtual void setStatItemCall(const StatItemCall& f) { _stat_item_call = f; }
    virtual const ConfirmCall& getConfirmCall() const { return _confirm_call; }
    virtual void setConfirmCall(const ConfirmCall& f) { _confirm_call = f; }
    virtual const Filter& getFilter() const { return _filter; }
    virtual void setFilter(const Filter& f) { _filter = f; }

    void setTitle(const std::string& text);
    void statSelectedItems();
    const std::vector<unsigned>& getChosenKeys() const { return _chosen; }

private:
    StatItemCall _stat_item_call;
    ConfirmCall _confirm_call;
    Filter _filter;
    std::vector<unsigned> _chosen;
    bool _confirmed = false;
    engine::Label* _title_label = nullptr;
    RichLabel* _remark_label = nullptr;
    RichButton* _confirm_button = nullptr;
    RichButton* _cancel_button = nullptr;
    CheckButton* _qual_button[5] = {};
};
