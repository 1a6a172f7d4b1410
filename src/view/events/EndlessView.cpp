/*
 * Runs the panels around an endless run: the entry panel, the preparation panel it opens, and the
 * rank-reward panel that is filled from a server reply. The entry panel hands over pending rewards
 * before it lets a run be prepared. The preparation panel moves item keys between the bag pages
 * and its cells, asks the server for a run, and on consent posts C_GOTO_TOWER with the chosen keys
 * and a map. The panels hear the server and the back key through MsgCenter, so each registers in
 * onEnter() and removes itself in onExit(). Members bound from the layout may be absent, which is
 * why most uses test them for null.
 */
#include "src/view/events/EndlessView.h"

#include <algorithm>
#include <cstdlib>

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/UIColors.h"
#include "src/control/GameController.h"
#include "src/control/GameSession.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/model/world/RecordKeys.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/store/StorePanel.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// The bag's count of this item fills the cost label.
constexpr unsigned kEntryItemID = 610001;
constexpr int kCodeBagFull = 200;
// The spirit cell takes equipment of this item type.
constexpr int kSpiritType = 32;
constexpr unsigned kFirstMap = 10001;
// Map ids of one equipment count lie 1000 apart; a run with equipment draws one of 17 of them.
constexpr unsigned kMapStep = 1000;
constexpr unsigned kMapChoices = 17;
// The tier bound goes into the key table for "lst", the reward bound to the parsing of one tier's
// reward text.
constexpr int kTierBound = 50;
constexpr std::size_t kTierRewardBound = 64;

// The names here must match the ones openWithData() reads. "myr" is text because it is shown as
// sent and only then parsed as a number.
const RecordKey kRankInfoKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "myr", RecordKind::TEXT, 0, 0, 0 },
    { "lst", RecordKind::ARRAY, 0, kTierBound, 0 },
    { "desc", RecordKind::TEXT, 0, 0, 0 },
};

// Read once for each entry of "lst", with both rank ends belonging to the tier.
const RecordKey kTierKeys[] = {
    { "min_rank", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "max_rank", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
    { "rewards", RecordKind::TEXT, 0, 0, 0 },
};

// Shared by the replies where only the result code matters: the run request and the rank claim.
const RecordKey kResultKeys[] = {
    { "r", RecordKind::INT, INT32_MIN, INT32_MAX, 0 },
};

// Binds the member to the field of its kind when the name is one of the table's.
template <class T, std::size_t N>
bool bindFrom(const std::pair<const char*, T**> (&table)[N], const std::string& name, engine::Node* node)
{
    // The table is taken by array reference, so N follows its length and a new member needs only a
    // new row.
    for (const auto& entry : table) {
        if (name == entry.first) {
            *entry.second = dynamic_cast<T*>(node);
            // A node of another class makes the cast null, and the assert then names the entry at
            // fault.
            ENGINE_ASSERT(*entry.second, entry.first);
            return true;
        }
    }
    // False tells the caller to try its next table or hand the name to the base class.
    return false;
}

void setLabel(engine::Label* label, const std::string& text)
{
    // A label the layout does not provide is skipped, so callers need no test of their own.
    if (label)
        label->setString(text);
}

void show(engine::Node* node, bool visible)
{
    if (node)
        node->setVisible(visible);
}

MyPlayer* currentPlayer()
{
    // May be null; callers test the result before they use it.
    return GameController::singleton()->getMyPlayer();
}

// The back key closes a visible panel once the level of the keys answered so far is below its own.
void answerBack(ViewNode* view, int level)
{
    if (store_panel::takeBack(view, level))
        view->close();
}

} // namespace

// ---- the entry panel ----------------------------------------------------------------------------

EndlessEntryView* EndlessEntryView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<EndlessEntryView>(file, owner, "EndlessEntryView");
}

void EndlessEntryView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_POPUP_BACK", msg_selector(EndlessEntryView::msg_C_POPUP_BACK) } };
    addViewMessages(this, kHandlers);
}

