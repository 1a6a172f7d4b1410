/*
 * Sends touches and custom events through the dispatcher and checks who hears them, in which order
 * and who is cut off. Pads and listeners write short marks to a trace, and each test compares the
 * whole trace, so an extra or missing call shows as well as a wrong order. Touch listeners tied to
 * nodes go by the place of their node in the running scene, custom listeners by a fixed number.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/control.h"
#include "support/scenefixture.h"

namespace
{

using namespace engine;

class EventTest : public testing_support::SceneFixture
{
};

// A layer that takes touches inside its box and notes what it heard.
struct Pad : Layer {
    // Borrowed from the test and shared by its pads, so the marks of several pads stand in the
    // order of the calls.
    std::string* trace;
    std::string tag;
    // When false, the pad still notes a touch inside its box but refuses it.
    bool claims = true;
    static Pad* create(std::string* trace, const std::string& tag, const Rect& box)
    {
        auto* pad = new Pad();
        pad->init();
        pad->trace = trace;
        pad->tag = tag;
        // With the anchor in force and set to the corner, the position is the lower left corner of
        // the box, so node space starts at 0, 0 for the test in onTouchBegan.
        pad->setIgnoreAnchorPointForPosition(false);
        pad->setAnchorPoint(Vec2());
        pad->setPosition(box.origin);
        pad->setContentSize(box.size);
        pad->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
        pad->setTouchEnabled(true);
        pad->autorelease();
        return pad;
    }
    // Writes "+" for a touch taken and "-" for one refused. The result decides more than the mark:
    // only a pad that returned true hears the end of the touch.
    bool onTouchBegan(Touch* touch, Event*) override
    {
        bool inside = Rect(Vec2(), getContentSize()).containsPoint(convertTouchToNodeSpace(touch));
        *trace += tag + (inside && claims ? "+" : "-");
        return inside && claims;
    }
    void onTouchEnded(Touch*, Event*) override { *trace += tag + "."; }
};

TEST_F(EventTest, HigherLayersHearFirstAndSwallow)
{
    struct Case {
        const char* name;
        bool topSwallows;
        bool topClaims;
        const char* expected;
    };
    const Case cases[] = {
        { "swallowed by the top", true, true, "top+top." },
        { "passed on when not swallowed", false, true, "top+bottom+top.bottom." },
        { "passed on when not claimed", true, false, "top-bottom+bottom." },
    };
    for (const Case& c : cases) {
        std::string trace;
        Pad* bottom = Pad::create(&trace, "bottom", Rect(0, 0, 100, 100));
        Pad* top = Pad::create(&trace, "top", Rect(0, 0, 100, 100));
        top->setSwallowsTouches(c.topSwallows);
        top->claims = c.topClaims;
        // The top pad is added first on purpose: the z order of 2 over 1 decides who hears first,
        // not the order of adding.
        scene->addChild(top, 2);
        scene->addChild(bottom, 1);
        director->getEventDispatcher()->tap(1, Vec2(50, 50));
        // A tap is a touch begun and ended at once. In the last case the top refuses, so
        // swallowing does not apply, the bottom takes the touch, and it alone gets the end.
        EXPECT_EQ(trace, c.expected) << c.name;
        top->removeFromParent();
        bottom->removeFromParent();
    }
}

TEST_F(EventTest, LayersOutsideTheSceneHearNothing)
{
    std::string trace;
    Pad* pad = Pad::create(&trace, "pad", Rect(0, 0, 100, 100));
    // Keeps the pad alive while it has no parent; the reference is given back at the end, when the
    // scene holds it.
    pad->retain();
    director->getEventDispatcher()->tap(1, Vec2(50, 50));
    EXPECT_EQ(trace, "");
    scene->addChild(pad);
    director->getEventDispatcher()->tap(1, Vec2(50, 50));
    EXPECT_EQ(trace, "pad+pad.");
    pad->release();
}

TEST_F(EventTest, ControlButtonsReportTheirEventBits)
{
    ControlButton* button = ControlButton::create("ok", "", 20);
    button->setPreferredSize(Size(100, 50));
    button->setPosition(100, 100);
    scene->addChild(button);
    std::vector<unsigned> events;
    // The mask 0xff asks for the eight lowest event bits, enough for all those expected below.
    button->addTargetWithActionForControlEvents(
        nullptr, [&](Ref*, Control::EventType e) { events.push_back(unsigned(e)); }, 0xff);
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, Vec2(100, 100));
    touches->touchMoved(1, Vec2(105, 100));
    touches->touchMoved(1, Vec2(300, 100));
    touches->touchMoved(1, Vec2(310, 100));
    touches->touchMoved(1, Vec2(100, 100));
    touches->touchEnded(1, Vec2(100, 100));
    // In order: pressed (1), moved inside (2), left the button (16), moved outside (4), came back
    // (8), let go inside (32). Leaving and coming back are reported in place of a move.
    EXPECT_EQ(events, (std::vector<unsigned> { 1, 2, 16, 4, 8, 32 }));
    events.clear();
    button->setEnabled(false);
    touches->tap(1, Vec2(100, 100));
    EXPECT_TRUE(events.empty());
}

TEST_F(EventTest, AllAtOnceListenersGetWhatNobodySwallowed)
{
    std::string trace;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan
        = [&](const std::vector<Touch*>& t, Event*) { trace += "began" + std::to_string(t[0]->getID()); };
    all->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { trace += " ended"; };
    Layer* root = Layer::create();
    scene->addChild(root);
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(all, root);
    // With no pad in the scene the listener gets the touch and its number, 3.
    director->getEventDispatcher()->tap(3, Vec2(10, 10));
    EXPECT_EQ(trace, "began3 ended");
    Pad* pad = Pad::create(&trace, "pad", Rect(0, 0, 100, 100));
    scene->addChild(pad);
    trace.clear();
    director->getEventDispatcher()->tap(4, Vec2(10, 10));
    // The pad takes and swallows this touch by default, so the listener adds neither its beginning
    // nor its end.
    EXPECT_EQ(trace, "pad+pad.");
}

TEST_F(EventTest, CustomEventsGoByNameAndPriority)
{
    std::string trace;
    EventDispatcher* dispatcher = director->getEventDispatcher();
    auto* late = EventListenerCustom::create("go", [&](EventCustom*) { trace += "late "; });
    // Lower numbers run first, so -5 comes before 5 although it is added later.
    dispatcher->addEventListenerWithFixedPriority(late, 5);
    auto* early = EventListenerCustom::create("go", [&](EventCustom* e) {
        trace += "early ";
        if (e->getUserData())
            e->stopPropagation();
    });
    dispatcher->addEventListenerWithFixedPriority(early, -5);
    dispatcher->addCustomEventListener("other", [&](EventCustom*) { trace += "other "; });
    dispatcher->dispatchCustomEvent("go");
    int stop = 1;
    // Only the presence of user data counts here, not its value. It makes the early listener stop
    // the event, so the late one is missing from the second round. The "other" listener is silent
    // in both because its name is never sent.
    dispatcher->dispatchCustomEvent("go", &stop);
    EXPECT_EQ(trace, "early late early ");
}

} // namespace
