// The layout reader: builds a node tree from a layout file of the project's own JSON form, named by
// its path without extension ("ccb/ui/loading" reads "ccb/ui/loading.json"). Nodes are made by the
// loaders of a node-loader library, by layout class name; each loader takes the typed properties
// it knows and logs the others. A file that is missing, is no JSON or breaks the form below gives a
// logged error and no node (what was built is left to the end-of-frame release).
//
// {"root": NODE, "timelines": [TIMELINE...], "autoplay": "name"}
// NODE: {"class": "ViewNode",            a registered layout class name; or instead
//        "file": "ccb/object/x",         an embedded layout file read in its place
//        "properties": [{"name": "position", "type": "position", "value": [375, 667],
//                        "unit": "percent"}],       (percent: of the parent's size, position and size)
//        "custom": [{"name": "clip", "type": "bool", "value": true}],   bool, int, float or string
//        "member": {"name": "close_button", "target": "owner"},          "root" (the default) or "owner"
//        "keyframes": {"open": {"opacity": [{"time": 0, "value": 0},
//                                           {"time": 0.4, "value": 255, "easing": "out", "rate": 2}]}},
//        "children": [NODE...]}
// TIMELINE: {"name": "open", "duration": 0.5, "next": "idle",
//            "callbacks": [{"time": 0.5, "name": "onOpenEnd", "target": "root"}]}
// Property types and their values: position, point, size, scale, floatXY, floatVar ([x, y]); flip
// ([bool, bool]); degrees, float, floatScale (a number); integer, integerLabeled, byte (a whole
// number; a byte is kept within 0..255); check (a bool); string, text, fontTTF, fntFile (a text);
// color3 ([r, g, b]), color4 ([r, g, b, a]) (0..255), color4FVar ([[r, g, b, a], [r, g, b, a]],
// 0..1); spriteFrame (a frame name of the loaded sheets, or {"sheet": "x.plist", "frame": "y.png"},
// or {"image": "z.png"}); texture (an image file); blendFunc ([src, dst]); block ({"selector":
// "onClose", "target": "owner"}: a menu selector) and blockControl (the same with "events": the
// control-event bits): selectors are resolved by the target's selector resolver.
//
// Nodes nest at most 64 levels below a document's root, and a chain of embedded files holds at most 8
// documents with the top one; a deeper layout is refused like a broken one.
//
// The parsed form of a layout file (a LayoutDocument) is kept for the next read of the same file, by
// its full path: it serves while the file shows the identity it had when it was read (device, inode,
// size, modification and change times) and had stood unchanged for a while by then; otherwise the file
// is read and parsed again (the hot update swapped its folder, a write replaced it); a change of the
// search paths drops them all. Within one read, the layouts read by the hooks of its nodes included,
// each layout name is looked up once. Every check of the form runs on each read, from the kept
// document as from a fresh one.
//
// Each document (the file and every file embedded in it) has its own timeline manager, left on its
// root as the user object. Members are assigned, once the whole tree has been read, to their target
// (the root of their document, or the owner) through its member hook; custom properties go to the
// node's own hook; timeline callbacks are resolved by name through the target's resolver. Then the
// auto-play timelines start and every document's root hears onAniamtionMgrLoaded, embedded
// documents first. The reader's own assigner, resolver and listener (when given) hear what a target
// does not take.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/control.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "engine/variant.h"

namespace engine
{

class LayoutDocument;
class LayoutReader;
class NodeLoader;

using MenuHandler = std::function<void(Ref* sender)>;
using TimelineCallback = TimelineManager::Callback;
using ControlHandler = Control::Handler;

class MemberAssigner
{
public:
    virtual ~MemberAssigner() = default;
    virtual bool onAssignMember(Ref* target, const std::string& name, Node* node) = 0;
    virtual bool onAssignCustomProperty(Ref* target, const std::string& name, const Value& value) = 0;
};

class SelectorResolver
{
public:
    virtual ~SelectorResolver() = default;
    virtual MenuHandler onResolveMenuSelector(Ref* target, const std::string& name) = 0;
    virtual TimelineCallback onResolveTimelineCallback(Ref* target, const std::string& name) = 0;
    virtual ControlHandler onResolveControlSelector(Ref* target, const std::string& name) = 0;
};

class LoadListener
{
public:
    virtual ~LoadListener() = default;
    virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
    virtual void onAniamtionMgrLoaded(Node* node, TimelineManager* manager) = 0;
};

// The plain node loader; the others derive from it and pass on what they do not take.
class NodeLoader : public Ref
{
public:
    static NodeLoader* create();
    virtual Node* createNode(Node* parent, LayoutReader* reader);

