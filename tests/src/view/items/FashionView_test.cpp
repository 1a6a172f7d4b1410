#include "src/view/items/FashionView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "src/view/frame/BackView.h"
#include "support/itemscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

// The shipped costume: a festival hat (slot 1, the helmet's).
constexpr unsigned kHat = 140001;
constexpr int kHatSlot = 1;

class CostumeTest : public ItemScreenFixture
{
protected:
    void SetUp() override
    {
        ItemScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        player->clearAllFashions();
        player->setFashionPage(3);
        player->setCurFashionPage(0);
        GameController::singleton()->setFunctionUnlock(10, true);
    }
    // The costume panel as the hub's costume button opens it.
    FashionView* openPanel()
    {
        hub = dynamic_cast<BackView*>(ViewNode::createFromCCB("ccb/ui/main", nullptr));
        EXPECT_NE(hub, nullptr);
        if (!hub)
            return nullptr;
        hub->setPosition(root->getCenter());
        root->addSubView(hub, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        post("C_FUNCTION_UNLOCK");
        frames(1);
        EXPECT_TRUE(tap("fashion_button", hub));
        seconds(0.5f);
        panel = dynamic_cast<FashionView*>(hub->getFashionView());
        EXPECT_NE(panel, nullptr);
        grid = panel ? panel->getItemView() : nullptr;
        EXPECT_NE(grid, nullptr);
        return grid ? panel : nullptr;
    }
    engine::Vec2 centreOfMember(const char* name) { return testing_support::centreOf(member(name, panel)); }

    BackView* hub = nullptr;
    FashionView* panel = nullptr;
    ItemView* grid = nullptr;
};

TEST_F(CostumeTest, CostumesAreWornOnAPageByDraggingAndComeOffOntoTheGrid)
{
    Item* hat = give(kHat);
    Item* second = give(kHat);
    give(400001, 2);
    ASSERT_TRUE(hat && second);
    ASSERT_NE(openPanel(), nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The grid lists the costumes of the bag only.
    EXPECT_EQ(grid->getItemIKs(), std::vector<unsigned>({ hat->getIndexKey(), second->getIndexKey() }));
    listen("C_EQUIPMENT_CHANGE");

    // Touching the hat lights its slot's hint; dragging it onto the body puts it on page 1.
    tapNode(grid->findCellWithIK(hat->getIndexKey()));
    EXPECT_TRUE(member("equip_hint_1", panel)->isVisible());
    dragTo(grid->findCellWithIK(hat->getIndexKey()), centreOfMember("drop_body_root"));
    frames(2);
    EXPECT_EQ(player->getFashion(0, EquipType(kHatSlot)), hat);
    EXPECT_FALSE(member("drop_body_root", panel)->isVisible());
    EXPECT_FALSE(member("equip_hint_1", panel)->isVisible());
    ASSERT_NE(panel->getSlotCell(kHatSlot), nullptr);
    EXPECT_EQ(panel->getSlotCell(kHatSlot)->getItemIK(), hat->getIndexKey());
    EXPECT_EQ(grid->findCellWithIK(hat->getIndexKey()), nullptr);
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_EQUIPMENT_CHANGE"), messages().end());

    // The second hat dropped on the same page replaces the first, which goes back to the bag.
    dragTo(grid->findCellWithIK(second->getIndexKey()), centreOfMember("drop_body_root"));
    frames(2);
    EXPECT_EQ(player->getFashion(0, EquipType(kHatSlot)), second);
    EXPECT_EQ(panel->getSlotCell(kHatSlot)->getItemIK(), second->getIndexKey());
    EXPECT_NE(grid->findCellWithIK(hat->getIndexKey()), nullptr);

    // Page 2 has nothing on; page 1 shows its hat again.
    ASSERT_TRUE(tap("page_button_2", panel));
    frames(2);
    EXPECT_EQ(player->getCurFashionPage(), 1);
    EXPECT_EQ(panel->getSlotCell(kHatSlot), nullptr);
    ASSERT_TRUE(tap("page_button_1", panel));
    frames(2);
    ASSERT_NE(panel->getSlotCell(kHatSlot), nullptr);

    // Dropped outside the bag area the hat stays on; onto it, it comes off.
    dragTo(panel->getSlotCell(kHatSlot), engine::Vec2(700, 1300));
    EXPECT_EQ(player->getFashion(0, EquipType(kHatSlot)), second);
    ASSERT_NE(panel->getSlotCell(kHatSlot), nullptr);
    dragTo(panel->getSlotCell(kHatSlot), centreOfMember("drop_pack_root"));
    frames(2);
    EXPECT_EQ(player->getFashion(0, EquipType(kHatSlot)), nullptr);
    EXPECT_EQ(panel->getSlotCell(kHatSlot), nullptr);
    EXPECT_NE(grid->findCellWithIK(second->getIndexKey()), nullptr);

    // A flask is no costume: the body takes nothing else.
    EXPECT_EQ(grid->getItemIKs().size(), 2u);

    // The button made the panel once; a second press opens the same one.
    ASSERT_TRUE(tap("close_btn", panel));
    seconds(0.5f);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(tap("fashion_button", hub));
    seconds(0.5f);
    EXPECT_EQ(hub->getFashionView(), panel);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(CostumeTest, LockedPagesAreOfferedForTheirPriceAndTheHideSwitchTellsTheHero)
{
    ASSERT_NE(openPanel(), nullptr);
    for (int p = 1; p <= 12; ++p) {
        SCOPED_TRACE(p);
        auto* tab = dynamic_cast<RadioButton*>(member("page_button_" + std::to_string(p), panel));
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->isEnabled(), p <= 3);
        EXPECT_EQ(member("lock_button_" + std::to_string(p), panel)->isVisible(), p > 3);
    }
    // Any lock offers the fourth page for 200000 gold; without it the confirm shows code 101.
    player->setGold(0);
    notices();
    ASSERT_TRUE(tap("lock_button_9", panel));
    MessageView* box = topMessageBox();
    ASSERT_NE(box, nullptr);
    tapNode(box->getButton(1));
    seconds(0.5f);
    EXPECT_EQ(notices(), std::vector<std::string>({ codeText(101) }));
    EXPECT_EQ(player->getFashionPage(), 3);

    player->setGold(250000);
    ASSERT_TRUE(tap("lock_button_4", panel));
    box = topMessageBox();
    ASSERT_NE(box, nullptr);
    tapNode(box->getButton(1));
    seconds(0.5f);
    EXPECT_EQ(player->getFashionPage(), 4);
    EXPECT_EQ(player->getGold(), 50000);
    EXPECT_TRUE(dynamic_cast<RadioButton*>(member("page_button_4", panel))->isEnabled());
    EXPECT_FALSE(member("lock_button_4", panel)->isVisible());

    // The hide switch: on hides the costumes.
    listen("C_EQUIPMENT_CHANGE");
    player->setShowFashion(true);
    ASSERT_TRUE(tap("hide_button", panel));
    EXPECT_FALSE(player->getShowFashion());
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_EQUIPMENT_CHANGE"), messages().end());

    // The back key closes the panel once.
    GameController::singleton()->setResponseBack(0);
    panel->msg_C_COMMON_BACK(0, nullptr);
    EXPECT_EQ(GameController::singleton()->getResponseBack(), 10);
    seconds(0.5f);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(CostumeTest, TakingACostumeOffIntoAFullBagShowsCode200AndKeepsItOn)
{
    Item* hat = give(kHat);
    ASSERT_NE(hat, nullptr);
    ASSERT_EQ(GameController::singleton()->feedbackChangeFashion(hat->getIndexKey(), 0), 0);
    player->setPackPage(1);
    const std::vector<unsigned> pieces = templatesOf(true);
    while (player->getPackageSpace() > 0)
        give(pieces[bagSize() % pieces.size()]);
    ASSERT_NE(openPanel(), nullptr);
    ASSERT_NE(panel->getSlotCell(kHatSlot), nullptr);
    notices();
    dragTo(panel->getSlotCell(kHatSlot), centreOfMember("drop_pack_root"));
    EXPECT_EQ(player->getFashion(0, EquipType(kHatSlot)), hat);
    ASSERT_NE(panel->getSlotCell(kHatSlot), nullptr);
    EXPECT_TRUE(panel->getSlotCell(kHatSlot)->isVisible());
    EXPECT_EQ(notices(), std::vector<std::string>({ codeText(200) }));
}

} // namespace
