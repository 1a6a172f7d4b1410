#include "engine/framepicture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/director.h"
#include "engine/log.h"

#ifndef VARIZERI_PICTURE_FONT
#define VARIZERI_PICTURE_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef VARIZERI_PICTURE_FALLBACK_FONT
#define VARIZERI_PICTURE_FALLBACK_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace engine
{

const char* const kFramePictureFallbackFont = VARIZERI_PICTURE_FALLBACK_FONT;

namespace
{

struct Rgb {
    float r, g, b;
};

struct Clip {
    int x0, y0, x1, y1; // pixel rows from the top, end exclusive
};

class Canvas
{
public:
    Canvas(int width, int height)
        : _w(width)
        , _h(height)
        , _pixels(std::size_t(width) * std::size_t(height) * 3, 0)
    {
        for (std::size_t i = 0; i < _pixels.size(); i += 3) {
            _pixels[i] = 28;
            _pixels[i + 1] = 30;
            _pixels[i + 2] = 38;
        }
    }
    int width() const { return _w; }
    int height() const { return _h; }
    void blend(int x, int y, const Rgb& c, float alpha, const Clip& clip)
    {
        if (x < clip.x0 || x >= clip.x1 || y < clip.y0 || y >= clip.y1 || alpha <= 0)
            return;
        alpha = std::min(alpha, 1.0f);
        uint8_t* p = &_pixels[(std::size_t(y) * std::size_t(_w) + std::size_t(x)) * 3];
        p[0] = uint8_t(std::lround(p[0] + (c.r - p[0]) * alpha));
        p[1] = uint8_t(std::lround(p[1] + (c.g - p[1]) * alpha));
        p[2] = uint8_t(std::lround(p[2] + (c.b - p[2]) * alpha));
    }
    // Blends one colour at one opacity over the pixels x0..x1 (end exclusive) of row y, which lie
    // inside the clip; each channel takes its value from the table of that blend.
    void blendSpan(int y, int x0, int x1, const uint8_t (&table)[3][256])
    {
        uint8_t* p = &_pixels[(std::size_t(y) * std::size_t(_w) + std::size_t(x0)) * 3];
        for (int x = x0; x < x1; ++x, p += 3) {
            p[0] = table[0][p[0]];
            p[1] = table[1][p[1]];
            p[2] = table[2][p[2]];
        }
    }
    const std::vector<uint8_t>& pixels() const { return _pixels; }

private:
    int _w, _h;
    std::vector<uint8_t> _pixels;
};

// FreeType with the main face and, where it is installed, a fallback face for the characters the
// main one lacks (Chinese, Japanese, Korean); loaded once for the run, with the advances and the
// rendered glyphs kept by pixel size and character.
class Font
{
public:
    Font()
    {
        if (FT_Init_FreeType(&_library) != 0) {
            _library = nullptr;
            return;
        }
        if (FT_New_Face(_library, VARIZERI_PICTURE_FONT, 0, &_face) != 0) {
            _face = nullptr;
            log(LOG_WARNING, LOG_MUST_SHOW, "frame picture: no font at %s, texts left out", VARIZERI_PICTURE_FONT);
        } else if (FT_New_Face(_library, kFramePictureFallbackFont, 0, &_fallback) != 0) {
            _fallback = nullptr;
        }
    }
    ~Font()
    {
        if (_fallback)
            FT_Done_Face(_fallback);
        if (_face)
            FT_Done_Face(_face);
        if (_library)
            FT_Done_FreeType(_library);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool ok() const { return _face != nullptr; }
    void setSize(int pixels)
    {
        const FT_UInt size = FT_UInt(std::clamp(pixels, 4, 200));
        if (size == _size)
            return;
        _size = size;
        FT_Set_Pixel_Sizes(_face, 0, size);
        if (_fallback)
            FT_Set_Pixel_Sizes(_fallback, 0, size);
    }
    int ascender() const { return int(_face->size->metrics.ascender >> 6); }
    int lineHeight() const { return int(_face->size->metrics.height >> 6); }
    int advance(uint32_t code)
    {
        const uint64_t key = keyOf(code);
        auto found = _advances.find(key);
        if (found != _advances.end())
            return found->second;
        FT_Face face = faceOf(code);
        const int a = FT_Load_Char(face, code, FT_LOAD_DEFAULT) != 0 ? 0 : int(face->glyph->advance.x >> 6);
        if (_advances.size() >= kMaxKept)
            _advances.clear();
        _advances.emplace(key, a);
        return a;
    }
    // Draws one glyph with its origin on the baseline at (x, y); returns the advance.
    int draw(Canvas& canvas, uint32_t code, int x, int y, const Rgb& colour, float alpha, const Clip& clip)
    {
        const Glyph& g = glyph(code);
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col) {
                uint8_t cover = g.cover[std::size_t(row) * std::size_t(g.width) + std::size_t(col)];
                if (cover)
                    canvas.blend(x + g.left + col, y - g.top + row, colour, alpha * float(cover) / 255.0f, clip);
            }
        return g.advance;
    }

private:
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0, advance = 0;
        std::vector<uint8_t> cover; // rows of width bytes
    };
    // Enough for the characters and sizes of many screens; beyond it the kept ones are dropped.
    static constexpr std::size_t kMaxKept = 65536;

    uint64_t keyOf(uint32_t code) const { return (uint64_t(_size) << 32) | code; }
    const Glyph& glyph(uint32_t code)
    {
        const uint64_t key = keyOf(code);
        auto found = _glyphs.find(key);
        if (found != _glyphs.end())
            return found->second;
        Glyph g;
        FT_Face face = faceOf(code);
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) == 0) {
            FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = int(bm.width);
            g.rows = int(bm.rows);
            g.advance = int(slot->advance.x >> 6);
            g.cover.resize(std::size_t(g.width) * std::size_t(g.rows));
            for (int row = 0; row < g.rows; ++row)
                std::memcpy(&g.cover[std::size_t(row) * std::size_t(g.width)],
                    bm.buffer + std::ptrdiff_t(row) * bm.pitch, std::size_t(g.width));
        }
        if (_glyphs.size() >= kMaxKept)
            _glyphs.clear();
        return _glyphs.emplace(key, std::move(g)).first->second;
    }
    // The main face, unless only the fallback has the character.
    FT_Face faceOf(uint32_t code) const
    {
        if (_fallback && FT_Get_Char_Index(_face, code) == 0 && FT_Get_Char_Index(_fallback, code) != 0)
            return _fallback;
        return _face;
    }

    FT_Library _library = nullptr;
    FT_Face _face = nullptr;
    FT_Face _fallback = nullptr;
    FT_UInt _size = 0;
    std::unordered_map<uint64_t, int> _advances;
    std::unordered_map<uint64_t, Glyph> _glyphs;
};

