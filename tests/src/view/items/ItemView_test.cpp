/*
 * Exercises the bag grid and the popups that work on bag items, using touches and taps on the real
 * layouts. The grid reports to a delegate, and the GridOwner used here writes each report as a
 * line in its log, so many tests compare that log with the gestures they made. A grid has to be
 * given its page and delegate, added to the scene and filled with resetPackageData() before its
 * cells can be looked up. Cells are found by an item's index key, and after a change of contents
 * the tests call updateItems() or resetPackageData() first. The popup suite checks that a window
 * acts once per answer and respects locked items.
 */
#include "src/view/items/ItemView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"
#include "src/view/frame/MessageView.h"
#include "support/templates.h"
#include "support/towerscreen.h"
#include "support/itemscreen.h"

namespace
{

using testing_support::GridOwner;
using testing_support::ItemScreenFixture;

class ItemGridTest : public ItemScreenFixture
{
protected:
    // Opens the grid on bag page 1, since page 0 is the worn page. Items given before this call
    // are in the cells when it returns; for later ones the test has to refresh the grid itself.
    ItemView* openGrid()
    {
        ItemView* grid = ItemView::createFromCCB("ccb/ui/item", nullptr);
        EXPECT_NE(grid, nullptr);
        if (!grid)
            return nullptr;
        grid->selectPage(1);
        grid->setDelegate(&owner);
        root->addSubView(grid, GAME_LAYER_PANEL, 20);
        grid->resetPackageData();
        frames(1);
        return grid;
    }
    // The shown cells of the page, by template id.
    static std::vector<unsigned> shownTemplates(ItemView* grid)
    {
        // A cell is counted when its key still leads to an Item, so empty cells drop out. Whether
        // the cell is visible is not looked at.
        std::vector<unsigned> ids;
        for (int i = 0; i < 20; ++i)
            if (PropItem* cell = grid->getCell(i))
                if (Item* item = EntityMgr::singleton()->getEntity<Item>(cell->getItemIK()))
                    ids.push_back(item->getTemplateID());
        return ids;
    }
    // Kept as a member so that the delegate lives beyond the test body, until TearDown has run.
    GridOwner owner;
};

// The worn page is named on its tab and under the grid; the bag's pages count from 1.
TEST_F(ItemGridTest, TheWornPageIsNamedAndNoPageCountsFromZero)
{
    ItemView* grid = ItemView::createFromCCB("ccb/ui/item", nullptr);
    ASSERT_NE(grid, nullptr);
    // Style 0 gives the worn page its tab; in the grid that openGrid() makes, the same button
    // stays hidden.
    grid->setPageStyle(0);
    grid->selectPage(0);
    grid->setDelegate(&owner);
    root->addSubView(grid, GAME_LAYER_PANEL, 20);
    grid->resetPackageData();
    grid->updateItems();
    frames(1);
    const std::string worn = NewLocalStringMgr::singleton()->getString("package_049");
    const std::string tab = NewLocalStringMgr::singleton()->getString("package_048");
    // Two missing texts would compare equal as empty strings, so both have to hold something
    // before the labels are checked against them.
    ASSERT_FALSE(worn.empty());
    ASSERT_FALSE(tab.empty());
    EXPECT_TRUE(grid->getPageButton(0)->isVisible());
    EXPECT_EQ(grid->getPageButton(0)->getText(), tab);
    EXPECT_EQ(labelText(member("page_label", grid)), worn);
    for (int page = 1; page <= 20; ++page)
        EXPECT_EQ(grid->getPageButton(page)->getText(), std::to_string(page)) << page;
    ASSERT_TRUE(tap(grid->getArrowButton(true)));
    EXPECT_EQ(grid->getCurrentPage(), 1);
    EXPECT_EQ(labelText(member("page_label", grid)), "1/" + std::to_string(player->getPackPage()));
}

TEST_F(ItemGridTest, PagesShowTwentyItemsAtATimeAndTheLockedPagesPromptTheUnlock)
{
    const std::vector<unsigned> kinds = templatesOf(false);
    ASSERT_FALSE(kinds.empty());
    // Twenty-five entries fill page 1 with 20 and leave 5 for page 2; the stack sizes run 1, 2, 3
    // in turn. The figures below need every give() to end as an entry of its own.
    for (int i = 0; i < 25; ++i)
        give(kinds[std::size_t(i) % kinds.size()], 1 + i % 3);
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(shownTemplates(grid).size(), 20u);
    EXPECT_EQ(labelText(member("page_label", grid)), "1/2");
    // Each page number shows either its tab or its lock: with two pages unlocked, 1 and 2 have
    // tabs and 3 to 20 have locks.
    for (int page = 1; page <= 20; ++page) {
        EXPECT_EQ(grid->getPageButton(page)->isVisible(), page <= 2) << page;
        EXPECT_EQ(grid->getLockButton(page)->isVisible(), page > 2) << page;
    }
    EXPECT_FALSE(grid->getPageButton(0)->isVisible());

    // The right arrow pages on; on the last unlocked page it asks for the next page's price.
    ASSERT_TRUE(tap(grid->getArrowButton(true)));
    EXPECT_EQ(grid->getCurrentPage(), 2);
    EXPECT_EQ(shownTemplates(grid).size(), 5u);
    EXPECT_EQ(labelText(member("page_label", grid)), "2/2");
    // The layer's size is taken first, so the check counts only the box that this tap adds.
    std::size_t boxes = layerSize(GAME_LAYER_MESSAGE);
    ASSERT_TRUE(tap(grid->getArrowButton(true)));
    EXPECT_EQ(grid->getCurrentPage(), 2);
    EXPECT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes + 1);
    ASSERT_NE(topMessageBox(), nullptr);
    // Button 2 declines the offer, so the bag keeps its 2 pages. Button 1 is the one that buys, as
    // the unlock test shows.
    tapNode(topMessageBox()->getButton(2));
    seconds(0.5f);
    EXPECT_EQ(player->getPackPage(), 2);

