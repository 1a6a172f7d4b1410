/*
 * Runs the smithy panel, where a piece of equipment dragged from the bag grid is strengthened,
 * remoulded or recast. The piece sits in _equip_cell, the strengthening stones in _materials, and
 * the current mode in the tag of the confirm button, set by the tabs. Changes end in one of the
 * three show methods, which redraw a section from that state; their fresh flag means starting
 * over, with choices cleared and opening animations played. A confirm sends its command at once,
 * then holds further input with a presentation until the effect is over. Units placed in slots are
 * taken off the grid's displayed counts and have to be given back when a slot is emptied or the
 * panel closes.
 */
#include "src/view/items/SmithyView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/DragView.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/ShowNode.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/Shop.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/PanelSupport.h"
#include "src/view/frame/MessageView.h"
#include "src/view/items/PropItem.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

constexpr int kMaterialItemType = 43;

// Item types the smithy works on: the equipment types and the strengthening materials.
bool isSmithyItemType(int type)
{
    return (type >= 10 && type <= 12) || (type >= 20 && type <= 24) || (type >= 30 && type <= 32)
        || type == kMaterialItemType;
}

// Both the class and the item type must fit; other consumables, and a null item, give null.
Consumable* asMaterial(Item* item)
{
    auto* material = dynamic_cast<Consumable*>(item);
    return material && material->getItemType() == kMaterialItemType ? material : nullptr;
}

// Percentage points the stone adds to the success chance. Null gives 0, so a sum can run over
// empty slots too.
int materialBonus(Consumable* material)
{
    auto* temp = material ? dynamic_cast<ConsumableTemplate*>(material->getTemplate()) : nullptr;
    return temp ? temp->getParam() : 0;
}

int intOf(engine::Dictionary* dict, const char* key)
{
    return dict ? dict->intForKey(key) : 0;
}

// The four numbers of a "%d,%d,%d,%d" text; missing ones are 0.
void readFour(const std::string& text, int out[4])
{
    // Cleared first because sscanf leaves the numbers it does not reach untouched: "5,10" gives 5,
    // 10, 0, 0.
    out[0] = out[1] = out[2] = out[3] = 0;
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &out[0], &out[1], &out[2], &out[3]);
}

MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

} // namespace

// ---- RemouldButton ---------------------------------------------------------------------------------

RemouldButton* RemouldButton::create()
{
    // The button comes back autoreleased, so a caller that does not add it to a tree must retain
    // it. A failed init deletes it and gives null.
    auto* button = new (std::nothrow) RemouldButton();
    if (button && button->init()) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

RemouldButton* RemouldButton::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<RemouldButton>(file, owner, "RemouldButton");
}

bool RemouldButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "value_bar")
        VIEW_BIND_MEMBER(_value_bar, node, "value_bar");
    else if (target == this && name == "newval_root")
        VIEW_BIND_MEMBER(_newval_root, node, "newval_root");
    else if (target == this && name == "newval_bar")
        VIEW_BIND_MEMBER(_newval_bar, node, "newval_bar");
    else if (target == this && name == "max_root")
        VIEW_BIND_MEMBER(_max_root, node, "max_root");
    else
        return CheckButton::onAssignMember(target, name, node);
    return true;
}

// The empty override keeps the base class's layout from running for this button.
void RemouldButton::layout() {}

void RemouldButton::setValuePercent(float fraction)
{
    const float width = fraction * 100.0f;
    if (_value_bar)
        _value_bar->setContentSize(engine::Size(width, _value_bar->getContentSize().height));
    if (_newval_root)
        _newval_root->setPositionX(width);
}

// Takes the size of the change alone, not the sum with the old value, since the bar already starts
// where the old value ends.
void RemouldButton::setNewValuePercent(float fraction)
{
    if (_newval_bar)
        _newval_bar->setContentSize(engine::Size(fraction * 100.0f, _newval_bar->getContentSize().height));
}

void RemouldButton::setMaxVisible(bool visible)
{
    if (_max_root)
        _max_root->setVisible(visible);
}

// ---- SmithyView ------------------------------------------------------------------------------------

SmithyView* SmithyView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<SmithyView>(file, owner, "SmithyView");
}

// Weakest bonus first, and among equal bonuses the smaller stack first. autoInteMaterial relies on
// this order to find the weakest stone that is enough and to use up small stacks early.
bool SmithyView::compareMaterials(const MaterialRecord& a, const MaterialRecord& b)
{
    if (a.suc != b.suc)
        return a.suc < b.suc;
    return a.num < b.num;
}

SmithyView::~SmithyView()
{
    // Gives up the references that setMaterial took; the groups and the prompt below were retained
    // by this view as well.
    for (Consumable*& material : _materials) {
        if (material)
            material->release();
        material = nullptr;
    }
    engine::safeRelease(_tab_group);
    engine::safeRelease(_recast_group);
    engine::safeRelease(_pool_prompt);
}

void SmithyView::onEnter()
{
    DropView::onEnter();
    static const ViewMessage kHandlers[] = {
        { "C_PLAYER_ATTRIB_CHANGE", msg_selector(SmithyView::msg_C_PLAYER_ATTRIB_CHANGE) },
        { "C_EQUIPMENT_CHANGE", msg_selector(SmithyView::msg_C_EQUIPMENT_CHANGE) },
    };
    addViewMessages(this, kHandlers);
}

