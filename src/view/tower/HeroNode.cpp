/*
 * Builds and dresses a hero's model and chooses its animation names. Both initWithHero and the
 * equipment message apply the body values first and then call updateEquipmentsShow, which gathers
 * one template id per slot and hands the list to updateEquipmentsShowWithID for the actual
 * dressing. The node keeps its hero's index key and looks the entity up again at each use, so the
 * key must be set before dressing. The animation methods build clip names that end in the unit's
 * facing.
 */
#include "src/view/tower/HeroNode.h"

#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Hero.h"
#include "src/view/town/DialogView.h"
#include "src/view/frame/ViewMessages.h"

namespace
{

// The equipment template of an id, null for 0 or an id without template.
EquipmentTemplate* equipmentTemplate(unsigned id)
{
    return id == 0 ? nullptr : EntityMgr::singleton()->getTemplate<EquipmentTemplate>(id);
}

// Gives 0 for an empty slot and for an item without template, the value that the dressing code
// skips.
unsigned templateIdOf(Equipment* item)
{
    return item && item->getTemplate() ? item->getTemplateID() : 0;
}

} // namespace

HeroNode* HeroNode::createWithHero(Hero* hero)
{
    return engine::createWithInitFunction<HeroNode>([hero](HeroNode* node) { return node->initWithHero(hero); });
}

std::vector<int> HeroNode::bodyValuesOf(Hero* hero)
{
    if (!hero)
        return std::vector<int>();
    const int* values = hero->getBodySkins();
    // The values are copied into the vector, so the result stays usable whatever later happens to
    // the hero.
    return std::vector<int>(values, values + HERO_BODY_SKINS);
}

bool HeroNode::initWithHero(Hero* hero)
{
    if (!UnitNode::initWithFile("avatar/player-1", "avatar/empty", 1)) {
        CheckFailed("UnitNode::initWithFile(\"avatar/player-1\", \"avatar/empty\", 1)", __FILE__, __func__, __LINE__);
        return false;
    }
    if (!hero)
        return true;
    // The key has to come before the dressing: updateEquipmentsShow finds the hero through it, and
    // with key 0 each slot would come out empty.
    setIndexKey(hero->getIndexKey());
    updateBaseSkin(bodyValuesOf(hero));
    updateEquipmentsShow();
    animateWithState(true, 1);
    return true;
}

void HeroNode::onEnter()
{
    UnitNode::onEnter();
    static const ViewMessage kHandlers[] = { { "C_EQUIPMENT_CHANGE", msg_selector(HeroNode::msg_C_EQUIPMENT_CHANGE) } };
    addViewMessages(this, kHandlers);
}

void HeroNode::onExit()
{
    MsgCenter::singleton()->removeReceiver(this);
    UnitNode::onExit();
}

void HeroNode::msg_C_EQUIPMENT_CHANGE(unsigned, engine::Ref* payload)
{
    auto* dict = dynamic_cast<engine::Dictionary*>(payload);
    MYLIB_CHECK_RETURN_VOID(dict);
    unsigned ik = dict->uintForKey("ik");
    bool change = dict->boolForKey("change");
    // The message carries the key of one hero but can reach several of these nodes, so each one
    // ignores changes that are not its own.
    if (ik != getIndexKey() || !change)
        return;
    Hero* hero = EntityMgr::singleton()->getEntity<Hero>(ik);
    if (!hero)
        return;
    // Dressing only adds to the model and skips slots with id 0. Without this reset, the parts of
    // an item just taken off would stay visible.
    resetEquipments();
    updateBaseSkin(bodyValuesOf(hero));
    updateEquipmentsShow();
}

void HeroNode::updateEquipmentsShow()
{
    // Slots start at 0, so a node without key or with an unknown entity passes on a list that
    // dresses nothing.
    std::vector<unsigned> ids(kEquipmentSlots, 0);
    Entity* entity = getIndexKey() == 0 ? nullptr : EntityMgr::singleton()->findEntity(getIndexKey());
    // MyPlayer is tested first because only this branch considers costume pieces.
    if (auto* player = dynamic_cast<MyPlayer*>(entity)) {
        int page = player->getCurFashionPage();
        for (int slot = 0; slot < kEquipmentSlots; ++slot) {
            Equipment* fashion = player->getFashion(page, EquipType(slot));
            // The choice is made slot by slot. With costumes shown and a costume piece only in
            // slot 0, slot 0 takes the costume's id and slots 1 to 8 the worn equipment's. A
            // costume piece without template gives 0 and does not fall back to the worn item.
            if (fashion && player->getShowFashion())
                ids[std::size_t(slot)] = templateIdOf(fashion);
            else
                ids[std::size_t(slot)] = templateIdOf(player->getEquipmentWithType(EquipType(slot)));
        }
    } else if (auto* hero = dynamic_cast<Hero*>(entity)) {
        for (int slot = 0; slot < kEquipmentSlots; ++slot)
            ids[std::size_t(slot)] = templateIdOf(hero->getEquipmentWithType(EquipType(slot)));
    }
    updateEquipmentsShowWithID(&ids);
}

