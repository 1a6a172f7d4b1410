/*
 * Turns skeleton data into a shared, cached model and plays it through nodes that each hold a
 * scaled copy. SkeletonData::load picks a parser by the first bytes, and parsing ends in finish,
 * which sorts events and sets the poses. The init methods of SkeletonAnimation take references to
 * the data and the atlas, then copyModel builds the node's own bones, slots and skins. On each
 * update stepTrack advances the tracks and calls the listeners, and draw recomputes the bone
 * matrices and records the box of the shown parts. Listeners may change tracks while they run, so
 * state is changed before they are called and checked again afterwards.
 */
#include "engine/skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/fileutils.h"
#include "engine/jsonread.h"
#include "engine/log.h"

namespace engine
{

namespace
{

// Kept for the whole process (not destroyed at exit, so what it holds stays reachable).
std::map<std::string, SkeletonData*>& cache()
{
    static auto* skeletons = new std::map<std::string, SkeletonData*>();
    return *skeletons;
}

// The latest "time" anywhere inside a value.
double latestTime(json_object* value, int depth)
{
    // The depth limit bounds the recursion on deeply nested data; times nested deeper than 64
    // levels simply count as 0.
    if (!value || depth > 64)
        return 0;
    double latest = 0;
    if (json_object_is_type(value, json_type_object)) {
        json_object_object_foreach(value, key, member)
        {
            // Only a numeric "time" is taken as a time. A member of that name holding an object or
            // array is searched like any other, so an attachment or bone that happens to be called
            // "time" does no harm.
            if (std::string(key) == "time" && jsonIsNumber(member))
                latest = std::fmax(latest, json_object_get_double(member));
            else
                latest = std::fmax(latest, latestTime(member, depth + 1));
        }
    } else if (json_object_is_type(value, json_type_array)) {
        for (std::size_t i = 0; i < json_object_array_length(value); ++i)
            latest = std::fmax(latest, latestTime(json_object_array_get_idx(value, i), depth + 1));
    }
    return latest == latest ? latest : 0;
}

// Reads colour text as two hexadecimal digits per channel: "ff000080" gives red 1, green 0, blue 0
// and alpha 128/255, about 0.5. Fewer than six characters give opaque white, and six or seven
// leave alpha at 1.
Color4F parseColor(const std::string& hex)
{
    if (hex.size() < 6)
        return Color4F(1, 1, 1, 1);
    auto part = [&hex](std::size_t at) {
        if (at + 2 > hex.size())
            return 1.0f;
        return float(std::strtoul(hex.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    return Color4F(part(0), part(2), part(4), hex.size() >= 8 ? part(6) : 1.0f);
}

// Overwrites only the values that are present with the expected type, so whatever the event
// already holds stays. The parser relies on this to lay a key's values over the defaults of its
// event.
void readEvent(json_object* value, SkeletonEvent& event)
{
    if (json_object* i = jsonMember(value, "int", json_type_int))
        event.intValue = clampToInt(json_object_get_double(i));
    if (jsonMember(value, "float", json_type_double))
        event.floatValue = clampToFloat(jsonNumber(value, "float"));
    if (jsonMember(value, "string", json_type_string))
        event.stringValue = jsonString(value, "string");
}

// Any name not listed, "region" included, falls back to REGION.
AttachmentType attachmentTypeOf(const std::string& name)
{
    if (name == "mesh")
        return AttachmentType::MESH;
    if (name == "linkedmesh")
        return AttachmentType::LINKED_MESH;
    if (name == "boundingbox")
        return AttachmentType::BOUNDING_BOX;
    if (name == "path")
        return AttachmentType::PATH;
    if (name == "point")
        return AttachmentType::POINT;
    if (name == "clipping")
        return AttachmentType::CLIPPING;
    return AttachmentType::REGION;
}

// The numbers of an array, at most `limit` of them; false (nothing taken) beyond that.
bool readFloats(json_object* object, const char* key, std::vector<float>& out, std::size_t limit)
{
    // A missing list counts as success and leaves the output empty, since most of these lists
    // apply to meshes only.
    json_object* list = jsonMember(object, key, json_type_array);
    if (!list)
        return true;
    std::size_t n = json_object_array_length(list);
    if (n > limit)
        return false;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(clampToFloat(jsonAsNumber(json_object_array_get_idx(list, i))));
    return true;
}

// Builds one attachment in unscaled file units; copyModel scales a copy of it later. The result is
// null when one of the number lists is longer than kMaxVertices, which makes the whole parse fail.
std::shared_ptr<SkeletonAttachment> readAttachment(json_object* value, const std::string& name)
{
    auto attachment = std::make_shared<SkeletonAttachment>();
    attachment->name = name;
    attachment->type = attachmentTypeOf(jsonString(value, "type", "region"));
    // The attachment's own name serves as the path when none is given; copyModel uses the path to
    // find the atlas region.
    attachment->path = jsonString(value, "path", name);
    attachment->color = parseColor(jsonString(value, "color", "ffffffff"));
    attachment->x = clampToFloat(jsonNumber(value, "x"));
    attachment->y = clampToFloat(jsonNumber(value, "y"));
    attachment->rotation = clampToFloat(jsonNumber(value, "rotation"));
    attachment->scaleX = clampToFloat(jsonNumber(value, "scaleX", 1));
    attachment->scaleY = clampToFloat(jsonNumber(value, "scaleY", 1));
    attachment->width = clampToFloat(jsonNumber(value, "width"));
    attachment->height = clampToFloat(jsonNumber(value, "height"));
    attachment->hullLength = clampToInt(jsonNumber(value, "hull"));
    attachment->parentMesh = jsonString(value, "parent");
    attachment->parentSkin = jsonString(value, "skin");
    std::vector<float> triangles;
    if (!readFloats(value, "uvs", attachment->regionUVs, SkeletonData::kMaxVertices)
        || !readFloats(value, "vertices", attachment->vertices, SkeletonData::kMaxVertices)
        || !readFloats(value, "triangles", triangles, SkeletonData::kMaxVertices))
        return nullptr;
    // Two texture coordinates make one vertex, so 8 numbers give 4 vertices and the indexes 0 to 3
    // are kept. The test for t >= 0 comes before the cast because converting a negative float to
    // an unsigned type is undefined.
    std::size_t count = attachment->regionUVs.size() / 2;
    for (float t : triangles)
        if (t >= 0 && std::size_t(t) < count)
            attachment->triangles.push_back(unsigned(t));
    return attachment;
}

// The attachments of one skin's JSON object {"slot": {"name": {...}}}.
bool readSkinAttachments(
    json_object* slotsOfSkin, const std::vector<SkeletonSlot>& slots, SkeletonSkin& skin, std::size_t& total)
{
    // A skin without attachments is valid and stays empty.
    if (!slotsOfSkin)
        return true;
    json_object_object_foreach(slotsOfSkin, slotName, attachments)
    {
        // Attachments are keyed by slot index, not slot name, so finishSlots must have numbered
        // the slots before this runs. Attachments of an unknown slot are skipped without an error.
        int index = -1;
        for (const SkeletonSlot& slot : slots)
            if (slot.name == slotName)
                index = slot.index;
        if (index < 0 || !json_object_is_type(attachments, json_type_object))
            continue;
        json_object_object_foreach(attachments, attachmentName, value)
        {
            if (!json_object_is_type(value, json_type_object))
                continue;
            // The caller passes the same counter for every skin, so the limit holds for the
            // skeleton as a whole and not for each skin.
            if (++total > SkeletonData::kMaxAttachments)
                return false;
            std::shared_ptr<SkeletonAttachment> attachment = readAttachment(value, attachmentName);
            if (!attachment)
                return false;
            skin.attachments[std::make_pair(index, std::string(attachmentName))] = attachment;
        }
    }
    return true;
}

// Data starting with these four bytes goes to parseBinary; everything else, including data shorter
// than four bytes, is read as JSON text.
const uint8_t kBinaryMark[4] = { 'V', 'S', 'K', 'B' };

} // namespace

// Returns the cached model for this file name, or reads and parses it. The cache holds a reference
// of its own, so callers get a borrowed pointer and must retain it if they need it beyond
// clearCache.
SkeletonData* SkeletonData::load(const std::string& file)
{
    auto it = cache().find(file);
    if (it != cache().end())
        return it->second;
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(file);
    SkeletonData* data = nullptr;
    if (bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, kBinaryMark))
        data = parseBinary(bytes, file);
    else
        data = parse(std::string(bytes.begin(), bytes.end()), file);
    // A failed load is not cached, so the next call for the same file tries again.
    if (data) {
        data->retain();
        cache()[file] = data;
    }
    return data;
}

// Empties the map before giving up the references, so no entry of the cache points at released
// data at any moment. Nodes that hold a reference keep their model.
void SkeletonData::clearCache()
{
    std::map<std::string, SkeletonData*> old;
    old.swap(cache());
    for (auto& entry : old)
        entry.second->release();
}

// Reads the JSON in a fixed order because later parts refer to earlier ones: bones look up
// parents, skins need numbered slots, and keyed events need the event defaults. Exceeding a limit
// logs the reason and gives null; entries without a name are skipped.
SkeletonData* SkeletonData::parse(const std::string& text, const std::string& path)
{
    json_object* root = parseJsonText(text, "skeleton '" + path + "'");
    if (!root)
        return nullptr;
    if (!json_object_is_type(root, json_type_object)) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "skeleton '%s': not an object", path.c_str());
        json_object_put(root);
        return nullptr;
    }
    auto* data = new SkeletonData();
    // Autoreleased right after creation, so the failure paths can return without freeing the
    // half-filled object.
    data->autorelease();
    data->_path = path;
    // Shared exit for failures after the root is known to be an object: it logs, frees the JSON
    // tree and yields the null to return.
    auto fail = [&](const char* why) {
        log(LOG_ERROR, LOG_BROKEN_DATA, "skeleton '%s': %s", path.c_str(), why);
        json_object_put(root);
        return nullptr;
    };
    if (json_object* skeleton = jsonMember(root, "skeleton", json_type_object))
        data->_size = Size(clampToFloat(jsonNumber(skeleton, "width")), clampToFloat(jsonNumber(skeleton, "height")));
    if (json_object* bones = jsonMember(root, "bones", json_type_array)) {
        if (json_object_array_length(bones) > kMaxBones)
            return fail("too many bones");
        for (std::size_t i = 0; i < json_object_array_length(bones); ++i) {
            json_object* bone = json_object_array_get_idx(bones, i);
            SkeletonBone b;
            b.name = jsonString(bone, "name");
            if (b.name.empty())
                continue;
            // The parent is sought only among the bones already read, so a parent's index is
            // always lower than its child's. updateWorldTransform depends on that order. The index
            // counts kept bones, not positions in the JSON list: if entry 0 has no name, entry 1
            // becomes bone 0.
            std::string parent = jsonString(bone, "parent");
            for (std::size_t p = 0; p < data->_bones.size() && !parent.empty(); ++p)
                if (data->_bones[p].name == parent)
                    b.parent = int(p);
            b.setupX = clampToFloat(jsonNumber(bone, "x"));
            b.setupY = clampToFloat(jsonNumber(bone, "y"));
            b.setupRotation = clampToFloat(jsonNumber(bone, "rotation"));
            b.setupScaleX = clampToFloat(jsonNumber(bone, "scaleX", 1));
            b.setupScaleY = clampToFloat(jsonNumber(bone, "scaleY", 1));
            data->_bones.push_back(b);
        }
    }
    if (json_object* slots = jsonMember(root, "slots", json_type_array)) {
        if (json_object_array_length(slots) > kMaxSlots)
            return fail("too many slots");
        for (std::size_t i = 0; i < json_object_array_length(slots); ++i) {
            json_object* slot = json_object_array_get_idx(slots, i);
            SkeletonSlot s;
            s.name = jsonString(slot, "name");
            if (s.name.empty())
                continue;
            s.bone = jsonString(slot, "bone");
            s.attachment = jsonString(slot, "attachment");
            s.color = parseColor(jsonString(slot, "color", "ffffffff"));
            data->_slots.push_back(s);
        }
    }
    // Counts attachments over all skins, in whichever of the two layouts below they are stored.
    std::size_t attachments = 0;
    // Skins come either as an object keyed by skin name or as an array of entries with "name" and
    // "attachments". Both forms fill _skins and _skin_data in step.
    if (json_object* skins = jsonMember(root, "skins", json_type_object)) {
        if (json_object_object_length(skins) > int(kMaxSkins))
            return fail("too many skins");
        json_object_object_foreach(skins, name, value)
        {
            // Numbers the slots first, because readSkinAttachments copies slot.index into its
            // keys.
            data->finishSlots();
            SkeletonSkin skin;
            skin.name = name;
            if (!readSkinAttachments(
                    json_object_is_type(value, json_type_object) ? value : nullptr, data->_slots, skin, attachments))
                return fail("too many attachments");
            data->_skins.push_back(name);
            data->_skin_data.push_back(skin);
        }
    } else if (json_object* list = jsonMember(root, "skins", json_type_array)) {
        if (json_object_array_length(list) > kMaxSkins)
            return fail("too many skins");
        for (std::size_t i = 0; i < json_object_array_length(list); ++i) {
            json_object* entry = json_object_array_get_idx(list, i);
            std::string name = jsonString(entry, "name");
            if (name.empty())
                continue;
            data->finishSlots();
            SkeletonSkin skin;
            skin.name = name;
            if (!readSkinAttachments(
                    jsonMember(entry, "attachments", json_type_object), data->_slots, skin, attachments))
                return fail("too many attachments");
            data->_skins.push_back(name);
            data->_skin_data.push_back(skin);
        }
    }
    // The defaults must be read before the animations, whose event keys start as copies of them.
    if (json_object* events = jsonMember(root, "events", json_type_object)) {
        if (json_object_object_length(events) > int(kMaxEvents))
            return fail("too many events");
        json_object_object_foreach(events, name, value)
        {
            SkeletonEvent event;
            event.name = name;
            readEvent(value, event);
            data->_event_defaults[name] = event;
        }
    }
    if (json_object* animations = jsonMember(root, "animations", json_type_object)) {
        if (json_object_object_length(animations) > int(kMaxAnimations))
            return fail("too many animations");
        json_object_object_foreach(animations, name, value)
        {
            SkeletonAnimationData animation;
            animation.name = name;
            // The duration is the latest "time" found anywhere in the animation, event keys
            // included. With bone keys up to 1.2 and an event at 1.5 it is 1.5.
            animation.duration = clampToFloat(latestTime(value, 0));
            if (json_object* keys = jsonMember(value, "events", json_type_array)) {
                if (json_object_array_length(keys) > kMaxEvents)
                    return fail("too many keyed events");
                for (std::size_t i = 0; i < json_object_array_length(keys); ++i) {
                    json_object* key = json_object_array_get_idx(keys, i);
                    std::string eventName = jsonString(key, "name");
                    if (eventName.empty())
                        continue;
                    auto found = data->_event_defaults.find(eventName);
                    // Starts from the event's defaults and lets the key override them: with a
                    // default int of 3, a key without "int" still reports 3. An event with no
                    // defaults starts blank, which is why the name is set separately.
                    SkeletonEvent event = found != data->_event_defaults.end() ? found->second : SkeletonEvent();
                    event.name = eventName;
                    event.time = std::fmax(0.0f, clampToFloat(jsonNumber(key, "time")));
                    readEvent(key, event);
                    animation.events.push_back(event);
                }
            }
            data->_animations.push_back(animation);
        }
    }
    // Everything kept has been copied by now, so the tree can go. The name and key pointers of the
    // loops above belong to it and must not be used after this.
    json_object_put(root);
    data->finish();
    return data;
}

// Gives each slot its position as index and remembers the attachment it was read with as the one
// to return to. It can be repeated while parsing, as it derives both values from unchanged fields.
void SkeletonData::finishSlots()
{
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].index = int(i);
        _slots[i].setupAttachment = _slots[i].attachment;
    }
}

