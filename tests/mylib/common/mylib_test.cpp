/*
 * Starts, stops and restarts the library through InitMyLib, InitLang and CleanMyLib, using the
 * shipped resources and small Lua scripts from a temporary folder. The state involved is
 * process-wide (singletons, wall clock, output mask), so the fixture puts it back after each test.
 * TearDown calls CleanMyLib even after a test that never called InitMyLib, so cleaning has to work
 * without a start before it.
 */
#include <gtest/gtest.h>

#include "engine/fileutils.h"
#include "engine/glprogram.h"
#include "engine/log.h"
#include "engine/seams.h"
#include "mylib/common/localtime.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/mylib.h"
#include "mylib/common/numeric.h"
#include "mylib/common/output.h"
#include "mylib/common/tools.h"
#include "mylib/component/AudioMgr.h"
#include "support/tempfolder.h"

namespace {

class MyLibTest : public ::testing::Test {
protected:
    void SetUp() override { LocalTime::destroySingleton(); }
    void TearDown() override
    {
        CleanMyLib();
        MsgMap::destroySingleton();
        NewLocalStringMgr::destroySingleton();
        LocalTime::destroySingleton();
        engine::GLProgramCache::destroyInstance();
        // A test's clock refers to a local variable of its body, so it must not stay installed for
        // the next test.
        engine::setWallClock(nullptr);
        SetOutputMask(0xff000cccu);
    }
};

TEST_F(MyLibTest, ShippedMessageNumbersAndStringsLoad)
{
    engine::FileUtils::getInstance()->setSearchPaths({VARIZERI_RES_DIR});
    ASSERT_TRUE(InitMyLib());
    EXPECT_TRUE(InitLang("script/uni/msgnumber.lua", "data/string.csv", "-en"));
    EXPECT_NE(MsgMap::singleton()->getMsgNumber("C_SCRIPT_TICK"), 0u);
    EXPECT_EQ(NewLocalStringMgr::singleton()->getString("lang"), "en");
    EXPECT_EQ(engine::GLProgramCache::getInstance()->size(), 19u);
    // The search paths belong to the shared FileUtils and TearDown does not reset them.
    engine::FileUtils::getInstance()->setSearchPaths({});
}

TEST_F(MyLibTest, RestartKeepsTheClockAndMakesAFreshEmptyString)
{
    double now = 1000.0;
    engine::setWallClock([&now] { return now; });
    InitMyLib();
    engine::String* first = EMPTY_CC_STRING;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->length(), 0u);
    now += 2.5;
    CleanMyLib();
    EXPECT_EQ(EMPTY_CC_STRING, nullptr);
    InitMyLib();
    EXPECT_NE(EMPTY_CC_STRING, nullptr);
    // The clock counts milliseconds across the restart: 1002.5 - 1000 seconds gives 2500. A
    // LocalTime recreated by the second InitMyLib would start again from 0.
    EXPECT_EQ(LocalTime::singleton()->getClock(), 2500);
    // This result does not fit in 32 bits, so the coefficients need 64-bit arithmetic.
    EXPECT_EQ(BinomialCoefficient::singleton()->get(40, 20), 137846528820LL);
}

TEST_F(MyLibTest, MessageTableFromScripts)
{
    testing_support::TempFolder folder;
    folder.write("dup.lua", "g_msg = { A = 5, B = 5, C = 0, D = 'x', E = 2.5, F = 7 }");
    folder.write("notable.lua", "g_msg = 3");
    folder.write("broken.lua", "g_msg = {");
    SetOutputMask(0xff000000u);
    engine::LogCapture log;

    ASSERT_TRUE(MsgMap::singleton()->loadFromLua("dup.lua", "g_msg"));
    unsigned a = MsgMap::singleton()->getMsgNumber("A");
    unsigned b = MsgMap::singleton()->getMsgNumber("B");
    // Lua gives no order for walking a table, so either name may win; the sum is 5 + 0 or 0 + 5 in
    // both cases.
    EXPECT_EQ(a + b, 5u);  // one of the two names keeps 5, the other is refused
    EXPECT_TRUE(log.contains("has duplicated name"));
    EXPECT_EQ(MsgMap::singleton()->getMsgNumber("F"), 7u);
    for (const char* skipped : {"C", "D", "E"})
        EXPECT_EQ(MsgMap::singleton()->getMsgNumber(skipped), 0u) << skipped;

    // Three ways to fail follow: a global of the wrong type, a script that does not parse and a
    // file that does not exist.
    EXPECT_FALSE(MsgMap::singleton()->loadFromLua("notable.lua", "g_msg"));
    EXPECT_TRUE(log.contains("MsgMap::loadFromLua: 'g_msg' in lua must be table."));
    EXPECT_FALSE(MsgMap::singleton()->loadFromLua("broken.lua", "g_msg"));
    EXPECT_FALSE(MsgMap::singleton()->loadFromLua("missing.lua", "g_msg"));
    EXPECT_EQ(MsgMap::singleton()->getMsgNumber("F"), 7u);  // failed loads leave the table

    // At first start a message file that fails leaves every lookup at 0, strings or not.
    MsgMap::destroySingleton();
    EXPECT_FALSE(InitLang("missing.lua", "missing.csv", "-en"));
    EXPECT_EQ(MsgMap::singleton()->getMsgNumber("F"), 0u);
}

}  // namespace
