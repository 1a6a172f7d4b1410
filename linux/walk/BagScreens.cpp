/*
 * Drives the item views over a freshly entered hub and folds the outcomes into one bool. The hub
 * comes first because the panel hangs on the game view's panel layer; then follow the grid, a
 * picked piece, the notice and the selling window, with frames run in between for openings and
 * closings to play. The picked state is undone before the next window opens. The shop walk runs
 * last over the same hub, and the scene is left whether or not the panel could be made.
 */
#include "linux/walk/BagScreens.h"

#include <cstdio>
#include <string>

#include "engine/director.h"
#include "engine/value.h"
#include "linux/walk/CraftingPanels.h"
#include "linux/walk/GameScreens.h"
#include "linux/walk/ShopScreens.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/view/frame/GameView.h"
#include "src/view/items/ItemView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/items/PackageView.h"
#include "src/view/frame/ScreenPictures.h"

namespace bag_screens
{

namespace
{

// With no picture folder set this is true and takes nothing, so such a run fails on the panels
// alone.
bool picture(const char* name)
{
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

// The first unworn piece of equipment in the bag (not a costume), or else the first item.
Item* pieceToPick()
{
    // Both candidates are kept in one pass. In a bag of potion, costume and sword the potion
    // becomes `first`, the costume is passed over and the sword ends the walk as `piece`; without
    // the sword the potion is returned, and an empty bag gives null.
    Item* first = nullptr;
    Item* piece = nullptr;
    GameController::singleton()->getMyPlayer()->getPackage()->forEachItem([&](Item* item) {
        if (!first)
            first = item;
        if (dynamic_cast<Equipment*>(item) && item->getTemplate() && !item->getTemplate()->isFashion())
            piece = item;
        return piece == nullptr;
    });
    return piece ? piece : first;
}

} // namespace

void openHubScene()
{
    game_screens::enterHub();
}

bool walkBagScreens()
{
    engine::Director* director = engine::Director::getInstance();
    GameController* controller = GameController::singleton();
    openHubScene();
    GameView* root = GameView::singleton();
    MainInfoView* panel = MainInfoView::create();
    PackageView* bag = panel ? panel->getPackageView() : nullptr;
    ItemView* grid = bag ? bag->getItemView() : nullptr;
    bool ok = panel && bag && grid;
    if (ok) {
        // As the hub places it: the panel's sub-views stand at its centre.
        panel->setPosition(root->getCenter());
        root->addSubView(panel, GAME_LAYER_PANEL, 20);
        panel->setCurrentSubView("pack");
        panel->open();
        director->runFrames(30);
        MyPlayer* player = controller->getMyPlayer();
        std::printf("bag: %d items on %d pages, score %d, over %s\n", player->getPackage()->getItemCount(),
            player->getPackPage(), player->getEquipmentsScoreSum(), game_screens::currentScreen().c_str());
        // `picture` stands left of `&&`, so it still runs after an earlier failure.
        ok = picture("ui/package") && ok;

        // A piece picked in the grid: its detail and the sheet as it would be with it worn.
        if (Item* item = pieceToPick()) {
            grid->selectItem(item);
            grid->updateItemDetail(item);
            // The grid's touch handler is called directly, with the cell looked up by the item's
            // index key.
            bag->onTouchDownItem(grid, item, grid->findCellWithIK(item->getIndexKey()));
            director->runFrames(10);
            std::printf("bag: %s picked, the sheet compares it with the worn piece\n", item->getDisplayName().c_str());
            ok = picture("ui/package-compare") && ok;
            grid->unselectItem();
            grid->updateItemDetail(nullptr);
            bag->unselectEquip();
            bag->updatePlayerInfo();

            CleanNoticeView* notice = CleanNoticeView::showWithItem(item, nullptr, nullptr);
            director->runFrames(30);
            ok = notice && picture("ui/window-2-2") && ok;
            if (notice)
                notice->close();
            director->runFrames(30);
        }
        // The pick-by-quality window as the bag's discard-by-quality button opens it.
        if (engine::Node* button = grid->getJunkButton(2))
            crafting_panels::tapNode(button);
        director->runFrames(30);
        // The tap returns no pointer to what it opened, so the window is looked for among the
        // layer's direct children; the last match wins. Null prints 0 pieces and fails the step.
        BatchSellView* window = nullptr;
        for (engine::Node* node : root->getLayer(GAME_LAYER_PANEL)->getChildren())
            if (auto* shown = dynamic_cast<BatchSellView*>(node))
                window = shown;
        std::printf("bag: selling by quality offers %zu pieces\n", window ? window->getChosenKeys().size() : 0u);
        ok = window && picture("ui/window-5-1") && ok;
        if (window)
            window->close();
        director->runFrames(30);
        panel->close();
        director->runFrames(30);
        // A bag still visible 30 frames after closing counts as a failure.
        ok = ok && !bag->isVisible();
        // The shop, the warehouse and the quick bar over the same hub.
        ok = shop_screens::walkShopScreens() && ok;
    }
    game_screens::leaveGameScene();
    return ok;
}

} // namespace bag_screens
