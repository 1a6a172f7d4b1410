/*
 * Gives a layer that is read from a layout file its named parts, timelines, sounds, opening and
 * closing, and optional clipping. While a layout loads, the assign hooks fill numbered slots and
 * the resolve hook turns callback names into closures over those slots; onAniamtionMgrLoaded then
 * takes the timeline manager and calls layout(). Afterwards open() and close() play timelines
 * through that manager, and the timeline's own "CloseEnd" callback finishes a close. A named view
 * is also listed in a table shared by the whole program for as long as it is in the scene. The
 * last function registers the loaders that let layouts create these nodes.
 */
#include "mylib/component/ViewNode.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "mylib/common/tools.h"
#include "mylib/component/AnimSprite3D.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/CCBSystem.h"
#include "mylib/component/ClipControlNode.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/MyScrollView.h"
#include "mylib/component/NodeLoaders.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ShowNode.h"
#include "mylib/component/SoundNode.h"
#include "mylib/component/Spine.h"

namespace
{

// Read at the moment a layout sets the "switch" property, so a change affects views loaded later
// and not those already built.
bool s_switch_effect = true;
// The key is the hash of the name, and each entry owns one reference to its node.
std::map<std::size_t, engine::Node*> s_managed_nodes;

// The number after a prefix that ends the name ("onParticle3" with "onParticle" gives 3), or -1.
int numberAfter(const std::string& name, const char* prefix, int lowest, int highest)
{
    std::size_t n = std::strlen(prefix);
    // At most four characters may follow the prefix, which keeps atoi far from overflow. It also
    // tells "onParticleTag1000" from "onParticle": seven characters remain after the shorter
    // prefix, so the answer is -1.
    if (name.compare(0, n, prefix) != 0 || name.size() == n || name.size() > n + 4)
        return -1;
    for (std::size_t i = n; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return -1;
    // A leading zero is refused, so each number has one spelling: "onParticle0" gives 0,
    // "onParticle03" gives -1.
    if (name.size() > n + 1 && name[n] == '0')
        return -1;
    int v = std::atoi(name.c_str() + n);
    return v >= lowest && v <= highest ? v : -1;
}

// The slot number of a member whose name holds the part: the leading digits after it, 0 without.
int slotAfter(const std::string& name, const char* part)
{
    // The name must contain the part, as the callers check first. "m_particle_12b" gives 12 and
    // "particle_" gives 0; reading stops after nine digits so that the value fits an int.
    std::size_t at = name.find(part);
    std::size_t i = at + std::strlen(part), end = i;
    while (end < name.size() && end - i < 9 && name[end] >= '0' && name[end] <= '9')
        ++end;
    return end == i ? 0 : std::atoi(name.substr(i, end - i).c_str());
}

} // namespace

ViewNode* ViewNode::create()
{
    return engine::createWithInit<ViewNode>();
}

ViewNode* ViewNode::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<ViewNode>(file, owner, "ViewNode");
}

ViewNode::~ViewNode()
{
    engine::safeRelease(_animation_mgr);
    // Playback runs in AudioMgr under an id that the sound node holds, so each sound is stopped
    // before its node is released. The releases match the retains made in onAssignMember and
    // addSound.
    for (auto& sound : _sounds) {
        AudioMgr::singleton()->stopSoundWithID(unsigned(sound.second->getSid()));
        sound.second->release();
    }
    for (auto& particle : _particles)
        particle.second->release();
}

bool ViewNode::init()
{
    if (!Layer::init())
        return false;
    setTouchMode(engine::Touch::DispatchMode::ONE_BY_ONE);
    setContentSize(engine::Size());
    return true;
}

bool ViewNode::getSwitchEffect()
{
    return s_switch_effect;
}

void ViewNode::setSwitchEffect(bool on)
{
    s_switch_effect = on;
}

// Named views

