// The launch logos one after another (each hidden until its turn, faded in over 0.3 s, held 2.4 s,
// faded out over 0.3 s: logo i starts at 3 × i seconds), then, when a video is named, that video
// full screen, and last the end function. The end function runs after the last logo when there is
// no video, or when the video reports that it completed.
#pragma once

#include <functional>
#include <string>

#include "engine/containers.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/videoplayer.h"

class LogoView : public engine::Node
{
public:
    using EndFunction = std::function<void()>;

    static constexpr float kLogoSeconds = 3.0f;

    static engine::Scene* createScene(
        const engine::RefVector<engine::Node>& logos, const std::string& video, const EndFunction& end);

    virtual bool initWithLogos(const engine::RefVector<engine::Node>& logos, const std::string& video);
    void setEndCallback(const EndFunction& end) { _end = end; }
    void onVideoEvent(engine::Ref* sender, engine::VideoPlayer::EventType event);

private:
    void playVideo(const std::string& video);

    EndFunction _end;
};
