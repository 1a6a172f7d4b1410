/*
 * Draws a node's children into held render textures and puts the result on screen through shader
 * programs. In a frame, process makes the texture on first use, sets the uniforms, fills the
 * texture and, for most effects, draws its sprite with the node's transform. The white, grey and
 * billboard effects leave that last draw to render, which has to follow process. The blur users go
 * through drawMixed, which runs GaussBlur first; the simpler ones go through singlePassTexture and
 * drawPass. When a texture can't be made, the children are drawn directly and the next frame tries
 * again.
 */
#include "mylib/component/MyEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "mylib/common/numeric.h"
#include "mylib/component/CustomShaders.h"
#include "mylib/component/ViewNode.h"

namespace
{

float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Sides below 1 become 1, so an empty node still gets a texture and later divisions by a side stay
// defined. Fractions above 1 pass through: 100.7 is cut to 100 only in makeTexture.
engine::Size nodeSize(ViewNode* node)
{
    engine::Size s = node->getContentSize();
    return engine::Size(s.width < 1 ? 1 : s.width, s.height < 1 ? 1 : s.height);
}

// A render texture of the size (each side at least 1, truncated), held, its sprite at the lower
// left; null when a side is more than a render target can have.
engine::RenderTexture* makeTexture(float width, float height)
{
    const float most = float(engine::RenderTexture::kMaxSide);
    // The negated test also refuses NaN, which fails both comparisons. It stands before the
    // conversion to int, which is undefined for values outside the range of int.
    if (!(width <= most && height <= most))
        return nullptr;
    // A reduced copy of a small node can fall below one pixel: a side of 2 at zoom 4 is 0.5,
    // truncates to 0 and is raised to 1.
    engine::RenderTexture* texture = engine::RenderTexture::create(std::max(int(width), 1), std::max(int(height), 1),
        engine::RenderTexture::PixelFormat::RGBA8888, true);
    if (!texture)
        return nullptr;
    // This reference belongs to the caller, which has to release it.
    texture->retain();
    texture->getSprite()->setAnchorPoint(engine::Vec2());
    return texture;
}

// The node's children drawn on screen as they are, for a node too large for its render texture.
void drawPlain(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform)
{
    node->visitChildren(renderer, transform, 1);
}

// The texture's sprite drawn with the node's transform.
void drawSprite(engine::RenderTexture* texture, engine::Renderer* renderer, const engine::Mat4& transform)
{
    texture->getSprite()->visit(renderer, transform, 1);
}

// A null texture gives 0, which OpenGL takes as no texture.
unsigned textureId(engine::RenderTexture* texture)
{
    return texture ? texture->getSprite()->getTexture()->getName() : 0;
}

// The node's render texture (each side at least 1, whole points), held, its sprite at the lower left.
engine::RenderTexture* makeRenderTexture(ViewNode* node)
{
    engine::Size s = nodeSize(node);
    return makeTexture(s.width, s.height);
}

// The children of the node drawn into the texture, cleared first.
void drawChildrenInto(engine::RenderTexture* texture, ViewNode* node, engine::Renderer* renderer)
{
    texture->beginWithClear(0, 0, 0, 0, 0, 0);
    // With the identity transform the children land in the node's own coordinates. The node's
    // transform comes in when the sprite is drawn, so it isn't applied twice.
    node->visitChildren(renderer, engine::Mat4::identity(), 1);
    texture->end();
}

// A held program state of a cached program.
engine::GLProgramState* makeState(const char* program)
{
    engine::GLProgramState* state = engine::GLProgramState::create(GetCustomProgram(program));
    if (state)
        state->retain();
    return state;
}

} // namespace

// The Gaussian blur

GaussBlur::GaussBlur(int radius, float zoom)
    : _radius(std::clamp(radius, 0, kMaxRadius))
    , _zoom(zoom)
{
}

GaussBlur::~GaussBlur()
{
    // Pointers are still null here if the blur never ran, or if its textures could not be made.
    engine::safeRelease(_source_texture);
    engine::safeRelease(_h_texture);
    engine::safeRelease(_v_texture);
    engine::safeRelease(_target_texture);
    engine::safeRelease(_h_state);
    engine::safeRelease(_v_state);
}

