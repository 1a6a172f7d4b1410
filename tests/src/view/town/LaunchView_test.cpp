/*
 * Follows the start screen from the shell's login through the server's answers to the tap that
 * leaves it, for a new player and for one with a save. The plugin stands for the shell and can
 * refuse; each answered() lets one server reply through, and the screen counts as logged in only
 * after both. A tap on the start control means two things: before the login it asks again, after
 * it the game moves on. Whether a save exists decides between role creation and the hub.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "mylib/component/Veil.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/tower/HeroNode.h"
#include "src/view/town/LaunchView.h"
#include "support/roadfixture.h"

namespace
{

class LaunchViewTest : public testing_support::RoadFixture
{
protected:
    // The base must be set up first; the listeners are then in place before any test starts the
    // login, so its messages are not missed.
    void SetUp() override
    {
        RoadFixture::SetUp();
        listen("C_GOTO_MAIN", { "delay", "from" });
        listen("C_GOTO_CREATE", { "delay" });
        listen("C_LOGIN", { "r" });
        listen("S_CHECK_ACCOUNT", { "r" });
    }
    engine::Node* heroRoot() { return member("hero", launch()); }
};

TEST_F(LaunchViewTest, ANewPlayerLogsInOnceAndTapsOnceIntoRoleCreation)
{
    // The shell's first login fails: the screen waits, and a tap on it asks again.
    plugin->refuse = true;
    ASSERT_TRUE(startAgainstServer());
    LaunchView* screen = launch();
    EXPECT_EQ(currentScreen(), "ccb/ui/login");
    EXPECT_TRUE(member("notices", screen)->isVisible());
    // A match at position 0 means that the text starts with this prefix.
    EXPECT_EQ(dynamic_cast<engine::Label*>(member("version", screen))->getString().rfind("Version ", 0), 0u);
    EXPECT_EQ(member("logo", screen)->getChildrenCount(), 1u);

    frames(2);
    EXPECT_FALSE(screen->isLoggedIn());
    // No veil may be left after the refusal, or the tap that asks again would be blocked.
    EXPECT_EQ(Veil::singleton()->getMask(), 0u);
    plugin->refuse = false;
    ASSERT_TRUE(tap("start_control", screen));
    // The shell's consent alone is not enough: the flag waits for the server's two answers.
    EXPECT_FALSE(screen->isLoggedIn());
    // Counts the refused login and the repeated one.
    EXPECT_EQ(plugin->logins, 2);
    ASSERT_TRUE(answered());
    ASSERT_TRUE(answered());
    ASSERT_TRUE(screen->isLoggedIn());
    EXPECT_EQ(Veil::singleton()->getMask() & 4u, 0u);
    EXPECT_FALSE(screen->getHasSave());
    ASSERT_NE(screen->getHeroNode(), nullptr);
    EXPECT_EQ(heroRoot()->getChildrenCount(), 1u);
    // The new player is dressed in the base look and stands facing up.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    EXPECT_EQ(player->getDirection(), Direction::UP);
    EXPECT_EQ(HeroNode::bodyValuesOf(player).size(), 7u);
    EXPECT_FALSE(GameController::singleton()->getNamePool().empty());
    // The server checked the account and the plugin told the screen.
    const std::vector<std::string>& told = messages();
    EXPECT_NE(std::find(told.begin(), told.end(), "S_CHECK_ACCOUNT r=0"), told.end());
    EXPECT_NE(std::find(told.begin(), told.end(), "C_LOGIN r=0"), told.end());
    // Logging in must not leave the screen by itself; that waits for the player's tap.
    for (const std::string& line : told)
        EXPECT_EQ(line.rfind("C_GOTO", 0), std::string::npos) << line;

    // A second accepted login neither loads again nor makes a second hero.
    post("C_LOGIN", payload({ { "r", "0" } }));
    frames(1);
    EXPECT_EQ(heroRoot()->getChildrenCount(), 1u);

    EXPECT_TRUE(closeNotice());
    clearMessages();
    ASSERT_TRUE(tap("start_control", screen));
    // Comes before a frame has passed, so the first tap must already have shut out the second.
    ASSERT_TRUE(tap("start_control", screen));
    frames(1);
    ASSERT_EQ(messages(), std::vector<std::string> { "C_GOTO_CREATE delay=0.500000" });
    EXPECT_EQ(plugin->logins, 2);
    seconds(1.0f);
    EXPECT_EQ(currentScreen(), "ccb/ui/creat");
}

TEST_F(LaunchViewTest, AReturningPlayerGoesToTheHubAndARefusedLoginWaits)
{
    ASSERT_TRUE(startAgainstServer());
    LaunchView* screen = launch();
    // A refused login and one without its payload change nothing.
    post("C_LOGIN", payload({ { "r", "5" } }));
    post("C_LOGIN");
    frames(1);
    EXPECT_FALSE(screen->isLoggedIn());
    EXPECT_EQ(heroRoot()->getChildrenCount(), 0u);

    // A save on disk: the login's answer loads it.
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    player->setName("Ayla");
    ASSERT_TRUE(GameController::singleton()->saveGame());
    // Blanks the name in memory after saving, so the name found after the login can only come from
    // the file.
    player->setName("");
    ASSERT_TRUE(answered());
    ASSERT_TRUE(answered());
    ASSERT_TRUE(screen->isLoggedIn());
    EXPECT_TRUE(screen->getHasSave());
    // Asks for the player again instead of using the earlier pointer, so the check holds even if
    // loading puts another object in its place.
    EXPECT_EQ(GameController::singleton()->getMyPlayer()->getName(), "Ayla");

    EXPECT_TRUE(closeNotice());
    clearMessages();
    ASSERT_TRUE(tap("start_control", screen));
    ASSERT_TRUE(tap("start_control", screen));
    frames(1);
    // The save changes both the target and the delay: a new player gets C_GOTO_CREATE with 0.5.
    ASSERT_EQ(messages(), std::vector<std::string> { "C_GOTO_MAIN delay=0.700000 from=launch" });
    ASSERT_TRUE(answered());
    seconds(1.0f);
    EXPECT_EQ(currentScreen(), "ccb/ui/main");
}

} // namespace
