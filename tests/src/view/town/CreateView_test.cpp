/*
 * Logs in through the fixture, moves from the start screen into role creation, and checks what
 * taps there do to the chosen look, the hero and the name dialog. Taps find their nodes by name,
 * and seconds() lets closings and delayed messages run, so its place between a tap and a check
 * matters. Messages named to listen() are recorded as text and compared, which is why listen()
 * comes before the act that sends them. The player and the skin tables come from singletons, so
 * the tests read the same state that the screen changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/editbox.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/town/CreateView.h"
#include "src/view/town/NickNameView.h"
#include "support/roadfixture.h"

namespace
{

class CreateViewTest : public testing_support::RoadFixture
{
protected:
    // Logged in against the server and through the start screen into role creation.
    CreateView* reachCreation()
    {
        // Stops at the first step that fails, so callers must test the result for null before
        // using the screen.
        if (!startAgainstServer() || !answered() || !answered())
            return nullptr;
        closeNotice();
        tap("start_control", launch());
        seconds(1.0f);
        answered();
        return creation();
    }
    // Null while another kind of screen is on the layer, which lets callers also use it to prove
    // that creation is still open.
    CreateView* creation() const { return dynamic_cast<CreateView*>(root->getFirstSubView(GAME_LAYER_SCREEN)); }
    MyPlayer* player() const { return GameController::singleton()->getMyPlayer(); }
    std::string partText(int k) const
    {
        // A missing label reads as "none", so a wrong node name fails the comparison instead of
        // crashing.
        auto* label = dynamic_cast<engine::Label*>(member(StringWithFormat("part_%d", k)));
        return label ? label->getString() : std::string("none");
    }
    std::string lastNotice() const
    {
        const std::vector<std::string> notices = FloatMessage::singleton()->getNotices();
        return notices.empty() ? std::string() : notices.back();
    }
};

TEST_F(CreateViewTest, PartsStepAroundTheirListsAndTheHeroTurns)
{
    // Must be set before reachCreation(), because the message is sent while the screen opens.
    listen("S_ENTER_GAME", { "r" });
    CreateView* screen = reachCreation();
    ASSERT_NE(screen, nullptr);
    // Opened without a save, the screen tells the server of the new player.
    const std::vector<std::string>& told = messages();
    EXPECT_NE(std::find(told.begin(), told.end(), "S_ENTER_GAME r=0"), told.end());
    ASSERT_NE(screen->getHeroNode(), nullptr);
    EXPECT_EQ(player()->getDirection(), Direction::DOWN);
    EXPECT_EQ(partText(0), "Hair 1");

    for (int k = 0; k < CreateView::kPartCount; ++k) {
        const int n = int(ResMgr::singleton()->getSkinModels(k).size());
        // Two models are the least that work here: the walk below ends on index 1, which a single
        // model would not have.
        ASSERT_GT(n, 1) << k;
        // Left from index 0 wraps to the last model, right from there wraps to 0, and one more
        // right gives 1. Every part is therefore left on its second model.
        ASSERT_TRUE(tap(StringWithFormat("change_lbutton_%d", k), screen)) << k;
        EXPECT_EQ(screen->getChosenIndex(k), n - 1) << k;
        EXPECT_EQ(screen->getChosenValues()[std::size_t(k)], ResMgr::singleton()->getSkinModels(k).back()) << k;
        // Part 6 is the one whose change turns the hero's back to the viewer; a change to any
        // other part turns him to face down again.
        EXPECT_EQ(player()->getDirection(), k == 6 ? Direction::UP : Direction::DOWN) << k;
        ASSERT_TRUE(tap(StringWithFormat("change_rbutton_%d", k), screen)) << k;
        EXPECT_EQ(screen->getChosenIndex(k), 0) << k;
        ASSERT_TRUE(tap(StringWithFormat("change_rbutton_%d", k), screen)) << k;
        EXPECT_EQ(screen->getChosenIndex(k), 1) << k;
    }
    // Labels count from one, so index 1 reads as 2.
    EXPECT_EQ(partText(1), "Face 2");

    // Each tap on the model turns it a quarter: up, right, down, left, up.
    const Direction turns[] = { Direction::RIGHT, Direction::DOWN, Direction::LEFT, Direction::UP };
    // Relies on the hero facing up, as the change to part 6 left him; another starting direction
    // would shift the whole sequence.
    for (Direction expected : turns) {
        ASSERT_TRUE(tap("hero_touch", screen));
        EXPECT_EQ(player()->getDirection(), expected);
    }

    // The result is random, so only the range of each index can be checked.
    ASSERT_TRUE(tap("rand_change_button", screen));
    for (int k = 0; k < CreateView::kPartCount; ++k) {
        EXPECT_GE(screen->getChosenIndex(k), 0);
        EXPECT_LT(screen->getChosenIndex(k), int(ResMgr::singleton()->getSkinModels(k).size()));
    }
}

TEST_F(CreateViewTest, TheNameIsCheckedAndAnAcceptedOneSavesTheRole)
{
    // A code of 0 means the name is accepted; any other is the code of the text that tells the
    // player why not.
    struct Case {
        std::string name;
        int code;
    };
    const std::string wide = "\xe5\x90\x8d"; // one character two columns wide
    std::string eightWide;
    for (int i = 0; i < 8; ++i)
        eightWide += wide;
    // The limit is 16 columns: sixteen letters or eight wide characters just fit, while 17
    // letters, nine wide characters (18) or eight and a letter (17) give 123. A forbidden word is
    // found inside a longer name too, and a character cut off after two of its three bytes gives
    // 11.
    const Case cases[] = { { "", 100 }, { std::string(16, 'a'), 0 }, { std::string(17, 'a'), 123 }, { eightWide, 0 },
        { eightWide + wide, 123 }, { eightWide + "a", 123 }, { "xxadminxx", 11 },
        // A malformed byte ends the width count: a long tail behind it is still refused.
        { "ab\xff" + std::string(40, 'c'), 11 }, { "\xe5\x90", 11 } };
    listen("C_GOTO_MAIN", { "from" });
    CreateView* screen = reachCreation();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(NickNameView::checkName(c.name), c.code) << c.name;
    ASSERT_TRUE(tap("ok_button", screen));
    seconds(0.5f);
    NickNameView* dialog = screen->getNameDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getParent(), root->getLayer(GAME_LAYER_PANEL));
    EXPECT_EQ(dialog->getNameEdit()->getText(), "Wanderer");
    // The box's own limit lies above the 16 columns that checkName() allows, so the box alone does
    // not enforce the width rule.
    EXPECT_EQ(dialog->getNameEdit()->getMaxLength(), 20);

    dialog->getNameEdit()->setText("");
    ASSERT_TRUE(tap("confirm_btn", dialog));
    EXPECT_EQ(lastNotice(), NewLocalStringMgr::singleton()->getStringWithCode(100));
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_TRUE(tap("random_btn", dialog));
    EXPECT_FALSE(dialog->getNameEdit()->getText().empty());

    // Closed without a name, the same dialog opens again.
    ASSERT_TRUE(tap("close_btn", dialog));
    seconds(0.5f);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(creation(), screen);
    ASSERT_TRUE(tap("ok_button", screen));
    seconds(0.5f);
    // The same pointer and a single panel on the layer show that the dialog is reused, not stacked
    // a second time.
    EXPECT_EQ(screen->getNameDialog(), dialog);
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 1u);

    // Moves one part off its first model, so the saved skins can be told apart from the untouched
    // look.
    ASSERT_TRUE(tap("change_rbutton_2", screen));
    dialog->getNameEdit()->setText("Aria");
    // Copied before the confirm, since the screen is replaced afterwards.
    const std::vector<int> look = screen->getChosenValues();
    // Leaves only what the confirm sends for the exact comparison below.
    clearMessages();
    ASSERT_TRUE(tap("confirm_btn", dialog));
    EXPECT_EQ(player()->getName(), "Aria");
    EXPECT_TRUE(GameController::singleton()->hasGameSave());
    EXPECT_EQ(std::vector<int>(player()->getBodySkins(), player()->getBodySkins() + 7), look);
    EXPECT_EQ(player()->getDirection(), Direction::UP);
    seconds(1.0f);
    ASSERT_EQ(messages(), std::vector<std::string> { "C_GOTO_MAIN from=create" });
    answered();
    seconds(0.5f);
    EXPECT_EQ(currentScreen(), "ccb/ui/main");
    // The dialog went with the screen.
    EXPECT_EQ(layerSize(GAME_LAYER_PANEL), 0u);
}

// The name box takes only well-formed UTF-8; the confirm taps that come while the accepted name's
// dialog closes create nothing more.
TEST_F(CreateViewTest, AMalformedNameIsRefusedAndTheRoleIsCreatedOnce)
{
    listen("C_GOTO_MAIN", { "from" });
    CreateView* screen = reachCreation();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(tap("ok_button", screen));
    seconds(0.5f);
    NickNameView* dialog = screen->getNameDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string before = player()->getName();
    // In turn: an overlong two-byte form, an overlong three-byte form, a surrogate, a code point
    // above U+10FFFF, and another overlong form. All follow the lead and continuation byte
    // pattern, so a check of that pattern alone would let them through.
    for (const std::string name : { std::string("\xC0\xAF\"abc\""), std::string("a\xE0\x80\xAF"),
             std::string("a\xED\xA0\x80"), std::string("a\xF4\x90\x80\x80"), std::string("a\xC1\xBF") }) {
        dialog->getNameEdit()->setText(name);
        ASSERT_TRUE(tap("confirm_btn", dialog));
        EXPECT_EQ(lastNotice(), NewLocalStringMgr::singleton()->getStringWithCode(11)) << name;
        EXPECT_TRUE(dialog->isVisible());
        // A refused name must not reach the player, not even in part.
        EXPECT_EQ(player()->getName(), before);
    }
    dialog->getNameEdit()->setText("Aria");
    clearMessages();
    ASSERT_TRUE(tap("confirm_btn", dialog));
    // The dialog is still on its layer while it closes and can still be tapped; the two taps below
    // fall into that time.
    ASSERT_TRUE(dialog->isClosing());
    ASSERT_TRUE(tap("confirm_btn", dialog));
    ASSERT_TRUE(tap("close_btn", dialog));
    seconds(1.0f);
    EXPECT_EQ(messages(), std::vector<std::string> { "C_GOTO_MAIN from=create" });
    EXPECT_EQ(player()->getName(), "Aria");
}

TEST_F(CreateViewTest, APartWithoutModelsIsLeftAsItIsAndAMalformedLoginNameIsCut)
{
    // The changed copy of the skin table lives in this folder, so the folder must outlast the
    // reads made during the test.
    testing_support::TempFolder data { testing_support::TempFolder::kNoUse };
    std::string skins = engine::FileUtils::getInstance()->getStringFromFile("avatar/player-c");
    const std::string part = "\"1-3-model\"";
    const std::size_t at = skins.find(part);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = skins.find(']', at);
    // Replaces everything from the key through its closing bracket, leaving the key in place with
    // an empty list.
    skins.replace(at, end + 1 - at, part + ": []");
    data.write("avatar/player-c", skins);
    // Put at the front of the search order, so this copy is found before the original, which was
    // read above.
    engine::FileUtils::getInstance()->addSearchPath(data.path(), true);
    // Set before the login, which hands the name on to the game.
    plugin->userName = "Ay\xffla";

    CreateView* screen = reachCreation();
    ASSERT_NE(screen, nullptr);
    // Loads the tables again with the screen already open, so the taps below meet an empty list.
    ASSERT_TRUE(ResMgr::singleton()->init());
    ASSERT_TRUE(ResMgr::singleton()->getSkinModels(3).empty());
    ASSERT_TRUE(tap("change_lbutton_3", screen));
    ASSERT_TRUE(tap("change_rbutton_3", screen));
    ASSERT_TRUE(tap("rand_change_button", screen));
    // With no models there is nothing to step through or draw from, so the index stays 0 and the
    // value keeps what it had, 1.
    EXPECT_EQ(screen->getChosenIndex(3), 0);
    EXPECT_EQ(screen->getChosenValues()[3], 1);

    ASSERT_TRUE(tap("ok_button", screen));
    ASSERT_NE(screen->getNameDialog(), nullptr);
    // The name is cut at the first malformed byte: the "la" behind it is dropped as well.
    EXPECT_EQ(screen->getNameDialog()->getNameEdit()->getText(), "Ay");
}

} // namespace