void EndlessEntryView::onExit()
{
    // One call undoes everything addViewMessages() registered, so no handler runs on a panel that
    // has left the scene.
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool EndlessEntryView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    // Names are claimed only for this panel as the target; members of nested views fall through to
    // the base class.
    if (target == this) {
        const std::pair<const char*, engine::Label**> labels[]
            = { { "cost_label", &_cost_label }, { "score_label", &_score_label }, { "reward_label", &_reward_label } };
        const std::pair<const char*, RichButton**> buttons[] = { { "ok_button", &_ok_button } };
        if (bindFrom(labels, name, node) || bindFrom(buttons, name, node))
            return true;
        if (name == "cost_root") {
            VIEW_BIND_MEMBER(_cost_root, node, "cost_root");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler EndlessEntryView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    // The layout names its close control's handler "onCloseEvent"; any other name is left to the
    // base class.
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void EndlessEntryView::layout()
{
    ViewNode::layout();
    if (_ok_button)
        _ok_button->setClickHandler([this](RichButton*) { onOk(); });
    updateContent();
}

void EndlessEntryView::open()
{
    ViewNode::open();
}

void EndlessEntryView::close()
{
    ViewNode::close();
}

void EndlessEntryView::updateContent()
{
    // Without a player or a bag the counts fall back to 0, so the panel shows "x0" in red and a
    // high score of 0.
    MyPlayer* p = currentPlayer();
    const int keys = p && p->getPackage() ? p->getPackage()->findItemNumberWithID(kEntryItemID) : 0;
    const int pending = p ? int(p->getEndlessRewards().size()) : 0;
    if (_cost_label) {
        _cost_label->setString(StringWithFormat("x%d", keys));
        _cost_label->setColor(keys < 1 ? COLOR3B_RED : COLOR3B_FONT_LABEL);
    }
    setLabel(_score_label, StringWithFormat("%d", p ? p->getEndlessHigh() : 0));
    // The cost and the reward line exclude each other: with 3 pending rewards the cost is hidden
    // and the line reads with "3"; with none the cost is back and the line is hidden.
    show(_cost_root, pending == 0);
    setLabel(_reward_label, FormatString(store_panel::fillText(panels::text("tower_042"), { std::to_string(pending) })));
    show(_reward_label, pending > 0);
}

void EndlessEntryView::onOk()
{
    MyPlayer* p = currentPlayer();
    MYLIB_CHECK_RETURN_VOID(p);
    // Pending rewards take the press first, so no new run can be prepared while some are left.
    // Once the list is empty, the next press goes on to the map condition.
    if (p->getEndlessRewards().empty()) {
        const int code = GameController::singleton()->checkEndlessMapCondition();
        if (code == 0)
            openReadyPanel();
        else
            panels::showCode(code);
        return;
    }
    // A full bag is reported here, before the hand-over starts, because the loop there stops
    // without a message.
    if (p->isPackageFull()) {
        panels::showCode(kCodeBagFull);
        return;
    }
    handOverRewards();
}

void EndlessEntryView::handOverRewards()
{
    MyPlayer* p = currentPlayer();
    MYLIB_CHECK_RETURN_VOID(p);
    // The copy holds every pending item while the list shrinks.
    const engine::RefVector<Item> pending = p->getEndlessRewards();
    for (Item* item : pending) {
        // Room is checked anew for each item, since every one added changes the bag. The first
        // that does not fit ends the hand-over; it and those after it stay pending for a later
        // press. With 5 pending and the fourth refused, 3 are moved and 2 remain.
        if (p->checkObtainItem(item) != 0)
            break;
        // The template and count are noted before the item enters the bag, so the message tells
        // what was handed over whatever the bag does with the item.
        const GameAsset asset(ASSET_ITEM, item->getTemplateID(), item->getCount());
        // The item gets a fresh key before it is added, because bag items are told apart by key in
        // the views and cells.
        item->setIndexKey(newIncID());
        p->addNewItemToPackage(ASSET_OP_ENDLESS, item);
        p->removeEndlessReward(item);
        FloatMessage::singleton()->add(
            FormatString(store_panel::fillText(panels::text("useful_047"), { ResMgr::getAssetString(asset, 0.7f) })),
            3.0f);
    }
    // Sent once after the loop, not per item, so listeners rebuild their lists a single time.
    GameController::singleton()->notifyPackageChange();
    updateContent();
}

void EndlessEntryView::openReadyPanel()
{
    EndlessReadyView* ready = EndlessReadyView::createFromCCB("ccb/ui/albus-ready", nullptr);
    // A failed creation returns before close(), so the entry panel stays usable.
    MYLIB_CHECK_RETURN_VOID(ready);
    GameView* root = GameView::singleton();
    ready->setAutoRemove(true);
    ready->setPosition(root->getCenter());
    ready->open();
    root->addSubView(ready, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
    // The entry panel goes only after its successor has been added to the root view.
    close();
}

void EndlessEntryView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    answerBack(this, store_panel::kPopupLevel);
}

// ---- the preparation panel ----------------------------------------------------------------------

EndlessReadyView* EndlessReadyView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<EndlessReadyView>(file, owner, "EndlessReadyView");
}

EndlessReadyView::~EndlessReadyView()
{
    // Balances the retain() in layout().
    engine::safeRelease(_highlight);
}

void EndlessReadyView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_REQUEST_ENDLESS", msg_selector(EndlessReadyView::msg_S_REQUEST_ENDLESS) },
        { "C_PACKAGE_CHANGE", msg_selector(EndlessReadyView::msg_C_PACKAGE_CHANGE) },
        { "C_EQUIPMENT_CHANGE", msg_selector(EndlessReadyView::msg_C_EQUIPMENT_CHANGE) },
        { "C_COMMON_BACK", msg_selector(EndlessReadyView::msg_C_COMMON_BACK) },
        { "C_REQUEST_FAILED", msg_selector(EndlessReadyView::msg_C_REQUEST_FAILED) },
    };
    addViewMessages(this, kHandlers);
}

