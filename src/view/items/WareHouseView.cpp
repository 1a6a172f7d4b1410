/*
 * Turns the warehouse package into one page of cells and sends drags and unlocks to
 * GameController, whose result code decides what is redrawn. updateItems is the redraw path: it
 * maps the checked page button to a range of the package and reuses cells tagged with their slot.
 * Drags out start in onCellEvent and share _drag with updateItems, while drags in arrive from the
 * bag grid through the delegate methods. Code 0 means done, codes 1 and 8 stay silent, and other
 * codes are floated as a message. Choosing an item on one side clears the selection on the other.
 */
#include "src/view/items/WareHouseView.h"

#include <cstdio>
#include <memory>

#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/DragView.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kCellZ = 20;
constexpr int kPanelLevel = 10;

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

// Without a player no page counts as unlocked, so showPageButtons then hides the tabs and shows
// the locks.
int unlockedPages()
{
    MyPlayer* p = player();
    return p ? p->getWarehousePage() : 0;
}

} // namespace

WareHouseView* WareHouseView::create()
{
    return engine::createWithInit<WareHouseView>();
}

WareHouseView* WareHouseView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<WareHouseView>(file, owner, "WareHouseView");
}

WareHouseView::WareHouseView() = default;

WareHouseView::~WareHouseView()
{
    engine::safeRelease(_highlight);
    engine::safeRelease(_page_group);
}

void WareHouseView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_PACKAGE_CHANGE", msg_selector(WareHouseView::msg_C_PACKAGE_CHANGE) },
        { "C_COMMON_BACK", msg_selector(WareHouseView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void WareHouseView::onExit()
{
    // Undoes the registration made in onEnter before the panel is taken apart, so no message
    // reaches it halfway.
    MsgCenter::singleton()->removeReceiver(this);
    // A warehouse item under the finger when the panel goes stays where it was.
    cancelCellDrag(_drag, _drag.slot >= 0 ? cellOf(_drag.slot) : nullptr, _drop_pack_root);
    // onDraggingItem may have left this area showing if a bag drag was still under way.
    if (_drop_body_root)
        _drop_body_root->setVisible(false);
    ViewNode::onExit();
}

bool WareHouseView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        int i = 0;
        ITEM_PANEL_BIND_NUMBERED("page_btn_", 1, _page_btn)
        // The first page is always open: the lock buttons begin with the second.
        if (memberIndex(name, "lock_btn_", 2, kPages - 1, &i)) {
            // The index is counted from the prefix's first number, so lock_btn_2 gives i = 0 and
            // lands in _lock_btn[1], beside the tab of the same page. _lock_btn[0] stays null,
            // which is why users of the array test each entry.
            VIEW_BIND_MEMBER(_lock_btn[i + 1], node, "lock_btn_%d");
            return true;
        }
        ITEM_PANEL_BIND_NUMBERED("item_", 1, _cell_root)
        ITEM_PANEL_BIND("close_btn", _close_btn)
        ITEM_PANEL_BIND("drop_body_root", _drop_body_root)
        ITEM_PANEL_BIND("drop_pack_root", _drop_pack_root)
        ITEM_PANEL_BIND("item_root", _item_root)
    }
    return ViewNode::onAssignMember(target, name, node);
}

void WareHouseView::layout()
{
    ViewNode::layout();
    _highlight = createItemHighlight();
    if (_close_btn)
        _close_btn->setClickHandler([this](RichButton*) {
            // A tap while the close timeline is already running is ignored, so the timeline does
            // not start over.
            if (isVisible() && getRunningAnimation() != "close")
                close();
        });
    if (_drop_body_root)
        _drop_body_root->setVisible(false);
    if (_drop_pack_root)
        _drop_pack_root->setVisible(false);
    // The bag's grid goes into item_root when the layout has one, otherwise straight into the
    // panel.
    _item_view = ItemView::createForPanel(this, _item_root ? _item_root : this);
    _page_group = RadioGroup::create();
    // The group is no child of a node, so this reference is what keeps it until the destructor
    // releases it.
    _page_group->retain();
    for (int i = 0; i < kPages; ++i) {
        if (RadioButton* page = _page_btn[i]) {
            // The tag is the page counted from 0 and the text counts from 1: tag 2 reads "3".
            // getCurrentPage gets the page back from the tag.
            page->setTag(i);
            page->setText(StringWithFormat("%d", i + 1));
            page->setCanRepeat(false);
            page->setGroup(_page_group);
            page->setClickHandler([this](RichButton* b) { onPageClick(b); });
        }
        if (RichButton* lock = _lock_btn[i]) {
            lock->setTag(i);
            // Every lock opens the same prompt. The price follows from the number of pages already
            // unlocked, not from the lock that was tapped.
            lock->setClickHandler([this](RichButton*) { promptUnlock(); });
        }
    }
    showPageButtons();
    if (_page_btn[0])
        _page_btn[0]->setChecked(true);
    updateItems();
}

