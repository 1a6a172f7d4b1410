// The engine's GL view, headless: a frame of a size in pixels and the design resolution that the
// game lays itself out on. With the show-all policy the whole design area stays visible, scaled by
// the smaller of the ratios frame / design, centred, with bands on the other axis. Setting the
// design resolution makes it the director's window size. The GL context attributes are what the
// app asks for before the view is made; the stand-in keeps them for whoever reads them.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine
{

struct GLContextAttrs {
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

class GLView : public Ref
{
public:
    // A view with a title and a frame in pixels (the host's window: 750 by 1334 unless it says).
    static GLView* createWithRect(const std::string& title, const Rect& frame);
    static GLView* create(const std::string& title);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    const std::string& getViewName() const { return _title; }
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frame; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _design; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    float getScaleX() const { return _scale_x; }
    float getScaleY() const { return _scale_y; }
    // Where the design area lies in the frame, in pixels.
    const Rect& getViewPortRect() const { return _viewport; }

private:
    void layout();

    std::string _title;
    Size _frame = Size(750, 1334);
    Size _design;
    ResolutionPolicy _policy = ResolutionPolicy::UNKNOWN;
    float _scale_x = 1;
    float _scale_y = 1;
    Rect _viewport;
};

// The key of the enciphered texture archives, four 32-bit words; given before any texture is
// loaded. The stand-in reads no enciphered archive and only keeps it.
void setTextureArchiveKey(uint32_t k1, uint32_t k2, uint32_t k3, uint32_t k4);
bool hasTextureArchiveKey();

} // namespace engine