    // The left arrow on page 1 goes round to the last unlocked page; a tab goes straight there.
    ASSERT_TRUE(tap(grid->getPageButton(1)));
    EXPECT_EQ(grid->getCurrentPage(), 1);
    ASSERT_TRUE(tap(grid->getArrowButton(false)));
    EXPECT_EQ(grid->getCurrentPage(), 2);

    // With every page unlocked the right arrow on page 20 goes round to page 1 without asking.
    player->setPackPage(20);
    // setPackPage() changed the player alone; the grid is moved to page 20 and redrawn before its
    // arrow is used.
    grid->selectPage(20);
    grid->updateItems();
    boxes = layerSize(GAME_LAYER_MESSAGE);
    ASSERT_TRUE(tap(grid->getArrowButton(true)));
    EXPECT_EQ(grid->getCurrentPage(), 1);
    EXPECT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes);
}

TEST_F(ItemGridTest, UnlockingAPageChargesAndShowsTheNewTab)
{
    player->setGold(1000000);
    player->setDiamond(100000);
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    // Pages unlock in order whichever lock is tapped: the lock on page 5 sells page 3, the one
    // after the two already open. The grid stays on page 1.
    ASSERT_TRUE(tap(grid->getLockButton(5)));
    MessageView* box = topMessageBox();
    ASSERT_NE(box, nullptr);
    tapNode(box->getButton(1));
    seconds(0.5f);
    EXPECT_EQ(player->getPackPage(), 3);
    EXPECT_TRUE(grid->getPageButton(3)->isVisible());
    EXPECT_FALSE(grid->getLockButton(3)->isVisible());
    EXPECT_EQ(grid->getCurrentPage(), 1);
}

