// The binary skeleton form (documented at SkeletonData::toBinary): its writer and its reader. The
// reader takes nothing on trust: every count is checked against the data's bounds and against the
// bytes left, every index against its list.
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "engine/skeleton.h"

namespace engine
{

namespace
{

// Stored as the fifth byte. The reader refuses any other value, so a change to the record layout
// needs a new number here or old bytes would be read in the wrong places.
const uint8_t kVersion = 1;

// The fewest bytes of each record as the writer writes it (empty texts and lists), which the reader
// holds a count against: a text is its 2-byte length, a count or a number 4 bytes, a colour 4.
constexpr std::size_t kText = 2;
constexpr std::size_t kWord = 4;
// Name length, parent and five setup numbers: 2 + 4 + 20 = 26 bytes.
constexpr std::size_t kLeastBone = kText + kWord + 5 * kWord;
constexpr std::size_t kLeastSlot = 3 * kText + kWord;
constexpr std::size_t kLeastSkin = kText + kWord;
// Slot index 4, name 2, type 1, path 2, colour 4, seven numbers 28, hull length 4, two parent
// texts 4 and three list counts 12, together 61 bytes. A field added to the writer must be added
// here too, as a count is refused when its records could not fit at this size.
constexpr std::size_t kLeastAttachment = kWord + kText + 1 + kText + kWord + 7 * kWord + kWord + 2 * kText + 3 * kWord;
// An untimed event takes at least 12 bytes; the time of a keyed one brings it to 16.
constexpr std::size_t kLeastEvent = kText + 2 * kWord + kText;
constexpr std::size_t kLeastAnimation = kText + 2 * kWord;
constexpr std::size_t kLeastKeyedEvent = kLeastEvent + kWord;

Color4B toBytes(const Color4F& color)
{
    // Clamps before scaling, as casting an out-of-range float to a byte is undefined. The added
    // half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. A NaN ends as 0, since fmax returns its
    // other argument.
    auto part = [](float v) { return uint8_t(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f + 0.5f); };
    return Color4B(part(color.r), part(color.g), part(color.b), part(color.a));
}

} // namespace

// Appends the fields to one growing byte list in a fixed order that carries no field names, so
// each step must match the reader's step for step. The list is not cleared between calls, so one
// writer serves one write.
class SkeletonBinaryWriter
{
public:
    explicit SkeletonBinaryWriter(const SkeletonData& data)
        : _data(data)
    {
    }

