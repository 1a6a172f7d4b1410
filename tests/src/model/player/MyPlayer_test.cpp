/*
 * Checks the player model: currencies, bag, bottles, buffs, skills, diary pages, kill rewards and
 * pets. The first group of tests takes its player from a shared fixture with small tables, so
 * exact numbers can be expected. The second group starts the game controller on the shipped data,
 * checks that the tables refer to each other correctly, and measures changes against values read
 * beforehand. Several tests run a table of cases against one player, so a case builds on whatever
 * state the earlier ones left unless it sets the field itself. Refusals are told apart by their
 * number, and failed internal checks by their line in the captured log.
 */
#include "src/model/player/MyPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/value.h"
#include "mylib/common/behavior.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/DiaryTemplate.h"
#include "src/model/player/DropTemplate.h"
#include "src/model/player/GoodsTemplate.h"
#include "src/model/player/PlayerFixture.h"
#include "src/model/player/RecipeTemplate.h"
#include "src/model/world/MapTemplate.h"
#include "src/model/world/Monster.h"
#include "src/model/world/Pet.h"

namespace
{

using player_fixture::PlayerFixture;

// The last column names the page that has to be owned first, with 0 for none: page 2 opens only
// after page 1, and page 8 only after page 7.
const char* const kDiary = "Diary\n"
                           "ID,Title,Content,MinFloor,MaxFloor,Percent,Condition\n"
                           "1,d1,c1,1,3,30,0\n"
                           "2,d2,c2,2,5,20,1\n"
                           "7,d7,c7,2,5,20,0\n"
                           "8,d8,c8,2,5,20,7\n";

// Remembers the trigger keys it is handed.
class KeyRecorder : public EquipEffect
{
public:
    // The key is stored as a copy, so a test can compare it after the message and its payload are
    // done with.
    void onTriggerEffect(Unit*, const std::string& key) override { keys.push_back(key); }
    std::vector<std::string> keys;
};

class MyPlayerTest : public PlayerFixture
{
protected:
    // The base set-up has to run first, because the diary table is written into its folder and
    // loaded next to its templates. A failed ASSERT in here keeps the test body from running, so
    // the tests use _player without a null check.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        _folder.write("data/diary.csv", kDiary);
        ASSERT_TRUE(EntityMgr::singleton()->initTemplatesWithFile<DiaryTemplate>("data/diary.csv", {}));
        _player = holdPlayer();
        ASSERT_NE(_player, nullptr);
    }

    // Bag entries of the ore, which never stacks.
    void fillBag(int entries)
    {
        // Each pass takes one more entry, so fillBag(18) occupies exactly 18. With an item that
        // stacks, the units would merge and the free room the tests count on would be wrong.
        for (int i = 0; i < entries; ++i)
            _player->addNewItemToPackage(ASSET_OP_NONE, makeStack(502, 1));
    }

    MyPlayer* _player = nullptr;
};

TEST_F(MyPlayerTest, IsAHeroOfTheFirstLevel)
{
    EXPECT_EQ(_player->realType(), "MyPlayer");
    // isTypeOf answers for the whole chain of base types, while realType names only the most
    // derived one.
    for (const char* name : { "MyPlayer", "Hero", "Unit", "Actor", "Entity" })
        EXPECT_TRUE(_player->isTypeOf(name)) << name;
    EXPECT_FALSE(_player->isTypeOf("Monster"));
    EXPECT_EQ(_player->getFinMaxHP(), 200);
    EXPECT_EQ(_player->getBottle(BOTTLE_RED), 5);
    EXPECT_EQ(_player->getBottle(BOTTLE_BLUE), 2);
}

TEST_F(MyPlayerTest, CurrenciesStopAtTheCap)
{
    struct Case {
        const char* name;
        int start;
        int add;
        int expected;
    };
    // The cap is 999999999. The second case would reach 1000000005 and is cut back. In the third
    // the plain sum is 3147483646, more than a 32-bit int holds, so the limit has to apply without
    // the addition wrapping to a negative amount.
    const Case cases[] = {
        { "plain", 10, 5, 15 },
        { "capped", 999999995, 10, 999999999 },
        { "near int max", 999999999, 2147483647, 999999999 },
        { "cost", 100, -40, 60 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the start value makes each case independent of the one before. Diamonds go
        // through the same numbers as gold, since both follow the same cap.
        _player->setGold(c.start);
        _player->addGold(ASSET_OP_NONE, c.add);
        EXPECT_EQ(_player->getGold(), c.expected);
        _player->setDiamond(c.start);
        _player->addDiamond(ASSET_OP_NONE, c.add);
        EXPECT_EQ(_player->getDiamond(), c.expected);
    }
}

TEST_F(MyPlayerTest, ExperienceRaisesSeveralLevelsAndStopsAtTheLast)
{
    int before = 0;
    int after = 0;
    // One gain can cross several levels: 260 points lead from level 1 to 3 and leave 10, so the
    // two steps cost 250 together. The out parameters report the level before and after the gain.
    _player->addExp(ASSET_OP_NONE, 260, &before, &after);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 3);
    EXPECT_EQ(_player->getExp(), 10);
    EXPECT_EQ(_player->getFinMaxHP(), 280);
    // Current health stands at the new maximum after the rise, not at the 200 of level 1.
    EXPECT_EQ(_player->getCurHP(), 280);

    // Level 4 is the last one here. Whatever is left of the 5000 points is dropped instead of
    // being kept, which is why the experience reads 0.
    EXPECT_EQ(_player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_EXP, 0, 5000), true), 0);
    EXPECT_EQ(_player->getLevel(), 4);
    EXPECT_EQ(_player->getExp(), 0);
    // Experience cannot serve as a price: even an amount of 0 is answered with false.
    EXPECT_FALSE(_player->haveEnoughAssets(GameAsset(ASSET_EXP, 0, 0)));
}

