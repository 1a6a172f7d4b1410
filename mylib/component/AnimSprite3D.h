// A 3D model whose one animation file holds many motions on one timeline, cut into named clips by
// a clip file (JSON: {"fps": 24, "clips": [["run", 0, 24], ["idle", 30, 90]]}). Clips play as
// tracks that run alone or blend by weight, cross-fading for a short time when the playing clip
// changes. Animate3DLoop loops a stretch seamlessly, carrying what one pass overshoots into the
// next. The sprite holds its animation and its tracks; a track holds its animate.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animate3d.h"
#include "engine/sprite3d.h"
#include "mylib/component/ViewNode.h"

struct AnimationClip {
    std::string name;
    int start_frame = 0;
    int end_frame = 0;
};

enum AnimationTrackState {
    ANIMATION_TRACK_STEADY = 0,
    ANIMATION_TRACK_BLENDING = 1,
    ANIMATION_TRACK_FADING_OUT = 2,
    ANIMATION_TRACK_FINISHED = 3,
};

class Animate3DLoop : public engine::Animate3D
{
public:
    static Animate3DLoop* create(engine::Animation3D* animation);
    static Animate3DLoop* createWithFrames(
        engine::Animation3D* animation, int startFrame, int endFrame, float frameRate);

    virtual bool getIsLoop() const { return _is_loop; }
    virtual void setIsLoop(bool on) { _is_loop = on; }
    Animate3DLoop* clone() const override;
    Animate3DLoop* reverse() const override;
    bool isDone() const override;
    void step(float dt) override;

private:
    static Animate3DLoop* make(engine::Animation3D* animation, float from, float duration);
    bool _is_loop = true;
};

class AnimationTrack : public engine::Ref
{
public:
    static AnimationTrack* create();
    ~AnimationTrack() override;

    virtual Animate3DLoop* getAnimate() const { return _animate; }
    virtual void setAnimate(Animate3DLoop* animate);
    virtual int getState() const { return _state; }
    virtual void setState(int state) { _state = state; }
    virtual float getSrcWeight() const { return _src_weight; }
    virtual void setSrcWeight(float w) { _src_weight = w; }
    virtual float getDstWeight() const { return _dst_weight; }
    virtual void setDstWeight(float w) { _dst_weight = w; }
    virtual float getLastTime() const { return _last_time; }
    virtual void setLastTime(float t) { _last_time = t; }

private:
    AnimationTrack() = default;
    Animate3DLoop* _animate = nullptr;
    int _state = ANIMATION_TRACK_STEADY;
    float _src_weight = 0;
    float _dst_weight = 0;
    float _last_time = 0;
};

class AnimSprite3D : public engine::Sprite3D
{
public:
    static AnimSprite3D* create();
    static AnimSprite3D* create(const std::string& modelFile, const std::string& clipFile);
    static AnimSprite3D* create(
        const std::string& modelFile, const std::string& animationFile, const std::string& clipFile);
    ~AnimSprite3D() override;

    bool initWithModel(const std::string& modelFile, const std::string& animationFile, const std::string& clipFile);
    bool setAnimationWithFile(const std::string& file);
    bool setClipWithFile(const std::string& file);
    // The same from the text of a clip file (the name is kept for the log).
    bool setClipWithText(const std::string& text, const std::string& file);
    std::vector<std::string> getAllClipNames() const;
    const AnimationClip* getClip(const std::string& name) const;
    AnimationTrack* getTrack(const std::string& name) const;
    std::size_t getTrackCount() const { return _tracks.size(); }
    float getFps() const { return _fps; }
    void runAnimationTrack(const std::string& name, bool loop, bool immediately, float weight);

    virtual float getTransTime() const { return _trans_time; }
    virtual void setTransTime(float seconds) { _trans_time = seconds; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

private:
    using Super = engine::Sprite3D;
    void dropTrack(const std::string& name);

    float _trans_time = 0.1f;
    engine::Animation3D* _animation = nullptr;
    std::map<std::string, AnimationClip> _clips;
    float _fps = 24;
    std::unordered_map<std::string, AnimationTrack*> _tracks;
};

class AnimSprite3DLoader : public engine::NodeLoader
{
public:
    static AnimSprite3DLoader* create() { return createLoader<AnimSprite3DLoader>(); }
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
    void onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    void onHandlePropTypeText(engine::Node* node, engine::Node* parent, const std::string& name,
        const std::string& value, engine::LayoutReader* reader) override;
    void onHandlePropTypeCheck(engine::Node* node, engine::Node* parent, const std::string& name, bool value,
        engine::LayoutReader* reader) override;
};
