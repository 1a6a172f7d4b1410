// Skeletal animation as state. A skeleton is read from its JSON file or from the stand-in's binary
// skeleton file, together with a texture atlas (skeletonatlas.h) and a scale. The JSON form:
//   {"skeleton": {"width": 120, "height": 200},
//    "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "y": 80,
//               "rotation": 30, "scaleX": 1, "scaleY": 1}],
//    "slots": [{"name": "001", "bone": "root", "attachment": "01", "color": "ffffffff"}],
//    "skins": {"default": {"001": {"01": {"x": 0, "y": 0, "width": 40, "height": 60,
//                                          "rotation": 0, "color": "ffffffff", "path": "region"}}}}
//             or [{"name": "default", "attachments": {...}}],
//    "events": {"hit": {"int": 1, "float": 0.5, "string": "x"}},
//    "animations": {"walk": {"bones": {...}, "events": [{"time": 0.2, "name": "hit"}]}}}
// An attachment is a region unless its "type" says "mesh" ("uvs", "triangles", "vertices", "hull")
// or "linkedmesh" ("parent", "skin"); other types are kept by kind only. A region's or mesh's
// texture region comes from the atlas entry named by "path" (or the attachment's name).
// The binary form holds the same content (SkeletonData::toBinary documents it). Counts and texts
// from either form are bounded; an animation lasts as long as the latest "time" inside it.
// Every model has its own bones, slots and attachments (copied from the shared data at the model's
// scale), so changing one model's textures or colours leaves the others alone. Drawing asks the
// overridable isSlotVisible of every slot that shows an attachment and records the drawn slots.
// Tracks play one entry each with a queue behind it; an entry's time advances by the frame time
// times the skeleton's and the entry's time scale while the skeleton runs. Listeners hear an
// entry start, each completed loop, each keyed event the time passes and the entry's end. A file
// that does not parse gives no skeleton and a logged reason.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/node.h"
#include "engine/skeletonatlas.h"

namespace engine
{

struct SkeletonEvent {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// A bone: its setup pose (local to the parent, the parent first in the list), the pose it has now
// and its place in skeleton space, brought up to date by SkeletonAnimation::updateWorldTransform.
struct SkeletonBone {
    std::string name;
    int parent = -1;
    float setupX = 0, setupY = 0, setupRotation = 0, setupScaleX = 1, setupScaleY = 1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // World transform: (a b; c d) and the position.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    float getWorldX() const { return worldX; }
    float getWorldY() const { return worldY; }
    // The local rotation in degrees, counter-clockwise.
    float getRotation() const { return rotation; }
    float getSetupScaleX() const { return setupScaleX; }
    float getSetupScaleY() const { return setupScaleY; }
    void setToSetupPose();
};

struct SkeletonSlot {
    std::string name;
    std::string bone;
    std::string attachment; // the attachment shown, "" for none
    Color4F color = Color4F(1, 1, 1, 1);
    int index = -1; // place in the skeleton's slot list
    std::string setupAttachment; // the attachment of the setup pose
};

enum class AttachmentType { REGION, MESH, LINKED_MESH, BOUNDING_BOX, PATH, POINT, CLIPPING };

struct SkeletonVertex {
    float x = 0, y = 0, u = 0, v = 0;
    Color4B color = Color4B(255, 255, 255, 255);
};

// One attachment of a skin. It draws with a texture; a region or mesh takes its texture region
// (texture coordinates, rotation, offsets, size and untrimmed size) from the atlas when the
// model is made, and may be given another texture and region later.
class SkeletonAttachment
{
public:
    SkeletonAttachment() = default;
    SkeletonAttachment(const SkeletonAttachment& other);
    SkeletonAttachment& operator=(const SkeletonAttachment& other) = delete;
    ~SkeletonAttachment();

