// The PostgreSQL backend: a pool of libpq connections, one transaction per work, its statements
// pipelined. Work that meets a serialization failure or a deadlock, or a connection that broke
// before the commit, runs again from the start; the connection text (which may hold a password)
// is never logged.
#include <libpq-fe.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "mylib/common/output.h"
#include "server/ServerStore.h"

namespace
{

constexpr int kAttempts = 5;
// The failure a guard statement stops its transaction with (division by zero).
constexpr const char* kGuardState = "22012";
// Serialises the table creation of processes that start together.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7270731)";

// "?" placeholders become "$1", "$2", ... (the statements carry no quoted question marks).
std::string NumberedPlaceholders(const std::string& sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

// One libpq connection, always in pipeline mode. Inside a transaction a statement whose rows no one
// waits for goes out with the next one that is waited for, or with the commit, so that a request's
// transaction takes one round trip for every answer it needs and none more: the begin rides with
// the first statement, the commit with the statements that wait for it. A read's commit and any
// rollback are not waited for at all; their answers are read before the connection's next ones.
class PostgresConnection : public SqlConnection
{
public:
    explicit PostgresConnection(PGconn* connection)
        : _connection(connection)
    {
        _piped = PQenterPipelineMode(_connection) == 1;
    }
    ~PostgresConnection() override { PQfinish(_connection); }

    // Starts a unit of work: with `begin` a transaction that begins with its first statement,
    // without it statements that each stand alone.
    void startWork(const char* begin)
    {
        _begin = begin;
        _transaction = begin != nullptr;
        _begun = false;
        _failed = false;
        _state.clear();
    }
    // True when the work's transaction was begun (and so needs its commit or rollback).
    bool begun() const { return _begun; }
    // Reads the answers the work still waits for; false when one of them failed.
    bool settle() { return own() == 0 ? !_failed : collect(); }
    // Commits with whatever waits in one round trip; true once the commit is durable.
    bool commit()
    {
        if (_failed || !send(Sent::Commit, "COMMIT", {}, nullptr))
            return false;
        return collect();
    }
    // Ends the transaction with COMMIT or ROLLBACK without waiting for the answer.
    void endWithoutWaiting(const char* sql)
    {
        _transaction = false;
        // What the work left unread is read with the next answers and counts for nothing.
        for (Sent& sent : _sent) {
            sent.mine = false;
            sent.rows = nullptr;
        }
        if (!send(Sent::Tail, sql, {}, nullptr))
            return;
        _sent.back().mine = false;
        if (PQpipelineSync(_connection) == 1)
            _sent.push_back({ Sent::Sync, std::string(), nullptr, false });
        else
            _piped = false;
    }
    void finishWork() { _transaction = false; }

    bool exec(const std::string& sql, const SqlParams& params = {}, SqlRows* rows = nullptr) override
    {
        if (!_transaction)
            standAlone();
        else if (_failed)
            return false;
        if (!send(Sent::Statement, sql, params, rows))
            return false;
        if (!rows && _transaction)
            return true;
        return collect();
    }

    bool guard(const std::string& sql, const SqlParams& params, SqlRows* rows) override
    {
        if (!_transaction)
            standAlone();
        else if (_failed)
            return false;
        return send(Sent::Guard, sql, params, rows) && (_transaction || collect());
    }

    int64_t changes() override
    {
        if (own() > 0)
            collect();
        return _changes;
    }

    bool lockRole(int64_t roleID) override
    {
        return exec("SELECT role_id FROM roles WHERE role_id = ? FOR UPDATE", { roleID }, nullptr);
    }

    bool lockAccount(int64_t accountID) override
    {
        return exec("SELECT account_id FROM accounts WHERE account_id = ? FOR UPDATE", { accountID }, nullptr);
    }

    // A serialization failure or a deadlock: the work may run again from the start.
    bool conflicted() const { return _state == "40001" || _state == "40P01"; }
    // The guard of the work stopped it.
    bool guarded() const { return _guarded; }
    bool broken() const { return !_piped || PQstatus(_connection) != CONNECTION_OK; }
    bool healthy()
    {
        _guarded = false;
        if (!broken())
            return true;
        // A new server session knows none of the old one's prepared statements.
        _prepared.clear();
        _sent.clear();
        PQreset(_connection);
        _piped = PQstatus(_connection) == CONNECTION_OK && PQenterPipelineMode(_connection) == 1;
        return !broken();
    }

private:
    // What went out and waits for its answer, in order.
    struct Sent {
        enum Kind {
            Begin,
            Prepare,
            Statement,
            // A statement whose failure stops the transaction on purpose (not logged).
            Guard,
            Commit,
            // A commit or rollback of an earlier work, its answer unread.
            Tail,
            Sync,
        };
        Kind kind;
        std::string sql;
        SqlRows* rows = nullptr;
        // An answer of the current work (not one left by an earlier work).
        bool mine = true;
    };

    // The answers the current work waits for.
    std::size_t own() const
    {
        std::size_t count = 0;
        for (const Sent& sent : _sent)
            count += sent.mine && sent.kind != Sent::Sync ? 1 : 0;
        return count;
    }

    // A statement outside a transaction answers for itself alone.
    void standAlone()
    {
        _failed = false;
        _state.clear();
    }

    bool send(Sent::Kind kind, const std::string& sql, const SqlParams& params, SqlRows* rows)
    {
        if (broken())
            return fail(nullptr, sql);
        if (_begin && _transaction && kind != Sent::Tail) {
            if (PQsendQueryParams(_connection, _begin, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
                return fail(nullptr, sql);
            _sent.push_back({ Sent::Begin, _begin, nullptr, true });
            _begin = nullptr;
            _begun = true;
        }
        if (params.empty()) {
            if (PQsendQueryParams(_connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1)
                return fail(nullptr, sql);
            _sent.push_back({ kind, sql, rows, true });
            return true;
        }
        // Statements with values are prepared once a connection and run by name from then on.
        auto found = _prepared.find(sql);
        if (found == _prepared.end()) {
            found = _prepared.emplace(sql, "s" + std::to_string(_prepared.size() + 1)).first;
            if (PQsendPrepare(
                    _connection, found->second.c_str(), NumberedPlaceholders(sql).c_str(), int(params.size()), nullptr)
                != 1) {
                _prepared.erase(found);
                return fail(nullptr, sql);
            }
            _sent.push_back({ Sent::Prepare, sql, nullptr, true });
        }
        std::vector<const char*> values(params.size());
        std::vector<std::array<char, 24>> integers(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& value = params[i];
            if (value.kind == SqlValue::Kind::Integer) {
                std::snprintf(integers[i].data(), integers[i].size(), "%lld", static_cast<long long>(value.integer));
                values[i] = integers[i].data();
            } else {
                values[i] = value.kind == SqlValue::Kind::Text ? value.text.c_str() : nullptr;
            }
        }
        if (PQsendQueryPrepared(
                _connection, found->second.c_str(), int(params.size()), values.data(), nullptr, nullptr, 0)
            != 1)
            return fail(nullptr, sql);
        _sent.push_back({ kind, sql, rows, true });
        return true;
    }

    // Sends a sync and reads every answer up to it; false when an answer of the work failed.
    bool collect()
    {
        if (broken() || PQpipelineSync(_connection) != 1) {
            _sent.clear();
            _piped = false;
            return fail(nullptr, "the pipeline");
        }
        _sent.push_back({ Sent::Sync, std::string(), nullptr, true });
        bool ok = true;
        while (!_sent.empty()) {
            const Sent sent = std::move(_sent.front());
            _sent.pop_front();
            PGresult* result = PQgetResult(_connection);
            if (sent.kind == Sent::Sync) {
                const bool synced = result && PQresultStatus(result) == PGRES_PIPELINE_SYNC;
                PQclear(result);
                if (!synced) {
                    // Out of step with the server: the connection is made again before its next use.
                    _sent.clear();
                    _piped = false;
                    return fail(nullptr, "the pipeline");
                }
                continue;
            }
            // Each query's answers end with a null.
            while (PGresult* extra = result ? PQgetResult(_connection) : nullptr)
                PQclear(extra);
            if (!take(sent, result))
                ok = false;
            PQclear(result);
        }
        return ok && !_failed;
    }

    // The answer to one statement: its rows and count, or its failure.
    bool take(const Sent& sent, PGresult* result)
    {
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (!sent.mine) {
            if (sent.kind == Sent::Prepare && status != PGRES_COMMAND_OK)
                _prepared.erase(sent.sql);
            return true;
        }
        // A commit in a failed transaction answers ROLLBACK.
        const bool committed = sent.kind != Sent::Commit || (result && std::strcmp(PQcmdStatus(result), "COMMIT") == 0);
        if ((status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) && committed) {
            if (sent.kind == Sent::Statement || sent.kind == Sent::Guard)
                _changes = std::atoll(PQcmdTuples(result));
            if (sent.rows) {
                const int count = PQntuples(result);
                const int columns = PQnfields(result);
                for (int r = 0; r < count; ++r) {
                    SqlRow row;
                    row.columns.reserve(std::size_t(columns));
                    for (int c = 0; c < columns; ++c)
                        row.columns.emplace_back(PQgetvalue(result, r, c), std::size_t(PQgetlength(result, r, c)));
                    sent.rows->push_back(std::move(row));
                }
            }
            return true;
        }
        // A preparation that failed is made again on the next use.
        if (sent.kind == Sent::Prepare)
            _prepared.erase(sent.sql);
        _changes = 0;
        if (status == PGRES_PIPELINE_ABORTED || _failed)
            return !(_failed = true);
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (sent.kind == Sent::Guard && state && std::strcmp(state, kGuardState) == 0) {
            _guarded = true;
            _failed = true;
            return false;
        }
        return fail(result, sent.sql);
    }

    // Logs the first failure of the work with its statement, never with its values (the detail
    // line of the server's message may hold them).
    bool fail(const PGresult* result, const std::string& sql)
    {
        if (!_failed) {
            const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            _state = state ? state : "";
            const char* message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
            OutputString(
                OUTPUT_ERROR, 12, "postgres: %s in \"%s\"", message ? message : "the connection failed", sql.c_str());
        }
        _failed = true;
        return false;
    }

    PGconn* _connection;
    bool _piped = false;
    int64_t _changes = 0;
    std::string _state;
    const char* _begin = nullptr;
    bool _transaction = false;
    bool _begun = false;
    bool _failed = false;
    bool _guarded = false;
    std::deque<Sent> _sent;
    std::unordered_map<std::string, std::string> _prepared;
};

class PostgresStore : public ServerStore
{
public:
    explicit PostgresStore(std::string connection)
        : _connection_text(std::move(connection))
    {
    }

    bool open()
    {
        std::unique_ptr<PostgresConnection> connection = connect();
        if (!connection)
            return false;
        connection->startWork(nullptr);
        bool made = connection->exec("BEGIN") && connection->exec(kSchemaLock)
            && createSchema(*connection, "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY",
                "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() AND "
                "table_name = ? AND column_name = ?")
            && connection->exec("COMMIT");
        if (!made)
            connection->exec("ROLLBACK");
        connection->finishWork();
        giveBack(std::move(connection));
        return made;
    }

    bool write(const Work& work) override { return run(work, "BEGIN"); }
    bool read(const Work& work) override { return run(work, "BEGIN READ ONLY"); }
    bool readStatement(const Work& work) override { return run(work, nullptr); }
    const char* backendName() const override { return "postgres"; }
    bool pipelines() const override { return true; }

private:
    std::unique_ptr<PostgresConnection> connect()
    {
        PGconn* raw = PQconnectdb(_connection_text.c_str());
        if (!raw || PQstatus(raw) != CONNECTION_OK) {
            // The message names the failure, not the connection text.
            OutputString(OUTPUT_ERROR, 12, "postgres: cannot connect: %s", raw ? PQerrorMessage(raw) : "no memory");
            PQfinish(raw);
            return nullptr;
        }
        // Notices (such as a table that exists already) are not errors.
        PQsetNoticeProcessor(
            raw, [](void*, const char*) {}, nullptr);
        return std::make_unique<PostgresConnection>(raw);
    }

    std::unique_ptr<PostgresConnection> take()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_pool.empty()) {
                std::unique_ptr<PostgresConnection> connection = std::move(_pool.back());
                _pool.pop_back();
                return connection;
            }
        }
        return connect();
    }

    void giveBack(std::unique_ptr<PostgresConnection> connection)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _pool.push_back(std::move(connection));
    }

    bool run(const Work& work, const char* begin)
    {
        std::unique_ptr<PostgresConnection> connection = take();
        if (!connection)
            return false;
        const bool readOnly = begin && std::strcmp(begin, "BEGIN") != 0;
        bool ok = false;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (!connection->healthy())
                break;
            connection->startWork(begin);
            const bool worked = work(*connection);
            if (!connection->begun()) {
                ok = connection->settle() && worked;
                connection->finishWork();
            } else if (readOnly) {
                // A read needs no durable end: its answers are in, its commit goes out unwaited.
                ok = connection->settle() && worked;
                connection->endWithoutWaiting(ok ? "COMMIT" : "ROLLBACK");
            } else {
                ok = worked && connection->commit();
                if (!ok && !connection->broken())
                    connection->endWithoutWaiting("ROLLBACK");
                connection->finishWork();
            }
            if (ok || connection->guarded())
                break;
            // A commit lost with its connection may have been applied: it is not run again.
            if (!(connection->conflicted() || (!worked && connection->broken())))
                break;
        }
        giveBack(std::move(connection));
        return ok;
    }

    std::string _connection_text;
    std::mutex _mutex;
    std::vector<std::unique_ptr<PostgresConnection>> _pool;
};

} // namespace

std::unique_ptr<ServerStore> ServerStore::openPostgres(const std::string& connection)
{
    auto store = std::make_unique<PostgresStore>(connection);
    if (!store->open())
        return nullptr;
    return store;
}
