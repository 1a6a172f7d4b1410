/*
 * Tests map objects and triggers first on their own, then with their scripts run by the script
 * manager. The round-trip tests pack an entity, print it as JSON text, parse that text and unpack
 * the result into a second entity; others feed hand-written JSON straight to unpack. Parsed
 * dictionaries are handed to the autorelease pool, which both fixtures clear after a test. The
 * script tests read their results from Lua globals, so the manager has to be started before an
 * event is fired.
 */
#include "src/model/world/MapObject.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/director.h"
#include "engine/ref.h"
#include "mylib/common/jsonobject.h"
#include "src/control/ScriptMgr.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

// Packs the entity, prints the record as JSON text and reads it back as the loaders do.
engine::Dictionary* reloadRecord(Entity& entity)
{
    const std::string text = entity.pack()->generateJsonString();
    JsonObject parser;
    EXPECT_EQ(parser.parseJson(text.c_str(), -1), 0) << text;
    auto* record = dynamic_cast<engine::Dictionary*>(parser.generateObject());
    // The parsed object is owned by this function, so the pool takes it over. Text whose top level
    // is not a dictionary gives null here.
    if (record)
        record->autorelease();
    return record;
}

// Turns hand-written JSON into a record, for input that pack would not produce, such as missing
// keys or values of the wrong kind.
engine::Dictionary* parseRecord(const char* text)
{
    JsonObject parser;
    EXPECT_EQ(parser.parseJson(text, -1), 0) << text;
    auto* record = dynamic_cast<engine::Dictionary*>(parser.generateObject());
    if (record)
        record->autorelease();
    return record;
}

class MapObjectTest : public ::testing::Test
{
protected:
    // Parsed records stay alive through the test body and are let go here.
    void TearDown() override { engine::AutoreleasePool::getInstance()->clear(); }
};

