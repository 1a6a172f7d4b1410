// The tower scene shows what the skill interpreter asks for: a caster's action animation, an effect on
// a unit's body, an effect placed in the scene and an effect that flies from one unit to another.
// The scripts name the effect layouts (under "ccb/object/"); the effects remove themselves when they
// close and the scene keeps no reference to them beyond a flight.
#include <cfloat>
#include <cmath>
#include <memory>

#include "engine/actions.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/tools.h"
#include "mylib/component/CustomAction.h"
#include "src/view/tower/MapObjectNode.h"
#include "src/view/tower/TowerView.h"
#include "src/view/tower/UnitNode.h"

namespace
{

// The effect view of a layout that the scripts name; null (logged) for a name outside the folder.
ViewNode* createEffect(const std::string& name)
{
    // Refusal takes a single form here, a null return, and the three effect handlers test for it
    // and leave. A wrong script name therefore costs one effect and nothing else of the scene.
    const std::string file = layoutInFolder("ccb/object/", name);
    return file.empty() ? nullptr : ViewNode::createFromCCB(file, nullptr);
}

// The world point of a unit's slot, or of the node itself when it has no such slot.
engine::Vec2 anchorOf(engine::Node* node, const std::string& slot)
{
    // findEntityWithIK can hand over nodes that are no UnitNode. For those the cast gives null,
    // the slot name is ignored and the node's own origin becomes the anchor.
    engine::Node* at = nullptr;
    if (auto* unit = dynamic_cast<UnitNode*>(node))
        at = unit->getSlotNode(slot);
    return (at ? at : node)->convertToWorldSpace(engine::Vec2(0, 0));
}

} // namespace

// Gives a value from 0 to 1 with both ends included, in steps of 0.00001. A remainder of 25000
// gives about 0.25 and the largest one, 100000, about 1.
float towerRandomUnit()
{
    return float(engine::arc4random() % 100001) * 0.00001f;
}

// Turns the action number from the payload into the unit's own animation and plays it at the given
// rate. A payload that is no dictionary, or a key whose node is no UnitNode, ends the handler at a
// check before anything is played.
void TowerView::msg_C_SKILL_ACTION(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    auto* un = dynamic_cast<UnitNode*>(findEntityWithIK(dict->uintForKey("ik")));
    MYLIB_CHECK_RETURN_VOID(un);
    const UnitAnimate animate = un->getSkillAnimate(dict->intForKey("act"));
    un->spineAnimate(2, animate.first, false, dict->floatForKey("rate"));
}

void TowerView::msg_C_SKILL_BODY_EFFECT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const unsigned ik = dict->uintForKey("ik");
    auto* unit = dynamic_cast<UnitNode*>(findEntityWithIK(ik));
    if (!unit) {
        OutputString(OUTPUT_WARNING, 8, "body effect: unit %u has no node", ik);
        return;
    }
    // A slot the unit lacks is no error: the effect then hangs on the unit's front root. Nothing
    // is shown when that root is missing too.
    engine::Node* parent = unit->getSlotNode(dict->valueForKey("slot"));
    if (!parent)
        parent = unit->getFrontRoot();
    if (!parent)
        return;
    const std::string& key = dict->valueForKey("key");
    if (!key.empty()) {
        if (auto* running = dynamic_cast<ViewNode*>(parent->getChildByName(key))) {
            running->runAnimationCover("normal");
            return;
        }
    }
    ViewNode* effect = createEffect(dict->valueForKey("eff"));
    if (!effect)
        return;
    effect->setAutoRemove(true);
    parent->addChild(effect);
}

