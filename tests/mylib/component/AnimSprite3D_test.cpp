/*
 * Plays clips cut from one model's timeline and follows their tracks through blending, steady,
 * fading and removal. The fixture writes the model and clip files, then the tests start clips and
 * move time on to read weights and states at chosen moments. Further tests feed faulty clip texts
 * and drive a looping action by hand, without the frame clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mylib/component/AnimSprite3D.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

// A model of one mesh with a 10 s timeline, cut into four clips at 24 frames a second.
const char* kModel = R"({"meshes": [{"name": "body"}], "animations": [{"name": "all", "duration": 10}]})";
// Each entry is a name, a first frame and a last frame. At 24 frames a second run and hit last 1
// s, idle and die 2 s, and the whole timeline has 240 frames.
const char* kClips = R"({"clips": [["run", 0, 24], ["idle", 48, 96], ["hit", 96, 120], ["die", 120, 168]]})";

class AnimSprite3DTest : public testing_support::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        _temp.write("avatar/test/hero.json", kModel);
        _temp.write("avatar/test/hero.clip", kClips);
    }
    AnimSprite3D* makeSprite()
    {
        AnimSprite3D* sprite = AnimSprite3D::create("avatar/test/hero.json", "avatar/test/hero.clip");
        EXPECT_NE(sprite, nullptr);
        scene->addChild(sprite);
        return sprite;
    }
    // Both helpers dereference the track, which is null once removed, so a test must know that the
    // track exists before calling them.
    float weight(AnimSprite3D* s, const char* name) { return s->getTrack(name)->getAnimate()->getWeight(); }
    int state(AnimSprite3D* s, const char* name) { return s->getTrack(name)->getState(); }
};

TEST_F(AnimSprite3DTest, ClipFilesAreReadWithTheirRulesAndTheirFaults)
{
    AnimSprite3D* sprite = makeSprite();
    EXPECT_EQ(sprite->getFps(), 24) << "no fps means 24";
    // Names come back sorted, not in file order.
    EXPECT_EQ(sprite->getAllClipNames(), (std::vector<std::string> { "die", "hit", "idle", "run" }));
    ASSERT_NE(sprite->getClip("idle"), nullptr);
    EXPECT_EQ(sprite->getClip("idle")->end_frame, 96);
    struct Case {
        const char* text;
        bool good;
        std::size_t clips;
    };
    // A bad entry stops the reading: clips before it stay and those after it are lost, so c is
    // missing in the second case. Valid JSON replaces the old clips even if it holds none, while
    // text that is not JSON leaves the four loaded ones alone.
    const Case cases[] = {
        { R"({"fps": 30, "clips": [["a", 0, 10]]})", true, 1 },
        { R"({"clips": [["a", 0, 10], ["b", 1], ["c", 0, 5]]})", false, 1 },
        { R"({"clips": [["a", 0, 10], ["back", 20, 10]]})", false, 1 },
        { R"({"clips": [[3, 0, 10]]})", false, 0 },
        { R"({"fps": -5, "clips": []})", true, 0 },
        { R"([1, 2])", true, 0 },
        { "not json", false, 4 },
    };
    for (const Case& c : cases) {
        AnimSprite3D* other = makeSprite();
        EXPECT_EQ(other->setClipWithText(c.text, "test.clip"), c.good) << c.text;
        EXPECT_EQ(other->getAllClipNames().size(), c.clips) << c.text;
        // Holds for the -5 case too: a rate of zero or less must not be taken over, since frames
        // are turned into seconds with it.
        EXPECT_GT(other->getFps(), 0);
    }
    EXPECT_EQ(AnimSprite3D::create("avatar/test/missing.json", "avatar/test/hero.clip"), nullptr);
}

TEST_F(AnimSprite3DTest, ChangingClipsCrossFadesAndRemovesTheOldTrack)
{
    AnimSprite3D* sprite = makeSprite();
    sprite->runAnimationTrack("run", true, false, 1);
    ASSERT_NE(sprite->getTrack("run"), nullptr);
    // With no other track to fade from, the first clip starts at full weight.
    EXPECT_EQ(weight(sprite, "run"), 1);
    sprite->runAnimationTrack("idle", true, false, 1);
    EXPECT_EQ(state(sprite, "idle"), ANIMATION_TRACK_BLENDING);
    EXPECT_EQ(weight(sprite, "idle"), 0);
    EXPECT_EQ(state(sprite, "run"), ANIMATION_TRACK_FADING_OUT);
    seconds(0.1f);
    EXPECT_EQ(state(sprite, "idle"), ANIMATION_TRACK_STEADY);
    EXPECT_FLOAT_EQ(weight(sprite, "idle"), 1);
    ASSERT_NE(sprite->getTrack("run"), nullptr);
    EXPECT_EQ(state(sprite, "run"), ANIMATION_TRACK_FINISHED);
    // The faded track is still listed as finished after 0.1 s; it takes one more frame to remove
    // it.
    frames(1);
    EXPECT_EQ(sprite->getTrack("run"), nullptr);
    // Only idle's action is left, so the old track took its action with it.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);

    sprite->runAnimationTrack("hit", true, true, 1);
    EXPECT_EQ(sprite->getTrackCount(), 1u) << "at once, the others go";
    EXPECT_EQ(weight(sprite, "hit"), 1);

    sprite->runAnimationTrack("run", true, true, 0.5f);
    // A new clip at 0.5 leaves 1 - 0.5 = 0.5 for the one already playing.
    EXPECT_EQ(weight(sprite, "hit"), 0.5f);
    sprite->runAnimationTrack("idle", true, false, 0.6f);
    EXPECT_EQ(sprite->getTrackCount(), 3u);
    seconds(0.2f);
    // idle takes 0.6 and leaves 0.4, which the two equally weighted older tracks share at 0.2
    // each. None of them reaches zero, so all three tracks stay.
    EXPECT_FLOAT_EQ(weight(sprite, "idle"), 0.6f);
    EXPECT_FLOAT_EQ(weight(sprite, "run"), 0.2f);
    EXPECT_FLOAT_EQ(weight(sprite, "hit"), 0.2f);

    sprite->runAnimationTrack("nothing", true, false, 1);
    EXPECT_EQ(sprite->getTrackCount(), 3u) << "a clip the sprite lacks changes nothing";
}

TEST_F(AnimSprite3DTest, ClipsThatRunPastTheAnimationAreCutAndLoopsCarryTheirOvershoot)
{
    AnimSprite3D* sprite = makeSprite();
    // Frame 216 is second 9 and the timeline ends at second 10, so long keeps 1 s of its 11 s.
    // Frame 300 is second 12.5, so nothing of after is left.
    ASSERT_TRUE(sprite->setClipWithText(R"({"clips": [["long", 216, 480], ["after", 300, 400]]})", "t.clip"));
    sprite->runAnimationTrack("long", false, false, 1);
    ASSERT_NE(sprite->getTrack("long"), nullptr);
    EXPECT_FLOAT_EQ(sprite->getTrack("long")->getAnimate()->getLength(), 1) << "cut at the end of the timeline";
    sprite->runAnimationTrack("after", false, false, 1);
    EXPECT_EQ(sprite->getTrack("after"), nullptr) << "a clip wholly past the timeline plays nothing";

    Animation3D* animation = Animation3D::create("avatar/test/hero.json");
    Animate3DLoop* loop = Animate3DLoop::createWithFrames(animation, 0, 24, 24);
    ASSERT_NE(loop, nullptr);
    Node* target = Sprite3D::create("avatar/test/hero.json");
    loop->startWithTarget(target);
    loop->step(0.5f);
    // 0.5 + 0.53 = 1.03 s on a 1 s clip. The loop must restart at 0.03 rather than 0, or it would
    // lose a little time on every round.
    loop->step(0.53f);
    EXPECT_NEAR(loop->getElapsed(), 0.03, 1e-5);
    EXPECT_FALSE(loop->isDone());
    loop->setIsLoop(false);
    // With looping off, 0.03 + 1 passes the end and the action finishes instead of wrapping.
    loop->step(1);
    EXPECT_TRUE(loop->isDone());
    EXPECT_EQ(Animate3DLoop::createWithFrames(animation, 24, 0, 24), nullptr) << "backwards frames play nothing";
}

} // namespace
