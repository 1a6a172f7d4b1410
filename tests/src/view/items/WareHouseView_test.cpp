/*
 * Drives the warehouse panel with simulated touches and checks that the player's stored count, the
 * panel's cells and the bag grid agree after each step. The fixture starts from an empty warehouse
 * with one page, and a test puts its items in place before it opens the panel. The opened view and
 * its grid are then shared by the helpers and the test bodies. Frames are run between an action
 * and the checks that depend on messages or on the panel's closing.
 */
#include "src/view/items/WareHouseView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/itemscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

class WarehouseTest : public ItemScreenFixture
{
protected:
    void SetUp() override
    {
        ItemScreenFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that call only, so this one has to stop
        // by itself before it uses player.
        if (HasFatalFailure())
            return;
        player->getWarehouse()->clearAllItems();
        player->setWarehousePage(1);
        player->setGold(1000000);
        player->setDiamond(100000);
    }
    void TearDown() override
    {
        // Gives back the reference taken in openPanel, before the base fixture takes its own
        // things down.
        engine::safeRelease(view);
        ItemScreenFixture::TearDown();
    }
    // Failures are recorded with EXPECT because ASSERT needs a function returning void. Callers
    // wrap the call in ASSERT_NE to stop on null.
    WareHouseView* openPanel()
    {
        view = WareHouseView::createFromCCB("ccb/ui/warehouse", nullptr);
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        // The extra reference keeps the view valid after it has left the scene, so a test can
        // still call getParent() on it once it is closed.
        view->retain();
        view->setAutoRemove(true);
        view->setPosition(root->getCenter());
        root->addSubView(view, GAME_LAYER_PANEL, 20);
        seconds(0.3f);
        grid = view->getItemView();
        EXPECT_NE(grid, nullptr);
        return view;
    }
    engine::Vec2 centreOfMember(const char* name) { return testing_support::centreOf(member(name, view)); }
    std::size_t stored() const { return std::size_t(player->getWarehouse()->getItemCount()); }
    bool dragging() const { return DragView::singleton()->getDragItem() != nullptr; }
    // A point in neither drop area, between the warehouse and the grid.
    engine::Vec2 between() const { return view->convertToWorldSpace(engine::Vec2(375, 840)); }
    // Leaves touch 1 down, so the drag is still running on return and the caller ends it. The way
    // is cut into six moves with a frame after each: from x = 0 to x = 60 they go to 10, 20 and on
    // to 60.
    void pressAndMove(const engine::Vec2& from, const engine::Vec2& to)
    {
        engine::EventDispatcher* touches = director->getEventDispatcher();
        touches->touchBegan(1, from);
        frames(1);
        for (int i = 1; i <= 6; ++i) {
            touches->touchMoved(1, engine::Vec2(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
            frames(1);
        }
    }

    WareHouseView* view = nullptr;
    ItemView* grid = nullptr;
};

TEST_F(WarehouseTest, ItemsGoIntoTheWarehouseByDragAndComeBackToTheBag)
{
    Item* flask = give(400001, 3);
    Item* sword = give(templatesOf(true).front());
    ASSERT_TRUE(flask && sword);
    // The sword is followed by this key through grid, bag and warehouse, so the key is read before
    // anything moves.
    const unsigned swordIK = sword->getIndexKey();
    ASSERT_NE(openPanel(), nullptr);
    listen("C_PACKAGE_CHANGE");
    // Pages count from 1 and buttons from 0: page 2 is button 1 and page 9 is button 8.
    for (int page = 2; page <= 9; ++page) {
        EXPECT_FALSE(view->getPageButton(page - 1)->isVisible()) << page;
        EXPECT_TRUE(view->getLockButton(page - 1)->isVisible()) << page;
    }
    EXPECT_EQ(view->getCell(0), nullptr);

    // Dropped between the areas nothing moves and the grid shows the sword again.
    dragTo(grid->findCellWithIK(swordIK), between());
    EXPECT_EQ(stored(), 0u);
    EXPECT_NE(grid->findCellWithIK(swordIK), nullptr);
    EXPECT_FALSE(dragging());

    dragTo(grid->findCellWithIK(swordIK), centreOfMember("drop_body_root"));
    EXPECT_EQ(stored(), 1u);
    EXPECT_FALSE(member("drop_body_root", view)->isVisible());
    ASSERT_NE(view->getCell(0), nullptr);
    EXPECT_EQ(view->getCell(0)->getItemIK(), swordIK);
    // The stored count changes with the drop itself, while the message and the grid's redraw are
    // checked after two frames.
    frames(2);
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_PACKAGE_CHANGE"), messages().end());
    EXPECT_EQ(grid->findCellWithIK(swordIK), nullptr);
    EXPECT_EQ(player->getPackage()->findItemWithIK(swordIK), nullptr);

    // Touching the stored sword highlights it and shows it in the detail panel.
    tapNode(view->getCell(0));
    // The highlight's tag carries the key of the selected item, and 0 once nothing is selected.
    EXPECT_EQ(unsigned(view->getHighlight()->getTag()), swordIK);
    EXPECT_EQ(labelText(member("item_name", grid)), sword->getDisplayName());

    // A warehouse cell dropped outside the bag area shows again; onto it, it goes back.
    dragTo(view->getCell(0), between());
    EXPECT_EQ(stored(), 1u);
    ASSERT_NE(view->getCell(0), nullptr);
    EXPECT_FALSE(dragging());
    // Without this the message from the first drop would satisfy the search after the second one.
    clearMessages();
    dragTo(view->getCell(0), centreOfMember("drop_pack_root"));
    EXPECT_EQ(stored(), 0u);
    EXPECT_EQ(view->getCell(0), nullptr);
    EXPECT_EQ(view->getHighlight()->getTag(), 0);
    frames(2);
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_PACKAGE_CHANGE"), messages().end());
    EXPECT_NE(grid->findCellWithIK(swordIK), nullptr);
}

TEST_F(WarehouseTest, ALockUnlocksTheNextPageOnceAndTheShownPageStays)
{
    ASSERT_NE(openPanel(), nullptr);
    const int gold = player->getGold();
    const int diamonds = player->getDiamond();
    const std::size_t boxes = layerSize(GAME_LAYER_MESSAGE);
    // A double tap on a lock asks once: the box takes the second tap.
    ASSERT_TRUE(tap(view->getLockButton(4)));
    ASSERT_TRUE(tap(view->getLockButton(4)));
    EXPECT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes + 1);
    MessageView* box = topMessageBox();
    ASSERT_NE(box, nullptr);
    tapNode(box->getButton(1));
    seconds(0.5f);
    // Lock 4 belongs to page 5, yet the next page in order opens: the count goes from 1 to 2,
    // button 1 appears and lock 4 stays.
    EXPECT_EQ(player->getWarehousePage(), 2);
    EXPECT_TRUE(player->getGold() < gold || player->getDiamond() < diamonds);
    EXPECT_TRUE(view->getPageButton(1)->isVisible());
    EXPECT_FALSE(view->getLockButton(1)->isVisible());
    EXPECT_TRUE(view->getLockButton(4)->isVisible());
    EXPECT_EQ(view->getCurrentPage(), 0);

    // Asked again after the box went, it asks again; at nine pages the refusal is shown.
    player->setWarehousePage(9);
    // Called for its effect of taking away earlier notices, so that the one entry expected below
    // is the refusal.
    notices();
    ASSERT_TRUE(tap(view->getLockButton(4)));
    box = topMessageBox();
    ASSERT_NE(box, nullptr);
    tapNode(box->getButton(1));
    seconds(0.5f);
    EXPECT_EQ(player->getWarehousePage(), 9);
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], codeText(218));
}

