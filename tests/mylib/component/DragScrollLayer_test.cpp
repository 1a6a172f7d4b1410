#include <gtest/gtest.h>

#include <cmath>

#include "engine/director.h"
#include "engine/seams.h"
#include "mylib/component/DragScrollLayer.h"
#include "mylib/component/RichButton.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

class DragScrollLayerTest : public testing_support::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The test program puts its fixed clock back before the next test.
        setWallClock([this] { return _now; });
    }
    // A 500 by 500 view onto a 2000 by 1000 map.
    DragScrollLayer* makeView()
    {
        DragScrollLayer* view = DragScrollLayer::createWithSize(Size(500, 500));
        view->setContainerSize(Size(2000, 1000));
        scene->addChild(view);
        frames(1);
        return view;
    }
    void tapAt(const Vec2& p, double at)
    {
        _now = at;
        director->getEventDispatcher()->tap(1, p);
    }
    double _now = 1000;
};

TEST_F(DragScrollLayerTest, AFlingGlidesAndIsHeldWithinTheBorders)
{
    DragScrollLayer* view = makeView();
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, Vec2(400, 400));
    touches->touchMoved(1, Vec2(300, 300));
    touches->touchEnded(1, Vec2(300, 300));
    EXPECT_EQ(view->getOffset(), Vec2(-67, -67));
    EXPECT_EQ(view->getSpeed(), Vec2(-280, -280));
    frames(1);
    EXPECT_NEAR(view->getSpeed().x, -280 * (1 - 0.052f), 1e-3);
    frames(600);
    Vec2 o = view->getOffset();
    EXPECT_GE(o.x, 500 - 2000);
    EXPECT_LE(o.x, 0);
    EXPECT_EQ(o.y, 500 - 1000) << "the glide ran into the lower border and stayed there";
    EXPECT_EQ(view->getSpeed(), Vec2());

    view->setLimitBorderX(false);
    touches->touchBegan(1, Vec2(100, 250));
    touches->touchMoved(1, Vec2(300, 250));
    touches->touchEnded(1, Vec2(300, 250));
    float most = -1e9f;
    for (int i = 0; i < 300; ++i) {
        frames(1);
        most = std::fmax(most, view->getOffset().x);
    }
    EXPECT_GT(most, 0) << "flung past the border";
    EXPECT_LE(most, 500.0f / 20 + 0.155f * 560 + 1);
    EXPECT_EQ(view->getOffset().x, 0) << "and sprung back";
}

TEST_F(DragScrollLayerTest, ADoubleTapZoomsAroundThePointAndBack)
{
    DragScrollLayer* view = makeView();
    tapAt(Vec2(100, 100), 1000);
    tapAt(Vec2(100, 100), 1000.3);
    EXPECT_EQ(view->getIntendScale(), 4);
    Vec2 before = view->getContainer()->convertToWorldSpace(Vec2(100, 100));
    frames(120);
    EXPECT_EQ(view->getContainerScale(), 4);
    Vec2 after = view->getContainer()->convertToWorldSpace(Vec2(100, 100));
    EXPECT_NEAR(after.x, before.x, 1e-3) << "the tapped point stays under the finger";
    EXPECT_NEAR(after.y, before.y, 1e-3);
    tapAt(Vec2(100, 100), 1002);
    tapAt(Vec2(100, 100), 1002.2);
    EXPECT_EQ(view->getIntendScale(), 1);
    tapAt(Vec2(100, 100), 1005);
    tapAt(Vec2(100, 100), 1005.5);
    EXPECT_EQ(view->getIntendScale(), 1) << "taps 0.5 s apart are no double tap";

    view->setDoubleClickHandler([] { return false; });
    frames(120);
    tapAt(Vec2(100, 100), 1010);
    tapAt(Vec2(100, 100), 1010.1);
    EXPECT_EQ(view->getIntendScale(), 1) << "the handler kept the zoom";
}

TEST_F(DragScrollLayerTest, ZoomStepsAndEasedCentring)
{
    DragScrollLayer* view = makeView();
    view->magnify(0.25f, true);
    EXPECT_FLOAT_EQ(view->getIntendScale(), 1.75f);
    view->getContainer()->setScale(3.9f);
    view->magnify(0.25f, true);
    EXPECT_FLOAT_EQ(view->getIntendScale(), 4);
    view->minify(0.25f, false);
    EXPECT_FLOAT_EQ(view->getContainerScale(), 3.25f);
    view->getContainer()->setScale(1);
    view->getContainer()->setAnchorPoint(Vec2());
    view->minify(0.25f, false);
    EXPECT_EQ(view->getContainerScale(), 1);
    view->setOffset(Vec2(-100, -100));
    view->setDisplayCenter(Vec2(250, 250), true);
    frames(1);
    EXPECT_EQ(view->getOffset(), Vec2(-100, -100)) << "a target of (0, 0) means none";
    view->setDisplayCenter(Vec2(600, 500), true);
    frames(120);
    EXPECT_EQ(view->getOffset(), Vec2(-350, -250));
}

// A drag that starts on a button of the map that lets touches through moves the map and clicks
// nothing; a tap on the button still clicks it.
TEST_F(DragScrollLayerTest, ADragStartingOnAButtonThatLetsTouchesThroughIsNoClick)
{
    writeLayout("ccb/test/cell", R"({"root": {"class": "RichButton",
      "properties": [{"name": "contentSize", "type": "size", "value": [100, 100]}],
      "children": [{"class": "ControlButton", "member": {"name": "control"},
         "properties": [{"name": "preferedSize", "type": "size", "value": [100, 100]},
                        {"name": "position", "type": "position", "value": [50, 50]},
                        {"name": "ccControl", "type": "blockControl",
                         "value": {"selector": "onButtonEvent", "events": 255}}]}]}})");
    DragScrollLayer* view = makeView();
    auto* cell = RichButton::createFromCCB("ccb/test/cell", nullptr);
    ASSERT_NE(cell, nullptr);
    cell->setSwallowTouches(false);
    cell->setPosition(200, 200);
    view->getContainer()->addChild(cell);
    int clicks = 0;
    cell->setClickHandler([&](RichButton*) { ++clicks; });
    frames(1);
    const Vec2 offset = view->getOffset();
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, Vec2(250, 250));
    for (int i = 1; i <= 4; ++i) {
        touches->touchMoved(1, Vec2(250 - 10.0f * float(i), 250));
        frames(1);
    }
    touches->touchEnded(1, Vec2(210, 250));
    EXPECT_NE(view->getOffset(), offset) << "the map moved";
    EXPECT_EQ(clicks, 0);
    frames(120);
    tapAt(cell->convertToWorldSpace(Vec2(50, 50)), 2000);
    EXPECT_EQ(clicks, 1);
}

} // namespace
