/*
 * Opens the forge over the game scene and checks choosing a recipe, making its product, and the
 * figures shown for materials, cost and level. SetUp gives the player two recipes and 1000 gold; a
 * test then adds materials or templates and calls openForge(), which sets the forge pointer that
 * page(), shown() and total() read. Making runs on stepped time for two seconds, with the touch
 * capture on, and materials and gold change only when it completes. Tests therefore look at the
 * bag and the gold both before and after that moment.
 */
#include "src/view/items/ForgeView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mylib/common/stringutil.h"
#include "mylib/component/CaptureView.h"
#include "src/model/player/RecipeTemplate.h"
#include "support/itemscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

// The shipped recipe 1 makes a twin flask (400003) of two red (400001) and two blue (400002)
// flasks for 100 gold; recipe 2 makes a piece of equipment of ore.
constexpr unsigned kFlaskRecipe = 1;
constexpr unsigned kGearRecipe = 2;

class ForgeTest : public ItemScreenFixture
{
protected:
    void SetUp() override
    {
        ItemScreenFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check the lines below would use a player that may not be there.
        if (HasFatalFailure())
            return;
        // The second argument is the recipe's new mark, which isOwnRecipe() reports back through
        // its pointer.
        player->addRecipe(kFlaskRecipe, false);
        player->addRecipe(kGearRecipe, true);
        player->setGold(1000);
    }
    void TearDown() override
    {
        // The capture is a singleton and outlives a test. A test that ends early while the forge
        // is making would otherwise leave it swallowing the taps of the next one.
        CaptureView::singleton()->disable();
        ItemScreenFixture::TearDown();
    }
    ForgeView* openForge()
    {
        forge = ForgeView::createFromCCB("ccb/ui/alchemy", nullptr);
        // gtest's ASSERT macros need a void function, so this one records the failure with EXPECT
        // and returns null for the caller to assert on.
        EXPECT_NE(forge, nullptr);
        if (!forge)
            return nullptr;
        forge->setPosition(root->getCenter());
        root->addSubView(forge, GAME_LAYER_PANEL, 20);
        forge->open();
        seconds(0.3f);
        return forge;
    }
    // Gives null when the scroll has no RecipePage at that index, so the tests assert the result
    // before they use its cells.
    RecipePage* page(int index) const
    {
        return dynamic_cast<RecipePage*>(forge->getPageScroll()->getItemByIndex(index));
    }
    // The name has to exist in the forge's layout, since the member is used without a null check.
    bool shown(const char* name) { return member(name, forge)->isVisible(); }
    std::string total() { return labelText(member("total_label", forge)); }
    // Counts pieces and not stacks: one making takes the red flasks from 6 to 4.
    int held(unsigned id) const { return player->getPackage()->findItemNumberWithID(id); }

    ForgeView* forge = nullptr;
};

