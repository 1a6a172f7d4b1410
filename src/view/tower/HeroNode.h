// The model of a hero: the player's hero on the floor and in the hub, camp and result screens, the
// hero being created and other players' heroes. All heroes share one skeleton whose part images are
// chosen at run time: the body values choose the body parts and the nine equipment slots (or the
// costume pieces shown in their place) the equipment parts, hidden slots, dye colours and attached
// effect layouts. It re-dresses itself on "C_EQUIPMENT_CHANGE" for its hero, varies its attacks and
// rests at random, plays the weapon's hit sounds and lies down in its own death loop.
#pragma once

#include <vector>

#include "src/view/tower/UnitNode.h"

class Hero;

class HeroNode : public UnitNode
{
public:
    static constexpr int kEquipmentSlots = 9;

    // A null hero gives an undressed node without index key, for the caller to dress.
    static HeroNode* createWithHero(Hero* hero);

    void onEnter() override;
    void onExit() override;
    void onAnimationComplete(int track, int loops) override;
    void onAnimationEvent(int track, const std::string& name, int number, float real, const std::string& text) override;
    UnitAnimate getAnimateWithState() override;
    void relaxAnimate() override;
    void dieAnimate() override;
    void showPopupDialog(const std::string& text, float seconds) override;

    virtual bool initWithHero(Hero* hero);
    virtual void msg_C_EQUIPMENT_CHANGE(unsigned msg, engine::Ref* payload);

    void updateEquipmentsShow();
    // Nine equipment template ids (0 nothing), slot 0 (the weapon) first; a null list does nothing.
    void updateEquipmentsShowWithID(const std::vector<unsigned>* ids);
    void thumpAnimate();

    // The body values of a hero as the dressing takes them.
    static std::vector<int> bodyValuesOf(Hero* hero);
};