std::vector<uint32_t> decodeUtf8(const std::string& text)
{
    std::vector<uint32_t> codes;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        uint32_t code = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k < n && i + std::size_t(k) < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3f);
        codes.push_back(code);
        i += std::size_t(n);
    }
    return codes;
}

// A colour of its own for each image name: a hue from the name's hash, kept light enough for
// dark letters.
Rgb colourOfName(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    float hue = float(h % 360u) / 60.0f;
    float x = 1.0f - std::fabs(std::fmod(hue, 2.0f) - 1.0f);
    Rgb base = hue < 1 ? Rgb { 1, x, 0 }
        : hue < 2      ? Rgb { x, 1, 0 }
        : hue < 3      ? Rgb { 0, 1, x }
        : hue < 4      ? Rgb { 0, x, 1 }
        : hue < 5      ? Rgb { x, 0, 1 }
                       : Rgb { 1, 0, x };
    return Rgb { 90 + base.r * 130, 90 + base.g * 130, 90 + base.b * 130 };
}

Rgb tinted(const Rgb& c, const Color3B& tint)
{
    return Rgb { c.r * tint.r / 255.0f, c.g * tint.g / 255.0f, c.b * tint.b / 255.0f };
}

struct Quad {
    Vec2 p[4]; // picture pixels, y from the top
    Clip box;
};

