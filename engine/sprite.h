// Sprites and their kin. A sprite shows a texture or a sprite frame; its content size is the frame's
// untrimmed size (an image's pixel size). An empty sprite has no texture and a zero size. A
// nine-slice sprite stretches to its preferred size (its content size) and keeps its four insets; a
// progress timer shows a sprite cut to a percentage; a billboard is a sprite that faces the camera.
// Every create returns an autoreleased node, or null when the image or frame cannot be found.
#pragma once

#include <string>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine
{

struct BlendFunc {
    unsigned src = 1; // one
    unsigned dst = 0x0303; // one minus source alpha
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
};

class Sprite : public Node
{
public:
    static Sprite* create();
    static Sprite* create(const std::string& imageFile);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& imageFile);
    bool initWithTexture(Texture2D* texture);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows the whole image (false and no change when it cannot be read).
    virtual bool setTexture(const std::string& imageFile);
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    virtual void setSpriteFrame(SpriteFrame* frame);
    // False and no change when no loaded sheet has the frame.
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return _frame; }
    const std::string& getSpriteFrameName() const { return _frame_name; }
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }
    void setFlippedX(bool on) { _flipped_x = on; }
    void setFlippedY(bool on) { _flipped_y = on; }
    bool isFlippedX() const { return _flipped_x; }
    bool isFlippedY() const { return _flipped_y; }
    void setBlendFunc(const BlendFunc& blend) { _blend = blend; }
    const BlendFunc& getBlendFunc() const { return _blend; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    Texture2D* _texture = nullptr;
    SpriteFrame* _frame = nullptr;
    std::string _frame_name;
    Rect _rect;
    bool _flipped_x = false;
    bool _flipped_y = false;
    BlendFunc _blend;
};

class Scale9Sprite : public Sprite
{
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& imageFile);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName);

    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // The size of the image before stretching.
    Size getOriginalSize() const { return _rect.size; }
    void setCapInsets(const Rect& insets);
    Rect getCapInsets() const;
    void setInsetLeft(float v) { _inset_left = v; }
    void setInsetRight(float v) { _inset_right = v; }
    void setInsetTop(float v) { _inset_top = v; }
    void setInsetBottom(float v) { _inset_bottom = v; }
    float getInsetLeft() const { return _inset_left; }
    float getInsetRight() const { return _inset_right; }
    float getInsetTop() const { return _inset_top; }
    float getInsetBottom() const { return _inset_bottom; }

    void setSpriteFrame(SpriteFrame* frame) override;
    void setTexture(Texture2D* texture) override;
    using Sprite::setSpriteFrame;
    using Sprite::setTexture;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    float _inset_left = 0, _inset_right = 0, _inset_top = 0, _inset_bottom = 0;
};

class ProgressTimer : public Node
{
public:
    enum class Type { RADIAL, BAR };
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    Sprite* getSprite() const { return _sprite; }
    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    // Kept between 0 and 100.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    void setMidpoint(const Vec2& point) { _midpoint = point; }
    const Vec2& getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate) { _bar_change_rate = rate; }
    const Vec2& getBarChangeRate() const { return _bar_change_rate; }
    void setReverseDirection(bool on) { _reverse = on; }
    bool isReverseDirection() const { return _reverse; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    Sprite* _sprite = nullptr;
    Type _type = Type::RADIAL;
    float _percentage = 0;
    Vec2 _midpoint = Vec2(0.5f, 0.5f);
    Vec2 _bar_change_rate = Vec2(1, 1);
    bool _reverse = false;
};

class BillBoard : public Sprite
{
public:
    enum class Mode { VIEW_POINT_ORIENTED = 0, VIEW_PLANE_ORIENTED = 1 };
    static BillBoard* create(Mode mode = Mode::VIEW_POINT_ORIENTED);
    void setMode(Mode mode) { _mode = mode; }
    Mode getMode() const { return _mode; }
    void setTransparent(bool on) { _transparent = on; }
    bool isTransparent() const { return _transparent; }

private:
    Mode _mode = Mode::VIEW_POINT_ORIENTED;
    bool _transparent = true;
};

} // namespace engine
