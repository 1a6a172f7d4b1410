// The engine's audio engine. Nothing is heard here: every command is recorded, so the host and
// the tests can read what the game asked for. Effect ids start at 1 and are never reused.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    struct Command {
        std::string op;  // "playMusic", "stopMusic", "pauseMusic", "resumeMusic", "playEffect", "stopEffect",
                         // "stopAllEffects", "unloadEffect", "end"
        std::string path;
        bool loop = false;
        unsigned id = 0;
        float pitch = 1, pan = 0, gain = 1;
    };

    static AudioEngine* getInstance();
    static void destroyInstance();

    void playBackgroundMusic(const std::string& path, bool loop);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    float getBackgroundMusicVolume() const { return _music_volume; }
    void setBackgroundMusicVolume(float volume) { _music_volume = volume; }

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void unloadEffect(const std::string& path);
    float getEffectsVolume() const { return _effects_volume; }
    void setEffectsVolume(float volume) { _effects_volume = volume; }

    void end();

    // What is playing now: the music (empty when none) and the effects by id.
    const std::string& currentMusic() const { return _music; }
    bool isMusicPaused() const { return _music_paused; }
    const std::map<unsigned, std::string>& playingEffects() const { return _effects; }
    const std::vector<Command>& commands() const { return _commands; }
    void clearCommands() { _commands.clear(); }

private:
    AudioEngine() = default;

    std::string _music;
    bool _music_paused = false;
    std::map<unsigned, std::string> _effects;
    std::vector<Command> _commands;
    unsigned _next_id = 1;
    float _music_volume = 1;
    float _effects_volume = 1;
};

}  // namespace engine