Quad quadOf(const RenderRecord& r, int height, const Clip& clip)
{
    const float left = r.origin.x, bottom = r.origin.y, right = left + r.size.width, top = bottom + r.size.height;
    const Vec2 local[4] = { Vec2(left, bottom), Vec2(right, bottom), Vec2(right, top), Vec2(left, top) };
    Quad q;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
        Vec2 w = r.transform.transformPoint(local[i]);
        q.p[i] = Vec2(w.x, float(height) - w.y);
        x0 = std::min(x0, q.p[i].x);
        x1 = std::max(x1, q.p[i].x);
        y0 = std::min(y0, q.p[i].y);
        y1 = std::max(y1, q.p[i].y);
    }
    q.box = Clip { std::max(clip.x0, int(std::floor(x0))), std::max(clip.y0, int(std::floor(y0))),
        std::min(clip.x1, int(std::ceil(x1))), std::min(clip.y1, int(std::ceil(y1))) };
    return q;
}

// The side of the edge from a to b that the point lies on: above zero, below zero or on it.
float sideOf(const Vec2& a, const Vec2& b, float x, float y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

bool inside(const Quad& q, float x, float y)
{
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        const Vec2& a = q.p[i];
        const Vec2& b = q.p[(i + 1) % 4];
        float cross = sideOf(a, b, x, y);
        pos = pos || cross > 0;
        neg = neg || cross < 0;
    }
    return !(pos && neg);
}

// The quad's edges run along the rows and columns, in one of the two orders of a rectangle.
bool alongAxes(const Quad& q)
{
    const Vec2* p = q.p;
    return (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x)
        || (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y);
}

struct Span {
    int x0, x1;
};

// The runs of columns in x0..x1 whose flag is set.
std::vector<Span> runsOf(const std::vector<char>& flags, int x0)
{
    std::vector<Span> runs;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i])
            continue;
        if (!runs.empty() && runs.back().x1 == x0 + int(i))
            ++runs.back().x1;
        else
            runs.push_back(Span { x0 + int(i), x0 + int(i) + 1 });
    }
    return runs;
}

// Fills the pixels whose centres lie inside the quad (on none of its edges' outer sides), row by
// row in spans. Each blend of a channel is looked up in a table made once for the quad's colour
// and opacity. An edge along a row decides the same for every pixel of a row, and one along a
// column for every pixel of a column, so for a quad along the axes the sides are worked out once
// per row and once per column; the pixels painted are those the test of each pixel paints.
void fillQuad(Canvas& canvas, const Quad& q, const Rgb& c, float alpha, const Clip& /* the box lies inside it */)
{
    const Clip& box = q.box;
    if (alpha <= 0 || box.x1 <= box.x0 || box.y1 <= box.y0)
        return;
    alpha = std::min(alpha, 1.0f);
    uint8_t table[3][256];
    const float channel[3] = { c.r, c.g, c.b };
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 256; ++v)
            table[k][v] = uint8_t(std::lround(float(v) + (channel[k] - float(v)) * alpha));
    if (!alongAxes(q)) {
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                if (inside(q, float(x) + 0.5f, float(y) + 0.5f))
                    canvas.blendSpan(y, x, x + 1, table);
        return;
    }
    // Which sides the column and row edges put each column and each row on.
    const std::size_t columns = std::size_t(box.x1 - box.x0);
    std::vector<char> colPos(columns, 0), colNeg(columns, 0);
    std::vector<char> rowsEdge(4, 0);
    for (int i = 0; i < 4; ++i)
        rowsEdge[std::size_t(i)] = q.p[i].y == q.p[(i + 1) % 4].y;
    const float anyX = float(box.x0) + 0.5f, anyY = float(box.y0) + 0.5f;
    for (std::size_t col = 0; col < columns; ++col) {
        const float x = float(box.x0 + int(col)) + 0.5f;
        for (int i = 0; i < 4; ++i) {
            if (rowsEdge[std::size_t(i)])
                continue;
            const float side = sideOf(q.p[i], q.p[(i + 1) % 4], x, anyY);
            colPos[col] = colPos[col] || side > 0;
            colNeg[col] = colNeg[col] || side < 0;
        }
    }
    // The columns inside for a row on the outer side of no row edge, of a positive one only and of
    // a negative one only (a row on both is outside everywhere).
    std::vector<char> none(columns), posOnly(columns), negOnly(columns);
    for (std::size_t col = 0; col < columns; ++col) {
        none[col] = !(colPos[col] && colNeg[col]);
        posOnly[col] = !colNeg[col];
        negOnly[col] = !colPos[col];
    }
    const std::vector<Span> runs[3] = { runsOf(none, box.x0), runsOf(posOnly, box.x0), runsOf(negOnly, box.x0) };
    for (int y = box.y0; y < box.y1; ++y) {
        const float cy = float(y) + 0.5f;
        bool pos = false, neg = false;
        for (int i = 0; i < 4; ++i) {
            if (!rowsEdge[std::size_t(i)])
                continue;
            const float side = sideOf(q.p[i], q.p[(i + 1) % 4], anyX, cy);
            pos = pos || side > 0;
            neg = neg || side < 0;
        }
        if (pos && neg)
            continue;
        for (const Span& span : runs[pos ? 1 : neg ? 2 : 0])
            canvas.blendSpan(y, span.x0, span.x1, table);
    }
}

