// The modal wait layer: callers switch it on under a bit of their own and off under the same bit;
// it stays up while any bit is set and can take itself down after a countdown. It keeps its own
// reference from singleton() to destroySingleton(). Until the scene graph exists it holds only its
// state (up or down, bits, countdown) and is stepped by whoever owns the frame.
#pragma once

#include <cstdint>

#include "engine/ref.h"

class Veil : public engine::Ref {
public:
    static Veil* singleton();
    static void destroySingleton();

    bool init();
    // Callers that switch off pass 60 and false for the last two arguments (unused then).
    void setEnabled(bool on, unsigned bits, float countdown, bool show);
    void update(float dt);

    bool isVisible() const { return _visible; }
    unsigned getMask() const { return _mask; }
    float getCountdown() const { return _countdown; }

private:
    Veil() = default;

    unsigned _mask = 0;
    float _countdown = 0;
    float _countdown_total = -1.0f;
    bool _visible = false;
};
