// Fuzz target of the client's reply handling: the input is a reply body handed to the session as
// the HTTP client hands it over, once as it is and once with a correct check code in front of it.
// Nothing but an object is ever posted, and a reply posts at most one message; a reply of a granting
// message that no request waits for posts nothing at all.
#include <cstdint>
#include <string>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/encode.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "src/control/GameSession.h"

namespace
{

constexpr unsigned kMsg = 2008;
constexpr unsigned kGranting = 2017;

class Probe : public engine::Ref
{
public:
    void msg_any(unsigned, engine::Ref* payload)
    {
        ++posted;
        FUZZ_CHECK(!payload || dynamic_cast<engine::Dictionary*>(payload));
    }
    int posted = 0;
};

int Deliver(Probe* probe, const std::string& body, unsigned msg = kMsg)
{
    probe->posted = 0;
    auto* request = new engine::HttpRequest();
    request->setTag(std::to_string(msg) + ",15");
    auto* response = new engine::HttpResponse(request);
    response->setSucceed(true);
    response->responseData() = body;
    GameSession::singleton()->onServerResponse(nullptr, response);
    response->release();
    request->release();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    return probe->posted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    static Probe* probe = [] {
        auto* made = new Probe();
        MsgMap::singleton()->loadFromTable({ { "S_GET_MAIL_LIST", kMsg }, { "S_SEVEN_SIGN", kGranting } });
        MsgCenter::singleton()->addReceiver(kMsg, made, msg_selector(Probe::msg_any));
        MsgCenter::singleton()->addReceiver(kGranting, made, msg_selector(Probe::msg_any));
        return made;
    }();
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string text = body.size() > 32 ? body.substr(32) : std::string();
    const bool good
        = body.size() > 32 && body.compare(0, 32, Encode::generateCheckCodeForURL(text.data(), int(text.size()))) == 0;
    FUZZ_CHECK(Deliver(probe, body) == (good ? 1 : 0));
    FUZZ_CHECK(Deliver(probe, Encode::generateCheckCodeForURL(body.data(), int(body.size())) + body)
        == (body.empty() ? 0 : 1));
    FUZZ_CHECK(Deliver(probe, Encode::generateCheckCodeForURL(body.data(), int(body.size())) + body, kGranting) == 0);
    return 0;
}
