// Render effects: each draws the children of an effect node into an off-screen render texture of
// the node's size and puts that image on screen through one of the toolkit's shader programs
// (grey, white flash, blur, area blur, bloom, outline, clock sweep, motion blur, circular blur,
// warp, ripple, another camera, a 3D billboard). Textures, program states and the billboard are
// made in the first frame and kept until the effect dies; the node's later size changes are not
// followed. The four blur users share one two-pass Gaussian blur on reduced copies.
#pragma once

#include <array>

#include "engine/drawing.h"
#include "engine/glprogram.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

// The declaration is enough, as this header uses only pointers to the node; the source file
// includes the full class.
class ViewNode;

// Base of the effects. An effect is reference counted, made with createEffect, and owns the
// textures and program states it builds, so one effect should serve one node: its texture has the
// size of the first node it drew.
class MyEffect : public engine::Ref
{
public:
    // An override that returns false makes createEffect give null.
    virtual bool init() { return true; }
    // The overrides work the answer out from the current parameters, so an effect turns itself off
    // when its settings would leave the picture unchanged or nearly so.
    virtual bool isEnabled() { return true; }
    // Draws the node's children off-screen and, for most effects, the result on screen.
    virtual void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) = 0;
    // Effects that split their work draw the result here.
    virtual void render(ViewNode*, engine::Renderer*, const engine::Mat4&, uint32_t) { }

protected:
    // Protected, as an effect is meant to be made as one of the derived classes.
    MyEffect() = default;
};

// Makes an effect and hands it over autoreleased: a caller that wants to keep it has to retain it.
// Gives null when init fails, after deleting the object. T needs a public default constructor.
template <class T> T* createEffect()
{
    T* effect = new T();
    if (effect->init()) {
        effect->autorelease();
        return effect;
    }
    delete effect;
    return nullptr;
}

// A blur in two passes, horizontal then vertical, held by value inside the effects that use it.
// Copying is forbidden because the object releases its raw pointers in the destructor, and a copy
// would release them a second time.
class GaussBlur
{
public:
    static constexpr int kMaxRadius = 30;
    // Follows from kMaxRadius: radius 30 takes (30 + 1) / 2 + 1 = 16 samples. Raising one means
    // raising the other, or computeWeights writes past the arrays.
    static constexpr int kMaxTaps = 16;

    // The radius is clamped to 0 to 30 and counts pixels of the reduced copy, so the defaults
    // reach 24 × 4 = 96 pixels of the node.
    GaussBlur(int radius = 24, float zoom = 4.0f);
    virtual ~GaussBlur();
    GaussBlur(const GaussBlur&) = delete;
    GaussBlur& operator=(const GaussBlur&) = delete;

    // Can be changed at any time: the weights are worked out again, while the textures stay as
    // they are.
    void setRadius(int radius);
    int getRadius() const { return _radius; }
    // Has to be set before the first frame, since the textures and sprite scales are fixed then
    // and are not made again.
    void setZoom(float zoom) { _zoom = zoom; }
    float getZoom() const { return _zoom; }
    // The sharp children at the node's full size; null until the first successful process.
    engine::RenderTexture* getSourceRenderTexture() const { return _source_texture; }
    // The blurred image at reduced size, with its sprite scaled back up; null until the first
    // successful process.
    engine::RenderTexture* getTargetRenderTexture() const { return _target_texture; }
    // The number of samples each pass takes: the centre and the merged pairs.
    int getTaps() const { return (_radius + 1) / 2 + 1; }
    // Entry 0 is the centre; entries from getTaps() on are zero.
    const std::array<float, kMaxTaps>& getWeights() const { return _weights; }
    const std::array<float, kMaxTaps>& getHOffsets() const { return _h_offsets; }
    const std::array<float, kMaxTaps>& getVOffsets() const { return _v_offsets; }
    // False (nothing drawn) when the node is too large for its render textures.
    bool process(ViewNode* node, engine::Renderer* renderer);

private:
    // Called by process as long as there are no textures.
    void build(ViewNode* node);
    // Needs the source texture for its pixel size and returns without it.
    void computeWeights();

