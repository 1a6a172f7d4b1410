/*
 * Passes music and effect requests on to the audio engine, and skips those calls while _engine is
 * null, as it is before init() and after cleanup(). singleton() only builds the object, so init()
 * has to follow before anything can be heard. For music the last requested name and loop flag are
 * kept, so that switching it on can start it; for effects _sound_ids keeps one id per name, which
 * stopSound() and the groups depend on.
 */
#include "mylib/component/AudioMgr.h"

#include "engine/seams.h"
#include "mylib/common/output.h"

namespace {
AudioMgr* g_audio_mgr = nullptr;
}

AudioMgr* AudioMgr::singleton()
{
    if (!g_audio_mgr)
        g_audio_mgr = new AudioMgr();
    return g_audio_mgr;
}

void AudioMgr::destroySingleton()
{
    engine::safeRelease(g_audio_mgr);
}

bool AudioMgr::init()
{
    _engine = engine::AudioEngine::getInstance();
    return true;
}

void AudioMgr::cleanup()
{
    if (_engine)
        _engine->end();
    _engine = nullptr;
}

void AudioMgr::update(float) {}

std::string AudioMgr::withExtension(const std::string& path, const char* extension)
{
    std::size_t dot = path.find_last_of('.');
    std::string base = dot == std::string::npos ? path : path.substr(0, dot);
    return base + extension;
}

void AudioMgr::playBgm(const std::string& path, bool loop, int repeat, int, float, float)
{
    std::string p = withExtension(path, ".mp3");
    if (repeat == AUDIO_REPEAT_SINGLE && p == _bgm_name)
        return;
    if (_bgm_enabled && _engine)
        _engine->playBackgroundMusic(p, loop);
    // Recorded even while music is off, so setBgmEnabled(true) starts the track requested last.
    _bgm_name = p;
    _bgm_loop = loop;
}

void AudioMgr::stopBgm(int)
{
    if (_engine)
        _engine->stopBackgroundMusic(false);
}

void AudioMgr::pauseBgm(int)
{
    if (_engine)
        _engine->pauseBackgroundMusic();
}

void AudioMgr::resumeBgm(int)
{
    // Checks the switch, unlike stopping and pausing, so a resume cannot bring back music that is
    // turned off.
    if (_bgm_enabled && _engine)
        _engine->resumeBackgroundMusic();
}

float AudioMgr::getBgmVolume() const
{
    return _engine ? _engine->getBackgroundMusicVolume() : 0.0f;
}

void AudioMgr::setBgmVolume(float volume)
{
    if (_engine)
        _engine->setBackgroundMusicVolume(volume);
}

void AudioMgr::setBgmEnabled(bool on)
{
    if (on == _bgm_enabled)
        return;
    _bgm_enabled = on;
    if (!_engine)
        return;
    if (on)
        _engine->playBackgroundMusic(_bgm_name, _bgm_loop);
    else
        _engine->stopBackgroundMusic(false);
}

unsigned AudioMgr::playSound(const std::string& path, bool loop, int, int repeat, int, float pitch, float pan,
                             float gain)
{
    if (!_sound_enabled || !_engine)
        return 0;
    std::string p = withExtension(path, ".wav");
    auto record = _sound_ids.find(p);
    if (repeat == AUDIO_REPEAT_COVER && record != _sound_ids.end())
        _engine->stopEffect(record->second);
    unsigned id = _engine->playEffect(p, loop, pitch, pan, gain);
    // An id of 0 is not recorded, and a recorded id stays until stopSound() or stopAllSounds()
    // drops it.
    if (record == _sound_ids.end() && id != 0)
        _sound_ids[p] = id;
    return 0;
}

void AudioMgr::stopSound(const std::string& path)
{
    std::string p = withExtension(path, ".wav");
    auto record = _sound_ids.find(p);
    if (record == _sound_ids.end())
        return;
    if (_engine)
        _engine->stopEffect(record->second);
    _sound_ids.erase(record);
}

void AudioMgr::playGroupSound(const std::string& path, const std::string& group)
{
    if (!group.empty()) {
        std::vector<std::string>& names = _groups[group];
        std::vector<std::string> silenced;
        // Empties the group before its sounds are stopped, so only the new path is left in it:
        // with "a" in the group, playing "b" stops "a" and leaves "b". Stopping also erases the
        // record, which lets playSound() below record the new instance even when the path is the
        // same.
        silenced.swap(names);
        for (const std::string& name : silenced)
            stopSound(name);
        _groups[group].push_back(path);
    }
    playSound(path, false, 0, AUDIO_REPEAT_NONE, AUDIO_PLAY_NONE, 1.0f, 0.0f, 1.0f);
}

unsigned AudioMgr::randSound(const char* prefix, const char* const* sdNames, int sdCount, const std::string& group)
{
    MYLIB_CHECK_RETURN(sdNames && sdCount > 0, 0);
    const char* name = sdNames[engine::arc4random() % unsigned(sdCount)];
    // A null or empty entry plays nothing and leaves the group's sounds running.
    if (name && *name)
        playGroupSound(std::string(prefix ? prefix : "") + name, group);
    return 0;
}

void AudioMgr::stopAllSounds()
{
    if (_engine) {
        _engine->stopAllEffects();
        for (auto& record : _sound_ids)
            _engine->unloadEffect(record.first);
    }
    // _groups keeps its names; a later stopSound() on one finds no record and returns.
    _sound_ids.clear();
}

float AudioMgr::getSoundVolume() const
{
    return _engine ? _engine->getEffectsVolume() : 0.0f;
}

void AudioMgr::setSoundVolume(float volume)
{
    if (_engine)
        _engine->setEffectsVolume(volume);
}

void AudioMgr::stopSoundWithID(unsigned) {}
void AudioMgr::setSoundVolumeWithID(unsigned, float) {}
void AudioMgr::setSoundVolumeWithName(const std::string&, float) {}
