/*
 * Shows the hero's skill tree and lets the player learn, upgrade and reset skills. SkillView gives
 * each cell a skill group, and each cell works out from the hero's learned skills whether it is
 * visible and what it shows. A tap on a cell leads through openGroup() to a LearnSkillView, which
 * sends the choice to GameController and updates its own buttons. The tree is refreshed
 * separately, by the messages it receives while on stage. Its behaviour chain holds back updates
 * that must wait for an animation.
 */
#include "src/view/tower/SkillView.h"

#include "engine/actions.h"
#include "engine/seams.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "mylib/component/FloatMessage.h"
#include "mylib/component/Spine.h"
#include "src/control/GameController.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Task.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/view/frame/MessageView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{
const engine::Color3B kGreen(90, 190, 0);
const engine::Color3B kRed(230, 65, 5);
const engine::Color3B kFontLabel(149, 113, 69);

// Callers must allow for null: they test the hero itself, or a learned skill id that only a
// present hero can give.
MyPlayer* hero()
{
    return GameController::singleton()->getMyPlayer();
}

void floatText(const std::string& text)
{
    FloatMessage::singleton()->add(text, 3.0f);
}

// A result code's text as a floating message; 0, 1 and 8 show nothing.
void showCode(int code)
{
    if (code != 0 && code != 1 && code != 8)
        floatText(NewLocalStringMgr::singleton()->getStringWithCode(code));
}

// The remainder runs from 0 to 100000, so both 0 and 1 can come up; 25000 gives 0.25.
float unitRandom()
{
    return float(engine::arc4random() % 100001) * 0.00001f;
}

// The skill point that flies from start to end in the view's space over 1 s, along a curve whose
// control points lie at the offsets from the start and from the end (each scaled by its own draw).
void flyPoint(ViewNode* view, const engine::Vec2& start, const engine::Vec2& end, const engine::Vec2& c1Base,
    const engine::Vec2& c1Spread, const engine::Vec2& c2Base, const engine::Vec2& c2Spread)
{
    ViewNode* effect = ViewNode::createFromCCB("ccb/object/uieffect-23-1", nullptr);
    if (!effect)
        return;
    // From here the effect looks after itself: the view holds it as a child and the action
    // sequence removes it at the end of the flight.
    effect->setAutoRemove(true);
    effect->setPosition(start);
    effect->randAnimate();
    view->addChild(effect);
    // Four separate draws let the x and y of both control points vary independently, so points
    // launched together spread out over different curves.
    const float r1 = unitRandom(), r2 = unitRandom(), r3 = unitRandom(), r4 = unitRandom();
    engine::BezierConfig curve;
    // The control points are absolute positions in the view. With a base of 100, a spread of 100
    // and a draw of 0.5, the first lies 150 to the side of the start.
    curve.controlPoint_1 = start + engine::Vec2(c1Base.x + c1Spread.x * r1, c1Base.y + c1Spread.y * r2);
    curve.controlPoint_2 = end + engine::Vec2(c2Base.x + c2Spread.x * r3, c2Base.y + c2Spread.y * r4);
    curve.endPosition = end;
    // The easing makes the point start slowly and speed up towards its target. RemoveSelf must
    // come after the curve, and the null pointer ends the argument list.
    effect->runAction(engine::Sequence::create(
        engine::EaseIn::create(engine::BezierTo::create(1.0f, curve), 3.0f), engine::RemoveSelf::create(), nullptr));
}

// A node's position is given in its parent's space, so the parent converts it to world space
// before it is brought into the target space. A node without a parent has its position taken as a
// world position.
engine::Vec2 positionIn(engine::Node* space, engine::Node* node)
{
    return space->convertToNodeSpace(
        node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition()) : node->getPosition());
}
} // namespace

// ---- cell --------------------------------------------------------------------------------------

SkillCell* SkillCell::create()
{
    return engine::createWithInit<SkillCell>();
}

void SkillCell::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

// Does nothing, not even the base class's layout; the click handler is set in updateWithGroup()
// instead.
void SkillCell::layout() { }

