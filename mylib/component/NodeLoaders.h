// The loaders of the engine's own node kinds as the toolkit's layouts use them: particle systems
// with a position type and a cull size, text labels whose string is a string-table key with
// shadow and outline texts, stencil clipping nodes with their stencil named by frame or file, 3D
// particle systems started from their file, edit boxes, and billboards. Properties they do not
// name go to the engine's loaders.
#pragma once

#include "engine/layoutreader.h"
#include "mylib/component/ViewNode.h"

// Adds two properties to the engine's particle loader and inherits the creation of the node from
// it.
class MyParticleLoader : public engine::ParticleSystemLoader
{
public:
    static MyParticleLoader* create() { return createLoader<MyParticleLoader>(); }
    // Reads posType; a value outside the known position types means FREE.
    void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const std::string& name, int value,
        engine::LayoutReader* reader) override;
    // Reads cullSize as "width,height".
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
};

// The colour of an outlined label lives in its text colour, with the node colour left white. The
// string and colour handlers depend on each other for this, so a change to one has to be matched
// in the other.
class MyLabelTTFLoader : public engine::LabelLoader
{
public:
    static MyLabelTTFLoader* create() { return createLoader<MyLabelTTFLoader>(); }
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    // Forwards to the string handler, so string, shadow and outline may be stored under either
    // type.
    void onHandlePropTypeText(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    // Redirects the colour only when the label already has an outline.
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const std::string& name,
        const engine::Color3B& value, engine::LayoutReader* reader) override;
};

// displayFrame and stencil are two ways to set the same stencil, and the later one that yields a
// sprite replaces the earlier. The mask and invert settings do not depend on the stencil and may
// come before or after it.
class ClipNodeLoader : public engine::NodeLoader
{
public:
    static ClipNodeLoader* create() { return createLoader<ClipNodeLoader>(); }
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
    void onHandlePropTypeSpriteFrame(engine::Node* node, engine::Node* parent, const std::string& name,
        engine::SpriteFrame* value, engine::LayoutReader* reader) override;
    // Reads stencil as an image path or as a sheet path followed by a frame name.
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    // Reads mask, an alpha threshold given on a scale of 0 to 255.
    void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const std::string& name, int value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const std::string& name, bool value,
        engine::LayoutReader* reader) override;
};

// The file property both loads and starts the system, so a layout needs no separate property to
// set it running.
class PUParticleLoader : public engine::NodeLoader
{
public:
    static PUParticleLoader* create() { return createLoader<PUParticleLoader>(); }
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
};

// Some properties may arrive under more than one value type: fontName as a font or a string,
// fontSize as a scaled or a plain float. The second form forwards to the first, so there is one
// place that sets the font of both text and placeholder.
class EditBoxLoader : public engine::NodeLoader
{
public:
    static EditBoxLoader* create() { return createLoader<EditBoxLoader>(); }
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
    // Sets the red, green and blue of the font colour and keeps its alpha.
    void onHandlePropTypeColor3(engine::Node* node, engine::Node* parent, const std::string& name,
        const engine::Color3B& value, engine::LayoutReader* reader) override;
    // Sets the alpha of the font colour only, so opacity fades the text and not the whole node.
    void onHandlePropTypeByte(engine::Node* node, engine::Node* parent, const std::string& name, uint8_t value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(engine::Node* node, engine::Node* parent, const std::string& name, float value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeFloat(engine::Node* node, engine::Node* parent, const std::string& name, float value,
        engine::LayoutReader* reader) override;
    // Colours given here as "r,g,b,a" text may leave out trailing fields, which then keep their
    // present values.
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    void onHandlePropTypeText(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    // Keyboard settings outside their range are logged and dropped, not clamped, since a
    // neighbouring enumeration value would mean something unrelated.
    void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const std::string& name, int value,
        engine::LayoutReader* reader) override;
};

// Derives from the sprite loader so that a billboard in a layout accepts sprite properties as well
// as its own.
class BillBoardLoader : public engine::SpriteLoader
{
public:
    static BillBoardLoader* create() { return createLoader<BillBoardLoader>(); }
    // Ignores both arguments; the orientation can be changed afterwards through the mode property.
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
    void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const std::string& name, int value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeFloat(engine::Node* node, engine::Node* parent, const std::string& name, float value,
        engine::LayoutReader* reader) override;
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const std::string& name, bool value,
        engine::LayoutReader* reader) override;
};
