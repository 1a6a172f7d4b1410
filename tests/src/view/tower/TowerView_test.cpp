/*
 * Drives the tower scene through a running game and checks that what is drawn agrees with the
 * model: unit, trap and object nodes, tile records, camera, culling, taps and effects. Most tests
 * enter a floor through a posted message, change the model or the view, let frames pass, and then
 * read the scene; the step in between matters, because much of the view catches up only as frames
 * run. Model and view meet through index keys and tile coordinates, so the tests look up nodes by
 * key and cells by column and row. A few tests check plain functions or single nodes and never
 * enter a floor.
 */
#include <gtest/gtest.h>

#include "engine/seams.h"
#include "mylib/common/behavior.h"
#include "src/control/GameController.h"
#include "src/control/ResMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/AttackBehavior.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/MoveBehavior.h"
#include "src/model/world/Pet.h"
#include "src/view/tower/BattleEffect.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/tower/TowerUnits.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/TrapNode.h"
#include "src/view/tower/UnitNode.h"
#include "support/screendriver.h"

using testing_support::GameScreenFixture;

namespace
{

// Base fixture for the effect and trap fixtures too. Its accessors ask the GameController
// singleton on each call, so they follow the current floor and hero instead of holding pointers
// from before the entry.
class TowerViewTest : public GameScreenFixture
{
protected:
    // The game started, a new player, and the tower entered on the floor.
    TowerView* enter(unsigned map)
    {
        startGame();
        frames(1);
        post("C_GOTO_TOWER", payload({ { "map", std::to_string(map) }, { "first", "1" }, { "seconds", "0" } }));
        // The message is only posted here; the half second gives it frames to be handled in, so
        // that the scene can be found under its managed name afterwards.
        seconds(0.5f);
        // Gives null when no node is managed as "tower" or when it is of another type, so each
        // test asserts the result before it uses it.
        return dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    }
    GameMap* floor() const { return GameController::singleton()->getGameMap(); }
    MyPlayer* hero() const { return GameController::singleton()->getMyPlayer(); }

    // The screen point of a tile's centre.
    engine::Vec2 screenOf(TowerView* tower, TileCoord tile) const
    {
        // Layer 3 is the parent of the monster and object nodes. The point is computed with the
        // transform the layer has now, so it goes stale as soon as the camera moves; take it right
        // before the tap.
        return tower->getLayer(3)->convertToWorldSpace(GameMap::calCenterWithTile(tile));
    }

    // Every model entity has its node where the model has it, and every cell record agrees.
    void expectSceneAgreesWithModel(TowerView* tower, bool normal)
    {
        // With normal false, the boss floor's rules apply: one monster only has to have a node,
        // the pet is not asked for, and no cell may have a tile sprite. Failures are mostly
        // EXPECTs, so one run reports every cell that disagrees.
        GameMap* map = floor();
        int monsters = 0;
        map->forEachMonster([&](Monster* monster) {
            ViewNode* node = tower->getSceneNode(monster->getIndexKey());
            // The callbacks return true to go on and false to stop the walk. For a boss floor the
            // first monster is enough, since its place and parent differ from those of normal
            // monsters.
            if (!normal) {
                EXPECT_TRUE(node) << "boss";
                return false;
            }
            EXPECT_TRUE(node) << monster->getKeyName();
            // The expectation above does not stop the callback, so a missing node has to leave
            // here before it is dereferenced. It also stays out of the count, which then differs
            // from the model's.
            if (!node)
                return true;
            ++monsters;
            EXPECT_EQ(node->getParent(), tower->getLayer(3));
            EXPECT_EQ(node->getPosition(), monster->getMapPosition());
            EXPECT_EQ(node->getLocalZOrder(), towerDepth(monster->getMapPosition().y));
            const TileCoord t = monster->getTilePosition();
            // The cell record is keyed by the monster's present tile, so this holds only while no
            // other unit has taken over the same cell.
            EXPECT_EQ(tower->getTile(t.col, t.row).unit_node, node);
            return true;
        });
        if (normal)
            EXPECT_EQ(monsters, map->getMonsterCount());
        map->forEachMapObject([&](MapObject* object) {
            // An object whose type and parameter name no resource has nothing to draw, so a
            // missing node is right for it and it is passed over.
            if (ResMgr::getMapObjectRes(object->getObjectType(), object->getParam(), 0).empty())
                return true;
            auto* node = dynamic_cast<MapObjectNode*>(tower->getSceneNode(object->getIndexKey()));
            EXPECT_TRUE(node) << object->getKeyName();
            if (node) {
                EXPECT_EQ(node->getObjectIK(), object->getIndexKey());
                EXPECT_EQ(node->getPosition(), object->getMapPosition());
                EXPECT_EQ(node->getParent(), tower->getLayer(3));
            }
            return true;
        });
        // A fatal assertion leaves only this helper, not the test that called it: the hero, pet
        // and cell checks below are skipped while the caller runs on. It is needed because the
        // next lines dereference the hero's node.
        ASSERT_TRUE(tower->getHeroNode());
        EXPECT_EQ(tower->getHeroNode()->getName(), "myplayer");
        EXPECT_EQ(tower->getHeroNode()->getPosition(), hero()->getMapPosition());
        EXPECT_EQ(tower->findEntityWithIK(hero()->getIndexKey()), tower->getHeroNode());
        if (normal && hero()->getFollowingPet())
            EXPECT_EQ(tower->findEntityWithIK(hero()->getFollowingPet()->getIndexKey()), tower->getPetNode());
        for (int row = 0; row < MAP_GRID_SIZE; ++row) {
            for (int col = 0; col < MAP_GRID_SIZE; ++col) {
                const TowerTile& cell = tower->getTile(col, row);
                const MapTile tile = map->getTile(col, row);
                if (normal) {
                    // Checked both ways: floor and wall tiles must have a sprite, and a tile of
                    // any other kind must have none.
                    EXPECT_EQ(cell.tile_sprite != nullptr, tile.kind == MAP_TILE_FLOOR || tile.kind == MAP_TILE_WALL)
                        << col << "," << row;
                    if (tile.kind == MAP_TILE_FLOOR)
                        EXPECT_EQ(cell.style, 1);
                    // Mind the argument order: isFloor takes row first, while getTile takes column
                    // first. Swapped arguments compile without complaint and read the mirrored
                    // tile.
                    EXPECT_EQ(cell.mini_cell != nullptr, map->isFloor(row, col));
                } else {
                    EXPECT_FALSE(cell.tile_sprite);
                }
                // Key 0 means the cell has no trap. A trap shares the key space of the scene's
                // nodes with the entities, so its key must lead to a TrapNode and must not be
                // known to EntityMgr as well.
                if (cell.trap_ik != 0) {
                    auto* trap = dynamic_cast<TrapNode*>(tower->getSceneNode(cell.trap_ik));
                    EXPECT_TRUE(trap) << col << "," << row;
                    EXPECT_TRUE(tile.style & MAP_TILE_TRAP_BIT);
                    EXPECT_NE(tile.kind, MAP_TILE_NONE) << "a trap in the void beside the floor at " << col << "," << row;
                    EXPECT_FALSE(EntityMgr::singleton()->findEntity(cell.trap_ik)) << "trap key held by an entity";
                }
            }
        }
    }
};

TEST_F(TowerViewTest, NormalFloorIsBuiltAsTheModelHasIt)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    EXPECT_EQ(currentScreen(), "ccb/ui/tower");
    expectSceneAgreesWithModel(tower, true);
    // The agreement check skips cells without a trap and does not look at ornaments, so it would
    // pass on a floor that has neither. These counts make sure the floor really holds some of
    // both.
    int traps = 0;
    int ornaments = 0;
    for (auto& entry : tower->getSceneNodes())
        traps += dynamic_cast<TrapNode*>(entry.second) != nullptr;
    for (int row = 0; row < MAP_GRID_SIZE; ++row)
        for (int col = 0; col < MAP_GRID_SIZE; ++col)
            ornaments += int(tower->getTile(col, row).objects.size());
    EXPECT_GT(traps, 0);
    EXPECT_GT(ornaments, 0);
    EXPECT_EQ(tower->getExitNode()->getParent(), tower->getLayer(3));
    // Nodes such as the exit stand at calPositionWithTile's point, whereas taps and the touch
    // marker use calCenterWithTile. The two are not interchangeable.
    EXPECT_EQ(tower->getExitNode()->getPosition(), GameMap::calPositionWithTile(floor()->getPassTile()));
}