TEST_F(ForgeTest, ARecipeIsForgedOnceThenRepeatedlyUntilTheMaterialsRunShort)
{
    give(400001, 6);
    give(400002, 6);
    ASSERT_NE(openForge(), nullptr);
    listen("C_PACKAGE_CHANGE");
    // The first owned recipe of the first category is chosen: three can be made.
    EXPECT_EQ(forge->getCurrentRecipe(), kFlaskRecipe);
    // Each flask takes two of either colour, so 6 / 2 = 3 can be made. The 1000 gold would pay for
    // ten, which leaves the materials as the limit.
    EXPECT_EQ(total(), "3");
    RecipeTemplate* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(kFlaskRecipe);
    ASSERT_NE(recipe, nullptr);
    EXPECT_EQ(labelText(member("comp_name", forge)),
        EntityMgr::singleton()->getTemplate<ItemTemplate>(400003)->getBasicName());
    auto* mate = dynamic_cast<PropItem*>(member("mate_node_1", forge));
    ASSERT_NE(mate, nullptr);
    // The label reads held/needed. The recipe has two ingredients, so the third material root
    // stays hidden.
    EXPECT_EQ(mate->getNumLabel()->getString(), "6/2");
    EXPECT_FALSE(member("mate_root_3", forge)->isVisible());
    auto* cost = dynamic_cast<RichLabel*>(member("cost_label", forge));
    ASSERT_NE(cost, nullptr);
    // A cost the player can pay carries no colour tag; the equipment test below finds the tag once
    // the gold is 0.
    EXPECT_EQ(cost->getString().find("<cr="), std::string::npos) << cost->getString();

    // Once: the progress runs two seconds with only the stop button usable, then the flask is made.
    ASSERT_TRUE(tap("ok_button", forge));
    EXPECT_TRUE(forge->isMaking());
    EXPECT_TRUE(shown("progress_bar"));
    EXPECT_TRUE(shown("stop_button"));
    EXPECT_FALSE(shown("ok_button"));
    EXPECT_TRUE(CaptureView::singleton()->isVisible());
    seconds(1.0f);
    EXPECT_EQ(held(400003), 0);
    // This brings the time to 2.2 seconds, just past the end. One making moves the figures
    // together: flasks 0 to 1, red 6 to 4, gold 1000 to 900, total 3 to 2.
    seconds(1.2f);
    EXPECT_EQ(held(400003), 1);
    EXPECT_EQ(held(400001), 4);
    EXPECT_EQ(player->getGold(), 900);
    EXPECT_FALSE(forge->isMaking());
    EXPECT_TRUE(shown("ok_button"));
    EXPECT_FALSE(shown("progress_bar"));
    EXPECT_FALSE(CaptureView::singleton()->isVisible());
    EXPECT_EQ(total(), "2");
    EXPECT_EQ(mate->getNumLabel()->getString(), "4/2");
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_PACKAGE_CHANGE"), messages().end());
    Item* made = player->getPackage()->findItemWithID(400003);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(labelText(CongratulationView::singleton()->getItemName()), made->getDisplayName());

    // Repeatedly: with the auto button on, it goes on until the flasks run short (code 261).
    notices();
    ASSERT_TRUE(tap("auto_button", forge));
    ASSERT_TRUE(tap("ok_button", forge));
    // Four flasks of each colour are left, enough for two more makings. The first ends here and
    // the next has begun by itself; the second uses the last flasks and stops with code 261, while
    // 700 gold remains.
    seconds(2.2f);
    EXPECT_EQ(held(400003), 2);
    EXPECT_TRUE(forge->isMaking());
    seconds(2.2f);
    EXPECT_EQ(held(400003), 3);
    EXPECT_FALSE(forge->isMaking());
    EXPECT_FALSE(CaptureView::singleton()->isVisible());
    EXPECT_EQ(notices(), std::vector<std::string>({ codeText(261) }));
    EXPECT_EQ(total(), "0");
    EXPECT_FALSE(dynamic_cast<RichButton*>(member("ok_button", forge))->isEnabled());
    // One more full period shows that no further making was started.
    seconds(2.2f);
    EXPECT_EQ(held(400003), 3);
}

TEST_F(ForgeTest, StoppingOrClosingWhileMakingMakesNothingAndReleasesTheTouches)
{
    give(400001, 2);
    give(400002, 2);
    ASSERT_NE(openForge(), nullptr);
    // The capture keeps taps off every other button: a category tab does nothing now.
    ASSERT_TRUE(tap("ok_button", forge));
    ASSERT_TRUE(tap("cate_button_2", forge));
    EXPECT_EQ(forge->getFilteredRecipes().size(), 2u);
    seconds(0.5f);
    ASSERT_TRUE(tap("stop_button", forge));
    EXPECT_FALSE(forge->isMaking());
    EXPECT_FALSE(CaptureView::singleton()->isVisible());
    // Longer than a whole making, so a timer that survived the stop would show up as a flask made
    // or gold spent.
    seconds(2.5f);
    EXPECT_EQ(held(400003), 0);
    EXPECT_EQ(player->getGold(), 1000);

    // The back key in the middle of making closes the forge: no capture is left over the screens.
    ASSERT_TRUE(tap("ok_button", forge));
    ASSERT_TRUE(CaptureView::singleton()->isVisible());
    // Clears the back key's claim level, so no earlier claim can keep the forge's handler from
    // closing it.
    GameController::singleton()->setResponseBack(0);
    forge->msg_C_COMMON_BACK(0, nullptr);
    seconds(0.5f);
    EXPECT_FALSE(forge->isVisible());
    EXPECT_FALSE(CaptureView::singleton()->isVisible());
    seconds(2.5f);
    EXPECT_EQ(held(400003), 0);
    EXPECT_EQ(player->getGold(), 1000);
}