bool ViewNode::addManagedNode(engine::Node* node)
{
    MYLIB_CHECK_RETURN(node, false);
    if (node->getName().empty()) {
        OutputString(
            OUTPUT_WARNING, 12, "ViewNode::addManagedNode: '%s' don't have a name.", engine::typeNameOf(node).c_str());
        return false;
    }
    // Taken before the lookup, so that registering a node already in the table is harmless: the
    // release of the old entry below then only cancels this retain.
    node->retain();
    auto it = s_managed_nodes.find(node->getHashOfName());
    if (it != s_managed_nodes.end()) {
        OutputString(OUTPUT_WARNING, 12, "ViewNode::addManagedNode: '%s' and '%s' have same name[%s].",
            engine::typeNameOf(it->second).c_str(), engine::typeNameOf(node).c_str(), node->getName().c_str());
        // The newer node takes over the name. The entry is switched before the old node is
        // released, so a lookup made while that one is destroyed finds the new one.
        engine::Node* old = it->second;
        it->second = node;
        old->release();
        return true;
    }
    s_managed_nodes[node->getHashOfName()] = node;
    return true;
}

bool ViewNode::removeManagedNode(engine::Node* node)
{
    MYLIB_CHECK_RETURN(node, false);
    if (node->getName().empty()) {
        OutputString(OUTPUT_WARNING, 12, "ViewNode::removeManagedNode: '%s' don't have a name.",
            engine::typeNameOf(node).c_str());
        return false;
    }
    auto it = s_managed_nodes.find(node->getHashOfName());
    if (it == s_managed_nodes.end()) {
        OutputString(OUTPUT_WARNING, 10, "ViewNode::removeManagedNode: no name[%s] with '%s'", node->getName().c_str(),
            engine::typeNameOf(node).c_str());
        return false;
    }
    // The entry goes before the reference does, because the release may destroy the node and
    // nothing should find it in the table by then.
    engine::Node* old = it->second;
    s_managed_nodes.erase(it);
    old->release();
    return true;
}

engine::Node* ViewNode::getManagedNode(const std::string& name)
{
    // The pointer is borrowed: the caller gets no reference of its own, and the table may drop its
    // one when the node leaves the scene.
    auto it = s_managed_nodes.find(engine::Node::hashOfName(name));
    return it == s_managed_nodes.end() ? nullptr : it->second;
}

// Life in the scene

void ViewNode::setName(const std::string& name)
{
    // The table finds a node by its current name, so the old entry must go before the name
    // changes. Outside the scene nothing is registered here; onEnter does it with whatever name is
    // set by then.
    if (isRunning() && !getName().empty())
        removeManagedNode(this);
    Layer::setName(name);
    if (isRunning())
        addManagedNode(this);
}

void ViewNode::onEnter()
{
    Layer::onEnter();
    if (!getName().empty())
        addManagedNode(this);
    scheduleUpdate();
}

void ViewNode::onExit()
{
    unscheduleUpdate();
    if (!getName().empty())
        removeManagedNode(this);
    Layer::onExit();
}

void ViewNode::update(float)
{
    // The volume is set anew every frame, so sounds follow the view as it moves across the window.
    // A subclass that overrides update must call this one to keep that.
    for (auto& sound : _sounds)
        AudioMgr::singleton()->setSoundVolumeWithID(unsigned(sound.second->getSid()), getVolByPos());
}

bool ViewNode::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    if (!isVisibleWithAncestors())
        return false;
    engine::Vec2 p = convertTouchToNodeSpace(touch);
    return engine::Rect(engine::Vec2(), getContentSize()).containsPoint(p);
}

void ViewNode::onTouchCancelled(engine::Touch* touch, engine::Event* event)
{
    // A subclass that overrides only onTouchEnded gets cancelled touches there too.
    onTouchEnded(touch, event);
}

// Layout hooks

