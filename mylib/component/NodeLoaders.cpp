/*
 * Applies the named properties of a layout to engine nodes: particle systems, labels, clipping
 * nodes, edit boxes and billboards. A handler receives a node and one property of its value type,
 * casts the node to the kind it serves and compares the name. On a match it sets the value on the
 * node; otherwise the call goes on to the base loader with the same arguments. The handlers keep
 * no state between calls, so what one property needs from an earlier one, such as a label's
 * outline or an edit box's font colour, is read back from the node.
 */
#include "mylib/component/NodeLoaders.h"

#include <cstdio>
#include <cstdlib>

#include "engine/clipping.h"
#include "engine/editbox.h"
#include "engine/particle.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "mylib/component/RichLabel.h"

namespace
{

// "%d,%d,%d,%d" into a colour; fields that are missing keep the colour's own.
engine::Color4B readColor(const std::string& text, engine::Color4B color)
{
    // The fields start from the given colour because sscanf stops at the first field it cannot
    // read and leaves the rest untouched: "255,0" on (10,20,30,40) gives (255,0,30,40).
    int c[4] = { color.r, color.g, color.b, color.a };
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &c[0], &c[1], &c[2], &c[3]);
    // Clamps before narrowing, since a plain cast to uint8_t would wrap: 300 becomes 255 rather
    // than 44, and -5 becomes 0.
    auto byte = [](int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    return engine::Color4B(byte(c[0]), byte(c[1]), byte(c[2]), byte(c[3]));
}

} // namespace

// Particles

void MyParticleLoader::onHandlePropTypeInteger(
    engine::Node* node, engine::Node* parent, const std::string& name, int value, engine::LayoutReader* reader)
{
    // The cast yields null for a node of another kind, which then takes the base loader's path
    // below.
    auto* system = dynamic_cast<engine::ParticleSystem*>(node);
    if (system && name == "posType") {
        // The range is checked before the cast, so that only 0, 1 and 2 are turned into a
        // PositionType directly; 7 or -1 falls back to FREE.
        system->setPositionType(value >= 0 && value <= 2 ? engine::ParticleSystem::PositionType(value)
                                                         : engine::ParticleSystem::PositionType::FREE);
        return;
    }
    ParticleSystemLoader::onHandlePropTypeInteger(node, parent, name, value, reader);
}

// Handles cullSize, written as "width,height", and leaves other strings to the base loader.
void MyParticleLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* system = dynamic_cast<engine::ParticleSystem*>(node);
    if (system && name == "cullSize") {
        std::vector<std::string> parts = SplitString(value.c_str(), ',');
        // A missing part counts as 0, and so does text that atof cannot read: "200,100" gives 200
        // by 100, while "200" gives 200 by 0.
        float w = parts.size() > 0 ? float(std::atof(parts[0].c_str())) : 0;
        float h = parts.size() > 1 ? float(std::atof(parts[1].c_str())) : 0;
        system->setCullSize(engine::Size(w, h));
        return;
    }
    ParticleSystemLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

// Labels

void MyLabelTTFLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    // A null label fails all three tests below, so a node of another kind ends in the final
    // branch.
    auto* label = dynamic_cast<engine::Label*>(node);
    if (label && name == "string") {
        // The layout's value is a key into the string table, not the text to show; the text found
        // there passes through FormatString before it reaches the label.
        label->setString(FormatString(NewLocalStringMgr::singleton()->getString(value.c_str())));
    } else if (label && name == "shadow") {
        engine::Color4B color;
        engine::Size offset;
        int radius = 0;
        ReadShadowText(value, &color, &offset, &radius);
        label->enableShadow(color, offset, radius);
    } else if (label && name == "outline") {
        // These are the values handed to ReadOutlineText, with a width of 1 to start from.
        engine::Color4B color;
        int width = 1;
        ReadOutlineText(value, &color, &width);
        label->enableOutline(color, width);
        // Moves the node colour into the text colour and resets the node colour to white. The node
        // colour tints the whole label, so leaving it in place would tint the outline too. This
        // covers a layout that gives the colour before the outline; onHandlePropTypeColor3 covers
        // the opposite order.
        engine::Color3B c = label->getColor();
        label->setTextColor(engine::Color4B(c.r, c.g, c.b, 255));
        label->setColor(engine::Color3B::WHITE);
    } else {
        LabelLoader::onHandlePropTypeString(node, parent, name, value, reader);
    }
}

