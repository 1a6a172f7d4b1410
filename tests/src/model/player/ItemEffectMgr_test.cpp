/*
 * Checks what using an item does: which places refuse it, which code comes back, and what the
 * player, the floor and the message log show afterwards. The table tests need no world and draw
 * straight from the fixed lottery boxes. The box tests add a player and a receiver for announced
 * prizes, and the item tests build on them with a painted floor, items of their own and a tower
 * screen that can be opened or closed. Messages are queued, so they have to be delivered before
 * they can be compared.
 */
#include "src/model/player/ItemEffectMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/component/ViewNode.h"
#include "src/model/player/Item.h"
#include "src/model/player/Package.h"
#include "src/model/world/FloorFixture.h"
#include "support/messagelog.h"
#include "support/templates.h"
#include "support/towerscreen.h"

namespace
{

// Pins the weight total and the number of prizes of each fixed box, since a changed total would
// shift the odds of the whole box.
TEST(LotteryTablesTest, EveryFixedBoxSumsToItsTotal)
{
    struct Case {
        int box;
        int total;
        std::size_t prizes;
    };
    // Boxes 1 to 20 have tables of their own. The numbers on either side, 0 and 21, must give an
    // empty set and no error.
    const Case cases[] = { { 1, 100, 22 }, { 2, 100, 22 }, { 3, 1000, 26 }, { 4, 1000, 26 }, { 5, 1000, 7 },
        { 6, 100, 1 }, { 7, 100, 33 }, { 8, 1000, 26 }, { 9, 100, 17 }, { 10, 1600, 42 }, { 11, 400, 24 },
        { 12, 10000, 3 }, { 13, 5, 5 }, { 14, 10000, 18 }, { 15, 10000, 18 }, { 16, 10140, 16 }, { 17, 10140, 16 },
        { 18, 100, 17 }, { 19, 10000, 20 }, { 20, 10000, 20 }, { 0, 0, 0 }, { 21, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("box " + std::to_string(c.box));
        ProbabilitySet<GameAsset> prizes = ItemEffectMgr::getLotteryPrizes(c.box);
        EXPECT_EQ(prizes.getTotalProbability(), c.total);
        EXPECT_EQ(prizes.size(), c.prizes);
    }
    // The first and last entries of a box are checked as well, because a dropped, moved or
    // mismatched row can still leave the sums right.
    ProbabilitySet<GameAsset> first = ItemEffectMgr::getLotteryPrizes(1);
    EXPECT_EQ(first.getValues().front(), GameAsset(ASSET_ITEM, 129011, 1));
    EXPECT_EQ(first.getValues().back(), GameAsset(ASSET_ITEM, 400105, 2));
    ProbabilitySet<GameAsset> fourteen = ItemEffectMgr::getLotteryPrizes(14);
    EXPECT_EQ(fourteen.getValues().front(), GameAsset(ASSET_DIAMOND, 0, 5000));
    EXPECT_EQ(fourteen.getValues().back(), GameAsset(ASSET_GOLD, 0, 1000));
    EXPECT_EQ(fourteen.getWeights().back(), 7000);
}

TEST(LotteryTablesTest, DrawsFollowTheWeightsThroughTheRandomSource)
{
    struct Case {
        int box;
        uint32_t draw;
        GameAsset prize;
    };
    // Box 12 weighs 1, 99 and 9900: the target is draw % 10000 + 1.
    const Case cases[] = { { 12, 0, { ASSET_DIAMOND, 0, 128000 } }, { 12, 1, { ASSET_DIAMOND, 0, 51200 } },
        { 12, 99, { ASSET_DIAMOND, 0, 51200 } }, { 12, 100, { ASSET_DIAMOND, 0, 25600 } },
        { 12, 19999, { ASSET_DIAMOND, 0, 25600 } }, { 6, 12345, { ASSET_DIAMOND, 0, 40 } },
        { 13, 0, { ASSET_ITEM, 321000, 1 } }, { 13, 4, { ASSET_ITEM, 321004, 1 } },
        { 13, 7, { ASSET_ITEM, 321002, 1 } } };
    // In box 12 a draw of 0 gives target 1, the first prize. Draws 1 and 99 give 2 and 100, both
    // within 1 + 99, and 100 gives 101, the third prize. Draw 19999 wraps round to target 10000,
    // the last one. Box 13 has five prizes of equal weight, so draw 7 gives target 3 and the third
    // prize. Box 6 has a single prize, so the draw does not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE("box " + std::to_string(c.box) + " draw " + std::to_string(c.draw));
        engine::setRandomSource([&c] { return c.draw; });
        EXPECT_EQ(ItemEffectMgr::getLotteryPrizes(c.box).drawValue(), c.prize);
    }
}

// Keeps the prize the controller announces.
class AssetNotices : public engine::Ref
{
public:
    // The prize arrives as a dictionary under "ga" with type, id and count. A message without it
    // is ignored, which then shows up as a missing prize in the test.
    void msg_C_OBTAIN_ASSET(unsigned, engine::Ref* payload)
    {
        auto* dict = dynamic_cast<engine::Dictionary*>(payload);
        engine::Dictionary* ga = dict ? dict->dictForKey("ga") : nullptr;
        if (ga)
            prizes.push_back(GameAsset(ga->intForKey("t"), ga->uintForKey("id"), ga->intForKey("n")));
    }
    std::vector<GameAsset> prizes;
};

class LotteryBoxTest : public floor_fixture::FloorWorld
{
protected:
    // The message numbers have to be loaded before the receiver is added, because it is registered
    // under the number looked up by name.
    void SetUp() override
    {
        FloorWorld::SetUp();
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
        notices = new AssetNotices();
        MsgCenter::singleton()->addReceiver(MsgMap::singleton()->getMsgNumber("C_OBTAIN_ASSET"), notices,
            msg_selector(AssetNotices::msg_C_OBTAIN_ASSET));
    }

