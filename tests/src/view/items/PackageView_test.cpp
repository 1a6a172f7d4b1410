/*
 * Drives the bag panel with simulated touches and posted messages, then checks the player's state
 * as well as the cells, labels and notices on screen. Most cases give the hero items first and
 * then call openPanel, which builds the panel in the view tree and fills the bag and grid pointers
 * used from then on. Cells come and go as pieces are worn or taken off, so they are looked up
 * again by index key or slot after a change. Waits in frames or seconds stand between an action
 * and the checks on what it leaves on screen.
 */
#include "src/view/items/PackageView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "mylib/common/stringutil.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/tower/SkillView.h"
#include "support/itemscreen.h"
#include "support/towerscreen.h"

namespace
{

using testing_support::ItemScreenFixture;

// Holds the starting state for the bag cases: page 0 current, nothing worn, bag empty. The
// pointers bag and grid stay null until openPanel has run, so a case must check its result before
// touching them.
class BagScreenTest : public ItemScreenFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because player and root are used right after it. A fatal assertion
        // leaves only the function it stands in, so the failure has to be asked for here or the
        // setup would go on without its screen.
        ItemScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The hero starts with nothing on: each case puts on what it needs.
        for (int page = 0; page < 2; ++page) {
            // removeEquipment is told a slot but no page, so the page is made current first. Two
            // pages of nine slots make 18 removals.
            GameController::singleton()->feedbackSetCurEquipment(page);
            for (int slot = 0; slot < 9; ++slot)
                player->removeEquipment(EquipType(slot));
        }
        // Cases rely on starting at page 0: a piece worn through feedbackUseItem before the panel
        // opens must be on the page the panel shows.
        GameController::singleton()->feedbackSetCurEquipment(0);
        // Emptied after the removals, so that a piece landing in the bag when taken off would be
        // cleared too.
        player->clearAllItemsInPackage();
        frames(2);
    }
    MainInfoView* openPanel()
    {
        MainInfoView* panel = MainInfoView::create();
        // An ASSERT macro returns nothing and cannot stand in a function with a return value. The
        // failure is recorded here, and the caller stops on the null pointer with its own
        // ASSERT_NE.
        EXPECT_NE(panel, nullptr);
        if (!panel)
            return nullptr;
        root->addSubView(panel, GAME_LAYER_PANEL, 20);
        // The sub view is named before open, so that the panel opens on the bag.
        panel->setCurrentSubView("pack");
        panel->open();
        seconds(0.3f);
        bag = panel->getPackageView();
        // A missing bag or grid is recorded as a failure, yet the panel is still returned.
        grid = bag ? bag->getItemView() : nullptr;
        EXPECT_NE(grid, nullptr);
        return panel;
    }
    // A shipped equipment template of the slot (no costume).
    static unsigned pieceOfSlot(int slot, unsigned after = 0)
    {
        // Takes the first id, in the order of templatesOf, that matches the slot and is greater
        // than after. The default of 0 lets any nonzero id through, and 0 as the result means that
        // no template fits.
        for (unsigned id : templatesOf(true)) {
            auto* temp = EntityMgr::singleton()->getTemplate<EquipmentTemplate>(id);
            if (temp && temp->getEquipType() == slot && id > after)
                return id;
        }
        return 0;
    }
    // The member is looked up at the time of the call, so openPanel must have set bag.
    engine::Vec2 centreOfMember(const char* name) { return testing_support::centreOf(member(name, bag)); }

    PackageView* bag = nullptr;
    ItemView* grid = nullptr;
};