TEST_F(MyPlayerTest, ItemAssetsComeInStacksUntilTheBagIsFull)
{
    // Of 20 entries, 18 are taken. The 25 potions would need stacks of 10, 10 and 5, but only two
    // fit. The call answers 200 and still keeps the 20 units already placed, so a refusal does not
    // mean that nothing was added.
    fillBag(18);
    EXPECT_EQ(_player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, 500, 25), false), 200);
    EXPECT_EQ(_player->findItemCountWithID(500), 20);
    EXPECT_EQ(_player->getPackage()->getItemCount(), 20);
    EXPECT_TRUE(_player->haveEnoughAssets(GameAsset(ASSET_ITEM, 500, 20)));
    EXPECT_FALSE(_player->haveEnoughAssets(GameAsset(ASSET_ITEM, 500, 21)));

    // Taking 13 of 20 empties one stack of 10 and takes 3 from the other. That leaves 7 units and
    // frees one entry, 20 down to 19.
    EXPECT_EQ(_player->subAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, 500, 13), false), 0);
    EXPECT_EQ(_player->findItemCountWithID(500), 7);
    EXPECT_EQ(_player->getPackage()->getItemCount(), 19);

    // The capture has to exist before the call, since the message of the failed check is looked up
    // in it afterwards. An id without a template is answered with 2.
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    EXPECT_EQ(_player->addAsset(ASSET_OP_NONE, GameAsset(ASSET_ITEM, 4242, 1), false), 2);
    EXPECT_TRUE(log.contains("check failed: temp"));
}

TEST_F(MyPlayerTest, RoomInTheBag)
{
    // Two pages hold 40 entries. 38 ores and one potion stack leave a single entry free, and the
    // fillBag(1) further down closes it, so from then on only room inside a stack can help.
    _player->setPackPage(2);
    fillBag(38);
    Consumable* stack = makeStack(500, 9);
    _player->addNewItemToPackage(ASSET_OP_NONE, stack);
    EXPECT_EQ(_player->checkObtainItem(makePiece(20)), 0); // 39 entries: anything fits
    fillBag(1);
    struct Case {
        const char* name;
        Item* item;
        int expected;
    };
    // The open stack holds 9 of 10. One more potion fits, while 5 would make 14 and are refused as
    // a whole: the check does not offer a partial fit. The ore is refused although the bag is full
    // of the same ore.
    const Case cases[] = {
        { "equipment", makePiece(20), 200 },
        { "potion that the stack's room holds", makeStack(500, 1), 0 },
        { "potion beyond the stack's room", makeStack(500, 5), 200 },
        { "ore never stacks", makeStack(502, 1), 200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_player->checkObtainItem(c.item), c.expected);
    }
    // With the stack at 10 its last room is gone, so even the single potion accepted above is now
    // refused.
    stack->setCount(10);
    EXPECT_EQ(_player->checkObtainItem(makeStack(500, 1)), 200);

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    EXPECT_EQ(_player->checkObtainItem(nullptr), 2);
    EXPECT_TRUE(log.contains("check failed: item"));
}

