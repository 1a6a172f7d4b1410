// The game server's storage behind one small interface: SQL text with "?" placeholders whose
// values are always bound, never spliced into the text; work runs inside one transaction, and a
// write is on disk when write() answers true. SQLite in one file by default (write-ahead log,
// synchronous commits, writes of many requests grouped into one commit); PostgreSQL through libpq
// when a connection text is given, so that several server processes share one state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One bound value: null, a 64-bit integer or a text.
struct SqlValue {
    enum class Kind {
        Null,
        Integer,
        Text,
    };

    SqlValue()
        : kind(Kind::Null)
    {
    }
    SqlValue(int v)
        : kind(Kind::Integer)
        , integer(v)
    {
    }
    SqlValue(unsigned v)
        : kind(Kind::Integer)
        , integer(v)
    {
    }
    SqlValue(int64_t v)
        : kind(Kind::Integer)
        , integer(v)
    {
    }
    SqlValue(const char* v)
        : kind(Kind::Text)
        , text(v ? v : "")
    {
    }
    SqlValue(std::string v)
        : kind(Kind::Text)
        , text(std::move(v))
    {
    }

    Kind kind;
    int64_t integer = 0;
    std::string text;
};

// One result row; every column reads as text (null as empty) or as an integer.
struct SqlRow {
    std::vector<std::string> columns;

    const std::string& text(std::size_t i) const;
    int64_t integer(std::size_t i) const;
};

using SqlRows = std::vector<SqlRow>;
using SqlParams = std::vector<SqlValue>;

class SqlConnection
{
public:
    virtual ~SqlConnection() = default;

    // Runs one statement; `rows`, when given, receives every result row. False on any error, which
    // is logged with the statement but never with its values. Inside a transaction a backend with
    // pipelines may send a statement that wants no rows with the next one: its failure then shows
    // in the next answer, in changes() or at the commit (a failed statement fails the transaction).
    virtual bool exec(const std::string& sql, const SqlParams& params = {}, SqlRows* rows = nullptr) = 0;
    // A statement whose rows (at most a few) may arrive with the next statement's answer, by the
    // end of the work at the latest; when it fails on purpose it stops the transaction, and the
    // work with it, unlogged. A backend without pipelines runs it at once.
    virtual bool guard(const std::string& sql, const SqlParams& params, SqlRows* rows)
    {
        return exec(sql, params, rows);
    }
    // Rows inserted, changed or deleted by the last statement.
    virtual int64_t changes() = 0;
    // Holds the role's row for this transaction against other writers (other processes share the
    // database only through PostgreSQL; SQLite has one writer).
    virtual bool lockRole(int64_t roleID) = 0;
    // The same for the account's row.
    virtual bool lockAccount(int64_t accountID) = 0;

    // The first column of the first row, or the default when there is no row.
    int64_t queryInteger(const std::string& sql, const SqlParams& params, int64_t defaultValue, bool* ok = nullptr);
};

class ServerStore
{
public:
    using Work = std::function<bool(SqlConnection&)>;

    // Null (logged) when the database cannot be opened or its tables made.
    static std::unique_ptr<ServerStore> openSqlite(const std::string& path);
    static std::unique_ptr<ServerStore> openPostgres(const std::string& connection);

    virtual ~ServerStore() = default;

    // Runs the work in one transaction and commits it when it answers true; true once the commit
    // is durable. A work answering false is rolled back alone.
    virtual bool write(const Work& work) = 0;
    // Runs the work in one read transaction (a consistent view).
    virtual bool read(const Work& work) = 0;
    // Runs a work of one statement, which needs no transaction around it.
    virtual bool readStatement(const Work& work) { return read(work); }
    virtual const char* backendName() const = 0;
    // Whether statements travel in pipelines (a guard then goes out with the statement after it).
    virtual bool pipelines() const { return false; }

protected:
    // The tables and indexes; `idColumn` is the backend's type of an automatic integer key and
    // `columnCount` a query counting the columns of a table (first value) by a name (second value).
    static bool createSchema(SqlConnection& connection, const char* idColumn, const char* columnCount);
};
