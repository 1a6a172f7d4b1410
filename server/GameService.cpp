/*
 * Takes each request through a fixed row of gates: parsing, the check code, the message number,
 * the data's JSON, the session and its rights, then the handler, whose reply is signed last. The
 * constructor joins the handler families to message numbers once, and requests only read those
 * maps afterwards. The session gate has two places: normally it stands before the handler, but a
 * role's request on a pipelining store may leave it to the handler's first statement, and handle()
 * then settles whatever is still unchecked.
 */
#include "server/GameService.h"

#include <exception>

#include "mylib/common/msgmap.h"
#include "mylib/common/output.h"
#include "server/Handlers.h"
#include "server/ServerCodes.h"
#include "server/ServerRequest.h"
#include "server/Sessions.h"

namespace
{

constexpr std::size_t kTokenLength = 64;

// The mail handlers parse the stored text again and pick a language key from it, so an empty print
// is stored as an empty object.
std::string LocalTextJson(const LocalText& text)
{
    JsonObject json;
    for (const auto& entry : text)
        json.setDictString(entry.first.c_str(), entry.second.c_str());
    const std::string printed = json.generateJsonString();
    return printed.empty() ? "{}" : printed;
}

// Exactly 64 lowercase hex digits; uppercase ones fail as well. handle() treats a text that fails
// as no token at all, which spares the store a lookup.
bool IsToken(const std::string& token)
{
    if (token.size() != kTokenLength)
        return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

// _by_number points into _table, so the table must be filled completely before the loop and stay
// unchanged for as long as requests are served.
GameService::GameService(ServerStore& store, const GameData& data)
    : _store(store)
    , _data(data)
{
    addAccountHandlers(_table);
    addMailHandlers(_table);
    addEventHandlers(_table);
    addRankHandlers(_table);
    addConfirmHandlers(_table);
    for (const auto& entry : _table) {
        const unsigned number
            = entry.first == kVersionCheckName ? kVersionCheckMessage : MsgMap::singleton()->getMsgNumber(entry.first);
        // A handler without a number is left out of both maps, and the others are still served.
        // Requests cannot reach it.
        if (number == 0) {
            OutputString(
                OUTPUT_ERROR, 15, "game server: the message table has no number for '%s'.", entry.first.c_str());
            continue;
        }
        _by_number[number] = &entry.second;
        _names[number] = entry.first;
    }
}

bool GameService::seed()
{
    // All rows go in as one unit of work, and the first failing statement ends it with false. The
    // store may run the work again from the start after a conflict, which the upserts allow. Each
    // start thus refreshes existing rows instead of failing on duplicates.
    return _store.write([this](SqlConnection& sql) {
        for (const DataMail& mail : _data.mails) {
            // Role 0 addresses the mail to every role, as the mail list's query reads it.
            if (!sql.exec("INSERT INTO mails (mail_type, mail_id, role_id, title, sender, content, gift, created, "
                          "expires) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?) ON CONFLICT (mail_type, mail_id) DO UPDATE SET "
                          "title = excluded.title, sender = excluded.sender, content = excluded.content, "
                          "gift = excluded.gift, created = excluded.created, expires = excluded.expires",
                    { mail.type, mail.id, LocalTextJson(mail.title), LocalTextJson(mail.sender),
                        LocalTextJson(mail.content), GameData::assetsJson(mail.gift), mail.created, mail.expires }))
                return false;
        }
        for (const DataCode& code : _data.codes) {
            // The count of uses is not among the updated columns, so a code with cap 100 that was
            // used 40 times still has 60 left after a restart.
            if (!sql.exec("INSERT INTO gift_codes (code, gift, cap, expires) VALUES (?, ?, ?, ?) ON CONFLICT (code) DO "
                          "UPDATE SET gift = excluded.gift, cap = excluded.cap, expires = excluded.expires",
                    { code.code, GameData::assetsJson(code.gift), code.cap, code.expires }))
                return false;
        }
        return true;
    });
}

std::string GameService::refusalBody(int code)
{
    JsonObject reply;
    reply.setDictInt32("r", code);
    return ServerRequest::signedReply(reply.generateJsonString());
}

// True means only that the store did not fail, not that a session was found. An empty token leaves
// the context's session as it was, and checkAccess() decides whether the message needs one.
bool GameService::lookUp(RequestContext& ctx, const std::string& token, int64_t now, Response* response)
{
    if (token.empty())
        return true;
    if (_store.readStatement(
            [&](SqlConnection& sql) { return Sessions::find(sql, Sessions::hashToken(token), now, &ctx.session); }))
        return true;
    response->body = refusalBody(kCodeServerError);
    return false;
}

// The tests run from the loosest access to the strictest, each relying on the ones before it. For
// a session that entered as role 7, a document with "rid" 7 or "7" passes for Access::Role, while
// 8 or a missing "rid", which reads as 0, is refused.
bool GameService::checkAccess(const HandlerEntry& entry, RequestContext& ctx, std::string* reason) const
{
    if (entry.access == Access::Public)
        return true;
    if (!ctx.session.valid) {
        *reason = "no live session";
        return false;
    }
    if (entry.access == Access::Account)
        return true;
    if (ctx.session.roleID == 0) {
        *reason = "the session has entered no role";
        return false;
    }
    if ((entry.access == Access::Role || entry.access == Access::RoleAccount)
        && ctx.document["rid"].asInt() != ctx.session.roleID) {
        *reason = "the role is not the one the session entered as";
        return false;
    }
    return true;
}

std::vector<unsigned> GameService::messageNumbers() const
{
    std::vector<unsigned> numbers;
    for (const auto& entry : _names)
        numbers.push_back(entry.first);
    return numbers;
}

GameService::Response GameService::handle(const std::string& body, const std::string& sessionToken, int64_t now)
{
    Response response;
    ServerRequest request;
    std::string reason;
    if (!ServerRequest::parse(body, &request, &reason)) {
        OutputString(OUTPUT_WARNING, 12, "game server: request refused: %s.", reason.c_str());
        response.body = refusalBody(kCodeMalformed);
        return response;
    }
    // The check code is tested before the message is looked up or its data parsed, so a request
    // that fails it gets no further.
    if (!request.isSigned()) {
        OutputString(
            OUTPUT_WARNING, 12, "game server: request %u refused: the check code does not match.", request.msg);
        response.body = refusalBody(kCodeBadSign);
        return response;
    }
    auto found = _by_number.find(request.msg);
    if (found == _by_number.end()) {
        OutputString(OUTPUT_WARNING, 12, "game server: request %u refused: no such message.", request.msg);
        response.body = refusalBody(kCodeUnknownMessage);
        return response;
    }
    // The constructor fills both maps together, so a number found in _by_number has its name here
    // and at() does not throw.
    const std::string& name = _names.at(request.msg);
    RequestContext ctx(_store, _data, now);
    ctx.name = name;
    // Without data the document stays null, and its keys then read as 0 or empty.
    if (!request.data.empty()) {
        ctx.document = JsonValue::parse(request.data);
        if (!ctx.document.isObject()) {
            OutputString(OUTPUT_WARNING, 12, "game server: %s refused: the data is not a JSON object.", name.c_str());
            response.body = refusalBody(kCodeMalformed);
            return response;
        }
    }
    const HandlerEntry& entry = *found->second;
    // A client that is not who the request says gets no answer it would read.
    const auto forbid = [&](const char* why) {
        OutputString(OUTPUT_WARNING, 12, "game server: %s refused: %s.", name.c_str(), why);
        // The refusals above keep status 200 and carry a signed body with a code; this one has
        // neither.
        response.status = 403;
        response.body = "forbidden";
        return response;
    };
    // With a malformed token a public message is still served, while the others end in forbid()
    // for want of a session.
    const bool token = IsToken(sessionToken);
    // A role's request on a store with pipelines has its session checked with its first statement,
    // in the same round trip; any other looks its session up first.
    if (token && entry.access == Access::Role && ctx.document["rid"].asInt() > 0 && _store.pipelines())
        ctx.assumeSession(Sessions::hashToken(sessionToken), ctx.document["rid"].asInt());
    else if (!lookUp(ctx, token ? sessionToken : std::string(), now, &response))
        return response;
    // An assumed session has not been confirmed yet, so testing it here would prove nothing; that
    // case is settled after the handler.
    if (!ctx.sessionUnchecked() && !checkAccess(entry, ctx, &reason))
        return forbid(reason.c_str());
    // An exception must not leave handle(), so it becomes a server error, and what the handler had
    // put in its reply is dropped.
    try {
        entry.handle(ctx);
    } catch (const std::exception& error) {
        OutputString(OUTPUT_ERROR, 12, "game server: %s failed: %s", name.c_str(), error.what());
        response.body = refusalBody(kCodeServerError);
        return response;
    }
    // A handler that ran no work, or whose work the check stopped: the session decides now.
    if (ctx.sessionUnchecked()) {
        // The raw token can be passed on here, because a session is assumed only for a token that
        // passed IsToken().
        if (!lookUp(ctx, sessionToken, now, &response))
            return response;
        if (!checkAccess(entry, ctx, &reason))
            return forbid(reason.c_str());
    }
    // The handler may have filled part of a reply by now. It is not sent, since the body is built
    // only below.
    if (ctx.refusal)
        return forbid(ctx.refusal);
    response.body = ServerRequest::signedReply(ctx.reply.generateJsonString());
    response.sessionToken = ctx.newSessionToken;
    return response;
}