void GaussBlur::setRadius(int radius)
{
    _radius = std::clamp(radius, 0, kMaxRadius);
    // Does nothing before the textures exist; build computes the weights itself once they do.
    // Later on, the new radius counts from the next process.
    computeWeights();
}

// Leaves either all four textures or none, so the other methods need to test only the source
// texture. The two program states are kept even when the textures fail, and the null checks keep a
// later attempt from making them again.
void GaussBlur::build(ViewNode* node)
{
    if (!_h_state)
        _h_state = makeState("ms_blur_h_nomvp");
    if (!_v_state)
        _v_state = makeState("ms_blur_v_nomvp");
    engine::Size s = nodeSize(node);
    // A zoom of zero or less counts as 1 here, which keeps the sizes and the sprite scales below
    // finite.
    float zoom = _zoom > 0 ? _zoom : 1;
    auto make = [](float w, float h) {
        engine::RenderTexture* texture = makeTexture(w, h);
        if (texture) {
            // Smoothing matters for the result: computeWeights merges two neighbouring pixels into
            // one sample between them, and only linear filtering returns their mix there. Clamping
            // makes samples beyond the border repeat the edge pixel instead of wrapping to the
            // opposite side.
            texture->getSprite()->getTexture()->setAntiAliasTexParameters();
            texture->getSprite()->getTexture()->setClampToEdge(true);
        }
        return texture;
    };
    _source_texture = make(s.width, s.height);
    _h_texture = make(s.width / zoom, s.height / zoom);
    _v_texture = make(s.width / zoom, s.height / zoom);
    _target_texture = make(s.width / zoom, s.height / zoom);
    if (!_source_texture || !_h_texture || !_v_texture || !_target_texture) {
        engine::safeRelease(_source_texture);
        engine::safeRelease(_h_texture);
        engine::safeRelease(_v_texture);
        engine::safeRelease(_target_texture);
        return;
    }
    // The source sprite shrinks to fill the reduced textures, and the target sprite grows back to
    // the node's size. For a node 400 wide at zoom 4, the reduced textures are 100 wide and the
    // scales are 0.25 and 4.
    _source_texture->getSprite()->setScale(1 / zoom);
    _target_texture->getSprite()->setScale(zoom);
    computeWeights();
}

// Takes Gaussian-like weights from row n = 2r + 4 of the binomial coefficients, leaving out the
// two smallest at each end. The 2r + 1 that remain, k = 2 to n - 2, are divided by their sum, so
// the centre weight plus twice the others is 1. Pairs of neighbours are merged into one sample,
// which nearly halves the texture reads.
void GaussBlur::computeWeights()
{
    if (!_source_texture)
        return;
    float width = float(_source_texture->getSprite()->getTexture()->getPixelsWide());
    float height = float(_source_texture->getSprite()->getTexture()->getPixelsHigh());
    if (width <= 0 || height <= 0)
        return;
    int r = _radius;
    int n = 2 * r + 4;
    BinomialCoefficient* bin = BinomialCoefficient::singleton();
    // The row has to be calculated before b reads from it. The largest one needed is 64, at radius
    // 30.
    bin->calculateTo(n);
    auto b = [bin, n](int k) { return double(bin->get(n, k)); };
    // For radius 4, n is 12 and the centre is b(6) = 924. The sum is 924 + 2 × (66 + 220 + 495 +
    // 792) = 4070, and the centre weight is 924 / 4070, about 0.227.
    double sum = b(r + 2);
    for (int k = 2; k <= r + 1; ++k)
        sum += 2 * b(k);
    // Clears what a larger radius left behind, since the loop below fills only the entries the
    // current radius uses.
    _weights.fill(0);
    _h_offsets.fill(0);
    _v_offsets.fill(0);
    _weights[0] = float(b(r + 2) / sum);
    for (int j = 0; j < r / 2; ++j) {
        // Each turn merges the pixels at distances 2j + 1 and 2j + 2 from the centre. For radius 4
        // and j = 0 these are 792 and 495, with a merged weight of 1287 / 4070, about 0.316.
        double a = b(r + 1 - 2 * j), c = b(r - 2 * j);
        _weights[std::size_t(j + 1)] = float((a + c) / sum);
        // The sample sits between the two pixels, nearer the heavier one, so that linear filtering
        // mixes them in the ratio a to c. With 792 and 495 it is (792 + 2 × 495) / 1287, about
        // 1.385 pixels from the centre.
        double o = (a * (2 * j + 1) + c * (2 * j + 2)) / (a + c);
        // Offsets are fractions of the texture. The width is that of the full-size source, so the
        // zoom turns one step into one pixel of the reduced copy: 4 × 1.385 / 400 equals 1.385 /
        // 100.
        _h_offsets[std::size_t(j + 1)] = float(_zoom * o / width);
        _v_offsets[std::size_t(j + 1)] = float(_zoom * o / height);
    }
    // An odd radius leaves its outermost pixel without a partner, so that one gets a sample of its
    // own. For radius 3 the loop merges distances 1 and 2 into entry 1, and entry 2 takes distance
    // 3 with weight 45 / 1002.
    if (r % 2 == 1) {
        std::size_t k = std::size_t(r / 2 + 1);
        _weights[k] = float(b(2) / sum);
        _h_offsets[k] = float(_zoom * r / width);
        _v_offsets[k] = float(_zoom * r / height);
    }
}

