/*
 * Exercises the player model inside a running game world: stats with a following pet, resistances
 * and drop level in the tower, pet upgrade and evolution checks, revival price, and daily tasks
 * from progress to payout. Each test changes the shared player and the current map through the
 * fixture, calls the player or the game controller, then compares result codes, numbers or
 * recorded script events. The table-driven tests reuse one player across rows, so each row first
 * sets the values it depends on. Result code 0 means the action may go ahead or has succeeded.
 */
#include "src/model/player/MyPlayer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/node.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/GameRecord.h"
#include "src/model/player/PlayerWorldFixture.h"
#include "src/model/player/TaskSub.h"
#include "src/model/world/MapObject.h"
#include "src/model/world/Pet.h"
#include "src/model/world/PickupBehavior.h"
#include "support/towerscreen.h"

namespace
{

using player_world::PlayerWorld;

// Adds a tower screen, a pet helper and a daily task loader to the shared player world. The tower
// starts closed, so a test that needs tower rules must call openTower() itself.
class MyPlayerWorldTest : public PlayerWorld
{
protected:
    void TearDown() override
    {
        // Closed before the base fixture tears its world down, the reverse of the order in which
        // they came up. This also runs after tests that never opened the tower.
        tower.close();
        PlayerWorld::TearDown();
    }

    void openTower() { tower.open(); }

    // The values are set after addOwnPet because adding an already owned id returns the same pet
    // with one more gene. Setting them last gives the exact numbers asked for either way.
    Pet* ownPet(int star, int level, int genes = 0)
    {
        Pet* pet = player->addOwnPet(501);
        pet->setStar(star);
        pet->setLevel(level);
        pet->setGeneCount(genes);
        return pet;
    }

    // The daily list becomes exactly these tasks, read from their records.
    void setDailyTasks(const std::vector<std::string>& records)
    {
        // Joins the records with commas and no trailing one, so two records "a" and "b" become
        // "a,b" inside the dtask array.
        std::string list;
        for (const std::string& record : records)
            list += (list.empty() ? "" : ",") + record;
        JsonObject parser;
        engine::Ref* parsed = parser.parseJsonAsObject(("{\"maxfl\":15,\"dtask\":[" + list + "]}").c_str(), -1);
        ASSERT_NE(parsed, nullptr);
        // Hands the parsed object to the autorelease pool, so it is let go even if an assertion
        // below returns early.
        parsed->autorelease();
        ASSERT_TRUE(player->unpack(dynamic_cast<engine::Dictionary*>(parsed)));
        // Callers must pass three records, since the player is expected to hold exactly three
        // tasks afterwards.
        ASSERT_EQ(player->getDailyTaskCount(), 3);
    }

