/*
 * Tests the smithy panel's three sections, which strengthen, remould and recast a piece of
 * equipment, together with the ways of closing it. Most cases start in openWithSword, which puts a
 * sword in the bag, opens the panel and drags the sword onto the equipment cell. Random results
 * are fixed with draws just before the confirming tap. While a result plays, a veil is up that
 * must be gone once the effect ends or the panel closes. Materials laid into the panel are only
 * held back from the shown count until they are used.
 */
#include "src/view/items/SmithyView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/label.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ShowNode.h"
#include "src/model/player/Shop.h"
#include "src/model/skill/EquipEffect.h"
#include "src/view/frame/MessageView.h"
#include "CraftingPanelFixture.h"

namespace
{

constexpr unsigned kSword = 100001;
constexpr unsigned kGoldIngot = 400025; // +30 points
constexpr unsigned kCopperIngot = 400023; // +10 points

// The pointers are set by openWithSword and describe the panel opened last. Tests that open it
// more than once close the earlier one and clear the bag first.
class SmithyViewTest : public testing_support::CraftingPanelFixture
{
protected:
    void SetUp() override
    {
        CraftingPanelFixture::SetUp();
        // Switched off on the shared controller for each test, as the cases below count single
        // strengthenings started by a tap.
        GameController::singleton()->setAutoIntensity(false);
    }

    // The smithy open with the sword of the bag dragged onto its equipment cell.
    void openWithSword(int quality = 3)
    {
        sword = dynamic_cast<Equipment*>(bag(kSword, 1, quality));
        ASSERT_NE(sword, nullptr);
        // Called when the sword exists but the panel does not, so a derived fixture can still
        // change the sword or the shop before they are displayed.
        beforeOpen();
        smithy = openPanel<SmithyView>("ccb/ui/smithy");
        ASSERT_NE(smithy, nullptr);
        grid = smithy->getItemView();
        ASSERT_NE(grid, nullptr);
        // The drag starts from the sword's cell, so the grid must show the bag page first.
        showBagPage(grid);
        ASSERT_TRUE(dragFromGrid(grid, sword, "drop_item_root", smithy));
        ASSERT_EQ(smithy->getEquipment(), sword);
    }
    virtual void beforeOpen() {}

    // A member that does not exist counts as not shown.
    bool shown(const char* name) { return member(name, smithy) && member(name, smithy)->isVisible(); }
    std::string text(const char* name)
    {
        // Reads either kind of label by its member name. The result "?" means that no such label
        // was found, which keeps it apart from a label with empty text.
        if (auto* label = dynamic_cast<engine::Label*>(member(name, smithy)))
            return label->getString();
        if (auto* rich = dynamic_cast<RichLabel*>(member(name, smithy)))
            return rich->getString();
        return "?";
    }
    bool posted(const std::string& line) const
    {
        return std::find(messages().begin(), messages().end(), line) != messages().end();
    }
    RichButton* button(const std::string& name) { return dynamic_cast<RichButton*>(member(name, smithy)); }
    // Looks at direct children only and compares the file they were loaded from, so an effect
    // nested deeper is not counted.
    int effectsUnder(engine::Node* node, const std::string& file)
    {
        int n = 0;
        for (engine::Node* child : node->getChildren())
            if (auto* view = dynamic_cast<ViewNode*>(child))
                n += view->getCCBFileName() == file ? 1 : 0;
        return n;
    }

