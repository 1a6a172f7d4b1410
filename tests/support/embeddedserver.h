// The real game server for one test, as the main job embeds it: a fresh SQLite store in a folder of
// its own with the shipped server data, served on a loopback port, and the game's session pointed
// at it. It stops (and its store goes) when destroyed; the engine's HTTP client must be gone by then.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/msgmap.h"
#include "server/EmbeddedServer.h"
#include "server/LoopbackServer.h"
#include "src/control/GameSession.h"
#include "src/platform/GamePlugin.h"
#include "support/tempfolder.h"

namespace testing_support
{

class EmbeddedServer
{
public:
    // False (with a test failure) when it could not start.
    bool start()
    {
        bool loaded = false;
        const bool started
            = _server.start(std::string(VARIZERI_SOURCE_DIR) + "server/data", _folder.path() + "server.db", &loaded);
        EXPECT_TRUE(started && loaded);
        if (started)
            GameSession::singleton()->setServerURL(_server.address());
        return started;
    }

    ServerStore& store() { return _server.store(); }

    // Signs the plugin's user in through the game's session and enters the game: the role id the
    // server assigned, 0 when none came.
    unsigned enter()
    {
        GamePlugin::singleton()->setUserID("user-1");
        GamePlugin::singleton()->setUserToken("login-token-1");
        GameSession::sendCheckAccount();
        EXPECT_TRUE(PumpUntilAnswered());
        auto* entered = new EnteredRole();
        MsgCenter::singleton()->addReceiver(
            MsgMap::singleton()->getMsgNumber("S_ENTER_GAME"), entered, msg_selector(EnteredRole::msg_any));
        JsonObject entry;
        entry.setDictString("uuid", "user-1");
        entry.setDictString("name", "Hero");
        entry.setDictString("andid", "linux");
        GameSession::singleton()->sendMsgWithVeil(MsgMap::singleton()->getMsgNumber("S_ENTER_GAME"), &entry, 0);
        EXPECT_TRUE(PumpUntilAnswered());
        MsgCenter::singleton()->removeReceiver(entered);
        const unsigned rid = entered->rid;
        entered->release();
        return rid;
    }

private:
    class EnteredRole : public engine::Ref
    {
    public:
        void msg_any(unsigned, engine::Ref* payload)
        {
            if (auto* dict = dynamic_cast<engine::Dictionary*>(payload))
                rid = dict->uintForKey("rid");
        }
        unsigned rid = 0;
    };

    TempFolder _folder { TempFolder::kNoUse };
    ::EmbeddedServer _server;
};

} // namespace testing_support
