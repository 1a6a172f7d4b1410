/*
 * Builds sprite nodes and keeps their texture, frame, source rectangle and content size in step.
 * The create functions lead through an init function to the virtual setters, so a nine-slice
 * sprite gets its own size handling even while it is being built. Drawing hands the renderer a
 * short text that names what is shown. Sprites and progress timers hold counted references to what
 * they show and give them up in their destructors.
 */
#include "engine/sprite.h"

#include <algorithm>
#include <cstdio>

#include "engine/renderer.h"

namespace engine
{

namespace
{

template <class T, class Init> T* makeNode(Init init)
{
    return createWithInitFunction<T>(init);
}

} // namespace

Sprite* Sprite::create()
{
    return makeNode<Sprite>([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& imageFile)
{
    return makeNode<Sprite>([&](Sprite* s) { return s->initWithFile(imageFile); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture)
{
    return makeNode<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    return makeNode<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName)
{
    // An unknown name gives a null frame, which initWithSpriteFrame turns into a failed create.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

Sprite::~Sprite()
{
    safeRelease(_texture);
    safeRelease(_frame);
}

bool Sprite::init()
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& imageFile)
{
    return initWithTexture(TextureCache::getInstance()->addImage(imageFile));
}

bool Sprite::initWithTexture(Texture2D* texture)
{
    // A missing image fails here before the node is set up. The order also matters after that,
    // since the setter below changes the content size of an initialised node.
    if (!texture || !init())
        return false;
    setTexture(texture);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame)
{
    if (!frame || !init())
        return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::setTexture(const std::string& imageFile)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(imageFile);
    if (!texture)
        return false;
    setTexture(texture);
    return true;
}

// A plain texture ends the use of a sprite frame, so the frame and its name go too, and the
// rectangle covers the whole image. Null empties the sprite and gives it a zero rectangle.
void Sprite::setTexture(Texture2D* texture)
{
    assignRef(_texture, texture);
    safeRelease(_frame);
    _frame_name.clear();
    setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
}

// A null frame changes nothing.
void Sprite::setSpriteFrame(SpriteFrame* frame)
{
    if (!frame)
        return;
    assignRef(_frame, frame);
    assignRef(_texture, frame->getTexture());
    // The rectangle is the frame's area in the sheet, while the node takes the untrimmed size. A
    // frame trimmed to 60 by 40 from a 64 by 64 image still measures 64 by 64.
    _rect = frame->getRect();
    setContentSize(frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame)
        return false;
    setSpriteFrame(frame);
    // Stored only once the frame is found, so a failed lookup keeps the old name along with the
    // old picture.
    _frame_name = frameName;
    return true;
}

void Sprite::setTextureRect(const Rect& rect)
{
    _rect = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (!_texture)
        return;
    recordDraw(renderer, transform, _frame_name.empty() ? _texture->getPath() : _frame_name);
}

Scale9Sprite* Scale9Sprite::create()
{
    return makeNode<Scale9Sprite>([](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& imageFile)
{
    return makeNode<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithFile(imageFile); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame)
{
    return makeNode<Scale9Sprite>([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName)
{
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

// Takes the stretchable middle as a rectangle and stores the four margins around it. For a 30 by
// 40 image, a middle at (10, 5) sized 12 by 20 gives left 10, top 5, right 8 and bottom 15. The
// image must be set first, as the right and bottom margins are measured from its size.
void Scale9Sprite::setCapInsets(const Rect& insets)
{
    _inset_left = insets.origin.x;
    _inset_top = insets.origin.y;
    _inset_right = _rect.size.width - insets.origin.x - insets.size.width;
    _inset_bottom = _rect.size.height - insets.origin.y - insets.size.height;
}

// Works the middle out again from the margins and the current image, so it changes when an image
// of another size is set.
Rect Scale9Sprite::getCapInsets() const
{
    return Rect(_inset_left, _inset_top, _rect.size.width - _inset_left - _inset_right,
        _rect.size.height - _inset_top - _inset_bottom);
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame)
{
    // The preferred size stays when one was given before.
    Size keep = getContentSize();
    // A size taken from an earlier image counts as given too, so only a sprite without a size
    // adopts that of the new frame.
    bool sized = keep.width > 0 || keep.height > 0;
    Sprite::setSpriteFrame(frame);
    if (sized)
        setContentSize(keep);
}

void Scale9Sprite::setTexture(Texture2D* texture)
{
    Size keep = getContentSize();
    bool sized = keep.width > 0 || keep.height > 0;
    Sprite::setTexture(texture);
    if (sized)
        setContentSize(keep);
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Sprite::draw(renderer, transform, flags);
}

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    return makeNode<ProgressTimer>([&](ProgressTimer* p) {
        if (!p->init())
            return false;
        assignRef(p->_sprite, sprite);
        p->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Copied once; later changes to the sprite's size do not reach the timer. A null sprite is
        // accepted and gives a timer that draws nothing.
        if (sprite)
            p->setContentSize(sprite->getContentSize());
        return true;
    });
}

ProgressTimer::~ProgressTimer()
{
    safeRelease(_sprite);
}

void ProgressTimer::setPercentage(float percentage)
{
    // 150 becomes 100 and -5 becomes 0. With the arguments in this order a NaN also becomes 0,
    // because the comparison inside max fails and its first argument is returned.
    _percentage = std::min(100.0f, std::max(0.0f, percentage));
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    if (_sprite && _sprite->getTexture()) {
        char detail[64];
        // Gives texts such as "radial 37.5%". The clamped percentage keeps the text well inside
        // the buffer.
        std::snprintf(detail, sizeof detail, "%s %g%%", _type == Type::RADIAL ? "radial" : "bar", _percentage);
        recordDraw(renderer, transform, detail);
    }
}

BillBoard* BillBoard::create(Mode mode)
{
    return makeNode<BillBoard>([mode](BillBoard* b) {
        b->_mode = mode;
        return b->init();
    });
}

} // namespace engine