    Equipment* sword = nullptr;
    SmithyView* smithy = nullptr;
    ItemView* grid = nullptr;
};

// Follows one successful strengthening from the drag to the redrawn panel, including the materials
// held back, the price, the veil and the messages.
TEST_F(SmithyViewTest, ASwordDraggedFromTheBagIsStrengthenedWithTheChosenMaterial)
{
    Item* gold = bag(kGoldIngot, 2);
    Item* copper = bag(kCopperIngot, 1);
    openWithSword();
    // The sword left the grid for the cell; the strengthening section shows its next level.
    EXPECT_EQ(cellOf(grid, sword), nullptr);
    EXPECT_TRUE(smithy->getEquipCell()->isVisible());
    EXPECT_TRUE(shown("intensify_root"));
    EXPECT_FALSE(shown("none_root"));
    EXPECT_TRUE(button("ok_button")->isEnabled());

    ASSERT_TRUE(dragFromGrid(grid, gold, "drop_inte_root", smithy));
    EXPECT_EQ(smithy->getMaterial(0), gold);
    EXPECT_EQ(gold->getDisplayCount(), 1) << "one unit of the stack is held back";
    // Fills the next free place. The stack has one unit and that unit is now held, so its cell
    // leaves the grid, while the gold stack of two stays with a shown count of 1.
    ASSERT_TRUE(dragFromGrid(grid, copper, "drop_inte_root", smithy));
    EXPECT_EQ(smithy->getMaterial(1), copper);
    EXPECT_EQ(cellOf(grid, copper), nullptr);
    EXPECT_EQ(text("suc_rate_label"), StringWithFormat(NewLocalStringMgr::singleton()->getString("package_019").c_str(), 100));

    // Fixes the coming roll at 0, which succeeds here; the failing case below uses 99.
    draws({ 0 });
    clearMessages();
    const int goldBefore = player->getGold();
    // Read before the tap, since the sword's level changes with the result.
    const int cost = ScriptMgr::singleton()->calEquipmentIntensify(sword)->intForKey("gold");
    ASSERT_TRUE(tap("ok_button", smithy));
    // A second tap while the result plays sends nothing.
    ASSERT_TRUE(tap("ok_button", smithy));
    EXPECT_TRUE(veiled(SmithyView::kVeilBit));
    EXPECT_EQ(sword->getIntensifyLevel(), 1);
    EXPECT_EQ(goldBefore - player->getGold(), cost) << "one strengthening for two taps";
    // One unit of each material is used up: two gold ingots leave 1, one copper ingot leaves 0.
    EXPECT_EQ(player->findItemCountWithID(kGoldIngot), 1);
    EXPECT_EQ(player->findItemCountWithID(kCopperIngot), 0);
    // Long enough for the result to finish; the veil that swallowed the second tap must be gone
    // afterwards.
    seconds(1.2f);
    EXPECT_FALSE(veiled(SmithyView::kVeilBit));
    EXPECT_TRUE(notices().empty());
    EXPECT_TRUE(posted("C_CAMP_NPC_ANIM npc=smithy anim0=ing1 anim1=stand"));
    EXPECT_TRUE(posted("C_PACKAGE_CHANGE"));
    // The grid and the previews are drawn again from the model.
    EXPECT_EQ(smithy->getMaterial(0), nullptr);
    EXPECT_FALSE(member("inte_material_0", smithy)->isVisible());
    ASSERT_NE(cellOf(grid, gold), nullptr);
    // One ingot is left in the bag and it is shown as 1, so nothing is held back any more.
    EXPECT_EQ(gold->getDisplayCount(), 1);
    auto* now = dynamic_cast<PropItem*>(member("inte_equip_0", smithy));
    auto* next = dynamic_cast<PropItem*>(member("inte_equip_1", smithy));
    ASSERT_TRUE(now && next);
    // The sword is at level 1 now, so the two previews read +1 for the present state and +2 for
    // the next.
    EXPECT_EQ(now->getLevelLabel()->getString(), "+1");
    EXPECT_EQ(next->getLevelLabel()->getString(), "+2");
}

// A failure is told by an effect alone: the effect is present right after the tap, gone when the
// veil is lifted, and no notice appears.
TEST_F(SmithyViewTest, AFailedRollPlaysItsEffectAndShowsNoText)
{
    openWithSword();
    sword->setIntensifyLevel(3);
    // The level was set directly on the sword, so the panel is told to display the piece again.
    smithy->showIntensifyEquipment(sword, false);
    draws({ 99 });
    ASSERT_TRUE(tap("ok_button", smithy));
    EXPECT_EQ(effectsUnder(member("equip_root", smithy), "ccb/object/uieffect-19-1"), 1);
    seconds(1.2f);
    EXPECT_EQ(sword->getIntensifyLevel(), 3);
    EXPECT_FALSE(veiled(SmithyView::kVeilBit));
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(effectsUnder(member("equip_root", smithy), "ccb/object/uieffect-19-1"), 0);
}

// At level 6 the section gives way to a text with the reason, and the confirming button is
// disabled.
TEST_F(SmithyViewTest, APieceAtTheTopLevelShowsWhyInsteadOfTheSection)
{
    openWithSword();
    sword->setIntensifyLevel(6);
    smithy->showIntensifyEquipment(sword, true);
    EXPECT_TRUE(shown("none_root"));
    EXPECT_FALSE(shown("intensify_root"));
    EXPECT_EQ(text("none_label"), codeText(206));
    EXPECT_FALSE(button("ok_button")->isEnabled());
}

// Only a drop on the bag area takes the piece out. It then returns to the grid as the selected
// item, and the panel shows its text for an empty cell.
TEST_F(SmithyViewTest, DraggingThePieceBackToTheGridEmptiesThePanel)
{
    openWithSword();
    // Let go anywhere else, the piece stays in its cell.
    ASSERT_TRUE(dragNodeTo(smithy->getEquipCell(), "cost_label", smithy));
    EXPECT_EQ(smithy->getEquipment(), sword);
    EXPECT_TRUE(smithy->getEquipCell()->isVisible());
    EXPECT_EQ(cellOf(grid, sword), nullptr);
    ASSERT_TRUE(dragNodeTo(smithy->getEquipCell(), "drop_pack_root", smithy));
    EXPECT_EQ(smithy->getEquipment(), nullptr);
    EXPECT_NE(cellOf(grid, sword), nullptr);
    EXPECT_EQ(grid->getSelectItemIK(), sword->getIndexKey());
    EXPECT_EQ(text("none_label"), NewLocalStringMgr::singleton()->getString("package_018"));
}

// Every way of closing, the close button's and the back key's, gives the held units back.
TEST_F(SmithyViewTest, EveryCloseGivesTheHeldUnitsBack)
{
    for (const char* way : { "close_button", "back key" }) {
        SCOPED_TRACE(way);
        // Each way of closing starts with its own sword and a single stack of three ingots.
        player->clearAllItemsInPackage();
        Item* gold = bag(kGoldIngot, 3);
        openWithSword();
        ASSERT_TRUE(dragFromGrid(grid, gold, "drop_inte_root", smithy));
        // One of the three units is held, so 2 are shown until closing brings the count back to 3.
        ASSERT_EQ(gold->getDisplayCount(), 2);
        if (std::string(way) == "back key")
            pressBack();
        else
            ASSERT_TRUE(tap("close_button", smithy));
        seconds(0.5f);
        EXPECT_EQ(gold->getDisplayCount(), 3);
        EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
    }
}

// The veil must go at once when the panel closes early, without waiting for the effect.
TEST_F(SmithyViewTest, ClosingWhileAResultPlaysLetsTheVeilGo)
{
    openWithSword();
    draws({ 0 });
    ASSERT_TRUE(tap("ok_button", smithy));
    ASSERT_TRUE(veiled(SmithyView::kVeilBit));
    pressBack();
    EXPECT_FALSE(veiled(SmithyView::kVeilBit));
    // Runs past the time the result would have ended, so that anything still due from it would
    // show up here.
    seconds(1.5f);
    EXPECT_FALSE(veiled(SmithyView::kVeilBit));
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
}

// The second section needs a chosen value before it can be confirmed. The choice survives the
// remould, so the next one can follow without another tap.
TEST_F(SmithyViewTest, RemouldingRerollsTheChosenValueAndShowsItsChange)
{
    openWithSword();
    ASSERT_TRUE(tap("entry_button_1", smithy));
    EXPECT_TRUE(shown("remould_root"));
    EXPECT_FALSE(button("ok_button")->isEnabled()) << "nothing chosen yet";
    auto* value = dynamic_cast<RemouldButton*>(member("remould_button_0", smithy));
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(tap("remould_button_0", smithy));
    ASSERT_TRUE(value->getChecked());
    EXPECT_TRUE(button("ok_button")->isEnabled());
    EXPECT_NE(text("cost_label"), "");

    clearMessages();
    const int goldBefore = player->getGold();
    ASSERT_TRUE(tap("ok_button", smithy));
    // Only a drop in gold is required, not an exact price.
    EXPECT_LT(player->getGold(), goldBefore);
    EXPECT_TRUE(veiled(SmithyView::kVeilBit));
    EXPECT_EQ(effectsUnder(member("remould_root", smithy), "ccb/object/uieffect-1-4"), 1);
    // The messages are looked for after one more frame, while the effect is still playing.
    frames(1);
    EXPECT_TRUE(posted("C_CAMP_NPC_ANIM npc=smithy anim0=ing2 anim1=stand"));
    EXPECT_TRUE(posted("C_PLAYER_ASSET_CHANGE"));
    seconds(1.1f);
    EXPECT_FALSE(veiled(SmithyView::kVeilBit));
    EXPECT_TRUE(notices().empty());
    EXPECT_TRUE(value->getChecked()) << "the choice stays for the next remould";
}

// Replaces the script's recast pool with a fixed one, so that a drawn index leads to a known
// affix.
class SmithyRecastTest : public SmithyViewTest
{
protected:
    void beforeOpen() override
    {
        // Returns two values, the list of six entries and the number 10. The entries' order
        // matters, because the draws below are indexes into it.
        lua("function CalRecastPool() return { { id = 9, p1 = 4, p2 = 0 }, { id = 22, p1 = 3, p2 = 0 },"
            " { id = 23, p1 = 3, p2 = 0 }, { id = 24, p1 = 3, p2 = 0 }, { id = 26, p1 = 3, p2 = 0 },"
            " { id = 27, p1 = 5, p2 = 0 } }, 10 end");
        // Comes after the script function is defined, so that the shop's pool is built from it.
        GameController::singleton()->getShop()->updateRecastPool(false);
        // The sword then has two affixes, and the tests recast the one at index 1.
        sword->addAffix(EquipEffect::create(5, 2, 0));
    }
};

TEST_F(SmithyRecastTest, TheChosenAffixIsRecastFromThePoolAndTheDrawnEntryMarked)
{
    // The pool holds six entries and the panel five places: a draw of the sixth gets no marker.
    for (int drawn : { 1, 5 }) {
        SCOPED_TRACE(drawn);
        player->clearAllItemsInPackage();
        openWithSword();
        ASSERT_TRUE(tap("entry_button_2", smithy));
        // The affixes appear with a delay, so after two frames only the first may be visible; the
        // second is checked 0.3 seconds later.
        frames(2);
        EXPECT_TRUE(member("recast_button_0", smithy)->isVisible());
        EXPECT_FALSE(member("recast_button_1", smithy)->isVisible()) << "the affixes appear one after another";
        seconds(0.3f);
        EXPECT_TRUE(member("recast_button_1", smithy)->isVisible());
        EXPECT_FALSE(member("recast_button_2", smithy)->isVisible());
        EXPECT_FALSE(button("ok_button")->isEnabled()) << "no affix chosen";
        ASSERT_TRUE(tap("recast_button_1", smithy));
        ASSERT_TRUE(button("ok_button")->isEnabled());

        draws({ uint32_t(drawn) });
        ASSERT_TRUE(tap("ok_button", smithy));
        // Indexes count from 0: a draw of 1 takes the second entry with id 22, a draw of 5 the
        // sixth with id 27.
        EXPECT_EQ(EffectIDOf(sword->getAffixWithIndex(1)), drawn == 1 ? 22u : 27u);
        EXPECT_TRUE(veiled(SmithyView::kVeilBit));
        // The loop ends at the last place of the panel. With a draw of 5 no index matches, so zero
        // effects are expected at every place.
        for (int i = 0; i < SmithyView::kPoolPlaces; ++i)
            EXPECT_EQ(effectsUnder(member(StringWithFormat("alter_root_%d", i), smithy), "ccb/object/uieffect-1-4"),
                i == drawn ? 1 : 0)
                << i;
        seconds(2.1f);
        EXPECT_FALSE(veiled(SmithyView::kVeilBit));
        EXPECT_TRUE(notices().empty());
        // The recast affix is now the only one that may be recast.
        auto* recast = dynamic_cast<RadioButton*>(member("recast_button_1", smithy));
        EXPECT_TRUE(recast->getChecked());
        EXPECT_FALSE(button("recast_button_0")->isEnabled());
        // The panel has to be gone before the next round clears the bag and opens it again.
        ASSERT_TRUE(tap("close_button", smithy));
        seconds(0.5f);
    }
}

// A double tap on the refresh may open one confirmation box only, and confirming without diamonds
// ends in a refusal.
TEST_F(SmithyRecastTest, ThePoolRefreshAsksOnceForADoubleTapAndShowsARefusal)
{
    openWithSword();
    ASSERT_TRUE(tap("entry_button_2", smithy));
    seconds(0.5f);
    ASSERT_TRUE(tap("update_recast_button", smithy));
    ASSERT_TRUE(tap("update_recast_button", smithy));
    std::vector<MessageView*> boxes;
    // The layer may hold other nodes, so only message boxes are counted.
    for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
        if (auto* box = dynamic_cast<MessageView*>(child))
            boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 1u);
    // The diamonds are taken away after the box has opened, so the refusal has to come from the
    // confirmation.
    player->setDiamond(0);
    MessageView* box = boxes[0];
    ASSERT_TRUE(tap("confirm", box));
    frames(30);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0], codeText(103));
}

} // namespace
