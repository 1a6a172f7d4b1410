// The window in which the player picks the tower to climb: up to ten towers of the normal
// difficulty and, once the hard mode is unlocked, up to ten hard towers, each shown once the
// player has reached its floor. A normal tower is entered at once ("C_ENTER_TOWER"); a hard one
// first asks the server. One window enters one tower, however often it is tapped. The window
// answers the back key and closes after a choice. Its buttons belong to its layout's tree; a
// button's tag is the map it enters (0: no tower there).
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"

class TowerListView : public ViewNode
{
public:
    static constexpr int kSlots = 10;

    static TowerListView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    void onExit() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_S_REQUEST_DIFFICULT(unsigned msg, engine::Ref* reply);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    RichButton* getTowerButton(int slot) const { return slot >= 0 && slot < kSlots ? _tower_buttons[slot] : nullptr; }
    RichButton* getHardButton(int slot) const { return slot >= 0 && slot < kSlots ? _hard_buttons[slot] : nullptr; }

private:
    static void fillButton(RichButton* button, unsigned mapID, int maxFloor);
    void chooseNormal(RichButton* button);
    void chooseHard(RichButton* button);
    // Enters the map, or the one the scripts put in its place.
    void enterTower(unsigned mapID);

    RichButton* _tower_buttons[kSlots] = {};
    RichButton* _hard_buttons[kSlots] = {};
    bool _chosen = false;
};
