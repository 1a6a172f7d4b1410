/*
 * Runs one Lua state per executor and joins it to the game: scripts call native functions through
 * the global table `sw`, and messages, stories and timers call back into script functions. A
 * native function receives just a lua_State, so a static registry maps each main state and
 * registered coroutine to its executor and holds one reference per entry. open() builds the state
 * and registers it, update() drives the timers, and close() runs the script's farewell and drops
 * the registry entries. Calls made while no state is open do nothing or report failure.
 */
#include "mylib/common/scriptexecutor.h"

#include <cstdarg>
#include <cstring>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "engine/value.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/mytimer.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "mylib/component/Veil.h"
#include "mylib/wrap/luautils.h"

namespace
{

constexpr std::size_t MAX_LOG_LENGTH = 16384;
// What one event script may take: generous for a few lines that give, show or post something, far
// below what would stall a frame for long or exhaust the device.
constexpr LuaBudget::Allowance kEventScriptAllowance { 16u << 20, 5000000 };

// The JSON text a payload carries to the scripts: a document prints itself, a dictionary carries
// its text under "_jstr".
std::string payloadJsonText(engine::Ref* payload)
{
    // A null payload fails both casts and ends as empty text, which callWithPayload turns into
    // nil.
    if (auto* json = dynamic_cast<JsonObject*>(payload))
        return json->generateJsonString();
    if (auto* dict = dynamic_cast<engine::Dictionary*>(payload))
        return dict->valueForKey("_jstr");
    return std::string();
}

const char* optionalWord(lua_State* L, int index)
{
    // Tests the exact type because lua_isstring also accepts numbers, and lua_tostring would then
    // rewrite the number in the stack as a string. The pointer is good as long as the value stays
    // on the stack.
    return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : nullptr;
}

// The file functions of `sw` share one rule for the names a script gives them; a refused name is
// logged under the function's name.
bool acceptScriptFileName(const char* function, const std::string& name)
{
    if (ScriptExecutor::isSafeScriptFileName(name))
        return true;
    OutputString(OUTPUT_ERROR, 12, "%s: refused file name '%s'", function, name.c_str());
    return false;
}

void releaseAll(const std::vector<ScriptExecutor*>& released)
{
    // Callers run this after leaving the registry lock: the last release destroys the executor,
    // whose destructor can come back through close() to removeExecutor and the same mutex. An
    // executor is listed once for each entry it lost.
    for (ScriptExecutor* executor : released)
        executor->release();
}

} // namespace

// The key is a main state or a coroutine, and the value carries a reference owned by the entry.
// Keys are bare pointers and do not stop Lua from collecting a coroutine.
std::unordered_map<lua_State*, ScriptExecutor*> ScriptExecutor::s_executors;
Mutexes ScriptExecutor::s_executors_mutex;

ScriptExecutor::ScriptExecutor()
    : _sleep_timer(new MyTimer(true))
{
}

ScriptExecutor::~ScriptExecutor()
{
    // Comes first because OnClose may still run script code and close() uses the sleep timer, so
    // the members must be intact.
    close();
    _sleep_timer->cancel();
    _sleep_timer->release();
    // Timers scheduled during a step and not yet merged live here; close() releases just the
    // merged ones.
    for (auto& entry : _add_timers)
        entry.second->release();
    _add_timers.clear();
}

void ScriptExecutor::setRootFile(const std::vector<std::string>& files)
{
    _root_files = files;
}

// True means that a state exists, not that the root files loaded or OnOpen succeeded; those
// results are not looked at.
bool ScriptExecutor::start()
{
    if (_root_files.empty())
        return false;
    open();
    return _ls != nullptr;
}

void ScriptExecutor::end()
{
    close();
}

// The order matters. The state is registered and `sw` is filled before the root files load,
// because their top-level code may already call native functions that look up the executor. OnOpen
// runs last, when the definitions of all root files are in place. An already open state is closed
// first.
void ScriptExecutor::open()
{
    if (_ls)
        close();
    _ls = LuaUtils::newLua();
    if (!_ls)
        return;
    _budget.attach(_ls);
    addExecutor(_ls, this);
    openCustomLibs();
    for (const std::string& file : _root_files)
        LuaUtils::loadFile(_ls, file.c_str());
    LuaUtils::executeFunction(_ls, "OnOpen", "");
}