bool SmithyView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target != this)
        return DropView::onAssignMember(target, name, node);
    int n = -1;
    // A match writes its number into n, so a branch may read n only directly after its own test
    // has succeeded.
    auto indexed = [&](const char* prefix, int count) { return memberIndex(name, prefix, 0, count, &n); };
    if (name == "ok_button")
        VIEW_BIND_MEMBER(_ok_button, node, "ok_button");
    else if (indexed("entry_button_", 3))
        VIEW_BIND_MEMBER(_entry_buttons[n], node, "entry_button_%d");
    else if (name == "drop_pack_root")
        VIEW_BIND_MEMBER(_drop_down_root, node, "drop_pack_root");
    else if (name == "drop_item_root")
        VIEW_BIND_MEMBER(_drop_item_root, node, "drop_item_root");
    else if (name == "drop_inte_root")
        VIEW_BIND_MEMBER(_drop_inte_root, node, "drop_inte_root");
    else if (name == "equip_root")
        VIEW_BIND_MEMBER(_equip_root, node, "equip_root");
    else if (name == "none_root")
        VIEW_BIND_MEMBER(_none_root, node, "none_root");
    else if (name == "none_label")
        VIEW_BIND_MEMBER(_none_label, node, "none_label");
    else if (name == "common_root")
        VIEW_BIND_MEMBER(_common_root, node, "common_root");
    else if (name == "intensify_root")
        VIEW_BIND_MEMBER(_intensify_root, node, "intensify_root");
    else if (name == "remould_root")
        VIEW_BIND_MEMBER(_remould_root, node, "remould_root");
    else if (name == "recast_root")
        VIEW_BIND_MEMBER(_recast_root, node, "recast_root");
    else if (name == "equip_name_label")
        VIEW_BIND_MEMBER(_equip_name_label, node, "equip_name_label");
    else if (name == "cost_label")
        VIEW_BIND_MEMBER(_cost_label, node, "cost_label");
    else if (name == "suc_rate_label")
        VIEW_BIND_MEMBER(_suc_rate_label, node, "suc_rate_label");
    else if (name == "auto_button")
        VIEW_BIND_MEMBER(_auto_button, node, "auto_button");
    else if (indexed("inte_equip_root_", 2))
        VIEW_BIND_MEMBER(_inte_equip_roots[n], node, "inte_equip_root_%d");
    else if (indexed("inte_equip_base_", 2))
        VIEW_BIND_MEMBER(_inte_equip_bases[n], node, "inte_equip_base_%d");
    else if (indexed("inte_equip_", 2))
        VIEW_BIND_MEMBER(_inte_equips[n], node, "inte_equip_%d");
    else if (indexed("new_hole_hint_", 2))
        VIEW_BIND_MEMBER(_new_hole_hints[n], node, "new_hole_hint_%d");
    else if (indexed("inte_material_", kMaterialSlots))
        VIEW_BIND_MEMBER(_inte_materials[n], node, "inte_material_%d");
    else if (indexed("remould_button_", kRemouldButtons))
        VIEW_BIND_MEMBER(_remould_buttons[n], node, "remould_button_%d");
    else if (indexed("recast_button_", kRecastButtons))
        VIEW_BIND_MEMBER(_recast_buttons[n], node, "recast_button_%d");
    else if (indexed("alter_root_", kPoolPlaces))
        VIEW_BIND_MEMBER(_alter_roots[n], node, "alter_root_%d");
    else if (indexed("alter_label_", kPoolPlaces))
        VIEW_BIND_MEMBER(_alter_labels[n], node, "alter_label_%d");
    else if (name == "update_recast_button")
        VIEW_BIND_MEMBER(_update_recast_button, node, "update_recast_button");
    else
        return DropView::onAssignMember(target, name, node);
    return true;
}

void SmithyView::layout()
{
    DropView::layout();
    // Carries the staggered reveal of the recast rows, so stopping its actions ends that reveal
    // without touching actions of the view itself.
    _action_node = engine::Node::create();
    addChild(_action_node);

    // Retained here and released in the destructor, because the view's pointer alone would not
    // keep the group alive.
    _tab_group = RadioGroup::create();
    _tab_group->retain();
    for (int i = 0; i < 3; ++i) {
        RadioButton* tab = _entry_buttons[i];
        if (!tab)
            continue;
        // The tab's number is the mode: 0 strengthens, 1 remoulds, 2 recasts. onTab copies it to
        // the confirm button.
        tab->setTag(i);
        tab->setCanRepeat(false);
        tab->setGroup(_tab_group);
        tab->setClickHandler([this](RichButton* button) { onTab(button); });
    }
    if (_entry_buttons[0])
        _entry_buttons[0]->setChecked(true);
    for (engine::Node* section : { _intensify_root, _remould_root, _recast_root })
        if (section)
            section->setVisible(false);
    if (_none_root)
        _none_root->setVisible(true);
    for (engine::Node* area : { _drop_item_root, _drop_inte_root })
        if (area)
            area->setVisible(false);

    if (_ok_button) {
        // This tag is where the current mode is stored; getMode reads it back. Strengthening is
        // the mode at the start.
        _ok_button->setTag(0);
        _ok_button->setEnabledAutoGray(false);
        _ok_button->setClickHandler([this](RichButton*) { onConfirm(); });
    }

    for (int i = 0; i < 2; ++i) {
        // The file numbers start at 1, the arrays at 0. The pane is loaded with this view as its
        // owner before the preview cell of the same index is touched.
        _inte_equip_views[i] = ViewNode::createFromCCB(StringWithFormat("ccb/ui/smithy-1-%d", i + 1), this);
        if (_inte_equip_views[i] && _inte_equip_roots[i])
            _inte_equip_roots[i]->addChild(_inte_equip_views[i]);
        if (_inte_equips[i])
            _inte_equips[i]->setEnabled(false);
    }

    if (_auto_button) {
        // The box starts from the setting kept by the game controller, which onAuto writes back.
        _auto_button->setNodeChecked(GameController::singleton()->getAutoIntensity());
        _auto_button->setClickHandler([this](RichButton*) { onAuto(); });
    }

    for (RemouldButton* button : _remould_buttons) {
        if (button)
            button->setClickHandler([this](RichButton*) {
                // A click on a row just redraws without starting over: the checks stay, and the
                // number of checked rows and the price are worked out anew.
                if (Equipment* equipment = getEquipment())
                    showRemouldEquipment(equipment, false);
            });
    }

    _recast_group = RadioGroup::create();
    _recast_group->retain();
    for (int i = 0; i < kRecastButtons; ++i) {
        RadioButton* button = _recast_buttons[i];
        if (!button)
            continue;
        // The tag is the affix index that the price and the recast command are asked with.
        button->setTag(i);
        button->setGroup(_recast_group);
        button->setNodeChecked(false);
        button->setClickHandler([this](RichButton*) {
            if (Equipment* equipment = getEquipment())
                showRecastEquipment(equipment, false);
        });
    }
    // No affix is chosen until the player picks one or the piece already has a recast one.
    _recast_group->cancelCheckedButton();

    if (_update_recast_button)
        _update_recast_button->setClickHandler([this](RichButton*) { onRefreshPool(); });

    // Made empty and hidden; onDropItem fills and shows it, and onDropEquipOrMat empties it again.
    _equip_cell = PropItem::createWithItem(nullptr);
    if (_equip_cell) {
        _equip_cell->setVisible(false);
        if (_equip_root) {
            const engine::Size& size = _equip_root->getContentSize();
            _equip_cell->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            _equip_root->addChild(_equip_cell);
        }
        _equip_cell->setHandler([this](RichButton* button, int event) { return onCellEvent(button, event); });
    }
    for (int i = 0; i < kMaterialSlots; ++i) {
        if (!_inte_materials[i])
            continue;
        // The tag is the slot number, by which onDropEquipOrMat finds the stone to take out.
        _inte_materials[i]->setTag(i);
        _inte_materials[i]->setVisible(false);
        _inte_materials[i]->setHandler([this](RichButton* button, int event) { return onCellEvent(button, event); });
    }

    // Comes after the equipment cell is made, because the list leaves out the piece lying in it,
    // and before the grid is told to rebuild its contents.
    resetItemSourceIKs();
    if (_grid)
        _grid->resetBodyData();
    showNone();
}