void WareHouseView::open()
{
    // Opening refreshes the bag's grid; the warehouse cells keep what the last updateItems put
    // there.
    ViewNode::open();
    if (_item_view)
        _item_view->updateItems();
}

void WareHouseView::showPageButtons()
{
    // A page shows either its tab or its lock. With 3 pages unlocked, tabs 0 to 2 and locks 3 to 8
    // are visible.
    const int pages = unlockedPages();
    for (int i = 0; i < kPages; ++i) {
        if (_page_btn[i])
            _page_btn[i]->setVisible(i < pages);
        if (_lock_btn[i])
            _lock_btn[i]->setVisible(i >= pages);
    }
}

int WareHouseView::getCurrentPage() const
{
    // Before layout has made the group, or with no tab checked, the first page is assumed.
    RadioButton* checked = _page_group ? _page_group->getCheckedButton() : nullptr;
    return checked ? checked->getTag() : 0;
}

void WareHouseView::updateItems()
{
    showPageButtons();
    MyPlayer* p = player();
    Package* warehouse = p ? p->getWarehouse() : nullptr;
    // Slots of the page map to consecutive package indexes: page 2 starts at 24, so its slot 5
    // shows index 29.
    const int first = getCurrentPage() * kCells;
    for (int j = 0; j < kCells; ++j) {
        engine::Node* root = _cell_root[j];
        if (!root)
            continue;
        Item* item = warehouse ? warehouse->getItemWithIndex(first + j) : nullptr;
        // A cell is made the first time its slot has an item, then reused and only hidden when the
        // slot is empty. The tag equals the slot and is what finds it again here and in cellOf, so
        // no other child of the root may carry that tag.
        auto* cell = static_cast<PropItem*>(root->getChildByTag(j));
        if (item) {
            if (cell) {
                cell->updateWithItem(item);
            } else if ((cell = PropItem::createWithItem(item))) {
                cell->setTag(j);
                const engine::Size& size = root->getContentSize();
                cell->setPosition(engine::Vec2(size.width / 2, size.height / 2));
                root->addChild(cell, kCellZ);
                cell->setHandler([this](RichButton* b, int event) { return onCellEvent(b, event); });
            }
        }
        // The cell being dragged stays hidden through a redraw; otherwise its item would show both
        // in the slot and under the finger.
        if (cell)
            cell->setVisible(item != nullptr && !(_drag.dragging && _drag.slot == j));
    }
}

PropItem* WareHouseView::cellOf(int slot) const
{
    if (slot < 0 || slot >= kCells || !_cell_root[slot])
        return nullptr;
    return static_cast<PropItem*>(_cell_root[slot]->getChildByTag(slot));
}

PropItem* WareHouseView::getCell(int slot) const
{
    PropItem* cell = cellOf(slot);
    return cell && cell->isVisible() ? cell : nullptr;
}

void WareHouseView::selectItem(Item* item)
{
    // The highlight's tag holds the index key of the marked item, so choosing the same item again
    // does nothing. An item that is not on the current page leaves the highlight where it was.
    if (!item || !_highlight || unsigned(_highlight->getTag()) == item->getIndexKey())
        return;
    for (int j = 0; j < kCells; ++j) {
        PropItem* cell = getCell(j);
        if (cell && cell->getItemIK() == item->getIndexKey()) {
            putItemHighlight(_highlight, int(item->getIndexKey()), cell);
            return;
        }
    }
}

void WareHouseView::unselectItem()
{
    takeHighlightAway();
}

void WareHouseView::takeHighlightAway()
{
    clearItemHighlight(_highlight);
}

void WareHouseView::clearGridSelection()
{
    if (_item_view) {
        _item_view->unselectItem();
        _item_view->updateItemDetail(nullptr);
    }
}

void WareHouseView::onPageClick(RichButton*)
{
    // A highlight with a parent sits on a warehouse cell, so the detail shown goes along with the
    // page. A selection made in the bag's grid outlives the page change.
    if (_highlight && _highlight->getParent()) {
        clearGridSelection();
        takeHighlightAway();
    }
    updateItems();
}

