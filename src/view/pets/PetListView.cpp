/*
 * Fills a scrolling list with one row per owned pet and leads from a tapped row to that pet's
 * panel. On layout the view makes itself the scroller's data source and delegate, so the scroller
 * calls back for the count, the size and the content of rows, and for touches. Rows are recycled,
 * and one method rewrites a row from its pet whether it is new, reused or just tapped. While a
 * pet's panel is open the list is hidden but kept alive, and the panel's closing shows it again.
 * Messages are attached on entering and taken off on leaving.
 */
#include "src/view/pets/PetListView.h"

#include <cstdio>
#include <memory>

#include "mylib/common/msgcenter.h"
#include "mylib/common/stringutil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Pet.h"
#include "src/view/frame/GameView.h"
#include "src/view/pets/PetDetailView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// May be null; the callers test it and then show no rows or no follower mark.
MyPlayer* player()
{
    return GameController::singleton()->getMyPlayer();
}

} // namespace

// ---- a row ----------------------------------------------------------------------------------------

void PetListCell::onEnter()
{
    RichButton::onEnter();
}

void PetListCell::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    RichButton::onExit();
}

// Returns from the function that uses it once the name matches, and needs name and node in scope
// there. It takes a literal or a char buffer as the member name.
#define PET_ROW_BIND(member, field)                                                                                    \
    if (name == member) {                                                                                              \
        VIEW_BIND_MEMBER(field, node, member);                                                                         \
        return true;                                                                                                   \
    }

bool PetListCell::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "new_root" || name == "out_node") {
            (name == "new_root" ? _new_root : _out_node) = node;
            ENGINE_ASSERT(node, name.c_str());
            return true;
        }
        PET_ROW_BIND("icon", _icon)
        PET_ROW_BIND("name", _name)
        PET_ROW_BIND("level", _level)
        for (int i = 0; i < 5; ++i) {
            char star[12];
            // Gives "star_0" to "star_4", so "star_3" lands in _stars[3]; each name fits the
            // buffer with its terminator.
            std::snprintf(star, sizeof star, "star_%i", i);
            PET_ROW_BIND(star, _stars[i])
        }
    }
    return RichButton::onAssignMember(target, name, node);
}

// Each part is tested before use, so a layout without it still works. Marks and stars are set both
// on and off, because a recycled row may still carry those of another pet.
void PetListCell::updateWithPet(Pet* pet)
{
    if (!pet)
        return;
    PetTemplate* temp = pet->getTemplate();
    MyPlayer* p = player();
    if (_new_root)
        _new_root->setVisible(pet->isNew());
    if (_icon && temp)
        _icon->setTexture(temp->getHead());
    if (_name && temp)
        _name->setString(temp->getName());
    if (_level)
        _level->setString(StringWithFormat("%d", pet->getLevel()));
    // Compared by pointer: the mark shows on the very Pet object the player reports as following.
    if (_out_node)
        _out_node->setVisible(p && p->getFollowingPet() == pet);
    // A pet with 3 stars shows indexes 0, 1 and 2 and hides 3 and 4.
    for (int i = 0; i < 5; ++i)
        if (_stars[i])
            _stars[i]->setVisible(pet->getStar() > i);
}

// ---- the list -------------------------------------------------------------------------------------

void PetListView::onEnter()
{
    ViewNode::onEnter();
    // The table holds member selectors and no instance, so one static copy serves every list; the
    // receiver is the this passed below.
    static const ViewMessage kHandlers[] = {
        { "C_PET_ATTRIB_CHANGE", msg_selector(PetListView::msg_C_PET_ATTRIB_CHANGE) },
        { "C_COMMON_BACK", msg_selector(PetListView::msg_C_COMMON_BACK) },
    };
    addViewMessages(this, kHandlers);
}

