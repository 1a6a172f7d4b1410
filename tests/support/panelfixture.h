// The hub's panels against the real game server: the game scene with its root view, the loopback
// server with the network up, a player signed in and entered as a role, the replies of chosen
// messages kept, and panels opened from their layouts where the hub puts them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/httpclient.h"
#include "engine/jni.h"
#include "mylib/common/platformmgr.h"
#include "mylib/component/FloatMessage.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/model/player/MyPlayer.h"
#include "src/platform/GamePlugin.h"
#include "src/view/frame/BackView.h"
#include "src/view/frame/MessageView.h"
#include "support/gameserver.h"
#include "support/replyprobe.h"
#include "support/screendriver.h"
#include "support/tempfolder.h"

namespace testing_support
{

class PanelFixture : public GameScreenFixture
{
protected:
    // The saves a panel's reply writes (a taken mail gift) go here, never to the project's folder.
    TempFolder writable { TempFolder::kWritablePath };

    void SetUp() override
    {
        GameScreenFixture::SetUp();
        engine::JniBridge::registerStaticMethod(
            kAppActivityClass, "getNetState", "()I", [this](const std::vector<engine::JniValue>&) { return netState; });
        startGame();
        frames(1);
        player = GameController::singleton()->getMyPlayer();
        ASSERT_NE(player, nullptr);
        probe = new ReplyProbe();
    }

    void TearDown() override
    {
        engine::HttpClient::destroyInstance();
        if (_server_started)
            server.stop();
        MsgCenter::singleton()->removeReceiver(probe);
        probe->release();
        GameSession::destroySingleton();
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
        GameScreenFixture::TearDown();
        GamePlugin::destroySingleton();
    }

    // Starts the server, signs in and enters the game as a new role.
    void enterRole()
    {
        ASSERT_TRUE(server.start());
        _server_started = true;
        GameSession::singleton()->setServerURL(server.url());
        player->setName("Hero");
        GamePlugin* plugin = GamePlugin::singleton();
        plugin->setUserID("user-1");
        plugin->setUserToken("login-token-1");
        keep({ "S_CHECK_ACCOUNT", "S_ENTER_GAME" });
        GameSession::sendCheckAccount();
        pump();
        engine::Dictionary* account = probe->last(number("S_CHECK_ACCOUNT"));
        ASSERT_NE(account, nullptr);
        plugin->setAccountID(account->uintForKey("account_id"));
        GameSession::singleton()->sendEnterGame(false, false, 0);
        pump();
        pump();
        ASSERT_GT(player->getRoleID(), 0u);
        // The sign-in leaves the real-name notice; the tests start without boxes.
        root->removeAllSubViews(GAME_LAYER_MESSAGE);
    }

    void keep(const std::vector<const char*>& names)
    {
        for (const char* name : names)
            probe->listen(number(name));
    }
    // Replies of the message kept so far.
    std::size_t replies(const char* name) const { return probe->count(number(name)); }
    engine::Dictionary* lastReply(const char* name) const { return probe->last(number(name)); }

    static unsigned number(const char* name) { return MsgMap::singleton()->getMsgNumber(name); }
    void pump() { ASSERT_TRUE(PumpUntilAnswered()); }

    // The hub as the full screen (its bar opens the mail content), and a panel of its window root.
    BackView* openHub()
    {
        auto* hub = dynamic_cast<BackView*>(ViewNode::createFromCCB("ccb/ui/main", nullptr));
        EXPECT_NE(hub, nullptr);
        if (!hub)
            return nullptr;
        hub->setPosition(root->getCenter());
        root->addSubView(hub, GAME_LAYER_SCREEN, GAME_VIEW_OWN_Z);
        frames(1);
        return hub;
    }
    template <class T> T* openPanel(const char* file, engine::Node* parent = nullptr)
    {
        auto* panel = dynamic_cast<T*>(ViewNode::createFromCCB(file, nullptr));
        EXPECT_NE(panel, nullptr) << file;
        if (!panel)
            return nullptr;
        panel->setAutoRemove(true);
        if (parent)
            parent->addChild(panel);
        else
            root->addSubView(panel, GAME_LAYER_PANEL, GAME_VIEW_OWN_Z);
        panel->open();
        frames(1);
        return panel;
    }
    // The first view of the class on the panel layer.
    template <class T> T* onPanelLayer() const
    {
        for (engine::Node* child : root->getLayer(GAME_LAYER_PANEL)->getChildren())
            if (auto* view = dynamic_cast<T*>(child))
                return view;
        return nullptr;
    }
    bool tapNode(engine::Node* node)
    {
        if (!node)
            return false;
        tapAt(centreOf(node));
        return true;
    }
    // The back key's questions in the root view's order (the story's guide mask of a new role,
    // which holds the key back, is left out).
    void backKey()
    {
        GameController::singleton()->setResponseBack(0);
        for (const char* name : { "C_MODAL_BACK", "C_POPUP_BACK", "C_COMMON_BACK", "C_BACKGROUND_BACK" })
            post(name);
        frames(1);
    }
    std::vector<std::string> notices() const { return FloatMessage::singleton()->getNotices(); }
    static std::string text(const char* key) { return NewLocalStringMgr::singleton()->getString(key); }
    static std::string codeText(int code) { return NewLocalStringMgr::singleton()->getStringWithCode(code); }

    int netState = 1;
    MyPlayer* player = nullptr;
    ReplyProbe* probe = nullptr;
    LoopbackGameServer server;

private:
    bool _server_started = false;
};

} // namespace testing_support
