/*
 * Shows a pet's skills on a fixed set of slot buttons. The frame asks the pet about each slot in
 * turn, and the answer decides whether the button shows the skill itself or a locked look with the
 * pet's message. Buttons and their parts are bound by name from the layout, and any that are
 * absent are skipped.
 */
#include "src/view/pets/PetSkillFrame.h"

#include <cstdio>

#include "mylib/common/tools.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/skill/SkillTemplate.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Pet.h"

bool PetSkillButton::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        if (name == "icon") {
            VIEW_BIND_MEMBER(_icon, node, "icon");
            return true;
        }
        if (name == "type_icon") {
            VIEW_BIND_MEMBER(_type_icon, node, "type_icon");
            return true;
        }
        if (name == "name") {
            VIEW_BIND_MEMBER(_name, node, "name");
            return true;
        }
        if (name == "desc") {
            VIEW_BIND_MEMBER(_desc, node, "desc");
            return true;
        }
    }
    return RichButton::onAssignMember(target, name, node);
}

// The level picks the description text; the frame passes the pet's star for it. Without a template
// for the skill the button stays as it was.
void PetSkillButton::showSkillContent(int level, unsigned skillID)
{
    auto* temp = EntityMgr::singleton()->getTemplate<SkillTemplate>(skillID);
    if (!temp)
        return;
    const std::string desc = SkillMgr::singleton()->getSkillDescription(skillID, level);
    // The picture goes both to the button's own image and to the separate icon sprite, which a
    // layout may lack.
    setImage(temp->getIconName());
    if (_icon)
        _icon->setTexture(temp->getIconName());
    if (_name)
        _name->setString(temp->getName());
    if (_desc)
        _desc->setString(desc);
    // Only the two pet skill types have a badge; any other type gives null and leaves the badge
    // parts untouched.
    const char* badge = temp->getType() == SKILL_TYPE_PET_A ? "icon-8-1-1.png"
        : temp->getType() == SKILL_TYPE_PET_B                ? "icon-8-1-2.png"
                                                             : nullptr;
    if (badge) {
        setImage2Frame(badge);
        if (_type_icon)
            _type_icon->setSpriteFrame(std::string(badge));
    }
}

void PetSkillButton::showLockSkill(const std::string& message)
{
    setImage("image/icon/skill-000002.png");
    if (_icon)
        _icon->setTexture("image/icon/skill-000002.png");
    // Blanks both badge parts, so that no badge from a skill shown earlier stays on the locked
    // slot.
    setImage2("image/empty.png");
    if (_type_icon)
        _type_icon->setTexture("image/empty.png");
    if (_name)
        _name->setString(NewLocalStringMgr::singleton()->getString("story_910004"));
    if (_desc)
        _desc->setString(message);
}

bool PetSkillFrame::onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node)
{
    if (target == this) {
        for (int i = 0; i < kSlots; ++i) {
            char member[16];
            // Slot 2 is looked up as "pet_skill_2", so the number in the layout name is the index
            // in _buttons.
            std::snprintf(member, sizeof member, "pet_skill_%d", i);
            if (name == member) {
                VIEW_BIND_MEMBER(_buttons[i], node, member);
                return true;
            }
        }
    }
    return ViewNode::onAssignMember(target, name, node);
}

engine::MenuHandler PetSkillFrame::onResolveMenuSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveMenuSelector(target, name);
}

engine::TimelineCallback PetSkillFrame::onResolveTimelineCallback(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveTimelineCallback(target, name);
}

engine::ControlHandler PetSkillFrame::onResolveControlSelector(engine::Ref* target, const std::string& name)
{
    return ViewNode::onResolveControlSelector(target, name);
}

void PetSkillFrame::layout()
{
    ViewNode::layout();
    for (int i = 0; i < kSlots; ++i)
        if (_buttons[i])
            _buttons[i]->setTag(i);
}

void PetSkillFrame::showPetSkill(Pet* pet)
{
    if (!pet)
        return;
    for (int i = 0; i < kSlots; ++i) {
        // Declared inside the loop so that no id or message carries over from the previous slot.
        unsigned skillID = 0;
        std::string message;
        const int answer = pet->checkSkillAvailability(i, &skillID, &message);
        if (!_buttons[i])
            continue;
        // An answer of 0 shows the skill, 274 the locked look with the message just filled in; any
        // other answer leaves the button unchanged.
        if (answer == 0)
            _buttons[i]->showSkillContent(pet->getStar(), skillID);
        else if (answer == 274)
            _buttons[i]->showLockSkill(message);
    }
}