void SmithyView::onClosing()
{
    // Every close, the button's and the back key's, gives the held units back to the grid.
    if (MyPlayer* p = player())
        p->resetAllItemsDisplayCount();
    if (_grid) {
        _grid->unselectItem();
        _grid->updateItemDetail(nullptr);
    }
    if (_close_callback) {
        // Called through a copy, so the function survives being replaced or cleared by its own
        // call.
        std::function<void()> callback = _close_callback;
        callback();
    }
}

// ---- the grid's answers ------------------------------------------------------------------------------

void SmithyView::onDraggingItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    // Both areas go dark on each move, and the one that fits the item is lit again if the finger
    // is over it. A piece of equipment and a stone thus light different areas.
    hideDropAreas();
    unselectItem();
    if (dynamic_cast<Equipment*>(item)) {
        const bool inside = nodeContainsWorldPoint(_drop_item_root, point);
        if (_drop_item_root)
            _drop_item_root->setVisible(inside);
        if (_equip_cell)
            _equip_cell->runAnimation(inside ? "hint-1" : "normal");
    } else if (asMaterial(item) && _drop_inte_root) {
        _drop_inte_root->setVisible(nodeContainsWorldPoint(_drop_inte_root, point));
    }
}

bool SmithyView::onDropItem(ItemView*, Item* item, PropItem*, engine::Vec2& point)
{
    // The mode and both hits are taken first; the hints are then cleared whatever the outcome,
    // even when a playing result refuses the drop below.
    const int mode = getMode();
    const bool inEquipArea = nodeContainsWorldPoint(_drop_item_root, point);
    const bool inMaterialArea = nodeContainsWorldPoint(_drop_inte_root, point);
    hideDropAreas();
    if (_equip_cell)
        _equip_cell->runAnimation("normal");
    if (isPresenting())
        return false;

    if (auto* equipment = dynamic_cast<Equipment*>(item)) {
        if (!inEquipArea || !_grid || !_equip_cell)
            return false;
        // The new piece leaves the grid and the one it replaces goes back, so a swap loses
        // neither. Equipment is passed with 0, a stone with 1, as a stone moves one unit out of a
        // stack.
        const unsigned previous = _equip_cell->getItemIK();
        _grid->removeCurrentItemIK(equipment->getIndexKey(), 0);
        if (previous)
            _grid->addCurrentItemIK(previous, 0);
        _grid->unselectItem();
        _grid->updateItems();
        _equip_cell->updateWithItem(equipment);
        _equip_cell->setVisible(true);
        DragView::singleton()->cancelDrag();
        playItemDragSound(equipment);
        // Has to follow updateWithItem, since the filling reads the piece from the cell, and to
        // precede showMode, which draws the stones and the chance.
        if (mode == 0 && _auto_button && _auto_button->getChecked())
            autoInteMaterial();
        showMode(equipment, true);
        return true;
    }
    // A stone counts only over its own area, on the strengthening tab and with a piece in place;
    // otherwise the grid is told that the drop was not taken.
    Consumable* material = asMaterial(item);
    Equipment* equipment = getEquipment();
    if (!material || !inMaterialArea || mode != 0 || !equipment || !_grid)
        return false;
    // The first free slot is used. With slot 0 filled and slot 1 empty the stone goes to 1; with
    // all filled it replaces the one in the last slot.
    int slot = kMaterialSlots - 1;
    for (int i = 0; i < kMaterialSlots; ++i)
        if (!_materials[i]) {
            slot = i;
            break;
        }
    // The replaced unit returns to the grid before setMaterial drops the reference through which
    // its key is read.
    if (_materials[slot])
        _grid->addCurrentItemIK(_materials[slot]->getIndexKey(), 1);
    setMaterial(slot, material);
    _grid->removeCurrentItemIK(material->getIndexKey(), 1);
    _grid->updateItems();
    _grid->unselectItem();
    DragView::singleton()->cancelDrag();
    playItemDragSound(material);
    // Redrawn without starting over: the stone appears and its bonus enters the chance, but the
    // panes do not play their opening again.
    showIntensifyEquipment(equipment, false);
    return true;
}

// ---- the panel's cells -------------------------------------------------------------------------------

int SmithyView::onCellEvent(RichButton* button, int event)
{
    auto* cell = dynamic_cast<PropItem*>(button);
    // The drag state before the event is kept, so that the lines after the call can tell a drag
    // that has just begun from one that has just ended.
    const bool carried = _drag.dragging;
    // The first function refuses touches while a result plays. The second is asked when the item
    // is let go: true means that it went back to the bag and the cell is emptied, false that it
    // stays where it was.
    onPlacedCellEvent(
        cell, event, [this] { return !isPresenting(); },
        [this, cell](Item* item) {
            if (!onDropEquipOrMat(cell, item, DragView::singleton()->getTouchPosition()))
                return false;
            cell->updateWithItem(nullptr);
            return true;
        });
    // The carried item is not the picked one; one that comes back to its cell is picked again.
    if (!carried && _drag.dragging)
        unselectItem();
    else if (carried && !_drag.dragging && cell->isVisible())
        selectItem(EntityMgr::singleton()->getEntity<Item>(cell->getItemIK()), cell);
    return 0;
}

bool SmithyView::onDropEquipOrMat(PropItem* cell, Item* item, const engine::Vec2& point)
{
    // Only a drop over the bag's side takes the item out; this is the node that the layout names
    // drop_pack_root.
    if (!nodeContainsWorldPoint(_drop_down_root, point) || !_grid)
        return false;
    const bool isEquipment = cell == _equip_cell;
    // Mirrors the placing in onDropItem: 0 for the piece, 1 for a single stone, so the grid gets
    // back just what it gave.
    _grid->addCurrentItemIK(item->getIndexKey(), isEquipment ? 0 : 1);
    _grid->updateItems();
    _grid->selectItem(item);
    if (isEquipment) {
        _equip_cell->updateWithItem(nullptr);
        _equip_cell->setVisible(false);
        showNone();
    } else {
        const int slot = cell->getTag();
        if (slot >= 0 && slot < kMaterialSlots)
            setMaterial(slot, nullptr);
        // The piece is still there, so the section is redrawn with the chance lowered by the
        // stone's bonus.
        showIntensifyEquipment(getEquipment(), false);
    }
    playItemDragSound(item);
    return true;
}

