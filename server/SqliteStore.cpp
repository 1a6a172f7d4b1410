// The SQLite backend: one writer connection on a thread of its own that commits the writes of
// many requests together (each in a savepoint of its own, so one failing work is rolled back
// alone), and a pool of reader connections that see the last commit through the write-ahead log.
#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "mylib/common/output.h"
#include "server/ServerStore.h"

namespace
{

// Bounds how long the first callers of a group wait for its commit; the jobs beyond it stay queued
// for the next group.
constexpr std::size_t kMaxGroupedWrites = 256;
// A connection waits up to ten seconds for a lock held by another before its statement fails as
// busy.
constexpr int kBusyTimeoutMs = 10000;

// Owns one database handle and the statements prepared on it. It has no lock of its own, so only
// one thread at a time may use it.
class SqliteConnection : public SqlConnection
{
public:
    explicit SqliteConnection(sqlite3* db)
        : _db(db)
    {
    }
    ~SqliteConnection() override
    {
        // The statements go first: sqlite3_close() refuses to close a handle that still has
        // unfinalized ones.
        for (auto& entry : _statements)
            sqlite3_finalize(entry.second);
        sqlite3_close(_db);
    }

    bool exec(const std::string& sql, const SqlParams& params = {}, SqlRows* rows = nullptr) override
    {
        sqlite3_stmt* statement = prepare(sql);
        if (!statement)
            return false;
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& value = params[i];
            // SQLite numbers its placeholders from 1, so params[0] binds to index 1.
            const int index = int(i) + 1;
            if (value.kind == SqlValue::Kind::Integer)
                sqlite3_bind_int64(statement, index, value.integer);
            else if (value.kind == SqlValue::Kind::Text)
                sqlite3_bind_text(statement, index, value.text.data(), int(value.text.size()), SQLITE_STATIC);
            else
                sqlite3_bind_null(statement, index);
        }
        int result;
        while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
            // Rows nobody asked for are still stepped through, so that the statement runs to its
            // end.
            if (!rows)
                continue;
            SqlRow row;
            const int count = sqlite3_column_count(statement);
            for (int c = 0; c < count; ++c) {
                // The text is fetched before its length, because fetching may convert the value
                // and the length is that of the converted text. Taking the length also keeps a
                // zero byte inside a text.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.columns.emplace_back(
                    text ? std::string(text, std::size_t(sqlite3_column_bytes(statement, c))) : std::string());
            }
            rows->push_back(std::move(row));
        }
        const bool ok = result == SQLITE_DONE;
        if (!ok)
            OutputString(OUTPUT_ERROR, 12, "sqlite: %s in \"%s\"", sqlite3_errmsg(_db), sql.c_str());
        _changes = ok ? sqlite3_changes64(_db) : 0;
        // A cached statement must be reset before it can be bound again, and an unfinished one
        // would hold its transaction open. The bindings are cleared because SQLITE_STATIC made
        // SQLite keep pointers into `params`, which may be gone after this call.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return ok;
    }

    int64_t changes() override { return _changes; }
    // Nothing to lock: the writer's BEGIN IMMEDIATE already keeps every other writer out until the
    // commit.
    bool lockRole(int64_t) override { return true; }
    bool lockAccount(int64_t) override { return true; }
    // SQLite returns to autocommit when it rolls a transaction back by itself, as it may on a full
    // disk or an I/O error; runBatch() notices that here.
    bool inTransaction() const { return sqlite3_get_autocommit(_db) == 0; }

private:
    // Each SQL text is compiled once per connection and kept until the connection closes. The
    // cache has no limit, which suits texts with "?" placeholders; texts with values written into
    // them would make it grow without end.
    sqlite3_stmt* prepare(const std::string& sql)
    {
        auto found = _statements.find(sql);
        if (found != _statements.end())
            return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
            OutputString(OUTPUT_ERROR, 12, "sqlite: %s in \"%s\"", sqlite3_errmsg(_db), sql.c_str());
            sqlite3_finalize(statement);
            return nullptr;
        }
        _statements.emplace(sql, statement);
        return statement;
    }

    sqlite3* _db;
    std::unordered_map<std::string, sqlite3_stmt*> _statements;
    int64_t _changes = 0;
};

std::unique_ptr<SqliteConnection> OpenConnection(const std::string& path)
{
    // Without memory statistics SQLite takes no process-wide lock on every allocation, which the
    // request threads would queue on.
    static std::once_flag configured;
    // This setting is accepted only before SQLite initializes itself, which opening a database
    // does. Several reader threads may arrive here at once, hence the once_flag.
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own lock on the connection; the store makes up for it by giving each
    // connection to one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        OutputString(OUTPUT_ERROR, 12, "sqlite: cannot open the database: %s", db ? sqlite3_errmsg(db) : "no memory");
        // A failed open usually still leaves a handle that has to be closed; closing null does
        // nothing.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto connection = std::make_unique<SqliteConnection>(db);
    SqlRows mode;
    // Every commit reaches the disk before it is answered.
    if (!connection->exec("PRAGMA journal_mode=WAL", {}, &mode) || mode.empty() || mode[0].text(0) != "wal"
        || !connection->exec("PRAGMA synchronous=FULL"))
        return nullptr;
    return connection;
}

// Callers of write() queue a job and sleep while the writer thread runs it; callers of read() run
// their work on their own thread with a pooled connection. `_mutex` guards the queue, the pool,
// the stop flag and the `done` marks, and is never held while a work runs.
class SqliteStore : public ServerStore
{
public:
    explicit SqliteStore(std::string path)
        : _path(std::move(path))
    {
    }

