/*
 * Runs a timed loop that decomposes the equipment waiting in the slots. Pieces move from the
 * grid's key list into _wait by a drop or by fullWaitItems, and a drag of the cell sends one back;
 * each path ends in updateBreakupContent, which repaints the slots and gates the ok button. onOk
 * starts the progress bar, whose "onDone" callback reaches onDone; that sends the keys to the
 * controller and either refills for another round or ends through stopCycle. _running ties these
 * together: it blocks moves in and out of the slots, and makes a late callback harmless.
 */
#include "src/view/items/BreakupView.h"

#include <algorithm>
#include <vector>

#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/view/items/PropItem.h"

namespace
{

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

} // namespace

BreakupView* BreakupView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BreakupView>(file, owner, "BreakupView");
}

BreakupView::~BreakupView()
{
    clearWaitItems();
}

void BreakupView::onExit()
{
    // The capture layer's function points at this panel: it cannot outlive it.
    stopCycle();
    DropView::onExit();
}

bool BreakupView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return DropView::onAssignMember(target, name, node);
    int n = -1;
    auto indexed = [&](const char* prefix) { return memberIndex(name, prefix, 1, kSlots, &n); };
    if (name == "ok_button")
        VIEW_BIND_MEMBER(_ok_button, node, "ok_button");
    else if (name == "stop_button")
        VIEW_BIND_MEMBER(_stop_button, node, "stop_button");
    else if (name == "progress_bar")
        VIEW_BIND_MEMBER(_progress_bar, node, "progress_bar");
    else if (name == "auto_button")
        VIEW_BIND_MEMBER(_auto_button, node, "auto_button");
    else if (indexed("item_node_"))
        VIEW_BIND_MEMBER(_item_nodes[n], node, "item_node_%d");
    else if (indexed("mate_node_"))
        VIEW_BIND_MEMBER(_mate_nodes[n], node, "mate_node_%d");
    else
        return DropView::onAssignMember(target, name, node);
    return true;
}

// The base layout must come first, because it creates _grid, which the last steps here fill.
void BreakupView::layout()
{
    DropView::layout();
    for (int i = 0; i < kSlots; ++i) {
        if (_item_nodes[i]) {
            // The tag is the slot number; onCellEvent reads it back to know which entry of _wait
            // to empty.
            _item_nodes[i]->setTag(i);
            _item_nodes[i]->setVisible(false);
            _item_nodes[i]->setHandler([this](RichButton* button, int event) { return onCellEvent(button, event); });
        }
        if (_mate_nodes[i]) {
            // The material cells are for display: they get no handler and are disabled.
            _mate_nodes[i]->setVisible(false);
            _mate_nodes[i]->setEnabled(false);
        }
    }
    if (_progress_bar)
        _progress_bar->setVisible(false);
    if (_ok_button) {
        _ok_button->setVisible(true);
        _ok_button->setEnabledAutoGray(false);
        _ok_button->setClickHandler([this](RichButton*) { onOk(); });
    }
    if (_stop_button) {
        _stop_button->setVisible(false);
        _stop_button->setClickHandler([this](RichButton*) { onStop(); });
    }
    // Ticking the box fills the free slots at once but starts no cycle; the player still presses
    // ok. Its later effect is in onDone, which reads the box after each successful round.
    if (_auto_button)
        _auto_button->setClickHandler([this](RichButton*) {
            if (_auto_button->getChecked())
                fullWaitItems();
        });
    if (_progress_bar)
        _progress_bar->setCallback("onDone", [this] { onDone(); });
    resetItemSourceIKs();
    if (_grid) {
        _grid->selectPage(1);
        _grid->updateItems();
    }
}

void BreakupView::onClosing()
{
    // Closing in the middle of a cycle stops it, as the stop button does.
    stopCycle();
}

// Every change to _wait passes through here, so the reference held on a piece stays in step with
// its slot. The slot is not range checked; callers keep it within 0 to kSlots - 1.
void BreakupView::setWait(int slot, Item* item)
{
    engine::assignRef(_wait[slot], item);
}

