/*
 * Plays the pet hall by taps and back keys and compares what its panels show with the player's
 * pets, bag and gold. The fixture enters the hall from the camp with no pets, and a test adds pets
 * and items before it opens the panel that shows them. Panels stack: the list lies in the hall,
 * the detail in the panel layer, and feeding and evolution under roots of the detail. The player's
 * data changes at the tap, while summon, level-up and evolution presentations run on behind a bit
 * of the shared veil. Tests therefore check the data at once and the final labels after enough
 * time has run.
 */
#include <gtest/gtest.h>

#include <string>

#include "linux/walk/GameScreens.h"
#include "mylib/common/stringutil.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/Veil.h"
#include "src/model/world/Pet.h"
#include "src/view/pets/LobbyView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/pets/PetDetailView.h"
#include "src/view/pets/PetListView.h"
#include "src/view/pets/PetSkillFrame.h"
#include "src/view/pets/PetUpgradeView.h"
#include "src/view/items/PropItem.h"
#include "support/itemscreen.h"

namespace
{

using testing_support::centreOf;
using testing_support::ItemScreenFixture;

constexpr unsigned kContract = 700001;
// As food one piece is worth 5 experience: 3 pieces give 15 and 40 give 200.
constexpr unsigned kOre = 400030;
constexpr unsigned kFox = 501;
constexpr unsigned kTortoise = 502;

// The pet hall entered from the camp, with the player's pets and bag as each case needs them.
class PetScreenTest : public ItemScreenFixture
{
protected:
    void SetUp() override
    {
        ItemScreenFixture::SetUp();
        // An assertion that fails in the base SetUp ends only that call, so the failure is asked
        // for here before player is used.
        if (HasFatalFailure())
            return;
        player->clearAllOwnPets();
        player->setGold(100000);
        player->setLevel(30);
        GameController::singleton()->gotoLobby("camp");
        seconds(0.5f);
        // The cast gives null when another screen is shown, and the assertion then prints which
        // one it is.
        hall = dynamic_cast<LobbyView*>(root->getFirstSubView(GAME_LAYER_SCREEN));
        ASSERT_NE(hall, nullptr) << currentScreen();
    }
    // Searches afresh on each call and gives null when no list is there, which is how tests see
    // that it has closed. A list hidden behind the detail is still found.
    PetListView* list() const { return findView<PetListView>(hall); }
    PetDetailView* detail() const { return findView<PetDetailView>(root->getLayer(GAME_LAYER_PANEL)); }
    template <class T> static T* findView(engine::Node* under) { return game_screens::findView<T>(under); }
    // The list opened from the hall and the row of the pet tapped; the detail is open after it.
    PetDetailView* openDetail(int row)
    {
        EXPECT_TRUE(tap("list_button", hall));
        seconds(0.3f);
        PetListView* panel = list();
        EXPECT_NE(panel, nullptr);
        // Rows count from 0 in the order the pets were added, and an index past the last pet gives
        // null.
        engine::Node* cell = panel ? panel->getScroll()->getItemByIndex(row) : nullptr;
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return nullptr;
        tapAt(centreOf(cell));
        seconds(0.5f);
        return detail();
    }
    // The fox of level 1 with `foods` pieces of equipment in the bag, its detail open and its
    // feeding panel opened from it.
    PetUpgradeView* openFeeding(int foods)
    {
        own(kFox, 1, 1);
        const std::vector<unsigned> pieces = templatesOf(true);
        EXPECT_FALSE(pieces.empty());
        // One piece at a time, going round the templates when foods exceeds their number. The test
        // for an empty list comes first in the condition, so the remainder is never taken by zero.
        for (int i = 0; i < foods && !pieces.empty(); ++i)
            give(pieces[std::size_t(i) % pieces.size()], 1);
        PetDetailView* view = openDetail(0);
        EXPECT_NE(view, nullptr);
        // The tap is part of the condition, so a button that could not be tapped ends in null just
        // as a missing detail does.
        if (!view || !tap("upgrade_button", view))
            return nullptr;
        frames(2);
        return findView<PetUpgradeView>(view->getLevelUpRoot());
    }
    // Sets stars and level before copying the template data for the same pair, so that the pet's
    // figures fit them. A pet that could not be added is recorded as a failure and returned as
    // null.
    Pet* own(unsigned kind, int star = 1, int level = 1)
    {
        Pet* pet = player->addOwnPet(kind);
        EXPECT_NE(pet, nullptr);
        if (pet) {
            pet->setStar(star);
            pet->setLevel(level);
            pet->copyTemplateData(star, level);
        }
        return pet;
    }
    std::string shown(const char* name, engine::Node* under) { return labelText(member(name, under)); }
    bool visible(const char* name, engine::Node* under)
    {
        // A missing member counts as hidden, so a check that expects false does not prove that the
        // node exists.
        engine::Node* node = member(name, under);
        return node && node->isVisible();
    }