    int _radius;
    float _zoom;
    // The four textures exist together or not at all. The source has the node's size, the other
    // three that size divided by the zoom.
    engine::RenderTexture* _source_texture = nullptr;
    engine::RenderTexture* _h_texture = nullptr;
    engine::RenderTexture* _v_texture = nullptr;
    engine::RenderTexture* _target_texture = nullptr;
    // Programs of the horizontal and vertical pass, made on the first build and kept.
    engine::GLProgramState* _h_state = nullptr;
    engine::GLProgramState* _v_state = nullptr;
    std::array<float, kMaxTaps> _weights {};
    // Distances from the centre as fractions of the texture's width and height. They differ
    // between the passes unless the node is square.
    std::array<float, kMaxTaps> _h_offsets {};
    std::array<float, kMaxTaps> _v_offsets {};
};

// Shows the children through a camera other than the node's own by putting the camera mask on the
// texture's sprite. Being always enabled, it draws off-screen every frame it is processed.
class RenderEffect : public MyEffect
{
public:
    ~RenderEffect() override;
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual engine::RenderTexture* getRenderTexture() const { return _render_texture; }
    virtual int getCamera() const { return _camera; }
    // Used as a camera mask, not an index; 0 falls back to mask 1. It takes effect in the next
    // process.
    virtual void setCamera(int camera) { _camera = camera; }

private:
    engine::RenderTexture* _render_texture = nullptr;
    int _camera = 0;
};

