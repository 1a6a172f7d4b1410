/*
 * Reads models and animations from JSON text, checking what is accepted and refused, and works out
 * which moment of an animation an Animate3D shows for a given fraction. The created objects belong
 * to the autorelease pool, which each test clears at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animate3d.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/sprite3d.h"

namespace
{

using namespace engine;

TEST(Sprite3DTest, ModelsAndAnimationsAreReadWithinTheirBounds)
{
    // Silences the messages of the refused texts; the former sink is put back at the end.
    LogSink saved = setLogSink([](const std::string&) {});
    std::string many = R"({"meshes": [)";
    for (int i = 0; i < 65; ++i)
        many += std::string(i ? "," : "") + R"({"name": "m"})";
    many += "]}";
    struct Case {
        std::string text;
        bool model;
        float duration; // of the first animation; 0 when none is read
    };
    // Each text goes to both readers, so one with only animations is no model, and one with only
    // meshes has no animation. 65 meshes are too many, and a mesh needs a name.
    const Case cases[] = {
        { R"({"meshes": [{"name": "body"}], "animations": [{"name": "all", "duration": 4, "bones": ["a"]}]})", true,
            4 },
        { R"({"meshes": []})", false, 0 },
        { many, false, 0 },
        { R"({"meshes": [{"texture": "x.png"}]})", false, 0 },
        { R"({"animations": [{"duration": 0}]})", false, 0 },
        { R"({"animations": [{"duration": 4000}]})", false, 0 },
        { R"({"animations": [{"duration": "long"}]})", false, 0 },
        { "[1, 2, 3]", false, 0 },
        { "no json", false, 0 },
    };
    for (const Case& c : cases) {
        Sprite3D* sprite = Sprite3D::create();
        EXPECT_EQ(sprite->initWithText(c.text, "case.json"), c.model) << c.text;
        Animation3D* animation = Animation3D::createWithText(c.text, "case.json");
        EXPECT_EQ(animation ? animation->getDuration() : 0, c.duration) << c.text;
    }
    const char* two = R"({"animations": [{"name": "a", "duration": 1}, {"name": "b", "duration": 2}]})";
    ASSERT_NE(Animation3D::createWithText(two, "two.json", "b"), nullptr);
    EXPECT_EQ(Animation3D::createWithText(two, "two.json", "b")->getDuration(), 2);
    // An unknown name gives null instead of the first animation.
    EXPECT_EQ(Animation3D::createWithText(two, "two.json", "c"), nullptr);
    AutoreleasePool::getInstance()->clear();
    setLogSink(saved);
}

TEST(Sprite3DTest, AnAnimatePlaysAStretchKeptWithinItsAnimation)
{
    Animation3D* animation = Animation3D::createWithText(R"({"animations": [{"duration": 2}]})", "a.json");
    ASSERT_NE(animation, nullptr);
    Animate3D* tail = Animate3D::create(animation, 1.5f, 1.0f);
    ASSERT_NE(tail, nullptr);
    // 1.5 plus 1.0 would pass the end at 2, so 0.5 is left.
    EXPECT_FLOAT_EQ(tail->getLength(), 0.5f);
    EXPECT_EQ(Animate3D::create(animation, 3, 1), nullptr);
    EXPECT_EQ(Animate3D::create(animation, 1, -1), nullptr);
    Animate3D* frames = Animate3D::createWithFrames(animation, 12, 24, 24);
    ASSERT_NE(frames, nullptr);
    EXPECT_FLOAT_EQ(frames->getStartTime(), 0.5f);
    frames->update(0.5f);
    // Frames 12 to 24 at 24 a second are 0.5 to 1.0 seconds; halfway is 0.75.
    EXPECT_FLOAT_EQ(frames->getCurrentTime(), 0.75f);
    Animate3D* back = frames->reverse();
    back->update(0.25f);
    // Reversed, the time counts down from 1.0: 1.0 - 0.25 * 0.5 = 0.875.
    EXPECT_FLOAT_EQ(back->getCurrentTime(), 0.875f);
    AutoreleasePool::getInstance()->clear();
}

} // namespace