TEST_F(ForgeTest, TheListPagesRecipesInTensAndOnlyOwnedOnesCanBeChosen)
{
    // 23 recipes of category 3, every fifth one owned.
    for (unsigned id = 301; id <= 323; ++id) {
        testing_support::addTemplate<RecipeTemplate>({ "RecipeTemplate" },
            { { "ID", std::to_string(id) }, { "RecipeName", "recipe_1" }, { "Category", "3" }, { "Currency", "1" },
                { "Cost", "10" }, { "Output", "400003" }, { "Input1", "400001;1" } });
        // Owns 301, 306, 311, 316 and 321, of which only 311 is marked new. The category tab lists
        // these five; the all button lists all 23, which makes pages of 10, 10 and 3.
        if (id % 5 == 1)
            player->addRecipe(id, id == 311);
    }
    ASSERT_NE(openForge(), nullptr);
    ASSERT_TRUE(tap("cate_button_3", forge));
    EXPECT_EQ(forge->getFilteredRecipes().size(), 5u);
    EXPECT_EQ(labelText(member("page_label", forge)), "1/1");
    ASSERT_TRUE(tap("all_button", forge));
    ASSERT_EQ(forge->getFilteredRecipes().size(), 23u);
    EXPECT_EQ(labelText(member("page_label", forge)), "1/3");
    EXPECT_EQ(forge->getCurrentRecipe(), kFlaskRecipe);

    RecipePage* first = page(0);
    ASSERT_NE(first, nullptr);
    // Not owned: grey, with the placeholder name, and a tap chooses nothing.
    RecipeCell* unowned = first->getCell(1);
    ASSERT_NE(unowned, nullptr);
    // Cells follow the ids: page p, cell c holds 301 + 10p + c. Page 0 cell 1 is 302, and page 1
    // cell 0 is 311.
    EXPECT_EQ(unowned->getRecipeID(), 302u);
    EXPECT_FALSE(unowned->getActive());
    EXPECT_EQ(labelText(member("name_label", unowned)), text("story_910004"));
    tapNode(unowned);
    EXPECT_EQ(forge->getCurrentRecipe(), kFlaskRecipe);

    // Owned and new: a tap chooses it and clears the mark.
    ASSERT_NE(first->getCell(9), nullptr);
    EXPECT_EQ(first->getCell(9)->getRecipeID(), 310u);
    RecipeCell* owned = first->getCell(0);
    tapNode(owned);
    EXPECT_EQ(forge->getCurrentRecipe(), 301u);
    bool isNew = false;
    ASSERT_TRUE(player->isOwnRecipe(311, &isNew));
    EXPECT_TRUE(isNew);

    // A drag across the pages after pressing a cell chooses nothing.
    dragTo(first->getCell(5), engine::Vec2(testing_support::centreOf(owned).x - 600, testing_support::centreOf(owned).y));
    seconds(1.0f);
    EXPECT_EQ(forge->getCurrentRecipe(), 301u);
    // Goes to the second page by index, so the checks do not depend on where the drag left the
    // scroll.
    forge->getPageScroll()->selectIndexWithAnimate(1, false);
    frames(2);
    RecipePage* second = page(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(labelText(member("page_label", forge)), "2/3");
    tapNode(second->getCell(0));
    EXPECT_EQ(forge->getCurrentRecipe(), 311u);
    ASSERT_TRUE(player->isOwnRecipe(311, &isNew));
    EXPECT_FALSE(isNew);

    // The third page shows three recipes.
    forge->getPageScroll()->selectIndexWithAnimate(2, false);
    frames(2);
    RecipePage* third = page(2);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->getCell(2)->isVisible());
    EXPECT_FALSE(third->getCell(3)->isVisible());
    EXPECT_EQ(third->getCell(3)->getRecipeID(), 0u);
}

TEST_F(ForgeTest, AnEquipmentProductShowsItsLevelWithinItsRange)
{
    ASSERT_NE(openForge(), nullptr);
    RecipeTemplate* recipe = EntityMgr::singleton()->getTemplate<RecipeTemplate>(kGearRecipe);
    ASSERT_NE(recipe, nullptr);
    auto* gear = EntityMgr::singleton()->getTemplate<EquipmentTemplate>(recipe->_output.id);
    ASSERT_NE(gear, nullptr);
    forge->updateRecipeDetail(kGearRecipe);
    // The drop level is raised to the gear's requirement and then cut to its limit. For example, a
    // drop level of 5 with a requirement of 10 and a limit of 40 gives 10, and a drop level of 50
    // gives 40.
    int level = std::min(std::max(GameController::singleton()->getItemDropLevel(), gear->getLevelRequirement()),
        gear->getAttribLevelLimit());
    EXPECT_EQ(labelText(member("attr_level", forge)), FormatFirstValue(text("package_036"), std::to_string(level)));
    // Without ore nothing can be made, and the cost is not affordable without gold.
    player->setGold(0);
    // The detail is asked for again so that the cost is worked out against the new gold of 0.
    forge->updateRecipeDetail(kGearRecipe);
    EXPECT_EQ(total(), "0");
    auto* cost = dynamic_cast<RichLabel*>(member("cost_label", forge));
    EXPECT_NE(cost->getString().find("<cr=230,65,5>"), std::string::npos) << cost->getString();
    EXPECT_FALSE(dynamic_cast<RichButton*>(member("ok_button", forge))->isEnabled());
}

} // namespace
