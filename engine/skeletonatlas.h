// Texture atlases of skeletons and their texture pages. An atlas file is text: a page begins with
// the image file's name (beside the atlas) and its settings, then its regions, each a name and its
// settings; a blank line ends a page:
//   npc.png
//   size: 256,256
//   format: RGBA8888
//   filter: Linear,Linear
//   repeat: none
//   body
//     rotate: false
//     xy: 0, 0
//     size: 150, 126
//     orig: 150, 126
//     offset: 0, 0
//     index: -1
// Unknown settings are skipped; numbers outside 0..65535 (and a page size below 1) are refused with
// a log, and the file holds at most 256 pages and 16384 regions. A page's image is read only for its
// header (texture.h); a page whose image is missing keeps no texture. A texture page can also be
// made straight from one image file, with the filters and wrapping asked for.
#pragma once

#include <string>
#include <vector>

#include "engine/ref.h"
#include "engine/texture.h"

namespace engine
{

enum class TextureFilter {
    NEAREST,
    LINEAR,
    MIP_MAP,
    MIP_MAP_NEAREST_NEAREST,
    MIP_MAP_LINEAR_NEAREST,
    MIP_MAP_NEAREST_LINEAR,
    MIP_MAP_LINEAR_LINEAR
};
enum class TextureWrap { CLAMP_TO_EDGE, REPEAT, MIRRORED_REPEAT };

class AtlasPage : public Ref
{
public:
    // A page of one image file, its texture read (null texture when the image cannot be read).
    static AtlasPage* createWithImage(const std::string& imagePath, TextureFilter minFilter, TextureFilter magFilter,
        TextureWrap uWrap, TextureWrap vWrap);
    ~AtlasPage() override;

    const std::string& getName() const { return _name; }
    Texture2D* getTexture() const { return _texture; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    TextureFilter getMinFilter() const { return _min_filter; }
    TextureFilter getMagFilter() const { return _mag_filter; }
    TextureWrap getUWrap() const { return _u_wrap; }
    TextureWrap getVWrap() const { return _v_wrap; }

private:
    friend class Atlas;
    AtlasPage() = default;
    void setTexture(Texture2D* texture);
    void applySampling();

    std::string _name;
    Texture2D* _texture = nullptr;
    int _width = 0;
    int _height = 0;
    TextureFilter _min_filter = TextureFilter::LINEAR;
    TextureFilter _mag_filter = TextureFilter::LINEAR;
    TextureWrap _u_wrap = TextureWrap::CLAMP_TO_EDGE;
    TextureWrap _v_wrap = TextureWrap::CLAMP_TO_EDGE;
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr; // held by the atlas
    int x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    float offsetX = 0, offsetY = 0;
    int originalWidth = 0, originalHeight = 0;
    int index = -1;
    bool rotate = false;
};

class Atlas : public Ref
{
public:
    static constexpr std::size_t kMaxPages = 256;
    static constexpr std::size_t kMaxRegions = 16384;

    // The atlas of a file (an empty file is an atlas without pages); null (and a log line) when the
    // file is missing.
    static Atlas* createWithFile(const std::string& path);
    // The atlas of a text whose page images lie in `folder` ("avatar/" or ""); `path` names it in logs.
    static Atlas* createWithText(const std::string& text, const std::string& folder, const std::string& path);
    ~Atlas() override;

    const std::string& getPath() const { return _path; }
    const std::vector<AtlasPage*>& getPages() const { return _pages; }
    const std::vector<AtlasRegion>& getRegions() const { return _regions; }
    const AtlasRegion* findRegion(const std::string& name) const;

private:
    Atlas() = default;
    std::string _path;
    std::vector<AtlasPage*> _pages;
    std::vector<AtlasRegion> _regions;
};

} // namespace engine
