// Skills, pets, the endless mode's entry checks and the small tables of the events.
#include "src/control/GameController.h"

#include <algorithm>
#include <limits>
#include <set>

#include "engine/value.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "src/model/player/BattlePass.h"
#include "src/model/player/DropTemplate.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/world/Entity.h"
#include "src/model/world/Pet.h"

namespace
{

// startEndlessMap needs at least one of these and spends one.
constexpr unsigned kEndlessTicketID = 610001;
// The weapon every endless run starts with, at level 1.
constexpr unsigned kEndlessWeaponID = 120000;
constexpr unsigned kFullStarPetItem = 700099;
constexpr int kPetFullStar = 5;

// The seven days of the sign-in gift: the asset type and the amount.
constexpr int kSevenSignGifts[7][2] = {
    { ASSET_GOLD, 10000 },
    { ASSET_DIAMOND, 100 },
    { ASSET_GOLD, 15000 },
    { ASSET_GOLD, 20000 },
    { ASSET_DIAMOND, 200 },
    { ASSET_GOLD, 30000 },
    { ASSET_DIAMOND, 300 },
};

} // namespace

// ---- skills ---------------------------------------------------------------------------------------

int GameController::feedbackLearnSkill(unsigned skillID)
{
    // Listeners are told only on code 0, so a refused attempt causes no refresh;
    // feedbackUpgradeSkill follows the same pattern.
    MYLIB_CHECK_RETURN(_my_player, 2);
    const int code = _my_player->learnSkill(skillID);
    if (code == 0) {
        notifyLearnSkill(skillID);
        notifyPlayerAttribChange();
    }
    return code;
}

int GameController::feedbackUpgradeSkill(unsigned skillID)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    const int code = _my_player->upgradeSkill(skillID);
    if (code == 0) {
        notifyUpgradeSkill(skillID);
        notifyPlayerAttribChange();
    }
    return code;
}

// Resets the skill points for one reset item from the bag. In a tower the bag is not even searched
// (259); without a reset item the code is 257; otherwise resetSkillPoint gives it.
int GameController::feedbackResetSkill()
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    int code = 0;
    unsigned resetID = 0;
    if (isInTower()) {
        code = 259;
    } else {
        _my_player->getPackage()->forEachItem([&resetID](Item* item) {
            auto* temp = dynamic_cast<ConsumableTemplate*>(item->getTemplate());
            if (temp && temp->getUsage() == ITEM_USAGE_RESET_SKILL)
                resetID = item->getTemplateID();
            return resetID == 0;
        });
        code = resetID ? _my_player->resetSkillPoint() : 257;
        // Taken only after the reset has succeeded, so a refused one costs nothing.
        if (code == 0)
            _my_player->removeItemFromPackage(ASSET_OP_RESET_SKILL, resetID, 1, nullptr);
    }
    // Failures are posted too, as a string under "r"; only a missing player returns before this
    // point.
    engine::Dictionary* d = engine::Dictionary::create();
    d->setString("r", StringWithFormat("%d", code));
    post("C_RESET_SKILL", d);
    if (code == 0) {
        notifyPlayerAttribChange();
        notifyPackageChange();
    }
    return code;
}

// ---- pets -----------------------------------------------------------------------------------------

int GameController::feedbackSummonPet(unsigned itemID, Pet** out)
{
    // Turns one summon item into a pet drawn from a drop table. Fails with 252 when the item is
    // unknown or not in the bag, 254 when its usage is not a pet, and 6 when nothing can be drawn
    // or made.
    MYLIB_CHECK_RETURN(_my_player, 2);
    if (itemID == 0)
        return 2;
    auto* temp = EntityMgr::singleton()->getTemplate<ConsumableTemplate>(itemID);
    if (!temp || _my_player->getPackage()->findItemNumberWithID(itemID) < 1)
        return 252;
    if (temp->getUsage() != ITEM_USAGE_PET)
        return 254;
    // The item's parameter is the ID of its drop template. A negative one is raised to 0 before
    // the cast, since as unsigned it would become a huge ID.
    auto* drops = EntityMgr::singleton()->getTemplate<DropTemplate>(unsigned(std::max(0, temp->getParam())));
    const unsigned petID = drops ? drops->getRandomItemID() : 0;
    // The draw precedes the removal of the item, so a table that yields no pet costs the player
    // nothing.
    if (petID == 0)
        return 6;
    Pet* pet = _my_player->getOwnPetWithID(petID);
    const bool fullStar = pet && pet->getStar() >= kPetFullStar;
    // The new pet must be made before the summon item is spent.
    Item* instead = nullptr;
    if (fullStar) {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", StringWithFormat("%u", kFullStarPetItem));
        data->setString("lv", "1");
        instead = Item::createWithIDAndData(kFullStarPetItem, data);
        if (!instead)
            return 6;
    }
    _my_player->removeItemFromPackage(ASSET_OP_SUMMON_PET, itemID, 1, nullptr);
    if (fullStar) {
        _my_player->addNewItemToPackage(ASSET_OP_SUMMON_PET, instead);
    } else {
        // Also reached for a pet owned below kPetFullStar: at star 4 the drawn ID goes to
        // addOwnPet, at star 5 the player gets kFullStarPetItem.
        pet = _my_player->addOwnPet(petID);
        if (!pet)
            return 6;
    }
    pet->setState(UnitState::STAND);
    pet->setDirection(Direction::DOWN);
    if (pet->getGeneCount() == 1)
        notifyOwnPetChange();
    else
        notifyPetAttribChange(petID);
    if (out)
        *out = pet;
    return 0;
}

