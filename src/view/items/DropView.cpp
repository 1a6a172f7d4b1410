/*
 * Supplies the shared behaviour of drag-and-drop crafting panels: members are bound, layout builds
 * the grid and highlight from them, and onEnter and onExit bracket the message subscription. The
 * close button and the back key both end in close, which lifts a running presentation's veil and
 * calls the derived panel's onClosing before the base close. Selection is kept to one side at a
 * time: touching a grid item clears the panel's highlight, and touching a placed cell clears the
 * grid's selection. Derived panels add the rules for what may be carried and what happens on a
 * drop.
 */
#include "src/view/items/DropView.h"

#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "mylib/component/DragView.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/view/items/PropItem.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// The panel's level of the back key.
constexpr int kPanelLevel = 10;

} // namespace

ItemView* createPanelGrid(ItemViewDelegate* owner, engine::Node* holder)
{
    ItemView* grid = ItemView::createForPanel(owner, holder);
    if (!grid)
        return nullptr;
    grid->setPageStyle(0);
    grid->selectPage(0);
    if (holder) {
        const engine::Size& size = holder->getContentSize();
        const engine::Vec2& anchor = grid->getAnchorPoint();
        // Placing the anchor at the same fraction of the holder makes the two boxes start at the
        // same corner if the sizes match. For a 400 by 300 holder and an anchor of 0.5, 0.5 the
        // position is 200, 150. Without a holder the position is left alone.
        grid->setPosition(engine::Vec2(size.width * anchor.x, size.height * anchor.y));
    }
    return grid;
}

// Releases the reference to the highlight that layout obtained from createItemHighlight; the other
// members are not released here.
DropView::~DropView()
{
    engine::safeRelease(_highlight);
}

void DropView::onEnter()
{
    ViewNode::onEnter();
    // The handlers are virtual, so a derived panel changes its reaction by overriding one, without
    // registering again.
    static const ViewMessage kHandlers[] = {
        { "C_PACKAGE_CHANGE", msg_selector(DropView::msg_C_PACKAGE_CHANGE) },
        { "C_COMMON_BACK", msg_selector(DropView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void DropView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // A result still playing ends with the panel: its completion is dropped with the panel's
    // children, so the veil it holds is let go here.
    endPresentation();
    ViewNode::onExit();
}

void DropView::close()
{
    // A hidden panel counts as closed, so onClosing is not run for it.
    if (!isVisible())
        return;
    // A result still playing ends with the panel; the veil goes at once.
    endPresentation();
    onClosing();
    ViewNode::close();
}

// One presentation at a time: only the latest bit is remembered, and endPresentation lifts the
// veil for that bit alone.
void DropView::beginPresentation(unsigned veilBit)
{
    _presenting = true;
    _veil_bit = veilBit;
    Veil::singleton()->setEnabled(true, veilBit, -1, false);
}

// Does nothing unless a presentation is running, so close and onExit can both call it, one after
// the other, without touching a veil that something else has raised.
void DropView::endPresentation()
{
    if (_presenting)
        Veil::singleton()->setEnabled(false, _veil_bit, 60, false);
    _presenting = false;
}

// Refreshes the grid but hands it no new key list; a panel whose list must follow the package has
// to rebuild it.
void DropView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    if (_grid)
        _grid->updateItems();
}

void DropView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // One back press is shared by several panels, and the stored level tells whether it is taken.
    // At 0 this panel writes 10 and closes; another panel of level 10 then sees 10 and stays open.
    if (controller->getResponseBack() >= kPanelLevel || !isVisible())
        return;
    controller->setResponseBack(kPanelLevel);
    close();
}

void DropView::onPlacedCellEvent(PropItem* cell, int event, const std::function<bool()>& canCarry,
    const std::function<bool(Item* item)>& back)
{
    Item* item = cell ? EntityMgr::singleton()->getEntity<Item>(cell->getItemIK()) : nullptr;
    MYLIB_CHECK_LOG(item);
    if (!item)
        return;
    // The steps capture canCarry and back by reference, so they are valid only until this call
    // returns and must not be stored beyond it.
    CellDragSteps steps;
    steps.touchDown = [this, item, cell] {
        selectItem(item, cell);
        if (_grid) {
            _grid->unselectItem();
            _grid->updateItemDetail(item);
        }
    };
    steps.icon = [item, &canCarry]() -> PropItem* {
        if (canCarry && !canCarry())
            return nullptr;
        PropItem* carried = PropItem::createWithItem(item);
        if (carried)
            carried->setCount(1);
        return carried;
    };
    steps.drop = [item, &back](const engine::Vec2&) { return back && back(item); };
    onCellDragEvent(_drag, cell, item, event, _drop_down_root, steps);
}

void DropView::playNpcWork(const char* npc, const char* work)
{
    // The null entry marks the end of the list, and "stand" follows the work so that the worker
    // returns to rest.
    const char* const animations[] = { work, "stand", nullptr };
    GameController::singleton()->notifyCampNpcAnimations(npc, animations);
}

bool DropView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return ViewNode::onAssignMember(target, name, node);
    if (name == "close_button")
        VIEW_BIND_MEMBER(_close_button, node, "close_button");
    else if (name == "item_root")
        VIEW_BIND_MEMBER(_item_root, node, "item_root");
    else if (name == "drop_up_root")
        VIEW_BIND_MEMBER(_drop_up_root, node, "drop_up_root");
    else if (name == "drop_down_root")
        VIEW_BIND_MEMBER(_drop_down_root, node, "drop_down_root");
    else
        return ViewNode::onAssignMember(target, name, node);
    return true;
}