// Neither repaints the cells nor puts the keys back into the grid. A caller that keeps the panel
// alive follows up with updateBreakupContent and resetItemSourceIKs, as onDone does.
void BreakupView::clearWaitItems()
{
    for (int i = 0; i < kSlots; ++i)
        setWait(i, nullptr);
}

// Rebuilds the grid's list from the whole package. Pieces waiting in slots are not left out, so it
// belongs where the slots are empty: at layout, or after clearWaitItems. Without a player or grid
// the old list stays.
void BreakupView::resetItemSourceIKs()
{
    MyPlayer* p = player();
    if (!p || !_grid)
        return;
    // Locked pieces cannot be decomposed and are not offered.
    std::vector<unsigned> keys;
    p->getPackage()->forEachItem([&keys](Item* item) {
        ItemTemplate* temp = item->getTemplate();
        if (temp && temp->isEquipment() && !item->isLocked())
            keys.push_back(item->getIndexKey());
        return true;
    });
    _grid->setItemIKs(keys);
    _grid->resetBodyData();
}

void BreakupView::updateBreakupContent()
{
    int filled = 0;
    for (int i = 0; i < kSlots; ++i) {
        // The walk ends at the first slot lacking either of its cells, so later slots are neither
        // painted nor counted for the ok button.
        if (!_item_nodes[i] || !_mate_nodes[i])
            break;
        Item* item = _wait[i];
        _item_nodes[i]->setVisible(item != nullptr);
        _mate_nodes[i]->setVisible(item != nullptr);
        if (item) {
            _item_nodes[i]->updateWithItem(item);
            _mate_nodes[i]->updateWithAsset(item->getBrokenupMaterial());
            ++filled;
        }
    }
    if (_ok_button)
        _ok_button->setEnabledAutoGray(filled > 0);
}

// Tops up the free slots and keeps what already waits. The return value counts all occupied slots,
// not just the new ones, so 0 means there is nothing to decompose. Costumes are never picked
// automatically, though onDropItem has no such filter of its own.
int BreakupView::fullWaitItems()
{
    MyPlayer* p = player();
    std::vector<Item*> candidates;
    if (p && _grid) {
        for (unsigned ik : _grid->getItemIKs()) {
            Item* item = EntityMgr::singleton()->getEntity<Item>(ik);
            if (!item || p->checkBreakupCondition(item) != 0)
                continue;
            bool waiting = false;
            for (Item* w : _wait)
                waiting = waiting || w == item;
            ItemTemplate* temp = item->getTemplate();
            if (!waiting && !(temp && temp->isFashion()))
                candidates.push_back(item);
        }
    }
    // Sorted from high to low and taken from the back, so the lowest quality goes first. Qualities
    // 3, 1, 2, 1 become 3, 2, 1, 1; the slots then receive 1, 1, 2, 3, and of the two equal pieces
    // the one later in the grid goes in first.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](Item* a, Item* b) { return a->getQuality() > b->getQuality(); });
    int filled = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (!_wait[i] && !candidates.empty()) {
            Item* item = candidates.back();
            candidates.pop_back();
            setWait(i, item);
            // _grid needs no test here: candidates are gathered only when it exists.
            _grid->removeCurrentItemIK(item->getIndexKey(), 0);
        }
        if (_wait[i])
            ++filled;
    }
    updateBreakupContent();
    if (_grid)
        _grid->updateItems();
    return filled;
}

// ---- the grid's answers ------------------------------------------------------------------------------

void BreakupView::onDraggingItem(ItemView*, Item*, PropItem*, engine::Vec2& point)
{
    if (_drop_up_root)
        _drop_up_root->setVisible(nodeContainsWorldPoint(_drop_up_root, point));
}

// Returning false leaves both the slots and the grid's list as they were. The drop area is hidden
// before any test, so a refused drop does not leave it showing.
bool BreakupView::onDropItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    if (_drop_up_root)
        _drop_up_root->setVisible(false);
    if (!nodeContainsWorldPoint(_drop_up_root, point) || !item || !_grid || _running)
        return false;
    // 0 lets the piece in; a missing player counts as code 2. Codes 1 and 8 are refused without a
    // message, here and in onDone.
    const int code = player() ? player()->checkBreakupCondition(item) : 2;
    if (code != 0) {
        if (code != 1 && code != 8)
            floatResultCode(code);
        return false;
    }
    int slot = -1;
    // Takes the first gap: with slots 0 and 2 occupied, the piece goes to slot 1.
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if (!_wait[i])
            slot = i;
    if (slot < 0)
        return false;
    _grid->removeCurrentItemIK(item->getIndexKey(), 1);
    _grid->updateItems();
    _grid->unselectItem();
    setWait(slot, item);
    updateBreakupContent();
    return true;
}