bool SkillCell::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < 2; ++i) {
            if (name == StringWithFormat("cond_root_%i", i)) {
                VIEW_BIND_MEMBER(_cond_marks[i], node, "cond_root_%i");
                return true;
            }
            if (name == StringWithFormat("line_node_%i", i)) {
                VIEW_BIND_MEMBER(_cond_lines[i], node, "line_node_%i");
                return true;
            }
        }
        // These two members are plain nodes and need no cast, so a table of names and addresses
        // can fill them; the typed members go through VIEW_BIND_MEMBER.
        const std::pair<const char*, engine::Node**> nodes[] = { { "root", &_root }, { "level_root", &_level_root } };
        for (const auto& n : nodes) {
            if (name == n.first) {
                *n.second = node;
                ENGINE_ASSERT(node, n.first);
                return true;
            }
        }
        if (name == "button") {
            VIEW_BIND_MEMBER(_button, node, "button");
            return true;
        }
        if (name == "level_label") {
            VIEW_BIND_MEMBER(_level_label, node, "level_label");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

// Decides first whether the cell is visible and which condition marks and lines it shows, then
// fills in the learned or the unlearned look. Groups are counted from 1, and a learned skill id of
// 0 means that the hero has nothing in the group.
void SkillCell::updateWithGroup(int group)
{
    MyPlayer* player = hero();
    _group = group;
    const unsigned own = player ? player->getOwnSkillIDWithGroup(group) : 0;
    SkillMgr* skills = SkillMgr::singleton();
    const std::vector<unsigned>& ids = skills->getSkillIDsWithGroup(group);
    const std::vector<int> conditions = ids.empty() ? std::vector<int>() : skills->getConditionWithGroup(group);
    // A group the skill table leaves empty has nothing to learn: its cell stays hidden.
    bool visible = !ids.empty();
    // A group without conditions is open from the start: it has no line leading to it, and its
    // marks appear once a skill of the group is learned.
    if (conditions.empty() && visible) {
        for (int i = 0; i < 2; ++i) {
            if (_cond_marks[i])
                _cond_marks[i]->setVisible(own != 0);
            if (_cond_lines[i])
                _cond_lines[i]->setVisible(false);
        }
    } else if (visible) {
        // One learned prerequisite is enough. The conditions are themselves group numbers: with
        // conditions 1 and 2 and only group 2 learned, the first line is hidden, the second is
        // shown and the cell becomes visible. Only the first two conditions are looked at,
        // matching the two marks and lines of a cell.
        visible = false;
        for (std::size_t i = 0; i < conditions.size() && i < 2; ++i) {
            const unsigned pre = player ? player->getOwnSkillIDWithGroup(conditions[i]) : 0;
            if (_cond_marks[i])
                _cond_marks[i]->setVisible(pre != 0 && own != 0);
            if (_cond_lines[i])
                _cond_lines[i]->setVisible(pre != 0);
            visible = visible || pre != 0;
        }
    }
    setVisible(visible);
    // A hidden cell must not count as learned, or a reset would send a skill point flying from it.
    if (!visible) {
        _learned = false;
        return;
    }
    if (own != 0) {
        int base = 0;
        // The hero cannot be null here, since own would then be 0. The call returns the level to
        // show and writes the learned one to base: with base 3 and level 5 the label reads "5" in
        // green.
        const int level = player->getFinSkillLevel(own, &base);
        _learned = true;
        if (_button)
            if (auto* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(own))
                _button->setImage(temp->getIconName());
        if (_level_root)
            _level_root->setVisible(true);
        if (_level_label) {
            _level_label->setString(StringWithFormat("%d", level));
            _level_label->setColor(base < level ? kGreen : engine::Color3B::WHITE);
        }
    } else {
        _learned = false;
        // With nothing learned, the type of the group's first skill stands for the whole group and
        // picks one of two general icons. Another type leaves the image as it was.
        if (!ids.empty() && _button) {
            auto* first = EntityMgr::singleton()->getTemplate<SkillTemplate>(ids.front());
            if (first && (first->getType() == SKILL_TYPE_FIGHT || first->getType() == SKILL_TYPE_EXPLORE))
                _button->setImage("image/icon/skill-000001.png");
            else if (first && first->getType() == SKILL_TYPE_PASSIVE)
                _button->setImage("image/icon/skill-000002.png");
        }
        if (_level_root)
            _level_root->setVisible(false);
    }
    // The handler reads the group and the callback at the tap, so the callback may be set after
    // this call, and a cell without one ignores the tap.
    if (_button)
        _button->setClickHandler([this](RichButton*) {
            if (_click_call)
                _click_call(_group);
        });
}

// ---- tree --------------------------------------------------------------------------------------

SkillView* SkillView::create()
{
    return engine::createWithInit<SkillView>();
}

SkillView* SkillView::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<SkillView>(file, owner, "SkillView");
}

