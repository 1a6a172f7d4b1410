#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempfolder.h"

namespace
{

struct MainRun {
    std::string output; // both streams
    int status = -1;
};

// Runs the command-line program, as a user would, with the given arguments.
MainRun runMain(const std::string& args)
{
    MainRun run;
    const std::string command = std::string(VARIZERI_MAIN_PATH) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

std::size_t countOf(const std::string& text, const std::string& fragment)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

class MainJobTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(_folder.ok()); }

    std::string writable() const { return " --writable " + _folder.path() + "writable"; }

    testing_support::TempFolder _folder { testing_support::TempFolder::kNoUse };
};

// Nothing is played when the data or the command line is wrong: one message says why, and the
// status tells a data failure (1) from a command line that names nothing (2).
TEST_F(MainJobTest, AFailureStopsWithOneMessageAndItsStatus)
{
    namespace fs = std::filesystem;
    const std::string shipped = VARIZERI_RES_DIR;
    const std::string broken = _folder.path() + "broken";
    fs::copy(shipped, broken, fs::copy_options::recursive);
    _folder.write("broken/data/trap.csv", "Traps\n");
    fs::create_directories(_folder.path() + "empty");

    struct Case {
        const char* name;
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        { "no resource folder", "--res " + _folder.path() + "absent", 1, "no resource folder at" },
        { "a folder without data", "--res " + _folder.path() + "empty", 1,
            "lacks game data: script/uni/msgnumber.lua" },
        { "a table that does not load", "--res " + broken, 1, "could not be loaded: data/trap.csv" },
        { "an unknown floor", "--res " + shipped + " --map 99", 2, "--map 99 names no floor of data/map.csv" },
        { "an unknown option", "--res " + shipped + " --fast", 2, "unknown option '--fast'" },
        { "a missing value", "--res " + shipped + " --seed", 2, "--seed needs a value" },
        { "a malformed number", "--res " + shipped + " --frames 12x", 2, "--frames wants a whole number" },
        { "a negative number", "--res " + shipped + " --seed -1", 2, "--seed wants a whole number" },
        { "floor 0", "--res " + shipped + " --map 0", 2, "--map wants a whole number from 1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MainRun run = runMain(writable() + " " + c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(countOf(run.output, "varizeri: "), 1u) << run.output;
        EXPECT_EQ(run.output.find("automatic player"), std::string::npos) << run.output;
    }
}

// Shipped data that no longer match their check codes show the warning at start-up; the game ends
// 2.5 s later through the shell, and nothing is played.
TEST_F(MainJobTest, DataThatFailTheirCheckEndTheGame)
{
    namespace fs = std::filesystem;
    const std::string changed = _folder.path() + "changed";
    fs::copy(VARIZERI_RES_DIR, changed, fs::copy_options::recursive);
    _folder.write("changed/avatar/npc/code", std::string(32, '0'));

    const MainRun run = runMain("--res " + changed + writable());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(countOf(run.output, "MessageBox: "), 1u) << run.output;
    EXPECT_NE(run.output.find("data files do not match 'avatar/npc/code'"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("shell: the game asked to exit"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("do not match their check codes"), std::string::npos) << run.output;
    EXPECT_EQ(countOf(run.output, "varizeri: "), 1u) << run.output;
    EXPECT_EQ(run.output.find("automatic player"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(_folder.path() + "writable/game.sav"));
}

// The play log of the automatic player shows what happens after the floor is cleared, in order:
// each opening, then the walk and the arrival on the exit, with their own times.
TEST_F(MainJobTest, ThePlayLogTellsEachStepAtItsTime)
{
    const MainRun run = runMain(std::string("--res ") + VARIZERI_RES_DIR + writable());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("data checks: the four groups match their check codes"), std::string::npos);

    struct Step {
        float time;
        std::string what;
    };
    std::vector<Step> steps;
    // The single floor's play, before the tower run that follows it.
    const std::size_t start = run.output.find("automatic player");
    std::istringstream lines(run.output.substr(start, run.output.find("tower run from") - start));
    for (std::string line; std::getline(lines, line);) {
        float time = 0.0f;
        char what[64] = {};
        if (std::sscanf(line.c_str(), " t=%fs %63[^:]", &time, what) == 2)
            steps.push_back({ time, what });
    }
    auto first = [&](const std::string& what) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].what == what)
                return int(i);
        }
        return -1;
    };
    auto last = [&](const std::string& what) {
        for (std::size_t i = steps.size(); i-- > 0;) {
            if (steps[i].what == what)
                return int(i);
        }
        return -1;
    };
    const int lastKill = last("kill");
    const int cleared = first("floor cleared");
    const int firstOpen = first("open");
    const int lastOpen = last("open");
    const int walk = first("walk");
    const int arrival = first("arrival");
    ASSERT_GE(lastKill, 0) << run.output;
    ASSERT_GT(cleared, lastKill) << run.output;
    ASSERT_GT(firstOpen, cleared) << run.output;
    ASSERT_GT(walk, lastOpen) << run.output;
    ASSERT_EQ(arrival, int(steps.size()) - 1) << run.output;
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_GE(steps[i].time, steps[i - 1].time) << steps[i].what;
    EXPECT_GT(steps[firstOpen].time, steps[cleared].time);
    EXPECT_GT(steps[lastOpen].time, steps[firstOpen].time);
    EXPECT_GT(steps[walk].time, steps[lastOpen].time);
    EXPECT_GT(steps[arrival].time, steps[walk].time);
}

} // namespace

