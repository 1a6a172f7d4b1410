/*
 * Builds skeleton children from layout properties and starts their animations, in two ways that
 * share one file-name rule. SpineNode remembers its skin, animation and loop flag, so they may
 * arrive before the skeleton exists, and it can later play single animations or queues.
 * SpineLoader sets up a plain node and remembers nothing outside the skeleton itself, so there
 * "file" has to come first.
 */
#include "mylib/component/Spine.h"

#include <cstdio>
#include <cstdlib>

#include "engine/director.h"
#include "mylib/common/output.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"

namespace
{

// The skeleton of a "file" property: "skeleton;atlas", or one name for both.
engine::SkeletonAnimation* skeletonOfFile(const std::string& text)
{
    // "hero;red" loads hero.json with red.atlas, and "hero" loads hero.json with hero.atlas.
    // Callers test the result for null before adding it.
    std::vector<std::string> parts = SplitString(text.c_str(), ';');
    std::string skeletonName = parts.empty() ? text : parts[0];
    std::string atlasName = parts.size() > 1 ? parts[1] : skeletonName;
    return engine::SkeletonAnimation::createWithJsonFile(
        StringWithFormat("%s.json", skeletonName.c_str()), StringWithFormat("%s.atlas", atlasName.c_str()), 1);
}

} // namespace

SpineNode* SpineNode::create()
{
    return engine::createWithInit<SpineNode>();
}

SpineNode::~SpineNode() = default;

bool SpineNode::onAssignMember(engine::Ref*, const std::string&, engine::Node*)
{
    return false;
}

engine::SkeletonAnimation* SpineNode::getSpine() const
{
    // Gives null when no child has the name or the child is not a skeleton; until "file" succeeds,
    // _sp_name is just its default.
    return dynamic_cast<engine::SkeletonAnimation*>(getChildByName(_sp_name));
}

bool SpineNode::onAssignCustomProperty(engine::Ref*, const std::string& name, const engine::Value& value)
{
    engine::SkeletonAnimation* skeleton = getSpine();
    if (name == "file") {
        engine::SkeletonAnimation* made = skeletonOfFile(value.asString());
        if (made) {
            // The node's own address serves as the child's name, which sets it apart from the
            // skeletons of other living nodes. getSpine finds the child by this name, so changing
            // _sp_name alone would lose it.
            _sp_name = StringWithFormat("%p", static_cast<void*>(this));
            made->setName(_sp_name);
            if (!_skin.empty())
                made->setSkin(_skin);
            if (!_def_anim.empty())
                made->setAnimation(0, _def_anim, _loop);
            addChild(made);
        }
        return true;
    }
    if (name == "loop") {
        // The flag is stored before the skeleton is looked at. Without one the call logs and
        // returns false, but a later "file" still uses the value; "anim" and "skin" work the same
        // way.
        _loop = value.asInt() != 0;
        if (!skeleton) {
            OutputString(OUTPUT_ERROR, 8, "no spine when loop '%d'", int(_loop));
            return false;
        }
        // The loop flag only takes effect as an argument of setAnimation, so the default animation
        // is set again, which starts it over.
        updateSpine(skeleton);
        return true;
    }
    if (name == "anim") {
        _def_anim = value.asString();
        if (!skeleton) {
            OutputString(OUTPUT_ERROR, 8, "no spine when animation '%s'", _def_anim.c_str());
            return false;
        }
        if (!_skin.empty())
            skeleton->setSkin(_skin);
        skeleton->setAnimation(0, _def_anim, _loop);
        return true;
    }
    if (name == "skin") {
        _skin = value.asString();
        if (!skeleton) {
            OutputString(OUTPUT_ERROR, 8, "no spine when skin '%s'", _skin.c_str());
            return false;
        }
        updateSpine(skeleton);
        return true;
    }
    if (name == "anims") {
        std::string text = value.asString();
        // The list is only kept for getAnims; nothing is played from it here.
        _anims = SplitString(text.c_str(), ';');
        return true;
    }
    return false;
}

