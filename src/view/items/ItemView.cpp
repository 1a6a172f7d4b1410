/*
 * Runs the item grid, which shows twenty cells of the bag or of the worn equipment, with its
 * detail pane, dragging, page unlocking and picking of items to junk or sell, and supplies drag
 * helpers and two pop-ups. The lists hold item keys, not pointers: resetPackageData() and
 * resetBodyData() fill them, updateItems() maps the current page to cells, and events look the
 * item up again. _op_state decides whether a tap selects or picks. The owning panel hears of
 * touches, drops and sales through the delegate; the pop-ups answer through stored callbacks, once
 * each.
 */
#include "src/view/items/ItemView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "mylib/common/localtime.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/UIColors.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// Cells on one page. It happens to equal the page limit below, but the two mean different things
// and may not be swapped.
constexpr int kSlots = 20;
constexpr int kMaxPage = 20;
constexpr int kCellZ = 20;
constexpr int64_t kDoubleClickMs = 500;
// Higher than the 10 the forge panel sets, so a pop-up can still take a back key that a panel has
// already marked.
constexpr int kPopupLevel = 20;

std::string formatInt(const char* format, int n)
{
    // The format must hold exactly one int conversion. Text beyond 63 characters is cut off.
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

std::string text(const char* key)
{
    return NewLocalStringMgr::singleton()->getString(key);
}


void setLabel(engine::Label* label, const std::string& value)
{
    if (label)
        label->setString(value);
}

// The page count under the grid: "current/pages" for the bag's pages; the worn page (0) is no page
// of the bag and says what it shows instead.
std::string pageCountText(int current, int pages)
{
    // Page 2 of 5 reads "2/5".
    return current == 0 ? text("package_049") : formatInt("%d/", current) + formatInt("%d", pages);
}

void show(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

Item* itemWithIK(unsigned ik)
{
    // Key 0 means no item. A list can outlive its items, so callers must be ready for null with
    // other keys too.
    return ik ? EntityMgr::singleton()->getEntity<Item>(ik) : nullptr;
}

bool wornByPlayer(unsigned ik)
{
    bool worn = false;
    if (MyPlayer* p = player())
        p->forEachPageEquipment([&worn, ik](Equipment* e) {
            if (e && e->getIndexKey() == ik)
                worn = true;
            // Returning false ends the walk, so it stops at the first match.
            return !worn;
        });
    return worn;
}


// A reference on the view for as long as a pop-up's function may still call it.
template <class T> std::shared_ptr<T> holdView(T* view)
{
    // One engine reference is taken here and given back when the last copy of the pointer goes.
    // Lambdas can thus be copied freely: batchByQuality() stores "self" in several of them and
    // still holds the view only once.
    view->retain();
    return std::shared_ptr<T>(view, [](T* v) { v->release(); });
}

} // namespace

// The text of the key with its first conversion replaced by the value (table texts are never
// printf formats).
static std::string formatText(const char* key, const std::string& value)
{
    return FormatFirstValue(text(key), value);
}


void playItemDragSound(Item* item)
{
    // Items without a template or without a sound name are silent.
    if (item && item->getTemplate() && !item->getTemplate()->getDragSound().empty())
        AudioMgr::singleton()->playSound(item->getTemplate()->getDragSound());
}

void floatResultCode(int code)
{
    FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(code), 3);
}

bool nodeContainsWorldPoint(engine::Node* node, const engine::Vec2& worldPoint)
{
    if (!node)
        return false;
    // The point is tested in the node's own space, so moved or scaled parents do not matter; the
    // edges count as inside. Visibility is not considered, and onCellDragEvent() depends on that
    // to notice the finger coming back over a hidden drop area.
    engine::Vec2 p = node->convertToNodeSpace(worldPoint);
    const engine::Size& size = node->getContentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
}

bool memberIndex(const std::string& name, const char* prefix, int first, int count, int* index)
{
    const std::size_t n = std::char_traits<char>::length(prefix);
    // At least one and at most three digits may follow the prefix, so the number cannot overflow.
    // With prefix "item_" the name "item_12" passes, while "item_icon" fails at its first letter
    // and stays free for a binding of its own.
    if (name.size() <= n || name.size() > n + 3 || name.compare(0, n, prefix) != 0)
        return false;
    int value = 0;
    for (std::size_t i = n; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        value = value * 10 + (name[i] - '0');
    }
    // Turns the layout's number into an array index: "item_12" counted from 1 gives 11. The
    // caller's index is written only on success.
    value -= first;
    if (value < 0 || value >= count)
        return false;
    *index = value;
    return true;
}

ViewNode* createItemHighlight()
{
    // A bare view when the layout cannot be read, so that the panel still works.
    ViewNode* node = ViewNode::createFromCCB("ccb/object/uieffect-1-2", nullptr);
    if (!node)
        node = ViewNode::create();
    // The caller receives one reference and has to release it. Tag 0 means that nothing is
    // highlighted.
    node->retain();
    node->setTag(0);
    return node;
}

void putItemHighlight(ViewNode* highlight, int tag, PropItem* cell)
{
    if (!highlight || !cell)
        return;
    // The tag records what is highlighted. The node has to leave its old cell before joining the
    // new one, since it can have only one parent.
    highlight->setTag(tag);
    highlight->removeFromParent();
    highlight->runAnimationCover("hint");
    cell->addHintNode(highlight);
}

void clearItemHighlight(ViewNode* highlight)
{
    if (!highlight)
        return;
    // The node is only detached, not released, so the same highlight can be put on another cell
    // later.
    highlight->setTag(0);
    highlight->removeFromParent();
}

int onCellDragEvent(CellDrag& drag, PropItem* cell, Item* item, int event, engine::Node* dropArea,
    const CellDragSteps& steps)
{
    // The drag runs in three stages: leaving the cell starts it, moves update the drop area, and
    // release or cancel ends it. The return value is 1 only when a running drag ended in this
    // call, otherwise 0.
    const engine::Vec2 point = DragView::singleton()->getTouchPosition();
    switch (event) {
    case BUTTON_TOUCH_DOWN:
        if (steps.touchDown)
            steps.touchDown();
        break;
    case BUTTON_DRAG_INSIDE:
    case BUTTON_DRAG_OUTSIDE:
        if (!drag.dragging)
            break;
        // The drop area appears only while the finger is over it; being hidden does not stop it
        // from being found again.
        if (dropArea)
            dropArea->setVisible(nodeContainsWorldPoint(dropArea, point));
        if (steps.moved)
            steps.moved(point);
        break;
    case BUTTON_DRAG_EXIT:
        // The finger may leave the cell several times in one touch. Only the first time starts a
        // drag, and a caller without an icon step gets none at all.
        if (drag.dragging || !steps.icon)
            break;
        // The source cell is hidden only once there is an icon to drag; a null icon leaves
        // everything as it was.
        if (PropItem* icon = steps.icon()) {
            DragView::singleton()->setDragItem(icon);
            playItemDragSound(item);
            cell->setVisible(false);
            drag.dragging = true;
            drag.slot = cell->getTag();
        }
        break;
    case BUTTON_TOUCH_UP_INSIDE:
    case BUTTON_TOUCH_UP_OUTSIDE:
    case BUTTON_TOUCH_CANCEL: {
        if (!drag.dragging)
            break;
        // The state is cleared before the drop step runs, so a handler that redraws or calls
        // cancelCellDrag() finds no drag in progress.
        drag = CellDrag();
        // A cancelled touch is no drop.
        const bool offered = event != BUTTON_TOUCH_CANCEL && (!dropArea || nodeContainsWorldPoint(dropArea, point));
        if (dropArea)
            dropArea->setVisible(false);
        DragView::singleton()->cancelDrag();
        // The drop step is asked only if the drop was offered. When it returns true the cell stays
        // hidden and its further look is up to the handler; in all other cases the item goes back
        // to its cell.
        if (!(offered && steps.drop && steps.drop(point)))
            cell->setVisible(true);
        return 1;
    }
    default:
        break;
    }
    return 0;
}

