/*
 * Opens three panels in turn over one hub scene and joins their results. The forge and the costume
 * panel share `showPanel`, which places, opens, reports, pictures, closes and detaches a view. The
 * sending window has its own path because it reports its end through a callback and takes a
 * dropped item in between. The hub must be open before the first panel, and the scene is left
 * after the last.
 */
#include "linux/walk/CraftScreens.h"

#include <cstdio>
#include <functional>

#include "engine/director.h"
#include "linux/walk/BagScreens.h"
#include "linux/walk/GameScreens.h"
#include "src/control/GameController.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/view/items/FashionView.h"
#include "src/view/items/ForgeView.h"
#include "src/view/frame/GameView.h"
#include "src/view/items/ItemView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/items/SendItemView.h"

namespace craft_screens
{

namespace
{

bool picture(const char* name)
{
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

// Opens the panel over the hub as the camp and the top bar place theirs, pictures it and closes it.
template <class View> bool showPanel(View* view, const char* pictureName, const std::function<void(View*)>& look)
{
    // A panel that could not be created arrives here as null and fails its step, while the caller
    // goes on to the next one.
    if (!view)
        return false;
    engine::Director* director = engine::Director::getInstance();
    GameView* root = GameView::singleton();
    view->setPosition(root->getCenter());
    root->addSubView(view, GAME_LAYER_PANEL, 20);
    view->open();
    director->runFrames(30);
    // The printout is made after the opening frames and just before the picture, so both tell of
    // the same state.
    if (look)
        look(view);
    bool ok = picture(pictureName);
    view->close();
    director->runFrames(30);
    // Visibility is read while the view still hangs in the layer; after `removeFromParent` the
    // pointer is not used again.
    ok = ok && !view->isVisible();
    view->removeFromParent();
    return ok;
}

Item* firstBagItem()
{
    // Returning false stops the walk at once, so the first item visited is kept; an empty bag
    // leaves null.
    Item* first = nullptr;
    GameController::singleton()->getMyPlayer()->getPackage()->forEachItem([&first](Item* item) {
        first = item;
        return false;
    });
    return first;
}

} // namespace

bool walkCraftScreens()
{
    engine::Director* director = engine::Director::getInstance();
    bag_screens::openHubScene();
    bool ok = showPanel<ForgeView>(ForgeView::createFromCCB("ccb/ui/alchemy", nullptr), "ui/alchemy", [](ForgeView* forge) {
        std::printf("forge: recipe %u chosen, %zu recipes listed\n", forge->getCurrentRecipe(),
            forge->getFilteredRecipes().size());
    });
    ok = showPanel<FashionView>(FashionView::createFromCCB("ccb/ui/cos", nullptr), "ui/cos", [](FashionView* panel) {
        MyPlayer* player = GameController::singleton()->getMyPlayer();
        std::printf("costumes: page %d of %d open, %zu costumes in the bag\n", player->getCurFashionPage() + 1,
            player->getFashionPage(), panel->getItemView() ? panel->getItemView()->getItemIKs().size() : 0u);
    }) && ok;

    // The sending window as the tower opens it, then with the bag's first item dropped on it.
    GameView* root = GameView::singleton();
    // Set whichever bool the callback is given. The result needs it, so a window that closes
    // without answering fails the step.
    bool answered = false;
    SendItemView* window =
        SendItemView::openInLayer(root->getLayer(GAME_LAYER_PANEL), 0, [&answered](bool) { answered = true; });
    if (window) {
        window->setPosition(root->getCenter());
        director->runFrames(30);
        ok = picture("ui/sendbird") && ok;
        ItemView* grid = window->getItemView();
        Item* item = firstBagItem();
        engine::Node* area = window->getChildByName("drop_item_root");
        if (grid && item && area) {
            // The grid is put on page 1 and refilled before the cell lookup below, which searches
            // the cells as they stand.
            grid->selectPage(1);
            grid->updateItems();
            // The drop point is the area's middle in its own coordinates, turned into world ones:
            // an area of 200 by 100 gives (100, 50) before the conversion.
            const engine::Size& size = area->getContentSize();
            engine::Vec2 point = area->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
            // The reply goes into the printout alone; a refused item does not fail the step.
            const bool chosen = window->onDropItem(grid, item, grid->findCellWithIK(item->getIndexKey()), point);
            director->runFrames(10);
            std::printf("sending: %s %s\n", item->getDisplayName().c_str(), chosen ? "chosen" : "refused");
            ok = picture("ui/sendbird-chosen") && ok;
        }
        // Closed unsent, as the close button does it.
        window->msg_C_COMMON_BACK(0, nullptr);
        director->runFrames(30);
    }
    GameController::singleton()->setResponseBack(0);
    ok = ok && window && answered;
    game_screens::leaveGameScene();
    return ok;
}

} // namespace craft_screens