TEST_F(ItemGridTest, TouchSelectsTheItemAndAQuickSecondClickIsADoubleClick)
{
    const std::vector<unsigned> kinds = templatesOf(false);
    Item* potion = give(kinds[0], 3);
    ASSERT_NE(potion, nullptr);
    // Marked new so that the touch has something to clear.
    potion->setNew(true);
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    PropItem* cell = grid->findCellWithIK(potion->getIndexKey());
    ASSERT_NE(cell, nullptr);
    const std::string id = std::to_string(kinds[0]);
    // Nothing picked: no empty detail covers the screen.
    EXPECT_FALSE(member("detail", grid)->isVisible());

    tapNode(cell);
    EXPECT_TRUE(member("detail", grid)->isVisible());
    EXPECT_EQ(grid->getSelectItemIK(), potion->getIndexKey());
    EXPECT_FALSE(potion->isNew());
    EXPECT_EQ(labelText(member("item_name", grid)), potion->getDisplayName());
    EXPECT_TRUE(member("icon_root", grid)->isVisible());
    // The second tap comes 0.2 seconds after the first and makes a double click. The third is as
    // quick but starts a new pair, so it is a plain click, and the fourth comes 0.8 seconds later,
    // too late to complete that pair.
    later(0.2);
    tapNode(cell);
    later(0.2);
    tapNode(cell);
    later(0.8);
    tapNode(cell);
    // A touch on the item already highlighted reports no second touch; the clicks count in pairs.
    const std::vector<std::string> expected = { "touch " + id, "click " + id, "double " + id, "click " + id,
        "click " + id };
    EXPECT_EQ(owner.log, expected);
}

TEST_F(ItemGridTest, ADragHandsTheItemToTheOwnerAndARefusedOrCancelledDropShowsItAgain)
{
    Item* sword = give(templatesOf(true)[0]);
    ASSERT_NE(sword, nullptr);
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    PropItem* cell = grid->findCellWithIK(sword->getIndexKey());
    ASSERT_NE(cell, nullptr);
    const engine::Vec2 outside(375, 1200);
    const std::string drop = "drop " + std::to_string(sword->getTemplateID());

    // take is the owner's answer to the drop, and cancel ends the touch as cancelled instead of
    // lifted. The last two fields say whether the cell is visible again and whether the owner was
    // asked about the drop at all.
    struct Case {
        const char* name;
        bool take;
        bool cancel;
        bool shownAfter;
        bool dropReported;
    };
    // The taken drop has to come last, because it leaves the cell hidden and no further drag could
    // start from it. The cancelled case sets take to true to show that the owner is not even
    // asked.
    const Case cases[] = {
        { "refused drop", false, false, true, true },
        { "cancelled touch", true, true, true, false },
        { "taken drop", true, false, false, true },
    };
    // Nothing of a stack shown with a display count of 0 can be dragged out.
    Item* flask = give(400001, 2);
    ASSERT_NE(flask, nullptr);
    flask->setDisplayCount(0);
    grid->resetPackageData();
    ASSERT_NE(grid->findCellWithIK(flask->getIndexKey()), nullptr);
    dragTo(grid->findCellWithIK(flask->getIndexKey()), outside);
    EXPECT_EQ(owner.dragging, 0);
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "drop 400001"), 0);
    // The grid was filled again with the flask in it, so the sword's cell is looked up afresh.
    cell = grid->findCellWithIK(sword->getIndexKey());
    ASSERT_NE(cell, nullptr);

    for (const Case& c : cases) {
        owner.log.clear();
        owner.dragging = 0;
        owner.takeDrops = c.take;
        dragTo(cell, outside, c.cancel);
        // The owner hears of the drag itself in all three cases, whatever becomes of the drop.
        EXPECT_GT(owner.dragging, 0) << c.name;
        EXPECT_FALSE(grid->isDragging()) << c.name;
        EXPECT_EQ(cell->isVisible(), c.shownAfter) << c.name;
        EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), drop), c.dropReported ? 1 : 0) << c.name;
        // No click comes of a drag.
        EXPECT_EQ(std::count_if(owner.log.begin(), owner.log.end(),
                      [](const std::string& line) { return line.rfind("click", 0) == 0 || line.rfind("double", 0) == 0; }),
            0)
            << c.name;
        // The drag view is shared through its singleton, so an item left in it would carry over
        // into the next drag.
        EXPECT_EQ(DragView::singleton()->getDragItem(), nullptr) << c.name;
    }
}