void HeroNode::updateEquipmentsShowWithID(const std::vector<unsigned>* ids)
{
    if (!ids)
        return;
    // Bounded by both the list and the slot count: a shorter list dresses fewer slots and surplus
    // entries are ignored.
    for (std::size_t slot = 0; slot < ids->size() && slot < std::size_t(kEquipmentSlots); ++slot) {
        EquipmentTemplate* temp = equipmentTemplate((*ids)[slot]);
        if (!temp)
            continue;
        batchChangeEquipments(temp->getModelID(), temp->getEquipParts());
        // Slots are handled in ascending order, so the parts and hidden slots of a later item are
        // applied after those of an earlier one and can affect the same places.
        batchSlotsVisible(temp->getHiddenSlots(), false);
        const DyeColor& dye = temp->getDyeColor();
        for (int dyeSlot : temp->getDyeSlots())
            setEquipmentColorWithSlot(unsigned(dyeSlot), engine::Color4F(dye.r, dye.g, dye.b, dye.a));
        for (auto& effect : temp->getEffectParts()) {
            // A missing skeleton slot drops just the effects meant for it, and a layout that fails
            // to load drops only itself; the rest of the item is still applied.
            engine::Node* slotNode = getSlotNode(effect.first);
            if (!slotNode)
                continue;
            for (const std::string& layout : effect.second) {
                ViewNode* view = ViewNode::createFromCCB(StringWithFormat("ccb/object/%s", layout.c_str()), nullptr);
                if (!view)
                    continue;
                slotNode->addChild(view);
                addEffectPartNode(view);
            }
        }
    }
}

UnitAnimate HeroNode::getAnimateWithState()
{
    UnitAnimate animate = UnitNode::getAnimateWithState();
    // Any clip the base class names with "attack" is replaced. The random bit plus 1 gives 1 or 2,
    // so a unit facing 3 gets "attack-1-3" or "attack-2-3"; without a unit the facing is 1. The
    // second half of the pair is kept as the base class set it.
    if (animate.first.compare(0, 6, "attack") == 0) {
        Unit* unit = findUnit();
        int d = unit ? clampedFacing(unit->getDirection()) : 1;
        animate.first = StringWithFormat("attack-%d-%d", int(engine::arc4random() & 1u) + 1, d);
    }
    return animate;
}

void HeroNode::relaxAnimate()
{
    Unit* unit = findUnit();
    if (!unit)
        return;
    int d = clampedFacing(unit->getDirection());
    // The remainder 0 to 2 plus 2 gives 2 to 4, so variant 1 is never the random rest. It is the
    // one queued after it: "stand-3-1" is followed by "stand-1-1".
    int rest = int(engine::arc4random() % 3 + 2);
    playOnStateTrack({ StringWithFormat("stand-%d-%d", rest, d), StringWithFormat("stand-1-%d", d) });
}

void HeroNode::dieAnimate()
{
    spineAnimates(3, { "death", "deathloop" }, true, 0);
}

void HeroNode::thumpAnimate()
{
    Unit* unit = findUnit();
    if (!unit)
        return;
    int d = clampedFacing(unit->getDirection());
    // Both swings come in a fixed order here, unlike the random choice in getAnimateWithState.
    playOnStateTrack({ StringWithFormat("attack-2-%d", d), StringWithFormat("attack-1-%d", d) });
}

void HeroNode::onAnimationComplete(int track, int loops)
{
    UnitNode::onAnimationComplete(track, loops);
}

void HeroNode::onAnimationEvent(int track, const std::string& name, int number, float real, const std::string& text)
{
    // The base class sees each event first, so its own handling runs even when no sound is played
    // below.
    UnitNode::onAnimationEvent(track, name, number, real, text);
    if (name != "hit")
        return;
    Hero* hero = getIndexKey() == 0 ? nullptr : EntityMgr::singleton()->getEntity<Hero>(getIndexKey());
    MYLIB_CHECK_RETURN_VOID(hero);
    Equipment* weapon = hero->getEquipmentWithType(EQUIP_WEAPON);
    EquipmentTemplate* temp = weapon ? weapon->getTemplate() : nullptr;
    // This also protects the random pick below, where an empty list would mean a remainder by
    // zero.
    if (!temp || temp->getHitSounds().empty())
        return;
    const std::vector<std::string>& sounds = temp->getHitSounds();
    const std::string& sound = sounds[engine::arc4random() % sounds.size()];
    AudioMgr::singleton()->playSound("media/sound/" + sound, false, 0, 0, 0, 1.0f, 0.0f, 1.0f);
}

void HeroNode::showPopupDialog(const std::string& text, float seconds)
{
    // An existing dialog is reused with the new text and time, so repeated calls do not stack
    // dialogs on the hero.
    if (_popup_dialog)
        _popup_dialog->show(text, seconds);
    else
        addPopupDialog(0, engine::Vec2(60, 150), text, seconds);
}