bool ViewNode::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    std::string type = engine::typeNameOf(this);
    // The part may stand anywhere in the name, so "m_particle_3" fills slot 3. A number above 19
    // is logged and falls through to the checks below instead of claiming the member.
    if (target == this && name.find("particle_") != std::string::npos) {
        int slot = slotAfter(name, "particle_");
        if (slot >= 0 && slot <= 19) {
            auto* particle = dynamic_cast<engine::ParticleSystem*>(node);
            ENGINE_ASSERT(particle, "particle slot member is no particle system");
            if (particle) {
                // The new particle is retained before the old one is released, so assigning the
                // same particle to its slot twice cannot destroy it.
                particle->retain();
                auto it = _particles.find(slot);
                if (it != _particles.end()) {
                    it->second->release();
                    it->second = particle;
                } else {
                    _particles[slot] = particle;
                }
            }
            return true;
        }
        OutputString(OUTPUT_WARNING, 8, "'%s' particle[%d] out of range.", type.c_str(), slot);
    }
    if (target == this && name.find("sound_") != std::string::npos) {
        int slot = slotAfter(name, "sound_");
        // Ten slots, the same range that the "sound_" timeline callbacks accept. addSound keeps
        // its own keys out of it.
        if (slot >= 0 && slot <= 9) {
            auto* sound = dynamic_cast<SoundNode*>(node);
            ENGINE_ASSERT(sound, "sound slot member is no sound node");
            if (sound) {
                sound->retain();
                auto it = _sounds.find(slot);
                if (it != _sounds.end()) {
                    it->second->release();
                    it->second = sound;
                } else {
                    _sounds[slot] = sound;
                }
            }
            return true;
        }
        OutputString(OUTPUT_WARNING, 8, "'%s' sound[%d] out of range.", type.c_str(), slot);
    }
    if (target != this)
        return false;
    // Here the whole name must match: "spine_1" to "spine_3" fill indexes 0 to 2.
    for (int i = 0; i < 3; ++i)
        if (name == StringWithFormat("spine_%d", i + 1)) {
            _spine[i] = dynamic_cast<SpineNode*>(node);
            ENGINE_ASSERT(_spine[i], "spine slot member is no SpineNode");
            return true;
        }
    return false;
}

bool ViewNode::onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value)
{
    if (target != this)
        return false;
    if (name == "clip") {
        setClipChildren(value.asBool());
        return true;
    }
    if (name == "switch") {
        // The property's value is not looked at; its presence alone ties the visibility to the
        // global switch.
        setVisible(s_switch_effect);
        return true;
    }
    if (name == "camera") {
        // Only stored for now; onAniamtionMgrLoaded applies it. A mask of 0 counts as not set.
        _camera_mask = unsigned(value.asInt());
        return true;
    }
    // Properties without a meaning here are kept for later use, yet the answer is false, so the
    // caller sees them as not handled.
    _custom_values[name] = value;
    return false;
}

engine::MenuHandler ViewNode::onResolveMenuSelector(engine::Ref*, const std::string&)
{
    return nullptr;
}

engine::ControlHandler ViewNode::onResolveControlSelector(engine::Ref*, const std::string&)
{
    return nullptr;
}

engine::TimelineCallback ViewNode::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    if (target != this)
        return nullptr;
    if (name == "OpenEnd" || name == "onOpenEnd")
        return [this](const std::string& n) { onOpenEnd(n); };
    if (name == "CloseEnd" || name == "onCloseEnd")
        return [this](const std::string& n) { onCloseEnd(n); };
    std::string type = engine::typeNameOf(this);
    // The closures below look up the slot when the timeline fires, not now, so a member assigned
    // or replaced after this call is still found. Callbacks reach slots 0 to 9 only; particles in
    // slots 10 to 19 answer to the tag and "all" forms.
    int n = numberAfter(name, "onParticle", 0, 9);
    if (n >= 0)
        return [this, n](const std::string&) {
            engine::ParticleSystem* particle = getParticleSlot(n);
            if (particle)
                particle->resetSystem();
            else
                OutputString(OUTPUT_WARNING, 8, "'%s' on particle[%d] null.", engine::typeNameOf(this).c_str(), n);
        };
    n = numberAfter(name, "offParticle", 0, 9);
    if (n >= 0)
        return [this, n](const std::string&) {
            engine::ParticleSystem* particle = getParticleSlot(n);
            if (particle)
                particle->stopSystem();
            else
                OutputString(OUTPUT_WARNING, 8, "'%s' off particle[%d] null.", engine::typeNameOf(this).c_str(), n);
        };
    // The first pass tries the off name, the second the on name. Only particles in the opposite
    // state are touched, so "onParticleTag1003" starts the idle particles with tag 1003 and does
    // not restart those already running.
    for (int on = 0; on < 2; ++on) {
        n = numberAfter(name, on ? "onParticleTag" : "offParticleTag", 1000, 1009);
        if (n >= 0)
            return [this, n, on](const std::string&) {
                forEachParticle([n, on](engine::ParticleSystem* particle) {
                    if (particle->getTag() == n && particle->isActive() != bool(on)) {
                        if (on)
                            particle->resetSystem();
                        else
                            particle->stopSystem();
                    }
                    return true;
                });
            };
    }
    // A bare "offParticle" gets this far because numberAfter answers -1 when no digits follow the
    // prefix.
    if (name == "offParticleAll" || name == "offParticle")
        return [this](const std::string&) {
            forEachParticle([](engine::ParticleSystem* particle) {
                particle->stopSystem();
                return true;
            });
        };
    n = numberAfter(name, "sound_", 0, 9);
    if (n >= 0)
        return [this, n](const std::string&) {
            if (SoundNode* sound = getSoundSlot(n))
                playSoundByNode(sound);
        };
    // Five numbers belong to each of the three spines. "spine_8" gives (8-1)/5 = 1 and (8-1)%5 =
    // 2: the second spine plays entry 2, the second animation of its list.
    n = numberAfter(name, "spine_", 1, 15);
    if (n >= 0)
        return [this, n](const std::string&) { playSpineSlot((n - 1) / 5, (n - 1) % 5); };
    return nullptr;
}

