/*
 * Moves items between the embedded grid and three ready slots, then sends their index keys to the
 * game controller as an inlay or a transmute command. The mode is kept as the confirm button's
 * tag, and nearly every step here reads it. A drop or a take-back first changes the grid and
 * _ready, then calls showInlayEquipment or showTransmute, which redraw the cells, locks, cost and
 * confirm button from that state. So _ready must be up to date before either is called. A
 * transmutation also opens a presentation, during which tabs, drops, take-backs and confirms are
 * ignored.
 */
#include "src/view/items/AlchemyView.h"

#include <cstdio>
#include <vector>

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/DragView.h"
#include "mylib/component/ShowNode.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/items/PropItem.h"

namespace
{

// onDropItem matches these two to the piece: a fashion piece takes type 47 only, any other piece
// type 42 only.
constexpr int kGemType = 42;
constexpr int kCostumeGemType = 47;

// Decides what the grid offers in both modes. The ranges include both ends: 12 and 20 pass, 13 and
// 19 do not.
bool isAlchemyItemType(int type)
{
    return (type >= 10 && type <= 12) || (type >= 20 && type <= 24) || (type >= 30 && type <= 32) || type == kGemType
        || type == kCostumeGemType;
}

// The open and closed places of the nine decorative sprites, and the three each hole moves.
const engine::Vec2 kOpenPlaces[9] = { { 0, 182 }, { -205, -61 }, { 208, -61 }, { -157, -157 }, { 165, -158 },
    { 320, 30 }, { 420, 33 }, { 123, -399 }, { 625, -395 } };
// Indexed by sprite number less one, like kOpenPlaces. Sprite 1 sits at (0, 182) when open and at
// (0, 200) when closed.
const engine::Vec2 kClosedPlaces[9] = { { 0, 200 }, { -205, -80 }, { 208, -80 }, { -170, -148 }, { 178, -148 },
    { 335, 20 }, { 402, 23 }, { 137, -387 }, { 612, -387 } };
// Sprite numbers count from 1, as in the layout's obj_ names. Each of the nine belongs to exactly
// one hole, so moving one hole's sprites never disturbs another's.
const int kHoleSprites[3][3] = { { 1, 6, 7 }, { 3, 5, 9 }, { 2, 4, 8 } };

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

void resetDisplayCounts()
{
    if (MyPlayer* p = player())
        p->resetAllItemsDisplayCount();
}

// Plays a one-shot effect in the middle of the parent. The effect removes itself when done, so no
// pointer to it is kept; a missing parent or layout just means no effect.
void addEffect(const char* file, engine::Node* parent)
{
    if (!parent)
        return;
    if (ShowNode* effect = ShowNode::createFromCCB(file, nullptr)) {
        effect->setAutoRemove(true);
        const engine::Size& size = parent->getContentSize();
        effect->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        parent->addChild(effect);
    }
}

} // namespace

AlchemyView* AlchemyView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<AlchemyView>(file, owner, "AlchemyView");
}

// Drops the references taken by setReady and by the retain in layout(). The other members are not
// held, so they are not released here.
AlchemyView::~AlchemyView()
{
    clearReady();
    engine::safeRelease(_tab_group);
}