// ---- state -------------------------------------------------------------------------------------------

Equipment* SmithyView::getEquipment() const
{
    // Key 0 marks the empty cell. The piece is looked up by key on each call, so no pointer to it
    // is kept.
    if (!_equip_cell || _equip_cell->getItemIK() == 0)
        return nullptr;
    return EntityMgr::singleton()->getEntity<Equipment>(_equip_cell->getItemIK());
}

Consumable* SmithyView::getMaterial(int slot) const
{
    return slot >= 0 && slot < kMaterialSlots ? _materials[slot] : nullptr;
}

int SmithyView::getMode() const
{
    // Without a confirm button the panel counts as strengthening.
    return _ok_button ? _ok_button->getTag() : 0;
}

void SmithyView::setMaterial(int slot, Consumable* material)
{
    // The slot holds a reference to its stone, so the item stays valid while it lies there even if
    // the bag lets go of it.
    engine::assignRef(_materials[slot], material);
}

void SmithyView::resetItemSourceIKs()
{
    MyPlayer* p = player();
    if (!p || !_grid)
        return;
    // The piece in the cell is left out, or it would be shown both there and in the grid.
    const unsigned inCell = _equip_cell ? _equip_cell->getItemIK() : 0;
    std::vector<unsigned> keys;
    p->getPackage()->forEachItem([&](Item* item) {
        ItemTemplate* temp = item->getTemplate();
        // Fashion pieces are skipped although their type fits; an item without a template is kept.
        if (isSmithyItemType(item->getItemType()) && item->getIndexKey() != inCell && !(temp && temp->isFashion()))
            keys.push_back(item->getIndexKey());
        return true;
    });
    _grid->setItemIKs(keys);
}

void SmithyView::hideDropAreas()
{
    if (_drop_item_root)
        _drop_item_root->setVisible(false);
    if (_drop_inte_root)
        _drop_inte_root->setVisible(false);
}

void SmithyView::showMode(Equipment* equipment, bool fresh)
{
    switch (getMode()) {
    case 2:
        showRecastEquipment(equipment, fresh);
        break;
    case 1:
        showRemouldEquipment(equipment, fresh);
        break;
    default:
        showIntensifyEquipment(equipment, fresh);
        break;
    }
}

void SmithyView::onTab(RichButton* tab)
{
    // The mode changes before anything is drawn, since showMode reads it from this tag. It is
    // stored even with no piece in place, so a piece dropped later opens in the right section.
    if (_ok_button)
        _ok_button->setTag(tab->getTag());
    Equipment* equipment = getEquipment();
    if (!equipment) {
        showNone();
        return;
    }
    // Stones are filled in only for the strengthening tab, and before the redraw that shows them.
    if (tab->getTag() == 0 && _auto_button && _auto_button->getChecked())
        autoInteMaterial();
    showMode(equipment, true);
}

void SmithyView::showNone()
{
    for (engine::Node* section : { _intensify_root, _remould_root, _recast_root, _common_root })
        if (section)
            section->setVisible(false);
    if (_none_root)
        _none_root->setVisible(true);
    if (_ok_button)
        _ok_button->setEnabledAutoGray(false);
    if (_none_label)
        _none_label->setString(NewLocalStringMgr::singleton()->getString("package_018"));
}

// The common start of the three show methods. Without a piece it puts up the empty state and
// returns false, and the caller stops, so those methods may be called with null, for example when
// the piece is gone after an effect.
bool SmithyView::showSection(Equipment* equipment, engine::Node* section)
{
    if (!equipment) {
        showNone();
        return false;
    }
    for (engine::Node* other : { _none_root, _intensify_root, _remould_root, _recast_root })
        if (other && other != section)
            other->setVisible(false);
    if (_common_root)
        _common_root->setVisible(true);
    if (section)
        section->setVisible(true);
    return true;
}

// Undoes what showSection has just done: the section gives way to the hint with the reason for the
// code. The common part stays visible, so the name is blanked and the confirm button turned off.
void SmithyView::showRefusal(engine::Node* section, int code)
{
    if (_equip_name_label)
        _equip_name_label->setString("");
    if (_none_root)
        _none_root->setVisible(true);
    if (section)
        section->setVisible(false);
    if (_none_label)
        _none_label->setString(NewLocalStringMgr::singleton()->getStringWithCode(code));
    if (_ok_button)
        _ok_button->setEnabledAutoGray(false);
}

void SmithyView::showEquipName(Equipment* equipment)
{
    if (!_equip_name_label)
        return;
    _equip_name_label->setString(equipment->getDisplayName());
    _equip_name_label->setColor(ResMgr::getColorWithQuality(equipment->getQuality()));
}

std::string SmithyView::genCostText(int gold, int diamonds, int* code) const
{
    return costText(gold, diamonds, code);
}

// ---- strengthening -----------------------------------------------------------------------------------

void SmithyView::showIntensifyEquipment(Equipment* equipment, bool fresh)
{
    if (!showSection(equipment, _intensify_root))
        return;

    // The preview is built on a copy, so the next level's numbers do not reach the real piece.
    Equipment* next = Equipment::createWithOther(equipment);
    engine::Dictionary* cost = ScriptMgr::singleton()->calEquipmentIntensify(equipment);
    int code = player() ? player()->checkIntensifyCondition(equipment) : 2;
    // This code alone replaces the whole section by its reason; with other codes the preview stays
    // readable and the confirm button is merely grayed.
    if (code == 206) {
        showRefusal(_intensify_root, code);
        return;
    }
    for (int i = 0; i < kMaterialSlots; ++i) {
        if (!_inte_materials[i])
            continue;
        // The cells follow the slots: a filled one shows its stone, an empty one hides.
        // confirmIntensify later reads this visibility.
        _inte_materials[i]->setVisible(_materials[i] != nullptr);
        if (_materials[i]) {
            _inte_materials[i]->updateWithItem(_materials[i]);
            // A slot uses a single unit, whatever the size of the stack the stone comes from.
            _inte_materials[i]->setCount(1);
        }
    }
    if (next) {
        for (int i = 0; i < equipment->getBaseCount(); ++i) {
            int p1 = 0, p2 = 0;
            const std::string text = cost ? cost->valueForKey(StringWithFormat("base_%d", i)) : std::string();
            // Both numbers must be there; a missing or broken entry leaves the base value as it
            // was copied from the present piece.
            if (std::sscanf(text.c_str(), "%d,%d", &p1, &p2) == 2)
                next->setBaseAttribParam(i, p1, p2);
        }
        next->setIntensifyLevel(equipment->getIntensifyLevel() + 1);
    }
    showEquipName(equipment);
    if (_cost_label)
        _cost_label->setString(genCostText(intOf(cost, "gold"), intOf(cost, "diamond"), &code));
    const float success = cost ? cost->floatForKey("success") : 0.0f;
    // The base chance is cut to whole points before the stones are added: 0.5 with two stones of
    // 20 gives 50 + 40 = 90, and 0.75 with one of 30 gives 105, shown as 100.
    const int chance = std::min(100, calInteSucAdd() + int(success * 100.0f));
    if (_suc_rate_label)
        _suc_rate_label->setString(
            StringWithFormat(NewLocalStringMgr::singleton()->getString("package_019").c_str(), chance));
    if (_inte_equips[0])
        _inte_equips[0]->updateWithItem(equipment);
    if (_inte_equips[1])
        _inte_equips[1]->updateWithItem(next);
    if (_inte_equip_bases[0])
        _inte_equip_bases[0]->setString(equipment->getBasicDescription());
    if (_inte_equip_bases[1])
        _inte_equip_bases[1]->setString(next ? next->getBasicCompareDescription(equipment) : std::string());
    // Shown when the next level has more inlay room than the present one.
    if (_new_hole_hints[1])
        _new_hole_hints[1]->setVisible(next && next->getInlaySpace() > equipment->getInlaySpace());
    // Both the condition check and the price text can write the code, so the button is set after
    // the two of them and is live only at 0.
    if (_ok_button)
        _ok_button->setEnabledAutoGray(code == 0);
    // The opening plays for a new piece or tab, not after a change of stones.
    if (fresh)
        for (ViewNode* view : _inte_equip_views)
            if (view)
                view->open();
}

