// The asset-change log against the real game server on loopback: thousands of changes go up in
// batches, the game is killed in the middle with a batch stored by the server but not confirmed,
// and after the restart the server holds every record exactly once.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/fileutils.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/seams.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/platformmgr.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/model/player/PlayerWorldFixture.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "support/embeddedserver.h"
#include "support/tempfolder.h"

namespace
{

using player_world::PlayerWorld;
using Row = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, int64_t>;

class GameStatServerTest : public PlayerWorld
{
protected:
    void SetUp() override
    {
        PlayerWorld::SetUp();
        if (HasFatalFailure())
            return;
        _server = std::make_unique<testing_support::EmbeddedServer>();
        ASSERT_TRUE(_server->start());
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
        player->setName("Hero");
    }

    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        _server.reset();
        GameSession::destroySingleton();
        GamePlugin::destroySingleton();
        PlayerWorld::TearDown();
    }

    std::vector<Row> stored(unsigned rid)
    {
        std::vector<Row> rows;
        _server->store().read([&](SqlConnection& sql) {
            SqlRows result;
            if (!sql.exec("SELECT t, reason, type, item, amount, balance FROM asset_ops WHERE role_id = ?",
                    { int64_t(rid) }, &result))
                return false;
            for (const SqlRow& row : result)
                rows.emplace_back(
                    row.integer(0), row.integer(1), row.integer(2), row.integer(3), row.integer(4), row.integer(5));
            return true;
        });
        return rows;
    }

    testing_support::TempFolder _writable { testing_support::TempFolder::kWritablePath };

    std::unique_ptr<testing_support::EmbeddedServer> _server;
};

TEST_F(GameStatServerTest, EveryChangeReachesTheServerOnceAcrossAKillAndARestart)
{
    testing_support::OutputMaskGuard quiet(0);
    const unsigned rid = _server->enter();
    ASSERT_GT(rid, 0u);
    player->setRoleID(rid);

    // Seven changes a second, most of them equal to another of their second in all but the tag:
    // a gain of one and a loss of one, in turn.
    constexpr int kChanges = 3000;
    constexpr int kKilledAt = 1500;
    std::map<Row, int> made;
    const int64_t start = int64_t(engine::wallClockSeconds());
    auto change = [&](int i) {
        const int64_t second = start + i / 7;
        engine::setWallClock([second] { return double(second); });
        const bool gain = i % 2 == 0;
        GameStat::singleton()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, gain ? 1 : -1, gain ? 1 : 0);
        ++made[Row(second, ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, gain ? 1 : -1, gain ? 1 : 0)];
        // The replies arrive every five seconds, after the batches of those seconds went out.
        if (i % 35 == 34)
            EXPECT_TRUE(testing_support::PumpUntilAnswered());
    };
    GameStat::singleton()->onEnter();
    for (int i = 0; i < kKilledAt; ++i)
        change(i);
    const std::size_t confirmedBefore = stored(rid).size();
    EXPECT_GT(confirmedBefore, 0u);

    // The game goes without exitApp: a batch is out, the server stores it, its answer never arrives.
    ASSERT_TRUE(GameStat::singleton()->sendAssetOpList());
    const std::size_t unconfirmed = GameStat::singleton()->getOpList().size();
    ASSERT_GT(unconfirmed, 0u);
    GameStat::destroySingleton();
    EXPECT_TRUE(testing_support::PumpUntilAnswered());
    EXPECT_EQ(stored(rid).size(), std::size_t(kKilledAt));

    // The restart finds the unconfirmed records in the log's file and sends them again.
    GameStat::singleton()->onEnter();
    EXPECT_EQ(GameStat::singleton()->getOpList().size(), unconfirmed);
    for (int i = kKilledAt; i < kChanges; ++i)
        change(i);
    for (int round = 0; round < 20 && !GameStat::singleton()->getOpList().empty(); ++round) {
        ASSERT_TRUE(GameStat::singleton()->sendAssetOpList());
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
    }
    EXPECT_TRUE(GameStat::singleton()->getOpList().empty());
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(_writable.path() + kAssetLogFile));

    std::map<Row, int> held;
    for (const Row& row : stored(rid))
        ++held[row];
    EXPECT_EQ(stored(rid).size(), std::size_t(kChanges));
    EXPECT_TRUE(held == made);
}

} // namespace