    AttachmentType type = AttachmentType::REGION;
    std::string name;
    std::string path; // the atlas region's name
    Color4F color = Color4F(1, 1, 1, 1);
    // Region placement (relative to the slot's bone).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    // The texture region.
    float regionU = 0, regionV = 0, regionU2 = 0, regionV2 = 0;
    bool regionRotate = false;
    float regionOffsetX = 0, regionOffsetY = 0, regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    // A region's four corners (x, y pairs: bottom left, top left, top right, bottom right) and their
    // texture coordinates, in the same order.
    float offset[8] = { 0, 0, 0, 0, 0, 0, 0, 0 };
    float uvs[8] = { 0, 0, 0, 0, 0, 0, 0, 0 };
    // Mesh: the texture coordinates inside the region as the file gives them (0..1 pairs), those
    // coordinates in the texture (computed), the vertex positions, triangles and hull length.
    std::vector<float> regionUVs;
    std::vector<float> meshUVs;
    std::vector<float> vertices;
    std::vector<unsigned> triangles;
    int hullLength = 0;
    // Linked mesh: the mesh whose geometry it uses and that mesh's skin ("" the same skin).
    std::string parentMesh;
    std::string parentSkin;
    // The vertices handed to the renderer: a region's four corners or every mesh vertex.
    std::vector<SkeletonVertex> renderVertices;

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    // The region's texture coordinates from the region values; fills the render vertices' ones.
    void setRegionUVs();
    // The region's corners from its placement and region values.
    void updateOffset();
    // The mesh's texture coordinates from the region values; copied into every render vertex.
    void updateUVs();
    // Takes the texture region of an atlas entry.
    void setRegion(const AtlasRegion& region);
    bool isRegion() const { return type == AttachmentType::REGION; }
    bool isMesh() const { return type == AttachmentType::MESH || type == AttachmentType::LINKED_MESH; }

private:
    Texture2D* _texture = nullptr;
};

// A skin: attachments by (slot index, attachment name), in that order.
struct SkeletonSkin {
    std::string name;
    std::map<std::pair<int, std::string>, std::shared_ptr<SkeletonAttachment>> attachments;

    SkeletonAttachment* getAttachment(int slot, const std::string& name) const;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;
    std::vector<SkeletonEvent> events; // by time
};

class SkeletonData : public Ref
{
public:
    static constexpr std::size_t kMaxBones = 1024;
    static constexpr std::size_t kMaxSlots = 1024;
    static constexpr std::size_t kMaxSkins = 256;
    static constexpr std::size_t kMaxAttachments = 16384; // over all skins
    static constexpr std::size_t kMaxAnimations = 1024;
    static constexpr std::size_t kMaxEvents = 4096; // per animation, and event kinds
    static constexpr std::size_t kMaxVertices = 65536; // floats of one mesh list

    // The data of a skeleton file, read once and cached by path; null when it cannot be read. A file
    // that begins with the binary form's mark is read as binary, any other as JSON.
    static SkeletonData* load(const std::string& file);
    // The data from a JSON text (the path names it in the log); null when it does not parse.
    static SkeletonData* parse(const std::string& text, const std::string& path);
    // The data from the binary form; null (and a logged reason) when it is cut short or wrong.
    static SkeletonData* parseBinary(const std::vector<uint8_t>& bytes, const std::string& path);
    static void clearCache();

    // The binary form: the mark "VSKB", a version byte (1), then, with every number little-endian,
    // every text a 16-bit length and its bytes, every count 32-bit, floats IEEE single:
    //   width, height (float);
    //   bones: count, then name, parent index (int32, -1 none), x, y, rotation, scaleX, scaleY;
    //   slots: count, then name, bone name, attachment name, colour (4 bytes RGBA);
    //   skins: count, then name, attachment count, then for each: slot index (int32), name, type
    //     (byte, AttachmentType order), path, colour, x, y, rotation, scaleX, scaleY, width, height,
    //     hull (int32), parent mesh, parent skin, uv count and floats, vertex count and floats,
    //     triangle count and indices (uint32);
    //   events: count, then name, int (int32), float, string;
    //   animations: count, then name, duration, event count, then for each: name, time, int, float,
    //     string.
    std::vector<uint8_t> toBinary() const;

    const std::string& getPath() const { return _path; }
    const std::vector<SkeletonBone>& getBones() const { return _bones; }
    const std::vector<SkeletonSlot>& getSlots() const { return _slots; }
    const std::vector<std::string>& getSkins() const { return _skins; }
    const std::vector<SkeletonSkin>& getSkinData() const { return _skin_data; }
    const SkeletonSkin* findSkin(const std::string& name) const;
    const std::vector<SkeletonAnimationData>& getAnimations() const { return _animations; }
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
    const Size& getSize() const { return _size; }

private:
    friend class SkeletonBinaryReader;
    friend class SkeletonBinaryWriter;
    void finishSlots();
    void finish();

    std::string _path;
    std::vector<SkeletonBone> _bones;
    std::vector<SkeletonSlot> _slots;
    std::vector<std::string> _skins;
    std::vector<SkeletonSkin> _skin_data;
    std::map<std::string, SkeletonEvent> _event_defaults;
    std::vector<SkeletonAnimationData> _animations;
    Size _size;
};

struct TrackEntry {
    int trackIndex = 0;
    std::string animation;
    float duration = 0;
    bool loop = false;
    float delay = 0; // for a queued entry: the time of the entry before it at which it starts
    float trackTime = 0;
    float animationLast = -1;
    float timeScale = 1;
    int completedLoops = 0;
    bool started = false;

