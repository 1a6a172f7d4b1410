// An off-screen mask, dark by its opacity everywhere but in its holes, each hole a picture drawn
// brightly at a position and size. Its texture serves an area blur as the alpha texture that keeps
// the holes sharp. The hole sprites are kept and reused from one rebuild to the next.
#pragma once

#include <string>
#include <vector>

#include "engine/drawing.h"

struct MaskHole {
    engine::Vec2 position;
    engine::Size size; // zero: the picture's own size
    std::string image; // empty: the mask's default picture
};

class MaskTexture : public engine::RenderTexture
{
public:
    static MaskTexture* createWithSize(const engine::Size& size, const std::string& imageFile);
    ~MaskTexture() override;

    void addHole(const engine::Vec2& position, const engine::Size& size, const std::string& image);
    void clearHoles() { _holes.clear(); }
    const std::vector<MaskHole>& getHoles() const { return _holes; }
    void rebuild();
    const std::string& getImageFile() const { return _image_file; }
    void setImageFile(const std::string& file) { _image_file = file; }
    std::size_t getHoleSpriteCount() const { return _hole_sprites.size(); }
    engine::Sprite* getHoleSprite(std::size_t i) const { return i < _hole_sprites.size() ? _hole_sprites[i] : nullptr; }

private:
    std::string _image_file;
    std::vector<engine::Sprite*> _hole_sprites;
    std::vector<MaskHole> _holes;
};