TEST_F(WarehouseTest, PagesShowTheirOwnTwelveAndAFullWarehouseRefuses)
{
    const std::vector<unsigned> pieces = templatesOf(true);
    player->setPackPage(3);
    player->setWarehousePage(2);
    // Thirteen pieces are one page of twelve and one more, which lands in cell 0 of the second
    // page. The index wraps round when there are fewer templates than pieces.
    for (int i = 0; i < 13; ++i)
        ASSERT_EQ(GameController::singleton()->feedbackPutItemInWarehouse(give(pieces[std::size_t(i) % pieces.size()])->getIndexKey()), 0)
            << i;
    Item* extra = give(pieces.front());
    ASSERT_NE(extra, nullptr);
    ASSERT_NE(openPanel(), nullptr);
    for (int j = 0; j < 12; ++j)
        EXPECT_NE(view->getCell(j), nullptr) << j;
    ASSERT_TRUE(tap(view->getPageButton(1)));
    EXPECT_EQ(view->getCurrentPage(), 1);
    EXPECT_NE(view->getCell(0), nullptr);
    for (int j = 1; j < 12; ++j)
        EXPECT_EQ(view->getCell(j), nullptr) << j;

    // Full at one page: the refusal is shown and the piece goes back to its grid cell.
    player->setWarehousePage(1);
    notices();
    dragTo(grid->findCellWithIK(extra->getIndexKey()), centreOfMember("drop_body_root"));
    EXPECT_EQ(stored(), 13u);
    EXPECT_NE(grid->findCellWithIK(extra->getIndexKey()), nullptr);
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], codeText(214));
}

TEST_F(WarehouseTest, ClosedMidDragTheStoredItemStaysAndNothingIsCarried)
{
    Item* sword = give(templatesOf(true).front());
    ASSERT_NE(sword, nullptr);
    ASSERT_EQ(GameController::singleton()->feedbackPutItemInWarehouse(sword->getIndexKey()), 0);
    ASSERT_NE(openPanel(), nullptr);
    ASSERT_NE(view->getCell(0), nullptr);
    pressAndMove(testing_support::centreOf(view->getCell(0)), centreOfMember("drop_pack_root"));
    ASSERT_TRUE(dragging());
    EXPECT_TRUE(member("drop_pack_root", view)->isVisible());
    GameController::singleton()->setResponseBack(0);
    // The back handler is called while touch 1 is still down, so the panel closes in the middle of
    // the drag.
    view->msg_C_COMMON_BACK(0, nullptr);
    seconds(0.5f);
    EXPECT_EQ(view->getParent(), nullptr);
    EXPECT_FALSE(dragging());
    // The finger lifts over the bag area after the panel has gone. This late release must not
    // complete the drop, so the sword stays stored.
    director->getEventDispatcher()->touchEnded(1, centreOfMember("drop_pack_root"));
    frames(2);
    EXPECT_EQ(stored(), 1u);
}

} // namespace
