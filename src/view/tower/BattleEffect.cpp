/*
 * Runs short effects in the battle scene, from finding a parent node to the effect taking itself
 * out again. A factory builds the effect and reads its layout, setup() and the setters say where
 * and when, and startEffect() goes through the virtual onStart() to place() and then sets a watch
 * for the end. Events of the layout arrive at its SubEffect root, which passes them on to the
 * owning SpecialEffect: fire events lead to callback(), the end event to end(). Both start the
 * chained effects and then empty that list, so whichever comes first starts them. Finished damage
 * numbers return through their end function to HitEffectPool, whose take() resets them with
 * reuse().
 */
#include "src/view/tower/BattleEffect.h"

#include <cmath>
#include <cstdarg>

#include "engine/glprogram.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/CustomShaders.h"
#include "src/control/ResMgr.h"
#include "src/model/player/Item.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/BackView.h"
#include "src/view/frame/GameView.h"
#include "src/view/tower/TowerUnits.h"
#include "src/view/tower/TowerView.h"

namespace
{

// How often an effect without "onEnd" looks whether its timelines have run out.
constexpr float kEndPollSeconds = 1.0f / 60.0f;
// Marks the action set by watchForEnd() so that end() can find it and stop it.
constexpr int kEndWatchTag = 0x45464e44;

// "onShakeTower1".."onShakeTower5" to 1..5, else 0.
int shakeNumber(const std::string& name)
{
    // The length test leaves room for exactly one digit: "onShakeTower3" gives 3, while
    // "onShakeTower6" and "onShakeTower12" give 0.
    static const std::string prefix = "onShakeTower";
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const char digit = name.back();
    return digit >= '1' && digit <= '5' ? digit - '0' : 0;
}

// Sends the shake as a message, so the effect needs no pointer to the view that shakes; n = 3
// travels as "shake-3" under "anim".
void postShake(int n)
{
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("anim", StringWithFormat("shake-%d", n));
    MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_TOWER_SHAKE"), payload);
}

// 25 becomes "+25" and -5 becomes "-5". Zero becomes an empty text, which RewardEffect::onStart()
// reads as "no such reward" when it picks a timeline.
std::string signedAmount(int amount)
{
    return amount == 0 ? std::string() : StringWithFormat("%+d", amount);
}

} // namespace

// SceneEffectNode

SceneEffectNode* SceneEffectNode::create()
{
    return engine::createWithInit<SceneEffectNode>();
}

bool SceneEffectNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler SceneEffectNode::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback SceneEffectNode::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    // Only names aimed at this node itself are taken; the callback holds the number by value and
    // keeps no pointer to the node.
    if (target == this) {
        const int n = shakeNumber(name);
        if (n > 0)
            return [n](const std::string&) { postShake(n); };
    }
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler SceneEffectNode::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

// SubEffect

SubEffect* SubEffect::create()
{
    return engine::createWithInit<SubEffect>();
}

engine::TimelineCallback SubEffect::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    if (target == this) {
        // The three names are equal here: each one ends in SpecialEffect::callback(), so a layout
        // with both "onFire" and "onHit" calls the call function twice, but the chained effects
        // start only at the first.
        if (name == "onFire" || name == "onHit" || name == "onHold")
            return [this](const std::string&) {
                if (_root)
                    _root->onFireCallback();
            };
        if (name == "onEnd") {
            return [this](const std::string& n) {
                if (_root) {
                    // The link is cut before the effect is told, because ending may release the
                    // effect and this node with it; nothing of this node may be touched after the
                    // call. A later "onEnd" finds no root and takes the plain ViewNode path.
                    SpecialEffect* root = _root;
                    _root = nullptr;
                    root->onEndCallback();
                } else {
                    ViewNode::onCloseEnd(n);
                }
            };
        }
    }
    return SceneEffectNode::onResolveTimelineCallback(target, name);
}

// For a layout that still belongs to an effect, the end of a close is the end of the effect; the
// link is cut first for the same reason as at "onEnd".
void SubEffect::onCloseEnd(const std::string& name)
{
    if (_root) {
        SpecialEffect* root = _root;
        _root = nullptr;
        root->onEndCallback();
        return;
    }
    ViewNode::onCloseEnd(name);
}