// Members must be bound by now, since the grid is placed under _item_root. _grid and _highlight
// are null until this has run.
void DropView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    _highlight = createItemHighlight();
    _grid = createPanelGrid(this, _item_root);
    if (_drop_up_root)
        _drop_up_root->setVisible(false);
    if (_drop_down_root)
        _drop_down_root->setVisible(false);
}

void DropView::onTouchDownItem(ItemView*, Item*, PropItem*)
{
    unselectItem();
}

void DropView::selectItem(Item* item, PropItem* cell)
{
    moveHighlight(_highlight, item, cell);
}

void DropView::unselectItem()
{
    takeHighlightAway(_highlight);
}

// Amounts of zero or less are left out, so a free action gives an empty text. A missing player
// owns nothing. With 300 gold and 50 diamonds, a price of 500 and 20 shows 500 in red and 20
// plain, with code 101. If both fall short, the diamond test runs last and leaves 102.
std::string DropView::costText(int gold, int diamonds, int* code)
{
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    const int haveGold = player ? player->getGold() : 0;
    const int haveDiamonds = player ? player->getDiamond() : 0;
    std::string text;
    if (gold > 0) {
        if (haveGold < gold) {
            text += StringWithFormat("<sp=icon-6-1-1.png#sl=0.5><cr=230,65,5>%d<cr=def>", gold);
            if (code)
                *code = 101;
        } else {
            text += StringWithFormat("<sp=icon-6-1-1.png#sl=0.5>%d", gold);
        }
    }
    if (diamonds > 0) {
        if (haveDiamonds < diamonds) {
            text += StringWithFormat("<sp=icon-6-2-1.png#sl=0.5><cr=230,65,5>%d<cr=def>", diamonds);
            if (code)
                *code = 102;
        } else {
            text += StringWithFormat("<sp=icon-6-2-1.png#sl=0.5>%d", diamonds);
        }
    }
    return text;
}

void DropView::moveHighlight(ViewNode* highlight, Item* item, PropItem* cell)
{
    if (!highlight || !item || !cell)
        return;
    // The highlight sits somewhere below the cell rather than directly under it, so all its
    // ancestors are compared. Without this test, repeated touches on one cell would restart the
    // hint timeline.
    for (engine::Node* up = highlight->getParent(); up; up = up->getParent())
        if (up == cell)
            return;
    putItemHighlight(highlight, int(item->getIndexKey()), cell);
}

void DropView::takeHighlightAway(ViewNode* highlight)
{
    clearItemHighlight(highlight);
}
