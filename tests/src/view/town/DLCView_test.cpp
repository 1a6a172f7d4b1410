/*
 * Checks the extra area's screen: which map its enter button leads to, how it treats refused or
 * unusable replies, and where its other buttons go. The area is opened by posting its message, and
 * its effects are read back as recorded messages, notices or the screen now on top. Entering takes
 * two steps, a request to the server and, after an accepted reply, a move to the tower that the
 * story scripts may redirect. Some tests post the reply themselves and so need no server.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/httpclient.h"
#include "src/view/town/CampView.h"
#include "src/view/items/MainInfoView.h"
#include "src/view/town/DLCView.h"
#include "support/hubscreens.h"

namespace
{

class DLCViewTest : public testing_support::HubScreenFixture
{
protected:
    // Adds a failure naming the current screen when the area did not open, and still returns null,
    // so callers assert before going on.
    DLCView* openArea()
    {
        post("C_GOTO_DLC");
        seconds(1.0f);
        auto* area = screen<DLCView>();
        EXPECT_NE(area, nullptr) << currentScreen();
        return area;
    }
};

TEST_F(DLCViewTest, TheServerChoosesTheMapAndTheScriptsMayReplaceIt)
{
    // The request needs a signed-in session; the test that skips this step gets a message box
    // instead.
    ASSERT_TRUE(signIn());
    const unsigned map = GameController::singleton()->getDLCMapID();
    ASSERT_EQ(map, 3001u) << "the shipped server's extra map";
    listen("S_REQUEST_DLC", { "r", "mid" });
    listen("C_GOTO_TOWER", { "map", "first" });
    // The scripts' answer replaces the server's map from 2000 on; below it the server's map is
    // entered (a map the game does not have keeps the area: the next test).
    const std::pair<int, const char*> answers[] = { { 1999, "3001" }, { 0, "3001" }, { 2000, "2000" } };
    for (auto& a : answers) {
        DLCView* area = openArea();
        ASSERT_NE(area, nullptr);
        ASSERT_NE(area->getEnterButton(), nullptr);
        EXPECT_EQ(area->getEnterButton()->getText(), NewLocalStringMgr::singleton()->getString("map_3001"));
        // Rules out a button that shows the bare key because the text is missing.
        EXPECT_NE(area->getEnterButton()->getText(), "map_3001");
        // Set before the tap, because the scripts are asked while the reply is handled.
        answerStory("entering tower", a.first);
        clearMessages();
        ASSERT_TRUE(tap("enter_button", area));
        ASSERT_TRUE(testing_support::PumpUntilAnswered());
        ASSERT_GE(messages().size(), 1u);
        // The reply carries the server's map in every round; a replacement by the scripts shows
        // only in the later C_GOTO_TOWER.
        EXPECT_EQ(messages()[0], "S_REQUEST_DLC r=0 mid=3001");
        if (!a.second) {
            seconds(0.5f);
            EXPECT_EQ(messages().size(), 1u) << a.first;
            EXPECT_EQ(FloatMessage::singleton()->getNotices().back(), codeText(2));
            EXPECT_EQ(screen<DLCView>(), area);
            root->removeAllSubViews(GAME_LAYER_SCREEN);
            continue;
        }
        // The screen plays its closing first, so the move to the tower is expected only after the
        // wait.
        EXPECT_EQ(area->getRunningAnimation(), "close");
        seconds(0.5f);
        ASSERT_EQ(messages().size(), 2u);
        EXPECT_EQ(messages()[1], std::string("C_GOTO_TOWER map=") + a.second + " first=1") << a.first;
    }
}

TEST_F(DLCViewTest, RefusalsAndAnAcceptanceWithoutAMapStayOnTheArea)
{
    DLCView* area = openArea();
    ASSERT_NE(area, nullptr);
    listen("C_GOTO_TOWER", { "map" });
    // Accepted replies with map 0 or an unknown map both give code 2. The refusal gives its own
    // code, 5, although its map is a good one, so r is judged before the map.
    const std::pair<std::map<std::string, std::string>, int> replies[]
        = { { { { "r", "0" }, { "mid", "0" } }, 2 }, { { { "r", "0" }, { "mid", "987654" } }, 2 },
              { { { "r", "5" }, { "mid", "3001" } }, 5 } };
    for (auto& reply : replies) {
        // Clears the notices of the round before, so that exactly one can be expected for this
        // reply.
        FloatMessage::singleton()->removeAllChildren();
        post("S_REQUEST_DLC", payload(reply.first));
        seconds(0.5f);
        const std::vector<std::string> notices = FloatMessage::singleton()->getNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], codeText(reply.second));
        EXPECT_EQ(screen<DLCView>(), area);
        EXPECT_TRUE(area->isVisible());
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(DLCViewTest, WithoutNetworkTheEnterButtonOnlyTellsSo)
{
    DLCView* area = openArea();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(tap("enter_button", area));
    // Nothing may be queued either: a request left waiting would be answered later, when the
    // player no longer expects it.
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    ASSERT_NE(messageBox(), nullptr);
    EXPECT_EQ(messageBox()->getContentLabel()->getString(), codeText(7));
}

// The info button opens the character panel on its bag page, made once and kept.
TEST_F(DLCViewTest, TheInfoButtonOpensTheCharacterPanel)
{
    DLCView* area = openArea();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->getInfoView(), nullptr);
    ASSERT_TRUE(tap("info_button", area));
    seconds(0.5f);
    MainInfoView* panel = area->getInfoView();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_NE(panel->getSubView("pack"), nullptr);
    EXPECT_TRUE(panel->getSubView("pack")->isVisible());
    // Closing hides the panel but the area keeps it, so the same pointer is expected after the
    // second tap.
    panel->close();
    seconds(0.5f);
    ASSERT_TRUE(tap("info_button", area));
    seconds(0.5f);
    EXPECT_EQ(area->getInfoView(), panel);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(DLCViewTest, TheBackButtonClosesTheAreaIntoTheCamp)
{
    DLCView* area = openArea();
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->getHeroNode(), nullptr);
    // Set after the area is open, so that only the way back is counted.
    listen("C_GOTO_CAMP", { "from" });
    ASSERT_TRUE(tap("back_button", area));
    seconds(1.0f);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "C_GOTO_CAMP from=dlc");
    EXPECT_NE(screen<CampView>(), nullptr) << currentScreen();
}

} // namespace