void PetListView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool PetListView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this && name == "scroll") {
        VIEW_BIND_MEMBER(_scroll, node, "scroll");
        return true;
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler PetListView::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback PetListView::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler PetListView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

void PetListView::layout()
{
    ViewNode::layout();
    if (!_scroll)
        return;
    // Source, delegate and item count are in place before the reload, which needs them to build
    // rows.
    _scroll->setDataSource(this);
    _scroll->setDelegate(this);
    _scroll->setDisplayItems(4);
    _scroll->reload(true);
}

int PetListView::numberOfItems(MyScrollLayer*)
{
    MyPlayer* p = player();
    return p ? p->getOwnPetCount() : 0;
}

engine::Size PetListView::itemSize(MyScrollLayer*)
{
    return engine::Size(330, 90);
}

// Reuses a row the scroller hands back, or else builds one from the layout. The cast gives null
// for an empty queue and for a foreign node alike. If the layout can't be built, an empty node
// stands in, so the scroller still gets an item.
engine::Node* PetListView::itemAtIndex(MyScrollLayer* list, int index)
{
    PetListCell* cell = list ? dynamic_cast<PetListCell*>(list->dequeueItem()) : nullptr;
    if (!cell)
        cell = ViewNode::createFromCCBAs<PetListCell>("ccb/object/button-94-1", nullptr, "PetListCell");
    if (!cell)
        return engine::Node::create();
    MyPlayer* p = player();
    cell->updateWithPet(p ? p->getOwnPetWithIndex(index) : nullptr);
    return cell;
}

void PetListView::onItemClicked(MyScrollLayer* list, int index)
{
    MyPlayer* p = player();
    Pet* pet = p ? p->getOwnPetWithIndex(index) : nullptr;
    if (!pet)
        return;
    // The flag is saved with the pet: the mark goes for good.
    pet->setNew(false);
    // The mark is only drawn by updateWithPet, so the row is redrawn here to drop it at once. The
    // cast skips an index that has no pet row.
    if (auto* row = dynamic_cast<PetListCell*>(list ? list->getItemByIndex(index) : nullptr))
        row->updateWithPet(pet);
    PetDetailView* detail = ViewNode::createFromCCBAs<PetDetailView>("ccb/ui/pet-2", nullptr, "PetDetailView");
    GameView* root = GameView::singleton();
    // Checked before the list is hidden: if the panel can't be shown, the list stays on screen.
    if (!detail || !root)
        return;
    detail->setAutoRemove(true);
    const engine::Size& size = root->getContentSize();
    detail->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    detail->updateWithPet(pet, true, true);
    detail->open();
    root->addSubView(detail, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
    // The detail takes the list's place until it closes; the list is held as long as it may come back.
    setVisible(false);
    retain();
    // The retain above is paid back by this deleter. Copies of the closure share the one pointer,
    // so the release runs once, when the last copy is destroyed, even if the closing function was
    // never called.
    std::shared_ptr<PetListView> held(this, [](PetListView* view) { view->release(); });
    detail->setCloseEndFunction([held] { held->setVisible(true); });
}

void PetListView::playRow(MyScrollLayer* list, const char* timeline)
{
    // Asks for the touched item instead of using an index, since the move callback has none.
    if (auto* row = dynamic_cast<PetListCell*>(list ? list->getTouchItem() : nullptr))
        row->runAnimation(timeline);
}

void PetListView::onScrollTouchDown(MyScrollLayer* list, int, const engine::Vec2&)
{
    playRow(list, "press");
}

void PetListView::onScrollTouchMove(MyScrollLayer* list, const engine::Vec2&)
{
    // A drag puts the row back to "normal" directly; lifting the finger plays "tonormal" instead.
    playRow(list, "normal");
}

void PetListView::onScrollTouchUp(MyScrollLayer* list, int, const engine::Vec2&)
{
    playRow(list, "tonormal");
}

void PetListView::msg_C_PET_ATTRIB_CHANGE(unsigned, engine::Ref*)
{
    if (!_scroll)
        return;
    // Read before the reload and put back after it, so the player's place in the list is kept.
    const engine::Vec2 offset = _scroll->getOffset();
    _scroll->reload(false);
    _scroll->setOffset(offset);
}

void PetListView::msg_C_COMMON_BACK(unsigned, engine::Ref*)
{
    // A detail opened from the list lies above it and takes the key first.
    GameView* root = GameView::singleton();
    if (root)
        for (engine::Node* child : root->getLayer(GAME_LAYER_PANEL)->getChildren())
            if (dynamic_cast<PetDetailView*>(child) && child->isVisible())
                return;
    // Asked last, because a true answer also takes the back level; it must not be taken when the
    // list isn't going to close.
    if (takePetBackKey(this, 10))
        close();
}
