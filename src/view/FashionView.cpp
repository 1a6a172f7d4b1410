/*
 * Lets the player wear, remove and page through costumes. layout() builds the highlight, the item
 * grid and the tab group; open() then fills them from the player. A costume is worn by dropping it
 * from the grid on the body area and taken off through the events of its slot cell, and the slot
 * cells share one drag state. Requests go to GameController, while the asset, package and
 * equipment messages refresh the parts they concern. The player is looked up afresh on each use
 * and may be null.
 */
#include "src/view/FashionView.h"

#include <cstdio>

#include "mylib/common/msgcenter.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/view/MessageView.h"
#include "src/view/PackageView.h"
#include "src/view/ViewMessages.h"

namespace
{

// Result code floated when an unlock is tried inside the endless map.
constexpr int kCodeEndlessMap = 298;

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

bool isCostume(Item* item)
{
    return item && item->getTemplate() && item->getTemplate()->isFashion();
}

// The slot of a costume: its template's equipment type, -1 for anything else.
int slotOf(Item* item)
{
    auto* equipment = dynamic_cast<Equipment*>(item);
    EquipmentTemplate* temp = equipment ? equipment->getTemplate() : nullptr;
    int slot = temp ? int(temp->getEquipType()) : -1;
    return slot >= 0 && slot < FashionView::kSlots ? slot : -1;
}

} // namespace

FashionView* FashionView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<FashionView>(file, owner, "FashionView");
}

FashionView::~FashionView()
{
    engine::safeRelease(_highlight);
    engine::safeRelease(_page_group);
}

