// Fuzz target of the game server's request handling: the input's zero-separated parts are a raw
// request body, a message name chosen by a byte, and a JSON document that the target signs as the
// game does. The raw body and the signed request go through the whole service over one store; the
// service answers every one, with a signed reply or a refusal, and a body it could not parse is
// refused as malformed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "mylib/common/encode.h"
#include "mylib/common/msgmap.h"
#include "server/GameData.h"
#include "server/GameService.h"
#include "server/ServerCodes.h"
#include "server/ServerRequest.h"
#include "server/ServerStore.h"
#include "src/control/GameSession.h"

namespace
{

const char* const kNames[] = { "60000", "S_CHECK_ACCOUNT", "S_ENTER_GAME", "S_RETURN_GAME", "S_GET_MAIL_LIST",
    "S_GET_MAIL_GIFT", "S_EXCHANGE_CODE", "S_EXCHANGE_INFO", "S_ROLE_SAVE_UP", "S_ROLE_SAVE_DOWN", "S_DOWNLOAD_SAVE",
    "S_REAL_NAME", "S_ASSET_OP", "S_BP_REWARD_GET", "S_LEVEL_FUND_GET", "S_NEW_ROULETTE_REWARD", "S_LEADERBOARD",
    "S_FINISH_ENDLESS", "S_CHECK_LIST", "S_UNLOCK_PACKAGE", "S_BUY_BUFF", "S_DELETE_ROLE" };

struct Server {
    GameData data;
    std::unique_ptr<ServerStore> store;
    std::unique_ptr<GameService> service;
};

Server& TheServer()
{
    static Server* server = [] {
        auto* made = new Server();
        MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg");
        made->data.loadGame("{}");
        made->store = ServerStore::openSqlite(fuzz::scratchFolder() + "server.db");
        FUZZ_CHECK(made->store != nullptr);
        made->service = std::make_unique<GameService>(*made->store, made->data);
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
    GameService::Response raw = server.service->handle(body, std::string(), 1767261600);
    CheckAnswered(raw);
    if (!parsed)
        FUZZ_CHECK(raw.body == GameService::refusalBody(kCodeMalformed));

    const unsigned msg = std::string(name) == "60000" ? 60000u : MsgMap::singleton()->getMsgNumber(name);
    const std::string code = json.empty() ? "" : Encode::generateCheckCodeForURL(json.data(), int(json.size()));
    const std::string signedBody
        = "msg=" + std::to_string(msg) + "&data=" + GameSession::transURLCharacter(json) + "&sign=" + code;
    FUZZ_CHECK(ServerRequest::parse(signedBody, &request, &reason) && request.data == json && request.isSigned());
    GameService::Response answered = server.service->handle(signedBody, std::string(), 1767261600);
    CheckAnswered(answered);
    if (!answered.sessionToken.empty())
        CheckAnswered(server.service->handle(signedBody, answered.sessionToken, 1767261600));
    return 0;
}