// Binds the layout's named nodes to the members. The index n counts from 0 whatever number the
// names start with: obj_1 goes to _objs[0] and effect_node_1 to _effect_nodes[0], while
// item_node_0 goes to _item_nodes[0]. Names not known here, and nodes meant for another target, go
// to the base class.
bool AlchemyView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return DropView::onAssignMember(target, name, node);
    int n = -1;
    auto indexed = [&](const char* prefix, int first, int count) { return memberIndex(name, prefix, first, count, &n); };
    if (name == "close_btn")
        VIEW_BIND_MEMBER(_close_button, node, "close_btn");
    else if (name == "confirm_btn")
        VIEW_BIND_MEMBER(_confirm_btn, node, "confirm_btn");
    else if (indexed("radio_btn_", 1, 2))
        VIEW_BIND_MEMBER(_radio_btns[n], node, "radio_btn_%d");
    else if (indexed("color_", 1, 2))
        VIEW_BIND_MEMBER(_colors[n], node, "color_%d");
    else if (indexed("obj_", 1, 9))
        VIEW_BIND_MEMBER(_objs[n], node, "obj_%d");
    else if (name == "cost_label")
        VIEW_BIND_MEMBER(_cost_label, node, "cost_label");
    else if (name == "equip_root")
        VIEW_BIND_MEMBER(_equip_root, node, "equip_root");
    else if (name == "drop_equip_root")
        VIEW_BIND_MEMBER(_drop_equip_root, node, "drop_equip_root");
    else if (name == "drop_pack_root")
        VIEW_BIND_MEMBER(_drop_down_root, node, "drop_pack_root");
    else if (indexed("item_node_", 0, kHoles))
        VIEW_BIND_MEMBER(_item_nodes[n], node, "item_node_%d");
    else if (indexed("drop_item_root_", 0, kHoles))
        VIEW_BIND_MEMBER(_drop_item_roots[n], node, "drop_item_root_%d");
    else if (indexed("lock_root_", 0, kHoles))
        VIEW_BIND_MEMBER(_lock_roots[n], node, "lock_root_%d");
    else if (indexed("mark_root_", 0, kHoles))
        VIEW_BIND_MEMBER(_mark_roots[n], node, "mark_root_%d");
    else if (indexed("effect_node_", 1, kHoles))
        VIEW_BIND_MEMBER(_effect_nodes[n], node, "effect_node_%d");
    else
        return DropView::onAssignMember(target, name, node);
    return true;
}

// Builds the cells by hand, as the layout has only their parent nodes. A node the layout lacks is
// skipped, and the later code tests for null in the same way.
void AlchemyView::layout()
{
    DropView::layout();
    if (_confirm_btn)
        _confirm_btn->setEnabledAutoGray(false);
    resetItemSourceIKs();

    auto handler = [this](RichButton* button, int event) { return onCellEvent(button, event); };
    _equip_cell = PropItem::createWithItem(nullptr);
    if (_equip_cell) {
        // Tag 1 marks a cell whose item may be taken back; onCellEvent tests it.
        _equip_cell->setTag(1);
        _equip_cell->setHandler(handler);
        _equip_cell->setVisible(false);
    }
    if (_equip_root) {
        // onCellEvent reads the hole number from the parent's tag. With -1 the equipment cell
        // belongs to no hole, so taking its item out empties no ready slot by number.
        _equip_root->setTag(-1);
        if (_equip_cell) {
            const engine::Size& size = _equip_root->getContentSize();
            _equip_cell->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            _equip_root->addChild(_equip_cell);
        }
    }
    for (int i = 0; i < kHoles; ++i) {
        _gem_cells[i] = PropItem::createWithItem(nullptr);
        _ready_cells[i] = PropItem::createWithItem(nullptr);
        // Each hole gets two cells in the same place: tag 0 for the gem already inlaid, tag 1 for
        // the item placed now. The second is added at order 40, so it covers the first when both
        // show.
        for (int tag = 0; tag < 2; ++tag) {
            PropItem* cell = tag == 0 ? _gem_cells[i] : _ready_cells[i];
            if (!cell)
                continue;
            cell->setTag(tag);
            cell->setHandler(handler);
            cell->setVisible(false);
            if (_item_nodes[i]) {
                const engine::Size& size = _item_nodes[i]->getContentSize();
                cell->setPosition(engine::Vec2(size.width / 2, size.height / 2));
                _item_nodes[i]->addChild(cell, tag == 0 ? 0 : 40);
            }
        }
        if (_item_nodes[i])
            _item_nodes[i]->setTag(i);
    }

    // Held by the panel until the destructor releases it.
    _tab_group = RadioGroup::create();
    _tab_group->retain();
    for (int i = 0; i < 2; ++i) {
        if (!_radio_btns[i])
            continue;
        _radio_btns[i]->setGroup(_tab_group);
        _radio_btns[i]->setCanRepeat(false);
        _radio_btns[i]->setClickHandler([this, i](RichButton*) { onTab(i); });
    }
    if (_radio_btns[0])
        _radio_btns[0]->setChecked(true);
    if (_confirm_btn) {
        // The tag is the mode: 0 is inlay, 1 is transmute. onTab changes it and getMode reads it.
        _confirm_btn->setTag(0);
        _confirm_btn->setClickHandler([this](RichButton*) { onConfirm(); });
    }
}