// Takes si from 0 to 2. Entry 0 plays the spine's default animation, entries 1 to 4 the first four
// of its list, and an entry past the end of the list plays nothing.
void ViewNode::playSpineSlot(int si, int entry)
{
    SpineNode* spine = _spine[si];
    if (entry == 0) {
        if (spine)
            spine->spineAnimate(0, spine->getDefAnim(), spine->getLoop(), -1.0f);
        return;
    }
    MYLIB_CHECK_RETURN_VOID(_spine[si]);
    std::vector<std::string> anims = spine->getAnims();
    if (std::size_t(entry - 1) < anims.size())
        spine->spineAnimate(0, anims[std::size_t(entry - 1)], spine->getLoop(), -1.0f);
}

void ViewNode::onNodeLoaded(engine::Node*, engine::NodeLoader*) { }

void ViewNode::onAniamtionMgrLoaded(engine::Node*, engine::TimelineManager* manager)
{
    if (_camera_mask != 0)
        setCameraMask((unsigned short)_camera_mask, true);
    // The manager is stored before the user object is cleared, since findAnimationMgr falls back
    // on that object and would otherwise find nothing in between. layout() comes last, so an
    // override can already run timelines.
    setAnimationMgr(manager);
    setUserObject(nullptr);
    layout();
}

void ViewNode::layout() { }

void ViewNode::setAnimationMgr(engine::TimelineManager* manager)
{
    if (manager == _animation_mgr)
        return;
    engine::assignRef(_animation_mgr, manager);
}

// Timelines

engine::TimelineManager* ViewNode::findAnimationMgr() const
{
    if (_animation_mgr)
        return _animation_mgr;
    // Serves a view whose manager was never handed to setAnimationMgr but hangs on it as user
    // object. A user object of another type gives null.
    return dynamic_cast<engine::TimelineManager*>(getUserObject());
}

void ViewNode::runAnimation(const char* name)
{
    engine::TimelineManager* am = findAnimationMgr();
    MYLIB_CHECK_RETURN_VOID(am);
    MYLIB_CHECK_RETURN_VOID(name && name[0] != 0);
    // This is the difference from runAnimationCover: a timeline that is already the running one
    // goes on undisturbed, where the other starts it again.
    if (am->getRunningTimelineName() == name)
        return;
    runAnimationCover(name);
}

void ViewNode::runAnimationCover(const char* name)
{
    engine::TimelineManager* am = findAnimationMgr();
    MYLIB_CHECK_RETURN_VOID(am);
    MYLIB_CHECK_RETURN_VOID(name && name[0] != 0);
    if (am->hasTimeline(name))
        am->runTimeline(name, 0);
    else
        // A view embedded in another layout was not read under a name of its own: its timelines'
        // layout names it.
        OutputString(OUTPUT_WARNING, 8, "'%s, %s' has no animation '%s'", engine::typeNameOf(this).c_str(),
            (_ccb_file_name.empty() ? am->getDocumentName() : _ccb_file_name).c_str(), name);
}