    testing_support::TowerScreen tower;
};

TEST_F(MyPlayerWorldTest, AFollowingPetAddsItsOwnValuesAfterTheBuffs)
{
    const int hero = player->getFinMaxHP();
    EquipEffect* percent = EquipEffect::create(6, 50, 0);
    ASSERT_NE(percent, nullptr);
    player->addItemBuff(percent, true);
    const int buffed = player->getFinMaxHP();
    // Integer halves are dropped: a hero with 101 points would reach 101 + 50 = 151.
    EXPECT_EQ(buffed, hero + hero / 2);
    Pet* pet = player->addOwnPet(501);
    ASSERT_NE(pet, nullptr);
    // The pet's points are added after the percentage. With a hero of 100 and a pet of 20 the sum
    // is 150 + 20 = 170, not 180. The new pet follows at once, without a call to setFollowingPet.
    EXPECT_EQ(player->getFinMaxHP(), buffed + pet->getFinMaxHP());
    // The qualified Hero:: call bypasses the player's override and gives the value without the
    // pet.
    EXPECT_EQ(player->getFinDefense(), player->Hero::getFinDefense() + pet->getFinDefense());
    EXPECT_EQ(player->getFinFireAttack(), player->Hero::getFinFireAttack() + pet->getFinFireAttack());
    player->setFollowingPet(0);
    EXPECT_EQ(player->getFinMaxHP(), buffed);
}

TEST_F(MyPlayerWorldTest, FloorResistancesCountOnlyInTheTower)
{
    GameMap* floor = gc->getGameMap();
    floor->setTemplate(addMap(41, 41, { { "ResInc", "-20" } }));
    floor->setResistModification(-10);
    // Read with both floor modifiers already in place but the tower closed, so these are the
    // unmodified values.
    const int resist[4] = { player->getFinFireResist(), player->getFinColdResist(), player->getFinLightResist(),
        player->getFinPoisonResist() };
    EXPECT_FALSE(gc->isInTower());
    openTower();
    EXPECT_TRUE(gc->isInTower());
    // The template's -20 and the floor's own -10 add up to -30, and the same sum applies to all
    // four elements.
    EXPECT_EQ(player->getFinFireResist(), resist[0] - 30);
    EXPECT_EQ(player->getFinColdResist(), resist[1] - 30);
    EXPECT_EQ(player->getFinLightResist(), resist[2] - 30);
    EXPECT_EQ(player->getFinPoisonResist(), resist[3] - 30);
    floor->setTemplate(nullptr);
    // Without a template the full value is back, although nothing here resets the floor's -10.
    EXPECT_EQ(player->getFinFireResist(), resist[0]);
}

TEST_F(MyPlayerWorldTest, TheItemLevelFollowsTheTower)
{
    player->setMaxLevel(17);
    EXPECT_EQ(gc->getItemDropLevel(), 17);
    // The map's level of 9 has no effect yet; the player's highest level, 17, still decides until
    // the tower opens.
    gc->getGameMap()->setTemplate(addMap(41, 9));
    EXPECT_EQ(gc->getItemDropLevel(), 17);
    openTower();
    EXPECT_EQ(gc->getItemDropLevel(), 9);
}

TEST_F(MyPlayerWorldTest, PetUpgradeChecks)
{
    player->setLevel(20);
    player->setGold(1000);
    auto* free = player->addNewItemToPackage(ASSET_OP_NONE, makeItem(400001, 3));
    auto* locked = player->addNewItemToPackage(ASSET_OP_NONE, makeItem(120002));
    locked->setLocked(true);
    Equipment* worn = player->getEquipmentWithType(EquipType(0));
    // Creates a piece only if the slot is empty, so the worn case below has a key to use in both
    // situations.
    if (!worn) {
        worn = dynamic_cast<Equipment*>(makeItem(100001));
        EntityMgr::singleton()->addEntity(worn);
        player->addEquipment(worn, true);
    }
    const std::set<unsigned> food = { free->getIndexKey() };
    std::set<unsigned> eleven;
    for (unsigned k = 1; k <= 11; ++k)
        eleven.insert(k);
    struct Case {
        const char* name;
        int star, level;
        std::set<unsigned> materials;
        int gold;
        int expected;
    };
    // A pet's level limit in these rows is ten per star. Order matters: the star 5, level 50 pet
    // is also above the level 20 hero, yet it must report 277 and not 278. Unknown keys are
    // skipped, so a set made up of them counts as empty and gives 275.
    const std::vector<Case> cases = {
        { "at its limit below star 5", 1, 10, food, 1000, 283 },
        { "fully grown", 5, 50, food, 1000, 277 },
        { "above the hero", 3, 21, food, 1000, 278 },
        { "nothing to eat", 2, 5, {}, 1000, 275 },
        { "eleven materials", 2, 5, eleven, 1000, 276 },
        { "a locked item", 2, 5, { free->getIndexKey(), locked->getIndexKey() }, 1000, 266 },
        { "a worn piece", 2, 5, { worn->getIndexKey() }, 1000, 264 },
        { "gold", 2, 19, food, 1519, 101 },
        { "fed", 2, 19, food, 1520, 0 },
        { "keys that name no item", 2, 19, { 999991u, 999992u }, 1520, 275 },
        { "a key that names no item costs nothing", 2, 19, { free->getIndexKey(), 999991u }, 1520, 0 },
    };
    // No pet is owned yet, so both ids give 2. The output pointers may be null.
    EXPECT_EQ(player->checkUpgradePet(501, food, nullptr, nullptr), 2);
    EXPECT_EQ(player->checkUpgradePet(0, food, nullptr, nullptr), 2);
    Pet* pet = ownPet(1, 1);
    // Replaces the script formula with a predictable one: the stack of 3 is worth 3 * 7 = 21
    // experience.
    runLua("function CalPetExpFromItem(item) return item.count * 7 end");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pet->setStar(c.star);
        pet->setLevel(c.level);
        player->setGold(c.gold);
        int exp = -1;
        int gold = -1;
        EXPECT_EQ(player->checkUpgradePet(501, c.materials, &exp, &gold), c.expected);
        // Experience and price are filled in even when gold is short, so both outcomes are
        // checked. 1519 gold fails against a price of 1520, and 1520 is just enough.
        if (c.expected == 0 || c.expected == 101) {
            EXPECT_EQ(exp, 21);
            EXPECT_EQ(gold, 1520);
        }
    }
}

