/*
 * Plays music and sounds through the manager and checks what reaches the engine, by reading the
 * engine's command log and its table of playing effects. Both singletons are shared by the
 * process, so they are torn down around each test to start with an empty log. Several tests hinge
 * on the manager's own record of a sound, which decides whether a later stop sends anything.
 */
#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/seams.h"
#include "mylib/component/AudioMgr.h"

namespace {

class AudioMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the manager is set up and before eng is fetched, as a pointer taken
        // earlier would refer to the destroyed engine.
        engine::AudioEngine::destroyInstance();
        audio = AudioMgr::singleton();
        audio->init();
        eng = engine::AudioEngine::getInstance();
    }
    void TearDown() override
    {
        AudioMgr::destroySingleton();
        engine::AudioEngine::destroyInstance();
        // The random source is global, so a fixed one left in place would carry over into later
        // tests.
        engine::setRandomSource(nullptr);
    }
    int count(const std::string& op) const
    {
        int n = 0;
        for (auto& c : eng->commands())
            n += c.op == op;
        return n;
    }

    AudioMgr* audio = nullptr;
    engine::AudioEngine* eng = nullptr;
};

TEST_F(AudioMgrTest, MusicRepeatSingleKeepsTheSameFile)
{
    audio->playBgm("media/bgm/town.ogg", true, AUDIO_REPEAT_SINGLE, 0, 0, 0);
    audio->playBgm("media/bgm/town.ogg", true, AUDIO_REPEAT_SINGLE, 0, 0, 0);
    EXPECT_EQ(count("playMusic"), 1);
    // The engine is given .mp3 although .ogg was asked for: the manager puts its own extension on
    // the path.
    EXPECT_EQ(eng->currentMusic(), "media/bgm/town.mp3");
    // Without single repeat, the same file is started afresh.
    audio->playBgm("media/bgm/town.ogg", true, AUDIO_REPEAT_NONE, 0, 0, 0);
    EXPECT_EQ(count("playMusic"), 2);
}

TEST_F(AudioMgrTest, MusicSwitchedOnPlaysTheLastAskedFile)
{
    audio->setBgmEnabled(false);
    // Nothing plays while music is off, but the path and the loop flag are kept for the moment it
    // is switched on.
    audio->playBgm("media/bgm/cave", false, AUDIO_REPEAT_NONE, 0, 0, 0);
    EXPECT_EQ(count("playMusic"), 0);
    audio->setBgmEnabled(true);
    ASSERT_EQ(count("playMusic"), 1);
    EXPECT_EQ(eng->commands().back().path, "media/bgm/cave.mp3");
    EXPECT_FALSE(eng->commands().back().loop);
    audio->resumeBgm(0);
    audio->setBgmEnabled(false);
    // Ignored because music is off, so the count below stays at 1.
    audio->resumeBgm(0);
    EXPECT_EQ(count("resumeMusic"), 1);
}

TEST_F(AudioMgrTest, CoverStopsOnlyTheRecordedInstance)
{
    for (int i = 0; i < 3; ++i)
        audio->playSound("media/sound/hit", false, 0, AUDIO_REPEAT_COVER, 0, 1, 0, 1);
    // The first instance is recorded; the second play stops it, the third stops it again.
    EXPECT_EQ(eng->playingEffects().size(), 2u);
    // The three plays get IDs 1, 2 and 3. Both later plays stop ID 1, so 2 and 3 go on sounding.
    EXPECT_EQ(eng->playingEffects().count(1), 0u);
    // The two covers sent two stops and this call sends the third. It also drops the record, so
    // the repeated call sends nothing.
    audio->stopSound("media/sound/hit.ogg");
    audio->stopSound("media/sound/hit.ogg");
    EXPECT_EQ(count("stopEffect"), 3);
}

TEST_F(AudioMgrTest, GroupSilencesItsEarlierSound)
{
    audio->playGroupSound("media/sound/a", "hero");
    audio->playGroupSound("media/sound/b", "hero");
    EXPECT_EQ(eng->playingEffects().size(), 1u);
    EXPECT_EQ(eng->playingEffects().begin()->second, "media/sound/b.wav");
}

TEST_F(AudioMgrTest, SoundsOffPlayNothingButStopStillWorks)
{
    audio->playSound("x", false, 0, 0, 0, 1, 0, 1);
    audio->setSoundEnabled(false);
    audio->playSound("y", false, 0, 0, 0, 1, 0, 1);
    EXPECT_EQ(count("playEffect"), 1);
    // x began while sounds were on, and switching them off does not block its stop.
    audio->stopSound("x");
    EXPECT_TRUE(eng->playingEffects().empty());
}

TEST_F(AudioMgrTest, RandSoundPicksByTheRandomSourceAndChecksItsList)
{
    engine::setRandomSource([] { return 5u; });
    const char* names[] = {"a", "b", "c"};
    audio->randSound("media/sound/", names, 3, "");
    ASSERT_EQ(count("playEffect"), 1);
    // 5 % 3 = 2 picks the third name.
    EXPECT_EQ(eng->commands().back().path, "media/sound/c.wav");
    // A null list or a count of zero returns 0 before anything is played; a zero count could not
    // be used as a divisor.
    EXPECT_EQ(audio->randSound("p", nullptr, 3, ""), 0u);
    EXPECT_EQ(audio->randSound("p", names, 0, ""), 0u);
    EXPECT_EQ(count("playEffect"), 1);
}

TEST_F(AudioMgrTest, StopAllUnloadsRecordedSounds)
{
    audio->playSound("a", false, 0, 0, 0, 1, 0, 1);
    audio->playSound("b", false, 0, 0, 0, 1, 0, 1);
    audio->stopAllSounds();
    EXPECT_EQ(count("unloadEffect"), 2);
    // The record of a went with stopAllSounds, so there is nothing left to stop.
    audio->stopSound("a");
    EXPECT_EQ(count("stopEffect"), 0);
}

}  // namespace
