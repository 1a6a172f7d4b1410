/*
 * Drives the alchemy panel by drags and taps and checks the items behind it: gems inlaid into a
 * sword, three items turned into a new one, and what either mode refuses. Each test fills the bag
 * first and then opens the panel through open() or placeSword(), which set the panel and grid that
 * the other helpers and the drags use. A drag only readies an item and lowers its display count;
 * the tap on confirm_btn spends it. Transmuting also raises a veil, so those tests let time pass
 * or close the panel early before they look again.
 */
#include "src/view/items/AlchemyView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "mylib/component/RichLabel.h"
#include "CraftingPanelFixture.h"

namespace
{

constexpr unsigned kSword = 100001;
// The Lua functions in the tests below name this gem and the topaz by their bare numbers, so a
// change here has to be made there too.
constexpr unsigned kRuby = 400020;
constexpr unsigned kTopaz = 400022;
constexpr unsigned kCostumeGem = 610000;

class AlchemyViewTest : public testing_support::CraftingPanelFixture
{
protected:
    // Sets panel and grid anew on each call, so a test may close the panel and open another, as
    // the refusal cases do.
    void open()
    {
        panel = openPanel<AlchemyView>("ccb/ui/inset");
        ASSERT_NE(panel, nullptr);
        grid = panel->getItemView();
        ASSERT_NE(grid, nullptr);
        showBagPage(grid);
    }
    // A sword with one open hole (strengthened to 3) on the equipment area.
    Equipment* placeSword()
    {
        auto* sword = dynamic_cast<Equipment*>(bag(kSword, 1, 3));
        EXPECT_NE(sword, nullptr);
        // EXPECT_NE only records the failure, so this return is what keeps a null sword from being
        // used. A fatal ASSERT cannot stand in a function that returns a value.
        if (!sword)
            return nullptr;
        // Set before the sword is dropped on the panel: at level 3 hole 0 is open while holes 1
        // and 2 keep their locks.
        sword->setIntensifyLevel(3);
        open();
        EXPECT_TRUE(dragFromGrid(grid, sword, "drop_equip_root", panel));
        EXPECT_EQ(panel->getEquipment(), sword);
        return sword;
    }
    // A member that is not found counts as not shown.
    bool shown(const std::string& name) { return member(name, panel) && member(name, panel)->isVisible(); }
    RichButton* confirm() { return dynamic_cast<RichButton*>(member("confirm_btn", panel)); }
    // The whole line has to match, the payload and its order included.
    bool posted(const std::string& line) const
    {
        return std::find(messages().begin(), messages().end(), line) != messages().end();
    }

