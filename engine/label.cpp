/*
 * Lays text out into lines and works out a label's size from estimated character widths, not from
 * real glyphs. Setters that change the text, font, size or effects call relayout, which rebuilds
 * the lines and the content size; draw then passes the stored lines on. A bitmap font supplies its
 * size and line height from its file's header, and these take the place of the system font's.
 */
#include "engine/label.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/fileutils.h"
#include "engine/log.h"

namespace engine
{

namespace
{

// The byte length of the character at i (1 for a malformed byte) and whether it is wide.
std::size_t characterAt(const std::string& s, std::size_t i, bool* wide)
{
    // The length comes from the lead byte alone; 0 marks a byte that cannot start a character.
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80       ? 1
        : (c >= 0xC2 && c <= 0xDF) ? 2
        : (c >= 0xE0 && c <= 0xEF) ? 3
        : (c >= 0xF0 && c <= 0xF4) ? 4
                                   : 0;
    // A character cut off by the end of the text counts as one narrow byte. The result is at least
    // 1, so loops that step by it finish.
    if (n == 0 || i + n > s.size()) {
        *wide = false;
        return 1;
    }
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            *wide = false;
            return 1;
        }
    *wide = n > 1;
    return n;
}

float advanceOf(const std::string& s, std::size_t i, std::size_t n, bool wide, float size)
{
    // A character of several bytes takes the full font size and a printable ASCII one half of it.
    // At size 20, "A中" measures 10 + 20 = 30.
    if (wide)
        return size;
    char c = s[i];
    (void)n;
    if (c == '\t')
        return 2 * size;
    // The cast matters: where char is signed, a malformed byte of 0x80 or more would be negative
    // and pass for a control character of no width.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        return 0;
    return size / 2;
}

// The first word of a line is its tag and the others are key=value pairs: "common lineHeight=38"
// sets the line height to 38. Only a common line with lineHeight makes the header count as read.
bool readFntHeader(const std::string& text, float* size, float* lineHeight)
{
    bool common = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string tag, word;
        words >> tag;
        while (words >> word) {
            std::size_t eq = word.find('=');
            if (eq == std::string::npos)
                continue;
            std::string key = word.substr(0, eq);
            float value = std::strtof(word.c_str() + eq + 1, nullptr);
            // NaN and values outside 0 to 100000 become 0, so a broken header cannot spoil the
            // layout sums.
            if (!(value == value) || value < 0 || value > 100000)
                value = 0;
            if (tag == "info" && key == "size")
                *size = std::fabs(value);
            else if (tag == "common" && key == "lineHeight") {
                *lineHeight = value;
                common = true;
            }
        }
    }
    return common;
}

} // namespace

// True when the n bytes at i are exactly one of these marks or small kana, which should not begin
// a line. relayout uses it when it cuts a long word.
bool closesALine(const std::string& s, std::size_t i, std::size_t n)
{
    static const char* const kClosing[] = { "，", "。", "、", "；", "：", "！", "？", "）", "」", "』", "】", "〉", "》",
        "…", "ー", "・", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ",
        "ュ", "ョ", ",", ".", ";", ":", "!", "?", ")" };
    for (const char* c : kClosing)
        if (s.compare(i, n, c) == 0)
            return true;
    return false;
}

float Label::measureText(const std::string& text, float fontSize)
{
    float width = 0;
    for (std::size_t i = 0; i < text.size();) {
        bool wide = false;
        std::size_t n = characterAt(text, i, &wide);
        width += advanceOf(text, i, n, wide, fontSize);
        i += n;
    }
    return width;
}

Label* Label::create()
{
    return createWithInit<Label>();
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
    const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    Label* label = create();
    // The fields are set directly, not through the setters, which would lay the label out again
    // after each one.
    label->_font_name = font;
    label->_font_size = fontSize;
    label->_dimensions = dimensions;
    label->_h_alignment = hAlignment;
    label->_v_alignment = vAlignment;
    label->setString(text);
    label->relayout();
    return label;
}

// The font file is not opened here: its name is stored as the font name, and the widths are the
// same estimates as for a system font.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
    const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    return createWithSystemFont(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
}

Label* Label::createWithBMFont(
    const std::string& fntFile, const std::string& text, TextHAlignment hAlignment, int maxLineWidth)
{
    Label* label = create();
    // Loaded before anything else is set; a font that cannot be read gives null and no label.
    if (!label->setBMFontFilePath(fntFile))
        return nullptr;
    label->_h_alignment = hAlignment;
    // A width of 0 means no wrapping; the height of 0 lets the number of lines decide.
    label->_dimensions = Size(float(maxLineWidth), 0);
    label->setString(text);
    label->relayout();
    return label;
}

bool Label::init()
{
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    return true;
}

void Label::setString(const std::string& text)
{
    // Unchanged text that already has lines needs no new layout. An empty text has no lines, so it
    // does not take this way out.
    if (text == _text && !_lines.empty())
        return;
    _text = text;
    relayout();
}

void Label::setSystemFontName(const std::string& font)
{
    _font_name = font;
    relayout();
}

void Label::setSystemFontSize(float size)
{
    _font_size = size;
    relayout();
}