void EndlessReadyView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool EndlessReadyView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        const std::pair<const char*, RichButton**> buttons[]
            = { { "close_button", &_close_button }, { "ok_button", &_ok_button } };
        const std::pair<const char*, engine::Node**> nodes[] = { { "drop_item_root", &_drop_item_root },
            { "drop_pack_root", &_drop_pack_root }, { "item_root", &_item_root }, { "spirit_root", &_roots[SPIRIT] } };
        if (bindFrom(buttons, name, node) || bindFrom(nodes, name, node))
            return true;
        // The layout counts from 1 and the slots from their first value, so "items_root_2" binds
        // _roots[ITEM_1 + 1]. The three equipment slots and the three item slots must therefore
        // each stay consecutive in the enum.
        for (int k = 0; k < 3; ++k) {
            if (name == StringWithFormat("equip_root_%d", k + 1)) {
                VIEW_BIND_MEMBER(_roots[EQUIP_1 + k], node, "equip_root");
                return true;
            }
            if (name == StringWithFormat("items_root_%d", k + 1)) {
                VIEW_BIND_MEMBER(_roots[ITEM_1 + k], node, "items_root");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void EndlessReadyView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { closePanel(); });
    if (_ok_button)
        _ok_button->setClickHandler([this](RichButton*) { start(); });
    ViewNode* highlight = ViewNode::createFromCCB("ccb/object/uieffect-1-2", nullptr);
    // A plain node stands in when the effect cannot be loaded, because the highlight is used later
    // without a null test.
    _highlight = highlight ? highlight : ViewNode::create();
    _highlight->setTag(0);
    // The highlight wanders from cell to cell and is at times without a parent; this reference
    // keeps it alive through removeFromParent().
    _highlight->retain();
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        PropItem* cell = PropItem::createWithItem(nullptr);
        if (!cell)
            continue;
        // A cell that could not be created leaves its slot null, which getCellKeys(), cellFor()
        // and the start reply allow for.
        _cells[slot] = cell;
        // An empty cell is invisible; it is shown when an item is dropped into it and hidden again
        // when the item leaves.
        cell->setVisible(false);
        cell->setHandler([this](RichButton* b, int event) { return onCellEvent(b, event); });
        (_roots[slot] ? _roots[slot] : this)->addChild(cell);
    }
    show(_drop_item_root, false);
    show(_drop_pack_root, false);
    _item_view = ItemView::createFromCCB("ccb/ui/item", nullptr);
    if (_item_view) {
        // The delegate is set only now that the highlight and the cells exist, since the callbacks
        // use them: onStateReset() touches the highlight without a test.
        _item_view->setDelegate(this);
        (_item_root ? _item_root : this)->addChild(_item_view);
        _item_view->setPageStyle(0);
        _item_view->selectPage(0);
        resetItemSourceIKs();
        _item_view->resetBodyData();
    }
}

void EndlessReadyView::open()
{
    ViewNode::open();
    if (_item_view)
        _item_view->updateItems();
}

std::vector<unsigned> EndlessReadyView::getCellKeys() const
{
    // One key per slot in slot order, with 0 for an empty or absent cell.
    std::vector<unsigned> keys(SLOT_COUNT, 0);
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        keys[std::size_t(slot)] = _cells[slot] ? _cells[slot]->getItemIK() : 0;
    return keys;
}