void ViewNode::runAnimationByIndex(int index)
{
    engine::TimelineManager* am = findAnimationMgr();
    MYLIB_CHECK_RETURN_VOID(am);
    std::vector<std::string> names = am->getTimelineNames();
    // The index counts in the order of getTimelineNames(), and an index out of range is ignored
    // without a log line.
    if (index >= 0 && index < int(names.size()) && am->getRunningTimelineName() != names[std::size_t(index)])
        am->runTimelineByIndex(index, 0);
}

void ViewNode::runAnimationCoverByIndex(int index)
{
    engine::TimelineManager* am = findAnimationMgr();
    MYLIB_CHECK_RETURN_VOID(am);
    if (index >= 0 && index < int(am->getTimelineCount()))
        am->runTimelineByIndex(index, 0);
}

void ViewNode::randAnimate()
{
    engine::TimelineManager* am = findAnimationMgr();
    MYLIB_CHECK_RETURN_VOID(am);
    std::size_t n = am->getTimelineCount();
    // The test also guards the modulo, which must not divide by zero when the manager has no
    // timelines.
    if (n >= 1)
        am->runTimelineByIndex(int(engine::arc4random() % n), 0);
}

std::string ViewNode::getRunningAnimation() const
{
    engine::TimelineManager* am = findAnimationMgr();
    return am ? am->getRunningTimelineName() : std::string();
}

bool ViewNode::isClosing() const
{
    // A hidden view is not closing, even if its manager still names "close" as the running
    // timeline.
    return isVisible() && getRunningAnimation() == "close";
}

int ViewNode::getAnimationCount() const
{
    engine::TimelineManager* am = findAnimationMgr();
    return am ? int(am->getTimelineCount()) : 0;
}

bool ViewNode::hasAnimation(const char* name) const
{
    engine::TimelineManager* am = findAnimationMgr();
    MYLIB_CHECK_RETURN(am, false);
    return name && am->hasTimeline(name);
}

void ViewNode::animate(const char* name)
{
    runAnimationCover(name);
}

// Open and close

void ViewNode::open()
{
    if (_open_function) {
        // The hook is called through a copy, so it may replace or clear _open_function while it
        // runs. It comes before the timeline starts and before the view is made visible.
        std::function<void()> f = _open_function;
        f();
    }
    runAnimation("open");
    setVisible(true);
}

void ViewNode::close()
{
    if (!isVisible())
        return;
    if (_close_function) {
        std::function<void()> f = _close_function;
        f();
    }
    // With a "close" timeline the view stays visible while it plays, and the timeline has to call
    // "CloseEnd" or "onCloseEnd" at its end to reach removeOrHide. Without one the view goes at
    // once.
    if (hasAnimation("close")) {
        runAnimation("close");
        return;
    }
    removeOrHide();
}

void ViewNode::removeOrHide()
{
    if (_auto_remove) {
        // The parent may hold the last reference, so this one keeps the object alive through its
        // own removal. After the release the view may be gone, and nothing below may touch a
        // member.
        retain();
        removeFromParent();
        release();
    } else {
        setVisible(false);
    }
}

void ViewNode::onOpenEnd(const std::string&) { }

void ViewNode::onCloseEnd(const std::string&)
{
    // Holds the view until the end function has returned. That function is copied out first and
    // runs after the view is removed or hidden, so it may open the next view or set a new end
    // function.
    retain();
    std::function<void()> end = _close_end_function;
    removeOrHide();
    if (end)
        end();
    release();
}

// Helpers

engine::Node* ViewNode::delayAction(float seconds, const std::function<void()>& function)
{
    // The action runs on a child of its own, so it does not mix with the view's actions. Removing
    // the returned carrier early is the way to cancel the call.
    engine::Node* carrier = engine::Node::create();
    carrier->runAction(
        engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create([function, carrier] {
            if (function)
                function();
            // This comes last because the carrier owns the action, and the action owns this
            // closure and the function in it.
            carrier->removeFromParent();
        }),
            nullptr));
    addChild(carrier);
    return carrier;
}

engine::Node* ViewNode::runSequence(engine::FiniteTimeAction* first, ...)
{
    std::vector<engine::FiniteTimeAction*> actions;
    va_list args;
    va_start(args, first);
    // The argument list must end with a null pointer, as in runSequence(a, b, nullptr), or the
    // loop reads past the arguments. A null first argument leaves only the action that removes the
    // carrier.
    for (engine::FiniteTimeAction* a = first; a; a = va_arg(args, engine::FiniteTimeAction*))
        actions.push_back(a);
    va_end(args);
    engine::Node* carrier = engine::Node::create();
    actions.push_back(engine::CallFunc::create([carrier] { carrier->removeFromParent(); }));
    carrier->runAction(engine::Sequence::createWithVector(actions));
    addChild(carrier);
    return carrier;
}