TEST_F(ItemGridTest, AGridLeavingTheSceneMidDragGivesTheItemBackToItsCell)
{
    Item* sword = give(templatesOf(true)[0]);
    ASSERT_NE(sword, nullptr);
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    PropItem* cell = grid->findCellWithIK(sword->getIndexKey());
    ASSERT_NE(cell, nullptr);
    engine::Vec2 start = testing_support::centreOf(cell);
    engine::EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, start);
    frames(1);
    // Four steps of 60 move the finger 240 up, enough to start the drag, and the finger is left
    // down on purpose.
    for (int i = 1; i <= 4; ++i) {
        touches->touchMoved(1, engine::Vec2(start.x, start.y + 60.0f * float(i)));
        frames(1);
    }
    ASSERT_TRUE(grid->isDragging());
    EXPECT_FALSE(cell->isVisible());
    // The extra reference keeps the grid and its cell alive after they leave the scene, so both
    // can still be examined. The release() at the end balances it.
    grid->retain();
    grid->removeFromParent();
    EXPECT_FALSE(grid->isDragging());
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(DragView::singleton()->getDragItem(), nullptr);
    // The finger lifts after the grid has gone, and that must not reach the owner as a drop.
    touches->touchEnded(1, engine::Vec2(start.x, start.y + 240.0f));
    frames(1);
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "drop " + std::to_string(sword->getTemplateID())), 0);
    grid->release();
}

TEST_F(ItemGridTest, TakenAndGivenBackKeysHideAndShowTheItem)
{
    const std::vector<unsigned> kinds = templatesOf(false);
    Item* stack = give(kinds[0], 5);
    ASSERT_NE(stack, nullptr);
    // Taking one piece out of a stack makes sense only for a template that stacks.
    ASSERT_GE(stack->getTemplate()->getOverlap(), 2);
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    const unsigned ik = stack->getIndexKey();
    // The display count follows the pieces taken, 5 - 1 = 4. A count of 0 then takes the whole
    // entry off the grid, and giving back 1 returns it with 5 shown. updateItems() has to run
    // after each call before the cells are looked up.
    grid->removeCurrentItemIK(ik, 1);
    grid->updateItems();
    EXPECT_EQ(stack->getDisplayCount(), 4);
    EXPECT_NE(grid->findCellWithIK(ik), nullptr);
    grid->removeCurrentItemIK(ik, 0);
    grid->updateItems();
    EXPECT_EQ(grid->findCellWithIK(ik), nullptr);
    grid->addCurrentItemIK(ik, 1);
    grid->updateItems();
    ASSERT_NE(grid->findCellWithIK(ik), nullptr);
    EXPECT_EQ(stack->getDisplayCount(), 5);
    EXPECT_EQ(labelText(testing_support::findNode(grid->findCellWithIK(ik), "num")), "5");
}