// ---- the panel's cells -------------------------------------------------------------------------------

int BreakupView::onCellEvent(RichButton* button, int event)
{
    // A failed cast is tolerable: onPlacedCellEvent returns on a null cell before either function
    // that uses it can run.
    auto* cell = dynamic_cast<PropItem*>(button);
    onPlacedCellEvent(
        cell, event, [this] { return !_running; },
        [this, cell](Item* item) {
            const int slot = cell->getTag();
            if (slot < 0 || slot >= kSlots || !_grid)
                return false;
            // The key is read and handed to the grid before setWait drops the slot's reference to
            // the piece.
            _grid->addCurrentItemIK(item->getIndexKey(), 1);
            _grid->updateItems();
            setWait(slot, nullptr);
            updateBreakupContent();
            return true;
        });
    return 0;
}

// ---- the cycle ---------------------------------------------------------------------------------------

void BreakupView::onOk()
{
    // One cycle at a time: a second tap before the first one ends starts nothing.
    if (_running)
        return;
    _running = true;
    unselectItem();
    if (_grid) {
        _grid->unselectItem();
        _grid->updateItemDetail(nullptr);
    }
    if (_progress_bar) {
        _progress_bar->setVisible(true);
        _progress_bar->runAnimationCover("2s");
    }
    if (_ok_button)
        _ok_button->setVisible(false);
    if (_stop_button)
        _stop_button->setVisible(true);
    // The function is true for points to be captured, so touches outside the stop button are held
    // back; without a stop button that means all of them. stopCycle must follow to lift this.
    RichButton* stop = _stop_button;
    CaptureView::singleton()->enable(
        [stop](const engine::Vec2& point) { return !stop || !nodeContainsWorldPoint(stop, point); });
}

// Ends the cycle without sending anything, and pieces in the slots stay there. The _running test
// lets the stop button, closing and onExit all call it: the shared capture layer is disabled once
// per cycle, and not by a panel that never enabled it.
void BreakupView::stopCycle()
{
    if (!_running)
        return;
    _running = false;
    CaptureView::singleton()->disable();
    if (_ok_button)
        _ok_button->setVisible(true);
    if (_stop_button)
        _stop_button->setVisible(false);
    if (_progress_bar) {
        _progress_bar->setVisible(false);
        _progress_bar->stopAllActions();
    }
}

void BreakupView::onStop()
{
    stopCycle();
}

void BreakupView::onDone()
{
    if (!_running)
        return;
    std::vector<unsigned> keys;
    for (Item* item : _wait)
        if (item)
            keys.push_back(item->getIndexKey());
    std::map<std::string, int> reply = GameController::singleton()->feedbackBreakup(keys);
    // A reply without "r" is read as 0, the success code.
    const int code = reply.count("r") ? reply["r"] : 0;
    if (code == 0) {
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getString("useful_046"), 3.0f);
        // The slots are emptied before the list is rebuilt, and the automatic refill below then
        // draws on the fresh list.
        clearWaitItems();
        updateBreakupContent();
        resetItemSourceIKs();
        if (_grid)
            _grid->updateItems();
        playNpcWork("breakup", "ing1");
        AudioMgr::singleton()->playSound("media/sound/qte-1", false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
        if (_auto_button && _auto_button->getChecked()) {
            if (fullWaitItems() > 0) {
                // The next round restarts only the timeline. _running, the captured touches and
                // the visible stop button carry over, which is why this path returns before
                // stopCycle.
                if (_progress_bar)
                    _progress_bar->runAnimationCover("2s");
                return;
            }
            floatResultCode(265);
        }
    } else if (code != 1 && code != 8) {
        // On failure the pieces stay in their slots, and the cycle ends even in automatic mode.
        floatResultCode(code);
    }
    stopCycle();
}
