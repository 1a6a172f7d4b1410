/*
 * Runs playback as a small state machine over _playing and _played, with the frame update as its
 * clock. Each transition settles the state first and calls report() last, so a listener may call
 * back into the player.
 */
#include "engine/videoplayer.h"

#include "engine/fileutils.h"

namespace engine
{

VideoPlayer* VideoPlayer::create()
{
    auto* player = new VideoPlayer();
    if (!player->init()) {
        delete player;
        return nullptr;
    }
    player->autorelease();
    return player;
}

void VideoPlayer::report(EventType event)
{
    _record.push_back(event);
    // The listener may remove the player: it stays alive until the call returns.
    retain();
    // Called through a copy, since the listener may set another one and so destroy the function
    // that is running.
    Listener listener = _listener;
    if (listener)
        listener(this, event);
    release();
}

void VideoPlayer::play()
{
    if (_playing)
        return;
    if (_file.empty() || !FileUtils::getInstance()->isFileExist(_file)) {
        report(EventType::COMPLETED);
        return;
    }
    _playing = true;
    _played = 0;
    scheduleUpdate();
    report(EventType::PLAYING);
}

void VideoPlayer::pause()
{
    if (!_playing)
        return;
    _playing = false;
    report(EventType::PAUSED);
}

void VideoPlayer::resume()
{
    // Stopping sets the time back to 0, so a stopped video ignores this. Pausing left the update
    // scheduled, so nothing is scheduled here.
    if (_playing || _played <= 0 || _played >= kPlaySeconds)
        return;
    _playing = true;
    report(EventType::PLAYING);
}

void VideoPlayer::stop()
{
    if (!_playing && _played <= 0)
        return;
    _playing = false;
    _played = 0;
    unscheduleUpdate();
    report(EventType::STOPPED);
}

void VideoPlayer::update(float dt)
{
    if (!_playing)
        return;
    _played += dt;
    // The small margin absorbs rounding in the summed frame times: 1.9999995 already counts as 2.
    if (_played + 1e-6f < kPlaySeconds)
        return;
    _playing = false;
    // Unscheduled before the report: a listener that calls play() again would otherwise lose its
    // new update.
    unscheduleUpdate();
    report(EventType::COMPLETED);
}

} // namespace engine