    std::vector<uint8_t> write()
    {
        for (char c : std::string("VSKB"))
            _out.push_back(uint8_t(c));
        _out.push_back(kVersion);
        real(_data._size.width);
        real(_data._size.height);
        count(_data._bones.size());
        for (const SkeletonBone& bone : _data._bones) {
            text(bone.name);
            // An index into the bone list. The reader keeps it only when it is lower than the
            // bone's own index, so parents have to be written before their children.
            int32(bone.parent);
            real(bone.setupX);
            real(bone.setupY);
            real(bone.setupRotation);
            real(bone.setupScaleX);
            real(bone.setupScaleY);
        }
        count(_data._slots.size());
        for (const SkeletonSlot& slot : _data._slots) {
            text(slot.name);
            text(slot.bone);
            text(slot.setupAttachment);
            color(slot.color);
        }
        count(_data._skin_data.size());
        for (const SkeletonSkin& skin : _data._skin_data) {
            text(skin.name);
            count(skin.attachments.size());
            // The map key is the pair of slot index and attachment name. Both are written from the
            // key, and the reader rebuilds the key and the attachment's name from them.
            for (auto& entry : skin.attachments) {
                const SkeletonAttachment& a = *entry.second;
                int32(entry.first.first);
                text(entry.first.second);
                // The enum's number is part of the format, so reordering the attachment types
                // would change the meaning of stored data.
                _out.push_back(uint8_t(a.type));
                text(a.path);
                color(a.color);
                for (float v : { a.x, a.y, a.rotation, a.scaleX, a.scaleY, a.width, a.height })
                    real(v);
                int32(a.hullLength);
                text(a.parentMesh);
                text(a.parentSkin);
                floats(a.regionUVs);
                floats(a.vertices);
                count(a.triangles.size());
                for (unsigned t : a.triangles)
                    uint32(t);
            }
        }
        count(_data._event_defaults.size());
        // The map key is not written; the reader keys each default again by the event's own name.
        for (auto& entry : _data._event_defaults)
            event(entry.second, false);
        count(_data._animations.size());
        for (const SkeletonAnimationData& animation : _data._animations) {
            text(animation.name);
            real(animation.duration);
            count(animation.events.size());
            for (const SkeletonEvent& e : animation.events)
                event(e, true);
        }
        return _out;
    }

private:
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    void uint32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            _out.push_back(uint8_t(v >> (8 * i)));
    }
    // A negative number keeps its bit pattern, so a parent of -1 is stored as four FF bytes and
    // read back as -1.
    void int32(int32_t v) { uint32(uint32_t(v)); }
    void count(std::size_t n) { uint32(uint32_t(n)); }
    void real(float v)
    {
        uint32_t bits = 0;
        // Copies the bits, not the value, so a finite number within the reader's clamp comes back
        // exactly.
        std::memcpy(&bits, &v, 4);
        uint32(bits);
    }
    void text(const std::string& s)
    {
        // The length has two bytes, so a longer text is cut to its first 65535 bytes. Without the
        // cut the stored length would wrap and the reader would lose its place.
        std::size_t n = std::min<std::size_t>(s.size(), 65535);
        _out.push_back(uint8_t(n));
        _out.push_back(uint8_t(n >> 8));
        _out.insert(_out.end(), s.begin(), s.begin() + long(n));
    }
    void color(const Color4F& c)
    {
        // Colours lose precision here: 0.5 is stored as 128 and comes back as 128 / 255, about
        // 0.502.
        Color4B b = toBytes(c);
        for (uint8_t v : { b.r, b.g, b.b, b.a })
            _out.push_back(v);
    }
    void floats(const std::vector<float>& list)
    {
        count(list.size());
        for (float v : list)
            real(v);
    }
    // The time sits between the name and the integer value, and only for keyed events. Writer and
    // reader must pass the same flag for the same list.
    void event(const SkeletonEvent& e, bool timed)
    {
        text(e.name);
        if (timed)
            real(e.time);
        int32(e.intValue);
        real(e.floatValue);
        text(e.stringValue);
    }

    const SkeletonData& _data;
    std::vector<uint8_t> _out;
};

// Bad input shows in two ways. A bad count or type ends the read at once, while running out of
// bytes sets a lasting flag and yields zeros and empty texts, which lets the record code go on
// without a check after each field. The flag is tested in later counts and once more at the end.
class SkeletonBinaryReader
{
public:
    // The bytes are held by reference and must outlive the reader; the path is copied.
    SkeletonBinaryReader(const std::vector<uint8_t>& bytes, const std::string& path)
        : _bytes(bytes)
        , _path(path)
    {
    }