    LobbyView* hall = nullptr;
};

TEST_F(PetScreenTest, TheSlotShowsTheFirstContractOrTheEmptySlotAndASummonPlaysForThreeSeconds)
{
    SummonButton* slot = hall->getSummonButton();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getContractID(), 0u);
    EXPECT_FALSE(slot->isEnabled());
    EXPECT_EQ(shown("contract_name", slot), text("useful_075"));
    // A disabled slot takes no taps.
    tap("summon_button", hall);
    EXPECT_EQ(player->getOwnPetCount(), 0);

    // The ore goes in first, so the slot has to pass over an item that is no contract.
    give(kOre, 3);
    give(kContract, 1);
    // The slot follows the bag through this message, and the two frames let it arrive.
    post("C_PACKAGE_CHANGE");
    frames(2);
    EXPECT_EQ(slot->getContractID(), kContract);
    EXPECT_TRUE(slot->isEnabled());

    // Listening starts after the message posted above, so the count of 1 at the end belongs to the
    // summon alone.
    listen("C_PACKAGE_CHANGE");
    ASSERT_TRUE(tap("summon_button", hall));
    ASSERT_EQ(player->getOwnPetCount(), 1);
    // The contract is spent and the pet owned as soon as the tap returns. Only the presentation
    // takes time.
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(kContract), 0);
    EXPECT_EQ(slot->getPetRoot()->getChildrenCount(), 1u);
    // The mask may hold bits of other presentations, so only the summon's own bit is tested.
    EXPECT_NE(Veil::singleton()->getMask() & LobbyView::kSummonVeilBit, 0u);
    // The summon posts nothing itself: the slot still shows the contract until the end.
    seconds(1.0f);
    EXPECT_EQ(slot->getContractID(), kContract);
    EXPECT_TRUE(messages().empty());
    // Together with the second above this makes 3.2 seconds, just past the three that the
    // presentation lasts.
    seconds(2.2f);
    EXPECT_EQ(Veil::singleton()->getMask() & LobbyView::kSummonVeilBit, 0u);
    EXPECT_EQ(slot->getContractID(), 0u);
    EXPECT_EQ(slot->getPetRoot()->getChildrenCount(), 0u);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(PetScreenTest, SummoningAKindOwnedAtFiveStarsGivesTheCrystalInstead)
{
    // The summon may draw any of these kinds, so all four are owned at five stars and each draw
    // meets a pet that can rise no further.
    for (unsigned kind : { 501u, 502u, 503u, 504u })
        own(kind, 5, 41);
    give(kContract, 1);
    post("C_PACKAGE_CHANGE");
    frames(2);
    ASSERT_TRUE(tap("summon_button", hall));
    seconds(3.2f);
    EXPECT_EQ(player->getOwnPetCount(), 4);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(700099), 1);
    EXPECT_EQ(player->getOwnPetWithID(kFox)->getStar(), 5);
}

