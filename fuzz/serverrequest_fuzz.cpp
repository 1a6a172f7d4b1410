// Fuzz target of the game server's request handling over every message it serves. Each input runs
// on a fresh database where a role entered the game and another account signed in. The input's
// first zero-separated part is a raw request body; then comes a sequence of at most 16 requests,
// each a byte choosing the sender (the role's session, no session, the other account's), two bytes
// choosing the message among those served and a JSON document up to the next zero byte, which the
// target signs as the game does (naming the role when it is an object). The service answers every
// one, with a signed reply or a refusal; a body it could not parse is refused as malformed; and
// after the sequence the role's session is still answered.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/encode.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgmap.h"
#include "server/GameData.h"
#include "server/GameService.h"
#include "server/JsonValue.h"
#include "server/ServerCodes.h"
#include "server/ServerRequest.h"
#include "server/ServerStore.h"
#include "src/control/GameSession.h"

namespace
{

constexpr int64_t kNow = 1767261600;
constexpr int kMostRequests = 16;

// The request of a message with its document, signed as the game signs it.
std::string SignedBody(unsigned msg, const std::string& json)
{
    const std::string code = json.empty() ? "" : Encode::generateCheckCodeForURL(json.data(), int(json.size()));
    return "msg=" + std::to_string(msg) + "&data=" + GameSession::transURLCharacter(json) + "&sign=" + code;
}

unsigned Number(const char* name)
{
    return MsgMap::singleton()->getMsgNumber(name);
}

const GameData& TheData()
{
    static GameData* data = [] {
        MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg");
        auto* made = new GameData();
        made->load(std::string(VARIZERI_RES_DIR) + "../server/data");
        return made;
    }();
    return *data;
}

// A server over a fresh database: a role that entered the game and another signed-in account.
struct Server {
    std::unique_ptr<ServerStore> store;
    std::unique_ptr<GameService> service;
    std::string roleToken;
    std::string otherToken;
    int64_t roleID = 0;

    Server()
    {
        const std::string path = fuzz::scratchFolder() + "server.db";
        for (const char* suffix : { "", "-wal", "-shm" })
            std::remove((path + suffix).c_str());
        store = ServerStore::openSqlite(path);
        FUZZ_CHECK(store != nullptr);
        service = std::make_unique<GameService>(*store, TheData());
        FUZZ_CHECK(service->seed());
        roleToken = signIn("fuzz");
        const GameService::Response entered
            = service->handle(SignedBody(Number("S_ENTER_GAME"), "{\"uuid\":\"fuzz\",\"andid\":\"fuzz\"}"), roleToken, kNow);
        if (entered.body.size() > 32)
            roleID = JsonValue::parse(entered.body.substr(32))["rid"].asInt();
        FUZZ_CHECK(roleID > 0);
        otherToken = signIn("other");
    }

    std::string signIn(const std::string& uuid)
    {
        const std::string json = "{\"uuid\":\"" + uuid + "\",\"token\":\"" + uuid + "-token\"}";
        const std::string token = service->handle(SignedBody(Number("S_CHECK_ACCOUNT"), json), std::string(), kNow).sessionToken;
        FUZZ_CHECK(!token.empty());
        return token;
    }
};

void CheckAnswered(const GameService::Response& response)
{
    FUZZ_CHECK(response.status == 200 || response.status == 403);
    if (response.status != 200)
        return;
    FUZZ_CHECK(response.body.size() > 32);
    const std::string text = response.body.substr(32);
    FUZZ_CHECK(response.body.compare(0, 32, Encode::generateCheckCodeForURL(text.data(), int(text.size()))) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    Server server;
    const std::vector<unsigned> messages = server.service->messageNumbers();
    FUZZ_CHECK(!messages.empty());
    fuzz::Parts parts(data, size);

    const std::string body = parts.next();
    ServerRequest request;
    std::string reason;
    const bool parsed = ServerRequest::parse(body, &request, &reason);
    GameService::Response raw = server.service->handle(body, std::string(), kNow);
    CheckAnswered(raw);
    if (!parsed)
        FUZZ_CHECK(raw.body == GameService::refusalBody(kCodeMalformed));

    for (int i = 0; i < kMostRequests && !parts.empty(); ++i) {
        const uint8_t sender = parts.byte() % 3;
        const unsigned pick = unsigned(parts.byte()) << 8 | parts.byte();
        const unsigned msg = messages[pick % messages.size()];
        std::string json = parts.next();
        JsonObject document;
        if (sender == 0 && JsonValue::parse(json).isObject() && document.parseJson(json.c_str(), int(json.size())) == 0) {
            document.setDictInt64("rid", server.roleID);
            json = document.generateJsonString();
        }
        const std::string signedBody = SignedBody(msg, json);
        FUZZ_CHECK(ServerRequest::parse(signedBody, &request, &reason) && request.data == json && request.isSigned());
        const std::string& token = sender == 0 ? server.roleToken : sender == 2 ? server.otherToken : std::string();
        const GameService::Response answered = server.service->handle(signedBody, token, kNow);
        CheckAnswered(answered);
        // A session handed out takes the sender's place from then on.
        if (!answered.sessionToken.empty() && sender == 2)
            server.otherToken = answered.sessionToken;
    }
    CheckAnswered(server.service->handle(
        SignedBody(Number("S_SEVEN_INFO"), "{\"rid\":" + std::to_string(server.roleID) + "}"), server.roleToken, kNow));
    return 0;
}