TEST_F(TowerViewTest, SecondBuildKeepsNothingOfTheFirst)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    std::vector<engine::Node*> first;
    for (auto& entry : tower->getSceneNodes()) {
        // Holding a reference keeps each old node alive through the rebuild. Without it
        // getParent() could be called on freed memory, and a new node could get an old one's
        // address and look like a leftover.
        entry.second->retain();
        first.push_back(entry.second);
    }
    tower->rebuild();
    for (engine::Node* node : first) {
        EXPECT_FALSE(node->getParent());
        for (auto& entry : tower->getSceneNodes())
            EXPECT_NE(entry.second, node);
        // Gives back the reference taken above, after the last use of the node.
        node->release();
    }
    expectSceneAgreesWithModel(tower, true);
}

TEST_F(TowerViewTest, BossFloorShowsTheBossAndTheHero)
{
    TowerView* tower = enter(1010);
    ASSERT_TRUE(tower);
    // Makes sure that this map is generated as a boss floor; otherwise the reduced checks below
    // would prove little.
    ASSERT_EQ(floor()->getTemplate()->getMapGenType(), MAP_GEN_BOSS);
    expectSceneAgreesWithModel(tower, false);
    bool bossOnOrnaments = false;
    for (auto& entry : tower->getSceneNodes())
        if (tower_units::isMonster(entry.second))
            for (engine::Node* n = entry.second; n; n = n->getParent())
                bossOnOrnaments |= n == tower->getLayer(2);
    EXPECT_TRUE(bossOnOrnaments);
}

// A boss floor draws no pet; the following pet's moves and states, which the model still posts,
// log no failed check.
TEST_F(TowerViewTest, ABossFloorTakesThePetsMovesWithoutANode)
{
    TowerView* tower = enter(1010);
    ASSERT_TRUE(tower);
    Pet* pet = hero()->addOwnPet(501);
    ASSERT_NE(pet, nullptr);
    ASSERT_EQ(hero()->getFollowingPet(), pet);
    EXPECT_EQ(tower->getPetNode(), nullptr);
    // The capture starts after the floor is entered and the pet added, so lines logged during the
    // set-up do not count.
    engine::LogCapture log;
    GameController::singleton()->notifyUnitMove(pet->getIndexKey(), engine::Vec2(100, 100));
    GameController::singleton()->notifyUnitChangeState(pet->getIndexKey(), true, 1.0f);
    // A key that belongs to no unit, as a counter-check: it must log exactly one failed check.
    // That shows the logging works, so the pet's two notices adding nothing is a real result.
    GameController::singleton()->notifyUnitMove(999999, engine::Vec2(100, 100));
    // Lets the notifications reach the view before the log is counted.
    frames(2);
    EXPECT_EQ(log.count("check failed: un"), 1u) << "only the unit that is no one's";
}