TEST_F(PetScreenTest, TheListNeedsAPetAndShowsOneRowAPetWithItsStars)
{
    ASSERT_TRUE(tap("list_button", hall));
    frames(2);
    // The tap itself succeeds. The refusal shows in the missing list and in the notice.
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(notices().back(), codeText(273));

    own(kFox, 5, 41);
    own(kTortoise, 1, 3);
    ASSERT_TRUE(tap("list_button", hall));
    seconds(0.3f);
    PetListView* panel = list();
    ASSERT_NE(panel, nullptr);
    MyScrollLayer* scroll = panel->getScroll();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->getItemByIndex(0), nullptr);
    ASSERT_NE(scroll->getItemByIndex(1), nullptr);
    EXPECT_EQ(scroll->getItemByIndex(2), nullptr);
    engine::Node* fox = scroll->getItemByIndex(0);
    engine::Node* tortoise = scroll->getItemByIndex(1);
    EXPECT_EQ(shown("level", fox), "41");
    EXPECT_EQ(shown("level", tortoise), "3");
    // Star nodes count from 0, so the fox at five stars shows star_0 to star_4 and the tortoise at
    // one star shows star_0 only.
    for (int i = 0; i < 5; ++i) {
        const std::string star = "star_" + std::to_string(i);
        EXPECT_TRUE(visible(star.c_str(), fox)) << i;
        EXPECT_EQ(visible(star.c_str(), tortoise), i == 0) << i;
    }
    EXPECT_TRUE(visible("new_root", tortoise));

    // Tapping the row clears its new mark for good and opens the detail over the hall.
    tapAt(centreOf(tortoise));
    seconds(0.5f);
    EXPECT_FALSE(player->getOwnPetWithID(kTortoise)->isNew());
    // The row is fetched again because a redraw may have replaced the node that tortoise points
    // to.
    EXPECT_FALSE(visible("new_root", scroll->getItemByIndex(1)));
    PetDetailView* view = detail();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getPetID(), kTortoise);
    EXPECT_EQ(shown("level", view), "3");
    // The detail takes the list's place; the list comes back when it closes.
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(tap("close_button", view));
    seconds(0.5f);
    EXPECT_EQ(detail(), nullptr);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(PetScreenTest, TheDetailShowsCapsFollowsAndSwitchesBetweenSkillsAndStory)
{
    // The first pet owned follows the player; the second does not.
    own(kTortoise, 1, 1);
    own(kFox, 5, 50);
    // Row 1 is the fox, the second pet added.
    PetDetailView* view = openDetail(1);
    ASSERT_NE(view, nullptr);
    // With five stars and level 50 there is no next step to count towards, so both values show the
    // same fixed text and the star bar is full.
    EXPECT_EQ(shown("star_value", view), text("useful_076"));
    EXPECT_EQ(shown("exp_value", view), text("useful_076"));
    EXPECT_FLOAT_EQ(member("star_bar", view)->getScaleX(), 1.0f);
    EXPECT_TRUE(visible("skill_root", view));
    EXPECT_FALSE(visible("story_root", view));

    ASSERT_TRUE(tap("switch_button", view));
    EXPECT_FALSE(visible("skill_root", view));
    EXPECT_TRUE(visible("story_root", view));

    EXPECT_FALSE(visible("out_node", view));
    ASSERT_TRUE(tap("out_button", view));
    EXPECT_EQ(player->getFollowingPet(), player->getOwnPetWithID(kFox));
    EXPECT_TRUE(visible("out_node", view));

    // At the cap the feeding is refused with its code.
    ASSERT_TRUE(tap("upgrade_button", view));
    EXPECT_EQ(notices().back(), codeText(277));
}

