// The pet hall: a full screen with the hero beside the contract slot. A contract item from the bag
// summons a pet into the slot; the list button opens the owned pets, the info button the character
// panel, and the back button returns to the camp at the end of the close timeline. It keeps the
// screen base's bar and obtain effects. Members belong to the layout's tree; the character panel,
// made at the first info tap, lives as long as the hall.
#pragma once

#include <string>

#include "mylib/component/RichButton.h"
#include "src/view/frame/BackView.h"

class HeroNode;
class Item;
class MainInfoView;
class Pet;

// The contract slot: the first contract item of the bag, or the empty slot, and while a summon
// plays the summoned pet's model in its pet root.
class SummonButton : public RichButton
{
public:
    ~SummonButton() override;
    void onExit() override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;

    // A contract item, or the empty (disabled) slot for null.
    void updateWithContract(Item* item);
    // The pet's model in the pet root; null empties the root.
    void updatePet(Pet* pet);

    virtual unsigned getContractID() const { return _contract_id; }
    virtual void setContractID(unsigned id) { _contract_id = id; }
    engine::Node* getPetRoot() const { return _pet_root; }

private:
    unsigned _contract_id = 0;
    engine::Node* _pet_root = nullptr;
};

class LobbyView : public BackView
{
public:
    static constexpr unsigned kSummonVeilBit = 4096;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool onAssignMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler onResolveMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::TimelineCallback onResolveTimelineCallback(engine::Ref* target, const std::string& name) override;
    engine::ControlHandler onResolveControlSelector(engine::Ref* target, const std::string& name) override;
    void layout() override;
    void onCloseEnd(const std::string& name) override;
    engine::Node* findEntityWithIK(unsigned ik) override;

    virtual void msg_C_PACKAGE_CHANGE(unsigned msg, engine::Ref* payload);

    void updateSummonContent();

    SummonButton* getSummonButton() const { return _summon_button; }
    MainInfoView* getInfoView() const { return _info_view; }
    HeroNode* getHeroNode() const { return _hero; }

private:
    void onInfo();
    void onSummon();
    void onList();
    void turnHero(int direction);

    RichButton* _back_button = nullptr;
    RichButton* _info_button = nullptr;
    RichButton* _list_button = nullptr;
    engine::Node* _hero_root = nullptr;
    SummonButton* _summon_button = nullptr;
    HeroNode* _hero = nullptr;
    MainInfoView* _info_view = nullptr;
    // The pending end of a summon, dropped when the hall leaves the scene.
    engine::Node* _summon_end = nullptr;
};