// A killed boss lies at its saved tile; a save without one (read as the grid's corner) puts it
// where the floor's layout placed it, and when that is no floor either it is not shown at all.
TEST_F(TowerViewTest, AKilledBossLiesOnTheFloorEvenWithoutItsSavedTile)
{
    TowerView* tower = enter(1010);
    ASSERT_TRUE(tower);
    GameMap* map = floor();
    ASSERT_EQ(map->getMonsterCount(), 1);
    map->forEachMonster([&](Monster* boss) {
        map->removeMonster(boss);
        // Stopping right after the removal matters: the walk must not go on over a collection that
        // has just lost an element.
        return false;
    });
    // Read from the template rather than from the boss, which is gone from the map by now. front()
    // needs the template to list at least one fixed monster.
    const TileCoord placed = map->getTemplate()->getFixMonsters().front().tile;
    const TileCoord heroTile = hero()->getTilePosition();
    struct Case {
        const char* name;
        TileCoord saved;
        bool wallPlaced;
        bool shown;
        TileCoord at;
    };
    // The order counts: the last case turns the placed tile into a wall, and that stays in the
    // map, so a case after it could no longer fall back on that tile. In the third case the column
    // lies one step before the grid and the row one step past it.
    const Case cases[] = {
        { "saved tile", heroTile, false, true, heroTile },
        { "no saved tile", TileCoord(0, 0), false, true, placed },
        { "saved tile outside the grid", TileCoord(-1, MAP_GRID_SIZE), false, true, placed },
        { "no floor anywhere", TileCoord(0, 0), true, false, TileCoord() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map->setBossPosition(c.saved);
        if (c.wallPlaced)
            map->setWallWithTile(placed);
        // The body's place is looked at when the scene is built, so each case needs a new build
        // after its changes to the map.
        tower->rebuild();
        engine::Node* body = nullptr;
        for (auto& entry : tower->getSceneNodes())
            if (tower_units::isMonster(entry.second))
                body = entry.second;
        ASSERT_EQ(body != nullptr, c.shown);
        if (!body) {
            // Not even an empty frame may remain on the layer when there is no body to show.
            EXPECT_TRUE(tower->getLayer(2)->getChildren().empty());
            continue;
        }
        engine::Node* standing = body; // the frame, or the body itself without one
        // Ends at the ancestor directly below layer 2. Only that node's position is in the layer's
        // coordinates; a body within a frame has a position relative to the frame.
        while (standing->getParent() && standing->getParent() != tower->getLayer(2))
            standing = standing->getParent();
        ASSERT_EQ(standing->getParent(), tower->getLayer(2));
        EXPECT_EQ(standing->getPosition(), GameMap::calPositionWithTile(c.at));
    }
}

TEST_F(TowerViewTest, CameraFollowsTheHeroAndCullsAroundTheView)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    const engine::Size view = director->getVisibleSize();
    // Computed anew on each call, so it follows the hero after his jump. With a view of 750 by
    // 1334 and the hero at (1000, 1000), the camera belongs at (1000 - 375, 1000 - (667 - 70)) =
    // (625, 403), which shows the hero 70 units below the middle.
    auto target = [&] {
        const engine::Vec2 p = hero()->getMapPosition();
        return engine::Vec2(p.x - view.width / 2, p.y - (view.height / 2 - 70));
    };
    EXPECT_EQ(tower->getCameraPos(), target());
    // The hero jumps two rows up: the camera eases there and then stands exactly on the target.
    const TileCoord from = hero()->getTilePosition();
    hero()->setTilePosition(TileCoord(from.col, from.row + 2), true);
    frames(1);
    EXPECT_NE(tower->getCameraPos(), target());
    seconds(3.0f);
    EXPECT_EQ(tower->getCameraPos(), target());
    // The map root moves against the camera: a camera further right shifts the map left by the
    // same amount.
    EXPECT_EQ(tower->getMapRoot(1)->getPosition(), engine::Vec2(-target().x, -target().y));
    const TowerWindow w = tower->getViewWindow();
    EXPECT_EQ(w, TowerView::windowFor(tower->getCameraPos(), view));
    // Monster nodes are shown exactly inside the window, ornaments joined their layer only there.
    floor()->forEachMonster([&](Monster* monster) {
        const TileCoord t = monster->getTilePosition();
        ViewNode* node = tower->getSceneNode(monster->getIndexKey());
        EXPECT_EQ(node->isVisible(), w.contains(t.col, t.row)) << t.col << "," << t.row;
        return true;
    });
    for (int row = 0; row < MAP_GRID_SIZE; ++row)
        for (int col = 0; col < MAP_GRID_SIZE; ++col) {
            const TowerTile& cell = tower->getTile(col, row);
            // Outside the window an ornament may be detached or merely hidden, and both pass.
            // Ornaments inside the window are not checked here.
            for (engine::Node* orna : cell.objects)
                if (!w.contains(col, row))
                    EXPECT_TRUE(!orna->getParent() || !orna->isVisible());
            if (cell.tile_sprite)
                EXPECT_EQ(cell.tile_sprite->isVisible(), w.contains(col, row)) << col << "," << row;
        }
}