TEST_F(MyPlayerTest, NewItemsPourIntoStacksAndFillTheQuickBar)
{
    // An item that enters the bag is registered with EntityMgr under its index key, and a usable
    // one also takes the first free slot of the quick bar.
    Item* first = _player->addNewItemToPackage(ASSET_OP_NONE, makeStack(500, 8));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(first->getIndexKey()), first);
    EXPECT_EQ(_player->getShortcutItemID(0), 500u);

    // Both units go into the open stack, 8 + 2 = 10. The answer is then the stack that took them,
    // not the item handed in, which ends at 0 units and is never registered. Callers have to go on
    // with the returned item.
    Consumable* poured = makeStack(500, 2);
    EXPECT_EQ(_player->addNewItemToPackage(ASSET_OP_NONE, poured), first);
    EXPECT_EQ(poured->getCount(), 0);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(poured->getIndexKey()), nullptr);
    EXPECT_EQ(first->getCount(), 10);

    // The first stack is full by now, so these 4 units form an entry of their own and the item
    // handed in is also the answer.
    Consumable* rest = makeStack(500, 4);
    EXPECT_EQ(_player->addNewItemToPackage(ASSET_OP_NONE, rest), rest);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(rest->getIndexKey()), rest);
    EXPECT_EQ(_player->findItemCountWithID(500), 14);

    // An item id sits in one slot at a time: assigning potion 500 to slot 2 clears slot 0. Adding
    // more of it leaves slot 0 empty because the id is already on the bar, and only the different
    // item 504 fills that gap.
    _player->setShortcutItemID(2, 500);
    EXPECT_EQ(_player->getShortcutItemID(0), 0u);
    _player->addNewItemToPackage(ASSET_OP_NONE, makeStack(500, 1));
    EXPECT_EQ(_player->getShortcutItemID(0), 0u);
    EXPECT_EQ(_player->getShortcutItemID(2), 500u);
    _player->addNewItemToPackage(ASSET_OP_NONE, makeStack(504, 1));
    EXPECT_EQ(_player->getShortcutItemID(0), 504u);
    // Ore cannot be used in the tower.
    _player->addNewItemToPackage(ASSET_OP_NONE, makeStack(502, 1));
    EXPECT_EQ(_player->getShortcutItemID(1), 0u);
}

TEST_F(MyPlayerTest, ItemsLeaveTheBodyOrTheBagByIndexKey)
{
    // The helm goes straight onto the body without passing through addNewItemToPackage, so the
    // test has to register it itself. Otherwise a lookup by index key in EntityMgr would have
    // nothing to find.
    Equipment* helm = makePiece(20);
    EntityMgr::singleton()->addEntity(helm);
    _player->addEquipment(helm, true);
    Item* potion = _player->addNewItemToPackage(ASSET_OP_NONE, makeStack(500, 3));
    bool worn = false;
    // The search covers body and bag, and the out flag tells which of the two held the item. It is
    // written in both cases, as the change from true to false shows.
    EXPECT_EQ(_player->findItemWithIK(helm->getIndexKey(), &worn), helm);
    EXPECT_TRUE(worn);
    EXPECT_EQ(_player->findItemWithIK(potion->getIndexKey(), &worn), potion);
    EXPECT_FALSE(worn);
    // Worn pieces count as well: the bag holds only the potion at this point, yet the helm is
    // counted once.
    EXPECT_EQ(_player->findItemCountWithID(20), 1);

    // With the third argument false, a worn piece is left alone. The same call with true, a few
    // lines on, takes it off the body and out of EntityMgr.
    _player->removeItemFromBodyAndPackage(ASSET_OP_NONE, helm->getIndexKey(), false, true);
    EXPECT_EQ(_player->getEquipmentWithType(EquipType(1)), helm);
    // The key is saved before the removal so that the lookup afterwards does not have to read it
    // from a piece that has been removed.
    unsigned helmIK = helm->getIndexKey();
    _player->removeItemFromBodyAndPackage(ASSET_OP_NONE, helmIK, true, true);
    EXPECT_EQ(_player->getEquipmentWithType(EquipType(1)), nullptr);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(helmIK), nullptr);
    unsigned potionIK = potion->getIndexKey();
    _player->removeItemFromBodyAndPackage(ASSET_OP_NONE, potionIK, true, true);
    EXPECT_EQ(_player->getPackage()->getItemCount(), 0);
    EXPECT_EQ(EntityMgr::singleton()->findEntity(potionIK), nullptr);
}

TEST_F(MyPlayerTest, BottlesStayWithinTheirLimits)
{
    // The red count starts at 5, so taking 5 lands exactly on 0. Adding 9999 blue ones stops at
    // the limit of 20, after which obtaining another is refused with 208.
    _player->addBottle(BOTTLE_RED, -5);
    EXPECT_EQ(_player->getBottle(BOTTLE_RED), 0);
    _player->addBottle(BOTTLE_BLUE, 9999);
    EXPECT_EQ(_player->getBottle(BOTTLE_BLUE), 20);
    EXPECT_EQ(_player->checkObtainBottle(BOTTLE_BLUE), 208);
    EXPECT_EQ(_player->checkObtainBottle(BOTTLE_RED), 0);

    // The ring's affix raises the red limit by 5, from 20 to 25. Taking the ring off lowers the
    // limit again and cuts the surplus at once, so the count falls back to 20 without any further
    // call.
    Equipment* ring = makePiece(30);
    ring->addAffix(EquipEffect::create(102, 5, 0));
    _player->addEquipment(ring, true);
    _player->addBottle(BOTTLE_RED, 9999);
    EXPECT_EQ(_player->getBottle(BOTTLE_RED), 25);
    _player->removeEquipment(EquipType(6));
    EXPECT_EQ(_player->getBottle(BOTTLE_RED), 20);
    EXPECT_EQ(_player->getBottle(BOTTLE_BLUE), 20);

    EXPECT_FALSE(_player->isBottleCDing(BOTTLE_RED));
    _player->beginBottleCD(BOTTLE_RED);
    // The cooldown still runs after 1.5 seconds and is over at 2.0. Both steps are exact in binary
    // floating point, so their sum carries no rounding error that could blur the end.
    _player->update(1.5f);
    EXPECT_TRUE(_player->isBottleCDing(BOTTLE_RED));
    _player->update(0.5f);
    EXPECT_FALSE(_player->isBottleCDing(BOTTLE_RED));
}

