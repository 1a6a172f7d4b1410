// The script host: one Lua 5.3 state with the native table `sw`, a list of root script files, the
// host callbacks it calls ("OnOpen", "OnClose", "OnMessage", "TriggerStory", "OnSleepEnd",
// "OnSystemTimerReach", "RunStringImpl") and the timers that scripts ask for, stepped by the
// owner's update. While open, a process-wide registry maps the state (and each coroutine the
// scripts register) to the executor and keeps it alive until close. Script errors are caught,
// logged and never stop the host; everything runs on the main thread.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"
#include "mylib/common/thread.h"
#include "mylib/wrap/luabudget.h"

class MyTimer;

class ScriptExecutor : public engine::Ref
{
public:
    ScriptExecutor();
    ~ScriptExecutor() override;

    void setRootFile(const std::vector<std::string>& files);
    const std::vector<std::string>& getRootFiles() const { return _root_files; }

    // False when there is nothing to load or the script state could not be made.
    virtual bool start();
    virtual void end();
    void open();
    void close();
    bool isOpen() const { return _ls != nullptr; }
    lua_State* getLuaState() const { return _ls; }

    // Calls a global script function by signature (see LuaUtils::executeFunction); true when it ran.
    bool call(const char* funcName, const char* format, ...);
    // Runs script text inside a coroutine made by the scripts' "RunStringImpl". The text comes from
    // outside the shipped scripts (an entity's event script): the run has a budget of instructions
    // and of memory, past which the script is stopped with a logged error and the game goes on.
    void runString(const std::string& luaString);

    virtual int triggerStory(const std::string& name, engine::Ref* payload);
    virtual void msgHandle(unsigned msg, engine::Ref* payload);
    virtual void update(float dt);
    virtual void openCustomLibs();

    // The registry of states (main states and registered coroutines) to executors.
    static void addExecutor(lua_State* L, ScriptExecutor* executor);
    // Retained for the caller, who releases it; null when the state is not registered.
    static ScriptExecutor* retainExecutor(lua_State* L);
    static void removeLuaState(lua_State* L);
    static void removeExecutor(ScriptExecutor* executor);

    // Native functions of `sw`.
    static int LRegisterCoroutine(lua_State* L);
    static int LUnregisterCoroutine(lua_State* L);
    static int LNewIncID(lua_State* L);
    static int LJsonToTable(lua_State* L);
    static int LTableToJson(lua_State* L);
    static int LSlkToTable(lua_State* L);
    static int Lrand(lua_State* L);
    static int LSuccessRandom(lua_State* L);
    static int LRecord(lua_State* L);
    static int LScheduelSystemTimer(lua_State* L);
    static int LCancelSystemTimer(lua_State* L);
    static int LSaveToFile(lua_State* L);
    static int LLoadFromFile(lua_State* L);
    static int LListenMessage(lua_State* L);
    static int LSendLocalMsg(lua_State* L);
    static int LLoadText(lua_State* L);
    static int LPlayBGM(lua_State* L);
    static int LStopBGM(lua_State* L);
    static int LPauseBGM(lua_State* L);
    static int LResumeBGM(lua_State* L);
    static int LPlaySound(lua_State* L);
    static int LStopSound(lua_State* L);
    static int LEnableVeil(lua_State* L);
    static int LLocalString(lua_State* L);
    // Offered for subclasses' own tables; `sw` does not install it.
    static int LSleep(lua_State* L);

    // The fade and repeat words of the audio functions.
    static int fadeWordValue(const char* word);
    static int repeatWordValue(const char* word, int otherValue);

    // A script-chosen file name is usable when it is relative and has no ".." part.
    static bool isSafeScriptFileName(const std::string& name);

protected:
    unsigned scheduleSystemTimer(float seconds, bool repeat);
    void cancelSystemTimer(unsigned id);
    void sleep(float seconds);
    void callWithPayload(const char* function, engine::Ref* payload, bool pushNumber, unsigned msg,
        const std::string& name, int results);

    std::vector<std::string> _root_files;
    lua_State* _ls = nullptr;
    // Under the state while it is open; it limits the runs of outside text only.
    LuaBudget _budget;
    MyTimer* _sleep_timer = nullptr;
    bool _updating = false;
    std::map<unsigned, MyTimer*> _add_timers;
    std::vector<unsigned> _del_timers;
    std::map<unsigned, MyTimer*> _sys_timers;

private:
    // Every entry holds one reference to its executor; guarded by s_executors_mutex.
    static std::unordered_map<lua_State*, ScriptExecutor*> s_executors;
    static Mutexes s_executors_mutex;
};
