/*
 * Builds a node tree from the parsed JSON of a layout file. Each node's class name picks a loader
 * from the library; the loader creates the node and then receives its properties one at a time,
 * sorted by value type, with names a subclass does not take passed on to its base. An outermost
 * read holds a scope on the document cache, so each name it has loaded keeps the same parse
 * throughout. Members, autoplay and the manager callbacks wait until the whole tree has been read,
 * while custom properties and node-loaded hooks run during the walk. Data of a wrong form marks
 * the read as failed and yields null.
 */
#include "engine/layoutreader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/jsonread.h"
#include "engine/label.h"
#include "engine/layoutdocument.h"
#include "engine/log.h"
#include "engine/particle.h"

namespace engine
{

namespace
{

// Built by the first getInstance and freed by destroyInstance, so its lifetime is in the hands of
// the program and not of static destruction.
NodeLoaderLibrary* g_library = nullptr;
// The deepest node depth that passes, with the root at 0: a node at depth 64 is read, one at 65
// fails the read. The count starts again at 0 in each embedded layout.
constexpr int kMaxDepth = 64;
// How many layouts may be open inside one another, the outermost included: with eight open, a
// ninth is refused. Together with the depth limit it bounds the recursion of one top-level read.
constexpr int kMaxEmbedding = 8;
// A node level takes two levels of JSON (the node and its "children"); the document, the root and
// a node's own members add a few: the parser lets the node limit above speak first.
constexpr int kJsonDepth = 2 * kMaxDepth + 16;

using Kind = LayoutDocument::Kind;
using PropType = LayoutDocument::PropType;
using DocumentPtr = std::shared_ptr<const LayoutDocument>;

// Returns a loader that nobody owns yet: the autorelease pool drops its reference later, so a
// caller that wants to keep it must retain it, as registerNodeLoader does.
template <class T> T* makeLoader()
{
    auto* loader = new T();
    loader->autorelease();
    return loader;
}

uint8_t byteOf(double v)
{
    // NaN is the one value that differs from itself, so this test sends it to 0 along with the
    // negatives.
    if (!(v == v) || v < 0)
        return 0;
    return v > 255 ? 255 : uint8_t(v);
}

// What the file system says of a file: a file written again or replaced shows another identity,
// unless it was changed within the clock step of its time stamps.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // A size that stat does not report for a regular file, so an identity that was never filled in
    // does not match a filled one.
    off_t size = -1;
    struct timespec modified {
    };
    struct timespec changed {
    };

