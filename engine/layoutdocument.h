// The parsed form of one layout file: its text read in a single pass straight into the records the
// layout reader walks (nodes, their typed properties, keyframe tracks, custom properties, timelines).
// Every member is taken through a table of its keys; what a member holds is kept with its kind, so the
// reader makes every check of the form on each read of the document. A document owns its texts and
// is never changed after the parse, so one document serves any number of reads.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/timeline.h"

namespace engine
{

class LayoutDocument
{
public:
    // Null and a logged reason ("<what>: not JSON (...)") when the text is no JSON or nests deeper
    // than depth levels of arrays and objects.
    static std::unique_ptr<LayoutDocument> parse(const std::string& text, const std::string& what, int depth);

    // The kind of JSON value a member holds; ABSENT when the key is not there.
    enum class Kind : uint8_t { ABSENT, NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT };

    enum class PropType : uint8_t {
        UNKNOWN,
        POSITION,
        SIZE,
        POINT,
        SCALE,
        FLOAT_XY,
        FLOAT_VAR,
        FLIP,
        DEGREES,
        FLOAT,
        FLOAT_SCALE,
        INTEGER,
        INTEGER_LABELED,
        BYTE,
        CHECK,
        STRING,
        TEXT,
        FONT_TTF,
        FNT_FILE,
        COLOR3,
        COLOR4,
        COLOR4F_VAR,
        SPRITE_FRAME,
        TEXTURE,
        BLEND_FUNC,
        BLOCK,
        BLOCK_CONTROL,
    };

    // Texts by index: kEmpty is "", kRoot is "root".
    static constexpr uint32_t kEmpty = 0;
    static constexpr uint32_t kRoot = 1;

    // A property's value, summed up for the checks of every type.
    struct Value {
        Kind kind = Kind::ABSENT;
        double number = 0; // a number, or a bool as 0 or 1
        uint32_t text = kEmpty; // a string
        // An array: its length (saturated), whether every element is a number or a bool (scalars) and
        // whether every one is a number; the first four elements as numbers, or when the array is two
        // arrays of four numbers each (quads), those eight.
        uint32_t length = 0;
        bool scalars = true;
        bool numbers = true;
        bool quads = false;
        double at[8] = {};
        // An object: the members of a sprite frame and of a selector (strings, "events" a number).
        uint32_t sheet = kEmpty, frame = kEmpty, image = kEmpty, selector = kEmpty, target = kRoot;
        double events = 0;
    };

    struct Property {
        uint32_t name = kEmpty;
        uint32_t type = kEmpty;
        PropType kind = PropType::UNKNOWN;
        bool percent = false;
        Value value;
    };

    struct Custom {
        uint32_t name = kEmpty;
        uint32_t type = kEmpty;
        Kind kind = Kind::ABSENT;
        double number = 0;
        uint32_t text = kEmpty;
    };

    // The keyframes of one property in one timeline; good when the property is animated, its list is
    // an array and every keyframe an object with a value (the first bad one is at bad).
    struct Track {
        uint32_t property = kEmpty;
        bool animated = false;
        std::size_t bad = SIZE_MAX;
        std::vector<TimelineManager::Keyframe> keys;
    };

    struct KeyTimeline {
        uint32_t name = kEmpty;
        bool object = false;
        uint32_t firstTrack = 0, trackCount = 0;
    };

    struct Node {
        bool object = false;
        uint32_t file = kEmpty;
        uint32_t className = kEmpty;
        Kind properties = Kind::ABSENT;
        uint32_t firstProperty = 0, propertyCount = 0;
        Kind keyframes = Kind::ABSENT;
        uint32_t firstKeyTimeline = 0, keyTimelineCount = 0;
        Kind children = Kind::ABSENT;
        uint32_t firstChild = 0, childCount = 0;
        Kind member = Kind::ABSENT;
        uint32_t memberName = kEmpty, memberTarget = kRoot;
        Kind custom = Kind::ABSENT;
        uint32_t firstCustom = 0, customCount = 0;
    };

    // A timeline of the document; a named one is an object with a name; the callbacks are those read
    // before the first one without a name (at badCallback).
    struct TimelineEntry {
        bool named = false;
        std::size_t badCallback = SIZE_MAX;
        TimelineManager::Timeline timeline;
    };

    const std::string& text(uint32_t index) const { return _texts[index]; }
    const Node& node(uint32_t index) const { return _nodes[index]; }
    const Property& property(uint32_t index) const { return _properties[index]; }
    const Custom& custom(uint32_t index) const { return _customs[index]; }
    const KeyTimeline& keyTimeline(uint32_t index) const { return _keyTimelines[index]; }
    const Track& track(uint32_t index) const { return _tracks[index]; }
    uint32_t child(uint32_t index) const { return _childIndex[index]; }

    // The root member: ABSENT also when the document is no object.
    Kind rootKind() const { return _root; }
    uint32_t rootNode() const { return _rootNode; }
    Kind timelinesKind() const { return _timelines; }
    const std::vector<TimelineEntry>& timelines() const { return _timelineEntries; }
    uint32_t autoplay() const { return _autoplay; }

private:
    friend class LayoutParser;
    LayoutDocument();

    std::deque<std::string> _texts;
    std::vector<Node> _nodes;
    std::vector<Property> _properties;
    std::vector<Custom> _customs;
    std::vector<KeyTimeline> _keyTimelines;
    std::vector<Track> _tracks;
    std::vector<uint32_t> _childIndex;
    std::vector<TimelineEntry> _timelineEntries;
    Kind _root = Kind::ABSENT;
    uint32_t _rootNode = 0;
    Kind _timelines = Kind::ABSENT;
    uint32_t _autoplay = kEmpty;
};

} // namespace engine
