// The bag screen: the nine worn slots of the current equipment page with its two page tabs, the
// hero's attribute sheet (or, while an unworn piece is picked in the grid, the sheet as it would be
// with that piece worn) and the inventory grid. Equipment goes on by a drag from the grid onto the
// body area and comes off by a drag onto the bag area; a consumable is used by a double click.
// It holds the worn-slot highlight; its members and cells belong to its layout's tree.
#pragma once

#include <functional>
#include <string>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/ItemView.h"

class Equipment;

// The worn cells of a body screen (the bag's equipment slots, the costume pages): one cell a slot
// root with its hint node, the selection highlight on a touched cell, and a cell dragged onto the
// bag area that takes its piece off.
namespace worn_cells
{

// Shows the piece in the root's cell of the slot (tag = slot), made on first need at the root's
// centre; the cell is visible exactly when there is a piece and it is not the one dragged.
void updateSlotCell(engine::Node* root, int slot, Item* piece, const CellDrag& drag, const RichButton::Handler& handler);
// The root's cell of the slot, null when there is none.
PropItem* slotCell(engine::Node* root, int slot);
// The slot's cell while it shows a piece, null otherwise.
PropItem* shownSlotCell(engine::Node* const* roots, int count, int slot);
// Hides every slot's hint node and puts its cell back to its "normal" timeline.
void hideHints(engine::Node* const* roots, engine::Node* const* hints, int count);
// Shows the hint of the slot that the grid's touched piece would go to, -1 for none.
void showHint(engine::Node* const* roots, engine::Node* const* hints, int count, int slot);
// One touch event of a worn cell: a touch down puts the highlight on it, shows the piece in the
// grid's detail and calls touched; at a drop inside the bag area takeOff gives the result code,
// and on 0 the highlight and the detail go and the cell stays hidden until the redraw; any other
// code but 1 and 8 shows its text, and the cell shows again.
int onCellEvent(CellDrag& drag, PropItem* cell, Item* piece, int event, ItemView* grid, ViewNode* highlight,
    engine::Node* dropPackRoot, const std::function<void()>& touched, const std::function<int()>& takeOff);
// The piece under the finger when the screen goes is no drop: its cell shows again.
void cancelDrag(CellDrag& drag, engine::Node* const* roots, engine::Node* dropPackRoot);
// A grid item has gone on: nothing stays picked, the grid's arrows are redrawn and the drag ends.
void onPieceWorn(ItemView* grid, Item* piece);

} // namespace worn_cells

// The base of a body screen (the bag, the costume panel): the inventory grid under "item_root", the
// nine worn cells under "equip_root_<n>" with their hints "equip_hint_<n>", the body and bag drop
// areas, the close button "close_btn" (which drops every pick, redraws the player's info and
// closes once), the page tabs' group and the worn cells' highlight, both held for the screen's life.
// Never made on its own.
class BodyView : public ViewNode, public ItemViewDelegate
{
public:
    static constexpr int kSlots = 9;

    ~BodyView() override;

    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    void onStateReset(ItemView* view) override;
    virtual void updatePlayerInfo() = 0;

    void unselectEquip();
    ItemView* getItemView() const { return _item_view; }
    ViewNode* getHighlight() const { return _highlight; }

protected:
    // The worn cell of the slot while it shows a piece, null otherwise.
    PropItem* shownSlotCell(int slot) const;
    void hideSlotHints();
    void clearGridSelection();
    // A second tap while the screen closes closes nothing more.
    void closeScreen();
    // After a page tab's switch: nothing stays picked and the grid's arrows are redrawn.
    void onPageSwitched();
    // One touch event of the worn cell of the piece; takeOff gives the result code of taking it off.
    int onWornCellEvent(RichButton* button, int event, Item* piece, const std::function<int()>& takeOff);
    // The grid's touched piece would go to the slot: its hint shows.
    void showSlotHint(int slot);

    ItemView* _item_view = nullptr;
    ViewNode* _highlight = nullptr;
    RadioGroup* _page_group = nullptr;
    CellDrag _drag;
    RichButton* _close_btn = nullptr;
    engine::Node* _equip_root[kSlots] = {};
    engine::Node* _equip_hint[kSlots] = {};
    engine::Node* _drop_body_root = nullptr;
    engine::Node* _drop_pack_root = nullptr;
    engine::Node* _item_root = nullptr;
};

class PackageView : public BodyView
{
public:
    static PackageView* createFromCCB(const std::string& file, engine::Ref* owner);
    PackageView();

    void onEnter() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void open() override;

    void onTouchDownItem(ItemView* view, Item* item, PropItem* cell) override;
    void onClickItem(ItemView* view, Item* item, PropItem* cell, bool doubleClick) override;
    void onDraggingItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    virtual void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_EQUIPMENT_CHANGE(unsigned msg, engine::Ref* payload);
    virtual bool getFighting() const { return _fighting; }
    virtual void setFighting(bool on) { _fighting = on; }

    void updatePlayerInfo() override;
    void updatePlayerReadyInfo();
    void updateEquipments();
    void hideEquipHint();
    void setSkillButtonEnabled(bool on);
    void setItemViewState(ItemViewState state);

    // The worn cell of the slot, null when nothing is worn there.
    PropItem* getEquipCell(int slot) const;

private:
    static constexpr int kAttributes = 33;

    int onEquipCellEvent(RichButton* button, int event);
    void onPageTab(RichButton* button);
    void checkPageTabs();
    void writeSheet(const int* values, const int* differences, const std::string* colours, bool compare);

    bool _fighting = false;
    bool _skill_enabled = true;

    engine::Node* _exp_bar = nullptr;
    engine::Label* _exp_value = nullptr;
    engine::Label* _level = nullptr;
    engine::Label* _id_value = nullptr;
    engine::Label* _name = nullptr;
    engine::Label* _score = nullptr;
    engine::Node* _hp_bar = nullptr;
    engine::Node* _mp_bar = nullptr;
    RichLabel* _hp_value = nullptr;
    RichLabel* _mp_value = nullptr;
    RichLabel* _health_hp = nullptr;
    RichLabel* _health_mp = nullptr;
    RichLabel* _atk_value = nullptr;
    RichLabel* _elem_atk[4] = {};
    RichLabel* _def_value = nullptr;
    RichLabel* _elem_def[4] = {};
    RichLabel* _atk_speed_value = nullptr;
    RichLabel* _crit_value = nullptr;
    RichLabel* _crit_damage_value = nullptr;
    RichLabel* _hit_value = nullptr;
    RichLabel* _dodge_value = nullptr;
    RichLabel* _fortunate_value = nullptr;
    RichLabel* _exp_extra_value = nullptr;
    RichLabel* _gold_extra_value = nullptr;
    RadioButton* _page_button[2] = {};
    RichButton* _skill_button = nullptr;
};
