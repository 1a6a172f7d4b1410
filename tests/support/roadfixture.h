// The screens between runs against the real game server: a fresh writable folder for the saves,
// the embedded server on a loopback port with the session pointed at it, and the game scene
// started so that the start screen's login is answered by that server. The HTTP client goes
// before the server stops.
#pragma once

#include "engine/httpclient.h"
#include "engine/jni.h"
#include "mylib/common/platformmgr.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/platform/GamePlugin.h"
#include "src/view/town/LaunchView.h"
#include "src/view/frame/MessageView.h"
#include "support/gameserver.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"

namespace testing_support
{

// The shell's login as a phone gives it: a user id, a user name and a login token.
class RoadPlugin : public GamePlugin
{
public:
    void login() override
    {
        ++logins;
        onLoginFinished(refuse ? 7 : 0, "road-player", userName, "road-token-1");
    }
    int logins = 0;
    // The shell refuses the login (no network) while set.
    bool refuse = false;
    std::string userName = "Wanderer";
};

class RoadFixture : public GameScreenFixture
{
protected:
    void SetUp() override
    {
        plugin = new RoadPlugin();
        GamePlugin::registerPlugin(plugin);
        plugin->release();
        GameScreenFixture::SetUp();
        int* state = &netState;
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [state](const std::vector<engine::JniValue>&) { return *state; });
    }
    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        if (_server_started)
            server.stop();
        GameScreenFixture::TearDown();
    }

    // The server up and the game scene started: the start screen shows and has asked to log in.
    bool startAgainstServer()
    {
        _server_started = server.start();
        if (!_server_started)
            return false;
        GameSession::singleton()->setServerURL(server.url());
        startGameUnsettled();
        frames(2);
        return launch() != nullptr;
    }
    // Frames until the server has answered everything asked so far.
    bool answered()
    {
        frames(1);
        return PumpUntilAnswered();
    }
    // The login's real-name notice box, closed by its button; false when no box is open.
    bool closeNotice()
    {
        for (engine::Node* node : root->getLayer(GAME_LAYER_MESSAGE)->getChildren()) {
            auto* box = dynamic_cast<MessageView*>(node);
            if (box && box->isVisible() && tap(box->getButton(0))) {
                seconds(0.5f);
                return true;
            }
        }
        return false;
    }
    LaunchView* launch() const { return dynamic_cast<LaunchView*>(root->getFirstSubView(GAME_LAYER_SCREEN)); }

    RoadPlugin* plugin = nullptr;
    // What the phone says of its network: 0 none.
    int netState = 1;
    LoopbackGameServer server;
    TempFolder writable { TempFolder::kWritablePath };

private:
    bool _server_started = false;
};

} // namespace testing_support
