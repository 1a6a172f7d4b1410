/*
 * Computes how a design area is scaled and placed inside a window frame, and holds a few
 * process-wide graphics settings. A change of the frame or of the design size runs the layout
 * again, which derives the scales and the viewport from both; a new design size is also passed on
 * to the director if one exists. Until a valid design size is set, the layout changes nothing.
 */
#include "engine/glview.h"

#include <algorithm>
#include <array>

#include "engine/director.h"

namespace engine
{

namespace
{
GLContextAttrs g_attrs;
std::array<uint32_t, 4> g_texture_key {};
bool g_texture_key_set = false;
} // namespace

GLView* GLView::createWithRect(const std::string& title, const Rect& frame)
{
    auto* view = new GLView();
    view->_title = title;
    view->_frame = frame.size;
    view->autorelease();
    return view;
}

GLView* GLView::create(const std::string& title)
{
    return createWithRect(title, Rect(0, 0, 750, 1334));
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs)
{
    g_attrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return g_attrs;
}

void GLView::setFrameSize(float width, float height)
{
    _frame = Size(width, height);
    layout();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width <= 0 || height <= 0)
        return;
    _design = Size(width, height);
    _policy = policy;
    layout();
    if (Director* director = Director::instanceIfAny())
        director->setWinSize(_design);
}

void GLView::layout()
{
    if (_design.width <= 0 || _design.height <= 0)
        return;
    _scale_x = _frame.width / _design.width;
    _scale_y = _frame.height / _design.height;
    // For a frame of 800 by 1000 and a design of 400 by 400 the ratios are 2 and 2.5. SHOW_ALL
    // takes 2 and gives an 800 by 800 viewport at (0, 100); NO_BORDER takes 2.5 and gives 1000 by
    // 1000 at (-100, 0), cut off at the sides.
    switch (_policy) {
    case ResolutionPolicy::SHOW_ALL:
        _scale_x = _scale_y = std::min(_scale_x, _scale_y);
        break;
    case ResolutionPolicy::NO_BORDER:
        _scale_x = _scale_y = std::max(_scale_x, _scale_y);
        break;
    default:
        break;
    }
    const float width = _design.width * _scale_x;
    const float height = _design.height * _scale_y;
    _viewport = Rect((_frame.width - width) / 2, (_frame.height - height) / 2, width, height);
}

void setTextureArchiveKey(uint32_t k1, uint32_t k2, uint32_t k3, uint32_t k4)
{
    g_texture_key = { k1, k2, k3, k4 };
    g_texture_key_set = true;
}

bool hasTextureArchiveKey()
{
    return g_texture_key_set;
}

} // namespace engine