void EndlessReadyView::resetItemSourceIKs()
{
    MyPlayer* p = currentPlayer();
    if (!_item_view || !p || !p->getPackage())
        return;
    const std::vector<unsigned> held = getCellKeys();
    std::vector<unsigned> keys;
    // Builds the list from endless-mode items that sit in no cell. With such items 5, 6 and 7 in
    // the bag and 6 in a cell, the pages get 5 and 7. Without the exclusion an item could be put
    // into two cells at once.
    p->getPackage()->forEachItem([&keys, &held](Item* item) {
        if (item && GameController::isEndlessMapItem(item->getTemplateID())
            && std::find(held.begin(), held.end(), item->getIndexKey()) == held.end())
            keys.push_back(item->getIndexKey());
        return true;
    });
    _item_view->setItemIKs(keys);
    // On page 0 only the list is replaced here; the redraw is left to others, such as open() for
    // the first showing.
    if (_item_view->getCurrentPage() >= 1)
        _item_view->updateItems();
}

void EndlessReadyView::takeHighlightAway()
{
    // A tag of 0 means that no item is marked; otherwise the tag is the key of the marked item.
    _highlight->setTag(0);
    _highlight->removeFromParent();
}

void EndlessReadyView::onStateReset(ItemView*)
{
    takeHighlightAway();
}

void EndlessReadyView::onTouchDownItem(ItemView*, Item*, PropItem*)
{
    takeHighlightAway();
}

void EndlessReadyView::onDraggingItem(ItemView*, Item*, PropItem*, engine::Vec2& point)
{
    // The area is tested while it is still hidden, so the test must go by position and not by
    // visibility.
    show(_drop_item_root, nodeContainsWorldPoint(_drop_item_root, point));
}

PropItem* EndlessReadyView::cellFor(Item* item) const
{
    ItemTemplate* temp = item->getTemplate();
    // Spirit equipment has a single cell, so a second one dropped replaces the first.
    if (temp && temp->isEquipment() && int(temp->getType()) == kSpiritType)
        return _cells[SPIRIT];
    const int first = temp && temp->isEquipment() ? EQUIP_1 : ITEM_1;
    // Only the first two cells are searched for a free place, because the third is the answer
    // either way: free, it is filled; taken, its item is swapped out. With all three filled, a
    // fourth item thus replaces the one in the third cell.
    for (int k = 0; k < 2; ++k)
        if (_cells[first + k] && _cells[first + k]->getItemIK() == 0)
            return _cells[first + k];
    return _cells[first + 2];
}

bool EndlessReadyView::onDropItem(ItemView* view, Item* item, PropItem*, engine::Vec2& point)
{
    show(_drop_item_root, false);
    // False means the drop was not taken: the cells and the list of keys are then unchanged.
    if (!_drop_item_root || !nodeContainsWorldPoint(_drop_item_root, point))
        return false;
    PropItem* cell = cellFor(item);
    if (!cell)
        return false;
    // Must be read before updateWithItem() overwrites it, or the replaced item would be in neither
    // the cell nor the bag pages.
    const unsigned previous = cell->getItemIK();
    if (previous != 0)
        view->addCurrentItemIK(previous, 0);
    // The dropped key leaves the pages as it enters the cell, the same rule resetItemSourceIKs()
    // keeps. Only keys move here; the bag itself does not change.
    view->removeCurrentItemIK(item->getIndexKey(), 0);
    view->unselectItem();
    view->updateItems();
    cell->updateWithItem(item);
    cell->setVisible(true);
    DragView::singleton()->cancelDrag();
    playItemDragSound(item);
    return true;
}

void EndlessReadyView::markCell(PropItem* cell, Item* item)
{
    // Already marked: returning here keeps the hint animation from starting over.
    if (_highlight->getParent() == cell->getHintRoot())
        return;
    _highlight->setTag(int(item->getIndexKey()));
    // Detached from the old cell first, since a node can have only one parent.
    _highlight->removeFromParent();
    _highlight->runAnimationCover("hint");
    cell->addHintNode(_highlight);
}

