/*
 * Uploads the asset log and reports play time to an embedded server, then counts the rows that
 * reached its database. Changes gather in GameStat's list and stay there while no role is set;
 * once the role, the network state and the server are in place, one upload empties the list. The
 * singletons are shared with other tests, so the fixture destroys them.
 */
#include "linux/BillSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/seams.h"
#include "mylib/common/platformmgr.h"
#include "src/control/GameSession.h"
#include "src/model/player/PlayerWorldFixture.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
#include "support/embeddedserver.h"
#include "support/tempfolder.h"

namespace
{

using player_world::PlayerWorld;

class BillSessionTest : public PlayerWorld
{
protected:
    void TearDown() override
    {
        // The client goes before the server it talks to, and the base class's world last.
        engine::HttpClient::destroyInstance();
        server.reset();
        GameSession::destroySingleton();
        GamePlugin::destroySingleton();
        PlayerWorld::TearDown();
    }

    // Diamond changes over a few seconds: more than one batch.
    void spend(int changes)
    {
        // Read once and captured by value, because the clock is replaced in the loop. With 60
        // changes to a second, 500 changes cover i / 60 = 0 to 8, which is nine different seconds.
        const int64_t start = int64_t(engine::wallClockSeconds());
        for (int i = 0; i < changes; ++i) {
            engine::setWallClock([start, i] { return double(start + i / 60); });
            GameStat::singleton()->changeAsset(ASSET_OP_BUY_ITEM, ASSET_DIAMOND, 0, -1, 1000 - i);
        }
    }

    int64_t held(unsigned rid)
    {
        // Both this start value and the query's fallback are -1, so a failed read cannot pass for
        // zero rows.
        int64_t count = -1;
        server->store().read([&](SqlConnection& sql) {
            count = sql.queryInteger("SELECT COUNT(*) FROM asset_ops WHERE role_id = ?", { int64_t(rid) }, -1);
            return true;
        });
        return count;
    }

    std::unique_ptr<testing_support::EmbeddedServer> server = std::make_unique<testing_support::EmbeddedServer>();
    testing_support::TempFolder writable { testing_support::TempFolder::kWritablePath };
};

TEST_F(BillSessionTest, TheLogGoesUpWholeAndThePlayTimeIsAnswered)
{
    testing_support::OutputMaskGuard quiet(0);
    ASSERT_TRUE(server->start());
    GameStat::singleton()->onEnter();
    // Without a role nothing goes out and the records stay.
    spend(500);
    EXPECT_FALSE(bill_session::uploadAssetLog());
    EXPECT_EQ(GameStat::singleton()->getOpList().size(), 500u);

    // Answers the game's question to the shell about the network, as no Java code runs here.
    engine::JniBridge::registerStaticMethod(
        kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
    player->setName("Hero");
    const unsigned rid = server->enter();
    ASSERT_GT(rid, 0u);
    player->setRoleID(rid);
    spend(500);
    ASSERT_GT(GameStat::singleton()->getOpList().size(), 200u);
    EXPECT_TRUE(bill_session::uploadAssetLog());
    EXPECT_TRUE(GameStat::singleton()->getOpList().empty());
    // The 500 changes made before the role existed are filed under it as well, together with the
    // 500 after.
    EXPECT_EQ(held(rid), 1000);
    EXPECT_TRUE(bill_session::reportPlayTime());

    // A server that is gone answers nothing.
    engine::HttpClient::destroyInstance();
    server.reset();
    EXPECT_FALSE(bill_session::reportPlayTime());
}

} // namespace