// Creating the chain with new gives this view a reference of its own, which the destructor
// releases.
SkillView::SkillView()
    : _chain(new BehaviorChain())
{
}

SkillView::~SkillView()
{
    engine::safeRelease(_chain);
}

// The registrations and the scheduled update last from here to onExit(), which must undo both: a
// receiver left behind could still be called after the view is gone.
void SkillView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[]
        = { { "C_PLAYER_ATTRIB_CHANGE", msg_selector(SkillView::msg_C_PLAYER_ATTRIB_CHANGE) },
              { "C_LEARN_SKILL", msg_selector(SkillView::msg_C_LEARN_SKILL) },
              { "C_UPGRADE_SKILL", msg_selector(SkillView::msg_C_UPGRADE_SKILL) },
              { "C_RESET_SKILL", msg_selector(SkillView::msg_C_RESET_SKILL) } };
    addViewMessages(this, kHandlers);
    scheduleUpdate();
}

void SkillView::onExit()
{
    unscheduleUpdate();
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

void SkillView::update(float dt)
{
    ViewNode::update(dt);
    // Queued behaviours advance only through this call, so they stand still while the view is off
    // stage.
    _chain->update(dt);
}

bool SkillView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        // Cell names start at 0 but groups at 1: "skill_cell_0" shows group 1.
        for (int i = 0; i < SKILL_GROUP_COUNT; ++i) {
            if (name == StringWithFormat("skill_cell_%d", i)) {
                VIEW_BIND_MEMBER(_cells[i], node, "skill_cell_%d");
                return true;
            }
        }
        const std::pair<const char*, RichButton**> buttons[] = { { "close_button", &_close_button },
            { "reset_button", &_reset_button }, { "pack_button", &_pack_button } };
        for (const auto& b : buttons) {
            if (name == b.first) {
                *b.second = dynamic_cast<RichButton*>(node);
                ENGINE_ASSERT(*b.second, b.first);
                return true;
            }
        }
        if (name == "point_label") {
            VIEW_BIND_MEMBER(_point_label, node, "point_label");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

void SkillView::layout()
{
    ViewNode::layout();
    if (_close_button)
        _close_button->setClickHandler([this](RichButton*) { close(); });
    if (_reset_button) {
        // Skills cannot be reset from this button inside the tower. The state is read once, at
        // layout.
        _reset_button->setEnabledAutoGray(!GameController::singleton()->isInTower());
        _reset_button->setClickHandler([](RichButton*) {
            // The request goes out only from the confirm callback. The tree changes later, when
            // C_RESET_SKILL arrives.
            MessageView::showWithConfirmCancel(
                NewLocalStringMgr::singleton()->getString("package_035"), "",
                [] { GameController::singleton()->feedbackResetSkill(); }, nullptr, "", "", true);
        });
    }
    if (_pack_button)
        _pack_button->setClickHandler([](RichButton*) {
            // Only announces the switch from the skill page to the pack page; whoever receives the
            // message carries it out.
            engine::Dictionary* d = engine::Dictionary::create();
            d->setString("from", "skill");
            d->setString("to", "pack");
            MsgCenter::singleton()->postMsg(MsgMap::singleton()->getMsgNumber("C_MAIN_INFO_SWITCH"), d);
        });
    for (SkillCell* cell : _cells)
        if (cell)
            cell->setClickCall([this](int group) { openGroup(group); });
    updateContent();
}

void SkillView::openGroup(int group)
{
    // Valid groups end at SKILL_GROUP_COUNT; a higher number shows the text of code 99 and opens
    // nothing.
    if (group >= SKILL_GROUP_COUNT + 1) {
        floatText(NewLocalStringMgr::singleton()->getStringWithCode(99));
        return;
    }
    MyPlayer* player = hero();
    if (!player)
        return;
    const int required = SkillMgr::singleton()->getProficiencyWithGroup(group);
    const int used = player->getUsedSkillPoint();
    // A group opens by the points already spent, not by those available. If it requires 10, then
    // 10 spent points open the panel, while 7 show a message with the missing 3.
    if (used >= required) {
        LearnSkillView* panel = LearnSkillView::createWithGroup(group);
        if (!panel)
            return;
        // The panel becomes a child of this view, and the scripts are told only once it is in
        // place. LearnSkillView::close() sends the matching notice.
        panel->setAutoRemove(true);
        addChild(panel);
        ScriptMgr::singleton()->triggerOpenLearnSkill();
        return;
    }
    floatText(Task::formatText("package_033", { required - used }));
}

// Rebuilds the number and every bound cell from the hero's present state, so it can be called at
// any time and as often as needed.
void SkillView::updateContent()
{
    MyPlayer* player = hero();
    if (_point_label && player)
        _point_label->setString(StringWithFormat("%d", player->getAvailableSkillPoint()));
    for (int i = 0; i < SKILL_GROUP_COUNT; ++i)
        if (_cells[i])
            _cells[i]->updateWithGroup(i + 1);
}

void SkillView::open()
{
    ViewNode::open();
    // The hero may have changed while the view was closed.
    updateContent();
}

void SkillView::setPackButtonEnabled(bool on)
{
    if (_pack_button)
        _pack_button->setEnabledAutoGray(on);
}

void SkillView::msg_C_PLAYER_ATTRIB_CHANGE(unsigned, engine::Ref*)
{
    // The new number goes through the chain, not straight to the label. If it arrives while a
    // reset is waiting for its flying points, it is shown after that wait.
    _chain->append(BehaviorCall::create([this] {
        MyPlayer* player = hero();
        if (_point_label && player)
            _point_label->setString(StringWithFormat("%d", player->getAvailableSkillPoint()));
    }));
}

void SkillView::msg_C_LEARN_SKILL(unsigned, engine::Ref* payload)
{
    // A missing payload or one of another type gives null here and ends the handler, as does an
    // unknown skill id below.
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    auto* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(dict->uintForKey("sid"));
    MYLIB_CHECK_RETURN_VOID(temp);
    // Learning in one of these five groups plays an extra animation on the skeleton in slot 1,
    // followed by "normal": group 9 plays "skill-6". Other groups leave the skeleton alone.
    static const std::pair<int, const char*> kAnimations[]
        = { { 4, "skill-3" }, { 9, "skill-6" }, { 14, "skill-9" }, { 19, "skill-12" }, { 24, "skill-15" } };
    for (const auto& a : kAnimations)
        if (a.first == temp->_group && getSpineSlot(1))
            getSpineSlot(1)->spineAnimates(0, { a.second, "normal" }, true, 0);
    for (SkillCell* cell : _cells) {
        if (!cell)
            continue;
        if (ViewNode* effect = ViewNode::createFromCCB("ccb/object/uieffect-1-5", nullptr)) {
            effect->setAutoRemove(true);
            cell->addChild(effect);
        }
    }
    // Refreshes at once, without the chain. A cell that was waiting for this skill's group becomes
    // visible here.
    updateContent();
}

void SkillView::msg_C_UPGRADE_SKILL(unsigned, engine::Ref*)
{
    updateContent();
}

void SkillView::flyPointFrom(SkillCell* cell)
{
    if (!_point_label)
        return;
    // The first control point lies 100 to 200 in x and 120 to 240 in y from the cell, the second
    // at most 50 from the label on either axis. All points therefore end close together, whichever
    // cell they leave.
    flyPoint(this, positionIn(this, cell), positionIn(this, _point_label), engine::Vec2(100, 120),
        engine::Vec2(100, 120), engine::Vec2(0, 0), engine::Vec2(50, 50));
}

void SkillView::msg_C_RESET_SKILL(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    const int code = dict->intForKey("r");
    // Any code but 0 is shown as text, and the tree stays as it is.
    if (code != 0) {
        floatText(NewLocalStringMgr::singleton()->getStringWithCode(code));
        return;
    }
    // Must come before updateContent(), which clears the learned flags that choose the cells a
    // point flies from.
    for (SkillCell* cell : _cells)
        if (cell && cell->getLearned())
            flyPointFrom(cell);
    if (SpineNode* spine = getSpineSlot(1))
        spine->spineAnimates(0, { "refresh", "normal" }, true, 0);
    runAnimation("refresh");
    // The wait equals the 1 s flight of the points, so the cells and the number change when the
    // points arrive. Behaviours queued earlier run first.
    _chain->append(BehaviorSleep::create(1.0f));
    _chain->append(BehaviorCall::create([this] { updateContent(); }));
}

// ---- learning panel ------------------------------------------------------------------------------

LearnSkillView* LearnSkillView::create()
{
    return engine::createWithInit<LearnSkillView>();
}

// The number of skills picks the layout: three skills load "ccb/ui/skill-1-3", and more than
// LEARN_SKILL_MAX use the largest one. The result can be null when the layout cannot be loaded, so
// the caller must test it.
LearnSkillView* LearnSkillView::createWithGroup(int group)
{
    const std::vector<unsigned>& ids = SkillMgr::singleton()->getSkillIDsWithGroup(group);
    if (ids.empty())
        return create();
    const int count = std::min(int(ids.size()), LEARN_SKILL_MAX);
    LearnSkillView* panel
        = createFromCCBAs<LearnSkillView>(StringWithFormat("ccb/ui/skill-1-%d", count), nullptr, "LearnSkillView");
    if (panel)
        panel->updateWithGroup(group);
    return panel;
}

// Gives back the reference taken in updateWithGroup(); the pointer is still null if that never
// created the radio group.
LearnSkillView::~LearnSkillView()
{
    engine::safeRelease(_radio);
}

void LearnSkillView::onEnter()
{
    ViewNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_POPUP_BACK", msg_selector(LearnSkillView::msg_C_POPUP_BACK) } };
    addViewMessages(this, kHandlers);
}

void LearnSkillView::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    ViewNode::onExit();
}

bool LearnSkillView::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < LEARN_SKILL_MAX; ++i) {
            if (name == StringWithFormat("skill_root_%i", i)) {
                VIEW_BIND_MEMBER(_skill_roots[i], node, "skill_root_%i");
                return true;
            }
        }
        if (name == "ok_button") {
            VIEW_BIND_MEMBER(_ok_button, node, "ok_button");
            // The handlers are attached as soon as the buttons are bound. Both buttons lead to
            // act(), which differs only in the request it sends and in what follows a first
            // learning.
            if (_ok_button) {
                _ok_button->setText(NewLocalStringMgr::singleton()->getString("skill_learn"));
                _ok_button->setClickHandler([this](RichButton*) { act(true); });
            }
            return true;
        }
        if (name == "up_button") {
            VIEW_BIND_MEMBER(_up_button, node, "up_button");
            if (_up_button) {
                _up_button->setText(NewLocalStringMgr::singleton()->getString("skill_upgrade"));
                _up_button->setClickHandler([this](RichButton*) { act(false); });
            }
            return true;
        }
        if (name == "point_label") {
            VIEW_BIND_MEMBER(_point_label, node, "point_label");
            return true;
        }
        if (name == "fire_root") {
            VIEW_BIND_MEMBER(_fire_root, node, "fire_root");
            return true;
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::ControlHandler LearnSkillView::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    // The layout's close control ends in the same close() as the back key, so the scripts are told
    // either way.
    if (target == this && name == "onCloseEvent")
        return [this](engine::Ref*, engine::Control::EventType) { close(); };
    return ViewNode::onResolveControlSelector(target, name);
}

