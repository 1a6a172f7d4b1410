#include "mylib/component/LogoView.h"

#include <gtest/gtest.h>

#include "engine/fileutils.h"
#include "engine/sprite.h"
#include "engine/videoplayer.h"
#include "tests/support/scenefixture.h"

namespace
{

using testing_support::SceneFixture;

class LogoViewTest : public SceneFixture
{
protected:
    engine::RefVector<engine::Node> logos(int count)
    {
        engine::RefVector<engine::Node> list;
        for (int i = 0; i < count; ++i)
            list.pushBack(engine::Sprite::create("logo-talix.png"));
        return list;
    }
    // The frame the end function ran in, or -1.
    int endFrame = -1;
    LogoView::EndFunction ending()
    {
        return [this] { endFrame = int(director->getTotalFrames()); };
    }
};

TEST_F(LogoViewTest, OneLogoFadesInHoldsAndFadesOutThenTheEndRuns)
{
    engine::RefVector<engine::Node> list = logos(1);
    engine::Node* logo = list.at(0);
    director->replaceScene(LogoView::createScene(list, "", ending()));
    const uint64_t start = director->getTotalFrames();
    director->mainLoop(0);
    EXPECT_FALSE(logo->isVisible() && logo->getOpacity() > 0) << "hidden and transparent at the start";
    struct Look {
        float at;
        int opacity;
    };
    const Look looks[] = { { 0.3f, 255 }, { 1.5f, 255 }, { 2.7f, 255 }, { 2.85f, 127 } };
    float now = 0;
    for (const Look& look : looks) {
        seconds(look.at - now);
        now = look.at;
        EXPECT_NEAR(logo->getOpacity(), look.opacity, 3) << "at " << look.at << " s";
        EXPECT_EQ(endFrame, -1);
    }
    seconds(3.0f - now + 1.0f / 60);
    EXPECT_EQ(logo->getOpacity(), 0);
    ASSERT_GE(endFrame, 0) << "the end function runs when the logo has faded out";
    EXPECT_NEAR(float(uint64_t(endFrame) - start) / 60.0f, 3.0f, 2.0f / 60);
}

TEST_F(LogoViewTest, ThreeLogosStartEveryThreeSecondsAndEndAtNine)
{
    engine::RefVector<engine::Node> list = logos(3);
    director->replaceScene(LogoView::createScene(list, "", ending()));
    director->mainLoop(0);
    const uint64_t start = director->getTotalFrames();
    seconds(3.3f);
    EXPECT_EQ(list.at(0)->getOpacity(), 0);
    EXPECT_EQ(list.at(1)->getOpacity(), 255) << "the second logo shows from 3 s";
    EXPECT_FALSE(list.at(2)->isVisible());
    seconds(6);
    ASSERT_GE(endFrame, 0);
    EXPECT_NEAR(float(uint64_t(endFrame) - start) / 60.0f, 9.0f, 2.0f / 60);
}

TEST_F(LogoViewTest, NoLogosAndNoVideoEndWhileTheSceneIsBuilt)
{
    engine::Scene* built = LogoView::createScene(engine::RefVector<engine::Node>(), "", ending());
    EXPECT_NE(built, nullptr);
    EXPECT_EQ(endFrame, int(director->getTotalFrames()));
}

TEST_F(LogoViewTest, AVideoReplacesTheLogosAndItsCompletionEnds)
{
    struct Case {
        const char* video;
        bool exists;
    };
    const Case cases[] = { { "logo-talix.png", true }, { "media/missing.mp4", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        endFrame = -1;
        engine::RefVector<engine::Node> list = logos(1);
        engine::Scene* built = LogoView::createScene(list, c.video, ending());
        director->replaceScene(built);
        director->mainLoop(0);
        seconds(3.0f + 2.0f / 60);
        auto* view = dynamic_cast<LogoView*>(built->getChildren().front());
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->getChildrenCount(), 1u) << "the logos are gone when the video starts";
        auto* player = dynamic_cast<engine::VideoPlayer*>(view->getChildren().front());
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->isFullScreenEnabled());
        if (!c.exists) {
            EXPECT_EQ(player->getEventRecord(),
                std::vector<engine::VideoPlayer::EventType> { engine::VideoPlayer::EventType::COMPLETED })
                << "a missing file ends at once";
            EXPECT_GE(endFrame, 0);
            continue;
        }
        EXPECT_EQ(endFrame, -1) << "the video plays first";
        player->pause();
        player->resume();
        seconds(engine::VideoPlayer::kPlaySeconds + 2.0f / 60);
        using E = engine::VideoPlayer::EventType;
        EXPECT_EQ(player->getEventRecord(), (std::vector<E> { E::PLAYING, E::PAUSED, E::PLAYING, E::COMPLETED }));
        EXPECT_GE(endFrame, 0) << "only the completed event ends the scene";
    }
}

} // namespace