TEST_F(PetScreenTest, AOneStarPetShowsItsFirstSlotOpenAndTheOthersWithTheStarThatOpensThem)
{
    Pet* fox = own(kFox, 1, 1);
    PetDetailView* view = openDetail(0);
    ASSERT_NE(view, nullptr);
    PetSkillFrame* frame = view->getSkillFrame();
    ASSERT_NE(frame, nullptr);
    // The expected name comes from the skill template behind the pet's slot 0, so the check holds
    // when the skill is renamed.
    auto* skill = EntityMgr::singleton()->getTemplate<SkillTemplate>(fox->getTemplate()->getSkillID(0));
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(frame->getButton(0)->getNameLabel()->getString(), skill->getName());
    // Slot 1 of the fox is empty: its button keeps its layout's text.
    EXPECT_EQ(frame->getButton(1)->getNameLabel()->getString(), text("story_910004"));
    // An empty slot is no recipe.
    EXPECT_EQ(frame->getButton(1)->getNameLabel()->getString().find("recipe"), std::string::npos);
    // Slots count from 0 and the star that opens one is its index plus one: slot 2 names star 3
    // and slot 4 names star 5.
    for (int slot : { 2, 4 }) {
        std::string expected = text("useful_090");
        // Puts the number over the two characters of the placeholder. A text without it makes find
        // return npos, and replace then throws.
        expected.replace(expected.find("%d"), 2, std::to_string(slot + 1));
        EXPECT_EQ(frame->getButton(slot)->getDescLabel()->getString(), expected) << slot;
    }
}

TEST_F(PetScreenTest, FeedingPicksTenFoodsPagesWithinTheFoodsAndRunsALevelUpForEachLevel)
{
    PetUpgradeView* feeding = openFeeding(12);
    ASSERT_NE(feeding, nullptr);
    PetDetailView* view = detail();
    ASSERT_EQ(feeding->getFoods().size(), 12u);
    // The need of levels 1 to 10 is far above what ten pieces give: the first ten are picked.
    EXPECT_EQ(feeding->getSelection().size(), 10u);
    EXPECT_EQ(shown("page_label", feeding), "1 / 2");
    EXPECT_TRUE(visible("exp_hint_root", view));
    Pet* fox = player->getOwnPetWithID(kFox);
    auto* cost = dynamic_cast<RichLabel*>(member("cost_label", feeding));
    ASSERT_NE(cost, nullptr);
    // The price is the number of picked foods times the gold for the pet's present level, here ten
    // times that of level 1. The label holds markup, so the icon tag is part of the compared
    // string.
    EXPECT_EQ(cost->getString(), StringWithFormat("<sp=icon-6-1-1.png#sl=0.5>%d", 10 * fox->getLevelUpGold(1)));

    // The right arrow stops at the last page, never one past it.
    for (int i = 0; i < 2; ++i)
        tap("right_button", feeding);
    EXPECT_EQ(feeding->getPage(), 1);
    EXPECT_EQ(shown("page_label", feeding), "2 / 2");
    EXPECT_FALSE(visible("right_button", feeding));
    // Twelve foods leave two for the second page, in cells 0 and 1.
    EXPECT_TRUE(feeding->getCell(1)->isVisible());
    EXPECT_FALSE(feeding->getCell(2)->isVisible());

    // An eleventh food is refused and stays unchecked.
    tapAt(centreOf(feeding->getCell(0)));
    EXPECT_EQ(notices().back(), codeText(276));
    EXPECT_FALSE(feeding->getCell(0)->getChecked());
    EXPECT_EQ(feeding->getSelection().size(), 10u);

    const int gold = player->getGold();
    ASSERT_TRUE(tap(feeding->getUpgradeButton()));
    // The level has already risen in the data when the tap returns, so the gain is known before
    // the label has moved.
    const int gained = fox->getLevel() - 1;
    ASSERT_GT(gained, 0);
    EXPECT_EQ(bagSize(), 2u);
    // The price still follows level 1, the level before the meal, although the fox is higher by
    // now.
    EXPECT_EQ(player->getGold(), gold - 10 * fox->getLevelUpGold(1));
    EXPECT_NE(Veil::singleton()->getMask() & PetDetailView::kLevelUpVeilBit, 0u);
    // The label starts from the old level and ends on the new one when the veil goes.
    EXPECT_EQ(shown("level", view), "1");
    // The wait grows with the levels gained, 0.4 seconds for each and one second over: three
    // levels would take 2.2 seconds.
    seconds(0.4f * float(gained) + 1.0f);
    EXPECT_EQ(shown("level", view), std::to_string(fox->getLevel()));
    EXPECT_EQ(shown("exp_value", view), StringWithFormat("%d/%d", fox->getExp(), fox->getNextLevelExp()));
    EXPECT_EQ(Veil::singleton()->getMask() & PetDetailView::kLevelUpVeilBit, 0u);
    EXPECT_EQ(findView<PetUpgradeView>(view->getLevelUpRoot()), nullptr);
    // The list behind redraws the row in place.
    engine::Node* row = list()->getScroll()->getItemByIndex(0);
    EXPECT_EQ(shown("level", row), std::to_string(fox->getLevel()));
}

