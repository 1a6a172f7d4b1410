/*
 * Holds what drag-and-drop panels share: an embedded item grid, two hidden drop areas, a highlight
 * that moves between cells, and a price formatter. Nodes are bound by name first, then layout()
 * wires the close button, makes the highlight and builds the grid with the panel as its delegate.
 * A touch on a grid item comes back through that delegate and clears the selection.
 */
#include "src/view/DropView.h"

#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/PropItem.h"

// Returns null when the grid's layout cannot be loaded. With a null holder the grid comes back
// without a parent, so the caller has to attach it.
ItemView* createPanelGrid(ItemViewDelegate* owner, engine::Node* holder)
{
    ItemView* grid = ItemView::createFromCCB("ccb/ui/item", nullptr);
    if (!grid)
        return nullptr;
    grid->setPageStyle(0);
    grid->selectPage(0);
    grid->setDelegate(owner);
    if (holder) {
        const engine::Size& size = holder->getContentSize();
        const engine::Vec2& anchor = grid->getAnchorPoint();
        // Places the grid's anchor at the same fraction of the holder: a 400 by 300 box with
        // anchor (0.5, 0.5) gives (200, 150).
        grid->setPosition(engine::Vec2(size.width * anchor.x, size.height * anchor.y));
        holder->addChild(grid);
    }
    return grid;
}

DropView::~DropView()
{
    if (_highlight)
        _highlight->release();
}

void DropView::onEnter()
{
    ViewNode::onEnter();
}

void DropView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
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

void DropView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    _highlight = ViewNode::createFromCCB("ccb/object/uieffect-1-2", nullptr);
    if (_highlight) {
        // The destructor gives this reference back; without it, removeFromParent() could destroy
        // the highlight between two cells.
        _highlight->retain();
        _highlight->setTag(0);
    }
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

// A missing player counts as owning nothing. Diamonds are tested last, so when both are short the
// code ends as 102: a price of 500 gold and 20 diamonds against 300 and 5 shows both in red.
// Amounts of zero or less add no text.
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
    // The highlight may sit deeper than a direct child of the cell, so its whole chain of parents
    // is checked; this keeps a repeated selection from restarting the animation.
    for (engine::Node* up = highlight->getParent(); up; up = up->getParent())
        if (up == cell)
            return;
    highlight->setTag(int(item->getIndexKey()));
    // It must leave its old parent before the new cell takes it.
    highlight->removeFromParent();
    highlight->runAnimationCover("hint");
    cell->addHintNode(highlight);
}

void DropView::takeHighlightAway(ViewNode* highlight)
{
    if (!highlight)
        return;
    highlight->setTag(0);
    highlight->removeFromParent();
}
