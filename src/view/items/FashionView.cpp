/*
 * Shows and edits the costumes worn on the player's current costume page. The page number lives in
 * the player, not here, so painting the slots, handling a slot's touch and dropping a costume each
 * read it afresh. Changes go out as controller calls, and the panel catches up when the asset,
 * package and equipment messages arrive. For the grid, resetItemSourceIKs sets the keys and a
 * separate updateItems has to follow.
 */
#include "src/view/items/FashionView.h"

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
#include "src/view/frame/MessageView.h"
#include "src/view/items/PackageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kCodeEndlessMap = 298;

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

// Accepts null items and items without a template, so callers can pass on whatever the grid gives
// them.
bool isCostume(Item* item)
{
    return item && item->getTemplate() && item->getTemplate()->isFashion();
}

// The slot of a costume: its template's equipment type, -1 for anything else.
int slotOf(Item* item)
{
    // Being a costume is not tested: ordinary equipment whose type lies below kSlots gets its slot
    // number too. Non-equipment, a missing template and a type out of range all give -1.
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

void FashionView::onEnter()
{
    // Goes straight to ViewNode, past BodyView, so the table below has to name each message this
    // panel wants. open and the three resolve methods bypass BodyView in the same way.
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_PLAYER_ASSET_CHANGE", msg_selector(FashionView::msg_C_PLAYER_ASSET_CHANGE) },
        { "C_PACKAGE_CHANGE", msg_selector(FashionView::msg_C_PACKAGE_CHANGE) },
        { "C_EQUIPMENT_CHANGE", msg_selector(FashionView::msg_C_EQUIPMENT_CHANGE) },
        { "C_COMMON_BACK", msg_selector(FashionView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

bool FashionView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        ITEM_PANEL_BIND_NUMBERED("page_button_", 1, _page_button)
        ITEM_PANEL_BIND_NUMBERED("lock_button_", 1, _lock_button)
        ITEM_PANEL_BIND("hide_button", _hide_button)
    }
    return BodyView::onAssignMember(target, name, node);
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
    BodyView::layout();
    MyPlayer* p = player();
    if (_hide_button) {
        // The box means "hide", the reverse of the player's "show" flag: a tick stores false,
        // clearing it stores true. Without a player it starts unticked.
        _hide_button->setChecked(p && !p->getShowFashion());
        _hide_button->setClickHandler([](RichButton* b) {
            auto* check = static_cast<CheckButton*>(b);
            if (MyPlayer* owner = player())
                owner->setShowFashion(!check->getChecked());
            // Sent after the flag is stored, so whoever reacts reads the new setting.
            GameController::singleton()->notifyEquipmentChange(true);
        });
    }
    for (int page = 0; page < kPages; ++page) {
        if (RadioButton* tab = _page_button[page]) {
            // The shared group makes the tabs exclusive. The tag is the page counted from 0, which
            // onPageTab sends to the controller unchanged.
            tab->setGroup(_page_group);
            tab->setTag(page);
            tab->setCanRepeat(false);
            tab->setClickHandler([this](RichButton* b) { onPageTab(b); });
        }
        if (_lock_button[page])
            _lock_button[page]->setClickHandler([this](RichButton*) { onUnlock(); });
    }
}

// Runs on each opening of a panel that is kept, so all it shows is brought up to date again:
// pages, slots, then the grid, whose keys must be set before updateItems.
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
    // Without a player page 0 is marked. A page outside 0 to kPages - 1 matches no tab and leaves
    // them all unmarked.
    const int current = p ? p->getCurFashionPage() : 0;
    for (int page = 0; page < kPages; ++page)
        if (_page_button[page])
            _page_button[page]->setNodeChecked(page == current);
    if (current >= 0 && current < kPages && _page_button[current])
        _page_button[current]->setChecked(true);
    ScriptMgr::singleton()->triggerOpenFashion();
}

PropItem* FashionView::getSlotCell(int slot) const
{
    return shownSlotCell(slot);
}

void FashionView::updatePlayerInfo()
{
    MyPlayer* p = player();
    // This is a count of open pages, not an index. With 3 open, pages 0 to 2 are enabled and
    // labelled 1 to 3, while pages 3 to 11 lose their text, are disabled and show their lock
    // buttons.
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
    MYLIB_CHECK_RETURN_VOID(page >= 0 && page < 12);
    for (int slot = 0; slot < kSlots; ++slot) {
        engine::Node* root = _equip_root[slot];
        if (!root)
            continue;
        // Called for empty slots as well, because the costume is not tested first; a slot whose
        // costume was taken off is therefore refreshed too. Slots without a root in the layout are
        // skipped.
        worn_cells::updateSlotCell(root, slot, p->getFashion(page, EquipType(slot)), _drag,
            [this](RichButton* b, int event) { return onSlotCellEvent(b, event); });
    }
}

// Without a player or package the grid receives an empty list, so no stale costumes stay listed.
// Nothing is repainted here; open and msg_C_PACKAGE_CHANGE call updateItems afterwards.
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

// Looks the costume up at each event from the cell's tag and the current page, because the same
// cells serve all pages. A missing player gives page -1, which the check turns away before the
// player is used.
int FashionView::onSlotCellEvent(RichButton* button, int event)
{
    MyPlayer* p = player();
    const int page = p ? p->getCurFashionPage() : -1;
    MYLIB_CHECK_RETURN(page >= 0 && page < 12, 0);
    const int slot = button->getTag();
    Equipment* costume = slot >= 0 && slot < kSlots ? p->getFashion(page, EquipType(slot)) : nullptr;
    MYLIB_CHECK_RETURN(costume, 0);
    return onWornCellEvent(
        button, event, costume, [costume] { return GameController::singleton()->feedbackRemoveFashion(costume->getIndexKey()); });
}

void FashionView::onPageTab(RichButton* button)
{
    // The new page must be set before onPageSwitched runs, since the slots are painted from the
    // player's current page.
    GameController::singleton()->feedbackSetCurFashion(button->getTag());
    onPageSwitched();
}

// Every lock button leads here and none passes its page: the controller decides which page opens
// and at what cost. The endless map is ruled out before the question is put to the player.
void FashionView::onUnlock()
{
    GameController* controller = GameController::singleton();
    if (controller->isInEndlessMap()) {
        floatResultCode(kCodeEndlessMap);
        return;
    }
    const std::string text = FormatFirstValue(NewLocalStringMgr::singleton()->getString("useful_187"),
        ResMgr::getAssetString(controller->getUnlockFashionCost(), 0.5f));
    MessageView::showWithConfirmCancel(text, std::string(),
        [] {
            const int code = GameController::singleton()->feedbackUnlockFashion();
            if (code != 0 && code != 1 && code != 8)
                floatResultCode(code);
        },
        nullptr, std::string(), std::string(), true);
}

// Touching a piece in the grid points out the slot it would go to. The old selection is cleared
// first, so an item that is not equipment ends with no slot hinted.
void FashionView::onTouchDownItem(ItemView*, Item* item, PropItem*)
{
    unselectEquip();
    if (!dynamic_cast<Equipment*>(item))
        return;
    showSlotHint(slotOf(item));
}

// A click does nothing in this panel; costumes are put on by dragging.
void FashionView::onClickItem(ItemView*, Item*, PropItem*, bool) {}

// The body area lights up only while a costume is held over it; other items never show it.
void FashionView::onDraggingItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    if (isCostume(item) && _drop_body_root)
        _drop_body_root->setVisible(nodeContainsWorldPoint(_drop_body_root, point));
}

// Refuses anything that is not a costume or is released outside the body area. A refusal by the
// controller also returns false, and no message is floated here. After success updateEquipments is
// not called directly; it runs when C_EQUIPMENT_CHANGE arrives.
bool FashionView::onDropItem(ItemView* view, Item* item, PropItem*, engine::Vec2& point)
{
    if (_drop_body_root)
        _drop_body_root->setVisible(false);
    if (!nodeContainsWorldPoint(_drop_body_root, point) || !isCostume(item))
        return false;
    MyPlayer* p = player();
    const int code = GameController::singleton()->feedbackChangeFashion(item->getIndexKey(), p ? p->getCurFashionPage() : 0);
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

void FashionView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updatePlayerInfo();
    // The keys are replaced before updateItems so that the grid draws the new list; the selection
    // is dropped because the selected item may have left the package.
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
    // A stored level of 10 or more means the back press is already taken. At 9 or less this panel
    // claims it by writing 10, then closes.
    if (controller->getResponseBack() > 9 || !isVisible())
        return;
    controller->setResponseBack(10);
    close();
}
