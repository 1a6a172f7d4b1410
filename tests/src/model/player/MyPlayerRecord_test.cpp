#include "src/model/player/MyPlayer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "src/model/player/PlayerWorldFixture.h"
#include "src/model/skill/EquipEffect.h"
#include "src/model/world/Pet.h"
#include "support/records.h"

namespace
{

using player_world::PlayerWorld;
using testing_support::reread;

class MyPlayerRecordTest : public PlayerWorld
{
protected:
    // A record of the JSON text, as a save gives it back.
    static engine::Dictionary* parse(const std::string& json)
    {
        JsonObject parser;
        engine::Ref* parsed = parser.parseJsonAsObject(json.c_str(), -1);
        if (parsed)
            parsed->autorelease();
        return dynamic_cast<engine::Dictionary*>(parsed);
    }

    // A second player, registered, that reads records.
    static MyPlayer* newPlayer()
    {
        MyPlayer* copy = EntityMgr::singleton()->createEntity<MyPlayer>(1);
        EntityMgr::singleton()->addEntity(copy);
        return copy;
    }

    Equipment* wear(unsigned templateId)
    {
        auto* piece = dynamic_cast<Equipment*>(makeItem(templateId));
        EntityMgr::singleton()->addEntity(piece);
        player->addEquipment(piece, true);
        return piece;
    }
};

TEST_F(MyPlayerRecordTest, ANewPlayerStartsFromTheScriptsData)
{
    player->initNewData();
    EXPECT_EQ(player->getGold(), 500);
    EXPECT_EQ(player->getDiamond(), 50);
    EXPECT_EQ(player->getBottle(BOTTLE_RED), 5);
    EXPECT_EQ(player->getBottle(BOTTLE_BLUE), 2);
    EXPECT_EQ(player->getRoleID(), 0u);
    const std::pair<int, unsigned> worn[] = { { 0, 100001 }, { 1, 120001 }, { 5, 120005 } };
    for (const auto& slot : worn) {
        SCOPED_TRACE("slot " + std::to_string(slot.first));
        Equipment* piece = player->getEquipmentWithType(EquipType(slot.first));
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->getTemplateID(), slot.second);
        EXPECT_FALSE(piece->isNew());
        EXPECT_EQ(EntityMgr::singleton()->findEntity(piece->getIndexKey()), piece);
    }
    bool isNew = false;
    for (unsigned recipe : { 1u, 2u }) {
        EXPECT_TRUE(player->isOwnRecipe(recipe, &isNew)) << recipe;
        EXPECT_TRUE(isNew);
    }

    // Ids that give no equipment are passed over; a second piece for a slot replaces the first.
    runLua("function InitNewPlayer() return { gold = 7, equip_ids = { 400001, 120001, 120001, 1.5 } } end");
    MyPlayer* other = newPlayer();
    const std::size_t entities = EntityMgr::singleton()->getEntityCount();
    other->initNewData();
    EXPECT_EQ(other->getGold(), 7);
    EXPECT_EQ(other->getDiamond(), 0);
    ASSERT_NE(other->getEquipmentWithType(EquipType(1)), nullptr);
    EXPECT_EQ(other->findItemCountWithID(120001), 1);
    EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), entities + 1);

    runLua("function InitNewPlayer() error('broken') end");
    MyPlayer* broken = newPlayer();
    broken->initNewData();
    EXPECT_EQ(broken->getGold(), 0);
    EXPECT_EQ(broken->getBottle(BOTTLE_RED), 0);
    EXPECT_EQ(broken->getEquipmentWithType(EquipType(0)), nullptr);
}

