/*
 * Reads animation timelines from JSON text and plays stretches of them as actions. Loading picks
 * one entry, checks it and copies its data out before the JSON tree is freed. The action's create
 * methods all lead to initWithAnimation, which cuts the stretch to the timeline; update then only
 * maps progress to a time in it.
 */
#include "engine/animate3d.h"

#include <cmath>

#include "engine/fileutils.h"
#include "engine/jsonread.h"
#include "engine/log.h"

namespace engine
{

namespace
{

// The log texts below spell out 3600 and 256, so change them together with these limits.
const float kLongestAnimation = 3600;
const std::size_t kMostBones = 256;

} // namespace

Animation3D* Animation3D::create(const std::string& file, const std::string& name)
{
    if (!FileUtils::getInstance()->isFileExist(file)) {
        log(LOG_ERROR, LOG_LOAD_FAILED, "3d animation '%s' cannot be read", file.c_str());
        return nullptr;
    }
    return createWithText(FileUtils::getInstance()->getStringFromFile(file), file, name);
}

Animation3D* Animation3D::createWithText(const std::string& text, const std::string& file, const std::string& name)
{
    json_object* root = parseJsonText(text, file);
    if (!root)
        return nullptr;
    Animation3D* made = nullptr;
    json_object* list = jsonMember(root, "animations", json_type_array);
    std::size_t n = list ? json_object_array_length(list) : 0;
    for (std::size_t i = 0; i < n && !made; ++i) {
        json_object* entry = json_object_array_get_idx(list, i);
        if (!json_object_is_type(entry, json_type_object))
            continue;
        std::string own = jsonString(entry, "name");
        if (!name.empty() && own != name)
            continue;
        double duration = jsonNumber(entry, "duration", 0);
        // Written as a negated test so that NaN, which fails every comparison, is refused too.
        if (!(duration > 0 && duration <= kLongestAnimation)) {
            log(LOG_ERROR, LOG_BROKEN_DATA, "3d animation '%s': animation %zu has no duration within (0, 3600] s",
                file.c_str(), i);
            // Ends the search: a broken entry is not passed over in favour of a later one that
            // also matches.
            break;
        }
        std::vector<std::string> bones;
        json_object* bonesJson = jsonMember(entry, "bones", json_type_array);
        std::size_t count = bonesJson ? json_object_array_length(bonesJson) : 0;
        if (count > kMostBones) {
            log(LOG_ERROR, LOG_BROKEN_DATA, "3d animation '%s': animation %zu has more than 256 bones", file.c_str(),
                i);
            break;
        }
        for (std::size_t b = 0; b < count; ++b) {
            json_object* bone = json_object_array_get_idx(bonesJson, b);
            if (json_object_is_type(bone, json_type_string))
                bones.push_back(json_object_get_string(bone));
        }
        made = new Animation3D();
        made->_file = file;
        made->_name = own;
        made->_duration = float(duration);
        made->_bones = bones;
        made->autorelease();
    }
    if (!made && n == 0)
        log(LOG_ERROR, LOG_BROKEN_DATA, "3d animation '%s' has no animations", file.c_str());
    // Frees the whole tree, including list and entry, which are borrowed from it. The breaks above
    // lead here as well, so no path leaks it.
    json_object_put(root);
    return made;
}

Animate3D* Animate3D::create(Animation3D* animation)
{
    return animation ? create(animation, 0, animation->getDuration()) : nullptr;
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration)
{
    auto* animate = new Animate3D();
    if (animate->initWithAnimation(animation, fromTime, duration)) {
        animate->autorelease();
        return animate;
    }
    delete animate;
    return nullptr;
}

Animate3D* Animate3D::createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate)
{
    if (!(frameRate > 0))
        return nullptr;
    // Frames 30 to 60 at 30 frames a second give a start of 1 s and a length of 1 s.
    return create(animation, float(startFrame) / frameRate, float(endFrame - startFrame) / frameRate);
}

Animate3D::~Animate3D()
{
    safeRelease(_animation);
}

bool Animate3D::initWithAnimation(Animation3D* animation, float fromTime, float duration)
{
    // The last test fails only for NaN.
    if (!animation || !(duration > 0) || !(fromTime == fromTime))
        return false;
    float total = animation->getDuration();
    float start = fromTime < 0 ? 0 : fromTime;
    // The end is counted from the unclamped fromTime: with -1 and a duration of 3 the stretch is 0
    // to 2, not 0 to 3. In a 10 s animation, 8 and 5 give 8 to 10.
    float end = fromTime + duration > total ? total : fromTime + duration;
    if (!(end > start))
        return false;
    assignRef(_animation, animation);
    _start = start;
    _length = end - start;
    return initWithDuration(_length);
}

void Animate3D::copySettingsTo(Animate3D* other) const
{
    other->_weight = _weight;
    other->_speed = _speed;
    other->_play_back = _play_back;
}

Animate3D* Animate3D::clone() const
{
    Animate3D* copy = create(_animation, _start, _length);
    if (copy)
        copySettingsTo(copy);
    return copy;
}

Animate3D* Animate3D::reverse() const
{
    Animate3D* copy = clone();
    // Flips the copied direction, so reversing twice plays forwards again.
    if (copy)
        copy->_play_back = !_play_back;
    return copy;
}

void Animate3D::update(float t)
{
    // With a start of 2 and a length of 4, t = 0.25 gives 3 s forwards and 5 s backwards.
    float at = _play_back ? 1 - t : t;
    _current = _start + _length * at;
}

} // namespace engine
