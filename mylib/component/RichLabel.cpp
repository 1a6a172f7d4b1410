/*
 * Turns a string of words and "<...>" tags into lines of engine nodes and places them in a
 * container node. setString stores the text, and the nodes are built at once if the label is
 * running, else when it enters. A rebuild clears the old content, then updateContent cuts the text
 * into tokens, makes nodes from them and breaks the lines, and layoutContent gives the nodes their
 * places. The lines hold the nodes between those two steps, and playText and finishPlay walk the
 * same lines later. The loader at the end fills a label's properties from a layout.
 */
#include "mylib/component/RichLabel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/director.h"
#include "engine/sprite.h"
#include "mylib/common/configfile.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/CustomAction.h"

// The look that the next node takes. updateContent carries one Style through the whole text and
// applyTag changes it in place, so a tag's setting lasts until another tag changes it, across line
// breaks too.
struct RichLabel::Style {
    std::string font_name;
    float font_size = 30;
    // Not empty means makeText tries this bitmap font first; font_name and font_size are then its
    // fallback.
    std::string bm_font;
    engine::Color3B color;
    engine::Color4B shadow_color;
    engine::Size shadow_offset;
    // A shadow is drawn when the radius or either side of the offset is not 0, so a radius of 0
    // with an offset still gives a shadow.
    int shadow_radius = 0;
    engine::Color4B outline_color;
    int outline_width = 0;
    // "blink" is the one value updateContent acts on; other values pass without effect.
    std::string action;
};

namespace
{

// How many rebuilds may run inside one another: the eighth still builds, the ninth leaves its
// label empty.
constexpr int kMaxNesting = 8;

std::vector<int> integers(const std::string& text)
{
    return SplitInteger(text.c_str(), ',');
}

// Wraps a number into 0..255 instead of clamping it: 300 gives 44, 256 gives 0. The added 256 is
// for negatives, whose remainder is negative in C++: -1 % 256 is -1, and (-1 + 256) % 256 is 255.
uint8_t mod256(int v)
{
    return uint8_t(((v % 256) + 256) % 256);
}

} // namespace

// Reads "r,g,b,a;dx,dy,radius". This form has a ';' after the colour, unlike the "sd" tag, which
// takes one list of commas.
void ReadShadowText(const std::string& text, engine::Color4B* color, engine::Size* offset, int* radius)
{
    int r = 0, g = 0, b = 0, a = 255, blur = 0;
    float dx = 0, dy = 0;
    // sscanf stops at the first part that does not match and leaves the rest at the defaults
    // above. "10,20,30" gives an opaque colour with no offset and no blur; "0,0,0,128;2,-2" gives
    // the offset (2,-2) and radius 0. Since %f also accepts "nan", the offset is tested against
    // itself below and such a value becomes 0.
    std::sscanf(text.c_str(), "%d,%d,%d,%d;%f,%f,%d", &r, &g, &b, &a, &dx, &dy, &blur);
    *color = engine::Color4B(mod256(r), mod256(g), mod256(b), mod256(a));
    *offset = engine::Size(dx == dx ? dx : 0, dy == dy ? dy : 0);
    *radius = blur;
}

void ReadOutlineText(const std::string& text, engine::Color4B* color, int* width)
{
    // The width starts at 1, so a text that gives a colour alone still yields an outline one unit
    // wide.
    int r = 0, g = 0, b = 0, a = 255, w = 1;
    std::sscanf(text.c_str(), "%d,%d,%d,%d;%d", &r, &g, &b, &a, &w);
    *color = engine::Color4B(mod256(r), mod256(g), mod256(b), mod256(a));
    *width = w;
}

// Lines

RichLabelLine* RichLabelLine::create(float height)
{
    // The height given here is a minimum: cells can raise it but not lower it, so a line without
    // cells keeps it and an empty line takes up room.
    auto* line = new RichLabelLine();
    line->_height = height;
    line->autorelease();
    return line;
}

// Gives back the reference that addNewNode took for each cell. A node that is also a child of the
// container lives on until it is removed there.
RichLabelLine::~RichLabelLine()
{
    for (RichLabelCell& cell : _cells)
        cell.node->release();
}

