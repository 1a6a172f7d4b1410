// The view through which a subtree gets a render effect. It holds at most one effect; while the
// node and its effect are on, the effect alone draws the children (off-screen without the
// clipping that ancestors set up, on screen with it again). The setters make the effect of the
// asked kind once and reuse it while the same kind is asked for, so callers may set values every
// frame. Layout custom properties ("gray", "blur", "bloom", "outline", "render", "billboard")
// choose an effect for the node itself.
#pragma once

#include "mylib/component/MyEffect.h"
#include "mylib/component/ViewNode.h"

class EffectNode : public ViewNode
{
public:
    static EffectNode* create();
    ~EffectNode() override;

    virtual MyEffect* getEffect() const { return _effect; }
    virtual void setEffect(MyEffect* effect);
    void setEnabled(bool on);
    bool isEnabled() const { return _enabled; }

    void setGray(float rate);
    void setWhite(float rate, float alpha);
    void setBlur(float rate, int radius, float grayRate, float zoom);
    void setBloom(float intensity, int radius);
    void setOutline(const engine::Color4B& color, int radius, float zoom);
    void setRender(int camera);
    void setBillboard(bool transparent);
    void setAreaBlur(engine::Texture2D* alphaTexture, int radius, float rate, float grayRate, float zoom);
    void setClock(float progress);
    void setMotionBlur(const engine::Vec2& velocity);
    void setCircleBlur(const engine::Vec2& center, float pixelStep, float maxPixel);
    void setWarp(float angle, const engine::Vec2& center);
    void setRipple(float amplitude, float frequency, float time, float waveWidth, float curWaveDis);

    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;

protected:
    // The current effect when it is of the kind, else a new one of the kind in its place.
    template <class T> T* effectOfKind();

    MyEffect* _effect = nullptr;
    bool _enabled = false;
    bool _stencil_was_on = false;
    bool _scissor_was_on = false;
    engine::CustomCommand _save_tests_command;
    engine::CustomCommand _restore_tests_command;
};

class EffectNodeLoader : public NodeLoaderOf<EffectNode>
{
public:
    static EffectNodeLoader* create() { return createLoader<EffectNodeLoader>(); }
};