int EndlessReadyView::onCellEvent(RichButton* button, int event)
{
    // The cast holds because layout() sets this handler on PropItem cells only.
    auto* cell = static_cast<PropItem*>(button);
    Item* item = cell->getItemIK() ? EntityMgr::singleton()->getEntity<Item>(cell->getItemIK()) : nullptr;
    // An empty cell, or a key whose item no longer exists, ignores the event.
    MYLIB_CHECK_RETURN(item, 0);
    DragView* drag = DragView::singleton();
    switch (event) {
    case BUTTON_TOUCH_DOWN:
        markCell(cell, item);
        if (_item_view) {
            _item_view->unselectItem();
            _item_view->updateItemDetail(item);
        }
        break;
    case BUTTON_DRAG_INSIDE:
    case BUTTON_DRAG_OUTSIDE:
        // The bag's drop area shows only while an item is being carried and the finger is over it.
        if (_dragging)
            show(_drop_pack_root, nodeContainsWorldPoint(_drop_pack_root, drag->getTouchPosition()));
        break;
    case BUTTON_DRAG_EXIT:
        // A drag begins when the finger first leaves the cell; the flag keeps later exits of the
        // same touch from starting another.
        if (!_dragging) {
            if (PropItem* carried = PropItem::createWithItem(item)) {
                carried->setCount(1);
                drag->setDragItem(carried);
            }
            playItemDragSound(item);
            // The cell is hidden but keeps its item. Its key still counts as held, so a bag change
            // during the drag does not list the item twice, and a failed drop only has to show the
            // cell again.
            cell->setVisible(false);
            takeHighlightAway();
            _dragging = true;
        }
        break;
    case BUTTON_TOUCH_UP_OUTSIDE:
    case BUTTON_TOUCH_UP_INSIDE:
    case BUTTON_TOUCH_CANCEL:
        // A drag that ends back on the cell, or is cancelled, leaves the item where it was.
        if (_dragging) {
            _dragging = false;
            show(_drop_pack_root, false);
            // The cell is emptied only after onDropEquip() has put the key back into the pages; a
            // release elsewhere fails its area test and restores the cell.
            if (event == BUTTON_TOUCH_UP_OUTSIDE && onDropEquip(cell, item, drag->getTouchPosition())) {
                cell->updateWithItem(nullptr);
                cell->setVisible(false);
            } else {
                cell->setVisible(true);
                markCell(cell, item);
            }
            // Comes last, after the touch position has been read from the drag.
            drag->cancelDrag();
        }
        break;
    default:
        break;
    }
    return 0;
}

bool EndlessReadyView::onDropEquip(PropItem*, Item* item, const engine::Vec2& touch)
{
    if (!_item_view || !nodeContainsWorldPoint(_drop_pack_root, touch))
        return false;
    // Returns the key to the pages; clearing the cell is left to onCellEvent(). The pages are
    // redrawn before the selection so that the item is there to select.
    _item_view->addCurrentItemIK(item->getIndexKey(), 0);
    _item_view->updateItems();
    _item_view->selectItem(item);
    playItemDragSound(item);
    return true;
}

void EndlessReadyView::closePanel()
{
    // While the run request is out the panel must stay, because leaving it would remove the
    // receiver the reply needs.
    if (_requesting)
        return;
    if (_item_view) {
        _item_view->unselectItem();
        _item_view->updateItemDetail(nullptr);
    }
    takeHighlightAway();
    close();
}

void EndlessReadyView::start()
{
    // The condition is checked again here, since the bag may have changed after the entry panel
    // checked it.
    const int code = GameController::singleton()->checkEndlessMapCondition();
    if (code != 0) {
        panels::showCode(code);
        return;
    }
    if (_requesting || !panels::checkNetwork())
        return;
    // Set before sending, so a second press sends nothing. Either the reply or C_REQUEST_FAILED
    // clears it.
    _requesting = true;
    GameSession::singleton()->sendRequestEndless();
}