// Last step of parsing. It numbers the slots again so that a skeleton without skins gets its
// indexes too, and puts the bones in their setup pose.
void SkeletonData::finish()
{
    finishSlots();
    for (SkeletonBone& bone : _bones)
        bone.setToSetupPose();
    for (SkeletonAnimationData& animation : _animations) {
        // Written as a negated comparison so that NaN is caught along with negative values.
        if (!(animation.duration >= 0))
            animation.duration = 0;
        // stepTrack reports events in list order, so they must be sorted by time. The stable sort
        // keeps events of equal time in file order.
        std::stable_sort(animation.events.begin(), animation.events.end(),
            [](const SkeletonEvent& a, const SkeletonEvent& b) { return a.time < b.time; });
    }
}

const SkeletonSkin* SkeletonData::findSkin(const std::string& name) const
{
    for (const SkeletonSkin& skin : _skin_data)
        if (skin.name == name)
            return &skin;
    return nullptr;
}

const SkeletonAnimationData* SkeletonData::findAnimation(const std::string& name) const
{
    for (const SkeletonAnimationData& animation : _animations)
        if (animation.name == name)
            return &animation;
    return nullptr;
}

// Resets only the local pose; the world matrix stays old until updateWorldTransform runs.
void SkeletonBone::setToSetupPose()
{
    x = setupX;
    y = setupY;
    rotation = setupRotation;
    scaleX = setupScaleX;
    scaleY = setupScaleY;
}

