// The base of every screen, panel, pop-up, list cell and most widgets: a layer that a layout file
// fills through the reader's hooks (named members, custom properties, timeline callbacks, control
// selectors, the end of loading). It plays its layout's timelines by name ("open", "close"), opens
// and closes, keeps particle, sound and skeleton slots that timeline callbacks drive, can clip its
// children to its box, and joins the process-wide table of named views while it is in the scene,
// where its per-frame update runs (the widgets' motions are stepped there).
// The table holds a reference on every node in it. LoadCCBLorderExt registers the toolkit's node
// kinds with the reader's shared loader library.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <type_traits>

#include "engine/actions.h"
#include "engine/layoutreader.h"
#include "engine/log.h"
#include "engine/particle.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "mylib/common/output.h"

class SoundNode;
class SpineNode;

class ViewNode : public engine::Layer,
                 public engine::MemberAssigner,
                 public engine::SelectorResolver,
                 public engine::LoadListener
{
public:
    static ViewNode* create();
    // Reads a view from a layout file ("ccb/ui/loading") with an owner for its members; none when
    // nothing is read or the root is no ViewNode.
    static ViewNode* createFromCCB(const std::string& file, engine::Ref* owner);
    // The steps of every view class's own createFromCCB, with its class name in the check.
    template <class T> static T* createFromCCBAs(const std::string& file, engine::Ref* owner, const char* className);

    ~ViewNode() override;
    bool init() override;
    void setName(const std::string& name) override;
    void onEnter() override;
    void onExit() override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;
    void update(float dt) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // The reader's hooks.
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    void onAniamtionMgrLoaded(engine::Node* node, engine::TimelineManager* manager) override;
    bool onAssignCustomProperty(engine::Ref* target, const std::string& name, const engine::Value& value) override;

    // Draws the children without the view itself (the render effects draw a subtree with it).
    virtual void visitChildren(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags);
    virtual void layout();
    virtual void open();
    virtual void close();
    virtual void animate(const char* name);
    virtual void onOpenEnd(const std::string& name);
    virtual void onCloseEnd(const std::string& name);
    virtual const std::string& getCCBFileName() const { return _ccb_file_name; }
    virtual void setCCBFileName(const std::string& file) { _ccb_file_name = file; }
    virtual const std::map<std::string, engine::Value>& getCustomValues() const { return _custom_values; }
    virtual void setCustomValues(const std::map<std::string, engine::Value>& values) { _custom_values = values; }
    virtual bool getAutoRemove() const { return _auto_remove; }
    virtual void setAutoRemove(bool on) { _auto_remove = on; }
    virtual bool getClipChildren() const { return _clip_children; }
    virtual void setClipChildren(bool on) { _clip_children = on; }
    virtual engine::TimelineManager* getAnimationMgr() const { return _animation_mgr; }
    virtual void setAnimationMgr(engine::TimelineManager* manager);
    virtual const std::function<void()>& getOpenFunction() const { return _open_function; }
    virtual void setOpenFunction(const std::function<void()>& f) { _open_function = f; }
    virtual const std::function<void()>& getCloseFunction() const { return _close_function; }
    virtual void setCloseFunction(const std::function<void()>& f) { _close_function = f; }
    virtual const std::function<void()>& getCloseEndFunction() const { return _close_end_function; }
    virtual void setCloseEndFunction(const std::function<void()>& f) { _close_end_function = f; }

    // Timelines.
    void runAnimation(const char* name);
    void runAnimation(const std::string& name) { runAnimation(name.c_str()); }
    void runAnimationCover(const char* name);
    void runAnimationCover(const std::string& name) { runAnimationCover(name.c_str()); }
    void runAnimationByIndex(int index);
    void runAnimationCoverByIndex(int index);
    void randAnimate();
    std::string getRunningAnimation() const;
    // Shown and playing its "close" timeline: taps on it should no longer act.
    bool isClosing() const;
    int getAnimationCount() const;
    bool hasAnimation(const char* name) const;
    bool hasAnimation(const std::string& name) const { return hasAnimation(name.c_str()); }

    // Runs the function once after the delay, on a carrier child that removes itself.
    engine::Node* delayAction(float seconds, const std::function<void()>& function);
    // Runs the finite actions one after another on a carrier child; the list ends with a null entry.
    engine::Node* runSequence(engine::FiniteTimeAction* first, ...);

    void forEachParticle(const std::function<bool(engine::ParticleSystem*)>& function);
    void setAllParticlesPosition(const engine::Vec2& position);
    void playSoundByNode(SoundNode* sound);
    void addSound(SoundNode* sound);
    SoundNode* getSoundByName(const std::string& name) const;
    void stopAllSound();
    float getVolByPos() const;
    SpineNode* getSpineSlot(int slot) const { return slot >= 1 && slot <= 3 ? _spine[slot - 1] : nullptr; }
    engine::ParticleSystem* getParticleSlot(int slot) const;
    SoundNode* getSoundSlot(int slot) const;

    // The table of named views.
    static bool addManagedNode(engine::Node* node);
    static bool removeManagedNode(engine::Node* node);
    static engine::Node* getManagedNode(const std::string& name);

    static bool getSwitchEffect();
    static void setSwitchEffect(bool on);

protected:
    engine::TimelineManager* findAnimationMgr() const;
    void removeOrHide();
    void playSpineSlot(int slot, int entry);

    std::string _ccb_file_name;
    std::map<std::string, engine::Value> _custom_values;
    bool _auto_remove = false;
    bool _clip_children = false;
    engine::TimelineManager* _animation_mgr = nullptr;
    std::function<void()> _open_function;
    std::function<void()> _close_function;
    std::function<void()> _close_end_function;
    std::map<int, engine::ParticleSystem*> _particles;
    std::map<int, SoundNode*> _sounds;
    engine::CustomCommand _clip_begin_command;
    engine::CustomCommand _clip_end_command;
    engine::GroupCommand _clip_group_command;
    bool _scissor_was_on = false;
    SpineNode* _spine[3] = { nullptr, nullptr, nullptr };
    unsigned _camera_mask = 0;
    engine::Mat4 _clip_transform;
};

