// The screens between runs as the root view shows them: the game scene started, the player's hero,
// a switch for the network state the screens ask about, a hook on the scripts' story events (each
// event is recorded, and a test may answer one), and the real game server signed in to on request.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <string>

#include "engine/application.h"
#include "engine/httpclient.h"
#include "engine/jni.h"
#include "engine/seams.h"
#include "mylib/common/platformmgr.h"
#include "mylib/component/FloatMessage.h"
#include "src/control/GameSession.h"
#include "src/control/ScriptMgr.h"
#include "src/model/player/MyPlayer.h"
#include "src/view/frame/MessageView.h"
#include "support/embeddedserver.h"
#include "support/screendriver.h"

namespace testing_support
{

class HubScreenFixture : public GameScreenFixture
{
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        startGame();
        frames(1);
        hero = GameController::singleton()->getMyPlayer();
        ASSERT_NE(hero, nullptr);
        setOnline(false);
        // Story events are recorded in `story_events` ("name;" each); `story_answers[name]` answers.
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(luaL_dostring(L, "story_events = '' story_answers = {} local inner = TriggerStory "
                                   "function TriggerStory(name, ...) story_events = story_events .. name .. ';' "
                                   "if story_answers[name] ~= nil then return story_answers[name] end "
                                   "if inner then return inner(name, ...) end end"),
            LUA_OK);
    }
    void TearDown() override
    {
        engine::JniBridge::unregisterStaticMethod(kAppActivityClass, "getNetState", "()I");
        engine::setRandomSource(nullptr);
        if (_server) {
            PumpUntilAnswered();
            engine::HttpClient::destroyInstance();
            delete _server;
            GameSession::destroySingleton();
        }
        GameScreenFixture::TearDown();
    }

    void setOnline(bool on)
    {
        engine::JniBridge::registerStaticMethod(kAppActivityClass, "getNetState", "()I",
            [on](const std::vector<engine::JniValue>&) -> engine::JniValue { return on ? 1 : 0; });
    }
    // The real server with the player signed in and his role entered; false when that failed.
    bool signIn()
    {
        _server = new EmbeddedServer();
        if (!_server->start())
            return false;
        hero->setName("Hero");
        const unsigned rid = _server->enter();
        hero->setRoleID(rid);
        setOnline(true);
        // The sign-in's notice of the player's real-name rank is closed as a player would.
        frames(2);
        return rid != 0 && closeBox();
    }
    std::string storyEvents() const { return luaText("story_events"); }
    void answerStory(const std::string& event, int answer)
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        lua_getglobal(L, "story_answers");
        lua_pushinteger(L, answer);
        lua_setfield(L, -2, event.c_str());
        lua_pop(L, 1);
    }
    std::string luaText(const char* global) const
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        lua_getglobal(L, global);
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }

    // Switches the screen layer as the root view does on the message, then lets it open.
    void goTo(const std::string& message, const std::string& from)
    {
        post(message, payload({ { "from", from } }));
        seconds(1.0f);
    }
    template <class T> T* screen() const { return dynamic_cast<T*>(root->getFirstSubView(GAME_LAYER_SCREEN)); }

    // The message box on the message layer, null when none.
    MessageView* messageBox() const
    {
        for (engine::Node* child : root->getLayer(GAME_LAYER_MESSAGE)->getChildren())
            if (auto* box = dynamic_cast<MessageView*>(child))
                return box;
        return nullptr;
    }
    // Closes the message box shown, as a player would; false when it stays.
    bool closeBox()
    {
        if (MessageView* box = messageBox()) {
            tap(box->getButton(0));
            seconds(0.5f);
        }
        return !messageBox();
    }
    static std::string codeText(int code) { return NewLocalStringMgr::singleton()->getStringWithCode(code); }
    static bool badge(RichButton* button)
    {
        engine::Node* news = button ? findNode(button, "news") : nullptr;
        return news && news->isVisible();
    }

    MyPlayer* hero = nullptr;

private:
    EmbeddedServer* _server = nullptr;
};

} // namespace testing_support
