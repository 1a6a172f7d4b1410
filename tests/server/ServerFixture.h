// A game service over a fresh store for one test: SQLite in a temporary folder, or PostgreSQL in
// a schema of its own when the test command started a throw-away cluster (VARIZERI_TEST_POSTGRES).
// Requests are built as the game builds them (escaped and signed) and answers come back parsed,
// with the session token the server handed out kept as a client's cookie would be.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/fileutils.h"
#include "engine/seams.h"
#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "server/GameData.h"
#include "server/GameService.h"
#include "server/JsonValue.h"
#include "server/ServerProcess.h"
#include "server/ServerStore.h"
#include "support/tempfolder.h"

namespace testing_support
{

constexpr int64_t kServerNow = 1767261600; // 2026-01-01 10:00 UTC

// Runs send(0) to send(count - 1) each on a thread of its own, let go together once every thread
// has started; returns when all have returned.
inline void SendAtOnce(int count, const std::function<void(int)>& send)
{
    std::atomic<int> ready { 0 };
    std::vector<std::thread> senders;
    for (int i = 0; i < count; ++i) {
        senders.emplace_back([&, i] {
            ++ready;
            while (ready.load() < count)
                std::this_thread::yield();
            send(i);
        });
    }
    for (std::thread& sender : senders)
        sender.join();
}

inline const char* PostgresConnection()
{
    const char* text = std::getenv("VARIZERI_TEST_POSTGRES");
    return text && *text ? text : nullptr;
}

// A store of one backend for one test; PostgreSQL gets a schema of its own, dropped at the end.
class TestStore
{
public:
    explicit TestStore(bool postgres)
        : _folder(TempFolder::kNoUse)
    {
        if (!postgres) {
            _store = ServerStore::openSqlite(_folder.path() + "server.db");
            return;
        }
        _schema
            = "test_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this) % 100000);
        _connection = std::string(PostgresConnection()) + " options='-c search_path=" + _schema + "'";
        if (std::unique_ptr<ServerStore> admin = ServerStore::openPostgres(PostgresConnection())) {
            admin->write([this](SqlConnection& sql) { return sql.exec("CREATE SCHEMA IF NOT EXISTS " + _schema); });
            _store = ServerStore::openPostgres(_connection);
        }
    }
    ~TestStore()
    {
        _store.reset();
        if (_schema.empty())
            return;
        if (std::unique_ptr<ServerStore> admin = ServerStore::openPostgres(PostgresConnection()))
            admin->write(
                [this](SqlConnection& sql) { return sql.exec("DROP SCHEMA IF EXISTS " + _schema + " CASCADE"); });
    }

    ServerStore* get() const { return _store.get(); }
    const std::string& folder() const { return _folder.path(); }
    // The connection text of the test's schema (PostgreSQL only).
    const std::string& connection() const { return _connection; }

private:
    TempFolder _folder;
    std::string _schema;
    std::string _connection;
    std::unique_ptr<ServerStore> _store;
};

struct Answer {
    int status = 0;
    JsonValue json;
    int64_t r() const { return json["r"].asInt(-1); }
};

// One client of the service: it keeps the session token it was handed.
class TestClient
{
public:
    TestClient(GameService& service, int64_t now)
        : _service(service)
        , _now(now)
    {
    }

    Answer call(const std::string& name, const std::string& json = std::string())
    {
        const unsigned msg = name == "60000" ? 60000u : MsgMap::singleton()->getMsgNumber(name);
        return raw(RequestBody(msg, json));
    }
    Answer raw(const std::string& body)
    {
        GameService::Response response = _service.handle(body, token, _now);
        if (!response.sessionToken.empty())
            token = response.sessionToken;
        Answer answer;
        answer.status = response.status;
        if (response.status == 200 && response.body.size() > 32) {
            const std::string text = response.body.substr(32);
            EXPECT_EQ(response.body.substr(0, 32), Encode::generateCheckCodeForURL(text.data(), int(text.size())));
            answer.json = JsonValue::parse(text);
        }
        return answer;
    }
    // Signs in and enters the game; the role id, or 0.
    int64_t enter(const std::string& uuid, const std::string& device = "device-1", const std::string& extra = "")
    {
        call("S_CHECK_ACCOUNT",
            "{\"uuid\":\"" + uuid + "\",\"token\":\"" + LoginToken(uuid)
                + "\",\"chan\":\"test\",\"ver\":\"1.0.0\",\"age\":0}");
        Answer entered = call("S_ENTER_GAME",
            "{\"uuid\":\"" + uuid + "\",\"name\":\"" + uuid + "\",\"andid\":\"" + device + "\",\"lv\":3" + extra + "}");
        return entered.status == 200 ? entered.json["rid"].asInt() : 0;
    }
    void setNow(int64_t now) { _now = now; }

    std::string token;

private:
    GameService& _service;
    int64_t _now;
};

// The service over a fresh store with the shipped server data and the game's message numbers.
class ServerFixture : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam() && !PostgresConnection())
            GTEST_SKIP() << "no PostgreSQL cluster (the test command starts one)";
        engine::setTimeZoneOffset(0);
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
        ASSERT_TRUE(data.load(std::string(VARIZERI_SOURCE_DIR) + "server/data"));
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_NE(store->get(), nullptr);
        service = std::make_unique<GameService>(*store->get(), data);
        ASSERT_TRUE(service->seed());
    }

    void TearDown() override
    {
        service.reset();
        store.reset();
        MsgMap::destroySingleton();
        engine::setTimeZoneOffset(std::nullopt);
    }

    TestClient client(int64_t now = kServerNow) { return TestClient(*service, now); }

    GameData data;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<GameService> service;
};

// The fixture with one player signed in and entered as its role.
class RoleFixture : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        player = std::make_unique<TestClient>(client());
        rid = player->enter("player-1");
        ASSERT_GT(rid, 0);
    }

    // The document naming the role, with more keys.
    std::string role(const std::string& more = "") const { return "{\"rid\":" + std::to_string(rid) + more + "}"; }
    Answer call(const std::string& name, const std::string& more = "") { return player->call(name, role(more)); }

    std::unique_ptr<TestClient> player;
    int64_t rid = 0;
};

inline std::string BackendName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "Postgres" : "Sqlite";
}

} // namespace testing_support