TEST_F(ItemGridTest, SellSelectionSkipsLockedItemsAndSellsThePickedOnes)
{
    const std::vector<unsigned> swords = templatesOf(true);
    Item* a = give(swords[0]);
    // The remainder falls back to the first template when there is only one, so the index stays in
    // range.
    Item* b = give(swords[1 % swords.size()]);
    Item* locked = give(swords[0]);
    ASSERT_TRUE(a && b && locked);
    locked->setLocked(true);
    // Starting from 0 lets the final gold be compared with the price directly.
    player->setGold(0);
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    grid->setPageStyle(2);
    ASSERT_TRUE(tap(grid->getSellButton(1)));
    EXPECT_EQ(grid->getOpState(), ITEM_VIEW_STATE_SELL);
    EXPECT_TRUE(member("confirm_node", grid)->isVisible());
    EXPECT_FALSE(member("sell_node", grid)->isVisible());
    EXPECT_EQ(labelText(member("coin_value", grid)), "0");
    auto* confirm = grid->getConfirmButton(2);
    ASSERT_NE(confirm, nullptr);
    // With nothing picked there is nothing to sell, so the button stays disabled until the first
    // pick.
    EXPECT_FALSE(confirm->isEnabled());

    // The locked sword cannot be picked; a drag in this state moves nothing.
    tapNode(grid->findCellWithIK(locked->getIndexKey()));
    EXPECT_TRUE(grid->getSelection().empty());
    EXPECT_FALSE(grid->findCellWithIK(locked->getIndexKey())->getChecked());
    tapNode(grid->findCellWithIK(a->getIndexKey()));
    tapNode(grid->findCellWithIK(b->getIndexKey()));
    EXPECT_EQ(grid->getSelection().size(), 2u);
    EXPECT_TRUE(confirm->isEnabled());
    // The price is worked out while both swords are still in the bag; it serves for the label now
    // and for the gold after the sale.
    const int price = a->getSellGold() + b->getSellGold();
    EXPECT_EQ(labelText(member("coin_value", grid)), std::to_string(price));

    // Paging keeps the selection.
    ASSERT_TRUE(tap(grid->getPageButton(2)));
    ASSERT_TRUE(tap(grid->getPageButton(1)));
    EXPECT_TRUE(grid->findCellWithIK(a->getIndexKey())->getChecked());

    // The key is kept for the lookup after the sale, which should leave the locked sword as the
    // one entry of three.
    const unsigned lockedIK = locked->getIndexKey();
    tapNode(confirm);
    EXPECT_EQ(grid->getOpState(), ITEM_VIEW_STATE_NORMAL);
    EXPECT_TRUE(member("sell_node", grid)->isVisible());
    EXPECT_FALSE(member("confirm_node", grid)->isVisible());
    EXPECT_EQ(player->getGold(), price);
    EXPECT_EQ(bagSize(), 1u);
    EXPECT_NE(player->getPackage()->findItemWithIK(lockedIK), nullptr);
    // The owner gets one report for the whole sale and not one for each of the two items.
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "sold"), 1);
}

TEST_F(ItemGridTest, CancellingAJunkSelectionRemovesNothing)
{
    give(templatesOf(true)[0]);
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(tap(grid->getJunkButton(1)));
    EXPECT_EQ(grid->getOpState(), ITEM_VIEW_STATE_JUNK);
    // Junked items bring no gold, so this state shows no coin total.
    EXPECT_FALSE(member("coin_node", grid)->isVisible());
    tapNode(grid->getCell(0));
    EXPECT_EQ(grid->getSelection().size(), 1u);
    // Button 1 of the confirm pair cancels; button 2, used in the selling test, carries the action
    // out. Cancelling also empties the selection.
    ASSERT_TRUE(tap(grid->getConfirmButton(1)));
    EXPECT_EQ(grid->getOpState(), ITEM_VIEW_STATE_NORMAL);
    EXPECT_TRUE(grid->getSelection().empty());
    EXPECT_EQ(bagSize(), 1u);
    EXPECT_TRUE(member("junk_node", grid)->isVisible());
}

