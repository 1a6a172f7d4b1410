/*
 * Renders a list of holes into a render texture: rebuild clears it to a grey taken from the
 * opacity, then draws one sprite per hole on top. Adding or clearing holes, or changing the
 * default picture, has no effect on the texture until rebuild runs again. Sprites are matched to
 * holes by index and held by the mask.
 */
#include "mylib/component/MaskTexture.h"

#include "engine/director.h"
#include "engine/glprogram.h"
#include "mylib/component/CustomShaders.h"

MaskTexture* MaskTexture::createWithSize(const engine::Size& size, const std::string& imageFile)
{
    auto* mask = new MaskTexture();
    if (!mask->initWithWidthAndHeight(
            int(size.width), int(size.height), engine::RenderTexture::PixelFormat::RGB565, false)) {
        delete mask;
        return nullptr;
    }
    mask->_image_file = imageFile;
    mask->setAnchorPoint(engine::Vec2());
    engine::Sprite* sprite = mask->getSprite();
    sprite->setAnchorPoint(engine::Vec2());
    sprite->setBlendFunc(engine::BlendFunc { 0, 0x0300 });
    sprite->setGLProgramState(engine::GLProgramState::create(GetCustomProgram("ms_add_tex_color")));
    mask->autorelease();
    return mask;
}

MaskTexture::~MaskTexture()
{
    // Balances the retain each sprite got in rebuild.
    for (engine::Sprite* sprite : _hole_sprites)
        sprite->release();
}

void MaskTexture::addHole(const engine::Vec2& position, const engine::Size& size, const std::string& image)
{
    _holes.push_back(MaskHole { position, size, image });
}

void MaskTexture::rebuild()
{
    // Opacity 255 clears to black and 0 to white; 153 gives (255 - 153) / 255 = 0.4.
    float grey = float(255 - getOpacity()) / 255.0f;
    beginWithClear(grey, grey, grey, 0);
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    for (std::size_t i = 0; i < _holes.size(); ++i) {
        const MaskHole& hole = _holes[i];
        const std::string& picture = hole.image.empty() ? _image_file : hole.image;
        engine::Sprite* sprite = i < _hole_sprites.size() ? _hole_sprites[i] : nullptr;
        if (sprite) {
            sprite->setTexture(picture);
        } else {
            sprite = engine::Sprite::create(picture);
            // An empty sprite stands in for a picture that gives none, so that sprite i stays
            // paired with hole i.
            if (!sprite)
                sprite = engine::Sprite::create();
            sprite->retain();
            sprite->setBlendFunc(engine::BlendFunc { 1, 1 });
            _hole_sprites.push_back(sprite);
        }
        engine::Size own = sprite->getContentSize();
        // The picture keeps its own scale only when both sides are zero. A 50 by 50 hole on a 100
        // by 25 picture scales by 0.5 and 2.
        bool sized = hole.size.width != 0 || hole.size.height != 0;
        float sx = sized && own.width > 0 ? hole.size.width / own.width : 1;
        float sy = sized && own.height > 0 ? hole.size.height / own.height : 1;
        sprite->setScale(sx, sy);
        sprite->setPosition(hole.position);
        sprite->visit(renderer, engine::Mat4::identity(), 1);
    }
    end();
}