int SmithyView::calInteSucAdd() const
{
    int sum = 0;
    for (Consumable* material : _materials)
        sum += materialBonus(material);
    return sum;
}

// Empties the slots and their cells but does not give the units back to the grid; callers reset
// the displayed counts themselves.
void SmithyView::clearInteMaterial()
{
    for (int i = 0; i < kMaterialSlots; ++i) {
        setMaterial(i, nullptr);
        if (_inte_materials[i]) {
            _inte_materials[i]->updateWithItem(nullptr);
            _inte_materials[i]->setVisible(false);
        }
    }
}

void SmithyView::autoInteMaterial()
{
    // Starts from nothing: the old stones leave the slots and the displayed counts go back to full
    // before units are taken again. Without that, repeated filling would take more and more units
    // off the display.
    clearInteMaterial();
    MyPlayer* p = player();
    if (!p)
        return;
    p->resetAllItemsDisplayCount();
    Equipment* equipment = getEquipment();
    if (!equipment)
        return;
    engine::Dictionary* cost = ScriptMgr::singleton()->calEquipmentIntensify(equipment);
    // Cut to whole points in the same way as the shown chance, so the filling stops at the same
    // 100 that the player sees.
    int chance = int((cost ? cost->floatForKey("success") : 0.0f) * 100.0f);
    std::vector<MaterialRecord> records;
    p->getPackage()->forEachItem([&records](Item* item) {
        if (Consumable* material = asMaterial(item))
            records.push_back({ material->getIndexKey(), material->getCount(), materialBonus(material) });
        return true;
    });
    std::sort(records.begin(), records.end(), compareMaterials);
    // The first slot gets a stone even at full chance; the later ones are filled only while the
    // chance is below 100.
    for (int slot = 0; slot < kMaterialSlots; ++slot) {
        if (slot > 0 && chance > 99)
            break;
        // Takes the weakest stone that reaches 100 or, if none does, the strongest in stock. At 70
        // with stones of 30 and 50 it takes the 30. At 30 with one stone each of 10, 20 and 40 it
        // takes the 40, then the 20, then the 10, which gives 70, 90 and 100.
        MaterialRecord* candidate = nullptr;
        for (MaterialRecord& record : records) {
            if (record.num < 1)
                continue;
            candidate = &record;
            if (chance + record.suc > 99)
                break;
        }
        // Nothing is left in stock, so the remaining slots stay empty.
        if (!candidate)
            continue;
        // Counted down in the local record, because the real stack does not shrink until the
        // command is sent; the next slot must not be given the same unit twice.
        candidate->num -= 1;
        chance += candidate->suc;
        Consumable* material = EntityMgr::singleton()->getEntity<Consumable>(candidate->ik);
        setMaterial(slot, material);
        if (_grid && material) {
            // The grid shows one unit fewer, as it does for a stone placed by hand.
            _grid->removeIKFromItems(material->getIndexKey(), 1);
            _grid->updateItems();
            _grid->unselectItem();
        }
    }
}

void SmithyView::onAuto()
{
    if (!_auto_button)
        return;
    const bool on = _auto_button->getChecked();
    GameController::singleton()->setAutoIntensity(on);
    if (on) {
        autoInteMaterial();
    } else {
        // Switching off returns the held units, rebuilds the grid's list from the bag and only
        // then empties the slots.
        if (MyPlayer* p = player())
            p->resetAllItemsDisplayCount();
        resetItemSourceIKs();
        if (_grid)
            _grid->updateItems();
        clearInteMaterial();
    }
    // The stones have changed either way, so the chance and the cells are drawn again.
    if (Equipment* equipment = getEquipment())
        showIntensifyEquipment(equipment, false);
}

void SmithyView::onConfirm()
{
    // One command per result: taps while a result plays are dropped.
    if (isPresenting())
        return;
    Equipment* equipment = getEquipment();
    if (!equipment)
        return;
    switch (getMode()) {
    case 0:
        confirmIntensify(equipment);
        break;
    case 1:
        confirmRemould(equipment);
        break;
    case 2:
        confirmRecast(equipment);
        break;
    default:
        break;
    }
}