TEST_F(MyPlayerTest, ReturnPowerStopsAtOneHundred)
{
    _player->setReturnPower(90);
    // The answer is the amount really added, not the amount asked for: from 90 only 10 of the 30
    // fit below 100, and at 100 nothing does.
    EXPECT_EQ(_player->addReturnPower(30), 10);
    EXPECT_EQ(_player->getReturnPower(), 100);
    EXPECT_EQ(_player->addReturnPower(30), 0);
}

TEST_F(MyPlayerTest, ItemBuffsJoinTheBuffSumAndTheEffectWalk)
{
    EquipEffect* fury = EquipEffect::create(2, 10, 0);
    fury->setBuffID(77);
    fury->setEffectID(5);
    _player->addItemBuff(fury, false);
    EXPECT_EQ(_player->getFinMinAttack(), 22);
    EXPECT_EQ(_player->getFinMaxAttack(), 22);
    EXPECT_TRUE(_player->hasEffectWithBuffID(77));
    EXPECT_FALSE(_player->hasEffectWithBuffID(78));

    EquipEffect* twin = EquipEffect::create(2, 10, 0);
    // The twin gets the same effect id as fury on purpose, so the removals at the end can show
    // whether an effect is found by itself or by its id.
    twin->setEffectID(5);
    _player->addTowerBuff(twin, false);
    // Handing in the same effect a second time does not add a second entry. The walk below counts
    // 3: fury, twin and guard.
    _player->addTowerBuff(twin, true);
    EquipEffect* guard = EquipEffect::create(9, 5, 0);
    guard->setEffectID(6);
    _player->addTowerBuff(guard, false);
    int visits = 0;
    _player->forEachItemBuff([&](EquipEffect*) {
        ++visits;
        return true;
    });
    EXPECT_EQ(visits, 3);
    visits = 0;
    // A callback that returns false ends the walk, so only one of the three effects is visited.
    _player->forEachItemBuff([&](EquipEffect*) {
        ++visits;
        return false;
    });
    EXPECT_EQ(visits, 1);
    // The removal also reaches effects added as tower buffs. The second call finds nothing left to
    // remove; if it matched by effect id 5 instead, it would take fury too and the attack would no
    // longer be 22.
    _player->removeItemBuff(twin);
    _player->removeItemBuff(twin);
    EXPECT_EQ(_player->getFinMaxAttack(), 22);
}

TEST_F(MyPlayerTest, TriggerMessageReachesEveryEffect)
{
    auto* recorder = new KeyRecorder();
    _player->addItemBuff(recorder, true);
    // The player keeps its own reference to the buff, so the test can give up the one from new and
    // still read the recorder below.
    recorder->release();
    engine::Dictionary* payload = engine::Dictionary::create();
    payload->setString("ek", "613");
    _player->msg_C_UNIT_TRIGGER(0, payload);
    ASSERT_EQ(recorder->keys.size(), 1u);
    EXPECT_EQ(recorder->keys[0], "613");

    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    // A missing payload stops at the check before any effect is reached, so the recorder still
    // holds the single key from the first message.
    _player->msg_C_UNIT_TRIGGER(0, nullptr);
    EXPECT_TRUE(log.contains("check failed: dict"));
    EXPECT_EQ(recorder->keys.size(), 1u);
}

TEST_F(MyPlayerTest, SkillLevelsCountWornBonusesAndNeverGoBelowZero)
{
    EXPECT_EQ(_player->getFinSkillLevel(100000), 0);
    HeroSkill* strike = HeroSkill::createWithSkillID(100000);
    strike->setLevel(2);
    _player->addOwnSkill(strike);
    Equipment* charm = makePiece(30);
    charm->addAffix(EquipEffect::create(1000, 3, 0));
    _player->addEquipment(charm, true);
    int learned = 0;
    // The result is the learned level plus the bonuses of worn pieces, 2 + 3 = 5, while the out
    // parameter reports the learned level alone.
    EXPECT_EQ(_player->getFinSkillLevel(100000, &learned), 5);
    EXPECT_EQ(learned, 2);
    // The charm is already worn when this affix is added, and it counts at once: 2 + 3 - 8 = -3,
    // which is raised to 0. The learned level stays 2.
    charm->addAffix(EquipEffect::create(1000, -8, 0));
    EXPECT_EQ(_player->getFinSkillLevel(100000, &learned), 0);
    EXPECT_EQ(learned, 2);
}

