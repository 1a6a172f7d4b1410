// The PostgreSQL backend: a pool of libpq connections, one transaction per work. Work that meets
// a serialization failure or a deadlock, or a connection that broke before the commit, runs again
// from the start; the connection text (which may hold a password) is never logged.
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "mylib/common/output.h"
#include "server/ServerStore.h"

namespace
{

constexpr int kAttempts = 5;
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

class PostgresConnection : public SqlConnection
{
public:
    explicit PostgresConnection(PGconn* connection)
        : _connection(connection)
    {
    }
    ~PostgresConnection() override { PQfinish(_connection); }

    // The transaction's first statement goes to the server together with `begin` (one round trip
    // for both); a work that runs no statement sends neither.
    void beginWithFirstStatement(const char* begin) { _begin = begin; }
    // True when the work's transaction was begun (and so needs its commit or rollback).
    bool begun() const { return _begin == nullptr; }

    bool exec(const std::string& sql, const SqlParams& params = {}, SqlRows* rows = nullptr) override
    {
        std::vector<const char*> values;
        values.reserve(params.size());
        std::vector<std::string> integers(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            const SqlValue& value = params[i];
            if (value.kind == SqlValue::Kind::Integer) {
                integers[i] = std::to_string(value.integer);
                values.push_back(integers[i].c_str());
            } else if (value.kind == SqlValue::Kind::Text) {
                values.push_back(value.text.c_str());
            } else {
                values.push_back(nullptr);
            }
        }
        // Statements with values are prepared once a connection and run by name from then on.
        const std::string* name = nullptr;
        bool prepare = false;
        if (!params.empty()) {
            auto found = _prepared.find(sql);
            if (found == _prepared.end()) {
                found = _prepared.emplace(sql, "s" + std::to_string(_prepared.size() + 1)).first;
                prepare = true;
            }
            name = &found->second;
        }
        const char* begin = _begin;
        _begin = nullptr;
        PGresult* result = nullptr;
        bool sent = true;
        if (!begin && !prepare) {
            result = name
                ? PQexecPrepared(_connection, name->c_str(), int(values.size()), values.data(), nullptr, nullptr, 0)
                : PQexecParams(_connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        } else {
            // The begin, the preparation and the statement in one pipeline, read back in order.
            const std::string text = NumberedPlaceholders(sql);
            sent = PQenterPipelineMode(_connection) == 1
                && (!begin || PQsendQueryParams(_connection, begin, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1)
                && (!prepare
                    || PQsendPrepare(_connection, name->c_str(), text.c_str(), int(values.size()), nullptr) == 1)
                && (name ? PQsendQueryPrepared(
                        _connection, name->c_str(), int(values.size()), values.data(), nullptr, nullptr, 0)
                         : PQsendQueryParams(_connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0))
                    == 1
                && PQpipelineSync(_connection) == 1;
            const int steps = (begin ? 1 : 0) + (prepare ? 1 : 0);
            for (int step = 0; sent && step <= steps; ++step) {
                PGresult* got = PQgetResult(_connection);
                // Each query's results end with a null.
                while (PGresult* extra = PQgetResult(_connection))
                    PQclear(extra);
                if (step < steps) {
                    const ExecStatusType status = PQresultStatus(got);
                    if (status != PGRES_COMMAND_OK) {
                        // The rest of the pipeline was skipped: the failure is the result.
                        result = got;
                        break;
                    }
                    PQclear(got);
                } else {
                    result = got;
                }
            }
            // What a failure left unread, up to the sync's own result, then back to one query at a
            // time. Two nulls in a row: nothing more is coming.
            for (int nulls = 0; sent && nulls < 2;) {
                PGresult* got = PQgetResult(_connection);
                if (!got) {
                    ++nulls;
                    continue;
                }
                nulls = 0;
                const bool synced = PQresultStatus(got) == PGRES_PIPELINE_SYNC;
                PQclear(got);
                if (synced)
                    break;
            }
            if (PQexitPipelineMode(_connection) != 1)
                sent = false;
        }
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = sent && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        _state = state ? state : "";
        if (!ok) {
            // A preparation that failed is made again on the next use.
            if (prepare)
                _prepared.erase(sql);
            // The primary message names the failure without the values (the detail line may hold them).
            const char* message = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
            OutputString(
                OUTPUT_ERROR, 12, "postgres: %s in \"%s\"", message ? message : "the connection failed", sql.c_str());
        } else if (rows) {
            const int count = PQntuples(result);
            const int columns = PQnfields(result);
            for (int r = 0; r < count; ++r) {
                SqlRow row;
                for (int c = 0; c < columns; ++c)
                    row.columns.emplace_back(PQgetvalue(result, r, c), std::size_t(PQgetlength(result, r, c)));
                rows->push_back(std::move(row));
            }
        }
        _changes = ok ? std::atoll(PQcmdTuples(result)) : 0;
        PQclear(result);
        return ok;
    }

    int64_t changes() const override { return _changes; }

    bool lockRole(int64_t roleID) override
    {
        return exec("SELECT role_id FROM roles WHERE role_id = ? FOR UPDATE", { roleID }, nullptr);
    }

    // A serialization failure or a deadlock: the work may run again from the start.
    bool conflicted() const { return _state == "40001" || _state == "40P01"; }
    bool broken() const { return PQstatus(_connection) != CONNECTION_OK; }
    bool healthy()
    {
        if (PQstatus(_connection) == CONNECTION_OK)
            return true;
        // A new server session knows none of the old one's prepared statements.
        _prepared.clear();
        PQreset(_connection);
        return PQstatus(_connection) == CONNECTION_OK;
    }

private:
    PGconn* _connection;
    int64_t _changes = 0;
    std::string _state;
    const char* _begin = nullptr;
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
        bool made = connection->exec("BEGIN") && connection->exec(kSchemaLock)
            && createSchema(*connection, "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
            && connection->exec("COMMIT");
        if (!made)
            connection->exec("ROLLBACK");
        giveBack(std::move(connection));
        return made;
    }

    bool write(const Work& work) override { return run(work, "BEGIN"); }
    bool read(const Work& work) override { return run(work, "BEGIN READ ONLY"); }
    bool readStatement(const Work& work) override { return run(work, nullptr); }
    const char* backendName() const override { return "postgres"; }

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
        bool ok = false;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (!connection->healthy())
                break;
            if (begin)
                connection->beginWithFirstStatement(begin);
            const bool worked = work(*connection);
            const bool begun = connection->begun();
            connection->beginWithFirstStatement(nullptr);
            ok = worked && (!begin || !begun || connection->exec("COMMIT"));
            if (ok)
                break;
            // A commit lost with its connection may have been applied: it is not run again.
            const bool retry = connection->conflicted() || (!worked && connection->broken());
            if (begin && begun && !connection->broken())
                connection->exec("ROLLBACK");
            if (!retry)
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