// Feeds items to a pet. checkUpgradePet decides first and works out the experience and the gold,
// so nothing is spent when it refuses. The three results are optional: a null pointer is skipped.
int GameController::feedbackPetUpgrade(
    unsigned petID, const std::set<unsigned>& foods, int* levels, int* expBefore, int* expAfter)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    int exp = 0;
    int gold = 0;
    const int code = _my_player->checkUpgradePet(petID, foods, &exp, &gold);
    if (code != 0)
        return code;
    Pet* pet = _my_player->getOwnPetWithID(petID);
    MYLIB_CHECK_RETURN(pet, 2);
    const int before = pet->getExp();
    // The set is in ascending key order.
    for (unsigned ik : foods)
        _my_player->removeItemFromBodyAndPackage(ASSET_OP_PET_UPGRADE, ik, false, true);
    if (gold > 0)
        _my_player->addGold(ASSET_OP_PET_UPGRADE, -gold);
    int oldLevel = 0;
    int newLevel = 0;
    pet->addExp(std::max(0, exp), &oldLevel, &newLevel);
    notifyPlayerAssetChange();
    notifyPackageChange();
    notifyPetAttribChange(petID);
    // The levels gained, not the level reached: from level 3 to level 5 gives 2.
    if (levels)
        *levels = newLevel - oldLevel;
    if (expBefore)
        *expBefore = before;
    if (expAfter)
        *expAfter = pet->getExp();
    return 0;
}

// Raises the pet by one star for the gold and genes that checkEvolvePet names. A negative gene
// cost counts as 0, so it cannot add genes.
int GameController::feedbackPetEvolve(unsigned petID)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    int gold = 0;
    int genes = 0;
    const int code = _my_player->checkEvolvePet(petID, &gold, &genes);
    if (code != 0)
        return code;
    Pet* pet = _my_player->getOwnPetWithID(petID);
    MYLIB_CHECK_RETURN(pet, 2);
    if (gold > 0)
        _my_player->addGold(ASSET_OP_PET_EVOLVE, -gold);
    pet->addGeneCount(-std::max(0, genes));
    pet->setStar(pet->getStar() + 1);
    // Must follow setStar, because the star read here has to be the new one.
    pet->copyTemplateData(pet->getStar(), pet->getLevel());
    notifyPlayerAssetChange();
    notifyPetAttribChange(petID);
    return 0;
}

// ---- endless mode ---------------------------------------------------------------------------------

int GameController::checkEndlessMapCondition() const
{
    return _my_player && _my_player->getPackage()->findItemNumberWithID(kEndlessTicketID) >= 1 ? 0 : 285;
}

// Besides equipment, only these may be taken into a run: 400009 passes, 400010 does not.
bool GameController::isEndlessMapItem(unsigned templateID)
{
    return (templateID >= 400000 && templateID <= 400009) || templateID == 400020 || templateID == 400022
        || templateID == 400051;
}

