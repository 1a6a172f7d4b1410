/*
 * Records drawing into an off-screen target and collects simple shapes for drawing. A render
 * texture is used as begin, then visits of other nodes, then end; the visits fill a command group
 * that sits between the target's begin and end commands. Its own visit later shows the resulting
 * image through a sprite. The draw node stores its shapes and reports them in a single draw per
 * visit.
 */
#include "engine/drawing.h"

#include "engine/director.h"

namespace engine
{

namespace
{

int g_next_target = 1;

} // namespace

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, bool depthStencil)
{
    auto* texture = new RenderTexture();
    // init has not succeeded and the object is not in the pool yet, so it is deleted directly and
    // the caller gets null.
    if (!texture->initWithWidthAndHeight(width, height, format, depthStencil)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat format, bool depthStencil)
{
    // The size is checked before init runs; a side must be from 1 to kMaxSide.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !init())
        return false;
    _format = format;
    _depth_stencil = depthStencil;
    // Each successful pass takes a new number, which also makes the texture's cache name unique,
    // such as render-texture-1 and then render-texture-2.
    _target_id = g_next_target++;
    Texture2D* image
        = TextureCache::getInstance()->addTexture("render-texture-" + std::to_string(_target_id), width, height);
    safeRelease(_sprite);
    _sprite = Sprite::createWithTexture(image);
    // The sprite is not a child of this node, so it needs a reference of its own, which the
    // destructor releases.
    _sprite->retain();
    _sprite->setFlippedY(true);
    setContentSize(Size(float(width), float(height)));
    return true;
}

RenderTexture::~RenderTexture()
{
    safeRelease(_sprite);
}

// Must be paired with end, which pops the group pushed here. The begin command is added before the
// push and so stays outside the group.
void RenderTexture::begin()
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    ++_begins;
    _begin.init(_global_z_order);
    _begin.label = "target";
    // The target id is read through this when the command runs, so the texture must still exist at
    // rendering.
    _begin.func = [renderer, this] { renderer->beginTarget(_target_id); };
    renderer->addCommand(&_begin);
    _group.init(_global_z_order);
    renderer->addCommand(&_group);
    renderer->pushGroup(&_group);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    begin();
    clear(r, g, b, a);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float, int)
{
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a)
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    _clear_color = Color4F(r, g, b, a);
    _clear.init(_global_z_order);
    _clear.label = "target";
    // The colour is read from the member when the command runs, not captured at this call.
    _clear.func = [renderer, this] { renderer->clearTarget(_clear_color); };
    renderer->addCommand(&_clear);
}

void RenderTexture::end()
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    ++_ends;
    // The group is popped first so that the end command follows it in the outer queue and does not
    // become part of it.
    renderer->popGroup();
    _end.init(_global_z_order);
    _end.label = "target";
    _end.func = [renderer] { renderer->endTarget(); };
    renderer->addCommand(&_end);
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_visible)
        return;
    Mat4 transform = parentTransform * getNodeToParentTransform();
    // The sprite gets the combined transform, while Node::visit gets the parent's because it
    // applies this node's own transform itself.
    _sprite->visit(renderer, transform, parentFlags);
    Node::visit(renderer, parentTransform, parentFlags);
}

DrawNode* DrawNode::create()
{
    return createWithInit<DrawNode>();
}

// The shape values are kind, points, radius, fill, border colour and border width; a dot has no
// border, so its width is 0.
void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color)
{
    _shapes.push_back(Shape { "dot", { position }, radius, color, color, 0 });
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color)
{
    _shapes.push_back(Shape { "segment", { from, to }, radius, color, color, 0 });
}

void DrawNode::drawPolygon(
    const std::vector<Vec2>& points, const Color4F& fill, float borderWidth, const Color4F& border)
{
    _shapes.push_back(Shape { "polygon", points, 0, fill, border, borderWidth });
}

// Two opposite corners give four points in order round the box: (10, 20) and (110, 70) become (10,
// 20), (110, 20), (110, 70), (10, 70). The colour goes to the border, with width 1.
void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color)
{
    _shapes.push_back(
        Shape { "rect", { origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y) }, 0,
            Color4F(), color, 1 });
}

// Unlike a dot, a circle uses its colour for a border of width 1 and not for the fill.
void DrawNode::drawCircle(const Vec2& center, float radius, const Color4F& color)
{
    _shapes.push_back(Shape { "circle", { center }, radius, Color4F(), color, 1 });
}

// Shapes stay stored after drawing, so each visit reports them all: three shapes give the text "3
// shapes". An empty node records nothing.
void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!_shapes.empty())
        recordDraw(renderer, transform, std::to_string(_shapes.size()) + " shapes");
}

} // namespace engine
