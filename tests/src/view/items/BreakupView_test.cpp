/*
 * Drives the break-up panel with drags, taps and stepped frames, then checks the bag, the notices
 * and the touch capture. Each test fills the bag with swords of chosen qualities first and then
 * calls open(), which sets the panel and grid that the helpers and checks share. Pieces reach the
 * slots by a drag or by the automatic mode, and ok_button starts a cycle that breaks them up only
 * at its end. The tests step 1.0 second to stay inside a cycle and 2.2 seconds to pass its end.
 */
#include "src/view/items/BreakupView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mylib/component/CaptureView.h"
#include "CraftingPanelFixture.h"

namespace
{

constexpr unsigned kSword = 100001;

class BreakupViewTest : public testing_support::CraftingPanelFixture
{
protected:
    // Makes one sword per entry, in the order given, so pieces[i] has qualities[i]. bag() sets
    // only qualities above 0; a 0 here would keep whatever the new item starts with.
    std::vector<Item*> swords(const std::vector<int>& qualities)
    {
        std::vector<Item*> made;
        for (int quality : qualities)
            made.push_back(bag(kSword, 1, quality));
        return made;
    }
    void open()
    {
        panel = openPanel<BreakupView>("ccb/ui/decompose");
        ASSERT_NE(panel, nullptr);
        grid = panel->getItemView();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->getCurrentPage(), 1) << "the panel opens on the first bag page";
    }
    // A member missing from the layout counts as not shown, so only a true result proves that the
    // name exists.
    bool shown(const std::string& name) { return member(name, panel) && member(name, panel)->isVisible(); }
    bool owned(unsigned ik) const { return player->findItemWithIK(ik, nullptr) != nullptr; }
    static std::vector<unsigned> keysOf(const std::vector<Item*>& items)
    {
        std::vector<unsigned> keys;
        for (Item* item : items)
            keys.push_back(item->getIndexKey());
        return keys;
    }
    // Compares whole lines: the message name followed by the npc, anim0 and anim1 fields that
    // SetUp asked listen() to record.
    bool posted(const std::string& line) const
    {
        return std::find(messages().begin(), messages().end(), line) != messages().end();
    }

    BreakupView* panel = nullptr;
    ItemView* grid = nullptr;
};

TEST_F(BreakupViewTest, PiecesDraggedIntoTheSlotsAreBrokenUpWhenTheCycleEnds)
{
    std::vector<Item*> pieces = swords({ 2, 3, 3 });
    // The keys are read while the pieces exist; after the cycle the checks look them up by key and
    // leave the pointers of broken pieces alone.
    const std::vector<unsigned> keys = keysOf(pieces);
    open();
    ASSERT_TRUE(dragFromGrid(grid, pieces[0], "drop_up_root", panel));
    ASSERT_TRUE(dragFromGrid(grid, pieces[1], "drop_up_root", panel));
    EXPECT_EQ(panel->getWaitItem(0), pieces[0]);
    EXPECT_EQ(panel->getWaitItem(1), pieces[1]);
    EXPECT_TRUE(shown("mate_node_2"));
    EXPECT_FALSE(shown("item_node_3"));
    EXPECT_EQ(cellOf(grid, pieces[0]), nullptr);

    clearMessages();
    ASSERT_TRUE(tap("ok_button", panel));
    EXPECT_TRUE(panel->isRunning());
    EXPECT_TRUE(shown("stop_button"));
    EXPECT_FALSE(shown("ok_button"));
    // While the cycle runs only the stop button answers.
    ASSERT_TRUE(tap("auto_button", panel));
    EXPECT_FALSE(dynamic_cast<CheckButton*>(member("auto_button", panel))->getChecked());
    seconds(2.2f);
    EXPECT_FALSE(owned(keys[0]));
    EXPECT_FALSE(owned(keys[1]));
    EXPECT_TRUE(owned(keys[2])) << "exactly the two placed pieces";
    EXPECT_GT(player->findItemCountWithID(400030) + player->findItemCountWithID(400031), 0);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0], NewLocalStringMgr::singleton()->getString("useful_046"));
    EXPECT_TRUE(posted("C_CAMP_NPC_ANIM npc=breakup anim0=ing1 anim1=stand"));
    EXPECT_FALSE(panel->isRunning());
    EXPECT_FALSE(CaptureView::singleton()->isVisible());
    EXPECT_TRUE(shown("ok_button"));
    EXPECT_FALSE(shown("item_node_1"));
}