void cancelCellDrag(CellDrag& drag, PropItem* cell, engine::Node* dropArea)
{
    // Does nothing without a running drag, so callers may use it on any redraw or teardown without
    // checking first.
    if (!drag.dragging)
        return;
    drag = CellDrag();
    DragView::singleton()->cancelDrag();
    if (cell)
        cell->setVisible(true);
    if (dropArea)
        dropArea->setVisible(false);
}

namespace
{

void setClockData(engine::Node* node, int64_t ms)
{
    // The number itself is kept in the pointer field. Nothing is allocated or has to be freed, and
    // the pointer must never be dereferenced.
    node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(ms)));
}

int64_t clockData(engine::Node* node)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(node->getUserData()));
}

} // namespace

ItemView* ItemView::create()
{
    return engine::createWithInit<ItemView>();
}

ItemView* ItemView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<ItemView>(file, owner, "ItemView");
}

ItemView* ItemView::createForPanel(ItemViewDelegate* owner, engine::Node* holder)
{
    ItemView* grid = createFromCCB("ccb/ui/item", nullptr);
    if (!grid)
        return nullptr;
    grid->setDelegate(owner);
    // Without a holder the grid is returned unattached, and the caller has to add it to the tree.
    // Null comes back only if the layout could not be read.
    if (holder)
        holder->addChild(grid);
    return grid;
}

ItemView::ItemView() = default;

ItemView::~ItemView()
{
    // The picked items were retained one by one, so they are released together with the two
    // objects the view created for itself.
    clearSelection();
    engine::safeRelease(_highlight);
    engine::safeRelease(_page_group);
}

void ItemView::onEnter()
{
    ViewNode::onEnter();
}

void ItemView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // A drag still under the finger ends here: the dragged icon goes, the source cell shows again.
    if (_dragging) {
        _dragging = false;
        _drag_ik = 0;
        DragView::singleton()->cancelDrag();
        // A redraw may have given the hidden cell another item, so each cell is checked rather
        // than one remembered. Cells whose key no longer leads to an item stay hidden.
        for (int i = 0; i < kSlots; ++i)
            if (_item_root[i])
                if (engine::Node* cell = _item_root[i]->getChildByTag(i))
                    if (itemWithIK(static_cast<PropItem*>(cell)->getItemIK()))
                        cell->setVisible(true);
    }
    ViewNode::onExit();
}

bool ItemView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // Tabs and locks count from 0 because page 0 is the worn equipment; the cells and buttons
        // below count from 1, so "item_1" is slot 0.
        ITEM_PANEL_BIND_NUMBERED("page_btn_", 0, _page_btn)
        ITEM_PANEL_BIND_NUMBERED("lock_btn_", 0, _lock_btn)
        ITEM_PANEL_BIND_NUMBERED("item_", 1, _item_root)
        ITEM_PANEL_BIND_NUMBERED("junk_button_", 1, _junk_button)
        ITEM_PANEL_BIND_NUMBERED("sell_button_", 1, _sell_button)
        ITEM_PANEL_BIND_NUMBERED("confirm_button_", 1, _confirm_button)
        ITEM_PANEL_BIND("op_hint_root", _op_hint_root)
        ITEM_PANEL_BIND("junk_node", _junk_node)
        ITEM_PANEL_BIND("sell_node", _sell_node)
        ITEM_PANEL_BIND("confirm_node", _confirm_node)
        ITEM_PANEL_BIND("box_effect_node", _box_effect_node)
        ITEM_PANEL_BIND("coin_node", _coin_node)
        ITEM_PANEL_BIND("coin_value", _coin_value)
        ITEM_PANEL_BIND("detail_root", _detail_root)
        ITEM_PANEL_BIND("icon_root", _icon_root)
        ITEM_PANEL_BIND("item_icon", _item_icon)
        ITEM_PANEL_BIND("item_lock", _item_lock)
        ITEM_PANEL_BIND("item_type", _item_type)
        ITEM_PANEL_BIND("item_score", _item_score)
        ITEM_PANEL_BIND("item_name", _item_name)
        ITEM_PANEL_BIND("item_tips", _item_tips)
        ITEM_PANEL_BIND("attr_level", _attr_level)
        ITEM_PANEL_BIND("item_base", _item_base)
        ITEM_PANEL_BIND("item_info_root", _item_info_root)
        ITEM_PANEL_BIND("outside_button", _outside_button)
        ITEM_PANEL_BIND("left_btn", _left_btn)
        ITEM_PANEL_BIND("right_btn", _right_btn)
        ITEM_PANEL_BIND("page_label", _page_label)
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler ItemView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback ItemView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler ItemView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onButtonEvent")
        return [this](engine::Ref* sender, engine::Control::EventType event) { onButtonEvent(sender, int(event)); };
    return ViewNode::onResolveControlSelector(target, name);
}

void ItemView::onButtonEvent(engine::Ref*, int event)
{
    if (event == BUTTON_TOUCH_UP_INSIDE && _box_effect_node)
        _box_effect_node->open();
}

