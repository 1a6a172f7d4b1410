#include "src/platform/GameStat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/seams.h"
#include "mylib/common/platformmgr.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/model/player/PlayerWorldFixture.h"

namespace
{

using player_world::PlayerWorld;

class GameStatTest : public PlayerWorld
{
protected:
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        _server.reset();
        GameSession::destroySingleton();
        PlayerWorld::TearDown();
    }

    static GameStat* stat() { return GameStat::singleton(); }

    // A player with a role on a network, a recording server and the clock at that second.
    void goOnline()
    {
        player->setRoleID(42);
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
        _server = std::make_unique<testing_support::LoopbackServer>();
        GameSession::singleton()->setServerURL(_server->url());
    }

    void setSecond(int64_t second)
    {
        engine::setWallClock([second] { return double(second); });
    }

    // The number of records each request carried.
    std::vector<int> sentBatches()
    {
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        std::vector<int> batches;
        for (const auto& request : _server->requests()) {
            std::size_t count = 0;
            for (std::size_t at = request.body.find('['); at != std::string::npos; at = request.body.find('[', at + 1))
                ++count;
            batches.push_back(int(count) - 1);
        }
        return batches;
    }

    std::unique_ptr<testing_support::LoopbackServer> _server;
};

TEST_F(GameStatTest, TheFilterKeepsDiamondsAndTheChosenReasonsAndItems)
{
    struct Case {
        const char* name;
        AssetOpType reason;
        AssetType type;
        unsigned id;
        int change;
        int loggedReason; // 0: not logged
    };
    const Case cases[] = {
        { "no change", ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 0, 0 },
        { "diamonds in the warehouse", ASSET_OP_WAREHOUSE, ASSET_DIAMOND, 0, 5, ASSET_OP_WAREHOUSE },
        { "gold of a task", ASSET_OP_TASK_REWARD, ASSET_GOLD, 0, 5, 0 },
        { "gold of a purchase", ASSET_OP_BUY_ITEM, ASSET_GOLD, 0, -5, ASSET_OP_BUY_ITEM },
        { "experience of a kill", ASSET_OP_KILL_MONSTER, ASSET_EXP, 0, 5, 0 },
        { "a good item moved to the warehouse", ASSET_OP_WAREHOUSE, ASSET_ITEM, 610008, 1, 0 },
        { "a good item of a kill", ASSET_OP_KILL_MONSTER, ASSET_ITEM, 610008, 1, ASSET_OP_KILL_MONSTER },
        { "a marked item of a kill", ASSET_OP_KILL_MONSTER, ASSET_ITEM, 610000, 1, ASSET_OP_KILL_MONSTER },
        { "a plain item of a kill", ASSET_OP_KILL_MONSTER, ASSET_ITEM, 400001, 1, 0 },
        { "a marked id without template", ASSET_OP_KILL_MONSTER, ASSET_ITEM, 400072, 1, 0 },
        { "a blessing box", ASSET_OP_OPEN_LOTTERY_BOX, ASSET_ITEM, 610015, 1, ASSET_OP_FIVE_BLESSINGS },
        { "another box", ASSET_OP_OPEN_LOTTERY_BOX, ASSET_ITEM, 610023, 1, ASSET_OP_OPEN_LOTTERY_BOX },
    };
    setSecond(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stat()->changeAsset(c.reason, c.type, c.id, c.change, 9);
        const std::vector<AssetOpRecord>& log = stat()->getOpList();
        ASSERT_EQ(log.size(), c.loggedReason ? 1u : 0u);
        if (c.loggedReason) {
            EXPECT_EQ(log[0].reason, c.loggedReason);
            EXPECT_EQ(log[0].type, c.type);
            EXPECT_EQ(log[0].id, c.id);
            EXPECT_EQ(log[0].change, c.change);
            EXPECT_EQ(log[0].balance, 9);
            EXPECT_EQ(log[0].time, 1000);
        }
        GameStat::destroySingleton();
    }
}

TEST_F(GameStatTest, AFullLogIsSentBeforeTheFirstChangeOfANewSecond)
{
    EXPECT_FALSE(stat()->sendAssetOpList());
    goOnline();
    EXPECT_TRUE(stat()->sendAssetOpList());
    setSecond(1000);
    for (int i = 0; i < 51; ++i)
        stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, -1, i);
    setSecond(1001);
    stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, -1, 0);
    EXPECT_EQ(sentBatches(), (std::vector<int> { 51 }));
    // The records stay until the server confirms them.
    EXPECT_EQ(stat()->getOpList().size(), 52u);
}

TEST_F(GameStatTest, ABatchNeverSplitsASecond)
{
    // Kept while offline; the 200th record's second goes on to the 230th.
    for (int i = 0; i < 250; ++i) {
        setSecond(i < 199 ? 2000 + i : i < 230 ? 2199 : 3000 + i);
        stat()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, 1, i);
    }
    EXPECT_EQ(stat()->getOpList().size(), 250u);
    goOnline();
    EXPECT_TRUE(stat()->sendAssetOpList());
    EXPECT_EQ(sentBatches(), (std::vector<int> { 230 }));
}

TEST_F(GameStatTest, ALevelUpUpdatesTheRole)
{
    std::vector<std::string> roles;
    engine::JniBridge::registerStaticMethod(kAnalyticsWrapperClass, "onUpdateRole", "(Ljava/lang/String;)V",
        [&roles](const std::vector<engine::JniValue>& args) {
            roles.push_back(std::get<std::string>(args.at(0)));
            return engine::JniValue();
        });
    player->setName("Ada");
    player->setGold(7);
    player->addExp(ASSET_OP_KILL_MONSTER, 10, nullptr, nullptr);
    EXPECT_TRUE(roles.empty());
    player->addExp(ASSET_OP_KILL_MONSTER, 100000, nullptr, nullptr);
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].find("{\"name\":\"Ada\",\"age\":0,\"level\":"), 0u) << roles[0];
    EXPECT_NE(roles[0].find("\"gold\":7,\"diamond\":0}"), std::string::npos) << roles[0];
}

} // namespace
