// Sessions under entries at once and many account checks: of two entries of one account, one
// enters and keeps its session and the other is refused; an account keeps its newest sessions,
// however many were opened in the same second, also in a database an earlier server made.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/ServerCodes.h"
#include "server/ServerFixture.h"
#include "server/Sessions.h"
#include "support/outputmask.h"

namespace
{

using testing_support::AccountCheck;
using testing_support::Answer;
using testing_support::ServerFixture;
using testing_support::TestClient;

// A store that runs a step of the test just before its next write: a request whose session was
// looked up then finds the store as that step left it.
class HookedStore : public ServerStore
{
public:
    explicit HookedStore(ServerStore& inner)
        : _inner(inner)
    {
    }

    bool write(const Work& work) override
    {
        if (beforeNextWrite) {
            const std::function<void()> step = std::move(beforeNextWrite);
            beforeNextWrite = nullptr;
            step();
        }
        return _inner.write(work);
    }
    bool read(const Work& work) override { return _inner.read(work); }
    bool readStatement(const Work& work) override { return _inner.readStatement(work); }
    const char* backendName() const override { return _inner.backendName(); }
    bool pipelines() const override { return _inner.pipelines(); }

    std::function<void()> beforeNextWrite;

private:
    ServerStore& _inner;
};

class GameServiceSessionsTest : public ServerFixture
{
protected:
    static std::string Entry(const std::string& uuid, const std::string& device)
    {
        return "{\"uuid\":\"" + uuid + "\",\"name\":\"" + uuid + "\",\"andid\":\"" + device + "\",\"lv\":3}";
    }
    // Whether the client's session still serves its role.
    static bool Serves(TestClient& client, int64_t rid)
    {
        return client.call("S_CHECK_NEWS", "{\"rid\":" + std::to_string(rid) + ",\"ver\":\"1.0.0\"}").status == 200;
    }
    int64_t SessionCount(const std::string& uuid)
    {
        int64_t count = -1;
        store->get()->read([&](SqlConnection& sql) {
            bool ok = false;
            count = sql.queryInteger("SELECT COUNT(*) FROM sessions s JOIN accounts a ON a.account_id = s.account_id "
                                     "WHERE a.uuid = ?",
                { uuid }, -1, &ok);
            return ok;
        });
        return count;
    }
};

// The second entry's session is looked up, then the first entry runs whole, then the second's work:
// the first entered and closed the second's session, so the second is refused and closes nothing.
TEST_P(GameServiceSessionsTest, AnEntryWhoseSessionAnotherEntryClosedIsRefusedAndTheOtherStays)
{
    testing_support::OutputMaskGuard mask(0);
    HookedStore hooked(*store->get());
    GameService twinService(hooked, data);
    struct Case {
        const char* name;
        bool roleMadeBefore;
    };
    const Case cases[] = {
        { "a new account", false },
        { "an account with its role", true },
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string uuid = "twin-" + std::to_string(++n);
        int64_t madeBefore = 0;
        if (c.roleMadeBefore) {
            TestClient earlier(twinService, testing_support::kServerNow);
            madeBefore = earlier.enter(uuid);
            ASSERT_GT(madeBefore, 0) << c.name;
        }
        TestClient first(twinService, testing_support::kServerNow);
        TestClient second(twinService, testing_support::kServerNow);
        ASSERT_EQ(first.call("S_CHECK_ACCOUNT", AccountCheck(uuid)).r(), 0) << c.name;
        ASSERT_EQ(second.call("S_CHECK_ACCOUNT", AccountCheck(uuid)).r(), 0) << c.name;
        Answer firstEntry;
        hooked.beforeNextWrite = [&] { firstEntry = first.call("S_ENTER_GAME", Entry(uuid, "device-1")); };
        const Answer secondEntry = second.call("S_ENTER_GAME", Entry(uuid, "device-1"));
        ASSERT_EQ(firstEntry.status, 200) << c.name;
        EXPECT_EQ(firstEntry.r(), 0) << c.name;
        const int64_t rid = firstEntry.json["rid"].asInt();
        ASSERT_GT(rid, 0) << c.name;
        if (c.roleMadeBefore) {
            EXPECT_EQ(rid, madeBefore) << c.name;
        }
        EXPECT_EQ(secondEntry.status, 403) << c.name << ": its session ended before it took the role";
        EXPECT_TRUE(Serves(first, rid)) << c.name << ": the first entry's session lives";
        EXPECT_FALSE(Serves(second, rid)) << c.name;
        EXPECT_EQ(SessionCount(uuid), 1) << c.name;
    }
}

// Entries of one account sent at once, in any order the store takes them: one enters and keeps
// its session, the other is refused; never both answered as entered.
TEST_P(GameServiceSessionsTest, EntriesOfOneAccountSentAtOnceLeaveExactlyOneEntered)
{
    testing_support::OutputMaskGuard mask(0);
    constexpr int kRounds = 8;
    constexpr int kAtOnce = 2;
    for (int round = 0; round < kRounds; ++round) {
        const std::string uuid = "together-" + std::to_string(round);
        std::vector<TestClient> clients;
        for (int i = 0; i < kAtOnce; ++i) {
            clients.push_back(client());
            ASSERT_EQ(clients.back().call("S_CHECK_ACCOUNT", AccountCheck(uuid)).r(), 0);
        }
        std::vector<Answer> answers(kAtOnce);
        testing_support::SendAtOnce(kAtOnce, [&](int i) {
            answers[std::size_t(i)] = clients[std::size_t(i)].call("S_ENTER_GAME", Entry(uuid, "device-1"));
        });
        int entered = 0;
        for (int i = 0; i < kAtOnce; ++i) {
            const Answer& answer = answers[std::size_t(i)];
            if (answer.status == 200 && answer.r() == 0 && answer.json["rid"].asInt() > 0) {
                ++entered;
                EXPECT_TRUE(Serves(clients[std::size_t(i)], answer.json["rid"].asInt())) << "round " << round;
            } else {
                EXPECT_EQ(answer.status, 403) << "round " << round;
            }
        }
        EXPECT_EQ(entered, 1) << "round " << round;
        EXPECT_EQ(SessionCount(uuid), 1) << "round " << round;
    }
}

// Twelve account checks in one second: the eight newest cookies serve, the four oldest do not.
TEST_P(GameServiceSessionsTest, AnAccountKeepsItsNewestSessionsOpenedInOneSecond)
{
    constexpr int kChecks = 12;
    std::vector<TestClient> clients;
    for (int i = 0; i < kChecks; ++i) {
        clients.push_back(client());
        ASSERT_EQ(clients.back().call("S_CHECK_ACCOUNT", AccountCheck("busy")).r(), 0);
    }
    for (int i = 0; i < kChecks; ++i) {
        const bool newest = i >= kChecks - Sessions::kMaxPerAccount;
        EXPECT_EQ(clients[std::size_t(i)].call("S_FANGCHENMI").status, newest ? 200 : 403) << "check " << i + 1;
    }
}

// A database an earlier server made (its sessions without an order) is opened as it is: its
// sessions serve on, and sessions opened after them count as newer.
TEST_P(GameServiceSessionsTest, SessionsOfADatabaseAnEarlierServerMadeServeOnAndCountAsOlder)
{
    std::vector<TestClient> earlier;
    for (int i = 0; i < 3; ++i) {
        earlier.push_back(client());
        ASSERT_EQ(earlier.back().call("S_CHECK_ACCOUNT", AccountCheck("kept")).r(), 0);
    }
    ASSERT_TRUE(
        store->get()->write([](SqlConnection& sql) { return sql.exec("ALTER TABLE sessions DROP COLUMN seq"); }));
    std::unique_ptr<ServerStore> reopened = GetParam() ? ServerStore::openPostgres(store->connection())
                                                       : ServerStore::openSqlite(store->folder() + "server.db");
    ASSERT_NE(reopened, nullptr);
    GameService later(*reopened, data);
    for (TestClient& client : earlier) {
        TestClient moved(later, testing_support::kServerNow);
        moved.token = client.token;
        EXPECT_EQ(moved.call("S_FANGCHENMI").status, 200) << "an earlier session serves on";
    }
    std::vector<TestClient> clients;
    for (int i = 0; i < Sessions::kMaxPerAccount; ++i) {
        clients.emplace_back(later, testing_support::kServerNow);
        ASSERT_EQ(clients.back().call("S_CHECK_ACCOUNT", AccountCheck("kept")).r(), 0);
    }
    for (TestClient& client : earlier) {
        TestClient moved(later, testing_support::kServerNow);
        moved.token = client.token;
        EXPECT_EQ(moved.call("S_FANGCHENMI").status, 403) << "the earlier sessions are the older ones";
    }
    for (TestClient& client : clients)
        EXPECT_EQ(client.call("S_FANGCHENMI").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, GameServiceSessionsTest, ::testing::Bool(), testing_support::BackendName);

} // namespace
