// The two panels the pet detail opens inside itself. The feeding panel lists the bag's foods ten
// to a page, lets the player pick up to ten, previews their experience and gold and feeds them to
// the pet; the evolution panel shows the pet with one more star (model, level cap, attributes and
// skills) and the gold, and evolves it. Both hand their results back through calls the detail
// sets. The feeding panel keeps index keys, never items, and holds the selection highlight.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/label.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class Item;
class PetSkillButton;
class PropItem;

class PetUpgradeView : public ViewNode
{
public:
    static constexpr int kCells = 10;
    static constexpr std::size_t kMaxSelection = 10;

    using ExpChangeCall = std::function<void(int exp)>;
    using UpgradeCall = std::function<void(int levels, int expBefore, int expAfter)>;

    ~PetUpgradeView() override;
    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void close() override;
    // The panel's own buttons, which carry no view name since it opens over the pet's detail with its
    // buttons of the same names.
    RichButton* getUpgradeButton() const { return _upgrade_button; }
    RichButton* getCloseButton() const { return _close_button; }

    virtual unsigned getPetID() const { return _pet_id; }
    virtual void setPetID(unsigned id) { _pet_id = id; }
    virtual const ExpChangeCall& getExpChangeCall() const { return _exp_change_call; }
    virtual void setExpChangeCall(const ExpChangeCall& call) { _exp_change_call = call; }
    virtual const UpgradeCall& getUpgradeCall() const { return _upgrade_call; }
    virtual void setUpgradeCall(const UpgradeCall& call) { _upgrade_call = call; }

    // Collects the bag's foods again and empties the selection.
    void resetFoods();
    // Picks foods in bag order until the pet's remaining need is covered, ten at most.
    void autoFill();
    void updateContent();
    // The panel sits over the detail: it takes the back key before it, at the pop-ups' level.
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

    int getPage() const { return _page; }
    int getPageCount() const;
    const std::vector<unsigned>& getFoods() const { return _foods; }
    const std::set<unsigned>& getSelection() const { return _selection; }
    PropItem* getCell(int i) const { return i >= 0 && i < kCells ? _cells[i] : nullptr; }

private:
    void onCellTap(int i);
    void turnPage(int step);
    void onFeed();

    unsigned _pet_id = 0;
    ExpChangeCall _exp_change_call;
    UpgradeCall _upgrade_call;
    std::vector<unsigned> _foods;
    std::set<unsigned> _selection;
    int _page = 0;
    unsigned _focused = 0;
    ViewNode* _highlight = nullptr;

    RichButton* _close_button = nullptr;
    RichButton* _upgrade_button = nullptr;
    RichButton* _left_button = nullptr;
    RichButton* _right_button = nullptr;
    engine::Label* _page_label = nullptr;
    engine::Label* _item_name = nullptr;
    engine::Label* _item_exp = nullptr;
    engine::Label* _total_label = nullptr;
    RichLabel* _cost_label = nullptr;
    PropItem* _cells[kCells] = {};
};

// The evolution panel; a button in its layout's tree.
class PetEvolveView : public RichButton
{
public:
    static constexpr unsigned kEvolveVeilBit = 4096;
    static constexpr int kRows = 10;

    void onEnter() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    virtual const std::function<void()>& getEvolveCall() const { return _evolve_call; }
    virtual void setEvolveCall(const std::function<void()>& call) { _evolve_call = call; }

    // Fills the panel for the pet kind when it may evolve or lacks only gold.
    void updateContent(unsigned petID);
    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);
    unsigned getPetID() const { return _pet_id; }

private:
    void onEvolve();

    unsigned _pet_id = 0;
    std::function<void()> _evolve_call;
    RichButton* _close_button = nullptr;
    RichButton* _ok_button = nullptr;
    engine::Node* _pet_root = nullptr;
    engine::Label* _name = nullptr;
    RichLabel* _cost_label = nullptr;
    engine::Node* _stars[5] = {};
    engine::Node* _next_stars[5] = {};
    engine::Label* _values[kRows] = {};
    engine::Label* _next_values[kRows] = {};
    engine::Node* _arrows[kRows] = {};
    engine::Node* _skill_roots[5] = {};
    PetSkillButton* _skill_buttons[5] = {};
    engine::Node* _skill_new[5] = {};
    engine::Node* _skill_up[5] = {};
};
