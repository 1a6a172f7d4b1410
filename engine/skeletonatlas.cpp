/*
 * Reads a skeleton atlas text in one pass, line by line, and builds the pages and regions that
 * hold its texture placements. The parser keeps an open page and an open region as its state: a
 * name opens one or the other, and a setting applies to the innermost one open. Texture
 * coordinates are worked out only after the last line, from the pixel values collected on the way.
 * The atlas holds its pages, pages hold their textures, and regions merely point at their page.
 */
#include "engine/skeletonatlas.h"

#include <cstdlib>
#include <sstream>

#include "engine/fileutils.h"
#include "engine/log.h"

namespace engine
{

namespace
{

// Also strips a carriage return, so files with Windows line ends parse the same and a line of only
// spaces counts as blank.
std::string trim(const std::string& text)
{
    std::size_t from = text.find_first_not_of(" \t\r");
    if (from == std::string::npos)
        return std::string();
    std::size_t to = text.find_last_not_of(" \t\r");
    return text.substr(from, to - from + 1);
}

// "12, 34" into numbers within 0..65535 (negative allowed when `signedOk`); false otherwise.
bool readPair(const std::string& value, int* first, int* second, bool signedOk)
{
    std::size_t comma = value.find(',');
    if (comma == std::string::npos)
        return false;
    int out[2] = { 0, 0 };
    std::string parts[2] = { trim(value.substr(0, comma)), trim(value.substr(comma + 1)) };
    for (int i = 0; i < 2; ++i) {
        // Seven characters leave room for "-65535" and keep the number far from overflowing
        // strtol.
        if (parts[i].empty() || parts[i].size() > 7)
            return false;
        char* end = nullptr;
        long n = std::strtol(parts[i].c_str(), &end, 10);
        // Text left after the number refuses the pair: "1,2,3" fails because the second part is
        // "2,3". The outputs are written only once both parts pass.
        if (*end != '\0' || n > 65535 || n < (signedOk ? -65535 : 0))
            return false;
        out[i] = int(n);
    }
    *first = out[0];
    *second = out[1];
    return true;
}

TextureFilter filterOf(const std::string& name)
{
    // The order must match TextureFilter, since the index found is cast to it:
    // "MipMapLinearNearest" is at 4, which is MIP_MAP_LINEAR_NEAREST. Matching is case-sensitive
    // and an unknown name becomes LINEAR.
    static const char* names[] = { "Nearest", "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest",
        "MipMapNearestLinear", "MipMapLinearLinear" };
    for (int i = 0; i < 7; ++i)
        if (name == names[i])
            return TextureFilter(i);
    return TextureFilter::LINEAR;
}

} // namespace

AtlasPage* AtlasPage::createWithImage(const std::string& imagePath, TextureFilter minFilter, TextureFilter magFilter,
    TextureWrap uWrap, TextureWrap vWrap)
{
    auto* page = new AtlasPage();
    page->autorelease();
    // The filters and wraps have to be stored before setTexture, which applies them to the texture
    // straight away.
    page->_name = imagePath;
    page->_min_filter = minFilter;
    page->_mag_filter = magFilter;
    page->_u_wrap = uWrap;
    page->_v_wrap = vWrap;
    // A page owns its texture: changing its sampling does not touch the texture cache's one.
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(imagePath);
    int width = 0, height = 0;
    if (!bytes.empty() && readImageSize(bytes.data(), bytes.size(), &width, &height)) {
        auto* texture = new Texture2D(imagePath, width, height);
        page->setTexture(texture);
        texture->release();
        page->_width = width;
        page->_height = height;
    } else {
        log(LOG_ERROR, LOG_LOAD_FAILED, "texture page '%s': no image", imagePath.c_str());
    }
    // A page comes back even when the image could not be read, with a null texture and a size of 0
    // by 0, so callers must check the texture.
    return page;
}

AtlasPage::~AtlasPage()
{
    safeRelease(_texture);
}

void AtlasPage::setTexture(Texture2D* texture)
{
    assignRef(_texture, texture);
    applySampling();
}

void AtlasPage::applySampling()
{
    if (!_texture)
        return;
    // The magnifying filter alone picks the sampling; the minifying one is only stored. Clamping
    // needs both axes to clamp, so a page repeating on x alone is not clamped on either.
    if (_mag_filter == TextureFilter::NEAREST)
        _texture->setAliasTexParameters();
    else
        _texture->setAntiAliasTexParameters();
    _texture->setClampToEdge(_u_wrap == TextureWrap::CLAMP_TO_EDGE && _v_wrap == TextureWrap::CLAMP_TO_EDGE);
}

Atlas* Atlas::createWithFile(const std::string& path)
{
    if (!FileUtils::getInstance()->isFileExist(path)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "skeleton atlas '%s' not found", path.c_str());
        return nullptr;
    }
    std::size_t slash = path.find_last_of('/');
    // The folder keeps its slash so that an image name can be appended directly:
    // "avatar/npc.atlas" gives "avatar/", and a path without a slash gives "".
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return createWithText(FileUtils::getInstance()->getStringFromFile(path), folder, path);
}

