/*
 * Puts monsters, map objects and triggers on a floor, takes them off again and checks that nothing
 * is left behind. The placement tests draw a small room, ask for a tile or leave the choice to the
 * floor, and compare the outcome with the key in the tile's occupant. The removal tests look for
 * the same key in the EntityMgr registry, so tile, floor and registry must agree. Trigger tests
 * work on a second floor, whose list they fill by hand and then walk with updateTriggers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/model/player/Package.h"
#include "src/model/world/FloorFixture.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"

namespace
{

using floor_fixture::describe;

// The floor's trigger list is filled only by the floor builders; this floor lets a test file
// triggers directly.
class TriggerFloor : public GameMap
{
public:
    // The trigger goes both into the registry and into the floor's list, because the tests look
    // for it in both: by index key in the first, by name in the second.
    MapTrigger* putTrigger(const std::string& name, engine::Rect area, bool repeatable)
    {
        MapTrigger* trigger = EntityMgr::singleton()->createEntity<MapTrigger>(0);
        trigger->setKeyName(name);
        trigger->setMapPosition(area.origin);
        trigger->setSize(area.size);
        trigger->setRepeatable(repeatable ? 1 : 0);
        EntityMgr::singleton()->addEntity(trigger);
        _triggers.pushBack(trigger);
        return trigger;
    }
};

class GameMapPopulateTest : public floor_fixture::FloorWorld
{
protected:
    // A corridor with a dead end at each side of a small room:
    //   row 22  #######
    //   row 21  #.....#
    //   row 20  #.#.#.#   <- (21, 20), (23, 20) and (25, 20) are dead ends (three walls around)
    //   row 19  #######
    void paintRoom()
    {
        // The strings run from the top row down while the coordinate names the lower-left corner.
        // So the last string lies on row 19, the first on row 22, and the first character of each
        // on column 20.
        paint(TileCoord(20, 19),
            {
                "#######",
                "#.....#",
                "#.#.#.#",
                "#######",
            });
    }
};

// An asked tile of (0, 0) leaves the choice to the floor, which then looks for a dead end. Any
// other tile inside the grid is used as given: (3, 0) lies outside the room and still takes the
// object.
TEST_F(GameMapPopulateTest, ObjectsGoOnTheGivenTileOrADeadEnd)
{
    struct Case {
        const char* name;
        TileCoord playerTile;
        TileCoord passTile;
        TileCoord asked;
        bool placed;
        TileCoord expected;
    };
    const Case cases[] = {
        { "given tile taken without any test", TileCoord(30, 30), TileCoord(0, 0), TileCoord(3, 0), true,
            TileCoord(3, 0) },
        { "first dead end of three drawn", TileCoord(30, 30), TileCoord(0, 0), TileCoord(0, 0), true,
            TileCoord(21, 20) },
        { "player's dead end is skipped", TileCoord(21, 20), TileCoord(0, 0), TileCoord(0, 0), true,
            TileCoord(23, 20) },
        { "outside the grid", TileCoord(30, 30), TileCoord(0, 0), TileCoord(100, 5), false, TileCoord() },
    };
    // The room is painted anew in each round, so that the object of the round before does not hold
    // a dead end that this round expects to be free.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintRoom();
        floor->setPassTile(c.passTile);
        player->setTilePosition(c.playerTile, false);
        // Every draw picks the first candidate.
        engine::setRandomSource([] { return 0u; });
        MapObject* object = floor->addRandomObject(21, 7, c.asked);
        ASSERT_EQ(object != nullptr, c.placed);
        if (object) {
            EXPECT_EQ(object->getTilePosition(), c.expected) << describe(object->getTilePosition());
            EXPECT_EQ(object->getObjectType(), 21);
            EXPECT_EQ(object->getParam(), 7);
            // The occupant holds the entity's index key rather than a pointer, so tile and object
            // are matched by key.
            EXPECT_EQ(floor->getTile(c.expected.col, c.expected.row).occupant, object->getIndexKey());
        }
        expectConsistentBookkeeping();
    }
}

// In a two by two room each floor tile has exactly two walls beside it, one short of a dead end,
// so the draw has no candidate at all.
TEST_F(GameMapPopulateTest, NoDeadEndGivesNoObject)
{
    paint(TileCoord(20, 20),
        {
            "####",
            "#..#",
            "#..#",
            "####",
        });
    EXPECT_EQ(floor->addRandomObject(1, 0, TileCoord(0, 0)), nullptr);
    expectConsistentBookkeeping();
}

// Object against object, object against monster and monster against object are each tried. A taken
// tile gives a null result instead of a move to another tile, and the first occupant's key must
// stay in place.
TEST_F(GameMapPopulateTest, AnOccupiedTileIsNeverTakenOver)
{
    paintRoom();
    player->setTilePosition(TileCoord(30, 30), false);
    MapObject* chest = floor->addRandomObject(1, 0, TileCoord(22, 21));
    ASSERT_NE(chest, nullptr);
    Monster* monster = floor->addRandomMonster(1001, 1, 1, TileCoord(24, 21));
    ASSERT_NE(monster, nullptr);

    EXPECT_EQ(floor->addRandomObject(2, 0, TileCoord(22, 21)), nullptr);
    EXPECT_EQ(floor->addRandomObject(2, 0, TileCoord(24, 21)), nullptr);
    EXPECT_EQ(floor->addRandomMonster(1001, 1, 1, TileCoord(22, 21)), nullptr);
    EXPECT_EQ(floor->getTile(22, 21).occupant, chest->getIndexKey());
    EXPECT_EQ(floor->getTile(24, 21).occupant, monster->getIndexKey());
    expectConsistentBookkeeping();
}

// For a monster a zero in either coordinate asks for a draw, unlike for an object, where (3, 0)
// counts as a given tile. So (24, 0) ends on a drawn tile and not on column 24.
TEST_F(GameMapPopulateTest, MonstersStandOnTheGivenOrADrawnRoadTile)
{
    struct Case {
        const char* name;
        unsigned monsterID;
        TileCoord asked;
        TileCoord playerTile;
        bool placed;
        TileCoord expected;
    };
    // The room's free road tiles, rows then columns: (21, 20) (23, 20) ... the player keeps one.
    const Case cases[] = {
        { "given tile", 1001, TileCoord(24, 21), TileCoord(30, 30), true, TileCoord(24, 21) },
        { "column 0 draws a road tile", 1001, TileCoord(0, 21), TileCoord(30, 30), true, TileCoord(21, 20) },
        { "row 0 draws, skipping the player", 1001, TileCoord(24, 0), TileCoord(21, 20), true, TileCoord(23, 20) },
        { "unknown kind", 999999, TileCoord(24, 21), TileCoord(30, 30), false, TileCoord() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintRoom();
        player->setTilePosition(c.playerTile, false);
        // With 0 from the source the first free road tile is drawn. That is (21, 20), or (23, 20)
        // when the player stands on the first, since (22, 20) is a wall.
        engine::setRandomSource([] { return 0u; });
        Monster* monster = floor->addRandomMonster(c.monsterID, 2, 5, c.asked);
        ASSERT_EQ(monster != nullptr, c.placed);
        // A count of 1 in every placed round also shows that the previous round's monster went
        // when the room was painted again.
        EXPECT_EQ(floor->getMonsterCount(), c.placed ? 1 : 0);
        if (monster) {
            EXPECT_EQ(monster->getTilePosition(), c.expected) << describe(monster->getTilePosition());
            EXPECT_EQ(monster->getMapPosition(), GameMap::calPositionWithTile(c.expected));
            EXPECT_EQ(monster->getRank(), 2);
        }
        expectConsistentBookkeeping();
    }
}

// The only road tile is the player's own, so nothing remains to draw from.
TEST_F(GameMapPopulateTest, NoFreeRoadGivesNoMonster)
{
    paint(TileCoord(20, 20), { "###", "#.#", "###" });
    player->setTilePosition(TileCoord(21, 21), false);
    EXPECT_EQ(floor->addRandomMonster(1001, 1, 1, TileCoord(0, 0)), nullptr);
    expectConsistentBookkeeping();
}

// Covers entities whose tile is easy to miss on removal: one that has moved since it was placed,
// and one far from the painted room.
TEST_F(GameMapPopulateTest, RemovalFreesTheTilesAndTheRegistry)
{
    paintRoom();
    player->setTilePosition(TileCoord(30, 30), false);
    Monster* standing = floor->addRandomMonster(1001, 1, 1, TileCoord(22, 21));
    Monster* walked = floor->addRandomMonster(1001, 1, 1, TileCoord(24, 21));
    MapObject* outside = floor->addRandomObject(1, 0, TileCoord(3, 0)); // beyond the paved bounds
    MapObject* niche = floor->addRandomObject(1, 0, TileCoord(25, 20));
    ASSERT_TRUE(standing && walked && outside && niche);
    // The walking monster carried its key one tile on, as the walk does.
    MapTile from = floor->getTile(24, 21);
    // The tile is a copy, so the change reaches the floor only through setTile. The old tile is
    // emptied as well, or the key would stand on two tiles.
    from.occupant = 0;
    floor->setTile(24, 21, from);
    MapTile to = floor->getTile(25, 21);
    to.occupant = walked->getIndexKey();
    floor->setTile(25, 21, to);
    walked->setTilePosition(TileCoord(25, 21), true);

    struct Case {
        const char* name;
        Entity* entity;
        TileCoord tile;
    };
    const Case cases[] = {
        { "monster on its tile", standing, TileCoord(22, 21) },
        { "monster that walked on", walked, TileCoord(25, 21) },
        { "object outside the paved area", outside, TileCoord(3, 0) },
        { "object in a dead end", niche, TileCoord(25, 20) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned ik = c.entity->getIndexKey();
        // The extra reference keeps the entity alive through its removal until the release below.
        // The key is read beforehand, because the checks need it afterwards.
        c.entity->retain();
        // The table holds only monsters and map objects, which is what makes the static_cast in
        // the other branch valid. A new kind of entity in the table needs its own branch.
        if (auto* monster = dynamic_cast<Monster*>(c.entity))
            floor->removeMonster(monster);
        else
            floor->removeMapObject(static_cast<MapObject*>(c.entity));
        // For the monster that walked, this is the tile it moved to. Clearing the tile it was
        // first placed on would leave its key at (25, 21).
        EXPECT_EQ(floor->getTile(c.tile.col, c.tile.row).occupant, 0u);
        EXPECT_EQ(EntityMgr::singleton()->findEntity(ik), nullptr);
        c.entity->release();
        expectConsistentBookkeeping();
    }
    EXPECT_EQ(floor->getMonsterCount(), 0);
}

// The monster is registered but never placed, so removeMonster finds it in no list of the floor
// and must still take it out of the registry.
TEST_F(GameMapPopulateTest, AnEntityOffTheFloorStillLeavesTheRegistry)
{
    Monster* stray = EntityMgr::singleton()->createEntity<Monster>(0);
    ASSERT_TRUE(EntityMgr::singleton()->addEntity(stray));
    const unsigned ik = stray->getIndexKey();
    floor->removeMonster(stray);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(ik), nullptr);
}

TEST_F(GameMapPopulateTest, AKilledMonsterLeavesTheFloor)
{
    paintRoom();
    player->setTilePosition(TileCoord(30, 30), false);
    Monster* monster = floor->addRandomMonster(1001, 1, 1, TileCoord(22, 21));
    ASSERT_NE(monster, nullptr);
    monster->setCurHP(0);
    // What the kill drops for the hero's gathering task goes into the bag.
    const int entries = player->getPackage()->getItemCount();
    // The unit is killed by its keys, with its health already at 0. The test itself never calls
    // removeMonster, so the floor has to lose the monster as part of the kill.
    _gc->dealKillUnit(player->getIndexKey(), monster->getIndexKey(), KillMode::BATTLE);
    EXPECT_EQ(floor->getMonsterCount(), 0);
    EXPECT_EQ(floor->getTile(22, 21).occupant, 0u);
    // Entries that the kill adds to the bag are passed on as a number, so that the check can allow
    // for them beside the floor's own entities.
    expectConsistentBookkeeping(player->getPackage()->getItemCount() - entries);
}

// Adds a TriggerFloor beside the fixture's own floor. It is made after the base set-up and
// released before the base tear-down, so it lives entirely within the world that FloorWorld
// provides.
class GameMapTriggerTest : public floor_fixture::FloorWorld
{
protected:
    void SetUp() override
    {
        FloorWorld::SetUp();
        triggers = new TriggerFloor();
    }
    void TearDown() override
    {
        engine::safeRelease(triggers);
        FloorWorld::TearDown();
    }

    TriggerFloor* triggers = nullptr;
};

TEST_F(GameMapTriggerTest, TriggersFireAndTheOneShotsLeave)
{
    // Three areas side by side along row 10; the player steps into the first two at once.
    triggers->putTrigger("once-a", engine::Rect(1000, 1000, 100, 100), false);
    triggers->putTrigger("once-b", engine::Rect(1100, 1000, 100, 100), false);
    triggers->putTrigger("again", engine::Rect(1000, 1000, 200, 100), true);
    triggers->putTrigger("far", engine::Rect(5000, 5000, 100, 100), false);
    const size_t registered = EntityMgr::singleton()->getEntityCount();

    // The point lies on x = 1100, where the first area ends and the second begins, so both edges
    // count as inside. Two neighbouring entries then leave the list in one pass, which would go
    // wrong if removing one made the walk skip the next.
    triggers->updateTriggers(engine::Vec2(1100, 1050));
    EXPECT_EQ(triggers->findTriggerWithName("once-a"), nullptr);
    EXPECT_EQ(triggers->findTriggerWithName("once-b"), nullptr);
    ASSERT_NE(triggers->findTriggerWithName("again"), nullptr);
    EXPECT_NE(triggers->findTriggerWithName("far"), nullptr);
    // Just the two one-shot triggers are gone from the registry. The repeatable one and the
    // distant one account for the rest.
    EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), registered - 2);

    // Leaving fires the repeatable one again; it stays.
    triggers->updateTriggers(engine::Vec2(3000, 3000));
    EXPECT_FALSE(triggers->findTriggerWithName("again")->isPlayerInside());
    EXPECT_NE(triggers->findTriggerWithName("again"), nullptr);
}

// A null trigger is ignored and leaves the list as it was. The key is taken before the real
// removal, since the pointer may not be used after it.
TEST_F(GameMapTriggerTest, RemovingATrigger)
{
    MapTrigger* trigger = triggers->putTrigger("door", engine::Rect(0, 0, 100, 100), true);
    const unsigned ik = trigger->getIndexKey();
    triggers->removeMapTrigger(nullptr);
    EXPECT_EQ(triggers->findTriggerWithName("door"), trigger);
    triggers->removeMapTrigger(trigger);
    EXPECT_EQ(triggers->findTriggerWithName("door"), nullptr);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(ik), nullptr);
}

} // namespace