// A layout may store the same property as text or as a string, and both take one path here. Names
// not handled there therefore reach LabelLoader's string handler, not its text handler.
void MyLabelTTFLoader::onHandlePropTypeText(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    onHandlePropTypeString(node, parent, name, value, reader);
}

void MyLabelTTFLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const std::string& name,
    const engine::Color3B& value, engine::LayoutReader* reader)
{
    auto* label = dynamic_cast<engine::Label*>(node);
    // An outline size above 0 shows that the outline has already been applied, so a colour that
    // comes later must go to the text colour, with full alpha, to keep it off the outline. Without
    // an outline the base loader sets the colour in its usual way.
    if (label && name == "color" && label->getOutlineSize() > 0) {
        label->setTextColor(engine::Color4B(value.r, value.g, value.b, 255));
        return;
    }
    LabelLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
}

// Clipping

engine::Node* ClipNodeLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    // The clipping node starts without a stencil; displayFrame or stencil supplies one later.
    return engine::ClippingNode::create();
}

// Builds the stencil from a sprite frame the layout has already resolved, whereas
// onHandlePropTypeString builds it from a name.
void ClipNodeLoader::onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent, const std::string& name,
    engine::SpriteFrame* value, engine::LayoutReader* reader)
{
    auto* clip = dynamic_cast<engine::ClippingNode*>(node);
    if (clip && name == "displayFrame") {
        // A null frame, or a sprite that cannot be made, leaves the present stencil in place, and
        // the property still counts as handled.
        if (engine::Sprite* stencil = value ? engine::Sprite::createWithSpriteFrame(value) : nullptr) {
            // A zero anchor puts the stencil's lower left corner on the clipping node's origin,
            // where a sprite's default anchor would centre it there.
            stencil->setAnchorPoint(engine::Vec2());
            clip->setStencil(stencil);
        }
        return;
    }
    NodeLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
}

// Accepts two forms of stencil: a plain image file, or a frame inside a sprite sheet, written as
// the .plist path, one separator character and the frame name.
void ClipNodeLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* clip = dynamic_cast<engine::ClippingNode*>(node);
    if (!clip || name != "stencil") {
        NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
        return;
    }
    engine::Sprite* stencil = nullptr;
    // For "ui/a.plist/b.png" the match is at 4 and end is 10, so the sheet is "ui/a.plist" and the
    // frame name starts at 11, "b.png". The character at end is skipped without being looked at.
    std::size_t at = value.find(".plist");
    if (at != std::string::npos) {
        std::size_t end = at + 6;
        // The sheet must be in the frame cache before the sprite is created, because
        // createWithSpriteFrameName looks the frame up there.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(value.substr(0, end));
        // A value that stops right after ".plist" names no frame: the sheet is loaded, but the
        // stencil stays null. The test also keeps substr from being given a start beyond the end
        // of the string, which would throw.
        if (end + 1 <= value.size())
            stencil = engine::Sprite::createWithSpriteFrameName(value.substr(end + 1));
    } else {
        stencil = engine::Sprite::create(value);
    }
    // When no sprite could be made, the clipping node keeps the stencil it had.
    if (stencil) {
        stencil->setAnchorPoint(engine::Vec2());
        clip->setStencil(stencil);
    }
}

void ClipNodeLoader::onHandlePropTypeInteger(
    engine::Node* node, engine::Node* parent, const std::string& name, int value, engine::LayoutReader* reader)
{
    auto* clip = dynamic_cast<engine::ClippingNode*>(node);
    if (clip && name == "mask") {
        // The layout gives the threshold as a byte and the engine takes a fraction from 0 to 1: 51
        // becomes 0.2, and values outside 0 to 255 are clamped to the ends first.
        clip->setAlphaThreshold(float(value < 0 ? 0 : (value > 255 ? 255 : value)) / 255.0f);
        return;
    }
    NodeLoader::onHandlePropTypeInteger(node, parent, name, value, reader);
}