void FashionView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_PLAYER_ASSET_CHANGE", msg_selector(FashionView::msg_C_PLAYER_ASSET_CHANGE) },
        { "C_PACKAGE_CHANGE", msg_selector(FashionView::msg_C_PACKAGE_CHANGE) },
        { "C_EQUIPMENT_CHANGE", msg_selector(FashionView::msg_C_EQUIPMENT_CHANGE) },
        { "C_COMMON_BACK", msg_selector(FashionView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void FashionView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // Ends a drag in progress before the view leaves, so that none is carried over in _drag.
    worn_cells::cancelDrag(_drag, _equip_root, _drop_pack_root);
    ViewNode::onExit();
}

bool FashionView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // Tab and lock names count from 1 and slot names from 0: "page_button_1" fills
        // _page_button[0], while "equip_root_0" fills _equip_root[0].
        char wanted[24];
        for (int i = 0; i < kPages; ++i) {
            std::snprintf(wanted, sizeof wanted, "page_button_%d", i + 1);
            if (name == wanted) {
                VIEW_BIND_MEMBER(_page_button[i], node, wanted);
                return true;
            }
            std::snprintf(wanted, sizeof wanted, "lock_button_%d", i + 1);
            if (name == wanted) {
                VIEW_BIND_MEMBER(_lock_button[i], node, wanted);
                return true;
            }
        }
        for (int i = 0; i < kSlots; ++i) {
            std::snprintf(wanted, sizeof wanted, "equip_root_%d", i);
            if (name == wanted) {
                VIEW_BIND_MEMBER(_equip_root[i], node, wanted);
                return true;
            }
            std::snprintf(wanted, sizeof wanted, "equip_hint_%d", i);
            if (name == wanted) {
                VIEW_BIND_MEMBER(_equip_hint[i], node, wanted);
                return true;
            }
        }
        struct Binding {
            const char* name;
            engine::Node** field;
        };
        const Binding plain[] = { { "drop_body_root", &_drop_body_root }, { "drop_pack_root", &_drop_pack_root },
            { "item_root", &_item_root } };
        for (const Binding& b : plain)
            if (name == b.name) {
                VIEW_BIND_MEMBER(*b.field, node, b.name);
                return true;
            }
        if (name == "close_btn") {
            VIEW_BIND_MEMBER(_close_btn, node, "close_btn");
            return true;
        }
        if (name == "hide_button") {
            VIEW_BIND_MEMBER(_hide_button, node, "hide_button");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler FashionView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback FashionView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler FashionView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

void FashionView::layout()
{
    ViewNode::layout();
    if (_close_btn)
        _close_btn->setClickHandler([this](RichButton*) {
            // Selections are dropped on each tap, even when the check below then skips the close.
            clearGridSelection();
            unselectEquip();
            updatePlayerInfo();
            // A second tap while the panel closes closes nothing more.
            if (isVisible() && getRunningAnimation() != "close")
                close();
        });
    _highlight = createItemHighlight();
    if (_drop_body_root)
        _drop_body_root->setVisible(false);
    if (_drop_pack_root)
        _drop_pack_root->setVisible(false);
    _item_view = ItemView::createForPanel(this, _item_root ? _item_root : this);
    MyPlayer* p = player();
    if (_hide_button) {
        // The box means hide while the player stores show, so both directions invert:
        // getShowFashion() true leaves the box unchecked, and checking it stores false.
        _hide_button->setChecked(p && !p->getShowFashion());
        _hide_button->setClickHandler([](RichButton* b) {
            auto* check = static_cast<CheckButton*>(b);
            if (MyPlayer* owner = player())
                owner->setShowFashion(!check->getChecked());
            GameController::singleton()->notifyEquipmentChange(true);
        });
    }
    _page_group = RadioGroup::create();
    // Held by the view until its destructor releases it, so the group outlasts this call and stays
    // valid for the tabs.
    _page_group->retain();
    for (int page = 0; page < kPages; ++page) {
        if (RadioButton* tab = _page_button[page]) {
            tab->setGroup(_page_group);
            // The tag carries the page index to onPageTab().
            tab->setTag(page);
            tab->setCanRepeat(false);
            tab->setClickHandler([this](RichButton* b) { onPageTab(b); });
        }
        if (_lock_button[page])
            _lock_button[page]->setClickHandler([this](RichButton*) { onUnlock(); });
    }
}

// Refreshes the panel from the player on each opening; the grid is given its costume keys before
// updateItems() and the score update. Without a player, page 0 is marked as current.
void FashionView::open()
{
    ViewNode::open();
    updatePlayerInfo();
    updateEquipments();
    resetItemSourceIKs();
    if (_item_view) {
        _item_view->updateItems();
        _item_view->updateUpScoreEquipments();
    }
    MyPlayer* p = player();
    const int current = p ? p->getCurFashionPage() : 0;
    for (int page = 0; page < kPages; ++page)
        if (_page_button[page])
            _page_button[page]->setNodeChecked(page == current);
    if (current >= 0 && current < kPages && _page_button[current])
        _page_button[current]->setChecked(true);
    ScriptMgr::singleton()->triggerOpenFashion();
}

void FashionView::clearGridSelection()
{
    if (_item_view) {
        _item_view->unselectItem();
        _item_view->updateItemDetail(nullptr);
    }
}

PropItem* FashionView::getSlotCell(int slot) const
{
    return worn_cells::shownSlotCell(_equip_root, kSlots, slot);
}

// getFashionPage() is used as a count of unlocked pages. With 2, tabs 0 and 1 are enabled and read
// "1" and "2", and the later ones go blank and disabled while their lock buttons show.
void FashionView::updatePlayerInfo()
{
    MyPlayer* p = player();
    const int open = p ? p->getFashionPage() : 0;
    for (int page = 0; page < kPages; ++page) {
        const bool unlocked = page < open;
        if (RadioButton* tab = _page_button[page]) {
            tab->setText(unlocked ? StringWithFormat("%d", page + 1) : std::string());
            tab->setEnabled(unlocked);
        }
        if (_lock_button[page])
            _lock_button[page]->setVisible(!unlocked);
    }
}

void FashionView::updateEquipments()
{
    MyPlayer* p = player();
    if (!p)
        return;
    const int page = p->getCurFashionPage();
    // Only pages 0 to 11 are read; a page outside that leaves the cells as they are.
    MYLIB_CHECK_RETURN_VOID(page >= 0 && page < 12);
    for (int slot = 0; slot < kSlots; ++slot) {
        engine::Node* root = _equip_root[slot];
        if (!root)
            continue;
        // Each bound slot is updated, worn or empty, so that a cell whose costume was taken off is
        // refreshed too.
        worn_cells::updateSlotCell(root, slot, p->getFashion(page, EquipType(slot)), _drag,
            [this](RichButton* b, int event) { return onSlotCellEvent(b, event); });
    }
}

// Rebuilds the grid's source from the package, keeping costumes only. Without a player or package
// the grid gets an empty list, not its old one.
void FashionView::resetItemSourceIKs()
{
    std::vector<unsigned> keys;
    MyPlayer* p = player();
    if (p && p->getPackage())
        p->getPackage()->forEachItem([&keys](Item* item) {
            if (isCostume(item))
                keys.push_back(item->getIndexKey());
            return true;
        });
    if (_item_view)
        _item_view->setItemIKs(keys);
}

// The highlight and the slot hints are cleared together, so neither outlives the selection that
// set it.
void FashionView::unselectEquip()
{
    clearItemHighlight(_highlight);
    hideSlotHints();
}

void FashionView::hideSlotHints()
{
    worn_cells::hideHints(_equip_root, _equip_hint, kSlots);
}

// The button's tag names the slot, and the costume is read again from the current page rather than
// stored with the cell. A bad page, a slot outside 0 to kSlots - 1 or an empty slot returns 0
// before the shared drag code runs.
int FashionView::onSlotCellEvent(RichButton* button, int event)
{
    MyPlayer* p = player();
    const int page = p ? p->getCurFashionPage() : -1;
    MYLIB_CHECK_RETURN(page >= 0 && page < 12, 0);
    const int slot = button->getTag();
    Equipment* costume = slot >= 0 && slot < kSlots ? p->getFashion(page, EquipType(slot)) : nullptr;
    MYLIB_CHECK_RETURN(costume, 0);
    // The button must really be a PropItem, as the cast is unchecked. The last callback asks the
    // controller to remove the costume by its key.
    return worn_cells::onCellEvent(_drag, static_cast<PropItem*>(button), costume, event, _item_view, _highlight,
        _drop_pack_root,
        [this] {
            hideSlotHints();
            updatePlayerInfo();
        },
        [costume] { return GameController::singleton()->feedbackRemoveFashion(costume->getIndexKey()); });
}

// The tag set in layout() is the page asked for. The worn cells are not redrawn here;
// updateEquipments() runs from open() and from the C_EQUIPMENT_CHANGE handler.
void FashionView::onPageTab(RichButton* button)
{
    GameController::singleton()->feedbackSetCurFashion(button->getTag());
    clearGridSelection();
    if (_item_view)
        _item_view->updateUpScoreEquipments();
    unselectEquip();
}

void FashionView::onUnlock()
{
    GameController* controller = GameController::singleton();
    // In the endless map the request stops here, before a cost is shown.
    if (controller->isInEndlessMap()) {
        floatResultCode(kCodeEndlessMap);
        return;
    }
    const std::string text = FormatFirstValue(NewLocalStringMgr::singleton()->getString("useful_187"),
        ResMgr::getAssetString(controller->getUnlockFashionCost(), 0.5f));
    MessageView::showWithConfirmCancel(text, std::string(),
        [] {
            const int code = GameController::singleton()->feedbackUnlockFashion();
            // Codes 0, 1 and 8 float no message here; other codes do.
            if (code != 0 && code != 1 && code != 8)
                floatResultCode(code);
        },
        nullptr, std::string(), std::string(), true);
}

void FashionView::onStateReset(ItemView*)
{
    unselectEquip();
}

// Old hints go first, so an item that is not equipment ends with no slot marked. For equipment
// whose type lies outside the slots, slotOf() passes -1.
void FashionView::onTouchDownItem(ItemView*, Item* item, PropItem*)
{
    unselectEquip();
    if (!dynamic_cast<Equipment*>(item))
        return;
    worn_cells::showHint(_equip_root, _equip_hint, kSlots, slotOf(item));
}

void FashionView::onClickItem(ItemView*, Item*, PropItem*, bool) {}

void FashionView::onDraggingItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    // For a costume the body area shows only while the point is inside it; another item leaves it
    // untouched.
    if (isCostume(item) && _drop_body_root)
        _drop_body_root->setVisible(nodeContainsWorldPoint(_drop_body_root, point));
}

bool FashionView::onDropItem(ItemView* view, Item* item, PropItem*, engine::Vec2& point)
{
    // Hidden first, so that a refused drop also clears the area.
    if (_drop_body_root)
        _drop_body_root->setVisible(false);
    if (!nodeContainsWorldPoint(_drop_body_root, point) || !isCostume(item))
        return false;
    MyPlayer* p = player();
    const int code = GameController::singleton()->feedbackChangeFashion(item->getIndexKey(), p ? p->getCurFashionPage() : 0);
    // A code other than 0 counts as not dropped: the highlight and hints stay, and false goes back
    // to the grid.
    if (code != 0)
        return false;
    unselectEquip();
    worn_cells::onPieceWorn(view, item);
    return true;
}

void FashionView::msg_C_PLAYER_ASSET_CHANGE(unsigned, engine::Ref*)
{
    updatePlayerInfo();
}

// Items may have come or gone, so the key list is rebuilt before the grid updates, and the
// selection is dropped since its item may no longer be there.
void FashionView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updatePlayerInfo();
    resetItemSourceIKs();
    if (_item_view) {
        _item_view->updateItems();
        _item_view->unselectItem();
        _item_view->updateUpScoreEquipments();
    }
}

void FashionView::msg_C_EQUIPMENT_CHANGE(unsigned, engine::Ref*)
{
    updateEquipments();
    updatePlayerInfo();
}

void FashionView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A hidden view leaves the press for other receivers; a value above 9 means it is already
    // taken.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(10);
    close();
}
