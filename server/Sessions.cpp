/*
 * Creates, looks up and ends the sessions kept in the database, where a token appears only as its
 * digest. The functions return false when a step fails and report a missing session separately,
 * except guarded(), whose false means that there is none. guard() and guarded() are two halves of
 * one check: the first sends the query, the second reads its rows once they have arrived. The
 * caller runs the steps inside its own transaction.
 */
#include "server/Sessions.h"

#include <mbedtls/sha256.h>

#include <cstdio>

#include "engine/signature.h"
#include "mylib/common/randomtoken.h"

std::string Sessions::newToken()
{
    return RandomToken();
}

std::string Sessions::hashToken(const std::string& token)
{
    unsigned char digest[32];
    // The last argument 0 selects SHA-256 rather than SHA-224, which the same function also
    // computes.
    if (mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest, 0) != 0)
        return std::string();
    return engine::toHex(digest, sizeof digest);
}

bool Sessions::find(SqlConnection& sql, const std::string& tokenHash, int64_t now, Session* session)
{
    *session = Session();
    SqlRows rows;
    if (!sql.exec("SELECT account_id, role_id, expires FROM sessions WHERE token_hash = ?", { tokenHash }, &rows))
        return false;
    // A session ends at the very second of `expires`: with expires equal to now it is no longer
    // live. A missing or ended session still answers true, with the invalid session set above.
    if (!rows.empty() && rows[0].integer(2) > now)
        *session = { true, tokenHash, rows[0].integer(0), rows[0].integer(1), rows[0].integer(2) };
    return true;
}

bool Sessions::guard(SqlConnection& sql, const std::string& tokenHash, int64_t roleID, int64_t now, SqlRows* rows)
{
    // Without the session the count is 0 and the division fails.
    return sql.guard("SELECT MIN(account_id), MIN(expires), 1 / COUNT(*) FROM sessions WHERE token_hash = ? AND "
                     "role_id = ? AND expires > ?",
        { tokenHash, roleID, now }, rows);
}

bool Sessions::guarded(const SqlRows& rows, Session* session)
{
    // token_hash is the primary key, so the count is 1 or 0. Where dividing by zero gives null
    // instead of an error, as in SQLite, the statement succeeds with one row of nulls, and this
    // test turns it down.
    if (rows.empty() || rows[0].text(0).empty() || rows[0].integer(2) != 1)
        return false;
    session->accountID = rows[0].integer(0);
    session->expires = rows[0].integer(1);
    return true;
}

bool Sessions::open(
    SqlConnection& sql, int64_t accountID, int64_t roleID, int64_t now, std::string* token, Session* session)
{
    *token = newToken();
    if (token->empty())
        return false;
    const std::string hash = hashToken(*token);
    // The account's sessions are opened one at a time, each numbered after the ones before it.
    if (!sql.lockAccount(accountID))
        return false;
    // Expired sessions of the account go when it opens a new one.
    if (!sql.exec("DELETE FROM sessions WHERE account_id = ? AND expires <= ?", { accountID, now }))
        return false;
    // The first session of an account gets COALESCE(NULL, 0) + 1 = 1. The new row has the highest
    // number, so the trimming below keeps it: a ninth live session pushes out the one opened
    // first.
    if (!sql.exec("INSERT INTO sessions (token_hash, account_id, role_id, expires, seq) VALUES (?, ?, ?, ?, "
                  "(SELECT COALESCE(MAX(seq), 0) + 1 FROM sessions WHERE account_id = ?))",
            { hash, accountID, roleID, now + kLifetime, accountID }))
        return false;
    // Account checks from anywhere cannot pile sessions up: an account keeps its newest few (the
    // sessions of an earlier server, all numbered 0, by their ends).
    if (!sql.exec("DELETE FROM sessions WHERE account_id = ? AND token_hash NOT IN (SELECT token_hash FROM "
                  "sessions WHERE account_id = ? ORDER BY seq DESC, expires DESC LIMIT ?)",
            { accountID, accountID, kMaxPerAccount }))
        return false;
    *session = { true, hash, accountID, roleID, now + kLifetime };
    return true;
}

bool Sessions::bindRole(SqlConnection& sql, const Session& session, int64_t roleID, int64_t now, bool* ended)
{
    *ended = false;
    // The test on `expires` keeps an ended session from being brought back to life by the update.
    if (!sql.exec("UPDATE sessions SET role_id = ?, expires = ? WHERE token_hash = ? AND expires > ?",
            { roleID, now + kLifetime, session.tokenHash, now }))
        return false;
    *ended = sql.changes() == 0;
    return true;
}

bool Sessions::closeOthers(SqlConnection& sql, int64_t accountID, const std::string& keptHash)
{
    // When no session has the kept digest, all sessions of the account go.
    return sql.exec("DELETE FROM sessions WHERE account_id = ? AND token_hash <> ?", { accountID, keptHash });
}
