// Drawing made at run time. A render texture is an off-screen image of a given size: what is visited
// between begin and end is recorded as drawn into it (its target number), and its sprite shows the
// result. A draw node keeps the shapes it was asked to draw (dots, segments, polygons, circles) so
// that tests can read them; its draw record names the number of shapes.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/sprite.h"

namespace engine
{

class RenderTexture : public Node
{
public:
    enum class PixelFormat { RGBA8888, RGB565 };
    // The longest side a render target can have, as the graphics driver allows.
    static constexpr int kMaxSide = 8192;
    // A depth-stencil buffer (24-bit depth, 8-bit stencil) comes with the colour when asked for.
    static RenderTexture* create(
        int width, int height, PixelFormat format = PixelFormat::RGBA8888, bool depthStencil = false);
    ~RenderTexture() override;
    // False for a size below 1 or above kMaxSide on either side.
    virtual bool initWithWidthAndHeight(int width, int height, PixelFormat format, bool depthStencil);

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // The same, clearing the depth and stencil buffers too.
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    void clear(float r, float g, float b, float a);
    void end();
    Sprite* getSprite() const { return _sprite; }
    int getTargetID() const { return _target_id; }
    PixelFormat getPixelFormat() const { return _format; }
    bool hasDepthStencil() const { return _depth_stencil; }
    // How many times the texture was begun and ended (a begin without its end is a fault).
    int getBeginCount() const { return _begins; }
    int getEndCount() const { return _ends; }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

private:
    Sprite* _sprite = nullptr;
    int _target_id = 0;
    PixelFormat _format = PixelFormat::RGBA8888;
    bool _depth_stencil = false;
    int _begins = 0;
    int _ends = 0;
    CustomCommand _begin;
    CustomCommand _clear;
    CustomCommand _end;
    GroupCommand _group;
    Color4F _clear_color;
};

class DrawNode : public Node
{
public:
    struct Shape {
        std::string kind; // "dot", "segment", "polygon", "circle", "rect"
        std::vector<Vec2> points;
        float radius = 0;
        Color4F fill;
        Color4F border;
        float border_width = 0;
    };

    static DrawNode* create();
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth, const Color4F& border);
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color) { drawPolygon(points, color, 0, color); }
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color)
    {
        drawPolygon({ a, b, c }, color, 0, color);
    }
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, const Color4F& color);
    void clear() { _shapes.clear(); }
    const std::vector<Shape>& getShapes() const { return _shapes; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    std::vector<Shape> _shapes;
};

} // namespace engine