// Written out by hand because the texture is reference-counted. A field added to the class must be
// added here too, or the nodes' copies made in copyModel will lack it.
SkeletonAttachment::SkeletonAttachment(const SkeletonAttachment& other)
    : type(other.type)
    , name(other.name)
    , path(other.path)
    , color(other.color)
    , x(other.x)
    , y(other.y)
    , rotation(other.rotation)
    , scaleX(other.scaleX)
    , scaleY(other.scaleY)
    , width(other.width)
    , height(other.height)
    , regionU(other.regionU)
    , regionV(other.regionV)
    , regionU2(other.regionU2)
    , regionV2(other.regionV2)
    , regionRotate(other.regionRotate)
    , regionOffsetX(other.regionOffsetX)
    , regionOffsetY(other.regionOffsetY)
    , regionWidth(other.regionWidth)
    , regionHeight(other.regionHeight)
    , regionOriginalWidth(other.regionOriginalWidth)
    , regionOriginalHeight(other.regionOriginalHeight)
    , regionUVs(other.regionUVs)
    , meshUVs(other.meshUVs)
    , vertices(other.vertices)
    , triangles(other.triangles)
    , hullLength(other.hullLength)
    , parentMesh(other.parentMesh)
    , parentSkin(other.parentSkin)
    , renderVertices(other.renderVertices)
{
    std::copy(std::begin(other.offset), std::end(other.offset), std::begin(offset));
    std::copy(std::begin(other.uvs), std::end(other.uvs), std::begin(uvs));
    // Goes through setTexture so that the copy takes a reference of its own, which its destructor
    // gives up.
    setTexture(other._texture);
}