TEST_F(MyPlayerWorldTest, PetEvolutionChecks)
{
    Pet* pet = ownPet(2, 20, 4);
    EXPECT_EQ(player->getFollowingPet(), pet);
    // Adding a pet that is already owned makes no second one: the same object comes back, its
    // genes go from 4 to 5 and the count stays 1.
    EXPECT_EQ(player->addOwnPet(501), pet);
    EXPECT_EQ(pet->getGeneCount(), 5);
    EXPECT_EQ(player->getOwnPetCount(), 1);
    struct Case {
        const char* name;
        int star, level, genes, gold;
        int expected;
    };
    // The first two rows have plenty of genes and gold, so star or level alone must stop them. At
    // star 2 the price is 4 genes and 4000 gold, and 3999 gold is refused.
    const Case cases[] = {
        { "highest star", 5, 50, 99, 100000, 281 },
        { "below its limit", 2, 19, 99, 100000, 280 },
        { "too few genes", 3, 30, 7, 100000, 282 },
        { "gold", 2, 20, 4, 3999, 101 },
        { "ready", 2, 20, 4, 4000, 0 },
    };
    EXPECT_EQ(player->checkEvolvePet(502, nullptr, nullptr), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pet->setStar(c.star);
        pet->setLevel(c.level);
        pet->setGeneCount(c.genes);
        player->setGold(c.gold);
        int gold = -1;
        int genes = -1;
        EXPECT_EQ(player->checkEvolvePet(501, &gold, &genes), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(gold, 4000);
            EXPECT_EQ(genes, 4);
        }
    }
    EXPECT_EQ(player->getOwnPetWithIndex(0), pet);
    EXPECT_EQ(player->getOwnPetWithIndex(1), nullptr);
    player->clearAllOwnPets();
    EXPECT_EQ(player->getOwnPetCount(), 0);
    // Clearing the pets must also drop the following one, or the player would keep pointing at a
    // pet it no longer owns.
    EXPECT_EQ(player->getFollowingPet(), nullptr);
}

TEST_F(MyPlayerWorldTest, RevivalCostsStonesWhileThereAreEnough)
{
    struct Case {
        int deaths;
        int stones;
        GameAsset cost;
    };
    // The price is one stone more than the deaths so far, or 600 diamonds for each of those
    // stones. After 2 deaths, 3 stones pay in full; with 2 stones the whole price becomes 1800
    // diamonds, with no mixing of the two.
    const Case cases[] = {
        { 0, 1, GameAsset(ASSET_ITEM, 610008, 1) },
        { 0, 0, GameAsset(ASSET_DIAMOND, 0, 600) },
        { 2, 2, GameAsset(ASSET_DIAMOND, 0, 1800) },
        { 2, 3, GameAsset(ASSET_ITEM, 610008, 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("deaths " + std::to_string(c.deaths) + ", stones " + std::to_string(c.stones));
        auto* run = engine::Dictionary::create();
        run->setString("dead", std::to_string(c.deaths));
        player->getMapRecord()->unpack(run);
        // Empties the bag so stones from the previous row do not count in this one.
        player->clearAllItemsInPackage();
        if (c.stones > 0)
            player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, 610008, c.stones), false);
        EXPECT_EQ(player->getResurgeCost(), c.cost);
        EXPECT_EQ(player->getResurgeDiamond(), 600 * c.deaths + 600);
    }
}

TEST_F(MyPlayerWorldTest, KillsItemsObjectsAndTrapsReachTheDailyTasks)
{
    setDailyTasks(
        { R"({"tp":2,"map":3,"mid":1001,"rc":5})", R"({"tp":5,"qual":2,"rn":3})", R"({"tp":4,"ot":5,"rc":2})" });
    listen("C_TASK_CHANGE");
    Monster* rat = makeMonster(player_world::kQuestMonster, 1);
    rat->setExp(0);
    // Progress counts calls, not distinct monsters, so the same rat moves the task to 2/5.
    player->onKillUnit(rat, KillMode::BATTLE);
    player->onKillUnit(rat, KillMode::BATTLE);
    EXPECT_EQ(player->getDailyTaskWithIndex(0)->getProgress(), "2/5");
    player->addNewItemToPackage(ASSET_OP_NONE, makeItem(120002));
    EXPECT_EQ(player->getDailyTaskWithIndex(1)->getProgress(), "1/3");
    // One change event for each of the two kills and one for the item.
    EXPECT_EQ(delivered().size(), 3u);

    // An endless-mode floor tells the tasks nothing of its kills.
    gc->getGameMap()->setTemplate(EntityMgr::singleton()->getTemplate<MapTemplate>(10001));
    player->onKillUnit(rat, KillMode::BATTLE);
    EXPECT_EQ(player->getDailyTaskWithIndex(0)->getProgress(), "2/5");
    gc->getGameMap()->setTemplate(nullptr);

    setDailyTasks({ R"({"tp":9,"rc":10})", R"({"tp":4,"ot":15,"rc":2})", R"({"tp":7,"rc":2})" });
    // One call with each flag value, yet progress moves by just one.
    gc->feedbackLeaveTrap(false);
    gc->feedbackLeaveTrap(true);
    EXPECT_EQ(player->getDailyTaskWithIndex(0)->getProgress(), "1/10");

    // Opening a return-power shrine on the spot.
    GameMap* floor = gc->getGameMap();
    // Both tiles are made floor so the shrine has a place to stand and the hero a spot right
    // beside it.
    MapTile road;
    road.kind = MAP_TILE_FLOOR;
    floor->setTile(50, 50, road);
    floor->setTile(50, 51, road);
    MapObject* shrine = floor->addRandomObject(15, 0, TileCoord(50, 50));
    ASSERT_NE(shrine, nullptr);
    player->setTilePosition(TileCoord(50, 51), true);
    auto* open = new PickupBehavior(player, shrine->getIndexKey());
    EXPECT_TRUE(open->init());
    open->release();
    EXPECT_EQ(player->getDailyTaskWithIndex(1)->getProgress(), "  1/2");
}

