// The server program as it runs in production: killed at random moments under load it loses no
// answered request, on SQLite and on PostgreSQL, and its database opens clean; two processes on one
// PostgreSQL database serve one state to a client that goes from one to the other.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/seams.h"
#include "server/ServerFixture.h"
#include "server/ServerProcess.h"

namespace
{

using testing_support::ServerProcess;
using testing_support::TempFolder;
using testing_support::WireClient;

// These tests start real server processes through ServerProcess and talk to them with WireClient,
// so a kill or a second server acts on a real store. In the kill tests, client threads record
// every answered feedback text in a shared set under a mutex, and after the last round that set is
// compared with what the store holds. The two-server tests send one client's cookie to both ports,
// or let clients race, and then check which role and answer each gets. The message table must be
// loaded before any client call, because calls look up their message numbers by name in this
// process.
class ServerProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg"));
    }
    void TearDown() override { MsgMap::destroySingleton(); }
};

// Reads the database file directly, with no server running. When the file can't be opened,
// `integrity` is left as the caller set it, so an empty text there later fails the comparison with
// "ok".
std::set<std::string> StoredFeedback(const std::string& database, std::string* integrity)
{
    std::set<std::string> stored;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database. Write
    // access lets SQLite recover from a journal that a killed server left behind. A failed open
    // can still hand back a handle, hence the close on that path.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return stored;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
    // The check gives the single row "ok" for a sound database, otherwise descriptions of
    // problems, of which the first is kept. The text belongs to the statement, so it is copied
    // before the finalize.
    if (sqlite3_step(statement) == SQLITE_ROW)
        *integrity = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_prepare_v2(db, "SELECT content FROM feedback", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        stored.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return stored;
}

// Kills the server program at random moments while clients send feedback, then compares what was
// answered with what the store holds (`stored` also names the store's own integrity check).
void ExpectEveryAnsweredRequestKept(const std::vector<std::string>& arguments,
    const std::function<std::set<std::string>(std::string* integrity)>& stored)
{
    constexpr int kKills = 20;
    constexpr int kClients = 6;
    // The fixed seed repeats the same sequence of delays in each run; thread timing still varies.
    auto random = engine::makeSeededRandom(20260101);
    std::mutex mutex;
    std::set<std::string> answered;
    std::size_t refusedOrLost = 0;
    for (int round = 0; round < kKills; ++round) {
        // Each round starts a new process on the store that the previous round's killed server
        // left, so a successful start also shows that the store opens again.
        ServerProcess server;
        ASSERT_TRUE(server.start(arguments)) << "round " << round << ": the database did not open";
        std::atomic<bool> stop { false };
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                WireClient client;
                const int64_t rid = client.enter(server.port(), "player-" + std::to_string(c));
                // The entry was refused or cut off by the kill; this client then adds nothing to
                // the round.
                if (rid == 0)
                    return;
                for (int n = 0; !stop.load(); ++n) {
                    // Round, client and counter make every text unique, such as "r3-c2-n17", so
                    // the set's size is the number of answered requests.
                    const std::string content
                        = "r" + std::to_string(round) + "-c" + std::to_string(c) + "-n" + std::to_string(n);
                    WireClient::Reply reply = client.call(server.port(), "S_FEEDBACK",
                        "{\"rid\":" + std::to_string(rid) + ",\"content\":\"" + content + "\"}");
                    std::lock_guard<std::mutex> lock(mutex);
                    // r() is -1 when no reply came or its check code did not match, so only a
                    // verified answer of 0 counts as a promise to have stored the text.
                    if (reply.r() == 0)
                        answered.insert(content);
                    else
                        ++refusedOrLost;
                    // Status 0 means no HTTP response at all: the server is gone. A refusal with a
                    // status lets the loop go on.
                    if (reply.status == 0)
                        return;
                }
            });
        }
        // The kill falls at a random moment once the round's load reaches the server, so a slow
        // machine still kills a server that is busy writing.
        const std::size_t before = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return answered.size();
        }();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (answered.size() > before)
                    break;
            }
            // After 20 seconds the round goes on to the kill even without a new answer, so the
            // test cannot hang here.
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 160));
        // The kill comes before `stop`, so clients are still sending when the process dies. It
        // also waits for the process to end, so the next round's server does not overlap with it.
        // The joins must finish inside the round, since the threads hold references to `server`
        // and `stop`.
        server.kill();
        stop = true;
        for (std::thread& client : clients)
            client.join();
    }
    std::string integrity;
    const std::set<std::string> kept = stored(&integrity);
    EXPECT_EQ(integrity, "ok");
    // The limit is on the total: 20 rounds that each waited for a new answer give at least 20. It
    // also keeps the comparison below from passing on an empty set.
    ASSERT_GE(answered.size(), std::size_t(kKills)) << "the load reached the server in every round";
    std::size_t missing = 0;
    // Only answered texts missing from the store count. A stored text without an answer is
    // allowed, as the kill may fall between the commit and the reply.
    for (const std::string& content : answered)
        missing += kept.count(content) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u) << "of " << answered.size() << " answered (" << refusedOrLost << " unanswered)";
}