    SkeletonData* read()
    {
        // Five bytes cover the four-letter mark and the version, so both can be read without
        // further checks.
        if (_bytes.size() < 5 || std::memcmp(_bytes.data(), "VSKB", 4) != 0)
            return fail("not a binary skeleton");
        _pos = 4;
        if (_bytes[_pos++] != kVersion)
            return fail("unknown version");
        auto* data = new SkeletonData();
        // Handed to the autorelease pool before any field is read, so the early failure returns
        // can drop the half-filled object without deleting it.
        data->autorelease();
        data->_path = _path;
        // Read into separate variables because the order in which call arguments are evaluated is
        // not fixed, and width comes first in the data.
        float width = real();
        float height = real();
        data->_size = Size(width, height);
        std::size_t n = 0;
        if (!count(SkeletonData::kMaxBones, kLeastBone, &n))
            return fail("bone count");
        // Runs on even if the bytes give out, as n is already bounded; the next count then fails
        // on the broken flag.
        for (std::size_t i = 0; i < n; ++i) {
            SkeletonBone bone;
            bone.name = text();
            int parent = int32();
            // A parent must come earlier in the list, which rules out cycles. Bone 2 may have
            // parent 0 or 1; a parent of 2, 5 or -7 becomes -1.
            bone.parent = parent >= 0 && std::size_t(parent) < i ? parent : -1;
            bone.setupX = real();
            bone.setupY = real();
            bone.setupRotation = real();
            bone.setupScaleX = real();
            bone.setupScaleY = real();
            data->_bones.push_back(bone);
        }
        if (!count(SkeletonData::kMaxSlots, kLeastSlot, &n))
            return fail("slot count");
        for (std::size_t i = 0; i < n; ++i) {
            SkeletonSlot slot;
            slot.name = text();
            slot.bone = text();
            slot.attachment = text();
            slot.color = color();
            data->_slots.push_back(slot);
        }
        data->finishSlots();
        if (!count(SkeletonData::kMaxSkins, kLeastSkin, &n))
            return fail("skin count");
        // The attachment limit is shared by all skins. Each count is held to what is left of it,
        // so the subtraction below cannot go under zero: with a limit of 100 and 60 used, the next
        // skin may bring 40.
        std::size_t total = 0;
        for (std::size_t i = 0; i < n && !_broken; ++i) {
            SkeletonSkin skin;
            skin.name = text();
            std::size_t attachments = 0;
            if (!count(SkeletonData::kMaxAttachments - total, kLeastAttachment, &attachments))
                return fail("attachment count");
            total += attachments;
            for (std::size_t k = 0; k < attachments && !_broken; ++k) {
                int slot = int32();
                auto a = std::make_shared<SkeletonAttachment>();
                a->name = text();
                uint8_t type = byte();
                // Tested before the cast, so that no number above CLIPPING becomes an
                // AttachmentType.
                if (type > uint8_t(AttachmentType::CLIPPING))
                    return fail("attachment type");
                a->type = AttachmentType(type);
                a->path = text();
                a->color = color();
                a->x = real();
                a->y = real();
                a->rotation = real();
                a->scaleX = real();
                a->scaleY = real();
                a->width = real();
                a->height = real();
                a->hullLength = int32();
                a->parentMesh = text();
                a->parentSkin = text();
                // The region UVs come first in the data and are needed below to check the triangle
                // indices.
                if (!floats(a->regionUVs) || !floats(a->vertices))
                    return fail("vertex count");
                std::size_t triangles = 0;
                if (!count(SkeletonData::kMaxVertices, kWord, &triangles))
                    return fail("triangle count");
                for (std::size_t t = 0; t < triangles; ++t) {
                    uint32_t index = uint32();
                    // Two UV numbers make one vertex, so 8 numbers allow the indices 0 to 3, and
                    // an index of 4 is dropped.
                    if (index < a->regionUVs.size() / 2)
                        a->triangles.push_back(index);
                }
                // An attachment for an unknown slot is dropped only after its whole record is
                // read, which keeps the position right for the next one. A repeated slot and name
                // replaces the earlier entry.
                if (slot >= 0 && std::size_t(slot) < data->_slots.size())
                    skin.attachments[std::make_pair(slot, a->name)] = a;
            }
            // The names and the skin data are filled together, so the same index names the same
            // skin in both lists.
            data->_skins.push_back(skin.name);
            data->_skin_data.push_back(skin);
        }
        if (!count(SkeletonData::kMaxEvents, kLeastEvent, &n))
            return fail("event count");
        for (std::size_t i = 0; i < n; ++i) {
            SkeletonEvent e = event(false);
            data->_event_defaults[e.name] = e;
        }
        if (!count(SkeletonData::kMaxAnimations, kLeastAnimation, &n))
            return fail("animation count");
        for (std::size_t i = 0; i < n && !_broken; ++i) {
            SkeletonAnimationData animation;
            animation.name = text();
            // A negative duration becomes 0, as do negative event times below.
            animation.duration = std::fmax(0.0f, real());
            std::size_t events = 0;
            // Unlike the attachments, this limit applies to each animation on its own.
            if (!count(SkeletonData::kMaxEvents, kLeastKeyedEvent, &events))
                return fail("keyed event count");
            for (std::size_t k = 0; k < events; ++k) {
                SkeletonEvent e = event(true);
                e.time = std::fmax(0.0f, e.time);
                if (!e.name.empty())
                    animation.events.push_back(e);
            }
            data->_animations.push_back(animation);
        }
        // Catches data that ends inside the last records, after which no further count would
        // notice it.
        if (_broken)
            return fail("cut short");
        data->finish();
        return data;
    }

private:
    // The null result lets a caller log and leave in one return statement.
    SkeletonData* fail(const char* why)
    {
        log(LOG_ERROR, LOG_BROKEN_DATA, "skeleton '%s': %s", _path.c_str(), why);
        return nullptr;
    }
    std::size_t left() const { return _pos <= _bytes.size() ? _bytes.size() - _pos : 0; }
    uint8_t byte()
    {
        if (left() < 1) {
            _broken = true;
            return 0;
        }
        return _bytes[_pos++];
    }
    uint32_t uint32()
    {
        if (left() < 4) {
            _broken = true;
            // Skips the one to three bytes that may remain, so that later reads fail too and do
            // not take them for a new field.
            _pos = _bytes.size();
            return 0;
        }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(_bytes[_pos + std::size_t(i)]) << (8 * i);
        _pos += 4;
        return v;
    }
    int32_t int32() { return int32_t(uint32()); }
    float real()
    {
        uint32_t bits = uint32();
        float v = 0;
        std::memcpy(&v, &bits, 4);
        // Infinities and NaN become 0, and the rest is held a little inside the float range, so no
        // loaded number is non-finite.
        if (!std::isfinite(v))
            return 0;
        return std::fmin(std::fmax(v, -3.0e38f), 3.0e38f);
    }
    // A count within its bound and within what the bytes left can hold at `smallest` bytes each.
    bool count(std::size_t limit, std::size_t smallest, std::size_t* out)
    {
        uint32_t n = uint32();
        // Refuses a count before anything is allocated for it. Three bones need at least 3 * 26 =
        // 78 bytes, so with 77 left the count fails. On failure the caller's number is left as it
        // was.
        if (_broken || n > limit || std::size_t(n) * smallest > left())
            return false;
        *out = n;
        return true;
    }
    std::string text()
    {
        std::size_t n = std::size_t(byte());
        n |= std::size_t(byte()) << 8;
        // A length that reaches past the end breaks the whole read; the text is not shortened to
        // fit.
        if (_broken || n > left()) {
            _broken = true;
            _pos = _bytes.size();
            return std::string();
        }
        std::string s(_bytes.begin() + long(_pos), _bytes.begin() + long(_pos + n));
        _pos += n;
        return s;
    }
    Color4F color()
    {
        float parts[4];
        for (float& p : parts)
            p = float(byte()) / 255.0f;
        return Color4F(parts[0], parts[1], parts[2], parts[3]);
    }
    // Appends to the list, so the caller passes an empty one. The count is checked before the
    // reserve, which keeps the allocation within the bytes that are there.
    bool floats(std::vector<float>& list)
    {
        std::size_t n = 0;
        if (!count(SkeletonData::kMaxVertices, kWord, &n))
            return false;
        list.reserve(n);
        for (std::size_t i = 0; i < n; ++i)
            list.push_back(real());
        return true;
    }
    SkeletonEvent event(bool timed)
    {
        SkeletonEvent e;
        e.name = text();
        if (timed)
            e.time = real();
        e.intValue = int32();
        e.floatValue = real();
        e.stringValue = text();
        return e;
    }

    const std::vector<uint8_t>& _bytes;
    std::string _path;
    std::size_t _pos = 0;
    // Set when a read runs past the end and not cleared again, so one late test covers the fields
    // read before it.
    bool _broken = false;
};

// The reader lives only for this call, within the life of the bytes. The result is autoreleased,
// so a caller that keeps it must retain it; bad data gives null.
SkeletonData* SkeletonData::parseBinary(const std::vector<uint8_t>& bytes, const std::string& path)
{
    return SkeletonBinaryReader(bytes, path).read();
}

std::vector<uint8_t> SkeletonData::toBinary() const
{
    return SkeletonBinaryWriter(*this).write();
}

} // namespace engine
