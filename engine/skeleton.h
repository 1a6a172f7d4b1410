// Skeletal animation as state. A skeleton is read from its JSON file (and needs its atlas file to
// exist); the stand-in reads the names of the slots (with their bone, setup attachment and colour),
// the skins, the events with their default values, and the animations, each with the events it
// keys and a duration that is the latest "time" found anywhere inside it:
//   {"skeleton": {"width": 120, "height": 200},
//    "slots": [{"name": "001", "bone": "root", "attachment": "01", "color": "ffffffff"}],
//    "skins": {"default": {...}} or [{"name": "default", ...}],
//    "events": {"hit": {"int": 1, "float": 0.5, "string": "x"}},
//    "animations": {"walk": {"bones": {...}, "events": [{"time": 0.2, "name": "hit"}]}}}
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
#include <vector>

#include "engine/node.h"

namespace engine
{

struct SkeletonEvent {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkeletonSlot {
    std::string name;
    std::string bone;
    std::string attachment;
    Color4F color = Color4F(1, 1, 1, 1);
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;
    std::vector<SkeletonEvent> events; // by time
};

class SkeletonData : public Ref
{
public:
    // The data of a skeleton file, read once and cached by path; null when it cannot be read.
    static SkeletonData* load(const std::string& jsonFile);
    // The data from a JSON text (the path names it in the log); null when it does not parse.
    static SkeletonData* parse(const std::string& text, const std::string& path);
    static void clearCache();

    const std::string& getPath() const { return _path; }
    const std::vector<SkeletonSlot>& getSlots() const { return _slots; }
    const std::vector<std::string>& getSkins() const { return _skins; }
    const std::vector<SkeletonAnimationData>& getAnimations() const { return _animations; }
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
    const Size& getSize() const { return _size; }

private:
    std::string _path;
    std::vector<SkeletonSlot> _slots;
    std::vector<std::string> _skins;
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
};

class SkeletonAnimation : public Node
{
public:
    using EntryListener = std::function<void(TrackEntry*)>;
    using EventListener = std::function<void(TrackEntry*, const SkeletonEvent&)>;

    // Null when the skeleton file cannot be read or the atlas file does not exist.
    static SkeletonAnimation* createWithJsonFile(
        const std::string& jsonFile, const std::string& atlasFile, float scale = 1);
    ~SkeletonAnimation() override;

    SkeletonData* getSkeletonData() const { return _data; }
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
    void setBonesToSetupPose() { }
    void setSlotsToSetupPose();
    bool setSkin(const std::string& name);
    const std::string& getSkin() const { return _skin; }
    SkeletonSlot* findSlot(const std::string& name);
    bool setAttachment(const std::string& slot, const std::string& attachment);
    void setTimeScale(float scale) { _time_scale = scale; }
    float getTimeScale() const { return _time_scale; }
    float getScaleOfData() const { return _data_scale; }

    void setStartListener(const EntryListener& listener) { _on_start = listener; }
    void setEndListener(const EntryListener& listener) { _on_end = listener; }
    void setCompleteListener(const EntryListener& listener) { _on_complete = listener; }
    void setEventListener(const EventListener& listener) { _on_event = listener; }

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
    std::shared_ptr<TrackEntry> makeEntry(int track, const std::string& name, bool loop);
    void endEntry(const std::shared_ptr<TrackEntry>& entry);
    void stepTrack(int index, float dt);
    bool stillCurrent(int index, const TrackEntry* entry) const;

    SkeletonData* _data = nullptr;
    float _data_scale = 1;
    std::vector<SkeletonSlot> _slots;
    std::string _skin;
    float _time_scale = 1;
    std::map<int, Track> _tracks;
    EntryListener _on_start, _on_end, _on_complete;
    EventListener _on_event;
};

} // namespace engine