TEST_F(BreakupViewTest, TheAutomaticModeTakesTheLowestQualitiesFirstUntilNothingIsLeft)
{
    // Two swords of quality 2, three of 3 and three of 4. The first cycle takes 2, 2, 3, 3, 3 and
    // leaves 4, 4, 4 for the second, which fits five slots.
    std::vector<Item*> pieces = swords({ 4, 2, 3, 4, 3, 2, 4, 3 });
    const std::vector<unsigned> keys = keysOf(pieces);
    open();
    ASSERT_TRUE(tap("auto_button", panel));
    for (int i = 0; i < BreakupView::kSlots; ++i) {
        ASSERT_NE(panel->getWaitItem(i), nullptr) << i;
        EXPECT_LE(panel->getWaitItem(i)->getQuality(), 3) << i;
    }
    ASSERT_TRUE(tap("ok_button", panel));
    seconds(2.2f);
    EXPECT_TRUE(panel->isRunning()) << "the next cycle runs by itself";
    int waiting = 0;
    for (int i = 0; i < BreakupView::kSlots; ++i)
        if (Item* item = panel->getWaitItem(i)) {
            ++waiting;
            EXPECT_EQ(item->getQuality(), 4);
        }
    EXPECT_EQ(waiting, 3);
    // The second cycle empties the bag, so the automatic mode has nothing to place, stops, and
    // gives code 265 as its last notice.
    seconds(2.2f);
    EXPECT_FALSE(panel->isRunning());
    for (unsigned key : keys)
        EXPECT_FALSE(owned(key));
    ASSERT_FALSE(notices().empty());
    EXPECT_EQ(notices().back(), codeText(265));
}

TEST_F(BreakupViewTest, LockedPiecesAreNotOfferedAndARefusedDropSaysWhy)
{
    std::vector<Item*> pieces = swords({ 3, 1 });
    pieces[0]->setLocked(true);
    open();
    EXPECT_EQ(cellOf(grid, pieces[0]), nullptr);
    ASSERT_NE(cellOf(grid, pieces[1]), nullptr);
    struct Case {
        Item* item;
        int code;
    };
    // onDropItem is called directly because the locked piece has no grid cell to drag from. The
    // notices are cleared for each case, so the size of 1 counts that drop alone.
    for (const Case& c : { Case { pieces[0], 266 }, Case { pieces[1], 263 } }) {
        FloatMessage::singleton()->clearNotices();
        engine::Vec2 point = testing_support::centreOf(member("drop_up_root", panel));
        EXPECT_FALSE(panel->onDropItem(grid, c.item, nullptr, point));
        ASSERT_EQ(notices().size(), 1u);
        EXPECT_EQ(notices()[0], codeText(c.code));
    }
    EXPECT_EQ(panel->getWaitItem(0), nullptr);
}

TEST_F(BreakupViewTest, StoppingOrClosingBeforeTheEndBreaksNothingAndFreesTheTouches)
{
    for (const char* way : { "stop_button", "back key" }) {
        SCOPED_TRACE(way);
        // Both rounds share one scene and player, so the sword kept by the first round has to go
        // before the second.
        player->clearAllItemsInPackage();
        std::vector<Item*> pieces = swords({ 2 });
        open();
        ASSERT_TRUE(dragFromGrid(grid, pieces[0], "drop_up_root", panel));
        ASSERT_TRUE(tap("ok_button", panel));
        ASSERT_TRUE(CaptureView::singleton()->isVisible());
        seconds(1.0f);
        if (std::string(way) == "back key")
            pressBack();
        else
            ASSERT_TRUE(tap("stop_button", panel));
        EXPECT_FALSE(CaptureView::singleton()->isVisible());
        // With the 1.0 second above this makes 3.0, past the end of an uninterrupted cycle; a
        // timer left running would have broken the sword by now.
        seconds(2.0f);
        EXPECT_TRUE(owned(pieces[0]->getIndexKey()));
        if (std::string(way) == "back key") {
            EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
        } else {
            EXPECT_TRUE(shown("ok_button"));
            // Stopping leaves the panel open, unlike the back key, so it is closed here before the
            // next round opens its own.
            ASSERT_TRUE(tap("close_button", panel));
            seconds(0.5f);
        }
    }
}

} // namespace
