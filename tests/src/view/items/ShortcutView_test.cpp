/*
 * Tests the picker that puts usable bag items on the three quick-bar slots, driving it by taps and
 * drags and reading the result from the player and the picker's cells. The fixture places three
 * plain nodes as drop targets and gives the view a callback that turns a drop point into a slot.
 * The picker groups the bag by item kind and rebuilds its entries after a package notification and
 * a few frames. Double clicks are timed explicitly, so the pauses between taps are part of each
 * case.
 */
#include "src/view/items/ShortcutView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/itemscreen.h"
#include "support/templates.h"
#include "support/towerscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

// Connects the picker to the player: the view reports where an item was dropped, and the fixture's
// callback decides whether a slot was hit and stores the item id there.
class QuickBarTest : public ItemScreenFixture
{
protected:
    void SetUp() override
    {
        ItemScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        tower.open();
        // Three quick-bar slots along the bottom, as the tower screen has them.
        for (int slot = 0; slot < 3; ++slot) {
            engine::Node* node = engine::Node::create();
            node->setContentSize(engine::Size(110, 110));
            // The slots start at x 200, 330 and 460. With a width of 110 this leaves 20 units
            // between neighbours, so a point can hit at most one of them.
            node->setPosition(engine::Vec2(200 + 130 * slot, 20));
            root->getLayer(GAME_LAYER_PANEL)->addChild(node);
            slots[slot] = node;
        }
    }
    void TearDown() override
    {
        // The view is let go before the tower it was opened over is closed.
        engine::safeRelease(view);
        tower.close();
        ItemScreenFixture::TearDown();
    }
    ShortcutView* openPicker()
    {
        // The bag fills empty quick-bar slots with what it takes in: each case starts with none.
        for (int slot = 0; slot < 3; ++slot)
            player->setShortcutItemID(slot, 0);
        view = ShortcutView::createFromCCB("ccb/ui/quickpropsbar", nullptr);
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        view->retain();
        view->setAutoRemove(true);
        view->setPosition(engine::Vec2(375, 760));
        // Returns true when a slot took the item and false for a drop beside them. It captures the
        // fixture, which keeps its own reference to the view until TearDown.
        view->setDropCall([this](unsigned id, const engine::Vec2& point) {
            for (int slot = 0; slot < 3; ++slot) {
                if (nodeContainsWorldPoint(slots[slot], point)) {
                    player->setShortcutItemID(slot, id);
                    return true;
                }
            }
            return false;
        });
        root->addSubView(view, GAME_LAYER_PANEL, 20);
        view->open();
        seconds(0.3f);
        return view;
    }
    // Shipped templates usable in the tower, in id order.
    static std::vector<unsigned> usableTemplates()
    {
        std::vector<unsigned> ids;
        for (const auto& entry : EntityMgr::singleton()->getTemplates("ItemTemplate")) {
            // Entries that are not item templates give null here and are passed over.
            auto* temp = dynamic_cast<ItemTemplate*>(entry.second);
            if (temp && temp->canUseInTower())
                ids.push_back(entry.first);
        }
        return ids;
    }
    bool dragging() const { return DragView::singleton()->getDragItem() != nullptr; }
    // The gap is the time between the two taps, which decides whether they count as a pair.
    void doubleClick(PropItem* cell, double gap)
    {
        tapNode(cell);
        later(gap);
        tapNode(cell);
    }

    testing_support::TowerScreen tower;
    // Not retained by the test; the panel layer holds them as children.
    engine::Node* slots[3] = {};
    ShortcutView* view = nullptr;
};

// Checks the grouping with one kind, then the paging with thirteen, one more than a page holds.
TEST_F(QuickBarTest, StacksOfOneKindMakeOneEntryAndThePagesHoldTwelve)
{
    ASSERT_NE(openPicker(), nullptr);
    // An empty list hides every cell and both arrows.
    for (int j = 0; j < 12; ++j)
        EXPECT_EQ(view->getCell(j), nullptr) << j;
    EXPECT_FALSE(member("left_button", view)->isVisible());
    EXPECT_FALSE(member("right_button", view)->isVisible());

    give(400001, 5);
    give(400001, 5);
    give(400001, 2);
    GameController::singleton()->notifyPackageChange();
    frames(2);
    ASSERT_EQ(view->getEntries().size(), 1u);
    ASSERT_NE(view->getCell(0), nullptr);
    EXPECT_EQ(view->getCell(0)->getAsset().id, 400001u);
    // Three stacks of 5, 5 and 2 have to appear as one entry with the count 12.
    EXPECT_EQ(view->getCell(0)->getAsset().count, 12);

    // Thirteen kinds: the shipped ones and as many more drinks as it takes.
    std::vector<unsigned> usable = usableTemplates();
    // Adds made-up templates from id 990001 on until there are thirteen usable kinds. With ten
    // shipped ones it would add 990001 to 990003.
    for (unsigned id = 990001; usable.size() < 13; ++id) {
        testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
            { { "ID", std::to_string(id) }, { "ItemName", "item_400001" }, { "Type", "40" }, { "Quality", "1" },
                { "UseEffect", "1" }, { "CanStack", "20" } });
        usable.push_back(id);
    }
    player->setPackPage(3);
    // The stacks of 400001 from the first half are still in the bag, so exactly thirteen entries
    // also means that 400001 is among these kinds.
    for (std::size_t i = 0; i < 13; ++i)
        give(usable[i]);
    GameController::singleton()->notifyPackageChange();
    frames(2);
    ASSERT_EQ(view->getEntries().size(), 13u);
    EXPECT_FALSE(member("left_button", view)->isVisible());
    EXPECT_TRUE(member("right_button", view)->isVisible());
    ASSERT_TRUE(tap("right_button", view));
    EXPECT_EQ(view->getCurrentPage(), 1);
    ASSERT_NE(view->getCell(0), nullptr);
    // Pages count from 0 and hold twelve, so entry 12 is the first and only one on page 1, in cell
    // 0.
    EXPECT_EQ(view->getCell(0)->getAsset().id, view->getEntries()[12].item_id);
    for (int j = 1; j < 12; ++j)
        EXPECT_EQ(view->getCell(j), nullptr) << j;
    EXPECT_TRUE(member("left_button", view)->isVisible());
    EXPECT_FALSE(member("right_button", view)->isVisible());
}