// A settings file naming the test's PostgreSQL schema as the server's store.
std::string PostgresSettings(const testing_support::TestStore& schema)
{
    std::ifstream shipped(std::string(VARIZERI_RES_DIR) + "settings.ini");
    std::string settings((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    // The connection text carries the schema's search_path, so the server's unqualified table
    // names resolve inside the test's schema.
    settings += "\n[gameserver]\npostgres=" + schema.connection() + "\n";
    const std::string file = schema.folder() + "settings.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // server reads it.
    std::ofstream(file) << settings;
    return file;
}

// The server programs of a test on a PostgreSQL schema of their own, named by a settings file.
class PostgresProcessTest : public ServerProcessTest
{
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        // This must come before the TestStore, which builds its connection text from the variable.
        // The skip leaves SetUp and the test body does not run.
        if (!testing_support::PostgresConnection())
            GTEST_SKIP() << "no PostgreSQL cluster (the test command starts one)";
        schema = std::make_unique<testing_support::TestStore>(true);
        ASSERT_NE(schema->get(), nullptr);
        file = PostgresSettings(*schema);
    }

    // Its destructor drops the schema. The servers are locals of the test body, so they are killed
    // before that.
    std::unique_ptr<testing_support::TestStore> schema;
    std::string file;
};

TEST_F(ServerProcessTest, AServerKilledUnderLoadKeepsEveryAnsweredRequest)
{
    TempFolder folder(TempFolder::kNoUse);
    const std::string database = folder.path() + "server.db";
    ExpectEveryAnsweredRequestKept({ "--database", database },
        [&database](std::string* integrity) { return StoredFeedback(database, integrity); });
}

// On PostgreSQL a request's statements and its commit travel together: still, nothing answered is lost.
TEST_F(PostgresProcessTest, AServerKilledUnderLoadOnPostgresKeepsEveryAnsweredRequest)
{
    ExpectEveryAnsweredRequestKept({ "--settings", file }, [this](std::string* integrity) {
        std::set<std::string> stored;
        SqlRows rows;
        // Here "ok" only says that the read succeeded; a failed read leaves the text empty and
        // fails the check.
        if (schema->get()->read(
                [&rows](SqlConnection& sql) { return sql.exec("SELECT content FROM feedback", {}, &rows); }))
            *integrity = "ok";
        for (const SqlRow& row : rows)
            stored.insert(row.text(0));
        return stored;
    });
}

TEST_F(PostgresProcessTest, TwoServersOnOnePostgresDatabaseServeOneState)
{

    ServerProcess a, b;
    ASSERT_TRUE(a.start({ "--settings", file }));
    ASSERT_TRUE(b.start({ "--settings", file }));
    WireClient client;
    const int64_t rid = client.enter(a.port(), "traveller");
    ASSERT_GT(rid, 0);
    // The closing brace is left off so that each call can add its own keys.
    const std::string role = "{\"rid\":" + std::to_string(rid);
    EXPECT_EQ(client.call(b.port(), "S_GET_MAIL_GIFT", role + ",\"mt\":1,\"mid\":1}").r(), 0)
        << "the session made on one server holds on the other";
    // The gift was taken through b, so the same claim on a must get 606 instead of 0.
    EXPECT_EQ(client.call(a.port(), "S_GET_MAIL_GIFT", role + ",\"mt\":1,\"mid\":1}").r(), 606);
    EXPECT_EQ(client.call(a.port(), "S_SEVEN_SIGN", role + "}").json["day"].asInt(), 1);
    // The default of -1 keeps a missing `cg` from passing as 0.
    EXPECT_EQ(client.call(b.port(), "S_SEVEN_INFO", role + "}").json["cg"].asInt(-1), 0);
    EXPECT_EQ(client.call(b.port(), "S_EXCHANGE_CODE", role + ",\"code\":\"VARIZERI\"}").r(), 0);
    EXPECT_EQ(client.call(a.port(), "S_EXCHANGE_CODE", role + ",\"code\":\"VARIZERI\"}").r(), 606);
    EXPECT_EQ(
        client.call(a.port(), "S_RETURN_GAME", "{\"uuid\":\"traveller\",\"andid\":\"device\"}").json["rid"].asInt(),
        rid);
    EXPECT_EQ(
        client.call(b.port(), "S_ENTER_GAME", "{\"uuid\":\"traveller\",\"andid\":\"device\"}").json["rid"].asInt(),
        rid);
}

// Two sessions of one account entering at once, each on its own server process: one enters and
// its session serves on both, the other is refused; in every round.
TEST_F(PostgresProcessTest, EntriesOfOneAccountAtOnceOnTwoServersLeaveExactlyOneEntered)
{
    constexpr int kRounds = 6;
    ServerProcess a, b;
    ASSERT_TRUE(a.start({ "--settings", file }));
    ASSERT_TRUE(b.start({ "--settings", file }));
    const int ports[] = { a.port(), b.port() };
    for (int round = 0; round < kRounds; ++round) {
        const std::string uuid = "pair-" + std::to_string(round);
        WireClient clients[2];
        // Both clients sign in one after the other, each with its own cookie, so that only the
        // entries race.
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(clients[i].call(ports[i], "S_CHECK_ACCOUNT", testing_support::AccountCheck(uuid)).r(), 0);
        WireClient::Reply replies[2];
        // Each thread writes its own slot and SendAtOnce joins them all, so the replies need no
        // lock.
        testing_support::SendAtOnce(2, [&](int i) {
            replies[i] = clients[i].call(
                ports[i], "S_ENTER_GAME", "{\"uuid\":\"" + uuid + "\",\"andid\":\"device\",\"name\":\"" + uuid + "\"}");
        });
        int entered = 0;
        for (int i = 0; i < 2; ++i) {
            const int64_t rid = replies[i].json["rid"].asInt();
            if (replies[i].status == 200 && replies[i].r() == 0 && rid > 0) {
                ++entered;
                const std::string role = "{\"rid\":" + std::to_string(rid) + ",\"ver\":\"1.0.0\"}";
                // 1 - i is the other server: a client that entered on a asks b, and the reverse.
                EXPECT_EQ(clients[i].call(ports[1 - i], "S_CHECK_NEWS", role).status, 200) << "round " << round;
            } else {
                EXPECT_EQ(replies[i].status, 403) << "round " << round;
            }
        }
        EXPECT_EQ(entered, 1) << "round " << round;
    }
}

// Two server processes on one database take a cloud-save download code once of many accounts
// sending it at once to either; the others keep their own roles.
TEST_F(PostgresProcessTest, ADownloadCodeIsTakenOnceAcrossServers)
{
    constexpr int kAtOnce = 20;
    ServerProcess a, b;
    ASSERT_TRUE(a.start({ "--settings", file }));
    ASSERT_TRUE(b.start({ "--settings", file }));
    WireClient owner;
    const int64_t rid = owner.enter(a.port(), "owner");
    ASSERT_GT(rid, 0);
    // This check is repeated for the account_id, which enter() does not return; the role is then
    // entered again before the upload.
    const int64_t ownerAccount
        = owner.call(a.port(), "S_CHECK_ACCOUNT", testing_support::AccountCheck("owner")).json["account_id"].asInt();
    owner.call(a.port(), "S_ENTER_GAME", "{\"uuid\":\"owner\",\"andid\":\"device\"}");
    const std::string json = "{\"scnt\":3}";
    // A save is its JSON followed by the check code of that JSON; Quote then escapes the whole for
    // the request.
    const std::string save = json + Encode::generateCheckCode(json.data(), int(json.size()));
    ASSERT_EQ(owner
                  .call(a.port(), "S_UPLOAD_SAVE",
                      "{\"aid\":" + std::to_string(ownerAccount) + ",\"rid\":" + std::to_string(rid)
                          + ",\"save\":" + testing_support::Quote(save) + "}")
                  .r(),
        0);
    const std::string code
        = owner.call(a.port(), "S_RETURN_GAME", "{\"uuid\":\"owner\",\"andid\":\"device\"}").json["dcode"].asText();
    ASSERT_FALSE(code.empty());

    std::vector<WireClient> takers(kAtOnce);
    std::vector<int64_t> aids(kAtOnce), rids(kAtOnce);
    for (int i = 0; i < kAtOnce; ++i) {
        const std::string uuid = "taker-" + std::to_string(i);
        const int port = i % 2 ? b.port() : a.port();
        rids[i] = takers[i].enter(port, uuid);
        ASSERT_GT(rids[i], 0);
        aids[i] = takers[i].call(port, "S_CHECK_ACCOUNT", testing_support::AccountCheck(uuid)).json["account_id"].asInt();
    }
    // Ints rather than bools: vector<bool> packs neighbours into shared bytes, which threads could
    // not write at once without a data race.
    std::vector<int> took(kAtOnce, 0);
    testing_support::SendAtOnce(kAtOnce, [&](int i) {
        const WireClient::Reply reply = takers[i].call(i % 2 ? b.port() : a.port(), "S_DOWNLOAD_SAVE",
            "{\"aid\":" + std::to_string(aids[i]) + ",\"code\":\"" + code + "\"}");
        // A taker counts only if it got the owner's save back unchanged, not merely an answer of
        // 0.
        took[i] = reply.r() == 0 && reply.json["save"].asText() == save ? 1 : 0;
    });
    int taken = 0;
    for (int i = 0; i < kAtOnce; ++i) {
        taken += took[i];
        const std::string uuid = "taker-" + std::to_string(i);
        // Everyone enters again through a, including those who sent the code to b. If taker-7 won
        // on b, a must give it the owner's role, while taker-8 still gets rids[8].
        const int64_t entered
            = takers[i].call(a.port(), "S_ENTER_GAME", "{\"uuid\":\"" + uuid + "\",\"andid\":\"device\"}").json["rid"].asInt();
        EXPECT_EQ(entered, took[i] ? rid : rids[i]) << uuid;
    }
    EXPECT_EQ(taken, 1);
}

} // namespace