    // Returns false and leaves out untouched when the path is empty or stat fails. The caller must
    // look at the result before comparing identities, since two unfilled ones compare equal.
    static bool of(const std::string& path, FileIdentity& out)
    {
        struct stat info;
        if (path.empty() || ::stat(path.c_str(), &info) != 0)
            return false;
        out.device = info.st_dev;
        out.inode = info.st_ino;
        out.size = info.st_size;
        out.modified = info.st_mtim;
        out.changed = info.st_ctim;
        return true;
    }
    // Every field takes part. Device and inode tell a file that was replaced, size and the two
    // time stamps one that was written in place. The nanoseconds count too, so two writes within
    // one second differ where the file system keeps fine stamps.
    bool operator==(const FileIdentity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The parsed documents of the layout files read so far, by full path, each with the identity of the
// file it was read from. Opening a screen reads the same embedded files many times over (a cell per
// item): a kept document serves as long as its file shows the same identity and had already been
// left alone for a while when it was read (the hot update swapped its folder, a write replaced it:
// either gives another identity). A file changed shortly before it was read may be changed again
// within the same time stamp: such a file is read and parsed again, until it has stood long enough.
// Within one outermost read (the layouts that the hooks of its nodes read in turn included) a layout
// name is looked up once: the files are taken as they stood when the read first met them. Only the
// parse is kept, never a node.
class LayoutCache
{
public:
    // Drops the cache's own references only. Documents are shared pointers, so a read that is
    // walking one keeps it alive through its own copy.
    void clear()
    {
        _entries.clear();
        _seen.clear();
    }

    // Only the step from no reads to one starts a new generation; nested reads keep the number and
    // so share the lookups of the outermost one. Every call needs a matching endRead, which
    // ReadScope provides, or the generation would stop moving and old lookups would keep serving.
    void beginRead()
    {
        if (_reads++ == 0)
            ++_generation;
    }
    void endRead() { --_reads; }

    // The parsed document of a layout (null when it is no JSON, logged); found is false when the
    // file is missing or empty.
    DocumentPtr load(const std::string& name, bool& found)
    {
        FileUtils* files = FileUtils::getInstance();
        // A name may resolve to another file once the search paths change, so both maps are
        // dropped before anything is looked up. This can also happen in the middle of a read, when
        // a hook changes the paths.
        if (files->getSearchPaths() != _search_paths) {
            clear();
            _search_paths = files->getSearchPaths();
        }
        found = false;
        auto seen = _seen.find(name);
        // An entry of an older generation is not trusted but stays in the map until it is
        // overwritten or the map is cleared. Generations are compared for equality alone, so the
        // counter may wrap.
        if (seen != _seen.end() && seen->second.generation == _generation) {
            found = true;
            return seen->second.document;
        }
        DocumentPtr document = check(name, found);
        // Failures are not remembered: a missing or malformed layout is looked up again the next
        // time it is asked for, even within the same read.
        if (document) {
            // Clearing costs speed and gives up the fixed view for the names met so far: they are
            // checked against their files again if this read asks for them once more.
            if (_seen.size() >= kMaxEntries)
                _seen.clear();
            _seen[name] = Seen { document, _generation };
        }
        return document;
    }

private:
    static constexpr std::size_t kMaxEntries = 1024;
    // Longer than the step of any file system's time stamps.
    static constexpr std::time_t kSettleSeconds = 2;
    // A parse kept under its full path. An entry that is not settled stays in the map but does not
    // serve: check reads the file again and replaces it.
    struct Entry {
        DocumentPtr document;
        FileIdentity identity;
        bool settled;
    };
    // What a layout name gave in one generation. It saves the path search and the stat calls for a
    // layout embedded many times, and keeps its document the same for the whole outermost read.
    struct Seen {
        DocumentPtr document;
        unsigned generation;
    };

    // Resolves the name to a full path and returns the kept document if its file still shows the
    // same identity; otherwise it reads and parses the file and keeps the result. A file that has
    // text but does not parse gives found true with a null document, which lets the caller tell it
    // from a missing one.
    DocumentPtr check(const std::string& name, bool& found)
    {
        FileUtils* files = FileUtils::getInstance();
        const std::string full = files->fullPathForFilename(LayoutReader::pathOfLayout(name));
        FileIdentity identity;
        const bool known = FileIdentity::of(full, identity);
        auto it = _entries.find(full);
        // The identity must have been obtained now as well: a file that stat cannot see has
        // nothing to compare, so it is parsed anew in each outermost read that asks for it.
        if (it != _entries.end() && known && it->second.identity == identity && it->second.settled) {
            found = true;
            return it->second.document;
        }
        // Taken before the read, so time spent reading does not make the file look older than it
        // was when its bytes were fetched.
        const std::time_t readAt = std::time(nullptr);
        std::string text = full.empty() ? std::string() : files->getStringFromFile(full);
        // The identity again, after the read: a write during the read leaves the entry unsettled.
        FileIdentity after;
        // Both stamps must lie more than two whole seconds before the read. A file changed at
        // second 100 and read at 102 is not settled, since 102 < 102 is false; read at 103 it is.
        const bool settled = known && FileIdentity::of(full, after) && after == identity
            && identity.changed.tv_sec + kSettleSeconds < readAt && identity.modified.tv_sec + kSettleSeconds < readAt;
        // The old entry goes before the new text is examined, so a file that has vanished or no
        // longer parses does not leave its former document behind.
        if (it != _entries.end())
            _entries.erase(it);
        if (text.empty())
            return nullptr;
        found = true;
        DocumentPtr document = LayoutDocument::parse(text, "layout '" + name + "'", kJsonDepth);
        if (!document)
            return nullptr;
        // The layouts are a known set of files; the bound only keeps odd use from growing it.
        if (_entries.size() >= kMaxEntries)
            clear();
        _entries[full] = Entry { document, identity, settled };
        return document;
    }

    std::vector<std::string> _search_paths;
    // Keyed by full path, while the map below is keyed by layout name: "menu" and "menu.json" are
    // looked up separately but share one parse.
    std::unordered_map<std::string, Entry> _entries;
    std::unordered_map<std::string, Seen> _seen;
    int _reads = 0;
    unsigned _generation = 0;
};

// Created at the first call, so it does not depend on the order in which the program's static
// objects are set up.
LayoutCache& layoutCache()
{
    static LayoutCache cache;
    return cache;
}

// Marks an outermost read and the reads nested in it.
struct ReadScope {
    ReadScope() { layoutCache().beginRead(); }
    ~ReadScope() { layoutCache().endRead(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
};

// A text up to its first zero byte, as the engine's file and frame names take it.
std::string cText(const std::string& text)
{
    // Constructing from c_str() stops at the first zero byte, so "a\0b" becomes "a".
    return std::string(text.c_str());
}

} // namespace

// The state of one top-level read.
struct LayoutReader::Reading {
    Ref* owner = nullptr;
    // The layouts open at the moment, outermost first, the last being the one whose nodes are
    // being read. Targets are looked up in the last one.
    std::vector<Document> stack;
    // Layouts read to their end. An embedded one is pushed before the layout that embeds it, and
    // the autoplay and manager callbacks follow that order.
    std::vector<Document> finished;
    // Members to assign once the whole read has succeeded, so a read that fails assigns none.
    std::vector<PendingMember> members;
    // Set by the checks of the form and not taken back. readParsed looks at it besides the
    // returned node before it lets any of the final steps run.
    bool failed = false;
};

// NodeLoader

NodeLoader* NodeLoader::create()
{
    return makeLoader<NodeLoader>();
}

Node* NodeLoader::createNode(Node*, LayoutReader*)
{
    return Node::create();
}

// The end of the chain for a name that no loader in it takes. It only logs: an unknown name does
// not fail the read, while a value of the wrong form does so in readProperty. The reader may be
// null, in which case the layout's name is left empty.
void NodeLoader::ignored(Node* node, const std::string& name, const char* type, LayoutReader* reader) const
{
    log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': %s takes no %s property '%s'",
        reader ? reader->getCurrentLayout().c_str() : "", typeNameOf(node).c_str(), type, name.c_str());
}

// The pattern of the handlers below: the value arrives checked and converted, the name picks a
// setter, and any other name is logged. Subclasses try their own names first and hand the rest
// down to their base, so the names known here also work for their nodes.
void NodeLoader::onHandlePropTypePosition(
    Node* node, Node*, const std::string& name, const Vec2& value, LayoutReader* reader)
{
    if (name == "position")
        node->setPosition(value);
    else
        ignored(node, name, "position", reader);
}

void NodeLoader::onHandlePropTypePoint(
    Node* node, Node*, const std::string& name, const Vec2& value, LayoutReader* reader)
{
    if (name == "anchorPoint")
        node->setAnchorPoint(value);
    else
        ignored(node, name, "point", reader);
}

void NodeLoader::onHandlePropTypeSize(
    Node* node, Node*, const std::string& name, const Size& value, LayoutReader* reader)
{
    if (name == "contentSize")
        node->setContentSize(value);
    else
        ignored(node, name, "size", reader);
}

void NodeLoader::onHandlePropTypeScale(
    Node* node, Node*, const std::string& name, const Vec2& value, LayoutReader* reader)
{
    if (name == "scale")
        node->setScale(value.x, value.y);
    else
        ignored(node, name, "scale", reader);
}

void NodeLoader::onHandlePropTypeFloatXY(
    Node* node, Node*, const std::string& name, const Vec2& value, LayoutReader* reader)
{
    if (name == "skew") {
        node->setSkewX(value.x);
        node->setSkewY(value.y);
    } else {
        ignored(node, name, "floatXY", reader);
    }
}

void NodeLoader::onHandlePropTypeFloatVar(Node* node, Node*, const std::string& name, const Vec2&, LayoutReader* reader)
{
    ignored(node, name, "floatVar", reader);
}

void NodeLoader::onHandlePropTypeFlip(Node* node, Node*, const std::string& name, const bool*, LayoutReader* reader)
{
    ignored(node, name, "flip", reader);
}

void NodeLoader::onHandlePropTypeDegrees(Node* node, Node*, const std::string& name, float value, LayoutReader* reader)
{
    if (name == "rotation")
        node->setRotation(value);
    else
        ignored(node, name, "degrees", reader);
}

void NodeLoader::onHandlePropTypeFloat(Node* node, Node*, const std::string& name, float value, LayoutReader* reader)
{
    if (name == "globalZOrder")
        node->setGlobalZOrder(value);
    else if (name == "positionZ")
        node->setPositionZ(value);
    else
        ignored(node, name, "float", reader);
}

// Treated like a plain float, so a name known to the float handler is taken whichever of the two
// types the file gives it.
void NodeLoader::onHandlePropTypeFloatScale(
    Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader)
{
    onHandlePropTypeFloat(node, parent, name, value, reader);
}

// The camera mask is narrowed to sixteen bits by the cast, so higher bits are lost: 65537 becomes
// 1. The other two names take the whole int.
void NodeLoader::onHandlePropTypeInteger(Node* node, Node*, const std::string& name, int value, LayoutReader* reader)
{
    if (name == "tag")
        node->setTag(value);
    else if (name == "localZOrder")
        node->setLocalZOrder(value);
    else if (name == "cameraMask")
        node->setCameraMask((unsigned short)value, false);
    else
        ignored(node, name, "integer", reader);
}

void NodeLoader::onHandlePropTypeIntegerLabeled(
    Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader)
{
    onHandlePropTypeInteger(node, parent, name, value, reader);
}

void NodeLoader::onHandlePropTypeByte(Node* node, Node*, const std::string& name, uint8_t value, LayoutReader* reader)
{
    if (name == "opacity")
        node->setOpacity(value);
    else
        ignored(node, name, "byte", reader);
}

void NodeLoader::onHandlePropTypeCheck(Node* node, Node*, const std::string& name, bool value, LayoutReader* reader)
{
    if (name == "visible")
        node->setVisible(value);
    else if (name == "ignoreAnchorPointForPosition")
        node->setIgnoreAnchorPointForPosition(value);
    else if (name == "cascadeOpacityEnabled")
        node->setCascadeOpacityEnabled(value);
    else if (name == "cascadeColorEnabled")
        node->setCascadeColorEnabled(value);
    else
        ignored(node, name, "check", reader);
}

void NodeLoader::onHandlePropTypeString(
    Node* node, Node*, const std::string& name, const std::string& value, LayoutReader* reader)
{
    if (name == "name")
        node->setName(value);
    else
        ignored(node, name, "string", reader);
}

// A text goes the way of a plain string here, so "name" may be given as either type.
void NodeLoader::onHandlePropTypeText(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    onHandlePropTypeString(node, parent, name, value, reader);
}

void NodeLoader::onHandlePropTypeFontTTF(
    Node* node, Node*, const std::string& name, const std::string&, LayoutReader* reader)
{
    ignored(node, name, "fontTTF", reader);
}

void NodeLoader::onHandlePropTypeFntFile(
    Node* node, Node*, const std::string& name, const std::string&, LayoutReader* reader)
{
    ignored(node, name, "fntFile", reader);
}

void NodeLoader::onHandlePropTypeColor3(
    Node* node, Node*, const std::string& name, const Color3B& value, LayoutReader* reader)
{
    if (name == "color")
        node->setColor(value);
    else
        ignored(node, name, "color3", reader);
}

void NodeLoader::onHandlePropTypeColor4(
    Node* node, Node*, const std::string& name, const Color4B&, LayoutReader* reader)
{
    ignored(node, name, "color4", reader);
}

void NodeLoader::onHandlePropTypeColor4FVar(
    Node* node, Node*, const std::string& name, const Color4F*, LayoutReader* reader)
{
    ignored(node, name, "color4FVar", reader);
}

void NodeLoader::onHandlePropTypeSpriteFrame(
    Node* node, Node*, const std::string& name, SpriteFrame*, LayoutReader* reader)
{
    ignored(node, name, "spriteFrame", reader);
}

void NodeLoader::onHandlePropTypeTexture(Node* node, Node*, const std::string& name, Texture2D*, LayoutReader* reader)
{
    ignored(node, name, "texture", reader);
}

void NodeLoader::onHandlePropTypeBlendFunc(
    Node* node, Node*, const std::string& name, const BlendFunc&, LayoutReader* reader)
{
    ignored(node, name, "blendFunc", reader);
}

void NodeLoader::onHandlePropTypeBlock(
    Node* node, Node*, const std::string& name, const MenuHandler&, LayoutReader* reader)
{
    ignored(node, name, "block", reader);
}

void NodeLoader::onHandlePropTypeBlockControl(
    Node* node, Node*, const std::string& name, const ControlHandler&, unsigned, LayoutReader* reader)
{
    ignored(node, name, "blockControl", reader);
}

// Layers

LayerLoader* LayerLoader::create()
{
    return makeLoader<LayerLoader>();
}

Node* LayerLoader::createNode(Node*, LayoutReader*)
{
    return Layer::create();
}

// The layer's own names are tried first and all others, "visible" for instance, go to the base.
// The cast gives null when the node is no Layer; then every name goes to the base instead of
// through a wrong pointer.
void LayerLoader::onHandlePropTypeCheck(
    Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader)
{
    auto* layer = dynamic_cast<Layer*>(node);
    if (layer && name == "touchEnabled")
        layer->setTouchEnabled(value);
    else if (layer && name == "swallowTouches")
        layer->setSwallowsTouches(value);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

LayerColorLoader* LayerColorLoader::create()
{
    return makeLoader<LayerColorLoader>();
}

// Starts out opaque white; the "color" and "opacity" properties reach it through the handlers of
// NodeLoader unless they are handled closer by.
Node* LayerColorLoader::createNode(Node*, LayoutReader*)
{
    return LayerColor::create(Color4B(255, 255, 255, 255));
}

// Accepts any blend function and drops it. Without this empty body the base would log each one as
// an ignored property.
void LayerColorLoader::onHandlePropTypeBlendFunc(Node*, Node*, const std::string&, const BlendFunc&, LayoutReader*) { }

// Sprites

SpriteLoader* SpriteLoader::create()
{
    return makeLoader<SpriteLoader>();
}

Node* SpriteLoader::createNode(Node*, LayoutReader*)
{
    return Sprite::create();
}

// A frame that could not be found arrives as null, already logged by the reader, and leaves the
// sprite as it is. The name is taken all the same, so no second message follows from the base.
void SpriteLoader::onHandlePropTypeSpriteFrame(
    Node* node, Node* parent, const std::string& name, SpriteFrame* value, LayoutReader* reader)
{
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite && name == "displayFrame") {
        if (value)
            sprite->setSpriteFrame(value);
    } else {
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
    }
}

void SpriteLoader::onHandlePropTypeTexture(
    Node* node, Node* parent, const std::string& name, Texture2D* value, LayoutReader* reader)
{
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite && name == "texture") {
        if (value)
            sprite->setTexture(value);
    } else {
        NodeLoader::onHandlePropTypeTexture(node, parent, name, value, reader);
    }
}

// The value points to two bools, horizontal first; the array lives on the reader's stack for this
// call only, so it must not be kept.
void SpriteLoader::onHandlePropTypeFlip(
    Node* node, Node* parent, const std::string& name, const bool* value, LayoutReader* reader)
{
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite && name == "flip") {
        sprite->setFlippedX(value[0]);
        sprite->setFlippedY(value[1]);
    } else {
        NodeLoader::onHandlePropTypeFlip(node, parent, name, value, reader);
    }
}

void SpriteLoader::onHandlePropTypeBlendFunc(
    Node* node, Node* parent, const std::string& name, const BlendFunc& value, LayoutReader* reader)
{
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (sprite && name == "blendFunc")
        sprite->setBlendFunc(value);
    else
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, name, value, reader);
}

