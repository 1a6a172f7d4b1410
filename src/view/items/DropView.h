// The base of a panel fed by dragging items out of its embedded inventory grid (the smithy, the
// gem inlay, the decomposition): the grid under "item_root", the close button, the drop areas into
// the panel ("drop_up_root") and back to the grid ("drop_down_root"), the selection highlight (held
// for the panel's life), the drag of a placed item back to the grid and the wait veil while a
// result plays. Every close, the button's and the back key's, runs the panel's closing step first.
// Never made on its own. Its static helpers serve every crafting panel: the cost text, the
// highlight's move into a cell and the camp worker's timeline.
#pragma once

#include <functional>
#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/ItemView.h"

class Item;
class PropItem;

class DropView : public ViewNode, public ItemViewDelegate
{
public:
    ~DropView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void close() override;

    void onTouchDownItem(ItemView* grid, Item* item, PropItem* cell) override;
    virtual void selectItem(Item* item, PropItem* cell);
    virtual void unselectItem();
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    ItemView* getItemView() const { return _grid; }
    // True while a result plays; the panel takes no command then.
    bool isPresenting() const { return _presenting; }

    // The price as rich text, each amount the player cannot pay in red; `code` (when given) gets
    // 101 for short gold, 102 for short diamonds, and is left alone when all is affordable.
    static std::string costText(int gold, int diamonds, int* code);
    // Puts the highlight into the cell's hint root with its "hint" timeline restarted, its tag the
    // item's key; nothing when it sits in that cell already.
    static void moveHighlight(ViewNode* highlight, Item* item, PropItem* cell);
    static void takeHighlightAway(ViewNode* highlight);
    // The camp's worker at the panel plays the work timeline once and stands again.
    static void playNpcWork(const char* npc, const char* work);

protected:
    // What the panel gives back or stops when it closes; runs once a close, before the panel goes.
    virtual void onClosing() {}
    // A result begins playing under the wait veil of the bit, or ends (the veil goes at once).
    void beginPresentation(unsigned veilBit);
    void endPresentation();
    // One touch event of a cell holding an item placed in the panel: a touch down puts the
    // highlight on it and shows the item in the grid's detail; a drag carries one unit of it, when
    // canCarry allows, and a release on the grid's area ("drop_down_root") hands it to back, true
    // when it left the cell (which then stays hidden).
    void onPlacedCellEvent(PropItem* cell, int event, const std::function<bool()>& canCarry,
        const std::function<bool(Item* item)>& back);

    ItemView* _grid = nullptr;
    ViewNode* _highlight = nullptr;
    CellDrag _drag;
    RichButton* _close_button = nullptr;
    engine::Node* _item_root = nullptr;
    engine::Node* _drop_up_root = nullptr;
    engine::Node* _drop_down_root = nullptr;

private:
    bool _presenting = false;
    unsigned _veil_bit = 0;
};

// Builds the embedded grid as every crafting panel does: page style 0, page 0, the owner as its
// delegate, under the holder and covering its box.
ItemView* createPanelGrid(ItemViewDelegate* owner, engine::Node* holder);