    virtual void onHandlePropTypePosition(
        Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader);
    virtual void onHandlePropTypePoint(
        Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader);
    virtual void onHandlePropTypeSize(
        Node* node, Node* parent, const std::string& name, const Size& value, LayoutReader* reader);
    virtual void onHandlePropTypeScale(
        Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader);
    virtual void onHandlePropTypeFloatXY(
        Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader);
    virtual void onHandlePropTypeFloatVar(
        Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader);
    virtual void onHandlePropTypeFlip(
        Node* node, Node* parent, const std::string& name, const bool* value, LayoutReader* reader);
    virtual void onHandlePropTypeDegrees(
        Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader);
    virtual void onHandlePropTypeFloat(
        Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader);
    virtual void onHandlePropTypeFloatScale(
        Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader);
    virtual void onHandlePropTypeInteger(
        Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader);
    virtual void onHandlePropTypeIntegerLabeled(
        Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader);
    virtual void onHandlePropTypeByte(
        Node* node, Node* parent, const std::string& name, uint8_t value, LayoutReader* reader);
    virtual void onHandlePropTypeCheck(
        Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader);
    virtual void onHandlePropTypeString(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader);
    virtual void onHandlePropTypeText(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader);
    virtual void onHandlePropTypeFontTTF(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader);
    virtual void onHandlePropTypeFntFile(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader);
    virtual void onHandlePropTypeColor3(
        Node* node, Node* parent, const std::string& name, const Color3B& value, LayoutReader* reader);
    virtual void onHandlePropTypeColor4(
        Node* node, Node* parent, const std::string& name, const Color4B& value, LayoutReader* reader);
    virtual void onHandlePropTypeColor4FVar(
        Node* node, Node* parent, const std::string& name, const Color4F* value, LayoutReader* reader);
    virtual void onHandlePropTypeSpriteFrame(
        Node* node, Node* parent, const std::string& name, SpriteFrame* value, LayoutReader* reader);
    virtual void onHandlePropTypeTexture(
        Node* node, Node* parent, const std::string& name, Texture2D* value, LayoutReader* reader);
    virtual void onHandlePropTypeBlendFunc(
        Node* node, Node* parent, const std::string& name, const BlendFunc& value, LayoutReader* reader);
    virtual void onHandlePropTypeBlock(
        Node* node, Node* parent, const std::string& name, const MenuHandler& value, LayoutReader* reader);
    virtual void onHandlePropTypeBlockControl(Node* node, Node* parent, const std::string& name,
        const ControlHandler& value, unsigned events, LayoutReader* reader);

protected:
    void ignored(Node* node, const std::string& name, const char* type, LayoutReader* reader) const;
};

class LayerLoader : public NodeLoader
{
public:
    static LayerLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandlePropTypeCheck(
        Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
};

class LayerColorLoader : public LayerLoader
{
public:
    static LayerColorLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandlePropTypeBlendFunc(
        Node* node, Node* parent, const std::string& name, const BlendFunc& value, LayoutReader* reader) override;
};

class SpriteLoader : public NodeLoader
{
public:
    static SpriteLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandlePropTypeSpriteFrame(
        Node* node, Node* parent, const std::string& name, SpriteFrame* value, LayoutReader* reader) override;
    void onHandlePropTypeTexture(
        Node* node, Node* parent, const std::string& name, Texture2D* value, LayoutReader* reader) override;
    void onHandlePropTypeFlip(
        Node* node, Node* parent, const std::string& name, const bool* value, LayoutReader* reader) override;
    void onHandlePropTypeBlendFunc(
        Node* node, Node* parent, const std::string& name, const BlendFunc& value, LayoutReader* reader) override;
};

class Scale9SpriteLoader : public SpriteLoader
{
public:
    static Scale9SpriteLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandlePropTypeSize(
        Node* node, Node* parent, const std::string& name, const Size& value, LayoutReader* reader) override;
    void onHandlePropTypeFloat(
        Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
    // A nine-slice sprite's image is its "spriteFrame".
    void onHandlePropTypeSpriteFrame(
        Node* node, Node* parent, const std::string& name, SpriteFrame* value, LayoutReader* reader) override;
};

// The text label of the system font ("Label").
class LabelLoader : public NodeLoader
{
public:
    static LabelLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandlePropTypeString(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeText(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(
        Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
    void onHandlePropTypeFloat(
        Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(
        Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader) override;
    void onHandlePropTypeSize(
        Node* node, Node* parent, const std::string& name, const Size& value, LayoutReader* reader) override;
    void onHandlePropTypeColor4(
        Node* node, Node* parent, const std::string& name, const Color4B& value, LayoutReader* reader) override;
    void onHandlePropTypeBlendFunc(
        Node* node, Node* parent, const std::string& name, const BlendFunc& value, LayoutReader* reader) override;
};

class LabelBMFontLoader : public NodeLoader
{
public:
    static LabelBMFontLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandlePropTypeFntFile(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeString(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeText(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeBlendFunc(
        Node* node, Node* parent, const std::string& name, const BlendFunc& value, LayoutReader* reader) override;
};

class ControlButtonLoader : public LayerLoader
{
public:
    static ControlButtonLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandlePropTypeCheck(
        Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
    void onHandlePropTypeString(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeFontTTF(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeFloatScale(
        Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
    void onHandlePropTypeColor3(
        Node* node, Node* parent, const std::string& name, const Color3B& value, LayoutReader* reader) override;
    void onHandlePropTypeSpriteFrame(
        Node* node, Node* parent, const std::string& name, SpriteFrame* value, LayoutReader* reader) override;
    void onHandlePropTypeSize(
        Node* node, Node* parent, const std::string& name, const Size& value, LayoutReader* reader) override;
    void onHandlePropTypePoint(
        Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader) override;
    void onHandlePropTypeBlockControl(Node* node, Node* parent, const std::string& name, const ControlHandler& value,
        unsigned events, LayoutReader* reader) override;
};

class ParticleSystemLoader : public NodeLoader
{
public:
    static ParticleSystemLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void onHandlePropTypeString(
        Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader) override;
    void onHandlePropTypeInteger(
        Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader) override;
    void onHandlePropTypeIntegerLabeled(
        Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader) override;
    void onHandlePropTypeFloat(
        Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader) override;
    void onHandlePropTypeFloatVar(
        Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader) override;
    void onHandlePropTypePoint(
        Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader) override;
    void onHandlePropTypeColor4FVar(
        Node* node, Node* parent, const std::string& name, const Color4F* value, LayoutReader* reader) override;
    void onHandlePropTypeTexture(
        Node* node, Node* parent, const std::string& name, Texture2D* value, LayoutReader* reader) override;
    void onHandlePropTypeBlendFunc(
        Node* node, Node* parent, const std::string& name, const BlendFunc& value, LayoutReader* reader) override;
    void onHandlePropTypeCheck(
        Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader) override;
};

// The shared library of loaders by layout class name. It starts with the engine's own kinds:
// "Node", "Layer", "LayerColor", "Sprite", "Scale9Sprite", "Label", "LabelBMFont",
// "ControlButton" and "ParticleSystem"; registering a name again replaces its loader.
class NodeLoaderLibrary
{
public:
    static NodeLoaderLibrary* getInstance();
    static void destroyInstance();
    NodeLoaderLibrary();
    ~NodeLoaderLibrary();

    void registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    NodeLoader* getNodeLoader(const std::string& className) const;
    std::vector<std::string> getClassNames() const;
    void registerDefaultNodeLoaders();

private:
    std::map<std::string, NodeLoader*> _loaders;
};

class LayoutReader : public Ref
{
public:
    LayoutReader(NodeLoaderLibrary* library, MemberAssigner* assigner = nullptr, SelectorResolver* resolver = nullptr,
        LoadListener* listener = nullptr);
    ~LayoutReader() override;

    static std::string pathOfLayout(const std::string& name);
    // False for a name that could leave the data folders: absolute, with a ".." part or a backslash.
    static bool isLayoutNameInside(const std::string& name);
    Node* readNodeGraphFromFile(const std::string& name, Ref* owner = nullptr);
    // The same from the text of a layout (the name is the layout's, for the log and the managers).
    Node* readNodeGraphFromText(const std::string& text, const std::string& name, Ref* owner = nullptr);

    Ref* getOwner() const { return _owner; }
    const std::string& getCurrentLayout() const;
    TimelineManager* getTimelineManager() const;
    NodeLoaderLibrary* getLibrary() const { return _library; }

private:
    struct Document {
        std::string name;
        Node* root = nullptr;
        TimelineManager* manager = nullptr;
    };
    struct PendingMember {
        Ref* target;
        std::string name;
        Node* node;
    };
    struct Reading;

    Node* readParsed(const LayoutDocument* document, const std::string& name, Ref* owner);
    Node* readDocument(const LayoutDocument* document, const std::string& name, Reading& reading);
    Node* readNode(const LayoutDocument& document, uint32_t node, Node* parent, Reading& reading, int depth);
    bool readProperty(const LayoutDocument& document, uint32_t property, NodeLoader* loader, Node* node, Node* parent,
        Reading& reading);
    bool readKeyframes(const LayoutDocument& document, uint32_t node, Node* target, Reading& reading);
    Ref* targetOf(const std::string& target, Reading& reading) const;

    NodeLoaderLibrary* _library;
    MemberAssigner* _assigner;
    SelectorResolver* _resolver;
    LoadListener* _listener;
    Ref* _owner = nullptr;
    std::vector<Document> _documents;
};

} // namespace engine
