// The panel of one owned pet: its model, name, stars, level and experience, the genes toward the
// next star, nine attribute bars, its skills or its story, and the buttons to make it the follower,
// to feed it and to evolve it; after a feeding it plays the level-up. The pet is named by its kind
// and looked up among the owned pets each time. Members belong to the layout's tree; the feeding
// and evolution panels are its children while open.
#pragma once

#include <string>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ShowNode.h"
#include "mylib/component/ViewNode.h"

class Pet;
class PetSkillFrame;

// The nine attributes the pet panels show, in the panels' row order.
struct PetStats {
    static constexpr int kCount = 9;
    int values[kCount] = {};
};

// The back key for a pet panel: true (the level taken) when the view is shown and the back-response
// level is below the panel's own; the caller then closes.
bool takePetBackKey(engine::Node* view, int level);

// The pet's stored attributes.
PetStats petStatsOf(Pet* pet);
// The attributes the pet's kind has at the star and level by the growth rule; zeros without a row.
PetStats petStatsAt(Pet* pet, int star, int level);

class PetDetailView : public ViewNode
{
public:
    static constexpr unsigned kLevelUpVeilBit = 4096;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void open() override;
    void close() override;
    void onOpenEnd(const std::string&) override {}

    virtual void msg_C_COMMON_BACK(unsigned msg, engine::Ref* payload);

    virtual unsigned getPetID() const { return _pet_id; }
    virtual void setPetID(unsigned id) { _pet_id = id; }

    // Fills the panel from the pet, the bars eased in when animated, the model rebuilt when asked.
    void updateWithPet(Pet* pet, bool animated, bool model);
    // The feeding panel's preview of the experience it would add (0 resets it).
    void previewExp(int added);
    // The level-up after a feeding: the bar fills level by level, then to the experience after.
    void playLevelUp(int gained, int expBefore, int expAfter);

    engine::Node* getLevelUpRoot() const { return _levelup_root; }
    engine::Node* getEvolveRoot() const { return _evolve_root; }
    PetSkillFrame* getSkillFrame() const { return _skill_frame; }

private:
    Pet* pet() const;
    void onFollow();
    void onFeed();
    void onEvolve();
    void levelUpStep(int fromLevel, int i);
    void setRows(const PetStats& stats, bool animated, bool withMax);

    unsigned _pet_id = 0;
    // While the level-up plays, the closing feeding panel's reset leaves the level label alone.
    bool _leveling = false;
    RichButton* _close_button = nullptr;
    RichButton* _upgrade_button = nullptr;
    RichButton* _evolve_button = nullptr;
    RichButton* _out_button = nullptr;
    RichButton* _switch_button = nullptr;
    engine::Label* _name = nullptr;
    engine::Label* _level = nullptr;
    engine::Node* _exp_bar = nullptr;
    engine::Label* _exp_value = nullptr;
    engine::Node* _exp_hint_root = nullptr;
    ViewNode* _exp_hint = nullptr;
    engine::Node* _star_bar = nullptr;
    engine::Label* _star_value = nullptr;
    ViewNode* _stars[5] = {};
    engine::Node* _pet_root = nullptr;
    engine::Node* _out_node = nullptr;
    engine::Node* _skill_root = nullptr;
    PetSkillFrame* _skill_frame = nullptr;
    engine::Node* _story_root = nullptr;
    ShowNode* _story_node = nullptr;
    engine::Node* _levelup_root = nullptr;
    engine::Node* _evolve_root = nullptr;
    engine::Node* _bars[PetStats::kCount] = {};
    engine::Node* _max_bars[PetStats::kCount] = {};
    engine::Label* _values[PetStats::kCount] = {};
};