TEST_F(BagScreenTest, ASwordDraggedOntoTheBodyIsWornAndDraggedBackGoesToTheBag)
{
    Item* sword = give(pieceOfSlot(0));
    ASSERT_NE(sword, nullptr);
    // The key outlives the cells: the same number finds the sword in the grid, on the body and in
    // the grid again.
    const unsigned ik = sword->getIndexKey();
    ASSERT_NE(openPanel(), nullptr);
    // Listening starts before the drag, since the check further down needs the message the drag
    // causes.
    listen("C_EQUIPMENT_CHANGE");
    listen("C_PACKAGE_CHANGE");
    EXPECT_EQ(bag->getEquipCell(0), nullptr);

    // Touching the sword lights the weapon slot's hint and compares the sheet.
    tapNode(grid->findCellWithIK(ik));
    EXPECT_TRUE(member("equip_hint_0", bag)->isVisible());

    dragTo(grid->findCellWithIK(ik), centreOfMember("drop_body_root"));
    // The player's state changes with the drop itself, while the cells are checked two frames
    // later.
    EXPECT_EQ(player->getEquipmentWithType(EquipType(0)), sword);
    EXPECT_FALSE(member("drop_body_root", bag)->isVisible());
    frames(2);
    ASSERT_NE(bag->getEquipCell(0), nullptr);
    EXPECT_EQ(bag->getEquipCell(0)->getItemIK(), ik);
    EXPECT_EQ(grid->findCellWithIK(ik), nullptr);
    EXPECT_FALSE(member("equip_hint_0", bag)->isVisible());
    EXPECT_EQ(labelText(member("score", bag)), std::to_string(player->getEquipmentsScoreSum()));
    EXPECT_NE(std::find(messages().begin(), messages().end(), "C_EQUIPMENT_CHANGE"), messages().end());

    // Dropped outside the bag area the worn sword stays worn and shows again.
    dragTo(bag->getEquipCell(0), engine::Vec2(700, 1300));
    EXPECT_EQ(player->getEquipmentWithType(EquipType(0)), sword);
    ASSERT_NE(bag->getEquipCell(0), nullptr);
    EXPECT_TRUE(bag->getEquipCell(0)->isVisible());

    // Onto the bag area it comes off and the grid shows it again.
    dragTo(bag->getEquipCell(0), centreOfMember("drop_pack_root"));
    EXPECT_EQ(player->getEquipmentWithType(EquipType(0)), nullptr);
    frames(2);
    EXPECT_EQ(bag->getEquipCell(0), nullptr);
    EXPECT_NE(grid->findCellWithIK(ik), nullptr);
}

TEST_F(BagScreenTest, TheSheetComparesThePickedPieceWithTheWornOne)
{
    Item* sword = give(pieceOfSlot(0));
    ASSERT_NE(sword, nullptr);
    ASSERT_NE(openPanel(), nullptr);
    // The cast gives access to the label's raw string. Before a piece is picked it is just "min ~
    // max"; afterwards the comparison shows up as a "<cr=" tag inside the string, which is what
    // the check looks for.
    auto* atk = dynamic_cast<RichLabel*>(member("atk_value", bag));
    ASSERT_NE(atk, nullptr);
    const std::string plain = atk->getString();
    EXPECT_EQ(plain, std::to_string(player->getFinMinAttack()) + " ~ " + std::to_string(player->getFinMaxAttack()));
    tapNode(grid->findCellWithIK(sword->getIndexKey()));
    const std::string compared = atk->getString();
    EXPECT_NE(compared, plain);
    EXPECT_NE(compared.find("<cr="), std::string::npos) << compared;
    // The role id line and the experience line.
    EXPECT_EQ(labelText(member("id_value", bag)), FormatFirstValue(text("useful_068"), "-"));
}

TEST_F(BagScreenTest, ADoubleClickUsesAConsumableOnceAndADoubleClickOnEquipmentDoesNothing)
{
    Item* sword = give(pieceOfSlot(0));
    Item* flask = give(400001, 3);
    ASSERT_TRUE(sword && flask);
    // Potions are for the tower.
    testing_support::TowerScreen tower;
    tower.open();
    // Lowered so that the potion is not drunk at full health.
    player->setCurHP(1);
    ASSERT_NE(openPanel(), nullptr);
    // Called for its effect, with the result dropped: the later call must report just the notice
    // of the double click.
    notices();
    PropItem* flaskCell = grid->findCellWithIK(flask->getIndexKey());
    ASSERT_NE(flaskCell, nullptr);
    const int before = flask->getCount();
    tapNode(flaskCell);
    // Two taps 0.2 seconds apart count as a double click. Of the 3 flasks given, one is used and 2
    // remain.
    later(0.2);
    tapNode(flaskCell);
    const std::vector<std::string> shown = notices();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], text("package_034"));
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001), before - 1);
    // A third quick tap starts a new pair: nothing more is used.
    later(0.2);
    // The cell is looked up afresh because using a flask may have changed the grid. If the third
    // tap were paired with the second, the count would fall from 2 to 1.
    if (PropItem* again = grid->findCellWithIK(flask->getIndexKey()))
        tapNode(again);
    EXPECT_EQ(player->getPackage()->findItemNumberWithID(400001), before - 1);

    // The long pause keeps the tap on the flask from pairing with the first tap on the sword.
    later(2);
    PropItem* swordCell = grid->findCellWithIK(sword->getIndexKey());
    ASSERT_NE(swordCell, nullptr);
    tapNode(swordCell);
    later(0.2);
    tapNode(swordCell);
    EXPECT_EQ(player->getEquipmentWithType(EquipType(0)), nullptr);
}

