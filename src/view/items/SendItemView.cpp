/*
 * Runs the window in which one item is picked from the grid and sent away. A drop on the cell only
 * moves the item between grid and cell; the player's data changes in send(), which looks the item
 * up again by the key the cell keeps. The close button, the back message and send() all end in
 * closeWindow(), whose _closing flag also stops further drops and sends until open() clears it.
 */
#include "src/view/items/SendItemView.h"

#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "mylib/component/DragView.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// Result codes of the window's refusals.
constexpr int kCodeBrokenObject = 3;
constexpr int kCodeLocked = 266;
constexpr int kCodeEndlessOnly = 289;

} // namespace

SendItemView* SendItemView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<SendItemView>(file, owner, "SendItemView");
}

// Reuses the window already in the layer, found by its name. A null result means there was no
// layer or no layout, and the callback is then never called.
SendItemView* SendItemView::openInLayer(engine::Node* layer, unsigned objectIK, const SendCallback& callback)
{
    if (!layer)
        return nullptr;
    auto* window = dynamic_cast<SendItemView*>(layer->getChildByName("sendbird"));
    if (!window) {
        window = createFromCCB("ccb/ui/sendbird", nullptr);
        if (!window)
            return nullptr;
        window->setObjectIK(objectIK);
        window->setName("sendbird");
        window->setAutoRemove(true);
        layer->addChild(window);
    }
    // Set on every opening and before open(), so a reused window reports to its latest opener.
    window->setSendCallback(callback);
    window->open();
    return window;
}

// Gives back the reference taken in layout().
SendItemView::~SendItemView()
{
    engine::safeRelease(_highlight);
}

// The receiver is registered on entering and removed in onExit(), so a window outside the scene
// gets no back messages.
void SendItemView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_COMMON_BACK", msg_selector(SendItemView::msg_C_COMMON_BACK) } };
    addViewMessages(this, kHandlers);
}

void SendItemView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool SendItemView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "close_button") {
            VIEW_BIND_MEMBER(_close_button, node, "close_button");
            return true;
        }
        if (name == "send_button") {
            VIEW_BIND_MEMBER(_send_button, node, "send_button");
            return true;
        }
        if (name == "item_root") {
            VIEW_BIND_MEMBER(_item_root, node, "item_root");
            return true;
        }
        if (name == "drop_item_root") {
            VIEW_BIND_MEMBER(_drop_item_root, node, "drop_item_root");
            return true;
        }
        if (name == "drop_pack_root") {
            VIEW_BIND_MEMBER(_drop_pack_root, node, "drop_pack_root");
            return true;
        }
        if (name == "send_item") {
            VIEW_BIND_MEMBER(_send_item, node, "send_item");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Buttons are wired with lambdas in layout(), so this and the two resolvers below leave selectors
// to ViewNode.
engine::MenuHandler SendItemView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback SendItemView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler SendItemView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

void SendItemView::layout()
{
    ViewNode::layout();
    ViewNode* highlight = ViewNode::createFromCCB("ccb/object/uieffect-1-2", nullptr);
    // An empty node stands in when the effect cannot be loaded, which lets the other methods use
    // _highlight without a null test.
    _highlight = highlight ? highlight : ViewNode::create();
    // The tag holds the key of the highlighted item, and 0 means none.
    _highlight->setTag(0);
    // The highlight is taken out of the tree again and again; without this reference
    // removeFromParent() could destroy it.
    _highlight->retain();

    _item_view = ItemView::createFromCCB("ccb/ui/item", nullptr);
    if (_item_view) {
        // As delegate the window receives the grid's touch, drag and drop calls.
        _item_view->setDelegate(this);
        _item_view->setPageStyle(0);
        _item_view->selectPage(0);
        (_item_root ? _item_root : this)->addChild(_item_view);
        _item_view->resetBodyData();
    }
    if (_drop_item_root)
        _drop_item_root->setVisible(false);
    if (_send_item) {
        _send_item->setVisible(false);
        _send_item->setHandler([this](RichButton* b, int event) { return onSendItemEvent(b, event); });
    }
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) {
            // Dismissing resets the display counts and the grid's selection and detail before the
            // callback hears false.
            if (MyPlayer* p = GameController::singleton()->getMyPlayer())
                p->resetAllItemsDisplayCount();
            if (_item_view) {
                _item_view->unselectItem();
                _item_view->updateItemDetail(nullptr);
            }
            closeWindow(false, true);
        });
    if (_send_button) {
        // Nothing has been chosen yet. An accepted drop enables the button, and send() disables it
        // again.
        _send_button->setEnabledAutoGray(false);
        _send_button->setClickHandler([this](RichButton*) { send(); });
    }
}

// Clearing the flag lets a reused window be closed again. The grid is reloaded each time, as the
// items may have changed since the last visit.
void SendItemView::open()
{
    _closing = false;
    ViewNode::open();
    if (_item_view) {
        _item_view->resetBodyData();
        _item_view->updateItems();
    }
}

void SendItemView::closeWindow(bool sent, bool tellCallback)
{
    if (_closing)
        return;
    // Set before close() and the callback run, so a call that comes back here from either returns
    // at the guard above.
    _closing = true;
    close();
    if (tellCallback && _send_callback)
        _send_callback(sent);
}

