// The warehouse: twelve cells a page of the player's second package, up to nine pages, beside the
// bag's inventory grid. A bag item dragged onto the warehouse area is stored; a warehouse cell
// dragged onto the bag area goes back to the bag; a locked page is bought at the scripts' price.
// It holds the selection highlight and the page group; its cells belong to its layout's tree.
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/items/ItemView.h"

class WareHouseView : public ViewNode, public ItemViewDelegate
{
public:
    static WareHouseView* create();
    static WareHouseView* createFromCCB(const std::string& file, engine::Ref* owner);
    WareHouseView();
    ~WareHouseView() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override;
    void open() override;

    void onTouchDownItem(ItemView* view, Item* item, PropItem* cell) override;
    void onDraggingItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    bool onDropItem(ItemView* view, Item* item, PropItem* cell, engine::Vec2& point) override;
    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    void updateItems();
    void selectItem(Item* item);
    void unselectItem();

    ItemView* getItemView() const { return _item_view; }
    // The shown cell 0 to 11 of the current page, null when empty.
    PropItem* getCell(int slot) const;
    ViewNode* getHighlight() const { return _highlight; }
    // The page shown, 0 first.
    int getCurrentPage() const;
    // The tab and the lock of a page, 0 first (the first page has no lock), null outside the range;
    // they carry no view name, since the bag's grid beside them has its own.
    RadioButton* getPageButton(int page) const { return page >= 0 && page < kPages ? _page_btn[page] : nullptr; }
    RichButton* getLockButton(int page) const { return page >= 0 && page < kPages ? _lock_btn[page] : nullptr; }

private:
    static constexpr int kPages = 9;
    static constexpr int kCells = 12;

    int onCellEvent(RichButton* button, int event);
    void onPageClick(RichButton* button);
    void promptUnlock();
    void showPageButtons();
    void clearGridSelection();
    void takeHighlightAway();
    // The cell 0 to 11 of the current page, shown or not; null when none was made.
    PropItem* cellOf(int slot) const;

    ItemView* _item_view = nullptr;
    ViewNode* _highlight = nullptr;
    RadioGroup* _page_group = nullptr;
    CellDrag _drag;

    RichButton* _close_btn = nullptr;
    engine::Node* _drop_body_root = nullptr;
    engine::Node* _drop_pack_root = nullptr;
    engine::Node* _item_root = nullptr;
    RadioButton* _page_btn[kPages] = {};
    RichButton* _lock_btn[kPages] = {};
    engine::Node* _cell_root[kCells] = {};
};

class WareHouseViewLoader : public NodeLoaderOf<WareHouseView>
{
public:
    static WareHouseViewLoader* create() { return createLoader<WareHouseViewLoader>(); }
};
