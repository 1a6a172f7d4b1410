// Fuzz target of the game server's request handling: the input's zero-separated parts are a raw
// request body, a message name chosen by a byte, and a JSON document that the target signs as the
// game does. The raw body and the signed request go through the whole service over one store, the
// document also from the session of a role that entered the game (naming that role, when it is an
// object); the service answers every one, with a signed reply or a refusal, and a body it could not
// parse is refused as malformed.
#include <cstdint>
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

const char* const kNames[] = { "60000", "S_CHECK_ACCOUNT", "S_ENTER_GAME", "S_RETURN_GAME", "S_GET_MAIL_LIST",
    "S_GET_MAIL_GIFT", "S_EXCHANGE_CODE", "S_EXCHANGE_INFO", "S_ROLE_SAVE_UP", "S_ROLE_SAVE_DOWN", "S_DOWNLOAD_SAVE",
    "S_REAL_NAME", "S_ASSET_OP", "S_BP_REWARD_GET", "S_LEVEL_FUND_GET", "S_NEW_ROULETTE_REWARD", "S_LEADERBOARD",
    "S_FINISH_ENDLESS", "S_CHECK_LIST", "S_UNLOCK_PACKAGE", "S_BUY_BUFF", "S_DELETE_ROLE", "S_INTENSIFY_EQUIP",
    "S_REMOULD_EQUIP", "S_AD_FINISH", "S_SEVEN_SIGN" };
constexpr int64_t kNow = 1767261600;

struct Server {
    GameData data;
    std::unique_ptr<ServerStore> store;
    std::unique_ptr<GameService> service;
    // The session of the role the target enters as, and the role.
    std::string roleToken;
    int64_t roleID = 0;
};

// The request of a message with its document, signed as the game signs it.
std::string SignedBody(const char* name, const std::string& json)
{
    const unsigned msg = std::string(name) == "60000" ? 60000u : MsgMap::singleton()->getMsgNumber(name);
    const std::string code = json.empty() ? "" : Encode::generateCheckCodeForURL(json.data(), int(json.size()));
    return "msg=" + std::to_string(msg) + "&data=" + GameSession::transURLCharacter(json) + "&sign=" + code;
}

Server& TheServer()
{
    static Server* server = [] {
        auto* made = new Server();
        MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg");
        made->data.loadGame("{}");
        made->store = ServerStore::openSqlite(fuzz::scratchFolder() + "server.db");
        FUZZ_CHECK(made->store != nullptr);
        made->service = std::make_unique<GameService>(*made->store, made->data);
        made->roleToken = made->service
                              ->handle(SignedBody("S_CHECK_ACCOUNT", "{\"uuid\":\"fuzz\",\"token\":\"fuzz-token\"}"),
                                  std::string(), kNow)
                              .sessionToken;
        const GameService::Response entered = made->service->handle(
            SignedBody("S_ENTER_GAME", "{\"uuid\":\"fuzz\",\"andid\":\"fuzz\"}"), made->roleToken, kNow);
        if (entered.body.size() > 32)
            made->roleID = JsonValue::parse(entered.body.substr(32))["rid"].asInt();
        FUZZ_CHECK(made->roleID > 0);
        return made;
    }();
    return *server;
}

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
    Server& server = TheServer();
    fuzz::Parts parts(data, size);
    const std::string body = parts.next();
    const char* name = kNames[parts.byte() % (sizeof kNames / sizeof kNames[0])];
    const std::string json = parts.rest();

    ServerRequest request;
    std::string reason;
    const bool parsed = ServerRequest::parse(body, &request, &reason);
    GameService::Response raw = server.service->handle(body, std::string(), kNow);
    CheckAnswered(raw);
    if (!parsed)
        FUZZ_CHECK(raw.body == GameService::refusalBody(kCodeMalformed));

    const std::string signedBody = SignedBody(name, json);
    FUZZ_CHECK(ServerRequest::parse(signedBody, &request, &reason) && request.data == json && request.isSigned());
    GameService::Response answered = server.service->handle(signedBody, std::string(), kNow);
    CheckAnswered(answered);
    if (!answered.sessionToken.empty())
        CheckAnswered(server.service->handle(signedBody, answered.sessionToken, kNow));

    // The document as the role sends it.
    JsonObject document;
    std::string asRole = json;
    if (JsonValue::parse(json).isObject() && document.parseJson(json.c_str(), int(json.size())) == 0) {
        document.setDictInt64("rid", server.roleID);
        asRole = document.generateJsonString();
    }
    CheckAnswered(server.service->handle(SignedBody(name, asRole), server.roleToken, kNow));
    return 0;
}