// A second tap on the feed pays nothing for foods already eaten; the back key waits for the
// level-up presentation, whose veil goes with the detail when the detail goes first.
TEST_F(PetScreenTest, AFeedTappedTwiceAndTheBackKeyDuringTheLevelUp)
{
    PetUpgradeView* feeding = openFeeding(10);
    ASSERT_NE(feeding, nullptr);
    PetDetailView* view = detail();
    Pet* fox = player->getOwnPetWithID(kFox);
    const int gold = player->getGold();
    engine::Node* feed = feeding->getUpgradeButton();
    ASSERT_NE(feed, nullptr);
    // Taken once, so that both taps hit the same point whatever the first one does to the panel.
    const engine::Vec2 at = centreOf(feed);
    // The taps go straight to the dispatcher with no frame between them, so the second arrives
    // before the screen has had a frame to react.
    director->getEventDispatcher()->tap(1, at);
    director->getEventDispatcher()->tap(1, at);
    frames(1);
    EXPECT_EQ(player->getGold(), gold - 10 * fox->getLevelUpGold(1)) << "the meal is paid once";
    ASSERT_NE(Veil::singleton()->getMask() & PetDetailView::kLevelUpVeilBit, 0u);

    post("C_ANDROID_BACK");
    frames(2);
    EXPECT_EQ(detail(), view) << "the back key waits for the presentation";
    // A detail that goes in the middle of its presentation takes the veil with it.
    root->removeAllSubViews(GAME_LAYER_PANEL);
    frames(2);
    EXPECT_EQ(Veil::singleton()->getMask() & PetDetailView::kLevelUpVeilBit, 0u);
}

TEST_F(PetScreenTest, TheInfoButtonOpensTheBagOnTheCharacterPanelAndTurnsTheHero)
{
    ASSERT_TRUE(tap("info_button", hall));
    seconds(0.5f);
    MainInfoView* info = hall->getInfoView();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getParent(), hall->getWindowRoot());
    EXPECT_EQ(info->getCurrentSubView(), info->getSubView("pack"));
    EXPECT_TRUE(info->isVisible());
    // The hero faces down while the panel is open and turns up again when it closes.
    EXPECT_EQ(player->getDirection(), Direction::DOWN);
    info->close();
    seconds(0.5f);
    EXPECT_EQ(player->getDirection(), Direction::UP);
    // A second tap opens the same panel again.
    ASSERT_TRUE(tap("info_button", hall));
    seconds(0.5f);
    // The same pointer is expected: the hall keeps the closed panel and shows it again instead of
    // building another.
    EXPECT_EQ(hall->getInfoView(), info);
    EXPECT_TRUE(info->isVisible());
}

