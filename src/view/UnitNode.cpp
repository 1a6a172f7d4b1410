/*
 * Builds a unit's layered node and plays its animations. Models go into the effect root, which can
 * be mirrored, whitened and faded as a whole, while the fixed roots below and above it stay
 * unmirrored. The standing animation asks the entity manager for the unit by index key each time,
 * so the node keeps no pointer to it. init has to succeed before models are added or the facing is
 * set, since both use the roots unchecked.
 */
#include "src/view/UnitNode.h"

#include <algorithm>

#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/CustomAction.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Unit.h"

namespace
{

// The three add up to the death's length: 0.2 + 0.6 + 0.2 = 1 second.
constexpr float kFlashSeconds = 0.2f;
constexpr float kFadeSeconds = 0.6f;
constexpr float kLastSeconds = 0.2f;

} // namespace

// The node comes back autoreleased, so the caller must add it to a parent or retain it.
UnitNode* UnitNode::create()
{
    auto* node = new (std::nothrow) UnitNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

UnitNode::~UnitNode() = default;

bool UnitNode::init()
{
    MYLIB_CHECK_RETURN(ViewNode::init(), false);
    // The z orders 0, 20, 40 and 60 stack the fixed bottom, the models, the front and the fixed
    // front, with gaps between them.
    _fixed_bottom_root = engine::Node::create();
    addChild(_fixed_bottom_root, 0);
    _effect_root = EffectNode::create();
    _effect_root->setContentSize(engine::Size(680, 680));
    _effect_root->setAnchorPoint(engine::Vec2(0.5f, 0.125f));
    addChild(_effect_root, 20);
    _front_root = engine::Node::create();
    addChild(_front_root, 40);
    _fixed_front_root = engine::Node::create();
    addChild(_fixed_front_root, 60);
    return true;
}

void UnitNode::addModel(engine::SkeletonAnimation* model)
{
    if (!model)
        return;
    // This is the effect root's anchor in its own space: 680 × 0.5 = 340 and 680 × 0.125 = 85.
    // Mirroring turns about that point, so the model flips in place. Change the size, the anchor
    // and this position together.
    model->setPosition(engine::Vec2(340, 85));
    // The first model gets z 40 and later ones 0, so they are drawn behind it.
    _effect_root->addChild(model, _skels.empty() ? 40 : 0);
    _skels.pushBack(model);
}

void UnitNode::spineAnimate(int track, const std::string& name, bool loop, float rate)
{
    MYLIB_CHECK_RETURN_VOID(_skels.size() > 0 && name.length() > 0);
    for (engine::SkeletonAnimation* model : _skels) {
        // All tracks are cleared, not just the one given, and the pose is reset so that nothing of
        // the last animation stays on the skeleton.
        model->clearTracks();
        model->setToSetupPose();
        if (rate > 0)
            model->setTimeScale(rate);
        model->setAnimation(track, name, loop);
    }
}

// Facings above 3 share number 3: a value of 4 gives 3, and the mirror tells them apart.
int UnitNode::facingNumber(Direction direction)
{
    return std::clamp(int(direction), 1, 3);
}

void UnitNode::setFacingScale(float scale)
{
    _effect_root->setScaleX(scale);
    _front_root->setScaleX(scale);
}

void UnitNode::idleAnimate()
{
    // Key 0 means no unit; then, or when the entity is gone, the current animation is left
    // running.
    Unit* unit = _index_key ? EntityMgr::singleton()->getEntity<Unit>(_index_key) : nullptr;
    if (!unit)
        return;
    const Direction facing = unit->getDirection();
    spineAnimate(0, StringWithFormat("stand-1-%d", facingNumber(facing)), true, -1);
    setFacingScale(facing == Direction::RIGHT ? -1.0f : 1.0f);
}

void UnitNode::dieAnimate()
{
    for (engine::SkeletonAnimation* model : _skels)
        model->clearTracks();
    // The sequence runs on this node, whose child the effect root is, so the callbacks may hold
    // the plain pointer.
    EffectNode* flash = _effect_root;
    runAction(engine::Sequence::create(
        CustomAction::create(kFlashSeconds, [flash](engine::Node*, float t) { flash->setWhite(t, 1); }),
        CustomAction::create(kFadeSeconds, [flash](engine::Node*, float t) { flash->setWhite(1, 1 - t); }),
        engine::DelayTime::create(kLastSeconds), engine::RemoveSelf::create(), nullptr));
    if (ViewNode* death = ViewNode::createFromCCB("ccb/object/usefuldeath", nullptr)) {
        // The front root has the same x scale as the effect root, so the death effect is mirrored
        // too: at scale 1 "right" plays, at -1 "left".
        death->runAnimation(_effect_root->getScaleX() > 0 ? "right" : "left");
        _front_root->addChild(death);
    }
}
