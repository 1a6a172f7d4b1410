// The game server's request handling, apart from HTTP: one request body and the session token
// the client sent become one response. A body that is malformed, unsigned or mis-signed, or that
// names an unknown message, is answered with a non-zero "r" and the logged reason; a request from
// a client that is not who it says (no session, or a session of another role or account) gets an
// HTTP refusal without a reply the client reads. Safe to call from many threads at once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/GameData.h"
#include "server/RequestContext.h"
#include "server/ServerStore.h"

class GameService
{
public:
    struct Response {
        int status = 200;
        std::string body;
        // A new session token to set as the client's cookie.
        std::string sessionToken;
    };

    // Message numbers come from the message table (MsgMap), which must be loaded first.
    GameService(ServerStore& store, const GameData& data);

    // Adds the data's mails and gift codes to the store (their redemption counts are kept).
    bool seed();
    Response handle(const std::string& body, const std::string& sessionToken, int64_t now);
    // A signed reply {"r": code} for a request that could not be handled.
    static std::string refusalBody(int code);
    // The numbers of the messages served, in order.
    std::vector<unsigned> messageNumbers() const;

private:
    bool checkAccess(const HandlerEntry& entry, RequestContext& ctx, std::string* reason) const;
    // Looks the session of the token up (none without a token); false, with the server-error
    // answer, when the store fails.
    bool lookUp(RequestContext& ctx, const std::string& token, int64_t now, Response* response);

    ServerStore& _store;
    const GameData& _data;
    HandlerTable _table;
    std::map<unsigned, const HandlerEntry*> _by_number;
    std::map<unsigned, std::string> _names;
};