TEST_F(MyPlayerRecordTest, TheWholeRecordRoundTrips)
{
    ASSERT_TRUE(player->unpack(parse(R"({"rid":77,"mondetail":true,"taskpan":false,"gold":1234,"diam":56,)"
                                     R"("packn":3,"whsn":2,"fashn":5,"maxfl":15,"maxlv":14,"eskpt":2,"uskpt":1,)"
                                     R"("power":40,"roule":1,"rouid":9,"els":15,"elki":5,"elfl":4,"elbo":3,"elwi":2,)"
                                     R"("elbu":1,"else":6,"curfa":2,"showf":false,"reshopcnt":1,"repoolcnt":2,)"
                                     R"("recastcnt":3,"intencnt":4,"openboxcnt":5,"elflr":12,"lv":6,"chp":10,)"
                                     R"("cmp":5,"name":"Ada"})")));
    wear(100001);
    player->addItemDropCount(610006, 1);
    player->updateRouletteID(9);
    player->setRouletteRewardLock(3);
    player->setRouletteRewardLock(1);
    player->updateRouletteID(4);
    player->setShortcutItemID(1, 400001);
    player->setCurEquipPage(1);
    wear(130001);
    player->setCurEquipPage(0);
    auto* hat = dynamic_cast<Equipment*>(makeItem(140001));
    EntityMgr::singleton()->addEntity(hat);
    player->addFashion(2, hat);
    player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, 400001, 6), false);
    player->getWarehouse()->addItem(makeItem(400030, 7), true, nullptr);
    HeroSkill* strike = HeroSkill::createWithSkillID(210011);
    strike->setLevel(3);
    player->addOwnSkill(strike);
    player->updateFightSkills();
    player->resetDailyTasks();
    ASSERT_EQ(player->getDailyTaskCount(), 3);
    player->setStoryFinished(40, true);
    player->setStoryData("door", "open %s");
    player->setStoryTask(2, "icon-2", "floor_1", "floor_2", "", "");
    player->addKillCount(1001);
    EquipEffect* floorBuff = EquipEffect::create(2, 10, 0);
    floorBuff->setBuffID(12);
    player->addItemBuff(floorBuff, true);
    EquipEffect* towerBuff = EquipEffect::create(5, 30, 0);
    towerBuff->setBuffID(13);
    player->addItemBuff(towerBuff, false);
    player->addDiary(1, true);
    player->addRecipe(3, false);
    ASSERT_NE(player->addOwnPet(501), nullptr);
    player->addOwnPet(502);
    player->addEndlessReward(makeItem(400002, 2));
    player->activateGiftBag("starter", 3600);

    JsonObject* record = player->pack();
    const std::string text = record->generateJsonString();
    engine::Dictionary* read = reread(record);
    ASSERT_NE(read, nullptr);
    for (const char* key : { "rid", "mondetail", "taskpan", "gold", "diam", "packn", "fashn", "maxfl", "maxlv", "eskpt",
             "uskpt", "power", "roule", "rouid", "els", "elki", "elfl", "elbo", "elwi", "elbu", "else", "curfa",
             "showf", "reshopcnt", "repoolcnt", "recastcnt", "intencnt", "openboxcnt", "elflr", "drop", "roulo",
             "bottle", "equ", "fashion", "pack", "skills", "dtask", "fstory", "stdata", "sttask", "kill", "whsn", "whs",
             "fbuf", "tbuf", "short", "reci", "diary", "pet", "fpet", "elr", "mygb" })
        EXPECT_TRUE(read->hasKey(key)) << key;
    EXPECT_EQ(read->arrayForKey("equ")->count(), 2u);
    EXPECT_EQ(read->arrayForKey("fashion")->count(), 12u);
    EXPECT_EQ(read->arrayForKey("fashion")->dictAtIndex(0)->intForKey("0"), 0);
    EXPECT_EQ(read->dictForKey("roulo")->arrayForKey("9")->count(), 2u);
    EXPECT_EQ(read->dictForKey("roulo")->arrayForKey("9")->stringAtIndex(0), "1");

    MyPlayer* copy = newPlayer();
    ASSERT_TRUE(copy->unpack(read));
    EXPECT_EQ(copy->pack()->generateJsonString(), text);
    EXPECT_EQ(copy->getRoleID(), 77u);
    EXPECT_EQ(copy->getName(), "Ada");
    EXPECT_EQ(copy->getCurFashionPage(), 2);
    EXPECT_FALSE(copy->getShowFashion());
    EXPECT_FALSE(copy->getShowTask());
    EXPECT_EQ(copy->getWarehousePage(), 2);
    EXPECT_EQ(copy->getItemDropCount(610006), 1);
    EXPECT_EQ(copy->getRouletteRewardCount(), 0);
    copy->updateRouletteID(9);
    EXPECT_TRUE(copy->isGetRouletteReward(3));
    EXPECT_EQ(copy->findItemCountWithID(400001), 6);
    EXPECT_EQ(copy->getWarehouse()->findItemNumberWithID(400030), 7);
    EXPECT_EQ(copy->getEquipmentWithType(EquipType(0))->getTemplateID(), 100001u);
    copy->setCurEquipPage(1);
    ASSERT_NE(copy->getEquipmentWithType(EquipType(6)), nullptr);
    EXPECT_EQ(copy->getEquipmentWithType(EquipType(6))->getTemplateID(), 130001u);
    ASSERT_NE(copy->getFashion(2, EquipType(1)), nullptr);
    EXPECT_EQ(copy->getFashion(2, EquipType(1))->getTemplateID(), 140001u);
    ASSERT_NE(copy->getOwnSkill(210011), nullptr);
    EXPECT_EQ(copy->getOwnSkill(210011)->getLevel(), 3);
    EXPECT_EQ(copy->getFightSkillCount(), 1);
    ASSERT_EQ(copy->getDailyTaskCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(copy->getDailyTaskWithIndex(i)->getType(), player->getDailyTaskWithIndex(i)->getType());
    EXPECT_TRUE(copy->isStoryFinished(40));
    EXPECT_EQ(copy->getStoryData("door"), "open %s");
    ASSERT_EQ(copy->getStoryTaskCount(), 1);
    EXPECT_EQ(copy->getStoryTaskWithIndex(0)->getTitle(), "Floor 1");
    EXPECT_EQ(copy->getKillCount(1001), 1);
    EXPECT_TRUE(copy->hasEffectWithBuffID(12));
    EXPECT_TRUE(copy->hasEffectWithBuffID(13));
    EXPECT_EQ(copy->getShortcutItemID(1), 400001u);
    bool isNew = true;
    EXPECT_TRUE(copy->isOwnRecipe(3, &isNew));
    EXPECT_FALSE(isNew);
    EXPECT_TRUE(copy->isOwnDiary(1, &isNew));
    EXPECT_TRUE(isNew);
    EXPECT_EQ(copy->getOwnPetCount(), 2);
    ASSERT_NE(copy->getFollowingPet(), nullptr);
    EXPECT_EQ(copy->getFollowingPet()->getTemplate()->getID(), 501u);
    EXPECT_EQ(copy->getEndlessRewards().size(), 1u);
    EXPECT_EQ(copy->getGiftBagExpiration("starter"), player->getGiftBagExpiration("starter"));
}