TEST_F(TowerViewTest, WindowMarginsAtTheGridEdges)
{
    // A fixed size instead of the director's, so the expected windows do not depend on the screen
    // the tests run with.
    const engine::Size view(750, 1334);
    // Windows read first column, first row, last column, last row. The numbers fit tiles of 100
    // units with a margin of three columns to the left and two tiles on the other sides. Camera
    // 4000 gives columns 40 - 3 = 37 to 47 + 2 = 49 and rows 40 - 2 = 38 to 53 + 2 = 55. Results
    // are clamped to 0 and 99: at 9625 the last column would be 103 + 2 and becomes 99.
    struct Case {
        engine::Vec2 camera;
        TowerWindow window;
    } cases[] = {
        { { -375, -597 }, { 0, 0, 5, 9 } },
        { { 0, 0 }, { 0, 0, 9, 15 } },
        { { 4000, 4000 }, { 37, 38, 49, 55 } },
        { { 9625, 9597 }, { 93, 93, 99, 99 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TowerView::windowFor(c.camera, view), c.window) << c.camera.x << "," << c.camera.y;
}

TEST_F(TowerViewTest, AMonsterIsCulledWhereItIsNotWhereItWasBorn)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    const TowerWindow w = tower->getViewWindow();
    Monster* far = nullptr;
    floor()->forEachMonster([&](Monster* monster) {
        const TileCoord t = monster->getTilePosition();
        if (!w.contains(t.col, t.row)) {
            far = monster;
            return false;
        }
        return true;
    });
    // Where monsters stand varies with the floor's draw, so the test cannot count on one being out
    // of view and makes one if needed.
    if (!far) {
        // The floor's draw put every monster in view: one walks out of it to a free tile first.
        TileCoord outside(-1, -1);
        // A negative column means nothing has been found yet. Both loops test it, so the first
        // fitting tile ends the search: out of the window, passable and without an occupant.
        for (int row = 0; row < MAP_GRID_SIZE && outside.col < 0; ++row)
            for (int col = 0; col < MAP_GRID_SIZE && outside.col < 0; ++col)
                if (!w.contains(col, row) && floor()->canPass(col, row) && !floor()->getTile(col, row).occupant)
                    outside = TileCoord(col, row);
        ASSERT_GE(outside.col, 0) << "the floor has no free tile out of view";
        floor()->forEachMonster([&](Monster* monster) {
            far = monster;
            return false;
        });
        ASSERT_TRUE(far);
        far->setTilePosition(outside, true);
        // The view takes over the new tile as a frame runs; without it the node could still have
        // the visibility of its old place.
        frames(1);
    }
    ViewNode* node = tower->getSceneNode(far->getIndexKey());
    EXPECT_FALSE(node->isVisible());
    // The monster walks into the view (the scene follows the model's tile, not the birth cell).
    const TileCoord born = far->getTilePosition();
    // The hero's own tile serves as the target because the camera keeps him in view, so it surely
    // lies inside the window.
    const TileCoord near = hero()->getTilePosition();
    far->setTilePosition(near, true);
    frames(1);
    EXPECT_TRUE(node->isVisible());
    auto* unit = dynamic_cast<UnitNode*>(node);
    ASSERT_TRUE(unit);
    // The finer in-view test is asked only of a unit that has skeletons.
    if (!unit->getSkeletons().empty())
        EXPECT_TRUE(tower_units::isInView(node));
    EXPECT_EQ(tower->getTile(near.col, near.row).unit_node, node);
    // The record has to move with the monster: the new cell names its node and the cell it left no
    // longer does.
    EXPECT_NE(tower->getTile(born.col, born.row).unit_node, node);
}

// A free floor tile next to the hero, a monster's tile and an object's tile of the floor.
struct Targets {
    // Keeps TileCoord's default value when the window offers no such tile, just as the two
    // pointers below stay null when nothing is in view.
    TileCoord free;
    Monster* monster = nullptr;
    MapObject* object = nullptr;
};

// Searches only the given window, bounds included, so that the targets lie in or near what the
// camera shows. The first match in each search wins.
Targets findTargets(GameMap* map, MyPlayer* hero, const TowerWindow& w)
{
    Targets t;
    const TileCoord h = hero->getTilePosition();
    bool found = false;
    for (int row = w.firstRow; row <= w.lastRow && !found; ++row)
        for (int col = w.firstCol; col <= w.lastCol && !found; ++col) {
            const TileCoord c(col, row);
            // Each condition keeps the tap a plain walk: the hero's own tile needs no step, an
            // occupant could turn the order into an attack or a pick-up, and an unreachable tile
            // gives an error. The exit tile is left out as well.
            if (c != h && map->canPass(col, row) && map->getTile(col, row).occupant == 0 && map->canReach(h, c)
                && !map->isExitTile(c)) {
                t.free = c;
                found = true;
            }
        }
    map->forEachMonster([&](Monster* m) {
        if (w.contains(m->getTilePosition().col, m->getTilePosition().row)) {
            t.monster = m;
            return false;
        }
        return true;
    });
    map->forEachMapObject([&](MapObject* o) {
        if (w.contains(o->getTilePosition().col, o->getTilePosition().row)) {
            t.object = o;
            return false;
        }
        return true;
    });
    return t;
}

TEST_F(TowerViewTest, TapsGiveWalkAttackAndPickUpOrders)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    GameMap* map = floor();
    // Asked anew after each tap, since a new order changes the chain and an older pointer may no
    // longer be the current behavior.
    auto current = [&] { return hero()->getBehaviorChain()->getCurrentBehavior(); };
    // Puts the hero on a free floor tile next to the tile and lets the camera settle there.
    auto standNextTo = [&](TileCoord tile) {
        // Tries right, left, up and down in this order. When all four are blocked or occupied the
        // hero stays where he was, and the false at the end lets the caller try its next target.
        for (const TileCoord& d : { TileCoord(1, 0), TileCoord(-1, 0), TileCoord(0, 1), TileCoord(0, -1) }) {
            const TileCoord c(tile.col + d.col, tile.row + d.row);
            if (map->canPass(c.col, c.row) && map->getTile(c.col, c.row).occupant == 0) {
                // Must come before the move: a walk still running would carry the hero away from
                // the new tile during the three seconds that follow.
                hero()->getBehaviorChain()->cancelAllBehaviors();
                hero()->setTilePosition(c, true);
                seconds(3.0f);
                return true;
            }
        }
        return false;
    };

    Targets t = findTargets(map, hero(), tower->getViewWindow());
    tapAt(screenOf(tower, t.free));
    auto* walk = dynamic_cast<MoveBehavior*>(current());
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->getDestination(), t.free);
    EXPECT_EQ(tower->getTouchMarker()->getRunningAnimation(), "hint");

    Monster* monster = nullptr;
    // Goes on until the hero could be put beside a monster. The pointer is set before the attempt,
    // because the attempt's result ends the walk.
    map->forEachMonster([&](Monster* m) {
        monster = m;
        return !standNextTo(m->getTilePosition());
    });
    ASSERT_TRUE(monster);
    tapAt(screenOf(tower, monster->getTilePosition()));
    walk = dynamic_cast<MoveBehavior*>(current());
    ASSERT_TRUE(walk);
    // An attack order is a chain of two: a walk is current, even from the neighbouring tile, and
    // the attack waits as its next behavior.
    EXPECT_TRUE(dynamic_cast<AttackBehavior*>(walk->getNextBehavior()));

    MapObject* object = nullptr;
    map->forEachMapObject([&](MapObject* o) {
        object = o;
        // The type is tested first, so for a skipped object the hero is not moved and no time is
        // spent on the camera.
        return o->getObjectType() == 20 || !standNextTo(o->getTilePosition());
    });
    ASSERT_TRUE(object);
    tapAt(screenOf(tower, object->getTilePosition()));
    // Next to the object the pick-up is done within the frame: the order given is what shows it.
    EXPECT_EQ(hero()->getPendingOrder().kind, UnitOrder::PICKUP);
    EXPECT_EQ(hero()->getPendingOrder().targetIK, object->getIndexKey());
}

