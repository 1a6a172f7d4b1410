// Plays the screens' side of a headless fight: every "C_UNIT_CHANGE_STATE" (and "C_BOSS_APPEAR")
// starts a clip for the unit's current state, and stepping the relay answers through the
// controller with the animation's start, its named events and its completion, at the clip's pace.
// The relay reads units through the registry and never changes them; attach it after the message
// numbers are loaded and detach it before the message centre goes away.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameController.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameDefine.h"
#include "src/model/world/Unit.h"

namespace animation_relay
{

// One animation: its length at rate 1 and its named events by time into the clip.
struct Clip {
    float duration = 0.5f;
    std::vector<std::pair<float, std::string>> events;
};

class AnimationRelay : public engine::Ref
{
public:
    AnimationRelay()
    {
        _clips[int(UnitState::ATTACK)] = Clip { 0.5f, { { 0.25f, "hit" } } };
        _clips[int(UnitState::HIDE)] = Clip { 0.6f, {} };
    }

    void attach()
    {
        MsgCenter::singleton()->addReceiver(
            number("C_UNIT_CHANGE_STATE"), this, msg_selector(AnimationRelay::onChangeState));
        MsgCenter::singleton()->addReceiver(number("C_BOSS_APPEAR"), this, msg_selector(AnimationRelay::onBossAppear));
    }
    void detach() { MsgCenter::singleton()->removeReceiver(this); }

    // Clips of states without one loop and report their start only.
    void setClip(UnitState state, Clip clip) { _clips[int(state)] = std::move(clip); }
    // While paused nothing advances; the plays are kept.
    void setPaused(bool paused) { _paused = paused; }

    // Advances every play by dt (scaled by its rate) and relays what happened, in order.
    void step(float dt)
    {
        if (_paused)
            return;
        std::vector<unsigned> finished;
        for (auto& entry : _plays) {
            Play& play = entry.second;
            GameController* controller = GameController::singleton();
            if (!play.started) {
                play.started = true;
                relayed.push_back("start " + std::to_string(entry.first) + " " + std::to_string(play.state));
                controller->feedbackUnitAnimationStart(entry.first, play.state);
            }
            if (play.looping)
                continue;
            play.elapsed += dt * play.rate;
            while (play.nextEvent < play.clip.events.size() && play.clip.events[play.nextEvent].first <= play.elapsed) {
                const std::string& name = play.clip.events[play.nextEvent].second;
                relayed.push_back("event " + std::to_string(entry.first) + " " + name);
                controller->feedbackUnitAnimationEvent(entry.first, play.state, name, 0, 0.0f, "");
                ++play.nextEvent;
            }
            if (play.elapsed >= play.clip.duration) {
                relayed.push_back("complete " + std::to_string(entry.first) + " " + std::to_string(play.state));
                controller->feedbackUnitAnimationComplete(entry.first, play.state, 1);
                finished.push_back(entry.first);
            }
        }
        for (unsigned ik : finished)
            _plays.erase(ik);
    }

    bool isPlaying(unsigned ik) const { return _plays.count(ik) != 0; }

    // Whether a named event of the unit's clip lies within the window (clip seconds) before or after
    // the point its play has reached: one relayed in the last step may still wait in the queue.
    bool isNearEvent(unsigned ik, float window) const
    {
        auto found = _plays.find(ik);
        if (found == _plays.end() || found->second.looping)
            return false;
        for (const auto& event : found->second.clip.events) {
            if (std::abs(event.first - found->second.elapsed) <= window)
                return true;
        }
        return false;
    }

    // "start IK STATE", "event IK NAME", "complete IK STATE" in the order relayed.
    std::vector<std::string> relayed;

private:
    struct Play {
        int state = 0;
        bool looping = false;
        float rate = 1.0f;
        float elapsed = 0.0f;
        bool started = false;
        std::size_t nextEvent = 0;
        Clip clip;
    };

    static unsigned number(const char* name) { return MsgMap::singleton()->getMsgNumber(name); }

    // A new animation of a unit replaces the one it was playing.
    void play(unsigned ik, int state, bool loop, float rate)
    {
        Play play;
        play.state = state;
        play.rate = rate > 0.0f ? rate : 1.0f;
        auto found = _clips.find(state);
        play.looping = loop || found == _clips.end();
        if (found != _clips.end())
            play.clip = found->second;
        _plays[ik] = play;
    }

    void onChangeState(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        if (!dict)
            return;
        const unsigned ik = unsigned(std::stoul("0" + dict->valueForKey("ik")));
        Unit* unit = EntityMgr::singleton()->getEntity<Unit>(ik);
        if (!unit)
            return;
        const std::string rate = dict->valueForKey("rate");
        play(ik, int(unit->getState()), dict->valueForKey("loop") == "1", rate.empty() ? 1.0f : std::stof(rate));
    }

    // The screens play the hidden boss's appearance once, reported as its hidden state.
    void onBossAppear(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        if (!dict)
            return;
        const unsigned ik = unsigned(std::stoul("0" + dict->valueForKey("tik")));
        play(ik, int(UnitState::HIDE), false, 1.0f);
    }

    std::map<int, Clip> _clips;
    std::map<unsigned, Play> _plays;
    bool _paused = false;
};

} // namespace animation_relay
