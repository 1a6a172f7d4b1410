#include "src/control/DataCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/fileutils.h"
#include "engine/jni.h"
#include "engine/messagebox.h"
#include "mylib/common/encode.h"
#include "mylib/common/platformmgr.h"
#include "mylib/common/tools.h"
#include "src/control/GameController.h"
#include "src/model/world/Entity.h"
#include "src/model/world/MapTemplate.h"
#include "support/outputmask.h"
#include "support/tempfolder.h"

namespace
{

// A folder of test files searched before the shipped data, the English strings, and a shell that
// counts how often the game asked it to exit.
class DataCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok());
        engine::FileUtils::getInstance()->setSearchPaths({ folder.path(), VARIZERI_RES_DIR });
        ASSERT_TRUE(NewLocalStringMgr::singleton()->initWithFileName("data/string.csv", "-en"));
        engine::JniBridge::registerStaticMethod(kAppActivityClass, "exitApp", "()V", [this](const auto&) {
            ++exits;
            return engine::JniValue();
        });
        engine::MessageBoxRecorder::clear();
        gc = GameController::singleton();
    }

    void TearDown() override { engine::FileUtils::getInstance()->setSearchPaths({}); }

    static std::string codeOf(const std::string& bytes)
    {
        return Encode::generateCheckCode(bytes.data(), int(bytes.size()));
    }
    static std::size_t boxes() { return engine::MessageBoxRecorder::records().size(); }
    static void frames(int n) { engine::Director::getInstance()->runFrames(n); }

    testing_support::TempFolder folder { testing_support::TempFolder::kNoUse };
    testing_support::OutputMaskGuard quiet { 0 };
    GameController* gc = nullptr;
    int exits = 0;
};

// A group matches only when its code file holds exactly the code of its files joined in the listed
// order; a file that is missing adds nothing to the join.
TEST_F(DataCheckTest, AGroupMatchesOnlyItsExactCode)
{
    struct Case {
        const char* name;
        std::string a, b; // contents of the two files; "-" leaves the file out
        std::vector<std::string> order;
        std::string code; // "-" leaves the code file out
        bool matches;
    };
    const std::string good = codeOf("alphabeta");
    std::string upper = good;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const Case cases[] = {
        { "the code of the joined files", "alpha", "beta", { "a", "b" }, good, true },
        { "a trailing line end", "alpha", "beta", { "a", "b" }, good + "\n", false },
        { "upper-case digits", "alpha", "beta", { "a", "b" }, upper, false },
        { "no code file", "alpha", "beta", { "a", "b" }, "-", false },
        { "a data file missing", "alpha", "-", { "a", "b" }, good, false },
        { "a missing file counted as empty", "alpha", "-", { "a", "b" }, codeOf("alpha"), true },
        { "the contents swapped", "beta", "alpha", { "a", "b" }, good, false },
        { "the order swapped", "alpha", "beta", { "b", "a" }, good, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = StringWithFormat("case%d/", n++);
        if (c.a != "-")
            folder.write(dir + "a", c.a);
        if (c.b != "-")
            folder.write(dir + "b", c.b);
        if (c.code != "-")
            folder.write(dir + "code", c.code);
        std::vector<std::string> files;
        for (const std::string& file : c.order)
            files.push_back(dir + file);
        engine::MessageBoxRecorder::clear();
        gc->checkDataFiles(files, dir + "code");
        EXPECT_EQ(boxes(), c.matches ? 0u : 1u);
    }
}

// A mismatch warns at once, refuses every save from then on, and ends the game 2.5 s later through
// the plugin, whatever happens meanwhile.
TEST_F(DataCheckTest, AMismatchWarnsStopsSavingAndEndsTheGame)
{
    folder.write("t/a", "alpha");
    folder.write("t/code", codeOf("alpha"));
    gc->checkDataFiles({ "t/a" }, "t/code");
    frames(180);
    EXPECT_EQ(boxes(), 0u);
    EXPECT_FALSE(gc->getNoSave());
    EXPECT_EQ(exits, 0);

    folder.write("t/a", "alpha, changed");
    gc->checkDataFiles({ "t/a" }, "t/code");
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(
        engine::MessageBoxRecorder::records()[0].message, "The game data is damaged. Please install the game again.");
    EXPECT_EQ(engine::MessageBoxRecorder::records()[0].title, "Warning");
    EXPECT_TRUE(gc->getNoSave());
    frames(149);
    EXPECT_EQ(exits, 0);
    frames(1);
    EXPECT_EQ(exits, 1);
    frames(300);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(gc->getNoSave());
}

// The shipped data carries the code files the build writes: a data file changed without its code
// file being written again fails here (and at the game's start).
TEST_F(DataCheckTest, TheShippedDataMatchTheirCodeFiles)
{
    engine::FileUtils::getInstance()->setSearchPaths({ VARIZERI_RES_DIR });
    ASSERT_EQ(shippedDataGroups().size(), 4u);
    for (const DataFileGroup& group : shippedDataGroups()) {
        const std::string data = joinDataFiles(group.files);
        EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(group.codeFile), codeOf(data))
            << group.codeFile << " does not match its files; the build writes it again (make_checkcodes)";
    }
    gc->init();
    frames(180);
    EXPECT_EQ(boxes(), 0u);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(gc->getNoSave());
}

// Start-up checks the four groups and goes on whatever they show: each failing group has its own
// warning and its own end, and the game state is built meanwhile.
TEST_F(DataCheckTest, StartUpGoesOnAfterAFailedGroup)
{
    folder.write("data/drop.csv", "Drop groups\nID,DropGroup\n1,\"400001,1\"\n");
    folder.write("avatar/npc/code", std::string(32, '0'));
    gc->init();
    ASSERT_EQ(boxes(), 2u);
    EXPECT_TRUE(gc->getNoSave());
    EXPECT_NE(gc->getMyPlayer(), nullptr);
    EXPECT_NE(gc->getGameMap(), nullptr);
    EXPECT_NE(EntityMgr::singleton()->getTemplate<MapTemplate>(1001), nullptr);
    frames(150);
    EXPECT_EQ(exits, 2);
}

} // namespace