TEST_F(TowerViewTest, ATapOnAnUnreachableTileShowsRedAndError)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    GameMap* map = floor();
    TileCoord wall(-1, -1);
    // The break leaves only the inner loop; the outer one then ends because the column is no
    // longer negative. The wall must lie in the view window, as the tap goes through screen
    // coordinates.
    for (int row = 0; row < MAP_GRID_SIZE && wall.col < 0; ++row)
        for (int col = 0; col < MAP_GRID_SIZE; ++col)
            if (map->getTile(col, row).kind == MAP_TILE_WALL && tower->getViewWindow().contains(col, row)) {
                wall = TileCoord(col, row);
                break;
            }
    ASSERT_GE(wall.col, 0);
    tapAt(screenOf(tower, wall));
    EXPECT_EQ(tower->getTouchMarker()->getRunningAnimation(), "error");
    EXPECT_EQ(tower->getTouchMarker()->getPosition(), GameMap::calCenterWithTile(wall));
}

TEST_F(TowerViewTest, ATapOnThePetOrTheHeroIsNoAttack)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    GameMap* map = floor();
    const TileCoord h = hero()->getTilePosition();
    // The model marks the hero's own tile with its key; a tap there must not make the hero attack itself.
    MapTile own = map->getTile(h.col, h.row);
    own.occupant = hero()->getIndexKey();
    map->setTile(h.col, h.row, own);
    tapAt(screenOf(tower, h));
    auto* walk = dynamic_cast<MoveBehavior*>(hero()->getBehaviorChain()->getCurrentBehavior());
    // Having no walk is fine too, as a tap on the hero's own tile needs no step. The last check
    // also passes without any current behavior, since the cast of a null pointer gives null.
    if (walk)
        EXPECT_FALSE(dynamic_cast<AttackBehavior*>(walk->getNextBehavior()));
    EXPECT_FALSE(dynamic_cast<AttackBehavior*>(hero()->getBehaviorChain()->getCurrentBehavior()));
}

TEST_F(TowerViewTest, StepsOnOneTrapDoNotLeaveIt)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    TrapNode* trap = nullptr;
    // The assignment inside the condition resets the pointer to null at each node that is no trap,
    // so after the loop it is either the first trap found or null.
    for (auto& entry : tower->getSceneNodes())
        if ((trap = dynamic_cast<TrapNode*>(entry.second)))
            break;
    ASSERT_TRUE(trap);
    const TileCoord at = trap->getTilePosition();
    // Starts as the trap's own tile and is replaced by a neighbour in the same row that does not
    // carry this trap's key. If both neighbours qualify, the right one wins, because the loop runs
    // on to the end.
    TileCoord off(at.col, at.row);
    for (int dc = -1; dc <= 1; ++dc)
        if (tower->getTile(at.col + dc, at.row).trap_ik != trap->getIndexKey())
            off = TileCoord(at.col + dc, at.row);
    tower->handleTrap(off, at);
    EXPECT_TRUE(trap->isInside());
    // A trap can cover several cells, so a step between two cells with the same key must count
    // neither as leaving nor as entering.
    tower->handleTrap(at, at);
    EXPECT_TRUE(trap->isInside());
    tower->handleTrap(at, off);
    EXPECT_FALSE(trap->isInside());
}

TEST_F(TowerViewTest, FixedTrapsAtTheEdgeStayOnTheGrid)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    TrapTemplate* twin = EntityMgr::singleton()->getTemplate<TrapTemplate>(3);
    TrapTemplate* pylons = EntityMgr::singleton()->getTemplate<TrapTemplate>(6);
    ASSERT_TRUE(twin && pylons);
    // One flag per cell, stored row by row: the cell at column c and row r has index r *
    // MAP_GRID_SIZE + c. The cast makes the product a std::size_t from the start.
    std::vector<bool> occupancy(std::size_t(MAP_GRID_SIZE) * MAP_GRID_SIZE, false);
    // Two-cell blades at the last column and pylons whose far instances stand off the grid.
    tower->addTrapAtPos(twin, 99, 99, occupancy);
    tower->addTrapAtPos(pylons, 98, 98, occupancy);
    // The cell the trap is placed at must get its key although other parts of the same trap fall
    // off the grid; those parts must not be written to any record.
    EXPECT_NE(tower->getTile(99, 99).trap_ik, 0u);
    EXPECT_NE(tower->getTile(98, 98).trap_ik, 0u);
    EXPECT_TRUE(occupancy[99 * MAP_GRID_SIZE + 99]);
}