    // The receiver is taken off the message centre before it is released, so that no later message
    // goes to an object that is gone.
    void TearDown() override
    {
        MsgCenter::singleton()->removeReceiver(notices);
        notices->release();
        ItemEffectMgr::destroySingleton();
        FloorWorld::TearDown();
    }

    AssetNotices* notices = nullptr;
};

TEST_F(LotteryBoxTest, APrizeGoesToThePlayerAndIsAnnounced)
{
    // Box 6 holds one prize of 40 diamonds, so the outcome is certain without a fixed random
    // source.
    const int diamonds = player->getDiamond();
    EXPECT_EQ(ItemEffectMgr::singleton()->useLotteryBox(6), 0);
    EXPECT_EQ(player->getDiamond(), diamonds + 40);
    // Other box types ask the scripts: the shipped ones give a purse of gold for 21 to 30.
    const int gold = player->getGold();
    EXPECT_EQ(ItemEffectMgr::singleton()->useLotteryBox(21), 0);
    EXPECT_GT(player->getGold(), gold);
    const int goldAfter = player->getGold();
    // Box 0 has nothing to give. It returns 2, leaves the gold alone and must not announce a prize
    // either.
    EXPECT_EQ(ItemEffectMgr::singleton()->useLotteryBox(0), 2);
    EXPECT_EQ(player->getGold(), goldAfter);
    // Announcements wait for the next frame. Two are expected from three uses, as the failed one
    // sends none.
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    ASSERT_EQ(notices->prizes.size(), 2u);
    EXPECT_EQ(notices->prizes[0], GameAsset(ASSET_DIAMOND, 0, 40));
    EXPECT_EQ(notices->prizes[1], GameAsset(ASSET_GOLD, 0, goldAfter - gold));
}

// Item use on the floor of the fixture, with the tower screen open or not.
class ItemUseTest : public LotteryBoxTest
{
protected:
    void SetUp() override
    {
        LotteryBoxTest::SetUp();
        log = new testing_support::MessageLog();
        for (const char* name : { "C_OPEN_MAP", "C_GLOBAL_EFFECT", "C_OBTAIN_BOTTLE", "C_ADD_MAP_OBJECT" }) {
            const unsigned number = MsgMap::singleton()->getMsgNumber(name);
            // The log turns numbers back into these names, so expected messages can be written as
            // readable text.
            log->names[number] = name;
            MsgCenter::singleton()->addReceiver(number, log, msg_selector(testing_support::MessageLog::receive));
        }
        // Twenty columns by ten rows of open floor, from column 10 and row 10 to column 29 and row
        // 19.
        paint(TileCoord(10, 10),
            { "....................", "....................", "....................", "....................",
                "....................", "....................", "....................", "....................",
                "....................", "...................." });
        floor->setTemplate(addMapTemplate({ { "ID", "41" }, { "Floor", "1" }, { "Level", "1" }, { "Content", "0" } }));
        // The pass tile goes into the far corner, away from where the player is put.
        floor->setPassTile(TileCoord(29, 19));
        player->setTilePosition(TileCoord(12, 12), true);
        // An experience item without experience, a recipe item of a recipe that does not exist and
        // a map-object item.
        addItem(400901, ITEM_USAGE_EXP, 0);
        addItem(400902, ITEM_USAGE_RECIPE, 4242);
        addItem(400903, ITEM_USAGE_MAP_OBJECT, 3);
        addItem(400904, ITEM_USAGE_PET, 501);
        addItem(400905, ITEM_USAGE_LOTTERY_BOX, 1);
    }