SkeletonAttachment::~SkeletonAttachment()
{
    safeRelease(_texture);
}

void SkeletonAttachment::setTexture(Texture2D* texture)
{
    assignRef(_texture, texture);
}

// Binds the attachment to its place in the atlas and derives what is drawn from it. Position, size
// and scale must be final before the call, since updateOffset bakes them into the corners.
void SkeletonAttachment::setRegion(const AtlasRegion& region)
{
    setTexture(region.page ? region.page->getTexture() : nullptr);
    regionU = region.u;
    regionV = region.v;
    regionU2 = region.u2;
    regionV2 = region.v2;
    regionRotate = region.rotate;
    regionOffsetX = region.offsetX;
    regionOffsetY = region.offsetY;
    regionWidth = float(region.width);
    regionHeight = float(region.height);
    regionOriginalWidth = float(region.originalWidth);
    regionOriginalHeight = float(region.originalHeight);
    if (isRegion()) {
        setRegionUVs();
        updateOffset();
    } else if (isMesh()) {
        updateUVs();
    }
}

void SkeletonAttachment::setRegionUVs()
{
    // Corners in the order bottom left, top left, top right, bottom right; a region turned in the
    // atlas has its coordinates turned a quarter with it.
    const float turned[8] = { regionU, regionV, regionU2, regionV, regionU2, regionV2, regionU, regionV2 };
    // Rows of the atlas count downwards, so the bottom corners take regionV2 and the top ones
    // regionV. The corner order must match the one in updateOffset, as both fill the same four
    // render vertices.
    const float plain[8] = { regionU, regionV2, regionU, regionV, regionU2, regionV, regionU2, regionV2 };
    std::copy(std::begin(regionRotate ? turned : plain), std::end(regionRotate ? turned : plain), std::begin(uvs));
    renderVertices.resize(4);
    for (int i = 0; i < 4; ++i) {
        renderVertices[std::size_t(i)].u = uvs[2 * i];
        renderVertices[std::size_t(i)].v = uvs[2 * i + 1];
    }
}

// Computes the four corners in the space of the bone: the trimmed region is placed inside the
// original image, then scaled, rotated and moved.
void SkeletonAttachment::updateOffset()
{
    // The fallback to 1 avoids a division by zero when no region has been set.
    float originalWidth = regionOriginalWidth > 0 ? regionOriginalWidth : 1;
    float originalHeight = regionOriginalHeight > 0 ? regionOriginalHeight : 1;
    // Units per atlas pixel. With width 100, original width 50 and scaleX 1 it is 2; a region 40
    // pixels wide at offset 5 then runs from -50 + 10 = -40 to -40 + 80 = 40. The node's scale
    // enters through width and height, so the region's pixel sizes stay unscaled.
    float regionScaleX = width / originalWidth * scaleX;
    float regionScaleY = height / originalHeight * scaleY;
    float left = -width / 2 * scaleX + regionOffsetX * regionScaleX;
    float bottom = -height / 2 * scaleY + regionOffsetY * regionScaleY;
    float right = left + regionWidth * regionScaleX;
    float top = bottom + regionHeight * regionScaleY;
    float radians = rotation * 3.14159265358979f / 180.0f;
    float cosine = std::cos(radians), sine = std::sin(radians);
    const float corners[8] = { left, bottom, left, top, right, top, right, bottom };
    for (int i = 0; i < 4; ++i) {
        float cx = corners[2 * i], cy = corners[2 * i + 1];
        // Rotates about the attachment's origin first and adds x and y afterwards; the other order
        // would swing the part around the bone.
        offset[2 * i] = cx * cosine - cy * sine + x;
        offset[2 * i + 1] = cx * sine + cy * cosine + y;
    }
    renderVertices.resize(4);
    for (int i = 0; i < 4; ++i) {
        renderVertices[std::size_t(i)].x = offset[2 * i];
        renderVertices[std::size_t(i)].y = offset[2 * i + 1];
    }
}

// Maps the mesh's own coordinates, 0 to 1 across its image, into the region's part of the atlas
// page. For a region not turned, from u 0.25 to 0.75, a mesh u of 0.5 becomes 0.25 + 0.5 * 0.5 =
// 0.5. The source in regionUVs is left alone, so this can be repeated after the region or the
// geometry changes.
void SkeletonAttachment::updateUVs()
{
    float w = regionU2 - regionU, h = regionV2 - regionV;
    meshUVs.resize(regionUVs.size());
    for (std::size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (regionRotate) {
            meshUVs[i] = regionU + regionUVs[i + 1] * w;
            meshUVs[i + 1] = regionV + (1 - regionUVs[i]) * h;
        } else {
            meshUVs[i] = regionU + regionUVs[i] * w;
            meshUVs[i + 1] = regionV + regionUVs[i + 1] * h;
        }
    }
    renderVertices.resize(meshUVs.size() / 2);
    for (std::size_t i = 0; i < renderVertices.size(); ++i) {
        renderVertices[i].u = meshUVs[2 * i];
        renderVertices[i].v = meshUVs[2 * i + 1];
        // Guards against a mesh with fewer positions than texture coordinates; the remaining
        // vertices keep the position they had.
        if (2 * i + 1 < vertices.size()) {
            renderVertices[i].x = vertices[2 * i];
            renderVertices[i].y = vertices[2 * i + 1];
        }
    }
}