TEST_F(PetScreenTest, FeedingThatGainsNoLevelOnlyEasesTheBarToTheNewExperience)
{
    own(kFox, 1, 1);
    give(kOre, 3);
    PetDetailView* view = openDetail(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(tap("upgrade_button", view));
    frames(2);
    auto* feeding = findView<PetUpgradeView>(view->getLevelUpRoot());
    ASSERT_NE(feeding, nullptr);
    Pet* fox = player->getOwnPetWithID(kFox);
    ASSERT_TRUE(tap(feeding->getUpgradeButton()));
    EXPECT_EQ(fox->getLevel(), 1);
    // Three ores at 5 each give 15, less than the first level needs. The pet has it at once, and
    // the labels are read a second later.
    EXPECT_EQ(fox->getExp(), 15);
    seconds(1.0f);
    EXPECT_EQ(shown("exp_value", view), StringWithFormat("15/%d", fox->getNextLevelExp()));
    // The bar's scale is the share of the need already reached, with a small tolerance for where
    // the easing stops.
    EXPECT_NEAR(member("exp_bar", view)->getScaleX(), 15.0f / float(fox->getNextLevelExp()), 0.01f);
    EXPECT_FALSE(visible("exp_hint_root", view));
    EXPECT_EQ(Veil::singleton()->getMask() & PetDetailView::kLevelUpVeilBit, 0u);
}

TEST_F(PetScreenTest, ClosingTheFeedingPanelResetsThePreview)
{
    own(kFox, 1, 1);
    give(kOre, 40);
    PetDetailView* view = openDetail(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(tap("upgrade_button", view));
    frames(2);
    // Forty ores are 200 experience: the preview blinks a higher level.
    EXPECT_TRUE(visible("exp_hint_root", view));
    EXPECT_NE(shown("level", view), "1");
    auto* feeding = findView<PetUpgradeView>(view->getLevelUpRoot());
    ASSERT_NE(feeding, nullptr);
    // Closes without feeding. The higher level existed only in the preview, so the label has to
    // return to the pet's own level 1.
    ASSERT_TRUE(tap(feeding->getCloseButton()));
    seconds(0.3f);
    EXPECT_FALSE(visible("exp_hint_root", view));
    EXPECT_EQ(shown("level", view), "1");
    EXPECT_EQ(findView<PetUpgradeView>(view->getLevelUpRoot()), nullptr);
}

TEST_F(PetScreenTest, EvolvingAFourStarPetShowsTheFifthSkillAndTheCapRowThenEvolves)
{
    Pet* fox = own(kFox, 4, 40);
    // Sixteen is just what the step from four to five stars takes: the count is 0 afterwards.
    fox->setGeneCount(16);
    PetDetailView* view = openDetail(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(tap("evolve_button", view));
    seconds(0.3f);
    auto* evolve = findView<PetEvolveView>(view->getEvolveRoot());
    ASSERT_NE(evolve, nullptr);
    EXPECT_EQ(shown("lvmax_value", evolve), "40");
    // Shows the next cap and the gain over the present one: 50 - 40 = 10.
    EXPECT_EQ(shown("next_lvmax_value", evolve), "50 (+10)");
    EXPECT_TRUE(visible("lvmax_arrow", evolve));
    // Skill marks count from 0, so mark 4 is the fifth skill, which opens with the fifth star. The
    // fourth is open already and is marked as raised, not as new.
    EXPECT_TRUE(visible("skill_new_4", evolve));
    EXPECT_FALSE(visible("skill_new_3", evolve));
    EXPECT_TRUE(visible("skill_up_3", evolve));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(member("next_star_" + std::to_string(i), evolve)->isVisible()) << i;

    ASSERT_TRUE(tap("ok_button", evolve));
    // Stars and genes change at the tap. The presentation follows under its own veil bit and
    // removes the panel at its end.
    EXPECT_EQ(fox->getStar(), 5);
    EXPECT_EQ(fox->getGeneCount(), 0);
    EXPECT_NE(Veil::singleton()->getMask() & PetEvolveView::kEvolveVeilBit, 0u);
    seconds(3.5f);
    EXPECT_EQ(Veil::singleton()->getMask() & PetEvolveView::kEvolveVeilBit, 0u);
    EXPECT_EQ(findView<PetEvolveView>(view->getEvolveRoot()), nullptr);
    EXPECT_EQ(shown("star_value", view), text("useful_076"));
    EXPECT_TRUE(view->isVisible());
}

TEST_F(PetScreenTest, EvolvingBelowTheCapOrWithoutGenesIsRefusedWithItsCode)
{
    // A level and a gene count to put on the pet, with the code of the refusal they must bring.
    struct Case {
        int level;
        int genes;
        int code;
    };
    // The first case fails by its level, 5, and the second has level 10 but only one gene, so each
    // reaches a different refusal.
    const Case cases[] = { { 5, 2, 280 }, { 10, 1, 282 } };
    Pet* fox = own(kFox, 1, 1);
    PetDetailView* view = openDetail(0);
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        // The pet changes while its detail stays open, so the button has to judge by the pet's
        // present values and not by those at opening.
        fox->setLevel(c.level);
        fox->setGeneCount(c.genes);
        ASSERT_TRUE(tap("evolve_button", view));
        EXPECT_EQ(notices().back(), codeText(c.code)) << c.level;
        EXPECT_EQ(findView<PetEvolveView>(view->getEvolveRoot()), nullptr);
    }
}

TEST_F(PetScreenTest, TheBackButtonGoesToTheCampAtTheEndOfTheClose)
{
    // Naming the field makes the record include its value, which is how the check below can see
    // where the player came from.
    listen("C_GOTO_CAMP", { "from" });
    ASSERT_TRUE(tap("back_button", hall));
    seconds(0.5f);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), "C_GOTO_CAMP from=lobby");
}

} // namespace