Scale9SpriteLoader* Scale9SpriteLoader::create()
{
    return makeLoader<Scale9SpriteLoader>();
}

Node* Scale9SpriteLoader::createNode(Node*, LayoutReader*)
{
    return Scale9Sprite::create();
}

// All three names set the preferred size. "contentSize" is caught here so that it does not reach
// the base, which would call setContentSize instead.
void Scale9SpriteLoader::onHandlePropTypeSize(
    Node* node, Node* parent, const std::string& name, const Size& value, LayoutReader* reader)
{
    auto* sprite = dynamic_cast<Scale9Sprite*>(node);
    if (sprite && (name == "preferedSize" || name == "preferredSize" || name == "contentSize"))
        sprite->setPreferredSize(value);
    else
        SpriteLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

void Scale9SpriteLoader::onHandlePropTypeSpriteFrame(
    Node* node, Node* parent, const std::string& name, SpriteFrame* value, LayoutReader* reader)
{
    auto* sprite = dynamic_cast<Scale9Sprite*>(node);
    if (sprite && name == "spriteFrame") {
        if (value)
            sprite->setSpriteFrame(value);
    } else {
        SpriteLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
    }
}

void Scale9SpriteLoader::onHandlePropTypeFloat(
    Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader)
{
    auto* sprite = dynamic_cast<Scale9Sprite*>(node);
    if (sprite && name == "insetLeft")
        sprite->setInsetLeft(value);
    else if (sprite && name == "insetRight")
        sprite->setInsetRight(value);
    else if (sprite && name == "insetTop")
        sprite->setInsetTop(value);
    else if (sprite && name == "insetBottom")
        sprite->setInsetBottom(value);
    else
        SpriteLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

// Labels

LabelLoader* LabelLoader::create()
{
    return makeLoader<LabelLoader>();
}

// Text and font name start empty and the size at 12, so a layout that gives no "fontSize" keeps
// 12. The properties that follow fill in the rest.
Node* LabelLoader::createNode(Node*, LayoutReader*)
{
    return Label::createWithSystemFont("", "", 12);
}

void LabelLoader::onHandlePropTypeString(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    auto* label = dynamic_cast<Label*>(node);
    if (label && name == "string")
        label->setString(value);
    else
        NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

void LabelLoader::onHandlePropTypeText(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    onHandlePropTypeString(node, parent, name, value, reader);
}

void LabelLoader::onHandlePropTypeFontTTF(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    auto* label = dynamic_cast<Label*>(node);
    if (label && name == "fontName")
        label->setSystemFontName(value);
    else
        NodeLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
}

void LabelLoader::onHandlePropTypeFloatScale(
    Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader)
{
    onHandlePropTypeFloat(node, parent, name, value, reader);
}

void LabelLoader::onHandlePropTypeFloat(
    Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader)
{
    auto* label = dynamic_cast<Label*>(node);
    if (label && name == "fontSize")
        label->setSystemFontSize(value);
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

void LabelLoader::onHandlePropTypeIntegerLabeled(
    Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader)
{
    auto* label = dynamic_cast<Label*>(node);
    // The alignment enums are taken to have the values 0 to 2, and the clamp keeps the casts below
    // within them: -1 becomes 0 and 7 becomes 2. Other names get the value as it came, so a "tag"
    // of 7 stays 7.
    int v = value < 0 ? 0 : (value > 2 ? 2 : value);
    if (label && name == "horizontalAlignment")
        label->setHorizontalAlignment(TextHAlignment(v));
    else if (label && name == "verticalAlignment")
        label->setVerticalAlignment(TextVAlignment(v));
    else
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, name, value, reader);
}

void LabelLoader::onHandlePropTypeSize(
    Node* node, Node* parent, const std::string& name, const Size& value, LayoutReader* reader)
{
    auto* label = dynamic_cast<Label*>(node);
    if (label && name == "dimensions")
        label->setDimensions(value.width, value.height);
    else
        NodeLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

void LabelLoader::onHandlePropTypeColor4(
    Node* node, Node* parent, const std::string& name, const Color4B& value, LayoutReader* reader)
{
    auto* label = dynamic_cast<Label*>(node);
    if (label && name == "textColor")
        label->setTextColor(value);
    else
        NodeLoader::onHandlePropTypeColor4(node, parent, name, value, reader);
}

void LabelLoader::onHandlePropTypeBlendFunc(Node*, Node*, const std::string&, const BlendFunc&, LayoutReader*) { }

LabelBMFontLoader* LabelBMFontLoader::create()
{
    return makeLoader<LabelBMFontLoader>();
}

Node* LabelBMFontLoader::createNode(Node*, LayoutReader*)
{
    return Label::create();
}

void LabelBMFontLoader::onHandlePropTypeFntFile(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    auto* label = dynamic_cast<Label*>(node);
    if (label && name == "fntFile")
        label->setBMFontFilePath(value);
    else
        NodeLoader::onHandlePropTypeFntFile(node, parent, name, value, reader);
}

void LabelBMFontLoader::onHandlePropTypeString(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    auto* label = dynamic_cast<Label*>(node);
    if (label && name == "string")
        label->setString(value);
    else
        NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

void LabelBMFontLoader::onHandlePropTypeText(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    onHandlePropTypeString(node, parent, name, value, reader);
}

void LabelBMFontLoader::onHandlePropTypeBlendFunc(Node*, Node*, const std::string&, const BlendFunc&, LayoutReader*) { }

// Control buttons

ControlButtonLoader* ControlButtonLoader::create()
{
    return makeLoader<ControlButtonLoader>();
}

Node* ControlButtonLoader::createNode(Node*, LayoutReader*)
{
    return ControlButton::create();
}

namespace
{

// "name|1" names the state 1 (normal), "|2" highlighted, "|3" disabled, "|4" selected.
Control::State stateOf(const std::string& name, std::string* base)
{
    // The first bar divides the name: "title|2" gives the base "title" and the state text "2".
    // With no bar, substr takes the whole name, and the state is normal.
    std::size_t bar = name.find('|');
    *base = name.substr(0, bar);
    if (bar == std::string::npos)
        return Control::State::NORMAL;
    // atoi gives 0 for text that does not begin with a number, so "title|x" falls to the default
    // and means the normal state, as "title|1" does.
    switch (std::atoi(name.c_str() + bar + 1)) {
    case 2:
        return Control::State::HIGH_LIGHTED;
    case 3:
        return Control::State::DISABLED;
    case 4:
        return Control::State::SELECTED;
    default:
        return Control::State::NORMAL;
    }
}

} // namespace

void ControlButtonLoader::onHandlePropTypeCheck(
    Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "enabled")
        button->setEnabled(value);
    else if (button && name == "zoomOnTouchDown")
        button->setZoomOnTouchDown(value);
    else if (button && name == "swallowTouches")
        button->setSwallowTouches(value);
    else
        LayerLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

// The state is cut off before the comparison, so one branch serves "title", "title|2" and the
// rest. The base handler gets the full name, bar included, and a message about an unknown name
// then shows it as the file wrote it.
void ControlButtonLoader::onHandlePropTypeString(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    std::string base;
    Control::State state = stateOf(name, &base);
    if (button && base == "title")
        button->setTitleForState(value, state);
    else
        LayerLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

// The name is compared whole here and for the title size: these two set the normal state, and a
// form with a bar such as "titleTTF|2" is passed on to the base as an unknown name.
void ControlButtonLoader::onHandlePropTypeFontTTF(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "titleTTF")
        button->setTitleTTFForState(value, Control::State::NORMAL);
    else
        LayerLoader::onHandlePropTypeFontTTF(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeFloatScale(
    Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "titleTTFSize")
        button->setTitleTTFSizeForState(value, Control::State::NORMAL);
    else
        LayerLoader::onHandlePropTypeFloatScale(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeColor3(
    Node* node, Node* parent, const std::string& name, const Color3B& value, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    std::string base;
    Control::State state = stateOf(name, &base);
    if (button && base == "titleColor")
        button->setTitleColorForState(value, state);
    else
        LayerLoader::onHandlePropTypeColor3(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeSpriteFrame(
    Node* node, Node* parent, const std::string& name, SpriteFrame* value, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    std::string base;
    Control::State state = stateOf(name, &base);
    if (button && base == "backgroundSpriteFrame")
        button->setBackgroundSpriteFrameForState(value, state);
    else
        LayerLoader::onHandlePropTypeSpriteFrame(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypeSize(
    Node* node, Node* parent, const std::string& name, const Size& value, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && (name == "preferedSize" || name == "preferredSize"))
        button->setPreferredSize(value);
    else
        LayerLoader::onHandlePropTypeSize(node, parent, name, value, reader);
}

void ControlButtonLoader::onHandlePropTypePoint(
    Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "labelAnchorPoint")
        button->setLabelAnchorPoint(value);
    else
        LayerLoader::onHandlePropTypePoint(node, parent, name, value, reader);
}

// An empty handler means that neither the target nor the resolver answered the selector; the
// button then gets no action, and nothing is logged here. The owner is null if the loader is used
// without a reader.
void ControlButtonLoader::onHandlePropTypeBlockControl(Node* node, Node* parent, const std::string& name,
    const ControlHandler& value, unsigned events, LayoutReader* reader)
{
    auto* button = dynamic_cast<ControlButton*>(node);
    if (button && name == "ccControl") {
        if (value)
            button->addTargetWithActionForControlEvents(reader ? reader->getOwner() : nullptr, value, events);
    } else {
        LayerLoader::onHandlePropTypeBlockControl(node, parent, name, value, events, reader);
    }
}

// Particles

ParticleSystemLoader* ParticleSystemLoader::create()
{
    return makeLoader<ParticleSystemLoader>();
}

Node* ParticleSystemLoader::createNode(Node*, LayoutReader*)
{
    return ParticleSystem::create();
}

void ParticleSystemLoader::onHandlePropTypeString(
    Node* node, Node* parent, const std::string& name, const std::string& value, LayoutReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system && (name == "plistFile" || name == "file"))
        system->setFile(value);
    else
        NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

// Any integer name but the three listed ones becomes a setting of the system, so an unknown name
// is not logged here. The three are excluded by name because they belong to the node itself and
// must reach the base; a new integer name in NodeLoader has to be added to this list too.
void ParticleSystemLoader::onHandlePropTypeInteger(
    Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system && name == "totalParticles")
        system->setTotalParticles(value);
    else if (system && name != "tag" && name != "localZOrder" && name != "cameraMask")
        system->setSetting(name, Value(value));
    else
        NodeLoader::onHandlePropTypeInteger(node, parent, name, value, reader);
}

void ParticleSystemLoader::onHandlePropTypeIntegerLabeled(
    Node* node, Node* parent, const std::string& name, int value, LayoutReader* reader)
{
    onHandlePropTypeInteger(node, parent, name, value, reader);
}

// The same split as for integers: "duration" has its own setter, the two listed names go to the
// node, and all others become settings. A new float name in NodeLoader must be excluded here as
// well.
void ParticleSystemLoader::onHandlePropTypeFloat(
    Node* node, Node* parent, const std::string& name, float value, LayoutReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system && name == "duration")
        system->setDuration(value);
    else if (system && name != "globalZOrder" && name != "positionZ")
        system->setSetting(name, Value(value));
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, name, value, reader);
}

// The pair is a value and its variance, stored as two settings: "speed" with [100, 20] sets
// "speed" to 100 and "speedVar" to 20. Every name is taken.
void ParticleSystemLoader::onHandlePropTypeFloatVar(
    Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader)
{
    if (auto* system = dynamic_cast<ParticleSystem*>(node)) {
        system->setSetting(name, Value(value.x));
        system->setSetting(name + "Var", Value(value.y));
    } else {
        NodeLoader::onHandlePropTypeFloatVar(node, parent, name, value, reader);
    }
}

// A point becomes two settings: "gravity" with [0, -90] sets "gravity.x" to 0 and "gravity.y" to
// -90. "anchorPoint" is kept out because it belongs to the node.
void ParticleSystemLoader::onHandlePropTypePoint(
    Node* node, Node* parent, const std::string& name, const Vec2& value, LayoutReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system && name != "anchorPoint") {
        system->setSetting(name + ".x", Value(value.x));
        system->setSetting(name + ".y", Value(value.y));
    } else {
        NodeLoader::onHandlePropTypePoint(node, parent, name, value, reader);
    }
}

// The first of the two colours is spread over four settings by suffix: "startColor" with a first
// colour of [1, 0.5, 0, 1] sets "startColor.r" to 1, "startColor.g" to 0.5, "startColor.b" to 0
// and "startColor.a" to 1.
void ParticleSystemLoader::onHandlePropTypeColor4FVar(
    Node* node, Node*, const std::string& name, const Color4F* value, LayoutReader*)
{
    if (auto* system = dynamic_cast<ParticleSystem*>(node)) {
        const char* parts[4] = { ".r", ".g", ".b", ".a" };
        float first[4] = { value[0].r, value[0].g, value[0].b, value[0].a };
        for (int i = 0; i < 4; ++i)
            system->setSetting(name + parts[i], Value(first[i]));
    }
}

// The system takes a file path and not the texture object, so the path is read back from the
// loaded texture. A null texture is passed on as an empty path.
void ParticleSystemLoader::onHandlePropTypeTexture(
    Node* node, Node* parent, const std::string& name, Texture2D* value, LayoutReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system && name == "texture")
        system->setTextureFile(value ? value->getPath() : std::string());
    else
        NodeLoader::onHandlePropTypeTexture(node, parent, name, value, reader);
}

void ParticleSystemLoader::onHandlePropTypeBlendFunc(Node*, Node*, const std::string&, const BlendFunc&, LayoutReader*)
{
}

void ParticleSystemLoader::onHandlePropTypeCheck(
    Node* node, Node* parent, const std::string& name, bool value, LayoutReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system && name == "autoRemoveOnFinish")
        system->setAutoRemoveOnFinish(value);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}

// The library

NodeLoaderLibrary* NodeLoaderLibrary::getInstance()
{
    // The pointer is set before the default loaders are registered, so a call back into
    // getInstance during that step finds the library instead of building a second one.
    if (!g_library) {
        g_library = new NodeLoaderLibrary();
        g_library->registerDefaultNodeLoaders();
    }
    return g_library;
}

// Afterwards getInstance builds a new library with the default loaders alone; loaders registered
// by the program must be registered again. A reader made without a library of its own holds a
// pointer to this one, so destroy it only when no such reader will read again.
void NodeLoaderLibrary::destroyInstance()
{
    delete g_library;
    g_library = nullptr;
}

NodeLoaderLibrary::NodeLoaderLibrary() = default;

// Each entry holds the one reference that registerNodeLoader took; it is given back here.
NodeLoaderLibrary::~NodeLoaderLibrary()
{
    for (auto& entry : _loaders)
        entry.second->release();
}

// Registers a loader for a class name and replaces an earlier one. A null loader changes nothing,
// so it cannot be used to remove a class.
void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader)
{
    if (!loader)
        return;
    // The new reference is taken before the old one is dropped. If the same loader is registered
    // again for its class, the other order could free it in between.
    loader->retain();
    unregisterNodeLoader(className);
    _loaders[className] = loader;
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className)
{
    auto it = _loaders.find(className);
    if (it == _loaders.end())
        return;
    it->second->release();
    _loaders.erase(it);
}

// The pointer is borrowed: the library keeps its reference, and the loader can go away once its
// class is unregistered or replaced. Null means that the class is unknown, which the reader treats
// as a failure of the layout.
NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const
{
    auto it = _loaders.find(className);
    return it == _loaders.end() ? nullptr : it->second;
}

std::vector<std::string> NodeLoaderLibrary::getClassNames() const
{
    std::vector<std::string> names;
    for (auto& entry : _loaders)
        names.push_back(entry.first);
    return names;
}

// The strings are the class names as layout files spell them. Each loader comes autoreleased from
// create and stays alive through the reference taken on registering.
void NodeLoaderLibrary::registerDefaultNodeLoaders()
{
    registerNodeLoader("Node", NodeLoader::create());
    registerNodeLoader("Layer", LayerLoader::create());
    registerNodeLoader("LayerColor", LayerColorLoader::create());
    registerNodeLoader("Sprite", SpriteLoader::create());
    registerNodeLoader("Scale9Sprite", Scale9SpriteLoader::create());
    registerNodeLoader("Label", LabelLoader::create());
    registerNodeLoader("LabelBMFont", LabelBMFontLoader::create());
    registerNodeLoader("ControlButton", ControlButtonLoader::create());
    registerNodeLoader("ParticleSystem", ParticleSystemLoader::create());
}

// The reader

LayoutReader::LayoutReader(
    NodeLoaderLibrary* library, MemberAssigner* assigner, SelectorResolver* resolver, LoadListener* listener)
    : _library(library ? library : NodeLoaderLibrary::getInstance())
    , _assigner(assigner)
    , _resolver(resolver)
    , _listener(listener)
{
}

LayoutReader::~LayoutReader() = default;

// Decides on the name alone, without touching the file system. Names that are empty, absolute or
// contain a backslash or a zero byte are refused; the zero byte because C functions would end the
// name there and open something other than what was checked here.
bool LayoutReader::isLayoutNameInside(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // Walks the parts between slashes. A part must be exactly ".." to be refused: "ui/../x" fails,
    // "a..b/c" passes. The condition allows start to equal the size, so the empty part after a
    // closing slash is looked at as well; substr permits that position.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

// "menu" gives "menu.json", and a name that already ends so is returned unchanged. The length is
// compared first, which keeps the subtraction from going below zero for names shorter than the
// extension.
std::string LayoutReader::pathOfLayout(const std::string& name)
{
    const std::string ext = ".json";
    if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        return name;
    return name + ext;
}

// The layout whose nodes are being read now, the embedded one while an embedded one is open. Its
// entry is gone by the time readParsed assigns members and calls the manager listeners, so there
// an outermost read gets the empty name. The reference is into a growing list: copy the name if it
// must outlast the next layout opened.
const std::string& LayoutReader::getCurrentLayout() const
{
    static const std::string none;
    return _documents.empty() ? none : _documents.back().name;
}

// Follows the same list as getCurrentLayout: null when no layout is open, so hooks that run after
// the tree is read must use the manager they are handed.
TimelineManager* LayoutReader::getTimelineManager() const
{
    return _documents.empty() ? nullptr : _documents.back().manager;
}

Node* LayoutReader::readNodeGraphFromFile(const std::string& name, Ref* owner)
{
    if (!isLayoutNameInside(name)) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s' refused: not a name inside the data folders", name.c_str());
        return nullptr;
    }
    // Opened before the first lookup and kept until the return, so embedded layouts and reads
    // started by hooks fall into the same generation.
    ReadScope scope;
    bool found = false;
    DocumentPtr document = layoutCache().load(name, found);
    // A document that does not parse still counts as found; its null pointer goes on to
    // readDocument, which marks the failure without a second message.
    if (!found) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "layout '%s' not found", name.c_str());
        return nullptr;
    }
    return readParsed(document.get(), name, owner);
}

// "owner" gives the object passed to the top-level read, which may be null; every other text gives
// the root of the innermost open layout. Inside an embedded layout that is the embedded root, not
// the outermost one.
Ref* LayoutReader::targetOf(const std::string& target, Reading& reading) const
{
    if (target == "owner")
        return reading.owner;
    return reading.stack.empty() ? nullptr : reading.stack.back().root;
}

Node* LayoutReader::readNodeGraphFromText(const std::string& text, const std::string& name, Ref* owner)
{
    // The text itself is parsed on every call and not cached, but the layouts it embeds go through
    // the cache, so the scope is needed here too.
    ReadScope scope;
    std::unique_ptr<LayoutDocument> document = LayoutDocument::parse(text, "layout '" + name + "'", kJsonDepth);
    return readParsed(document.get(), name, owner);
}

// Runs one top-level read and then its final steps. Hooks may start another read on the same
// reader: each has its own Reading, while the owner and the list of open layouts belong to the
// reader and are put back afterwards.
Node* LayoutReader::readParsed(const LayoutDocument* document, const std::string& name, Ref* owner)
{
    Reading reading;
    reading.owner = owner;
    Ref* previousOwner = _owner;
    _owner = owner;
    // Hooks are free to drop the last outside reference to this reader; the extra one keeps it
    // alive until the owner has been put back.
    retain();
    Node* root = readDocument(document, name, reading);
    if (root && !reading.failed) {
        // Members come first, so the timelines and listeners below find them in place. The target
        // is asked first and the assigner only if the target has no hook or declines.
        for (PendingMember& member : reading.members) {
            auto* hook = dynamic_cast<MemberAssigner*>(member.target);
            bool taken = hook && hook->onAssignMember(member.target, member.name, member.node);
            if (!taken && _assigner)
                _assigner->onAssignMember(member.target, member.name, member.node);
        }
        // All autoplay timelines are started before the first manager listener is called, so a
        // listener may already find one running, also in a layout that comes later in the list.
        for (Document& finished : reading.finished) {
            if (!finished.manager->getAutoPlayTimeline().empty())
                finished.manager->runTimeline(finished.manager->getAutoPlayTimeline());
        }
        // Here both are told, the layout's root first and then the reader's listener; neither
        // stands in for the other, unlike with members.
        for (Document& finished : reading.finished) {
            if (auto* hook = dynamic_cast<LoadListener*>(finished.root))
                hook->onAniamtionMgrLoaded(finished.root, finished.manager);
            if (_listener)
                _listener->onAniamtionMgrLoaded(finished.root, finished.manager);
        }
    } else {
        root = nullptr;
    }
    _owner = previousOwner;
    release();
    return root;
}

// Opens one layout, reads its tree, adds its timelines and resolves their callbacks. It serves the
// outermost layout and, called from readNode, the embedded ones. The checks at the top may return
// directly because nothing has been pushed yet.
Node* LayoutReader::readDocument(const LayoutDocument* json, const std::string& name, Reading& reading)
{
    if (int(reading.stack.size()) >= kMaxEmbedding) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': embedded too deep", name.c_str());
        reading.failed = true;
        return nullptr;
    }
    // A name that is still open would embed itself without end. The same layout used twice side by
    // side is fine, since the first use has been popped by then.
    for (const Document& open : reading.stack)
        if (open.name == name) {
            log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s' embeds itself", name.c_str());
            reading.failed = true;
            return nullptr;
        }
    // The document belongs to the caller (a parse that failed has said why).
    if (!json) {
        reading.failed = true;
        return nullptr;
    }
    if (json->rootKind() != Kind::OBJECT) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': no root node", name.c_str());
        reading.failed = true;
        return nullptr;
    }
    Document document;
    document.name = name;
    document.manager = TimelineManager::create();
    // Paired with the release near the end, so the manager stays alive while hooks run during the
    // node walk.
    document.manager->retain();
    document.manager->setDocumentName(name);
    // From here to the two pops there must be no return: both lists would keep a layout that is no
    // longer open, and later targets and names would come from it.
    reading.stack.push_back(document);
    _documents.push_back(document);

    // The root is read with a null parent even when this layout is embedded, so percent values
    // inside its own root refer to the window size.
    Node* root = readNode(*json, json->rootNode(), nullptr, reading, 0);
    TimelineManager* manager = document.manager;
    if (root)
        manager->setRootNode(root);
    if (root && !reading.failed) {
        if (json->timelinesKind() == Kind::ARRAY) {
            const auto& timelines = json->timelines();
            for (std::size_t i = 0; i < timelines.size() && !reading.failed; ++i) {
                const LayoutDocument::TimelineEntry& entry = timelines[i];
                // The parse records a timeline without a name instead of refusing the document, so
                // the error shows up here, on every read, with its index in the list.
                if (!entry.named) {
                    log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': timeline %zu has no name", name.c_str(), i);
                    reading.failed = true;
                    break;
                }
                if (entry.badCallback != SIZE_MAX) {
                    log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': a callback of '%s' has no name", name.c_str(),
                        entry.timeline.name.c_str());
                    reading.failed = true;
                }
                manager->addTimeline(entry.timeline);
            }
        } else if (json->timelinesKind() != Kind::ABSENT) {
            log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': timelines are no list", name.c_str());
            reading.failed = true;
        }
        manager->setAutoPlayTimeline(json->text(json->autoplay()));
    }
    if (root && !reading.failed) {
        // Done while this layout is still on the stack, because targetOf takes the root from
        // there. The pending members have not been assigned yet, so an object that answers here
        // cannot count on them.
        manager->forEachCallback([&](TimelineManager::CallbackKey& key) {
            Ref* target = targetOf(key.target, reading);
            auto* hook = dynamic_cast<SelectorResolver*>(target);
            if (hook)
                key.function = hook->onResolveTimelineCallback(target, key.name);
            if (!key.function && _resolver)
                key.function = _resolver->onResolveTimelineCallback(target, key.name);
            // A callback that nobody answers is only a warning: the layout still loads, and the
            // key is left with an empty function.
            if (!key.function)
                log(LOG_WARNING, LOG_LOAD_FAILED, "layout '%s': nothing answers the timeline callback '%s'",
                    name.c_str(), key.name.c_str());
        });
        // The manager is attached to the root before the local reference is released, since the
        // finished list still uses it in readParsed.
        root->setUserObject(manager);
        reading.stack.back().root = root;
        reading.finished.push_back(reading.stack.back());
    }
    manager->release();
    reading.stack.pop_back();
    _documents.pop_back();
    return reading.failed ? nullptr : root;
}

