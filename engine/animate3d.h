// The engine-wide settings of 3D skeletal animation: the time two motions cross-fade when a 3D
// sprite switches its animation.
#pragma once

namespace engine {

class Animate3D {
public:
    static void setTransitionTime(float seconds) { transitionTime() = seconds; }
    static float getTransitionTime() { return transitionTime(); }

private:
    static float& transitionTime()
    {
        static float seconds = 0.1f;
        return seconds;
    }
};

}  // namespace engine
