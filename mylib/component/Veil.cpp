#include "mylib/component/Veil.h"

#include "engine/log.h"

namespace {
Veil* g_veil = nullptr;
}

Veil* Veil::singleton()
{
    if (!g_veil) {
        g_veil = new Veil();
        g_veil->init();
    }
    return g_veil;
}

void Veil::destroySingleton()
{
    engine::safeRelease(g_veil);
}

bool Veil::init()
{
    _visible = false;
    return true;
}

void Veil::setEnabled(bool on, unsigned bits, float countdown, bool)
{
    if (on) {
        if (_mask == 0)
            _visible = true;
        _countdown_total = countdown;
        _countdown = countdown;
        _mask |= bits;
    } else {
        _mask &= ~bits;
        if (_mask == 0)
            _visible = false;
    }
    engine::log("veil %s, mask(%u), countdown(%.2f), flag(%d)", on ? "on" : "off", bits, countdown, int(_mask));
}

void Veil::update(float dt)
{
    if (!_visible || _countdown_total < 0 || _countdown <= 0)
        return;
    _countdown -= dt;
    if (_countdown <= 0)
        _visible = false;
}