TEST_F(TowerViewTest, TrapAndObjectLayoutsStayInsideTheirFolders)
{
    // An accepted path comes back unchanged and a refused one as an empty string. Starting with
    // the folder is not enough: ".." steps are refused after the right prefix too, also between
    // backslashes. A leading slash already breaks the prefix.
    struct Case {
        const char* folder;
        const char* path;
        const char* kept;
    } cases[] = {
        { "ccb/tower/", "ccb/tower/spike_plate", "ccb/tower/spike_plate" },
        { "ccb/tower/", "ccb/tower/../../../etc/passwd", "" },
        { "ccb/tower/", "ccb/ui/main", "" },
        { "ccb/object/", "/ccb/object/object-3-1", "" },
        { "ccb/object/", "ccb/object/sub\\..\\x", "" },
        { "ccb/object/", "ccb/object/object-3-1", "ccb/object/object-3-1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(layoutUnderFolder(c.folder, c.path), c.kept) << c.path;
    // This function takes a name relative to the folder instead of a full path. Joined, the name
    // would lead to ccb/ui/main, outside the folder, so it gives an empty string as well.
    EXPECT_EQ(layoutInFolder("ccb/tower/", "../ui/main"), "");
}

// Effects

class EffectTest : public TowerViewTest
{
};

TEST_F(EffectTest, EffectsArePlacedChainedAndGone)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    std::vector<std::string> events;
    SpecialEffect* a = SpecialEffect::createWithCCB("ccb/object/levelup");
    SpecialEffect* b = SpecialEffect::createWithCCB("ccb/object/resurrection");
    SpecialEffect* c = SpecialEffect::createWithCCB("ccb/object/effect-3-2-2");
    ASSERT_TRUE(a && b && c);
    // Three kinds of place: a goes to the scene's front root at the hero's position, b to the hero
    // node's own front root, and c to the centre of the screen layer, outside the tower.
    a->setup(newIncID(), "scene_front", "source", hero()->getIndexKey(), 0);
    b->setup(newIncID(), "myplayer", "front", 0, 0);
    c->setup(newIncID(), "common", "center", 0, 0);
    a->setCallTime(0.5f);
    b->setCallTime(0.5f);
    a->setCallFunc([&] { events.push_back("a call"); });
    b->setCallFunc([&] { events.push_back("b call"); });
    c->setEndFunc([&] { events.push_back("c end"); });
    // The chain has to be complete before the first start. The next effect begins at the call time
    // of the one before it, not at its end, so a and b can be visible together.
    a->addNextEffects(b, nullptr);
    b->addNextEffects(c, nullptr);
    ASSERT_TRUE(a->startEffect());
    a->animate("open");
    EXPECT_EQ(a->getParent(), tower->getFrontRoot());
    // The hero's node and the front root have different parents, so the hero's origin goes through
    // world space before it can be compared with the effect's position.
    EXPECT_EQ(a->getPosition(),
        tower->getFrontRoot()->convertToNodeSpace(tower->getHeroNode()->convertToWorldSpace(engine::Vec2(0, 0))));
    EXPECT_FALSE(b->getParent());
    // Slightly more than the call time of 0.5, so that the call surely falls within these frames.
    // b starts then, and its own call comes another 0.5 later, which the second wait covers in the
    // same way.
    seconds(0.55f);
    EXPECT_EQ(events, (std::vector<std::string> { "a call" }));
    EXPECT_EQ(b->getParent(), tower_units::frontRoot(tower->getHeroNode()));
    seconds(0.55f);
    EXPECT_EQ(events, (std::vector<std::string> { "a call", "b call" }));
    EXPECT_EQ(c->getParent(), root->getLayer(GAME_LAYER_SCREEN));
    // Every effect ends: the layout's "onEnd", or the end of its timelines when there is none.
    seconds(2.0f);
    EXPECT_EQ(events, (std::vector<std::string> { "a call", "b call", "c end" }));
    EXPECT_FALSE(tower->getFrontRoot()->getChildrenCount());
}

TEST_F(EffectTest, AnEffectWithoutLayoutOrEndStillGoes)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    // No case names a timeline, so nothing is played on purpose. Each effect must still find its
    // end, or it would stay in the scene for good.
    struct Case {
        const char* layout;
        const char* timeline;
    } cases[] = {
        { "ccb/object/effect-3-2-2", nullptr }, // no "onEnd" in its layout
        { "ccb/object/no-such-effect", nullptr }, // no layout
        { "ccb/object/damegefont", nullptr }, // "onEnd" in timelines nobody plays
    };
    for (const Case& c : cases) {
        bool ended = false;
        SpecialEffect* e = SpecialEffect::createWithCCB(c.layout);
        ASSERT_TRUE(e);
        // The effect takes itself out of the scene when it ends, which may drop the last
        // reference. This one keeps it valid for the getParent() check below.
        e->retain();
        e->setup(newIncID(), "scene_bottom", "", 0, 0);
        e->setEndFunc([&] { ended = true; });
        ASSERT_TRUE(e->startEffect()) << c.layout;
        if (c.timeline)
            e->animate(c.timeline);
        seconds(1.0f);
        EXPECT_TRUE(ended) << c.layout;
        EXPECT_FALSE(e->getParent()) << c.layout;
        e->release();
    }
    EXPECT_EQ(tower->getBottomRoot()->getChildrenCount(), 0u);
}

TEST_F(EffectTest, AnEffectWithNoPlaceEndsAtOnce)
{
    // The game runs but the tower is not entered, so there is no scene root for the effect to
    // stand on.
    startGame();
    bool called = false;
    bool ended = false;
    SpecialEffect* e = SpecialEffect::createWithCCB("ccb/object/levelup");
    e->setup(newIncID(), "scene_front", "", 0, 0);
    e->setCallFunc([&] { called = true; });
    e->setEndFunc([&] { ended = true; });
    EXPECT_FALSE(e->startEffect());
    // Both functions run although the start failed. Game logic that waits for the effect's call or
    // end is thus not left hanging when there is nowhere to show it.
    EXPECT_TRUE(called && ended);
    SpecialEffect* slot = SpecialEffect::createWithCCB("ccb/object/levelup");
    slot->setup(newIncID(), "source_slot", "weapon", 0, 0);
    EXPECT_FALSE(slot->startEffect());
}

