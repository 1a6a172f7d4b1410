// The game's one road to the audio engine: background music and sound effects, each with an on/off
// switch that the saves keep, effect groups in which a new sound silences the group's earlier ones,
// random picks from a list, and a record of the first playing instance of each sound name so that
// a sound can be stopped by name. Music paths end in ".mp3", effect paths in ".wav". Fade modes
// are accepted and not acted on; no sound ids are handed out.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/ref.h"

enum AudioRepeat { AUDIO_REPEAT_NONE = 0, AUDIO_REPEAT_SINGLE = 1, AUDIO_REPEAT_COVER = 2 };
enum AudioPlay { AUDIO_PLAY_NONE = 0, AUDIO_PLAY_FADEOUT = 1, AUDIO_PLAY_FADEIN = 2, AUDIO_PLAY_FADEOUTIN = 3,
                 AUDIO_PLAY_MIXED = 4 };

class AudioMgr : public engine::Ref {
public:
    static AudioMgr* singleton();
    static void destroySingleton();

    bool init();
    void cleanup();
    void update(float dt);

    void playBgm(const std::string& path, bool loop, int repeat, int play, float fadeIn, float fadeOut);
    void stopBgm(int play);
    void pauseBgm(int play);
    void resumeBgm(int play);
    float getBgmCurrentTime() const { return 0.0f; }
    float getBgmVolume() const;
    void setBgmVolume(float volume);
    bool isBgmEnabled() const { return _bgm_enabled; }
    void setBgmEnabled(bool on);

    unsigned playSound(const std::string& path, bool loop, int priority, int repeat, int play, float pitch, float pan,
                       float gain);
    // Once, with the default settings.
    unsigned playSound(const std::string& path)
    {
        return playSound(path, false, 0, AUDIO_REPEAT_NONE, AUDIO_PLAY_NONE, 1.0f, 0.0f, 1.0f);
    }
    void stopSound(const std::string& path);
    void playGroupSound(const std::string& path, const std::string& group);
    unsigned randSound(const char* prefix, const char* const* sdNames, int sdCount, const std::string& group);
    void stopAllSounds();
    float getSoundVolume() const;
    void setSoundVolume(float volume);
    bool isSoundEnabled() const { return _sound_enabled; }
    void setSoundEnabled(bool on) { _sound_enabled = on; }

    void stopSoundWithID(unsigned id);
    void setSoundVolumeWithID(unsigned id, float volume);
    void setSoundVolumeWithName(const std::string& path, float volume);

    // The path with its extension replaced (appended when it has no ".").
    static std::string withExtension(const std::string& path, const char* extension);

private:
    AudioMgr() = default;

    std::map<std::string, std::vector<std::string>> _groups;
    engine::AudioEngine* _engine = nullptr;
    std::map<std::string, unsigned> _sound_ids;
    bool _bgm_enabled = true;
    std::string _bgm_name;
    bool _bgm_loop = true;
    bool _sound_enabled = true;
};
