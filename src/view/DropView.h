// The base of a panel fed by dragging items out of its embedded inventory grid: the grid under
// "item_root", the close button, the drop areas into the panel ("drop_up_root") and back to the grid
// ("drop_down_root"), the selection highlight (held for the panel's life) and the dragging flag.
// Never made on its own. Its static helpers serve every crafting panel: the cost text and the
// highlight's move into a cell.
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/ItemView.h"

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

    void onTouchDownItem(ItemView* grid, Item* item, PropItem* cell) override;
    virtual void selectItem(Item* item, PropItem* cell);
    virtual void unselectItem();

    ItemView* getItemView() const { return _grid; }

    // The price as rich text, each amount the player cannot pay in red; `code` (when given) gets
    // 101 for short gold, 102 for short diamonds, and is left alone when all is affordable.
    static std::string costText(int gold, int diamonds, int* code);
    // Puts the highlight into the cell's hint root with its "hint" timeline restarted, its tag the
    // item's key; nothing when it sits in that cell already.
    static void moveHighlight(ViewNode* highlight, Item* item, PropItem* cell);
    static void takeHighlightAway(ViewNode* highlight);

protected:
    ItemView* _grid = nullptr;
    ViewNode* _highlight = nullptr;
    bool _dragging = false;
    RichButton* _close_button = nullptr;
    engine::Node* _item_root = nullptr;
    engine::Node* _drop_up_root = nullptr;
    engine::Node* _drop_down_root = nullptr;
};

// Builds the embedded grid as every crafting panel does: page style 0, page 0, the owner as its
// delegate, under the holder and covering its box.
ItemView* createPanelGrid(ItemViewDelegate* owner, engine::Node* holder);