bool Label::setBMFontFilePath(const std::string& fntFile)
{
    std::string text = FileUtils::getInstance()->getStringFromFile(fntFile);
    float size = 0, lineHeight = 0;
    // The fields are written only after the header has been read, so a failed load keeps the font
    // set before.
    if (text.empty() || !readFntHeader(text, &size, &lineHeight)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "bitmap font '%s' %s", fntFile.c_str(),
            text.empty() ? "not found" : "has no common line");
        return false;
    }
    _bm_font = fntFile;
    _bm_size = size;
    _bm_line_height = lineHeight;
    relayout();
    return true;
}

void Label::setDimensions(float width, float height)
{
    _dimensions = Size(width, height);
    relayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius)
{
    _shadow = true;
    _shadow_color = color;
    _shadow_offset = offset;
    // Negative values are raised to 0, since relayout adds the blur to the content size and would
    // shrink it.
    _shadow_blur = blurRadius < 0 ? 0 : blurRadius;
    relayout();
}

void Label::enableOutline(const Color4B& color, int width)
{
    _outline_color = color;
    _outline = width < 0 ? 0 : width;
    relayout();
}

void Label::disableEffect()
{
    _shadow = false;
    _outline = 0;
    relayout();
}

float Label::advanceSize() const
{
    return _bm_font.empty() ? _font_size : _bm_size;
}

float Label::getLineHeight() const
{
    return _bm_font.empty() ? _font_size * 1.25f : _bm_line_height;
}

// Breaks the text at newlines, then fills lines word by word up to the width limit, and last sets
// the content size. A limit of 0 or less turns wrapping off.
void Label::relayout()
{
    _lines.clear();
    float size = advanceSize();
    float limit = _dimensions.width;
    float widest = 0;
    std::size_t start = 0;
    // The <= lets a final newline open one more, empty line: "a\n" gives two lines. An empty text
    // gives none.
    while (!_text.empty() && start <= _text.size()) {
        std::size_t end = _text.find('\n', start);
        std::string paragraph = _text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        float width = 0;
        for (std::size_t i = 0; i < paragraph.size();) {
            // The next word with the blanks after it, or one blank run.
            std::size_t j = i;
            while (j < paragraph.size() && paragraph[j] != ' ' && paragraph[j] != '\t') {
                bool wide = false;
                j += characterAt(paragraph, j, &wide);
            }
            while (j < paragraph.size() && (paragraph[j] == ' ' || paragraph[j] == '\t'))
                ++j;
            std::string word = paragraph.substr(i, j - i);
            float w = measureText(word, size);
            // Trailing blanks may hang over the limit. At size 20 and limit 50, "ab " takes 30 and
            // "cd " would make 60, but "cd" alone ends at 50 and stays; a following "ef" starts a
            // new line.
            if (limit > 0 && !line.empty() && width + w > limit) {
                std::string trimmed = word;
                while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
                    trimmed.pop_back();
                if (width + measureText(trimmed, size) > limit) {
                    _lines.push_back(line);
                    widest = std::fmax(widest, width);
                    line.clear();
                    width = 0;
                }
            }
            if (limit > 0 && line.empty() && w > limit) {
                // A word longer than the line is cut by characters.
                for (std::size_t k = 0; k < word.size();) {
                    bool wide = false;
                    std::size_t n = characterAt(word, k, &wide);
                    float a = advanceOf(word, k, n, wide, size);
                    // A closing mark stays on the line even past the limit, so a line may end up
                    // wider than it. The check for an empty line lets a single character wider
                    // than the limit still be placed.
                    if (!line.empty() && width + a > limit && !closesALine(word, k, n)) {
                        _lines.push_back(line);
                        widest = std::fmax(widest, width);
                        line.clear();
                        width = 0;
                    }
                    line += word.substr(k, n);
                    width += a;
                    k += n;
                }
            } else {
                line += word;
                width += w;
            }
            i = j;
        }
        _lines.push_back(line);
        widest = std::fmax(widest, width);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    float height = float(_lines.size()) * getLineHeight();
    // With a limit the label is as wide as the limit, not as its widest line, which hanging blanks
    // can push beyond it. With width and height both set, the given box wins over the text.
    Size content(limit > 0 ? limit : widest, height);
    if (_dimensions.width > 0 && _dimensions.height > 0)
        content = _dimensions;
    // Effects enlarge the size only without a bitmap font. An outline of 2 adds 4 each way; a
    // shadow offset of (2, -2) with blur 3 adds 5 each way, as the offset counts without its sign.
    if (_bm_font.empty()) {
        if (_outline > 0) {
            content.width += 2.0f * float(_outline);
            content.height += 2.0f * float(_outline);
        }
        if (_shadow) {
            content.width += std::fabs(_shadow_offset.width) + float(_shadow_blur);
            content.height += std::fabs(_shadow_offset.height) + float(_shadow_blur);
        }
    }
    setContentSize(content);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    // Draws from the lines of the last relayout, so a change to a field that affects them must be
    // followed by relayout.
    if (!_text.empty())
        recordDraw(renderer, transform, _text, advanceSize(), _lines);
}

} // namespace engine
