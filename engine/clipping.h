// The stencil clipping node: its children are drawn only where its stencil node draws (with alpha
// above the threshold), or only where it does not when inverted. The stencil enters and leaves the
// scene with the clipping node. The record shows the stencil pass: a begin entry, the stencil's own
// draws, a "drawn" entry, the children's draws at a stencil depth one higher, and an end entry.
#pragma once

#include "engine/node.h"
#include "engine/renderer.h"

namespace engine
{

class ClippingNode : public Node
{
public:
    static ClippingNode* create(Node* stencil = nullptr);
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil; }
    void setAlphaThreshold(float threshold) { _alpha_threshold = threshold; }
    float getAlphaThreshold() const { return _alpha_threshold; }
    void setInverted(bool on) { _inverted = on; }
    bool isInverted() const { return _inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    Node* _stencil = nullptr;
    float _alpha_threshold = 1;
    bool _inverted = false;
    CustomCommand _begin;
    CustomCommand _drawn;
    CustomCommand _end;
};

} // namespace engine
