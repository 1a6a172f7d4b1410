/*
 * Drives a touch-blocking overlay with rectangular holes, fed from Lua arguments or by direct
 * calls. A guide goes from readGuideHoles(), which turns script tables into plain structs, to
 * showGuide(), which replaces the hole lists, redraws the texture, opens the mask and starts the
 * root view's blur. Display holes feed the drawing and touch holes the hit test, so the two can
 * differ in size. With the show-mask flag off the drawing and fades are skipped, while visibility
 * and touch blocking still work.
 */
#include "src/view/frame/MaskView.h"

#include <algorithm>

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/glprogram.h"
#include "engine/log.h"
#include "mylib/component/CustomShaders.h"
#include "src/view/frame/GameView.h"

namespace
{

MaskView* s_mask_view = nullptr;

// The keys of a guide hole table: kind number, clamped to its range; a key of another kind reads as
// absent (0, or for the touch size the display size).
struct HoleKey {
    const char* name;
    float low, high;
};
constexpr HoleKey kPositionKeys[] = { { "x", -4096, 4096 }, { "y", -4096, 4096 } };
constexpr HoleKey kSizeKeys[] = { { "dw", 0, 4096 }, { "dh", 0, 4096 }, { "mw", 0, 4096 }, { "mh", 0, 4096 } };
// "file": text of at most this many bytes, else empty.
constexpr std::size_t kMaxHoleFile = 256;

// Reads by raw access, so no metamethod of the script's table runs. `table` must be an absolute
// index, since pushing the key shifts negative ones. The type test keeps Lua from converting a
// string such as "12", and NaN fails value == value and gives the fallback. An x of 5000 becomes
// 4096.
float readNumber(lua_State* L, int table, const HoleKey& key, float fallback = 0)
{
    lua_pushstring(L, key.name);
    lua_rawget(L, table);
    int isNumber = 0;
    lua_Number value = lua_type(L, -1) == LUA_TNUMBER ? lua_tonumberx(L, -1, &isNumber) : 0;
    lua_pop(L, 1);
    if (!isNumber || !(value == value))
        return fallback;
    return float(std::min<lua_Number>(std::max<lua_Number>(value, key.low), key.high));
}

std::string readFile(lua_State* L, int table)
{
    lua_pushstring(L, "file");
    lua_rawget(L, table);
    std::string file;
    if (lua_type(L, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        // The bytes are copied before the pop, as Lua guarantees the pointer only while the value
        // is on the stack. A longer text is dropped whole, not cut.
        const char* text = lua_tolstring(L, -1, &length);
        if (text && length <= kMaxHoleFile)
            file.assign(text, length);
    }
    lua_pop(L, 1);
    return file;
}

} // namespace

std::vector<MaskView::GuideHole> MaskView::readGuideHoles(lua_State* L, int first)
{
    std::vector<GuideHole> holes;
    const int top = lua_gettop(L);
    for (int i = std::max(first, 1); i <= top && int(holes.size()) < kMaxGuideHoles; ++i) {
        if (lua_type(L, i) != LUA_TTABLE)
            continue;
        GuideHole hole;
        hole.file = readFile(L, i);
        hole.position = engine::Vec2(readNumber(L, i, kPositionKeys[0]), readNumber(L, i, kPositionKeys[1]));
        // Read before the touch size, which falls back on it: dw = 100 without mw gives a touch
        // width of 100, while an explicit mw = 0 stays 0.
        hole.display = engine::Size(readNumber(L, i, kSizeKeys[0]), readNumber(L, i, kSizeKeys[1]));
        // The touch hole is the display hole unless the script sizes it.
        hole.touch = engine::Size(
            readNumber(L, i, kSizeKeys[2], hole.display.width), readNumber(L, i, kSizeKeys[3], hole.display.height));
        holes.push_back(hole);
    }
    return holes;
}

void MaskView::showGuide(bool enabled, const std::vector<GuideHole>& holes)
{
    MaskView* mask = singleton();
    if (!mask)
        return;
    mask->clearHoles();
    std::vector<MaskHole> blurHoles;
    for (const GuideHole& hole : holes) {
        mask->addDisplayHole(hole.position, hole.display);
        mask->addMaskHole(hole.position, hole.touch);
        blurHoles.push_back(MaskHole { hole.position, hole.display, hole.file });
    }
    // Must come before open(), which fades the sprite of this texture.
    mask->rebuildMaskTexture();
    mask->setEnableMask(enabled);
    mask->open();
    GameView::singleton()->beginMaskBlur(GAME_LAYER_SCREEN, blurHoles);
}

// The blur is ended even when there is no mask. With a game scene but no mask yet, singleton()
// makes one, which close() then hides.
void MaskView::hideGuide()
{
    if (MaskView* mask = singleton())
        mask->close();
    GameView::singleton()->endMaskBlur(GAME_LAYER_SCREEN);
}

MaskView* MaskView::singleton()
{
    if (s_mask_view)
        return s_mask_view;
    MaskView* view = new (std::nothrow) MaskView();
    if (!view || !view->init()) {
        delete view;
        return nullptr;
    }
    GameView* root = GameView::singleton();
    if (!root->getLayer(GAME_LAYER_MESSAGE)) {
        // No game scene yet: nothing could hold the mask.
        view->release();
        return nullptr;
    }
    // Set before the view is added, so a singleton() call made meanwhile finds this view and makes
    // no second one.
    s_mask_view = view;
    root->addSubView(view, GAME_LAYER_MESSAGE, GAME_VIEW_OWN_Z);
    // The layer holds the mask from here on.
    view->release();
    return view;
}

void MaskView::destroySingleton()
{
    if (!s_mask_view)
        return;
    MaskView* view = s_mask_view;
    s_mask_view = nullptr;
    view->retain();
    view->removeFromParentAndCleanup(true);
    view->release();
}

MaskView::~MaskView()
{
    // The hole sprites are not children of the view; this gives back the references taken in
    // rebuildMaskTexture().
    for (engine::Sprite* sprite : _hole_sprites)
        sprite->release();
    if (s_mask_view == this)
        s_mask_view = nullptr;
}

bool MaskView::init()
{
    if (!ViewNode::init())
        return false;
    // rebuildMaskTexture() derives its background grey from this: (255 - 192) / 255 is about 0.25.
    setOpacity(192);
    setContentSize(engine::Director::getInstance()->getVisibleSize());
    setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

// Edges count as inside: a hole at (100, 50) of size 40 x 20 takes x from 80 to 120 and y from 40
// to 60.
bool MaskView::isInTouchHole(const engine::Vec2& point) const
{
    for (const Hole& hole : _touch_holes) {
        float x = hole.position.x - hole.size.width / 2;
        float y = hole.position.y - hole.size.height / 2;
        if (point.x >= x && point.x <= x + hole.size.width && point.y >= y && point.y <= y + hole.size.height)
            return true;
    }
    return false;
}

// Returning true claims the touch, and swallowing then keeps it from the views beneath. With no
// touch holes, a visible and enabled mask claims every touch it is offered.
bool MaskView::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    if (!isVisibleWithAncestors() || !_enable_mask)
        return false;
    return !isInTouchHole(convertToNodeSpace(touch->getLocation()));
}

void MaskView::clearHoles()
{
    _display_holes.clear();
    _touch_holes.clear();
}

void MaskView::addDisplayHole(const engine::Vec2& position, const engine::Size& size)
{
    _display_holes.push_back(Hole { position, size });
}

void MaskView::addMaskHole(const engine::Vec2& position, const engine::Size& size)
{
    _touch_holes.push_back(Hole { position, size });
}

void MaskView::addHole(const engine::Vec2& position, const engine::Size& size)
{
    addDisplayHole(position, size);
    addMaskHole(position, size);
}

void MaskView::rebuildMaskTexture()
{
    if (!_show_mask)
        return;
    // Made once, at the content size of that moment, and kept as a child for later rebuilds.
    if (!_mask_texture) {
        const engine::Size& size = getContentSize();
        _mask_texture = engine::RenderTexture::create(
            int(size.width), int(size.height), engine::RenderTexture::PixelFormat::RGB565, false);
        if (!_mask_texture)
            return;
        _mask_texture->setAnchorPoint(engine::Vec2());
        if (engine::Sprite* sprite = _mask_texture->getSprite()) {
            sprite->setAnchorPoint(engine::Vec2());
            sprite->setBlendFunc(engine::BlendFunc { 0, 0x0300 });
            if (engine::GLProgram* program = GetCustomProgram("ms_add_tex_color"))
                sprite->setGLProgramState(engine::GLProgramState::create(program));
        }
        addChild(_mask_texture);
    }
    const float grey = float(255 - getOpacity()) / 255.0f;
    _mask_texture->beginWithClear(grey, grey, grey, 1);
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    // Sprites are pooled by index and outlive clearHoles(), so a rebuild with fewer holes leaves
    // the surplus ones undrawn.
    for (std::size_t i = 0; i < _display_holes.size(); ++i) {
        engine::Sprite* sprite = i < _hole_sprites.size() ? _hole_sprites[i] : nullptr;
        if (!sprite) {
            sprite = engine::Sprite::create("image/ui/effect-1-2-2.png");
            if (!sprite)
                sprite = engine::Sprite::create();
            sprite->setBlendFunc(engine::BlendFunc { 1, 1 });
            sprite->retain();
            _hole_sprites.push_back(sprite);
        }
        const Hole& hole = _display_holes[i];
        const engine::Size own = sprite->getContentSize();
        // A hole with both sizes 0 is drawn at the image's own size. Otherwise an image 50 wide
        // and a hole 200 wide give a scale of 4; the tests on the image's size avoid dividing by
        // zero.
        const bool sized = hole.size.width != 0 || hole.size.height != 0;
        sprite->setScale(sized && own.width > 0 ? hole.size.width / own.width : 1,
            sized && own.height > 0 ? hole.size.height / own.height : 1);
        sprite->setPosition(hole.position);
        sprite->visit(renderer, engine::Mat4::identity(), 1);
    }
    _mask_texture->end();
}

void MaskView::open()
{
    setVisible(true);
    if (!_show_mask || !_mask_texture)
        return;
    if (engine::Sprite* sprite = _mask_texture->getSprite()) {
        // Stops a closing still under way, whose last step would hide the mask just reopened.
        sprite->stopAllActions();
        sprite->setColor(engine::Color3B::WHITE);
        sprite->runAction(engine::TintTo::create(0.5f, 0, 0, 0));
    }
}

// Without an overlay to fade, the mask hides at once. Otherwise it stays visible, and if enabled
// keeps blocking touches, until the half-second tint has ended.
void MaskView::close()
{
    engine::Sprite* sprite = _mask_texture ? _mask_texture->getSprite() : nullptr;
    if (!_show_mask || !sprite) {
        setVisible(false);
        return;
    }
    sprite->stopAllActions();
    sprite->runAction(engine::Sequence::create(
        engine::TintTo::create(0.5f, 255, 255, 255), engine::CallFunc::create([this] { setVisible(false); }), nullptr));
}