// Placing an item sends no command, so closing without a confirm has only the display counts to
// put back. The references in _ready stay until they are replaced, cleared or the panel is
// destroyed.
void AlchemyView::onClosing()
{
    resetDisplayCounts();
}

// ---- state -------------------------------------------------------------------------------------------

int AlchemyView::getMode() const
{
    // Without a confirm button the panel counts as being in inlay mode.
    return _confirm_btn ? _confirm_btn->getTag() : 0;
}

// Looks the piece up by the cell's key on each call instead of keeping a pointer. Null in
// transmute mode, where the same cell shows the made item, and null when the cell is empty, so
// callers must test the answer.
Equipment* AlchemyView::getEquipment() const
{
    if (getMode() != 0 || !_equip_cell || !_equip_cell->getItemIK())
        return nullptr;
    return EntityMgr::singleton()->getEntity<Equipment>(_equip_cell->getItemIK());
}

Item* AlchemyView::getReady(int hole) const
{
    return hole >= 0 && hole < kHoles ? _ready[hole] : nullptr;
}

PropItem* AlchemyView::getReadyCell(int hole) const
{
    return hole >= 0 && hole < kHoles ? _ready_cells[hole] : nullptr;
}

// Takes a reference to the new item and drops the one to the old. It touches neither the grid nor
// the display, so the caller has to give the old item back first and redraw afterwards.
void AlchemyView::setReady(int hole, Item* item)
{
    engine::assignRef(_ready[hole], item);
}

void AlchemyView::clearReady()
{
    for (int i = 0; i < kHoles; ++i)
        setReady(i, nullptr);
}

// Returns one unit of each placed item to the grid but leaves _ready filled. Call it before
// clearReady, because the keys are read from the slots.
void AlchemyView::giveReadyBack()
{
    if (!_grid)
        return;
    for (Item* item : _ready)
        if (item)
            _grid->addCurrentItemIK(item->getIndexKey(), 1);
}

// The number of holes that light up under a dragged item, counted from hole 0: all three in
// transmute mode, the piece's inlay space in inlay mode, none while no piece is placed.
int AlchemyView::openHoles() const
{
    if (getMode() == 1)
        return kHoles;
    Equipment* equipment = getEquipment();
    return equipment ? equipment->getInlaySpace() : 0;
}

// Rebuilds the grid's list from the package for the current mode, so the mode must be set before
// the call. A locked gem is listed for inlay but not for transmute. Callers that change a grid
// already on show follow up with updateItems().
void AlchemyView::resetItemSourceIKs()
{
    MyPlayer* p = player();
    if (!p || !_grid)
        return;
    // Locked items are never offered as transmutation inputs.
    const bool transmute = getMode() == 1;
    std::vector<unsigned> keys;
    p->getPackage()->forEachItem([&](Item* item) {
        if (isAlchemyItemType(item->getItemType()) && !(transmute && item->isLocked()))
            keys.push_back(item->getIndexKey());
        return true;
    });
    _grid->setItemIKs(keys);
    _grid->resetBodyData();
}

void AlchemyView::hideDropAreas()
{
    for (engine::Node* area : { _drop_down_root, _drop_equip_root })
        if (area)
            area->setVisible(false);
    for (engine::Node* area : _drop_item_roots)
        if (area)
            area->setVisible(false);
}

void AlchemyView::onTab(int mode)
{
    if (isPresenting())
        return;
    const engine::Color3B tint = mode == 0 ? engine::Color3B(255, 200, 0) : engine::Color3B(200, 0, 255);
    for (engine::Node* sprite : _colors)
        if (sprite)
            sprite->setColor(tint);
    // The mode changes before the list is rebuilt, since resetItemSourceIKs reads it to decide
    // about locked items.
    if (_confirm_btn)
        _confirm_btn->setTag(mode);
    resetDisplayCounts();
    resetItemSourceIKs();
    if (_grid)
        _grid->updateItems();
    runAnimation("change");
    // The placed items need no giveReadyBack here: the counts were reset and the list rebuilt
    // above. The slots must be empty before the display below draws them.
    clearReady();
    if (mode == 0) {
        if (_equip_cell)
            _equip_cell->updateWithItem(nullptr);
        showInlayEquipment(nullptr);
    } else {
        if (_equip_cell)
            _equip_cell->updateWithItem(nullptr);
        showTransmute(nullptr);
    }
}