Atlas* Atlas::createWithText(const std::string& text, const std::string& folder, const std::string& path)
{
    auto* atlas = new Atlas();
    atlas->autorelease();
    atlas->_path = path;
    std::istringstream lines(text);
    std::string raw;
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool refused = false;
    // Only the first refusal is logged. A refused setting leaves the old values and parsing goes
    // on; only the page and region limits stop the loop, and the regions read so far are still
    // completed.
    auto refuse = [&](const std::string& why) {
        if (!refused)
            log(LOG_ERROR, LOG_BROKEN_DATA, "skeleton atlas '%s': %s", path.c_str(), why.c_str());
        refused = true;
    };
    while (std::getline(lines, raw)) {
        std::string line = trim(raw);
        if (line.empty()) {
            page = nullptr;
            region = nullptr;
            continue;
        }
        std::size_t colon = line.find(':');
        // A line without a colon is a name: the page's image if no page is open, otherwise a new
        // region of the open page.
        if (colon == std::string::npos) {
            if (!page) {
                if (atlas->_pages.size() >= kMaxPages) {
                    refuse("too many pages");
                    break;
                }
                auto* made = new AtlasPage();
                made->_name = line;
                // The atlas keeps the reference made by new and gives it up in its destructor.
                atlas->_pages.push_back(made);
                page = made;
                std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(folder + line);
                int width = 0, height = 0;
                if (!bytes.empty() && readImageSize(bytes.data(), bytes.size(), &width, &height)) {
                    auto* texture = new Texture2D(folder + line, width, height);
                    made->setTexture(texture);
                    texture->release();
                    // The size from the image header stands unless a later "size" setting of the
                    // page replaces it.
                    made->_width = width;
                    made->_height = height;
                }
                region = nullptr;
            } else {
                if (atlas->_regions.size() >= kMaxRegions) {
                    refuse("too many regions");
                    break;
                }
                atlas->_regions.push_back(AtlasRegion());
                region = &atlas->_regions.back();
                region->name = line;
                region->page = page;
            }
            continue;
        }
        std::string key = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        if (!page)
            continue;
        int first = 0, second = 0;
        // Page settings count only before the page's first region; after that every setting goes
        // to the region.
        if (!region) {
            if (key == "size") {
                if (readPair(value, &first, &second, false) && first > 0 && second > 0) {
                    page->_width = first;
                    page->_height = second;
                } else {
                    refuse("page size '" + value + "' refused");
                }
            } else if (key == "filter") {
                std::size_t comma = value.find(',');
                // Without a comma the whole value is taken here and again below, so "Nearest" sets
                // both filters.
                page->_min_filter = filterOf(trim(value.substr(0, comma)));
                page->_mag_filter = filterOf(comma == std::string::npos ? trim(value) : trim(value.substr(comma + 1)));
                // The texture was attached when the name line was read, so changed settings must
                // be applied again.
                page->applySampling();
            } else if (key == "repeat") {
                page->_u_wrap = value == "x" || value == "xy" ? TextureWrap::REPEAT : TextureWrap::CLAMP_TO_EDGE;
                page->_v_wrap = value == "y" || value == "xy" ? TextureWrap::REPEAT : TextureWrap::CLAMP_TO_EDGE;
                page->applySampling();
            }
            continue;
        }
        if (key == "rotate") {
            region->rotate = value == "true";
        } else if (key == "index") {
            // Six characters at most keep the number within int; text that is no number gives 0.
            region->index = std::atoi(value.substr(0, 6).c_str());
        } else if (key == "xy" || key == "size" || key == "orig" || key == "offset") {
            if (!readPair(value, &first, &second, key == "offset")) {
                refuse(key + " '" + value + "' of '" + region->name + "' refused");
                continue;
            }
            if (key == "xy") {
                region->x = first;
                region->y = second;
            } else if (key == "size") {
                region->width = first;
                region->height = second;
            } else if (key == "orig") {
                region->originalWidth = first;
                region->originalHeight = second;
            } else {
                region->offsetX = float(first);
                region->offsetY = float(second);
            }
        }
    }
    // Done last because a region's settings may come in any order. A rotated region lies on its
    // side in the page, so its sides swap: 150 by 126 at 0, 0 on a 256 by 256 page gives u2 =
    // 126/256 and v2 = 150/256. An unknown page size counts as 1 to avoid dividing by zero.
    for (AtlasRegion& r : atlas->_regions) {
        float w = float(r.page->_width > 0 ? r.page->_width : 1);
        float h = float(r.page->_height > 0 ? r.page->_height : 1);
        r.u = float(r.x) / w;
        r.v = float(r.y) / h;
        r.u2 = float(r.x + (r.rotate ? r.height : r.width)) / w;
        r.v2 = float(r.y + (r.rotate ? r.width : r.height)) / h;
        // With no untrimmed size given, the region counts as untrimmed.
        if (r.originalWidth == 0 && r.originalHeight == 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
    }
    return atlas;
}

Atlas::~Atlas()
{
    for (AtlasPage* page : _pages)
        page->release();
}

const AtlasRegion* Atlas::findRegion(const std::string& name) const
{
    // With duplicate names the first in file order wins; the index is not looked at. The pointer
    // is good only while the atlas lives.
    for (const AtlasRegion& region : _regions)
        if (region.name == name)
            return &region;
    return nullptr;
}

} // namespace engine