void ItemView::layout()
{
    ViewNode::layout();
    // The highlight also stores state: its tag is the key of the selected item and its user data
    // the time of the last click. It must therefore exist before any selection or click is
    // handled.
    _highlight = createItemHighlight();
    setClockData(_highlight, 0);

    _page_group = RadioGroup::create();
    _page_group->retain();
    for (int i = 0; i <= kMaxPage; ++i) {
        if (RadioButton* tab = _page_btn[i]) {
            // The tag is the page number that onPageClick() makes current.
            tab->setTag(i);
            tab->setText(i > 0 ? formatInt("%d", i) : text("package_048"));
            tab->setCanRepeat(false);
            tab->setGroup(_page_group);
            tab->setClickHandler([this](RichButton* b) { onPageClick(b); });
        }
        if (RichButton* lock = _lock_btn[i]) {
            lock->setTag(i);
            // Each lock opens the same prompt. Its cost depends on the number of open pages, not
            // on which lock was tapped.
            lock->setClickHandler([this](RichButton*) { promptUnlock(false); });
        }
    }
    if (_left_btn) {
        // The tags -1 and 1 of the two arrows are the steps that onArrowClick() adds to the
        // current page.
        _left_btn->setTag(-1);
        _left_btn->setClickHandler([this](RichButton* b) { onArrowClick(b); });
    }
    if (_right_btn) {
        _right_btn->setTag(1);
        _right_btn->setClickHandler([this](RichButton* b) { onArrowClick(b); });
    }
    show(_page_btn[0], false);
    if (_page_btn[1])
        _page_btn[1]->setChecked(true);
    show(_confirm_node, false);
    show(_outside_button, false);
    show(_junk_node, true);
    show(_sell_node, false);

    // Button 0 of each pair starts picking on the grid itself, while button 1 opens the window
    // that picks by quality.
    if (_junk_button[0])
        _junk_button[0]->setClickHandler([this](RichButton*) { enterSelection(ITEM_VIEW_STATE_JUNK, true); });
    if (_junk_button[1])
        _junk_button[1]->setClickHandler([this](RichButton*) { batchByQuality(false); });
    if (_sell_button[0])
        _sell_button[0]->setClickHandler([this](RichButton*) { enterSelection(ITEM_VIEW_STATE_SELL, true); });
    if (_sell_button[1])
        _sell_button[1]->setClickHandler([this](RichButton*) { batchByQuality(true); });
    for (int i = 0; i < 2; ++i) {
        if (_confirm_button[i]) {
            // Tag 1 confirms and tag 0 cancels, as onConfirmClick() reads them.
            _confirm_button[i]->setTag(i);
            _confirm_button[i]->setClickHandler([this](RichButton* b) { onConfirmClick(b); });
        }
    }

    if (_item_info_root) {
        const engine::Size& size = _item_info_root->getContentSize();
        _info_scroll = DragScrollLayer::createWithSize(size);
        if (_info_scroll) {
            _info_scroll->setAnchorPoint(engine::Vec2(0, 0));
            _info_scroll->setContainerSize(size);
            // The equal scale limits rule out zooming, and the sideways limit leaves vertical
            // movement only. updateItemDetail() later sets the vertical limit by the length of the
            // text.
            _info_scroll->setMinScale(1);
            _info_scroll->setMaxScale(1);
            _info_scroll->setLimitBorderX(true);
            _info_scroll->setLimitBorderY(false);
            _info_scroll->setLimitForceX(true);
            _info_scroll->setLimitForceY(true);
            _item_info_root->addChild(_info_scroll);
            _info_label = RichLabel::createWithString("", "font/fh-main.ttf", 22, COLOR3B_FONT_LABEL, size);
            if (_info_label) {
                _info_label->setHorizontalAlignment(int(engine::TextHAlignment::LEFT));
                _info_label->setVerticalAlignment(int(engine::TextVAlignment::TOP));
                // Anchored at its top left corner, so that longer text grows downward from the
                // upper edge.
                _info_label->setAnchorPoint(engine::Vec2(0, 1));
                _info_label->setPosition(engine::Vec2(0, size.height));
                _info_label->setDiscardOutside(false);
                _info_scroll->addItem(_info_label);
            }
        }
    }

    show(_item_lock, false);
    if (_item_lock)
        _item_lock->setClickHandler([this](RichButton* b) { onLockClick(b); });

    resetPackageData();
    // resetPackageData() redraws only while a bag page is current; this call covers the worn page
    // as well.
    updateItems();
}

void ItemView::setPageStyle(int style)
{
    // Style 0 offers the worn tab and no action bar, style 1 the junk bar and style 2 the sell
    // bar. Any other value changes nothing.
    switch (style) {
    case 0:
        show(_page_btn[0], true);
        show(_junk_node, false);
        show(_sell_node, false);
        break;
    case 1:
        show(_page_btn[0], false);
        show(_junk_node, true);
        show(_sell_node, false);
        break;
    case 2:
        show(_page_btn[0], false);
        show(_junk_node, false);
        show(_sell_node, true);
        break;
    default:
        break;
    }
}

void ItemView::selectPage(int page)
{
    // Page 0, the worn equipment, is valid here; numbers outside 0 to 20 are ignored.
    if (page < 0 || page > kMaxPage)
        return;
    _current_page = page;
    if (_page_btn[page])
        _page_btn[page]->setChecked(true);
}

void ItemView::resetPackageData()
{
    _item_iks.clear();
    MyPlayer* p = player();
    if (p && p->getPackage())
        p->getPackage()->forEachItem([this](Item* item) {
            // Keys are kept instead of pointers, so an item that disappears later turns into an
            // empty slot and not into a dangling pointer.
            if (item)
                _item_iks.push_back(item->getIndexKey());
            return true;
        });
    // The lists of bag and body are filled independently; a redraw is needed only if the one just
    // filled is on screen.
    if (_current_page >= 1)
        updateItems();
}

void ItemView::resetBodyData()
{
    _body_iks.clear();
    if (MyPlayer* p = player())
        p->forEachPageEquipment([this](Equipment* e) {
            if (e)
                _body_iks.push_back(e->getIndexKey());
            return true;
        });
    if (_current_page == 0)
        updateItems();
}

void ItemView::showPageTabs(int pages)
{
    // Starts at 1, since page 0 has no place in the bag and its tab belongs to setPageStyle().
    // With 3 open pages, 1 to 3 show tabs and 4 to 20 show locks.
    for (int i = 1; i <= kMaxPage; ++i) {
        bool open = i <= pages;
        show(_page_btn[i], open);
        show(_lock_btn[i], !open);
    }
}

void ItemView::updateItems()
{
    MyPlayer* p = player();
    int pages = p ? p->getPackPage() : 0;
    // On the last open page the right arrow gets a different picture as long as more pages can be
    // bought, because a tap there leads to the unlock prompt.
    if (_right_btn)
        _right_btn->setImageFrame(_current_page == pages && pages != kMaxPage ? "icon-4-5-1.png" : "icon-4-6-1.png");
    setLabel(_page_label, pageCountText(_current_page, pages));
    showPageTabs(pages);

    const std::vector<unsigned>& list = getCurrentItemIKs();
    // Page 1 starts at key 0 and page 3 at key 40, so slot 5 of page 3 shows key 45. The worn page
    // starts at 0 as well.
    std::size_t first = _current_page == 0 ? 0 : std::size_t(kSlots) * std::size_t(std::max(_current_page - 1, 0));
    for (int i = 0; i < kSlots; ++i) {
        engine::Node* holder = _item_root[i];
        if (!holder)
            continue;
        std::size_t index = first + std::size_t(i);
        // A slot beyond the list and a key whose item is gone are treated alike, as an empty slot.
        Item* item = index < list.size() ? itemWithIK(list[index]) : nullptr;
        // Cells are found by their slot number as tag. The cast is unchecked, so no other kind of
        // node may carry that tag in a holder.
        auto* cell = static_cast<PropItem*>(holder->getChildByTag(i));
        if (!item) {
            if (cell)
                cell->setVisible(false);
            continue;
        }
        if (!cell) {
            cell = PropItem::createWithItem(item);
            if (!cell)
                continue;
            cell->setTag(i);
            const engine::Size& size = holder->getContentSize();
            cell->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            holder->addChild(cell, kCellZ);
            // Handlers are attached once, when the cell is made. They stay correct on reuse
            // because they look up the cell's current item at each event.
            cell->setHandler([this](RichButton* b, int event) { return onCellEvent(b, event); });
            cell->setClickHandler([this](RichButton* b) { onCellClick(b); });
        } else {
            cell->updateWithItem(item);
        }
        bool picking = _op_state == ITEM_VIEW_STATE_JUNK || _op_state == ITEM_VIEW_STATE_SELL;
        // The check marks are set again from _selection on each redraw, so picks made on one page
        // are still shown after paging away and back.
        cell->setCanBeCheck(picking);
        if (picking)
            cell->setNodeChecked(_selection.count(item->getIndexKey()) != 0);
        // The dragged item's cell stays hidden until the drag ends.
        cell->setVisible(!(_dragging && item->getIndexKey() == _drag_ik));
    }
}

