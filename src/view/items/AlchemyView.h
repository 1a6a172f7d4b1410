// The gem inlay and transmutation panel. Inlay: one equipment piece dragged onto the equipment
// area and gems onto its open holes, inlaid for the shown cost. Transmute: three items dragged into
// the three slots, turned by the scripts into a new item that the panel then shows. Placed items
// stay out of the embedded grid (a whole piece, one unit of a stack) until used, taken back or the
// mode changes; every close gives them back and ends the transmutation's wait veil. The panel holds
// the placed items; layout members are not held. Its drop area back to the grid is "drop_pack_root".
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/DropView.h"

class Equipment;
class Item;
class PropItem;

class AlchemyView : public DropView
{
public:
    // Mask bit of the wait veil while a transmutation plays.
    static constexpr unsigned kVeilBit = 128;
    static constexpr int kHoles = 3;

    static AlchemyView* createFromCCB(const std::string& file, engine::Ref* owner);

    AlchemyView() = default;
    ~AlchemyView() override;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    void onDraggingItem(ItemView* grid, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* grid, Item* item, PropItem* cell, engine::Vec2& point) override;

    void resetItemSourceIKs();
    void showInlayEquipment(Equipment* equipment);
    void showTransmute(Item* item);
    void setInlayHoleLock(int hole, bool locked);
    std::string genCostText(int gold, int diamonds, int* code) const;
    void onInlayDropOut(Item* item, int hole, const engine::Vec2& point);

    Equipment* getEquipment() const;
    Item* getReady(int hole) const;
    PropItem* getEquipCell() const { return _equip_cell; }
    PropItem* getReadyCell(int hole) const;
    PropItem* getGemCell(int hole) const { return hole >= 0 && hole < kHoles ? _gem_cells[hole] : nullptr; }
    int getMode() const;

protected:
    void onClosing() override;

private:
    void onTab(int mode);
    void onConfirm();
    void confirmInlay();
    void confirmTransmute();
    int onCellEvent(RichButton* button, int event);
    void setReady(int hole, Item* item);
    void clearReady();
    void giveReadyBack();
    void hideDropAreas();
    int openHoles() const;

    PropItem* _equip_cell = nullptr;
    PropItem* _gem_cells[kHoles] = { nullptr, nullptr, nullptr };
    PropItem* _ready_cells[kHoles] = { nullptr, nullptr, nullptr };
    Item* _ready[kHoles] = { nullptr, nullptr, nullptr };
    RadioGroup* _tab_group = nullptr;

    RichButton* _confirm_btn = nullptr;
    RadioButton* _radio_btns[2] = { nullptr, nullptr };
    engine::Node* _colors[2] = { nullptr, nullptr };
    engine::Node* _objs[9] = {};
    RichLabel* _cost_label = nullptr;
    engine::Node* _equip_root = nullptr;
    engine::Node* _drop_equip_root = nullptr;
    engine::Node* _item_nodes[kHoles] = {};
    engine::Node* _drop_item_roots[kHoles] = {};
    engine::Node* _lock_roots[kHoles] = {};
    engine::Node* _mark_roots[kHoles] = {};
    engine::Node* _effect_nodes[kHoles] = {};
};
