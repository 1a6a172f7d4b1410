// Fuzz target of the first scene's version reply: the input is a reply body handed to the session
// under the version check's number, with a correct check code in front of it; what it posts is read
// as the first scene reads it, and the update address it names is used only when it is of the game
// server's hosts.
#include <cstdint>
#include <string>

#include "engine/director.h"
#include "engine/httpclient.h"
#include "engine/value.h"
#include "fuzz/FuzzSupport.h"
#include "mylib/common/encode.h"
#include "mylib/common/msgcenter.h"
#include "src/control/GameSession.h"
#include "src/initial/GameInitial.h"

namespace
{

class Probe : public engine::Ref
{
public:
    void msg_60000(unsigned, engine::Ref* payload)
    {
        auto* reply = dynamic_cast<engine::Dictionary*>(payload);
        FUZZ_CHECK(!payload || reply);
        const VersionReply read = GameInitial::readVersionReply(reply);
        FUZZ_CHECK(read.update || read.hotUrl.empty());
        const std::string url = GameInitial::updateAddress(read.hotUrl);
        FUZZ_CHECK(url.empty() || GameSession::isAllowedServerAddress(url));
        ++heard;
    }
    int heard = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input input;
    static Probe* probe = [] {
        auto* made = new Probe();
        MsgCenter::singleton()->addReceiver(GameInitial::kVersionCheck, made, msg_selector(Probe::msg_60000));
        GameSession::singleton()->setServerURL("http://127.0.0.1:18080/ZIVodivo/index.php");
        return made;
    }();
    const std::string body(reinterpret_cast<const char*>(data), size);
    auto* request = new engine::HttpRequest();
    request->setTag("60000,60");
    auto* response = new engine::HttpResponse(request);
    response->setSucceed(true);
    response->responseData() = Encode::generateCheckCodeForURL(body.data(), int(body.size())) + body;
    probe->heard = 0;
    GameSession::singleton()->onServerResponse(nullptr, response);
    response->release();
    request->release();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    FUZZ_CHECK(probe->heard == (body.empty() ? 0 : 1));
    return 0;
}
