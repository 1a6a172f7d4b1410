/*
 * Checks how names and their unsigned numbers get into the MsgMap singleton and what lookups
 * answer afterwards. A table comes either from a C++ map or from a global of a Lua script written
 * to a temporary folder; the outcome is read back through getMsgNumber and through the log lines a
 * LogCapture collects. Cases within a test share the singleton and rely on a successful load
 * replacing the previous table, while TearDown destroys it so that no table reaches the next test.
 */
#include "mylib/common/msgmap.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "mylib/common/output.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

class MsgMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests match logged text, so both kinds of output are set up before anything is
        // loaded.
        SetOutputLod(OUTPUT_ERROR, 0);
        SetOutputLod(OUTPUT_INFO, 0);
    }
    void TearDown() override { MsgMap::destroySingleton(); }

    testing_support::OutputMaskGuard _mask;
};

TEST_F(MsgMapTest, LoadKeepsFirstNameOfANumberAndSkipsZero)
{
    struct Case {
        const char* name;
        std::map<std::string, unsigned> table;
        std::map<std::string, unsigned> expected; // every name of table looked up
        std::vector<std::string> lines;
    };
    // A std::map is walked in name order, so "met first" is predictable here: C_A takes 7, C_B is
    // refused and looks up as 0, and C_C still loads after the clash.
    const Case cases[] = {
        { "distinct numbers", { { "C_A", 1 }, { "S_B", 2001 } }, { { "C_A", 1 }, { "S_B", 2001 } },
            { "load msg: C_A -> 1", "load msg: S_B -> 2001" } },
        { "zero is skipped silently", { { "C_A", 1 }, { "C_ZERO", 0 } }, { { "C_A", 1 }, { "C_ZERO", 0 } },
            { "load msg: C_A -> 1" } },
        { "shared number keeps the name met first", { { "C_A", 7 }, { "C_B", 7 }, { "C_C", 8 } },
            { { "C_A", 7 }, { "C_B", 0 }, { "C_C", 8 } },
            { "load msg: C_A -> 7", "MsgMap::loadFromLua: '7' has duplicated name C_A and C_B.",
                "load msg: C_C -> 8" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture capture;
        MsgMap::singleton()->loadFromTable(c.table);
        for (const std::string& line : c.lines)
            EXPECT_EQ(capture.count(line), 1u) << line;
        // Catches lines nobody listed: the shared number case must give two "load msg:" lines and
        // one "duplicated" line, 3 in total.
        EXPECT_EQ(capture.count("load msg:") + capture.count("duplicated"), c.lines.size());
        for (const auto& entry : c.expected)
            EXPECT_EQ(MsgMap::singleton()->getMsgNumber(entry.first), entry.second) << entry.first;
    }
}

TEST_F(MsgMapTest, ReloadReplacesTheTableAndUnknownNamesGiveZero)
{
    engine::LogCapture capture;
    MsgMap::singleton()->loadFromTable({ { "C_OLD", 5 } });
    // Both tables use 5 on purpose. If the first load still occupied that number, C_NEW would be
    // refused as a duplicate and look up as 0.
    MsgMap::singleton()->loadFromTable({ { "C_NEW", 5 } });
    EXPECT_EQ(MsgMap::singleton()->getMsgNumber("C_NEW"), 5u);

    capture.clear();
    EXPECT_EQ(MsgMap::singleton()->getMsgNumber("C_OLD"), 0u);
    EXPECT_TRUE(capture.contains("(ERROR)"));
    EXPECT_TRUE(capture.contains("MsgMap::getMsgNumber: can't find msg 'C_OLD'"));

    // Level 10 is below the default error threshold.
    SetOutputMask(0xff000cccu);
    // The answer must not depend on the logging: the same failed lookup still gives 0 when its
    // message is filtered out.
    capture.clear();
    EXPECT_EQ(MsgMap::singleton()->getMsgNumber("C_OLD"), 0u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(MsgMapTest, LoadFromLuaCountsEveryNonzeroIntegerOfThe32Bits)
{
    testing_support::TempFolder folder;
    // Negative numbers wrap into 32 bits: -5 becomes 4294967296 - 5 = 4294967291. C_WIDE is one
    // above the largest unsigned value and C_LOW one below the smallest signed one, so both are
    // left out. The whole float 9.0 counts, 2.5 and the string '3' do not, and the integer key 12
    // is found under the name "12". The accepted numbers are all different, so the order in which
    // Lua walks the table has no effect.
    folder.write("msg.lua",
        "g_msg = { C_A = 7, C_NEG = -5, C_TOP = 4294967295, C_FLOAT = 2.5, C_WHOLE = 9.0, C_ZERO = 0, "
        "C_TEXT = '3', C_WIDE = 4294967296, C_LOW = -2147483649, [12] = 13 }");
    engine::LogCapture capture;
    ASSERT_TRUE(MsgMap::singleton()->loadFromLua("msg.lua", "g_msg"));
    struct Case {
        const char* name;
        unsigned number;
    };
    const Case cases[] = {
        { "C_A", 7 },
        { "C_NEG", 4294967291u },
        { "C_TOP", 4294967295u },
        { "C_FLOAT", 0 },
        { "C_WHOLE", 9 },
        { "C_ZERO", 0 },
        { "C_TEXT", 0 },
        { "C_WIDE", 0 },
        { "C_LOW", 0 },
        { "12", 13 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MsgMap::singleton()->getMsgNumber(c.name), c.number) << c.name;
    EXPECT_TRUE(capture.contains("load msg: C_NEG -> 4294967291"));
}

TEST_F(MsgMapTest, LoadFromLuaRefusesWhatIsNoTableAndKeepsTheOldOne)
{
    testing_support::TempFolder folder;
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        { "not a table", "g_msg = 5" },
        { "absent", "" },
        { "absent under strict globals",
            "setmetatable(_G, { __index = function(_, k) error('undeclared ' .. k) end })" },
        { "does not run", "error('broken')" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each case, so that finding 3 afterwards shows this very failure left
        // the table alone.
        MsgMap::singleton()->loadFromTable({ { "C_KEPT", 3 } });
        folder.write("msg.lua", c.script);
        EXPECT_FALSE(MsgMap::singleton()->loadFromLua("msg.lua", "g_msg"));
        EXPECT_EQ(MsgMap::singleton()->getMsgNumber("C_KEPT"), 3u);
    }
}

} // namespace