// Makes one node and everything below it. The order is: create, properties, keyframes, children,
// member, custom properties, loaded hooks. So a child sees its parent's finished size, and the
// hooks of a node run after those of its children but before the node is added to its own parent.
Node* LayoutReader::readNode(const LayoutDocument& json, uint32_t index, Node* parent, Reading& reading, int depth)
{
    const LayoutDocument::Node& members = json.node(index);
    // By its place: reading an embedded file below grows the document stack (and shrinks it back).
    const std::size_t level = reading.stack.size() - 1;
    auto documentName = [&reading, level] { return reading.stack[level].name.c_str(); };
    if (depth > kMaxDepth || !members.object) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': %s", documentName(),
            depth > kMaxDepth ? "nodes nested too deep" : "a node is no object");
        reading.failed = true;
        return nullptr;
    }
    Node* node = nullptr;
    NodeLoader* loader = nullptr;
    const std::string& file = json.text(members.file);
    if (!file.empty()) {
        // An embedded layout stands in the node's place; the node's properties then go to the
        // loader of the embedded root's class.
        if (!isLayoutNameInside(file)) {
            log(LOG_ERROR, LOG_BROKEN_DATA,
                "layout '%s': embedded layout '%s' refused: not a name inside the data folders", documentName(),
                file.c_str());
            reading.failed = true;
            return nullptr;
        }
        bool found = false;
        DocumentPtr embedded = layoutCache().load(file, found);
        if (!found) {
            log(LOG_ERROR, LOG_LOAD_FAILED, "layout '%s': embedded layout '%s' not found", documentName(),
                file.c_str());
            reading.failed = true;
            return nullptr;
        }
        node = readDocument(embedded.get(), file, reading);
        // readDocument has already marked the failure and logged its reason, so nothing is added
        // here.
        if (!node)
            return nullptr;
        // The embedded root's class decides which properties the embedding node may set. If that
        // root is itself an embedding without a class name, or its class has no loader, the plain
        // "Node" loader takes them.
        loader = _library->getNodeLoader(embedded->text(embedded->node(embedded->rootNode()).className));
        if (!loader)
            loader = _library->getNodeLoader("Node");
    } else {
        const std::string& className = json.text(members.className);
        loader = _library->getNodeLoader(className);
        if (!loader) {
            log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': no loader for the class '%s'", documentName(),
                className.c_str());
            reading.failed = true;
            return nullptr;
        }
        // The parent is handed over for the loader's information only; the node is added to it
        // further down, once it is complete.
        node = loader->createNode(parent, this);
        if (!node) {
            log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': the loader of '%s' made no node", documentName(),
                className.c_str());
            reading.failed = true;
            return nullptr;
        }
    }
    // True for the first node of each layout, its root. It is set before the properties are read,
    // because a selector among the root's own properties may already name the root as its target.
    if (!reading.stack.back().root)
        reading.stack.back().root = node;

    // Applied in the order of the file, before any child exists. A percent size of a child is
    // taken from this node's content size, so the size has to be set by then.
    if (members.properties == Kind::ARRAY) {
        for (uint32_t i = 0; i < members.propertyCount; ++i)
            if (!readProperty(json, members.firstProperty + i, loader, node, parent, reading))
                return nullptr;
    } else if (members.properties != Kind::ABSENT) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': properties are no list", documentName());
        reading.failed = true;
        return nullptr;
    }
    if (members.keyframes != Kind::ABSENT && !readKeyframes(json, index, node, reading))
        return nullptr;
    if (members.children == Kind::ARRAY) {
        for (uint32_t i = 0; i < members.childCount; ++i) {
            Node* child = readNode(json, json.child(members.firstChild + i), node, reading, depth + 1);
            if (!child)
                return nullptr;
            // The child joins with its own properties, children and hooks done. If a later sibling
            // fails, the whole tree is given up.
            node->addChild(child);
        }
    } else if (members.children != Kind::ABSENT) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': children are no list", documentName());
        reading.failed = true;
        return nullptr;
    }
    // More lenient than the lists above: a member of another kind, without a name or with a null
    // target, such as "owner" when no owner was given, is passed over without a message.
    if (members.member == Kind::OBJECT) {
        const std::string& memberName = json.text(members.memberName);
        Ref* target = targetOf(json.text(members.memberTarget), reading);
        if (!memberName.empty() && target)
            reading.members.push_back(PendingMember { target, memberName, node });
    }
    // A "custom" of any other kind than a list is passed over, while a bad entry inside the list
    // fails the read.
    if (members.custom == Kind::ARRAY) {
        for (uint32_t i = 0; i < members.customCount; ++i) {
            const LayoutDocument::Custom& entry = json.custom(members.firstCustom + i);
            const std::string& propertyName = json.text(entry.name);
            const std::string& type = json.text(entry.type);
            // A bool reads as 0 or 1, any kind but a number or a bool as 0.
            const double number = entry.number;
            // Stays null for a type that matches none of the branches, which the check below
            // relies on. The declared type decides and not the JSON kind: an "int" holding a text
            // becomes 0, a "string" holding a number becomes "", and a text is cut at its first
            // zero byte.
            Value v;
            if (type == "bool" || type == "check")
                v = Value(number != 0);
            else if (type == "int" || type == "integer")
                v = Value(clampToInt(number));
            else if (type == "float")
                v = Value(clampToFloat(number));
            else if (type == "string" || type == "text")
                v = Value(entry.kind == Kind::STRING ? json.text(entry.text).c_str() : "");
            if (propertyName.empty() || v.isNull()) {
                log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': custom property %zu has no name or a kind '%s' of none",
                    documentName(), std::size_t(i), type.c_str());
                reading.failed = true;
                return nullptr;
            }
            auto* hook = dynamic_cast<MemberAssigner*>(node);
            // Unlike members, custom properties are assigned during the walk, so they may already
            // have been handed out when a later node fails the read.
            bool taken = hook && hook->onAssignCustomProperty(node, propertyName, v);
            if (!taken && _assigner)
                _assigner->onAssignCustomProperty(node, propertyName, v);
        }
    }
    // Both calls are made. The children are in place by now, but the node has no parent yet and no
    // member has been assigned.
    if (auto* hook = dynamic_cast<LoadListener*>(node))
        hook->onNodeLoaded(node, loader);
    if (_listener)
        _listener->onNodeLoaded(node, loader);
    return node;
}