namespace
{

TEST_F(PetScreenTest, AnAdRewardArrivingAfterTheHallHasGoneIsGivenOnceAndARefusedOneNotAtAll)
{
    // The player leaves the hall and the game for the start screen while the ad's reply travels.
    ASSERT_TRUE(tap("back_button", hall));
    seconds(0.5f);
    post("C_GOTO_LAUNCH");
    frames(2);
    // Makes sure that the login screen is up, so that no hall can be the one taking the reply.
    ASSERT_EQ(currentScreen(), "ccb/ui/login");
    player->setDiamond(5);
    post("S_AD_FINISH", payload({ { "r", "0" }, { "mode", "0" } }));
    frames(1);
    // A result of 0 grants 30 diamonds: 5 + 30 = 35.
    EXPECT_EQ(player->getDiamond(), 35);
    post("S_AD_FINISH", payload({ { "r", "5" } }));
    frames(1);
    // The refused reply leaves the 35 as they are and shows the notice for its own code, 5.
    EXPECT_EQ(player->getDiamond(), 35);
    EXPECT_EQ(notices().back(), codeText(5));
}

} // namespace

namespace
{

TEST_F(PetScreenTest, EachBackKeyClosesTheTopPetPanelOnly)
{
    own(kFox, 1, 1);
    give(kOre, 3);
    PetDetailView* view = openDetail(0);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(tap("upgrade_button", view));
    frames(2);
    ASSERT_NE(findView<PetUpgradeView>(view->getLevelUpRoot()), nullptr);

    // Feeding panel, detail and list are all open when this one message arrives, and only the
    // topmost may act on it. The checks on the panels below show that they stayed.
    post("C_ANDROID_BACK");
    seconds(0.5f);
    EXPECT_EQ(findView<PetUpgradeView>(view->getLevelUpRoot()), nullptr);
    ASSERT_EQ(detail(), view);
    EXPECT_NE(list(), nullptr);

    post("C_ANDROID_BACK");
    seconds(0.5f);
    EXPECT_EQ(detail(), nullptr);
    // The list was hidden behind the detail and must outlast the key that closed it.
    EXPECT_NE(list(), nullptr);

    post("C_ANDROID_BACK");
    seconds(0.5f);
    EXPECT_EQ(list(), nullptr);
    // The third key closes the list only, so the player is still in the hall.
    EXPECT_EQ(currentScreen(), "ccb/ui/pet");
}

} // namespace