void ItemView::updateItemDetail(Item* item)
{
    // The detail covers part of the grid's screen: it shows only with an item in it.
    show(_detail_root, item != nullptr);
    if (!item) {
        setLabel(_item_name, "");
        setLabel(_item_type, "");
        if (_item_base)
            _item_base->setString("");
        if (_info_label)
            _info_label->setString("");
        setLabel(_item_tips, "");
        setLabel(_item_score, "");
        setLabel(_attr_level, "");
        show(_item_lock, false);
        show(_icon_root, false);
        // Returns the scroll area to the size of its frame, so a long text shown earlier leaves no
        // empty stretch to scroll.
        if (_info_scroll && _item_info_root)
            _info_scroll->setContainerSize(_item_info_root->getContentSize());
        return;
    }
    engine::Color3B colour = ResMgr::getColorWithQuality(item->getQuality());
    MyPlayer* p = player();
    // The detail can also show items the player does not have; the lock is offered only for the
    // player's own.
    bool owned = p && p->findItemWithIK(item->getIndexKey(), nullptr);
    if (_item_icon) {
        _item_icon->updateWithItem(item);
        // The picture in the detail carries no marks: new and lock signs are hidden and the count
        // is set to 1 even for a stack.
        _item_icon->setNewVisible(false);
        _item_icon->setLockVisible(false);
        _item_icon->setCount(1);
    }
    if (_item_lock) {
        _item_lock->setVisible(owned && item->canBeLocked());
        _item_lock->setNodeChecked(item->isLocked());
    }
    if (_item_name) {
        _item_name->setString(item->getDisplayName());
        _item_name->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
    }
    show(_icon_root, true);
    char key[32];
    // Item type 3 is looked up under "itemtype_3".
    std::snprintf(key, sizeof key, "itemtype_%u", unsigned(item->getItemType()));
    setLabel(_item_type, text(key));
    setLabel(_item_score, formatInt("%d", item->getScore()));
    if (_item_base)
        _item_base->setString(item->getBasicDescription());
    if (_info_label)
        _info_label->setString(item->getAdvancedDescription());
    setLabel(_item_tips, item->getTips());
    if (auto* equipment = dynamic_cast<Equipment*>(item))
        setLabel(_attr_level, formatText("package_036", formatInt("%d", equipment->getAttribLevel())));
    else
        setLabel(_attr_level, "");
    if (_info_scroll && _info_label && _item_info_root) {
        engine::Size l = _info_label->getRealSize();
        engine::Size r = _item_info_root->getContentSize();
        engine::Size s = _info_scroll->getContentSize();
        // Text that fits is held in place, longer text may scroll. For a label of 300 in a frame
        // and scroll area of 200 the container becomes 300 and the offset 200 - 300 = -100, which
        // shows the top of the text; a label of 120 gives 200 and 0.
        _info_scroll->setLimitForceY(l.height <= r.height);
        engine::Size container(std::max(l.width, r.width), std::max(l.height, r.height));
        _info_scroll->setContainerSize(container);
        _info_scroll->setOffset(engine::Vec2(0, s.height - container.height));
        // Ends a slide begun on the previous item, which would carry the new text away from its
        // top.
        _info_scroll->stopSlide();
    }
}

void ItemView::selectItem(Item* item)
{
    if (!item || !_highlight)
        return;
    unsigned ik = item->getIndexKey();
    // An item already highlighted keeps its click time, which is what allows the second click of a
    // double click to be recognised.
    if (unsigned(_highlight->getTag()) == ik)
        return;
    PropItem* cell = findCellWithIK(ik);
    if (!cell)
        return;
    // Moving to another item forgets the last click, so quick clicks on two different items never
    // make a double one.
    setClockData(_highlight, 0);
    putItemHighlight(_highlight, int(ik), cell);
}

void ItemView::unselectItem()
{
    clearHighlight();
}

void ItemView::clearHighlight()
{
    if (!_highlight)
        return;
    setClockData(_highlight, 0);
    clearItemHighlight(_highlight);
}

unsigned ItemView::getSelectItemIK() const
{
    // Tag 0, or a missing highlight, is reported as key 0, no selection.
    return _highlight && _highlight->getTag() >= 1 ? unsigned(_highlight->getTag()) : 0;
}

PropItem* ItemView::getCell(int slot) const
{
    if (slot < 0 || slot >= kSlots || !_item_root[slot])
        return nullptr;
    auto* cell = static_cast<PropItem*>(_item_root[slot]->getChildByTag(slot));
    // A hidden cell is reported as null. This covers empty slots and also the source cell of a
    // running drag, which findCellWithIK() consequently does not find.
    return cell && cell->isVisible() ? cell : nullptr;
}

PropItem* ItemView::findCellWithIK(unsigned ik) const
{
    for (int i = 0; i < kSlots; ++i)
        if (PropItem* cell = getCell(i))
            if (cell->getItemIK() == ik)
                return cell;
    return nullptr;
}

Item* ItemView::cellItem(RichButton* button) const
{
    // The item under the finger stays the dragged one even when a redraw gave its cell another.
    if (_dragging && _drag_ik != 0)
        if (Item* dragged = itemWithIK(_drag_ik))
            return dragged;
    auto* cell = dynamic_cast<PropItem*>(button);
    Item* item = cell ? itemWithIK(cell->getItemIK()) : nullptr;
    MYLIB_CHECK_RETURN(item, nullptr);
    return item;
}

