// A filled circular sector (a pie slice), the fill of the circular gauges: a polygon through the
// centre and an arc of points from the start angle over the fill angle, counter-clockwise unless
// told otherwise. It is rebuilt at most once a frame, only after a change. The arc needs at least
// two points, so a fan has at least two segments.
#pragma once

#include <vector>

#include "engine/drawing.h"
#include "mylib/component/ViewNode.h"

class FanNode : public ViewNode
{
public:
    static FanNode* createWithSegment(int segments);

    virtual bool getClockwise() const { return _clockwise; }
    virtual void setClockwise(bool on);
    virtual float getRadius() const { return _radius; }
    virtual void setRadius(float radius);
    virtual float getStartAngle() const { return _start_angle; }
    virtual void setStartAngle(float degrees);
    virtual float getFillAngle() const { return _fill_angle; }
    virtual void setFillAngle(float degrees);
    virtual const engine::Color4B& getFanColor() const { return _fan_color; }
    virtual void setFanColor(const engine::Color4B& color);
    void update(float dt) override;

    engine::DrawNode* getDrawNode() const { return _draw_node; }
    const std::vector<engine::Vec2>& getPoints() const { return _points; }

private:
    using Super = ViewNode;
    bool initWithSegment(int segments);

    bool _clockwise = false;
    float _radius = 0;
    float _start_angle = 0;
    float _fill_angle = 0;
    engine::Color4B _fan_color = engine::Color4B(255, 255, 255, 255);
    engine::DrawNode* _draw_node = nullptr;
    bool _dirty = true;
    std::vector<engine::Vec2> _points;
};