TEST_F(BagScreenTest, ThePageTabsSwitchTheWornPage)
{
    Item* sword = give(pieceOfSlot(0));
    ASSERT_NE(sword, nullptr);
    // Worn straight through the controller, before the panel exists, so the panel has to show the
    // sword from the player's state when it opens.
    GameController::singleton()->feedbackUseItem(sword->getIndexKey(), nullptr);
    ASSERT_NE(openPanel(), nullptr);
    ASSERT_NE(bag->getEquipCell(0), nullptr);
    // Button names count from 1 and pages from 0: equ_page_button_2 selects page 1, where nothing
    // is worn, so slot 0 has no cell.
    ASSERT_TRUE(tap("equ_page_button_2", bag));
    frames(2);
    EXPECT_EQ(player->getCurEquipPage(), 1);
    EXPECT_EQ(bag->getEquipCell(0), nullptr);
    ASSERT_TRUE(tap("equ_page_button_1", bag));
    frames(2);
    EXPECT_EQ(player->getCurEquipPage(), 0);
    EXPECT_NE(bag->getEquipCell(0), nullptr);
}

TEST_F(BagScreenTest, TheCharacterPanelSwitchesAndAnswersTheBackKeyOnce)
{
    MainInfoView* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // The skill view is not built with the panel. The next call therefore sets a button's state
    // while the view is still absent, which the panel has to bear.
    EXPECT_EQ(panel->getSubView("skill"), nullptr);
    panel->setSubButtonEnabled("pack", false);
    std::vector<std::string> opened;
    std::vector<std::string> closed;
    // Views are told apart by pointer, so an unexpected one is recorded as "other" and fails the
    // comparison. The two calls below hold references to the vectors of this test body.
    auto nameOf = [panel](ViewNode* v) { return v == panel->getSubView("pack") ? "pack" : "other"; };
    panel->setOpenCall([&](ViewNode* v) { opened.push_back(nameOf(v)); });
    panel->setCloseCall([&](ViewNode* v) { closed.push_back(nameOf(v)); });

    // A switch without payload is refused; one to an unknown name reopens the bag.
    post("C_MAIN_INFO_SWITCH");
    frames(1);
    EXPECT_TRUE(opened.empty());
    post("C_MAIN_INFO_SWITCH", payload({ { "from", "pack" }, { "to", "nowhere" } }));
    seconds(0.5f);
    EXPECT_EQ(opened, std::vector<std::string>({ "pack" }));
    EXPECT_EQ(panel->getCurrentSubView(), panel->getSubView("pack"));
    EXPECT_TRUE(bag->isVisible());

    // The back key at a level already claimed leaves it open; otherwise it closes the bag once.
    GameController::singleton()->setResponseBack(10);
    panel->msg_C_COMMON_BACK(0, nullptr);
    EXPECT_TRUE(bag->isVisible());
    GameController::singleton()->setResponseBack(0);
    closed.clear();
    panel->msg_C_COMMON_BACK(0, nullptr);
    panel->msg_C_COMMON_BACK(0, nullptr);
    seconds(0.5f);
    EXPECT_FALSE(bag->isVisible());
    EXPECT_EQ(closed, std::vector<std::string>({ "pack" }));
    // Closing hides the bag but leaves the panel in its layer, which is why it can simply be
    // opened again below.
    EXPECT_EQ(panel->getParent(), root->getLayer(GAME_LAYER_PANEL));

    // Opened again, the close button tapped twice closes it once.
    closed.clear();
    panel->open();
    seconds(0.5f);
    ASSERT_TRUE(bag->isVisible());
    ASSERT_TRUE(tap("close_btn", bag));
    ASSERT_TRUE(tap("close_btn", bag));
    seconds(0.5f);
    EXPECT_FALSE(bag->isVisible());
    EXPECT_EQ(closed, std::vector<std::string>({ "pack" }));
}