TEST_F(ItemGridTest, UnlockingInsideAnEndlessMapIsRefused)
{
    ItemView* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    testing_support::TowerScreen tower;
    GameController* gc = GameController::singleton();
    MapTemplate* endless = testing_support::addMapTemplate({ { "ID", "10001" }, { "Generate", "0" },
        { "Content", "0" }, { "Floor", "1" }, { "Level", "1" }, { "Width", "1" }, { "FloorName", "floor_1" } });
    // The template is set before the tower opens, and the assertion below confirms that the
    // controller then counts as inside an endless map. Without that the lock would make its usual
    // offer.
    gc->getGameMap()->setTemplate(endless);
    tower.open();
    ASSERT_TRUE(gc->isInEndlessMap());
    notices();
    std::size_t boxes = layerSize(GAME_LAYER_MESSAGE);
    ASSERT_TRUE(tap(grid->getLockButton(7)));
    // The refusal is a notice alone: no box is added and the last notice is code 298.
    EXPECT_EQ(layerSize(GAME_LAYER_MESSAGE), boxes);
    const std::vector<std::string> shown = notices();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), codeText(298));
    tower.close();
    // The map is reached through the controller singleton, so the template is taken off again and
    // does not stay set for later tests.
    gc->getGameMap()->setTemplate(nullptr);
}

} // namespace

namespace
{

using testing_support::ItemScreenFixture;

class BagPopupTest : public ItemScreenFixture
{
protected:
    // Gives the first equipment template of that quality, or 0 when there is none.
    unsigned pieceOfQuality(int quality) const
    {
        std::vector<unsigned> ids = templatesOf(true, quality);
        return ids.empty() ? 0 : ids[0];
    }
};

TEST_F(BagPopupTest, TheFullBagNoticeTakesOneAnswerAndTheBackKeyCancels)
{
    Item* sword = give(pieceOfQuality(1));
    ASSERT_NE(sword, nullptr);
    struct Case {
        const char* name;
        bool byBack;
        // The back level already claimed when the message arrives. At 0 the notice answers the
        // key; at 20 it leaves the key alone and stays open.
        int claimedLevel;
        int confirms, cancels;
        bool closed;
    };
    const Case cases[] = {
        { "confirm tapped twice", false, 0, 1, 0, true },
        { "back key", true, 0, 0, 1, true },
        { "back key already claimed", true, 20, 0, 0, false },
    };
    for (const Case& c : cases) {
        int confirms = 0;
        int cancels = 0;
        // The callbacks hold references to the two counters of this round, so a notice that stays
        // open has to be removed before the round ends.
        CleanNoticeView* notice = CleanNoticeView::showWithItem(sword, [&] { ++confirms; }, [&] { ++cancels; });
        ASSERT_NE(notice, nullptr) << c.name;
        frames(1);
        EXPECT_EQ(notice->getParent(), root->getLayer(GAME_LAYER_PANEL)) << c.name;
        EXPECT_EQ(notice->getName(), "clean");
        EXPECT_EQ(labelText(member("item_name", notice)), sword->getDisplayName()) << c.name;
        if (c.byBack) {
            GameController::singleton()->setResponseBack(c.claimedLevel);
            post("C_POPUP_BACK");
            frames(1);
            // The message is posted twice, like the two taps on confirm, to show that a second
            // answer is not counted.
            post("C_POPUP_BACK");
            frames(1);
        } else {
            RichButton* confirm = dynamic_cast<RichButton*>(member("confirm_button", notice));
            ASSERT_NE(confirm, nullptr);
            tapNode(confirm);
            tapNode(confirm);
        }
        seconds(0.5f);
        EXPECT_EQ(confirms, c.confirms) << c.name;
        EXPECT_EQ(cancels, c.cancels) << c.name;
        bool stillThere = false;
        // Only addresses are compared here, because a notice that closed may already be destroyed.
        for (engine::Node* child : root->getLayer(GAME_LAYER_PANEL)->getChildren())
            stillThere = stillThere || child == notice;
        EXPECT_EQ(stillThere, !c.closed) << c.name;
        if (stillThere)
            notice->removeFromParent();
        // The claim level belongs to the controller and would otherwise carry over past this case.
        GameController::singleton()->setResponseBack(0);
    }
}

TEST_F(BagPopupTest, TheBatchWindowOffersUnlockedEquipmentOfTheCheckedQualitiesAndActsOnce)
{
    // One item for each rule: two qualities to switch between, a locked piece of the first
    // quality, and a stack that is no equipment. Only common and fine can ever be offered.
    Item* common = give(pieceOfQuality(1));
    Item* fine = give(pieceOfQuality(2));
    Item* locked = give(pieceOfQuality(1));
    Item* potion = give(400001, 2);
    ASSERT_TRUE(common && fine && locked && potion);
    locked->setLocked(true);
    std::vector<std::vector<unsigned>> confirmed;
    std::vector<std::size_t> summaries;
    // No filter from the caller: the window itself never offers a locked item.
    BatchSellView* window = BatchSellView::showWithTitle(
        "title",
        [&](const std::vector<unsigned>& keys) {
            // Records how many keys the window passed each time it asked for its summary text; the
            // last entry shows what the summary was built from.
            summaries.push_back(keys.size());
            return std::to_string(keys.size());
        },
        [&](const std::vector<unsigned>& keys) { confirmed.push_back(keys); }, nullptr);
    ASSERT_NE(window, nullptr);
    frames(1);
    // The window starts with quality 1 checked and quality 2 not, so common is the only choice.
    EXPECT_EQ(window->getChosenKeys(), std::vector<unsigned>({ common->getIndexKey() }));
    ASSERT_TRUE(tap("qual_button_2", window));
    EXPECT_EQ(window->getChosenKeys().size(), 2u);
    // Each button toggles its own quality: 1 goes off, then 2 goes off as well, which leaves no
    // keys and a disabled confirm button.
    ASSERT_TRUE(tap("qual_button_1", window));
    ASSERT_TRUE(tap("qual_button_2", window));
    EXPECT_TRUE(window->getChosenKeys().empty());
    auto* confirm = dynamic_cast<RichButton*>(member("confirm_button", window));
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(summaries.back(), 0u);
    ASSERT_TRUE(tap("qual_button_1", window));
    tapNode(confirm);
    // The second tap arrives at once, before the window has had time to close, and must not run
    // the callback again.
    tapNode(confirm);
    seconds(0.5f);
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0], std::vector<unsigned>({ common->getIndexKey() }));
}

