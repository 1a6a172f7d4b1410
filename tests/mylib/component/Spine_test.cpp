/*
 * Checks the two nodes that layouts configure through named custom properties: one wraps a
 * skeleton and plays its animations, the other holds a sound with a pitch range. Values go in
 * through onAssignCustomProperty() as text or numbers, and the tests read back what the node made
 * of them. The order of properties matters for the skeleton, which exists only once its file is
 * given.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/skeleton.h"
#include "mylib/component/SoundNode.h"
#include "mylib/component/Spine.h"
#include "support/viewfixture.h"

namespace
{

using namespace engine;

class SpineTest : public testing_support::ViewFixture
{
};

TEST_F(SpineTest, PropertiesGivenBeforeTheFileWaitForTheSkeleton)
{
    SpineNode* spine = SpineNode::create();
    LogCapture log;
    // Without a skeleton the call returns false and logs, yet the value is kept. The same goes for
    // loop, and the file property then starts spin, looped, on track 0.
    EXPECT_FALSE(spine->onAssignCustomProperty(spine, "anim", Value("spin")));
    EXPECT_TRUE(log.contains("no spine when animation 'spin'"));
    EXPECT_FALSE(spine->onAssignCustomProperty(spine, "loop", Value(1)));
    EXPECT_TRUE(spine->onAssignCustomProperty(spine, "file", Value("avatar/ui/loading")));
    ASSERT_NE(spine->getSpine(), nullptr);
    ASSERT_NE(spine->getSpine()->getCurrent(0), nullptr);
    EXPECT_EQ(spine->getSpine()->getCurrent(0)->animation, "spin");
    EXPECT_TRUE(spine->getSpine()->getCurrent(0)->loop);
    EXPECT_TRUE(spine->onAssignCustomProperty(spine, "skin", Value("gold")));
    EXPECT_EQ(spine->getSpine()->getSkin(), "gold");
    // A semicolon parts the names of the list.
    EXPECT_TRUE(spine->onAssignCustomProperty(spine, "anims", Value("appear;vanish")));
    EXPECT_EQ(spine->getAnims(), (std::vector<std::string> { "appear", "vanish" }));

    SpineNode* other = SpineNode::create();
    // A value with two paths also yields a skeleton, but under another name than the single path.
    other->onAssignCustomProperty(other, "file", Value("avatar/ui/loading;avatar/ui/loading"));
    ASSERT_NE(other->getSpine(), nullptr);
    EXPECT_NE(other->getSpName(), spine->getSpName());
}

TEST_F(SpineTest, PlaysOneOrASequenceOfAnimations)
{
    SpineNode* spine = SpineNode::create();
    spine->onAssignCustomProperty(spine, "file", Value("avatar/ui/loading"));
    scene->addChild(spine);
    SkeletonAnimation* skeleton = spine->getSpine();
    std::string trace;
    // Notes each start as track number plus name, so the trace shows both order and track.
    skeleton->setStartListener([&](TrackEntry* e) { trace += std::to_string(e->trackIndex) + e->animation + " "; });
    spine->spineAnimate(1, "spin", true, 2);
    EXPECT_EQ(skeleton->getTimeScale(), 2);
    // A time scale of -1 leaves the earlier 2 in place.
    spine->spineAnimate(1, "spin", true, -1);
    EXPECT_EQ(skeleton->getTimeScale(), 2);
    // Back to normal speed, and one frame with a cleared trace, so that the checks below see only
    // what the sequence starts.
    skeleton->setTimeScale(1);
    frames(1);
    trace.clear();
    // The first frame shows at once; the queue of track 0 plays on while the last name has its track.
    spine->spineAnimates(2, { "appear", "vanish", "spin" }, true, 0);
    EXPECT_EQ(trace, "0appear 2spin ");
    seconds(0.4f);
    EXPECT_EQ(trace, "0appear 2spin 0vanish ");
    ASSERT_NE(skeleton->getCurrent(2), nullptr);
    EXPECT_EQ(skeleton->getCurrent(2)->animation, "spin");
    LogCapture log;
    // Bad arguments are logged as failed checks and the call returns, so the test can go on.
    spine->spineAnimate(0, "", false, 1);
    EXPECT_TRUE(log.contains("check failed: skel && anim.length() > 0"));
    spine->spineAnimates(0, {}, false, 1);
    EXPECT_TRUE(log.contains("check failed: anims.size() > 0"));
}

TEST_F(SpineTest, SoundNodesDrawTheirPitchFromTheRange)
{
    // A null rate means the property is never given, and the rate then reads 0. The bounds are
    // inclusive, so equal bounds demand an exact value: "1.2" is no range and gives 1. Reversed
    // numbers are put in order, and blanks around them are ignored.
    struct Case {
        const char* rate;
        float low, high;
    };
    const Case cases[] = { { nullptr, 0, 0 }, { "1.2", 1, 1 }, { "0.9;1.1", 0.9f, 1.1f }, { "1.5;0.5", 0.5f, 1.5f },
        { " 0.8 ; 1.2 ", 0.8f, 1.2f },
        // Anything but two numbers keeps the plain pitch.
        { "x;y", 1, 1 }, { ";1.4", 1, 1 }, { "1.4;", 1, 1 }, { "0.5x;1", 1, 1 }, { "nan;1", 1, 1 }, { "1;2;3", 1, 1 },
        { "1;;2", 1, 1 } };
    // A fixed seed makes the drawn pitches the same on each run.
    setRandomSource(makeSeededRandom(3));
    for (const Case& c : cases) {
        SoundNode* sound = SoundNode::create();
        if (c.rate) {
            // The property counts as handled even when its text is malformed.
            EXPECT_TRUE(sound->onAssignCustomProperty(sound, "rate", Value(c.rate)));
        }
        EXPECT_GE(sound->getRate(), c.low) << (c.rate ? c.rate : "none");
        EXPECT_LE(sound->getRate(), c.high) << (c.rate ? c.rate : "none");
    }
    SoundNode* sound = SoundNode::create();
    EXPECT_FALSE(sound->onAssignCustomProperty(sound, "volume", Value(1)));
    // The priority follows from the name; nothing else sets it here.
    sound->setSoundName("Miniona-hit");
    EXPECT_EQ(sound->getSoundPriority(), 48);
}

} // namespace
