/*
 * Runs an ExploreOpBehavior on a player in a small walled room and checks how picks and
 * cancellations end it. Each test starts the behavior on the player's chain, then posts pick or
 * cancel messages and delivers them. Results are read from the outcomes recorded by the end call,
 * the messages taken from the fixture, and the player's pending order or state. Starting
 * overwrites the stored behavior pointer without releasing it, so a test that starts a second
 * behavior must release the first one before.
 */
#include "src/model/world/ExploreOpBehavior.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/model/world/MovementFixture.h"
#include "src/model/world/MoveBehavior.h"

namespace
{

using Strings = std::vector<std::string>;

class ExploreOpBehaviorTest : public movement_fixture::MovementFixture
{
protected:
    void SetUp() override
    {
        MovementFixture::SetUp();
        drawRoom();
    }

    void drawRoom()
    {
        // The lone '#' inside the room is the tile (6, 6), which the teleport test picks as a
        // wall.
        draw({
            "##########",
            "#........#",
            "#........#",
            "#........#",
            "#........#",
            "#........#",
            "#.....#..#",
            "#........#",
            "#........#",
            "##########",
        });
        placePlayer(TileCoord(4, 4));
    }

    // Queued alone on the player's chain and started.
    ExploreOpBehavior* start(ExploreOp op, bool withCall = true)
    {
        ExploreOpBehavior* explore = ExploreOpBehavior::creaet(_player, op);
        if (withCall) {
            // Ends are appended rather than kept as a flag, so an end call that ran twice would
            // show up as a second entry.
            Strings* outcomes = &_outcomes;
            explore->setEndCall([outcomes](bool done) { outcomes->push_back(done ? "done" : "cancelled"); });
        }
        // This extra reference keeps the behavior readable through isEnded() whatever the chain
        // does with its own; safeRelease gives it back.
        explore->retain();
        _explore = explore;
        BehaviorChain* chain = _player->getBehaviorChain();
        // With the chain emptied first nothing is queued ahead of the new behavior, so the single
        // frame() below is enough to start it.
        chain->cancelAllBehaviors();
        chain->append(explore);
        frame();
        return explore;
    }
    void TearDown() override
    {
        engine::safeRelease(_explore);
        MovementFixture::TearDown();
    }

    void pick(int x, int y)
    {
        engine::Dictionary* payload = engine::Dictionary::create();
        payload->setString("x", std::to_string(x));
        payload->setString("y", std::to_string(y));
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_EXPLORE_OP"), payload);
        deliver();
    }
    void cancelPick()
    {
        MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_CANCEL_EXPLORE_OP"), nullptr);
        deliver();
    }

