#include <gtest/gtest.h>

#include "engine/director.h"
#include "mylib/component/DragView.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

// Two panels side by side; a drop on the right one moves the item there, anywhere else is no drop.
class DragViewTest : public testing_support::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        left = Node::create();
        right = Node::create();
        right->setPosition(400, 0);
        scene->addChild(left);
        scene->addChild(right);
        scene->addChild(DragView::singleton(), 60);
        frames(1);
    }
    void TearDown() override
    {
        DragView::destroySingleton();
        ViewFixture::TearDown();
    }
    // An icon in the left panel that starts a drag when pressed.
    Node* startDrag(const Vec2& at)
    {
        Node* icon = Node::create();
        icon->setName("icon");
        icon->setPosition(50, 50);
        left->addChild(icon);
        director->getEventDispatcher()->touchBegan(1, at);
        DragView::singleton()->setDragItem(icon);
        DragView::singleton()->setDroppedFunc([this](Node* item, const Vec2& p) {
            if (p.x >= 400) {
                item->removeFromParent();
                right->addChild(item);
                item->setPosition(right->convertToNodeSpace(p));
            }
        });
        return icon;
    }
    Node* left = nullptr;
    Node* right = nullptr;
};

TEST_F(DragViewTest, AnItemDraggedFromOneViewToAnother)
{
    Node* icon = startDrag(Vec2(50, 50));
    int dragging = 0;
    DragView::singleton()->setDraggingFunc([&](Node*, const Vec2&) { ++dragging; });
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchMoved(1, Vec2(200, 60));
    touches->touchMoved(1, Vec2(450, 70));
    EXPECT_EQ(icon->getPosition(), Vec2(200, 60)) << "the item stands where the previous event was";
    touches->touchEnded(1, Vec2(460, 80));
    EXPECT_EQ(dragging, 2);
    EXPECT_EQ(icon->getParent(), right);
    EXPECT_EQ(icon->getPosition(), Vec2(60, 80));
    EXPECT_EQ(DragView::singleton()->getDragItem(), nullptr);
    EXPECT_FALSE(DragView::singleton()->getDroppedFunc());
}

TEST_F(DragViewTest, ADropOverNoReceiverPutsTheItemBack)
{
    Node* icon = startDrag(Vec2(50, 50));
    icon->retain();
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchMoved(1, Vec2(200, 300));
    touches->touchEnded(1, Vec2(210, 300));
    EXPECT_EQ(icon->getParent(), left);
    EXPECT_EQ(icon->getPosition(), Vec2(50, 50));
    icon->release();

    Node* copy = Node::create();
    DragView::singleton()->setDragItem(copy);
    EXPECT_EQ(copy->getParent(), DragView::singleton()) << "an item without a place is carried on the layer";
    DragView::singleton()->setIsDrag(false);
    touches->tap(1, Vec2(10, 10));
    EXPECT_EQ(DragView::singleton()->getDragItem(), copy) << "without dragging a release keeps the item";
    DragView::singleton()->cancelDrag();
    EXPECT_EQ(DragView::singleton()->getDragItem(), nullptr);
    EXPECT_EQ(copy->getParent(), nullptr);
    DragView::singleton()->setIsDrag(true);
}

TEST_F(DragViewTest, AnEasedItemTrailsTheFinger)
{
    Node* copy = Node::create();
    DragView* drag = DragView::singleton();
    drag->setEaseMotion(true);
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, Vec2(0, 0));
    drag->setDragItem(copy);
    int updates = 0;
    drag->setUpdateFunc([&](Node*, const Vec2&) { ++updates; });
    touches->touchMoved(1, Vec2(100, 0));
    EXPECT_EQ(copy->getPosition(), Vec2());
    frames(1);
    EXPECT_NEAR(copy->getPositionX(), 30.9f, 1e-3);
    frames(60);
    EXPECT_EQ(copy->getPosition(), Vec2(100, 0));
    EXPECT_EQ(updates, 61);
    drag->cancelDrag();
    drag->setEaseMotion(false);
}

} // namespace
