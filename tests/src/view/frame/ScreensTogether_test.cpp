// Screens that show at the same time (the bag beside the shop and the warehouse, two message boxes,
// a buff panel opened again before the first has gone, the joystick's pads) keep their members out of
// the table of named views, where the second of a name would push out the first.
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "src/view/frame/MessageView.h"
#include "src/view/items/PackageView.h"
#include "src/view/items/ShopView.h"
#include "src/view/items/WareHouseView.h"
#include "src/view/store/BuffShopView.h"
#include "src/view/store/StorePanel.h"
#include "src/view/tower/JoystickView.h"
#include "support/itemscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

class ScreensTogetherTest : public ItemScreenFixture
{
protected:
    void showPanel(ViewNode* view, const char* file)
    {
        ASSERT_NE(view, nullptr) << file;
        view->setPosition(root->getCenter());
        root->addSubView(view, GAME_LAYER_PANEL, 20);
        frames(1);
    }
};

TEST_F(ScreensTogetherTest, MembersOfScreensShownTogetherTakeNoNamesFromEachOther)
{
    engine::LogCapture log;
    showPanel(PackageView::createFromCCB("ccb/ui/package", nullptr), "package");
    showPanel(ShopView::createFromCCB("ccb/ui/shop", nullptr), "shop");
    showPanel(WareHouseView::createFromCCB("ccb/ui/warehouse", nullptr), "warehouse");
    for (int i = 0; i < 2; ++i) {
        MessageView::showWithClose("text", "", nullptr, "", false);
        store_panel::showOnPanelLayer(BuffShopView::createFromCCB("ccb/ui/buffshop", nullptr));
        store_panel::showOnPanelLayer(BuffAdView::createFromCCB("ccb/ui/buffad", nullptr));
        showPanel(JoystickView::createFromCCB("ccb/ui/joystick", nullptr), "joystick");
    }
    seconds(0.5f);
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("have same name"), std::string::npos) << line;
}

} // namespace
