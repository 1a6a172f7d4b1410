// The player's final attributes with the shipped tables and scripts: a hero at level 30 wearing a
// drawn piece in each of the nine slots and a costume, with a following pet, learned passive skill
// buffs and a floor and a tower item buff, asked for all thirteen final getters that the pet, the
// buffs and the floor change. The random source is seeded.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ref.h"
#include "engine/value.h"
#include "shipped_world.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/skill/EquipEffect.h"

namespace
{

Equipment* makePiece(unsigned id, int level)
{
    engine::Dictionary* data = engine::Dictionary::create();
    data->setString("id", std::to_string(id));
    data->setString("lv", std::to_string(level));
    return dynamic_cast<Equipment*>(Item::createWithIDAndData(id, data));
}

// One piece for every slot of a page, and a costume.
const unsigned kPieces[] = { 100003, 120001, 120002, 120003, 120004, 120005, 130001, 130002, 130003 };
constexpr unsigned kCostume = 140001;

bool equip(MyPlayer* player)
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

void BM_FinalAttributesOfAnEquippedHero(benchmark::State& state)
{
    bench::ShippedWorld world;
    MyPlayer* player = GameController::singleton()->getMyPlayer();
    if (!world.ready() || !equip(player)) {
        state.SkipWithError("the shipped data could not be loaded");
        return;
    }
    engine::AutoreleasePool::getInstance()->clear();
    for (auto _ : state) {
        int sum = player->getFinMaxHP() + player->getFinMaxMP() + player->getFinDefense() + player->getFinMinAttack()
            + player->getFinMaxAttack() + player->getFinFireAttack() + player->getFinColdAttack()
            + player->getFinLightAttack() + player->getFinPoisonAttack() + player->getFinFireResist()
            + player->getFinColdResist() + player->getFinLightResist() + player->getFinPoisonResist();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 13);
}
BENCHMARK(BM_FinalAttributesOfAnEquippedHero);

} // namespace