// Shows the children on a billboard that turns to the camera's view plane. The work is split:
// process fills the texture and render draws the billboard, so both have to be called each frame,
// in that order.
class BillboardEffect : public MyEffect
{
public:
    ~BillboardEffect() override;
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void render(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual engine::RenderTexture* getRenderTexture() const { return _render_texture; }
    virtual engine::BillBoard* getBillboard() const { return _billboard; }
    void setTransparent(bool on);
    bool getTransparent() const { return _transparent; }
    // Clamped to 0 to 1.
    void setProgress(float progress);
    float getProgress() const { return _progress; }

private:
    engine::RenderTexture* _render_texture = nullptr;
    // Also tells render whether process has managed to build; null there means drawing the
    // children directly.
    engine::BillBoard* _billboard = nullptr;
    engine::GLProgramState* _program_state = nullptr;
    // When set, render also wraps the billboard in the two depth commands.
    bool _transparent = true;
    float _progress = 1.0f;
    // Members because the renderer's queue keeps pointers to them until it runs; the effect has to
    // live at least that long.
    engine::CustomCommand _depth_on_command;
    engine::CustomCommand _depth_off_command;
};

// Whitens the children by a rate. Process only fills the texture, and render puts it on screen.
class WhiteEffect : public MyEffect
{
public:
    ~WhiteEffect() override;
    // Rate 0 turns the effect off.
    bool isEnabled() override { return _rate > 0; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void render(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual float getRate() const { return _rate; }
    virtual float getAlpha() const { return _alpha; }
    virtual engine::RenderTexture* getSourceTexture() const { return _render_texture; }
    // Rate and alpha are clamped to 0 to 1 and reach the shader in the next process.
    void setRate(float rate);
    void setAlpha(float alpha);

private:
    float _rate = 1.0f;
    float _alpha = 1.0f;
    engine::RenderTexture* _render_texture = nullptr;
};

// Greys the children by a rate, split between process and render like the white effect.
class GrayEffect : public MyEffect
{
public:
    ~GrayEffect() override;
    bool isEnabled() override { return _rate > 0; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void render(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual float getRate() const { return _rate; }
    virtual engine::RenderTexture* getSourceTexture() const { return _render_texture; }
    void setRate(float rate);

private:
    float _rate = 1.0f;
    // The program state hangs on this texture's sprite, so there is no separate pointer to
    // release.
    engine::RenderTexture* _render_texture = nullptr;
};

// Blurs the whole picture. The shader gets the sharp and the blurred image together with the rate,
// so changing the rate needs no new weights or textures.
class BlurEffect : public MyEffect
{
public:
    ~BlurEffect() override;
    // Depends on the blur rate alone: at rate 0 a grey rate above 0 has no effect.
    bool isEnabled() override { return _rate > 0; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual float getRate() const { return _rate; }
    virtual float getGrayRate() const { return _gray_rate; }
    void setRadius(int radius) { _blur.setRadius(radius); }
    void setRate(float rate);
    // Goes straight to the blur, so it counts only before the first frame.
    void setZoom(float zoom) { _blur.setZoom(zoom); }
    void setGrayRate(float rate);
    const GaussBlur& getBlur() const { return _blur; }

private:
    float _rate = 1.0f;
    float _gray_rate = 0.0f;
    GaussBlur _blur;
    // Made after the first blur that succeeds, and null until then.
    engine::GLProgramState* _mix_state = nullptr;
};

// The blur effect with a third image, the alpha texture, which decides where the blur shows.
class AreaBlurEffect : public MyEffect
{
public:
    ~AreaBlurEffect() override;
    // Stays off until an alpha texture is set, and goes off again when it is set to null.
    bool isEnabled() override { return _alpha_texture && _rate > 0; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual float getRate() const { return _rate; }
    virtual float getGrayRate() const { return _gray_rate; }
    virtual engine::Texture2D* getAlphaTexture() const { return _alpha_texture; }
    // The effect shares ownership of the texture, so the caller may release its own reference
    // afterwards.
    virtual void setAlphaTexture(engine::Texture2D* texture);
    void setRadius(int radius) { _blur.setRadius(radius); }
    void setRate(float rate);
    void setZoom(float zoom) { _blur.setZoom(zoom); }
    void setGrayRate(float rate);
    const GaussBlur& getBlur() const { return _blur; }

private:
    float _rate = 1.0f;
    float _gray_rate = 0.0f;
    engine::Texture2D* _alpha_texture = nullptr;
    GaussBlur _blur;
    engine::GLProgramState* _mix_state = nullptr;
};

// Adds a glow made from the blurred copy, scaled by an intensity.
class BloomEffect : public MyEffect
{
public:
    BloomEffect();
    ~BloomEffect() override;
    bool isEnabled() override { return _intensity > 0; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual float getIntensity() const { return _intensity; }
    // Not clamped: values above 1 go to the shader as they are, and zero or less turns the effect
    // off.
    virtual void setIntensity(float intensity) { _intensity = intensity; }
    void setRadius(int radius) { _blur.setRadius(radius); }
    void setZoom(float zoom) { _blur.setZoom(zoom); }
    const GaussBlur& getBlur() const { return _blur; }

private:
    float _intensity = 1.0f;
    GaussBlur _blur;
    engine::GLProgramState* _mix_state = nullptr;
};

// Draws an outline in a chosen colour from the blurred copy. It has no off state of its own, so
// isEnabled stays true.
class OutlineEffect : public MyEffect
{
public:
    OutlineEffect();
    ~OutlineEffect() override;
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void setOutlineColor(const engine::Color4B& color);
    const std::array<float, 4>& getOutlineColor() const { return _outline_color; }
    void setRadius(int radius) { _blur.setRadius(radius); }
    void setZoom(float zoom) { _blur.setZoom(zoom); }
    const GaussBlur& getBlur() const { return _blur; }

private:
    GaussBlur _blur;
    engine::GLProgramState* _mix_state = nullptr;
    // Red, green, blue and alpha from 0 to 1; opaque black unless set.
    std::array<float, 4> _outline_color { { 0, 0, 0, 1 } };
};

// Draws the children through the clock sweep program, driven by a progress from 0 to 1.
class ClockEffect : public MyEffect
{
public:
    ~ClockEffect() override;
    // Turns itself off at 1, when the sweep is done.
    bool isEnabled() override { return _progress < 1; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual float getProgress() const { return _progress; }
    virtual engine::RenderTexture* getSourceTexture() const { return _render_texture; }
    // Stored without clamping, so callers keep it between 0 and 1 themselves.
    void setProgress(float progress) { _progress = progress; }

private:
    float _progress = 0.0f;
    engine::RenderTexture* _render_texture = nullptr;
};

// Smears the children along a velocity. Unlike the other single-pass effects it works its uniforms
// out when the velocity changes, not in every frame.
class MotionBlurEffect : public MyEffect
{
public:
    ~MotionBlurEffect() override;
    // Compares squares to save a root: 16 means a speed of at least 4. Velocity (3, 3) gives 18
    // and counts, (3, 2) gives 13 and doesn't.
    bool isEnabled() override { return _velocity.x * _velocity.x + _velocity.y * _velocity.y >= 16; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual engine::RenderTexture* getSourceTexture() const { return _render_texture; }
    void setVelocity(const engine::Vec2& velocity);
    const engine::Vec2& getVelocity() const { return _velocity; }

private:
    // Called from setVelocity and once when the program state is made, which covers a velocity set
    // before the first frame.
    void updateUniforms();

    engine::RenderTexture* _render_texture = nullptr;
    engine::GLProgramState* _program_state = nullptr;
    engine::Vec2 _velocity;
};

// Blurs around a centre. The parameters are plain values sent to the shader in each process, so
// the setters need no further work.
class CircleBlurEffect : public MyEffect
{
public:
    ~CircleBlurEffect() override;
    // Both have to be positive; either one at zero turns the effect off.
    bool isEnabled() override { return _pixel_step > 0 && _max_pixel > 0; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual engine::RenderTexture* getSourceTexture() const { return _render_texture; }
    virtual const engine::Vec2& getCenter() const { return _center; }
    virtual void setCenter(const engine::Vec2& center) { _center = center; }
    virtual float getPixelStep() const { return _pixel_step; }
    virtual void setPixelStep(float step) { _pixel_step = step; }
    virtual float getMaxPixel() const { return _max_pixel; }
    virtual void setMaxPixel(float pixels) { _max_pixel = pixels; }

private:
    engine::RenderTexture* _render_texture = nullptr;
    // A fraction of the picture, so the default is its middle.
    engine::Vec2 _center { 0.5f, 0.5f };
    // Step in pixels, turned into a fraction of the node's longer side in process.
    float _pixel_step = 1.0f;
    float _max_pixel = 32.0f;
    engine::GLProgramState* _program_state = nullptr;
};

// Twists the children around a centre by an angle, sent to the shader every frame.
class WarpEffect : public MyEffect
{
public:
    ~WarpEffect() override;
    // Negative angles count too, and twist the other way.
    bool isEnabled() override { return _rotate_angle != 0; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual engine::RenderTexture* getSourceTexture() const { return _render_texture; }
    virtual float getRotateAngle() const { return _rotate_angle; }
    virtual void setRotateAngle(float degrees) { _rotate_angle = degrees; }
    virtual const engine::Vec2& getCenter() const { return _center; }
    virtual void setCenter(const engine::Vec2& center) { _center = center; }

private:
    engine::RenderTexture* _render_texture = nullptr;
    float _rotate_angle = 0.0f;
    engine::Vec2 _center { 0.5f, 0.5f };
    engine::GLProgramState* _program_state = nullptr;
};

// Draws the children through a wave whose shape and position come from the stored values. The
// effect doesn't animate itself: the owner moves the wave by setting the time and the wave
// distance.
class RippleEffect : public MyEffect
{
public:
    ~RippleEffect() override;
    // Only the amplitude decides; a wave at time 0 is still drawn off-screen.
    bool isEnabled() override { return _amplitude > 0; }
    void process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    virtual engine::RenderTexture* getSourceTexture() const { return _render_texture; }
    virtual float getTime() const { return _time; }
    virtual void setTime(float time) { _time = time; }
    virtual float getFrequency() const { return _frequency; }
    virtual void setFrequency(float frequency) { _frequency = frequency; }
    virtual float getAmplitude() const { return _amplitude; }
    virtual void setAmplitude(float amplitude) { _amplitude = amplitude; }
    virtual float getWaveWidth() const { return _wave_width; }
    virtual void setWaveWidth(float width) { _wave_width = width; }
    virtual float getCurWaveDis() const { return _cur_wave_dis; }
    virtual void setCurWaveDis(float distance) { _cur_wave_dis = distance; }

private:
    engine::RenderTexture* _render_texture = nullptr;
    float _time = 0.0f;
    float _frequency = 12.0f;
    float _amplitude = 0.03f;
    float _wave_width = 0.01f;
    float _cur_wave_dis = 0.0f;
    engine::GLProgramState* _program_state = nullptr;
};
