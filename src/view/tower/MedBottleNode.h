// The potion bottle button of the tower scene: a button that shows how full it is (the potions held
// against the limit), a clock sweep while drinking cools down, a cork that stays open while found
// potions fly towards it, and a flash when one lands. The scene sets its tag and click handler; the
// bottle itself does not talk to the model.
#pragma once

#include "mylib/component/EffectNode.h"
#include "mylib/component/RichButton.h"

class MedBottleNode : public RichButton
{
public:
    static MedBottleNode* create();
    static MedBottleNode* createFromCCB(const std::string& file, engine::Ref* owner);

    virtual int getCount() const { return _count; }
    virtual void setCount(int n) { _count = n; }
    virtual int getMaxCount() const { return _max_count; }
    virtual void setMaxCount(int n) { _max_count = n; }
    virtual float getCDTime() const { return _cd_time; }
    virtual void setCDTime(float t) { _cd_time = t; }
    virtual float getCDElapsed() const { return _cd_elapsed; }
    virtual void setCDElapsed(float t) { _cd_elapsed = t; }
    virtual engine::Node* getObtainNode() const { return _obtain_node; }
    virtual void setObtainNode(engine::Node* node) { _obtain_node = node; }

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Starts a cooldown of that length; 0 or less leaves the bottle idle.
    void coldBottle(float seconds);
    // The potions held; the liquid shows them against the limit, never more than full.
    void changeCount(int n);
    void addCount(int n);
    void openCork();
    void closeCork();
    // Flashes hit node i (0 or 1), both below 0; above 1 nothing.
    void hit(int i);

    // The fill the liquid shows, 0 to 1.
    float getFill() const { return _fill; }
    int getCorkCount() const { return _cork_count; }
    bool isCooling() const { return _cd_elapsed < _cd_time; }

private:
    int _count = 0;
    int _max_count = 1;
    float _cd_time = 0;
    float _cd_elapsed = 0;
    engine::Node* _obtain_node = nullptr;
    int _cork_count = 0;
    engine::Node* _value_node_0 = nullptr;
    engine::Node* _value_node_1 = nullptr;
    ViewNode* _cork_node = nullptr;
    ViewNode* _hit_nodes[2] = {};
    EffectNode* _cd_node = nullptr;
    float _fill = 0;
};

class MedBottleNodeLoader : public NodeLoaderOf<MedBottleNode>
{
public:
    static MedBottleNodeLoader* create() { return createLoader<MedBottleNodeLoader>(); }
};