int ItemView::onCellEvent(RichButton* button, int event)
{
    // While items are being picked, touches neither select nor drag; the tap is dealt with in
    // onCellClick().
    if (_op_state != ITEM_VIEW_STATE_NORMAL)
        return 0;
    Item* item = cellItem(button);
    if (!item)
        return 0;
    auto* cell = static_cast<PropItem*>(button);
    switch (event) {
    case BUTTON_TOUCH_DOWN:
        // Touching the selected item again repeats nothing, and the delegate is told of a touch
        // only when the selection changes.
        if (_highlight && unsigned(_highlight->getTag()) == item->getIndexKey())
            break;
        // The mark is cleared on the item and on the cell, because the cell is not redrawn here.
        item->setNew(false);
        cell->setNewVisible(false);
        selectItem(item);
        updateItemDetail(item);
        if (_delegate)
            _delegate->onTouchDownItem(this, item, cell);
        break;
    case BUTTON_DRAG_EXIT:
        // A stack whose display count has dropped to 0 has nothing left to drag.
        if (!_dragging && item->getDisplayCount() >= 1) {
            if (PropItem* icon = PropItem::createWithItem(item)) {
                DragView::singleton()->setDragItem(icon);
                playItemDragSound(item);
                cell->setVisible(false);
                _dragging = true;
                _drag_ik = item->getIndexKey();
            }
        }
        break;
    case BUTTON_DRAG_INSIDE:
    case BUTTON_DRAG_OUTSIDE:
        if (_dragging && _delegate) {
            engine::Vec2 point = DragView::singleton()->getTouchPosition();
            _delegate->onDraggingItem(this, item, cell, point);
        }
        break;
    case BUTTON_TOUCH_UP_INSIDE:
    case BUTTON_TOUCH_UP_OUTSIDE:
    case BUTTON_TOUCH_CANCEL: {
        if (!_dragging)
            break;
        // Cleared before the delegate is asked, since a redraw from its drop handler would
        // otherwise still hide this item's cell.
        _dragging = false;
        _drag_ik = 0;
        engine::Vec2 point = DragView::singleton()->getTouchPosition();
        // A cancelled touch is no drop: the item goes back to its cell.
        bool taken = event != BUTTON_TOUCH_CANCEL && _delegate && _delegate->onDropItem(this, item, cell, point);
        // Only a refused drop is ended here, with the icon dropped and the cell shown. If the
        // delegate takes the item, ending the drag and updating the grid are left to it.
        if (!taken) {
            DragView::singleton()->cancelDrag();
            cell->setVisible(true);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

void ItemView::onCellClick(RichButton* button)
{
    Item* item = cellItem(button);
    if (!item)
        return;
    auto* cell = static_cast<PropItem*>(button);
    if (_op_state == ITEM_VIEW_STATE_NORMAL) {
        int64_t now = LocalTime::singleton()->getClock();
        int64_t last = clockData(_highlight);
        // 0 stands for no earlier click, so a first click is never a double one.
        bool doubleClick = last != 0 && now - last < kDoubleClickMs;
        // After a double click the time goes back to 0. Clicks at 1000, 1300 and 1500 ms make one
        // double click at 1300, and the one at 1500 counts as a new first click. A clock reading
        // of 0 is stored as 1 to keep it apart from "none".
        setClockData(_highlight, doubleClick ? 0 : (now != 0 ? now : 1));
        if (_delegate)
            _delegate->onClickItem(this, item, cell, doubleClick);
        return;
    }
    if (_op_state != ITEM_VIEW_STATE_JUNK && _op_state != ITEM_VIEW_STATE_SELL)
        return;
    // Locked items cannot be picked, so the check mark set by the tap is taken back.
    if (item->isLocked()) {
        cell->setNodeChecked(false);
        return;
    }
    // Each entry of _selection holds one reference, keeping the item alive until it is unchecked
    // or the selection is cleared.
    unsigned ik = item->getIndexKey();
    if (cell->getChecked()) {
        auto found = _selection.find(ik);
        if (found != _selection.end())
            found->second->release();
        item->retain();
        _selection[ik] = item;
    } else {
        auto found = _selection.find(ik);
        if (found != _selection.end()) {
            found->second->release();
            _selection.erase(found);
        }
    }
    // Confirming is possible only while something is picked.
    if (_confirm_button[1])
        _confirm_button[1]->setEnabledAutoGray(!_selection.empty());
    selectItem(item);
    updateItemDetail(item);
    if (_op_state == ITEM_VIEW_STATE_SELL)
        updateItemPrice();
}

void ItemView::onPageClick(RichButton* button)
{
    _current_page = button->getTag();
    // A highlight with a parent means that an item of the page being left is selected; selection
    // and detail must not outlast that page.
    if (_highlight && _highlight->getParent()) {
        clearHighlight();
        updateItemDetail(nullptr);
    }
    updateItems();
    // The cells now show other items, so the marks for better equipment have to be worked out
    // again.
    updateUpScoreEquipments();
}

void ItemView::onArrowClick(RichButton* button)
{
    MyPlayer* p = player();
    int pages = p ? p->getPackPage() : 0;
    int target = _current_page + button->getTag();
    // Left from page 1 goes round to the last open page; right from page 20 gives 21 and goes
    // round to 1. With 3 open pages, right from page 3 gives 4, which is not open, and leads to
    // the prompt.
    if (target < 1)
        target = pages;
    if (target > kMaxPage)
        target = 1;
    if (target >= 1 && target <= pages) {
        _current_page = target;
        if (_page_btn[0])
            _page_btn[0]->setNodeChecked(false);
        if (_page_btn[target])
            _page_btn[target]->setChecked(true);
        if (_highlight && _highlight->getParent()) {
            clearHighlight();
            updateItemDetail(nullptr);
        }
        updateItems();
        updateUpScoreEquipments();
    } else {
        promptUnlock(true);
    }
}

void ItemView::promptUnlock(bool fromArrow)
{
    GameController* controller = GameController::singleton();
    // No page can be bought in the endless map; the player gets a message and no prompt.
    if (controller->isInEndlessMap()) {
        floatResultCode(298);
        return;
    }
    MyPlayer* p = player();
    int pages = p ? p->getPackPage() : 0;
    GameAsset cost = ScriptMgr::singleton()->calUnlockPackageCost(pages);
    std::string icon = "<sp=" + ResMgr::getAssetIconName(GameAsset(cost.type, 0, cost.count)) + "#sl=0.5>";
    // The text has two places to fill. The inner call puts in the icon, and the outer one then
    // fills the first place left with the price.
    std::string message = FormatFirstValue(formatText("package_031", icon), formatInt("%d", cost.count));
    // The answer may come after the panel has gone, so the prompt keeps the view alive until its
    // function is dropped.
    std::shared_ptr<ItemView> self = holdView(this);
    MessageView::showWithConfirmCancel(
        message, "",
        [self, fromArrow] {
            int code = GameController::singleton()->feedbackUnlockPackage();
            MyPlayer* p = player();
            // Read again, because the count taken before the prompt is out of date after a
            // successful unlock.
            int pages = p ? p->getPackPage() : 0;
            if (code == 0) {
                // From the arrow, only the label and the arrow's picture are refreshed, since the
                // current page is no longer the last one. From a lock, tabs and locks are set
                // anew.
                if (fromArrow) {
                    setLabel(self->_page_label, pageCountText(self->_current_page, pages));
                    if (self->_right_btn)
                        self->_right_btn->setImageFrame("icon-4-6-1.png");
                } else {
                    self->showPageTabs(pages);
                }
            } else if (code != 1 && code != 8) {
                floatResultCode(code);
            }
        },
        nullptr, "", "", true);
}

void ItemView::enterSelection(ItemViewState state, bool refreshCoin)
{
    _op_state = state;
    setItemsCanbeCheck(true);
    // The detail may show an item that is no longer the subject of the next taps, so picking
    // starts with nothing selected.
    clearHighlight();
    updateItemDetail(nullptr);
    if (state == ITEM_VIEW_STATE_SELL && refreshCoin)
        updateItemPrice();
    show(_op_hint_root, true);
    show(_coin_node, state == ITEM_VIEW_STATE_SELL);
    show(_outside_button, true);
    engine::Node* bar = state == ITEM_VIEW_STATE_SELL ? _sell_node : _junk_node;
    if (bar && bar->isVisible())
        _left_bar = bar;
    else if (!_left_bar)
        _left_bar = bar;
    show(bar, false);
    show(_confirm_node, true);
    // Starts disabled, as the selection is empty; the first picked item enables it.
    if (_confirm_button[1])
        _confirm_button[1]->setEnabledAutoGray(false);
    if (_box_effect_node && _box_effect_node->hasAnimation("normal"))
        _box_effect_node->runAnimation("normal");
    clearSelection();
    if (_delegate)
        _delegate->onStateReset(this);
}

void ItemView::leaveSelection()
{
    // Must run before _op_state is reset, because the state tells which bar was replaced by the
    // confirm buttons.
    show(_op_state == ITEM_VIEW_STATE_SELL ? _sell_node : _junk_node, true);
    _left_bar = nullptr;
    _op_state = ITEM_VIEW_STATE_NORMAL;
    show(_op_hint_root, false);
    show(_outside_button, false);
    show(_confirm_node, false);
    clearSelection();
    // Takes the check marks off the cells and makes the lock box usable again.
    setItemsCanbeCheck(false);
    updateItemDetail(nullptr);
    clearHighlight();
}

void ItemView::clearSelection()
{
    for (auto& entry : _selection)
        entry.second->release();
    _selection.clear();
}

void ItemView::onConfirmClick(RichButton* button)
{
    if (_op_state != ITEM_VIEW_STATE_JUNK && _op_state != ITEM_VIEW_STATE_SELL)
        return;
    // Cancel, or a confirm with nothing picked, skips the action and merely leaves the mode.
    if (button->getTag() == 1 && !_selection.empty()) {
        std::vector<unsigned> keys;
        // Locks are checked once more, as an item may have been locked since it was picked.
        for (auto& entry : _selection)
            if (!entry.second->isLocked())
                keys.push_back(entry.first);
        GameController* controller = GameController::singleton();
        if (_op_state == ITEM_VIEW_STATE_JUNK) {
            controller->feedbackRemoveItems(keys);
        } else {
            int gold = 0;
            controller->feedbackSellItems(keys, &gold);
            // The delegate and the gold notice hear only of a sale that brought something in.
            if (gold > 0) {
                controller->notifyObtainBaseAsset(0, gold, 0);
                if (_delegate)
                    _delegate->onItemsSold();
            }
        }
    }
    leaveSelection();
}

void ItemView::onLockClick(RichButton* button)
{
    auto* box = static_cast<CheckButton*>(button);
    if (_op_state != ITEM_VIEW_STATE_NORMAL) {
        // The tap has already switched the box, so it is switched back: locks cannot be changed
        // while picking.
        box->setNodeChecked(!box->getChecked());
        return;
    }
    // The lock acts on the item shown in the detail, whose key the detail's icon carries; 0 means
    // none is shown.
    unsigned ik = _item_icon ? _item_icon->getItemIK() : 0;
    if (ik == 0)
        return;
    GameController::singleton()->feedbackLockItem(ik, box->getChecked());
    // The cell's lock mark follows the item at once.
    if (PropItem* cell = findCellWithIK(ik))
        if (Item* item = itemWithIK(ik))
            cell->updateWithItem(item);
}

void ItemView::batchByQuality(bool sell)
{
    if (_op_state != ITEM_VIEW_STATE_NORMAL)
        return;
    std::shared_ptr<ItemView> self = holdView(this);
    auto after = [self] {
        // The item in the detail may be among those just removed, so selection and detail are
        // emptied before the delegate is told.
        self->clearHighlight();
        self->updateItemDetail(nullptr);
        if (self->_delegate)
            self->_delegate->onStateReset(self.get());
    };
    // Passed to the window as its filter, so locked items are left out of its count, its price and
    // the keys it returns.
    auto unlocked = [](Item* item) { return !item->isLocked(); };
    if (!sell) {
        BatchSellView::showWithTitle(
            text("package_011"),
            [](const std::vector<unsigned>& keys) { return formatText("package_012", formatInt("%d", int(keys.size()))); },
            [after](const std::vector<unsigned>& keys) {
                GameController::singleton()->feedbackRemoveItems(keys);
                AudioMgr::singleton()->playSound("media/sound/ui-010");
                after();
            },
            unlocked);
    } else {
        BatchSellView::showWithTitle(
            text("package_029"),
            [](const std::vector<unsigned>& keys) {
                // Summed in 64 bits and cut to the int range for display: three items of
                // 1,000,000,000 gold add up to 3,000,000,000 and are shown as 2,147,483,647.
                int64_t sum = 0;
                for (unsigned ik : keys)
                    if (Item* item = itemWithIK(ik))
                        sum += item->getSellGold();
                int shown = int(std::min<int64_t>(sum, INT32_MAX));
                return FormatFirstValue(formatText("package_028", formatInt("%d", int(keys.size()))), formatInt("%d", shown));
            },
            [self, after](const std::vector<unsigned>& keys) {
                int gold = 0;
                GameController* controller = GameController::singleton();
                controller->feedbackSellItems(keys, &gold);
                if (gold > 0) {
                    controller->notifyObtainBaseAsset(0, gold, 0);
                    if (self->_delegate)
                        self->_delegate->onItemsSold();
                }
                after();
            },
            unlocked);
    }
}

void ItemView::updateViewState(ItemViewState state)
{
    // Asking for the current state is no change and does not inform the delegate.
    if (state == _op_state)
        return;
    if (state == ITEM_VIEW_STATE_JUNK || state == ITEM_VIEW_STATE_SELL) {
        // Returns at once because enterSelection() tells the delegate itself. leaveSelection()
        // does not, which is why the call at the end is needed for the other branch.
        enterSelection(state, false);
        return;
    }
    if (state == ITEM_VIEW_STATE_NORMAL) {
        leaveSelection();
    } else {
        _op_state = state;
    }
    if (_delegate)
        _delegate->onStateReset(this);
}

void ItemView::addCurrentItemIK(unsigned ik, int n)
{
    if (ik == 0)
        return;
    // The item's present place, worn or not, picks the list to extend; the page on screen plays no
    // part.
    bool worn = wornByPlayer(ik);
    Item* item = itemWithIK(ik);
    // A stackable item gets its shown amount raised even if its key is already listed, so this
    // comes before the duplicate check.
    if (n > 0 && item && item->getTemplate() && item->getTemplate()->getOverlap() >= 2)
        item->setDisplayCount(item->getDisplayCount() + n);
    std::vector<unsigned>& list = worn ? _body_iks : _item_iks;
    if (std::find(list.begin(), list.end(), ik) != list.end())
        return;
    list.push_back(ik);
    // The new key is appended and sorted into the pack order; a stable sort keeps items that
    // compare equal in their former order.
    std::stable_sort(list.begin(), list.end(), Item::s_pack_ik_compare);
}

static void removeFromList(std::vector<unsigned>& list, unsigned ik, int n)
{
    auto found = std::find(list.begin(), list.end(), ik);
    if (found == list.end())
        return;
    // A consumable gives up n of its shown amount and stays listed while some is left: 5 less 2
    // leaves 3, while 5 less 7 is held at 0 and the key goes. Other items, or n of 0 or less, lose
    // the key straight away.
    if (n > 0) {
        if (auto* consumable = dynamic_cast<Consumable*>(itemWithIK(ik))) {
            consumable->setDisplayCount(std::max(consumable->getDisplayCount() - n, 0));
            if (consumable->getDisplayCount() > 0)
                return;
        }
    }
    list.erase(found);
}

void ItemView::removeCurrentItemIK(unsigned ik, int n)
{
    if (ik == 0)
        return;
    // Takes the key from the list on screen, so the current page matters; removeIKFromItems()
    // works on the bag whichever page is open.
    removeFromList(_current_page == 0 ? _body_iks : _item_iks, ik, n);
}

void ItemView::removeIKFromItems(unsigned ik, int n)
{
    if (ik == 0)
        return;
    removeFromList(_item_iks, ik, n);
}

void ItemView::updateItemPrice()
{
    int64_t sum = 0;
    for (auto& entry : _selection)
        sum += int64_t(entry.second->getSellGold()) * entry.second->getCount();
    setLabel(_coin_value, formatInt("%d", int(std::max<int64_t>(std::min<int64_t>(sum, INT32_MAX), INT32_MIN))));
}

void ItemView::updateUpScoreEquipments()
{
    MyPlayer* p = player();
    for (int i = 0; i < kSlots; ++i) {
        if (!_item_root[i])
            continue;
        auto* cell = static_cast<PropItem*>(_item_root[i]->getChildByTag(i));
        if (!cell)
            continue;
        auto* equipment = dynamic_cast<Equipment*>(itemWithIK(cell->getItemIK()));
        EquipmentTemplate* temp = equipment ? equipment->getTemplate() : nullptr;
        if (!temp || !p) {
            // Empty cells and items that are no equipment are unmarked explicitly, since a reused
            // cell may still carry the mark.
            cell->setUpScoreVisible(false);
            continue;
        }
        // Fashion is compared with the piece of the same type on the current fashion page, other
        // equipment with the worn piece of its type.
        Equipment* reference = temp->isFashion() ? p->getFashion(p->getCurFashionPage(), temp->getEquipType())
                                                 : p->getEquipmentWithType(temp->getEquipType());
        // An empty place counts as score 0, so any piece scoring above 0 is marked. Equal scores
        // give no mark.
        int referenceScore = reference ? reference->getScore() : 0;
        cell->setUpScoreVisible(referenceScore < equipment->getScore());
    }
}

void ItemView::setItemsCanbeCheck(bool on)
{
    for (int i = 0; i < kSlots; ++i) {
        if (!_item_root[i])
            continue;
        if (auto* cell = static_cast<PropItem*>(_item_root[i]->getChildByTag(i))) {
            cell->setCanBeCheck(on);
            // All marks are removed when picking starts and when it ends; updateItems() puts back
            // those that belong to the selection.
            cell->setNodeChecked(false);
        }
    }
    // The lock box is disabled for as long as cells can be checked.
    if (_item_lock)
        _item_lock->setEnabled(!on);
}

const std::vector<unsigned>& ItemView::getCurrentItemIKs() const
{
    return _current_page == 0 ? _body_iks : _item_iks;
}

// Replaces the keys of the list on screen, worn or bag. It does not redraw, so an updateItems()
// has to follow.
void ItemView::setCurrentItemIKs(const std::vector<unsigned>& keys)
{
    (_current_page == 0 ? _body_iks : _item_iks) = keys;
}

// The full-bag notice.

namespace
{

// Opens a pop-up at the root view's centre on the panel layer, layer 1 blurred behind it.
void showPopup(ViewNode* view)
{
    GameView* root = GameView::singleton();
    view->setAutoRemove(true);
    view->setPosition(root->getCenter());
    view->open();
    root->addSubView(view, GAME_LAYER_PANEL, kCellZ);
    // Each blur begun here is ended by the pop-up's own close(); a view shown this way has to do
    // the same.
    root->beginBlurLayer(GAME_LAYER_SCREEN);
}

// The back key at the pop-up level: true when the visible view takes it.
bool takePopupBack(ViewNode* view)
{
    GameController* controller = GameController::singleton();
    // A level already at 20 or above means another pop-up has answered this key press, so one
    // press closes only one of them.
    if (controller->getResponseBack() >= kPopupLevel || !view->isVisible())
        return false;
    controller->setResponseBack(kPopupLevel);
    return true;
}

} // namespace

CleanNoticeView* CleanNoticeView::showWithItem(Item* item, const Callback& confirm, const Callback& cancel)
{
    CleanNoticeView* view = createFromCCB("ccb/ui/window-2-2", nullptr);
    // If the layout cannot be read, neither callback is ever called; the caller has to test for
    // null.
    if (!view)
        return nullptr;
    view->setName("clean");
    view->updateWithItem(item);
    view->setConfirmCallback(confirm);
    view->setCancelCallback(cancel);
    // Shown last, with item and callbacks in place, so a quick tap already finds its answer.
    showPopup(view);
    return view;
}

CleanNoticeView* CleanNoticeView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<CleanNoticeView>(file, owner, "CleanNoticeView");
}

void CleanNoticeView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_POPUP_BACK", msg_selector(CleanNoticeView::msg_C_POPUP_BACK) } };
    addViewMessages(this, kHandlers);
}

void CleanNoticeView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool CleanNoticeView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        ITEM_PANEL_BIND("item_name", _item_name)
        ITEM_PANEL_BIND("item_score", _item_score)
        ITEM_PANEL_BIND("item_level", _item_level)
        ITEM_PANEL_BIND("item_quality_0", _item_quality[0])
        ITEM_PANEL_BIND("item_quality_1", _item_quality[1])
        ITEM_PANEL_BIND("item_icon", _item_icon)
        ITEM_PANEL_BIND("confirm_button", _confirm_button)
        ITEM_PANEL_BIND("cancel_button", _cancel_button)
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler CleanNoticeView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback CleanNoticeView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler CleanNoticeView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    // The layout's event plays the shake on this view; other names are left to the base class.
    if (target == this && name == "onShakeEvent")
        return [this](engine::Ref*, engine::Control::EventType) { runAnimationCover("shake"); };
    return ViewNode::onResolveControlSelector(target, name);
}

void CleanNoticeView::layout()
{
    ViewNode::layout();
    for (RichButton* button : { _confirm_button, _cancel_button })
        if (button)
            button->setClickHandler([this](RichButton* b) { answer(b); });
}

void CleanNoticeView::answer(RichButton* button)
{
    // One answer only: a second tap, or a tap while the notice closes unanswered, does nothing.
    if (_answered || isClosing())
        return;
    _answered = true;
    // Any button but the confirm one counts as cancel. The callback is copied and the view
    // retained because closing may remove it, and the answer is given only after closing, so the
    // callback can open a pop-up of its own.
    Callback chosen = button == _confirm_button ? _confirm_callback : _cancel_callback;
    retain();
    close();
    if (chosen)
        chosen();
    release();
}

void CleanNoticeView::close()
{
    ViewNode::close();
    // Ends the blur that showPopup() began.
    GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
}

void CleanNoticeView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    // The order matters: an answered notice returns before takePopupBack() can mark the key as
    // used. Otherwise the back key works like the cancel button.
    if (_answered || !takePopupBack(this))
        return;
    _answered = true;
    Callback cancel = _cancel_callback;
    retain();
    close();
    if (cancel)
        cancel();
    release();
}

