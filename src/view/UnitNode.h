// The scene node of one unit of the floor: its skeletal models inside a mirrored effect root, a
// front root that mirrors with them and two fixed roots that never mirror. The node names its unit
// by index key and plays the unit's animations on numbered tracks; its death plays a white flash
// that fades out, after which the node leaves its parent.
#pragma once

#include <string>

#include "engine/containers.h"
#include "engine/skeleton.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/ViewNode.h"
#include "src/model/world/GameDefine.h"

class UnitNode : public ViewNode
{
public:
    // A node without models; null when it cannot be built.
    static UnitNode* create();

    UnitNode() = default;
    ~UnitNode() override;
    bool init() override;

    // Appends a skeletal model to the effect root (the first one is the main model).
    void addModel(engine::SkeletonAnimation* model);
    const engine::RefVector<engine::SkeletonAnimation>& getModels() const { return _skels; }
    // Plays the animation on the track of every model; rate above 0 sets their time scale.
    void spineAnimate(int track, const std::string& name, bool loop, float rate);

    // The unit's standing animation for its facing, looped on track 0.
    virtual void idleAnimate();
    // Clears the tracks, flashes white and fades, then leaves the parent (1 s in all).
    virtual void dieAnimate();
    virtual engine::Node* getFrontRoot() const { return _front_root; }
    virtual engine::Node* getFixedBottomRoot() const { return _fixed_bottom_root; }
    virtual engine::Node* getFixedFrontRoot() const { return _fixed_front_root; }
    virtual unsigned getIndexKey() const { return _index_key; }
    virtual void setIndexKey(unsigned ik) { _index_key = ik; }
    virtual Direction getDirection() const { return _direction; }
    virtual void setDirection(Direction direction) { _direction = direction; }

    EffectNode* getEffectRoot() const { return _effect_root; }

protected:
    // The facing number 1 to 3 of the animation names and the mirror of facing 4.
    static int facingNumber(Direction direction);
    void setFacingScale(float scale);

    engine::Node* _front_root = nullptr;
    engine::Node* _fixed_bottom_root = nullptr;
    engine::Node* _fixed_front_root = nullptr;
    unsigned _index_key = 0;
    Direction _direction = Direction::LEFT;
    engine::RefVector<engine::SkeletonAnimation> _skels;
    EffectNode* _effect_root = nullptr;
};
