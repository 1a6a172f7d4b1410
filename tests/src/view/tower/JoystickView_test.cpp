/*
 * Feeds finger touches to an on-screen direction pad and checks the direction it reports and the
 * rush queued on the hero. The fixture enters floor 1003, shows a pad at a fixed place and keeps
 * its centre, so touches are written as offsets from that point. A touch goes through the event
 * dispatcher to the pad, which leaves a rush in the hero's behaviour chain; queuedRush() reads it
 * back from there. One test needs no touch and checks the mapping from offset to direction alone.
 */
#include <gtest/gtest.h>

#include "TowerSideFixture.h"
#include "mylib/common/behavior.h"
#include "src/model/world/MoveBehavior.h"
#include "src/view/tower/JoystickView.h"

using testing_support::centreOf;
using testing_support::TowerSideFixture;

namespace
{

class JoystickViewTest : public TowerSideFixture
{
protected:
    JoystickView* pad = nullptr;
    engine::Vec2 centre;

    void SetUp() override
    {
        TowerSideFixture::SetUp();
        TowerView* tower = enter(1003);
        ASSERT_TRUE(tower);
        // The floor's own pad sits where this one is shown: it is put out of the way.
        if (JoystickView* own = tower->getJoystick())
            own->setEnabled(false);
        pad = show(JoystickView::createFromCCB("ccb/ui/joystick", nullptr));
        ASSERT_TRUE(pad);
        pad->setPosition(150, 200);
        // Taken after setPosition, since the touch offsets count from where the pad finally
        // stands.
        centre = centreOf(pad);
    }

    // The dash the hero was last ordered: the step of the queued rush, (0, 0) for none.
    std::pair<RushBehavior*, TileCoord> queuedRush() const
    {
        for (Behavior* b = hero()->getBehaviorChain()->getCurrentBehavior(); b; b = b->getNextBehavior()) {
            if (auto* rush = dynamic_cast<RushBehavior*>(b)) {
                // A cancelled rush can still be linked in the chain, so it is passed over and the
                // search goes on behind it.
                if (rush->isCanceled())
                    continue;
                const TileCoord next = rush->getNextTile();
                const TileCoord at = hero()->getTilePosition();
                // The step is relative to the hero's tile: from (4, 7) with next tile (4, 8) it is
                // (0, 1).
                return { rush, TileCoord(next.col - at.col, next.row - at.row) };
            }
        }
        return { nullptr, TileCoord() };
    }
    engine::EventDispatcher* touches() const { return director->getEventDispatcher(); }
};

TEST_F(JoystickViewTest, DirectionsOfOffsets)
{
    // The longer axis decides and a tie goes to the vertical: (20, 20) is 1, but (21, 20) is 4.
    // The dead zone is measured per axis, not by distance: (-7.9, 7.9) is about 11.2 from the
    // centre and still gives 0, while (8, 0) already gives 4.
    struct Case {
        float dx, dy;
        int direction;
    } const cases[] = { { 0, 40, 1 }, { 0, -40, 2 }, { -40, 0, 3 }, { 40, 0, 4 }, { 20, 20, 1 }, { 21, 20, 4 },
        { -20, -20, 2 }, { -21, -20, 3 }, { 5, 5, 0 }, { 0, 0, 0 }, { -7.9f, 7.9f, 0 }, { 8, 0, 4 } };
    for (const Case& c : cases)
        EXPECT_EQ(JoystickView::directionOf(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;
}

TEST_F(JoystickViewTest, TouchInEachDirectionLightsItsButtonAndDashesThatWay)
{
    struct Case {
        engine::Vec2 offset;
        int direction;
        TileCoord step;
    } const cases[] = { { { 0, 80 }, 1, { 0, 1 } }, { { 0, -80 }, 2, { 0, -1 } }, { { -80, 0 }, 3, { -1, 0 } },
        { { 80, 0 }, 4, { 1, 0 } } };
    for (const Case& c : cases) {
        touches()->touchBegan(1, centre + c.offset);
        EXPECT_EQ(pad->getCurrentDirection(), c.direction);
        EXPECT_EQ(queuedRush().second, c.step) << c.direction;
        // All four buttons are looked at, so one left lit by the round before would show.
        for (int d = 1; d <= 4; ++d)
            EXPECT_EQ(pad->getDirButton(d)->getRunningAnimation(), d == c.direction ? "press" : "normal") << d;
        touches()->touchEnded(1, centre + c.offset);
        EXPECT_EQ(pad->getCurrentDirection(), 0);
        EXPECT_FALSE(queuedRush().first) << "lifting the finger ends the dash";
        frames(1);
    }
}

TEST_F(JoystickViewTest, DeadZoneIsNoDashDownwards)
{
    touches()->touchBegan(1, centre + engine::Vec2(5, 5));
    EXPECT_EQ(pad->getCurrentDirection(), 0);
    EXPECT_FALSE(queuedRush().first);
    // Held and brought back to the centre, the finger stops the dash.
    touches()->touchMoved(1, centre + engine::Vec2(60, 0));
    EXPECT_EQ(queuedRush().second, TileCoord(1, 0));
    touches()->touchMoved(1, centre + engine::Vec2(-3, 2));
    EXPECT_EQ(pad->getCurrentDirection(), 0);
    EXPECT_FALSE(queuedRush().first);
    touches()->touchEnded(1, centre);
}

TEST_F(JoystickViewTest, DragOrdersOneDashPerChangeOfDirection)
{
    // Orders are told apart by the address of the rush, so a repeated order in the same direction
    // would count as a new one. Touching up gives the first, the three small moves stay up and add
    // none, then right and down make three.
    std::vector<RushBehavior*> orders;
    auto note = [&] {
        RushBehavior* r = queuedRush().first;
        if (r && (orders.empty() || orders.back() != r))
            orders.push_back(r);
    };
    touches()->touchBegan(1, centre + engine::Vec2(0, 60));
    note();
    for (int i = 0; i < 3; ++i) {
        touches()->touchMoved(1, centre + engine::Vec2(float(i), 60));
        note();
    }
    touches()->touchMoved(1, centre + engine::Vec2(70, 10));
    note();
    touches()->touchMoved(1, centre + engine::Vec2(0, -70));
    note();
    touches()->touchEnded(1, centre + engine::Vec2(0, -70));
    EXPECT_EQ(orders.size(), 3u);
}

TEST_F(JoystickViewTest, DisabledPadIgnoresNewTouchesButEndsAHeldDash)
{
    touches()->touchBegan(1, centre + engine::Vec2(0, 60));
    ASSERT_TRUE(queuedRush().first);
    pad->setEnabled(false);
    // Disabling alone is not expected to end the dash; lifting the finger that began it is.
    touches()->touchEnded(1, centre + engine::Vec2(0, 60));
    EXPECT_FALSE(queuedRush().first);
    touches()->touchBegan(2, centre + engine::Vec2(60, 0));
    EXPECT_EQ(pad->getCurrentDirection(), 0);
    EXPECT_FALSE(queuedRush().first);
    touches()->touchEnded(2, centre + engine::Vec2(60, 0));
}

} // namespace
