#include "mylib/component/FanNode.h"

#include <cmath>

namespace
{

const float kPi = 3.14159265358979f;

} // namespace

FanNode* FanNode::createWithSegment(int segments)
{
    auto* fan = new FanNode();
    if (fan->initWithSegment(segments)) {
        fan->autorelease();
        return fan;
    }
    delete fan;
    return nullptr;
}

bool FanNode::initWithSegment(int segments)
{
    MYLIB_CHECK_RETURN(Super::init(), false);
    // One segment would leave the arc without a step between its ends.
    MYLIB_CHECK_RETURN(segments >= 2 && segments <= 4096, false);
    _points.assign(std::size_t(segments) + 1, engine::Vec2());
    _draw_node = engine::DrawNode::create();
    addChild(_draw_node);
    _dirty = true;
    return true;
}

void FanNode::setClockwise(bool on)
{
    _clockwise = on;
    _dirty = true;
}

void FanNode::setRadius(float radius)
{
    _radius = radius;
    _dirty = true;
}

void FanNode::setStartAngle(float degrees)
{
    _start_angle = degrees;
    _dirty = true;
}

void FanNode::setFillAngle(float degrees)
{
    _fill_angle = degrees;
    _dirty = true;
}

void FanNode::setFanColor(const engine::Color4B& color)
{
    _fan_color = color;
    _dirty = true;
}

void FanNode::update(float dt)
{
    Super::update(dt);
    if (!_dirty)
        return;
    int segments = int(_points.size()) - 1;
    float s = _clockwise ? -1.0f : 1.0f;
    _points[0] = engine::Vec2();
    for (int i = 0; i < segments; ++i) {
        float angle = _start_angle * kPi / 180 + s * (_fill_angle / float(segments - 1)) * kPi / 180 * float(i);
        _points[std::size_t(i) + 1] = engine::Vec2(std::cos(angle) * _radius, std::sin(angle) * _radius);
    }
    _draw_node->clear();
    _draw_node->drawSolidPoly(_points,
        engine::Color4F(_fan_color.r / 255.0f, _fan_color.g / 255.0f, _fan_color.b / 255.0f, _fan_color.a / 255.0f));
    _dirty = false;
}