// Checks the value's form against its declared type, converts it and calls the one loader method
// for that type. False means the read has failed; an unknown name or a missing sprite frame still
// gives true.
bool LayoutReader::readProperty(
    const LayoutDocument& json, uint32_t index, NodeLoader* loader, Node* node, Node* parent, Reading& reading)
{
    const LayoutDocument::Property& property = json.property(index);
    // A reference is enough here, unlike in readNode: nothing below pushes onto this read's stack,
    // since a read started by a loader has a Reading of its own.
    const std::string& document = reading.stack.back().name;
    const std::string& name = json.text(property.name);
    const LayoutDocument::Value& value = property.value;
    const PropType kind = property.kind;
    // Logs, marks the read as failed and returns false, so each bad case can leave with one return
    // statement.
    auto fail = [&](const char* why) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': property '%s' of type '%s' %s", document.c_str(), name.c_str(),
            json.text(property.type).c_str(), why);
        reading.failed = true;
        return false;
    };
    if (name.empty() || value.kind == Kind::ABSENT || value.kind == Kind::NUL)
        return fail("has no name or no value");
    // Bools are accepted in a pair and count as 0 or 1, which lets a flip be written as [true,
    // false] or as [1, 0].
    const bool pair = value.kind == Kind::ARRAY && value.length == 2 && value.scalars;
    // Stricter than the pair: every element must be a real number, so a colour such as [true, 0,
    // 0] is refused. The array's length must match exactly.
    auto numbers = [&value](uint32_t count) {
        return value.kind == Kind::ARRAY && value.length == count && value.numbers;
    };
    float a = 0, b = 0;
    if (pair) {
        a = clampToFloat(value.at[0]);
        b = clampToFloat(value.at[1]);
    }
    switch (kind) {
    case PropType::POSITION:
    case PropType::SIZE:
        if (!pair)
            return fail("is no pair of numbers");
        // Percent applies to positions and sizes alone. With a parent of 200 by 100, [50, 25]
        // becomes 100 and 25. The root of a layout has no parent and is measured against the
        // window.
        if (property.percent) {
            Size base = parent ? parent->getContentSize() : Director::getInstance()->getWinSize();
            a = a * base.width / 100.0f;
            b = b * base.height / 100.0f;
        }
        if (kind == PropType::POSITION)
            loader->onHandlePropTypePosition(node, parent, name, Vec2(a, b), this);
        else
            loader->onHandlePropTypeSize(node, parent, name, Size(a, b), this);
        return true;
    case PropType::POINT:
    case PropType::SCALE:
    case PropType::FLOAT_XY:
    case PropType::FLOAT_VAR:
    case PropType::FLIP:
        if (!pair)
            return fail("is no pair of numbers");
        if (kind == PropType::POINT)
            loader->onHandlePropTypePoint(node, parent, name, Vec2(a, b), this);
        else if (kind == PropType::SCALE)
            loader->onHandlePropTypeScale(node, parent, name, Vec2(a, b), this);
        else if (kind == PropType::FLOAT_XY)
            loader->onHandlePropTypeFloatXY(node, parent, name, Vec2(a, b), this);
        else if (kind == PropType::FLOAT_VAR)
            loader->onHandlePropTypeFloatVar(node, parent, name, Vec2(a, b), this);
        else {
            // Any value other than zero flips, so a 2 counts as true.
            bool flip[2] = { a != 0, b != 0 };
            loader->onHandlePropTypeFlip(node, parent, name, flip, this);
        }
        return true;
    case PropType::DEGREES:
    case PropType::FLOAT:
    case PropType::FLOAT_SCALE: {
        // A bool is refused here although its value is kept as 0 or 1 in the same field; CHECK is
        // the one type that takes both kinds.
        if (value.kind != Kind::NUMBER)
            return fail("is no number");
        const float f = clampToFloat(value.number);
        if (kind == PropType::DEGREES)
            loader->onHandlePropTypeDegrees(node, parent, name, f, this);
        else if (kind == PropType::FLOAT)
            loader->onHandlePropTypeFloat(node, parent, name, f, this);
        else
            loader->onHandlePropTypeFloatScale(node, parent, name, f, this);
        return true;
    }
    case PropType::INTEGER:
    case PropType::INTEGER_LABELED:
    case PropType::BYTE:
        if (value.kind != Kind::NUMBER)
            return fail("is no number");
        // Integers are clamped to the range of an int and bytes to 0 to 255, so a number that is
        // too large is brought into range and does not fail the read.
        if (kind == PropType::INTEGER)
            loader->onHandlePropTypeInteger(node, parent, name, clampToInt(value.number), this);
        else if (kind == PropType::INTEGER_LABELED)
            loader->onHandlePropTypeIntegerLabeled(node, parent, name, clampToInt(value.number), this);
        else
            loader->onHandlePropTypeByte(node, parent, name, byteOf(value.number), this);
        return true;
    case PropType::CHECK:
        if (value.kind != Kind::BOOLEAN && value.kind != Kind::NUMBER)
            return fail("is no bool");
        loader->onHandlePropTypeCheck(node, parent, name, value.number != 0, this);
        return true;
    case PropType::STRING:
    case PropType::TEXT:
    case PropType::FONT_TTF:
    case PropType::FNT_FILE: {
        if (value.kind != Kind::STRING)
            return fail("is no text");
        const std::string& text = json.text(value.text);
        if (kind == PropType::STRING)
            loader->onHandlePropTypeString(node, parent, name, text, this);
        else if (kind == PropType::TEXT)
            loader->onHandlePropTypeText(node, parent, name, text, this);
        else if (kind == PropType::FONT_TTF)
            loader->onHandlePropTypeFontTTF(node, parent, name, text, this);
        else
            loader->onHandlePropTypeFntFile(node, parent, name, text, this);
        return true;
    }
    case PropType::COLOR3:
        if (!numbers(3))
            return fail("is no colour");
        loader->onHandlePropTypeColor3(
            node, parent, name, Color3B(byteOf(value.at[0]), byteOf(value.at[1]), byteOf(value.at[2])), this);
        return true;
    case PropType::COLOR4:
        if (!numbers(4))
            return fail("is no colour");
        loader->onHandlePropTypeColor4(node, parent, name,
            Color4B(byteOf(value.at[0]), byteOf(value.at[1]), byteOf(value.at[2]), byteOf(value.at[3])), this);
        return true;
    case PropType::COLOR4F_VAR: {
        // quads holds when the array is two arrays of four numbers each; at then holds the first
        // colour in 0 to 3 and the second in 4 to 7. For i = 1 the loop reads 4, 5, 6 and 7.
        if (value.kind != Kind::ARRAY || !value.quads)
            return fail("is no pair of colours");
        Color4F colors[2];
        for (int i = 0; i < 2; ++i)
            colors[i] = Color4F(clampToFloat(value.at[4 * i]), clampToFloat(value.at[4 * i + 1]),
                clampToFloat(value.at[4 * i + 2]), clampToFloat(value.at[4 * i + 3]));
        loader->onHandlePropTypeColor4FVar(node, parent, name, colors, this);
        return true;
    }
    case PropType::SPRITE_FRAME: {
        // Stays null when nothing is found. That is logged but does not fail the read: the loader
        // is called with null and decides what to do.
        SpriteFrame* frame = nullptr;
        std::string described;
        // A plain string names a frame that must already be in the cache; no sheet is loaded for
        // it.
        if (value.kind == Kind::STRING) {
            const std::string& text = json.text(value.text);
            described = cText(text);
            frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(described);
        } else if (value.kind == Kind::OBJECT) {
            const std::string& sheet = json.text(value.sheet);
            const std::string& frameName = json.text(value.frame);
            const std::string& image = json.text(value.image);
            // A sheet wins over an image when both are given. With a sheet, its frames are loaded
            // and one is picked by name; with only an image, the frame covers the whole texture.
            // With neither, the frame stays null and the message shows an empty name.
            if (!sheet.empty()) {
                SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
                frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
                described = sheet + ":" + frameName;
            } else if (!image.empty()) {
                if (Texture2D* texture = TextureCache::getInstance()->addImage(image))
                    frame = SpriteFrame::createWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
                described = image;
            }
        } else {
            return fail("is no sprite frame");
        }
        if (!frame)
            log(LOG_ERROR, LOG_LOAD_FAILED, "layout '%s': no sprite frame '%s' for '%s'", document.c_str(),
                described.c_str(), name.c_str());
        loader->onHandlePropTypeSpriteFrame(node, parent, name, frame, this);
        return true;
    }
    case PropType::TEXTURE:
        if (value.kind != Kind::STRING)
            return fail("is no image file");
        loader->onHandlePropTypeTexture(
            node, parent, name, TextureCache::getInstance()->addImage(cText(json.text(value.text))), this);
        return true;
    case PropType::BLEND_FUNC: {
        if (!numbers(2))
            return fail("is no pair of numbers");
        BlendFunc blend;
        blend.src = unsigned(clampToInt(value.at[0]));
        blend.dst = unsigned(clampToInt(value.at[1]));
        loader->onHandlePropTypeBlendFunc(node, parent, name, blend, this);
        return true;
    }
    case PropType::BLOCK:
    case PropType::BLOCK_CONTROL: {
        if (value.kind != Kind::OBJECT)
            return fail("is no selector");
        const std::string& selector = json.text(value.selector);
        // For a node standing in for an embedded layout, that layout has already been popped, so
        // "root" means the root of the embedding one.
        Ref* target = targetOf(json.text(value.target), reading);
        auto* hook = dynamic_cast<SelectorResolver*>(target);
        // The target itself is asked first and the reader's resolver only if that gave nothing. An
        // empty selector asks nobody. The loader is called in any case, if need be with an empty
        // handler, and nothing is logged here.
        if (kind == PropType::BLOCK) {
            MenuHandler handler
                = hook && !selector.empty() ? hook->onResolveMenuSelector(target, selector) : MenuHandler();
            if (!handler && _resolver && !selector.empty())
                handler = _resolver->onResolveMenuSelector(target, selector);
            loader->onHandlePropTypeBlock(node, parent, name, handler, this);
        } else {
            ControlHandler handler
                = hook && !selector.empty() ? hook->onResolveControlSelector(target, selector) : ControlHandler();
            if (!handler && _resolver && !selector.empty())
                handler = _resolver->onResolveControlSelector(target, selector);
            unsigned events = unsigned(clampToInt(value.events));
            loader->onHandlePropTypeBlockControl(node, parent, name, handler, events, this);
        }
        return true;
    }
    // A type the parser did not recognise fails the whole read, whereas an unknown name of a known
    // type is only logged by the loader.
    default:
        return fail("is of no known type");
    }
}