TEST_F(EffectTest, HitNumbersRewardsAndBuffs)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    HitEffect* hit = HitEffect::createWithCCB("ccb/object/damegefont");
    hit->setup(newIncID(), "scene_front", "source", hero()->getIndexKey(), 0);
    hit->setPrefix("normal");
    hit->setNumberText("-12", engine::Color4B(255, 0, 0, 255), 30);
    ASSERT_TRUE(hit->startEffect());
    auto* node = dynamic_cast<HitNode*>(hit->getActualNode());
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getNumberLabel()->getString(), "-12");
    // Compares only the first seven characters, the length of "normal-"; the rest of the
    // timeline's name is left open.
    EXPECT_EQ(node->getRunningAnimation().compare(0, 7, "normal-"), 0);

    RewardEffect* reward = RewardEffect::createWithAsset(GameAsset(ASSET_GOLD, 0, 25));
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->getGoldLabel()->getString(), "+25");
    EXPECT_EQ(reward->getExpLabel()->getString(), "");
    // Zero amounts leave the label empty instead of showing "+0".
    RewardEffect* none = RewardEffect::createWithAsset(0, 0, 0);
    EXPECT_EQ(none->getGoldLabel()->getString(), "");
    EXPECT_FALSE(RewardEffect::createWithAsset(GameAsset(ASSET_NONE, 0, 1)));

    BuffEffect* first = BuffEffect::createWithCCB("ccb/object/effect-3-2-1");
    BuffEffect* second = BuffEffect::createWithCCB("ccb/object/effect-3-2-1");
    first->setup(newIncID(), "scene_bottom", "", 0, 0);
    second->setup(newIncID(), "scene_bottom", "", 0, 0);
    EXPECT_TRUE(first->startEffect());
    // The same buff layout at the same place is refused while the first one is still there, so
    // equal buffs do not pile up.
    EXPECT_FALSE(second->startEffect());
    EXPECT_FALSE(second->getParent());
    seconds(2.0f);
}

} // namespace

namespace
{

// Adds a trap as a bare child of layer 1, without an entry in the tower's cells. The tests
// therefore call onPlayerEnter and onPlayerLeave themselves instead of moving the hero.
class TrapNodeTest : public TowerViewTest
{
protected:
    // A spike plate on the hero's tile, in the scene.
    TrapNode* plateUnderHero(TowerView* tower, float delay)
    {
        TrapNode* trap = TrapNode::createFromCCB("ccb/tower/spike_plate", nullptr);
        // Not a fatal assertion, since those work only in functions that return void and this one
        // returns the trap.
        EXPECT_TRUE(trap);
        // Delay and tile are set before the trap joins the scene, so that its first frame already
        // runs with them.
        trap->setDelayTime(delay);
        trap->setTilePosition(hero()->getTilePosition());
        tower->getLayer(1)->addChild(trap);
        return trap;
    }
};

TEST_F(TrapNodeTest, TheLayoutGivesSoundsSetsAndTimelines)
{
    startGame();
    TrapNode* trap = TrapNode::createFromCCB("ccb/tower/venom_mist", nullptr);
    ASSERT_TRUE(trap);
    EXPECT_EQ(trap->getEnableSound(), "media/sound/trap-venom-on");
    EXPECT_EQ(trap->getElement(), DAMAGE_POISON);
    EXPECT_EQ(trap->getTrapSize(), engine::Size(300, 300));
    EXPECT_EQ(trap->getTileSet(0).size(), 2u);
    EXPECT_EQ(trap->getTileSet(1)[1], TileCoord(1, 1));
    // The order matters, because the trap's timeline index counts into this list from 0: index 1
    // is "hide-1".
    EXPECT_EQ(trap->getTimelineNames(), (std::vector<std::string> { "show-1", "hide-1", "show-2", "hide-2" }));
    // Semicolons separate tiles and a comma separates column from row. A missing row reads as 0,
    // so "2" gives (2, 0); text that is no number reads as 0 too, and an empty text gives no
    // tiles.
    struct Case {
        const char* text;
        std::vector<TileCoord> tiles;
    } cases[] = {
        { "0,0;1,0", { { 0, 0 }, { 1, 0 } } },
        { "2", { { 2, 0 } } },
        { "x,y;-1,3", { { 0, 0 }, { -1, 3 } } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(readTrapTiles(c.text), c.tiles) << c.text;
    // Two hundred tiles in one text: the surplus is cut off at the limit, and the list is not
    // rejected as a whole.
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "1,1;";
    EXPECT_EQ(readTrapTiles(many).size(), TRAP_TILE_SET_LIMIT);
}

TEST_F(TrapNodeTest, TheHeroIsHurtOncePerActivation)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    // The hero has to stand still on the plate, so that the loss of health can come from one
    // activation only.
    hero()->getBehaviorChain()->cancelAllBehaviors();
    TrapNode* trap = plateUnderHero(tower, 0.5f);
    trap->onPlayerEnter();
    EXPECT_TRUE(trap->isInside());
    const int full = hero()->getCurHP();
    // Set -1 means that no tile set is active. Being inside the trap costs nothing until a set
    // becomes current, which happens between 0.15 and 0.25 seconds here.
    seconds(0.15f);
    EXPECT_EQ(trap->getCurrentSet(), -1);
    EXPECT_EQ(hero()->getCurHP(), full);
    seconds(0.1f);
    EXPECT_EQ(trap->getCurrentSet(), 0) << "the first show enables the plate";
    // One more frame after the set became current, so that the trap can deal its hit.
    frames(1);
    const int once = hero()->getCurHP();
    EXPECT_LT(once, full);
    EXPECT_TRUE(trap->isTriggered());
    seconds(0.2f);
    EXPECT_EQ(hero()->getCurHP(), once) << "standing still is one hit per activation";
    // Leaving clears the triggered flag along with the inside flag, so the mark of this hit does
    // not outlast the hero's stay.
    trap->onPlayerLeave();
    EXPECT_FALSE(trap->isInside());
    EXPECT_FALSE(trap->isTriggered());
    trap->stopTrap();
    trap->onPlayerEnter();
    EXPECT_FALSE(trap->isInside()) << "a stopped trap is not entered";
}

TEST_F(TrapNodeTest, NoDelayGoesStraightToTheSecondTimeline)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    TrapNode* trap = plateUnderHero(tower, 0.0f);
    // Without a delay the trap does not wait in its first timeline: after a single frame it is
    // already at index 1.
    frames(1);
    EXPECT_EQ(trap->getTimelineIndex(), 1);
    EXPECT_EQ(trap->getRunningAnimation(), "hide-1");
}

TEST_F(TrapNodeTest, ATrapTooFarAwayNeverHurts)
{
    startGame();
    TrapNode* trap = TrapNode::createFromCCB("ccb/tower/twin_blades", nullptr);
    ASSERT_TRUE(trap);
    trap->setTilePosition(TileCoord(10, 10));
    trap->getAnimationMgr();
    // The trap was never added to a scene and no time has passed, so no set has become current.
    // Without one, even the trap's own tile is outside its active area.
    EXPECT_FALSE(trap->inTrapActiveArea(TileCoord(10, 10))) << "no set is current";
}

TEST_F(TrapNodeTest, TrapKeysNeverMeetEntityKeys)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    // An entity restored from a save keeps its key; here it is the next key the counter gives.
    const unsigned next = newIncID() + 1;
    auto* restored = new MapObject();
    restored->setIndexKey(next);
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(restored));
    // Drops the reference that came with new; from here on the test needs only the key.
    restored->release();
    std::vector<bool> occupancy(std::size_t(MAP_GRID_SIZE) * MAP_GRID_SIZE, false);
    tower->addTrapAtPos(EntityMgr::singleton()->getTemplate<TrapTemplate>(1), 20, 20, occupancy);
    const unsigned trapKey = tower->getTile(20, 20).trap_ik;
    EXPECT_NE(trapKey, 0u);
    EXPECT_NE(trapKey, next);
    EXPECT_TRUE(dynamic_cast<TrapNode*>(tower->getSceneNode(trapKey)));
}

