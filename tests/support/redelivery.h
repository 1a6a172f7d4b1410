// A server reply handed to the game's session as the HTTP client hands one over, for tests of
// replies that come again (a retry at the HTTP layer, a proxy, a replayed message) or that fail.
#pragma once

#include <string>
#include <vector>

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

// Keeps every response the HTTP client hands over while it lives, so that a test can hand one to the
// session again as the network may (a retry, a proxy): the same answer to the same request.
class ResponseKeeper
{
public:
    ResponseKeeper()
    {
        engine::HttpClient::setResponseWatcher([this](engine::HttpResponse* response) {
            response->retain();
            _kept.push_back(response);
        });
    }
    ~ResponseKeeper()
    {
        engine::HttpClient::setResponseWatcher(nullptr);
        for (engine::HttpResponse* response : _kept)
            response->release();
    }
    ResponseKeeper(const ResponseKeeper&) = delete;
    ResponseKeeper& operator=(const ResponseKeeper&) = delete;

    // The kept responses to requests of the message, in the order they came.
    std::vector<engine::HttpResponse*> of(const char* name) const
    {
        const std::string prefix = std::to_string(MsgMap::singleton()->getMsgNumber(name)) + ",";
        std::vector<engine::HttpResponse*> found;
        for (engine::HttpResponse* response : _kept) {
            if (response->getHttpRequest() && response->getHttpRequest()->getTag().compare(0, prefix.size(), prefix) == 0)
                found.push_back(response);
        }
        return found;
    }

    // Hands the response to the session once more; the message centre delivers at the next frame.
    static void redeliver(engine::HttpResponse* response)
    {
        GameSession::singleton()->onServerResponse(nullptr, response);
        engine::Director::getInstance()->mainLoop(1.0f / 60);
    }

private:
    std::vector<engine::HttpResponse*> _kept;
};

} // namespace testing_support