TEST_F(MyPlayerTest, SkillUseChecksInOrder)
{
    _player->addOwnSkill(HeroSkill::createWithSkillID(100000));
    _player->addOwnSkill(HeroSkill::createWithSkillID(102000));
    // The list of fight skills leaves passive ones out, so only one of the two owned skills is
    // counted.
    _player->updateFightSkills();
    EXPECT_EQ(_player->getFightSkillCount(), 1);
    struct Case {
        const char* name;
        unsigned skill;
        int mana;
        int expected;
    };
    // The player is outside the tower in all four cases, so 223 appears only when nothing else
    // stands in the way. With 9 mana the answer is 221, which shows that mana is tested before the
    // place.
    const Case cases[] = {
        { "not learned", 108002, 100, 245 },
        { "too little mana", 100000, 9, 221 },
        { "passive", 102000, 100, 222 },
        { "outside the tower", 100000, 100, 223 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _player->setCurMP(c.mana);
        EXPECT_EQ(_player->checkUseSkill(c.skill), c.expected);
        // Using a skill has to refuse with the same number as the check, and a refused use costs
        // no mana.
        EXPECT_EQ(_player->useSkill(c.skill, nullptr), c.expected);
        EXPECT_EQ(_player->getCurMP(), c.mana);
    }
    engine::LogCapture log;
    SetOutputMask(0xff000000u);
    EXPECT_EQ(_player->checkUseSkill(424242), 2);
    EXPECT_TRUE(log.contains("check failed: temp"));
}

TEST_F(MyPlayerTest, LearningChecksInOrderAndSpendsAPoint)
{
    struct Case {
        const char* name;
        std::function<void()> before;
        unsigned skill;
        int expected;
    };
    // The cases are steps of one story and cannot be reordered. Skill 1201 is first refused with
    // 226 because no opening group is owned; after 100000 is learned and 1203 of the same group is
    // given, the refusal becomes 228. The three lessons answered with 0 use up the points of level
    // 4, so the last case is back at 225.
    const Case cases[] = {
        { "no point at level 1", [] {}, 100000, 225 },
        { "no template", [&] { _player->setLevel(4); }, 424242, 2 },
        { "none of the opening groups owned", [] {}, 1201, 226 },
        { "learned", [] {}, 100000, 0 },
        { "already learned", [] {}, 100000, 227 },
        { "too few points spent", [] {}, 1202, 248 },
        { "another of the group owned", [&] { _player->addOwnSkill(HeroSkill::createWithSkillID(1203)); }, 1201, 228 },
        { "a passive", [] {}, 102000, 0 },
        { "an untyped one", [] {}, 1300, 0 },
        { "every point spent", [] {}, 100001, 225 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // Both values are read after the case's preparation, which may raise the level or hand
        // over a skill. Read earlier, they would blame that change on learnSkill.
        const int available = _player->getAvailableSkillPoint();
        const bool owned = _player->getOwnSkill(c.skill) != nullptr;
        // The check has to leave the player unchanged, because learnSkill directly after it must
        // come to the same answer. Only a 0 costs a point and makes the skill owned.
        EXPECT_EQ(_player->checkLearnSkill(c.skill), c.expected);
        EXPECT_EQ(_player->learnSkill(c.skill), c.expected);
        EXPECT_EQ(_player->getAvailableSkillPoint(), available - (c.expected == 0 ? 1 : 0));
        EXPECT_EQ(_player->getOwnSkill(c.skill) != nullptr, owned || c.expected == 0);
    }
    EXPECT_EQ(_player->getFightSkillCount(), 2); // 100000 and 1203, ascending
    EXPECT_EQ(_player->getFightSkillWithIndex(0)->getSkillID(), 1203u);
    // A group without an owned skill is answered with id 0.
    EXPECT_EQ(_player->getOwnSkillIDWithGroup(7), 1203u);
    EXPECT_EQ(_player->getOwnSkillIDWithGroup(9), 0u);
}

TEST_F(MyPlayerTest, CostumesCountOnlyOnTheCurrentCostumePage)
{
    Equipment* hat = makePiece(40);
    hat->addBaseEffect(EquipEffect::create(9, 6, 0));
    // Both calls answer 0, so the answer does not tell whether the hat was taken. Where it sits
    // shows further down, when removeFashion answers page 1.
    EXPECT_EQ(_player->addFashion(12, hat), 0u);
    EXPECT_EQ(_player->addFashion(1, hat), 0u);
    EXPECT_EQ(_player->getFinDefense(), 10);
    // The hat's 6 points of defense count only while its page is the current one: 10 before the
    // switch, 16 after it.
    _player->setCurFashionPage(1);
    EXPECT_EQ(_player->getFinDefense(), 16);
    int visits = 0;
    _player->forEachEquipment(
        [&](Equipment*) {
            ++visits;
            return true;
        },
        false);
    EXPECT_EQ(visits, 0);
    // An index key that no costume has is answered with -1, since 0 and above are left for page
    // numbers.
    EXPECT_EQ(_player->removeFashion(hat->getIndexKey() + 1000), -1);
    EXPECT_EQ(_player->removeFashion(hat->getIndexKey()), 1);
    EXPECT_EQ(_player->getFinDefense(), 10);
}

TEST_F(MyPlayerTest, DiaryPagesAndRecipesKeepTheirNewMarks)
{
    // Page 1 has no condition, page 2 waits for page 1, and 99 has no row at all. Once page 1 is
    // owned it cannot be obtained again, and page 2 opens.
    EXPECT_TRUE(_player->canOwnDiary(1));
    EXPECT_FALSE(_player->canOwnDiary(2));
    EXPECT_FALSE(_player->canOwnDiary(99));
    _player->addDiary(1, true);
    EXPECT_FALSE(_player->canOwnDiary(1));
    EXPECT_TRUE(_player->canOwnDiary(2));
    bool isNew = false;
    // Adding an owned page with false takes its new mark away, and adding it with true afterwards
    // does not bring the mark back. Recipes follow the same rule below.
    _player->addDiary(1, false);
    _player->addDiary(1, true);
    ASSERT_TRUE(_player->isOwnDiary(1, &isNew));
    EXPECT_FALSE(isNew);

    _player->addRecipe(3, true);
    ASSERT_TRUE(_player->isOwnRecipe(3, &isNew));
    EXPECT_TRUE(isNew);
    _player->addRecipe(3, false);
    _player->addRecipe(3, true);
    ASSERT_TRUE(_player->isOwnRecipe(3, &isNew));
    EXPECT_FALSE(isNew);
    EXPECT_FALSE(_player->isOwnRecipe(4, nullptr));

    _player->setStoryData("door", "open");
    // An empty text replaces the old value, so "open" must not show through afterwards.
    _player->setStoryData("door", "");
    EXPECT_EQ(_player->getStoryData("door"), "");
}

TEST_F(MyPlayerTest, KillsGiveRewardsPointsAndTheFirstDrop)
{
    struct Case {
        int extraExp;
        int rank;
        int expGain;
        int power;
    };
    for (const Case& c : { Case { 0, 1, 1, 1 }, Case { -1, 2, 0, 3 }, Case { 0, 4, 1, 10 } }) {
        SCOPED_TRACE("rank " + std::to_string(c.rank));
        // Experience and return power are set to 0 so that each case reads its pure gain. Gold
        // runs on through the cases and is therefore compared with the amount before the kill.
        _player->setExp(0);
        _player->setReturnPower(0);
        // An extra of -1 brings the monster's single point of experience down to 0, while its gold
        // is paid in full.
        _player->setExtraExp(c.extraExp);
        Monster* monster = new Monster();
        monster->setRank(c.rank);
        monster->setExp(1);
        monster->setGold(3);
        int gold = _player->getGold();
        _player->onKillUnit(monster, KillMode::BATTLE);
        EXPECT_EQ(_player->getExp(), c.expGain);
        EXPECT_EQ(_player->getGold(), gold + 3);
        EXPECT_EQ(_player->getReturnPower(), c.power);
        monster->release();
    }

    auto* kind = new MonsterTemplate();
    // The first drop belongs to the kind of monster, not to the single one. The first kill gives
    // one potion; the second raises the kill count to 2 but leaves the potions at 1.
    kind->firstDrops.addData(500, 1);
    Monster* unique = new Monster();
    unique->setTemplate(kind);
    unique->setRank(3);
    _player->onKillUnit(unique, KillMode::BATTLE);
    EXPECT_EQ(_player->findItemCountWithID(500), 1);
    EXPECT_EQ(_player->getKillCount(kind->getID()), 1);
    _player->onKillUnit(unique, KillMode::BATTLE);
    EXPECT_EQ(_player->findItemCountWithID(500), 1);
    EXPECT_EQ(_player->getKillCount(kind->getID()), 2);
    // Units that are no monsters give nothing.
    _player->onKillUnit(_player, KillMode::BATTLE);
    EXPECT_EQ(_player->getKillCount(kind->getID()), 2);
    unique->release();
    kind->release();
}

// The controller started from the shipped data.
class MyPlayerInGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The old search paths have to be saved before they are replaced, as TearDown puts them
        // back for the tests that follow.
        _saved_paths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
        GameController::singleton()->init();
        _player = GameController::singleton()->getMyPlayer();
        ASSERT_NE(_player, nullptr);
    }

    void TearDown() override
    {
        // The order matters: objects waiting in the pool go while the singletons still exist, and
        // the pool is emptied again once they are gone. The second destroy of MsgCenter also
        // removes one that was created while the others were being torn down.
        engine::AutoreleasePool::getInstance()->clear();
        MsgCenter::destroySingleton();
        GameController::destroySingleton();
        ScriptMgr::destroySingleton();
        EntityMgr::destroySingleton();
        MsgCenter::destroySingleton();
        MsgMap::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
        // These two are not destroyed but initialised again, after the entity tables are gone.
        SkillMgr::singleton()->init();
        RecipeMgr::singleton()->init();
        engine::FileUtils::getInstance()->setSearchPaths(_saved_paths);
    }

    // As a member, the guard is built before SetUp and destroyed after TearDown, so the mask
    // covers the start and the end of the game as well.
    testing_support::OutputMaskGuard _mask { 0 };
    std::vector<std::string> _saved_paths;
    MyPlayer* _player = nullptr;
};

