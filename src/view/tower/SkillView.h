// The hero's skill tree and the learning panel of one skill group. The tree shows the 24 groups as
// cells with their icons, learned levels and the lines to the groups they depend on, the free skill
// points, and buttons to close, reset every skill and switch to the bag; touching a group opens its
// learning panel once enough points are spent. The panel offers up to six skills of the group as
// radio buttons and learns or upgrades the checked one, flying a point from the points display to it.
#pragma once

#include <functional>

#include "engine/label.h"
#include "mylib/common/behavior.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/ViewNode.h"
#include "src/view/tower/SkillButton.h"

constexpr int SKILL_GROUP_COUNT = 24;
constexpr int LEARN_SKILL_MAX = 6;

class SkillCell : public ViewNode
{
public:
    static SkillCell* create();

    void onExit() override;
    void layout() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    virtual int getGroup() const { return _group; }
    virtual void setGroup(int group) { _group = group; }
    virtual bool getLearned() const { return _learned; }
    virtual const std::function<void(int)>& getClickCall() const { return _click_call; }
    virtual void setClickCall(const std::function<void(int)>& f) { _click_call = f; }

    void updateWithGroup(int group);
    engine::Node* getConditionMark(int i) const { return i >= 0 && i < 2 ? _cond_marks[i] : nullptr; }
    engine::Node* getConditionLine(int i) const { return i >= 0 && i < 2 ? _cond_lines[i] : nullptr; }
    RichButton* getButton() const { return _button; }
    engine::Label* getLevelLabel() const { return _level_label; }

private:
    int _group = 0;
    bool _learned = false;
    std::function<void(int)> _click_call;
    engine::Node* _root = nullptr;
    engine::Node* _cond_marks[2] = {};
    engine::Node* _cond_lines[2] = {};
    RichButton* _button = nullptr;
    engine::Node* _level_root = nullptr;
    engine::Label* _level_label = nullptr;
};

class SkillView : public ViewNode
{
public:
    static SkillView* create();
    static SkillView* createFromCCB(const std::string& file, engine::Ref* owner);

    SkillView();
    ~SkillView() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void layout() override;
    void open() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    virtual void msg_C_PLAYER_ATTRIB_CHANGE(unsigned msg, engine::Ref* payload);
    virtual void msg_C_LEARN_SKILL(unsigned msg, engine::Ref* payload);
    virtual void msg_C_UPGRADE_SKILL(unsigned msg, engine::Ref* payload);
    virtual void msg_C_RESET_SKILL(unsigned msg, engine::Ref* payload);

    void updateContent();
    // The click of a cell: the group's learning panel, or why it cannot open yet.
    void openGroup(int group);
    void setPackButtonEnabled(bool on);

    SkillCell* getCell(int i) const { return i >= 0 && i < SKILL_GROUP_COUNT ? _cells[i] : nullptr; }
    engine::Label* getPointLabel() const { return _point_label; }
    // The button back to the bag; it carries no view name, since the camp beside the tree has its own.
    RichButton* getPackButton() const { return _pack_button; }

private:
    void flyPointFrom(SkillCell* cell);

    BehaviorChain* _chain = nullptr;
    RichButton* _close_button = nullptr;
    RichButton* _reset_button = nullptr;
    RichButton* _pack_button = nullptr;
    engine::Label* _point_label = nullptr;
    SkillCell* _cells[SKILL_GROUP_COUNT] = {};
};

class LearnSkillView : public ViewNode
{
public:
    static LearnSkillView* create();
    // The panel of the group, laid out for its number of skills (at most six); a group without
    // skills gives an empty panel.
    static LearnSkillView* createWithGroup(int group);

    ~LearnSkillView() override;
    void onEnter() override;
    void onExit() override;
    void close() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;

    virtual void msg_C_POPUP_BACK(unsigned msg, engine::Ref* payload);

    void updateWithGroup(int group);
    // Flies the learning effect from the points display to the button.
    void skillAnimate(LearnSkillButton* button);

    int getGroup() const { return _group; }
    LearnSkillButton* getSkillButton(int i) const { return i >= 0 && i < LEARN_SKILL_MAX ? _buttons[i] : nullptr; }
    RadioGroup* getRadioGroup() const { return _radio; }

private:
    void act(bool learn);

    int _group = 0;
    RichButton* _ok_button = nullptr;
    RichButton* _up_button = nullptr;
    engine::Label* _point_label = nullptr;
    engine::Node* _fire_root = nullptr;
    engine::Node* _skill_roots[LEARN_SKILL_MAX] = {};
    LearnSkillButton* _buttons[LEARN_SKILL_MAX] = {};
    RadioGroup* _radio = nullptr; // retained
};

class SkillCellLoader : public NodeLoaderOf<SkillCell>
{
};
class SkillViewLoader : public NodeLoaderOf<SkillView>
{
};
class LearnSkillViewLoader : public NodeLoaderOf<LearnSkillView>
{
};
