/*
 * Presses buttons with fed touches and checks which state timeline runs, which events come out and
 * when a press counts as a click. buttonLayout writes the text for the plain, check and radio
 * kinds, SetUp stores the variants, and place puts a button at (x, 0), so that (x + 50, 20) is its
 * middle. The state timelines last 10 seconds, far longer than the few frames a test runs, so
 * getRunningAnimation still names the last state entered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/RichButton.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

// A button of 100 by 40 at its layout's origin: a control over its whole box, a label, a badge
// and a greyed subtree, with one long timeline per state so the running one can be read.
std::string buttonLayout(const std::string& rootClass, bool withToNormal, bool checkShown)
{
    std::string timelines = R"({"name": "normal", "duration": 10}, {"name": "press", "duration": 10},
        {"name": "disable", "duration": 10}, {"name": "select", "duration": 10},
        {"name": "normal_b", "duration": 10}, {"name": "press_b", "duration": 10})";
    if (withToNormal)
        timelines += R"(, {"name": "tonormal", "duration": 10})";
    // The sprite under gray_root gives the grey effect something to draw, and the visibility of
    // check_node decides whether a check button starts checked.
    return R"({"root": {"class": ")" + rootClass + R"(",
      "properties": [{"name": "contentSize", "type": "size", "value": [100, 40]}],
      "children": [
        {"class": "ControlButton", "member": {"name": "control"},
         "properties": [{"name": "preferedSize", "type": "size", "value": [100, 40]},
                        {"name": "position", "type": "position", "value": [50, 20]},
                        {"name": "ccControl", "type": "blockControl",
                         "value": {"selector": "onButtonEvent", "events": 255}}]},
        {"class": "Label", "member": {"name": "text_label"}},
        {"class": "Node", "member": {"name": "new_node"}},
        {"class": "Node", "member": {"name": "check_node"},
         "properties": [{"name": "visible", "type": "check", "value": )"
        + (checkShown ? "true" : "false") + R"(}]},
        {"class": "EffectNode", "member": {"name": "gray_root"},
         "children": [{"class": "Sprite", "properties": [{"name": "displayFrame", "type": "spriteFrame",
                                                          "value": {"image": "image/empty.png"}}]}]}]},
      "timelines": [)"
        + timelines + "]}";
}

class RichButtonTest : public testing_support::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        writeLayout("ccb/test/button", buttonLayout("RichButton", false, false));
        writeLayout("ccb/test/button_tonormal", buttonLayout("RichButton", true, false));
        writeLayout("ccb/test/check", buttonLayout("CheckButton", false, false));
        writeLayout("ccb/test/check_on", buttonLayout("CheckButton", false, true));
        writeLayout("ccb/test/radio", buttonLayout("RadioButton", false, false));
        std::string locked = buttonLayout("RichButton", false, false);
        // The first "children" in the text is the root's, so the comingsoon property lands on the
        // button itself and not on gray_root.
        locked.insert(
            locked.find("\"children\""), R"("custom": [{"name": "comingsoon", "type": "bool", "value": true}], )");
        writeLayout("ccb/test/locked", locked);
    }
    template <class T> T* place(T* button, float x)
    {
        EXPECT_NE(button, nullptr);
        button->setPosition(x, 0);
        scene->addChild(button);
        frames(1);
        return button;
    }
    void down(float x, float y) { director->getEventDispatcher()->touchBegan(1, Vec2(x, y)); }
    void move(float x, float y) { director->getEventDispatcher()->touchMoved(1, Vec2(x, y)); }
    void up(float x, float y) { director->getEventDispatcher()->touchEnded(1, Vec2(x, y)); }
    void tap(float x, float y) { director->getEventDispatcher()->tap(1, Vec2(x, y)); }
};

TEST_F(RichButtonTest, StateTimelinesFollowTheFingerAndOnlyAnUnbrokenTouchClicks)
{
    RichButton* button = place(RichButton::createFromCCB("ccb/test/button", nullptr), 0);
    std::vector<int> events;
    int clicks = 0;
    // The raw handler hears an event before the click is decided. Returning 0 lets the click go
    // on; returning 1 for the release, as further down, keeps it from the click handler.
    button->setHandler([&](RichButton*, int event) {
        events.push_back(event);
        return 0;
    });
    button->setClickHandler([&](RichButton*) { ++clicks; });

    down(50, 20);
    EXPECT_EQ(button->getRunningAnimation(), "press");
    // (300, 300) is outside the 100 by 40 box. The release after coming back is still reported as
    // up-inside, but leaving once has cost this press its click.
    move(300, 300);
    EXPECT_EQ(button->getRunningAnimation(), "normal");
    move(50, 20);
    EXPECT_EQ(button->getRunningAnimation(), "press");
    up(50, 20);
    EXPECT_EQ(button->getRunningAnimation(), "normal");
    EXPECT_EQ(clicks, 0) << "the touch left the button on its way";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), BUTTON_TOUCH_DOWN);
    EXPECT_EQ(events.back(), BUTTON_TOUCH_UP_INSIDE);
    EXPECT_NE(std::find(events.begin(), events.end(), int(BUTTON_DRAG_EXIT)), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), int(BUTTON_DRAG_ENTER)), events.end());

    tap(50, 20);
    EXPECT_EQ(clicks, 1);
    button->setHandler([](RichButton*, int event) { return event == BUTTON_TOUCH_UP_INSIDE ? 1 : 0; });
    tap(50, 20);
    EXPECT_EQ(clicks, 1) << "the raw handler kept the click";

    // The suffix is added to the state's name, so press becomes press_b, which the layout
    // supplies.
    button->setAnimationSuffix("_b");
    down(50, 20);
    EXPECT_EQ(button->getRunningAnimation(), "press_b");
    up(50, 20);
    EXPECT_EQ(button->getRunningAnimation(), "normal_b");
}

// Two fingers on one button make one press: one touch-down and one click, when the last finger lifts.
TEST_F(RichButtonTest, ASecondFingerOnAPressedButtonGivesNoSecondClick)
{
    RichButton* button = place(RichButton::createFromCCB("ccb/test/button", nullptr), 0);
    int downs = 0;
    int clicks = 0;
    button->setHandler([&](RichButton*, int event) {
        downs += event == BUTTON_TOUCH_DOWN;
        return 0;
    });
    button->setClickHandler([&](RichButton*) { ++clicks; });
    EventDispatcher* touches = director->getEventDispatcher();
    touches->touchBegan(1, Vec2(40, 20));
    touches->touchBegan(2, Vec2(60, 20));
    touches->touchEnded(2, Vec2(60, 20));
    EXPECT_EQ(clicks, 0) << "the first finger still holds the button";
    touches->touchEnded(1, Vec2(40, 20));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 1);
    tap(50, 20);
    EXPECT_EQ(clicks, 2) << "the next press clicks again";
}

TEST_F(RichButtonTest, AReleaseInsidePlaysToNormalWhenTheLayoutHasIt)
{
    RichButton* button = place(RichButton::createFromCCB("ccb/test/button_tonormal", nullptr), 0);
    down(50, 20);
    up(50, 20);
    // The same release on a layout without this timeline plays normal, as the first test shows.
    EXPECT_EQ(button->getRunningAnimation(), "tonormal");
}

TEST_F(RichButtonTest, GreyAndLockedButtons)
{
    RichButton* button = place(RichButton::createFromCCB("ccb/test/button", nullptr), 0);
    int clicks = 0;
    button->setClickHandler([&](RichButton*) { ++clicks; });
    // One call changes several things: the disable timeline runs, taps no longer click and the
    // effect on gray_root comes on. Passing true takes the effect off again.
    button->setEnabledAutoGray(false);
    EXPECT_EQ(button->getRunningAnimation(), "disable");
    EXPECT_FALSE(button->isEnabled());
    ASSERT_NE(dynamic_cast<GrayEffect*>(button->getGrayRoot()->getEffect()), nullptr);
    EXPECT_TRUE(button->getGrayRoot()->isEnabled());
    // A frame has to be drawn before its draws can be read. One grey draw among them is enough;
    // the sprite under gray_root provides it.
    frames(1);
    bool greyDrawn = false;
    for (const RenderRecord& draw : director->getRenderer()->getDraws())
        greyDrawn |= draw.program == "ms_gray_nomvp";
    EXPECT_TRUE(greyDrawn);
    tap(50, 20);
    EXPECT_EQ(clicks, 0);

    button->setEnabledAutoGray(true);
    EXPECT_FALSE(button->getGrayRoot()->isEnabled());
    // The old button leaves first, since the new one takes the same place and the taps there are
    // meant for it alone.
    scene->removeChild(button);
    button = place(RichButton::createFromCCB("ccb/test/locked", nullptr), 0);
    button->setClickHandler([&](RichButton*) { ++clicks; });
    EXPECT_TRUE(button->getComingSoon());
    EXPECT_EQ(button->getCustomValues().count("comingsoon"), 1u);
    // The notices live in a singleton, so earlier ones are cleared to let the count of 1 below
    // stand for this release.
    FloatMessage::singleton()->clearNotices();
    down(50, 20);
    // Locked is not disabled: the button still plays press, and only its click is exchanged for a
    // notice.
    EXPECT_EQ(button->getRunningAnimation(), "press");
    up(50, 20);
    EXPECT_EQ(clicks, 0) << "a locked button shows its notice instead";
    EXPECT_EQ(FloatMessage::singleton()->getNotices().size(), 1u);

    button->setComingSoon(false);
    tap(50, 20);
    EXPECT_EQ(clicks, 1);
    button->setNewsVisible(false);
    button->setText("Go");
    EXPECT_EQ(button->getText(), "Go");
}

TEST_F(RichButtonTest, CheckButtonsToggleBeforeTheirClickHandlerAndStartFromTheirMark)
{
    CheckButton* check = place(CheckButton::createFromCCB("ccb/test/check", nullptr), 0);
    std::vector<bool> seen;
    // Reads the state as the click arrives. Two taps give true and then false, so the toggle has
    // already happened; the other order would give false and then true.
    check->setClickHandler([&](RichButton* b) { seen.push_back(static_cast<CheckButton*>(b)->getChecked()); });
    tap(50, 20);
    tap(50, 20);
    EXPECT_EQ(seen, (std::vector<bool> { true, false }));

    // Its check_node is visible in the layout, and that alone makes it start checked: it is
    // neither tapped nor put on the scene.
    CheckButton* shown = CheckButton::createFromCCB("ccb/test/check_on", nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->getChecked());
}

TEST_F(RichButtonTest, ARadioGroupKeepsOneChecked)
{
    RadioGroup* group = RadioGroup::create();
    // place runs frames and the group must outlive them, so the test holds its own reference until
    // the release at the end.
    group->retain();
    std::vector<RadioButton*> radios;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        // The buttons stand 200 apart and are 100 wide, so a tap at 200 * i + 50 hits button i
        // alone.
        RadioButton* radio = place(RadioButton::createFromCCB("ccb/test/radio", nullptr), 200.0f * float(i));
        radio->setGroup(group);
        radio->setClickHandler([&](RichButton*) { ++clicks; });
        radios.push_back(radio);
    }
    // The order ends on 1 because the steps below need that button checked; their tap at x 250 is
    // 200 * 1 + 50.
    for (int i : { 0, 2, 1 }) {
        tap(200.0f * float(i) + 50, 20);
        EXPECT_EQ(group->getCheckedButton(), radios[std::size_t(i)]);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(radios[std::size_t(j)]->getChecked(), i == j) << "after a tap on " << i;
            EXPECT_EQ(radios[std::size_t(j)]->getRunningAnimation(), i == j ? "select" : "normal");
        }
    }
    // Three taps give three clicks: a button that loses its check to another one reports none.
    EXPECT_EQ(clicks, 3);
    radios[1]->setCanRepeat(false);
    tap(250, 20);
    EXPECT_EQ(clicks, 3) << "a checked radio that may not repeat reports no second click";
    EXPECT_TRUE(radios[1]->getChecked());

    // Leaves the group with no choice and unchecks the button as well. The second call below finds
    // nothing checked and has to change nothing.
    group->cancelCheckedButton();
    EXPECT_EQ(group->getCheckedButton(), nullptr);
    EXPECT_FALSE(radios[1]->getChecked());
    group->cancelCheckedButton();
    // A null group takes the button out of its old one, which leaves 2 of the 3.
    radios[2]->setGroup(nullptr);
    EXPECT_EQ(group->getButtons().size(), 2u);
    group->release();
}

} // namespace