TEST_F(MyPlayerRecordTest, AnOldRecordTakesTheDefaults)
{
    MyPlayer* old = newPlayer();
    ASSERT_TRUE(old->unpack(parse(R"({"gold":{"a":1},"packn":[2],"curfa":15,"reci":{"1":false}})")));
    EXPECT_EQ(old->getGold(), 0);
    EXPECT_EQ(old->getPackPage(), 1);
    EXPECT_EQ(old->getWarehousePage(), 1);
    EXPECT_EQ(old->getFashionPage(), 3);
    EXPECT_EQ(old->getMaxFloor(), 1);
    EXPECT_EQ(old->getMaxLevel(), 1);
    EXPECT_EQ(old->getCurFashionPage(), 11);
    EXPECT_TRUE(old->getShowTask());
    EXPECT_TRUE(old->getShowFashion());
    EXPECT_EQ(old->getBottle(BOTTLE_RED), 0);
    EXPECT_EQ(old->getBottle(BOTTLE_BLUE), 0);
    EXPECT_EQ(old->getDailyTaskCount(), 3);
    EXPECT_EQ(old->getFollowingPet(), nullptr);
    bool isNew = true;
    ASSERT_TRUE(old->isOwnRecipe(1, &isNew));
    EXPECT_FALSE(isNew);
    ASSERT_TRUE(old->isOwnRecipe(2, &isNew));
    EXPECT_TRUE(isNew);

    ASSERT_TRUE(old->unpack(parse(R"({"curfa":-3})")));
    EXPECT_EQ(old->getCurFashionPage(), 0);
    const int gold = old->getGold();
    old->setGold(gold + 5);
    EXPECT_FALSE(old->unpack(nullptr));
    EXPECT_EQ(old->getGold(), gold + 5);
}