void ScriptExecutor::close()
{
    // The registry may hold the last references other than the caller's; keep this object alive
    // for the whole teardown unless it is already being destroyed.
    const bool alive = getReferenceCount() > 0;
    if (alive)
        retain();
    if (_ls) {
        // Runs while the state is still registered, so native calls made by OnClose find their
        // executor.
        LuaUtils::executeFunction(_ls, "OnClose", "");
        // Drops the entries of the main state and its coroutines before the memory goes; otherwise
        // a later state at the same address could be matched to this executor.
        removeExecutor(this);
        LuaUtils::closeLua(&_ls);
        _ls = nullptr;
        _budget.detached();
    }
    for (auto& entry : _sys_timers)
        entry.second->release();
    _sys_timers.clear();
    // A sleep asked by the closed state must not wake the next one.
    _sleep_timer->cancel();
    if (alive) {
        MsgCenter::singleton()->removeReceiver(this);
        // Last, because it may destroy this object; no member may be touched after it.
        release();
    }
}

// True when the script call returned status 0. With no open state, or a null name or format, it
// gives up before reading the variable arguments.
bool ScriptExecutor::call(const char* funcName, const char* format, ...)
{
    MYLIB_CHECK_RETURN(_ls, false);
    MYLIB_CHECK_RETURN(funcName && format, false);
    va_list args;
    va_start(args, format);
    int status = LuaUtils::executeImplement(_ls, funcName, format, args);
    va_end(args);
    return status == 0;
}

// Wraps the text in a global function RunStrProc(co), then lets the script side's RunStringImpl
// take over. The appended line unregisters the coroutine when the text has run to its end. It
// starts on a new line so that a trailing "--" comment in the text cannot swallow it. The budget
// spans both compiling and running.
void ScriptExecutor::runString(const std::string& luaString)
{
    if (luaString.empty())
        return;
    // The longest text accepted is 16283 characters, as the limit is 16384 - 100 and must not be
    // reached; longer text is not run.
    MYLIB_CHECK_RETURN_VOID(_ls && luaString.length() < MAX_LOG_LENGTH - 100);
    std::string chunk = "function RunStrProc(co)\n" + luaString + "\nsw.UnregisterCoroutine(co);\nend";
    _budget.begin(kEventScriptAllowance);
    LuaUtils::runString(_ls, chunk.c_str());
    call("RunStringImpl", "");
    _budget.end();
}

// Calls a script function with two arguments: the number or name, then the payload as a table or
// nil. On success `results` values stay on the stack for the caller to pop. On failure the error
// is logged and popped and nothing stays, even when results were asked for.
void ScriptExecutor::callWithPayload(
    const char* function, engine::Ref* payload, bool pushNumber, unsigned msg, const std::string& name, int results)
{
    std::string json = payloadJsonText(payload);
    if (pushNumber)
        OutputString(OUTPUT_INFO, 6, "recv script msg[%d]: %s", int(msg), json.c_str());
    else
        OutputString(OUTPUT_INFO, 6, "trigger '%s': %s", name.c_str(), json.c_str());
    // A callback that is missing, or whose lookup raises, fails like the call itself.
    int status = LuaUtils::getGlobal(_ls, function);
    if (status == LUA_OK) {
        if (pushNumber)
            lua_pushinteger(_ls, lua_Integer(msg));
        else
            lua_pushstring(_ls, name.c_str());
        // Either branch must leave exactly one value, since the call below passes two arguments.
        if (json.empty())
            lua_pushnil(_ls);
        else
            LuaUtils::jsonToTable(_ls, json.c_str(), json.size());
        status = lua_pcall(_ls, 2, results, 0);
    }
    if (status != LUA_OK) {
        // Null when a script raised something that is neither a string nor a number, such as a
        // table; the log then shows an empty text.
        const char* error = lua_tostring(_ls, -1);
        if (pushNumber)
            OutputString(OUTPUT_ERROR, 10, "lua msg handle[%d] error: %s", int(msg), error ? error : "");
        else
            OutputString(OUTPUT_ERROR, 12, "lua story[%s] error: %s", name.c_str(), error ? error : "");
        lua_pop(_ls, 1);
        return;
    }
}

void ScriptExecutor::msgHandle(unsigned msg, engine::Ref* payload)
{
    if (!_ls)
        return;
    callWithPayload("OnMessage", payload, true, msg, std::string(), 0);
}