TEST_F(MapObjectTest, ObstacleAndBlockByType)
{
    // blocksWhole and blocksBroken are the isObstacle results before and after breaking: type 4
    // blocks until it is broken, type 1 blocks either way and type 0 in neither state. block is
    // the isBlock result of the unbroken object.
    struct Case {
        int type;
        bool blocksWhole;
        bool blocksBroken;
        bool block;
    };
    const Case cases[] = {
        { 0, false, false, false },
        { 1, true, true, false },
        { 2, true, true, false },
        { 3, true, true, false },
        { 4, true, false, false },
        { 5, true, false, false },
        { 6, true, true, false },
        { 20, true, true, false },
        { 21, true, false, true },
        { 22, true, true, false },
        { 23, true, false, false },
        { 24, true, true, false },
        { 25, true, false, false },
        { 26, true, true, false },
        { 28, true, false, false },
        { 29, true, true, false },
        { 31, true, false, false },
        { 32, false, false, false },
        { 33, true, true, false },
        { 37, true, true, false },
        { 38, false, false, false },
        { -1, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        MapObject object;
        object.setObjectType(c.type);
        EXPECT_EQ(object.isObstacle(), c.blocksWhole);
        EXPECT_EQ(object.isBlock(), c.block);
        object.setBroken(true);
        EXPECT_EQ(object.isObstacle(), c.blocksBroken);
        // Being broken ends isBlock for type 21 too, the one row where it was true.
        EXPECT_FALSE(object.isBlock());
    }
}

TEST_F(MapObjectTest, MapPositionIsWhereUnitsStandOnItsTile)
{
    MapObject object;
    object.setTilePosition(TileCoord(3, 7));
    // A tile measures 100 units: 3 * 100 + 50 = 350 is the middle of the column, while 7 * 100 =
    // 700 has no half tile added.
    EXPECT_EQ(object.getMapPosition(), engine::Vec2(350, 700));
}

TEST_F(MapObjectTest, RecordRoundTrip)
{
    MapObject object;
    object.setObjectType(21);
    // The quotes must be escaped in the JSON text, and the percent signs would be damaged if the
    // name were ever used as a format string.
    object.setKeyName("gate \"north\" %s%n");
    object.setTilePosition(TileCoord(48, 61));
    object.setBroken(true);
    object.setParam(-7);
    object.addScript("OnOpened", "sw.Record(\"%d\")");

    MapObject loaded;
    // Unpacking has to replace the scripts, not add to them: the comparison with the source's
    // scripts below fails if Stale survives.
    loaded.addScript("Stale", "x = 1");
    ASSERT_TRUE(loaded.unpack(reloadRecord(object)));
    EXPECT_EQ(loaded.getObjectType(), 21);
    EXPECT_EQ(loaded.getKeyName(), "gate \"north\" %s%n");
    EXPECT_EQ(loaded.getTilePosition(), TileCoord(48, 61));
    EXPECT_TRUE(loaded.isBroken());
    EXPECT_EQ(loaded.getParam(), -7);
    EXPECT_EQ(loaded.getScripts(), object.getScripts());
}

TEST_F(MapObjectTest, RecordKeysAndDefaults)
{
    MapObject object;
    object.setObjectType(4);
    object.setTilePosition(TileCoord(1, 2));
    // Pins the key names, their order and the number format. With no scripts attached, no script
    // key is written.
    EXPECT_EQ(object.pack()->generateJsonString(), "{\"t\":4,\"n\":\"\",\"x\":1,\"y\":2,\"b\":false,\"p\":0}");

    MapObject loaded;
    // Set beforehand to show that a missing b or p goes back to its default instead of keeping the
    // old value.
    loaded.setBroken(true);
    loaded.setParam(9);
    ASSERT_TRUE(loaded.unpack(parseRecord("{\"t\":5,\"x\":10,\"y\":11}")));
    EXPECT_EQ(loaded.getObjectType(), 5);
    EXPECT_FALSE(loaded.isBroken());
    EXPECT_EQ(loaded.getParam(), 0);
    EXPECT_EQ(loaded.getKeyName(), "");
    EXPECT_FALSE(loaded.unpack(nullptr));
}

TEST_F(MapObjectTest, TypeNames)
{
    MapObject object;
    MapTrigger trigger;
    EXPECT_EQ(object.realType(), "MapObject");
    EXPECT_TRUE(object.isTypeOf("MapObject"));
    EXPECT_TRUE(object.isTypeOf("Entity"));
    EXPECT_FALSE(object.isTypeOf("MapTrigger"));
    EXPECT_EQ(trigger.realType(), "MapTrigger");
    EXPECT_TRUE(trigger.isTypeOf("MapTrigger"));
    EXPECT_TRUE(trigger.isTypeOf("Entity"));
    // Names are compared exactly, so a different case in the first letter is no match.
    EXPECT_FALSE(trigger.isTypeOf("mapTrigger"));
}

TEST_F(MapObjectTest, TriggerRecordRoundTrip)
{
    MapTrigger trigger;
    trigger.setKeyName("hall");
    trigger.setRepeatable(1);
    trigger.setMapPosition(engine::Vec2(99.7f, -30.6f));
    trigger.setSize(engine::Size(250.9f, 100));
    trigger.addScript("OnPlayerEnter", "x = 1");
    // Puts the player inside before saving, so that the last check can show this state is not
    // carried by the record. The point lies within 99.7 to 350.6 across and -30.6 to 69.4 up.
    trigger.updateWithPlayerPosition(engine::Vec2(100, 0));
    ASSERT_TRUE(trigger.isPlayerInside());

    MapTrigger loaded;
    ASSERT_TRUE(loaded.unpack(reloadRecord(trigger)));
    EXPECT_EQ(loaded.getKeyName(), "hall");
    EXPECT_TRUE(loaded.isRepeatable());
    // Whole map units are saved, cut toward zero.
    EXPECT_EQ(loaded.getMapPosition(), engine::Vec2(99, -30));
    EXPECT_EQ(loaded.getSize(), engine::Size(250, 100));
    EXPECT_EQ(loaded.getScript("OnPlayerEnter"), "x = 1");
    EXPECT_FALSE(loaded.isPlayerInside());
}

TEST_F(MapObjectTest, TriggerRecordSaturatesDamagedValues)
{
    MapTrigger loaded;
    // Positions out of range stop at the limits, 20000 at the top and -10000 at the bottom. 12.5
    // loses its fraction and the missing height becomes 0.
    ASSERT_TRUE(loaded.unpack(parseRecord("{\"x\":1e30,\"y\":-1e30,\"w\":12.5}")));
    EXPECT_FALSE(loaded.isRepeatable());
    EXPECT_EQ(
        loaded.pack()->generateJsonString(), "{\"n\":\"\",\"re\":false,\"x\":20000,\"y\":-10000,\"w\":12,\"h\":0}");
}

TEST_F(MapObjectTest, HostileRecordsAreClampedOrRefused)
{
    // taken is the expected result of unpack; type, tile and param are compared only when it is
    // true.
    struct Case {
        const char* record;
        bool taken;
        int type;
        TileCoord tile;
        int param;
    };
    // A type such as 38, -1 or 2147483648 refuses the whole record, while a bad position or param
    // is repaired: x 2147483647 becomes 99, y -2147483648 becomes 0 and 9e99 becomes INT32_MAX.
    // Values of the wrong kind, such as a list for t, read as defaults.
    const Case cases[] = {
        { "{\"t\":21,\"x\":3,\"y\":4,\"p\":5}", true, 21, TileCoord(3, 4), 5 },
        { "{\"t\":38}", false, 0, TileCoord(), 0 },
        { "{\"t\":-1}", false, 0, TileCoord(), 0 },
        { "{\"t\":2147483648}", false, 0, TileCoord(), 0 },
        { "{\"t\":[1],\"x\":{},\"y\":\"4x\",\"p\":[]}", true, 0, TileCoord(), 0 },
        { "{\"t\":1,\"x\":2147483647,\"y\":-2147483648,\"p\":9e99}", true, 1, TileCoord(99, 0), INT32_MAX },
    };
    testing_support::OutputMaskGuard quiet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        MapObject loaded;
        // No row uses type 4, so a refused record that still wrote its type would be noticed.
        loaded.setObjectType(4);
        ASSERT_EQ(loaded.unpack(parseRecord(c.record)), c.taken);
        if (!c.taken) {
            EXPECT_EQ(loaded.getObjectType(), 4); // nothing changed
            continue;
        }
        EXPECT_EQ(loaded.getObjectType(), c.type);
        EXPECT_EQ(loaded.getTilePosition(), c.tile);
        EXPECT_EQ(loaded.getParam(), c.param);
    }
}