// The size is handed in because a text node with an outline or shadow may report a larger one than
// its glyphs take. It is unscaled; the node's scale is applied here, so the scale must be set
// before the call.
void RichLabelLine::addNewNode(engine::Node* node, const engine::Size& size)
{
    if (!node)
        return;
    // The line needs its own reference: the node has no parent until layoutContent adds it to the
    // container.
    node->retain();
    _cells.push_back(RichLabelCell { node, size });
    // Widths add up while the height is that of the tallest cell: cells of 40x30 and 20x50 on a
    // line made with height 30 give 60x50.
    _width += size.width * node->getScaleX();
    _height = std::fmax(_height, size.height * node->getScaleY());
}

// The label

RichLabel* RichLabel::create()
{
    return engine::createWithInit<RichLabel>();
}

RichLabel* RichLabel::createWithString(const std::string& text, const std::string& fontName, float fontSize,
    const engine::Color3B& color, const engine::Size& dimensions)
{
    auto* label = new RichLabel();
    if (!label->initWithString(text, fontName, fontSize, color, dimensions)) {
        // autorelease has not been called yet, so the label is deleted directly and no pool is
        // left with a pointer to it.
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

RichLabel* RichLabel::createWithBMFont(const std::string& text, const std::string& bmFontFile,
    const engine::Color3B& color, const engine::Size& dimensions)
{
    auto* label = new RichLabel();
    if (!label->initWithBMFont(text, bmFontFile, color, dimensions)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

RichLabel::~RichLabel()
{
    for (RichLabelLine* line : _lines)
        line->release();
}

bool RichLabel::init()
{
    if (!ViewNode::init())
        return false;
    // The nodes go into this child and not into the label itself, so clearContent can remove them
    // together and the typing action can be stopped without touching the label's other children or
    // actions.
    _container = engine::Node::create();
    _container->setPosition(engine::Vec2());
    _container->setAnchorPoint(engine::Vec2());
    _container->setContentSize(engine::Size());
    _container->setCascadeOpacityEnabled(true);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(_container);
    // Set on the label and the container both, so that fading the label reaches the nodes through
    // the two levels.
    setCascadeOpacityEnabled(true);
    return true;
}

bool RichLabel::initWithString(const std::string& text, const std::string& fontName, float fontSize,
    const engine::Color3B& color, const engine::Size& dimensions)
{
    if (!init())
        return false;
    _system_font_name = fontName;
    _system_font_size = fontSize;
    _dimensions = dimensions;
    setColor(color);
    setString(text);
    return true;
}

bool RichLabel::initWithBMFont(const std::string& text, const std::string& bmFontFile, const engine::Color3B& color,
    const engine::Size& dimensions)
{
    if (!init())
        return false;
    // The system font name and size keep their initial values here. The size still matters:
    // updateContent takes the minimum line height from it, whatever font draws the text.
    _bm_font_name = bmFontFile;
    _dimensions = dimensions;
    setColor(color);
    setString(text);
    return true;
}

// Setting the same text again does nothing, so a typing in progress goes on. A new text on a
// running label rebuilds at once and ends the typing.
void RichLabel::setString(const std::string& text)
{
    if (text == _text)
        return;
    _text = text;
    // Off the scene the text is just stored and onEnter builds it. Several changes before entering
    // therefore cost one build, and the size measured from the text is not known until then.
    if (isRunning())
        rebuild();
}

void RichLabel::onEnter()
{
    // The base class goes first, then the content is built anew on each enter, even if the text
    // has not changed since the last one.
    ViewNode::onEnter();
    rebuild();
}

// Builds again with the text unchanged, which setString would refuse to do.
void RichLabel::refreshContent()
{
    rebuild();
}

void RichLabel::clearContent()
{
    // The typing walks the nodes about to go: it ends with them.
    _container->stopAllActions();
    _shown_count = 0;
    std::vector<RichLabelLine*> lines;
    // Emptying _lines before the releases means that nothing reached through them can walk a line
    // already let go. The nodes outlive this loop, as the container still holds them until its
    // children are removed.
    lines.swap(_lines);
    for (RichLabelLine* line : lines)
        line->release();
    _container->removeAllChildren();
}

void RichLabel::rebuild()
{
    // A layout placed in a label may hold a label that places the same layout again.
    static int s_building = 0;
    // Clearing comes before the depth test, so a label refused for its depth ends up empty and
    // does not keep its old nodes.
    clearContent();
    if (s_building >= kMaxNesting) {
        OutputString(OUTPUT_ERROR, 10, "RichLabel: layouts in labels nested deeper than %d", kMaxNesting);
        return;
    }
    // The count is shared by the labels of the program and covers both steps: a nested label can
    // start its own rebuild while the outer one reads a layout or adds the nodes to its container.
    // Each path past this point must reach the decrement, or later labels would meet the limit too
    // early.
    ++s_building;
    updateContent();
    layoutContent();
    --s_building;
}

// Takes the finished line and sets the caller's pointer to null, so the caller must create a new
// line before adding more. The line's size is read here once; cells added later would be missing
// from _real_size. Lines of 200x30 and 150x40 make it 200x70.
void RichLabel::pushLine(RichLabelLine*& line)
{
    // create() hands out an autoreleased line, so the list takes its own reference; clearContent
    // or the destructor gives it back.
    line->retain();
    _lines.push_back(line);
    _real_size.width = std::fmax(_real_size.width, line->getWidth());
    _real_size.height += line->getHeight();
    line = nullptr;
}

engine::Node* RichLabel::makeText(const std::string& token, const Style& style, engine::Size* measured) const
{
    engine::Label* label = nullptr;
    if (!style.bm_font.empty())
        label = engine::Label::createWithBMFont(style.bm_font, token, engine::TextHAlignment::LEFT, 0);
    // Also reached when the bitmap font could not be made, so the text still appears.
    if (!label)
        label = engine::Label::createWithSystemFont(token, style.font_name, style.font_size, engine::Size(),
            engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    // Middle of the bottom edge, the point that layoutContent positions.
    label->setAnchorPoint(engine::Vec2(0.5f, 0));
    label->setColor(style.color);
    *measured = label->getContentSize();
    // Shadow and outline go to system font labels, including one that stands in for a failed
    // bitmap font; its empty font path tells. The size was measured just before, so these effects
    // do not widen the line or raise it.
    if (style.bm_font.empty() || label->getBMFontFilePath().empty()) {
        if (style.shadow_radius != 0 || style.shadow_offset.width != 0 || style.shadow_offset.height != 0)
            label->enableShadow(style.shadow_color, style.shadow_offset, style.shadow_radius);
        if (style.outline_width != 0)
            label->enableOutline(style.outline_color, style.outline_width);
        // An effect can make the label taller around its glyphs. The anchor moves up by half of
        // the growth to keep the glyphs on the line: from 30 to 34 the extra is 2 below, and the
        // anchor becomes 2 / 34, about 0.06. Without this, outlined words would stand higher than
        // plain ones beside them.
        float h = measured->height, h2 = label->getContentSize().height;
        if (h2 != h && h2 > 0)
            label->setAnchorPoint(engine::Vec2(0.5f, ((h2 - h) / 2) / h2));
    }
    return label;
}

// Applies the entries of one tag to the running style and returns the node the tag places, or null
// if it places none. "def" goes back to the label's own setting, "null" clears where it is
// accepted, and a list with too few numbers leaves the style as it was.
engine::Node* RichLabel::applyTag(const std::string& body, Style& style, float* scale) const
{
    ConfigFile entries;
    // Entries in a tag are parted by '#', where a config file has line ends.
    entries._line_end = '#';
    entries.LoadFromString(body.c_str(), int(body.size()));
    auto value = [&entries](const char* key) { return entries.GetString("", key, ""); };
    // Tells a missing key from one with an empty value, which value() alone cannot do as it
    // returns an empty text for both.
    auto has = [&entries](const char* key) {
        const auto& sections = entries.GetSections();
        auto section = sections.find("");
        return section != sections.end() && section->second.count(key) != 0;
    };
    if (has("ttf")) {
        std::string v = value("ttf");
        style.font_name = v == "def" ? _system_font_name : (v == "null" ? std::string() : v);
    }
    if (has("fs")) {
        std::string v = value("fs");
        style.font_size = v == "def" ? _system_font_size : float(std::atof(v.c_str()));
    }
    if (has("bmf")) {
        std::string v = value("bmf");
        style.bm_font = v == "def" ? _bm_font_name : (v == "null" ? std::string() : v);
    }
    if (has("cr")) {
        std::string v = value("cr");
        std::vector<int> c = integers(v);
        if (v == "def")
            style.color = getColor();
        else if (c.size() >= 3)
            style.color = engine::Color3B(mod256(c[0]), mod256(c[1]), mod256(c[2]));
    }
    if (has("sd")) {
        std::string v = value("sd");
        std::vector<int> c = integers(v);
        if (v == "def") {
            style.shadow_color = _system_shadow_color;
            style.shadow_offset = _system_shadow_offset;
            style.shadow_radius = _system_shadow_radius;
        } else if (v == "null") {
            style.shadow_color = engine::Color4B(0, 0, 0, 255);
            style.shadow_offset = engine::Size();
            style.shadow_radius = 0;
        } else if (c.size() >= 4) {
            // The parts are optional from the end: four numbers change the colour alone, six also
            // the offset, seven also the radius. With five, the fifth is ignored and the former
            // offset stays.
            style.shadow_color = engine::Color4B(mod256(c[0]), mod256(c[1]), mod256(c[2]), mod256(c[3]));
            if (c.size() >= 6)
                style.shadow_offset = engine::Size(float(c[4]), float(c[5]));
            if (c.size() >= 7)
                style.shadow_radius = c[6];
        }
    }
    if (has("ol")) {
        std::string v = value("ol");
        std::vector<int> c = integers(v);
        if (v == "def") {
            style.outline_color = _system_outline_color;
            style.outline_width = _system_outline_width;
        } else if (v == "null") {
            style.outline_color = engine::Color4B(0, 0, 0, 255);
            style.outline_width = 0;
        } else if (c.size() >= 4) {
            // With four numbers the width stays as it was, so after a "null" the new colour shows
            // no outline until a width is given.
            style.outline_color = engine::Color4B(mod256(c[0]), mod256(c[1]), mod256(c[2]), mod256(c[3]));
            if (c.size() >= 5)
                style.outline_width = c[4];
        }
    }
    if (has("act")) {
        std::string v = value("act");
        style.action = v == "null" ? std::string() : v;
    }
    *scale = has("sl") ? float(std::atof(value("sl").c_str())) : 1.0f;
    // atof can return NaN, which is unequal to itself; it would spread through the widths and
    // positions of the line.
    if (!(*scale == *scale))
        *scale = 1;
    engine::Node* node = nullptr;
    // One node per tag: "img" wins over "sp", and "sp" over "ccb". The style entries above take
    // effect whether or not a node is made.
    if (has("img")) {
        node = engine::Sprite::create(value("img"));
    } else if (has("sp")) {
        node = engine::Sprite::createWithSpriteFrameName(value("sp"));
    } else if (has("ccb")) {
        engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
        node = reader.readNodeGraphFromFile(value("ccb"), nullptr);
        // "am" names a timeline to run on the layout just read. The manager comes from the view if
        // the root is a ViewNode, else from the root's user object; without one the entry is
        // passed over.
        if (node && has("am")) {
            auto* view = dynamic_cast<ViewNode*>(node);
            engine::TimelineManager* manager
                = view ? view->getAnimationMgr() : dynamic_cast<engine::TimelineManager*>(node->getUserObject());
            if (manager)
                manager->runTimeline(value("am"));
        }
    }
    if (node) {
        node->setAnchorPoint(engine::Vec2(0.5f, 0));
        // The scale belongs to this node alone and is not kept in the style, so the text that
        // follows is not scaled.
        node->setScale(*scale);
    }
    return node;
}

// Makes the nodes and fills _lines, _real_size and _rest_text, but gives no positions: alignment
// needs the total size, known at the end. The text is read token by token, with index behind the
// last token taken and lineStart at the text that began the current line.
void RichLabel::updateContent()
{
    _real_size = engine::Size();
    _rest_text.clear();
    // The minimum height of a line, which keeps blank lines visible.
    float lineHeight = engine::Director::getInstance()->getContentScaleFactor() * _system_font_size;
    Style style;
    style.font_name = _system_font_name;
    style.font_size = _system_font_size;
    style.bm_font = _bm_font_name;
    style.color = getColor();
    style.shadow_color = _system_shadow_color;
    style.shadow_offset = _system_shadow_offset;
    style.shadow_radius = _system_shadow_radius;
    style.outline_color = _system_outline_color;
    style.outline_width = _system_outline_width;

    RichLabelLine* line = RichLabelLine::create(lineHeight);
    unsigned lineStart = 0;
    unsigned index = 0;
    while (true) {
        unsigned tokenStart = index;
        unsigned next = index;
        std::string token = FetchWord(_text, index, &next);
        // An empty token means the end of the text. The last line is pushed if it holds something,
        // so "a\n" makes one line, while "a\n\nb" makes three with a blank one in the middle.
        if (token.empty()) {
            if (!line->getCells().empty())
                pushLine(line);
            break;
        }
        index = next;
        if (token == "\n") {
            pushLine(line);
            line = RichLabelLine::create(lineHeight);
            lineStart = index;
            continue;
        }
        engine::Node* node = nullptr;
        engine::Size measured;
        float scale = 1;
        // A "<" without a ">" after it is written as plain text.
        std::size_t close = token == "<" ? _text.find('>', index) : std::string::npos;
        if (close != std::string::npos && close > index) {
            node = applyTag(_text.substr(index, close - index), style, &scale);
            index = unsigned(close + 1);
            // The tag changed just the style, or its picture or layout could not be made: nothing
            // is placed and the line goes on.
            if (!node)
                continue;
            measured = node->getContentSize();
        } else {
            if (close == index)
                index = unsigned(close + 1); // "<>" writes a "<"
            node = makeText(token, style, &measured);
            scale = node->getScaleX();
        }
        float w = measured.width * scale, h = measured.height * scale;
        // Tests the lines already pushed plus this node against the height limit. It reads
        // _real_size afresh at each call, so it can pass before a wrap and fail after it: with a
        // limit of 80, one line of 30 pushed and a node of 30, 60 fits; once a second line of 30
        // is pushed, 90 does not.
        auto outside
            = [&] { return _discard_outside && _dimensions.height > 0 && _real_size.height + h > _dimensions.height; };
        if (outside()) {
            // The whole unfinished line is given up, including nodes already on it, and the rest
            // starts where that line started, so no line is split between the label and
            // _rest_text.
            _rest_text = _text.substr(lineStart);
            line = nullptr;
            break;
        }
        // Punctuation that closes a phrase stays on the line it closes.
        const bool closing = close == std::string::npos && engine::closesALine(token, 0, token.size());
        // Wraps when the node would cross the width: 80 used plus 30 is over 100. The line must
        // already hold something, so a node wider than the whole label gets a line to itself
        // instead of leaving a blank one above it. Closing punctuation may run past the width.
        if (_dimensions.width > 0 && !line->getCells().empty() && line->getWidth() + w > _dimensions.width
            && !closing) {
            pushLine(line);
            line = RichLabelLine::create(lineHeight);
            // The new line starts with the current token, "<" included if it is a tag, so that
            // _rest_text can begin with it.
            lineStart = tokenStart;
            // The line this node starts must fit below the one just pushed.
            if (outside()) {
                _rest_text = _text.substr(lineStart);
                line = nullptr;
                break;
            }
        }
        if (style.action == "blink")
            node->runAction(engine::RepeatForever::create(engine::Blink::create(1.5f, 1)));
        // Passes the size measured before the effects, not the node's present content size.
        line->addNewNode(node, measured);
    }
    // The given dimensions become the label's size if both are set. With a width alone the text
    // still wraps at it, but the label takes the size of the text.
    if (_dimensions.width > 0 && _dimensions.height > 0)
        setContentSize(_dimensions);
    else
        setContentSize(_real_size);
}

// Places the lines from the top down, with y as the top edge of the next line. Needs the finished
// _real_size and must follow clearContent, since it adds each node to the container as a new
// child.
void RichLabel::layoutContent()
{
    // The larger of the box and the text, so that a text bigger than its box gives no negative
    // margins.
    float width = std::fmax(_dimensions.width, _real_size.width);
    float height = std::fmax(_dimensions.height, _real_size.height);
    float y = 0;
    if (height > 0) {
        // Finds the top of the text block. For a height of 100 and 40 of text: centred it is 100 -
        // 60 / 2 = 70, so the text fills 70 down to 30; at the bottom it is 40; else 100.
        if (_vertical_alignment == 1)
            y = height - (height - _real_size.height) / 2;
        else if (_vertical_alignment == 2)
            y = _real_size.height;
        else
            y = height;
    }
    for (RichLabelLine* line : _lines) {
        float x = 0;
        // With a width of 300 and a line of 200, centred starts at 50 and right-aligned at 100.
        // Each line is aligned by its own width.
        if (_horizontal_alignment == 1)
            x = (width - line->getWidth()) / 2;
        else if (_horizontal_alignment == 2)
            x = width - line->getWidth();
        // The bottom edge of the line. Nodes of different heights all stand on it, so a small word
        // beside a tall picture sits at the picture's foot.
        float baseline = y - line->getHeight();
        for (const RichLabelCell& cell : line->getCells()) {
            float w = cell.size.width * cell.node->getScaleX();
            // The anchor is in the middle of the node, hence the half width: cells 40 and 20 wide
            // from x = 0 get 20 and 50.
            cell.node->setPosition(x + w / 2, baseline);
            _container->addChild(cell.node);
            x += w;
        }
        y = baseline;
    }
}

// Hides the nodes, then shows them one after another, a whole word or picture at a time. It works
// on the nodes that exist now, so the label must have been built; a later rebuild stops the typing
// and onEnd is not called. Starting again drops the former typing and its onEnd in the same way.
void RichLabel::playText(float speed, float delay, const std::function<void()>& onEnd)
{
    _container->stopAllActions();
    std::vector<engine::Node*> nodes;
    for (RichLabelLine* line : _lines)
        for (const RichLabelCell& cell : line->getCells()) {
            cell.node->setVisible(false);
            nodes.push_back(cell.node);
        }
    _shown_count = 0;
    CustomAction* typing = CustomAction::create(1000, [this, nodes, speed, onEnd](engine::Node*, float t) {
        // The number of nodes due by now: t = 0.002 at speed 5 gives 10. It is held between 0 and
        // the number of nodes while still a double, since converting a value too large for an int
        // is undefined.
        double typed = std::floor(double(t) * speed * 1000);
        int n = int(std::fmin(double(nodes.size()), std::fmax(0.0, typed)));
        // Starts from the count already shown, so a step that jumps ahead shows the nodes it
        // skipped.
        for (int i = _shown_count; i < n; ++i)
            nodes[std::size_t(i)]->setVisible(true);
        _shown_count = n;
        // A label without nodes gets here at the first step, so onEnd is still called.
        if (n == int(nodes.size())) {
            // onEnd may remove the label from its parent and drop the last reference; this one
            // keeps it alive until the callback has returned.
            retain();
            _container->stopAllActions();
            if (onEnd)
                onEnd();
            release();
        }
    });
    if (delay > 0)
        _container->runAction(engine::Sequence::create(engine::DelayTime::create(delay), typing, nullptr));
    else
        _container->runAction(typing);
}

// Shows the remaining nodes at once. It stops the action before its end, so the onEnd given to
// playText is not called; a caller that needs it must do that work itself.
void RichLabel::finishPlay()
{
    if (!isPlayingText())
        return;
    _container->stopAllActions();
    for (RichLabelLine* line : _lines)
        for (const RichLabelCell& cell : line->getCells())
            cell.node->setVisible(true);
}

bool RichLabel::isPlayingText() const
{
    // Counts the actions on the container, the delay before typing included. Blinking runs on the
    // nodes themselves and does not count.
    return _container->getNumberOfRunningActions() > 0;
}

// The loader

RichLabelLoader* RichLabelLoader::create()
{
    auto* loader = new RichLabelLoader();
    loader->autorelease();
    return loader;
}

engine::Node* RichLabelLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    return RichLabel::create();
}

// Like the handlers below, takes the property names that a RichLabel has and passes everything
// else to the base loader, including the case of a node of another type.
void RichLabelLoader::onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* label = dynamic_cast<RichLabel*>(node);
    if (label && name == "fontName")
        label->setSystemFontName(value);
    else
        ViewNodeLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
}

void RichLabelLoader::onHandlePropTypeFntFile(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* label = dynamic_cast<RichLabel*>(node);
    if (label && name == "fntFile")
        label->setBMFontName(value);
    else
        ViewNodeLoader::onHandlePropTypeFntFile(node, parent, name, value, reader);
}

void RichLabelLoader::onHandlePropTypeFloat(
    engine::Node* node, engine::Node* parent, const std::string& name, float value, engine::LayoutReader* reader)
{
    auto* label = dynamic_cast<RichLabel*>(node);
    if (label && name == "fontSize")
        label->setSystemFontSize(value);
    else
        ViewNodeLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

// A scaled float is treated as a plain one, so a font size is taken as given.
void RichLabelLoader::onHandlePropTypeFloatScale(
    engine::Node* node, engine::Node* parent, const std::string& name, float value, engine::LayoutReader* reader)
{
    onHandlePropTypeFloat(node, parent, name, value, reader);
}

void RichLabelLoader::onHandlePropTypeInteger(
    engine::Node* node, engine::Node* parent, const std::string& name, int value, engine::LayoutReader* reader)
{
    auto* label = dynamic_cast<RichLabel*>(node);
    if (label && name == "horizontalAlignment")
        label->setHorizontalAlignment(value);
    else if (label && name == "verticalAlignment")
        label->setVerticalAlignment(value);
    else
        ViewNodeLoader::onHandlePropTypeInteger(node, parent, name, value, reader);
}

void RichLabelLoader::onHandlePropTypeIntegerLabeled(
    engine::Node* node, engine::Node* parent, const std::string& name, int value, engine::LayoutReader* reader)
{
    onHandlePropTypeInteger(node, parent, name, value, reader);
}

void RichLabelLoader::onHandlePropTypeSize(engine::Node* node, engine::Node* parent, const std::string& name,
    const engine::Size& value, engine::LayoutReader* reader)
{
    auto* label = dynamic_cast<RichLabel*>(node);
    if (label && name == "dimensions")
        label->setDimensions(value);
    else
        ViewNodeLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

void RichLabelLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* label = dynamic_cast<RichLabel*>(node);
    if (label && name == "string") {
        // The layout's value is looked up in the string table and formatted before it is set. The
        // label is not running yet while it is loaded, so the text waits for onEnter and may come
        // before the font or the dimensions.
        label->setString(FormatString(NewLocalStringMgr::singleton()->getString(value.c_str())));
    } else if (label && name == "fntFile") {
        label->setBMFontName(value);
    } else if (label && name == "shadow") {
        engine::Color4B color;
        engine::Size offset;
        int radius = 0;
        ReadShadowText(value, &color, &offset, &radius);
        label->setSystemShadowColor(color);
        label->setSystemShadowOffset(offset);
        label->setSystemShadowRadius(radius);
    } else if (label && name == "outline") {
        engine::Color4B color;
        int width = 1;
        ReadOutlineText(value, &color, &width);
        label->setSystemOutlineColor(color);
        label->setSystemOutlineWidth(width);
    } else {
        ViewNodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
    }
}

void RichLabelLoader::onHandlePropTypeText(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    // Long texts take the same path, so they are looked up in the string table too.
    onHandlePropTypeString(node, parent, name, value, reader);
}