// Gives the story's integer result as it is. Other values count by Lua truth: true, "x" and the
// float 2.0 give 1, while nil and false give 0. A failed call and a closed state also give 0.
int ScriptExecutor::triggerStory(const std::string& name, engine::Ref* payload)
{
    if (!_ls)
        return 0;
    int top = lua_gettop(_ls);
    callWithPayload("TriggerStory", payload, false, 0, name, 1);
    // An unchanged stack height is the sign that the call failed, because a successful one leaves
    // one value, nil included.
    if (lua_gettop(_ls) == top)
        return 0;
    int result;
    if (lua_isinteger(_ls, -1))
        result = int(lua_tointeger(_ls, -1));
    else
        result = lua_toboolean(_ls, -1) ? 1 : 0;
    lua_pop(_ls, 1);
    return result;
}

// Steps the sleep timer, then the system timers, then applies what their callbacks scheduled or
// cancelled. The reference taken here keeps the executor alive if a callback gives up the others.
void ScriptExecutor::update(float dt)
{
    retain();
    // Runs before `_updating` is set, so a timer that OnSleepEnd schedules goes straight into the
    // map and is stepped by this same update.
    _sleep_timer->update(dt);

    // Timers are stepped over a snapshot, each kept alive for its step.
    _updating = true;
    // Callbacks may close the executor and empty the map, so the loop walks its own list. A timer
    // cancelled by an earlier callback is still stepped in this pass, since the cancel waits until
    // the end.
    std::vector<std::pair<unsigned, MyTimer*>> stepping(_sys_timers.begin(), _sys_timers.end());
    for (auto& entry : stepping)
        entry.second->retain();
    for (auto& entry : stepping) {
        entry.second->update(dt);
        entry.second->release();
    }
    // Must be cleared before the cancels below, or cancelSystemTimer would just queue them again.
    _updating = false;

    // Additions go in before cancels: a timer 7 scheduled and cancelled within one pass sits in
    // both queues, enters the map here and is then found and removed.
    for (auto& entry : _add_timers) {
        auto existing = _sys_timers.find(entry.first);
        if (existing != _sys_timers.end()) {
            existing->second->release();
            existing->second = entry.second;
        } else {
            _sys_timers.emplace(entry.first, entry.second);
        }
    }
    // Drops the pointers without releasing them, because their references have moved to the map.
    _add_timers.clear();
    std::vector<unsigned> cancelled;
    cancelled.swap(_del_timers);
    for (unsigned id : cancelled)
        cancelSystemTimer(id);
    release();
}

unsigned ScriptExecutor::scheduleSystemTimer(float seconds, bool repeat)
{
    unsigned id = newIncID();
    auto* timer = new MyTimer(true);
    // A repeat count of 1 fires once, and 0 is what a repeating timer passes. The callback holds a
    // plain `this`: a counted reference would form a cycle, as the executor owns the timer. It
    // checks for an open state each time it fires.
    timer->initWithDelay(seconds, seconds, repeat ? 0 : 1, [this, id] {
        if (_ls)
            LuaUtils::executeFunction(_ls, "OnSystemTimerReach", "d", int(id));
    });
    // Whichever map takes the timer owns the reference from `new`. The detour through
    // `_add_timers` makes a new timer wait for the next update before its first step.
    if (_updating)
        _add_timers[id] = timer;
    else
        _sys_timers[id] = timer;
    return id;
}

// During a step the id is just queued and handled at the end of update(). An unknown id is
// ignored, so cancelling twice does no harm.
void ScriptExecutor::cancelSystemTimer(unsigned id)
{
    if (_updating) {
        _del_timers.push_back(id);
        return;
    }
    auto it = _sys_timers.find(id);
    if (it == _sys_timers.end())
        return;
    MyTimer* timer = it->second;
    // Erased before the release so that the map holds no pointer to a timer that may be gone.
    _sys_timers.erase(it);
    timer->cancel();
    timer->release();
}

void ScriptExecutor::sleep(float seconds)
{
    // One timer serves the whole executor, so a new sleep sets up the same timer again instead of
    // adding a second one.
    _sleep_timer->initWithDelayOneShot(seconds, [this] {
        if (_ls)
            LuaUtils::executeFunction(_ls, "OnSleepEnd", "");
    });
}