void EndlessReadyView::msg_S_REQUEST_ENDLESS(unsigned, engine::Ref* payload)
{
    // Cleared ahead of every early return, so a refused run leaves the panel open to another try.
    _requesting = false;
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "endless request", kResultKeys);
    if (const int r = reply.intValue("r")) {
        panels::showCode(r);
        return;
    }
    // One start per panel: a late second consent finds the button off and the run on its way.
    if (_ok_button && !_ok_button->isEnabled())
        return;
    engine::Array* items = engine::Array::create();
    unsigned pieces = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        const unsigned ik = _cells[slot] ? _cells[slot]->getItemIK() : 0;
        if (ik == 0)
            continue;
        // Keys travel as decimal text, in slot order with empty slots left out.
        items->addString(StringWithFormat("%u", ik));
        // Slots below ITEM_1 count as equipment and choose the group of maps; the item slots do
        // not affect it.
        if (slot < ITEM_1)
            ++pieces;
    }
    unsigned map = kFirstMap + kMapStep * pieces;
    // No equipment means map 10001 exactly. With 2 pieces the base is 10001 + 2000 = 12001 and the
    // draw adds 0 to 16, giving 12001 to 12017.
    if (pieces >= 1)
        map += engine::arc4random() % kMapChoices;
    engine::Dictionary* go = engine::Dictionary::create();
    go->setObject(items, "items");
    go->setString("map", StringWithFormat("%u", map));
    go->setString("first", "1");
    go->setString("endless", "1");
    go->setString("seconds", "0.2");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_TOWER"), go);
    // The button goes off only on consent, and this is the state the test above looks for.
    if (_ok_button)
        _ok_button->setEnabledAutoGray(false);
}

void EndlessReadyView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    // The bag pages keep to the endless-mode items: a change of the bag rebuilds that list, never
    // the whole bag, and the items sitting in the cells stay out of it.
    resetItemSourceIKs();
    // The selected item may be one that has just left the bag, so the selection is dropped.
    if (_item_view)
        _item_view->unselectItem();
}

void EndlessReadyView::msg_C_EQUIPMENT_CHANGE(unsigned, engine::Ref*) { }

void EndlessReadyView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    // While the run's request is out the press is taken and the panel stays.
    if (store_panel::takeBack(this, store_panel::kPanelLevel) && !_requesting)
        close();
}

void EndlessReadyView::msg_C_REQUEST_FAILED(unsigned, engine::Ref* payload)
{
    // Failed requests are named by their reply message; a failure of any other request leaves the
    // flag alone.
    if (panels::isFailedRequest(payload, "S_REQUEST_ENDLESS"))
        _requesting = false;
}

// ---- the rank-reward panel ----------------------------------------------------------------------

EndlessRewardView* EndlessRewardView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<EndlessRewardView>(file, owner, "EndlessRewardView");
}

