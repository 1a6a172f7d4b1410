/*
 * Works the camp's panels by synthetic touches and provides the helpers for it. `openCamp` builds
 * the scene and walks it to the camp, `openOver` hangs a panel there, the drag and tap helpers
 * find members by name and send touches at their centres, and `closePanel` and `leaveScene` undo
 * the opening. The touch helpers run frames themselves, so game state moves on during each call
 * and node pointers may go stale. A tap or drag whose target is missing does nothing, and the
 * panel functions report success by their pictures.
 */
#include "linux/walk/CraftingPanels.h"

#include <cstdio>
#include <functional>
#include <string>

#include "engine/director.h"
#include "engine/event.h"
#include "engine/value.h"
#include "linux/walk/GameScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/RichButton.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/view/frame/BackView.h"
#include "src/view/frame/CongratulationView.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/items/AlchemyView.h"
#include "src/view/items/BreakupView.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/PropItem.h"
#include "src/view/items/SmithyView.h"
#include "src/view/town/CampView.h"

namespace crafting_panels
{

namespace
{

engine::Director* director()
{
    return engine::Director::getInstance();
}

engine::Vec2 centreOf(engine::Node* node)
{
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

std::string nameOf(Item* item)
{
    return item ? item->getDisplayName() : std::string("nothing");
}

// Three pictures are taken, one for each mode, with the same piece carried through. The bools of
// the drags are not looked at: with no fitting item the printout says "nothing" and the pictures
// are still taken.
bool showSmithy(BackView* camp)
{
    SmithyView* smithy = SmithyView::createFromCCB("ccb/ui/smithy", nullptr);
    if (!openOver(camp, smithy))
        return false;
    ItemView* grid = smithy->getItemView();
    showBagPage(grid);
    Item* piece = firstInBag(isPlainEquipment);
    Item* material = firstInBag([](Item* item) { return item->getItemType() == 43; });
    dragToMember(grid, piece, smithy, "drop_item_root");
    dragToMember(grid, material, smithy, "drop_inte_root");
    std::printf("crafting: the smithy strengthens %s with %s\n", nameOf(smithy->getEquipment()).c_str(),
        nameOf(smithy->getMaterial(0)).c_str());
    bool pictured = picture("ui/smithy");
    tap(smithy, "entry_button_1");
    tap(smithy, "remould_button_0");
    // The new picture is taken first and then joined with the earlier result, so one failure does
    // not skip the rest.
    pictured = picture("ui/smithy-remould") && pictured;
    tap(smithy, "entry_button_2");
    director()->runFrames(60);
    tap(smithy, "recast_button_0");
    pictured = picture("ui/smithy-recast") && pictured;
    closePanel(smithy);
    return pictured;
}

bool showInlay(BackView* camp)
{
    AlchemyView* inlay = AlchemyView::createFromCCB("ccb/ui/inset", nullptr);
    if (!openOver(camp, inlay))
        return false;
    ItemView* grid = inlay->getItemView();
    showBagPage(grid);
    // The piece with the most sockets takes the gem.
    Item* piece = nullptr;
    // The test returns false for each item, which makes `firstInBag` visit the whole bag; the
    // choice is left in `piece`. The strict comparison keeps the earlier item on a tie: with 1, 3
    // and 3 sockets the second piece is taken. The static cast holds because `piece` is set only
    // after the dynamic cast succeeded.
    firstInBag([&piece](Item* item) {
        auto* equipment = dynamic_cast<Equipment*>(item);
        if (equipment && isPlainEquipment(item)
            && (!piece || equipment->getInlaySpace() > static_cast<Equipment*>(piece)->getInlaySpace()))
            piece = item;
        return false;
    });
    Item* gem = firstInBag([](Item* item) { return item->getItemType() == 42; });
    dragToMember(grid, piece, inlay, "drop_equip_root");
    dragToMember(grid, gem, inlay, "drop_item_root_0");
    std::printf("crafting: the gem inlay holds %s with %s ready\n", nameOf(inlay->getEquipment()).c_str(),
        nameOf(inlay->getReady(0)).c_str());
    bool pictured = picture("ui/inset");
    tap(inlay, "radio_btn_2");
    // The search starts afresh for each drag, so an item whose display count has dropped to zero
    // is passed over and the next one is used.
    for (int i = 0; i < 3; ++i)
        dragToMember(grid,
            firstInBag([](Item* item) { return item->getItemType() == 42 && item->getDisplayCount() > 0; }), inlay,
            "drop_equip_root");
    // Counted from the panel's holes and not from the drags, so a drag the panel did not take is
    // not included.
    int ready = 0;
    for (int i = 0; i < AlchemyView::kHoles; ++i)
        ready += inlay->getReady(i) ? 1 : 0;
    std::printf("crafting: the transmutation holds %d of 3 items\n", ready);
    pictured = picture("ui/inset-transmute") && pictured;
    closePanel(inlay);
    return pictured;
}

bool showBreakup(BackView* camp)
{
    BreakupView* breakup = BreakupView::createFromCCB("ccb/ui/decompose", nullptr);
    if (!openOver(camp, breakup))
        return false;
    tap(breakup, "auto_button");
    // Reported only; zero waiting pieces do not fail the step.
    int waiting = 0;
    for (int i = 0; i < BreakupView::kSlots; ++i)
        waiting += breakup->getWaitItem(i) ? 1 : 0;
    std::printf("crafting: the decomposition waits with %d pieces\n", waiting);
    const bool pictured = picture("ui/decompose");
    tap(breakup, "auto_button");
    closePanel(breakup);
    return pictured;
}

} // namespace

engine::Node* findNode(engine::Node* root, const std::string& name)
{
    return findNodeIf(root, [&name](engine::Node* node) { return node->getName() == name; });
}

// A name that is not found is passed over silently, so a caller who depends on the tap has to
// check its effect.
void tap(engine::Node* under, const std::string& name)
{
    if (engine::Node* node = findNode(under, name))
        tapNode(node);
}

void tapNode(engine::Node* node)
{
    game_screens::tapCentre("town", node);
    director()->runFrames(2);
}

namespace
{

// A finger put down at one point, moved to the other a frame a step and lifted there.
void dragBetween(const engine::Vec2& from, const engine::Vec2& to)
{
    // The same touch id, 1, runs through began, moved and ended, which makes them one finger's
    // gesture.
    engine::EventDispatcher* touches = director()->getEventDispatcher();
    touches->touchBegan(1, from);
    director()->runFrames(1);
    // Ten equal steps, the last of them on the target itself: from x 100 to x 300 the finger
    // passes 120, 140 and so on up to 300. It is therefore already over the target for a frame
    // before it lifts.
    for (int i = 1; i <= 10; ++i) {
        const float f = float(i) / 10.0f;
        touches->touchMoved(1, engine::Vec2(from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f));
        director()->runFrames(1);
    }
    touches->touchEnded(1, to);
    director()->runFrames(2);
}

// The item's cell, the grid turned by its page tabs to the page that shows it; null when none does.
PropItem* cellShowing(ItemView* grid, Item* item)
{
    // Pages count from 1. The page now shown is tried first, so no tab is tapped when the cell is
    // already there; otherwise the loop stops at the first page that has it. If none does, the
    // grid stays on the last page turned to.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    const int pages = player ? player->getPackPage() : 0;
    PropItem* cell = grid->findCellWithIK(item->getIndexKey());
    for (int page = 1; !cell && page <= pages; ++page) {
        if (engine::Node* tab = grid->getPageButton(page))
            tapNode(tab);
        cell = grid->findCellWithIK(item->getIndexKey());
    }
    return cell;
}

} // namespace

bool dragToMember(ItemView* grid, Item* item, engine::Node* panel, const std::string& target)
{
    // The cell is found before any point is measured, because the lookup may turn the page. True
    // means that the gesture was made, not that the panel accepted the item.
    PropItem* cell = grid && item ? cellShowing(grid, item) : nullptr;
    engine::Node* area = findNode(panel, target);
    if (!cell || !area)
        return false;
    dragBetween(centreOf(cell), centreOf(area));
    return true;
}

bool dragNodeToMember(engine::Node* node, engine::Node* panel, const std::string& target)
{
    engine::Node* area = findNode(panel, target);
    if (!node || !area)
        return false;
    dragBetween(centreOf(node), centreOf(area));
    return true;
}

// Depth first, a parent before its children: a match deep under the first child wins over the
// second child itself.
engine::Node* findNodeIf(engine::Node* root, const std::function<bool(engine::Node*)>& test)
{
    if (!root)
        return nullptr;
    if (test(root))
        return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* found = findNodeIf(child, test))
            return found;
    return nullptr;
}

engine::Node* gameView()
{
    return GameView::singleton();
}

// The condition is checked before each frame, so nothing runs when it is false at the start.
// Reaching the limit is not reported; callers look at the state afterwards.
void runWhile(const std::function<bool()>& busy, int limit)
{
    for (int i = 0; i < limit && busy(); ++i)
        director()->runFrames(1);
}

// The bag's first item that passes the test, in bag order; null when none does.
Item* firstInBag(const std::function<bool(Item*)>& test)
{
    Item* found = nullptr;
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (player)
        player->getPackage()->forEachItem([&](Item* item) {
            if (test(item))
                found = item;
            // True keeps the walk going, so it ends right after the first match.
            return found == nullptr;
        });
    return found;
}

// The item must not be null, since its template is read first. An item without a template is
// refused.
bool isPlainEquipment(Item* item)
{
    ItemTemplate* temp = item->getTemplate();
    return dynamic_cast<Equipment*>(item) && temp && !temp->isFashion();
}

// A null camp, or one without a window root, falls back to the game view, so the panel can still
// be shown. The centre is taken in the holder's own coordinates, as the panel becomes its child.
// Auto-remove is set here, and the functions above do not touch a panel again after `closePanel`.
bool openOver(BackView* camp, ViewNode* panel)
{
    if (!panel)
        return false;
    panel->setAutoRemove(true);
    engine::Node* holder = camp && camp->getWindowRoot() ? camp->getWindowRoot() : GameView::singleton();
    const engine::Size& size = holder->getContentSize();
    panel->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    panel->open();
    holder->addChild(panel, 10);
    director()->runFrames(20);
    return true;
}

void showBagPage(ItemView* grid)
{
    if (!grid)
        return;
    if (engine::Node* tab = grid->getPageButton(1))
        tapNode(tab);
    // Covers a grid without that tab, or a tap that did not turn the page: the page is then set
    // directly and the cells refilled.
    if (grid->getCurrentPage() != 1) {
        grid->selectPage(1);
        grid->updateItems();
    }
}

// The 30 frames run even when no picture is wanted, so the panels go through the same frames
// either way.
bool picture(const char* name)
{
    director()->runFrames(30);
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

void closePanel(ViewNode* panel)
{
    if (!panel)
        return;
    panel->close();
    director()->runFrames(30);
}

// A scene still standing is taken down first, so that the new one starts from fresh singletons.
// The save is loaded after the scene exists and before its first frames. `answerLogin` follows
// each stretch of frames, as boxes may have come up during it. The wait for the camp ends after
// 600 frames at most, and the cast at the end turns any other screen into null.
BackView* openCamp(bool fromSave)
{
    GameController* controller = GameController::singleton();
    if (GameView::singleton()->getParent())
        leaveScene();
    director()->replaceScene(GameView::createScene());
    if (fromSave && controller->hasGameSave())
        controller->loadGame();
    director()->runFrames(75);
    game_screens::answerLogin("town");
    // Into the hub as the start screen leaves, then to the camp by the hub's camp button.
    engine::Dictionary* go = engine::Dictionary::create();
    go->setString("from", "launch");
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_GOTO_MAIN"), go);
    director()->runFrames(75);
    game_screens::answerLogin("town");
    if (game_screens::tapScreenButton("town", "camp_button"))
        runWhile([] { return game_screens::currentScreen() != "ccb/ui/camp"; }, 600);
    director()->runFrames(30);
    game_screens::answerLogin("town");
    return dynamic_cast<CampView*>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
}

// The order matters: the controller's update stops first, then an empty scene replaces the game's,
// and one turn of the loop with zero time passes before the view singletons are destroyed.
// Destroying them earlier would pull them from under a scene still in use.
void leaveScene()
{
    director()->getScheduler()->unscheduleUpdate(GameController::singleton());
    director()->replaceScene(engine::Scene::create());
    director()->mainLoop(0);
    CongratulationView::destroySingleton();
    GameView::destroySingleton();
    director()->mainLoop(0);
}

// Each result is stored before they are joined, so a failed panel does not keep the next from
// being shown. Without a camp the panels still open over the game view, but the result is false.
bool showCraftingPanels()
{
    BackView* camp = openCamp(true);
    const bool smithy = showSmithy(camp);
    const bool inlay = showInlay(camp);
    const bool breakup = showBreakup(camp);
    leaveScene();
    return camp && smithy && inlay && breakup;
}

} // namespace crafting_panels
