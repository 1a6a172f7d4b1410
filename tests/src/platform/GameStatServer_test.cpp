// The asset-change log against the real game server on loopback: thousands of changes go up in
// batches, the game is killed in the middle with a batch stored by the server but not confirmed,
// and after the restart the server holds every record exactly once.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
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
#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/GameService.h"
#include "server/LoopbackServer.h"
#include "server/ServerStore.h"
#include "src/control/GameSession.h"
#include "src/model/player/PlayerWorldFixture.h"
#include "src/platform/GamePlugin.h"
#include "src/platform/GameStat.h"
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
        ASSERT_TRUE(_data.load(std::string(VARIZERI_SOURCE_DIR) + "server/data"));
        _store = ServerStore::openSqlite(_folder.path() + "server.db");
        ASSERT_NE(_store, nullptr);
        _service = std::make_unique<GameService>(*_store, _data);
        ASSERT_TRUE(_service->seed());
        GameServer::Options options;
        options.port = 0;
        options.threads = 4;
        _server = std::make_unique<GameServer>(*_service, options);
        const int port = _server->bind();
        ASSERT_GT(port, 0);
        _serving = std::thread([this] { _server->serve(); });
        GameSession::singleton()->setServerURL("http://127.0.0.1:" + std::to_string(port) + GameServer::kPath);
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [](const std::vector<engine::JniValue>&) { return 1; });
        player->setName("Hero");
        GamePlugin::singleton()->setUserID("user-1");
        GamePlugin::singleton()->setUserToken("login-token-1");
    }

    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        if (_server)
            _server->stop();
        if (_serving.joinable())
            _serving.join();
        _server.reset();
        _service.reset();
        _store.reset();
        GameSession::destroySingleton();
        GamePlugin::destroySingleton();
        PlayerWorld::TearDown();
    }

    // Signs in and enters the game: the server's session and the role id.
    unsigned enter()
    {
        GameSession::sendCheckAccount();
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        JsonObject entry;
        entry.setDictString("uuid", "user-1");
        entry.setDictString("name", "Hero");
        entry.setDictString("andid", "linux");
        probe = std::make_unique<EnterProbe>();
        GameSession::singleton()->sendMsgWithVeil(MsgMap::singleton()->getMsgNumber("S_ENTER_GAME"), &entry, 0);
        EXPECT_TRUE(testing_support::PumpUntilAnswered());
        return probe->rid;
    }

    std::vector<Row> stored(unsigned rid)
    {
        std::vector<Row> rows;
        _store->read([&](SqlConnection& sql) {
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

    // Hears the game-entry reply for the role id.
    struct EnterProbe {
        class Receiver : public engine::Ref
        {
        public:
            explicit Receiver(unsigned* rid)
                : _rid(rid)
            {
            }
            void msg_any(unsigned, engine::Ref* payload)
            {
                if (auto* dict = dynamic_cast<engine::Dictionary*>(payload))
                    *_rid = dict->uintForKey("rid");
            }

        private:
            unsigned* _rid;
        };
        EnterProbe()
            : receiver(new Receiver(&rid))
        {
            MsgCenter::singleton()->addReceiver(
                MsgMap::singleton()->getMsgNumber("S_ENTER_GAME"), receiver, msg_selector(Receiver::msg_any));
        }
        ~EnterProbe()
        {
            MsgCenter::singleton()->removeReceiver(receiver);
            receiver->release();
        }
        unsigned rid = 0;
        Receiver* receiver;
    };

    std::unique_ptr<EnterProbe> probe;
    testing_support::TempFolder _writable { testing_support::TempFolder::kWritablePath };

private:
    testing_support::TempFolder _folder { testing_support::TempFolder::kNoUse };
    GameData _data;
    std::unique_ptr<ServerStore> _store;
    std::unique_ptr<GameService> _service;
    std::unique_ptr<GameServer> _server;
    std::thread _serving;
};

TEST_F(GameStatServerTest, EveryChangeReachesTheServerOnceAcrossAKillAndARestart)
{
    testing_support::OutputMaskGuard quiet(0);
    const unsigned rid = enter();
    ASSERT_GT(rid, 0u);
    player->setRoleID(rid);
    probe.reset();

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
        // The replies arrive once a second has been logged whole.
        if (i % 7 == 6)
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