// The pointer is borrowed from the skin and lasts only as long as the skin keeps the attachment.
SkeletonAttachment* SkeletonSkin::getAttachment(int slot, const std::string& attachment) const
{
    auto it = attachments.find(std::make_pair(slot, attachment));
    return it == attachments.end() ? nullptr : it->second.get();
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(
    const std::string& jsonFile, const std::string& atlasFile, float scale)
{
    return createWithInitFunction<SkeletonAnimation>(
        [&](SkeletonAnimation* skeleton) { return skeleton->initWithJsonFile(jsonFile, atlasFile, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithBinaryFile(
    const std::string& binaryFile, const std::string& atlasFile, float scale)
{
    return createWithInitFunction<SkeletonAnimation>(
        [&](SkeletonAnimation* skeleton) { return skeleton->initWithBinaryFile(binaryFile, atlasFile, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data, bool ownsData)
{
    return createWithInitFunction<SkeletonAnimation>(
        [&](SkeletonAnimation* skeleton) { return skeleton->initWithData(data, ownsData); });
}

bool SkeletonAnimation::initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale)
{
    // Checked before the load, so a missing atlas does not leave a skeleton in the cache that
    // nobody shows.
    if (!FileUtils::getInstance()->isFileExist(atlasFile)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "skeleton atlas '%s' not found", atlasFile.c_str());
        return false;
    }
    return initWithLoaded(SkeletonData::load(jsonFile), atlasFile, scale);
}

// Takes the same path as initWithJsonFile: SkeletonData::load decides by content, so the format
// need not match the method called.
bool SkeletonAnimation::initWithBinaryFile(const std::string& binaryFile, const std::string& atlasFile, float scale)
{
    if (!FileUtils::getInstance()->isFileExist(atlasFile)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "skeleton atlas '%s' not found", atlasFile.c_str());
        return false;
    }
    return initWithLoaded(SkeletonData::load(binaryFile), atlasFile, scale);
}

// Takes references to both objects before copyModel, which reads _data. A null from a failed load
// ends here, before the node is initialised.
bool SkeletonAnimation::initWithLoaded(SkeletonData* data, const std::string& atlasFile, float scale)
{
    if (!data || !Node::init())
        return false;
    Atlas* atlas = Atlas::createWithFile(atlasFile);
    if (!atlas)
        return false;
    assignRef(_data, data);
    assignRef(_atlas, atlas);
    copyModel(atlas, scale);
    return true;
}

bool SkeletonAnimation::initWithData(SkeletonData* data, bool ownsData)
{
    if (!data || !Node::init())
        return false;
    assignRef(_data, data);
    // With ownsData the caller hands over its reference. The node takes its own first; releasing
    // before that could destroy the data while it is still needed.
    if (ownsData)
        data->release();
    copyModel(nullptr, 1);
    return true;
}

// Builds the node's private copy of the model, so that changes to its pose, slots or attachments
// do not reach other nodes using the same data. Lengths are multiplied by scale, starting from the
// unscaled shared values; angles and scale factors are left as they are.
void SkeletonAnimation::copyModel(Atlas* atlas, float scale)
{
    _data_scale = scale;
    _bones = _data->getBones();
    for (SkeletonBone& bone : _bones) {
        bone.setupX *= scale;
        bone.setupY *= scale;
        // The current pose was copied unscaled, so it is set again from the scaled setup values: a
        // setupX of 100 at scale 0.5 gives an x of 50.
        bone.setToSetupPose();
    }
    _slots = _data->getSlots();
    _skin_list.clear();
    for (const SkeletonSkin& shared : _data->getSkinData()) {
        SkeletonSkin skin;
        skin.name = shared.name;
        for (auto& entry : shared.attachments) {
            auto attachment = std::make_shared<SkeletonAttachment>(*entry.second);
            attachment->x *= scale;
            attachment->y *= scale;
            attachment->width *= scale;
            attachment->height *= scale;
            for (float& v : attachment->vertices)
                v *= scale;
            // The region is applied after the scaling, because the corners and render vertices are
            // computed from the scaled values. A region attachment without an atlas entry still
            // gets its offsets, but keeps no texture.
            const AtlasRegion* region = atlas ? atlas->findRegion(attachment->path) : nullptr;
            if (region)
                attachment->setRegion(*region);
            else if (attachment->isRegion())
                attachment->updateOffset();
            skin.attachments[entry.first] = attachment;
        }
        _skin_list.push_back(skin);
    }
    // A linked mesh takes its parent's geometry.
    for (SkeletonSkin& skin : _skin_list)
        for (auto& entry : skin.attachments) {
            // This needs a second pass over finished skins, because the parent may sit in a skin
            // copied later than the linked mesh.
            SkeletonAttachment& linked = *entry.second;
            if (linked.type != AttachmentType::LINKED_MESH)
                continue;
            // An empty parentSkin means the skin of the linked mesh itself. The parent is looked
            // up in the same slot, and it must be a plain mesh: a link to another linked mesh is
            // not followed.
            SkeletonSkin* parentSkin = linked.parentSkin.empty() ? &skin : findSkin(linked.parentSkin);
            SkeletonAttachment* parent
                = parentSkin ? parentSkin->getAttachment(entry.first.first, linked.parentMesh) : nullptr;
            if (!parent || parent == &linked || parent->type != AttachmentType::MESH)
                continue;
            linked.regionUVs = parent->regionUVs;
            // The parent's vertices are already scaled, so they must not be scaled again.
            linked.vertices = parent->vertices;
            linked.triangles = parent->triangles;
            linked.hullLength = parent->hullLength;
            // Recomputes the coordinates with the linked mesh's own region, so it shows its own
            // image on the parent's shape.
            linked.updateUVs();
        }
    setContentSize(Size(_data->getSize().width * scale, _data->getSize().height * scale));
    updateWorldTransform();
}

SkeletonAnimation::~SkeletonAnimation()
{
    safeRelease(_data);
    safeRelease(_atlas);
}

// Creates an entry without putting it on a track, so an unknown animation leaves the tracks as
// they were and only logs a warning.
std::shared_ptr<TrackEntry> SkeletonAnimation::makeEntry(int track, const std::string& name, bool loop)
{
    const SkeletonAnimationData* animation = _data ? _data->findAnimation(name) : nullptr;
    if (!animation) {
        log(LOG_WARNING, LOG_LOAD_FAILED, "skeleton '%s' has no animation '%s'", _data ? _data->getPath().c_str() : "",
            name.c_str());
        return nullptr;
    }
    auto entry = std::make_shared<TrackEntry>();
    entry->trackIndex = track;
    entry->animation = name;
    entry->duration = animation->duration;
    entry->loop = loop;
    return entry;
}

void SkeletonAnimation::endEntry(const std::shared_ptr<TrackEntry>& entry)
{
    // An entry that never started, such as one replaced during its delay, reports no end. The
    // listener is copied so that it may replace _on_end while it runs.
    if (entry && entry->started && _on_end) {
        EntryListener listener = _on_end;
        listener(entry.get());
    }
}

// Replaces the current entry at once and drops the queue. A negative track or unknown name gives
// null and changes nothing.
TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop)
{
    std::shared_ptr<TrackEntry> entry = makeEntry(track, name, loop);
    if (!entry || track < 0)
        return nullptr;
    Track& t = _tracks[track];
    // Kept alive here because the end listener still receives it after the track has let go of it.
    // The new entry is in place by then, so a listener that asks for the current entry sees the
    // new one.
    std::shared_ptr<TrackEntry> old = t.current;
    t.queue.clear();
    t.current = entry;
    endEntry(old);
    return entry.get();
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay)
{
    std::shared_ptr<TrackEntry> entry = makeEntry(track, name, loop);
    if (!entry || track < 0)
        return nullptr;
    Track& t = _tracks[track];
    std::shared_ptr<TrackEntry> last = t.queue.empty() ? t.current : t.queue.back();
    if (!last) {
        // On an empty track the delay becomes negative track time: a delay of 0.5 starts at -0.5,
        // and stepTrack starts the entry once the time reaches 0.
        entry->trackTime = -std::fmax(0.0f, delay);
        t.current = entry;
        return entry.get();
    }
    // The delay is measured in the track time of the entry before it. A positive value counts from
    // that entry's start; zero or less counts from its end. After an animation of 2 seconds, 0
    // gives 2, -0.3 gives 1.7 and -3 is held at 0.
    entry->delay = delay > 0 ? delay : std::fmax(0.0f, last->duration + delay);
    t.queue.push_back(entry);
    return entry.get();
}

TrackEntry* SkeletonAnimation::getCurrent(int track) const
{
    auto it = _tracks.find(track);
    return it == _tracks.end() ? nullptr : it->second.current.get();
}

std::vector<int> SkeletonAnimation::getTracks() const
{
    std::vector<int> tracks;
    for (auto& entry : _tracks)
        if (entry.second.current)
            tracks.push_back(entry.first);
    return tracks;
}

// Swaps the tracks out before reporting the ends, so an animation set by a listener lands in the
// new map and survives. Queued entries go without a report, as they never started.
void SkeletonAnimation::clearTracks()
{
    std::map<int, Track> old;
    old.swap(_tracks);
    for (auto& entry : old)
        endEntry(entry.second.current);
}

void SkeletonAnimation::clearTrack(int track)
{
    auto it = _tracks.find(track);
    if (it == _tracks.end())
        return;
    // Holds the entry past the erase, since the listener is called only once the track is gone.
    std::shared_ptr<TrackEntry> old = it->second.current;
    _tracks.erase(it);
    endEntry(old);
}

void SkeletonAnimation::setToSetupPose()
{
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void SkeletonAnimation::setBonesToSetupPose()
{
    for (SkeletonBone& bone : _bones)
        bone.setToSetupPose();
}

void SkeletonAnimation::setSlotsToSetupPose()
{
    for (SkeletonSlot& slot : _slots) {
        slot.attachment = slot.setupAttachment;
        // The node stores no setup colour of its own, so it is read back from the shared data by
        // slot index.
        if (_data && slot.index >= 0 && std::size_t(slot.index) < _data->getSlots().size())
            slot.color = _data->getSlots()[std::size_t(slot.index)].color;
    }
}

// Computes world matrices in a single pass, which works because parents come before their children
// in the list.
void SkeletonAnimation::updateWorldTransform()
{
    for (std::size_t i = 0; i < _bones.size(); ++i) {
        SkeletonBone& bone = _bones[i];
        float radians = bone.rotation * 3.14159265358979f / 180.0f;
        // The local matrix is rotation times scale, with columns (a, c) for the x axis and (b, d)
        // for the y axis.
        float la = std::cos(radians) * bone.scaleX, lb = -std::sin(radians) * bone.scaleY;
        float lc = std::sin(radians) * bone.scaleX, ld = std::cos(radians) * bone.scaleY;
        // A bone whose parent does not come earlier in the list is treated as a root, since that
        // parent's matrix would still be the one from the previous pass.
        if (bone.parent < 0 || std::size_t(bone.parent) >= i) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            bone.worldX = bone.x;
            bone.worldY = bone.y;
            continue;
        }
        const SkeletonBone& parent = _bones[std::size_t(bone.parent)];
        // Applies the parent's matrix to the local position. For a parent at (10, 0) turned by 90
        // degrees, a is 0, b is -1, c is 1 and d is 0, so a child at x 5, y 0 lands at (10, 5).
        bone.worldX = parent.a * bone.x + parent.b * bone.y + parent.worldX;
        bone.worldY = parent.c * bone.x + parent.d * bone.y + parent.worldY;
        bone.a = parent.a * la + parent.b * lc;
        bone.b = parent.a * lb + parent.b * ld;
        bone.c = parent.c * la + parent.d * lc;
        bone.d = parent.c * lb + parent.d * ld;
    }
}

// Stores only the name; getAttachment looks the skin up whenever a slot is resolved, so the change
// shows without touching the slots. An unknown name keeps the previous skin.
bool SkeletonAnimation::setSkin(const std::string& name)
{
    if (!_data || std::find(_data->getSkins().begin(), _data->getSkins().end(), name) == _data->getSkins().end()) {
        log(LOG_WARNING, LOG_LOAD_FAILED, "skeleton '%s' has no skin '%s'", _data ? _data->getPath().c_str() : "",
            name.c_str());
        return false;
    }
    _skin = name;
    return true;
}

SkeletonSkin* SkeletonAnimation::findSkin(const std::string& name)
{
    for (SkeletonSkin& skin : _skin_list)
        if (skin.name == name)
            return &skin;
    return nullptr;
}

SkeletonSkin* SkeletonAnimation::getCurrentSkin()
{
    return _skin.empty() ? nullptr : findSkin(_skin);
}

SkeletonSlot* SkeletonAnimation::findSlot(const std::string& name)
{
    for (SkeletonSlot& slot : _slots)
        if (slot.name == name)
            return &slot;
    return nullptr;
}

SkeletonBone* SkeletonAnimation::findBone(const std::string& name)
{
    for (SkeletonBone& bone : _bones)
        if (bone.name == name)
            return &bone;
    return nullptr;
}

SkeletonBone* SkeletonAnimation::getBone(const SkeletonSlot& slot)
{
    return slot.bone.empty() ? nullptr : findBone(slot.bone);
}

// Looks in the current skin first and then in the default one, so a skin needs to contain only the
// attachments it changes. An empty name means that the slot shows nothing.
SkeletonAttachment* SkeletonAnimation::getAttachment(const SkeletonSlot& slot, const std::string& attachment)
{
    if (attachment.empty())
        return nullptr;
    if (SkeletonSkin* skin = getCurrentSkin())
        if (SkeletonAttachment* found = skin->getAttachment(slot.index, attachment))
            return found;
    if (SkeletonSkin* skin = getDefaultSkin())
        return skin->getAttachment(slot.index, attachment);
    return nullptr;
}

SkeletonAttachment* SkeletonAnimation::getAttachment(const std::string& slot, const std::string& attachment)
{
    SkeletonSlot* found = findSlot(slot);
    return found ? getAttachment(*found, attachment) : nullptr;
}

SkeletonAttachment* SkeletonAnimation::getShownAttachment(const SkeletonSlot& slot)
{
    return getAttachment(slot, slot.attachment);
}

// The attachment name is not checked here. An empty or unknown one is stored as well, and the slot
// then draws nothing.
bool SkeletonAnimation::setAttachment(const std::string& slot, const std::string& attachment)
{
    SkeletonSlot* found = findSlot(slot);
    if (!found)
        return false;
    found->attachment = attachment;
    return true;
}

// Asked by draw for each slot that has an attachment; a false answer would leave the slot out.
bool SkeletonAnimation::isSlotVisible(SkeletonSlot*)
{
    return true;
}

void SkeletonAnimation::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

// Tells whether a listener has replaced or cleared the entry. It compares addresses, so the caller
// must hold the entry itself; otherwise a new entry could reuse the same address.
bool SkeletonAnimation::stillCurrent(int index, const TrackEntry* entry) const
{
    auto it = _tracks.find(index);
    return it != _tracks.end() && it->second.current.get() == entry;
}

void SkeletonAnimation::update(float dt)
{
    // A listener may drop the last outside reference to this node; the extra one keeps it alive
    // until the loop is done.
    retain();
    // Works on a copy of the track numbers because listeners may add or erase tracks. stepTrack
    // looks each number up again and ignores those that are gone.
    std::vector<int> tracks = getTracks();
    for (int index : tracks)
        stepTrack(index, dt * _time_scale);
    release();
}

// Advances one track and reports start, events, completed loops and end. After every listener it
// checks that the entry is still current, and stops if it is not, so a replaced animation sends
// nothing more.
void SkeletonAnimation::stepTrack(int index, float dt)
{
    auto it = _tracks.find(index);
    if (it == _tracks.end() || !it->second.current)
        return;
    // This copy keeps the entry alive if a listener clears the track.
    std::shared_ptr<TrackEntry> entry = it->second.current;
    float before = entry->trackTime;
    entry->trackTime += dt * entry->timeScale;
    bool first = false;
    if (!entry->started) {
        // Still inside the delay set by addAnimation; the start is not reported yet.
        if (entry->trackTime < 0)
            return;
        entry->started = true;
        first = true;
        if (_on_start) {
            EntryListener listener = _on_start;
            listener(entry.get());
            if (!stillCurrent(index, entry.get()))
                return;
        }
    }
    // Time spent in the delay is cut off: going from -0.1 to 0.2 plays only 0 to 0.2.
    float from = std::fmax(0.0f, before), to = entry->trackTime;
    float d = entry->duration;
    const SkeletonAnimationData* animation = _data ? _data->findAnimation(entry->animation) : nullptr;
    // Events and loop ends in the passed time, in time order.
    double cycles[2] = { d > 0 ? std::floor(from / d) : 0, d > 0 ? std::floor(to / d) : 0 };
    for (double& c : cycles)
        c = std::fmin(std::fmax(c, 0.0), 1e15);
    // A time step of many thousand loops reports the first thousand.
    long firstCycle = long(cycles[0]);
    long lastCycle = long(std::fmin(cycles[1], cycles[0] + 1000));
    if (!entry->loop)
        lastCycle = std::min(lastCycle, 0L);
    for (long cycle = firstCycle; cycle <= lastCycle; ++cycle) {
        if (animation)
            for (const SkeletonEvent& event : animation->events) {
                float at = float(cycle) * d + event.time;
                // The interval leaves out its start and includes its end, so an event on the
                // border of two steps fires once. An event at time 0 would never lie after the
                // start on the first step, hence the separate case.
                bool passed = (first && cycle == 0 && event.time == 0) ? at <= to : (at > from && at <= to);
                if (!passed || !_on_event)
                    continue;
                EventListener listener = _on_event;
                listener(entry.get(), event);
                if (!stillCurrent(index, entry.get()))
                    return;
            }
        float end = float(cycle + 1) * d;
        // An animation without length completes on its first step, or on every step when it loops.
        bool completes = d > 0 ? (end > from && end <= to) : (first || entry->loop);
        // completedLoops keeps an entry that does not loop from completing twice.
        if (completes && (entry->loop || entry->completedLoops == 0)) {
            ++entry->completedLoops;
            if (_on_complete) {
                EntryListener listener = _on_complete;
                listener(entry.get());
                if (!stillCurrent(index, entry.get()))
                    return;
            }
        }
        // Without a duration every pass would fall on the same moment, so one is enough.
        if (d <= 0)
            break;
    }
    // The position within the animation: with a duration of 2 and a track time of 5 it is 1 when
    // looping and 2, the end, when not.
    entry->animationLast = entry->loop && d > 0 ? std::fmod(to, d) : std::fmin(to, d);
    // The next queued entry takes over when its start comes.
    it = _tracks.find(index);
    if (it == _tracks.end() || it->second.queue.empty())
        return;
    std::shared_ptr<TrackEntry> next = it->second.queue.front();
    // The delay is compared with the current entry's track time, so that entry's time scale
    // affects it. A looping entry gives way in the middle of a pass too.
    if (entry->trackTime < next->delay)
        return;
    it->second.queue.pop_front();
    next->trackTime = 0;
    // Time beyond the planned change is passed on: with a delay of 2 and a track time of 2.1, the
    // next entry starts 0.1 in.
    float over = entry->trackTime - next->delay;
    it->second.current = next;
    endEntry(entry);
    if (over > 0 && stillCurrent(index, next.get()))
        stepTrack(index, over / std::fmax(next->timeScale, 1e-6f));
    else if (stillCurrent(index, next.get()))
        stepTrack(index, 0);
}

void SkeletonAnimation::draw(Renderer* renderer, const Mat4& transform, uint32_t)
{
    // Poses may have changed since the last draw, so the matrices are refreshed before the box is
    // measured.
    updateWorldTransform();
    _drawn_slots.clear();
    // The box of the drawn parts in skeleton space: a region's corners, a mesh's vertices.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    auto cover = [&](const SkeletonBone* bone, float x, float y) {
        // Brings a point from the bone's space into skeleton space; without a bone the point is
        // taken as it is.
        const float wx = bone ? bone->a * x + bone->b * y + bone->worldX : x;
        const float wy = bone ? bone->c * x + bone->d * y + bone->worldY : y;
        // The first point sets the box. Starting from the zeros instead would stretch it to the
        // origin.
        x0 = any ? std::fmin(x0, wx) : wx;
        y0 = any ? std::fmin(y0, wy) : wy;
        x1 = any ? std::fmax(x1, wx) : wx;
        y1 = any ? std::fmax(y1, wy) : wy;
        any = true;
    };
    for (SkeletonSlot& slot : _slots) {
        SkeletonAttachment* attachment = getShownAttachment(slot);
        if (!attachment || !isSlotVisible(&slot))
            continue;
        _drawn_slots.push_back(slot.name + ":" + slot.attachment);
        const SkeletonBone* bone = getBone(slot);
        // A positive region size shows that setRegion supplied a region, so the corners from
        // updateOffset can be used. Without one those corners collapse to a point, and the branch
        // below works from the attachment's own size.
        if (attachment->isRegion() && attachment->regionWidth > 0 && attachment->regionHeight > 0) {
            for (int i = 0; i < 4; ++i)
                cover(bone, attachment->offset[2 * i], attachment->offset[2 * i + 1]);
        } else if (attachment->isRegion()) {
            // No texture region: the part's own placement.
            const float radians = attachment->rotation * 3.14159265358979f / 180.0f;
            const float cosine = std::cos(radians), sine = std::sin(radians);
            const float hw = attachment->width / 2 * attachment->scaleX, hh = attachment->height / 2 * attachment->scaleY;
            const float corners[8] = { -hw, -hh, -hw, hh, hw, hh, hw, -hh };
            for (int i = 0; i < 4; ++i) {
                const float cx = corners[2 * i], cy = corners[2 * i + 1];
                cover(bone, cx * cosine - cy * sine + attachment->x, cx * sine + cy * cosine + attachment->y);
            }
        } else if (attachment->isMesh()) {
            // Reads the vertices as x, y pairs in the bone's space; a single leftover number is
            // ignored.
            for (std::size_t i = 0; i + 1 < attachment->vertices.size(); i += 2)
                cover(bone, attachment->vertices[i], attachment->vertices[i + 1]);
        }
    }
    // Describes the draw as the data's path followed by each track and its animation, for example
    // "hero.json 0:walk 1:blink".
    std::string detail = _data ? _data->getPath() : std::string();
    for (auto& entry : _tracks)
        if (entry.second.current)
            detail += " " + std::to_string(entry.first) + ":" + entry.second.current->animation;
    const Rect parts(x0, y0, x1 - x0, y1 - y0);
    // The box is passed only when it has an area; with nothing shown, or with all points on one
    // horizontal or vertical line, a null pointer goes instead.
    recordDraw(renderer, transform, detail, 0, {}, any && x1 > x0 && y1 > y0 ? &parts : nullptr);
}

} // namespace engine