void TowerView::msg_C_SKILL_SCENE_EFFECT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const std::string& rootName = dict->valueForKey("root");
    const std::string& slot = dict->valueForKey("pos_slot");
    engine::Node* node = findEntityWithIK(dict->uintForKey("pos_ik"));
    if (!node) {
        OutputString(OUTPUT_WARNING, 8, "scene effect: unit %u has no node", dict->uintForKey("pos_ik"));
        return;
    }
    ViewNode* effect = createEffect(dict->valueForKey("eff"));
    if (!effect)
        return;
    effect->setAutoRemove(true);
    // Ties a root name used by the scripts to its node. Positive numbers are indexes for getLayer,
    // while the negative ones select the two effect roots, which the view keeps in members of
    // their own.
    struct SceneRoot {
        const char* name;
        int layer; // -1 the front root, -2 the bottom root
    };
    static const SceneRoot kRoots[] = { { "scene_tile", 1 }, { "scene_orna", 2 }, { "scene_unit", 3 },
        { "scene_over", 4 }, { "scene_front", -1 }, { "scene_bottom", -2 } };
    const SceneRoot* chosen = nullptr;
    for (const SceneRoot& r : kRoots)
        if (rootName == r.name)
            chosen = &r;
    if (!chosen) {
        OutputString(OUTPUT_WARNING, 8, "scene effect: unknown root '%s'.", rootName.c_str());
        return;
    }
    engine::Node* root = chosen->layer == -1 ? _effect_front
        : chosen->layer == -2                ? _effect_bottom
                                             : getLayer(chosen->layer);
    MYLIB_CHECK_RETURN_VOID(root);
    engine::Vec2 world;
    // Without a slot the node's origin is taken, which works for any node found. With a slot the
    // node must be a UnitNode that has it, otherwise nothing is shown. This is stricter than the
    // body and fly effects, which fall back to a root or to the node itself.
    if (slot.empty()) {
        world = node->convertToWorldSpace(engine::Vec2(0, 0));
    } else {
        auto* un = dynamic_cast<UnitNode*>(node);
        MYLIB_CHECK_RETURN_VOID(un);
        engine::Node* slotNode = un->getSlotNode(slot);
        if (!slotNode) {
            OutputString(
                OUTPUT_WARNING, 8, "scene effect: '%s' no slot '%s'.", un->getUnitName().c_str(), slot.c_str());
            return;
        }
        world = slotNode->convertToWorldSpace(engine::Vec2(0, 0));
    }
    // The unit and the chosen root can hang under different parents, so the point goes through
    // world space. The local y found here also decides the depth below.
    const engine::Vec2 position = root->convertToNodeSpace(world);
    effect->setPosition(position);
    // Numbered layers sort their children by height, so the effect needs the same towerDepth as
    // its neighbours to stand among them. The front and bottom roots get no depth.
    if (chosen->layer > 0)
        root->addChild(effect, towerDepth(position.y));
    else
        root->addChild(effect);
}