    AlchemyView* panel = nullptr;
    ItemView* grid = nullptr;
};

TEST_F(AlchemyViewTest, AGemDraggedOntoTheOpenHoleIsInlaid)
{
    Item* ruby = bag(kRuby, 3);
    Equipment* sword = placeSword();
    ASSERT_NE(sword, nullptr);
    EXPECT_FALSE(shown("lock_root_0"));
    EXPECT_TRUE(shown("lock_root_1"));
    EXPECT_TRUE(shown("lock_root_2"));
    EXPECT_FALSE(confirm()->isEnabled()) << "no gem placed";

    // A locked hole takes nothing and says nothing.
    ASSERT_TRUE(dragFromGrid(grid, ruby, "drop_item_root_1", panel));
    // The drag reports true even when the hole refuses the gem, so the refusal is read from the
    // slot.
    EXPECT_EQ(panel->getReady(1), nullptr);
    ASSERT_TRUE(dragFromGrid(grid, ruby, "drop_item_root_0", panel));
    EXPECT_EQ(panel->getReady(0), ruby);
    EXPECT_EQ(ruby->getDisplayCount(), 2);
    EXPECT_TRUE(panel->getReadyCell(0)->isVisible());
    EXPECT_TRUE(confirm()->isEnabled());
    EXPECT_EQ(dynamic_cast<RichLabel*>(member("cost_label", panel))->getString(), "<sp=icon-6-1-1.png#sl=0.5>100");

    clearMessages();
    ASSERT_TRUE(tap("confirm_btn", panel));
    ASSERT_NE(sword->getGemWithIndex(0), nullptr);
    EXPECT_EQ(sword->getGemWithIndex(0)->getTemplateID(), kRuby);
    EXPECT_EQ(player->getGold(), 100000 - 100);
    EXPECT_EQ(player->findItemCountWithID(kRuby), 2);
    frames(2);
    EXPECT_TRUE(posted("C_CAMP_NPC_ANIM npc=inlay anim0=ing1 anim1=stand"));
    EXPECT_TRUE(notices().empty());
    // The panel shows the inlaid gem, and the grid the two gems left.
    EXPECT_EQ(panel->getReady(0), nullptr);
    EXPECT_FALSE(panel->getReadyCell(0)->isVisible());
    EXPECT_FALSE(confirm()->isEnabled());
    // Still 2, but for another reason: before the tap it was three owned less one readied, now two
    // are owned and none is readied.
    EXPECT_EQ(ruby->getDisplayCount(), 2);
    EXPECT_NE(cellOf(grid, ruby), nullptr);
    EXPECT_EQ(cellOf(grid, sword), nullptr) << "the piece stays on the panel";
}

// The model moves a last gem into the socket without a bag change: the grid must not show it still.
TEST_F(AlchemyViewTest, TheLastGemInlaidLeavesTheGrid)
{
    Item* ruby = bag(kRuby, 1);
    // Kept because the gem itself moves into the socket with its key, and the grid is searched by
    // that key afterwards.
    const unsigned key = ruby->getIndexKey();
    Equipment* sword = placeSword();
    ASSERT_NE(sword, nullptr);
    ASSERT_TRUE(dragFromGrid(grid, ruby, "drop_item_root_0", panel));
    ASSERT_TRUE(tap("confirm_btn", panel));
    ASSERT_NE(sword->getGemWithIndex(0), nullptr);
    EXPECT_EQ(sword->getGemWithIndex(0)->getIndexKey(), key);
    EXPECT_EQ(grid->findCellWithIK(key), nullptr);
    // The list of keys is checked besides the cells, since a key left in it would still name the
    // gem as the grid's.
    const std::vector<unsigned>& listed = grid->getItemIKs();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), key), listed.end());
    EXPECT_TRUE(panel->getGemCell(0)->isVisible()) << "the hole shows the inlaid gem";
}