// Builds one radio button for each skill of the group and puts the panel in one of two states:
// choosing a first skill, or upgrading the one already learned.
void LearnSkillView::updateWithGroup(int group)
{
    MyPlayer* player = hero();
    if (!player)
        return;
    _group = group;
    const unsigned own = player->getOwnSkillIDWithGroup(group);
    // The radio group is created once and retained, because the panel needs it after this call:
    // act() asks it for the checked button.
    if (!_radio) {
        _radio = RadioGroup::create();
        _radio->retain();
    }
    const std::vector<unsigned>& ids = SkillMgr::singleton()->getSkillIDsWithGroup(group);
    const int count = std::min(int(ids.size()), LEARN_SKILL_MAX);
    for (int i = 0; i < count; ++i) {
        auto* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(ids[std::size_t(i)]);
        // A skipped skill leaves its place in _buttons null, so every later use of the array tests
        // for that.
        if (!temp || !_skill_roots[i])
            continue;
        const char* file = nullptr;
        if (temp->getType() == SKILL_TYPE_FIGHT || temp->getType() == SKILL_TYPE_EXPLORE)
            file = "ccb/object/button-32-1";
        else if (temp->getType() == SKILL_TYPE_PASSIVE)
            file = "ccb/object/button-32-2";
        if (!file)
            continue;
        LearnSkillButton* button = LearnSkillButton::createFromCCB(file, nullptr);
        if (!button)
            continue;
        int base = 0;
        const int level = player->getFinSkillLevel(temp->getID(), &base);
        _radio->addRadioButton(button);
        // The tag carries the skill id; act() reads it back to know what to learn or upgrade.
        button->setTag(int(temp->getID()));
        button->updateWithSkillID(temp->getID(), base, level);
        // A group allows one learned skill. If the hero owns 102 out of 101, 102 and 103, then 102
        // is checked and the other two are greyed out.
        if (own != 0) {
            if (temp->getID() == own)
                button->setChecked(true);
            else
                button->setEnabledAutoGray(false);
        }
        // Clears the place first, so filling the panel again does not stack a second button on the
        // old one.
        _skill_roots[i]->removeAllChildren();
        _skill_roots[i]->addChild(button);
        _buttons[i] = button;
    }
    // Checks the first choice in advance, so that the learn button has a skill to act on without a
    // tap.
    if (own == 0 && _buttons[0])
        _buttons[0]->setChecked(true);
    const int points = player->getAvailableSkillPoint();
    if (_point_label) {
        _point_label->setString(StringWithFormat("%d", points));
        _point_label->setColor(points > 0 ? kFontLabel : kRed);
    }
    if (_fire_root)
        _fire_root->setVisible(points > 0);
    // The learn and upgrade buttons exclude each other; the learned skill id decides which one is
    // visible.
    if (_ok_button)
        _ok_button->setVisible(own == 0);
    if (_up_button)
        _up_button->setVisible(own != 0);
}