void outlineQuad(Canvas& canvas, const Quad& q, const Rgb& c, float alpha, const Clip& clip)
{
    for (int i = 0; i < 4; ++i) {
        const Vec2& a = q.p[i];
        const Vec2& b = q.p[(i + 1) % 4];
        int steps = int(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))) + 1;
        steps = std::min(steps, 100000);
        for (int s = 0; s <= steps; ++s) {
            float t = float(s) / float(steps);
            canvas.blend(int(a.x + (b.x - a.x) * t), int(a.y + (b.y - a.y) * t), c, alpha, clip);
        }
    }
}

// Lines of the text broken at newlines and at the box width.
std::vector<std::vector<uint32_t>> wrapText(Font& font, const std::string& text, int width)
{
    std::vector<std::vector<uint32_t>> lines(1);
    int x = 0;
    for (uint32_t code : decodeUtf8(text)) {
        if (code == '\n') {
            lines.emplace_back();
            x = 0;
            continue;
        }
        int a = font.advance(code);
        if (width > 0 && x + a > width && !lines.back().empty()) {
            lines.emplace_back();
            x = 0;
        }
        lines.back().push_back(code);
        x += a;
    }
    return lines;
}

int widthOf(Font& font, const std::vector<uint32_t>& line)
{
    int w = 0;
    for (uint32_t code : line)
        w += font.advance(code);
    return w;
}

// The text from the top left of its box. The engine measures texts its own way: a text it kept on
// one line is drawn smaller where the font is wider, and one it broke is broken at the box width.
// A run of a line of rich text: its size and its left edge, shared with the other runs of its line.
struct RunPlace {
    int px = 0;
    int left = 0;
};

void drawText(Canvas& canvas, Font& font, const std::string& text, float fontSize, const Quad& q, const Rgb& colour,
    float alpha, const Clip& clip, const Size& box, const std::vector<std::string>& textLines,
    const RunPlace* run = nullptr)
{
    if (!font.ok() || text.empty())
        return;
    if (run) {
        font.setSize(run->px);
        const int top = int(std::min({ q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y }));
        int x = run->left;
        for (uint32_t code : decodeUtf8(text))
            x += font.draw(canvas, code, x, top + font.ascender(), colour, alpha, clip);
        return;
    }
    int px = std::max(4, int(std::lround(fontSize)));
    font.setSize(px);
    const int width = int(box.width);
    std::vector<std::vector<uint32_t>> lines;
    // The lines the label broke its text into; without them, as many as fill its box.
    for (const std::string& line : textLines)
        lines.push_back(decodeUtf8(line));
    if (lines.empty())
        lines = wrapText(font, text, 0);
    const int engineLines = fontSize > 0 ? int(std::lround(box.height / (fontSize * 1.25f))) : 0;
    if (textLines.empty() && engineLines > int(lines.size()) && width > 0) {
        lines = wrapText(font, text, width);
    } else if (width > 0) {
        int widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, widthOf(font, line));
        if (widest > width) {
            px = std::max(4, px * width / widest);
            font.setSize(px);
        }
    }
    const int left = int(std::min({ q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x }));
    const int top = int(std::min({ q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y }));
    int y = top + font.ascender();
    for (const auto& line : lines) {
        int x = left;
        for (uint32_t code : line)
            x += font.draw(canvas, code, x, y, colour, alpha, clip);
        y += font.lineHeight();
    }
}