// HitNode

HitNode* HitNode::create()
{
    return engine::createWithInit<HitNode>();
}

bool HitNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // The slots match "node_0" to "node_3"; one that the layout lacks stays null, so later
        // code tests each before use.
        for (int i = 0; i < 4; ++i) {
            if (name == StringWithFormat("node_%d", i)) {
                _nodes[i] = node;
                ENGINE_ASSERT(node, "node_%d");
                return true;
            }
        }
        if (name == "number_label") {
            VIEW_BIND_MEMBER(_number_label, node, "number_label");
            return true;
        }
        if (name == "word_label") {
            VIEW_BIND_MEMBER(_word_label, node, "word_label");
            return true;
        }
    }
    return SubEffect::onAssignMember(target, name, node);
}

// Mirrors parts 0 and 3 only. The scale is set to 1 or -1, not multiplied, so a different scale
// given by the layout is lost until restoreLayout().
void HitNode::setReverse(bool reverse)
{
    const float sx = reverse ? -1.0f : 1.0f;
    if (_nodes[0])
        _nodes[0]->setScaleX(sx);
    if (_nodes[3])
        _nodes[3]->setScaleX(sx);
}

namespace
{
void setLabelText(engine::Label* label, const std::string& text, const engine::Color4B& colour, float size)
{
    if (!label)
        return;
    label->setSystemFontSize(size);
    label->setTextColor(colour);
    label->setString(text);
}
} // namespace

// Has to run before anything alters the node, since whatever it finds becomes the state that
// restoreLayout() returns to; HitEffect::createWithCCB() calls it right after loading.
void HitNode::keepLayout()
{
    for (int i = 0; i < 4; ++i)
        _layout_scale_x[i] = _nodes[i] ? _nodes[i]->getScaleX() : 1.0f;
    // A missing label leaves its record at the defaults, which does no harm: setLabelText() passes
    // over the same missing label on the way back.
    auto keep = [](const engine::Label* label, LabelLayout& layout) {
        if (label)
            layout = LabelLayout { label->getString(), label->getTextColor(), label->getSystemFontSize() };
    };
    keep(_number_label, _number_layout);
    keep(_word_label, _word_layout);
}

void HitNode::restoreLayout()
{
    for (int i = 0; i < 4; ++i)
        if (_nodes[i])
            _nodes[i]->setScaleX(_layout_scale_x[i]);
    setLabelText(_number_label, _number_layout.text, _number_layout.colour, _number_layout.size);
    setLabelText(_word_label, _word_layout.text, _word_layout.colour, _word_layout.size);
}

void HitNode::setNumberText(const std::string& text, const engine::Color4B& colour, float size)
{
    setLabelText(_number_label, text, colour, size);
}

void HitNode::setWordText(const std::string& text, const engine::Color4B& colour, float size)
{
    setLabelText(_word_label, text, colour, size);
}

// SpecialEffect

template <class T> T* SpecialEffect::createTyped(const std::string& file)
{
    // The object is complete before its layout is read, so the reader's calls to onAssignMember()
    // reach the override of T; from a constructor they would stop at the base class.
    T* effect = new T();
    if (!effect->init()) {
        delete effect;
        return nullptr;
    }
    effect->autorelease();
    // The result is not looked at: with a layout that fails to load, the caller still gets an
    // effect, one whose getActualNode() is null.
    static_cast<SpecialEffect*>(effect)->loadLayout(file);
    return effect;
}

SpecialEffect* SpecialEffect::createWithCCB(const std::string& file)
{
    return createTyped<SpecialEffect>(file);
}

SpecialEffect::SpecialEffect()
{
    setCascadeOpacityEnabled(true);
}

SpecialEffect::~SpecialEffect()
{
    // Gives back the references of chained effects that were never started.
    removeNextEffects();
}

bool SpecialEffect::loadLayout(const std::string& file)
{
    engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
    engine::Node* root = reader.readNodeGraphFromFile(file, this);
    // The layout's root must be a SubEffect, since only that class carries events back to the
    // effect. Any other root is logged and not adopted, and _actual_node stays null.
    auto* sub = dynamic_cast<SubEffect*>(root);
    if (!sub) {
        OutputString(OUTPUT_ERROR, 15, "ccb '%s' mismatch class '%s'", file.c_str(), "SubEffect");
        return false;
    }
    // A plain pointer back to the owner; the node is a child of this effect, so a counted
    // reference here would form a cycle.
    sub->setRoot(this);
    sub->setCCBFileName(file);
    setCCBFileName(file);
    addChild(sub);
    _actual_node = sub;
    return true;
}

