// The decomposition panel: up to five equipment pieces dragged from the grid wait in slots beside
// the material each yields; a cycle (the progress bar's timeline) ends in one decomposition of
// them all, and the automatic mode refills the slots and runs again until nothing is left or the
// player stops. While a cycle runs only the stop button takes touches. Closing stops the cycle and
// gives the touch layer back. It holds the waiting pieces; layout members are not held.
#pragma once

#include <string>

#include "mylib/component/ShowNode.h"
#include "src/view/items/DropView.h"

class BreakupView : public DropView
{
public:
    static constexpr int kSlots = 5;

    static BreakupView* createFromCCB(const std::string& file, engine::Ref* owner);

    BreakupView() = default;
    ~BreakupView() override;

    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;

    void onDraggingItem(ItemView* grid, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* grid, Item* item, PropItem* cell, engine::Vec2& point) override;

    void resetItemSourceIKs();
    void updateBreakupContent();
    int fullWaitItems();
    void clearWaitItems();

    Item* getWaitItem(int slot) const { return slot >= 0 && slot < kSlots ? _wait[slot] : nullptr; }
    bool isRunning() const { return _running; }

protected:
    void onClosing() override;

private:
    int onCellEvent(RichButton* button, int event);
    void onOk();
    void onStop();
    void onDone();
    void stopCycle();
    void setWait(int slot, Item* item);

    Item* _wait[kSlots] = {};
    bool _running = false;
    PropItem* _item_nodes[kSlots] = {};
    PropItem* _mate_nodes[kSlots] = {};
    RichButton* _ok_button = nullptr;
    RichButton* _stop_button = nullptr;
    ShowNode* _progress_bar = nullptr;
    CheckButton* _auto_button = nullptr;
};
