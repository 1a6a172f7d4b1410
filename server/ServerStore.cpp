/*
 * Holds the table definitions shared by the database backends and the helpers that read result
 * rows. A backend calls createSchema() when it opens: the statements run in order, each with the
 * backend's own key type filled in, and then columns that an older database lacks are added. Every
 * step can be repeated on a database that already has everything. Rows carry their columns as
 * text, and integer() converts on reading, so queryInteger() works the same over any backend.
 */
#include "server/ServerStore.h"

#include <cstdlib>
#include <string>

namespace
{

// text() returns a reference, so what it answers for a column that does not exist must outlive the
// call.
const std::string kEmpty;

// "{id}" stands for the backend's automatic integer key.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (account_id {id}, uuid TEXT NOT NULL UNIQUE, "
    "channel TEXT NOT NULL DEFAULT '', real_rank BIGINT NOT NULL DEFAULT 0, age BIGINT NOT NULL DEFAULT 0, "
    "play_day BIGINT NOT NULL DEFAULT 0, play_minutes BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS account_tokens (account_id BIGINT PRIMARY KEY, token_hash TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS roles (role_id {id}, account_id BIGINT UNIQUE, device TEXT NOT NULL DEFAULT '', "
    "name TEXT NOT NULL DEFAULT '', lv BIGINT NOT NULL DEFAULT 0, gold BIGINT NOT NULL DEFAULT 0, "
    "diam BIGINT NOT NULL DEFAULT 0, equs BIGINT NOT NULL DEFAULT 0, mfl BIGINT NOT NULL DEFAULT 0, "
    "body TEXT NOT NULL DEFAULT '[]', equip TEXT NOT NULL DEFAULT '[]', fashion TEXT NOT NULL DEFAULT '[]', "
    "scnt BIGINT NOT NULL DEFAULT 0, endless_best BIGINT NOT NULL DEFAULT 0, first_gift BIGINT NOT NULL DEFAULT 0, "
    "down_code TEXT NOT NULL UNIQUE, created BIGINT NOT NULL DEFAULT 0, seen BIGINT NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS roles_by_endless ON roles (endless_best, role_id)",
    "CREATE INDEX IF NOT EXISTS roles_by_floor ON roles (mfl, role_id)",
    // "seq" orders an account's sessions by when they were opened.
    "CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, account_id BIGINT NOT NULL, "
    "role_id BIGINT NOT NULL DEFAULT 0, expires BIGINT NOT NULL, seq BIGINT NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions (account_id)",
    "CREATE TABLE IF NOT EXISTS role_saves (role_id BIGINT PRIMARY KEY, save TEXT NOT NULL, scnt BIGINT NOT NULL, "
    "updated BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS cloud_saves (role_id BIGINT PRIMARY KEY, save TEXT NOT NULL, updated BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS load_reports (report_id {id}, account_id BIGINT NOT NULL, code BIGINT NOT NULL, "
    "uid TEXT NOT NULL, save_length BIGINT NOT NULL, created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS mails (mail_type BIGINT NOT NULL, mail_id BIGINT NOT NULL, "
    "role_id BIGINT NOT NULL DEFAULT 0, title TEXT NOT NULL, sender TEXT NOT NULL, content TEXT NOT NULL, "
    "gift TEXT NOT NULL, created BIGINT NOT NULL, expires BIGINT NOT NULL, PRIMARY KEY (mail_type, mail_id))",
    "CREATE TABLE IF NOT EXISTS mail_states (role_id BIGINT NOT NULL, mail_type BIGINT NOT NULL, "
    "mail_id BIGINT NOT NULL, state BIGINT NOT NULL, PRIMARY KEY (role_id, mail_type, mail_id))",
    "CREATE TABLE IF NOT EXISTS gift_codes (code TEXT PRIMARY KEY, gift TEXT NOT NULL, cap BIGINT NOT NULL, "
    "used BIGINT NOT NULL DEFAULT 0, expires BIGINT NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS code_uses (code TEXT NOT NULL, role_id BIGINT NOT NULL, used BIGINT NOT NULL, "
    "PRIMARY KEY (code, role_id))",
    "CREATE TABLE IF NOT EXISTS role_values (role_id BIGINT NOT NULL, name TEXT NOT NULL, "
    "day BIGINT NOT NULL DEFAULT 0, num BIGINT NOT NULL DEFAULT 0, text TEXT NOT NULL DEFAULT '', "
    "PRIMARY KEY (role_id, name))",
    "CREATE TABLE IF NOT EXISTS asset_ops (role_id BIGINT NOT NULL, t BIGINT NOT NULL, reason BIGINT NOT NULL, "
    "type BIGINT NOT NULL, item BIGINT NOT NULL, amount BIGINT NOT NULL, balance BIGINT NOT NULL, "
    "ord BIGINT NOT NULL, PRIMARY KEY (role_id, t, reason, type, item, amount, balance, ord))",
    // One row a reported operation, told apart by "content", the digest of what tells reports apart:
    // a report sent again finds its row.
    "CREATE TABLE IF NOT EXISTS reports (report_id {id}, role_id BIGINT NOT NULL, msg TEXT NOT NULL, "
    "content TEXT NOT NULL, doc TEXT NOT NULL, refused BIGINT NOT NULL, pending BIGINT NOT NULL DEFAULT 1, "
    "created BIGINT NOT NULL, UNIQUE (role_id, msg, content))",
    "CREATE INDEX IF NOT EXISTS reports_pending ON reports (role_id, pending)",
    "CREATE TABLE IF NOT EXISTS feedback (feedback_id {id}, role_id BIGINT NOT NULL, content TEXT NOT NULL, "
    "created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS endless_results (result_id {id}, role_id BIGINT NOT NULL, sc BIGINT NOT NULL, "
    "ki BIGINT NOT NULL, fl BIGINT NOT NULL, bo BIGINT NOT NULL, wi BIGINT NOT NULL, bu BIGINT NOT NULL, "
    "se BIGINT NOT NULL, pafl BIGINT NOT NULL, created BIGINT NOT NULL)",
};

