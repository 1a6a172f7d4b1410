// The engine's full-screen video player, headless: nothing is decoded or drawn. A file that exists
// plays for kPlaySeconds of frames while the player is in the running scene; a file that is missing
// ends the video at once. Every event handed to the listener is also kept in the player's record
// (playing 0, paused 1, stopped 2, completed 3), which tests read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine
{

class VideoPlayer : public Node
{
public:
    enum class EventType { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    using Listener = std::function<void(Ref* sender, EventType event)>;

    // How long an existing file plays.
    static constexpr float kPlaySeconds = 2.0f;

    static VideoPlayer* create();

    void setFileName(const std::string& file) { _file = file; }
    const std::string& getFileName() const { return _file; }
    void setFullScreenEnabled(bool on) { _full_screen = on; }
    bool isFullScreenEnabled() const { return _full_screen; }
    void addEventListener(const Listener& listener) { _listener = listener; }

    void play();
    void pause();
    void resume();
    void stop();
    bool isPlaying() const { return _playing; }

    const std::vector<EventType>& getEventRecord() const { return _record; }

    void update(float dt) override;

private:
    void report(EventType event);

    std::string _file;
    bool _full_screen = false;
    bool _playing = false;
    float _played = 0;
    Listener _listener;
    std::vector<EventType> _record;
};

} // namespace engine
