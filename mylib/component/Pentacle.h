// A value chart in the form of a regular polygon of 3 to 8 corners: each corner stretches out from
// the centre by its value, and its colour runs from the centre's colour to its own as its length
// grows toward the full length. Corner 1 points straight up, the others follow clockwise. It draws
// one closed triangle fan (its draw record names the fan's index count).
#pragma once

#include <array>

#include "engine/renderer.h"
#include "mylib/component/ViewNode.h"

class Pentacle : public ViewNode
{
public:
    static constexpr int MAX_EDGE = 8;

    static Pentacle* create(int edge);
    bool initWithEdge(int edge);

    virtual float getMaxLength() const { return _max_length; }
    virtual void setMaxLength(float length) { _max_length = length; }
    void setVertexWithColor(int index, float length, const engine::Color4B& color);
    void setVertexLength(int index, float length);
    void updateVertexColors(float progress);
    void runStretch(float duration);
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    int getEdge() const { return _edge; }
    engine::Vec2 getVertex(int index) const;
    const engine::Color4B& getVertexColor(int index) const { return _colors[std::size_t(index)]; }

private:
    void placeCorners(float progress);

    float _max_length = 100;
    int _edge = 0;
    std::array<float, MAX_EDGE + 1> _lengths {};
    std::array<engine::Vec2, MAX_EDGE + 1> _directions {};
    std::array<float, (MAX_EDGE + 1) * 3> _vertices {};
    std::array<engine::Color4B, MAX_EDGE + 1> _colors {};
    std::array<engine::Color4B, MAX_EDGE + 1> _target_colors {};
    std::array<uint8_t, MAX_EDGE + 2> _indices {};
};