TEST_F(MyPlayerRecordTest, ADamagedRecordLeavesNoUnownedPieceRegistered)
{
    const std::string helm = dynamic_cast<Equipment*>(makeItem(120001))->pack()->generateJsonString();
    MyPlayer* other = newPlayer();
    const std::size_t entities = EntityMgr::singleton()->getEntityCount();
    ASSERT_TRUE(other->unpack(parse(
        R"({"equ":[{"1":)" + helm + R"(,"2":)" + helm + R"(}],"fashion":[{"0":)" + helm + R"(,"1":)" + helm + "}]}")));
    EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), entities + 2);
    ASSERT_TRUE(other->unpack(parse("{}")));
    EXPECT_EQ(EntityMgr::singleton()->getEntityCount(), entities);
}

TEST_F(MyPlayerRecordTest, PagesPetsAndTasksOfUnusualRecords)
{
    Equipment* sword = dynamic_cast<Equipment*>(makeItem(100002));
    Equipment* helm = dynamic_cast<Equipment*>(makeItem(120001));
    const std::string swordRecord = sword->pack()->generateJsonString();
    const std::string helmRecord = helm->pack()->generateJsonString();
    MyPlayer* other = newPlayer();

    other->setCurEquipPage(1);
    ASSERT_TRUE(other->unpack(parse(R"({"cureq":1,"equ":{"7":)" + swordRecord + "}}")));
    ASSERT_NE(other->getEquipmentWithType(EquipType(0)), nullptr);
    other->setCurEquipPage(0);
    EXPECT_EQ(other->getEquipmentWithType(EquipType(0)), nullptr);

    ASSERT_TRUE(other->unpack(parse(R"({"cureq":1,"equ":[{"1":)" + helmRecord + "}]}")));
    EXPECT_EQ(other->getEquipmentWithType(EquipType(1)), nullptr);
    other->setCurEquipPage(0);
    ASSERT_NE(other->getEquipmentWithType(EquipType(1)), nullptr);

    ASSERT_TRUE(other->unpack(parse(R"({"fashion":[{"0":0},{"3":)" + helmRecord
        + R"(}],"pet":[{"id":501},{"id":4242}],"fpet":502,)"
          R"("dtask":[{"tp":12},{"tp":1,"map":99,"mon":1001,"iid":400030,"rn":5},{"tp":7,"rc":2,"ic":1}],)"
          R"("fbuf":["2,10,0,4","424242,1,1,5"],"elr":[{"tp":99},{"id":400001,"tp":40,"num":2}]})")));
    int pieces = 0;
    for (int page = 0; page < 12; ++page)
        other->forEachFashionWithPage(page, [&](Equipment*) { return ++pieces > 0; });
    EXPECT_EQ(pieces, 1);
    EXPECT_NE(other->getFashion(1, EquipType(1)), nullptr);
    EXPECT_EQ(other->getOwnPetCount(), 1);
    EXPECT_EQ(other->getFollowingPet(), nullptr);
    ASSERT_EQ(other->getDailyTaskCount(), 3);
    EXPECT_EQ(other->getDailyTaskWithIndex(0)->getType(), TASK_INTENSIFY);
    EXPECT_TRUE(other->hasEffectWithBuffID(4));
    EXPECT_FALSE(other->hasEffectWithBuffID(5));
    EXPECT_EQ(other->getEndlessRewards().size(), 1u);
}

