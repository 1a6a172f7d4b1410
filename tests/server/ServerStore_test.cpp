/*
 * Runs the server's store through its read and write calls, once on SQLite and once on PostgreSQL.
 * Each call is given a work, a function that runs its statements on an SqlConnection and answers
 * whether they succeeded; for a write that answer decides between commit and rollback. The tests
 * check bound values, upserts, concurrent writers, failing statements and statements sent
 * together, mostly by counting afterwards the rows that stayed. The fixture opens a store of its
 * own for each test, and the test parameter picks the backend: true means PostgreSQL.
 */
#include "server/ServerStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests can
        // use the store without asking whether it is there.
        if (GetParam() && !testing_support::PostgresConnection())
            GTEST_SKIP() << "no PostgreSQL cluster (the test command starts one)";
        store = std::make_unique<TestStore>(GetParam());
        ASSERT_NE(store->get(), nullptr);
    }

    // The condition is pasted into the statement, so it must be fixed text of the test. A query
    // that fails gives -1, which cannot be mistaken for an empty table.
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
    // Pasted into the INSERT, this text would close the statement and empty the table. Bound, it
    // is stored and found again as it is, and the count stays 2. The second row's content, a lone
    // question mark, must likewise remain a value and not be taken for a placeholder.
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
        // RETURNING answers with a row whether the statement inserted or updated. The same
        // account_id both times shows that the second call changed the first row, and the channel
        // \"b\" that it took the new value.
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
        // The writer's number is captured by value, since the loop variable changes while the
        // threads run.
        writers.emplace_back([&, i] {
            const bool ok = store->get()->write([i](SqlConnection& sql) {
                // Writer 7 inserts its row and then answers false, so its row exists until the
                // rollback takes it away.
                return sql.exec("INSERT INTO feedback (role_id, content, created) VALUES (?, ?, ?)", { i, "w", i })
                    && i != 7;
            });
            if (!ok)
                return;
            ++committed;
            // The count starts at 0 and falls back to 0, so a read that fails is counted as unseen
            // as well.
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
    // All writers have to end before the totals are compared, and a thread that is still joinable
    // must not be destroyed.
    for (std::thread& writer : writers)
        writer.join();
    // 16 writers less the one rolled back leave 15 commits and 15 rows.
    EXPECT_EQ(committed.load(), kWriters - 1);
    EXPECT_EQ(unseen.load(), 0);
    EXPECT_EQ(count(), kWriters - 1);
    EXPECT_EQ(count("role_id = 7"), 0);
}

TEST_P(ServerStoreTest, AStatementErrorFailsTheWorkAndIsLoggedWithoutItsValues)
{
    testing_support::OutputMaskGuard mask;
    engine::LogCapture log;
    // The uuid is unique, so the second insert fails. The first was good by itself but belongs to
    // the same work and has to go with it, which leaves no account.
    EXPECT_FALSE(store->get()->write([](SqlConnection& sql) {
        return sql.exec("INSERT INTO accounts (uuid, created) VALUES (?, ?)", { "secret-uuid", 1 })
            && sql.exec("INSERT INTO accounts (uuid, created) VALUES (?, ?)", { "secret-uuid", 2 });
    }));
    // PostgreSQL names the conflicting value in the detail of such an error, so the text of a
    // database error cannot go into the log unfiltered.
    EXPECT_FALSE(log.contains("secret-uuid"));
    int64_t accounts = -1;
    store->get()->read([&](SqlConnection& sql) {
        bool ok = false;
        accounts = sql.queryInteger("SELECT COUNT(*) FROM accounts", {}, -1, &ok);
        return ok;
    });
    EXPECT_EQ(accounts, 0);
}

// Statements that want no rows may travel with the next one: what they did still shows in the
// count of changes and in the next statement's rows, and a failure among them fails the whole work,
// also a work that goes on as if nothing happened; a work that reads after a failure reads nothing.
TEST_P(ServerStoreTest, StatementsThatTravelTogetherAnswerAsIfRunOneByOne)
{
    testing_support::OutputMaskGuard mask;
    const char* insert = "INSERT INTO feedback (role_id, content, created) VALUES (?, ?, ?)";
    int64_t changed = -1;
    SqlRows rows;
    ASSERT_TRUE(store->get()->write([&](SqlConnection& sql) {
        rows.clear();
        const bool ok = sql.exec(insert, { 1, "a", 1 }) && sql.exec(insert, { 1, "b", 1 })
            && sql.exec("UPDATE feedback SET created = 2 WHERE role_id = ?", { 1 });
        // The count is that of the last statement alone: the update changed 2 rows, while all
        // three statements together would make 4. Asking for it also needs the earlier statements
        // to have been carried out.
        changed = sql.changes();
        return ok && sql.exec("SELECT content FROM feedback WHERE created = 2 ORDER BY content", {}, &rows);
    }));
    EXPECT_EQ(changed, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].text(0), "b");

    // sqliteWrites is the answer expected of write() on SQLite; on PostgreSQL all the cases must
    // answer false.
    struct Case {
        const char* name;
        // SQLite runs each statement alone: a work that passes over a failure keeps the rest.
        bool sqliteWrites;
        std::function<bool(SqlConnection&)> work;
    };
    const Case cases[] = {
        { "a failing statement among others", false,
            [&](SqlConnection& sql) {
                return sql.exec(insert, { 2, "c", 1 }) && sql.exec("INSERT INTO nowhere VALUES (1)")
                    && sql.exec(insert, { 2, "d", 1 });
            } },
        { "a failure the work passes over", true,
            [&](SqlConnection& sql) {
                // The results are dropped on purpose: on PostgreSQL the true at the end must not
                // turn the failed work into a commit.
                sql.exec(insert, { 2, "c", 1 });
                sql.exec("INSERT INTO nowhere VALUES (1)");
                sql.exec(insert, { 2, "d", 1 });
                return true;
            } },
        { "a read after the failure", true,
            [&](SqlConnection& sql) {
                // On SQLite the rows \"a\" and \"b\" written above are still read, so the work
                // answers true. On PostgreSQL the read after the failure must give nothing, and
                // the work answers false.
                sql.exec("INSERT INTO nowhere VALUES (1)");
                SqlRows after;
                return sql.exec("SELECT content FROM feedback", {}, &after) && !after.empty();
            } },
    };
    for (const Case& c : cases) {
        const bool written = store->get()->write(c.work);
        EXPECT_EQ(written, !GetParam() && c.sqliteWrites) << c.name;
        // Rows are counted on PostgreSQL only, because on SQLite the second case rightly leaves
        // \"c\" and \"d\" behind.
        if (GetParam()) {
            EXPECT_EQ(count("role_id = 2"), 0) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerStoreTest, ::testing::Bool(), testing_support::BackendName);

} // namespace