// ---- displays ----------------------------------------------------------------------------------------

void AlchemyView::showInlayEquipment(Equipment* equipment)
{
    // Holes from this number up are locked. With a space of 2, holes 0 and 1 are usable and hole 2
    // shows its lock. Without a piece all three are locked.
    const int space = equipment ? equipment->getInlaySpace() : 0;
    for (engine::Node* sprite : _objs)
        if (sprite)
            sprite->setVisible(true);
    if (_equip_cell) {
        // Undoes the disabling done by showTransmute, so that the piece can be taken out again.
        _equip_cell->setEnabled(true);
        _equip_cell->updateWithItem(equipment);
        _equip_cell->setVisible(equipment != nullptr);
    }
    int filled = 0;
    // One key for each hole, 0 where nothing is placed. confirmInlay builds the same array for the
    // command.
    unsigned keys[kHoles] = { 0, 0, 0 };
    for (int i = 0; i < kHoles; ++i) {
        Item* gem = equipment ? equipment->getGemWithIndex(i) : nullptr;
        Item* ready = _ready[i];
        if (_gem_cells[i]) {
            _gem_cells[i]->updateWithItem(gem);
            _gem_cells[i]->setVisible(gem != nullptr);
        }
        if (_ready_cells[i]) {
            _ready_cells[i]->updateWithItem(ready);
            // A slot holds one unit, however large the stack it came from.
            _ready_cells[i]->setCount(1);
            _ready_cells[i]->setVisible(ready != nullptr);
        }
        if (_lock_roots[i])
            _lock_roots[i]->setVisible(i >= space);
        // Marks a hole where a placed gem lies over one already inlaid.
        if (_mark_roots[i])
            _mark_roots[i]->setVisible(gem && ready);
        // The sprites close over a hole that is locked or holds an inlaid gem with nothing new on
        // it. With a space of 2, a gem in hole 0 and nothing placed, holes 0 and 2 are closed and
        // hole 1 is open; placing a gem on hole 0 opens it.
        setInlayHoleLock(i, i >= space || (gem && !ready));
        if (ready) {
            ++filled;
            keys[i] = ready->getIndexKey();
        }
    }
    // Any code but 0 keeps the confirm button gray, and 2 stands in when there is no piece or no
    // player. A code of 0 is not enough by itself: at least one gem must be placed too.
    int code = 2;
    if (equipment) {
        code = player() ? player()->checkInlayCondition(equipment, keys) : 2;
        engine::Dictionary* cost = ScriptMgr::singleton()->calEquipmentInlay(equipment, keys);
        if (_cost_label)
            _cost_label->setString(genCostText(cost ? cost->intForKey("gold") : 0, cost ? cost->intForKey("diamond") : 0,
                nullptr));
    } else if (_cost_label) {
        _cost_label->setString("");
    }
    if (_confirm_btn)
        _confirm_btn->setEnabledAutoGray(code == 0 && filled > 0);
}

// Draws the three slots, with the made item in the middle cell, or an empty middle when item is
// null. Confirming needs every slot filled: with two of three the button stays gray.
void AlchemyView::showTransmute(Item* item)
{
    for (engine::Node* sprite : _objs)
        if (sprite)
            sprite->setVisible(false);
    int filled = 0;
    for (int i = 0; i < kHoles; ++i) {
        if (_lock_roots[i])
            _lock_roots[i]->setVisible(false);
        if (_mark_roots[i])
            _mark_roots[i]->setVisible(false);
        // The inlaid gems belong to the inlay display only.
        if (_gem_cells[i])
            _gem_cells[i]->setVisible(false);
        if (_ready_cells[i]) {
            _ready_cells[i]->updateWithItem(_ready[i]);
            _ready_cells[i]->setCount(1);
            _ready_cells[i]->setVisible(_ready[i] != nullptr);
        }
        if (_ready[i])
            ++filled;
    }
    if (_equip_cell) {
        _equip_cell->updateWithItem(item);
        _equip_cell->setCount(1);
        _equip_cell->setVisible(item != nullptr);
        // The made item is only shown here and cannot be taken out of the cell.
        _equip_cell->setEnabled(false);
    }
    if (_cost_label)
        _cost_label->setString("");
    if (_confirm_btn)
        _confirm_btn->setEnabledAutoGray(filled == kHoles);
}

