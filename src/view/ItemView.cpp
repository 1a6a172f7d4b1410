/*
 * Supplies the item grid and two dialog views as thin layers over ViewNode. Scene entry and exit,
 * name binding and closing are passed to the base class. The grid keeps a page number, an
 * operation state and two key lists, and the page decides which list is read or replaced. Cell
 * lookups and the two show functions give null, so their callers have to test the result.
 */
#include "src/view/ItemView.h"

ItemView* ItemView::create()
{
    // The nothrow form gives null when memory runs out, which the test below handles. A failed
    // init() reaches the same delete, and deleting null does nothing.
    ItemView* view = new (std::nothrow) ItemView();
    if (view && view->init()) {
        // The caller gets no reference of its own, so it must retain the view or add it to a
        // parent to keep it.
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ItemView* ItemView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<ItemView>(file, owner, "ItemView");
}

ItemView::ItemView() = default;
ItemView::~ItemView() = default;
void ItemView::onEnter() { ViewNode::onEnter(); }
void ItemView::onExit() { ViewNode::onExit(); }
bool ItemView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    return ViewNode::onAssignMember(target, name, node);
}
// The three resolvers claim no name of their own, so each lookup is settled by ViewNode.
engine::MenuHandler ItemView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}
engine::TimelineCallback ItemView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}
engine::ControlHandler ItemView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}
void ItemView::layout() {}
void ItemView::onButtonEvent(engine::Ref*, int) {}
void ItemView::setPageStyle(int) {}
// The page is stored without a range check or a redraw. It switches the list used by the key
// accessors below, so select the page before reading or setting keys.
void ItemView::selectPage(int page) { _current_page = page; }
void ItemView::resetPackageData() {}
void ItemView::resetBodyData() {}
void ItemView::updateItems() {}
void ItemView::updateItemDetail(Item*) {}
void ItemView::selectItem(Item*) {}
void ItemView::unselectItem() {}
unsigned ItemView::getSelectItemIK() const { return 0; }
void ItemView::updateViewState(ItemViewState state) { _op_state = state; }
void ItemView::addCurrentItemIK(unsigned, int) {}
void ItemView::removeCurrentItemIK(unsigned, int) {}
void ItemView::removeIKFromItems(unsigned, int) {}
void ItemView::updateItemPrice() {}
void ItemView::updateUpScoreEquipments() {}
void ItemView::setItemsCanbeCheck(bool) {}
// Page 0 reads _body_iks, and other values, negative ones too, read _item_iks. The reference
// points into the view, so later changes to that list show through it and it must not outlive the
// view.
const std::vector<unsigned>& ItemView::getCurrentItemIKs() const { return _current_page == 0 ? _body_iks : _item_iks; }
// Replaces the current page's list with a copy and leaves the other alone: with page 1 selected,
// setting {7, 9} changes _item_iks and keeps _body_iks.
void ItemView::setCurrentItemIKs(const std::vector<unsigned>& keys) { (_current_page == 0 ? _body_iks : _item_iks) = keys; }
PropItem* ItemView::getCell(int) const { return nullptr; }
PropItem* ItemView::findCellWithIK(unsigned) const { return nullptr; }

// Runs neither callback, and the null result tells the caller that there is no dialog to hold on
// to.
CleanNoticeView* CleanNoticeView::showWithItem(Item*, const Callback&, const Callback&) { return nullptr; }
CleanNoticeView* CleanNoticeView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<CleanNoticeView>(file, owner, "CleanNoticeView");
}
void CleanNoticeView::onEnter() { ViewNode::onEnter(); }
void CleanNoticeView::onExit() { ViewNode::onExit(); }
bool CleanNoticeView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    return ViewNode::onAssignMember(target, name, node);
}
engine::MenuHandler CleanNoticeView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}
engine::TimelineCallback CleanNoticeView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}
engine::ControlHandler CleanNoticeView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}
void CleanNoticeView::layout() {}
void CleanNoticeView::close() { ViewNode::close(); }
void CleanNoticeView::msg_C_POPUP_BACK(unsigned, engine::Ref*) {}
void CleanNoticeView::updateWithItem(Item*) {}

// Returns null without calling the functions passed in, so a caller must not wait for a
// confirmation.
BatchSellView* BatchSellView::showWithTitle(const std::string&, const StatItemCall&, const ConfirmCall&, const Filter&)
{
    return nullptr;
}
BatchSellView* BatchSellView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<BatchSellView>(file, owner, "BatchSellView");
}
void BatchSellView::onEnter() { ViewNode::onEnter(); }
void BatchSellView::onExit() { ViewNode::onExit(); }
bool BatchSellView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    return ViewNode::onAssignMember(target, name, node);
}
engine::MenuHandler BatchSellView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}
engine::TimelineCallback BatchSellView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}
engine::ControlHandler BatchSellView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}
void BatchSellView::layout() {}
void BatchSellView::close() { ViewNode::close(); }
void BatchSellView::msg_C_POPUP_BACK(unsigned, engine::Ref*) {}
void BatchSellView::setTitle(const std::string&) {}
void BatchSellView::statSelectedItems() {}