namespace
{

// The drops of the automatic player's floor are shown as the bag shows them: the item's name, count
// and quality, then its description lines; the run's record follows the play.
TEST_F(MainJobTest, DropsShowAsItemsWithTheirDescriptions)
{
    const MainRun run = runMain(std::string("--res ") + VARIZERI_RES_DIR + writable());
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream lines(run.output.substr(run.output.find("automatic player")));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    int shown = 0;
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        const bool item = all[i].find(" x") != std::string::npos && all[i].find(" (quality ") != std::string::npos;
        if (!item || (all[i].find("pick-up: ") == std::string::npos && all[i].rfind("      ", 0) != 0))
            continue;
        EXPECT_EQ(all[i + 1].rfind("        ", 0), 0u) << all[i];
        EXPECT_GT(all[i + 1].size(), 8u) << all[i];
        ++shown;
    }
    EXPECT_GT(shown, 0) << run.output;
    EXPECT_NE(run.output.find("\nrun record: "), std::string::npos) << run.output;
}

} // namespace

namespace
{

// Without a configured server the program starts its own on loopback and talks to it as the
// game would; a second run in the same writable folder is still the same role.
TEST_F(MainJobTest, TalksToAServerOfItsOwnAsItsRole)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const MainRun main = runMain(std::string("--res ") + VARIZERI_RES_DIR + writable());
        ASSERT_EQ(main.status, 0) << main.output;
        EXPECT_NE(main.output.find("server: embedded game server on http://127.0.0.1:"), std::string::npos)
            << main.output;
        EXPECT_NE(
            main.output.find("server: account check of user 'linux-player' (channel linux): r=0"), std::string::npos)
            << main.output;
        EXPECT_NE(main.output.find(": r=0, role 1; check list r=0"), std::string::npos) << main.output;
        EXPECT_NE(main.output.find(") sent up: r=0"), std::string::npos) << main.output;
        EXPECT_NE(main.output.find("server: mail list: r=0, 2 mails"), std::string::npos) << main.output;
    }
}

} // namespace

namespace
{

// The tower run goes floor after floor, each to its exit or to the point where it is given up,
// saving the tower after each floor and starting again from that save after the first; it ends
// with the way back to town that the controller answers and the tower screen hears, and the main
// save.
TEST_F(MainJobTest, ATowerRunEndsWithTheWayBackToTown)
{
    const MainRun run = runMain(std::string("--res ") + VARIZERI_RES_DIR + writable());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::size_t start = run.output.find("tower run from floor 1001");
    ASSERT_NE(start, std::string::npos) << run.output;
    std::istringstream lines(run.output.substr(start));
    int floors = 0;
    int ends = 0;
    int way = -1;
    int answer = -1;
    int heard = -2;
    for (std::string line; std::getline(lines, line);) {
        floors += line.rfind("run floor ", 0) == 0 ? 1 : 0;
        ends += line.find("  exit of map ") == 0 || line.find("given up") != std::string::npos ? 1 : 0;
        std::sscanf(line.c_str(), "return to town by way %d: answer %d", &way, &answer);
        std::sscanf(line.c_str(), "  the tower screen hears: leave the tower by way %d", &heard);
    }
    EXPECT_GE(floors, 1) << run.output;
    EXPECT_EQ(ends, floors) << run.output;
    EXPECT_TRUE(way == 1 || way == 2 || way == 4) << run.output;
    EXPECT_EQ(answer, 0) << run.output;
    EXPECT_EQ(heard, way) << run.output;
    const std::string tail = run.output.substr(start);
    EXPECT_NE(tail.find("  save: tower save after map 1001 written"), std::string::npos) << run.output;
    EXPECT_NE(tail.find("  save: started again from the tower save: floor 1001"), std::string::npos) << run.output;
    EXPECT_NE(tail.find("save: main save written"), std::string::npos) << run.output;
}

} // namespace