TEST_F(MapObjectTest, RepeatableKeepsTheLowBit)
{
    MapTrigger trigger;
    // 3 is binary 11 and 2 is binary 10, so only the first has the low bit set.
    trigger.setRepeatable(3);
    EXPECT_TRUE(trigger.getRepeatable());
    trigger.setRepeatable(2);
    EXPECT_FALSE(trigger.getRepeatable());
}

TEST_F(MapObjectTest, TriggerFiresOnceOnEnterAndOnceOnLeave)
{
    MapTrigger trigger;
    trigger.setMapPosition(engine::Vec2(0, 0));
    trigger.setSize(engine::Size(100, 100));

    struct Step {
        const char* what;
        engine::Vec2 player;
        bool fired;
        bool inside;
    };
    // The steps share one trigger and must run in this order, as each result depends on the inside
    // state left by the step before. The trigger covers 0 to 100 and the player reaches 50 to the
    // side: at x 150 the player's edge is at 100, and touching counts as inside; at 150.5 it is at
    // 100.5 and has left.
    const Step steps[] = {
        { "far away", { 400, 400 }, false, false },
        { "edges touch", { 150, 50 }, true, true },
        { "still inside", { 50, 50 }, false, true },
        { "just apart", { 150.5f, 50 }, true, false },
        { "still outside", { -200, 50 }, false, false },
        { "corner touch", { -50, -50 }, true, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(trigger.updateWithPlayerPosition(step.player), step.fired);
        EXPECT_EQ(trigger.isPlayerInside(), step.inside);
    }
}

} // namespace

