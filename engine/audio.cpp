/*
 * Turns each request into a Command appended to a log, and beside it keeps the state of what would
 * be playing. The music and effect methods update both, so the getters agree with the log. The log
 * grows until clearCommands is called.
 */
#include "engine/audio.h"

namespace engine {

namespace {
AudioEngine* g_audio = nullptr;
}

AudioEngine* AudioEngine::getInstance()
{
    if (!g_audio)
        g_audio = new AudioEngine();
    return g_audio;
}

void AudioEngine::destroyInstance()
{
    delete g_audio;
    g_audio = nullptr;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    _music = path;
    _music_paused = false;
    Command c;
    c.op = "playMusic";
    c.path = path;
    c.loop = loop;
    _commands.push_back(c);
}

void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    Command c;
    c.op = "stopMusic";
    // Recorded before _music is cleared below, or the command would lose its path.
    c.path = _music;
    c.loop = releaseData;
    _commands.push_back(c);
    _music.clear();
    _music_paused = false;
}

void AudioEngine::pauseBackgroundMusic()
{
    // With no music there is nothing to pause, so the flag stays false though the command is still
    // logged.
    _music_paused = !_music.empty();
    Command c;
    c.op = "pauseMusic";
    c.path = _music;
    _commands.push_back(c);
}

void AudioEngine::resumeBackgroundMusic()
{
    _music_paused = false;
    Command c;
    c.op = "resumeMusic";
    c.path = _music;
    _commands.push_back(c);
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain)
{
    unsigned id = _next_id++;
    // Looping or not, the entry stays until stopEffect, stopAllEffects or end removes it.
    _effects[id] = path;
    Command c;
    c.op = "playEffect";
    c.path = path;
    c.loop = loop;
    c.id = id;
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    _commands.push_back(c);
    return id;
}

void AudioEngine::stopEffect(unsigned id)
{
    Command c;
    c.op = "stopEffect";
    c.id = id;
    // An unknown id is still logged, with an empty path.
    auto it = _effects.find(id);
    if (it != _effects.end()) {
        c.path = it->second;
        _effects.erase(it);
    }
    _commands.push_back(c);
}

void AudioEngine::stopAllEffects()
{
    _effects.clear();
    Command c;
    c.op = "stopAllEffects";
    _commands.push_back(c);
}

void AudioEngine::unloadEffect(const std::string& path)
{
    Command c;
    c.op = "unloadEffect";
    c.path = path;
    _commands.push_back(c);
}

void AudioEngine::end()
{
    _music.clear();
    _effects.clear();
    Command c;
    c.op = "end";
    _commands.push_back(c);
}

}  // namespace engine
