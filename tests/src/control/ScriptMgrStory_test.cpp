/*
 * Sends story events through ScriptMgr in the world that FloorWorld sets up, once to the scripts
 * loaded there and once to a TriggerStory put in by the test. Both tests look at two sides: what
 * the trigger returns, and what a Lua global holds afterwards, which eval reads back as text.
 */
#include "src/control/ScriptMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "mylib/component/ViewNode.h"
#include "src/control/GameController.h"
#include "src/model/world/FloorFixture.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapTemplate.h"

namespace
{

// The story events in the game state started from the shipped data and scripts.
class StoryGameTest : public floor_fixture::FloorWorld
{
protected:
    std::string eval(const std::string& expression)
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != LUA_OK)
            return "<error>";
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(StoryGameTest, ShippedStoryScriptsLetTheHeroWalkOn)
{
    ScriptMgr* mgr = ScriptMgr::singleton();
    EXPECT_FALSE(mgr->triggerArriveTile(TileCoord(4, 5)));
    EXPECT_FALSE(mgr->triggerNearPass());
    EXPECT_EQ(mgr->triggerEnterMain(), 0);
    EXPECT_EQ(mgr->triggerEnterMain(), 0);
    // The counts grow with each repeat: enter main was sent twice above, arrive tile once.
    EXPECT_EQ(eval("g_story_seen['enter main']"), "2");
    EXPECT_EQ(eval("g_story_seen['arrive tile']"), "1");
    EXPECT_EQ(lua_gettop(mgr->getLuaState()), 0);
}

TEST_F(StoryGameTest, NoStoryEventReachesTheScriptsOnAnEndlessFloor)
{
    ScriptMgr* mgr = ScriptMgr::singleton();
    // This replacement answers 5 and notes the name, so an event that got through would show both
    // in the result and in heard.
    ASSERT_EQ(luaL_dostring(mgr->getLuaState(), "function TriggerStory(name) heard = name return 5 end"), LUA_OK);
    MapTemplate* saved = floor->getTemplate();
    floor->setTemplate(addMapTemplate({ { "ID", "10001" }, { "Floor", "1" }, { "Level", "1" } }));
    // An endless floor counts while the tower screen is open.
    struct TowerScreen {
        // Holding the node in a local struct lets the destructor take it out again even when the
        // ASSERT below leaves the test early.
        engine::Node* node = new engine::Node();
        TowerScreen()
        {
            node->setName("tower");
            ViewNode::addManagedNode(node);
        }
        ~TowerScreen()
        {
            ViewNode::removeManagedNode(node);
            node->release();
        }
    } tower;
    ASSERT_TRUE(GameController::singleton()->isInEndlessMap());

    EXPECT_EQ(mgr->triggerEnterCamp(), 0);
    EXPECT_FALSE(mgr->triggerArriveTile(TileCoord(1, 1)));
    EXPECT_EQ(mgr->triggerBattleBegin(3), 0);
    EXPECT_EQ(eval("heard"), "nil");

    // With the old template back the floor is no longer endless, although the tower node is still
    // managed, so the same call now gives 5.
    floor->setTemplate(saved);
    EXPECT_EQ(mgr->triggerBattleBegin(3), 5);
    EXPECT_EQ(eval("heard"), "battle begin");
}

} // namespace
