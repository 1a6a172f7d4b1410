/*
 * Opens the shop, the warehouse and the quick-bar picker in turn over the hub, prints what each
 * holds, pictures it and closes it. The shop is reached by tapping the hub's own button, so the
 * hub must be on screen; the other two are built here and handed to showPanel. A failure is
 * remembered in one flag and the walk goes on to the next panel.
 */
#include "linux/walk/ShopScreens.h"

#include <cstdio>
#include <functional>

#include "engine/director.h"
#include "linux/walk/GameScreens.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/Shop.h"
#include "src/view/frame/GameView.h"
#include "src/view/frame/ScreenPictures.h"
#include "src/view/items/ShopView.h"
#include "src/view/items/ShortcutView.h"
#include "src/view/items/WareHouseView.h"

namespace shop_screens
{

namespace
{

// True when no picture folder is set, so a run without pictures does not count as failed.
bool picture(const char* name)
{
    return ScreenPictures::getFolder().empty() || game_screens::takePicture(name);
}

// Shows the panel over the hub, pictures it and closes it again; false when it did not go.
bool showPanel(ViewNode* panel, const engine::Vec2& place, const char* pictureName, const std::function<void()>& say)
{
    if (!panel)
        return false;
    engine::Director* director = engine::Director::getInstance();
    // The panel removes itself once closed, which could destroy it. This extra reference keeps it
    // alive for the getParent() check below, and release() gives it back.
    panel->retain();
    panel->setAutoRemove(true);
    panel->setPosition(place);
    GameView::singleton()->addSubView(panel, GAME_LAYER_PANEL, 20);
    panel->open();
    director->runFrames(30);
    say();
    bool ok = picture(pictureName);
    panel->close();
    director->runFrames(30);
    // A panel without a parent has really left the layer; one still attached after 30 frames makes
    // the step fail.
    ok = ok && panel->getParent() == nullptr;
    panel->release();
    return ok;
}

} // namespace

bool walkShopScreens()
{
    GameController* controller = GameController::singleton();
    MyPlayer* player = controller->getMyPlayer();
    const engine::Vec2 centre = GameView::singleton()->getCenter();
    bool ok = true;

    // The hub's shop as its shop button opens it.
    ShopView* shop = nullptr;
    // The shop is looked for inside the first view of the screen layer, and only if the button
    // could be tapped. Otherwise shop stays null and the step is marked as failed.
    if (game_screens::tapScreenButton("shop", "shop_button"))
        shop = game_screens::findView<ShopView>(GameView::singleton()->getFirstSubView(GAME_LAYER_SCREEN));
    if (shop) {
        SubShop* offers = controller->getShop()->getStorage(SHOP_STORAGE_MAIN);
        std::printf("shop: the hub's shop shows %d offers\n", offers ? offers->getGoodsCount() : 0);
        ok = picture("ui/shop") && ok;
        shop->close();
        engine::Director::getInstance()->runFrames(30);
    } else {
        ok = false;
    }

    WareHouseView* warehouse = WareHouseView::createFromCCB("ccb/ui/warehouse", nullptr);
    // showPanel stands to the left of "&& ok" so that it runs even when an earlier panel failed;
    // the other way round, the first failure would skip the rest.
    ok = showPanel(warehouse, centre, "ui/warehouse", [player] {
        std::printf("warehouse: %d items on %d pages\n", player->getWarehouse()->getItemCount(),
            player->getWarehousePage());
    }) && ok;

    ShortcutView* picker = ShortcutView::createFromCCB("ccb/ui/quickpropsbar", nullptr);
    // The lambda may use picker without a test, because showPanel returns before calling it when
    // the panel is null.
    ok = showPanel(picker, engine::Vec2(centre.x, centre.y + 100), "ui/quickpropsbar", [picker, player] {
        std::printf("quick bar: %zu kinds usable in the tower, slots %u %u %u\n", picker->getEntries().size(),
            player->getShortcutItemID(0), player->getShortcutItemID(1), player->getShortcutItemID(2));
    }) && ok;
    if (!ok)
        std::printf("shop screens: a panel did not show, close or picture\n");
    return ok;
}

} // namespace shop_screens
