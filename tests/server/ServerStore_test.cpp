#include "server/ServerStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "server/ServerFixture.h"
#include "support/outputmask.h"

namespace
{

using testing_support::TestStore;

class ServerStoreTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam() && !testing_support::PostgresConnection())
            GTEST_SKIP() << "no PostgreSQL cluster (the test command starts one)";
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_NE(store->get(), nullptr);
    }

    int64_t count(const std::string& where = "1 = 1")
    {
        int64_t n = -1;
        store->get()->read([&](SqlConnection& sql) {
            bool ok = false;
            n = sql.queryInteger("SELECT COUNT(*) FROM feedback WHERE " + where, {}, -1, &ok);
            return ok;
        });
        return n;
    }

    std::unique_ptr<TestStore> store;
};

TEST_P(ServerStoreTest, ValuesAreBoundNeverSpliced)
{
    const std::string hostile = "x'); DELETE FROM feedback; --";
    ASSERT_TRUE(store->get()->write([&](SqlConnection& sql) {
        return sql.exec("INSERT INTO feedback (role_id, content, created) VALUES (?, ?, ?)", { 1, hostile, 5 })
            && sql.exec("INSERT INTO feedback (role_id, content, created) VALUES (?, ?, ?)", { 2, "?", 6 });
    }));
    SqlRows rows;
    ASSERT_TRUE(store->get()->read([&](SqlConnection& sql) {
        return sql.exec("SELECT content FROM feedback WHERE content = ? ORDER BY role_id", { hostile }, &rows);
    }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(0), hostile);
    EXPECT_EQ(count(), 2);
}

TEST_P(ServerStoreTest, UpsertAndReturningWorkOnBothBackends)
{
    SqlRows first, second;
    ASSERT_TRUE(store->get()->write([&](SqlConnection& sql) {
        const char* upsert = "INSERT INTO accounts (uuid, channel, created) VALUES (?, ?, ?) ON CONFLICT (uuid) DO "
                             "UPDATE SET channel = excluded.channel RETURNING account_id, channel";
        return sql.exec(upsert, { "u", "a", 1 }, &first) && sql.exec(upsert, { "u", "b", 2 }, &second);
    }));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].integer(0), second[0].integer(0));
    EXPECT_EQ(second[0].text(1), "b");
}

// Many writers at once: every work that answers true is committed, the one that answers false is
// rolled back alone, and each writer sees its own write as soon as write() returns.
TEST_P(ServerStoreTest, AFailingWorkIsRolledBackAloneAmongConcurrentWrites)
{
    constexpr int kWriters = 16;
    std::atomic<int> committed { 0 };
    std::atomic<int> unseen { 0 };
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&, i] {
            const bool ok = store->get()->write([i](SqlConnection& sql) {
                return sql.exec("INSERT INTO feedback (role_id, content, created) VALUES (?, ?, ?)", { i, "w", i })
                    && i != 7;
            });
            if (!ok)
                return;
            ++committed;
            int64_t mine = 0;
            store->get()->read([&](SqlConnection& sql) {
                bool done = false;
                mine = sql.queryInteger("SELECT COUNT(*) FROM feedback WHERE role_id = ?", { i }, 0, &done);
                return done;
            });
            if (mine != 1)
                ++unseen;
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(committed.load(), kWriters - 1);
    EXPECT_EQ(unseen.load(), 0);
    EXPECT_EQ(count(), kWriters - 1);
    EXPECT_EQ(count("role_id = 7"), 0);
}

TEST_P(ServerStoreTest, AStatementErrorFailsTheWorkAndIsLoggedWithoutItsValues)
{
    testing_support::OutputMaskGuard mask;
    engine::LogCapture log;
    EXPECT_FALSE(store->get()->write([](SqlConnection& sql) {
        return sql.exec("INSERT INTO accounts (uuid, created) VALUES (?, ?)", { "secret-uuid", 1 })
            && sql.exec("INSERT INTO accounts (uuid, created) VALUES (?, ?)", { "secret-uuid", 2 });
    }));
    EXPECT_FALSE(log.contains("secret-uuid"));
    int64_t accounts = -1;
    store->get()->read([&](SqlConnection& sql) {
        bool ok = false;
        accounts = sql.queryInteger("SELECT COUNT(*) FROM accounts", {}, -1, &ok);
        return ok;
    });
    EXPECT_EQ(accounts, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerStoreTest, ::testing::Bool(), testing_support::BackendName);

} // namespace
