/*
 * Runs Lua code inside a real ScriptExecutor and checks what passes between scripts and host:
 * timers, sleeps, random draws, messages, story triggers, files and audio. A small root script
 * notes the host's calls in Lua globals, which the tests read back through the fixture's helpers.
 * Time passes only when a test calls update, and messages are looked for after a turn of the
 * Director's mainLoop. Opening the executor again replaces the Lua state, so a test must fetch L
 * anew before using it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "mylib/common/jsonobject.h"
#include "mylib/common/msgcenter.h"
#include "mylib/common/output.h"
#include "mylib/common/scriptexecutor.h"
#include "mylib/component/AudioMgr.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

// Loading this script resets the counters, so they describe the current state only; messages
// starts as nil, which tells "never called" from a count. TriggerStory answers by name with a
// number, an error, a field of the payload or true. on_timer is a hook that a test may set to act
// from inside a timer callback. RunStringImpl registers its coroutine before resuming it, and
// since resume returns errors instead of raising them, a failure ends up in run_error.
const char* kRootScript = R"(
events = {}
fired = {}
sleeps = 0
function OnOpen() events[#events + 1] = "open" end
function OnClose() events[#events + 1] = "close" end
function OnMessage(n, t) last_msg = n; last_payload = t; messages = (messages or 0) + 1 end
function TriggerStory(name, t)
  if name == "boss" then return 7 end
  if name == "bad" then error("story broke") end
  if name == "echo" then return t and t.n or -1 end
  return true
end
function OnSleepEnd() sleeps = sleeps + 1 end
function OnSystemTimerReach(id)
  fired[#fired + 1] = id
  if on_timer then on_timer(id) end
end
function RunStringImpl()
  local co = coroutine.create(RunStrProc)
  sw.RegisterCoroutine(co)
  local ok, err = coroutine.resume(co, co)
  if not ok then run_error = err end
end
)";

class ScriptExecutorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.write("root.lua", kRootScript);
        executor = new ScriptExecutor();
        executor->setRootFile({ "root.lua" });
        ASSERT_TRUE(executor->start());
        L = executor->getLuaState();
        // This registration belongs to one Lua state, so a test that reopens the executor and
        // still needs Sleep must repeat it.
        lua_register(L, "Sleep", ScriptExecutor::LSleep);
    }
    void TearDown() override
    {
        // The executor goes before the singletons its scripts reach. Those are destroyed too, so
        // that listeners and recorded audio commands of one test do not show up in the next.
        executor->end();
        executor->release();
        MsgCenter::destroySingleton();
        engine::Director::destroyInstance();
        AudioMgr::destroySingleton();
        engine::AudioEngine::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
        // Drops a fixed draw that a test may have installed.
        engine::setRandomSource(nullptr);
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on after it.
    void run(const std::string& chunk) { ASSERT_EQ(luaL_dostring(L, chunk.c_str()), LUA_OK) << lua_tostring(L, -1); }
    // The value of a Lua expression over the state's globals, read from the stack by read.
    template <typename Read> auto valueOf(const std::string& expression, Read read)
    {
        // If the expression raises, __value keeps what an earlier call stored, so the result then
        // means nothing and run's failure is the one to look at.
        run("__value = " + expression);
        lua_getglobal(L, "__value");
        auto v = read(L);
        lua_pop(L, 1);
        return v;
    }
    // A nil reads as 0 here, so a global that was never set cannot be told from a zero.
    lua_Integer integer(const std::string& expression)
    {
        return valueOf(expression, [](lua_State* state) { return lua_tointeger(state, -1); });
    }
    double number(const std::string& expression)
    {
        return valueOf(expression, [](lua_State* state) { return double(lua_tonumber(state, -1)); });
    }
    // Lua's own rule applies: only nil and false are false, while 0 and '' count as true.
    bool truth(const std::string& expression)
    {
        return valueOf(expression, [](lua_State* state) { return lua_toboolean(state, -1) != 0; });
    }

    testing_support::TempFolder folder;
    ScriptExecutor* executor = nullptr;
    // Borrowed from the executor and stale once it closes or reopens.
    lua_State* L = nullptr;
};

TEST_F(ScriptExecutorTest, StartsOnlyWithRootFilesAndCallsOpenAndClose)
{
    auto* empty = new ScriptExecutor();
    EXPECT_FALSE(empty->start());
    EXPECT_FALSE(empty->isOpen());
    empty->release();

    EXPECT_EQ(integer("#events"), 1);
    executor->open(); // reopening closes the old state first
    L = executor->getLuaState();
    lua_register(L, "Sleep", ScriptExecutor::LSleep);
    // The root script ran again and emptied events, so the count is 1 and not 2.
    EXPECT_EQ(integer("#events"), 1);
}

TEST_F(ScriptExecutorTest, SystemTimersFireByAccumulatedUpdateTime)
{
    lua_Integer once = integer("sw.ScheduelSystemTimer(1000)");
    lua_Integer every = integer("sw.ScheduelSystemTimer(250, true)");
    // Eight steps make 2 seconds: the 250 ms timer is due at each step and the 1000 ms one at the
    // fourth. 0.25 is exact in binary, so the sum carries no rounding error.
    for (int i = 0; i < 8; ++i)
        executor->update(0.25f);
    EXPECT_EQ(integer("#fired"), 9); // the repeating one 8 times, the one-shot once
    run("n_once = 0; for _, id in ipairs(fired) do if id == " + std::to_string(once)
        + " then n_once = n_once + 1 end end");
    EXPECT_EQ(integer("n_once"), 1);
    // Cancelling an id that does not exist must raise no error, or run would fail.
    run("sw.CancelSystemTimer(" + std::to_string(every) + "); sw.CancelSystemTimer(99999)");
    executor->update(1.0f);
    EXPECT_EQ(integer("#fired"), 9);
}

TEST_F(ScriptExecutorTest, TimersChangedFromTheirOwnCallbackWaitForTheEndOfThePass)
{
    // The callback cancels its own timer and adds one with no delay while the executor is still in
    // its pass over the timers. The new one must wait for the next update, so the count is 1 after
    // the first.
    run("on_timer = function(id) sw.CancelSystemTimer(id); later = sw.ScheduelSystemTimer(0) end");
    run("first = sw.ScheduelSystemTimer(100, true)");
    executor->update(0.1f);
    EXPECT_EQ(integer("#fired"), 1);
    // Without this the second callback would schedule yet another timer and overwrite later, which
    // the last check compares.
    run("on_timer = nil");
    executor->update(0.1f); // the cancelled one is gone, the new one fires in this pass
    EXPECT_EQ(integer("#fired"), 2);
    EXPECT_EQ(integer("fired[2]"), integer("later"));
}

TEST_F(ScriptExecutorTest, OnlyTheLastSleepEndsAndCloseDropsIt)
{
    // The second call replaces the first: the sleep ends at 200 ms, and passing 500 ms later
    // brings no second call.
    run("Sleep(500); Sleep(200)");
    executor->update(0.1f);
    EXPECT_EQ(integer("sleeps"), 0);
    executor->update(0.1f);
    EXPECT_EQ(integer("sleeps"), 1);
    executor->update(1.0f);
    EXPECT_EQ(integer("sleeps"), 1);

    run("Sleep(100)");
    executor->open();
    L = executor->getLuaState();
    executor->update(1.0f);
    EXPECT_EQ(integer("sleeps"), 0); // the new state never hears of the old sleep
}

TEST_F(ScriptExecutorTest, RandomDrawsStayInRange)
{
    struct Case {
        const char* call;
        uint32_t draw;
        double expected;
    };
    // Bounds may come in either order. With integers the draw is taken modulo the count of values:
    // rand(5, 1) with 12 gives 1 + 12 % 5 = 3. The full 32-bit range has 2^32 values, a count that
    // does not fit in 32 bits. One real argument is enough for a real result, where the draw
    // counts hundred-thousandths: 50000 lies halfway from 1 to 2, and 100000 reaches the upper
    // bound itself.
    const Case cases[] = {
        { "sw.rand(5, 1)", 12, 3 },
        { "sw.randi(1, 5)", 4, 5 },
        { "sw.rand(-3, -3)", 77, -3 },
        { "sw.rand(-2147483648, 2147483647)", 0xFFFFFFFFu, INT_MAX },
        { "sw.rand(1, 2.0)", 50000, 1.5 },
        { "sw.rand(2.0, 1)", 100000, 2.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        uint32_t draw = c.draw;
        engine::setRandomSource([draw] { return draw; });
        EXPECT_DOUBLE_EQ(number(c.call), c.expected);
    }
    engine::setRandomSource([] { return 100000u; });
    EXPECT_TRUE(truth("sw.SuccessRandom(100)"));
    EXPECT_FALSE(truth("sw.SuccessRandom(0)"));
    // A draw of 0 succeeds even for 0, whereas the draw of 100000 above fails it.
    engine::setRandomSource([] { return 0u; });
    EXPECT_TRUE(truth("sw.SuccessRandom(0)"));
}

TEST_F(ScriptExecutorTest, ListenedMessagesReachOnMessage)
{
    run("sw.ListenMessage(42); sw.SendLocalMsg(42)");
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_EQ(integer("last_msg"), 42);
    EXPECT_TRUE(truth("last_payload == nil"));

    auto* document = new JsonObject();
    document->setDictInt32("n", 5);
    MsgCenter::singleton()->postMsg(42, document);
    // The test gives up its own reference before the loop runs, so delivery cannot depend on it.
    document->release();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_EQ(integer("last_payload.n"), 5);

    executor->close();
    executor->open();
    L = executor->getLuaState();
    MsgCenter::singleton()->postMsg(42, nullptr);
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    EXPECT_TRUE(truth("messages == nil")); // the listeners of the old state are gone
}

TEST_F(ScriptExecutorTest, StoryTriggerResults)
{
    auto* payload = new JsonObject();
    payload->setDictInt32("n", 12);
    EXPECT_EQ(executor->triggerStory("boss", nullptr), 7);
    // The script returns true for this name, which arrives as 1; a raised error arrives as 0.
    EXPECT_EQ(executor->triggerStory("any", nullptr), 1);
    EXPECT_EQ(executor->triggerStory("echo", payload), 12);
    engine::LogCapture log;
    EXPECT_EQ(executor->triggerStory("bad", nullptr), 0);
    payload->release();
    // Each trigger, the failed one included, must leave the Lua stack as it found it.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptExecutorTest, MissingCallbacksFailLikeTheirCalls)
{
    // The message is listened for while OnMessage still exists, so the later post does reach the
    // missing callback.
    run("sw.ListenMessage(42); OnMessage = nil; TriggerStory = nil");
    struct Case {
        const char* name;
        const char* globals;
    };
    // Under strict globals the mere lookup of a callback raises, because lua_getglobal honours
    // __index. Outside a protected call such an error would end the process, so the lookup needs
    // protection as much as the call.
    const Case cases[] = {
        { "plain globals", "setmetatable(_G, nil)" },
        // The strict-globals habit: reading an undeclared global raises.
        { "strict globals", "setmetatable(_G, { __index = function(_, k) error('undeclared ' .. k, 2) end })" },
    };
    testing_support::OutputMaskGuard everything(0xff000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.globals);
        engine::LogCapture log;
        MsgCenter::singleton()->postMsg(42, nullptr);
        engine::Director::getInstance()->mainLoop(1.0f / 60);
        EXPECT_TRUE(log.contains("lua msg handle[42] error: "));
        EXPECT_EQ(executor->triggerStory("boss", nullptr), 0);
        EXPECT_TRUE(log.contains("lua story[boss] error: "));
        EXPECT_FALSE(executor->call("NoSuchFunction", ""));
        EXPECT_EQ(lua_gettop(L), 0);
    }
    {
        // A story script's error is one that must show: the shipped threshold lets it through.
        testing_support::OutputMaskGuard shipped(0xff000cccu);
        run("setmetatable(_G, nil); TriggerStory = nil");
        engine::LogCapture log;
        EXPECT_EQ(executor->triggerStory("boss", nullptr), 0);
        EXPECT_TRUE(log.contains("lua story[boss] error: "));
    }
    // Defining the function again is enough, as the earlier failures are not remembered.
    run("setmetatable(_G, nil); function TriggerStory() return 3 end");
    EXPECT_EQ(executor->triggerStory("boss", nullptr), 3);
}

TEST_F(ScriptExecutorTest, RunStringRunsInARegisteredCoroutine)
{
    executor->runString("ran = true; sw.ListenMessage(7)");
    EXPECT_TRUE(truth("ran"));
    EXPECT_TRUE(truth("run_error == nil"));

    // After the text ends the coroutine is unregistered: using it again is refused.
    run("co = coroutine.create(function() sw.ListenMessage(8) end)");
    engine::LogCapture log;
    // The level is not bound to a scope and is set again at the end. A failing check in between
    // does not leave the test body, so that line is reached.
    SetOutputLod(OUTPUT_ERROR, 8);
    run("coroutine.resume(co)");
    EXPECT_TRUE(log.contains("check failed: self"));

    log.clear();
    executor->runString(std::string(16284, ' '));
    EXPECT_TRUE(log.contains("check failed: _ls && luaString.length() < MAX_LOG_LENGTH - 100"));
    SetOutputLod(OUTPUT_ERROR, 12);
}

TEST_F(ScriptExecutorTest, ScriptFilesStayInsideTheirFolders)
{
    EXPECT_TRUE(truth("sw.SaveToFile('hello', 'notes.txt')"));
    // The comma expression runs the chunk, pushes the global and yields -1 as its index. The
    // std::string copies the text before lua_pop, after which Lua may free it.
    EXPECT_EQ(std::string(lua_tostring(L, (run("__s = sw.LoadFromFile('notes.txt')"), lua_getglobal(L, "__s"), -1))),
        "hello");
    lua_pop(L, 1);
    engine::LogCapture log;
    for (const char* name : { "../escape.txt", "/tmp/escape.txt", "a/../../b", ".." }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(truth(std::string("sw.SaveToFile('x', '") + name + "')"));
        EXPECT_TRUE(truth(std::string("sw.LoadText('") + name + "') == ''"));
    }
    // Two dots inside a name are allowed; it is .. as a whole path step that is refused.
    EXPECT_TRUE(ScriptExecutor::isSafeScriptFileName("save/slot..1.txt"));

    // A sheet is read by a name inside the game's folders only, never by a path that leaves them.
    const std::string sheet = folder.write("data/rows.slk", "ID;P\r\nC;Y1;X1;K\"Name\"\r\nC;Y2;X1;K\"Hero\"\r\nE\r\n");
    // The sheet's first row gives the field names, so its second row becomes entry 1 of the table.
    EXPECT_TRUE(truth("sw.SlkToTable('data/rows.slk')[1].Name == 'Hero'"));
    // path() ends in a slash, which is cut off before the last step of the path is taken.
    std::string folderName = folder.path().substr(0, folder.path().size() - 1);
    folderName = folderName.substr(folderName.rfind('/') + 1);
    // All three names lead to the existing sheet, so a nil result comes from the refusal and not
    // from a missing file. The last one never leaves the folder and is refused all the same.
    for (const std::string& name :
        { sheet, "../" + folderName + "/data/rows.slk", std::string("data/../data/rows.slk") }) {
        SCOPED_TRACE(name);
        log.clear();
        EXPECT_TRUE(truth("sw.SlkToTable('" + name + "') == nil"));
        EXPECT_TRUE(log.contains("SlkToTable: refused file name '" + name + "'"));
    }
}

TEST_F(ScriptExecutorTest, AudioFunctionsPassTheirWords)
{
    AudioMgr::singleton()->init();
    run("sw.PlaySound('hit', false, 0, 'cover')");
    run("sw.PlaySound('hit', false, 0, 'cover')");
    run("sw.PlayBGM('town')");
    auto& commands = engine::AudioEngine::getInstance()->commands();
    // One command for the first play, a stop and a play for the second, and one for the music.
    // Scripts pass bare names; the folder and the extension are added on the way.
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].path, "media/sound/hit.wav");
    EXPECT_FALSE(commands[0].loop);
    EXPECT_EQ(commands[1].op, "stopEffect"); // "cover" stops the recorded instance
    EXPECT_EQ(commands[3].path, "media/bgm/town.mp3");
    EXPECT_TRUE(commands[3].loop);
}

TEST_F(ScriptExecutorTest, ScriptErrorsInNativeArgumentsNeverStopTheHost)
{
    engine::LogCapture log;
    // Called directly because run would treat the expected error as a failure. The message it
    // leaves on the stack is popped below.
    EXPECT_NE(luaL_dostring(L, "sw.Record()"), LUA_OK);
    lua_pop(L, 1);
    EXPECT_FALSE(executor->call("NoSuchFunction", ""));
    EXPECT_TRUE(executor->call("OnSleepEnd", ""));
    EXPECT_EQ(integer("sleeps"), 1);
}

} // namespace
