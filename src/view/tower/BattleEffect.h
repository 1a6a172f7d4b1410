// Short visual effects that are not part of a unit's own model: damage numbers, level-up and reward
// pop-ups, flashes, buff displays. An effect is a small tree read from a layout under "ccb/object/";
// the creator chooses where it is attached (a root type and a position type), when its call
// function and its chained next effects fire (a call time, or the layout's "onFire", "onHit",
// "onHold" callbacks) and the effect removes itself at its end: at the layout's "onEnd", or, for a
// layout without "onEnd", when its timelines have run out (an effect with nothing to play ends on
// the next frame). Effects are fire-and-forget: once started, the node they are attached to keeps
// them alive. Damage numbers, shown by the dozen, come from a pool of finished ones.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/GameAsset.h"

class Item;
class SpecialEffect;

// A node whose layout may shake the tower scene ("onShakeTower1" to "onShakeTower5").
class SceneEffectNode : public ViewNode
{
public:
    static SceneEffectNode* create();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
};

// The root of an effect's layout; it turns the layout's callbacks into the events of its effect.
class SubEffect : public SceneEffectNode
{
public:
    static SubEffect* create();

    virtual SpecialEffect* getRoot() const { return _root; }
    virtual void setRoot(SpecialEffect* root) { _root = root; }

    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    void onCloseEnd(const std::string& name) override;

protected:
    SpecialEffect* _root = nullptr; // not retained: the effect owns this node
};

// The damage-number layout ("ccb/object/damegefont").
class HitNode : public SubEffect
{
public:
    static HitNode* create();

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    void setReverse(bool reverse);
    void setNumberText(const std::string& text, const engine::Color4B& colour, float size);
    void setWordText(const std::string& text, const engine::Color4B& colour, float size);
    engine::Label* getNumberLabel() const { return _number_label; }
    engine::Label* getWordLabel() const { return _word_label; }
    // Keeps what the layout gave the parts and labels; restoreLayout puts it back.
    void keepLayout();
    void restoreLayout();

private:
    struct LabelLayout {
        std::string text;
        engine::Color4B colour;
        float size = 0;
    };
    engine::Node* _nodes[4] = {};
    engine::Label* _number_label = nullptr;
    engine::Label* _word_label = nullptr;
    float _layout_scale_x[4] = { 1, 1, 1, 1 };
    LabelLayout _number_layout;
    LabelLayout _word_layout;
};

class SpecialEffect : public ViewNode
{
public:
    static SpecialEffect* createWithCCB(const std::string& file);

    SpecialEffect();
    ~SpecialEffect() override;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void animate(const char* name) override;

    // Places the effect; false when no parent was found.
    virtual bool onStart();
    virtual void onRemove() { }
    virtual void msg_C_REMOVE_BATTLE_EFFECT(unsigned msg, engine::Ref* payload);
    virtual ViewNode* getActualNode() const { return _actual_node; }

    virtual unsigned getEffectID() const { return _effect_id; }
    virtual void setEffectID(unsigned id) { _effect_id = id; }
    virtual unsigned getSkillID() const { return _skill_id; }
    virtual void setSkillID(unsigned id) { _skill_id = id; }
    virtual const std::string& getRootType() const { return _root_type; }
    virtual void setRootType(const std::string& type) { _root_type = type; }
    virtual const std::string& getPosType() const { return _pos_type; }
    virtual void setPosType(const std::string& type) { _pos_type = type; }
    virtual unsigned getSourceIK() const { return _source_ik; }
    virtual void setSourceIK(unsigned ik) { _source_ik = ik; }
    virtual unsigned getTargetIK() const { return _target_ik; }
    virtual void setTargetIK(unsigned ik) { _target_ik = ik; }
    virtual int getShakeIntension() const { return _shake_intension; }
    virtual void setShakeIntension(int value) { _shake_intension = value; }
    virtual float getCallTime() const { return _call_time; }
    virtual void setCallTime(float seconds) { _call_time = seconds; }
    virtual const std::function<void()>& getCallFunc() const { return _call_func; }
    virtual void setCallFunc(const std::function<void()>& f) { _call_func = f; }
    virtual const std::function<void()>& getEndFunc() const { return _end_func; }
    virtual void setEndFunc(const std::function<void()>& f) { _end_func = f; }
    virtual const std::vector<SpecialEffect*>& getNextEffects() const { return _next_effects; }

