#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/skeleton.h"
#include "support/scenefixture.h"

namespace
{

using namespace engine;

class SkeletonTest : public testing_support::SceneFixture
{
protected:
    SkeletonAnimation* load()
    {
        SkeletonAnimation* skeleton
            = SkeletonAnimation::createWithJsonFile("avatar/ui/loading.json", "avatar/ui/loading.atlas");
        if (skeleton) {
            skeleton->setStartListener([this](TrackEntry* e) { trace += "start " + e->animation + "; "; });
            skeleton->setCompleteListener([this](TrackEntry* e) {
                trace += "complete " + e->animation + " " + std::to_string(e->completedLoops) + "; ";
            });
            skeleton->setEndListener([this](TrackEntry* e) { trace += "end " + e->animation + "; "; });
            skeleton->setEventListener([this](TrackEntry*, const SkeletonEvent& ev) {
                trace += "event " + ev.name + " " + std::to_string(ev.intValue) + " " + ev.stringValue + "; ";
            });
        }
        return skeleton;
    }
    std::string trace;
};

TEST_F(SkeletonTest, ReadsAnimationsSkinsSlotsAndEvents)
{
    SkeletonAnimation* skeleton = load();
    ASSERT_NE(skeleton, nullptr);
    const SkeletonData* data = skeleton->getSkeletonData();
    ASSERT_NE(data->findAnimation("spin"), nullptr);
    EXPECT_FLOAT_EQ(data->findAnimation("spin")->duration, 1.0f);
    EXPECT_FLOAT_EQ(data->findAnimation("appear")->duration, 0.4f);
    EXPECT_EQ(data->getSkins(), (std::vector<std::string> { "default", "gold" }));
    ASSERT_EQ(data->getSlots().size(), 2u);
    EXPECT_FLOAT_EQ(data->getSlots()[1].color.a, 128 / 255.0f);
    EXPECT_TRUE(skeleton->setSkin("gold"));
    EXPECT_FALSE(skeleton->setSkin("silver"));
    EXPECT_EQ(SkeletonAnimation::createWithJsonFile("avatar/ui/loading.json", "avatar/ui/none.atlas"), nullptr);
    LogCapture log;
    EXPECT_EQ(SkeletonData::parse("[1, 2", "broken.json"), nullptr);
    EXPECT_TRUE(log.contains("skeleton 'broken.json'"));
}

TEST_F(SkeletonTest, TracksLoopQueueAndCallBack)
{
    SkeletonAnimation* skeleton = load();
    ASSERT_NE(skeleton, nullptr);
    scene->addChild(skeleton);
    skeleton->setAnimation(0, "spin", true);
    frames(61);
    EXPECT_EQ(trace, "start spin; event tick 1 loading-tick; complete spin 1; ");
    trace.clear();
    skeleton->setAnimation(0, "appear", false);
    skeleton->addAnimation(0, "vanish", false, 0);
    skeleton->setTimeScale(2);
    frames(13);
    EXPECT_EQ(trace, "end spin; start appear; complete appear 1; end appear; start vanish; ");
    trace.clear();
    frames(8);
    EXPECT_EQ(trace, "event tick 2 loading-tick; complete vanish 1; ");
    trace.clear();
    frames(30);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(skeleton->setAnimation(0, "fly", false), nullptr);
    skeleton->clearTracks();
    EXPECT_EQ(trace, "end vanish; ");
}

} // namespace