// Sets fixed places rather than shifting the sprites, so repeated calls with the same state change
// nothing. Locking hole 0 puts sprites 1, 6 and 7 at (0, 200), (335, 20) and (402, 23).
void AlchemyView::setInlayHoleLock(int hole, bool locked)
{
    if (hole < 0 || hole >= kHoles)
        return;
    for (int sprite : kHoleSprites[hole]) {
        if (engine::Node* node = _objs[sprite - 1])
            node->setPosition(locked ? kClosedPlaces[sprite - 1] : kOpenPlaces[sprite - 1]);
    }
}

// The code may be null when the caller wants only the text, as showInlayEquipment does.
std::string AlchemyView::genCostText(int gold, int diamonds, int* code) const
{
    int answer = 0;
    std::string text = DropView::costText(gold, diamonds, &answer);
    if (code)
        *code = answer;
    return text;
}

// ---- the grid's answers ------------------------------------------------------------------------------

void AlchemyView::onDraggingItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    // In inlay mode a dragged piece can light only the equipment area, as its count of open holes
    // is set to 0. In transmute mode a piece is an input like any other item and lights the slots.
    const bool equipmentArea = getMode() == 0 && dynamic_cast<Equipment*>(item);
    if (_drop_equip_root)
        _drop_equip_root->setVisible(equipmentArea && nodeContainsWorldPoint(_drop_equip_root, point));
    const int open = equipmentArea ? 0 : openHoles();
    for (int i = 0; i < kHoles; ++i)
        if (_drop_item_roots[i])
            _drop_item_roots[i]->setVisible(i < open && nodeContainsWorldPoint(_drop_item_roots[i], point));
}