void SendItemView::takeHighlightAway()
{
    _highlight->setTag(0);
    _highlight->removeFromParent();
}

// Touching the grid moves the selection there, so the mark on the sending cell goes.
void SendItemView::onTouchDownItem(ItemView*, Item*, PropItem*)
{
    takeHighlightAway();
}

// The drop area is visible only while the finger is over it. It is tested while still hidden, so
// the test has to go by position.
void SendItemView::onDraggingItem(ItemView*, Item*, PropItem*, engine::Vec2& point)
{
    if (_drop_item_root)
        _drop_item_root->setVisible(nodeContainsWorldPoint(_drop_item_root, point));
    takeHighlightAway();
}

// Returns true only when the cell has taken the item. A drop outside the area or during closing is
// refused silently, an unsuitable item with a message; in each case grid and cell keep their
// items.
bool SendItemView::onDropItem(ItemView* view, Item* item, PropItem*, engine::Vec2& point)
{
    if (_drop_item_root)
        _drop_item_root->setVisible(false);
    if (_send_item)
        _send_item->runAnimation("normal");
    if (_closing || !_send_item || !nodeContainsWorldPoint(_drop_item_root, point))
        return false;
    if (item->getOnlyEndless()) {
        floatResultCode(kCodeEndlessOnly);
        return false;
    }
    // A locked item stays where it is: locking is what keeps it from leaving by mistake.
    if (item->isLocked()) {
        floatResultCode(kCodeLocked);
        return false;
    }
    if (_send_button)
        _send_button->setEnabledAutoGray(true);
    // Read before updateWithItem() overwrites it. If the cell holds key 12 and key 30 is dropped,
    // 30 leaves the grid, 12 returns to it and the cell shows 30. Dropping the same key again adds
    // nothing back, or the item would appear in both places.
    const unsigned previous = _send_item->getItemIK();
    view->removeCurrentItemIK(item->getIndexKey(), 0);
    if (previous != 0 && previous != item->getIndexKey())
        view->addCurrentItemIK(previous, 0);
    view->unselectItem();
    // Redraws once, after both changes to the grid's list.
    view->updateItems();
    _send_item->updateWithItem(item);
    _send_item->setVisible(true);
    DragView::singleton()->cancelDrag();
    playItemDragSound(item);
    return true;
}

// Touching the cell highlights it and shows its item in the grid's detail. The item is looked up
// by key on each event, so an empty cell ends at the check.
int SendItemView::onSendItemEvent(RichButton* button, int event)
{
    auto* cell = static_cast<PropItem*>(button);
    Item* item = cell->getItemIK() ? EntityMgr::singleton()->getEntity<Item>(cell->getItemIK()) : nullptr;
    MYLIB_CHECK_RETURN(item, 0);
    if (event == BUTTON_TOUCH_DOWN) {
        // If the highlight already sits in this cell it is left alone, so repeated touches do not
        // restart its animation.
        if (_highlight->getParent() != cell->getHintRoot()) {
            _highlight->setTag(int(item->getIndexKey()));
            // A node can have only one parent, so it is detached before it is added to the cell.
            _highlight->removeFromParent();
            _highlight->runAnimationCover("hint");
            cell->addHintNode(_highlight);
        }
        if (_item_view) {
            // Grid and cell share one selection, so the grid gives up its own.
            _item_view->unselectItem();
            _item_view->updateItemDetail(item);
        }
    }
    return 0;
}

// Moves the chosen item into the endless reward list. All checks come before the first change, so
// a failed one leaves the player's items untouched.
void SendItemView::send()
{
    if (_closing)
        return;
    // Only an object that is found and broken stops the sending; a key of 0 or an object that is
    // not found does not.
    auto* object = _object_ik ? EntityMgr::singleton()->getEntity<MapObject>(_object_ik) : nullptr;
    if (object && object->isBroken()) {
        floatResultCode(kCodeBrokenObject);
        // The tower's close-up ends on any answer of the callback.
        closeWindow(false, true);
        return;
    }
    // Kept in a local because the removal below needs the key.
    const unsigned ik = _send_item ? _send_item->getItemIK() : 0;
    Item* item = ik ? EntityMgr::singleton()->getEntity<Item>(ik) : nullptr;
    MYLIB_CHECK_RETURN_VOID(item);
    MyPlayer* p = GameController::singleton()->getMyPlayer();
    MYLIB_CHECK_RETURN_VOID(p);
    // Kept alive while it moves from the bag or the body into the reward list.
    item->retain();
    p->addEndlessReward(item);
    p->removeItemFromBodyAndPackage(ASSET_OP_ENDLESS, ik, true, true);
    item->release();
    // The cell forgets the item at once, so a second tap before the window is gone sends nothing.
    _send_item->setItemIK(0);
    if (_send_button)
        _send_button->setEnabledAutoGray(false);
    // Sent after both the adding and the removal, so listeners see the finished state.
    GameController::singleton()->notifyPackageChange();
    GameController::singleton()->notifyEquipmentChange(true);
    closeWindow(true, true);
}

void SendItemView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // A level of 10 or more means another view has already taken this back press. A hidden or
    // closing window leaves it unclaimed; otherwise the window claims it by setting 10, so that
    // one press does not close two views.
    if (controller->getResponseBack() > 9 || !isVisible() || _closing)
        return;
    controller->setResponseBack(10);
    closeWindow(false, true);
}