void SmithyView::confirmIntensify(Equipment* equipment)
{
    // The key is kept instead of the pointer, since the closing function may run after the
    // animation, when the piece may no longer exist.
    const unsigned ik = equipment->getIndexKey();
    ShowNode* effect = ShowNode::createFromCCB("ccb/object/uieffect-19-1", nullptr);
    if (effect) {
        effect->setAutoRemove(true);
        NewLocalStringMgr* strings = NewLocalStringMgr::singleton();
        effect->setImage(strings->getResourceWithSuffix("image/ui/fx-2.png"));
        effect->setImage2(strings->getResourceWithSuffix("image/ui/fx-3.png"));
        if (_equip_root) {
            const engine::Size& size = _equip_root->getContentSize();
            effect->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            _equip_root->addChild(effect);
        }
    }
    unsigned stones[kMaterialSlots] = { 0, 0, 0 };
    // The stones are read from the visible cells, so the command gets what the player sees; a
    // hidden cell sends 0.
    for (int i = 0; i < kMaterialSlots; ++i)
        stones[i] = _inte_materials[i] && _inte_materials[i]->isVisible() ? _inte_materials[i]->getItemIK() : 0;
    // The command is carried out here, before the effect plays. The effect only shows a result
    // that is already known.
    const int result = GameController::singleton()->feedbackIntensify(ik, stones, false);
    // The strengthening waits for the server to confirm the earlier ones: the player is told why.
    if (result == CHECK_QUEUE_FULL_CODE)
        FloatMessage::singleton()->add(NewLocalStringMgr::singleton()->getStringWithCode(result), 3);
    playNpcWork("smithy", "ing1");
    // The keys are already in the array and the command has run, so the counts can go back to the
    // bag's real state and the slots can be emptied, whether it succeeded or not.
    if (MyPlayer* p = player())
        p->resetAllItemsDisplayCount();
    clearInteMaterial();
    beginPresentation(kVeilBit);

    // Runs once the effect has closed. If the presentation has been ended by something else
    // meanwhile, it does nothing.
    auto finish = [this, ik, result] {
        if (!isPresenting())
            return;
        endPresentation();
        auto* piece = EntityMgr::singleton()->getEntity<Equipment>(ik);
        if (_grid) {
            _grid->unselectItem();
            // The detail is refreshed on success alone; a failed try leaves it as it was after the
            // unselecting.
            if (result == 0)
                _grid->updateItemDetail(piece);
            _grid->updateItems();
        }
        if (result == 0 && _equip_cell)
            _equip_cell->updateWithItem(piece);
        // The next try's stones are put in before the redraw, so that the shown chance counts
        // them.
        if (_auto_button && _auto_button->getChecked())
            autoInteMaterial();
        showIntensifyEquipment(piece, false);
    };
    // With no effect there is no closing animation to wait for; without this direct call the
    // presentation would not end and the panel would stay blocked.
    if (!effect) {
        finish();
        return;
    }
    // Set before the animation starts, so the end cannot pass without the callback.
    effect->setCloseEndFunction(finish);
    effect->runAnimationCover(result == 0 ? "done" : "fail");
}

// ---- remoulding --------------------------------------------------------------------------------------

void SmithyView::showRemouldEquipment(Equipment* equipment, bool fresh)
{
    if (!showSection(equipment, _remould_root))
        return;

    // The price depends on how many rows are checked. Starting over unchecks a row before it is
    // counted, and hidden rows do not count.
    int n = 0;
    for (RemouldButton* button : _remould_buttons) {
        if (!button)
            continue;
        if (fresh)
            button->setNodeChecked(false);
        if (button->isVisible() && button->getChecked())
            ++n;
    }
    ScriptMgr* scripts = ScriptMgr::singleton();
    engine::Dictionary* cost = scripts->calEquipmentRemould(equipment, n);
    // Base values take the first rows and affixes the rows after them, as far as rows are left;
    // affix j stands in row bases + j.
    const int bases = std::min(equipment->getBaseCount(), kRemouldButtons);
    const int affixes = std::min(equipment->getAffixCount(), kRemouldButtons - bases);
    int dropped = 0;
    for (int i = 0; i < bases; ++i) {
        // Tag 0 marks a base value and 1 an affix; confirmRemould finds the border between the two
        // by these tags.
        if (_remould_buttons[i])
            _remould_buttons[i]->setTag(0);
        showRemouldValue(i, equipment->getBaseWithIndex(i), cost, StringWithFormat("base_%d", i), fresh, &dropped);
    }
    for (int j = 0; j < affixes; ++j) {
        if (_remould_buttons[bases + j])
            _remould_buttons[bases + j]->setTag(1);
        showRemouldValue(
            bases + j, equipment->getAffixWithIndex(j), cost, StringWithFormat("affix_%d", j), fresh, &dropped);
    }
    // The first price also brought the value ranges, and only with these is it known which checked
    // rows are full and lose their check. With two rows checked and one of them full, the price is
    // asked again for one.
    if (dropped > 0) {
        n -= dropped;
        cost = scripts->calEquipmentRemould(equipment, n);
    }
    // Settles the gray state for the whole list after the rows were drawn: with no choice all rows
    // look normal, with at least one the unchecked rows are grayed.
    for (RemouldButton* button : _remould_buttons)
        if (button)
            button->setGray(n >= 1 && !button->getChecked());
    showEquipName(equipment);
    int code = 0;
    if (_cost_label)
        _cost_label->setString(genCostText(intOf(cost, "gold"), intOf(cost, "diamond"), &code));
    if (_ok_button)
        _ok_button->setEnabledAutoGray(n > 0);
    if (_action_node)
        _action_node->stopAllActions();
    const int values = bases + affixes;
    if (fresh)
        for (int i = 0; i < values; ++i)
            if (_remould_buttons[i]) {
                _remould_buttons[i]->setVisible(true);
                _remould_buttons[i]->open();
            }
    // Rows past the last value are hidden, which also tells confirmRemould where the list ends.
    for (int i = values; i < kRemouldButtons; ++i)
        if (_remould_buttons[i])
            _remould_buttons[i]->setVisible(false);
}

// Draws one row from its value and the range text under the key, in which the second and fourth
// numbers are the maxima of the two parameters. A checked row that turns out full is unchecked and
// counted in dropped, so that the caller can correct the price.
void SmithyView::showRemouldValue(
    int index, EquipEffect* value, engine::Dictionary* ranges, const std::string& key, bool fresh, int* dropped)
{
    RemouldButton* button = _remould_buttons[index];
    if (!button || !value)
        return;
    int bounds[4];
    readFour(ranges ? ranges->valueForKey(key) : std::string(), bounds);
    const int max1 = bounds[1];
    const int max2 = bounds[3];
    // Both parameters must have reached their maximum. With no range text the maxima are 0, and a
    // value with no negative parameter counts as full.
    const bool atMax = value->getParam1() >= max1 && value->getParam2() >= max2;
    button->setRichText(value->getEffectDescription(EquipEffect::DescriptionCallback()));
    button->setMaxVisible(atMax);
    // The bars are set on a fresh start only, so a later redraw leaves the bars that
    // showRemouldChange has drawn.
    if (fresh) {
        // The divisor is at least 1, which rules out a division by zero. A first parameter of 30
        // with a maximum of 120 fills a quarter of the bar; the second one has no part in the bar.
        const float d = max1 > 1 ? float(max1) : 1.0f;
        float fraction = std::min(float(value->getParam1()) / d, 1.0f);
        if (fraction < 0)
            fraction = 0;
        button->setValuePercent(fraction);
        button->setNewValuePercent(0);
    }
    button->setVisible(true);
    button->setControlEnabled(!atMax);
    button->setImageVisible(!atMax);
    if (atMax && button->getChecked()) {
        button->setNodeChecked(false);
        ++*dropped;
    }
    button->setGray(!button->getChecked());
}

