// Textures and sprite frames. Nothing is decoded: a texture is an image file and the size its header
// gives (PNG: the width and height of the IHDR chunk); a file that is missing or has no such header
// gives no texture. A sprite frame is a rectangle of a texture. Sprite sheets are files of the
// stand-in's own JSON form, whatever their name ends in (the game names them ".plist"):
//   {"texture": "image/ui/icons.png",
//    "frames": {"icon-6-1-1.png": {"rect": [x, y, w, h], "rotated": false, "offset": [x, y],
//                                  "source": [w, h]}}}
// where only "rect" is required; "source" (the untrimmed size) defaults to the rectangle's size.
// A sheet that does not parse adds no frame and logs why.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine
{

// The pixel size of an image from the first bytes of its file; false when they are no image header.
bool readImageSize(const uint8_t* data, std::size_t size, int* width, int* height);

class Texture2D : public Ref
{
public:
    Texture2D(const std::string& path, int width, int height)
        : _path(path)
        , _width(width)
        , _height(height)
        , _name(nextName())
    {
    }
    // The texture's number, as the renderer names textures in uniforms.
    unsigned getName() const { return _name; }
    const std::string& getPath() const { return _path; }
    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    // Sampling settings as the renderer would apply them.
    void setAntiAliasTexParameters() { _linear = true; }
    void setAliasTexParameters() { _linear = false; }
    bool isLinearFiltered() const { return _linear; }
    void setClampToEdge(bool on) { _clamp = on; }
    bool isClampToEdge() const { return _clamp; }
    // Whether compressed images carry premultiplied alpha, for every texture of the process.
    static void setCompressedPremultipliedAlpha(bool on);
    static bool getCompressedPremultipliedAlpha();

private:
    std::string _path;
    int _width;
    int _height;
    static unsigned nextName()
    {
        static unsigned next = 0;
        return ++next;
    }
    unsigned _name;
    bool _linear = true;
    bool _clamp = false;
};

class TextureCache
{
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The cached texture of an image file, read on first use; null when it cannot be read.
    Texture2D* addImage(const std::string& path);
    Texture2D* getTextureForKey(const std::string& path) const;
    // A texture of the given size for images made at run time (render textures).
    Texture2D* addTexture(const std::string& key, int width, int height);
    void removeAllTextures();
    std::size_t size() const { return _textures.size(); }

    // The 128-bit key of enciphered texture archives, four 32-bit words; kept for the process and
    // never written anywhere.
    static void setArchiveKey(const uint32_t key[4]);
    static bool hasArchiveKey();
    // The key set last (zeros before any); for the engine's archive reader and the tests.
    static void getArchiveKey(uint32_t key[4]);

private:
    TextureCache() = default;
    ~TextureCache();
    std::map<std::string, Texture2D*> _textures;
};

class SpriteFrame : public Ref
{
public:
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* create(const std::string& imageFile, const Rect& rect);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _original_size; }

private:
    friend class SpriteFrameCache;
    SpriteFrame() = default;
    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _original_size;
};

class SpriteFrameCache
{
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads a sheet once; false when it cannot be read (a logged error) or has no frame.
    bool addSpriteFramesWithFile(const std::string& sheet);
    // The same from the text of a sheet (the sheet's own name is kept for the log).
    bool addSpriteFramesWithText(const std::string& text, const std::string& sheet);
    bool isSpriteFramesWithFileLoaded(const std::string& sheet) const { return _sheets.count(sheet) != 0; }
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrames();
    std::size_t size() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();
    std::map<std::string, SpriteFrame*> _frames;
    std::map<std::string, bool> _sheets;
};

} // namespace engine