// Builds the table `sw`; a native function becomes visible to scripts by its row here. Both
// "randi" and "rand" lead to Lrand, which picks its mode by argument type.
void ScriptExecutor::openCustomLibs()
{
    static const luaL_Reg functions[] = {
        { "RegisterCoroutine", LRegisterCoroutine },
        { "UnregisterCoroutine", LUnregisterCoroutine },
        { "NewIncID", LNewIncID },
        { "JsonToTable", LJsonToTable },
        { "TableToJson", LTableToJson },
        { "SlkToTable", LSlkToTable },
        { "randi", Lrand },
        { "rand", Lrand },
        { "SuccessRandom", LSuccessRandom },
        { "Record", LRecord },
        { "ScheduelSystemTimer", LScheduelSystemTimer },
        { "CancelSystemTimer", LCancelSystemTimer },
        { "SaveToFile", LSaveToFile },
        { "LoadFromFile", LLoadFromFile },
        { "ListenMessage", LListenMessage },
        { "SendLocalMsg", LSendLocalMsg },
        { "LoadText", LLoadText },
        { "PlayBGM", LPlayBGM },
        { "StopBGM", LStopBGM },
        { "PauseBGM", LPauseBGM },
        { "ResumeBGM", LResumeBGM },
        { "PlaySound", LPlaySound },
        { "StopSound", LStopSound },
        { "EnableVeil", LEnableVeil },
        { "LocalString", LLocalString },
    };
    if (!_ls)
        return;
    lua_createtable(_ls, 0, int(sizeof functions / sizeof functions[0]));
    for (const luaL_Reg& entry : functions) {
        lua_pushcfunction(_ls, entry.func);
        lua_setfield(_ls, -2, entry.name);
    }
    lua_setglobal(_ls, "sw");
    // Setting the global popped the table, so it is fetched again to receive "lang".
    lua_getglobal(_ls, "sw");
    std::string lang = NewLocalStringMgr::singleton()->getString("lang");
    lua_pushstring(_ls, lang.c_str());
    lua_setfield(_ls, -2, "lang");
    // Clears the whole stack, so this may run only while no caller keeps values there, as in
    // open().
    lua_settop(_ls, 0);
}

void ScriptExecutor::addExecutor(lua_State* L, ScriptExecutor* executor)
{
    if (!L || !executor)
        return;
    std::vector<ScriptExecutor*> released;
    // Taken before the old entry is dropped: registering the same executor twice for one state
    // would otherwise release what might be its last reference.
    executor->retain();
    {
        MutexesGuard lock(s_executors_mutex);
        auto it = s_executors.find(L);
        if (it != s_executors.end()) {
            released.push_back(it->second);
            s_executors.erase(it);
        }
        s_executors[L] = executor;
    }
    releaseAll(released);
}

// The retain happens under the lock, so another thread cannot remove the entry and destroy the
// executor between lookup and use. The caller must release the result; null means the state or
// coroutine is not registered.
ScriptExecutor* ScriptExecutor::retainExecutor(lua_State* L)
{
    MutexesGuard lock(s_executors_mutex);
    auto it = s_executors.find(L);
    if (it == s_executors.end())
        return nullptr;
    it->second->retain();
    return it->second;
}

void ScriptExecutor::removeLuaState(lua_State* L)
{
    std::vector<ScriptExecutor*> released;
    {
        MutexesGuard lock(s_executors_mutex);
        auto it = s_executors.find(L);
        if (it != s_executors.end()) {
            released.push_back(it->second);
            s_executors.erase(it);
        }
    }
    releaseAll(released);
}

void ScriptExecutor::removeExecutor(ScriptExecutor* executor)
{
    std::vector<ScriptExecutor*> released;
    {
        MutexesGuard lock(s_executors_mutex);
        // Walks the whole map because one executor can have many entries: a main state and two
        // coroutines give three entries and so three releases.
        for (auto it = s_executors.begin(); it != s_executors.end();) {
            if (it->second == executor) {
                released.push_back(it->second);
                it = s_executors.erase(it);
            } else {
                ++it;
            }
        }
    }
    releaseAll(released);
}

// Words are matched with exact case; null and unknown words mean no fade.
int ScriptExecutor::fadeWordValue(const char* word)
{
    if (!word)
        return AUDIO_PLAY_NONE;
    if (std::strcmp(word, "fadeout") == 0)
        return AUDIO_PLAY_FADEOUT;
    if (std::strcmp(word, "fadein") == 0)
        return AUDIO_PLAY_FADEIN;
    if (std::strcmp(word, "fadeoutin") == 0)
        return AUDIO_PLAY_FADEOUTIN;
    if (std::strcmp(word, "mixed") == 0)
        return AUDIO_PLAY_MIXED;
    return AUDIO_PLAY_NONE;
}

