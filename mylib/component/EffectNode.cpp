#include "mylib/component/EffectNode.h"

#include <cstdio>

EffectNode* EffectNode::create()
{
    return engine::createWithInit<EffectNode>();
}

EffectNode::~EffectNode()
{
    engine::safeRelease(_effect);
}

void EffectNode::setEffect(MyEffect* effect)
{
    engine::assignRef(_effect, effect);
}

void EffectNode::setEnabled(bool on)
{
    _enabled = on;
}

template <class T> T* EffectNode::effectOfKind()
{
    if (T* same = dynamic_cast<T*>(_effect))
        return same;
    T* effect = createEffect<T>();
    setEffect(effect);
    return effect;
}

void EffectNode::setGray(float rate)
{
    if (rate <= 0 && !_effect)
        return;
    if (GrayEffect* e = effectOfKind<GrayEffect>())
        e->setRate(rate);
    setEnabled(true);
}

void EffectNode::setWhite(float rate, float alpha)
{
    if (rate <= 0 && !_effect)
        return;
    if (WhiteEffect* e = effectOfKind<WhiteEffect>()) {
        e->setRate(rate);
        e->setAlpha(alpha);
    }
    setEnabled(true);
}

void EffectNode::setBlur(float rate, int radius, float grayRate, float zoom)
{
    if (BlurEffect* e = effectOfKind<BlurEffect>()) {
        e->setRate(rate);
        e->setRadius(radius);
        e->setGrayRate(grayRate);
        e->setZoom(zoom);
    }
    setEnabled(true);
}

void EffectNode::setBloom(float intensity, int radius)
{
    if (BloomEffect* e = effectOfKind<BloomEffect>()) {
        e->setIntensity(intensity);
        e->setRadius(radius);
    }
    setEnabled(true);
}

void EffectNode::setOutline(const engine::Color4B& color, int radius, float zoom)
{
    if (OutlineEffect* e = effectOfKind<OutlineEffect>()) {
        e->setOutlineColor(color);
        e->setRadius(radius);
        e->setZoom(zoom);
    }
    setEnabled(true);
}

void EffectNode::setRender(int camera)
{
    if (RenderEffect* e = effectOfKind<RenderEffect>())
        e->setCamera(camera);
    setEnabled(true);
}

void EffectNode::setBillboard(bool transparent)
{
    if (BillboardEffect* e = effectOfKind<BillboardEffect>())
        e->setTransparent(transparent);
    setEnabled(true);
}

void EffectNode::setAreaBlur(engine::Texture2D* alphaTexture, int radius, float rate, float grayRate, float zoom)
{
    if (AreaBlurEffect* e = effectOfKind<AreaBlurEffect>()) {
        e->setRadius(radius);
        e->setRate(rate);
        e->setGrayRate(grayRate);
        e->setZoom(zoom);
        e->setAlphaTexture(alphaTexture);
    }
    setEnabled(true);
}

void EffectNode::setClock(float progress)
{
    if (ClockEffect* e = effectOfKind<ClockEffect>())
        e->setProgress(progress);
    setEnabled(true);
}

void EffectNode::setMotionBlur(const engine::Vec2& velocity)
{
    if (MotionBlurEffect* e = effectOfKind<MotionBlurEffect>())
        e->setVelocity(velocity);
    setEnabled(true);
}

void EffectNode::setCircleBlur(const engine::Vec2& center, float pixelStep, float maxPixel)
{
    if (CircleBlurEffect* e = effectOfKind<CircleBlurEffect>()) {
        e->setCenter(center);
        e->setPixelStep(pixelStep);
        e->setMaxPixel(maxPixel);
    }
    setEnabled(true);
}

void EffectNode::setWarp(float angle, const engine::Vec2& center)
{
    if (WarpEffect* e = effectOfKind<WarpEffect>()) {
        e->setRotateAngle(angle);
        e->setCenter(center);
    }
    setEnabled(true);
}

void EffectNode::setRipple(float amplitude, float frequency, float time, float waveWidth, float curWaveDis)
{
    if (RippleEffect* e = effectOfKind<RippleEffect>()) {
        e->setAmplitude(amplitude);
        e->setFrequency(frequency);
        e->setTime(time);
        e->setWaveWidth(waveWidth);
        e->setCurWaveDis(curWaveDis);
    }
    setEnabled(true);
}

void EffectNode::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisible())
        return;
    if (!_enabled) {
        ViewNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!_effect || !_effect->isEnabled()) {
        ViewNode::visit(renderer, parentTransform, parentFlags | 1);
        return;
    }
    if (!_save_tests_command.func) {
        _save_tests_command.label = "save tests";
        _save_tests_command.func = [this, renderer] {
            _stencil_was_on = renderer->isStencilTestEnabled();
            _scissor_was_on = renderer->isScissorTestEnabled();
            if (_stencil_was_on)
                renderer->setStencilTest(false);
            if (_scissor_was_on)
                renderer->setScissorTest(false);
        };
        _restore_tests_command.label = "restore tests";
        _restore_tests_command.func = [this, renderer] {
            if (_stencil_was_on)
                renderer->setStencilTest(true);
            if (_scissor_was_on)
                renderer->setScissorTest(true);
        };
    }
    engine::Mat4 modelView = parentTransform * getNodeToParentTransform();
    _save_tests_command.init(getGlobalZOrder());
    _restore_tests_command.init(getGlobalZOrder());
    renderer->addCommand(&_save_tests_command);
    _effect->process(this, renderer, modelView, 1);
    renderer->addCommand(&_restore_tests_command);
    _effect->render(this, renderer, modelView, 1);
}

bool EffectNode::onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value)
{
    if (target != this)
        return false;
    if (name == "gray") {
        engine::Value::Type type = value.getType();
        bool number = type == engine::Value::Type::FLOAT || type == engine::Value::Type::DOUBLE
            || type == engine::Value::Type::INTEGER;
        setGray(number ? value.asFloat() : 0.0f);
        return true;
    }
    std::string text = value.getType() == engine::Value::Type::STRING ? value.asString() : std::string();
    if (name == "blur") {
        float rate = 0, gray = 0, zoom = 4.0f;
        int radius = 0;
        std::sscanf(text.c_str(), "%f,%d,%f,%f", &rate, &radius, &gray, &zoom);
        setBlur(rate, radius, gray, zoom);
        return true;
    }
    if (name == "bloom") {
        float intensity = 0;
        int radius = 0;
        std::sscanf(text.c_str(), "%f,%d", &intensity, &radius);
        setBloom(intensity, radius);
        return true;
    }
    if (name == "outline") {
        int r = 0, g = 0, b = 0, a = 255, radius = 4;
        float zoom = 2.0f;
        std::sscanf(text.c_str(), "%d,%d,%d,%d;%d,%f", &r, &g, &b, &a, &radius, &zoom);
        setOutline(engine::Color4B(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)), radius, zoom);
        return true;
    }
    if (name == "render") {
        int camera = 0;
        std::sscanf(text.c_str(), "%d", &camera);
        setRender(camera);
        return true;
    }
    if (name == "billboard") {
        setBillboard(value.getType() == engine::Value::Type::BOOLEAN && value.asBool());
        return true;
    }
    return ViewNode::onAssignCustomProperty(target, name, value);
}