void SmithyView::confirmRemould(Equipment* equipment)
{
    bool bases[2] = { false, false };
    std::vector<bool> affixes;
    int i = 0;
    // Reads the rows back in the order they were drawn and stops at the first one with another
    // tag. With tags 0, 1, 1 the row at index 1 ends this loop, and the affixes start there.
    for (int b = 0; b < 2 && i < kRemouldButtons; ++b) {
        RemouldButton* button = _remould_buttons[i];
        if (!button || !button->isVisible() || button->getTag() != 0)
            break;
        bases[b] = button->getChecked();
        ++i;
    }
    for (; i < kRemouldButtons; ++i) {
        // A hidden row ends the list, so the result has one flag for each affix shown, checked or
        // not.
        RemouldButton* button = _remould_buttons[i];
        if (!button || !button->isVisible() || button->getTag() != 1)
            break;
        affixes.push_back(button->getChecked());
    }
    std::map<std::string, std::string> changes;
    const unsigned ik = equipment->getIndexKey();
    const int result = GameController::singleton()->feedbackRemould(ik, bases, affixes, &changes, false);
    // A refusal shows its reason and leaves the rows and their checks as they are, so the player
    // can try again.
    if (result != 0) {
        panels::showCode(result);
        return;
    }
    playNpcWork("smithy", "ing2");
    beginPresentation(kVeilBit);
    if (_grid) {
        _grid->unselectItem();
        _grid->updateItemDetail(equipment);
    }
    // Turns the place of an affix into its row, the same way showRemouldEquipment laid the rows
    // out.
    const int baseCount = equipment->getBaseCount();
    for (int j = 0; j < 2; ++j)
        if (bases[j])
            showRemouldChange(j, changes[StringWithFormat("base_%d", j)]);
    for (std::size_t k = 0; k < affixes.size(); ++k)
        if (affixes[k] && baseCount + int(k) < kRemouldButtons)
            showRemouldChange(baseCount + int(k), changes[StringWithFormat("affix_%d", int(k))]);
    // Comes after the change effects: the texts show the new values and full rows lock, while the
    // bars just drawn stay, because this is not a fresh start.
    showRemouldEquipment(equipment, false);
    if (_grid)
        _grid->updateItemDetail(equipment);
    // Input is held for one second while the change hints and the bars play.
    delayAction(1.0f, [this] { endPresentation(); });
}

// Shows what the remoulding did to one row, from a text with the change, the percent flag, the
// previous value and the maximum. The defaults of 0 make an empty or broken text count as no
// change.
void SmithyView::showRemouldChange(int index, const std::string& text)
{
    RemouldButton* button = index >= 0 && index < kRemouldButtons ? _remould_buttons[index] : nullptr;
    if (!button)
        return;
    float change = 0;
    int percent = 0, previous = 0, maximum = 0;
    std::sscanf(text.c_str(), "%f,%d,%d,%d", &change, &percent, &previous, &maximum);
    // Keeps the divisor of the two fractions below from being 0 or negative.
    if (maximum < 2)
        maximum = 1;
    std::string shown;
    engine::Color4B color(255, 255, 255, 255);
    bool white = true;
    if (change != 0) {
        // The sign is printed for gains too: 5 with the percent flag gives "+5%", and -3 without
        // it gives "-3".
        shown = StringWithFormat("%+g%s", change, percent ? "%" : "");
        color = change >= 0 ? engine::Color4B(90, 190, 0, 255) : engine::Color4B(230, 65, 5, 255);
        white = false;
    } else {
        shown = NewLocalStringMgr::singleton()->getString("package_024");
    }
    if (ShowNode* hint = ShowNode::createFromCCB("ccb/object/uieffect-1-4", nullptr)) {
        hint->setAutoRemove(true);
        hint->setText(shown);
        if (!white)
            hint->setTextColor(color);
        // One of two hint animations, picked at random with equal chance.
        hint->runAnimationCover(arc4random() % 100 < 50 ? "hint-1" : "hint-2");
        hint->setPosition(button->getPosition());
        if (button->getParent())
            button->getParent()->addChild(hint);
    }
    // A percent change is given in points while the bar counts in hundredths of a point, so it is
    // multiplied by 100. A previous value of 400 with a change of 2.5% and a maximum of 1000 gives
    // 0.4 for the old part and 250 / 1000 = 0.25 for the new one.
    button->setValuePercent(float(previous) / float(maximum));
    button->setNewValuePercent(change * (percent ? 100.0f : 1.0f) / float(maximum));
    button->runAnimation("levelup");
}

// ---- recasting ---------------------------------------------------------------------------------------