// The fallback belongs to the caller: music passes AUDIO_REPEAT_SINGLE and sounds pass
// AUDIO_REPEAT_NONE.
int ScriptExecutor::repeatWordValue(const char* word, int otherValue)
{
    if (word && std::strcmp(word, "single") == 0)
        return AUDIO_REPEAT_SINGLE;
    if (word && std::strcmp(word, "cover") == 0)
        return AUDIO_REPEAT_COVER;
    return otherValue;
}

// Refuses empty names, absolute paths, embedded zero bytes and a ".." between slashes. "a/../b" is
// refused, while "a..b/c" and "..." pass because no whole component equals "..".
bool ScriptExecutor::isSafeScriptFileName(const std::string& name)
{
    // A zero byte matters because code taking a C string would stop there and see a shorter name
    // than the one checked.
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    // The bound includes size() so that "a/" gets a last pass with an empty component at 2, which
    // is still a valid position for compare.
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::size_t end = slash == std::string::npos ? name.size() : slash;
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return true;
}

// The native functions read their arguments with the raising readers before any object with a
// destructor exists in their frame: a script error unwinds through them without skipping one.

int ScriptExecutor::LRegisterCoroutine(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTHREAD);
    lua_State* co = lua_tothread(L, 1);
    ScriptExecutor* self = retainExecutor(L);
    MYLIB_CHECK_RETURN(self, 0);
    addExecutor(co, self);
    // Gives back the lookup's reference; addExecutor has taken its own for the new entry.
    self->release();
    return 0;
}

int ScriptExecutor::LUnregisterCoroutine(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTHREAD);
    removeLuaState(lua_tothread(L, 1));
    return 0;
}

int ScriptExecutor::LNewIncID(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(newIncID()));
    return 1;
}

