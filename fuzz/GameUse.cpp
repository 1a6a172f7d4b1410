/*
 * Drives items, equipment, shops, players and floors through their getters, checks and adds,
 * mostly dropping the results; FUZZ_CHECK guards the few values with a range to keep. useItem is
 * the shared leaf: shop offers, worn pieces, both packages, endless rewards and gems all end in
 * it. usePlayer reads the player first and adds afterwards, so the reads meet the values as loaded
 * and the adds land on top of them. playFloor changes the controller's own player and floor, and
 * KeptPlayer undoes the player's part by unpacking a kept text.
 */
#include "fuzz/GameUse.h"

#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzWorld.h"
#include "fuzz/RecordText.h"
#include "src/control/GameController.h"
#include "src/model/player/GameAsset.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/Goods.h"
#include "src/model/player/Item.h"
#include "src/model/player/MyPlayer.h"
#include "src/model/player/Package.h"
#include "src/model/player/Shop.h"
#include "src/model/player/StoryTask.h"
#include "src/model/player/Task.h"
#include "src/model/world/Entity.h"
#include "src/model/world/GameMap.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"

namespace fuzz
{

namespace
{

// The most objects and monsters a floor's play touches, and its frames before and after.
constexpr int kMostTouched = 48;
// Eight frames of 1/60 second are about 0.13 seconds of play, run once before the objects are
// opened and once after the kills.
constexpr int kFrames = 8;
constexpr float kFrame = 1.0f / 60;

void usePackage(Package* package)
{
    if (!package)
        return;
    package->forEachItem([](Item* item) {
        useItem(item);
        return true;
    });
}

void useTask(Task* task)
{
    if (!task)
        return;
    task->getName();
    task->getDescription();
    task->getProgress();
    const float rate = task->getProgressRate();
    // Written as two negations, the check lets a NaN rate pass, which `rate >= 0 && rate <= 1`
    // would not.
    FUZZ_CHECK(!(rate < 0) && !(rate > 1));
    task->getDetail();
    task->isCompleted();
    task->getRewards();
    task->onIntensify();
    task->onLeaveTrap(false);
}

void stepFrames(GameController* controller, int frames)
{
    for (int i = 0; i < frames; ++i)
        controller->update(kFrame);
}

} // namespace

void useItem(Item* item)
{
    // Null is accepted, so callers can hand over a getter's result unchecked, as useShop does with
    // an offer's item.
    if (!item)
        return;
    item->getDisplayName();
    item->getBasicDescription();
    item->getAdvancedDescription();
    item->getTips();
    item->getScore();
    item->getDisplayCount();
    FUZZ_CHECK(item->getSellGold() >= 0);
    const GameAsset material = item->getBrokenupMaterial();
    FUZZ_CHECK(material.count >= 0);
    if (auto* piece = dynamic_cast<Equipment*>(item)) {
        piece->getBasicCompareDescription(piece);
        piece->needChangeBody();
        // Gems go through the same function, so a gem in a piece meets the same price and material
        // checks as a loose item.
        piece->forEachGem([](Consumable* gem, int) {
            useItem(gem);
            return true;
        });
    }
}

void useEquipment(Equipment* piece, MyPlayer* player)
{
    if (!piece || !player)
        return;
    // Starting one past ATTRIB_NONE and stopping before UNIT_ATTRIB_COUNT keeps both markers out
    // of the lookups.
    for (int attribute = ATTRIB_NONE + 1; attribute < UNIT_ATTRIB_COUNT; ++attribute) {
        piece->getAttribBenefit(player, UnitAttrib(attribute), true, true);
        piece->getAttribGain(player, UnitAttrib(attribute), true, true);
    }
    player->checkIntensifyCondition(piece);
    player->checkRemouldCondition(piece, 0);
    player->checkRecastCondition(piece, 0);
    player->checkBreakupCondition(piece);
}

void useShop(Shop* shop, MyPlayer* player)
{
    if (!shop)
        return;
    // No count of storages is asked for: the walk goes up from 0 and ends at the first null, so
    // only storages numbered without a gap are reached.
    for (int storage = 0;; ++storage) {
        SubShop* offers = shop->getStorage(storage);
        if (!offers)
            break;
        for (int i = 0; i < offers->getGoodsCount(); ++i) {
            Goods* goods = offers->getGoodsWithIndex(i);
            if (!goods)
                continue;
            FUZZ_CHECK(goods->getCost().count >= 0);
            useItem(goods->getItem());
            if (player)
                player->checkBuyGoods(goods);
        }
    }
    for (int i = 0; i < shop->getRecastAffixCount(); ++i)
        shop->getRecastAffixWithIndex(i);
    FUZZ_CHECK(shop->getRecastPoolCost() >= 0);
    shop->updateRecastPool(true);
    // The cost is checked on both sides of the refresh, since a refresh may change the price of
    // the next one.
    FUZZ_CHECK(shop->getRecastPoolCost() >= 0);
}

void usePlayer(MyPlayer* player)
{
    if (!player)
        return;
    player->forEachEquipment(
        [player](Equipment* piece) {
            useItem(piece);
            useEquipment(piece, player);
            return true;
        },
        true);
    usePackage(player->getPackage());
    usePackage(player->getWarehouse());
    for (Item* item : player->getEndlessRewards())
        useItem(item);
    for (int i = 0; i < player->getOwnPetCount(); ++i) {
        if (Pet* pet = player->getOwnPetWithIndex(i)) {
            pet->getFinMaxHP();
            pet->getFinDefense();
            pet->getNextLevelExp();
            pet->getNextEvolveCount();
        }
    }
    player->forEachDailyTask([](Task* task) {
        useTask(task);
        return true;
    });
    for (int i = 0; i < player->getStoryTaskCount(); ++i)
        if (StoryTask* task = player->getStoryTaskWithIndex(i))
            task->getDescription();
    player->getAvailableSkillPoint();
    player->getCurFashionCount();
    player->getRouletteRewardCount();
    player->getPackageSpace();
    player->checkUnlockPackage();
    player->checkUnlockWarehouse();
    const GameAsset revival = player->getResurgeCost();
    // Stricter than the price checks of items and offers, which accept 0: a revival must cost
    // something.
    FUZZ_CHECK(revival.count > 0);
    FUZZ_CHECK(player->getResurgeDiamond() > 0);

    // What a run gives, in the amounts play gives it.
    int oldLevel = 0;
    int newLevel = 0;
    player->addGold(ASSET_OP_KILL_MONSTER, 250);
    player->addDiamond(ASSET_OP_TASK_REWARD, 5);
    player->addExp(ASSET_OP_KILL_MONSTER, 400, &oldLevel, &newLevel);
    // Equal levels pass, as 400 experience need not be enough for a level.
    FUZZ_CHECK(newLevel >= oldLevel);
    player->addBottle(BOTTLE_RED, 1);
    player->addBottle(BOTTLE_BLUE, 1);
    player->addReturnPower(5);
    player->addEndlessScore(5);
    player->addKillScore(5);
    player->addFloorScore(5);
    player->addBoxScore(5);
    player->addWishScore(5);
    player->addBuyScore(5);
    player->addSellScore(5);
    if (MapRecord* run = player->getMapRecord()) {
        run->addGainGold(250);
        run->addGainExp(400);
        for (int rank = 1; rank <= 3; ++rank)
            run->addKillMonster(rank, 1);
    }
    EntityMgr* entities = EntityMgr::singleton();
    entities->forEachTemplateWithType<MonsterTemplate>([player](MonsterTemplate* kind) {
        if (kind)
            player->addKillCount(kind->getID());
        return true;
    });
    // Ids are only gathered during the template walk; the items are added once it has ended, so
    // the bag doesn't change under it.
    std::vector<unsigned> stackable;
    entities->forEachTemplateWithType<ConsumableTemplate>([player, &stackable](ConsumableTemplate* kind) {
        if (!kind)
            return true;
        player->addItemDropCount(kind->getID(), 1);
        if (kind->getOverlap() > 1)
            stackable.push_back(kind->getID());
        return true;
    });
    entities->forEachTemplateWithType<EquipmentTemplate>([player](EquipmentTemplate* kind) {
        if (kind)
            player->addItemDropCount(kind->getID(), 1);
        return true;
    });
    // A result of 0 from the check is the go-ahead; an item the player can't take is skipped, so a
    // full bag is no failure.
    for (unsigned id : stackable)
        if (player->checkObtainAssets({ GameAsset(ASSET_ITEM, id, 1) }) == 0)
            player->addAsset(ASSET_OP_TASK_REWARD, GameAsset(ASSET_ITEM, id, 1), false);
}

KeptPlayer::KeptPlayer()
{
    // The player as the first input found it, so that every input starts from the same one.
    worldFloor();
    // The static is filled by the first object made in the process, after worldFloor() has made
    // the player it packs. Later objects copy that same text, whatever the player holds by then.
    static const std::string first = printed(GameController::singleton()->getMyPlayer()->pack());
    _record = first;
}

KeptPlayer::~KeptPlayer()
{
    // The cast turns the parsed text into the dictionary that unpack takes, or into null if it is
    // something else.
    GameController::singleton()->getMyPlayer()->unpack(dynamic_cast<engine::Dictionary*>(readRecord(_record)));
}

void playFloor(GameController* controller)
{
    GameMap* floor = controller->getGameMap();
    MyPlayer* player = controller->getMyPlayer();
    if (!floor || !player)
        return;
    // Opening some objects saves the run; the callers save when they mean to.
    const bool saves = controller->getSaveEnabled();
    // Set only after the early return above, so that path leaves the controller's setting
    // untouched.
    controller->setSaveEnabled(false);
    stepFrames(controller, kFrames);
    std::vector<unsigned> objects;
    floor->forEachMapObject([&objects](MapObject* object) {
        // Keys are kept instead of pointers, because opening an object or running a frame can
        // remove others from the floor.
        objects.push_back(object->getIndexKey());
        // Returning false ends the walk: the 48th push makes the size 48, and 48 < 48 fails, so at
        // most 48 keys are kept.
        return int(objects.size()) < kMostTouched;
    });
    EntityMgr* entities = EntityMgr::singleton();
    for (unsigned ik : objects) {
        // An object that an earlier one's opening took away is skipped.
        MapObject* object = entities->getEntity<MapObject>(ik);
        if (!object)
            continue;
        object->onOpened();
        // Looked up again, because opening may have removed the object itself; only one that is
        // still there is picked up.
        if ((object = entities->getEntity<MapObject>(ik)))
            player->pickupItem(object, true);
        controller->update(kFrame);
    }
    // Gathered after the openings, so the list reflects the floor as they left it.
    std::vector<unsigned> monsters;
    floor->forEachMonster([&monsters](Monster* monster) {
        monsters.push_back(monster->getIndexKey());
        return int(monsters.size()) < kMostTouched;
    });
    // Kills go by key as well, so no monster pointer is held while earlier kills change the floor.
    for (unsigned ik : monsters)
        controller->dealKillUnit(player->getIndexKey(), ik, KillMode::BATTLE);
    stepFrames(controller, kFrames);
    controller->setSaveEnabled(saves);
    // The floor is fetched anew, since the kills and frames may have replaced or dropped the one
    // held above.
    if (controller->getGameMap())
        checkFloorBookkeeping(*controller->getGameMap());
}

} // namespace fuzz
