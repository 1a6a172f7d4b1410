/*
 * Plays named stretches of a 3D animation on a sprite and blends between them by weight. A clip
 * file maps names to frame ranges; runAnimationTrack turns a clip into an Animate3DLoop, runs it
 * as an action and keeps it in a track under the clip's name. It also sets the weights the tracks
 * should reach, and update, scheduled while the sprite is entered, moves them there over
 * _trans_time and drops tracks that have faded out. Animation and clips must both be loaded before
 * a new track can start. AnimSprite3DLoader feeds the same setters from layout properties.
 */
#include "mylib/component/AnimSprite3D.h"

#include <cmath>

#include "engine/fileutils.h"
#include "engine/jsonread.h"
#include "mylib/common/output.h"

namespace
{

// A clip file with a frame rate above this, or not above 0, is still accepted but plays at the
// default rate of 24.
const double kHighestFps = 1000;
// Entry 1,025 makes setClipWithText fail.
const std::size_t kMostClips = 1024;

} // namespace

// Looping animate

Animate3DLoop* Animate3DLoop::make(engine::Animation3D* animation, float from, float duration)
{
    // The common way in for the factories and clone: a failed init deletes the object and gives
    // null, a good one is returned autoreleased, so whoever keeps it must retain it.
    auto* animate = new Animate3DLoop();
    if (animate->initWithAnimation(animation, from, duration)) {
        animate->autorelease();
        return animate;
    }
    delete animate;
    return nullptr;
}

Animate3DLoop* Animate3DLoop::create(engine::Animation3D* animation)
{
    // The null test comes first because the duration is read from the animation itself.
    return animation ? make(animation, 0, animation->getDuration()) : nullptr;
}

Animate3DLoop* Animate3DLoop::createWithFrames(
    engine::Animation3D* animation, int startFrame, int endFrame, float frameRate)
{
    // Written as a negation so that NaN is turned away along with zero and negative rates.
    if (!(frameRate > 0))
        return nullptr;
    // Frames become seconds: 24 to 60 at 24 frames per second start at 1 s and last 1.5 s.
    return make(animation, float(startFrame) / frameRate, float(endFrame - startFrame) / frameRate);
}

// Builds a new animate over the same stretch and copies the settings; the loop flag is this
// class's own and is copied separately. Null when the new one cannot be made.
Animate3DLoop* Animate3DLoop::clone() const
{
    Animate3DLoop* copy = make(_animation, _start, _length);
    if (copy) {
        copySettingsTo(copy);
        copy->_is_loop = _is_loop;
    }
    return copy;
}

Animate3DLoop* Animate3DLoop::reverse() const
{
    // The direction is flipped in the copy only, so reversing twice plays forward again and this
    // animate goes on unchanged.
    Animate3DLoop* copy = clone();
    if (copy)
        copy->_play_back = !_play_back;
    return copy;
}

// A looping animate never reports its end; it runs until it is stopped from outside, as dropTrack
// does.
bool Animate3DLoop::isDone() const
{
    return _is_loop ? false : Animate3D::isDone();
}

void Animate3DLoop::step(float dt)
{
    Animate3D::step(dt);
    double d = _duration;
    if (!_is_loop || d <= 0 || _elapsed < d)
        return;
    // The time past the end is carried into the next round so that a loop keeps its pace. With a
    // duration of 2 s, an elapsed 2.5 s goes on at 0.5 s. After a long frame, 7 s leaves 5 s over,
    // and fmod brings that down to 1 s.
    double over = _elapsed - d;
    startWithTarget(_target);
    Animate3D::step(0);
    Animate3D::step(float(over > d ? std::fmod(over, d) : over));
}

// Tracks

AnimationTrack* AnimationTrack::create()
{
    auto* track = new AnimationTrack();
    track->autorelease();
    return track;
}

AnimationTrack::~AnimationTrack()
{
    engine::safeRelease(_animate);
}

// The track holds a reference to its animate, which the destructor gives back.
void AnimationTrack::setAnimate(Animate3DLoop* animate)
{
    if (animate != _animate)
        engine::assignRef(_animate, animate);
}