    // The tower screen is closed while the world still exists, and the log is taken off the
    // message centre before its release.
    void TearDown() override
    {
        closeTower();
        MsgCenter::singleton()->removeReceiver(log);
        log->release();
        LotteryBoxTest::TearDown();
    }

    // What the parameter means depends on the usage: an amount of experience, the id of a recipe
    // or pet, or the number of a lottery box.
    void addItem(unsigned id, int usage, int param)
    {
        testing_support::addTemplate<ConsumableTemplate>({ "ConsumableTemplate", "ItemTemplate" },
            { { "ID", std::to_string(id) }, { "Type", "41" }, { "Quality", "1" },
                { "UseEffect", std::to_string(usage) }, { "CanStack", "10" }, { "Param", std::to_string(param) } });
    }

    void openTower() { tower.open(); }
    void closeTower() { tower.close(); }

    // Delivers the waiting messages without running a frame, then empties the log. Each call
    // therefore returns just what was sent since the one before.
    std::vector<std::string> delivered()
    {
        MsgCenter::singleton()->beforeOneScene();
        std::vector<std::string> lines;
        lines.swap(log->lines);
        return lines;
    }

    int use(unsigned id, bool* closeView = nullptr) { return ItemEffectMgr::singleton()->use(id, closeView, nullptr); }

