/*
 * Fills the two kinds of skill button from a skill's template and the numbers handed in or read
 * from the hero. Both look the template up through the same helper and fall back to an empty look
 * when there is none. The fight button asks the hero for the mana cost and current mana itself,
 * whereas the learning button is given its levels by the caller. Nothing here listens for changes,
 * so the owner must call the update methods again when mana, level or cooldown change.
 */
#include "src/view/tower/SkillButton.h"

#include <algorithm>

#include "mylib/common/msgcenter.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"

namespace
{

const engine::Color3B kCostRed(230, 65, 5);
const engine::Color3B kFontLabel(149, 113, 69);
const engine::Color3B kRaisedGreen(90, 190, 0);
const char* const kEmptyImage = "image/empty.png";

// Id 0 stands for "no skill" and gives null without a lookup, so callers need a single null test
// for both an empty slot and an unknown id.
SkillTemplate* skillTemplate(unsigned skillID)
{
    return skillID ? EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID) : nullptr;
}

// Labels are optional in a layout; a missing one is skipped.
void setLabel(engine::Label* label, const std::string& text)
{
    if (label)
        label->setString(text);
}

} // namespace

SkillButton* SkillButton::create()
{
    return engine::createWithInit<SkillButton>();
}

bool SkillButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "eff_root") {
            VIEW_BIND_MEMBER(_eff_root, node, "eff_root");
            return true;
        }
        if (name == "mp_cost_label") {
            VIEW_BIND_MEMBER(_mp_cost_label, node, "mp_cost_label");
            return true;
        }
    }
    return RichButton::onAssignMember(target, name, node);
}

engine::MenuHandler SkillButton::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveMenuSelector(target, name);
}

engine::TimelineCallback SkillButton::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveTimelineCallback(target, name);
}

engine::ControlHandler SkillButton::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return RichButton::onResolveControlSelector(target, name);
}

void SkillButton::updateWithSkillID(unsigned skillID)
{
    // The id is stored even when no template is found, so getSkillID() returns what was asked for
    // rather than what is shown.
    setSkillID(skillID);
    SkillTemplate* temp = skillTemplate(skillID);
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!temp || !player) {
        setImage(kEmptyImage);
        setLabel(_mp_cost_label, "");
        // Hides a sweep left over from the skill shown before. The normal path below does not show
        // it again; setCooldownProgress() does that.
        if (_eff_root)
            _eff_root->setVisible(false);
        return;
    }
    const int cost = player->getFinMPCost(skillID);
    setImage(temp->getIconName());
    if (_mp_cost_label) {
        _mp_cost_label->setString(StringWithFormat("%d", cost));
        // Mana equal to the cost is enough: with a cost of 30, 30 mana keeps the normal colour and
        // 29 turns it red. The colour is decided at this call only.
        _mp_cost_label->setColor(player->getCurMP() < cost ? kCostRed : kFontLabel);
    }
}

void SkillButton::updateWithUnitSkill(HeroSkill* skill)
{
    // A null skill empties the button: id 0 selects the empty image and the key goes back to 0.
    updateWithSkillID(skill ? skill->getSkillID() : 0);
    setIndexKey(skill ? skill->getIndexKey() : 0);
}

void SkillButton::setCooldownProgress(float progress)
{
    if (!_eff_root)
        return;
    // A ready skill shows no sweep at all.
    _eff_root->setVisible(progress < 1.0f);
    _eff_root->setClock(progress);
}

LearnSkillButton* LearnSkillButton::create()
{
    return engine::createWithInit<LearnSkillButton>();
}

LearnSkillButton* LearnSkillButton::createFromCCB(const std::string& file, engine::Ref* owner)
{
    return createFromCCBAs<LearnSkillButton>(file, owner, "LearnSkillButton");
}

bool LearnSkillButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "cd_label") {
            VIEW_BIND_MEMBER(_cd_label, node, "cd_label");
            return true;
        }
        if (name == "level_root") {
            _level_root = node;
            ENGINE_ASSERT(node, "level_root");
            return true;
        }
        if (name == "level_bar") {
            _level_bar = node;
            ENGINE_ASSERT(node, "level_bar");
            return true;
        }
        if (name == "level_label") {
            VIEW_BIND_MEMBER(_level_label, node, "level_label");
            return true;
        }
    }
    return RadioButton::onAssignMember(target, name, node);
}

engine::MenuHandler LearnSkillButton::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return RadioButton::onResolveMenuSelector(target, name);
}

engine::TimelineCallback LearnSkillButton::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return RadioButton::onResolveTimelineCallback(target, name);
}

engine::ControlHandler LearnSkillButton::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return RadioButton::onResolveControlSelector(target, name);
}

void LearnSkillButton::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    RadioButton::onExit();
}

void LearnSkillButton::updateWithSkillID(unsigned skillID, int base, int level)
{
    SkillTemplate* temp = skillTemplate(skillID);
    if (!temp) {
        setImage(kEmptyImage);
        setText("");
        setText2("");
        setRichText("");
        setLabel(_cd_label, "");
        setLabel(_level_label, "");
        if (_level_root)
            _level_root->setVisible(false);
        return;
    }
    setImage(temp->getIconName());
    setText(temp->getName());
    // This is the template's own mana cost, not the hero's final cost that SkillButton shows.
    setText2(StringWithFormat("%d", temp->_mana_cost));
    // Levels 0 and 1 both use the text of level 1, so a skill not yet learned still describes what
    // it would do.
    setRichText(SkillMgr::singleton()->getSkillDescription(skillID, level < 2 ? 1 : level));
    setLabel(_cd_label, StringWithFormat("%.1f", double(temp->_cooldown)));
    if (_level_root)
        _level_root->setVisible(base > 0);
    if (_level_bar) {
        // A skill whose data give it no maximum level draws a full bar rather than dividing by 0.
        const float share = temp->_max_level > 0 ? float(level) / float(temp->_max_level) : 1.0f;
        _level_bar->setScaleX(std::max(0.0f, std::min(share, 1.0f)));
    }
    if (_level_label) {
        // The learned level decides whether a number appears, while the number itself is the
        // raised level: base 3 with level 4 shows a green "4", base 3 with level 3 a white one.
        if (base < 1) {
            _level_label->setString("");
        } else {
            _level_label->setString(StringWithFormat("%d", level));
            _level_label->setColor(base < level ? kRaisedGreen : engine::Color3B::WHITE);
        }
    }
}

engine::Node* LearnSkillButton::getFireDestNode()
{
    // The whole button serves as the target when the layout has no level root, so the result is
    // never null.
    return _level_root ? _level_root : this;
}