TEST_F(MyPlayerInGameTest, ShippedTablesReferOnlyToWhatExists)
{
    EntityMgr* mgr = EntityMgr::singleton();
    auto itemExists = [mgr](unsigned id) { return mgr->getTemplate<ItemTemplate>(id) != nullptr; };
    int levels = 0;
    mgr->forEachTemplateWithType<HeroTemplate>([&](HeroTemplate* row) {
        ++levels;
        // The comparison works in both directions: a level without a next step must be the last
        // row, and the last row must not ask for experience.
        EXPECT_EQ(row->_next_exp == 0, mgr->getTemplate<HeroTemplate>(row->getID() + 1) == nullptr) << row->getID();
        return true;
    });
    // A table that failed to load would pass the walk without a single check, so a least number of
    // levels is demanded.
    EXPECT_GE(levels, 30);
    // A pet contract's drop table draws pet kinds; every other table draws items.
    std::set<unsigned> petDrops;
    // The contracts have to be gathered before the drop tables are walked, because a drop table
    // does not say itself whether its ids mean pets or items.
    mgr->forEachTemplateWithType<ConsumableTemplate>([&](ConsumableTemplate* temp) {
        if (temp->getUsage() == ITEM_USAGE_PET)
            petDrops.insert(unsigned(temp->getParam()));
        return true;
    });
    mgr->forEachTemplateWithType<DropTemplate>([&](DropTemplate* drop) {
        EXPECT_GT(drop->getItemCount(), 0) << drop->getID();
        const bool pets = petDrops.count(drop->getID()) > 0;
        for (int i = 0; i < drop->getItemCount(); ++i) {
            const unsigned id = drop->getItemIDWithIndex(i);
            EXPECT_TRUE(pets ? mgr->getTemplate<PetTemplate>(id) != nullptr : itemExists(id)) << "drop " << drop->getID();
        }
        return true;
    });
    // With no contract found, the branch for pets above would never have been tried.
    EXPECT_FALSE(petDrops.empty());
    mgr->forEachTemplateWithType<MapTemplate>([&](MapTemplate* map) {
        for (int quality = 1; quality <= 4; ++quality)
            for (unsigned id : map->getMonsterDropWithQuality(quality).getValues())
                EXPECT_NE(mgr->getTemplate<DropTemplate>(id), nullptr) << "map " << map->getID();
        return true;
    });
    mgr->forEachTemplateWithType<RecipeTemplate>([&](RecipeTemplate* recipe) {
        EXPECT_TRUE(itemExists(recipe->_output.id)) << "recipe " << recipe->getID();
        // An empty material list would slip through the loop below unnoticed, so it is ruled out
        // first.
        EXPECT_FALSE(recipe->getMaterailVector().empty());
        for (const GameAsset& material : recipe->getMaterailVector())
            EXPECT_TRUE(itemExists(material.id)) << "recipe " << recipe->getID();
        return true;
    });
    mgr->forEachTemplateWithType<GoodsTemplate>([&](GoodsTemplate* goods) {
        if (goods->_asset_type == ASSET_ITEM) {
            EXPECT_TRUE(itemExists(goods->_item_id)) << "goods " << goods->getID();
        }
        return true;
    });
    mgr->forEachTemplateWithType<ConsumableTemplate>([&](ConsumableTemplate* item) {
        if (item->getUsage() == ITEM_USAGE_RECIPE) {
            EXPECT_NE(mgr->getTemplate<RecipeTemplate>(unsigned(item->getParam())), nullptr);
        }
        return true;
    });
    mgr->forEachTemplateWithType<PetTemplate>([&](PetTemplate* pet) {
        for (int slot = 0; slot < 5; ++slot) {
            // Slot value 0 means an empty slot; any other id has to lead to a skill.
            unsigned skill = pet->getSkillID(slot);
            EXPECT_TRUE(skill == 0 || mgr->getTemplate<SkillTemplate>(skill)) << "pet " << pet->getID();
        }
        return true;
    });
    for (unsigned skill : { 108000u, 108001u, 108002u, 210011u, 210012u, 210013u, 210023u })
        EXPECT_NE(mgr->getTemplate<SkillTemplate>(skill), nullptr) << skill;
    // Every equipment piece can be made with its base effects.
    mgr->forEachTemplateWithType<EquipmentTemplate>([&](EquipmentTemplate* temp) {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("id", std::to_string(temp->getID()));
        data->setString("lv", "1");
        auto* piece = dynamic_cast<Equipment*>(Item::createWithIDAndData(temp->getID(), data));
        EXPECT_NE(piece, nullptr) << temp->getID();
        // A base attribute id of 0 means unused, so a piece has 0, 1 or 2 base effects. If no
        // piece was made, -1 stands in for its count, which never matches and so reports a failure
        // instead of reading through null.
        int bases = (temp->getBaseAttribID(0) ? 1 : 0) + (temp->getBaseAttribID(1) ? 1 : 0);
        EXPECT_EQ(piece ? piece->getBaseCount() : -1, bases) << temp->getID();
        return true;
    });
}