    void setup(unsigned effectId, const std::string& rootType, const std::string& posType, unsigned sourceIK,
        unsigned targetIK);
    // Effects to start after this one; the list ends with a null pointer.
    void addNextEffects(SpecialEffect* first, ...);
    bool startEffect();
    void startNextEffects();
    void removeNextEffects();
    void callback();
    void end();
    void rotateToDestination(const engine::Vec2& point);

    // What the sub-effect's callbacks do.
    void onFireCallback();
    void onEndCallback();

protected:
    template <class T> static T* createTyped(const std::string& file);
    // Reads the layout with this effect as owner and adopts its SubEffect root.
    bool loadLayout(const std::string& file);
    // The placement steps shared by every kind.
    bool place();
    // An effect that nothing else would end (no "onEnd" in its layout, no layout) ends when its
    // timelines have run out.
    void watchForEnd();
    void failStart();

    ViewNode* _actual_node = nullptr;
    unsigned _effect_id = 0;
    unsigned _skill_id = 0;
    std::string _root_type;
    std::string _pos_type;
    unsigned _source_ik = 0;
    unsigned _target_ik = 0;
    int _shake_intension = 0;
    float _call_time = -1.0f;
    std::function<void()> _call_func;
    std::function<void()> _end_func;
    std::vector<SpecialEffect*> _next_effects; // retained
    bool _ended = false;
};

class WaitEffect : public SpecialEffect
{
public:
    static WaitEffect* create();

    void update(float dt) override;
    bool onStart() override;
    void onRemove() override;

    float getWaitTime() const { return _wait_time; }
    void setWaitTime(float seconds) { _wait_time = seconds; }
    float getElapsed() const { return _elapsed; }
    void setElapsed(float seconds) { _elapsed = seconds; }

private:
    float _wait_time = 0.0f;
    float _elapsed = 0.0f;
};

class HitEffect : public SpecialEffect
{
public:
    static HitEffect* createWithCCB(const std::string& file);

    bool onStart() override;
    const std::string& getPrefix() const { return _prefix; }
    void setPrefix(const std::string& prefix) { _prefix = prefix; }
    void setReverse(bool reverse);
    void setNumberText(const std::string& text, const engine::Color4B& colour, float size);
    void setWordText(const std::string& text, const engine::Color4B& colour, float size);
    // Makes a finished number (out of the scene) as its layout made it, to be set up and started
    // again; false for one still in the scene or without its layout.
    bool reuse();

private:
    HitNode* hitNode() const;
    std::string _prefix;
};

// The damage numbers of one scene: take() gives a number as its layout made it, a finished one
// when there is one, else one read anew; a number goes back to the pool when it ends. The pool holds
// the finished numbers; those on show hold only a weak link to it and go as usual when the pool is
// gone first.
class HitEffectPool
{
public:
    explicit HitEffectPool(const std::string& file);
    ~HitEffectPool();
    HitEffectPool(const HitEffectPool&) = delete;
    HitEffectPool& operator=(const HitEffectPool&) = delete;

    // Autoreleased, as from HitEffect::createWithCCB; its end function belongs to the pool.
    HitEffect* take();
    std::size_t getFinishedCount() const { return _finished->size(); }

private:
    std::string _file;
    std::shared_ptr<std::vector<HitEffect*>> _finished; // retained
};

class BuffEffect : public SpecialEffect
{
public:
    static BuffEffect* createWithCCB(const std::string& file);
    bool onStart() override;
};

class RewardEffect : public SpecialEffect
{
public:
    static RewardEffect* createWithCCB(const std::string& file);
    static RewardEffect* createWithAsset(int exp, int gold, int diamonds);
    static RewardEffect* createWithAsset(const GameAsset& asset);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    bool onStart() override;

    void setValues(int exp, int gold, int diamonds);
    void setAssetInfo(const GameAsset& asset);
    void setItemInfo(Item* item);

    engine::Label* getExpLabel() const { return _exp_label; }
    engine::Label* getGoldLabel() const { return _gold_label; }
    engine::Label* getDiamondLabel() const { return _diamond_label; }

private:
    engine::Label* _exp_label = nullptr;
    engine::Label* _gold_label = nullptr;
    engine::Label* _diamond_label = nullptr;
    engine::Node* _item_quality = nullptr;
    engine::Sprite* _item_icon = nullptr;
    engine::Sprite* _exp_icon = nullptr;
};

class SpriteUtils
{
public:
    static void setSpriteGray(engine::Sprite* sprite, bool gray);
};

class SceneEffectNodeLoader : public NodeLoaderOf<SceneEffectNode>
{
};
class SubEffectLoader : public NodeLoaderOf<SubEffect>
{
};
class HitNodeLoader : public NodeLoaderOf<HitNode>
{
};
