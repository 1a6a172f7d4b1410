// What the audio engine was asked to play, for the tests that read the sounds a view made.
#pragma once

#include <string>

#include "engine/audio.h"

namespace testing_support
{

// How often the effect of that path was played since the commands were last cleared.
inline int effectsPlayed(const std::string& path)
{
    int n = 0;
    for (auto& c : engine::AudioEngine::getInstance()->commands())
        n += c.op == "playEffect" && c.path == path;
    return n;
}

} // namespace testing_support