void WareHouseView::promptUnlock()
{
    const GameAsset cost = ScriptMgr::singleton()->calUnlockPackageCost(unlockedPages());
    // The icon is written as an inline image tag. FormatFirstValue fills one placeholder per call,
    // so the icon goes in first and the count second.
    const std::string icon = "<sp=" + ResMgr::getAssetIconName(GameAsset(cost.type, 0, cost.count)) + "#sl=0.5>";
    const std::string message = FormatFirstValue(
        FormatFirstValue(NewLocalStringMgr::singleton()->getString("package_031"), icon), StringWithFormat("%d", cost.count));
    // The panel stays alive for as long as the box may still answer.
    retain();
    // The deleter gives back the reference taken above once the last copy of the callback is gone,
    // so confirming and dismissing both release it exactly once.
    std::shared_ptr<WareHouseView> self(this, [](WareHouseView* v) { v->release(); });
    MessageView::showWithConfirmCancel(
        message, "",
        [self] {
            const int code = GameController::singleton()->feedbackUnlockWarehouse();
            if (code == 0)
                self->showPageButtons();
            else if (code != 1 && code != 8)
                floatResultCode(code);
        },
        nullptr, "", "", true);
}

int WareHouseView::onCellEvent(RichButton* button, int event)
{
    auto* cell = static_cast<PropItem*>(button);
    // The cell keeps an index key rather than the item, so the item is looked up for each event.
    // If it can't be found, the event ends with 0.
    Item* item = cell->getItemIK() ? EntityMgr::singleton()->getEntity<Item>(cell->getItemIK()) : nullptr;
    MYLIB_CHECK_RETURN(item, 0);
    CellDragSteps steps;
    steps.touchDown = [this, item] {
        if (unsigned(_highlight->getTag()) == item->getIndexKey())
            return;
        selectItem(item);
        if (_item_view) {
            // The bag's own selection is dropped, yet its detail pane is used to show the
            // warehouse item.
            _item_view->unselectItem();
            _item_view->updateItemDetail(item);
        }
    };
    steps.icon = [item] { return PropItem::createWithItem(item); };
    steps.drop = [this, item](const engine::Vec2&) {
        const int code = GameController::singleton()->feedbackGetItemToPackage(item->getIndexKey());
        if (code == 0) {
            updateItems();
            takeHighlightAway();
            if (_item_view)
                _item_view->updateItemDetail(nullptr);
            playItemDragSound(item);
            return true;
        }
        if (code != 1 && code != 8)
            floatResultCode(code);
        // The result tells the drag helper whether the item moved; after a refusal it still
        // belongs to the warehouse.
        return false;
    };
    return onCellDragEvent(_drag, cell, item, event, _drop_pack_root, steps);
}

void WareHouseView::onTouchDownItem(ItemView*, Item*, PropItem*)
{
    // The counterpart of the touch step in onCellEvent: touching a bag item takes the mark off the
    // warehouse cell.
    takeHighlightAway();
}

void WareHouseView::onDraggingItem(ItemView*, Item*, PropItem*, engine::Vec2& point)
{
    // The drop area is shown only while the finger is over it.
    if (_drop_body_root)
        _drop_body_root->setVisible(nodeContainsWorldPoint(_drop_body_root, point));
}

bool WareHouseView::onDropItem(ItemView* view, Item* item, PropItem*, engine::Vec2& point)
{
    if (_drop_pack_root)
        _drop_pack_root->setVisible(false);
    if (_drop_body_root)
        _drop_body_root->setVisible(false);
    // Both hints are hidden before this test, so a drop elsewhere leaves none behind.
    if (!nodeContainsWorldPoint(_drop_body_root, point))
        return false;
    const unsigned ik = item->getIndexKey();
    // The item may leave play when it pours into a stack there: its sound is read before.
    item->retain();
    const int code = GameController::singleton()->feedbackPutItemInWarehouse(ik);
    if (code == 0) {
        updateItems();
        view->updateItemDetail(nullptr);
        view->unselectItem();
        DragView::singleton()->cancelDrag();
        playItemDragSound(item);
    } else if (code != 1 && code != 8) {
        floatResultCode(code);
    }
    // Reached on success and failure alike, so the reference taken above is returned once. The
    // item must not be used after this.
    item->release();
    return code == 0;
}

void WareHouseView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    if (_item_view)
        _item_view->resetPackageData();
}

void WareHouseView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // Views that answer the back key record their level. If 10 or more is already recorded,
    // another view has taken this press and the panel stays open.
    if (controller->getResponseBack() >= kPanelLevel || !isVisible())
        return;
    controller->setResponseBack(kPanelLevel);
    close();
}
