// What one request handler works with: the request's document, the caller's session, the clock,
// the store and the server's data, and the reply it fills ("r" is 0 until a handler sets a code).
// Handlers run on the HTTP worker threads, one context per request; the store and the data are
// shared. Every value of the document reaches SQL only as a bound parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "mylib/common/jsonobject.h"
#include "server/GameData.h"
#include "server/JsonValue.h"
#include "server/ServerStore.h"

// A signed-in client: the session cookie it holds, bound to an account and, once it entered the
// game, to the role it entered as.
struct Session {
    bool valid = false;
    std::string tokenHash;
    int64_t accountID = 0;
    int64_t roleID = 0;
    int64_t expires = 0;
};

// A small value a role keeps (a counter, a claim text, an end time), with the day it belongs to.
struct RoleValue {
    int64_t day = 0;
    int64_t num = 0;
    std::string text;
};

class RequestContext
{
public:
    RequestContext(ServerStore& store, const GameData& data, int64_t now);

    // The role the request acts on: the session's role.
    int64_t roleID() const { return session.roleID; }
    // The local calendar day of the clock as yyyymmdd.
    int64_t today() const;
    // The language the client asked for ("lo", one of the languages of the data); else the
    // session's language (the one its client last asked for, when the handler read it); else "en".
    std::string language() const;
    // The language the request asks for, or empty when it names none of the data's languages.
    std::string askedLanguage() const;
    // Keeps the language the request asks for as the session's; reads it back when the request
    // names none. Both run inside the handler's store work.
    bool keepLanguage(SqlConnection& sql);
    bool readLanguage(SqlConnection& sql);

    void fail(int code)
    {
        result = code;
        reply.setDictInt32("r", code);
    }
    // Refuses the request without an answer the client would read (the caller is not who the
    // request says); the reason is logged.
    void refuse(const char* reason) { refusal = reason; }
    // Runs store work; a failing store answers the server-error code.
    bool write(const ServerStore::Work& work);
    bool read(const ServerStore::Work& work);

    // Takes the session of the token as bound to the role until the store's first work, whose
    // first statement checks it (the session's account and end come with that answer).
    void assumeSession(const std::string& tokenHash, int64_t roleID);
    // The session is assumed and no work has checked it yet.
    bool sessionUnchecked() const { return _session_unchecked; }

    // A new document holding an empty array (released by the caller).
    static JsonObject* newArray();
    // A new asset document {"t", "id", "n"} (released by the caller).
    static JsonObject* assetObject(const Asset& asset);
    // Puts a document under a key of the reply and drops the caller's reference.
    void setChild(const char* key, JsonObject* child);

    static bool getValue(SqlConnection& sql, int64_t roleID, const std::string& name, RoleValue* value);
    static bool setValue(SqlConnection& sql, int64_t roleID, const std::string& name, const RoleValue& value);

    ServerStore& store;
    const GameData& data;
    const int64_t now;
    std::string name;
    JsonValue document;
    Session session;
    std::string sessionLanguage;
    // A session token to hand to the client (its cookie); empty keeps the one it has.
    std::string newSessionToken;
    JsonObject reply;
    // The reply's "r".
    int result = 0;
    // Set by refuse().
    const char* refusal = nullptr;

private:
    bool run(const ServerStore::Work& work, bool writing);

    bool _session_unchecked = false;
};

// What a message needs of its caller before its handler runs.
enum class Access {
    // Anyone.
    Public,
    // A session (from the account check or the game entry).
    Account,
    // A session bound to a role, which is the role the document's "rid" names. On a store with
    // pipelines the session is checked with the handler's first statement, which the check stops
    // when it fails: until then the handler knows the session's role and token, not its account.
    Role,
    // As Role, for a handler that needs the session's account before its first statement.
    RoleAccount,
    // A session bound to a role; the document names none.
    Player,
};

struct HandlerEntry {
    Access access = Access::Public;
    std::function<void(RequestContext&)> handle;
};

using HandlerTable = std::map<std::string, HandlerEntry>;