TEST_F(AlchemyViewTest, GemsThatDoNotFitAreRefusedWithTheirText)
{
    struct Case {
        const char* name;
        unsigned gem;
        bool withSword;
        int code;
    };
    const Case cases[] = {
        { "no piece placed", kRuby, false, 215 },
        { "a costume gem for a weapon", kCostumeGem, true, 230 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bag and notices are emptied for each case, so the single notice expected below can only
        // come from this case's drop.
        player->clearAllItemsInPackage();
        FloatMessage::singleton()->clearNotices();
        Item* gem = bag(c.gem, 1);
        if (c.withSword)
            placeSword();
        else
            open();
        ASSERT_TRUE(dragFromGrid(grid, gem, "drop_item_root_0", panel));
        EXPECT_EQ(panel->getReady(0), nullptr);
        EXPECT_NE(cellOf(grid, gem), nullptr) << "the gem shows again in the grid";
        ASSERT_EQ(notices().size(), 1u);
        EXPECT_EQ(notices()[0], codeText(c.code));
        ASSERT_TRUE(tap("close_btn", panel));
        seconds(0.5f);
    }
}

TEST_F(AlchemyViewTest, ThreeItemsAreTransmutedIntoANewOne)
{
    // Stands in for the game's formula and returns a result code and the new item's id. Only three
    // items led by a ruby give 0 and a topaz; fewer give 6 and no item, so the test also shows
    // that the panel hands over all three.
    lua("function CalTransmute(items) if #items == 3 and items[1].id == 400020 then return 0, 400022 end"
        " return 6, 0 end");
    Item* ruby = bag(kRuby, 3);
    open();
    ASSERT_TRUE(tap("radio_btn_2", panel));
    EXPECT_EQ(panel->getMode(), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dragFromGrid(grid, ruby, "drop_equip_root", panel)) << i;
    // The three rubies are one stack, so each slot holds the same item while one unit is readied
    // per slot.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->getReady(i), ruby) << i;
    EXPECT_TRUE(confirm()->isEnabled());

    clearMessages();
    ASSERT_TRUE(tap("confirm_btn", panel));
    // The second tap comes while the transmutation is still running and must neither spend nor
    // make anything more.
    ASSERT_TRUE(tap("confirm_btn", panel));
    EXPECT_TRUE(veiled(AlchemyView::kVeilBit));
    EXPECT_EQ(player->findItemCountWithID(kRuby), 0);
    EXPECT_EQ(player->findItemCountWithID(kTopaz), 1) << "one transmutation for two taps";
    EXPECT_TRUE(posted("C_CAMP_NPC_ANIM npc=inlay anim0=ing2 anim1=stand"));
    seconds(2.4f);
    EXPECT_FALSE(veiled(AlchemyView::kVeilBit));
    // The new item is reached through the key in the panel's cell, as the test holds no pointer to
    // it.
    Item* topaz = EntityMgr::singleton()->getEntity<Item>(panel->getEquipCell()->getItemIK());
    ASSERT_NE(topaz, nullptr);
    EXPECT_EQ(topaz->getTemplateID(), kTopaz);
    EXPECT_TRUE(panel->getEquipCell()->isVisible());
    EXPECT_NE(cellOf(grid, topaz), nullptr);
    EXPECT_TRUE(notices().empty());
}

TEST_F(AlchemyViewTest, LockedAndWornItemsAreNotTakenForTransmuting)
{
    Item* locked = bag(kRuby, 2);
    locked->setLocked(true);
    auto* worn = dynamic_cast<Equipment*>(bag(kSword, 1, 3));
    ASSERT_NE(worn, nullptr);
    bool moved = false;
    ASSERT_EQ(GameController::singleton()->feedbackUseItem(worn->getIndexKey(), &moved), 0);
    open();
    EXPECT_NE(cellOf(grid, locked), nullptr) << "inlay mode offers the locked gem";
    ASSERT_TRUE(tap("radio_btn_2", panel));
    EXPECT_EQ(cellOf(grid, locked), nullptr) << "transmute mode does not";

    struct Case {
        const char* name;
        Item* item;
        int code;
    };
    const Case cases[] = { { "locked", locked, 266 }, { "worn", worn, 220 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatMessage::singleton()->clearNotices();
        engine::Vec2 point = testing_support::centreOf(member("drop_equip_root", panel));
        // The drop is handed to the panel directly, because the locked gem has no cell in this
        // mode's grid to be dragged from.
        EXPECT_FALSE(panel->onDropItem(grid, c.item, nullptr, point));
        EXPECT_EQ(panel->getReady(0), nullptr);
        ASSERT_EQ(notices().size(), 1u);
        EXPECT_EQ(notices()[0], codeText(c.code));
    }
}

TEST_F(AlchemyViewTest, ClosingDuringTheTransmutationLetsTheVeilGoAndGivesTheUnitsBack)
{
    lua("function CalTransmute(items) return 0, 400022 end");
    Item* ruby = bag(kRuby, 5);
    open();
    ASSERT_TRUE(tap("radio_btn_2", panel));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dragFromGrid(grid, ruby, "drop_equip_root", panel));
    ASSERT_TRUE(tap("confirm_btn", panel));
    ASSERT_TRUE(veiled(AlchemyView::kVeilBit));
    pressBack();
    EXPECT_FALSE(veiled(AlchemyView::kVeilBit));
    // Longer than the 2.4 seconds after which the veil is gone in the full run, so a step still
    // waiting from the closed panel would have come by now.
    seconds(3.0f);
    EXPECT_FALSE(veiled(AlchemyView::kVeilBit));
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    // Five less the three spent by the tap; units still held as readied would make it lower.
    EXPECT_EQ(ruby->getDisplayCount(), 2);
}

} // namespace
