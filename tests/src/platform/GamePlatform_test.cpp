/*
 * Sets up a player and a few map rows, then checks the data gathered for the side panel. The role
 * id, floor name and bag capacity are compared with fixed values, the other fields with the
 * player's own getters.
 */
#include "src/platform/GamePlatform.h"

#include <gtest/gtest.h>

#include "src/model/player/PlayerWorldFixture.h"

namespace
{

using player_world::PlayerWorld;

class GamePlatformTest : public PlayerWorld
{
protected:
    void TearDown() override
    {
        GamePlatform::destroySingleton();
        PlayerWorld::TearDown();
    }
};

TEST_F(GamePlatformTest, TheSidePanelNamesTheFirstStoryFloorOfTheHighestFloorReached)
{
    // Floor 95 lies above the shipped towers.
    addMap(600, 95, { { "FloorName", "beyond the story" } });
    // Rows 600 and 41 share floor 95 with row 42, so neither the first row added nor the lowest id
    // gives the expected name.
    addMap(41, 95, { { "FloorName", "boss" }, { "Content", "2" } });
    addMap(42, 95, { { "FloorName", "ninety-five" } });
    player->setRoleID(305);
    player->setMaxFloor(95);
    player->setPackPage(3);

    IPXGameInfo info = GamePlatform::gatherGameInfo();
    EXPECT_EQ(info.role_id, 305u);
    EXPECT_EQ(info.floor_name, "ninety-five");
    EXPECT_EQ(info.bag_capacity, 60);
    EXPECT_EQ(info.free_bag_slots, player->getPackageSpace());
    EXPECT_EQ(info.min_attack, player->getFinMinAttack());
    EXPECT_EQ(info.poison_resist, player->getFinPoisonResist());

    player->setMaxFloor(96);
    EXPECT_EQ(GamePlatform::gatherGameInfo().floor_name, "");
    GamePlatform::singleton()->updateIPhoneXView();
}

} // namespace
