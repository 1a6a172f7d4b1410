// The tower screen's quick-bar picker: every kind of bag item usable in the tower, one entry per
// item template with its total count, twelve a page. An entry dragged out is offered to the tower
// screen's drop function (which puts it on a quick-bar slot), a double click uses one such item, a
// touch shows its description. It closes itself when the hero enters battle.
// It holds the selection highlight; its cells belong to its layout's tree.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/PropItem.h"

class ShortcutView : public ViewNode
{
public:
    struct ItemData {
        uint32_t item_id = 0;
        int32_t count = 0;
    };
    using DraggingCall = std::function<void(unsigned itemID, const engine::Vec2& point)>;
    using DropCall = std::function<bool(unsigned itemID, const engine::Vec2& point)>;

    static ShortcutView* create();
    static ShortcutView* createFromCCB(const std::string& file, engine::Ref* owner);
    ShortcutView();
    ~ShortcutView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_ENTER_BATTLE(unsigned msg, engine::Ref* payload);
    virtual const DraggingCall& getDraggingCall() const { return _dragging_call; }
    virtual void setDraggingCall(const DraggingCall& f) { _dragging_call = f; }
    virtual const DropCall& getDropCall() const { return _drop_call; }
    virtual void setDropCall(const DropCall& f) { _drop_call = f; }

    void updateItemData();
    void updateWithPage(int page);
    void selectItem(PropItem* cell);
    void updateDescription(unsigned itemID);
    void onDoubleClickItem(unsigned itemID);
    void onCloseEvent(engine::Ref* sender, int event);

    const std::vector<ItemData>& getEntries() const { return _entries; }
    int getCurrentPage() const { return _current_page; }
    // The shown cell 0 to 11, null when hidden.
    PropItem* getCell(int slot) const;
    ViewNode* getHighlight() const { return _highlight; }

private:
    static constexpr int kCells = 12;

    int onCellEvent(RichButton* button, int event);
    void onCellClick(RichButton* button);
    int pageCount() const;
    void takeHighlightAway();
    void closePicker();

    std::vector<ItemData> _entries;
    int _current_page = 0;
    ViewNode* _highlight = nullptr;
    CellDrag _drag;
    int _last_click_tag = -1;
    double _last_click_time = 0;
    DraggingCall _dragging_call;
    DropCall _drop_call;

    RichButton* _left_button = nullptr;
    RichButton* _right_button = nullptr;
    engine::Node* _desc_root = nullptr;
    RichLabel* _desc_label = nullptr;
    PropItem* _cells[kCells] = {};
};

class ShortcutViewLoader : public NodeLoaderOf<ShortcutView>
{
public:
    static ShortcutViewLoader* create() { return createLoader<ShortcutViewLoader>(); }
};
