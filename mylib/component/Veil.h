// The modal wait layer over the whole window: callers switch it on under a bit of their own and
// off under the same bit; it stays up while any bit is set, takes every touch that begins while it
// is up, can show a display node (the loading view) and can take itself down after a countdown,
// which runs only while the veil is in the scene. It keeps its own reference from singleton() to
// destroySingleton() and holds its display node and countdown label as children.
#pragma once

#include <cstdint>

#include "engine/label.h"
#include "mylib/component/ViewNode.h"

class Veil : public ViewNode
{
public:
    static Veil* singleton();
    static void destroySingleton();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Callers that switch off pass 60 and false for the last two arguments (unused then).
    void setEnabled(bool on, unsigned bits, float countdown, bool show);
    void setDisplayNode(ViewNode* node);
    ViewNode* getDisplayNode() const { return _disp_node; }
    void replaceCountdownLabel(engine::Label* label);
    engine::Label* getCountdownLabel() const { return _cd_label; }

    unsigned getMask() const { return _mask; }
    float getCountdown() const { return _countdown; }

private:
    unsigned _mask = 0;
    engine::Label* _cd_label = nullptr;
    ViewNode* _disp_node = nullptr;
    float _countdown = 0;
    float _countdown_total = -1.0f;
};