// The node's "keyframes" member, which is there.
bool LayoutReader::readKeyframes(const LayoutDocument& json, uint32_t index, Node* node, Reading& reading)
{
    const LayoutDocument::Node& members = json.node(index);
    const std::string& document = reading.stack.back().name;
    if (members.keyframes != Kind::OBJECT) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': keyframes are no object", document.c_str());
        reading.failed = true;
        return false;
    }
    TimelineManager* manager = reading.stack.back().manager;
    // The root is given to the manager before the first track. readDocument sets it too, but only
    // after the whole tree has been read, which is later than this.
    if (!manager->getRootNode())
        manager->setRootNode(reading.stack.back().root);
    // Timelines and tracks lie in flat lists of the document, and each owner holds a first index
    // and a count: a first track of 5 with a count of 3 means tracks 5, 6 and 7.
    for (uint32_t t = 0; t < members.keyTimelineCount; ++t) {
        const LayoutDocument::KeyTimeline& timeline = json.keyTimeline(members.firstKeyTimeline + t);
        const std::string& timelineName = json.text(timeline.name);
        if (!timeline.object) {
            log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': keyframes of '%s' are no object", document.c_str(),
                timelineName.c_str());
            reading.failed = true;
            return false;
        }
        for (uint32_t k = 0; k < timeline.trackCount; ++k) {
            const LayoutDocument::Track& track = json.track(timeline.firstTrack + k);
            const std::string& property = json.text(track.property);
            // Checked before the bad keyframe below, because the keyframes only mean something for
            // an animated property whose value is a list.
            if (!track.animated) {
                log(LOG_ERROR, LOG_BROKEN_DATA,
                    "layout '%s': '%s' of '%s' is no animated property with a list of keyframes", document.c_str(),
                    property.c_str(), timelineName.c_str());
                reading.failed = true;
                return false;
            }
            // The parse notes the index of the first keyframe without a value; SIZE_MAX means
            // there was none. One bad keyframe fails the read and does not merely shorten the
            // track.
            if (track.bad != SIZE_MAX) {
                log(LOG_ERROR, LOG_BROKEN_DATA, "layout '%s': a keyframe of '%s' has no value", document.c_str(),
                    property.c_str());
                reading.failed = true;
                return false;
            }
            manager->addTrack(node, timelineName, property, track.keys);
        }
    }
    return true;
}

} // namespace engine