// The sprite

AnimSprite3D* AnimSprite3D::create()
{
    return engine::createWithInit<AnimSprite3D>();
}

AnimSprite3D* AnimSprite3D::create(const std::string& modelFile, const std::string& clipFile)
{
    // The model file also serves as the source of the animation.
    return create(modelFile, modelFile, clipFile);
}

AnimSprite3D* AnimSprite3D::create(
    const std::string& modelFile, const std::string& animationFile, const std::string& clipFile)
{
    auto* sprite = new AnimSprite3D();
    if (sprite->init() && sprite->initWithModel(modelFile, animationFile, clipFile)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

AnimSprite3D::~AnimSprite3D()
{
    engine::safeRelease(_animation);
    // Gives back the reference that runAnimationTrack took on each track.
    for (auto& entry : _tracks)
        entry.second->release();
}

// An empty animation or clip path skips that step, which lets the loader set the model alone. A
// failing step ends the load, but what the earlier steps set stays.
bool AnimSprite3D::initWithModel(const std::string& modelPath, const std::string& animPath, const std::string& clipPath)
{
    MYLIB_CHECK_RETURN(Super::initWithFile(modelPath), false);
    if (!animPath.empty())
        MYLIB_CHECK_RETURN(this->setAnimationWithFile(animPath), false);
    if (!clipPath.empty())
        MYLIB_CHECK_RETURN(this->setClipWithFile(clipPath), false);
    return true;
}

bool AnimSprite3D::setAnimationWithFile(const std::string& file)
{
    // The old animation is given up before the new one loads, so after a failure the sprite has
    // none and can start no new tracks. Tracks already made keep the animate they have.
    engine::safeRelease(_animation);
    _animation = engine::Animation3D::create(file);
    if (!_animation)
        return false;
    _animation->retain();
    return true;
}

bool AnimSprite3D::setClipWithFile(const std::string& file)
{
    if (!engine::FileUtils::getInstance()->isFileExist(file)) {
        OutputString(OUTPUT_ERROR, 10, "load sprite3d clip '%s' failed!", file.c_str());
        return false;
    }
    return setClipWithText(engine::FileUtils::getInstance()->getStringFromFile(file), file);
}

// Replaces the clip list and frame rate by those of the text. Text that cannot be parsed leaves
// the old ones alone; a bad entry stops the reading and returns false, with the clips read before
// it kept.
bool AnimSprite3D::setClipWithText(const std::string& text, const std::string& file)
{
    json_object* root = engine::parseJsonText(text, file);
    if (!root) {
        OutputString(OUTPUT_ERROR, 10, "load sprite3d clip '%s' failed!", file.c_str());
        return false;
    }
    _clips.clear();
    bool good = true;
    if (json_object_is_type(root, json_type_object)) {
        json_object* fps = nullptr;
        // Reset first, so that a file without "fps" does not inherit the rate of the one before.
        _fps = 24;
        if (json_object_object_get_ex(root, "fps", &fps) && engine::jsonIsNumber(fps)) {
            double v = json_object_get_double(fps);
            if (v > 0 && v <= kHighestFps)
                _fps = float(v);
            else
                OutputString(OUTPUT_WARNING, 10, "sprite3d clip '%s' fps %g out of range.", file.c_str(), v);
        }
        json_object* clips = engine::jsonMember(root, "clips", json_type_array);
        std::size_t n = clips ? json_object_array_length(clips) : 0;
        for (std::size_t i = 0; i < n && good; ++i) {
            json_object* entry = json_object_array_get_idx(clips, i);
            // An entry is an array such as ["run", 10, 34]: name, first frame, last frame; further
            // elements are ignored. Anything shorter or of another type leaves name null and fails
            // the check below.
            json_object* name = json_object_is_type(entry, json_type_array) && json_object_array_length(entry) > 2
                ? json_object_array_get_idx(entry, 0)
                : nullptr;
            int start = name ? engine::clampToInt(engine::jsonAsNumber(json_object_array_get_idx(entry, 1))) : 0;
            int end = name ? engine::clampToInt(engine::jsonAsNumber(json_object_array_get_idx(entry, 2))) : 0;
            // A clip names its stretch of the timeline forward from frame 0.
            if (i >= kMostClips || !json_object_is_type(name, json_type_string) || start < 0 || end < start) {
                OutputString(OUTPUT_ERROR, 10, "sprite3d clip '%s' error at %d.", file.c_str(), int(i + 1));
                good = false;
                break;
            }
            AnimationClip clip;
            clip.name = json_object_get_string(name);
            clip.start_frame = start;
            clip.end_frame = end;
            // A repeated name replaces the earlier clip.
            _clips[clip.name] = clip;
        }
    }
    // Frees the whole tree, including the members borrowed from it above; the clip names are
    // already copied into std::string.
    json_object_put(root);
    return good;
}

std::vector<std::string> AnimSprite3D::getAllClipNames() const
{
    std::vector<std::string> names;
    for (auto& entry : _clips)
        names.push_back(entry.first);
    return names;
}

// The pointer leads into _clips and is invalid once another clip file is loaded.
const AnimationClip* AnimSprite3D::getClip(const std::string& name) const
{
    auto it = _clips.find(name);
    return it == _clips.end() ? nullptr : &it->second;
}

AnimationTrack* AnimSprite3D::getTrack(const std::string& name) const
{
    auto it = _tracks.find(name);
    return it == _tracks.end() ? nullptr : it->second;
}

void AnimSprite3D::dropTrack(const std::string& name)
{
    auto it = _tracks.find(name);
    if (it == _tracks.end())
        return;
    // The order matters: the track leaves the map first, its action is stopped while the track
    // still holds the animate, and the release comes last because it may free both.
    AnimationTrack* track = it->second;
    _tracks.erase(it);
    if (track->getAnimate())
        stopAction(track->getAnimate());
    track->release();
}

// Starts the clip, or takes up its existing track, and sets the weights of all tracks. A w
// strictly between 0 and 1 mixes: this track gets w and the others share the rest. Any other w
// gives this track full weight and removes the others, at once or after a fade. An unknown clip
// name changes nothing.
void AnimSprite3D::runAnimationTrack(const std::string& name, bool loop, bool immediately, float w)
{
    AnimationTrack* track = getTrack(name);
    Animate3DLoop* animate = track ? track->getAnimate() : nullptr;
    if (!track) {
        const AnimationClip* ac = getClip(name);
        MYLIB_CHECK_RETURN_VOID(ac);
        animate = Animate3DLoop::createWithFrames(_animation, ac->start_frame, ac->end_frame, _fps);
        // A clip that lies outside the animation, or a sprite without one, has nothing to play.
        MYLIB_CHECK_RETURN_VOID(animate);
        track = AnimationTrack::create();
        // Keeps the autoreleased track alive while it is in the map; dropTrack or the destructor
        // releases it.
        track->retain();
        track->setAnimate(animate);
        _tracks[name] = track;
        runAction(animate);
    }
    animate->setIsLoop(loop);
    std::size_t n = _tracks.size();
    // A lone track has nothing to blend with, so it plays at full weight whatever w and
    // immediately say. This also keeps n - 1 below from being zero.
    if (n <= 1) {
        track->setDstWeight(1);
        track->setLastTime(0);
        track->setState(ANIMATION_TRACK_STEADY);
        animate->setWeight(1);
        return;
    }
    // The share of each other track: with three tracks and w = 0.4 it is 0.6 / 2 = 0.3.
    float f = (1 - w) / float(n - 1);
    track->setSrcWeight(0);
    track->setLastTime(0);
    bool partial = w > 0 && w < 1;
    track->setDstWeight(partial ? w : 1);
    track->setState(immediately ? ANIMATION_TRACK_STEADY : ANIMATION_TRACK_BLENDING);
    animate->setWeight(immediately ? track->getDstWeight() : 0);
    // Names are gathered first because dropTrack erases from _tracks, which would break a loop
    // running over the map.
    std::vector<std::string> others;
    for (auto& entry : _tracks)
        if (entry.second != track)
            others.push_back(entry.first);
    for (const std::string& other : others) {
        if (!partial && immediately) {
            dropTrack(other);
            continue;
        }
        AnimationTrack* t = _tracks[other];
        // Starting from the present weight lets a blend that is interrupted halfway go on without
        // a jump.
        t->setSrcWeight(t->getAnimate() ? t->getAnimate()->getWeight() : 0);
        t->setDstWeight(f);
        t->setLastTime(0);
        if (immediately) {
            if (t->getAnimate())
                t->getAnimate()->setWeight(f);
        } else {
            // Both states move toward f; they differ at the end, where a blending track stays on
            // as steady and a fading one is dropped.
            t->setState(partial ? ANIMATION_TRACK_BLENDING : ANIMATION_TRACK_FADING_OUT);
        }
    }
}

void AnimSprite3D::onEnter()
{
    Sprite3D::onEnter();
    // Updates run only between onEnter and onExit, so a blend stands still while the sprite is off
    // the scene.
    scheduleUpdate();
}

void AnimSprite3D::onExit()
{
    unscheduleUpdate();
    Sprite3D::onExit();
}

void AnimSprite3D::update(float dt)
{
    // A copy of the names, since dropTrack removes entries during the loop.
    std::vector<std::string> names;
    for (auto& entry : _tracks)
        names.push_back(entry.first);
    for (const std::string& name : names) {
        AnimationTrack* track = _tracks[name];
        int state = track->getState();
        // The pass that completes a fade only marks the track; it is dropped here in the next one,
        // after its last weight has been set.
        if (state == ANIMATION_TRACK_FINISHED) {
            dropTrack(name);
            continue;
        }
        if (state == ANIMATION_TRACK_STEADY)
            continue;
        if (track->getLastTime() < _trans_time) {
            // Capped at _trans_time so that a long frame cannot push the weight past its target.
            // Going from 0 to 1 over 0.2 s, a first dt of 0.05 gives a weight of 0.25.
            float t = std::min(track->getLastTime() + dt, _trans_time);
            float src = track->getSrcWeight(), dst = track->getDstWeight();
            float weight = src == dst || _trans_time <= 0 ? src : src + (dst - src) * t / _trans_time;
            track->setLastTime(t);
            if (track->getAnimate())
                track->getAnimate()->setWeight(weight);
        }
        if (track->getLastTime() >= _trans_time)
            track->setState(state == ANIMATION_TRACK_FADING_OUT ? ANIMATION_TRACK_FINISHED : ANIMATION_TRACK_STEADY);
    }
}

// Loader

engine::Node* AnimSprite3DLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    // The sprite starts without a model; the property handlers below load it.
    return AnimSprite3D::create();
}

void AnimSprite3DLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    // A node of another class, or a name not handled here, goes on to NodeLoader. "animation" and
    // "clip" may come in either order, as they are combined only when a clip is run.
    auto* sprite = dynamic_cast<AnimSprite3D*>(node);
    if (sprite && name == "model")
        sprite->initWithModel(value, "", "");
    else if (sprite && name == "animation")
        sprite->setAnimationWithFile(value);
    else if (sprite && name == "clip")
        sprite->setClipWithFile(value);
    else
        NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
}

void AnimSprite3DLoader::onHandlePropTypeText(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    // Text properties are treated just like string ones, so a path may be given as either.
    onHandlePropTypeString(node, parent, name, value, reader);
}

void AnimSprite3DLoader::onHandlePropTypeCheck(
    engine::Node* node, engine::Node* parent, const std::string& name, bool value, engine::LayoutReader* reader)
{
    auto* sprite = dynamic_cast<AnimSprite3D*>(node);
    if (sprite && name == "2dqueue")
        sprite->setForce2DQueue(value);
    else
        NodeLoader::onHandlePropTypeCheck(node, parent, name, value, reader);
}