// Follows one entry through a tap, a miss, a drop on slot 2 and a drop on slot 0. The kind may sit
// on one slot only, so the last drop has to empty slot 2.
TEST_F(QuickBarTest, AnEntryDraggedOntoASlotGoesOnTheQuickBar)
{
    give(400001, 3);
    give(400002, 2);
    ASSERT_NE(openPicker(), nullptr);
    ASSERT_EQ(view->getEntries().size(), 2u);
    // Touched, it is described.
    tapNode(view->getCell(1));
    EXPECT_TRUE(member("desc_root", view)->isVisible());
    // The tag is the index of the described entry, and -1 after a successful drop means none.
    EXPECT_EQ(view->getHighlight()->getTag(), 1);

    // Dropped beside the slots it stays in the picker and the bar stays empty.
    dragTo(view->getCell(1), engine::Vec2(40, 40));
    // Empty slots hold id 0, so a sum of 0 covers all three in one check.
    EXPECT_EQ(player->getShortcutItemID(0) + player->getShortcutItemID(1) + player->getShortcutItemID(2), 0u);
    ASSERT_NE(view->getCell(1), nullptr);
    EXPECT_FALSE(dragging());

    dragTo(view->getCell(1), testing_support::centreOf(slots[2]));
    EXPECT_EQ(player->getShortcutItemID(2), 400002u);
    EXPECT_EQ(view->getHighlight()->getTag(), -1);
    // The bar stores only the item id. The items remain in the bag, and so does their entry in the
    // picker.
    EXPECT_NE(view->getCell(1), nullptr);
    EXPECT_FALSE(dragging());
    // The same kind on another slot leaves the first one.
    dragTo(view->getCell(1), testing_support::centreOf(slots[0]));
    EXPECT_EQ(player->getShortcutItemID(0), 400002u);
    EXPECT_EQ(player->getShortcutItemID(2), 0u);
}

// Two taps count as a double click only on the same cell and close enough in time: 0.2 seconds
// apart works, 0.6 does not.
TEST_F(QuickBarTest, ADoubleClickUsesOneItemAndTheLastOneTakesItsEntryAway)
{
    give(400001, 2);
    give(400002, 1);
    player->setCurHP(1);
    ASSERT_NE(openPicker(), nullptr);
    listen("C_PACKAGE_CHANGE");
    // Too slow, or on two cells, is no double click.
    doubleClick(view->getCell(0), 0.6);
    // These taps are quick enough but change the cell from 1 to 0, so no item may be used.
    tapNode(view->getCell(1));
    later(0.2);
    tapNode(view->getCell(0));
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001), 2);

    // The last tap above was on cell 0. The pause keeps it from pairing with the first tap of the
    // next double click.
    later(2);
    doubleClick(view->getCell(0), 0.2);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001), 1);
    frames(2);
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_PACKAGE_CHANGE"), messages().end());
    ASSERT_NE(view->getCell(0), nullptr);
    EXPECT_EQ(view->getCell(0)->getAsset().count, 1);
    // A third quick click starts a new pair.
    later(0.2);
    // Only 0.2 seconds after the pair that used an item. If the second tap of that pair still
    // counted, this one would use up the last item.
    tapNode(view->getCell(0));
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001), 1);

    player->setCurHP(1);
    later(2);
    doubleClick(view->getCell(0), 0.2);
    frames(2);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001), 0);
    // With the last 400001 gone, the entry of 400002 moves up from index 1 to 0 and cell 1 becomes
    // empty.
    ASSERT_EQ(view->getEntries().size(), 1u);
    EXPECT_EQ(view->getEntries()[0].item_id, 400002u);
    EXPECT_EQ(view->getCurrentPage(), 0);
    EXPECT_EQ(view->getCell(1), nullptr);
}

// A battle message arrives while an entry is held over slot 0. The picker has to close and end the
// drag, and the later release must not reach the quick bar.
TEST_F(QuickBarTest, ABattleMidDragClosesThePickerAndNothingIsCarried)
{
    give(400001, 2);
    ASSERT_NE(openPicker(), nullptr);
    const engine::Vec2 from = testing_support::centreOf(view->getCell(0));
    const engine::Vec2 to = testing_support::centreOf(slots[0]);
    engine::EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, from);
    frames(1);
    for (int i = 1; i <= 6; ++i) {
        // Six even steps with a frame after each; the sixth ends exactly on the slot's centre.
        touches->touchMoved(1, engine::Vec2(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
        frames(1);
    }
    ASSERT_TRUE(dragging());
    post("C_ENTER_BATTLE");
    seconds(0.5f);
    EXPECT_EQ(view->getParent(), nullptr);
    EXPECT_FALSE(dragging());
    touches->touchEnded(1, to);
    frames(2);
    EXPECT_EQ(player->getShortcutItemID(0), 0u);
}

} // namespace