std::string baseName(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isLabel(const std::string& type)
{
    return type == "Label" || type.find("Label") != std::string::npos;
}

const char* const kTargetTexture = "render-texture-";

// Where each render texture lands: the first draw of its sprite, by texture number.
std::map<int, const RenderRecord*> texturePlaces(const std::vector<RenderRecord>& record)
{
    std::map<int, const RenderRecord*> places;
    const std::size_t prefix = std::strlen(kTargetTexture);
    for (const RenderRecord& r : record) {
        if (r.kind != RenderRecord::Kind::DRAW || r.detail.rfind(kTargetTexture, 0) != 0)
            continue;
        const int id = std::atoi(r.detail.c_str() + prefix);
        if (id > 0 && !places.count(id))
            places[id] = &r;
    }
    return places;
}

// A draw into a render texture is moved to where that texture lands on the screen (through the
// textures it lands in, in turn), taking the scissor of its sprite; a texture never drawn leaves
// the draw where it was recorded.
RenderRecord placedOnScreen(const RenderRecord& r, const std::map<int, const RenderRecord*>& places)
{
    RenderRecord placed = r;
    for (int depth = 0; placed.target != 0 && depth < 8; ++depth) {
        auto found = places.find(placed.target);
        if (found == places.end())
            break;
        const RenderRecord& sprite = *found->second;
        placed.transform = sprite.transform * placed.transform;
        placed.scissor = sprite.scissor;
        placed.scissor_rect = sprite.scissor_rect;
        placed.target = sprite.target;
    }
    // A label's text takes the scale of its transform: the size and the box grow with it, and a
    // label scaled to nothing shows nothing.
    if (isLabel(placed.type)) {
        const float* m = placed.transform.m;
        const float sx = std::hypot(m[0], m[1]);
        const float sy = std::hypot(m[4], m[5]);
        if (sx < 0.01f || sy < 0.01f) {
            placed.detail.clear();
        } else if (sx != 1.0f || sy != 1.0f) {
            placed.font_size *= sy;
            placed.size = Size(placed.size.width * sx, placed.size.height * sy);
            placed.transform = placed.transform * Mat4::affine(1.0f / sx, 0, 0, 1.0f / sy, 0, 0);
        }
    }
    return placed;
}

// Rich text lays a line out as runs side by side, one label a word, each as wide as the engine
// measures it. The runs of a line (labels of one text size, one after the other in the record, on
// one baseline, each starting where the one before ends) are drawn at one size, the one at which
// the whole line fits the width the engine gave it, each run after the one before it.
std::map<std::size_t, RunPlace> linePlaces(
    const std::vector<RenderRecord>& record, const std::map<int, const RenderRecord*>& places, Font& font, int height)
{
    struct Run {
        std::size_t index;
        float left, right, top, size;
        std::string text;
    };
    std::map<std::size_t, RunPlace> found;
    if (!font.ok())
        return found;
    const Clip full { 0, 0, 1 << 20, 1 << 20 };
    std::vector<Run> line;
    auto close = [&] {
        if (line.size() >= 2) {
            const int px = std::max(4, int(std::lround(line.front().size)));
            font.setSize(px);
            int drawn = 0;
            for (const Run& run : line)
                drawn += widthOf(font, decodeUtf8(run.text));
            const int room = int(std::lround(line.back().right - line.front().left));
            const int fitted = drawn > room ? std::max(4, px * room / drawn) : px;
            font.setSize(fitted);
            int left = int(line.front().left);
            for (const Run& run : line) {
                found[run.index] = RunPlace { fitted, left };
                left += widthOf(font, decodeUtf8(run.text));
            }
        }
        line.clear();
    };
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (record[i].kind != RenderRecord::Kind::DRAW || !isLabel(record[i].type)) {
            close();
            continue;
        }
        const RenderRecord drawn = placedOnScreen(record[i], places);
        if (drawn.font_size <= 0 || drawn.detail.empty() || drawn.detail.find('\n') != std::string::npos) {
            close();
            continue;
        }
        const Quad q = quadOf(drawn, height, full);
        const float left = std::min({ q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x });
        const float right = std::max({ q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x });
        const float top = std::min({ q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y });
        const float bottom = std::max({ q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y });
        // One line of text high.
        const bool oneLine = bottom - top < drawn.font_size * 1.9f;
        if (!line.empty()) {
            const Run& last = line.back();
            const bool next = oneLine && drawn.font_size == last.size && std::fabs(top - last.top) < 1.0f
                && std::fabs(left - last.right) < 1.5f;
            if (!next)
                close();
        }
        if (oneLine)
            line.push_back(Run { i, left, right, top, drawn.font_size, drawn.detail });
    }
    close();
    return found;
}

} // namespace

