// The buttons that show one skill. SkillButton is a fight-skill button of the tower controls: the
// skill's icon, its mana cost (red while the hero's mana is too low) and a clock sweep while it cools
// down; its owner handles the tap. LearnSkillButton is one choice of the skill-learning panel: a
// radio button with the skill's icon, name, cost, cooldown, description and learned level.
#pragma once

#include "engine/label.h"
#include "mylib/component/EffectNode.h"
#include "mylib/component/RichButton.h"

class HeroSkill;

class SkillButton : public RichButton
{
public:
    static SkillButton* create();

    virtual unsigned getIndexKey() const { return _index_key; }
    virtual void setIndexKey(unsigned ik) { _index_key = ik; }
    virtual unsigned getSkillID() const { return _skill_id; }
    virtual void setSkillID(unsigned id) { _skill_id = id; }

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    // The skill's icon and the player's cost of it; id 0 or an unknown skill shows the empty image.
    void updateWithSkillID(unsigned skillID);
    void updateWithUnitSkill(HeroSkill* skill);
    // The cooldown's sweep, 1 when ready.
    void setCooldownProgress(float progress);

    // Members the tower layout binds into the button from outside it.
    void setLockNode(engine::Node* node) { _lock_node = node; }
    void setCostRoot(engine::Node* node) { _cost_root = node; }
    void setCostLabel(engine::Label* label) { _mp_cost_label = label; }
    engine::Label* getCostLabel() const { return _mp_cost_label; }
    EffectNode* getEffectRoot() const { return _eff_root; }

private:
    unsigned _index_key = 0;
    unsigned _skill_id = 0;
    EffectNode* _eff_root = nullptr;
    engine::Label* _mp_cost_label = nullptr;
    engine::Node* _lock_node = nullptr;
    engine::Node* _cost_root = nullptr;
};

class LearnSkillButton : public RadioButton
{
public:
    static LearnSkillButton* create();
    static LearnSkillButton* createFromCCB(const std::string& file, engine::Ref* owner);

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void onExit() override;

    // base: the learned level; level: with the equipment's bonuses.
    void updateWithSkillID(unsigned skillID, int base, int level);
    // Where the learning effect flies to.
    engine::Node* getFireDestNode();

    engine::Node* getLevelRoot() const { return _level_root; }
    engine::Node* getLevelBar() const { return _level_bar; }
    engine::Label* getLevelLabel() const { return _level_label; }
    engine::Label* getCooldownLabel() const { return _cd_label; }

private:
    engine::Label* _cd_label = nullptr;
    engine::Node* _level_root = nullptr;
    engine::Node* _level_bar = nullptr;
    engine::Label* _level_label = nullptr;
};

class SkillButtonLoader : public NodeLoaderOf<SkillButton>
{
public:
    static SkillButtonLoader* create() { return createLoader<SkillButtonLoader>(); }
};

class LearnSkillButtonLoader : public NodeLoaderOf<LearnSkillButton>
{
public:
    static LearnSkillButtonLoader* create() { return createLoader<LearnSkillButtonLoader>(); }
};