void CleanNoticeView::updateWithItem(Item* item)
{
    if (!item)
        return;
    auto* equipment = dynamic_cast<Equipment*>(item);
    // Anything but equipment has level 0, and levels below 1 are shown as empty text.
    int level = equipment ? equipment->getIntensifyLevel() : 0;
    engine::Color3B colour = ResMgr::getColorWithQuality(item->getQuality());
    if (_item_name) {
        _item_name->setString(item->getDisplayName());
        _item_name->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
    }
    setLabel(_item_score, formatInt("%d", item->getScore()));
    setLabel(_item_level, level < 1 ? std::string() : formatInt("%d", level));
    if (_item_icon && !item->getIconName().empty())
        _item_icon->setTexture(item->getIconName());
    for (engine::Node* quality : _item_quality) {
        if (!quality)
            continue;
        // Quality 0 shows no quality frame; from 1 upward the frames are tinted in the same colour
        // as the name.
        quality->setVisible(item->getQuality() > 0);
        quality->setColor(colour);
    }
}

// The pick-by-quality window.

BatchSellView* BatchSellView::showWithTitle(
    const std::string& title, const StatItemCall& statCall, const ConfirmCall& confirmCall, const Filter& filter)
{
    BatchSellView* view = createFromCCB("ccb/ui/window-5-1", nullptr);
    if (!view)
        return nullptr;
    view->setTitle(title);
    view->setStatItemCall(statCall);
    view->setConfirmCall(confirmCall);
    view->setFilter(filter);
    // Needs the calls and the filter set above. It gives the window its first count, remark and
    // button state before it appears.
    view->statSelectedItems();
    showPopup(view);
    return view;
}