void SpecialEffect::onEnter()
{
    ViewNode::onEnter();
}

void SpecialEffect::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool SpecialEffect::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler SpecialEffect::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback SpecialEffect::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler SpecialEffect::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

// Without a loaded layout this does nothing.
void SpecialEffect::animate(const char* name)
{
    if (_actual_node)
        _actual_node->runAnimationCover(name);
}

void SpecialEffect::setup(
    unsigned effectId, const std::string& rootType, const std::string& posType, unsigned sourceIK, unsigned targetIK)
{
    setEffectID(effectId);
    setRootType(rootType);
    setPosType(posType);
    setSourceIK(sourceIK);
    setTargetIK(targetIK);
}

// Each effect is retained until removeNextEffects(), so the caller may let go of it. A null first
// argument adds nothing; without the closing null, va_arg would read past the arguments.
void SpecialEffect::addNextEffects(SpecialEffect* first, ...)
{
    va_list args;
    va_start(args, first);
    for (SpecialEffect* effect = first; effect; effect = va_arg(args, SpecialEffect*)) {
        effect->retain();
        _next_effects.push_back(effect);
    }
    va_end(args);
}

// Lets a failed start look finished to whoever waits for it: the call function, the end function
// and the chained effects run as they would after a showing.
void SpecialEffect::failStart()
{
    // The parent may hold the last other reference, so this one keeps the object alive through the
    // functions below.
    retain();
    removeFromParent();
    if (_call_func)
        _call_func();
    if (_end_func)
        _end_func();
    startNextEffects();
    release();
}

// False means that no showing began, but by then failStart() has already run both functions; a
// caller must not run them again.
bool SpecialEffect::startEffect()
{
    if (onStart()) {
        watchForEnd();
        return true;
    }
    failStart();
    return false;
}

void SpecialEffect::startNextEffects()
{
    // Loops over a copy, because functions run by a starting effect may change _next_effects and
    // would upset the iteration.
    const std::vector<SpecialEffect*> next = _next_effects;
    for (SpecialEffect* effect : next) {
        if (effect->onStart())
            effect->watchForEnd();
        else
            effect->failStart();
    }
}

void SpecialEffect::removeNextEffects()
{
    std::vector<SpecialEffect*> next;
    // The member is emptied before the first release, so code that runs during a release does not
    // meet a list of dead pointers.
    next.swap(_next_effects);
    for (SpecialEffect* effect : next)
        effect->release();
}

void SpecialEffect::callback()
{
    // With a call time of 0 or more the timer set in place() does this work, and the layout's fire
    // events are ignored so that the two do not both act.
    if (_call_time >= 0.0f)
        return;
    if (_call_func)
        _call_func();
    startNextEffects();
    removeNextEffects();
}

void SpecialEffect::onFireCallback()
{
    callback();
}

// Can be reached from the layout's end event, from a close and from the watch, in the same
// showing; _ended lets only the first through.
void SpecialEffect::end()
{
    if (_ended)
        return;
    _ended = true;
    retain();
    stopAllActionsByTag(kEndWatchTag);
    // The end function runs while the effect is still attached to its parent. For a pooled number
    // this is where the pool takes its reference, before the parent's is dropped.
    if (_end_func)
        _end_func();
    startNextEffects();
    removeNextEffects();
    removeFromParent();
    release();
}

void SpecialEffect::onEndCallback()
{
    end();
}

void SpecialEffect::watchForEnd()
{
    // Besides its layout's "onEnd", an effect ends once no timeline of its layout runs: a layout
    // without "onEnd", one whose timeline nobody played and a missing layout never leave it behind.
    engine::Action* watch = engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(kEndPollSeconds), engine::CallFunc::create([this] {
            engine::TimelineManager* manager = _actual_node ? _actual_node->getAnimationMgr() : nullptr;
            // No manager means no layout was loaded, so such an effect ends at the first look.
            if (!manager || manager->getRunningTimelineName().empty())
                end();
        }),
            nullptr));
    watch->setTag(kEndWatchTag);
    runAction(watch);
}

