/*
 * Checks how a trap template is read from a table row: the layer word, the list of cells, the
 * appear list, the rate and the file name. Most tests build one row in memory with a shared helper
 * and change single cells of it; the last one loads the real trap table through EntityMgr and
 * checks ranges instead of exact values. Refusals are verified through the captured log as well as
 * the result, so the fixture sets up the capture before each test and takes it down after the
 * manager is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/fileutils.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/value.h"
#include "mylib/common/output.h"
#include "src/model/world/Entity.h"
#include "src/model/world/TrapTemplate.h"

namespace
{

class TrapTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _saved_mask = GetOutputMask();
        SetOutputMask(0xff000000u);
        _log = std::make_unique<engine::LogCapture>();
    }

    // The manager and the pooled rows are dropped while the log is still captured, and the saved
    // mask is restored last.
    void TearDown() override
    {
        EntityMgr::destroySingleton();
        engine::AutoreleasePool::getInstance()->clear();
        _log.reset();
        SetOutputMask(_saved_mask);
    }

    // Builds a row that has a valid id and name, so a test fails only on the cells it chooses.
    // Position and Appear are present but empty unless given.
    static engine::Dictionary* row(
        const std::string& layer, const std::string& position = "", const std::string& appear = "")
    {
        engine::Dictionary* data = engine::Dictionary::create();
        data->setString("ID", "31");
        data->setString("Name", "spike_plate");
        data->setString("Layer", layer);
        data->setString("Position", position);
        data->setString("Appear", appear);
        return data;
    }

    std::unique_ptr<engine::LogCapture> _log;
    uint32_t _saved_mask = 0;
};

TEST_F(TrapTemplateTest, LayerMustBeOneOfTheThreeWords)
{
    struct Case {
        const char* text;
        bool accepted;
        TowerLayer layer;
    };
    // The match is exact in case and length: "Unit" and "units" are refused. A refused row leaves
    // the layer at its default, the tile layer. The "%s%n" row shows that cell text reaches the
    // log unchanged and is not taken as a format.
    const Case cases[] = {
        { "tile", true, TOWER_LAYER_TILE },
        { "orna", true, TOWER_LAYER_ORNA },
        { "unit", true, TOWER_LAYER_UNIT },
        { "Unit", false, TOWER_LAYER_TILE },
        { "units", false, TOWER_LAYER_TILE },
        { "", false, TOWER_LAYER_TILE },
        { "%s%n", false, TOWER_LAYER_TILE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        _log->clear();
        TrapTemplate trap;
        EXPECT_EQ(trap.initWithDataLine(row(c.text, "0,0,0", "0,0,0")), c.accepted);
        EXPECT_EQ(trap.getLayer(), c.layer);
        if (!c.accepted) {
            EXPECT_TRUE(_log->contains(std::string("init trap '31': unknown layer '") + c.text + "'."));
            EXPECT_TRUE(trap.getCells().empty()) << "nothing else is read";
            EXPECT_TRUE(trap.getFileName().empty());
        }
    }
}

TEST_F(TrapTemplateTest, RowWithoutIdIsRefusedWithTheBaseCheck)
{
    // The layer is a valid word, so the absent id is the only reason left for refusing this row.
    engine::Dictionary* data = row("tile");
    data->removeObjectForKey("ID");
    TrapTemplate trap;
    EXPECT_FALSE(trap.initWithDataLine(data));
    EXPECT_TRUE(_log->contains("check failed: Super::initWithDataLine(data)"));
    EXPECT_TRUE(_log->contains("file: 'src/model/TrapTemplate'"));
}

TEST_F(TrapTemplateTest, CellsAppearRateAndFileName)
{
    // Semicolons separate cells and commas separate column, row and mark. Numbers left out count
    // as 0, so "2" becomes { 2, 0, 0 }. An appear entry is column, row and delay. Percent is
    // divided by 100: 25 gives a rate of 0.25.
    engine::Dictionary* data = row("orna", "0,0,0;1,0,0;2", "0,0,0.5");
    data->setString("Percent", "25");
    data->setString("Period", "3.5");
    TrapTemplate trap;
    ASSERT_TRUE(trap.initWithDataLine(data));
    EXPECT_EQ(trap.getID(), 31u);
    EXPECT_FLOAT_EQ(trap.getRate(), 0.25f);
    EXPECT_FLOAT_EQ(trap.getPeriod(), 3.5f);
    EXPECT_EQ(trap.getFileName(), "ccb/tower/spike_plate");

    std::vector<std::vector<int>> cells;
    trap.forEachCell([&](const TrapCell& cell) {
        cells.push_back({ cell.col, cell.row, cell.mark });
        return true;
    });
    EXPECT_EQ(cells, (std::vector<std::vector<int>> { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } }));
    int visited = 0;
    // The visitor answers true for the first cell and false for the second, so the third is not
    // visited.
    trap.forEachCell([&](const TrapCell&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2);

    ASSERT_EQ(trap.getAppear().size(), 1u);
    EXPECT_EQ(trap.getAppear()[0].col, 0);
    EXPECT_EQ(trap.getAppear()[0].row, 0);
    EXPECT_FLOAT_EQ(trap.getAppear()[0].delay, 0.5f);

    // With Percent unset and Appear empty the row is still accepted. A negative column is kept as
    // written.
    TrapTemplate bare;
    ASSERT_TRUE(bare.initWithDataLine(row("unit", "-1,2,3")));
    EXPECT_FLOAT_EQ(bare.getRate(), 0.0f) << "no Percent: never placed";
    EXPECT_TRUE(bare.getAppear().empty());
    ASSERT_EQ(bare.getCells().size(), 1u);
    EXPECT_EQ(bare.getCells()[0].col, -1);
    EXPECT_EQ(bare.getCells()[0].mark, 3);
    EXPECT_TRUE(bare.isTypeOf("TrapTemplate"));
    EXPECT_TRUE(bare.isTypeOf("Template"));
    EXPECT_FALSE(bare.isTypeOf("trapTemplate"));
}

TEST_F(TrapTemplateTest, ShippedTableLoadsEveryRow)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({ VARIZERI_RES_DIR });
    EntityMgr* mgr = EntityMgr::singleton();
    bool loaded = mgr->initTemplatesWithFile<TrapTemplate>("data/trap.csv", nullptr);
    // The search paths are shared by the whole process, so they are restored before the first
    // assertion that could leave the test early.
    files->setSearchPaths(saved);

    ASSERT_TRUE(loaded);
    EXPECT_FALSE(_log->contains("can't read line"));
    // A lower bound lets the table grow without breaking the test.
    EXPECT_GE(mgr->getTemplates("TrapTemplate").size(), 3u);
    mgr->forEachTemplateWithType<TrapTemplate>([](TrapTemplate* trap) {
        SCOPED_TRACE(trap->getID());
        EXPECT_GT(trap->getRate(), 0.0f);
        EXPECT_LE(trap->getRate(), 1.0f);
        EXPECT_GT(trap->getPeriod(), 0.0f);
        EXPECT_FALSE(trap->getCells().empty());
        EXPECT_FALSE(trap->getAppear().empty());
        return true;
    });
}

} // namespace
