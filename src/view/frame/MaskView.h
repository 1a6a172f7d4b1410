// The guide mask the story scripts show over the screens: a view of the visible size in the
// messages layer of the root view that lets a touch through only inside its touch holes, and, with
// the show-mask flag, draws a darkened overlay with bright display holes. One process-wide view,
// kept by the layer it is added to from singleton() to destroySingleton().
#pragma once

#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/drawing.h"
#include "engine/sprite.h"
#include "mylib/component/ViewNode.h"

class MaskView : public ViewNode
{
public:
    struct Hole {
        engine::Vec2 position; // centre
        engine::Size size;
    };

    // One guide hole as a script gives it: the blur hole's image, the centre, the display size and
    // the touch size.
    struct GuideHole {
        std::string file;
        engine::Vec2 position;
        engine::Size display;
        engine::Size touch;
    };
    // The hole tables of a script call from argument `first` on; arguments that are no table are
    // passed over, every key is read with its kind and range, and at most kMaxGuideHoles are kept.
    static constexpr int kMaxGuideHoles = 16;
    static std::vector<GuideHole> readGuideHoles(lua_State* L, int first);
    // The guide the scripts show: the holes replace the mask's, the mask opens with its enabled
    // flag, and the screen layer is blurred outside the display holes. Nothing without a game scene.
    static void showGuide(bool enabled, const std::vector<GuideHole>& holes);
    // Closes the guide mask and ends the screen layer's blur.
    static void hideGuide();

    static MaskView* singleton();
    static void destroySingleton();

    ~MaskView() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void open() override;
    void close() override;

    void clearHoles();
    void addDisplayHole(const engine::Vec2& position, const engine::Size& size);
    void addMaskHole(const engine::Vec2& position, const engine::Size& size);
    void addHole(const engine::Vec2& position, const engine::Size& size);
    void rebuildMaskTexture();
    bool getShowMask() const { return _show_mask; }
    void setShowMask(bool on) { _show_mask = on; }
    bool getEnableMask() const { return _enable_mask; }
    void setEnableMask(bool on) { _enable_mask = on; }
    // Whether a point of the mask's own space lies in a touch hole.
    bool isInTouchHole(const engine::Vec2& point) const;
    engine::RenderTexture* getMaskTexture() const { return _mask_texture; }

private:
    bool _show_mask = false;
    bool _enable_mask = true;
    engine::RenderTexture* _mask_texture = nullptr;
    std::vector<engine::Sprite*> _hole_sprites;
    std::vector<Hole> _display_holes;
    std::vector<Hole> _touch_holes;
};
