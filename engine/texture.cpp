/*
 * Keeps two shared caches, one of textures by path or key and one of sprite frames by name. An
 * image is opened only far enough to learn its size from the PNG header, and a sprite sheet is
 * JSON that cuts one texture into named frames. Each cache holds a counted reference to its
 * entries and hands out plain pointers, so whoever keeps one must retain it. Frames retain their
 * texture, which therefore outlives the clearing of the texture cache while a frame still uses it.
 */
#include "engine/texture.h"

#include "engine/fileutils.h"
#include "engine/jsonread.h"
#include "engine/log.h"

namespace engine
{

namespace
{

TextureCache* g_texture_cache = nullptr;
SpriteFrameCache* g_frame_cache = nullptr;

// Reads the highest byte first, as PNG stores its numbers: 00 00 01 00 is 256.
uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

// Needs the first 24 bytes of a PNG: the 8-byte signature, the length and name of the IHDR chunk,
// then the width at byte 16 and the height at byte 20. The outputs are written only on success,
// and either may be null.
bool readImageSize(const uint8_t* data, std::size_t size, int* width, int* height)
{
    static const uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (!data || size < 24)
        return false;
    for (int i = 0; i < 8; ++i)
        if (data[i] != signature[i])
            return false;
    if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R')
        return false;
    uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
    // Zero sizes are invalid, and anything above 0x7fffffff would not fit the int results.
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff)
        return false;
    if (width)
        *width = int(w);
    if (height)
        *height = int(h);
    return true;
}

namespace
{
bool s_compressed_premultiplied = false;
uint32_t s_archive_key[4] = {};
bool s_archive_key_set = false;
} // namespace

void Texture2D::setCompressedPremultipliedAlpha(bool on)
{
    s_compressed_premultiplied = on;
}

bool Texture2D::getCompressedPremultipliedAlpha()
{
    return s_compressed_premultiplied;
}

void TextureCache::setArchiveKey(const uint32_t key[4])
{
    for (int i = 0; i < 4; ++i)
        s_archive_key[i] = key[i];
    // The flag, not the key's words, tells whether a key was given.
    s_archive_key_set = true;
}

void TextureCache::getArchiveKey(uint32_t key[4])
{
    for (int i = 0; i < 4; ++i)
        key[i] = s_archive_key[i];
}

bool TextureCache::hasArchiveKey()
{
    return s_archive_key_set;
}

TextureCache* TextureCache::getInstance()
{
    if (!g_texture_cache)
        g_texture_cache = new TextureCache();
    return g_texture_cache;
}

// Clearing the pointer lets the next getInstance start again with an empty cache.
void TextureCache::destroyInstance()
{
    delete g_texture_cache;
    g_texture_cache = nullptr;
}

TextureCache::~TextureCache()
{
    removeAllTextures();
}

// The new texture's first reference belongs to the cache, so the result is neither autoreleased
// nor the caller's to release. A failed load is not remembered, so the next call tries the file
// again.
Texture2D* TextureCache::addImage(const std::string& path)
{
    if (Texture2D* cached = getTextureForKey(path))
        return cached;
    if (path.empty())
        return nullptr;
    std::vector<uint8_t> data = FileUtils::getInstance()->getDataFromFile(path);
    int width = 0, height = 0;
    if (!readImageSize(data.data(), data.size(), &width, &height)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "image '%s' %s", path.c_str(),
            data.empty() ? "not found" : "has no image header");
        return nullptr;
    }
    auto* texture = new Texture2D(path, width, height);
    _textures[path] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const
{
    auto it = _textures.find(path);
    return it == _textures.end() ? nullptr : it->second;
}

Texture2D* TextureCache::addTexture(const std::string& key, int width, int height)
{
    auto it = _textures.find(key);
    // Only the cache's reference to the old texture is dropped; sprites and frames that retained
    // it go on showing it.
    if (it != _textures.end())
        it->second->release();
    auto* texture = new Texture2D(key, width, height);
    _textures[key] = texture;
    return texture;
}

void TextureCache::removeAllTextures()
{
    std::map<std::string, Texture2D*> textures;
    // The map is emptied before the releases, so code that runs during a destructor finds no entry
    // that is about to go.
    textures.swap(_textures);
    for (auto& entry : textures)
        entry.second->release();
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect)
{
    if (!texture)
        return nullptr;
    auto* frame = new SpriteFrame();
    texture->retain();
    frame->_texture = texture;
    frame->_rect = rect;
    // Taken as untrimmed until a sheet supplies a separate source size.
    frame->_original_size = rect.size;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& imageFile, const Rect& rect)
{
    return createWithTexture(TextureCache::getInstance()->addImage(imageFile), rect);
}

SpriteFrame::~SpriteFrame()
{
    safeRelease(_texture);
}

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    if (!g_frame_cache)
        g_frame_cache = new SpriteFrameCache();
    return g_frame_cache;
}

