/*
 * Compares the floor map window with the model it pictures and uses it to send the hero walking.
 * The fixture enters floor 1003, then rebuilds and opens the window. Unit icons are found by the
 * unit's index key, and calMiniPosWithMapPos gives the place each should have on the picture.
 * Posted unit messages move or remove icons, while taps travel the other way, from a world point
 * back to a floor tile and the hero's walk target.
 */
#include <gtest/gtest.h>

#include "TowerSideFixture.h"
#include "mylib/common/behavior.h"
#include "src/model/world/Monster.h"
#include "src/model/world/MoveBehavior.h"
#include "src/view/tower/MiniMapView.h"

using testing_support::TowerSideFixture;

namespace
{

class MiniMapViewTest : public TowerSideFixture
{
protected:
    TowerView* tower = nullptr;
    MiniMapView* map = nullptr;

    void SetUp() override
    {
        TowerSideFixture::SetUp();
        tower = enter(1003);
        ASSERT_TRUE(tower);
        map = show(MiniMapView::createFromCCB("ccb/ui/window-3-1", nullptr));
        ASSERT_TRUE(map);
        map->rebuild();
        map->open();
        frames(30);
    }
    // The index key of a unit is the tag of its icon; a null result means the unit has no icon.
    engine::Node* item(unsigned ik) const { return map->getDragLayer()->getItemWithTag(int(ik)); }
    Monster* firstMonster() const
    {
        Monster* found = nullptr;
        // Returning false ends the walk at the first monster; on a floor without monsters the
        // result stays null.
        floor()->forEachMonster([&](Monster* m) {
            found = m;
            return false;
        });
        return found;
    }
    // The world point of a map position on the picture.
    engine::Vec2 worldOf(const engine::Vec2& mapPos) const
    {
        // The conversion depends on where the picture currently lies in the window, so a point has
        // to be worked out after any scrolling, not before.
        return map->getDragLayer()->getContainer()->convertToWorldSpace(map->calMiniPosWithMapPos(mapPos));
    }
    void doubleTap(const engine::Vec2& point)
    {
        tapAt(point);
        tapAt(point);
    }
};

TEST_F(MiniMapViewTest, PictureHasTheFloorCellsAndTheUnitsWhereTheModelHasThem)
{
    int cells = 0;
    for (int row = 0; row < MAP_GRID_SIZE; ++row)
        for (int col = 0; col < MAP_GRID_SIZE; ++col)
            cells += floor()->isFloor(row, col);
    int sprites = 0;
    // Unit icons carry their index key as tag, so counting only children with no tag or tag 0
    // leaves them out. Other untagged children may be counted too, hence a lower bound and not an
    // exact number.
    for (engine::Node* child : map->getDragLayer()->getContainer()->getChildren())
        sprites += child->getTag() == engine::Node::INVALID_TAG || child->getTag() == 0;
    EXPECT_GE(sprites, cells);
    ASSERT_TRUE(item(hero()->getIndexKey()));
    EXPECT_EQ(item(hero()->getIndexKey())->getPosition(), map->calMiniPosWithMapPos(hero()->getMapPosition()));
    Monster* monster = firstMonster();
    ASSERT_TRUE(monster);
    ASSERT_TRUE(item(monster->getIndexKey()));
    EXPECT_EQ(item(monster->getIndexKey())->getPosition(), map->calMiniPosWithMapPos(monster->getMapPosition()));
    // Picture and map positions convert back and forth.
    const engine::Vec2 p(1234, 2345);
    // Scaling down and up again in floats may lose a little, so the round trip is compared with a
    // tolerance.
    const engine::Vec2 back = map->calMapPosWithMiniPos(map->calMiniPosWithMapPos(p));
    EXPECT_NEAR(back.x, p.x, 0.01);
    EXPECT_NEAR(back.y, p.y, 0.01);
}

TEST_F(MiniMapViewTest, FieldSmallerThanTheWindowIsCentred)
{
    const engine::Rect field = floor()->getRealRield();
    const engine::Size window = map->getDragLayer()->getContentSize();
    const engine::Vec2 margin = map->getMargin();
    const float w = field.size.width * MiniMapView::SCALE;
    const float h = field.size.height * MiniMapView::SCALE;
    // The spare room is split evenly: a window 600 wide with a field of 400 has a margin of 100.
    // For a field of 700 the minimum is 600 and the margin 0, never negative.
    EXPECT_FLOAT_EQ(margin.x, (window.width - std::min(window.width, w)) / 2);
    EXPECT_FLOAT_EQ(margin.y, (window.height - std::min(window.height, h)) / 2);
    if (w < window.width)
        EXPECT_FLOAT_EQ(margin.x * 2 + w, window.width);
}

TEST_F(MiniMapViewTest, IconsFollowMovesAndDeaths)
{
    Monster* monster = firstMonster();
    ASSERT_TRUE(monster);
    const unsigned ik = monster->getIndexKey();
    // The monster in the model is not moved; the icon is expected at the x and y of the message.
    post("C_UNIT_MOVE", payload({ { "ik", std::to_string(ik) }, { "x", "1500" }, { "y", "2500" } }));
    frames(1);
    EXPECT_EQ(item(ik)->getPosition(), map->calMiniPosWithMapPos(engine::Vec2(1500, 2500)));
    post("C_UNIT_DEAD", payload({ { "ik", std::to_string(ik) } }));
    post("C_UNIT_DEAD", payload({ { "ik", std::to_string(hero()->getIndexKey()) } }));
    frames(1);
    EXPECT_FALSE(item(ik));
    EXPECT_TRUE(item(hero()->getIndexKey())) << "the hero's own death leaves his icon";
}

TEST_F(MiniMapViewTest, DoubleTapSendsTheHeroToTheNearestFreeFloorTile)
{
    // A wall tile: the hero goes to the free floor tile nearest to it.
    TileCoord wall(-1, -1);
    // The negative column means none found yet and ends both loops at the first match.
    // findSpaceWithTile answers (0, 0) when it finds no free tile, so such walls are skipped. Mind
    // the argument order: getTile takes the column first, isFloor the row.
    for (int row = 0; row < MAP_GRID_SIZE && wall.col < 0; ++row)
        for (int col = 0; col < MAP_GRID_SIZE && wall.col < 0; ++col)
            if (floor()->getTile(col, row).kind == MAP_TILE_WALL
                && floor()->findSpaceWithTile(TileCoord(col, row)) != TileCoord(0, 0))
                wall = TileCoord(col, row);
    ASSERT_GE(wall.col, 0);
    // The wall is scrolled to the middle so that the taps fall inside the window.
    map->getDragLayer()->setDisplayCenter(map->calMiniPosWithMapPos(GameMap::calCenterWithTile(wall)), false);
    frames(60);
    const TileCoord target = floor()->findSpaceWithTile(wall);
    doubleTap(worldOf(GameMap::calCenterWithTile(wall)));
    EXPECT_EQ(walkTarget(), target);
    EXPECT_EQ(floor()->getTile(target.col, target.row).kind, MAP_TILE_FLOOR);
}

TEST_F(MiniMapViewTest, DoubleTapBesideTheFloorSendsNobodyToTheCorner)
{
    // A place outside the floor's field, beyond the search of free tiles: the hero is not sent to the
    // corner tile (0, 0), which is no floor.
    EXPECT_FALSE(map->sendHeroTo(worldOf(engine::Vec2(-50000, -50000))) && walkTarget() == TileCoord(0, 0));
    EXPECT_NE(walkTarget(), TileCoord(0, 0));
    const engine::Rect field = floor()->getRealRield();
    const bool sent
        = map->sendHeroTo(worldOf(engine::Vec2(field.origin.x - 5000, field.origin.y + field.size.height / 2)));
    // Either answer is accepted for a place 5000 left of the field; if the hero is sent, though,
    // his target has to be floor.
    if (sent) {
        const TileCoord t = walkTarget();
        EXPECT_EQ(floor()->getTile(t.col, t.row).kind, MAP_TILE_FLOOR);
    }
}

TEST_F(MiniMapViewTest, BackKeyClosesOnlyAShownWindow)
{
    GameController* controller = GameController::singleton();
    // Cleared first, so that a 10 found afterwards was set in answer to this message.
    controller->setResponseBack(0);
    post("C_COMMON_BACK");
    frames(30);
    EXPECT_FALSE(map->isVisible());
    EXPECT_EQ(controller->getResponseBack(), 10);
    controller->setResponseBack(0);
    post("C_COMMON_BACK");
    frames(2);
    EXPECT_EQ(controller->getResponseBack(), 0) << "a hidden window does not answer";
    map->open();
    // Checked without running a frame: the hero's icon has to be in place as soon as the window is
    // open again.
    EXPECT_EQ(item(hero()->getIndexKey())->getPosition(), map->calMiniPosWithMapPos(hero()->getMapPosition()));
}

} // namespace