    Strings _outcomes;
    ExploreOpBehavior* _explore = nullptr;
};

TEST_F(ExploreOpBehaviorTest, APickUpTakesOnlyWhatCanBeTakenWithinReach)
{
    enum Occupant { NOTHING, OBJECT, BROKEN_OBJECT, MONSTER };
    struct Case {
        const char* name;
        TileCoord player;
        TileCoord picked;
        Occupant occupant;
        MapObjType type;
        bool done;
    };
    // Reach is counted per axis: (4, 4) to (7, 7) is 3 columns and 3 rows and still succeeds,
    // while 4 columns or 4 rows alone fail. Column 0 is refused although it is only 2 columns from
    // the player at (2, 4).
    const Case cases[] = {
        { "chest 3 tiles away diagonally", { 4, 4 }, { 7, 7 }, OBJECT, 1, true },
        { "chest 4 columns away", { 4, 4 }, { 8, 4 }, OBJECT, 1, false },
        { "chest 4 rows away", { 4, 4 }, { 4, 8 }, OBJECT, 1, false },
        { "column 0 within reach", { 2, 4 }, { 0, 4 }, OBJECT, 1, false },
        { "broken chest", { 4, 4 }, { 5, 5 }, BROKEN_OBJECT, 1, false },
        { "blocking type 21", { 4, 4 }, { 5, 5 }, OBJECT, 21, false },
        { "portal", { 4, 4 }, { 5, 5 }, OBJECT, 20, false },
        { "type 37", { 4, 4 }, { 5, 5 }, OBJECT, 37, true },
        { "monster", { 4, 4 }, { 5, 5 }, MONSTER, 0, false },
        { "empty tile", { 4, 4 }, { 5, 5 }, NOTHING, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placePlayer(c.player);
        unsigned occupant = 0;
        if (c.occupant == OBJECT || c.occupant == BROKEN_OBJECT)
            occupant = placeObject(c.picked, c.type, c.occupant == BROKEN_OBJECT)->getIndexKey();
        if (c.occupant == MONSTER)
            occupant = placeMonster(c.picked)->getIndexKey();
        ExploreOpBehavior* explore = start(EXPLORE_OP_PICKUP);
        EXPECT_EQ(take("C_OPEN_EXPLORE_OP"), (Strings { "C_OPEN_EXPLORE_OP op=1" }));

        pick(c.picked.col, c.picked.row);
        if (c.done) {
            EXPECT_EQ(_outcomes, (Strings { "done" }));
            EXPECT_EQ(take("C_CLOSE_EXPLORE_OP"), (Strings { "C_CLOSE_EXPLORE_OP" }));
            EXPECT_TRUE(explore->isEnded());
            EXPECT_EQ(UnitOrder::PICKUP, _player->getPendingOrder().kind);
            EXPECT_EQ(occupant, _player->getPendingOrder().targetIK);
            EXPECT_TRUE(_player->getPendingOrder().telekinesis);
        } else {
            // A refused pick is silent: no end call, no close message, and the behavior goes on
            // waiting for another pick.
            EXPECT_TRUE(_outcomes.empty());
            EXPECT_TRUE(take("C_CLOSE_EXPLORE_OP").empty());
            EXPECT_FALSE(explore->isEnded()) << "the overlay stays open";
            // For the empty tile the key is still 0, so there is no entity an order could wrongly
            // name.
            if (occupant) {
                EXPECT_NE(occupant, _player->getPendingOrder().targetIK);
            }
            // After a refusal the behavior is still running and has to be ended here, or the idle
            // check below would fail.
            _player->getBehaviorChain()->cancelAllBehaviors();
        }
        frame();
        EXPECT_TRUE(isIdle(_player));
        _outcomes.clear();
        engine::safeRelease(_explore);
        // Most cases use the tile (5, 5), so the old occupant must be gone before the next one is
        // placed.
        clearFloor();
        drawRoom();
    }
}

TEST_F(ExploreOpBehaviorTest, ATeleportHidesThePlayerOnTheWay)
{
    ExploreOpBehavior* explore = start(EXPLORE_OP_TELEPORT);
    EXPECT_EQ(take("C_OPEN_EXPLORE_OP"), (Strings { "C_OPEN_EXPLORE_OP op=2" }));
    pick(6, 6); // a wall
    EXPECT_FALSE(explore->isEnded());
    EXPECT_TRUE(_outcomes.empty());

    // The earlier refused pick left the behavior open, so this second pick reaches the same one
    // and ends it.
    pick(6, 7);
    EXPECT_EQ(_outcomes, (Strings { "done" }));
    EXPECT_EQ(take("C_CLOSE_EXPLORE_OP"), (Strings { "C_CLOSE_EXPLORE_OP" }));
    frame();
    // The behavior is already done by now; the hiding belongs to the teleport itself, which begins
    // in the frame after the pick.
    EXPECT_EQ(UnitState::HIDE, _player->getState());
    EXPECT_TRUE(Veil::singleton()->isVisible());
    ASSERT_GT(runUntilIdle(_player), 0);
    EXPECT_EQ(TileCoord(6, 7), _player->getTilePosition());
    EXPECT_EQ(GameMap::calPositionWithTile(TileCoord(6, 7)), _player->getMapPosition());
    EXPECT_EQ(UnitState::STAND, _player->getState());
    EXPECT_FALSE(Veil::singleton()->isVisible());
    // Exactly one hide followed by one show: a missing or repeated message would leave the list
    // different.
    EXPECT_EQ(take("C_HERO_VISIBLE"), (Strings { "C_HERO_VISIBLE vis=0", "C_HERO_VISIBLE vis=1" }));
    // The wall is refused by teleportTo() itself as well, not just by the pick.
    EXPECT_FALSE(_player->teleportTo(TileCoord(6, 6)));
}

TEST_F(ExploreOpBehaviorTest, AfterAnEndNoPickHasAnyEffect)
{
    placeObject(TileCoord(5, 5), 1);

    ExploreOpBehavior* explore = start(EXPLORE_OP_PICKUP);
    cancelPick();
    EXPECT_EQ(_outcomes, (Strings { "cancelled" }));
    EXPECT_TRUE(explore->isEnded());
    // The chest at (5, 5) is in reach and would be taken by a running behavior, so an unchanged
    // outcome list shows that the ended one no longer listens.
    pick(5, 5);
    EXPECT_EQ(_outcomes, (Strings { "cancelled" }));
    EXPECT_NE(UnitOrder::PICKUP, _player->getPendingOrder().kind);
    // Taking the opening message out first means that whatever is left would come from the
    // cancellation or the late pick.
    take("C_OPEN_EXPLORE_OP");
    EXPECT_TRUE(messages().empty()) << "the overlay closes itself on a cancellation";

    // The chain's cancel ends it without a call.
    _outcomes.clear();
    engine::safeRelease(_explore);
    explore = start(EXPLORE_OP_PICKUP);
    _player->getBehaviorChain()->cancelAllBehaviors();
    frame();
    EXPECT_TRUE(explore->isEnded());
    pick(5, 5);
    EXPECT_TRUE(_outcomes.empty());
    EXPECT_NE(UnitOrder::PICKUP, _player->getPendingOrder().kind);

    // Without a call a pick still ends it and closes the overlay.
    engine::safeRelease(_explore);
    explore = start(EXPLORE_OP_PICKUP, false);
    take("C_OPEN_EXPLORE_OP");
    pick(5, 5);
    EXPECT_TRUE(explore->isEnded());
    EXPECT_EQ(take("C_CLOSE_EXPLORE_OP"), (Strings { "C_CLOSE_EXPLORE_OP" }));
    EXPECT_EQ(UnitOrder::PICKUP, _player->getPendingOrder().kind);
}

} // namespace
