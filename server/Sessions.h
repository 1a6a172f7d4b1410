// Sessions of the clients that signed in: a random token handed to the client as a cookie and
// kept here only as its SHA-256 digest, bound to an account and, once the client entered the game,
// to the role it entered as. A session lasts 30 days from its last game entry.
#pragma once

#include <cstdint>
#include <string>

#include "server/RequestContext.h"

class Sessions
{
public:
    static constexpr int64_t kLifetime = 30 * 24 * 3600;
    static constexpr const char* kCookieName = "vzsession";
    static constexpr int kMaxPerAccount = 8;

    // 32 random bytes as 64 hexadecimal digits; empty when the system has no random source.
    static std::string newToken();
    static std::string hashToken(const std::string& token);

    // The live session of a token digest, or an invalid one.
    static bool find(SqlConnection& sql, const std::string& tokenHash, int64_t now, Session* session);
    // A new session of the account (and role); its token goes to `token`.
    static bool open(
        SqlConnection& sql, int64_t accountID, int64_t roleID, int64_t now, std::string* token, Session* session);
    // Sends the check that the token's session is live and bound to the role with the next
    // statement: without such a session it stops the transaction. Its answer goes to `rows`.
    static bool guard(SqlConnection& sql, const std::string& tokenHash, int64_t roleID, int64_t now, SqlRows* rows);
    // Completes the assumed session from the answer of guard(); false when there is none.
    static bool guarded(const SqlRows& rows, Session* session);
    // Binds the session to the role and starts its lifetime again; `ended` tells that the session
    // is no more (another entry of the account, or its end, closed it since it was looked up).
    static bool bindRole(SqlConnection& sql, const Session& session, int64_t roleID, int64_t now, bool* ended);
    // Ends every session of the account but one (the device that entered last holds the role).
    static bool closeOthers(SqlConnection& sql, int64_t accountID, const std::string& keptHash);
};