BatchSellView* BatchSellView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BatchSellView>(file, owner, "BatchSellView");
}

void BatchSellView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_POPUP_BACK", msg_selector(BatchSellView::msg_C_POPUP_BACK) } };
    addViewMessages(this, kHandlers);
}

void BatchSellView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool BatchSellView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        ITEM_PANEL_BIND_NUMBERED("qual_button_", 1, _qual_button)
        ITEM_PANEL_BIND("title_label", _title_label)
        ITEM_PANEL_BIND("remark_label", _remark_label)
        ITEM_PANEL_BIND("confirm_button", _confirm_button)
        ITEM_PANEL_BIND("cancel_button", _cancel_button)
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler BatchSellView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback BatchSellView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler BatchSellView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onShakeEvent")
        return [this](engine::Ref*, engine::Control::EventType) { runAnimationCover("shake"); };
    return ViewNode::onResolveControlSelector(target, name);
}

void BatchSellView::layout()
{
    ViewNode::layout();
    if (_cancel_button)
        _cancel_button->setClickHandler([this](RichButton*) {
            if (!_confirmed) {
                // Cancelling sets the same flag as confirming, so no later tap or back key can act
                // while the window closes.
                _confirmed = true;
                close();
            }
        });
    if (_confirm_button)
        _confirm_button->setClickHandler([this](RichButton*) {
            // The list is acted on once: a second tap while the window closes does nothing.
            if (_chosen.empty() || _confirmed)
                return;
            _confirmed = true;
            // Here the call is made before closing. The reference keeps the window alive through
            // both, and the copies keep function and keys unchanged whatever the call does to the
            // window.
            retain();
            ConfirmCall confirm = _confirm_call;
            std::vector<unsigned> keys = _chosen;
            if (confirm)
                confirm(keys);
            close();
            release();
        });
    for (int q = 1; q <= 5; ++q) {
        CheckButton* box = _qual_button[q - 1];
        if (!box)
            continue;
        // Quality 1 to 5 sits at array index 0 to 4, and the tag is the quality itself. Only the
        // lowest one is checked at first, so the first count covers quality 1.
        box->setTag(q);
        char key[32];
        std::snprintf(key, sizeof key, "equip_qual_%d", q);
        box->setRichText("<cr=" + ResMgr::getColorStringWithQuality(q) + ">" + text(key));
        box->setChecked(q == 1);
        box->setClickHandler([this](RichButton*) { statSelectedItems(); });
    }
}

