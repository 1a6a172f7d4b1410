/*
 * Keeps a polygon's corners as unit directions scaled by their lengths, with slot 0 as the centre
 * in every array. Initialisation fixes the directions and the fan's index order, the setters store
 * lengths and target colours, and runStretch replays corners and colours from those stored values
 * as its progress runs.
 */
#include "mylib/component/Pentacle.h"

#include <cmath>

#include "engine/actions.h"
#include "mylib/component/CustomAction.h"

namespace
{

const float kPi = 3.14159265358979f;

} // namespace

Pentacle* Pentacle::create(int edge)
{
    auto* chart = new Pentacle();
    if (chart->initWithEdge(edge)) {
        chart->autorelease();
        return chart;
    }
    // A failed chart has not been autoreleased yet, so it is deleted directly.
    delete chart;
    return nullptr;
}

bool Pentacle::initWithEdge(int edge)
{
    MYLIB_CHECK_RETURN(edge >= 3 && edge <= MAX_EDGE, false);
    if (!ViewNode::init())
        return false;
    _edge = edge;
    for (int i = 0; i <= edge; ++i)
        _indices[std::size_t(i)] = uint8_t(i);
    // Repeating corner 1 closes the fan: 5 corners give 0,1,2,3,4,5,1, which is the edge + 2
    // indices that draw reports.
    _indices[std::size_t(edge) + 1] = 1;
    _directions[0] = engine::Vec2();
    for (int i = 1; i <= edge; ++i) {
        // Starts at 90 degrees and steps clockwise: with 4 corners, corner 2 lies at 0 degrees, to
        // the right.
        float a = kPi / 2 - float(i - 1) * 2 * kPi / float(edge);
        _directions[std::size_t(i)] = engine::Vec2(std::cos(a), std::sin(a));
    }
    return true;
}

engine::Vec2 Pentacle::getVertex(int index) const
{
    std::size_t i = std::size_t(index) * 3;
    return engine::Vec2(_vertices[i], _vertices[i + 1]);
}

void Pentacle::placeCorners(float progress)
{
    for (int i = 1; i <= _edge; ++i) {
        std::size_t k = std::size_t(i);
        _vertices[k * 3] = _directions[k].x * _lengths[k] * progress;
        _vertices[k * 3 + 1] = _directions[k].y * _lengths[k] * progress;
    }
}

// Index 0 sets the centre's colour; its zero direction keeps it at the origin whatever the length.
void Pentacle::setVertexWithColor(int index, float length, const engine::Color4B& color)
{
    if (index < 0 || index > _edge)
        return;
    std::size_t k = std::size_t(index);
    _lengths[k] = length;
    _vertices[k * 3] = _directions[k].x * length;
    _vertices[k * 3 + 1] = _directions[k].y * length;
    _colors[k] = color;
    _target_colors[k] = color;
    updateVertexColors(1);
}

void Pentacle::setVertexLength(int index, float length)
{
    if (index < 1 || index > _edge)
        return;
    setVertexWithColor(index, length, _target_colors[std::size_t(index)]);
}

void Pentacle::updateVertexColors(float progress)
{
    _colors[0] = _target_colors[0];
    const engine::Color4B& centre = _target_colors[0];
    for (int i = 1; i <= _edge; ++i) {
        std::size_t k = std::size_t(i);
        // With length 50, full length 100 and progress 1, f is 0.5, so a target of 200 over a
        // centre of 100 gives 150.
        float f = _max_length > 0 ? std::fmin(_lengths[k] / _max_length * progress, 1.0f) : 1.0f;
        auto mix = [f](uint8_t target, uint8_t base) { return uint8_t(f * float(target) + (1 - f) * float(base)); };
        const engine::Color4B& t = _target_colors[k];
        _colors[k] = engine::Color4B(mix(t.r, centre.r), mix(t.g, centre.g), mix(t.b, centre.b), mix(t.a, centre.a));
    }
}

void Pentacle::runStretch(float duration)
{
    // Two stretches at once would both write the same corners.
    stopAllActions();
    runAction(engine::EaseOut::create(CustomAction::create(duration,
                                          [this](engine::Node*, float t) {
                                              placeCorners(t);
                                              updateVertexColors(t);
                                          }),
        2.7f));
}

void Pentacle::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t)
{
    recordDraw(renderer, transform, "fan " + std::to_string(_edge + 2));
}