EndlessRewardView* EndlessRewardView::openWithReply(engine::Ref* reply)
{
    EndlessRewardView* panel = createFromCCB("ccb/ui/window-8-1", nullptr);
    MYLIB_CHECK_RETURN(panel, nullptr);
    GameView* root = GameView::singleton();
    panel->setAutoRemove(true);
    panel->setPosition(root->getCenter());
    // The panel is filled and opened before it joins the root view, so it appears with its
    // content.
    panel->openWithData(reply);
    root->addSubView(panel, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    return panel;
}

void EndlessRewardView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "S_EL_REWARD_GET", msg_selector(EndlessRewardView::msg_S_EL_REWARD_GET) },
        { "C_POPUP_BACK", msg_selector(EndlessRewardView::msg_C_POPUP_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void EndlessRewardView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // A panel that leaves without its close step still gives the blur back.
    if (_blurred) {
        _blurred = false;
        // close() clears the flag as well, so the blur ends once whichever of the two runs first.
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
    ViewNode::onExit();
}

bool EndlessRewardView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "rank_label") {
            VIEW_BIND_MEMBER(_rank_label, node, "rank_label");
            return true;
        }
        if (name == "rewards_label") {
            VIEW_BIND_MEMBER(_rewards_label, node, "rewards_label");
            return true;
        }
        if (name == "get_button") {
            VIEW_BIND_MEMBER(_get_button, node, "get_button");
            return true;
        }
        // The layout counts cells from 1: "item_root_1" goes to index 0.
        for (int k = 0; k < kCells; ++k) {
            if (name == StringWithFormat("item_root_%d", k + 1)) {
                VIEW_BIND_MEMBER(_item_roots[k], node, "item_root");
                return true;
            }
            if (name == StringWithFormat("item_node_%d", k + 1)) {
                VIEW_BIND_MEMBER(_item_nodes[k], node, "item_node");
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler EndlessRewardView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void EndlessRewardView::layout()
{
    ViewNode::layout();
    if (_get_button)
        _get_button->setClickHandler([this](RichButton*) { claim(); });
}

void EndlessRewardView::open()
{
    ViewNode::open();
    // The flag pairs each beginBlurLayer() with one endBlurLayer(), even if open() runs again on
    // an open panel.
    if (!_blurred) {
        _blurred = true;
        GameView::singleton()->beginBlurLayer(GAME_LAYER_SCREEN);
    }
}

void EndlessRewardView::close()
{
    // The close control, the back key and the claim reply all end here; a panel already hidden
    // ignores the later ones.
    if (!isVisible())
        return;
    ViewNode::close();
    if (_blurred) {
        _blurred = false;
        GameView::singleton()->endBlurLayer(GAME_LAYER_SCREEN);
    }
}

void EndlessRewardView::openWithData(engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "endless rank rewards", kRankInfoKeys);
    const int r = reply.intValue("r");
    const std::string myRank = ValidUTF8(reply.textValue("myr"));
    // Text that does not start with a number gives 0, which matches only a tier whose range
    // includes 0.
    const int ownRank = std::atoi(myRank.c_str());
    panels::showCode(r);
    setLabel(_rank_label, myRank);
    if (_get_button)
        _get_button->setEnabledAutoGray(r == 0);
    // The previous claim list and cells are cleared first, so a refill cannot mix two replies.
    _claim_list.clear();
    for (engine::Node* root : _item_roots)
        show(root, false);

    std::string text = panels::text("rankreward");
    engine::Array* tiers = reply.boundedArray("lst");
    // A missing "lst" ends the loop at once, and an entry that is not a dictionary is skipped, so
    // the remaining tiers still show.
    for (std::size_t i = 0; tiers && i < tiers->count(); ++i) {
        auto* entry = dynamic_cast<engine::Dictionary*>(tiers->objectAtIndex(i));
        if (!entry)
            continue;
        const RecordReader tier(entry, "endless rank tier", kTierKeys);
        const int low = tier.intValue("min_rank");
        const int high = tier.intValue("max_rank");
        const std::vector<GameAsset> rewards
            = panels::assetsOfText(tier.textValue("rewards"), "endless rank tier", kTierRewardBound);
        // Equal ends read as one rank: 1 and 1 give "1", 4 and 10 give "4 - 10".
        const std::string range = low == high ? StringWithFormat("%d", low) : StringWithFormat("%d - %d", low, high);
        std::string line = store_panel::fillText(panels::text("rankrange"), { range });
        for (std::size_t k = 0; k < rewards.size(); ++k) {
            if (k > 0)
                line += ", ";
            line += ResMgr::getAssetString(rewards[k], rewards[k].type == ASSET_ITEM ? 0.5f : 0.7f);
        }
        text += "\n" + line;
        // The first tier of the rank fills the cells; an overlapping later one only reads in the text.
        if (_claim_list.empty() && low <= ownRank && ownRank <= high) {
            // With own rank 5 and tiers 1 - 3 and 4 - 10, the second tier fills the cells. Rewards
            // beyond kCells appear only in the text line.
            for (std::size_t k = 0; k < rewards.size() && k < std::size_t(kCells); ++k) {
                if (_item_nodes[k]) {
                    _item_nodes[k]->updateWithAsset(rewards[k]);
                    // The cells only display their reward here, so they take no presses.
                    _item_nodes[k]->setEnabled(false);
                }
                show(_item_roots[k], true);
                _claim_list.push_back(rewards[k]);
            }
        }
    }
    text += "\n" + panels::text("useful_176");
    const std::string desc = ValidUTF8(reply.textValue("desc"));
    // A description from the server replaces the whole composed text; the loop is still needed
    // then, because it fills the cells and the claim list.
    if (_rewards_label)
        _rewards_label->setString(desc.empty() ? text : desc);
    // Opened last, with labels and cells already set, and also when the result code is not 0; the
    // claim button is then off.
    open();
}

void EndlessRewardView::claim()
{
    MyPlayer* p = currentPlayer();
    MYLIB_CHECK_RETURN_VOID(p);
    if (!panels::checkNetwork())
        return;
    // The claim list serves only this check that the player can take the rewards; the request
    // itself carries no list.
    const int code = p->checkObtainAssets(_claim_list);
    if (code == 0)
        GameSession::singleton()->sendEndlessRewardGet();
    else
        panels::showCode(code);
}

void EndlessRewardView::msg_S_EL_REWARD_GET(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const RecordReader reply(dict, "endless rank claim", kResultKeys);
    // Any other result keeps the panel open, so the claim can be tried again.
    if (reply.intValue("r") == 0)
        close();
}

void EndlessRewardView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    answerBack(this, store_panel::kPopupLevel);
}