// Turns an effect drawn pointing right towards a point given in its parent's space, the space of
// getPosition().
void SpecialEffect::rotateToDestination(const engine::Vec2& point)
{
    const engine::Vec2 position = getPosition();
    const float dx = point.x - position.x;
    const float dy = point.y - position.y;
    // At zero distance there is no direction, and dy / d would divide by zero.
    if (dx == 0.0f && dy == 0.0f)
        return;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float a = std::asin(dy / d);
    // The arcsine covers only the right half, so points to the left are turned on from pi. An
    // offset of (1, 1) gives a = 45 degrees and a rotation of -45; (-1, 1) also gives a = 45 but a
    // rotation of 225. The sign is for rotations that count clockwise.
    const float radians = dx >= 0.0f ? -a : a + float(M_PI);
    setRotation(radians * 57.295776f);
}

void SpecialEffect::msg_C_REMOVE_BATTLE_EFFECT(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    // The message names one effect id, and effects with another id ignore it.
    if (dict->uintForKey("id") != _effect_id)
        return;
    onRemove();
    animate("close");
}

bool SpecialEffect::onStart()
{
    return place();
}

// Finds the parent by trying, in order, the screen layer, the tower's scene roots, the roots of
// the source or target unit, and last a managed unit named by the root type. It returns false when
// none fits, and the effect is then left where it was.
bool SpecialEffect::place()
{
    engine::Node* source = nullptr;
    engine::Node* target = nullptr;
    engine::Node* sourceNode = nullptr;
    engine::Node* targetNode = nullptr;
    GameView* rootView = GameView::singleton();
    if (auto* screen = dynamic_cast<BackView*>(rootView->getFirstSubView(GAME_LAYER_SCREEN))) {
        sourceNode = screen->findEntityWithIK(_source_ik);
        targetNode = screen->findEntityWithIK(_target_ik);
        // Two views of the same entity: scene roots need only a position and accept any node,
        // while the unit roots below exist only on units.
        source = tower_units::isUnit(sourceNode) ? sourceNode : nullptr;
        target = tower_units::isUnit(targetNode) ? targetNode : nullptr;
    }
    auto* tower = dynamic_cast<TowerView*>(ViewNode::getManagedNode("tower"));
    engine::Vec2 position(0, 0);
    engine::Node* parent = nullptr;

    // With a position type other than "center" the effect sits at the layer's origin.
    if (_root_type == "common") {
        parent = rootView->getLayer(GAME_LAYER_SCREEN);
        if (_pos_type == "center") {
            const engine::Size& size = parent->getContentSize();
            position = engine::Vec2(size.width / 2, size.height / 2);
        }
    } else {
        if ((_root_type == "scene_bottom" || _root_type == "scene_front") && tower) {
            parent = _root_type == "scene_bottom" ? tower->getBottomRoot() : tower->getFrontRoot();
            engine::Node* at = _pos_type == "source" ? sourceNode : _pos_type == "target" ? targetNode : nullptr;
            // The effect is put where the entity stands now but is not attached to it, so it does
            // not follow the entity afterwards. Without an entity it stays at the root's origin.
            if (parent && at)
                position = parent->convertToNodeSpace(at->convertToWorldSpace(engine::Vec2(0, 0)));
        }
        if (!parent) {
            struct UnitRoot {
                const char* type;
                bool fromSource;
                int root; // 0 front, 1 fixed front, 2 fixed bottom, 3 slot
            };
            static const UnitRoot kRoots[] = { { "source_front", true, 0 }, { "target_front", false, 0 },
                { "source_front_fix", true, 1 }, { "target_front_fix", false, 1 }, { "source_bottom_fix", true, 2 },
                { "target_bottom_fix", false, 2 }, { "source_slot", true, 3 }, { "target_slot", false, 3 } };
            for (const UnitRoot& r : kRoots) {
                if (_root_type != r.type)
                    continue;
                // A matching type whose unit is missing leaves parent null, and the search goes on
                // to the managed nodes.
                engine::Node* unit = r.fromSource ? source : target;
                if (unit) {
                    parent = r.root == 0 ? tower_units::frontRoot(unit)
                        : r.root == 1    ? tower_units::fixedFrontRoot(unit)
                        : r.root == 2    ? tower_units::fixedBottomRoot(unit)
                                         : tower_units::slotNode(unit, _pos_type);
                }
                break;
            }
        }
        if (!parent) {
            // Here the root type is itself the name of a managed node, and the position type
            // chooses the part of that unit.
            engine::Node* unit = ViewNode::getManagedNode(_root_type);
            if (!tower_units::isUnit(unit))
                return false;
            if (_pos_type == "front")
                parent = tower_units::frontRoot(unit);
            else if (_pos_type == "front_fix")
                parent = tower_units::fixedFrontRoot(unit);
            else if (_pos_type == "bottom_fix")
                parent = tower_units::fixedBottomRoot(unit);
            else if (_pos_type == "slot")
                parent = tower_units::slotNode(unit, "slot");
            else if (_pos_type == "popup") {
                // addSubView() does the attaching, so parent and position are read back from the
                // result; the common steps below then find the parent unchanged and do not move
                // the effect again.
                setPosition(unit->convertToWorldSpace(engine::Vec2(0, 0)));
                rootView->addSubView(this, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
                parent = getParent();
                position = getPosition();
            }
        }
    }
    if (!parent)
        return false;
    setPosition(position);
    if (getParent() != parent) {
        // Holds the effect between its two parents, as the old one may own the last reference.
        retain();
        removeFromParent();
        parent->addChild(this);
        release();
    }
    // Zero counts as a timed call; only a negative time, the default, leaves the moment to the
    // layout's events. If the effect ends earlier, end() starts the chained effects instead.
    if (_call_time >= 0.0f) {
        delayAction(_call_time, [this] {
            if (_call_func)
                _call_func();
            startNextEffects();
            removeNextEffects();
        });
    }
    return true;
}

// WaitEffect

WaitEffect* WaitEffect::create()
{
    return engine::createWithInit<WaitEffect>();
}

bool WaitEffect::onStart()
{
    if (!place())
        return false;
    // Counting starts anew with each start, whatever setElapsed() put there before.
    _elapsed = 0.0f;
    scheduleUpdate();
    return true;
}

void WaitEffect::update(float dt)
{
    SpecialEffect::update(dt);
    _elapsed += dt;
    if (_wait_time <= _elapsed)
        onRemove();
}

// Shares _ended with end(), so only the first of the two acts. Unlike end(), it runs the call
// function and not the end function.
void WaitEffect::onRemove()
{
    if (_ended)
        return;
    _ended = true;
    retain();
    if (_call_func)
        _call_func();
    unscheduleUpdate();
    startNextEffects();
    removeNextEffects();
    removeFromParent();
    release();
}

// HitEffect

HitEffect* HitEffect::createWithCCB(const std::string& file)
{
    // The layout state is recorded before the caller can set texts or mirror the node; reuse()
    // depends on that record.
    HitEffect* effect = createTyped<HitEffect>(file);
    if (HitNode* node = effect ? effect->hitNode() : nullptr)
        node->keepLayout();
    return effect;
}

bool HitEffect::reuse()
{
    HitNode* node = hitNode();
    // An effect still attached is refused, since resetting it would change a number on show.
    if (!node || getParent())
        return false;
    node->restoreLayout();
    // The layout's end event cut this link, and without it the next showing would get no events.
    node->setRoot(this);
    removeNextEffects();
    _effect_id = 0;
    _skill_id = 0;
    _root_type.clear();
    _pos_type.clear();
    _source_ik = 0;
    _target_ik = 0;
    _shake_intension = 0;
    _call_time = -1.0f;
    _call_func = nullptr;
    _end_func = nullptr;
    // Without this, end() would return at once and the number would never leave the scene again.
    _ended = false;
    _prefix.clear();
    setPosition(engine::Vec2(0, 0));
    setRotation(0.0f);
    return true;
}

// Null when the layout failed to load or its root is another class; the setters then do nothing.
HitNode* HitEffect::hitNode() const
{
    return dynamic_cast<HitNode*>(_actual_node);
}

bool HitEffect::onStart()
{
    if (!place())
        return false;
    if (HitNode* node = hitNode())
        node->runAnimation(StringWithFormat("%s-%d", _prefix.c_str(), int(engine::arc4random() % 5 + 1)));
    return true;
}

void HitEffect::setReverse(bool reverse)
{
    if (HitNode* node = hitNode())
        node->setReverse(reverse);
}

void HitEffect::setNumberText(const std::string& text, const engine::Color4B& colour, float size)
{
    if (HitNode* node = hitNode())
        node->setNumberText(text, colour, size);
}

void HitEffect::setWordText(const std::string& text, const engine::Color4B& colour, float size)
{
    if (HitNode* node = hitNode())
        node->setWordText(text, colour, size);
}

// HitEffectPool

HitEffectPool::HitEffectPool(const std::string& file)
    : _file(file)
    , _finished(std::make_shared<std::vector<HitEffect*>>())
{
}

// Releases only the finished numbers. The shared list goes too, so the weak links of numbers still
// on show no longer lock.
HitEffectPool::~HitEffectPool()
{
    for (HitEffect* effect : *_finished)
        effect->release();
}

HitEffect* HitEffectPool::take()
{
    HitEffect* effect = nullptr;
    // Takes from the back until one can be reset; a number that refuses gives up the pool's
    // reference and is dropped.
    while (!_finished->empty() && !effect) {
        HitEffect* finished = _finished->back();
        _finished->pop_back();
        if (finished->reuse()) {
            effect = finished;
            // Hands the pool's reference to the autorelease pool, so the caller must attach or
            // retain a reused number just like a new one.
            effect->autorelease();
        } else {
            finished->release();
        }
    }
    if (!effect && !(effect = HitEffect::createWithCCB(_file)))
        return nullptr;
    // A number without its layout gets no end function and so never enters the pool, where reuse()
    // would refuse it anyway.
    if (!effect->getActualNode())
        return effect;
    // A number goes back once a showing, however often its end function is called.
    std::weak_ptr<std::vector<HitEffect*>> pool = _finished;
    // The effect is held as a plain pointer, because a counted one inside its own end function
    // would keep it alive for good. Each take() sets a new function with "back" false again; a
    // caller who sets another end function keeps the number out of the pool.
    effect->setEndFunc([pool, effect, back = false]() mutable {
        auto finished = pool.lock();
        if (!finished || back)
            return;
        back = true;
        // This is the pool's own reference, which outlasts the parent's when end() detaches the
        // number.
        effect->retain();
        finished->push_back(effect);
    });
    return effect;
}

// BuffEffect

BuffEffect* BuffEffect::createWithCCB(const std::string& file)
{
    return createTyped<BuffEffect>(file);
}

// Allows one display of a layout per parent. The parent is known only after place(), so the
// newcomer is attached first, and on false the caller's failStart() takes it off again and runs
// its functions.
bool BuffEffect::onStart()
{
    if (!place())
        return false;
    for (engine::Node* child : getParent()->getChildren()) {
        auto* other = dynamic_cast<BuffEffect*>(child);
        // Only the layout name counts: the same layout with another effect id is refused too.
        if (other && other != this && other->getCCBFileName() == getCCBFileName())
            return false;
    }
    return true;
}

// RewardEffect

RewardEffect* RewardEffect::createWithCCB(const std::string& file)
{
    return createTyped<RewardEffect>(file);
}

RewardEffect* RewardEffect::createWithAsset(int exp, int gold, int diamonds)
{
    RewardEffect* effect = createWithCCB("ccb/object/reward-2");
    if (effect)
        effect->setValues(exp, gold, diamonds);
    return effect;
}

// Gold, diamonds and experience share the layout with labels, and items use the one with an icon.
// Other types give null, which the caller has to expect.
RewardEffect* RewardEffect::createWithAsset(const GameAsset& asset)
{
    const char* file = nullptr;
    if (asset.type == ASSET_GOLD || asset.type == ASSET_DIAMOND || asset.type == ASSET_EXP)
        file = "ccb/object/reward-2";
    else if (asset.type == ASSET_ITEM)
        file = "ccb/object/reward-1";
    if (!file)
        return nullptr;
    RewardEffect* effect = createWithCCB(file);
    if (effect)
        effect->setAssetInfo(asset);
    return effect;
}

bool RewardEffect::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        const std::pair<const char*, engine::Label**> labels[]
            = { { "exp_label", &_exp_label }, { "gold_label", &_gold_label }, { "diamond_label", &_diamond_label } };
        // A part that the layout does not name keeps its null pointer, so the setters and
        // onStart() test each one.
        for (auto& l : labels) {
            if (name == l.first) {
                *l.second = dynamic_cast<engine::Label*>(node);
                ENGINE_ASSERT(*l.second, l.first);
                return true;
            }
        }
        if (name == "item_quality") {
            _item_quality = node;
            return true;
        }
        if (name == "item_icon") {
            VIEW_BIND_MEMBER(_item_icon, node, "item_icon");
            return true;
        }
        if (name == "exp_icon") {
            VIEW_BIND_MEMBER(_exp_icon, node, "exp_icon");
            return true;
        }
    }
    return SpecialEffect::onAssignMember(target, name, node);
}