TEST_F(MyPlayerInGameTest, ReachingThePassTileStopsTheWalk)
{
    GameMap* map = GameController::singleton()->getGameMap();
    ASSERT_NE(map, nullptr);
    map->setPassTile(TileCoord(10, 10));
    // The player's own tile decides, not the arguments: the target passed in is the pass tile in
    // all three calls, yet the walk goes on while the player stands at (10, 12).
    _player->setTilePos(TileCoord(10, 12));
    BehaviorChain* chain = _player->getBehaviorChain();
    // A long sleep takes the place of a walk. The update by 0 makes it the current behavior
    // without using up any of its time.
    chain->append(BehaviorSleep::create(30));
    chain->update(0);
    _player->onArriveTile(TileCoord(10, 13), TileCoord(10, 10));
    EXPECT_FALSE(chain->getCurrentBehavior()->isCanceled());

    _player->setTilePos(TileCoord(10, 10));
    _player->onArriveTile(TileCoord(10, 11), TileCoord(10, 10));
    EXPECT_TRUE(chain->getCurrentBehavior()->isCanceled());

    // While hidden by a teleport nothing happens.
    chain->update(0);
    chain->append(BehaviorSleep::create(30));
    chain->update(0);
    _player->setState(UnitState::HIDE);
    _player->onArriveTile(TileCoord(10, 11), TileCoord(10, 10));
    EXPECT_FALSE(chain->getCurrentBehavior()->isCanceled());
}

