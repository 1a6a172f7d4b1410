/*
 * Tallies the bag by item template, lays the tally out over a page of cells and turns touches on
 * those cells into drags, drops and double clicks. updateItemData fills _entries and
 * updateWithPage draws a slice of them, so the first has to run before the second; layout and the
 * bag message both do so. Cell tags tie the parts together: the highlight carries the tag of its
 * cell and the double click compares tags, with -1 standing for no cell. Touch and drag steps go
 * through the shared cell drag code, which gets its actions from onCellEvent.
 */
#include "src/view/items/ShortcutView.h"

#include <algorithm>
#include <map>

#include "mylib/common/localtime.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/component/AudioMgr.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/view/items/ItemView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// The limit is inclusive: a second click exactly half a second after the first still makes a pair.
constexpr double kDoubleClickSeconds = 0.5;

// Null while there is no player, so callers test the result before they walk or search the bag.
Package* bag()
{
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    return p ? p->getPackage() : nullptr;
}

// Item id 0 means an empty cell and is answered with null without a lookup.
ItemTemplate* templateOf(unsigned itemID)
{
    return itemID ? EntityMgr::singleton()->getTemplate<ItemTemplate>(itemID) : nullptr;
}

} // namespace

ShortcutView* ShortcutView::create()
{
    return engine::createWithInit<ShortcutView>();
}

ShortcutView* ShortcutView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<ShortcutView>(file, owner, "ShortcutView");
}

ShortcutView::ShortcutView() = default;

ShortcutView::~ShortcutView()
{
    // Gives back the view's own hold on the highlight, wherever it hangs at that moment.
    engine::safeRelease(_highlight);
}

void ShortcutView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_PACKAGE_CHANGE", msg_selector(ShortcutView::msg_C_PACKAGE_CHANGE) },
        { "C_ENTER_BATTLE", msg_selector(ShortcutView::msg_C_ENTER_BATTLE) },
    };
    addViewMessages(this, kHandlers);
}

void ShortcutView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    // The picker may go (a fight began) with an entry under the finger: the drag ends with it.
    cancelCellDrag(_drag, _drag.slot >= 0 && _drag.slot < kCells ? _cells[_drag.slot] : nullptr, nullptr);
    ViewNode::onExit();
}

bool ShortcutView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        ITEM_PANEL_BIND_NUMBERED("item_node_", 0, _cells)
        ITEM_PANEL_BIND("left_button", _left_button)
        ITEM_PANEL_BIND("right_button", _right_button)
        ITEM_PANEL_BIND("desc_root", _desc_root)
        ITEM_PANEL_BIND("desc_label", _desc_label)
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler ShortcutView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref* sender, engine::Control::EventType event) { onCloseEvent(sender, int(event)); };
    return ViewNode::onResolveControlSelector(target, name);
}

void ShortcutView::layout()
{
    ViewNode::layout();
    // Cells are numbered from 0: the highlight on no cell is tagged -1.
    _highlight = createItemHighlight();
    // No cell has this tag, so the first selectItem is not mistaken for a repeat on the same cell.
    _highlight->setTag(-1);
    if (_left_button)
        _left_button->setClickHandler([this](RichButton*) {
            // The button is hidden on the first page; the test keeps the page number from going
            // below 0 in any case.
            if (_current_page > 0)
                updateWithPage(_current_page - 1);
        });
    if (_right_button)
        _right_button->setClickHandler([this](RichButton*) {
            if (_current_page + 1 < pageCount())
                updateWithPage(_current_page + 1);
        });
    for (int j = 0; j < kCells; ++j) {
        if (PropItem* cell = _cells[j]) {
            // The tag is the cell's index on the page, which both the highlight and the double
            // click compare.
            cell->setTag(j);
            cell->setHandler([this](RichButton* b, int event) { return onCellEvent(b, event); });
            cell->setClickHandler([this](RichButton* b) { onCellClick(b); });
        }
    }
    // The entries come first, because drawing the page and showing the arrows read their number.
    updateItemData();
    updateWithPage(0);
}

void ShortcutView::onCloseEvent(engine::Ref*, int event)
{
    if (event == BUTTON_TOUCH_UP_INSIDE)
        closePicker();
}

void ShortcutView::closePicker()
{
    // A picker already playing its close animation is left alone, so a second request does not
    // start the closing again.
    if (isVisible() && getRunningAnimation() != "close")
        close();
}

void ShortcutView::msg_C_PACKAGE_CHANGE(unsigned, engine::Ref*)
{
    updateItemData();
    // Back to the first page, since the new list may be shorter and the old page may lie past its
    // end.
    updateWithPage(0);
}

void ShortcutView::msg_C_ENTER_BATTLE(unsigned, engine::Ref*)
{
    closePicker();
}

int ShortcutView::pageCount() const
{
    // Rounds up: 12 entries give 23 / 12 = 1 page, 13 give 24 / 12 = 2, and an empty list gives 0.
    return (int(_entries.size()) + kCells - 1) / kCells;
}

void ShortcutView::updateItemData()
{
    // Summed in 64 bits so that many large stacks cannot overflow; the map also keeps the entries
    // in rising order of template id.
    std::map<unsigned, int64_t> totals;
    if (Package* package = bag())
        package->forEachItem([&totals](Item* item) {
            ItemTemplate* temp = item ? item->getTemplate() : nullptr;
            if (temp && temp->canUseInTower())
                totals[item->getTemplateID()] += std::max(0, item->getCount());
            return true;
        });
    _entries.clear();
    for (const auto& total : totals) {
        ItemData entry;
        entry.item_id = total.first;
        // The entry's count has 32 bits, so a larger total is cut to the highest value it can
        // hold.
        entry.count = int32_t(std::min<int64_t>(total.second, INT32_MAX));
        _entries.push_back(entry);
    }
}