// Losses of gold or diamonds turn red: (0, -50, 0) shows a red "-50" and leaves the other two
// labels empty.
void RewardEffect::setValues(int exp, int gold, int diamonds)
{
    if (_exp_label)
        _exp_label->setString(signedAmount(exp));
    if (_gold_label) {
        _gold_label->setString(signedAmount(gold));
        if (gold < 0)
            _gold_label->setColor(engine::Color3B(255, 0, 0));
    }
    if (_diamond_label) {
        _diamond_label->setString(signedAmount(diamonds));
        if (diamonds < 0)
            _diamond_label->setColor(engine::Color3B(255, 0, 0));
    }
}

// Fills one amount and passes 0 for the others, so that only the matching label has text when
// onStart() chooses the timeline. For an item, the count is not shown, and an unknown id leaves
// icon and quality colour as they were.
void RewardEffect::setAssetInfo(const GameAsset& asset)
{
    switch (asset.type) {
    case ASSET_GOLD:
        setValues(0, asset.count, 0);
        break;
    case ASSET_DIAMOND:
        setValues(0, 0, asset.count);
        break;
    case ASSET_EXP:
        setValues(asset.count, 0, 0);
        break;
    case ASSET_ITEM:
        if (ItemTemplate* temp = EntityMgr::singleton()->getTemplate<ItemTemplate>(asset.id)) {
            if (_item_icon)
                _item_icon->setTexture(ResMgr::getAssetIconName(asset));
            if (_item_quality)
                _item_quality->setColor(ResMgr::getColorWithQuality(temp->getQuality()));
        }
        break;
    default:
        break;
    }
}