// Sends the request for the checked skill and, on success, updates the panel itself instead of
// waiting for a message. The new level appears on the button only after the flying point has
// arrived.
void LearnSkillView::act(bool learn)
{
    auto* button = _radio ? dynamic_cast<LearnSkillButton*>(_radio->getCheckedButton()) : nullptr;
    MYLIB_CHECK_RETURN_VOID(button);
    const unsigned id = unsigned(button->getTag());
    GameController* controller = GameController::singleton();
    const int code = learn ? controller->feedbackLearnSkill(id) : controller->feedbackUpgradeSkill(id);
    // A refusal leaves the panel as it is, so the player can choose again.
    if (code != 0) {
        showCode(code);
        return;
    }
    if (learn) {
        // Gives the state that updateWithGroup() builds for a learned skill, but keeps the
        // existing buttons, since the animation and the delayed update below still use the checked
        // one.
        for (LearnSkillButton* b : _buttons)
            if (b)
                b->setEnabledAutoGray(unsigned(b->getTag()) == id);
        if (_ok_button)
            _ok_button->setVisible(false);
        if (_up_button)
            _up_button->setVisible(true);
    }
    MyPlayer* player = hero();
    if (!player)
        return;
    const int points = player->getAvailableSkillPoint();
    if (_point_label)
        _point_label->setString(StringWithFormat("%d", points));
    if (_fire_root)
        _fire_root->setVisible(points > 0);
    int base = 0;
    // The levels are read now and copied into the delayed call, so what appears after the flight
    // is the result of this request.
    const int level = player->getFinSkillLevel(id, &base);
    skillAnimate(button);
    // The button belongs to the panel: the delayed call goes with the panel when it leaves.
    delayAction(1.0f, [button, id, base, level] { button->updateWithSkillID(id, base, level); });
}

