/*
 * Opens the camp of the town hub and checks its stations, their keepers and the ways out. Input
 * reaches the camp as taps on named nodes and as posted messages, which stand for what the scripts
 * and the server send. Reactions are read from the story events, the recorded messages, the
 * running animation and the children of the nodes that panels are attached to. Where a test
 * depends on which functions are unlocked, it sets them before the camp opens; a later unlock has
 * to be announced with C_FUNCTION_UNLOCK. Openings and closings are animated, hence the waits
 * between a tap and its final checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/seams.h"
#include "mylib/component/RichLabel.h"
#include "src/control/ResMgr.h"
#include "src/view/items/AlchemyView.h"
#include "src/view/items/BreakupView.h"
#include "src/view/town/CampView.h"
#include "src/view/town/DLCView.h"
#include "src/view/town/DialogView.h"
#include "src/view/items/ForgeView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/town/MainView.h"
#include "src/view/items/PackageView.h"
#include "src/view/items/ShopView.h"
#include "src/view/items/SmithyView.h"
#include "src/view/items/WareHouseView.h"
#include "support/hubscreens.h"
#include "support/tempfolder.h"

namespace
{

class CampViewTest : public testing_support::HubScreenFixture
{
protected:
    // May be called again from another screen or from the camp itself. The check is not fatal,
    // since the helper returns a value, so callers assert on the pointer.
    CampView* openCamp()
    {
        goTo("C_GOTO_CAMP", "main");
        auto* camp = screen<CampView>();
        EXPECT_NE(camp, nullptr) << currentScreen();
        return camp;
    }
    // Reads track 0, and gives an empty string when the character, its skeleton or the entry is
    // missing.
    static std::string currentAnim(SpineNode* character)
    {
        engine::TrackEntry* entry = character && character->getSpine() ? character->getSpine()->getCurrent(0) : nullptr;
        return entry ? entry->animation : std::string();
    }
};

TEST_F(CampViewTest, ALockedStationOnlyTellsTheScriptsAndAnUnlockShowsItsKeeper)
{
    // These five functions decide whether the keepers are seen: with all of them locked, the camp
    // opens without a visible keeper.
    for (int f : { 2, 3, 5, 6, 7 })
        GameController::singleton()->setFunctionUnlock(f, false);
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    for (int i = 0; i < CampView::kCharacterCount; ++i) {
        ASSERT_NE(camp->getCharacter(i), nullptr) << i;
        EXPECT_FALSE(camp->getCharacter(i)->isVisible()) << i;
    }
    // Taken before the tap, so that an unchanged count afterwards proves that no panel was added.
    const std::size_t panels = camp->getChildrenCount();
    ASSERT_TRUE(tap("smithy_button", camp));
    EXPECT_NE(storyEvents().find("touch locked npc;"), std::string::npos) << storyEvents();
    EXPECT_EQ(storyEvents().find("open smithy"), std::string::npos);
    EXPECT_EQ(camp->getRunningAnimation(), "");
    EXPECT_EQ(camp->getChildrenCount(), panels);

    // The flag comes before the message, so the camp finds the new state when it reacts. Function
    // 6 belongs to the alchemy keeper, and the others stay hidden.
    GameController::singleton()->setFunctionUnlock(6, true);
    post("C_FUNCTION_UNLOCK", payload({ { "id", "6" } }));
    frames(1);
    EXPECT_TRUE(camp->getCharacter(CampView::STATION_ALCHEMY)->isVisible());
    EXPECT_FALSE(camp->getCharacter(CampView::STATION_SMITHY)->isVisible());
    // The unlock changes the open camp in place and does not build the screen again.
    EXPECT_EQ(screen<CampView>(), camp);
}

TEST_F(CampViewTest, KeepersPlayWhatTheScriptsAsk)
{
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    SpineNode* market = camp->getCharacter(CampView::STATION_MARKET);
    ASSERT_TRUE(market && market->getSpine());
    EXPECT_EQ(currentAnim(market), "stand");
    // An empty first name plays nothing, nor does a name the camp has no keeper of.
    post("C_CAMP_NPC_ANIM", payload({ { "npc", "market" }, { "anim0", "" }, { "anim1", "ing1" } }));
    // Keepers are found by their script name, and "equ_shop" matches none in the camp.
    post("C_CAMP_NPC_ANIM", payload({ { "npc", "equ_shop" }, { "anim0", "ing1" } }));
    frames(2);
    EXPECT_EQ(currentAnim(market), "stand");
    // Twelve names: the first ten play, the tenth loops.
    std::map<std::string, std::string> twelve = { { "npc", "market" } };
    // Positions 0 to 8 hold "ing1", 9 holds "stand", 10 and 11 hold "ing2". If the list were not
    // cut after ten, the keeper would end on "ing2".
    for (int i = 0; i < 12; ++i)
        twelve["anim" + std::to_string(i)] = i < 9 ? "ing1" : (i == 9 ? "stand" : "ing2");
    post("C_CAMP_NPC_ANIM", payload(twelve));
    frames(2);
    EXPECT_EQ(currentAnim(market), "ing1");
    // Long enough for the nine short animations to run out and leave the looping tenth.
    seconds(6.0f);
    EXPECT_EQ(currentAnim(market), "stand");
    EXPECT_TRUE(market->getSpine()->getCurrent(0)->loop);
}

TEST_F(CampViewTest, KeepersChatterInTheirBubblesAndTheScriptsMayUseTheRoulettes)
{
    // A draw of 0 picks the first keeper and the first of that keeper's tips, which makes the
    // chatter predictable.
    engine::setRandomSource([] { return 0u; });
    GameController::singleton()->setSaveEnabled(true);
    ASSERT_FALSE(ResMgr::singleton()->getTipsWithNPC("smithy").empty());
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    // The chatter starts by itself some time after the camp opens, so the test only waits.
    seconds(4.5f);
    PopupDialog* smithy = camp->getBubble(CampView::STATION_SMITHY);
    ASSERT_NE(smithy, nullptr);
    EXPECT_TRUE(smithy->isVisible()) << "the first draw picks the smith";
    EXPECT_EQ(smithy->getContent()->getString(), ResMgr::singleton()->getTipsWithNPC("smithy").front());
    ASSERT_NE(camp->getRouletteBubble(), nullptr);
    EXPECT_FALSE(camp->getRouletteBubble()->isVisible());
    // The roulettes have a bubble but no keeper. It stays out of the chatter and shows only when a
    // message names it.
    post("C_POPUP_DIALOG", payload({ { "name", "roulette" }, { "cont", "Spin!" } }));
    frames(2);
    EXPECT_TRUE(camp->getRouletteBubble()->isVisible());
    EXPECT_EQ(camp->getRouletteBubble()->getContent()->getString(), "Spin!");
}

TEST_F(CampViewTest, TheRouletteChoiceNeedsTheNetworkAndTheServerAnswers)
{
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    ASSERT_NE(camp->getRouletteChoice(), nullptr);
    EXPECT_FALSE(camp->getRouletteChoice()->isVisible());
    ASSERT_TRUE(tap("roulette_sel_button", camp));
    EXPECT_TRUE(camp->getRouletteChoice()->isVisible());
    // Without a sign-in the button leads to a message box with the text of code 7, and no wheel
    // opens.
    ASSERT_TRUE(tap("roulette_button_1", camp));
    ASSERT_NE(messageBox(), nullptr);
    EXPECT_EQ(messageBox()->getContentLabel()->getString(), codeText(7));
    EXPECT_TRUE(camp->getRouletteChoice()->isVisible()) << "the choice stays open";
    ASSERT_TRUE(closeBox());
    // A tap beside the buttons closes the choice.
    tapAt(engine::Vec2(375, 1000));
    EXPECT_FALSE(camp->getRouletteChoice()->isVisible());

    // From here on the same buttons reach the server, which answers each request with a result
    // code in "r".
    ASSERT_TRUE(signIn());
    listen("S_ROULETTE_INFO", { "r" });
    listen("S_NEW_ROULETTE_INFO", { "r" });
    // Button 2 asks for the ordinary wheel and button 1 for the new one, so the replies arrive in
    // that order. Choosing one hides the choice at once, without waiting for the answer.
    for (const char* button : { "roulette_button_2", "roulette_button_1" }) {
        ASSERT_TRUE(tap("roulette_sel_button", camp));
        ASSERT_TRUE(tap(button, camp));
        EXPECT_FALSE(camp->getRouletteChoice()->isVisible()) << button;
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
        // The wheel the reply opened is closed again.
        seconds(0.5f);
        // The wheel is looked up in the panel layer because it opens there and not inside the
        // camp.
        ASSERT_TRUE(tap("close_button", root->getLayer(GAME_LAYER_PANEL))) << button;
        seconds(0.5f);
    }
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0], "S_ROULETTE_INFO r=0");
    EXPECT_EQ(messages()[1], "S_NEW_ROULETTE_INFO r=0");
}

TEST_F(CampViewTest, TheExitsLeadToTheHubAndTheExtraArea)
{
    listen("C_GOTO_MAIN", { "from" });
    listen("C_GOTO_DLC");
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    // The exit plays its animation first and sends the message after it, so the animation is
    // checked right away and the message a second later.
    ASSERT_TRUE(tap("dlc_button", camp));
    EXPECT_EQ(camp->getRunningAnimation(), "c4-open");
    seconds(1.0f);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "C_GOTO_DLC");
    EXPECT_NE(screen<DLCView>(), nullptr) << currentScreen();

    camp = openCamp();
    ASSERT_NE(camp, nullptr);
    // Drops the C_GOTO_DLC of the first half, so the count of one below covers this exit alone.
    clearMessages();
    ASSERT_TRUE(tap("go_button", camp));
    seconds(1.5f);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "C_GOTO_MAIN from=camp");
    EXPECT_NE(screen<MainView>(), nullptr) << currentScreen();
}

TEST_F(CampViewTest, TheNewsMayPutOneActivityIntoTheCamp)
{
    testing_support::TempFolder folder { testing_support::TempFolder::kNoUse };
    // Gives the activity a layout of its own by copying a shipped button under the name that the
    // news will use.
    folder.write("ccb/object/act-1.json",
        engine::FileUtils::getInstance()->getStringFromFile(std::string(VARIZERI_RES_DIR) + "ccb/ui/button-1.json"));
    engine::FileUtils::getInstance()->addSearchPath(folder.path(), true);
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    // Sets the scripts' replies in advance: 1 when asked whether to show the activity, 0 when it
    // is clicked. After that 0 the camp shows the notice of code 268.
    answerStory("check activity", 1);
    answerStory("click activity", 0);
    // A second reply with its activity puts it in place of the first.
    for (int i = 0; i < 2; ++i) {
        engine::Dictionary* news = payload({ { "nmt", "1" } });
        // The activity travels as a nested dictionary under "at", while "nmt" at the top level
        // lights the badge on the mail button.
        news->setObject(payload({ { "id", "5" }, { "ccb", "act-1" } }), "at");
        post("S_CHECK_NEWS", news);
        frames(2);
    }
    RichButton* activity = camp->getActivityButton();
    ASSERT_NE(activity, nullptr);
    // Two replies came in, so a single child shows that the second button replaced the first.
    EXPECT_EQ(activity->getParent()->getChildrenCount(), 1u);
    EXPECT_TRUE(badge(dynamic_cast<RichButton*>(member("mail_btn", camp))));
    // Clears older notices, because exactly one is expected from the tap.
    FloatMessage::singleton()->removeAllChildren();
    tapAt(testing_support::centreOf(activity));
    EXPECT_NE(storyEvents().find("click activity;"), std::string::npos) << storyEvents();
    const std::vector<std::string> notices = FloatMessage::singleton()->getNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], codeText(268));
}

TEST_F(CampViewTest, EachStationOpensItsOwnPanel)
{
    for (int f : { 2, 3, 5, 6, 7 })
        GameController::singleton()->setFunctionUnlock(f, true);
    struct Case {
        const char* button;
        const char* root;
        const char* opening;
        const char* event; // the story event of the opening, or empty
        bool (*isPanel)(engine::Node*);
    };
    // The button names do not match the panels one to one: "inlay_button" opens the AlchemyView
    // and "alchemy_btn" the ForgeView. The warehouse alone hangs under func_root_1 and zooms in
    // instead of playing a station opening.
    const Case cases[] = {
        { "smithy_button", "func_root_0", "c2-open", "open smithy",
            [](engine::Node* n) { return dynamic_cast<SmithyView*>(n) != nullptr; } },
        { "inlay_button", "func_root_0", "c6-open", "open inlay",
            [](engine::Node* n) { return dynamic_cast<AlchemyView*>(n) != nullptr; } },
        { "alchemy_btn", "func_root_0", "c1-open", "open forge",
            [](engine::Node* n) { return dynamic_cast<ForgeView*>(n) != nullptr; } },
        { "breakup_button", "func_root_0", "c5-open", "open breakup",
            [](engine::Node* n) { return dynamic_cast<BreakupView*>(n) != nullptr; } },
        { "ware_house_btn", "func_root_1", "zoomin-2", "",
            [](engine::Node* n) { return dynamic_cast<WareHouseView*>(n) != nullptr; } },
        { "black_market_btn", "func_root_0", "c3-open", "",
            [](engine::Node* n) {
                // The class alone does not identify the black market, so the shop's storage has to
                // be 2 as well.
                auto* shop = dynamic_cast<ShopView*>(n);
                return shop && shop->getStorage() == 2;
            } },
    };
    for (const Case& c : cases) {
        // Each row opens the camp anew, so a panel from the row before is not in the way.
        CampView* camp = openCamp();
        ASSERT_NE(camp, nullptr);
        engine::Node* parent = member(c.root, camp);
        ASSERT_NE(parent, nullptr);
        const std::size_t before = parent->getChildrenCount();
        // Puts a bubble up on purpose. Without one showing, the check that opening a station hides
        // it would prove nothing.
        post("C_POPUP_DIALOG", payload({ { "name", "smithy" }, { "cont", "Steel!" } }));
        frames(2);
        ASSERT_TRUE(camp->getBubble(CampView::STATION_SMITHY)->isVisible());
        ASSERT_TRUE(tap(c.button, camp));
        EXPECT_FALSE(camp->getBubble(CampView::STATION_SMITHY)->isVisible()) << c.button << ": the keeper's words stay on the camp";
        ASSERT_EQ(parent->getChildrenCount(), before + 1) << c.button;
        // A new panel is appended, so it is the last child of its parent.
        EXPECT_TRUE(c.isPanel(parent->getChildren().back())) << c.button;
        EXPECT_EQ(camp->getRunningAnimation(), c.opening) << c.button;
        // The warehouse and the black market have an empty event here, and the check is left out
        // for them.
        if (c.event[0])
            EXPECT_NE(storyEvents().find(c.event), std::string::npos) << storyEvents();
        seconds(0.5f);
        EXPECT_TRUE(parent->getChildren().back()->isVisible()) << c.button;
    }
}

// The stations' buttons stand clear of the side buttons down the right edge and of their captions.
TEST_F(CampViewTest, TheStationButtonsStandClearOfTheSideButtons)
{
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    engine::Node* side = member("side_buttons", camp);
    ASSERT_NE(side, nullptr);
    for (const char* name :
        { "smithy_button", "alchemy_btn", "black_market_btn", "inlay_button", "breakup_button", "ware_house_btn" }) {
        engine::Node* station = member(name, camp);
        ASSERT_NE(station, nullptr) << name;
        for (engine::Node* button : side->getChildren()) {
            // A caption can reach beyond its button, so the two boxes are tested separately
            // against the station.
            std::vector<engine::Node*> boxes = { button };
            if (engine::Node* caption = testing_support::findNode(button, "text"))
                boxes.push_back(caption);
            for (engine::Node* box : boxes)
                EXPECT_FALSE(testing_support::screenBoxesOverlap(station, box))
                    << name << " / " << button->getName() << " " << box->getName();
        }
    }
}

TEST_F(CampViewTest, TheMarketKeeperWelcomesAndTheShopClosesBack)
{
    // Function 5 is the market. It is unlocked before the camp opens, so that the tap brings up
    // the shop and not the reaction to a locked station.
    GameController::singleton()->setFunctionUnlock(5, true);
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    ASSERT_TRUE(tap("black_market_btn", camp));
    frames(1);
    // The greeting replaces the keeper's usual "stand" as soon as the shop opens.
    EXPECT_EQ(currentAnim(camp->getCharacter(CampView::STATION_MARKET)), "ing1");
    engine::Node* stations = member("func_root_0", camp);
    ASSERT_TRUE(stations && !stations->getChildren().empty());
    auto* shop = dynamic_cast<ShopView*>(stations->getChildren().back());
    ASSERT_NE(shop, nullptr);
    seconds(0.5f);
    // Closes the shop from its own side, to show that the camp hears of it and plays the matching
    // closing animation.
    shop->close();
    frames(1);
    EXPECT_EQ(camp->getRunningAnimation(), "c3-close");
    seconds(0.5f);
    EXPECT_EQ(stations->getChildrenCount(), 0u) << "the shop removes itself";
}

TEST_F(CampViewTest, ThePackageButtonOpensTheKeptCharacterPanel)
{
    CampView* camp = openCamp();
    ASSERT_NE(camp, nullptr);
    ASSERT_TRUE(tap("pack_button", camp));
    MainInfoView* panel = camp->getInfoView();
    ASSERT_NE(panel, nullptr);
    // The character panel hangs under func_root_1 and opens on its package page, which carries the
    // close button used below.
    EXPECT_EQ(panel->getParent(), member("func_root_1", camp));
    EXPECT_EQ(panel->getCurrentSubView(), panel->getPackageView());
    EXPECT_EQ(camp->getRunningAnimation(), "zoomin");
    seconds(0.5f);
    ASSERT_TRUE(panel->getPackageView()->isVisible());
    ASSERT_TRUE(tap("close_btn", panel->getPackageView()));
    // The camp zooms back out at once, while the panel is still closing.
    EXPECT_EQ(camp->getRunningAnimation(), "zoomout");
    seconds(0.5f);
    ASSERT_TRUE(tap("pack_button", camp));
    // The second opening must return the same object, so a pointer to the panel stays good after
    // it has been closed.
    EXPECT_EQ(camp->getInfoView(), panel) << "kept for the camp's lifetime";
}

} // namespace