bool writeFramePicture(const std::vector<RenderRecord>& record, const Size& size, const std::string& path)
{
    const int w = std::clamp(int(size.width), 1, 8192);
    const int h = std::clamp(int(size.height), 1, 8192);
    Canvas canvas(w, h);
    // One font for every picture of the run, with the glyphs it has rendered.
    static std::mutex fontInUse;
    static Font font;
    std::lock_guard<std::mutex> lock(fontInUse);
    const Clip full { 0, 0, w, h };
    const std::map<int, const RenderRecord*> places = texturePlaces(record);
    const std::map<std::size_t, RunPlace> runs = linePlaces(record, places, font, h);
    for (std::size_t index = 0; index < record.size(); ++index) {
        const RenderRecord& drawn = record[index];
        if (drawn.kind != RenderRecord::Kind::DRAW || drawn.opacity == 0 || drawn.detail.rfind(kTargetTexture, 0) == 0)
            continue;
        const RenderRecord r = placedOnScreen(drawn, places);
        Clip clip = full;
        if (r.scissor) {
            const Rect& s = r.scissor_rect;
            clip.x0 = std::max(0, int(std::floor(s.origin.x)));
            clip.x1 = std::min(w, int(std::ceil(s.origin.x + s.size.width)));
            clip.y0 = std::max(0, int(std::floor(float(h) - s.origin.y - s.size.height)));
            clip.y1 = std::min(h, int(std::ceil(float(h) - s.origin.y)));
        }
        const float alpha = float(r.opacity) / 255.0f;
        const Quad q = quadOf(r, h, clip);
        const Rgb colour { float(r.color.r), float(r.color.g), float(r.color.b) };
        if (isLabel(r.type)) {
            const auto run = runs.find(index);
            drawText(canvas, font, r.detail, r.font_size > 0 ? r.font_size : 20.0f, q, colour, alpha, clip, r.size,
                r.text_lines, run == runs.end() ? nullptr : &run->second);
        } else if (r.detail == "rect") {
            fillQuad(canvas, q, colour, alpha, clip);
        } else if (r.detail.find(" shapes") != std::string::npos) {
            outlineQuad(canvas, q, colour, alpha, clip);
        } else if (q.box.x1 > q.box.x0 && q.box.y1 > q.box.y0) {
            const Rgb fill = tinted(colourOfName(r.detail), r.color);
            fillQuad(canvas, q, fill, alpha, clip);
            outlineQuad(canvas, q, Rgb { fill.r * 0.5f, fill.g * 0.5f, fill.b * 0.5f }, alpha, clip);
            Clip inner { std::max(clip.x0, q.box.x0 + 2), std::max(clip.y0, q.box.y0 + 1),
                std::min(clip.x1, q.box.x1 - 2), std::min(clip.y1, q.box.y1 - 1) };
            Quad named = q;
            for (Vec2& p : named.p)
                p.x += 3;
            drawText(canvas, font, baseName(r.detail), 10, named, Rgb { 20, 20, 24 }, alpha, inner, Size(), {});
        }
    }

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGB;
    // Pictures are for looking at on this machine: a quick compression, the same pixels.
    image.flags = PNG_IMAGE_FLAG_FAST;
    const std::string temporary = path + ".part";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, canvas.pixels().data(), 0, nullptr)) {
        log(LOG_ERROR, LOG_MUST_SHOW, "frame picture: cannot write %s: %s", path.c_str(), image.message);
        png_image_free(&image);
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        log(LOG_ERROR, LOG_MUST_SHOW, "frame picture: cannot move %s into place", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool writeLastFramePicture(const std::string& path)
{
    Director* director = Director::getInstance();
    return writeFramePicture(director->getRenderer()->getRecord(), director->getWinSize(), path);
}

} // namespace engine