template <class T> T* ViewNode::createFromCCBAs(const std::string& file, engine::Ref* owner, const char* className)
{
    engine::LayoutReader reader(engine::NodeLoaderLibrary::getInstance());
    engine::Node* root = reader.readNodeGraphFromFile(file, owner);
    if (!root)
        return nullptr;
    T* typed = dynamic_cast<T*>(root);
    if (!typed)
        OutputString(OUTPUT_ERROR, 15, "ccb '%s' mismatch class '%s'", file.c_str(), className);
    if (auto* view = dynamic_cast<ViewNode*>(root))
        view->setCCBFileName(file);
    return typed;
}

class ViewNodeLoader : public engine::LayerLoader
{
public:
    static ViewNodeLoader* create();
    engine::Node* createNode(engine::Node* parent, engine::LayoutReader* reader) override;
    void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent, const std::string& name,
        const engine::BlendFunc& value, engine::LayoutReader* reader) override;
};

// Binds a layout member of the field's kind; a missing node or one of another kind leaves the field
// empty and writes an assertion line naming the place of the binding.
#define VIEW_BIND_MEMBER(field, node, name)                                                                            \
    do {                                                                                                               \
        field = dynamic_cast<std::remove_reference_t<decltype(field)>>(node);                                          \
        ENGINE_ASSERT(field, name);                                                                                    \
    } while (0)

// One frame of the widgets' eased motions: the value moves the fraction of its remaining distance
// to the target, or onto the target when within the snap distance.
inline float easeToward(float value, float target, float fraction, float snap)
{
    float d = target - value;
    return (d <= snap && d >= -snap) ? target : value + d * fraction;
}

// A loader whose nodes are made by the class's own create step; the layout kinds of the toolkit
// derive their loaders from it.
template <class T, class Base = ViewNodeLoader> class NodeLoaderOf : public Base
{
public:
    engine::Node* createNode(engine::Node*, engine::LayoutReader*) override { return T::create(); }
};

template <class L> L* createLoader()
{
    L* loader = new L();
    loader->autorelease();
    return loader;
}

// Registers the toolkit's own node kinds with the layout reader's shared loader library; called
// once by the core library's start-up.
void LoadCCBLorderExt();