void ClipNodeLoader::onHandlePropTypeCheck(
    engine::Node* node, engine::Node* parent, const std::string& name, bool value, engine::LayoutReader* reader)
{
    auto* clip = dynamic_cast<engine::ClippingNode*>(node);
    if (clip && name == "invert") {
        clip->setInverted(value);
        return;
    }
    NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

// 3D particles

engine::Node* PUParticleLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    // The system is created empty; the file property fills it and starts it.
    return engine::ParticleSystem3D::create();
}

void PUParticleLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* system = dynamic_cast<engine::ParticleSystem3D*>(node);
    if (system && name == "file") {
        // Loading comes before starting, since the system has nothing to run until its file has
        // been read.
        system->initWithFilePath(value);
        system->startParticleSystem();
        return;
    }
    NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

// Edit boxes

engine::Node* EditBoxLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    // The 200 by 40 size and the empty background are only a starting point.
    return engine::EditBox::create(engine::Size(200, 40), engine::Scale9Sprite::create());
}

void EditBoxLoader::onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const std::string& name,
    const engine::Color3B& value, engine::LayoutReader* reader)
{
    auto* box = dynamic_cast<engine::EditBox*>(node);
    if (box && name == "color") {
        // Colour and opacity arrive as separate properties but share one font colour. This keeps
        // the present alpha and onHandlePropTypeByte keeps the present red, green and blue, so the
        // two may come in either order.
        box->setFontColor(engine::Color4B(value.r, value.g, value.b, box->getFontColor().a));
        return;
    }
    NodeLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
}

void EditBoxLoader::onHandlePropTypeByte(
    engine::Node* node, engine::Node* parent, const std::string& name, uint8_t value, engine::LayoutReader* reader)
{
    auto* box = dynamic_cast<engine::EditBox*>(node);
    if (box && name == "opacity") {
        engine::Color4B c = box->getFontColor();
        box->setFontColor(engine::Color4B(c.r, c.g, c.b, value));
        return;
    }
    NodeLoader::onHandlePropTypeByte(node, parent, name, value, reader);
}

void EditBoxLoader::onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* box = dynamic_cast<engine::EditBox*>(node);
    if (box && name == "fontName") {
        // The text and the placeholder take the same font, so the box does not change typeface
        // once something is typed.
        box->setFontName(value);
        box->setPlaceholderFontName(value);
        return;
    }
    NodeLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
}

void EditBoxLoader::onHandlePropTypeFloatScale(
    engine::Node* node, engine::Node* parent, const std::string& name, float value, engine::LayoutReader* reader)
{
    auto* box = dynamic_cast<engine::EditBox*>(node);
    if (box && name == "fontSize") {
        // The limits are applied while the value is still a float, because converting a float too
        // large for an int is undefined. Fractions are cut off: 18.9 becomes 18.
        int size = value > 10000 ? 10000 : (value < 0 ? 0 : int(value));
        box->setFontSize(size);
        box->setPlaceholderFontSize(size);
        return;
    }
    NodeLoader::onHandlePropTypeFloatScale(node, parent, name, value, reader);
}

