// The hero of the player benchmarks: level 30, a drawn piece of the shipped tables in each of the
// nine slots and a costume, a following pet, the learned passive skills and a floor and a tower item
// buff, so that every kind of effect the player carries is on. The pieces and the pet are the
// player's and registered; nothing else is kept.
#pragma once

#include <cstddef>
#include <string>

#include "engine/value.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/skill/SkillMgr.h"
#include "src/model/world/Entity.h"

namespace bench
{

inline Equipment* makePiece(unsigned id, int level)
{
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", std::to_string(id));
    data->setString("lv", std::to_string(level));
    return dynamic_cast<Equipment*>(Item::createWithIDAndData(id, data));
}

// One piece for every slot of a page, and a costume.
constexpr unsigned kPieces[] = { 100003, 120001, 120002, 120003, 120004, 120005, 130001, 130002, 130003 };
constexpr unsigned kCostume = 140001;

inline bool equipHero(MyPlayer* player)
{
    player->setLevel(30);
    for (unsigned id : kPieces) {
        Equipment* piece = makePiece(id, 30);
        if (!piece)
            return false;
        EntityMgr::singleton()->addEntity(piece);
        player->addEquipment(piece, false);
    }
    Equipment* costume = makePiece(kCostume, 30);
    if (!costume)
        return false;
    EntityMgr::singleton()->addEntity(costume);
    player->addFashion(player->getCurFashionPage(), costume);
    if (!player->addOwnPet(501))
        return false;
    for (unsigned skill : { 102000u, 102001u })
        if (HeroSkill* learned = HeroSkill::createWithSkillID(skill))
            player->addOwnSkill(learned);
    player->resetPassiveSkillEffect();
    EquipEffect* floorBuff = EquipEffect::create(6, 20, 0);
    EquipEffect* towerBuff = EquipEffect::create(3, 15, 0);
    if (!floorBuff || !towerBuff)
        return false;
    player->addItemBuff(floorBuff, true);
    player->addItemBuff(towerBuff, false);
    player->adjustAttrib();
    return true;
}

// The hero learns the fight skills at level 3 and takes them into his fight.
template <std::size_t n> void learnFightSkills(MyPlayer* player, const unsigned (&ids)[n])
{
    for (unsigned id : ids)
        if (HeroSkill* skill = HeroSkill::createWithSkillID(id)) {
            skill->setLevel(3);
            player->addOwnSkill(skill);
        }
    player->updateFightSkills();
}

} // namespace bench
