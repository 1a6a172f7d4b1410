// Text labels with deterministic metrics. Nothing is rasterised; sizes follow fixed rules:
// - system and TTF fonts: at font size S, an ASCII character advances S/2, a tab 2 S, other ASCII
//   control characters nothing, and every character beyond ASCII (CJK, symbols) S; a line is
//   1.25 S high;
// - bitmap fonts: the ".fnt" text file is read for its "info size=S" and "common lineHeight=L"
//   lines only; characters advance as above at size S and a line is L high; a file without a
//   "common" line gives no label;
// - a width set by the dimensions wraps lines at blanks (a word longer than a line is cut by
//   characters); the content size is the dimensions when both are above 0, else the text's size
//   with the dimension's width when that is above 0;
// - an outline of width w adds 2w to the width and to the height; a shadow adds |dx| + blur to
//   the width and |dy| + blur to the height (system and TTF fonts only).
// Invalid UTF-8 bytes count as one narrow character each.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

namespace engine
{

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

// What every text label offers: its text.
// Whether the character of n bytes at i is punctuation that closes what comes before it (a comma,
// a full stop, a closing bracket, a small kana): no line begins with one, it stays at the end of
// the line before, past its width if need be.
bool closesALine(const std::string& s, std::size_t i, std::size_t n);

class LabelProtocol
{
public:
    virtual ~LabelProtocol() = default;
    virtual void setString(const std::string& text) = 0;
    virtual const std::string& getString() const = 0;
};

class Label : public Node, public LabelProtocol
{
public:
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
        const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::LEFT,
        TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
        const Size& dimensions = Size(), TextHAlignment hAlignment = TextHAlignment::LEFT,
        TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
        TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    bool init() override;

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _text; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return _font_name; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return _font_size; }
    // Switches the label to a bitmap font; false (and no change) when the file cannot be read.
    bool setBMFontFilePath(const std::string& fntFile);
    const std::string& getBMFontFilePath() const { return _bm_font; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setMaxLineWidth(float width) { setDimensions(width, 0); }
    void setHorizontalAlignment(TextHAlignment alignment) { _h_alignment = alignment; }
    TextHAlignment getHorizontalAlignment() const { return _h_alignment; }
    void setVerticalAlignment(TextVAlignment alignment) { _v_alignment = alignment; }
    TextVAlignment getVerticalAlignment() const { return _v_alignment; }
    void setTextColor(const Color4B& color) { _text_color = color; }
    const Color4B& getTextColor() const { return _text_color; }

    void enableShadow(const Color4B& color, const Size& offset, int blurRadius);
    void enableOutline(const Color4B& color, int width);
    void disableEffect();
    bool hasShadow() const { return _shadow; }
    const Color4B& getShadowColor() const { return _shadow_color; }
    const Size& getShadowOffset() const { return _shadow_offset; }
    int getShadowBlurRadius() const { return _shadow_blur; }
    int getOutlineSize() const { return _outline; }
    const Color4B& getOutlineColor() const { return _outline_color; }

    std::size_t getStringNumLines() const { return _lines.size(); }
    const std::vector<std::string>& getLines() const { return _lines; }
    float getLineHeight() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The width of a text on one line at a font size, by the rules above.
    static float measureText(const std::string& text, float fontSize);

private:
    void relayout();
    float advanceSize() const;

    std::string _text;
    std::string _font_name;
    float _font_size = 12;
    std::string _bm_font;
    float _bm_size = 0;
    float _bm_line_height = 0;
    Size _dimensions;
    TextHAlignment _h_alignment = TextHAlignment::LEFT;
    TextVAlignment _v_alignment = TextVAlignment::TOP;
    Color4B _text_color = Color4B(255, 255, 255, 255);
    bool _shadow = false;
    Color4B _shadow_color;
    Size _shadow_offset;
    int _shadow_blur = 0;
    int _outline = 0;
    Color4B _outline_color;
    std::vector<std::string> _lines;
};

} // namespace engine