    float getTrackTime() const { return trackTime; }
    void setTrackTime(float time) { trackTime = time; }
    float getAnimationLast() const { return animationLast; }
    void setAnimationLast(float time) { animationLast = time; }
};

class SkeletonAnimation : public Node
{
public:
    using EntryListener = std::function<void(TrackEntry*)>;
    using EventListener = std::function<void(TrackEntry*, const SkeletonEvent&)>;

    // Null when the skeleton file cannot be read or the atlas file cannot be read.
    static SkeletonAnimation* createWithJsonFile(
        const std::string& jsonFile, const std::string& atlasFile, float scale = 1);
    static SkeletonAnimation* createWithBinaryFile(
        const std::string& binaryFile, const std::string& atlasFile, float scale = 1);
    // A model of data already read (no atlas: the attachments keep no texture until given one).
    // With ownsData the model takes over the caller's reference on the data, else it takes its own.
    static SkeletonAnimation* createWithData(SkeletonData* data, bool ownsData = false);
    ~SkeletonAnimation() override;

    // The inits of the create functions, for subclasses.
    bool initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale);
    bool initWithBinaryFile(const std::string& binaryFile, const std::string& atlasFile, float scale);
    bool initWithData(SkeletonData* data, bool ownsData);

    SkeletonData* getSkeletonData() const { return _data; }
    Atlas* getAtlas() const { return _atlas; }
    // Null (and a log line) when the skeleton has no such animation.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    // Queues behind the track's last entry: it starts `delay` seconds after that one starts, or for
    // a delay of 0 or less that long before the last one's end.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* getCurrent(int track) const;
    void clearTracks();
    void clearTrack(int track);
    std::vector<int> getTracks() const;

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Brings every bone's world transform up to date from its pose (parents first).
    void updateWorldTransform();
    bool setSkin(const std::string& name);
    const std::string& getSkin() const { return _skin; }
    // The model's own skin of that name, or its current skin (null when none is set).
    SkeletonSkin* findSkin(const std::string& name);
    SkeletonSkin* getCurrentSkin();
    SkeletonSkin* getDefaultSkin() { return findSkin("default"); }
    std::vector<SkeletonSlot>& getSlots() { return _slots; }
    SkeletonSlot* findSlot(const std::string& name);
    std::vector<SkeletonBone>& getBones() { return _bones; }
    SkeletonBone* findBone(const std::string& name);
    SkeletonBone* getBone(const SkeletonSlot& slot);
    // The attachment of that name for a slot: the current skin's, else the default skin's.
    SkeletonAttachment* getAttachment(const std::string& slot, const std::string& attachment);
    SkeletonAttachment* getAttachment(const SkeletonSlot& slot, const std::string& attachment);
    // The attachment a slot shows, null when none.
    SkeletonAttachment* getShownAttachment(const SkeletonSlot& slot);
    bool setAttachment(const std::string& slot, const std::string& attachment);
    void setTimeScale(float scale) { _time_scale = scale; }
    float getTimeScale() const { return _time_scale; }
    float getScaleOfData() const { return _data_scale; }

    void setStartListener(const EntryListener& listener) { _on_start = listener; }
    void setEndListener(const EntryListener& listener) { _on_end = listener; }
    void setCompleteListener(const EntryListener& listener) { _on_complete = listener; }
    void setEventListener(const EventListener& listener) { _on_event = listener; }

    // Whether a slot is drawn; asked for every slot that shows an attachment, in draw order.
    virtual bool isSlotVisible(SkeletonSlot* slot);
    // The slots drawn by the last draw (name and attachment, "001:01"), in draw order.
    const std::vector<std::string>& getDrawnSlots() const { return _drawn_slots; }

    void onEnter() override;
    void onExit() override;
    // Advances every track by dt seconds (also when called by hand).
    void update(float dt) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    struct Track {
        std::shared_ptr<TrackEntry> current;
        std::deque<std::shared_ptr<TrackEntry>> queue;
    };
    bool initWithLoaded(SkeletonData* data, const std::string& atlasFile, float scale);
    void copyModel(Atlas* atlas, float scale);
    std::shared_ptr<TrackEntry> makeEntry(int track, const std::string& name, bool loop);
    void endEntry(const std::shared_ptr<TrackEntry>& entry);
    void stepTrack(int index, float dt);
    bool stillCurrent(int index, const TrackEntry* entry) const;

    SkeletonData* _data = nullptr;
    Atlas* _atlas = nullptr;
    float _data_scale = 1;
    std::vector<SkeletonBone> _bones;
    std::vector<SkeletonSlot> _slots;
    std::vector<SkeletonSkin> _skin_list;
    std::string _skin;
    float _time_scale = 1;
    std::map<int, Track> _tracks;
    EntryListener _on_start, _on_end, _on_complete;
    EventListener _on_event;
    std::vector<std::string> _drawn_slots;
};

} // namespace engine
