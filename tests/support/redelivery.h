// A server reply handed to the game's session as the HTTP client hands one over, for tests of
// replies that come again (a retry at the HTTP layer, a proxy, a replayed message) or that fail.
#pragma once

#include <string>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "mylib/common/encode.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameSession.h"

namespace testing_support
{

// The JSON text, with its check code, as the answer to a request of the message; a failed transfer
// when `succeed` is false. The message centre delivers what it posts at the start of the next frame.
inline void deliverReply(const char* name, const std::string& json, bool succeed = true)
{
    auto* request = new engine::HttpRequest();
    request->setTag(std::to_string(MsgMap::singleton()->getMsgNumber(name)) + ",60");
    auto* response = new engine::HttpResponse(request);
    response->setSucceed(succeed);
    if (succeed)
        response->responseData() = Encode::generateCheckCodeForURL(json.data(), int(json.size())) + json;
    else
        response->setErrorBuffer("Connection refused");
    GameSession::singleton()->onServerResponse(nullptr, response);
    response->release();
    request->release();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
}

} // namespace testing_support