// Runs the whole blur for one frame. Afterwards the source texture holds the sharp image at full
// size and the target texture the blurred one at reduced size; drawMixed uses both.
bool GaussBlur::process(ViewNode* node, engine::Renderer* renderer)
{
    if (!_source_texture)
        build(node);
    if (!_source_texture)
        return false;
    if (_radius > 0) {
        int taps = getTaps();
        auto first
            = [taps](const std::array<float, kMaxTaps>& a) { return std::vector<float>(a.begin(), a.begin() + taps); };
        _h_state->setUniformInt("u_tap", taps);
        _h_state->setUniformFloats("u_offset", first(_h_offsets));
        _h_state->setUniformFloats("u_weight", first(_weights));
        _v_state->setUniformInt("u_tap", taps);
        _v_state->setUniformFloats("u_offset", first(_v_offsets));
        _v_state->setUniformFloats("u_weight", first(_weights));
    }
    drawChildrenInto(_source_texture, node, renderer);
    auto pass = [renderer](engine::RenderTexture* from, engine::RenderTexture* into) {
        into->beginWithClear(0, 0, 0, 0, 0, 0);
        from->getSprite()->visit(renderer, engine::Mat4::identity(), 1);
        into->end();
    };
    // A texture's program takes effect when its sprite is drawn into the next texture. So
    // _h_texture receives the reduced image not yet blurred, _v_texture the horizontally blurred
    // one, and _target_texture the one blurred both ways. The order of the three passes can't
    // change, as each reads what the one before wrote.
    pass(_source_texture, _h_texture);
    _h_texture->getSprite()->setGLProgramState(_h_state);
    pass(_h_texture, _v_texture);
    _v_texture->getSprite()->setGLProgramState(_v_state);
    pass(_v_texture, _target_texture);
    return true;
}

// Another camera

RenderEffect::~RenderEffect()
{
    engine::safeRelease(_render_texture);
}

void RenderEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    if (!_render_texture) {
        _render_texture = makeRenderTexture(node);
        // Without the texture the children appear under the current camera, since the camera mask
        // is set only on the sprite.
        if (!_render_texture) {
            drawPlain(node, renderer, transform);
            return;
        }
        _render_texture->getSprite()->setBlendFunc(engine::BlendFunc { 1, 0x0303 });
        _render_texture->getSprite()->getTexture()->setAntiAliasTexParameters();
    }
    engine::Sprite* sprite = _render_texture->getSprite();
    // Set every frame, so changes to the node's colour, opacity or the chosen camera show in the
    // next one. Camera 0 is drawn with mask 1.
    sprite->setColor(node->getDisplayedColor());
    sprite->setOpacity(node->getDisplayedOpacity());
    sprite->setCameraMask((unsigned short)(_camera == 0 ? 1 : _camera), true);
    drawChildrenInto(_render_texture, node, renderer);
    drawSprite(_render_texture, renderer, transform);
}