    ~SqliteStore() override
    {
        {
            // The flag is set under the lock so that the writer cannot miss the wake-up between
            // testing it and going to sleep. Jobs already queued are still run before the thread
            // ends.
            std::lock_guard<std::mutex> lock(_mutex);
            _stopping = true;
        }
        _queued.notify_all();
        if (_writer_thread.joinable())
            _writer_thread.join();
    }

    bool open()
    {
        _writer = OpenConnection(_path);
        if (!_writer)
            return false;
        const bool made = _writer->exec("BEGIN IMMEDIATE")
            && createSchema(*_writer, "INTEGER PRIMARY KEY AUTOINCREMENT",
                "SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?")
            && _writer->exec("COMMIT");
        if (!made) {
            _writer->exec("ROLLBACK");
            return false;
        }
        // Started last: until now this thread used the writer connection, and from here on it
        // belongs to the writer thread alone.
        _writer_thread = std::thread([this] { writerLoop(); });
        return true;
    }

    bool write(const Work& work) override
    {
        // The job lives on this stack and points to the caller's work; both stay valid because the
        // call does not return before `done`. The work runs on the writer thread, so it must not
        // call write() itself: it would wait for a job that only its own thread could run.
        Job job { &work };
        std::unique_lock<std::mutex> lock(_mutex);
        if (_stopping)
            return false;
        _jobs.push_back(&job);
        _queued.notify_one();
        _finished.wait(lock, [&job] { return job.done; });
        return job.ok;
    }

    bool read(const Work& work) override
    {
        std::unique_ptr<SqliteConnection> connection = takeReader();
        if (!connection)
            return false;
        bool ok = connection->exec("BEGIN");
        ok = ok && work(*connection);
        // The statement comes before "&& ok" so that the transaction is ended even after a
        // failure; the connection goes back to the pool and must not carry an open one.
        ok = connection->exec(ok ? "COMMIT" : "ROLLBACK") && ok;
        std::lock_guard<std::mutex> lock(_mutex);
        _readers.push_back(std::move(connection));
        return ok;
    }

    const char* backendName() const override { return "sqlite"; }

private:
    struct Job {
        const Work* work;
        bool done = false;
        bool ok = false;
    };

    std::unique_ptr<SqliteConnection> takeReader()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_readers.empty()) {
                std::unique_ptr<SqliteConnection> connection = std::move(_readers.back());
                _readers.pop_back();
                return connection;
            }
        }
        // Opened outside the lock, so other readers need not wait for it. Connections return to
        // the pool after use, so it grows to the largest number of reads that ran at once.
        return OpenConnection(_path);
    }

    void writerLoop()
    {
        for (;;) {
            std::vector<Job*> batch;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _queued.wait(lock, [this] { return _stopping || !_jobs.empty(); });
                // An empty queue after the wait means that the store is stopping.
                if (_jobs.empty())
                    return;
                while (!_jobs.empty() && batch.size() < kMaxGroupedWrites) {
                    batch.push_back(_jobs.front());
                    _jobs.pop_front();
                }
            }
            runBatch(batch);
            {
                // `ok` is final by now, the commit being over. Once `done` is set and the lock
                // released, a caller may return and its job vanish, so the jobs are not touched
                // after this.
                std::lock_guard<std::mutex> lock(_mutex);
                for (Job* job : batch)
                    job->done = true;
            }
            _finished.notify_all();
        }
    }

    // Jobs whose work was kept are committed together; a transaction that SQLite ended on an error
    // takes the kept jobs with it, and the rest go on in a new one.
    void runBatch(const std::vector<Job*>& batch)
    {
        std::vector<Job*> kept;
        bool open = _writer->exec("BEGIN IMMEDIATE");
        for (Job* job : batch) {
            // When no new transaction can be started, the jobs that are left keep ok = false.
            if (!open && !(open = _writer->exec("BEGIN IMMEDIATE")))
                break;
            bool ok = _writer->exec("SAVEPOINT work");
            ok = ok && (*job->work)(*_writer);
            // Suppose A was kept and B's error ended the transaction: A and B both answer false,
            // and C starts a new one.
            if (!_writer->inTransaction()) {
                for (Job* lost : kept)
                    lost->ok = false;
                kept.clear();
                open = false;
                continue;
            }
            // ROLLBACK TO undoes the work but leaves the savepoint standing, so RELEASE follows in
            // both cases.
            if (!ok)
                _writer->exec("ROLLBACK TO work");
            _writer->exec("RELEASE work");
            if (ok) {
                job->ok = true;
                kept.push_back(job);
            }
        }
        // A failed COMMIT can leave the transaction open, which would make the next BEGIN fail.
        if (open && !_writer->exec("COMMIT")) {
            _writer->exec("ROLLBACK");
            for (Job* job : kept)
                job->ok = false;
        }
    }

    std::string _path;
    std::unique_ptr<SqliteConnection> _writer;
    std::thread _writer_thread;
    std::mutex _mutex;
    std::condition_variable _queued;
    // Separate from `_queued`, so that a new job wakes the writer and not the callers waiting for
    // their results.
    std::condition_variable _finished;
    std::deque<Job*> _jobs;
    std::vector<std::unique_ptr<SqliteConnection>> _readers;
    bool _stopping = false;
};

} // namespace

std::unique_ptr<ServerStore> ServerStore::openSqlite(const std::string& path)
{
    auto store = std::make_unique<SqliteStore>(path);
    if (!store->open())
        return nullptr;
    return store;
}