TEST_F(TowerViewTest, ACollisionBoxShowsAndHidesAsTheHeroPasses)
{
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    // Read once and used for all positions below, so the hero must not move during this test.
    const engine::Vec2 feet = tower->getHeroNode()->getPosition();
    // A box whose left edge the hero's rectangle just touches (the rectangle reaches 80 to the right).
    CollisionNode* box = CollisionNode::createWithRect(engine::Rect(feet.x + 80, feet.y, 50, 50));
    ASSERT_TRUE(box);
    box->setCCBFileName("box");
    tower->getLayer(3)->addChild(box);
    frames(1);
    EXPECT_TRUE(box->isInside());
    // One unit further than touching: an edge at 80 still counts as inside, an edge at 81 does
    // not.
    box->setPosition(feet.x + 81, feet.y);
    frames(1);
    EXPECT_FALSE(box->isInside());
    box->setPosition(feet.x, feet.y);
    frames(1);
    EXPECT_TRUE(box->isInside());
    // While hidden, the box is not tested against the hero, so its flag stays set although it now
    // stands 500 units away. The first frame after it is shown again corrects the flag.
    box->setVisible(false);
    box->setPosition(feet.x + 500, feet.y);
    frames(1);
    EXPECT_TRUE(box->isInside()) << "a hidden box keeps its flag";
    box->setVisible(true);
    frames(1);
    EXPECT_FALSE(box->isInside());
}

TEST_F(TowerViewTest, AMapObjectNodeWithoutGenerateNodeGivesItself)
{
    startGame();
    MapObjectNode* node = MapObjectNode::createFromCCB("ccb/object/object-3-1", nullptr);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getGenerateNode(), node);
    EXPECT_TRUE(node->getBoxNode());
    MapObjectNode* crystal = MapObjectNode::createFromCCB("ccb/object/object-7-1", nullptr);
    ASSERT_TRUE(crystal);
    EXPECT_NE(crystal->getGenerateNode(), crystal);
    // This layout exists, as the effect tests use it, but it does not give a MapObjectNode, so the
    // result is null.
    EXPECT_FALSE(MapObjectNode::createFromCCB("ccb/object/levelup", nullptr));
}

} // namespace

namespace
{

TEST_F(TowerViewTest, TheCloseTimelineLeavesTheFloorByItsMessage)
{
    struct Case {
        const char* name;
        bool callback;
        bool endless;
        std::vector<std::string> posted;
    } cases[] = {
        { "a run's end", false, false, { "C_FINISH_TOWER endless=0" } },
        { "an endless run's end", false, true, { "C_FINISH_TOWER endless=1" } },
        { "a close callback", true, false, {} },
    };
    TowerView* tower = enter(1003);
    ASSERT_TRUE(tower);
    listen("C_FINISH_TOWER", { "endless" });
    // No case expects this message. Listening for it lets the comparison fail if closing also
    // posted a way to the main screen.
    listen("C_GOTO_MAIN", { "from" });
    // The first close takes the scene off the screen layer; the test keeps it for the next cases.
    tower->retain();
    for (const Case& c : cases) {
        clearMessages();
        bool called = false;
        // Passing null also clears the callback of an earlier case, which refers to that round's
        // local flag. The explicit std::function gives both branches of the conditional a common
        // type.
        tower->setCloseCallback(c.callback ? std::function<void()>([&] { called = true; }) : nullptr);
        tower->setReloadOnClose(false, c.endless);
        // Called directly, as if the "close" timeline had just ended, so no case has to wait for
        // an animation.
        tower->onCloseEnd("close");
        frames(1);
        // A callback takes the place of the message: when one is set it is called and nothing is
        // posted.
        EXPECT_EQ(messages(), c.posted) << c.name;
        EXPECT_EQ(called, c.callback) << c.name;
    }
    tower->release();
}

} // namespace