// Does the same for an item at hand, reading icon and quality from the item and not from its
// template.
void RewardEffect::setItemInfo(Item* item)
{
    if (!item)
        return;
    if (_item_icon)
        _item_icon->setTexture(item->getIconName());
    if (_item_quality)
        _item_quality->setColor(ResMgr::getColorWithQuality(item->getQuality()));
}

bool RewardEffect::onStart()
{
    if (!place())
        return false;
    if (_exp_icon)
        _exp_icon->setTexture(NewLocalStringMgr::singleton()->getResourceWithSuffix("image/ui/expicon.png"));
    // The first label with text decides, so the amounts must be set before the start: with 10
    // experience and 50 gold the "exp" timeline plays. The item timeline comes last, when no label
    // has text.
    if (_exp_label && !_exp_label->getString().empty())
        animate("exp");
    else if (_gold_label && !_gold_label->getString().empty())
        animate("gold");
    else if (_diamond_label && !_diamond_label->getString().empty())
        animate("diamond");
    else if (_item_icon)
        animate("geting");
    return true;
}

// SpriteUtils

void SpriteUtils::setSpriteGray(engine::Sprite* sprite, bool gray)
{
    if (!sprite)
        return;
    if (gray) {
        // A new state for each call keeps the uniform with this sprite; a state shared through the
        // program would pass it to other sprites.
        engine::GLProgramState* state = engine::GLProgramState::create(GetCustomProgram("ms_gray_nomvp"));
        state->setUniformFloat("f_rate", 1.0f);
        sprite->setGLProgramState(state);
    } else {
        sprite->setGLProgramState(nullptr);
    }
}