TEST_F(BagScreenTest, TheSkillButtonFollowsItsFlagAndPostsTheSwitch)
{
    ASSERT_NE(openPanel(), nullptr);
    player->addExtraSkillPoint(2);
    // The button's state is worked out in updatePlayerInfo, so it must be called after a change of
    // skill points or of the flag.
    bag->updatePlayerInfo();
    auto* skill = dynamic_cast<RichButton*>(member("skill_button", bag));
    ASSERT_NE(skill, nullptr);
    EXPECT_TRUE(skill->isEnabled());
    // The listed fields are written after the message name as key=value, giving
    // "C_MAIN_INFO_SWITCH from=pack to=skill".
    listen("C_MAIN_INFO_SWITCH", { "from", "to" });
    ASSERT_TRUE(tap("skill_button", bag));
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().back(), "C_MAIN_INFO_SWITCH from=pack to=skill");
    // The 2 skill points are still there, so this shows that the flag alone can disable the
    // button.
    bag->setSkillButtonEnabled(false);
    bag->updatePlayerInfo();
    EXPECT_FALSE(skill->isEnabled());
}

TEST_F(BagScreenTest, TheSkillButtonSwitchesToTheSkillTreeAndItsBagButtonBack)
{
    MainInfoView* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    player->addExtraSkillPoint(2);
    bag->updatePlayerInfo();
    listen("C_BEGIN_BG_BLUR", {});
    ASSERT_TRUE(tap("skill_button", bag));
    // One frame is enough for the tree to be made and become the current sub view. Which view is
    // visible is checked only after half a second more.
    frames(1);
    auto* tree = dynamic_cast<SkillView*>(panel->getSubView("skill"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(panel->getCurrentSubView(), tree);
    EXPECT_EQ(tree->getParent(), panel);
    seconds(0.5f);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_FALSE(bag->isVisible());
    // The whole list is compared, so a second blur request during the switch would fail here.
    EXPECT_EQ(messages(), std::vector<std::string> { "C_BEGIN_BG_BLUR" });

    auto* back = tree->getPackButton();
    ASSERT_NE(back, nullptr);
    // Disabled and enabled again through the panel, which has to pass the state on to the button
    // inside the tree. It must end enabled for the tap to work.
    panel->setSubButtonEnabled("pack", false);
    EXPECT_FALSE(back->isEnabled());
    panel->setSubButtonEnabled("pack", true);
    ASSERT_TRUE(tap(tree->getPackButton()));
    frames(1);
    EXPECT_EQ(panel->getCurrentSubView(), bag);
    // The same pointer comes back, so leaving the tree hides it and does not discard it.
    EXPECT_EQ(panel->getSubView("skill"), tree) << "the tree is kept";
    seconds(0.5f);
    EXPECT_TRUE(bag->isVisible());
    EXPECT_FALSE(tree->isVisible());
}

} // namespace

namespace
{

TEST_F(BagScreenTest, TakingOffIntoAFullBagShowsTheRefusalAndKeepsThePieceWorn)
{
    Item* sword = give(pieceOfSlot(0));
    ASSERT_NE(sword, nullptr);
    // The sword is put on before the bag is filled; a result of 0 means that it was accepted.
    ASSERT_EQ(GameController::singleton()->feedbackUseItem(sword->getIndexKey(), nullptr), 0);
    player->setPackPage(1);
    const std::vector<unsigned> pieces = templatesOf(true);
    // The remainder walks through the templates and wraps round: with 5 templates, a bag of 7
    // items gets pieces[2]. Each piece must take up space for the loop to end.
    while (player->getPackageSpace() > 0)
        give(pieces[bagSize() % pieces.size()]);
    ASSERT_NE(openPanel(), nullptr);
    notices();
    // A direct try yields the refusal code without changing what is worn. The drag below must then
    // show the text of this same code, so no number is written into the test.
    const int code = GameController::singleton()->feedbackRemoveEquipment(EquipType(0));
    ASSERT_NE(code, 0);
    ASSERT_NE(bag->getEquipCell(0), nullptr);
    dragTo(bag->getEquipCell(0), centreOfMember("drop_pack_root"));
    EXPECT_EQ(player->getEquipmentWithType(EquipType(0)), sword);
    ASSERT_NE(bag->getEquipCell(0), nullptr);
    EXPECT_TRUE(bag->getEquipCell(0)->isVisible());
    const std::vector<std::string> shown = notices();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), codeText(code));
}

} // namespace
