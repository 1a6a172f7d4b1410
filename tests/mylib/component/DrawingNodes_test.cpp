#include <gtest/gtest.h>

#include <cmath>

#include "engine/clipping.h"
#include "engine/director.h"
#include "mylib/component/ClipControlNode.h"
#include "mylib/component/FanNode.h"
#include "mylib/component/MaskTexture.h"
#include "mylib/component/Pentacle.h"
#include "mylib/component/Trail.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

class DrawingNodesTest : public testing_support::ViewFixture
{
};

TEST_F(DrawingNodesTest, AFanCoversItsQuadrantAndNeedsTwoSegments)
{
    EXPECT_EQ(FanNode::createWithSegment(1), nullptr) << "one segment has no arc to divide";
    EXPECT_EQ(FanNode::createWithSegment(0), nullptr);
    for (bool clockwise : { false, true }) {
        FanNode* fan = FanNode::createWithSegment(51);
        ASSERT_NE(fan, nullptr);
        fan->setRadius(100);
        fan->setFillAngle(90);
        fan->setClockwise(clockwise);
        scene->addChild(fan);
        frames(1);
        const std::vector<Vec2>& p = fan->getPoints();
        ASSERT_EQ(p.size(), 52u);
        EXPECT_EQ(p[0], Vec2());
        EXPECT_NEAR(p[1].x, 100, 1e-3);
        EXPECT_NEAR(p[51].x, 0, 1e-3);
        EXPECT_NEAR(p[51].y, clockwise ? -100 : 100, 1e-3);
        ASSERT_EQ(fan->getDrawNode()->getShapes().size(), 1u);
        EXPECT_EQ(fan->getDrawNode()->getShapes()[0].points.size(), 52u);
    }
}

TEST_F(DrawingNodesTest, AValueChartStretchesItsCornersAndMixesTheirColours)
{
    EXPECT_EQ(Pentacle::create(2), nullptr);
    EXPECT_EQ(Pentacle::create(9), nullptr);
    Pentacle* chart = Pentacle::create(5);
    ASSERT_NE(chart, nullptr);
    chart->setVertexWithColor(0, 0, Color4B(0, 0, 0, 255));
    chart->setVertexWithColor(1, 50, Color4B(200, 100, 0, 255));
    chart->setVertexWithColor(2, 150, Color4B(0, 200, 0, 255));
    EXPECT_NEAR(chart->getVertex(1).y, 50, 1e-4);
    EXPECT_NEAR(chart->getVertex(2).y / chart->getVertex(2).x, std::tan(18 * 3.14159265 / 180), 1e-4);
    EXPECT_EQ(chart->getVertexColor(1), Color4B(100, 50, 0, 255));
    EXPECT_EQ(chart->getVertexColor(2), Color4B(0, 200, 0, 255));
    chart->setVertexWithColor(7, 10, Color4B());
    scene->addChild(chart);
    chart->runStretch(0.5f);
    seconds(0.6f);
    EXPECT_NEAR(chart->getVertex(1).y, 50, 1e-3);
}

TEST_F(DrawingNodesTest, ATrailSamplesMovesAgesOutAndDrawsOneRibbon)
{
    Trail* trail = Trail::createWithSegment(4, "image/empty.png");
    ASSERT_NE(trail, nullptr);
    trail->setLengthInterval(10);
    trail->addTrackPointInWorld(Vec2(0, 0));
    trail->addTrackPointInWorld(Vec2(4, 0));
    EXPECT_EQ(trail->getCount(), 1) << "a point closer than the interval moves the newest";
    EXPECT_EQ(trail->getTotalLength(), 4);
    for (int x : { 20, 40, 60, 80 })
        trail->addTrackPointInWorld(Vec2(float(x), 0));
    EXPECT_EQ(trail->getCount(), 4);
    EXPECT_EQ(trail->getPoint(3).position, Vec2(80, 0)) << "a full ring replaces its newest";
    EXPECT_EQ(trail->getPoint(0).position, Vec2(4, 0));
    trail->setAutoRemove(true);
    trail->retain();
    scene->addChild(trail);
    frames(1);
    EXPECT_EQ(trail->getLiveCount(), 4);
    EXPECT_EQ(trail->getVertexCount(), 8);
    EXPECT_EQ(trail->getIndexCount(), 18);
    seconds(1.0f);
    EXPECT_EQ(trail->getParent(), nullptr) << "an auto-removing trail leaves once its points aged out";
    trail->release();
}

TEST_F(DrawingNodesTest, AMaskIsGreyOutsideItsHolesAndReusesItsSprites)
{
    MaskTexture* mask = MaskTexture::createWithSize(Size(300.7f, 200), "image/ui/loading-ring.png");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getContentSize(), Size(300, 200));
    EXPECT_EQ(mask->getPixelFormat(), RenderTexture::PixelFormat::RGB565);
    mask->retain();
    mask->setOpacity(255);
    mask->addHole(Vec2(50, 50), Size(), "");
    mask->addHole(Vec2(100, 50), Size(200, 100), "image/ui/veil-mask.png");
    mask->addHole(Vec2(150, 50), Size(), "");
    mask->rebuild();
    ASSERT_EQ(mask->getHoleSpriteCount(), 3u);
    Sprite* first = mask->getHoleSprite(0);
    EXPECT_EQ(first->getTexture()->getPath().find("loading-ring") != std::string::npos, true);
    Sprite* stretched = mask->getHoleSprite(1);
    EXPECT_FLOAT_EQ(stretched->getScaleX() * stretched->getContentSize().width, 200);
    frames(1);
    bool black = false;
    for (const RenderRecord& r : director->getRenderer()->getRecord())
        black |= r.kind == RenderRecord::Kind::TARGET_CLEAR && r.detail == "0,0,0,0";
    EXPECT_TRUE(black);
    mask->clearHoles();
    mask->addHole(Vec2(10, 10), Size(), "");
    mask->addHole(Vec2(20, 10), Size(), "");
    mask->rebuild();
    EXPECT_EQ(mask->getHoleSpriteCount(), 3u);
    EXPECT_EQ(mask->getHoleSprite(0), first);
    frames(1);
    int holes = 0;
    for (const RenderRecord& r : director->getRenderer()->getDraws())
        holes += r.target == mask->getTargetID();
    EXPECT_EQ(holes, 2);
    mask->release();
}

TEST_F(DrawingNodesTest, AClipControlNodeMovesTheStencilOfItsClippingParentOnly)
{
    Node* plain = Node::create();
    ClipControlNode* control = ClipControlNode::create();
    plain->addChild(control);
    control->setPosition(30, 40);
    EXPECT_EQ(control->getClipNode(), nullptr);

    Sprite* stencil = Sprite::create("image/empty.png");
    ClippingNode* clip = ClippingNode::create(stencil);
    control->removeFromParent();
    clip->addChild(control);
    EXPECT_EQ(control->getClipNode(), clip);
    EXPECT_EQ(stencil->getPosition(), Vec2(30, 40)) << "joining copies the placement";
    control->setRotation(45);
    control->setScale(2, 3);
    control->setVisible(false);
    EXPECT_EQ(stencil->getRotation(), 45);
    EXPECT_EQ(stencil->getScaleY(), 3);
    EXPECT_FALSE(stencil->isVisible());
    control->retain();
    control->removeFromParent();
    EXPECT_EQ(control->getClipNode(), nullptr);
    control->setPositionX(99);
    EXPECT_EQ(stencil->getPositionX(), 30);
    control->release();
}

} // namespace