// Billboard

BillboardEffect::~BillboardEffect()
{
    engine::safeRelease(_render_texture);
    engine::safeRelease(_billboard);
    engine::safeRelease(_program_state);
}

void BillboardEffect::setTransparent(bool on)
{
    _transparent = on;
    // Before the first frame there is no billboard yet; process then hands it the stored value.
    if (_billboard)
        _billboard->setTransparent(on);
}

void BillboardEffect::setProgress(float progress)
{
    _progress = clamp01(progress);
}

void BillboardEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4&, uint32_t)
{
    if (!_render_texture) {
        _render_texture = makeRenderTexture(node);
        // Returns without drawing. The billboard stays null, and render takes that as its sign to
        // draw the children directly.
        if (!_render_texture)
            return;
        // A negative global order puts the filling of the texture ahead of drawing at order 0 or
        // above, such as a billboard that shows this texture.
        _render_texture->setGlobalZOrder(-1);
        _render_texture->getSprite()->setBlendFunc(engine::BlendFunc { 0x0302, 0x0303 });
        _program_state = makeState("ms_progress_nomvp");
        _program_state->setUniformFloat("u_alpha", 0.015686275f);
        _billboard = engine::BillBoard::create(engine::BillBoard::Mode::VIEW_PLANE_ORIENTED);
        // The billboard is not added to the scene as a child, so this reference keeps it alive
        // between frames.
        _billboard->retain();
        _billboard->setTexture(_render_texture->getSprite()->getTexture());
        _billboard->getTexture()->setAntiAliasTexParameters();
        _billboard->setGLProgramState(_program_state);
        _billboard->setTransparent(_transparent);
        // The billboard uses the bare texture instead of the render texture's own sprite, and a
        // rendered image is stored bottom row first, so it has to be turned over.
        _billboard->setFlippedY(true);
        _billboard->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        engine::Size s = node->getContentSize();
        // Centred on the node as it was in this first frame.
        _billboard->setPosition(s.width / 2, s.height / 2);
        _billboard->setBlendFunc(engine::BlendFunc { 0x0302, 0x0303 });
    }
    engine::Sprite* sprite = _render_texture->getSprite();
    sprite->setColor(node->getDisplayedColor());
    sprite->setOpacity(node->getDisplayedOpacity());
    drawChildrenInto(_render_texture, node, renderer);
}

void BillboardEffect::render(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    if (!_billboard) {
        drawPlain(node, renderer, transform);
        return;
    }
    // Switches depth writing on just before the billboard and off again after it. Both are queued
    // as commands because the billboard, too, is drawn only when the renderer works through its
    // queue; a direct call here would come too early.
    if (_transparent) {
        _depth_on_command.label = "depth on";
        _depth_on_command.func = [renderer] { renderer->setDepthWrite(true); };
        _depth_on_command.init(node->getGlobalZOrder());
        // The queue gets a pointer, so the command is a member of the effect and not a local that
        // would be gone by then.
        renderer->addCommand(&_depth_on_command);
    }
    // The shader receives the remaining part: progress 1 gives 0, and progress 0.25 gives 0.75.
    _program_state->setUniformFloat("u_rate", 1 - _progress);
    _billboard->setColor(node->getDisplayedColor());
    _billboard->setOpacity(node->getDisplayedOpacity());
    _billboard->visit(renderer, transform, 1);
    if (_transparent) {
        _depth_off_command.label = "depth off";
        _depth_off_command.func = [renderer] { renderer->setDepthWrite(false); };
        _depth_off_command.init(node->getGlobalZOrder());
        renderer->addCommand(&_depth_off_command);
    }
}

// White and grey

WhiteEffect::~WhiteEffect()
{
    engine::safeRelease(_render_texture);
}

void WhiteEffect::setRate(float rate)
{
    _rate = clamp01(rate);
}

void WhiteEffect::setAlpha(float alpha)
{
    _alpha = clamp01(alpha);
}

void WhiteEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4&, uint32_t)
{
    if (!_render_texture) {
        _render_texture = makeRenderTexture(node);
        if (!_render_texture)
            return;
        _render_texture->getSprite()->setBlendFunc(engine::BlendFunc { 0x0302, 0x0303 });
        engine::GLProgramState* state = engine::GLProgramState::create(GetCustomProgram("ms_white_nomvp"));
        _render_texture->getSprite()->setGLProgramState(state);
    }
    // The state is fetched from the sprite each frame, so the effect keeps no pointer of its own.
    // Setting both values here lets the setters simply store theirs.
    engine::GLProgramState* state = _render_texture->getSprite()->getGLProgramState();
    state->setUniformFloat("f_rate", _rate);
    state->setUniformFloat("f_alpha", _alpha);
    drawChildrenInto(_render_texture, node, renderer);
}

void WhiteEffect::render(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    // A null texture means that process could not make one this frame.
    if (_render_texture)
        drawSprite(_render_texture, renderer, transform);
    else
        drawPlain(node, renderer, transform);
}

GrayEffect::~GrayEffect()
{
    engine::safeRelease(_render_texture);
}

void GrayEffect::setRate(float rate)
{
    _rate = clamp01(rate);
}

void GrayEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4&, uint32_t)
{
    if (!_render_texture) {
        _render_texture = makeRenderTexture(node);
        if (!_render_texture)
            return;
        _render_texture->getSprite()->setGLProgramState(
            engine::GLProgramState::create(GetCustomProgram("ms_gray_nomvp")));
    }
    // The rate goes to the shader each frame, so setRate needs only to store it.
    _render_texture->getSprite()->getGLProgramState()->setUniformFloat("f_rate", _rate);
    drawChildrenInto(_render_texture, node, renderer);
}

void GrayEffect::render(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    if (_render_texture)
        drawSprite(_render_texture, renderer, transform);
    else
        drawPlain(node, renderer, transform);
}

// Blur users

namespace
{

// The blurred target drawn through the mixing program, with the sharp source beside it.
void drawMixed(GaussBlur& blur, engine::GLProgramState*& state, const char* program, ViewNode* node,
    engine::Renderer* renderer, const engine::Mat4& transform, const std::function<void(engine::GLProgramState*)>& set)
{
    // The blur comes first because the uniforms and the sprite below use its textures, which exist
    // only after it succeeds.
    if (!blur.process(node, renderer)) {
        drawPlain(node, renderer, transform);
        return;
    }
    // The state is a reference to the calling effect's own member, so it is made once per effect
    // and released in that effect's destructor.
    if (!state)
        state = makeState(program);
    state->setUniformTexture("u_src_tex", textureId(blur.getSourceRenderTexture()));
    set(state);
    engine::Sprite* sprite = blur.getTargetRenderTexture()->getSprite();
    // The target sprite, already scaled up to the node's size, supplies the blurred image as the
    // program's main texture.
    sprite->setGLProgramState(state);
    sprite->visit(renderer, transform, 1);
}

} // namespace

BlurEffect::~BlurEffect()
{
    engine::safeRelease(_mix_state);
}

void BlurEffect::setRate(float rate)
{
    _rate = clamp01(rate);
}

void BlurEffect::setGrayRate(float rate)
{
    _gray_rate = clamp01(rate);
}

void BlurEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    drawMixed(_blur, _mix_state, "ms_texgraymix_nomvp", node, renderer, transform, [this](engine::GLProgramState* s) {
        s->setUniformFloat("u_rate", _rate);
        s->setUniformFloat("u_gray", _gray_rate);
    });
}

AreaBlurEffect::~AreaBlurEffect()
{
    engine::safeRelease(_alpha_texture);
    engine::safeRelease(_mix_state);
}

void AreaBlurEffect::setAlphaTexture(engine::Texture2D* texture)
{
    // The effect holds a reference to the texture, which its destructor gives back.
    engine::assignRef(_alpha_texture, texture);
}

void AreaBlurEffect::setRate(float rate)
{
    _rate = clamp01(rate);
}

void AreaBlurEffect::setGrayRate(float rate)
{
    _gray_rate = clamp01(rate);
}

void AreaBlurEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    drawMixed(_blur, _mix_state, "ms_advtexmix_nomvp", node, renderer, transform, [this](engine::GLProgramState* s) {
        s->setUniformFloat("u_rate", _rate);
        s->setUniformFloat("u_gray", _gray_rate);
        // Read each frame, so a replaced mask texture shows from the next frame on. Without one
        // the program gets 0.
        s->setUniformTexture("u_alpha_tex", _alpha_texture ? _alpha_texture->getName() : 0);
    });
}

BloomEffect::BloomEffect()
    : _blur(4, 4.0f)
{
}

BloomEffect::~BloomEffect()
{
    engine::safeRelease(_mix_state);
}

void BloomEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    drawMixed(_blur, _mix_state, "ms_bloom_nomvp", node, renderer, transform,
        [this](engine::GLProgramState* s) { s->setUniformFloat("u_intensity", _intensity); });
}

OutlineEffect::OutlineEffect()
    : _blur(4, 2.0f)
{
}

OutlineEffect::~OutlineEffect()
{
    engine::safeRelease(_mix_state);
}

void OutlineEffect::setOutlineColor(const engine::Color4B& color)
{
    // Bytes become fractions for the shader: 51 turns into 0.2 and 255 into 1.
    _outline_color = { { color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f } };
}

void OutlineEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    drawMixed(_blur, _mix_state, "ms_outline_nomvp", node, renderer, transform, [this](engine::GLProgramState* s) {
        s->setUniformFloats("u_ol_color", std::vector<float>(_outline_color.begin(), _outline_color.end()));
    });
}

// Single-pass effects drawn in process

namespace
{

// Makes the texture and its program state on the first call and returns the same texture
// afterwards. Pass kept when the effect sets uniforms through its own pointer; it then holds a
// reference that it must release. Null means the texture could not be made, and kept is left as it
// was.
engine::RenderTexture* singlePassTexture(ViewNode* node, engine::RenderTexture*& texture, engine::GLProgramState** kept,
    const char* program, const std::function<void()>& built = nullptr)
{
    if (!texture) {
        texture = makeRenderTexture(node);
        if (!texture)
            return nullptr;
        engine::GLProgramState* state = engine::GLProgramState::create(GetCustomProgram(program));
        texture->getSprite()->setGLProgramState(state);
        if (kept) {
            state->retain();
            *kept = state;
        }
        // Runs once, after the texture and kept are filled in, because the callbacks of the motion
        // blur and the ripple use them.
        if (built)
            built();
    }
    return texture;
}

void drawPass(engine::RenderTexture* texture, ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform)
{
    drawChildrenInto(texture, node, renderer);
    drawSprite(texture, renderer, transform);
}

} // namespace

ClockEffect::~ClockEffect()
{
    engine::safeRelease(_render_texture);
}

void ClockEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    if (!singlePassTexture(node, _render_texture, nullptr, "ms_countdown_nomvp")) {
        drawPlain(node, renderer, transform);
        return;
    }
    // Progress 0 to 1 becomes 0 to 4, so a quarter of the way gives 1.
    _render_texture->getSprite()->getGLProgramState()->setUniformFloat("f_theta", _progress * 4);
    drawPass(_render_texture, node, renderer, transform);
}

MotionBlurEffect::~MotionBlurEffect()
{
    engine::safeRelease(_render_texture);
    engine::safeRelease(_program_state);
}

void MotionBlurEffect::setVelocity(const engine::Vec2& velocity)
{
    _velocity = velocity;
    // Before the first frame this has no state to write to; process calls updateUniforms itself
    // once the state is made.
    updateUniforms();
}