namespace
{

// The attached scripts run through the script manager, started on the shipped main script.
class MapObjectScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptMgr::singleton()->setRootFile({ std::string(VARIZERI_RES_DIR) + "script/main.lua" });
        // A fatal failure here keeps the test body from running without a started manager.
        ASSERT_TRUE(ScriptMgr::singleton()->start());
    }

    void TearDown() override
    {
        // The manager is ended before it is destroyed. The pool is cleared last, so it also lets
        // go of anything the earlier steps put into it.
        ScriptMgr::singleton()->end();
        ScriptMgr::destroySingleton();
        engine::Director::destroyInstance();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // The number in a script global, -1 when it is not a number.
    static double global(const char* name)
    {
        lua_State* L = ScriptMgr::singleton()->getLuaState();
        lua_getglobal(L, name);
        const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
        // Takes off the value that lua_getglobal pushed, so repeated calls leave the stack at the
        // same height.
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(MapObjectScriptTest, OpeningRunsTheOpenedScript)
{
    MapObject object;
    // No script is attached yet, so this call has nothing to run and does not count; the two later
    // calls make 2.
    object.onOpened();
    object.addScript("OnOpened", "opened_count = (opened_count or 0) + 1");
    object.onOpened();
    object.onOpened();
    EXPECT_EQ(global("opened_count"), 2);
}

TEST_F(MapObjectScriptTest, RecordScriptsCannotRunCommandsOrOpenFiles)
{
    testing_support::TempFolder folder { testing_support::TempFolder::kNoUse };
    const std::string marker = folder.path() + "ran";
    // Tries to create the marker file through a shell command and through io.open, each under
    // pcall so that an error does not end the script. The last statement gives 1 if a listed
    // function is present or a binary chunk loads, otherwise 0. Single quotes let the script sit
    // inside a JSON string without escapes.
    const std::string script = "pcall(os.execute, 'touch " + marker
        + "') "
          "pcall(function() io.open('"
        + marker
        + "', 'w'):close() end) "
          "reached = (os.execute or io or package.loadlib or dofile or loadfile or load(string.dump(function() end))) "
          "and 1 or 0";
    const std::string record = R"({"scr": {"OnOpened": ")" + script + R"(", "OnPlayerEnter": ")" + script + R"("}})";
    MapObject object;
    ASSERT_TRUE(object.unpack(parseRecord(record.c_str())));
    object.onOpened();
    // A script that did not run would leave the global unset and give -1, so 0 also shows that its
    // last statement was reached.
    EXPECT_EQ(global("reached"), 0);
    MapTrigger trigger;
    ASSERT_TRUE(trigger.unpack(parseRecord(record.c_str())));
    trigger.onPlayerEnter();
    EXPECT_EQ(global("reached"), 0);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(MapObjectScriptTest, EnteringAndLeavingRunTheirScripts)
{
    MapTrigger trigger;
    trigger.setSize(engine::Size(100, 100));
    trigger.addScript("OnPlayerEnter", "entered = (entered or 0) + 1");
    trigger.addScript("OnPlayerLeave", "left = (left or 0) + 1");
    trigger.updateWithPlayerPosition(engine::Vec2(50, 50));
    // A move within the area must not run the enter script again.
    trigger.updateWithPlayerPosition(engine::Vec2(60, 50));
    EXPECT_EQ(global("entered"), 1);
    // The leave script has not run, so its global is unset and reads as -1.
    EXPECT_EQ(global("left"), -1);
    trigger.updateWithPlayerPosition(engine::Vec2(500, 50));
    trigger.updateWithPlayerPosition(engine::Vec2(600, 50));
    EXPECT_EQ(global("entered"), 1);
    EXPECT_EQ(global("left"), 1);
}

} // namespace