void LearnSkillView::skillAnimate(LearnSkillButton* button)
{
    // Without a button or a starting node the failure is reported and nothing flies; act() still
    // updates the button after its delay.
    if (!button || !_fire_root) {
        CheckFailed("node && bn", __FILE__, __func__, __LINE__);
        return;
    }
    // The flight starts at the fire root and ends at the button's level display. The first control
    // point is 160 to 280 away in x and between -200 and 0 in y: a draw of 0.5 gives -100.
    flyPoint(this, positionIn(this, _fire_root), positionIn(this, button->getFireDestNode()), engine::Vec2(160, -200),
        engine::Vec2(120, 200), engine::Vec2(0, -30), engine::Vec2(20, 30));
}

void LearnSkillView::msg_C_POPUP_BACK(unsigned, engine::Ref*)
{
    GameController* controller = GameController::singleton();
    // The shared response value lets one back press close one thing. A value of 20 or more means
    // that it has been taken, and a hidden panel leaves it for others. With a value of 10, this
    // panel sets 20 before closing, so receivers called later that make the same test ignore the
    // press.
    if (controller->getResponseBack() >= 20 || !isVisible())
        return;
    controller->setResponseBack(20);
    close();
}

void LearnSkillView::close()
{
    ViewNode::close();
    // The scripts hear of the closing after the base class has handled it.
    ScriptMgr::singleton()->triggerCloseLearnSkill();
}
