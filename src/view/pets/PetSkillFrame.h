// The five skill slots of one pet: each slot is a skill button showing the skill's icon, name, type
// badge and description at a level, or a locked slot telling the star at which it opens. The pet
// detail shows a pet's slots in the frame; the evolution panel uses the buttons alone for the
// skills at the next star. Members belong to the layout's tree.
#pragma once

#include <string>

#include "engine/label.h"
#include "engine/sprite.h"
#include "mylib/component/RichButton.h"
#include "mylib/component/RichLabel.h"
#include "mylib/component/ViewNode.h"

class Pet;

class PetSkillButton : public RichButton
{
public:
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void layout() override {}

    // The skill at the level; nothing changes for an id without a skill.
    void showSkillContent(int level, unsigned skillID);
    // A locked slot with the message.
    void showLockSkill(const std::string& message);

    engine::Sprite* getIcon() const { return _icon; }
    engine::Sprite* getTypeIcon() const { return _type_icon; }
    engine::Label* getNameLabel() const { return _name; }
    RichLabel* getDescLabel() const { return _desc; }

private:
    engine::Sprite* _icon = nullptr;
    engine::Sprite* _type_icon = nullptr;
    engine::Label* _name = nullptr;
    RichLabel* _desc = nullptr;
};

class PetSkillFrame : public ViewNode
{
public:
    static constexpr int kSlots = 5;

    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;

    // Open slots show their skill at the pet's star count, locked ones the star that opens them;
    // an empty slot is left as it is.
    void showPetSkill(Pet* pet);
    PetSkillButton* getButton(int slot) const { return slot >= 0 && slot < kSlots ? _buttons[slot] : nullptr; }

private:
    PetSkillButton* _buttons[kSlots] = {};
};