void SpriteFrameCache::destroyInstance()
{
    delete g_frame_cache;
    g_frame_cache = nullptr;
}

SpriteFrameCache::~SpriteFrameCache()
{
    removeSpriteFrames();
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet)
{
    // A loaded sheet is not read again, so changes to its file take effect only after
    // removeSpriteFrames.
    if (isSpriteFramesWithFileLoaded(sheet))
        return true;
    return addSpriteFramesWithText(FileUtils::getInstance()->getStringFromFile(sheet), sheet);
}

// Loads what it can: a frame without a four-number rect is logged and skipped, and the sheet
// counts as loaded if at least one frame was added. Without its texture or its frame list nothing
// is added.
bool SpriteFrameCache::addSpriteFramesWithText(const std::string& text, const std::string& sheet)
{
    json_object* root = parseJsonText(text, "sprite sheet '" + sheet + "'");
    if (!root)
        return false;
    std::string textureFile = jsonString(root, "texture");
    json_object* frames = jsonMember(root, "frames", json_type_object);
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    int added = 0;
    if (!texture || !frames) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "sprite sheet '%s': %s", sheet.c_str(), !frames ? "no frames" : "no texture");
    } else {
        json_object_object_foreach(frames, name, value)
        {
            json_object* rect = jsonMember(value, "rect", json_type_array);
            if (!rect || json_object_array_length(rect) != 4) {
                log(LOG_ERROR, LOG_BROKEN_DATA, "sprite sheet '%s': frame '%s' without its rect", sheet.c_str(), name);
                continue;
            }
            float r[4];
            for (int i = 0; i < 4; ++i)
                r[i] = clampToFloat(jsonAsNumber(json_object_array_get_idx(rect, std::size_t(i))));
            SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(r[0], r[1], r[2], r[3]));
            frame->_rotated = jsonBool(value, "rotated");
            if (json_object* offset = jsonMember(value, "offset", json_type_array))
                frame->_offset = Vec2(clampToFloat(jsonAsNumber(json_object_array_get_idx(offset, 0))),
                    clampToFloat(jsonAsNumber(json_object_array_get_idx(offset, 1))));
            // The size before trimming: a rect of [0, 0, 60, 40] with a source of [64, 64] gives a
            // frame that measures 64 by 64.
            if (json_object* source = jsonMember(value, "source", json_type_array))
                frame->_original_size = Size(clampToFloat(jsonAsNumber(json_object_array_get_idx(source, 0))),
                    clampToFloat(jsonAsNumber(json_object_array_get_idx(source, 1))));
            addSpriteFrame(frame, name);
            ++added;
        }
    }
    // Freed only after the loop, because the frame names and values in it belong to this tree.
    json_object_put(root);
    // A sheet that added nothing stays unmarked, so it can be tried again.
    if (added > 0)
        _sheets[sheet] = true;
    return added > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame)
        return;
    // Retained before the old entry is released, so adding the same frame again under its name
    // cannot destroy it in between.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        _frames[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrames()
{
    std::map<std::string, SpriteFrame*> frames;
    frames.swap(_frames);
    for (auto& entry : frames)
        entry.second->release();
    // The sheet marks must go with the frames, or a later load would report success without
    // bringing them back.
    _sheets.clear();
}

} // namespace engine