TEST_F(MyPlayerRecordTest, HostileValuesReadAsMissingOrWithinTheirRanges)
{
    testing_support::OutputMaskGuard quiet(0);
    int limits[2];
    struct Case {
        const char* json;
        std::function<int64_t(MyPlayer*)> read;
        int64_t expected;
    };
    const Case cases[] = {
        { R"({"gold":"12abc"})", [](MyPlayer* p) { return p->getGold(); }, 0 },
        { R"({"gold":2000000000})", [](MyPlayer* p) { return p->getGold(); }, PLAYER_ASSET_CAP },
        { R"({"gold":-5,"diam":[7]})", [](MyPlayer* p) { return p->getGold() + p->getDiamond(); }, 0 },
        { R"({"diam":1e300})", [](MyPlayer* p) { return p->getDiamond(); }, PLAYER_ASSET_CAP },
        { R"({"packn":0,"whsn":50})", [](MyPlayer* p) { return p->getPackPage() * 100 + p->getWarehousePage(); },
            100 + WAREHOUSE_MAX_PAGES },
        { R"({"packn":99,"fashn":-1})", [](MyPlayer* p) { return p->getPackPage() * 100 + p->getFashionPage(); },
            PACKAGE_MAX_PAGES * 100 + 1 },
        { R"({"maxlv":{},"maxfl":"x"})", [](MyPlayer* p) { return p->getMaxLevel() * 10 + p->getMaxFloor(); }, 11 },
        { R"({"power":1000})", [](MyPlayer* p) { return p->getReturnPower(); }, PLAYER_RETURN_POWER_CAP },
        { R"({"curfa":"7","elflr":-1})", [](MyPlayer* p) { return p->getCurFashionPage() * 10 + p->getEndlessFloor(); },
            70 },
        { R"({"rid":4294967295})", [](MyPlayer* p) { return int64_t(p->getRoleID()); }, 4294967295 },
        { R"({"rid":-1,"rouid":{}})", [](MyPlayer* p) { return int64_t(p->getRoleID() + p->getRouletteID()); }, 0 },
        // Bottles read as numbers: no wrap to a small count, no negative count, the limit above all.
        { R"({"bottle":["4294967301","x",7]})",
            [&limits](MyPlayer* p) {
                p->getBottleLimit(limits);
                return p->getBottle(BOTTLE_RED) == limits[0] && p->getBottle(BOTTLE_BLUE) == 0;
            },
            1 },
        { R"({"bottle":[-3,"-2"]})", [](MyPlayer* p) { return p->getBottle(BOTTLE_RED) + p->getBottle(BOTTLE_BLUE); },
            0 },
        { R"({"kill":{"1001":-4,"abc":3,"0":5,"1002":"x"}})",
            [](MyPlayer* p) { return p->getKillCount(1001) + p->getKillCount(0) + p->getKillCount(1002); }, 0 },
        { R"({"short":[5,"-1",4294967296,7,8]})",
            [](MyPlayer* p) {
                return int64_t(p->getShortcutItemID(0)) + p->getShortcutItemID(1) + p->getShortcutItemID(2);
            },
            5 + 4294967295 },
        { R"({"mygb":{"a":-1,"b":"x","c":5}})",
            [](MyPlayer* p) {
                return p->getGiftBagExpiration("a") + p->getGiftBagExpiration("b") + p->getGiftBagExpiration("c");
            },
            5 },
        { R"({"roulo":{"0":[1,"x",-2],"x":[3]},"rouid":0})", [](MyPlayer* p) { return p->getRouletteRewardCount(); },
            2 },
        { R"({"dtask":[{"tp":7},{"tp":7},{"tp":7},{"tp":7},{"tp":7},{"tp":7}]})",
            [](MyPlayer* p) { return p->getDailyTaskCount(); }, PLAYER_DAILY_TASKS },
    };
    MyPlayer* other = newPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ASSERT_TRUE(other->unpack(parse(c.json)));
        EXPECT_EQ(c.read(other), c.expected);
    }

    // A role id above the signed range is written as it is and reads back the same.
    other->setRoleID(4000000000u);
    EXPECT_EQ(other->pack()->generateJsonString().find("\"rid\":4000000000") != std::string::npos, true);
    ASSERT_TRUE(other->unpack(reread(other->pack())));
    EXPECT_EQ(other->getRoleID(), 4000000000u);

    // Lists far beyond any player's are cut to their bound.
    std::string stories = R"({"fstory":[)";
    for (int id = 1; id <= 10005; ++id)
        stories += (id > 1 ? "," : "") + std::to_string(id);
    ASSERT_TRUE(other->unpack(parse(stories + "]}")));
    EXPECT_TRUE(other->isStoryFinished(10000));
    EXPECT_FALSE(other->isStoryFinished(10001));
}