// Returns true only when the item was placed. Each refusal comes before the first change to the
// grid or the slots, so a refused drop leaves both as they were.
bool AlchemyView::onDropItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    hideDropAreas();
    if (!item || !_grid || isPresenting())
        return false;
    int hole = -1;
    for (int i = 0; i < kHoles && hole < 0; ++i)
        if (nodeContainsWorldPoint(_drop_item_roots[i], point))
            hole = i;
    // Swaps the item into a slot. The earlier occupant goes back to the grid first, while its key
    // can still be read from the slot; then one unit of the new item leaves the grid.
    auto take = [&](int slot) {
        if (_ready[slot])
            _grid->addCurrentItemIK(_ready[slot]->getIndexKey(), 1);
        setReady(slot, item);
        _grid->removeCurrentItemIK(item->getIndexKey(), 1);
        _grid->updateItems();
        _grid->unselectItem();
    };

    if (getMode() == 1) {
        auto* piece = dynamic_cast<Equipment*>(item);
        if (piece && player() && player()->isBodyEquipment(piece)) {
            floatResultCode(220);
            return false;
        }
        // Tested here as well, although resetItemSourceIKs leaves locked items out of the list.
        if (item->isLocked()) {
            floatResultCode(266);
            return false;
        }
        int slot = hole;
        // A drop on the middle area picks the slot itself: the first empty one, or the last when
        // all are full. With only slot 0 filled the item goes to slot 1; with all three filled it
        // replaces the item in slot 2, which returns to the grid.
        if (slot < 0 && nodeContainsWorldPoint(_drop_equip_root, point)) {
            slot = kHoles - 1;
            for (int i = 0; i < kHoles; ++i)
                if (!_ready[i]) {
                    slot = i;
                    break;
                }
        }
        if (slot < 0)
            return false;
        take(slot);
        // Null clears the result of an earlier transmutation from the middle cell.
        showTransmute(nullptr);
        DropView::moveHighlight(_highlight, item, _ready_cells[slot]);
        DragView::singleton()->cancelDrag();
        playItemDragSound(item);
        return true;
    }

    if (auto* piece = dynamic_cast<Equipment*>(item)) {
        if (nodeContainsWorldPoint(_drop_equip_root, point)) {
            // No keys are passed, so this asks about the piece alone, before any gem is placed.
            const int code = player() ? player()->checkInlayCondition(piece, nullptr) : 2;
            if (code != 0) {
                panels::showCode(code);
                return false;
            }
            // Changing the piece sends the placed gems back, as they were chosen for the old one.
            // The old piece's key is read from the cell before showInlayEquipment overwrites it,
            // and the slots are cleared before that redraw.
            giveReadyBack();
            resetDisplayCounts();
            if (_equip_cell && _equip_cell->getItemIK())
                _grid->addCurrentItemIK(_equip_cell->getItemIK(), 0);
            _grid->removeCurrentItemIK(piece->getIndexKey(), 0);
            _grid->updateItems();
            _grid->unselectItem();
            clearReady();
            showInlayEquipment(piece);
            DropView::moveHighlight(_highlight, piece, _equip_cell);
            runAnimation("change");
            DragView::singleton()->cancelDrag();
            playItemDragSound(piece);
            return true;
        }
    }
    // From here on only a consumable dropped on a hole is accepted; a piece that missed the
    // equipment area ends here.
    if (hole < 0 || !dynamic_cast<Consumable*>(item))
        return false;
    Equipment* equipment = getEquipment();
    if (!equipment) {
        floatResultCode(215);
        return false;
    }
    if (hole >= equipment->getInlaySpace())
        return false;
    ItemTemplate* temp = equipment->getTemplate();
    const bool costume = temp && temp->isFashion();
    if (costume && item->getItemType() != kCostumeGemType) {
        floatResultCode(293);
        return false;
    }
    if (!costume && item->getItemType() != kGemType) {
        floatResultCode(230);
        return false;
    }
    take(hole);
    showInlayEquipment(equipment);
    DropView::moveHighlight(_highlight, item, _ready_cells[hole]);
    DragView::singleton()->cancelDrag();
    playItemDragSound(item);
    return true;
}

// ---- the panel's cells -------------------------------------------------------------------------------

int AlchemyView::onCellEvent(RichButton* button, int event)
{
    auto* cell = dynamic_cast<PropItem*>(button);
    // 0 to 2 for a cell in an item node, -1 for the equipment cell.
    const int hole = cell && cell->getParent() ? cell->getParent()->getTag() : -1;
    // The inlaid gems (tag 0) stay in their sockets; the equipment and the placed items can go back.
    onPlacedCellEvent(
        cell, event, [this, cell] { return cell->getTag() == 1 && !isPresenting(); },
        [this, hole](Item* item) {
            onInlayDropOut(item, hole, DragView::singleton()->getTouchPosition());
            return true;
        });
    return 0;
}

void AlchemyView::onInlayDropOut(Item* item, int hole, const engine::Vec2&)
{
    playItemDragSound(item);
    if (!_grid)
        return;
    // Every item in transmute mode goes back as one unit, pieces of equipment included, which is
    // why the mode is tested before the item's class.
    if (getMode() == 1) {
        _grid->addCurrentItemIK(item->getIndexKey(), 1);
        if (hole >= 0 && hole < kHoles)
            setReady(hole, nullptr);
        showTransmute(nullptr);
    } else if (auto* piece = dynamic_cast<Equipment*>(item)) {
        // Gems cannot stay without their piece, so they go back with it.
        giveReadyBack();
        _grid->addCurrentItemIK(piece->getIndexKey(), 0);
        resetDisplayCounts();
        clearReady();
        showInlayEquipment(nullptr);
    } else if (dynamic_cast<Consumable*>(item)) {
        _grid->addCurrentItemIK(item->getIndexKey(), 1);
        if (hole >= 0 && hole < kHoles)
            setReady(hole, nullptr);
        // The piece stays, so the cost and the confirm button are worked out again for the gems
        // left.
        showInlayEquipment(getEquipment());
    }
    _grid->updateItems();
    _grid->updateItemDetail(nullptr);
    DropView::takeHighlightAway(_highlight);
}

