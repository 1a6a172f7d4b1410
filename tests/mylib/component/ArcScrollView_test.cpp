/*
 * Turns a wheel of items by touch, by fling and by timed spin, and checks where it comes to rest.
 * The tests let frames pass and then compare the wheel's angle with its step times an item index,
 * which is how a settled wheel is recognised. Selection is read both from the view and from a
 * listener that records its callbacks. The expected positions depend on the window size set before
 * the view is made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/director.h"
#include "mylib/component/ArcScrollView.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

class Listener : public ArcScrollDelegate
{
public:
    void onSelectChanged(ArcScrollView*, int index) override { changes.push_back(index); }
    void onSelectClear(ArcScrollView*) override { ++clears; }
    std::vector<int> changes;
    int clears = 0;
};

class ArcScrollViewTest : public testing_support::ViewFixture
{
protected:
    ArcScrollView* makeView(int items)
    {
        director->setWinSize(Size(750, 720));
        ArcScrollView* view = ArcScrollView::create();
        view->setDelegate(&listener);
        for (int i = 0; i < items; ++i)
            view->addItem(Node::create(), false);
        view->updateLayout();
        scene->addChild(view);
        return view;
    }
    // The view is given this object's address, so it is a fixture member; a local in makeView
    // would be gone when the view next calls it.
    Listener listener;
};

TEST_F(ArcScrollViewTest, TheDefaultArcAndTheSelectedItemAtItsApex)
{
    ArcScrollView* view = makeView(6);
    EXPECT_NEAR(view->getCenter().x, -224, 1e-3);
    EXPECT_NEAR(view->getRadius(), 424, 1e-3);
    ASSERT_EQ(view->getSelectIndex(), 0);
    EXPECT_EQ(listener.changes, std::vector<int> { 0 });
    Node* apex = view->getSelectItem();
    // Centre plus radius: -224 + 424 = 200. The height is half of the 720 window.
    EXPECT_NEAR(apex->getPositionX(), 200, 1e-3);
    EXPECT_NEAR(apex->getPositionY(), 360, 1e-3);
    EXPECT_FLOAT_EQ(apex->getScale(), 1.2f);
    EXPECT_GT(apex->getLocalZOrder(), view->getItemByIndex(1)->getLocalZOrder());
    view->removeAllItems();
    EXPECT_EQ(view->getSelectIndex(), -1);
    // Emptying the wheel is reported through onSelectClear.
    EXPECT_EQ(listener.clears, 1);
}

TEST_F(ArcScrollViewTest, AWheelWithoutItemsIgnoresTouchesAndFrames)
{
    // With no items there is no valid index, so touches, frames and an animated selection must all
    // leave -1 in place.
    ArcScrollView* view = makeView(0);
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, Vec2(100, 300));
    touches->touchMoved(1, Vec2(100, 500));
    touches->touchEnded(1, Vec2(100, 500));
    frames(30);
    EXPECT_EQ(view->getSelectIndex(), -1);
    EXPECT_EQ(view->calculateIndexWithTheta(1), -1);
    EXPECT_EQ(view->getSelectItem(), nullptr);
    view->selectIndexWithAnimate(2, true);
    EXPECT_EQ(view->getIntendIndex(), -1);
}

TEST_F(ArcScrollViewTest, AFlingSettlesOnTheNearestItemAndStopsPastTheEnd)
{
    ArcScrollView* view = makeView(6);
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, Vec2(100, 600));
    // Fifteen moves of 20 each, a steady downward drag that turns the wheel towards higher
    // indexes.
    for (int y = 580; y >= 300; y -= 20)
        touches->touchMoved(1, Vec2(100, float(y)));
    touches->touchEnded(1, Vec2(100, 300));
    // Long enough for the fling to run down; checked earlier, the angle could still lie between
    // two items.
    frames(300);
    float step = view->getStep();
    int index = view->getSelectIndex();
    EXPECT_GT(index, 0);
    EXPECT_FLOAT_EQ(view->getTheta(), step * float(index)) << "settled on an item";

    touches->touchBegan(1, Vec2(100, 700));
    for (int i = 0; i < 40; ++i)
        touches->touchMoved(1, Vec2(100, 700.0f - 600.0f * float(i % 2 == 0)));
    touches->touchEnded(1, Vec2(100, 100));
    frames(600);
    EXPECT_EQ(view->getSelectIndex(), 5);
    EXPECT_FLOAT_EQ(view->getTheta(), step * 5);
}

TEST_F(ArcScrollViewTest, APrizeWheelSpinsTurnsToTheChosenItem)
{
    ArcScrollView* view = makeView(8);
    int ended = 0;
    view->runTo(
        3, 2, 2.0f, [&] { ++ended; }, 0.5f);
    // Item 3 lies three steps on, and two full turns add 2 * 2π = 4π. The angle keeps the whole
    // turns rather than being folded into one.
    float target = view->getStep() * 3 + 4 * 3.14159265f;
    float most = 0;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        most = std::fmax(most, view->getTheta());
    }
    EXPECT_GT(most, target) << "the back-out ease overshoots";
    EXPECT_NEAR(view->getTheta(), target, 1e-3);
    // The wheel has arrived, but the callback waits for the further 0.5 s passed as the last
    // argument.
    EXPECT_EQ(ended, 0);
    seconds(0.5f);
    EXPECT_EQ(ended, 1);
    frames(60);
    EXPECT_NEAR(view->getTheta(), target, 1e-3) << "the wheel rests until it is stopped";
}

// A reversed wheel turns the other way; a spin of very many turns still ends on time, its angle
// within one turn.
TEST_F(ArcScrollViewTest, AReversedWheelEndsASpinOfVeryManyTurns)
{
    director->setWinSize(Size(750, 720));
    ArcScrollView* view = ArcScrollView::createReversal();
    for (int i = 0; i < 8; ++i)
        view->addItem(Node::create(), false);
    view->updateLayout();
    scene->addChild(view);
    // A reversed wheel has a negative step, so its items lie at negative angles.
    ASSERT_LT(view->getStep(), 0);
    int ended = 0;
    // 100000000 turns are about 6.3e8 radians, where neighbouring floats lie 64 apart. That is
    // more than ten turns, so such an angle could not tell one item from another and has to be
    // folded.
    view->runTo(
        3, 100000000, 1.0f, [&] { ++ended; }, 0);
    frames(70);
    EXPECT_EQ(ended, 1);
    EXPECT_GT(view->getTheta(), -2 * 3.14159265f);
    EXPECT_LE(view->getTheta(), 2 * 3.14159265f);
}

} // namespace