void SmithyView::showRecastEquipment(Equipment* equipment, bool fresh)
{
    if (!showSection(equipment, _recast_root))
        return;

    MyPlayer* p = player();
    const int refusal = p ? p->checkRecastCondition(equipment, -1) : 2;
    // Any code but 0 replaces the section by its reason, unlike strengthening, where a single code
    // does so.
    if (refusal != 0) {
        showRefusal(_recast_root, refusal);
        return;
    }
    Shop* shop = GameController::singleton()->getShop();
    // Limited to the places the panel has; without a shop nothing is written and the labels keep
    // their text.
    const int pool = shop ? std::min(shop->getRecastAffixCount(), kPoolPlaces) : 0;
    for (int i = 0; i < pool; ++i) {
        EquipEffect* entry = shop->getRecastAffixWithIndex(i);
        if (_alter_labels[i] && entry)
            _alter_labels[i]->setString(entry->getEffectDescription(EquipEffect::DescriptionCallback()));
    }
    const int affixes = std::min(equipment->getAffixCount(), kRecastButtons);
    // Index of an affix that has been recast before, -1 for none; if several have, the last one
    // counts.
    int recast = -1;
    for (int i = 0; i < affixes; ++i) {
        EquipEffect* affix = equipment->getAffixWithIndex(i);
        RadioButton* button = _recast_buttons[i];
        if (!button || !affix)
            continue;
        button->setVisible(true);
        button->setEnabledAutoGray(true);
        button->setImageVisible(true);
        button->setRichText(affix->getEffectDescription(EquipEffect::DescriptionCallback()));
        if (affix->getRecastCount() > 0)
            recast = i;
    }
    // Once an affix has been recast, the piece can be recast on that one only: it is checked for
    // the player, the other rows are grayed and no row takes a touch.
    if (recast >= 0) {
        for (int i = 0; i < affixes; ++i) {
            RadioButton* button = _recast_buttons[i];
            if (!button)
                continue;
            button->setEnabled(false);
            button->setGray(i != recast);
            button->setImageVisible(i == recast);
        }
        if (_recast_buttons[recast])
            _recast_buttons[recast]->setChecked(true);
    } else if (fresh && _recast_group) {
        _recast_group->cancelCheckedButton();
    }
    for (int i = affixes; i < kRecastButtons; ++i)
        if (_recast_buttons[i])
            _recast_buttons[i]->setVisible(false);

    // Read after the block above, so that an affix checked there counts as the choice and gets its
    // price.
    RadioButton* chosen = _recast_group ? _recast_group->getCheckedButton() : nullptr;
    bool affordable = false;
    // The price depends on the chosen affix, so without a choice the label is blank and the
    // command stays off.
    if (chosen) {
        engine::Dictionary* cost = ScriptMgr::singleton()->calEquipmentRecast(equipment, chosen->getTag());
        int code = 0;
        if (_cost_label)
            _cost_label->setString(genCostText(intOf(cost, "gold"), intOf(cost, "diamond"), &code));
        affordable = code == 0;
    } else if (_cost_label) {
        _cost_label->setString("");
    }
    showEquipName(equipment);
    // On a fresh start the button stays off until the last row has opened; the final step of the
    // reveal turns it on.
    if (_ok_button)
        _ok_button->setEnabledAutoGray(!fresh && affordable && chosen);
    // A reveal still under way is stopped, or its remaining steps would open rows and set the
    // button from outdated state. The rows it had not reached have been made visible above.
    if (_action_node)
        _action_node->stopAllActions();
    // A plain redraw is complete here. A piece without affixes leaves too, as there would be no
    // steps for the sequence.
    if (!fresh || affixes < 1)
        return;
    std::vector<engine::FiniteTimeAction*> steps;
    for (int i = 0; i < affixes; ++i)
        if (_recast_buttons[i])
            _recast_buttons[i]->setVisible(false);
    const bool enable = affordable && chosen;
    // The rows open one after another, 0.16 s apart: the first at once, the third after 0.32 s.
    // The state of the confirm button is captured now and applied with the last row.
    for (int i = 0; i < affixes; ++i) {
        RadioButton* button = _recast_buttons[i];
        const bool last = i == affixes - 1;
        steps.push_back(engine::CallFunc::create([this, button, last, enable] {
            if (button) {
                button->setVisible(true);
                button->open();
            }
            if (last && _ok_button)
                _ok_button->setEnabledAutoGray(enable);
        }));
        steps.push_back(engine::DelayTime::create(0.16f));
    }
    _action_node->runAction(engine::Sequence::createWithVector(steps));
}

void SmithyView::onRefreshPool()
{
    // One prompt at a time: a second tap while it is open asks nothing more.
    if (_pool_prompt && _pool_prompt->getParent())
        return;
    Shop* shop = GameController::singleton()->getShop();
    const std::string text = StringWithFormat(
        NewLocalStringMgr::singleton()->getString("package_030").c_str(), shop ? shop->getRecastPoolCost() : 0);
    // The cost is only named here; the refresh is asked for when the player confirms.
    MessageView* box = MessageView::showWithConfirmCancel(text, "", [this] { refreshPool(); }, nullptr, "", "", true);
    // The view keeps its own reference to the box, because the test at the top asks the box for
    // its parent, possibly long after it has closed. The old box is released before the new one
    // takes its place.
    if (_pool_prompt)
        _pool_prompt->release();
    _pool_prompt = box;
    if (_pool_prompt)
        _pool_prompt->retain();
}

void SmithyView::refreshPool()
{
    const int result = GameController::singleton()->feedbackRecastPool();
    if (result == 0) {
        // The new pool is drawn without starting over, so the chosen affix stays chosen.
        if (Equipment* equipment = getEquipment())
            showRecastEquipment(equipment, false);
        return;
    }
    panels::showCode(result);
}

void SmithyView::confirmRecast(Equipment* equipment)
{
    RadioButton* chosen = _recast_group ? _recast_group->getCheckedButton() : nullptr;
    if (!chosen)
        return;
    const int affix = chosen->getTag();
    // Stays -1 unless the command reports which pool entry was drawn; with -1 no pool place is
    // marked.
    int poolIndex = -1;
    // Kept as a key for the delayed redraw, by which time the pointer may no longer be valid.
    const unsigned ik = equipment->getIndexKey();
    const int result = GameController::singleton()->feedbackRecast(ik, affix, &poolIndex);
    if (result != 0) {
        panels::showCode(result);
        return;
    }
    playNpcWork("smithy", "ing1");
    beginPresentation(kVeilBit);
    if (ShowNode* flash = ShowNode::createFromCCB("ccb/object/uieffect-1-4", nullptr)) {
        flash->setAutoRemove(true);
        flash->runAnimationCover("hint-4");
        // The flash becomes a sibling of the row's button, so the button's position can be used
        // for it unchanged.
        flash->setPosition(chosen->getPosition());
        if (chosen->getParent())
            chosen->getParent()->addChild(flash);
    }
    // The panel shows five places of the pool; an entry drawn beyond them gets no marker.
    if (poolIndex >= 0 && poolIndex < kPoolPlaces && _alter_roots[poolIndex]) {
        if (ShowNode* marker = ShowNode::createFromCCB("ccb/object/uieffect-1-4", nullptr)) {
            marker->setAutoRemove(true);
            marker->runAnimationCover("hint-3");
            const engine::Size& size = _alter_roots[poolIndex]->getContentSize();
            marker->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            _alter_roots[poolIndex]->addChild(marker);
        }
    }
    // The piece has already changed, but the rows keep their old text for two seconds while the
    // effects play; then input is freed and the new affix is shown.
    delayAction(2.0f, [this, ik] {
        if (!isPresenting())
            return;
        endPresentation();
        // Looked up anew; if the piece is gone, the redraw falls back to the empty state.
        auto* piece = EntityMgr::singleton()->getEntity<Equipment>(ik);
        if (_grid)
            _grid->updateItemDetail(piece);
        showRecastEquipment(piece, false);
    });
}

// ---- messages ----------------------------------------------------------------------------------------

void SmithyView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned, engine::Ref*) {}

// The message changes nothing here; the panel redraws from its own clicks, drops and command
// results.
void SmithyView::msg_C_EQUIPMENT_CHANGE(unsigned, engine::Ref*) {}
