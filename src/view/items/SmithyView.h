// The smithy panel: one equipment piece at a time, dragged from the embedded inventory grid onto the
// equipment cell, is strengthened (with up to three strengthening materials), remoulded (chosen
// values re-rolled) or recast (one affix replaced from the shop's recast pool). The panel decides
// what it offers and shows; the controller does the work and its change messages redraw the grid.
// It holds the materials in its slots; layout members are not held. Its drop area back to the grid
// is "drop_pack_root".
// Every way of closing gives back the units it held in the grid and ends its wait veil.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/label.h"
#include "engine/value.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/DropView.h"

class Consumable;
class EquipEffect;
class Equipment;
class Item;
class PropItem;

// A remouldable value of the smithy: a check button with the bar of the value's place in its range
// and the bar of its last change (both 100 units long at full range).
class RemouldButton : public CheckButton
{
public:
    static RemouldButton* create();
    static RemouldButton* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    void setValuePercent(float fraction);
    void setNewValuePercent(float fraction);
    void setMaxVisible(bool visible);

private:
    engine::Node* _value_bar = nullptr;
    engine::Node* _newval_root = nullptr;
    engine::Node* _newval_bar = nullptr;
    engine::Node* _max_root = nullptr;
};

class SmithyView : public DropView
{
public:
    // Mask bit of the wait veil while a result plays.
    static constexpr unsigned kVeilBit = 64;
    static constexpr int kMaterialSlots = 3;
    static constexpr int kRemouldButtons = 7;
    static constexpr int kRecastButtons = 5;
    static constexpr int kPoolPlaces = 5;

    // One strengthening material of the bag for the automatic choice.
    struct MaterialRecord {
        unsigned ik = 0;
        int num = 0;
        int suc = 0;
    };

    static SmithyView* createFromCCB(const std::string& file, engine::Ref* owner);
    static bool compareMaterials(const MaterialRecord& a, const MaterialRecord& b);

    SmithyView() = default;
    ~SmithyView() override;

    void onEnter() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    void onDraggingItem(ItemView* grid, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* grid, Item* item, PropItem* cell, engine::Vec2& point) override;
    virtual void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_EQUIPMENT_CHANGE(unsigned msg, engine::Ref* payload);
    virtual const std::function<void()>& getCloseCallback() const { return _close_callback; }
    virtual void setCloseCallback(const std::function<void()>& f) { _close_callback = f; }

    void resetItemSourceIKs();
    void showNone();
    void showIntensifyEquipment(Equipment* equipment, bool fresh);
    void showRemouldEquipment(Equipment* equipment, bool fresh);
    void showRecastEquipment(Equipment* equipment, bool fresh);
    void autoInteMaterial();
    void clearInteMaterial();
    int calInteSucAdd() const;
    std::string genCostText(int gold, int diamonds, int* code) const;
    bool onDropEquipOrMat(PropItem* cell, Item* item, const engine::Vec2& point);

    // The equipment in the equipment cell, or null.
    Equipment* getEquipment() const;
    Consumable* getMaterial(int slot) const;
    PropItem* getEquipCell() const { return _equip_cell; }
    int getMode() const;

protected:
    void onClosing() override;

private:
    void onTab(RichButton* tab);
    void onConfirm();
    void confirmIntensify(Equipment* equipment);
    void confirmRemould(Equipment* equipment);
    void confirmRecast(Equipment* equipment);
    void onAuto();
    void onRefreshPool();
    void refreshPool();
    int onCellEvent(RichButton* button, int event);
    void showMode(Equipment* equipment, bool fresh);
    // Shows the mode's section beside the common one, or the empty panel without a piece (false).
    bool showSection(Equipment* equipment, engine::Node* section);
    // The piece cannot be worked in the mode: the refusal's text instead of the section.
    void showRefusal(engine::Node* section, int code);
    void showEquipName(Equipment* equipment);
    void showRemouldValue(int button, EquipEffect* value, engine::Dictionary* ranges, const std::string& key,
        bool fresh, int* dropped);
    void showRemouldChange(int button, const std::string& text);
    void hideDropAreas();
    void setMaterial(int slot, Consumable* material);
    RemouldButton* remouldButton(int i) const { return _remould_buttons[i]; }

    PropItem* _equip_cell = nullptr;
    Consumable* _materials[kMaterialSlots] = { nullptr, nullptr, nullptr };
    engine::Node* _action_node = nullptr;
    RadioGroup* _tab_group = nullptr;
    RadioGroup* _recast_group = nullptr;
    std::function<void()> _close_callback;
    // The refresh prompt of the recast pool while it is open.
    engine::Node* _pool_prompt = nullptr;

    RichButton* _ok_button = nullptr;
    RadioButton* _entry_buttons[3] = { nullptr, nullptr, nullptr };
    engine::Node* _drop_item_root = nullptr;
    engine::Node* _drop_inte_root = nullptr;
    engine::Node* _equip_root = nullptr;
    engine::Node* _none_root = nullptr;
    engine::Label* _none_label = nullptr;
    engine::Node* _common_root = nullptr;
    engine::Node* _intensify_root = nullptr;
    engine::Node* _remould_root = nullptr;
    engine::Node* _recast_root = nullptr;
    engine::Label* _equip_name_label = nullptr;
    RichLabel* _cost_label = nullptr;
    engine::Label* _suc_rate_label = nullptr;
    CheckButton* _auto_button = nullptr;
    engine::Node* _inte_equip_roots[2] = { nullptr, nullptr };
    ViewNode* _inte_equip_views[2] = { nullptr, nullptr };
    PropItem* _inte_equips[2] = { nullptr, nullptr };
    RichLabel* _inte_equip_bases[2] = { nullptr, nullptr };
    engine::Node* _new_hole_hints[2] = { nullptr, nullptr };
    PropItem* _inte_materials[kMaterialSlots] = { nullptr, nullptr, nullptr };
    RemouldButton* _remould_buttons[kRemouldButtons] = {};
    RadioButton* _recast_buttons[kRecastButtons] = {};
    engine::Node* _alter_roots[kPoolPlaces] = {};
    RichLabel* _alter_labels[kPoolPlaces] = {};
    RichButton* _update_recast_button = nullptr;
};