void BatchSellView::close()
{
    ViewNode::close();
    // Ends the blur that showPopup() began, whichever way the window was closed.
    GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
}

void BatchSellView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    // The back key closes without calling the confirm function, and a window already answered
    // leaves the key to others.
    if (_confirmed || !takePopupBack(this))
        return;
    _confirmed = true;
    close();
}

void BatchSellView::setTitle(const std::string& value)
{
    setLabel(_title_label, value);
}

void BatchSellView::statSelectedItems()
{
    // Six places, so that a quality of 1 to 5 can be the index directly; place 0 stays unused. A
    // missing box counts as unchecked.
    bool checked[6] = {};
    for (int q = 1; q <= 5; ++q)
        checked[q] = _qual_button[q - 1] && _qual_button[q - 1]->getChecked();
    // The choice is rebuilt from the package on each change of a box, so it also follows items
    // that came or went meanwhile.
    _chosen.clear();
    MyPlayer* p = player();
    if (p && p->getPackage())
        p->getPackage()->forEachItem([this, &checked](Item* item) {
            // Returning true without adding the key skips the item but lets the walk go on.
            ItemTemplate* temp = item ? item->getTemplate() : nullptr;
            // A locked item is never offered, whatever the caller's filter says.
            if (!temp || !temp->isEquipment() || item->getItemType() == 32 || temp->isFashion() || item->isLocked())
                return true;
            int q = item->getQuality();
            // The range is tested before the quality is used as an index, which keeps quality 0 or
            // 6 from reading the wrong place.
            if (q < 1 || q > 5 || !checked[q])
                return true;
            // The caller's filter can only narrow the choice further; an empty one accepts all
            // that got this far.
            if (_filter && !_filter(item))
                return true;
            _chosen.push_back(item->getIndexKey());
            return true;
        });
    if (_stat_item_call && _remark_label)
        _remark_label->setString(_stat_item_call(_chosen));
    // With nothing chosen the button is disabled, in line with the check in its own handler.
    if (_confirm_button)
        _confirm_button->setEnabledAutoGray(!_chosen.empty());
}