TEST_F(MyPlayerRecordTest, CountersAtTheTopOfTheirRangeStayThere)
{
    testing_support::OutputMaskGuard quiet(0);
    MyPlayer* other = newPlayer();
    ASSERT_TRUE(other->unpack(parse(R"({"lv":5,"eskpt":2147483647,"uskpt":2147483647,"els":2147483647,)"
                                    R"("elki":2147483647,"elfl":2147483647,"elbo":2147483647,"elwi":2147483647,)"
                                    R"("elbu":2147483647,"else":2147483647,"kill":{"1001":2147483647},)"
                                    R"("drop":{"400001":2147483647}})")));
    EXPECT_EQ(other->getTotalSkillPoint(), INT32_MAX);
    EXPECT_EQ(other->getAvailableSkillPoint(), 0);
    other->addEndlessScore(10);
    other->addKillScore(10);
    other->addFloorScore(10);
    other->addBoxScore(10);
    other->addWishScore(10);
    other->addBuyScore(10);
    other->addSellScore(10);
    other->addKillCount(1001);
    other->addItemDropCount(400001, 1);
    for (int score : { other->getEndlessScore(), other->getKillScore(), other->getFloorScore(), other->getBoxScore(),
             other->getWishScore(), other->getBuyScore(), other->getSellScore(), other->getKillCount(1001),
             other->getItemDropCount(400001) })
        EXPECT_EQ(score, INT32_MAX);

    // A negative add to a counter at its bottom does not wrap either.
    other->setEndlessScore(INT32_MIN);
    other->addEndlessScore(-1);
    EXPECT_EQ(other->getEndlessScore(), INT32_MIN);
}

TEST_F(MyPlayerRecordTest, ATowerBuffKeepsItsShrineNumberThroughTheRecord)
{
    EquipEffect* first = EquipEffect::create(5, 30, 0);
    ASSERT_NE(first, nullptr);
    first->setEffectID(7);
    player->addTowerBuff(first, false);
    MyPlayer* other = newPlayer();
    ASSERT_TRUE(other->unpack(reread(player->pack())));
    // The same shrine's buff is refused a second time after the reload; another shrine's is taken.
    for (unsigned shrine : { 7u, 8u }) {
        EquipEffect* again = EquipEffect::create(5, 30, 0);
        again->setEffectID(shrine);
        other->addTowerBuff(again, false);
    }
    std::vector<unsigned> shrines;
    other->forEachItemBuff([&shrines](EquipEffect* effect) {
        shrines.push_back(effect->getEffectID());
        return true;
    });
    EXPECT_EQ(shrines, (std::vector<unsigned> { 7, 8 }));
}

} // namespace
