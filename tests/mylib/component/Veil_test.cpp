/*
 * Checks two full-screen nodes that stand between the player and the views below: a veil held up
 * by a bit mask, and a view that asks a function whether to take a touch. A counting screen lies
 * at the bottom of the scene, and a tap that reaches it shows that nothing above took the touch.
 * The veil comes up when its empty mask gets a bit and goes down when the mask is empty again or
 * its countdown ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "mylib/component/CaptureView.h"
#include "mylib/component/Veil.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

// A screen below the veil that notes the touches it gets.
struct Screen : ViewNode {
    int touches = 0;
    bool onTouchBegan(Touch* touch, Event* event) override
    {
        // The base decides whether the touch is taken; only taken ones count.
        bool taken = ViewNode::onTouchBegan(touch, event);
        touches += taken;
        return taken;
    }
};

class VeilTest : public testing_support::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        screen = createWithInit<Screen>();
        // The screen covers the whole window, so tap() at (100, 100) hits it whenever nothing
        // above takes the touch.
        screen->setContentSize(director->getWinSize());
        screen->setTouchEnabled(true);
        scene->addChild(screen, 1);
        veil = Veil::singleton();
        scene->addChild(veil, 100);
    }
    void tap() { director->getEventDispatcher()->tap(1, Vec2(100, 100)); }

    Screen* screen = nullptr;
    Veil* veil = nullptr;
};

TEST_F(VeilTest, StaysUpWhileAnyBitIsSetAndTakesTheTouches)
{
    struct Step {
        bool on;
        unsigned bits;
        bool visible;
        unsigned mask;
    };
    // The mask goes 8, 8 + 4 = 12, then 4 once 8 is cleared. Clearing 2, which was never set,
    // changes nothing, and clearing 4 empties the mask and hides the veil. Only the tap after the
    // last step gets through.
    const Step steps[] = { { true, 8, true, 8 }, { true, 4, true, 12 }, { false, 8, true, 4 }, { false, 2, true, 4 },
        { false, 4, false, 0 } };
    int expectedTouches = 0;
    for (const Step& s : steps) {
        LogCapture log;
        // A countdown of -1 sets no time limit. The log names the bits passed in, not the
        // resulting mask.
        veil->setEnabled(s.on, s.bits, s.on ? -1.0f : 60.0f, false);
        EXPECT_TRUE(
            log.contains(std::string("veil ") + (s.on ? "on" : "off") + ", mask(" + std::to_string(s.bits) + ")"));
        EXPECT_EQ(veil->isVisible(), s.visible) << s.bits;
        EXPECT_EQ(veil->getMask(), s.mask) << s.bits;
        tap();
        expectedTouches += s.visible ? 0 : 1;
        EXPECT_EQ(screen->touches, expectedTouches) << s.bits;
    }
}

TEST_F(VeilTest, ShowsItsDisplayNodeOnlyWhenItComesUp)
{
    ViewNode* loading = ViewNode::createFromCCB("ccb/ui/loading", nullptr);
    ASSERT_NE(loading, nullptr);
    veil->setDisplayNode(loading);
    EXPECT_FALSE(loading->isVisible());
    // The last argument asks for the display node, which plays open and then goes on to idle.
    veil->setEnabled(true, 4, -1, true);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(loading->getRunningAnimation(), "open");
    seconds(0.5f);
    EXPECT_EQ(loading->getRunningAnimation(), "idle");
    // The veil is already up, so open does not play again, though the new countdown is taken over.
    veil->setEnabled(true, 8, 5, true);
    EXPECT_EQ(loading->getRunningAnimation(), "idle");
    EXPECT_EQ(veil->getCountdown(), 5);
    // 12 is 8 + 4, both bits set above, so one call empties the mask.
    veil->setEnabled(false, 12, 60, false);
    EXPECT_FALSE(loading->isVisible());
    LogCapture log;
    veil->setDisplayNode(loading);
    EXPECT_TRUE(log.contains("check failed: dn != _disp_node"));
}

TEST_F(VeilTest, CountdownTakesItDownWhileItsBitStays)
{
    // The limit of 4 seconds falls between the two checks, at 3.9 and 4.1.
    veil->setEnabled(true, 8, 4, false);
    seconds(3.9f);
    EXPECT_TRUE(veil->isVisible());
    seconds(0.2f);
    EXPECT_FALSE(veil->isVisible());
    EXPECT_EQ(veil->getMask(), 8u);
    tap();
    EXPECT_EQ(screen->touches, 1);
    // Later callers do not bring it back until every bit was cleared.
    veil->setEnabled(true, 4, -1, false);
    EXPECT_FALSE(veil->isVisible());
    veil->setEnabled(false, 12, 60, false);
    veil->setEnabled(true, 4, -1, false);
    EXPECT_TRUE(veil->isVisible());
}

TEST_F(VeilTest, CaptureViewTakesTouchesItsFunctionWants)
{
    CaptureView* capture = CaptureView::singleton();
    // Placed above the screen at 1, so it is asked first.
    scene->addChild(capture, 90);
    struct Case {
        const char* name;
        bool enabled;
        int answer; // -1: no function
        int screenTouches;
    };
    // Without a function an enabled view takes the touch itself; with one, the answer decides. The
    // 0 in the disabled row is not used.
    const Case cases[] = { { "disabled", false, 0, 1 }, { "no function", true, -1, 0 }, { "refuses", true, 0, 1 },
        { "takes", true, 1, 0 } };
    for (const Case& c : cases) {
        std::vector<Vec2> seen;
        if (!c.enabled)
            capture->disable();
        else if (c.answer < 0)
            capture->enable(nullptr);
        else
            capture->enable([&](const Vec2& p) {
                seen.push_back(p);
                return c.answer == 1;
            });
        // Reset for each case, so the expected counts stand on their own.
        screen->touches = 0;
        tap();
        EXPECT_EQ(screen->touches, c.screenTouches) << c.name;
        EXPECT_EQ(seen.size(), c.answer >= 0 && c.enabled ? 1u : 0u) << c.name;
    }
}

} // namespace