void SpineNode::updateSpine(engine::SkeletonAnimation* skeleton)
{
    if (!skeleton)
        return;
    if (!_skin.empty())
        skeleton->setSkin(_skin);
    if (!_def_anim.empty())
        skeleton->setAnimation(0, _def_anim, _loop);
}

void SpineNode::spineAnimate(int track, const std::string& anim, bool loop, float timeScale)
{
    engine::SkeletonAnimation* skel = getSpine();
    MYLIB_CHECK_RETURN_VOID(skel && anim.length() > 0);
    // Old tracks and the pose they left are cleared first, or bones and attachments the new
    // animation does not touch would keep their last state. An empty name returns before this,
    // leaving the current animation running.
    skel->clearTracks();
    skel->setToSetupPose();
    if (timeScale > 0)
        skel->setTimeScale(timeScale);
    skel->setAnimation(track, anim, loop);
}

void SpineNode::spineAnimates(int track, const std::vector<std::string>& anims, bool loop, float timeScale)
{
    MYLIB_CHECK_RETURN_VOID(anims.size() > 0);
    engine::SkeletonAnimation* skel = getSpine();
    MYLIB_CHECK_RETURN_VOID(skel);
    skel->clearTracks();
    skel->setToSetupPose();
    if (timeScale > 0)
        skel->setTimeScale(timeScale);
    // With track 0, { "a", "b", "c" } plays a and b once each, then c with the loop flag. The
    // check for an empty list above is what makes back() valid.
    for (std::size_t i = 0; i + 1 < anims.size(); ++i)
        skel->addAnimation(0, anims[i], false, 0);
    skel->addAnimation(track, anims.back(), loop, 0);
    // Advances the skeleton by the current frame time at once, instead of leaving the new queue
    // untouched until the next regular update.
    skel->update(engine::Director::getInstance()->getDeltaTime());
}

SpineNodeLoader* SpineNodeLoader::create()
{
    auto* loader = new SpineNodeLoader();
    loader->autorelease();
    return loader;
}

engine::Node* SpineNodeLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    return SpineNode::create();
}

SpineLoader* SpineLoader::create()
{
    auto* loader = new SpineLoader();
    loader->autorelease();
    return loader;
}

engine::Node* SpineLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    // The skeleton cannot be made yet, as its file names only arrive with the "file" property.
    return engine::Node::create();
}

void SpineLoader::onHandlePropTypeString(engine::Node* node, engine::Node* parent, const std::string& name,
    const std::string& value, engine::LayoutReader* reader)
{
    auto* spine = dynamic_cast<engine::SkeletonAnimation*>(node->getChildByName("spine"));
    if (name == "file") {
        if (engine::SkeletonAnimation* made = skeletonOfFile(value))
            node->addChild(made, 0, "spine");
        return;
    }
    std::size_t anim = name.find("anim");
    if (anim != std::string::npos) {
        if (!spine) {
            OutputString(OUTPUT_ERROR, 8, "no spine when animation '%s'", value.c_str());
            return;
        }
        // The digits after "anim" choose the track: "anim2" gives track 2, and plain "anim" gives
        // 0 because atoi reads an empty text as 0.
        spine->setAnimation(std::atoi(name.c_str() + anim + 4), value, spine->getTag() != 0);
        return;
    }
    if (name == "loop") {
        if (!spine) {
            OutputString(OUTPUT_ERROR, 8, "no spine when loop '%s'", value.c_str());
            return;
        }
        // The skeleton's tag serves as the loop flag. It is read when an animation is set, so
        // "loop" has to precede "anim" and does not change one already playing.
        spine->setTag(std::atoi(value.c_str()));
        return;
    }
    if (name == "skin") {
        if (!spine) {
            OutputString(OUTPUT_ERROR, 8, "no spine when skin '%s'", value.c_str());
            return;
        }
        spine->setSkin(value);
        return;
    }
    NodeLoader::onHandlePropTypeString(node, parent, name, value, reader);
}