// Takes a font size that the layout stores as a plain float and sends it through the scaled
// handler, so the clamping and the placeholder size are the same for both.
void EditBoxLoader::onHandlePropTypeFloat(
    engine::Node* node, engine::Node* parent, const std::string& name, float value, engine::LayoutReader* reader)
{
    if (dynamic_cast<engine::EditBox*>(node) && name == "fontSize")
        onHandlePropTypeFloatScale(node, parent, name, value, reader);
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

// Both string and holderString set the placeholder, never the typed text: string is shown as
// written, while holderString is a key looked up in the string table. If a layout has both, the
// one applied last stays.
void EditBoxLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* box = dynamic_cast<engine::EditBox*>(node);
    if (box && name == "fontName")
        onHandlePropTypeFontTTF(node, parent, name, value, reader);
    else if (box && name == "string")
        box->setPlaceHolder(value);
    else if (box && name == "fontColor")
        box->setFontColor(readColor(value, box->getFontColor()));
    else if (box && name == "holderColor")
        box->setPlaceholderFontColor(readColor(value, box->getPlaceholderFontColor()));
    else if (box && name == "holderString")
        box->setPlaceHolder(NewLocalStringMgr::singleton()->getString(value.c_str()));
    else
        NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

// Text properties share the string path, so a key such as holderString works under either type.
void EditBoxLoader::onHandlePropTypeText(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    onHandlePropTypeString(node, parent, name, value, reader);
}

void EditBoxLoader::onHandlePropTypeInteger(
    engine::Node* node, engine::Node* parent, const std::string& name, int value, engine::LayoutReader* reader)
{
    auto* box = dynamic_cast<engine::EditBox*>(node);
    // The keyboard settings are the platform's enumerations: a value outside them is refused.
    auto inRange = [&](int highest) {
        // Both ends are inclusive, so inRange(5) accepts the six values 0 to 5.
        if (value >= 0 && value <= highest)
            return true;
        OutputString(OUTPUT_WARNING, 8, "edit box %s %d out of range.", name.c_str(), value);
        return false;
    };
    // A refused value is still treated as handled: the box keeps its setting, a warning is logged,
    // and the base loader is not called.
    if (box && name == "returnType") {
        if (inRange(5))
            box->setReturnType(engine::EditBox::KeyboardReturnType(value));
    } else if (box && name == "inputFlag") {
        if (inRange(5))
            box->setInputFlag(engine::EditBox::InputFlag(value));
    } else if (box && name == "inputMode") {
        if (inRange(6))
            box->setInputMode(engine::EditBox::InputMode(value));
    } else if (box && name == "maxLength") {
        // Unlike the settings above, the length is not an enumeration and goes to the box without
        // a range check.
        box->setMaxLength(value);
    } else {
        NodeLoader::onHandlePropTypeInteger(node, parent, name, value, reader);
    }
}

// Billboards

engine::Node* BillBoardLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    // The same mode that onHandlePropTypeInteger falls back to, so a layout without a mode
    // property behaves like one with an unknown mode.
    return engine::BillBoard::create(engine::BillBoard::Mode::VIEW_POINT_ORIENTED);
}

void BillBoardLoader::onHandlePropTypeInteger(
    engine::Node* node, engine::Node* parent, const std::string& name, int value, engine::LayoutReader* reader)
{
    auto* board = dynamic_cast<engine::BillBoard*>(node);
    if (board && name == "mode") {
        // Only 1 selects the plane orientation; 0 and all other values select the view point.
        board->setMode(
            value == 1 ? engine::BillBoard::Mode::VIEW_PLANE_ORIENTED : engine::BillBoard::Mode::VIEW_POINT_ORIENTED);
        return;
    }
    SpriteLoader::onHandlePropTypeInteger(node, parent, name, value, reader);
}

void BillBoardLoader::onHandlePropTypeFloat(
    engine::Node* node, engine::Node* parent, const std::string& name, float value, engine::LayoutReader* reader)
{
    if (dynamic_cast<engine::BillBoard*>(node) && name == "depth") {
        // Depth is the node's Z position, and no BillBoard call is needed, so the cast above
        // serves only as a type test.
        node->setPositionZ(value);
        return;
    }
    SpriteLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

// Handles the transparent switch; other switches go to SpriteLoader, as a billboard is loaded like
// a sprite in all other respects.
void BillBoardLoader::onHandlePropTypeCheck(
    engine::Node* node, engine::Node* parent, const std::string& name, bool value, engine::LayoutReader* reader)
{
    auto* board = dynamic_cast<engine::BillBoard*>(node);
    if (board && name == "transparent") {
        board->setTransparent(value);
        return;
    }
    SpriteLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}