int ScriptExecutor::LJsonToTable(lua_State* L)
{
    if (lua_gettop(L) < 1) {
        engine::debugLog("lua call C function '%s', not enough args!", "LJsonToTable");
        return 0;
    }
    // Answers nil with nil, since the string reader below would raise an error on it.
    if (lua_isnil(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    LuaUtils::jsonToTable(L, text, length);
    return 1;
}

int ScriptExecutor::LTableToJson(lua_State* L)
{
    if (lua_gettop(L) < 1) {
        engine::debugLog("lua call C function '%s', not enough args!", "LTableToJson");
        return 0;
    }
    std::string json = LuaUtils::tableToJson(L, 1);
    lua_pushlstring(L, json.data(), json.size());
    return 1;
}

int ScriptExecutor::LSlkToTable(lua_State* L)
{
    std::size_t length = 0;
    const char* path = luaL_checklstring(L, 1, &length);
    // The name is checked at its full length, so a zero byte inside it is seen before the bare
    // pointer goes on as a C string. A refused name gives nil instead of a script error.
    if (acceptScriptFileName("SlkToTable", std::string(path, length)))
        LuaUtils::slkToTable(L, path);
    else
        lua_pushnil(L);
    return 1;
}

// Two integers give an integer with both ends included, in either order: for 5 and 1 the span is
// 5, and a draw of 12 leaves 2 and gives 3. If either argument is not an integer, as in (1, 2.5),
// the result is a float.
int ScriptExecutor::Lrand(lua_State* L)
{
    if (lua_isinteger(L, 1) && lua_isinteger(L, 2)) {
        int32_t a = int32_t(lua_tointeger(L, 1));
        int32_t b = int32_t(lua_tointeger(L, 2));
        int32_t lo = a < b ? a : b;
        int32_t hi = a < b ? b : a;
        // Unsigned arithmetic, because the distance may not fit int32. From -2147483648 to
        // 2147483647 it is 4294967295, and adding 1 wraps to 0, the case handled below.
        uint32_t span = uint32_t(hi) - uint32_t(lo) + 1u;
        uint32_t draw = engine::arc4random();
        // The whole 32-bit range has no span to take the remainder of: every draw is in range.
        uint32_t offset = span == 0 ? draw : draw % span;
        // Added in 64 bits because the offset alone can exceed the int32 range.
        lua_pushinteger(L, lua_Integer(int64_t(lo) + int64_t(offset)));
        return 1;
    }
    float a = float(luaL_checknumber(L, 1));
    float b = float(luaL_checknumber(L, 2));
    float lo = a < b ? a : b;
    float hi = a < b ? b : a;
    // One of 100001 steps from 0 to 1, so both ends can come up. A remainder of 25000 is a share
    // of about 0.25, which between 0 and 10 gives about 2.5.
    float share = float(engine::arc4random() % 100001u) * 0.00001f;
    float value = lo + (hi - lo) * share;
    lua_pushnumber(L, lua_Number(value));
    return 1;
}

// The argument is a percentage: 25 sets the threshold near 0.25, so a remainder of 10000 (0.1)
// succeeds and 60000 (0.6) fails.
int ScriptExecutor::LSuccessRandom(lua_State* L)
{
    float p = float(luaL_checknumber(L, 1));
    float draw = float(engine::arc4random() % 100001u) * 0.00001f;
    float threshold = p * 0.01f;
    lua_pushboolean(L, draw <= threshold);
    return 1;
}

int ScriptExecutor::LRecord(lua_State* L)
{
    // The first two arguments are checked for type but not used; only the third is logged.
    luaL_checkstring(L, 1);
    luaL_checkinteger(L, 2);
    const char* text = lua_tostring(L, 3);
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    OutputString(OUTPUT_ERROR, 15, "%s", text ? text : "");
    return 0;
}

int ScriptExecutor::LScheduelSystemTimer(lua_State* L)
{
    // Scripts count in milliseconds and the timers in seconds: 1500 becomes 1.5. The id returned
    // is the one CancelSystemTimer expects.
    float milliseconds = float(luaL_checknumber(L, 1));
    bool repeat = lua_toboolean(L, 2) != 0;
    ScriptExecutor* self = retainExecutor(L);
    MYLIB_CHECK_RETURN(self, 0);
    unsigned id = self->scheduleSystemTimer(milliseconds / 1000.0f, repeat);
    self->release();
    lua_pushinteger(L, lua_Integer(id));
    return 1;
}

int ScriptExecutor::LCancelSystemTimer(lua_State* L)
{
    lua_Integer id = luaL_checkinteger(L, 1);
    ScriptExecutor* self = retainExecutor(L);
    MYLIB_CHECK_RETURN(self, 0);
    self->cancelSystemTimer(unsigned(id));
    self->release();
    return 0;
}

int ScriptExecutor::LSaveToFile(lua_State* L)
{
    std::size_t length = 0;
    const char* content = luaL_checklstring(L, 1, &length);
    std::size_t nameLength = 0;
    const char* name = luaL_checklstring(L, 2, &nameLength);
    bool saved = false;
    {
        std::string fileName(name, nameLength);
        if (acceptScriptFileName("SaveToFile", fileName)) {
            auto* files = engine::FileUtils::getInstance();
            // The length is passed along, so content with zero bytes is written whole. A refused
            // name leaves `saved` false, which is what the script gets.
            saved = files->writeBytesToFile(content, length, files->getWritablePath() + fileName);
        }
    }
    lua_pushboolean(L, saved);
    return 1;
}

int ScriptExecutor::LLoadFromFile(lua_State* L)
{
    std::size_t nameLength = 0;
    const char* name = luaL_checklstring(L, 1, &nameLength);
    {
        std::string path(name, nameLength);
        std::string content;
        // The name goes to the file utilities as given, without the writable path that SaveToFile
        // puts in front. A refused name reads as empty text.
        if (acceptScriptFileName("LoadFromFile", path))
            content = engine::FileUtils::getInstance()->getStringFromFile(path);
        lua_pushlstring(L, content.data(), content.size());
    }
    return 1;
}

int ScriptExecutor::LLoadText(lua_State* L)
{
    return LLoadFromFile(L);
}

int ScriptExecutor::LListenMessage(lua_State* L)
{
    lua_Integer msg = luaL_checkinteger(L, 1);
    ScriptExecutor* self = retainExecutor(L);
    MYLIB_CHECK_RETURN(self, 0);
    // The executor is the receiver, not the calling coroutine, so messages arrive at the global
    // OnMessage even after that coroutine has ended. close() removes the registration.
    MsgCenter::singleton()->addReceiver(unsigned(msg), self, static_cast<MsgHandler>(&ScriptExecutor::msgHandle));
    self->release();
    return 0;
}

int ScriptExecutor::LSendLocalMsg(lua_State* L)
{
    lua_Integer msg = luaL_checkinteger(L, 1);
    int payloadType = lua_type(L, 2);
    {
        std::string json;
        // A table is turned into JSON and a string is taken as JSON already. Anything else,
        // numbers included, leaves the text empty and posts the message with a null payload.
        if (payloadType == LUA_TTABLE) {
            json = LuaUtils::tableToJson(L, 2);
        } else if (payloadType == LUA_TSTRING) {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, 2, &length);
            json.assign(text, length);
        }
        engine::Ref* object = nullptr;
        if (!json.empty()) {
            auto* document = new JsonObject();
            object = document->parseJsonAsObject(json.data(), int(json.size()));
            // The document and the object parsed from it are released separately, each with its
            // own reference; the object's is kept until the message has been posted.
            document->release();
        }
        MsgCenter::singleton()->postMsg(unsigned(msg), object);
        if (object)
            object->release();
        OutputString(OUTPUT_INFO, 8, "recv msg[%u]: %s", unsigned(msg), json.c_str());
    }
    return 0;
}

int ScriptExecutor::LPlayBGM(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    // Music loops when the argument is missing or nil, and only an explicit false turns that off;
    // for PlaySound a missing argument means no loop.
    bool loop = lua_isnoneornil(L, 2) ? true : lua_toboolean(L, 2) != 0;
    int repeat = repeatWordValue(optionalWord(L, 3), AUDIO_REPEAT_SINGLE);
    int fade = fadeWordValue(optionalWord(L, 4));
    float time = float(luaL_optnumber(L, 5, -1));
    AudioMgr::singleton()->playBgm(std::string("media/bgm/") + name, loop, repeat, fade, time, -1);
    return 0;
}

int ScriptExecutor::LStopBGM(lua_State* L)
{
    AudioMgr::singleton()->stopBgm(fadeWordValue(optionalWord(L, 1)));
    return 0;
}

int ScriptExecutor::LPauseBGM(lua_State* L)
{
    AudioMgr::singleton()->pauseBgm(fadeWordValue(optionalWord(L, 1)));
    return 0;
}

int ScriptExecutor::LResumeBGM(lua_State* L)
{
    AudioMgr::singleton()->resumeBgm(fadeWordValue(optionalWord(L, 1)));
    return 0;
}

int ScriptExecutor::LPlaySound(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    bool loop = lua_toboolean(L, 2) != 0;
    // The optional readers fall back to the default just for a missing or nil argument; a value of
    // the wrong type raises a script error.
    int priority = int(luaL_optinteger(L, 3, 0));
    int repeat = repeatWordValue(optionalWord(L, 4), AUDIO_REPEAT_NONE);
    int fade = fadeWordValue(optionalWord(L, 5));
    float pitch = float(luaL_optnumber(L, 6, 1));
    float pan = float(luaL_optnumber(L, 7, 0));
    float gain = float(luaL_optnumber(L, 8, 1));
    AudioMgr::singleton()->playSound(
        std::string("media/sound/") + name, loop, priority, repeat, fade, pitch, pan, gain);
    return 0;
}

int ScriptExecutor::LStopSound(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    AudioMgr::singleton()->stopSound(path);
    return 0;
}

int ScriptExecutor::LEnableVeil(lua_State* L)
{
    // With no arguments the veil is switched off, with mask 0 and countdown -1.
    bool on = lua_toboolean(L, 1) != 0;
    lua_Integer mask = luaL_optinteger(L, 2, 0);
    float countdown = float(luaL_optnumber(L, 3, -1));
    Veil::singleton()->setEnabled(on, unsigned(mask), countdown, false);
    return 0;
}

int ScriptExecutor::LLocalString(lua_State* L)
{
    const char* key = luaL_checkstring(L, 1);
    std::string text = NewLocalStringMgr::singleton()->getString(key);
    // Lua makes its own copy of the bytes, so the local string may go when the function returns.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int ScriptExecutor::LSleep(lua_State* L)
{
    float milliseconds = float(luaL_checknumber(L, 1));
    ScriptExecutor* self = retainExecutor(L);
    MYLIB_CHECK_RETURN(self, 0);
    self->sleep(milliseconds / 1000.0f);
    self->release();
    return 0;
}
