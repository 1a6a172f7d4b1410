/*
 * Drives the overlay that lets the player choose a tile for an explore operation on floor 1003. A
 * tap on the open overlay sets a yellow or red marker, or none, and posts C_EXPLORE_OP with the
 * tile. The marker does not decide whether the message is sent: refused and distant tiles are
 * posted too. The tests therefore check the marker after a tap and the recorded messages at the
 * end.
 */
#include <gtest/gtest.h>

#include "TowerSideFixture.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/view/tower/ExploreOpView.h"

using testing_support::TowerSideFixture;

namespace
{

class ExploreOpViewTest : public TowerSideFixture
{
protected:
    TowerView* tower = nullptr;
    ExploreOpView* overlay = nullptr;

    void SetUp() override
    {
        TowerSideFixture::SetUp();
        tower = enter(1003);
        ASSERT_TRUE(tower);
        overlay = ExploreOpView::createFromCCB("ccb/ui/tower-1-1", nullptr);
        ASSERT_TRUE(overlay);
        root->addSubView(overlay, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        listen("C_EXPLORE_OP", { "x", "y" });
    }
    TileCoord heroTile() const { return hero()->getTilePosition(); }
    TileCoord offset(int dc, int dr) const { return TileCoord(heroTile().col + dc, heroTile().row + dr); }
    std::string posted(TileCoord t) const
    {
        return "C_EXPLORE_OP x=" + std::to_string(t.col) + " y=" + std::to_string(t.row);
    }
    // A hidden marker or one without a ring counts as no match, whatever colour it last had.
    bool markerIs(const engine::Color3B& colour) const
    {
        ShowNode* marker = overlay->getMarker();
        engine::Node* ring = testing_support::findNode(marker, "ring");
        return marker->isVisible() && ring && ring->getColor() == colour;
    }
    // A map object of the floor and a free floor tile within reach of it, for the hero to stand on.
    MapObject* objectInReach()
    {
        MapObject* found = nullptr;
        floor()->forEachMapObject([&](MapObject* object) {
            // Returning true skips this object and goes on; false below ends the walk at the first
            // intact object of a valid type. With no such object the function returns null and the
            // hero is not moved.
            if (object->isBroken() || !ExploreOpView::isTargetType(int(object->getObjectType())))
                return true;
            found = object;
            return false;
        });
        if (found) {
            const TileCoord stand = floor()->findSpaceWithTile(found->getTilePosition());
            hero()->setTilePosition(stand, true);
            seconds(1.0f);
        }
        return found;
    }
    const engine::Color3B yellow { 255, 255, 0 };
    const engine::Color3B red { 255, 0, 0 };
};

TEST_F(ExploreOpViewTest, TeleportMarksTilesWithinThreeAndPostsTheTouchedTile)
{
    overlay->openWithOp(2);
    ASSERT_TRUE(overlay->isVisible());
    // The first free tile next to the hero, and a wall or void tile within three tiles.
    TileCoord open(-1, -1), blocked(-1, -1);
    // A column of -1 means "not found yet", so the first tile of either kind is kept. A blocked
    // tile is optional: the red check and its expected message are left out together if there is
    // none.
    overlay->forTilesNearPlayer([&](TileCoord t, const MapTile&) {
        if (hero()->canPassTile(t)) {
            if (open.col < 0)
                open = t;
        } else if (blocked.col < 0) {
            blocked = t;
        }
    });
    ASSERT_GE(open.col, 0);
    tapAt(screenOf(tower, open));
    EXPECT_TRUE(markerIs(yellow));
    if (blocked.col >= 0) {
        tapAt(screenOf(tower, blocked));
        EXPECT_TRUE(markerIs(red));
    }
    // Four tiles away: no marker, but the tile still goes to the explore behaviour.
    tapAt(screenOf(tower, offset(4, 0)));
    EXPECT_FALSE(overlay->getMarker()->isVisible());
    std::vector<std::string> expected = { posted(open) };
    if (blocked.col >= 0)
        expected.push_back(posted(blocked));
    expected.push_back(posted(offset(4, 0)));
    EXPECT_EQ(messages(), expected);
}

TEST_F(ExploreOpViewTest, NearTilesAreTheFortyEightAroundTheHero)
{
    int count = 0;
    bool self = false;
    overlay->forTilesNearPlayer([&](TileCoord t, const MapTile&) {
        ++count;
        self = self || t == heroTile();
        EXPECT_LE(std::abs(t.col - heroTile().col), 3);
        EXPECT_LE(std::abs(t.row - heroTile().row), 3);
    });
    // Three tiles to either side make a square of 7 x 7 = 49, less the hero's own tile.
    EXPECT_EQ(count, 48);
    EXPECT_FALSE(self);
}

TEST_F(ExploreOpViewTest, PickUpTakesOnlyIntactObjectsOfValidTypes)
{
    MapObject* object = objectInReach();
    ASSERT_TRUE(object);
    overlay->openWithOp(1);
    const engine::Vec2 at = screenOf(tower, object->getTilePosition());
    tapAt(at);
    EXPECT_TRUE(markerIs(yellow));
    // Kept so that the type can be put back before the object is broken; otherwise the second red
    // marker could come from the invalid type and would prove nothing about broken objects.
    const MapObjType type = object->getObjectType();
    object->setObjectType(21); // blocking
    tapAt(at);
    EXPECT_TRUE(markerIs(red));
    object->setObjectType(type);
    object->setBroken(true);
    tapAt(at);
    EXPECT_TRUE(markerIs(red));
    object->setBroken(false);
    EXPECT_EQ(messages().size(), 3u);
}

TEST_F(ExploreOpViewTest, CloseMessageAndBackKeyEndTheOperation)
{
    overlay->openWithOp(2);
    post("C_CLOSE_EXPLORE_OP");
    frames(2);
    EXPECT_FALSE(overlay->isVisible());
    // Hidden, it takes no touch: the tap goes to the floor.
    tapAt(screenOf(tower, offset(1, 0)));
    EXPECT_TRUE(messages().empty());

    overlay->openWithOp(2);
    GameController::singleton()->setResponseBack(10); // a view of a higher level answered first
    post("C_COMMON_BACK");
    frames(2);
    EXPECT_TRUE(overlay->isVisible());
    GameController::singleton()->setResponseBack(0);
    post("C_COMMON_BACK");
    frames(2);
    EXPECT_FALSE(overlay->isVisible());
    // The overlay ignored the first back message because the response was already 10. Once it is
    // reset to 0 the overlay closes and records 10 itself, which marks this back press as
    // answered.
    EXPECT_EQ(GameController::singleton()->getResponseBack(), 10);
}

} // namespace