TEST_F(MyPlayerWorldTest, ClaimingATaskPaysItsRewardsAndReplacesIt)
{
    setDailyTasks({ R"({"tp":7,"rc":1,"ic":1,"re":[{"t":1,"n":30},{"t":4,"id":400001,"n":2}]})",
        R"({"tp":4,"ot":5,"rc":2})", R"({"tp":9,"rc":10})" });
    listen("C_TASK_REWARD", { "i" });
    listen("C_TASK_CHANGE");
    const int gold = player->getGold();
    // Three tasks occupy indexes 0 to 2, so 3 is out of range and gives 2. An unfinished task
    // gives 212 and an already rewarded one 213.
    EXPECT_EQ(gc->feedbackObtainTaskReward(3), 2);
    EXPECT_EQ(gc->feedbackObtainTaskReward(1), 212);
    Task* claimed = player->getDailyTaskWithIndex(0);
    claimed->setState(TASK_REWARDED);
    EXPECT_EQ(gc->feedbackObtainTaskReward(0), 213);
    claimed->setState(TASK_IN_PROGRESS);
    // Drops the events recorded so far, leaving the lines below to the successful claim alone.
    delivered();
    EXPECT_EQ(gc->feedbackObtainTaskReward(0), 0);
    EXPECT_EQ(player->getGold(), gold + 30);
    EXPECT_EQ(player->findItemCountWithID(400001), 2);
    EXPECT_NE(player->getDailyTaskWithIndex(0), claimed);
    // The claimed task is still read after its slot holds another, so the object has to outlive
    // its place in the list.
    EXPECT_EQ(claimed->getState(), TASK_REWARDED);
    EXPECT_NE(player->getDailyTaskWithIndex(0)->getType(), TASK_OPEN_BOX);
    const std::vector<std::string> lines = delivered();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "C_TASK_REWARD i=0");
    EXPECT_EQ(lines[1], "C_TASK_CHANGE");

    // A gather task is complete only while the bag holds its items.
    setDailyTasks(
        { R"({"tp":1,"map":3,"mon":1001,"iid":400030,"rn":2})", R"({"tp":4,"ot":5,"rc":2})", R"({"tp":9,"rc":10})" });
    // Two items go in and one is sold, leaving 1 of 2 and a refusal with 212. One more makes the
    // claim succeed, and it takes both items, so none remain.
    player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, player_world::kQuestItem, 2), false);
    player->removeItemFromPackage(ASSET_OP_SELL_ITEM, player_world::kQuestItem, 1, nullptr);
    EXPECT_EQ(gc->feedbackObtainTaskReward(0), 212);
    player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, player_world::kQuestItem, 1), false);
    EXPECT_EQ(gc->feedbackObtainTaskReward(0), 0);
    EXPECT_EQ(player->findItemCountWithID(player_world::kQuestItem), 0);
}

TEST_F(MyPlayerWorldTest, AClaimThatTheBagCannotTakeChangesNothing)
{
    setDailyTasks({ R"({"tp":7,"rc":1,"ic":1,"re":[{"t":4,"id":100001,"n":1}]})", R"({"tp":4,"ot":5,"rc":2})",
        R"({"tp":9,"rc":10})" });
    player->setPackPage(1);
    // Fills the bag to the last slot. The loop ends because each added item takes up space.
    while (player->getPackageSpace() > 0)
        player->addNewItemToPackage(ASSET_OP_NONE, makeItem(120001));
    Task* task = player->getDailyTaskWithIndex(0);
    EXPECT_EQ(gc->feedbackObtainTaskReward(0), 200);
    // The refused claim leaves the same task object in its slot and still in progress, so it has
    // not been used up.
    EXPECT_EQ(player->getDailyTaskWithIndex(0), task);
    EXPECT_EQ(task->getState(), TASK_IN_PROGRESS);
}

} // namespace