    testing_support::MessageLog* log = nullptr;
    testing_support::TowerScreen tower;
};

TEST_F(ItemUseTest, EachUsageChecksWhereItMayBeUsed)
{
    struct Case {
        const char* name;
        bool inTower;
        unsigned item;
        int expected;
    };
    // Code 2 stands for something that does not exist, 250 for an item that cannot be used this
    // way, 251 for one that needs the tower, 256 for one refused inside it, and 6 for an
    // experience item that carries none.
    const Case cases[] = {
        { "no such item", false, 424242, 2 },
        { "a material", false, 400030, 250 },
        { "a pet summon", false, 400904, 250 },
        { "a floor buff outside", false, 400010, 251 },
        { "a run buff outside", false, 400011, 251 },
        { "the reveal outside", false, 400012, 251 },
        { "a teleport outside", false, 400013, 251 },
        { "an area kill outside", false, 400015, 251 },
        { "a red flask outside", false, 400001, 251 },
        { "a map object outside", false, 400903, 251 },
        { "experience without experience", true, 400901, 6 },
        { "a recipe inside", true, 400050, 256 },
        { "a recipe that does not exist", false, 400902, 2 },
        { "a lottery box inside", true, 610050, 256 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inTower)
            openTower();
        else
            closeTower();
        // Gold and level are compared around the call, so a refusal that still paid something out
        // would be noticed.
        const int gold = player->getGold();
        const int level = player->getLevel();
        EXPECT_EQ(use(c.item), c.expected);
        EXPECT_EQ(player->getGold(), gold);
        EXPECT_EQ(player->getLevel(), level);
    }
}

TEST_F(ItemUseTest, BuffsRevealRecipesAndExperience)
{
    EXPECT_EQ(use(400014), 0);
    // Level and experience are joined into one number because a level gained may lower the
    // experience shown. The sum rises above 1000 in either case.
    EXPECT_GT(player->getLevel() * 1000 + player->getExp(), 1000);
    // Recipes are refused inside the tower, so this part runs before the screen opens. The item
    // teaches recipe 3, and a second use is turned down with 262 because it is already known.
    EXPECT_EQ(use(400050), 0);
    EXPECT_TRUE(player->isOwnRecipe(3, nullptr));
    EXPECT_EQ(use(400050), 262);

    openTower();
    // Starts as true so that the check below proves the call wrote false, and did not merely leave
    // the variable alone.
    bool close = true;
    EXPECT_EQ(use(400010, &close), 0);
    EXPECT_FALSE(close);
    EXPECT_TRUE(player->hasEffectWithBuffID(400010));
    // The buff is still running, so a second one is refused instead of being stacked or renewed.
    EXPECT_EQ(use(400010), 253);
    EXPECT_EQ(use(400011), 0);
    // Leaving the tower has to end both the floor buff and the run buff.
    player->onLeaveTower(RETURN_WAY_SETTINGS, false);
    EXPECT_FALSE(player->hasEffectWithBuffID(400010));
    EXPECT_FALSE(player->hasEffectWithBuffID(400011));

    EXPECT_EQ(use(400012), 0);
    EXPECT_TRUE(floor->isOpened());
    EXPECT_EQ(use(400012), 249);
    // Hides the map again. Otherwise the next refusal could be the 249 for an opened floor and
    // would not show that the content of the new map is what forbids the reveal.
    floor->setOpened(false);
    floor->setTemplate(addMapTemplate({ { "ID", "42" }, { "Floor", "1" }, { "Level", "1" }, { "Content", "2" } }));
    EXPECT_EQ(use(400012), 254);
    // Of the three reveal attempts only the successful one may send the message.
    EXPECT_EQ(delivered(), (std::vector<std::string> { "C_OPEN_MAP" }));
}

TEST_F(ItemUseTest, AreaKillsTeleportsAndMapObjectsNeedAnOrdinaryFloor)
{
    openTower();
    struct Case {
        unsigned floorID;
        int content;
        unsigned item;
        int expected;
    };
    // Area kills are refused on floors 500 and 999 and allowed on 499 and 1000, which pins both
    // edges of the closed range. Content 5 forbids the kill and the teleport whatever the floor
    // number is.
    const Case cases[] = { { 500, 0, 400015, 254 }, { 999, 0, 400015, 254 }, { 499, 0, 400015, 0 },
        { 1000, 0, 400015, 0 }, { 43, 5, 400015, 254 }, { 43, 5, 400013, 254 }, { 44, 0, 400903, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("floor " + std::to_string(c.floorID) + " item " + std::to_string(c.item));
        floor->setTemplate(addMapTemplate({ { "ID", std::to_string(c.floorID) }, { "Floor", "1" }, { "Level", "1" },
            { "Content", std::to_string(c.content) } }));
        EXPECT_EQ(use(c.item), c.expected);
    }
    // One message for each use that succeeded, in order: the kills on floors 499 and 1000, then
    // the map object on floor 44.
    EXPECT_EQ(delivered(), (std::vector<std::string> { "C_GLOBAL_EFFECT", "C_GLOBAL_EFFECT", "C_ADD_MAP_OBJECT" }));
    // The area kills strike after their effect has played.
    for (int i = 0; i < 40; ++i)
        engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    delivered();

    // The teleport goes at least R = min(10, shorter side / 2) tiles away and closes the screen.
    floor->setTemplate(addMapTemplate({ { "ID", "45" }, { "Floor", "1" }, { "Level", "1" }, { "Content", "0" } }));
    // The floor is 15 columns wide and 31 rows high, so R is min(10, 15 / 2) = 7. The player
    // starts in the middle, at column 17 and row 25.
    paint(TileCoord(10, 10), std::vector<std::string>(31, std::string(15, '.')));
    floor->setPassTile(TileCoord(24, 40));
    for (uint32_t seed : { 1u, 2u, 3u }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        engine::setRandomSource(engine::makeSeededRandom(seed));
        // The last teleport may have left a behaviour or state behind, so each seed starts with
        // the player standing still on the same tile.
        player->getBehaviorChain()->stopAllBehaviors();
        player->setState(UnitState::STAND);
        player->setTilePosition(TileCoord(17, 25), true);
        bool close = false;
        ASSERT_EQ(use(400013, &close), 0);
        EXPECT_TRUE(close);
        // Two seconds of updates, time for the teleport to play out and the player to arrive.
        for (int i = 0; i < 120; ++i)
            player->update(1.0f / 60.0f);
        const TileCoord at = player->getTilePos();
        // The distance is counted in columns plus rows, not as a straight line.
        EXPECT_GE(std::abs(at.col - 17) + std::abs(at.row - 25), 7);
    }
    // Nowhere to go: the only other tile is the pass tile.
    paint(TileCoord(10, 10), { ".." });
    floor->setPassTile(TileCoord(11, 10));
    player->setTilePosition(TileCoord(10, 10), true);
    // The pass tile does not count as a target, so the use fails with 255 and the player stays
    // where he was.
    EXPECT_EQ(use(400013), 255);
    EXPECT_EQ(player->getTilePos(), TileCoord(10, 10));
}

TEST_F(ItemUseTest, FlasksFillWhatHasRoom)
{
    openTower();
    int limits[2];
    player->getBottleLimit(limits);
    // Red is at its limit and blue has room, which tells a flask for one colour from a flask for
    // both.
    const int fullRed[2] = { limits[0], 3 };
    player->setBottle(fullRed);
    // A red flask has nothing to fill and is refused with 205.
    EXPECT_EQ(use(400001), 205);
    EXPECT_EQ(use(400002), 0);
    EXPECT_EQ(player->getBottle(BOTTLE_BLUE), 5);
    // This flask serves both colours. Room in one of them is enough: blue goes from 5 to 7 and red
    // stays at its limit.
    EXPECT_EQ(use(400003), 0);
    EXPECT_EQ(player->getBottle(BOTTLE_RED), limits[0]);
    EXPECT_EQ(player->getBottle(BOTTLE_BLUE), 7);
    EXPECT_EQ(delivered(), (std::vector<std::string> { "C_OBTAIN_BOTTLE", "C_OBTAIN_BOTTLE", "C_OBTAIN_BOTTLE" }));
    const int full[2] = { limits[0], limits[1] };
    player->setBottle(full);
    // With both colours at their limits the same flask is refused.
    EXPECT_EQ(use(400003), 205);
}

TEST_F(ItemUseTest, ALotteryBoxKeepsItsPrizeWhenTheBagCannotTakeIt)
{
    // Empties the bag, then adds swords until just the asked number of entries is free. Equipment
    // suits this because a stackable item could join an existing entry and leave the free space
    // unchanged, so the loop would not end as planned.
    auto fillBag = [this](int freeEntries) {
        player->clearAllItemsInPackage();
        while (player->getPackageSpace() > freeEntries)
            player->addNewItemToPackage(ASSET_OP_SCRIPT, Item::createWithIDAndData(100001, [] {
                engine::Dictionary* data = engine::Dictionary::create();
                data->setString("id", "100001");
                data->setString("lv", "1");
                return data;
            }()));
    };
    fillBag(0);
    EXPECT_EQ(use(610050), 200);

    // Box 1 draws fifty moss tufts, which take three entries, for a target of 36 to 40.
    fillBag(1);
    const int entries = player->getPackage()->getItemCount();
    // Draw 35 gives target 36, the lowest that picks the moss tufts.
    engine::setRandomSource([] { return 35u; });
    EXPECT_EQ(use(400905), 200);
    // Neither the entries nor the tufts have changed, so a prize that does not fit is not handed
    // over in part, and the box itself is still there.
    EXPECT_EQ(player->getPackage()->getItemCount(), entries);
    EXPECT_EQ(player->findItemCountWithID(400111), 0);
    fillBag(3);
    EXPECT_EQ(use(400905), 0);
    EXPECT_EQ(player->findItemCountWithID(400111), 50);

    // Counts single units and not entries, since a prize may join a stack that is already in the
    // bag.
    auto units = [this] {
        int sum = 0;
        player->getPackage()->forEachItem([&sum](Item* item) {
            sum += item->getCount();
            return true;
        });
        return sum;
    };
    // Every fixed box gives something once there is room.
    player->clearAllItemsInPackage();
    // A fixed seed makes each run draw the same prizes, so a failure can be repeated.
    engine::setRandomSource(engine::makeSeededRandom(5));
    for (int box = LOTTERY_BOX_FIRST; box <= LOTTERY_BOX_LAST; ++box) {
        SCOPED_TRACE("box " + std::to_string(box));
        const int gold = player->getGold();
        const int diamonds = player->getDiamond();
        const int unitsBefore = units();
        const int code = ItemEffectMgr::singleton()->useLotteryBox(box);
        // Equipment prizes whose rows are not shipped give 2 and nothing else.
        EXPECT_TRUE(code == 0 || code == 2);
        const bool gained = player->getGold() > gold || player->getDiamond() > diamonds || units() > unitsBefore;
        // Holds in both directions: a box that reports success must have given something, and one
        // that reports 2 must have given nothing.
        EXPECT_EQ(gained, code == 0);
    }
}

} // namespace
