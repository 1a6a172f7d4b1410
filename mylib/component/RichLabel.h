// A label of mark-up text: tags such as "<cr=230,65,5>", "<fs=30>", "<sp=icon-6-1-1.png#sl=0.5>" or
// "<ccb=ccb/object/x#am=open>" change the colour, font, size, shadow, outline and blinking of what
// follows, or place an image, a sprite frame or a layout between the words. Every token (a word, a
// number, a blank run, one other character) becomes its own text or image node; the nodes are
// broken into lines within the optional box, aligned, and can be revealed one by one (typing).
// Text that does not fit a box of fixed height is kept as the rest text, the next page of a dialog.
// The label builds its content when it enters the scene and on each new text while it is there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/label.h"
#include "mylib/component/ViewNode.h"

struct RichLabelCell {
    engine::Node* node;
    engine::Size size; // as measured when made, before scaling
};

// One built line; it holds its nodes.
class RichLabelLine : public engine::Ref
{
public:
    static RichLabelLine* create(float height);
    ~RichLabelLine() override;
    virtual float getWidth() const { return _width; }
    virtual void setWidth(float width) { _width = width; }
    virtual float getHeight() const { return _height; }
    virtual void setHeight(float height) { _height = height; }
    void addNewNode(engine::Node* node, const engine::Size& size);
    const std::vector<RichLabelCell>& getCells() const { return _cells; }

private:
    float _width = 0;
    float _height = 0;
    std::vector<RichLabelCell> _cells;
};

class RichLabel : public ViewNode, public engine::LabelProtocol
{
public:
    static RichLabel* createWithString(const std::string& text, const std::string& fontName, float fontSize,
        const engine::Color3B& color, const engine::Size& dimensions);
    static RichLabel* createWithBMFont(const std::string& text, const std::string& bmFontFile,
        const engine::Color3B& color, const engine::Size& dimensions);
    static RichLabel* create();
    ~RichLabel() override;
    bool init() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
        const engine::Color3B& color, const engine::Size& dimensions);
    bool initWithBMFont(const std::string& text, const std::string& bmFontFile, const engine::Color3B& color,
        const engine::Size& dimensions);
    void onEnter() override;

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _text; }
    virtual int getHorizontalAlignment() const { return _horizontal_alignment; }
    virtual void setHorizontalAlignment(int v) { _horizontal_alignment = v; }
    virtual int getVerticalAlignment() const { return _vertical_alignment; }
    virtual void setVerticalAlignment(int v) { _vertical_alignment = v; }
    virtual const std::string& getSystemFontName() const { return _system_font_name; }
    virtual void setSystemFontName(const std::string& v) { _system_font_name = v; }
    virtual float getSystemFontSize() const { return _system_font_size; }
    virtual void setSystemFontSize(float v) { _system_font_size = v; }
    virtual const engine::Color4B& getSystemShadowColor() const { return _system_shadow_color; }
    virtual void setSystemShadowColor(const engine::Color4B& v) { _system_shadow_color = v; }
    virtual const engine::Size& getSystemShadowOffset() const { return _system_shadow_offset; }
    virtual void setSystemShadowOffset(const engine::Size& v) { _system_shadow_offset = v; }
    virtual int getSystemShadowRadius() const { return _system_shadow_radius; }
    virtual void setSystemShadowRadius(int v) { _system_shadow_radius = v; }
    virtual const engine::Color4B& getSystemOutlineColor() const { return _system_outline_color; }
    virtual void setSystemOutlineColor(const engine::Color4B& v) { _system_outline_color = v; }
    virtual int getSystemOutlineWidth() const { return _system_outline_width; }
    virtual void setSystemOutlineWidth(int v) { _system_outline_width = v; }
    virtual const std::string& getBMFontName() const { return _bm_font_name; }
    virtual void setBMFontName(const std::string& v) { _bm_font_name = v; }
    virtual const engine::Size& getDimensions() const { return _dimensions; }
    virtual void setDimensions(const engine::Size& v) { _dimensions = v; }
    virtual bool getDiscardOutside() const { return _discard_outside; }
    virtual void setDiscardOutside(bool v) { _discard_outside = v; }
    virtual const std::string& getRestText() const { return _rest_text; }
    virtual const engine::Size& getRealSize() const { return _real_size; }

    // Rebuilds at once, in the scene or not.
    void refreshContent();
    void clearContent();
    // Reveals the nodes at `speed` per second after `delay` seconds; onEnd runs when all are shown.
    void playText(float speed, float delay, const std::function<void()>& onEnd);
    void finishPlay();
    bool isPlayingText() const;
    const std::vector<RichLabelLine*>& getLines() const { return _lines; }

private:
    struct Style;
    void rebuild();
    void updateContent();
    void layoutContent();
    void pushLine(RichLabelLine*& line);
    engine::Node* makeText(const std::string& token, const Style& style, engine::Size* measured) const;
    engine::Node* applyTag(const std::string& body, Style& style, float* scale) const;

    std::string _text;
    int _horizontal_alignment = 0;
    int _vertical_alignment = 0;
    std::string _system_font_name;
    float _system_font_size = 30;
    engine::Color4B _system_shadow_color = engine::Color4B(0, 0, 0, 0);
    engine::Size _system_shadow_offset;
    int _system_shadow_radius = 0;
    engine::Color4B _system_outline_color = engine::Color4B(0, 0, 0, 0);
    int _system_outline_width = 0;
    std::string _bm_font_name;
    engine::Size _dimensions;
    bool _discard_outside = true;
    std::string _rest_text;
    engine::Size _real_size;
    engine::Node* _container = nullptr;
    std::vector<RichLabelLine*> _lines;
    int _shown_count = 0;
};

// The shadow and outline texts of layouts, "%d,%d,%d,%d;%f,%f,%d" (colour, offset, blur radius) and
// "%d,%d,%d,%d;%d" (colour, width); missing fields keep 0, 0, 0, 255; 0, 0; 0 and 0, 0, 0, 255; 1.
void ReadShadowText(const std::string& text, engine::Color4B* color, engine::Size* offset, int* radius);
void ReadOutlineText(const std::string& text, engine::Color4B* color, int* width);

class RichLabelLoader : public ViewNodeLoader
{
public:
    static RichLabelLoader* create();
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    void onHandlePropTypeFntFile(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    void onHandlePropTypeFloat(engine::Node* node, engine::Node* parent, const std::string& name, float value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent, const std::string& name, float value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const std::string& name, int value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent, const std::string& name, int value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const std::string& name,
        const engine::Size& value, engine::LayoutReader* reader) override;
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    void onHandlePropTypeText(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
};
