/*
 * Feeds touches and frames to a scroll list and checks what it shows and what it reports. Screen
 * plays both parts the list needs, serving the items and keeping the callbacks. makeList builds
 * the list, loads it and runs one frame, so a test starts at offset (0, 400) with item 0 at the
 * top. From there the offset grows by 100 for each item scrolled past, which is how the expected
 * offsets are worked out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/director.h"
#include "mylib/component/MyScrollView.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

// A screen that serves n items of 100 by 100 from the list's pool and keeps what it hears.
class Screen : public MyScrollDataSource, public MyScrollDelegate
{
public:
    int numberOfItems(MyScrollLayer*) override { return n; }
    Size itemSize(MyScrollLayer*) override { return Size(100, 100); }
    // The pool is asked first, so made counts the nodes created and not the items served. The
    // index is ignored: nodes carry no content, and tests tell them apart by pointer.
    Node* itemAtIndex(MyScrollLayer* list, int) override
    {
        Node* node = list->dequeueItem();
        if (!node) {
            node = Node::create();
            node->setContentSize(Size(100, 100));
            ++made;
        }
        return node;
    }
    void onItemChanged(MyScrollLayer*, int index) override { current = index; }
    void onItemClear(MyScrollLayer*) override { ++clears; }
    void onItemClicked(MyScrollLayer*, int index) override { clicks.push_back(index); }
    void onScrollTouchDown(MyScrollLayer*, int index, const Vec2&) override { downs.push_back(index); }
    void onScrollTouchMove(MyScrollLayer*, const Vec2&) override { ++moves; }
    void onScrollTouchUp(MyScrollLayer*, int index, const Vec2&) override { ups.push_back(index); }

    int n = 20;
    int made = 0;
    int current = -1;
    int clears = 0;
    int moves = 0;
    std::vector<int> clicks;
    std::vector<int> downs;
    std::vector<int> ups;
};

// A screen whose item click closes the screen and with it the list.
class ClosingScreen : public Screen
{
public:
    void onItemClicked(MyScrollLayer* list, int index) override
    {
        Screen::onItemClicked(list, index);
        // This runs inside the list's own touch handling, so the list goes away while its code is
        // still on the call stack.
        list->removeFromParent();
    }
};

class MyScrollViewTest : public testing_support::ViewFixture
{
protected:
    // A vertical list of 100 by 400 at (0, 0) that shows four items.
    MyScrollLayer* makeList(bool page = false)
    {
        MyScrollLayer* list = page ? PageScrollLayer::createWithSize(Size(100, 400), &screen, &screen)
                                   : MyScrollLayer::createWithSize(Size(100, 400), &screen, &screen);
        list->setDisplayItems(4);
        scene->addChild(list);
        list->reload(false);
        frames(1);
        return list;
    }
    EventDispatcher* touches() { return director->getEventDispatcher(); }

    Screen screen;
};

TEST_F(MyScrollViewTest, ShowsOnlyTheItemsInViewAndSpringsBackAtItsEnds)
{
    // Twenty items with four in view leave 16 to scroll by, so the offset runs from 400 to 400 +
    // 16 * 100 = 2000. The offsets 2200 and 200 used below each lie 200 outside that range.
    MyScrollLayer* list = makeList();
    EXPECT_EQ(list->getOffset(), Vec2(0, 400));
    EXPECT_EQ(list->getCurrentItemIndex(), 0);
    EXPECT_LE(list->getUsingCount(), 5u);
    list->setOffset(Vec2(0, 400 + 1600));
    EXPECT_NE(list->getItemByIndex(19), nullptr);
    EXPECT_EQ(list->getItemByIndex(0), nullptr);
    list->setOffset(Vec2(0, 400 + 1800));
    frames(120);
    EXPECT_EQ(list->getOffset(), Vec2(0, 2000)) << "springs back to the end of its range";
    list->setOffset(Vec2(0, 200));
    frames(120);
    EXPECT_EQ(list->getOffset(), Vec2(0, 400));
    EXPECT_EQ(list->getItemByIndex(-1), nullptr);
    EXPECT_EQ(list->getItemByIndex(20), nullptr);
}

TEST_F(MyScrollViewTest, ADragSetsTheGlideAndATapOnlyStopsAFastList)
{
    MyScrollLayer* list = makeList();
    // The drag of 30 units gives a speed of 84, or 2.8 per unit. No frame runs before the check,
    // so nothing has slowed the list yet.
    touches()->touchBegan(1, Vec2(50, 350));
    touches()->touchMoved(1, Vec2(50, 380));
    EXPECT_FLOAT_EQ(list->getSpeed(), 84);
    touches()->touchEnded(1, Vec2(50, 380));
    EXPECT_TRUE(screen.clicks.empty()) << "a drag is no click";
    frames(1);
    // One frame takes 6.2 percent off: 84 * 0.938 is about 78.8. The tap below needs the list to
    // be still fast, hence the assertion that follows.
    EXPECT_NEAR(list->getSpeed(), 84 * (1 - 0.062f), 1e-3);
    ASSERT_GT(std::fabs(list->getSpeed()), 8);
    std::size_t downs = screen.downs.size();
    touches()->tap(1, Vec2(50, 350));
    EXPECT_EQ(screen.downs.size(), downs) << "a tap on a fast list reports no touch-down";
    EXPECT_TRUE(screen.clicks.empty());
    EXPECT_EQ(list->getSpeed(), 0);
}

TEST_F(MyScrollViewTest, AShortPressIsAClickOnTheItemUnderIt)
{
    MyScrollLayer* list = makeList();
    // Item 0 fills y 300 to 400 and item 1 fills 200 to 300, so 250 is the middle of item 1. A
    // slip of 5 units on each axis still leaves a click.
    touches()->touchBegan(1, Vec2(50, 250));
    touches()->touchMoved(1, Vec2(55, 245));
    touches()->touchEnded(1, Vec2(55, 245));
    EXPECT_EQ(screen.clicks, std::vector<int> { 1 });
    list->setClickMove(true);
    // y 50 is on item 3. With click-move on, the click also makes 3 the intended index and the
    // list travels to 400 + 3 * 100 = 700; after that the index is -1 again.
    touches()->tap(1, Vec2(50, 50));
    EXPECT_EQ(screen.clicks, (std::vector<int> { 1, 3 }));
    EXPECT_EQ(list->getIntendIndex(), 3);
    frames(200);
    EXPECT_EQ(list->getOffset(), Vec2(0, 700)) << "the clicked item came to the leading edge";
    EXPECT_EQ(list->getIntendIndex(), -1);
}

TEST_F(MyScrollViewTest, TenThousandItemsScrollEndToEndWithAFewNodes)
{
    screen.n = 10000;
    MyScrollLayer* list = makeList();
    // The end is 400 + 100 * 9996 = 1000000, where item 9996 is the first of the last four. A
    // float holds this number exactly, so it can be compared for equality below.
    float end = 400 + 100.0f * (10000 - 4);
    std::size_t most = 0;
    // Each round flings by 1000 units and glides for 90 frames. The cap of 150 rounds makes a list
    // that never arrives fail the checks below instead of looping forever.
    for (int round = 0; round < 150 && list->getOffset().y < end - 1; ++round) {
        touches()->touchBegan(1, Vec2(50, 50));
        touches()->touchMoved(1, Vec2(50, 1050));
        touches()->touchEnded(1, Vec2(50, 1050));
        for (int f = 0; f < 90; ++f) {
            frames(1);
            most = std::max(most, list->getUsingCount());
        }
    }
    frames(300);
    EXPECT_EQ(list->getOffset().y, end);
    EXPECT_EQ(screen.current, 9996);
    EXPECT_LE(most, 6u) << "never more nodes shown than fit";
    EXPECT_LE(screen.made, 12) << "hidden nodes are reused";
    touches()->tap(1, Vec2(50, 50));
    EXPECT_EQ(screen.clicks, std::vector<int> { 9999 });
}

TEST_F(MyScrollViewTest, ReloadEmptiedTellsOnceAndIndicesOutsideTheCountAreRefused)
{
    MyScrollLayer* list = makeList();
    // 25 is past the 20 items, and the current index becomes -1. Index 5 is valid and puts the
    // offset at 400 + 5 * 100 = 900.
    list->selectIndexWithAnimate(25, false);
    EXPECT_EQ(list->getCurrentItemIndex(), -1);
    list->selectIndexWithAnimate(5, false);
    EXPECT_EQ(list->getOffset(), Vec2(0, 900));
    EXPECT_EQ(list->insertItemAtIndex(40), nullptr);
    EXPECT_EQ(list->deleteItemAtIndex(-3), nullptr);
    screen.n = 0;
    // The reload that empties a filled list reports the clear; the second finds it empty already
    // and stays silent.
    list->reload(false);
    list->reload(false);
    EXPECT_EQ(screen.clears, 1);
    frames(5);
}

TEST_F(MyScrollViewTest, InsertAndDeleteEaseTheItemsIntoTheirSlots)
{
    MyScrollLayer* list = makeList();
    Node* first = list->getItemByIndex(0);
    // The source's count changes before the list is told, so both agree if the list asks during
    // the insert. The delete below keeps the same order.
    screen.n = 21;
    Node* added = list->insertItemAtIndex(0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(list->getItemByIndex(1), first);
    EXPECT_TRUE(list->getAdjustingItem());
    frames(60);
    EXPECT_FALSE(list->getAdjustingItem());
    EXPECT_EQ(first->getPosition(), list->calItemPosition(1));
    screen.n = 20;
    Node* gone = list->deleteItemAtIndex(0);
    EXPECT_EQ(gone, added);
    EXPECT_EQ(list->getItemByIndex(0), first);
    frames(60);
    EXPECT_EQ(first->getPosition(), list->calItemPosition(0));
}

TEST_F(MyScrollViewTest, APageListGoesToTheNextPageAfterASwipeAndToTheNearestAfterHolding)
{
    MyScrollLayer* list = makeList(true);
    // The finger lifts with no frame after the move, so this is a quick swipe: 40 units, less than
    // half an item, still carry the list a whole 100 on, from 400 to 500.
    touches()->touchBegan(1, Vec2(50, 200));
    touches()->touchMoved(1, Vec2(50, 240));
    touches()->touchEnded(1, Vec2(50, 240));
    frames(120);
    EXPECT_EQ(list->getOffset(), Vec2(0, 500)) << "a quick swipe up goes to the next page";
    touches()->touchBegan(1, Vec2(50, 200));
    touches()->touchMoved(1, Vec2(50, 260));
    // Ten frames with the finger down and still turn the gesture into a hold, and the list settles
    // where this drag began.
    frames(10);
    touches()->touchEnded(1, Vec2(50, 260));
    frames(120);
    EXPECT_EQ(list->getOffset(), Vec2(0, 500)) << "held still, it snaps to the nearest page";
}

// A second finger neither moves a list that one finger drags nor, lifted, ends the first finger's
// touch; the list goes on with the first finger.
TEST_F(MyScrollViewTest, ASecondFingerLeavesTheDraggedListToTheFirst)
{
    MyScrollLayer* list = makeList();
    // The first finger holds an item; a second one that comes and goes leaves it held.
    touches()->touchBegan(1, Vec2(50, 250));
    // y 50 is on item 3, so a touch-down taken from this finger would show up as a 3 in downs.
    touches()->touchBegan(2, Vec2(50, 50));
    touches()->touchEnded(2, Vec2(50, 50));
    EXPECT_TRUE(screen.ups.empty()) << "the first finger still holds its item";
    EXPECT_EQ(screen.downs, std::vector<int> { 1 });
    touches()->touchEnded(1, Vec2(50, 250));
    EXPECT_EQ(screen.ups, std::vector<int> { 1 });
    EXPECT_EQ(screen.clicks, std::vector<int> { 1 });

    // A second finger does not make a dragged list jump; the first goes on dragging it.
    touches()->touchBegan(1, Vec2(50, 250));
    touches()->touchMoved(1, Vec2(50, 270));
    const Vec2 offset = list->getOffset();
    touches()->touchBegan(2, Vec2(50, 50));
    touches()->touchMoved(2, Vec2(50, 350));
    EXPECT_EQ(list->getOffset(), offset);
    touches()->touchEnded(2, Vec2(50, 350));
    touches()->touchMoved(1, Vec2(50, 290));
    EXPECT_NE(list->getOffset(), offset);
    touches()->touchEnded(1, Vec2(50, 290));
}

// An item click that frees the list ends the touch without touching the freed list.
TEST_F(MyScrollViewTest, AClickThatFreesTheListEndsCleanly)
{
    ClosingScreen closing;
    const std::size_t before = scene->getChildrenCount();
    MyScrollLayer* list = MyScrollLayer::createWithSize(Size(100, 400), &closing, &closing);
    list->setDisplayItems(4);
    scene->addChild(list);
    list->reload(false);
    frames(1);
    // After this call list may point to a freed object, so the checks read only closing and the
    // scene.
    touches()->tap(1, Vec2(50, 250));
    EXPECT_EQ(closing.clicks, std::vector<int> { 1 });
    EXPECT_EQ(scene->getChildrenCount(), before);
    frames(2);
}

} // namespace
