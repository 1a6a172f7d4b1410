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
    if (!value || depth > 64)
        return 0;
    double latest = 0;
    if (json_object_is_type(value, json_type_object)) {
        json_object_object_foreach(value, key, member)
        {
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

void readEvent(json_object* value, SkeletonEvent& event)
{
    if (json_object* i = jsonMember(value, "int", json_type_int))
        event.intValue = clampToInt(json_object_get_double(i));
    if (jsonMember(value, "float", json_type_double))
        event.floatValue = clampToFloat(jsonNumber(value, "float"));
    if (jsonMember(value, "string", json_type_string))
        event.stringValue = jsonString(value, "string");
}

} // namespace

SkeletonData* SkeletonData::load(const std::string& jsonFile)
{
    auto it = cache().find(jsonFile);
    if (it != cache().end())
        return it->second;
    SkeletonData* data = parse(FileUtils::getInstance()->getStringFromFile(jsonFile), jsonFile);
    if (data) {
        data->retain();
        cache()[jsonFile] = data;
    }
    return data;
}

void SkeletonData::clearCache()
{
    std::map<std::string, SkeletonData*> old;
    old.swap(cache());
    for (auto& entry : old)
        entry.second->release();
}

SkeletonData* SkeletonData::parse(const std::string& text, const std::string& path)
{
    json_object* root = parseJsonText(text, "skeleton '" + path + "'");
    if (!root)
        return nullptr;
    if (!json_object_is_type(root, json_type_object)) {
        log("skeleton '%s': not an object", path.c_str());
        json_object_put(root);
        return nullptr;
    }
    auto* data = new SkeletonData();
    data->autorelease();
    data->_path = path;
    if (json_object* skeleton = jsonMember(root, "skeleton", json_type_object))
        data->_size = Size(clampToFloat(jsonNumber(skeleton, "width")), clampToFloat(jsonNumber(skeleton, "height")));
    if (json_object* slots = jsonMember(root, "slots", json_type_array)) {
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
    if (json_object* skins = jsonMember(root, "skins", json_type_object)) {
        json_object_object_foreach(skins, name, value)
        {
            (void)value;
            data->_skins.push_back(name);
        }
    } else if (json_object* list = jsonMember(root, "skins", json_type_array)) {
        for (std::size_t i = 0; i < json_object_array_length(list); ++i) {
            std::string name = jsonString(json_object_array_get_idx(list, i), "name");
            if (!name.empty())
                data->_skins.push_back(name);
        }
    }
    if (json_object* events = jsonMember(root, "events", json_type_object)) {
        json_object_object_foreach(events, name, value)
        {
            SkeletonEvent event;
            event.name = name;
            readEvent(value, event);
            data->_event_defaults[name] = event;
        }
    }
    if (json_object* animations = jsonMember(root, "animations", json_type_object)) {
        json_object_object_foreach(animations, name, value)
        {
            SkeletonAnimationData animation;
            animation.name = name;
            animation.duration = clampToFloat(latestTime(value, 0));
            if (json_object* keys = jsonMember(value, "events", json_type_array)) {
                for (std::size_t i = 0; i < json_object_array_length(keys); ++i) {
                    json_object* key = json_object_array_get_idx(keys, i);
                    std::string eventName = jsonString(key, "name");
                    if (eventName.empty())
                        continue;
                    auto found = data->_event_defaults.find(eventName);
                    SkeletonEvent event = found != data->_event_defaults.end() ? found->second : SkeletonEvent();
                    event.name = eventName;
                    event.time = std::fmax(0.0f, clampToFloat(jsonNumber(key, "time")));
                    readEvent(key, event);
                    animation.events.push_back(event);
                }
                std::stable_sort(animation.events.begin(), animation.events.end(),
                    [](const SkeletonEvent& a, const SkeletonEvent& b) { return a.time < b.time; });
            }
            data->_animations.push_back(animation);
        }
    }
    json_object_put(root);
    return data;
}

const SkeletonAnimationData* SkeletonData::findAnimation(const std::string& name) const
{
    for (const SkeletonAnimationData& animation : _animations)
        if (animation.name == name)
            return &animation;
    return nullptr;
}

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(
    const std::string& jsonFile, const std::string& atlasFile, float scale)
{
    if (!FileUtils::getInstance()->isFileExist(atlasFile)) {
        log("skeleton atlas '%s' not found", atlasFile.c_str());
        return nullptr;
    }
    SkeletonData* data = SkeletonData::load(jsonFile);
    if (!data)
        return nullptr;
    SkeletonAnimation* skeleton = createWithInit<SkeletonAnimation>();
    assignRef(skeleton->_data, data);
    skeleton->_data_scale = scale;
    skeleton->_slots = data->getSlots();
    skeleton->setContentSize(Size(data->getSize().width * scale, data->getSize().height * scale));
    return skeleton;
}

SkeletonAnimation::~SkeletonAnimation()
{
    safeRelease(_data);
}

std::shared_ptr<TrackEntry> SkeletonAnimation::makeEntry(int track, const std::string& name, bool loop)
{
    const SkeletonAnimationData* animation = _data ? _data->findAnimation(name) : nullptr;
    if (!animation) {
        log("skeleton '%s' has no animation '%s'", _data ? _data->getPath().c_str() : "", name.c_str());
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
    if (entry && entry->started && _on_end) {
        EntryListener listener = _on_end;
        listener(entry.get());
    }
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop)
{
    std::shared_ptr<TrackEntry> entry = makeEntry(track, name, loop);
    if (!entry || track < 0)
        return nullptr;
    Track& t = _tracks[track];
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
        entry->trackTime = -std::fmax(0.0f, delay);
        t.current = entry;
        return entry.get();
    }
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
    std::shared_ptr<TrackEntry> old = it->second.current;
    _tracks.erase(it);
    endEntry(old);
}

void SkeletonAnimation::setToSetupPose()
{
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void SkeletonAnimation::setSlotsToSetupPose()
{
    if (_data)
        _slots = _data->getSlots();
}

bool SkeletonAnimation::setSkin(const std::string& name)
{
    if (!_data || std::find(_data->getSkins().begin(), _data->getSkins().end(), name) == _data->getSkins().end()) {
        log("skeleton '%s' has no skin '%s'", _data ? _data->getPath().c_str() : "", name.c_str());
        return false;
    }
    _skin = name;
    return true;
}

SkeletonSlot* SkeletonAnimation::findSlot(const std::string& name)
{
    for (SkeletonSlot& slot : _slots)
        if (slot.name == name)
            return &slot;
    return nullptr;
}

bool SkeletonAnimation::setAttachment(const std::string& slot, const std::string& attachment)
{
    SkeletonSlot* found = findSlot(slot);
    if (!found)
        return false;
    found->attachment = attachment;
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

bool SkeletonAnimation::stillCurrent(int index, const TrackEntry* entry) const
{
    auto it = _tracks.find(index);
    return it != _tracks.end() && it->second.current.get() == entry;
}

void SkeletonAnimation::update(float dt)
{
    retain();
    std::vector<int> tracks = getTracks();
    for (int index : tracks)
        stepTrack(index, dt * _time_scale);
    release();
}

void SkeletonAnimation::stepTrack(int index, float dt)
{
    auto it = _tracks.find(index);
    if (it == _tracks.end() || !it->second.current)
        return;
    std::shared_ptr<TrackEntry> entry = it->second.current;
    float before = entry->trackTime;
    entry->trackTime += dt * entry->timeScale;
    bool first = false;
    if (!entry->started) {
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
                bool passed = (first && cycle == 0 && event.time == 0) ? at <= to : (at > from && at <= to);
                if (!passed || !_on_event)
                    continue;
                EventListener listener = _on_event;
                listener(entry.get(), event);
                if (!stillCurrent(index, entry.get()))
                    return;
            }
        float end = float(cycle + 1) * d;
        bool completes = d > 0 ? (end > from && end <= to) : (first || entry->loop);
        if (completes && (entry->loop || entry->completedLoops == 0)) {
            ++entry->completedLoops;
            if (_on_complete) {
                EntryListener listener = _on_complete;
                listener(entry.get());
                if (!stillCurrent(index, entry.get()))
                    return;
            }
        }
        if (d <= 0)
            break;
    }
    entry->animationLast = entry->loop && d > 0 ? std::fmod(to, d) : std::fmin(to, d);
    // The next queued entry takes over when its start comes.
    it = _tracks.find(index);
    if (it == _tracks.end() || it->second.queue.empty())
        return;
    std::shared_ptr<TrackEntry> next = it->second.queue.front();
    if (entry->trackTime < next->delay)
        return;
    it->second.queue.pop_front();
    next->trackTime = 0;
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
    std::string detail = _data ? _data->getPath() : std::string();
    for (auto& entry : _tracks)
        if (entry.second.current)
            detail += " " + std::to_string(entry.first) + ":" + entry.second.current->animation;
    recordDraw(renderer, transform, detail);
}

} // namespace engine