void ShortcutView::updateWithPage(int page)
{
    const int n = int(_entries.size());
    // With 30 entries, page 2 shows 30 - 24 = 6 cells; a page past the end gives a negative rest,
    // which becomes 0.
    const int shown = std::min(std::max(n - kCells * page, 0), kCells);
    for (int j = 0; j < kCells; ++j) {
        PropItem* cell = _cells[j];
        if (!cell)
            continue;
        if (j < shown) {
            const ItemData& entry = _entries[std::size_t(kCells * page + j)];
            cell->updateWithAsset(GameAsset(ASSET_ITEM, entry.item_id, entry.count));
        }
        cell->setVisible(j < shown);
    }
    if (_left_button)
        _left_button->setVisible(page > 0);
    if (_right_button)
        _right_button->setVisible(page + 1 < pageCount());
    // The highlight, the description and a half-finished double click belong to the items drawn
    // before. Without the reset, a click on cell 3 before a page turn and one after it would pair
    // up and use the wrong item.
    takeHighlightAway();
    if (_desc_root)
        _desc_root->setVisible(false);
    _last_click_tag = -1;
    _last_click_time = 0;
    _current_page = page;
}

PropItem* ShortcutView::getCell(int slot) const
{
    if (slot < 0 || slot >= kCells)
        return nullptr;
    PropItem* cell = _cells[slot];
    return cell && cell->isVisible() ? cell : nullptr;
}

void ShortcutView::takeHighlightAway()
{
    if (!_highlight)
        return;
    _highlight->removeFromParent();
    // Marks the highlight as unplaced, so that touching the same cell again puts it back.
    _highlight->setTag(-1);
}

void ShortcutView::selectItem(PropItem* cell)
{
    if (!cell) {
        takeHighlightAway();
        return;
    }
    if (_highlight->getTag() == cell->getTag())
        return;
    putItemHighlight(_highlight, cell->getTag(), cell);
}

void ShortcutView::updateDescription(unsigned itemID)
{
    Package* package = bag();
    // Any stack of the template will do for the text. Once the last one is used up nothing is
    // found, and the description hides.
    Item* item = itemID != 0 && package ? package->findItemWithID(itemID) : nullptr;
    if (_desc_root)
        _desc_root->setVisible(item != nullptr);
    if (!item || !_desc_label)
        return;
    const std::string advanced = item->getAdvancedDescription();
    _desc_label->setString(advanced.empty() ? item->getBasicDescription() : advanced);
}

void ShortcutView::onDoubleClickItem(unsigned itemID)
{
    Package* package = bag();
    Item* item = package ? package->findItemWithID(itemID) : nullptr;
    if (!item)
        return;
    bool closeAfter = false;
    // An entry stands for a template, but the command needs a real stack, so the found item's own
    // key is sent.
    const int code = GameController::singleton()->feedbackUseItem(item->getIndexKey(), &closeAfter);
    if (code == 0) {
        takeHighlightAway();
        updateDescription(itemID);
        // codes 1 and 8 end without a message; the other refusals are floated to the player.
        if (closeAfter)
            closePicker();
    } else if (code != 1 && code != 8) {
        floatResultCode(code);
    }
}

int ShortcutView::onCellEvent(RichButton* button, int event)
{
    auto* cell = static_cast<PropItem*>(button);
    const unsigned itemID = cell->getAsset().id;
    ItemTemplate* temp = templateOf(itemID);
    if (!temp)
        return 0;
    CellDragSteps steps;
    // The id is captured by value, so the steps keep speaking of the item the event began with.
    steps.touchDown = [this, cell, itemID] {
        selectItem(cell);
        updateDescription(itemID);
    };
    steps.icon = [cell, temp] {
        PropItem* icon = PropItem::createWithAsset(cell->getAsset());
        if (icon && !temp->getDragSound().empty())
            AudioMgr::singleton()->playSound(temp->getDragSound());
        return icon;
    };
    steps.moved = [this, itemID](const engine::Vec2& point) {
        if (_dragging_call)
            _dragging_call(itemID, point);
    };
    // The entry stays in the picker whatever the tower screen does with it.
    steps.drop = [this, itemID](const engine::Vec2& point) {
        // Called through a copy, so the function stays alive even if the receiver sets another one
        // while it runs.
        DropCall drop = _drop_call;
        if (drop && drop(itemID, point)) {
            takeHighlightAway();
            updateDescription(itemID);
        }
        return false;
    };
    return onCellDragEvent(_drag, cell, nullptr, event, nullptr, steps);
}

void ShortcutView::onCellClick(RichButton* button)
{
    const int tag = button->getTag();
    const unsigned itemID = static_cast<PropItem*>(button)->getAsset().id;
    if (!templateOf(itemID))
        return;
    const double now = LocalTime::singleton()->getCurrentSeconds();
    // Clicks on one cell at 10.0 s and 10.4 s make a pair. The memory is then cleared, so a third
    // click at 10.6 s starts a new pair and does not use a second item.
    if (tag == _last_click_tag && now - _last_click_time <= kDoubleClickSeconds) {
        _last_click_tag = -1;
        _last_click_time = 0;
        onDoubleClickItem(itemID);
        return;
    }
    _last_click_tag = tag;
    _last_click_time = now;
}