engine::ParticleSystem* ViewNode::getParticleSlot(int slot) const
{
    auto it = _particles.find(slot);
    return it == _particles.end() ? nullptr : it->second;
}

SoundNode* ViewNode::getSoundSlot(int slot) const
{
    auto it = _sounds.find(slot);
    return it == _sounds.end() ? nullptr : it->second;
}

void ViewNode::forEachParticle(const std::function<bool(engine::ParticleSystem*)>& function)
{
    // Walks a copy of the map, so the function may change the slots. The copy takes no references,
    // and a false result ends the walk.
    std::map<int, engine::ParticleSystem*> particles(_particles);
    for (auto& entry : particles)
        if (!function(entry.second))
            return;
}

void ViewNode::setAllParticlesPosition(const engine::Vec2& position)
{
    for (auto& entry : _particles)
        entry.second->setPosition(position);
}

void ViewNode::playSoundByNode(SoundNode* sound)
{
    if (!sound)
        return;
    // A looping sound is started once, and later calls leave it playing; one that does not loop is
    // started on each call and gets a new id.
    if (!sound->getLoop() || !sound->getIsLoaded()) {
        unsigned id = AudioMgr::singleton()->playSound("media/sound/" + sound->getSoundName(), sound->getLoop(),
            sound->getSoundPriority(), 0, 0, sound->getRate(), 0, 1.0f);
        sound->setSid(int(id));
        // Set at once, so the sound does not stay at its starting volume until the next update.
        AudioMgr::singleton()->setSoundVolumeWithID(id, getVolByPos());
    }
    sound->setIsLoaded(true);
}

void ViewNode::addSound(SoundNode* sound)
{
    if (!sound)
        return;
    // Keys 0 to 9 belong to the layout's "sound_" slots, so smaller ids are skipped and an added
    // sound never replaces one of those.
    unsigned id = newIncID();
    while (id < 10)
        id = newIncID();
    sound->retain();
    auto it = _sounds.find(int(id));
    if (it != _sounds.end()) {
        it->second->release();
        it->second = sound;
    } else {
        _sounds[int(id)] = sound;
    }
}

SoundNode* ViewNode::getSoundByName(const std::string& name) const
{
    for (auto& entry : _sounds)
        if (entry.second->getName() == name)
            return entry.second;
    return nullptr;
}

void ViewNode::stopAllSound()
{
    for (auto& entry : _sounds)
        AudioMgr::singleton()->stopSoundWithID(unsigned(entry.second->getSid()));
}

float ViewNode::getVolByPos() const
{
    // Volume depends on the horizontal world position alone. In a window 1000 wide c is 500: x =
    // 500 gives 1, x = 1000 gives 1 - 500/1250 = 0.6, x = 250 gives 1250/1750, about 0.71, and x =
    // -250 gives 1 - 750/1250 = 0.4. From x = 1750 on, the result is held at 0.
    float c = engine::Director::getInstance()->getWinSize().width / 2;
    if (c <= 0)
        return 1;
    float x = getParent() ? getParent()->convertToWorldSpace(getPosition()).x : getPositionX();
    float v;
    if (x >= c)
        v = 1 - (x - c) / (2.5f * c);
    else if (x >= 0)
        v = (x + 2 * c) / (3.5f * c);
    else
        v = 1 - (c + std::fabs(x)) / (2.5f * c);
    return v < 0 ? 0 : v;
}

// Clipping