// Places an effect at the source's anchor and lets it fly to the target for "dur" seconds. Mode 0
// flies straight, mode 1 flies along a curve, and with any other mode the effect just plays at its
// starting point.
void TowerView::msg_C_SKILL_FLY_EFFECT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    engine::Node* parent = getFrontRoot();
    const unsigned targetIK = dict->uintForKey("tgt_ik");
    const std::string targetSlot = dict->valueForKey("tgt_slot");
    engine::Node* source = findEntityWithIK(dict->uintForKey("src_ik"));
    engine::Node* target = findEntityWithIK(targetIK);
    if (!parent || !source || !target) {
        OutputString(OUTPUT_WARNING, 8, "fly effect: unit %u or %u has no node", dict->uintForKey("src_ik"), targetIK);
        return;
    }
    ViewNode* effect = createEffect(dict->valueForKey("eff"));
    if (!effect)
        return;
    const int mode = dict->intForKey("mode");
    // With "track" 1 the particles are moved and the node stays where it is. Both the starting
    // point and each later step must keep to this choice, which is why place() tests it again.
    const bool particles = dict->intForKey("track") == 1;
    const engine::Vec2 start = parent->convertToNodeSpace(anchorOf(source, dict->valueForKey("src_slot")));
    const engine::Vec2 end = parent->convertToNodeSpace(anchorOf(target, targetSlot));
    effect->setAutoRemove(true);
    if (particles) {
        effect->setAllParticlesPosition(start);
    } else {
        effect->setPosition(start);
        const float dx = end.x - start.x;
        const float dy = end.y - start.y;
        // The test for a distance of zero guards the division below when source and target share
        // one point.
        if (dict->intForKey("dir") == 1 && (dx != 0.0f || dy != 0.0f)) {
            // asin covers only -90 to 90 degrees, so flights to the left need their own case. A
            // distance of (1, 1) gives a = 45 and a rotation of -45; (-1, 1) gives a = 45 too, but
            // a rotation of 45 + 180 = 225. The signs fit a rotation that counts clockwise as
            // positive.
            const float a = std::asin(dy / std::sqrt(dx * dx + dy * dy));
            const float radians = dx >= 0.0f ? -a : a + float(M_PI);
            effect->setRotation(radians * 180.0f / float(M_PI));
        }
    }
    parent->addChild(effect);
    if (mode != 0 && mode != 1)
        return;
    // The flight holds the effect while it runs: an effect that closes on its own meanwhile is
    // moved out of sight, not freed under the flight.
    effect->retain();
    // The deleter gives back the reference taken just above. Copies of this pointer live in
    // place() and so in the running action, and the effect is let go when the last of them is
    // destroyed.
    std::shared_ptr<ViewNode> held(effect, [](ViewNode* e) { e->release(); });
    // Where the target is now, or where it was when the flight began once it is gone.
    auto goal = [this, parent, targetIK, targetSlot, end] {
        // Looked up by key at each step, because the unit can die or the floor can be rebuilt
        // during the flight and a stored node pointer would then dangle.
        engine::Node* now = findEntityWithIK(targetIK);
        return now ? parent->convertToNodeSpace(anchorOf(now, targetSlot)) : end;
    };
    auto place = [held, particles](const engine::Vec2& at) {
        if (particles)
            held->setAllParticlesPosition(at);
        else
            held->setPosition(at);
    };
    const float duration = dict->floatForKey("dur");
    if (mode == 0) {
        // The action runs on the tower view and not on the effect, and it moves the effect through
        // place(). The goal is asked for anew at each step: from 0 towards 100 the effect is at 50
        // when t is 0.5, and if the target has gone on to 200 by t = 0.75 it is at 150.
        runAction(CustomAction::create(duration, [goal, place, start](engine::Node*, float t) {
            const engine::Vec2 to = goal();
            const engine::Vec2 d(to.x - start.x, to.y - start.y);
            if (std::sqrt(d.x * d.x + d.y * d.y) <= FLT_EPSILON)
                place(start);
            else
                place(engine::Vec2(start.x + d.x * t, start.y + d.y * t));
        }));
        return;
    }
    const float u1 = towerRandomUnit();
    const float u2 = towerRandomUnit();
    const float u3 = towerRandomUnit();
    const float u4 = towerRandomUnit();
    // Two random control points make each curve differ. The first lies 100 to 300 to the right of
    // the start and 100 to 300 below it, the second 0 to 100 to the right and above. With u1 and
    // u2 at 0.5 the first is at (+200, -200).
    const engine::Vec2 c1(start.x + 100 + 200 * u1, start.y - 300 + 200 * u2);
    const engine::Vec2 c2(start.x + 100 * u3, start.y + 100 * u4);
    // The curve ends at the target's current place, so its last point follows a moving target
    // while both control points stay fixed. The ease-in lets the effect leave slowly and gather
    // speed.
    runAction(engine::EaseIn::create(CustomAction::create(duration,
                                         [goal, place, start, c1, c2](engine::Node*, float t) {
                                             const engine::Vec2 to = goal();
                                             place(engine::Vec2(engine::bezierat(start.x, c1.x, c2.x, to.x, t),
                                                 engine::bezierat(start.y, c1.y, c2.y, to.y, t)));
                                         }),
        3.0f));
}

void TowerView::msg_C_LEARN_SKILL(unsigned, engine::Ref*)
{
    updateUsingSkills();
}