// Columns added after their tables were first made: a database an earlier server made gets them
// when it is opened.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;
};

// The same column also stands in the CREATE TABLE text, for new databases. Keep a default on a NOT
// NULL column, since rows already in the table need a value: here old sessions get seq 0. An index
// on such a column cannot simply go into the schema list, because that list runs before the column
// is added to an old table.
const AddedColumn kAddedColumns[] = {
    { "sessions", "seq", "BIGINT NOT NULL DEFAULT 0" },
};

} // namespace

const std::string& SqlRow::text(std::size_t i) const
{
    // A column past the end reads as empty instead of reaching outside the row, and integer()
    // gives 0 for it in the same way.
    return i < columns.size() ? columns[i] : kEmpty;
}

int64_t SqlRow::integer(std::size_t i) const
{
    // Text that does not start with a number gives 0, and so does a null, which is kept as empty
    // text. A caller that must tell null from 0 has to look at text().
    return i < columns.size() ? std::strtoll(columns[i].c_str(), nullptr, 10) : 0;
}

// The default stands both for "no row" and for a failed statement; only `ok` tells them apart. A
// row whose first column is null gives 0, not the default.
int64_t SqlConnection::queryInteger(const std::string& sql, const SqlParams& params, int64_t defaultValue, bool* ok)
{
    SqlRows rows;
    const bool done = exec(sql, params, &rows);
    if (ok)
        *ok = done;
    return done && !rows.empty() ? rows[0].integer(0) : defaultValue;
}

// Stops at the first statement that fails and leaves undoing the earlier ones to the caller, so it
// belongs inside a transaction.
bool ServerStore::createSchema(SqlConnection& connection, const char* idColumn, const char* columnCount)
{
    for (const char* statement : kSchema) {
        std::string sql = statement;
        const std::string token = "{id}";
        // Each search starts again from the beginning of the text, so the backend's key type must
        // not itself contain "{id}", or the loop would never end.
        for (std::size_t at = sql.find(token); at != std::string::npos; at = sql.find(token))
            sql.replace(at, token.size(), idColumn);
        if (!connection.exec(sql))
            return false;
    }
    for (const AddedColumn& added : kAddedColumns) {
        bool ok = false;
        // The count is 1 when the column is there and 0 when it is not. A failed query also
        // returns the default 0, so `ok` is tested first; otherwise an error would be taken for a
        // missing column.
        const int64_t present = connection.queryInteger(columnCount, { added.table, added.column }, 0, &ok);
        if (!ok)
            return false;
        // Names of tables and columns cannot be bound as values, so they are joined into the text;
        // they come only from the constant list above.
        if (present == 0
            && !connection.exec(
                std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + added.definition))
            return false;
    }
    return true;
}