void ViewNode::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags)
{
    if (!_clip_children || !isVisible()) {
        Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The closures are made on the first clipped visit and keep that renderer, so later visits
    // must use the same one. They read the transform and the size when they run, not when they are
    // made.
    if (!_clip_begin_command.func) {
        _clip_begin_command.label = "clip";
        _clip_begin_command.func = [this, renderer] {
            engine::Vec2 a = _clip_transform.transformPoint(engine::Vec2());
            engine::Vec2 b
                = _clip_transform.transformPoint(engine::Vec2(getContentSize().width, getContentSize().height));
            _scissor_was_on = renderer->isScissorTestEnabled();
            renderer->setScissorTest(true);
            // fmin and fabs keep the rectangle's size positive when a negative scale swaps the two
            // corners.
            renderer->setScissorRect(
                engine::Rect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)));
        };
        _clip_end_command.label = "clip";
        _clip_end_command.func = [this, renderer] {
            // A scissor test that was on before this view stays on.
            if (!_scissor_was_on)
                renderer->setScissorTest(false);
        };
    }
    // The commands are members because the renderer gets their addresses and runs them later,
    // after visit has returned; the transform is stored for the same reason.
    _clip_transform = parentTransform * getNodeToParentTransform();
    _clip_begin_command.init(getGlobalZOrder());
    _clip_group_command.init(getGlobalZOrder());
    _clip_end_command.init(getGlobalZOrder());
    // The order matters: begin, group, end. What the children queue between pushGroup and popGroup
    // lands in the group, and so is drawn while the scissor is set.
    renderer->addCommand(&_clip_begin_command);
    renderer->addCommand(&_clip_group_command);
    renderer->pushGroup(&_clip_group_command);
    Layer::visit(renderer, parentTransform, parentFlags);
    renderer->popGroup();
    renderer->addCommand(&_clip_end_command);
}

void ViewNode::visitChildren(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags)
{
    sortAllChildren();
    for (engine::Node* child : getChildren())
        child->visit(renderer, transform, flags);
}

// Loaders

ViewNodeLoader* ViewNodeLoader::create()
{
    auto* loader = new ViewNodeLoader();
    loader->autorelease();
    return loader;
}

engine::Node* ViewNodeLoader::createNode(engine::Node*, engine::LayoutReader*)
{
    return ViewNode::create();
}

// Left empty on purpose of effect: a blend setting in the layout is taken and dropped for this
// kind of node.
void ViewNodeLoader::onHandlePropTypeBlendFunc(
    engine::Node*, engine::Node*, const std::string&, const engine::BlendFunc&, engine::LayoutReader*)
{
}

void LoadCCBLorderExt()
{
    // Must run before a layout that uses one of these names is read. Some names share a loader and
    // so create the same kind of node: "NewsButton" and "RichButton", "MyScrollView" and
    // "MyScrollLayer", "PageScrollView" and "PageScrollLayer".
    engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::getInstance();
    library->registerNodeLoader("ViewNode", ViewNodeLoader::create());
    library->registerNodeLoader("MyParticle", MyParticleLoader::create());
    library->registerNodeLoader("MyLabelTTF", MyLabelTTFLoader::create());
    library->registerNodeLoader("ClipNode", ClipNodeLoader::create());
    library->registerNodeLoader("ClipControlNode", ClipControlNodeLoader::create());
    library->registerNodeLoader("PUParticle", PUParticleLoader::create());
    library->registerNodeLoader("Spine", SpineNodeLoader::create());
    library->registerNodeLoader("EditBox", EditBoxLoader::create());
    library->registerNodeLoader("RichLabel", RichLabelLoader::create());
    library->registerNodeLoader("RichButton", RichButtonLoader::create());
    library->registerNodeLoader("NewsButton", RichButtonLoader::create());
    library->registerNodeLoader("CheckButton", CheckButtonLoader::create());
    library->registerNodeLoader("RadioButton", RadioButtonLoader::create());
    library->registerNodeLoader("MyScrollLayer", MyScrollLayerLoader::create());
    library->registerNodeLoader("PageScrollLayer", PageScrollLayerLoader::create());
    library->registerNodeLoader("EffectNode", EffectNodeLoader::create());
    library->registerNodeLoader("BillBoard", BillBoardLoader::create());
    library->registerNodeLoader("AnimSprite3D", AnimSprite3DLoader::create());
    library->registerNodeLoader("CCBSystem", CCBSystemLoader::create());
    library->registerNodeLoader("SoundNode", SoundNodeLoader::create());
    library->registerNodeLoader("ShowNode", ShowNodeLoader::create());
    library->registerNodeLoader("MyScrollView", MyScrollLayerLoader::create());
    library->registerNodeLoader("PageScrollView", PageScrollLayerLoader::create());
}