void MotionBlurEffect::updateUniforms()
{
    // While the effect is disabled the uniforms keep their last values. A state implies a texture,
    // as singlePassTexture makes the texture first, so the size can be read below.
    if (!_program_state || !isEnabled())
        return;
    // The blur trails against the movement, over a vector an eighth of the velocity long. Its
    // larger side, truncated, gives the number of extra samples.
    engine::Vec2 b(_velocity.x * -0.125f, _velocity.y * -0.125f);
    int c = int(std::max(std::fabs(b.x), std::fabs(b.y)));
    // Speeds from 4 to just under 8 enable the effect but give no whole sample: (5, 0) becomes
    // -0.625 and c = 0. The image is then drawn with full weight, and the division by c below is
    // avoided.
    if (c < 1) {
        _program_state->setUniformFloats("v_ins", { 0, 0 });
        _program_state->setUniformInt("i_num", 0);
        _program_state->setUniformFloat("f_weight", 1);
        return;
    }
    c = std::min(c, 15);
    engine::Size s = _render_texture->getSprite()->getContentSize();
    // The total reach doesn't depend on c, so the cap at 15 only spaces the samples wider.
    // Velocity (80, 0) gives c = 10, a step of -2 / width and a weight of 1 / 11; velocity (200,
    // 0) gives 25, capped to 15, and a step of -50 / (15 × width).
    _program_state->setUniformFloats("v_ins", { 2 * b.x / (s.width * c), 2 * b.y / (s.height * c) });
    _program_state->setUniformInt("i_num", c);
    _program_state->setUniformFloat("f_weight", 1.0f / float(c + 1));
}

void MotionBlurEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    if (!singlePassTexture(
            node, _render_texture, &_program_state, "ms_motion_blur_nomvp", [this] { updateUniforms(); })) {
        drawPlain(node, renderer, transform);
        return;
    }
    drawPass(_render_texture, node, renderer, transform);
}

CircleBlurEffect::~CircleBlurEffect()
{
    engine::safeRelease(_render_texture);
    engine::safeRelease(_program_state);
}

void CircleBlurEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    if (!singlePassTexture(node, _render_texture, &_program_state, "ms_circle_blur_nomvp")) {
        drawPlain(node, renderer, transform);
        return;
    }
    engine::Size s = nodeSize(node);
    _program_state->setUniformFloats("v_center", { _center.x, _center.y });
    // Turns the step from pixels into a fraction of the longer side: 1 pixel on a 512 by 256 node
    // is 1 / 512.
    _program_state->setUniformFloat("f_ins", _pixel_step / std::max(s.width, s.height));
    _program_state->setUniformFloat("f_mlen", _max_pixel);
    drawPass(_render_texture, node, renderer, transform);
}

WarpEffect::~WarpEffect()
{
    engine::safeRelease(_render_texture);
    engine::safeRelease(_program_state);
}

void WarpEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    if (!singlePassTexture(node, _render_texture, &_program_state, "ms_warp_nomvp")) {
        drawPlain(node, renderer, transform);
        return;
    }
    // Degrees become radians: 90 gives about 1.571.
    _program_state->setUniformFloat("f_dtheta", _rotate_angle * 0.017453292f);
    _program_state->setUniformFloats("v_center", { _center.x, _center.y });
    drawPass(_render_texture, node, renderer, transform);
}

RippleEffect::~RippleEffect()
{
    engine::safeRelease(_render_texture);
    engine::safeRelease(_program_state);
}

void RippleEffect::process(ViewNode* node, engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    // The callback sets the window's proportions once, with the shorter side as 1: 1280 by 720
    // gives 1.778 and 1. Later changes of the window size are not followed.
    const bool built = singlePassTexture(node, _render_texture, &_program_state, "ms_ripple_nomvp", [this] {
        engine::Size w = engine::Director::getInstance()->getWinSize();
        float shorter = std::min(w.width, w.height);
        if (shorter <= 0)
            shorter = 1;
        _program_state->setUniformFloats("v_resolution", { w.width / shorter, w.height / shorter });
    });
    if (!built) {
        drawPlain(node, renderer, transform);
        return;
    }
    _program_state->setUniformFloat("f_frequency", _frequency);
    _program_state->setUniformFloat("f_amplitude", _amplitude);
    _program_state->setUniformFloat("f_wave_width", _wave_width);
    _program_state->setUniformFloat("f_cur_wave_dis", _cur_wave_dis);
    // The time is whatever setTime last stored; nothing here moves it on, so the ripple stands
    // still unless the owner keeps setting it.
    _program_state->setUniformFloat("f_time", _time);
    drawPass(_render_texture, node, renderer, transform);
}