// Swaps the hero for a fresh one who plays the endless run. The order is fixed: collect and check,
// spend the ticket and items, save the main game, copy what carries over, then replace _my_player
// and equip the new hero.
int GameController::startEndlessMap(const std::vector<unsigned>& chosen)
{
    MYLIB_CHECK_RETURN(_my_player, 2);
    const int condition = checkEndlessMapCondition();
    if (condition != 0)
        return condition;
    const int bagPages = _my_player->getPackPage();
    const int costumePages = _my_player->getFashionPage();

    // Every chosen item of the bag or the body, once, in the order chosen; held until the new bag
    // has it. A worn piece goes along too: the preparation offers equipment from the worn page, and
    // the main save, written below, keeps it on the hero who comes back.
    engine::RefVector<Item> items;
    std::set<unsigned> seen;
    for (unsigned ik : chosen) {
        // A key listed twice is taken once and a key that finds no item is passed over, but an
        // item of a wrong kind ends the start with 294 before anything is spent.
        if (!seen.insert(ik).second)
            continue;
        Item* item = _my_player->findItemWithIK(ik, nullptr);
        if (!item)
            continue;
        if (!dynamic_cast<Equipment*>(item) && !isEndlessMapItem(item->getTemplateID()))
            return 294;
        items.pushBack(item);
    }
    // What the run needs is made before anything changes, so that a failure leaves all as it was.
    MyPlayer* runner = EntityMgr::singleton()->createEntity<MyPlayer>(1, nullptr);
    engine::Dictionary* weaponData = engine::Dictionary::create();
    weaponData->setString("id", StringWithFormat("%u", kEndlessWeaponID));
    weaponData->setString("lv", "1");
    Equipment* weapon = EntityMgr::singleton()->createEntity<Equipment>(0, weaponData);
    MYLIB_CHECK_RETURN(runner, 2);
    // The starting weapon is a gift of the run, not a condition of it.
    if (!weapon)
        OutputString(OUTPUT_ERROR, 12, "endless run: the starting weapon %u cannot be made", kEndlessWeaponID);

    _my_player->addAsset(ASSET_OP_ENDLESS, GameAsset(ASSET_ITEM, kEndlessTicketID, -1), true);
    // Equipment stays in the main hero's bag for the save. The other items leave it before
    // saveGame, while the vector still holds them for the run.
    for (Item* item : items) {
        if (dynamic_cast<Equipment*>(item))
            continue;
        Item* removed = nullptr;
        _my_player->getPackage()->removeItemWithIK(item->getIndexKey(), true, &removed);
        engine::safeRelease(removed);
    }
    if (_battle_pass)
        _battle_pass->onEnterMap();
    // Runs while _my_player is still the main hero and after the ticket and items were taken.
    saveGame();

    // Copied before removeEntity, after which the old hero may no longer exist; the vector keeps
    // the costume pieces alive for the same reason.
    const unsigned roleID = _my_player->getRoleID();
    const std::string name = _my_player->getName();
    int body[HERO_BODY_SKINS];
    std::copy(_my_player->getBodySkins(), _my_player->getBodySkins() + HERO_BODY_SKINS, body);
    engine::RefVector<Equipment> costume;
    for (int slot = 0; slot < EQUIP_SLOT_COUNT; ++slot) {
        if (Equipment* piece = _my_player->getFashion(_my_player->getCurFashionPage(), EquipType(slot)))
            costume.pushBack(piece);
    }

    EntityMgr::singleton()->removeEntity(_my_player);
    EntityMgr::singleton()->addEntity(runner);
    _my_player = runner;
    runner->setRoleID(roleID);
    runner->setName(name);
    runner->setBodySkins(body);
    runner->setPackPage(bagPages);
    runner->setFashionPage(costumePages);

    if (weapon) {
        weapon->setNew(false);
        runner->addEquipment(weapon, true);
        EntityMgr::singleton()->addEntity(weapon);
    }

    for (Item* item : items) {
        Item* entry = runner->addNewItemToPackage(ASSET_OP_ENDLESS_PREPARE, item);
        if (!entry)
            continue;
        // Set after the main save was written, so that save does not carry the mark.
        entry->setOnlyEndless(true);
        entry->setNew(false);
        if (dynamic_cast<Equipment*>(entry))
            feedbackUseItem(entry->getIndexKey(), nullptr);
    }
    for (Equipment* piece : costume) {
        piece->setOnlyEndless(true);
        runner->addFashion(0, piece);
        EntityMgr::singleton()->addEntity(piece);
    }
    _save_count = 0;
    return 0;
}

// ---- events ---------------------------------------------------------------------------------------

std::vector<GameAsset> GameController::getSevenSignGift(int day)
{
    // Days count from 1: day 5 reads row 4 and gives 200 diamonds. Other values give an empty list
    // instead of reading outside the table.
    if (day < 1 || day > 7)
        return {};
    return { GameAsset(kSevenSignGifts[day - 1][0], 0, kSevenSignGifts[day - 1][1]) };
}

// Ten times the value plus 50, capped at 99990: 12 gives 170, 9993 gives 99980, and 9994 reaches
// the cap. The product is made in 64 bits so that it cannot overflow, and a large negative result
// is held at the lowest int.
int GameController::getRouletteDiamond(int value)
{
    const int64_t diamonds = int64_t(value) * 10;
    return diamonds < 99939 ? int(std::max<int64_t>(diamonds + 50, std::numeric_limits<int>::min())) : 99990;
}