TEST_F(MyPlayerInGameTest, DiaryPagesAppearInTheirOrder)
{
    auto pageIDs = [](int floor) {
        std::vector<unsigned> ids;
        for (DiaryTemplate* page : DiaryTemplate::findAppearDiariesWithFloor(floor)) {
            ids.push_back(page->getID());
            // The search hands over a reference for each page, so the id is copied first and the
            // page is then released.
            page->release();
        }
        return ids;
    };
    EXPECT_EQ(pageIDs(2), (std::vector<unsigned> { 1 }));
    _player->addDiary(1, true);
    // Owning page 1 takes it out of the list and lets its successor appear, but page 2 does not
    // belong to floor 1, so nothing is left there.
    EXPECT_EQ(pageIDs(2), (std::vector<unsigned> { 2 }));
    EXPECT_TRUE(pageIDs(1).empty());
}

TEST_F(MyPlayerInGameTest, TheFollowingPetAddsItsValuesOnce)
{
    // The values come from the shipped tables, so they are read first and the test checks only the
    // differences.
    int heroMin = _player->getFinMinAttack();
    int heroMax = _player->getFinMaxAttack();
    int heroHP = _player->getFinMaxHP();
    Pet* pet = _player->addOwnPet(501);
    ASSERT_NE(pet, nullptr);
    // The first pet obtained follows at once. Adding the same kind again answers the existing pet
    // instead of making a second one.
    EXPECT_EQ(_player->getFollowingPet(), pet);
    EXPECT_EQ(_player->addOwnPet(501), pet);
    EXPECT_EQ(_player->getOwnPetCount(), 1);
    pet->setMinAttack(5);
    pet->setMaxAttack(9);
    EXPECT_EQ(_player->getFinMinAttack(), heroMin + 5);
    EXPECT_EQ(_player->getFinMaxAttack(), heroMax + 9);
    EXPECT_EQ(_player->getFinMaxHP(), heroHP + pet->getFinMaxHP());
    // This status lifts the lower bound of the attack to the upper one, pet included. Its
    // counterpart below pulls the upper bound down to the lower one, heroMin + 5.
    _player->addAbnormalStatus(AbnormalStatus::UPPER_ATTACK);
    EXPECT_EQ(_player->getFinMinAttack(), heroMax + 9);
    EXPECT_EQ(_player->getFinMaxAttack(), heroMax + 9);
    _player->addAbnormalStatus(AbnormalStatus::LOWER_ATTACK);
    _player->removeAbnormalStatus(AbnormalStatus::UPPER_ATTACK);
    EXPECT_EQ(_player->getFinMaxAttack(), heroMin + 5);
    // Pet id 0 means that no pet follows.
    _player->setFollowingPet(0);
    EXPECT_EQ(_player->getFollowingPet(), nullptr);
}

} // namespace
