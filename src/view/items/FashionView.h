// The costume panel: the nine slots of the current costume page, the twelve page tabs (open pages
// numbered, locked ones with a lock button that offers the next page for gold or diamonds), the
// switch that hides costumes on the hero, and the inventory grid listing the costumes in the bag.
// A costume goes on by a drag from the grid onto the body area and comes off by a drag of its slot
// cell onto the bag area. The hub's top bar keeps the panel and opens it again on every press.
// It holds the selection highlight and the page group; its members and cells belong to its layout.
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/PackageView.h"

class FashionView : public BodyView
{
public:
    static constexpr int kPages = 12;

    static FashionView* createFromCCB(const std::string& file, engine::Ref* owner);

    void onEnter() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;

    void onTouchDownItem(ItemView* view, Item* item, PropItem* cell) override;
    void onClickItem(ItemView* view, Item* item, PropItem* cell, bool doubleClick) override;
    void onDraggingItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    virtual void msg_C_PLAYER_ASSET_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_EQUIPMENT_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    void updatePlayerInfo() override;
    void updateEquipments();
    void resetItemSourceIKs();

    // The shown cell of the slot, null when the current page has nothing there.
    PropItem* getSlotCell(int slot) const;

private:
    int onSlotCellEvent(RichButton* button, int event);
    void onPageTab(RichButton* button);
    void onUnlock();

    CheckButton* _hide_button = nullptr;
    RadioButton* _page_button[kPages] = {};
    RichButton* _lock_button[kPages] = {};
};