TEST_F(BagPopupTest, SellingByQualityFromTheGridSellsWhatTheWindowChose)
{
    Item* common = give(pieceOfQuality(1));
    Item* locked = give(pieceOfQuality(1));
    ASSERT_TRUE(common && locked);
    locked->setLocked(true);
    player->setGold(0);
    testing_support::GridOwner owner;
    ItemView* grid = ItemView::createFromCCB("ccb/ui/item", nullptr);
    ASSERT_NE(grid, nullptr);
    grid->setPageStyle(2);
    grid->setDelegate(&owner);
    root->addSubView(grid, GAME_LAYER_PANEL, 20);
    grid->resetPackageData();
    frames(1);
    // Read before the sale, while the sword is still in the bag.
    const int price = common->getSellGold();
    ASSERT_TRUE(tap(grid->getSellButton(2)));
    BatchSellView* window = nullptr;
    // The grid opens the window itself and hands back no pointer, so it is found by type among the
    // children of the panel layer.
    for (engine::Node* child : root->getLayer(GAME_LAYER_PANEL)->getChildren())
        if (auto* w = dynamic_cast<BatchSellView*>(child))
            window = w;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(labelText(member("title_label", window)), text("package_029"));
    // Quality 1 is checked from the start, so confirming at once sells the unlocked sword and
    // leaves the locked one.
    ASSERT_TRUE(tap("confirm_button", window));
    seconds(0.5f);
    EXPECT_EQ(player->getGold(), price);
    EXPECT_EQ(bagSize(), 1u);
    EXPECT_NE(std::find(owner.log.begin(), owner.log.end(), "sold"), owner.log.end());
    // The reset report comes after the sale, so the owner hears last that the grid's contents were
    // set anew.
    EXPECT_EQ(owner.log.back(), "reset");
}

} // namespace
