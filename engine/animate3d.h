// 3D skeletal animation as state: an animation is the timeline of a 3D model file (its duration and
// its bones), and the animate action plays a stretch of it on a 3D sprite with a weight and a
// speed, keeping where it is so that tests can read it. Nothing is skinned. The engine-wide
// transition time is how long a 3D sprite cross-fades when it switches its animation.
//
// Model and animation files are the stand-in's own JSON form (a model file may hold both):
//   {"meshes": [{"name": "body", "texture": "image/unit/hero.png"}],
//    "animations": [{"name": "all", "duration": 12.5, "bones": ["hip", "head"]}]}
// A model needs 1 to 64 meshes, each with a name; an animation a duration above 0 and at most
// 3600 s and at most 256 bones. Anything else makes no model or no animation, with a logged reason.
#pragma once

#include <string>
#include <vector>

#include "engine/action.h"
#include "engine/ref.h"

namespace engine
{

class Animation3D : public Ref
{
public:
    // The named animation of the file, or its first when the name is empty; null when none is read.
    static Animation3D* create(const std::string& file, const std::string& name = std::string());
    // The same from the text of a file (the file's name is kept for the log).
    static Animation3D* createWithText(
        const std::string& text, const std::string& file, const std::string& name = std::string());
    float getDuration() const { return _duration; }
    const std::string& getName() const { return _name; }
    const std::string& getFile() const { return _file; }
    const std::vector<std::string>& getBones() const { return _bones; }

private:
    Animation3D() = default;
    std::string _file;
    std::string _name;
    float _duration = 0;
    std::vector<std::string> _bones;
};

class Animate3D : public ActionInterval
{
public:
    // The whole animation, or a stretch of it; a stretch is kept within the animation, and one that
    // is empty or runs backwards makes no action.
    static Animate3D* create(Animation3D* animation);
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate = 30);
    ~Animate3D() override;

    bool initWithAnimation(Animation3D* animation, float fromTime, float duration);
    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    void update(float t) override;

    Animation3D* getAnimation() const { return _animation; }
    float getStartTime() const { return _start; }
    float getLength() const { return _length; }
    void setWeight(float weight) { _weight = weight; }
    float getWeight() const { return _weight; }
    void setSpeed(float speed) { _speed = speed; }
    float getSpeed() const { return _speed; }
    bool isPlayBack() const { return _play_back; }
    // Seconds into the animation at the last step.
    float getCurrentTime() const { return _current; }

    static void setTransitionTime(float seconds) { transitionTime() = seconds; }
    static float getTransitionTime() { return transitionTime(); }

protected:
    Animate3D() = default;
    void copySettingsTo(Animate3D* other) const;

    Animation3D* _animation = nullptr;
    float _start = 0;
    float _length = 0;
    float _weight = 1;
    float _speed = 1;
    bool _play_back = false;
    float _current = 0;

private:
    static float& transitionTime()
    {
        static float seconds = 0.1f;
        return seconds;
    }
};

} // namespace engine
