#include "src/model/player/ItemEffectMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/model/world/FloorFixture.h"

namespace
{

TEST(LotteryTablesTest, EveryFixedBoxSumsToItsTotal)
{
    struct Case {
        int box;
        int total;
        std::size_t prizes;
    };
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
    void SetUp() override
    {
        FloorWorld::SetUp();
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
        notices = new AssetNotices();
        MsgCenter::singleton()->addReceiver(MsgMap::singleton()->getMsgNumber("C_OBTAIN_ASSET"), notices,
            msg_selector(AssetNotices::msg_C_OBTAIN_ASSET));
    }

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
    const int diamonds = player->getDiamond();
    EXPECT_EQ(ItemEffectMgr::singleton()->useLotteryBox(6), 0);
    EXPECT_EQ(player->getDiamond(), diamonds + 40);
    // Other box types ask the scripts: the shipped ones give a purse of gold for 21 to 30.
    const int gold = player->getGold();
    EXPECT_EQ(ItemEffectMgr::singleton()->useLotteryBox(21), 0);
    EXPECT_GT(player->getGold(), gold);
    const int goldAfter = player->getGold();
    EXPECT_EQ(ItemEffectMgr::singleton()->useLotteryBox(0), 2);
    EXPECT_EQ(player->getGold(), goldAfter);
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    ASSERT_EQ(notices->prizes.size(), 2u);
    EXPECT_EQ(notices->prizes[0], GameAsset(ASSET_DIAMOND, 0, 40));
    EXPECT_EQ(notices->prizes[1], GameAsset(ASSET_GOLD, 0, goldAfter - gold));
}

} // namespace