// ---- commands ----------------------------------------------------------------------------------------

void AlchemyView::onConfirm()
{
    // One command per result: taps while a transmutation plays are dropped.
    if (isPresenting())
        return;
    if (getMode() == 0)
        confirmInlay();
    else if (getMode() == 1)
        confirmTransmute();
}

// Sends the placed gems for the piece. On any result but 0 the code is shown and the panel stays
// as it was, so the player can change the gems and try again.
void AlchemyView::confirmInlay()
{
    Equipment* equipment = getEquipment();
    if (!equipment)
        return;
    unsigned keys[kHoles] = { 0, 0, 0 };
    for (int i = 0; i < kHoles; ++i)
        keys[i] = _ready[i] ? _ready[i]->getIndexKey() : 0;
    const unsigned ik = equipment->getIndexKey();
    const int result = GameController::singleton()->feedbackInlay(ik, keys, false);
    if (result != 0) {
        panels::showCode(result);
        return;
    }
    for (int i = 0; i < kHoles; ++i)
        if (keys[i])
            addEffect("ccb/object/uieffect-1-5", _item_nodes[i]);
    // Looked up again by key after the command, and may be null; showInlayEquipment then draws an
    // empty panel.
    equipment = EntityMgr::singleton()->getEntity<Equipment>(ik);
    if (equipment)
        equipment->forEachGem([](Consumable* gem, int) {
            gem->setDisplayCount(-1);
            return true;
        });
    playNpcWork("inlay", "ing1");
    resetDisplayCounts();
    clearReady();
    DropView::takeHighlightAway(_highlight);
    // Gems that went into the sockets have left the bag: the grid's list is built again.
    resetItemSourceIKs();
    // The piece stays on the panel, so it is taken out of the rebuilt list, which could otherwise
    // offer it a second time.
    if (_grid)
        _grid->removeCurrentItemIK(ik, 0);
    // With the slots cleared, the new gems are drawn from the piece itself and the confirm button
    // turns gray until another gem is placed.
    showInlayEquipment(equipment);
    runAnimation("done-2");
    if (_grid) {
        _grid->updateItems();
        _grid->unselectItem();
        _grid->updateItemDetail(nullptr);
    }
}

// The command runs at once; only showing its result waits for the animation. A refused command
// opens no presentation and leaves the slots filled.
void AlchemyView::confirmTransmute()
{
    unsigned keys[kHoles] = { 0, 0, 0 };
    for (int i = 0; i < kHoles; ++i)
        keys[i] = _ready[i] ? _ready[i]->getIndexKey() : 0;
    Item* made = nullptr;
    const int result = GameController::singleton()->feedbackTransmute(keys, &made);
    if (result != 0) {
        panels::showCode(result);
        return;
    }
    playNpcWork("inlay", "ing2");
    runAnimation("done-1");
    for (int i = 0; i < kHoles; ++i)
        if (keys[i])
            addEffect("ccb/object/uieffect-1-6", _effect_nodes[i]);
    // From here until endPresentation() the tabs, drops, take-backs and further confirms do
    // nothing, so the slots keep their items while the animation plays.
    beginPresentation(kVeilBit);
    // The delayed step carries the key, not the pointer, and looks the item up when it runs. If
    // the item is gone by then, the middle cell stays empty and no congratulation is shown.
    const unsigned madeIK = made ? made->getIndexKey() : 0;
    delayAction(2.3f, [this, madeIK] {
        // If the presentation was ended before the 2.3 seconds passed, there is nothing left to
        // finish.
        if (!isPresenting())
            return;
        endPresentation();
        resetDisplayCounts();
        // The used items leave the slots before showTransmute draws them, so only the made item
        // shows and the confirm button is gray again.
        clearReady();
        resetItemSourceIKs();
        DropView::takeHighlightAway(_highlight);
        Item* item = EntityMgr::singleton()->getEntity<Item>(madeIK);
        showTransmute(item);
        if (_grid) {
            _grid->unselectItem();
            _grid->updateItemDetail(item);
            _grid->updateItems();
        }
        if (item)
            CongratulationView::singleton()->showWithItem(item);
        addEffect("ccb/object/uieffect-1-5", _equip_root);
    });
}
