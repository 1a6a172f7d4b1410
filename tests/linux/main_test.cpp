#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mylib/common/encode.h"
#include "mylib/common/stringutil.h"
#include "mylib/common/tools.h"
#include "server/LoopbackServer.h"
#include "support/tempfolder.h"

namespace
{

struct MainRun {
    std::string output; // both streams
    int status = -1;
};

// Runs the command-line program, as a user would, with the given arguments; from the folder when
// one is given.
MainRun runMain(const std::string& args, const std::string& from = std::string())
{
    MainRun run;
    const std::string command
        = (from.empty() ? "" : "cd '" + from + "' && ") + std::string(VARIZERI_MAIN_PATH) + " " + args + " 2>&1";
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
        std::string message;
    };
    // A table cut off in the middle of a row, as a copy that stopped early leaves it.
    const std::string cut = _folder.path() + "cut";
    fs::copy(shipped, cut, fs::copy_options::recursive);
    std::string monsters;
    ReadWholeFile((cut + "/data/monster.csv").c_str(), monsters);
    _folder.write("cut/data/monster.csv", monsters.substr(0, monsters.size() * 2 / 3));
    // A word where a table holds a number.
    const std::string worded = _folder.path() + "worded";
    fs::copy(shipped, worded, fs::copy_options::recursive);
    std::string rows;
    ReadWholeFile((worded + "/data/monster.csv").c_str(), rows);
    const std::string row = "1001,monster_1001,0,1,0.8,";
    ASSERT_NE(rows.find(row), std::string::npos);
    rows.replace(rows.find(row), row.size(), "1001,monster_1001,0,1,lots,");
    _folder.write("worded/data/monster.csv", rows);
    // A file where the writable folder or the pictures folder belongs.
    _folder.write("taken", "a file\n");
    const std::string taken = _folder.path() + "taken";
    // Settings that are no settings file.
    const std::string garbled = _folder.path() + "garbled";
    fs::copy(shipped, garbled, fs::copy_options::recursive);
    _folder.write("garbled/settings.ini", std::string("\x7f" "ELF\0\0 binary", 12));
    const Case cases[] = {
        { "no resource folder", "--res " + _folder.path() + "absent", 1, "no resource folder at" },
        { "a word in a number column", "--res " + worded, 1,
            "could not be loaded: data/monster.csv line 3 column 'Life'" },
        { "a writable folder that cannot be made", "--res " + shipped + " --writable " + taken + "/w", 1,
            "the writable folder '" + taken + "/w' cannot be made" },
        // A folder of a file system where nothing can be made, whoever runs the game.
        { "a writable folder where nothing can be written", "--res " + shipped + " --writable /proc/self", 1,
            "the writable folder '/proc/self' cannot be written" },
        { "a pictures folder that cannot be made", "--res " + shipped + " --pictures " + taken + "/p", 3,
            "the pictures folder '" + taken + "/p' cannot be made" },
        { "garbled settings", "--res " + garbled, 1, "settings.ini' is no settings file" },
        { "a table cut short", "--res " + cut, 1, "could not be loaded: data/monster.csv line " },
        { "a folder without data", "--res " + _folder.path() + "empty", 1,
            "lacks game data: script/uni/msgnumber.lua" },
        { "a table that does not load", "--res " + broken, 1, "could not be loaded: data/trap.csv" },
        { "an unknown floor", "--res " + shipped + " --map 99", 2, "--map 99 names no floor of data/map.csv" },
        { "an unknown option", "--res " + shipped + " --fast", 2, "unknown option '--fast'" },
        { "a missing value", "--res " + shipped + " --seed", 2, "--seed needs a value" },
        { "a malformed number", "--res " + shipped + " --frames 12x", 2, "--frames wants a whole number" },
        { "a negative number", "--res " + shipped + " --seed -1", 2, "--seed wants a whole number" },
        { "floor 0", "--res " + shipped + " --map 0", 2, "--map wants a whole number from 1" },
        { "an unknown language", "--res " + shipped + " --lang -de", 2, "--lang wants -zhs, -zht, -jp, -kr or -en" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MainRun run = runMain(writable() + " " + c.args);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The message is the last line.
        const std::size_t last = run.output.size() < 2 ? std::string::npos : run.output.rfind('\n', run.output.size() - 2);
        EXPECT_NE(run.output.substr(last == std::string::npos ? 0 : last + 1).find(c.message), std::string::npos)
            << run.output;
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
    EXPECT_NE(run.output.find("do not match their check codes: avatar/npc/code\n"), std::string::npos) << run.output;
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

// The drops of the automatic player's floor are shown as the bag shows them, in the language the
// command line asks for: the item's name, count and quality, then its description lines; the run's
// record follows the play.
TEST_F(MainJobTest, DropsShowAsItemsWithTheirDescriptions)
{
    const MainRun run = runMain(std::string("--res ") + VARIZERI_RES_DIR + writable() + " --lang -kr");
    ASSERT_EQ(run.status, 0) << run.output;
    // In the language asked for: the messages and the names of what drops.
    EXPECT_NE(run.output.find("language -kr: app_name = VARizeri, code 200 = 가방이 가득 찼습니다"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(", reason 15 몬스터 처치\n"), std::string::npos) << run.output;
    auto korean = [](const std::string& line) {
        unsigned pos = 0;
        for (int c = GetNextUTF8Character(line, 0, &pos); c != kInvalidUTF8Character;
             c = GetNextUTF8Character(line, pos, &pos)) {
            if (c >= 0xac00 && c <= 0xd7a3)
                return true;
        }
        return false;
    };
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
        EXPECT_TRUE(korean(all[i])) << all[i];
        EXPECT_TRUE(korean(all[i + 1])) << all[i + 1];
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
        // The mail whose gift was taken is not listed again.
        EXPECT_NE(main.output.find(run == 0 ? "server: mail list: r=0, 2 mails" : "server: mail list: r=0, 1 mails"),
            std::string::npos)
            << main.output;
        if (run == 0)
            // The new player starts with the gold the start screen gives it.
            EXPECT_NE(main.output.find("  its gift taken: r=0, gold 500 to 1500"), std::string::npos) << main.output;
        // Back in town the commands are answered and the server confirms the reports as they arrive.
        for (const char* line : { "town: strengthen: answer 0", "town: remould: answer 0", "town: recast: answer 0",
                 "town: inlay: answer 0", "town: forge: answer 0", "town: break up: answer 0", "town: buy: answer 0",
                 "town: sell: answer 0", "town: to the warehouse: answer 0", "town: learn a skill: answer 0",
                 "town: feed the pet: answer 0", "  server: S_INTENSIFY_EQUIP answered r=0",
                 "  server: S_LEAVE_GAME answered r=0", "town: the hero left the game" })
            EXPECT_NE(main.output.find(line), std::string::npos) << line << "\n" << main.output;
        EXPECT_NE(main.output.find("\ndone\n"), std::string::npos) << main.output;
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

// A run at the lowest log threshold logs no failed check and no missing animation: the hero goes
// only for monsters its walk ends beside, the fight picture starts beside its monster, and no skill
// is started while the hero's own blow may end the enemy before the skill's blow comes. These two
// seeds once met a walled-in monster and a skill aimed at a monster already dead.
TEST_F(MainJobTest, ARunAtTheLowestLogThresholdLogsNoFailedCheck)
{
    for (const char* seed : { "7", "10" }) {
        SCOPED_TRACE(std::string("seed ") + seed);
        const MainRun run
            = runMain(std::string("--res ") + VARIZERI_RES_DIR + writable() + seed + " --log 0 --seed " + seed);
        ASSERT_EQ(run.status, 0) << run.output;
        for (const char* line : { "check failed", "no spine", "has no animation" })
            EXPECT_EQ(countOf(run.output, line), 0u) << line;
    }
}

} // namespace

namespace
{

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& fragment)
{
    return text.find(fragment) != std::string::npos;
}

std::string fileText(const std::string& path)
{
    std::string text;
    ReadWholeFile(path.c_str(), text);
    return text;
}

struct Summary {
    int floors = -1;
    int kills = -1;
    int level = -1;
    int gold = -1;
    int written = -1;
    int tried = -1;
};

Summary summaryOf(const std::string& output)
{
    Summary s;
    const std::size_t at = output.rfind("\nsummary: ");
    if (at != std::string::npos)
        std::sscanf(output.c_str() + at + 1,
            "summary: floors cleared %d, kills %d, level %d, gold %d, saves written %d of %d", &s.floors, &s.kills,
            &s.level, &s.gold, &s.written, &s.tried);
    return s;
}

// The main job as the README runs it: from a root that holds res and server as the repository
// does, with the folders given relative to it. The second run goes on from the first one's save,
// and --new starts over after copying the save aside.
TEST_F(MainJobTest, TheReadmeCommandGoesOnFromItsSaveOnTheNextRun)
{
    const std::string root = _folder.path() + "root/";
    fs::create_directories(root);
    const std::string shipped = VARIZERI_RES_DIR;
    fs::create_directory_symlink(shipped.substr(0, shipped.size() - 1), root + "res");
    fs::create_directory_symlink(std::string(VARIZERI_SOURCE_DIR) + "server", root + "server");
    const std::string readme = "--res res --writable writable --frames 5";
    const std::string saves = root + "writable/";

    const MainRun first = runMain(readme, root);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_TRUE(contains(first.output, "writable folder '" + saves + "'")) << first.output;
    EXPECT_TRUE(contains(first.output, "save: no save yet, a new game")) << first.output;
    EXPECT_TRUE(contains(first.output, "  save: started again from the tower save: floor 1001")) << first.output;
    EXPECT_TRUE(contains(first.output, "\nrun floor 2: ")) << first.output;
    const Summary played = summaryOf(first.output);
    EXPECT_GE(played.floors, 2) << first.output;
    EXPECT_GT(played.kills, 0) << first.output;
    EXPECT_GT(played.gold, 0) << first.output;
    EXPECT_GT(played.tried, 0) << first.output;
    EXPECT_EQ(played.written, played.tried) << first.output;
    EXPECT_EQ(first.output.substr(first.output.size() - 5), "done\n");
    // The default log level keeps the debug lines off the terminal.
    for (const char* debug : { "veil on, mask(", "veil off, mask(", "static method not found", "floor range: (" })
        EXPECT_FALSE(contains(first.output, debug)) << debug;
    // Requests and replies are debug lines too, a first run is no error, and every log line has its
    // level.
    EXPECT_FALSE(std::regex_search(first.output, std::regex("(send|recv)\\[[0-9]+\\]: "))) << first.output;
    for (const char* quiet : { "load game failed: no save", "\nstate: ", "\n>>>>", "\n更新" })
        EXPECT_FALSE(contains(first.output, quiet)) << quiet;
    const std::string saved = fileText(saves + "game.sav");
    ASSERT_FALSE(saved.empty());
    EXPECT_FALSE(fs::exists(shipped + "writable"));

    // A save that a kill interrupted left its temporary file; the next start removes it, and only it.
    _folder.write("root/writable/game.sav.tmp-Ab12Cd", "{\"half");
    _folder.write("root/writable/notes.tmp-Ab12Cd", "mine");
    const MainRun second = runMain(readme + " --pictures pictures", root);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_TRUE(contains(second.output, "picture: the wait veil written")) << second.output;
    EXPECT_TRUE(contains(second.output, "pictures: 3 of the game scene (start, hub, message box)")) << second.output;
    // Pictures are numbered in the order the run shows them.
    for (const char* name : { "-ui-login.png", "-ui-main.png", "-ui-window-1-1.png", "-ui-camp.png", "-ui-camp-bubble.png",
             "-ui-dlc.png", "-ui-dialog-1.png", "-wait-veil.png", "-tower-fight.png" }) {
        bool found = false;
        for (const auto& entry : fs::directory_iterator(root + "pictures"))
            found |= entry.path().filename().string().size() == 3 + std::strlen(name)
                && entry.path().filename().string().substr(3) == name && fs::file_size(entry.path()) > 0;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_TRUE(contains(second.output, "picture: the floor with the hero in a fight written")) << second.output;
    EXPECT_TRUE(contains(
        second.output, StringWithFormat("): 'Varizeri', level %d, %d gold, highest floor ", played.level, played.gold)))
        << second.output;
    EXPECT_FALSE(contains(second.output, "a new game")) << second.output;
    EXPECT_FALSE(fs::exists(saves + "game.sav.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(saves + "notes.tmp-Ab12Cd"));
    EXPECT_GE(summaryOf(second.output).level, played.level) << second.output;

    const std::string before = fileText(saves + "game.sav");
    const MainRun fresh = runMain(readme + " --new", root);
    ASSERT_EQ(fresh.status, 0) << fresh.output;
    EXPECT_TRUE(contains(fresh.output, "save: a new game; kept aside: game.sav.old-1")) << fresh.output;
    EXPECT_EQ(fileText(saves + "game.sav.old-1"), before);
    EXPECT_EQ(summaryOf(fresh.output).level, played.level) << fresh.output;
    for (const auto& entry : fs::directory_iterator(saves))
        EXPECT_FALSE(contains(entry.path().filename().string(), ".newer-")) << entry.path();
}

// Both programs say how they are called; nothing is run.
TEST_F(MainJobTest, BothProgramsAnswerHelp)
{
    struct Case {
        std::string program;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        { VARIZERI_MAIN_PATH, { "--res DIR", "--writable DIR", "--new", "--frames N", "--log N", "Exit status" } },
        { VARIZERI_SERVER_BIN, { "--res DIR", "--data DIR", "--port N", "--database FILE" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        FILE* pipe = popen((c.program + " --help 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int raw = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output;
        EXPECT_EQ(output.rfind("usage: ", 0), 0u) << output;
        for (const std::string& option : c.options)
            EXPECT_TRUE(contains(output, option)) << option;
        EXPECT_FALSE(contains(output, "listening")) << output;
    }
}

// A step that fails does not end in "done": the summary is followed by one line that names every
// failed step, and the status is 3. Nothing goes to the configured server address while the program
// starts its own.
TEST_F(MainJobTest, AFailedStepEndsTheRunWithItsNameAndStatus3)
{
    const std::string res = _folder.path() + "alone/res";
    fs::create_directories(res);
    fs::copy(VARIZERI_RES_DIR, res, fs::copy_options::recursive);
    testing_support::LoopbackServer configured;
    std::string settings = fileText(res + "/settings.ini");
    const std::string address = "address=http://127.0.0.1:18080/ZIVodivo/index.php";
    const std::size_t at = settings.find(address);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        settings.replace(at, address.size(), "address=" + configured.url());
    _folder.write("alone/res/settings.ini", settings);
    // Folders in the saves' places: no save can be written.
    fs::create_directories(_folder.path() + "writable/game.sav");
    fs::create_directories(_folder.path() + "writable/tower.sav");

    const MainRun run = runMain("--res " + res + writable() + " --frames 5 --log 0");
    EXPECT_EQ(run.status, 3) << run.output;
    // The lowest threshold shows the debug lines too, with their level.
    EXPECT_TRUE(std::regex_search(run.output, std::regex("\n\\(DEBUG\\)\\[[^\\]]*\\] veil on, mask\\(256\\)")))
        << run.output;
    EXPECT_TRUE(contains(
        run.output, "save file: writing failed for '" + _folder.path() + "writable/game.sav' (Is a directory)"))
        << run.output;
    const Summary summary = summaryOf(run.output);
    EXPECT_GT(summary.tried, 0) << run.output;
    EXPECT_EQ(summary.written, 0) << run.output;
    const std::size_t last = run.output.rfind("varizeri: failed: ");
    ASSERT_NE(last, std::string::npos) << run.output;
    const std::string failed = run.output.substr(last);
    EXPECT_TRUE(contains(failed, "the server data of '" + _folder.path() + "alone/server/data/' did not load"))
        << failed;
    EXPECT_TRUE(contains(failed, "the tower run could not start again from its save")) << failed;
    EXPECT_TRUE(contains(failed, "every save failed")) << failed;
    EXPECT_EQ(countOf(run.output, "varizeri: "), 1u) << run.output;
    EXPECT_FALSE(contains(run.output, "\ndone\n")) << run.output;
    EXPECT_TRUE(configured.requests().empty());
}

} // namespace

namespace
{

// A server that answers every request with a refusal: the game never gets a role, so the town's
// strengthenings are never confirmed, and that step ends the run with its name and status 3.
TEST_F(MainJobTest, TownReportsNobodyConfirmsEndTheRunWithStatus3)
{
    testing_support::LoopbackServer refusing([](const httplib::Request&, httplib::Response& response) {
        const std::string body = "{\"r\":9}";
        response.set_content(Encode::generateCheckCodeForURL(body.data(), int(body.size())) + body, "text/plain");
    });
    const std::string res = _folder.path() + "refused/res";
    fs::create_directories(res);
    fs::copy(VARIZERI_RES_DIR, res, fs::copy_options::recursive);
    std::string settings = fileText(res + "/settings.ini");
    const std::size_t at = settings.find("\nserver=\n");
    ASSERT_NE(at, std::string::npos);
    settings.replace(at, 9, "\nserver=" + refusing.url() + "\n");
    _folder.write("refused/res/settings.ini", settings);

    const MainRun run = runMain("--res " + res + writable() + " --frames 5");
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_TRUE(contains(run.output, "town: strengthen: answer 0")) << run.output;
    const std::size_t last = run.output.rfind("varizeri: failed: ");
    ASSERT_NE(last, std::string::npos) << run.output;
    EXPECT_TRUE(contains(run.output.substr(last), "the server confirmed no strengthening")) << run.output;
    EXPECT_FALSE(refusing.requests().empty());
}

} // namespace

namespace
{

// A layout missing from the resource folder or cut short, met on a played save: each step that
// shows it fails with its name and the run ends with status 3; nothing that follows crashes.
TEST_F(MainJobTest, AMissingOrCutLayoutFailsTheStepsThatShowIt)
{
    const std::string shipped = VARIZERI_RES_DIR;
    const MainRun played = runMain("--res " + shipped + writable() + " --frames 5");
    ASSERT_EQ(played.status, 0) << played.output;
    const std::string camp = fileText(shipped + "ccb/ui/camp.json");
    ASSERT_FALSE(camp.empty());
    struct Case {
        const char* name;
        bool cut;
    };
    for (const Case& c : { Case { "missing", false }, Case { "cut", true } }) {
        SCOPED_TRACE(c.name);
        const std::string root = _folder.path() + c.name + "/";
        fs::create_directories(root + "res");
        fs::copy(shipped, root + "res", fs::copy_options::recursive);
        fs::create_directory_symlink(std::string(VARIZERI_SOURCE_DIR) + "server", root + "server");
        if (c.cut)
            _folder.write(std::string(c.name) + "/res/ccb/ui/camp.json", camp.substr(0, camp.size() / 2));
        else
            fs::remove(root + "res/ccb/ui/camp.json");

        const MainRun run = runMain("--res " + root + "res" + writable() + " --frames 5");
        EXPECT_EQ(run.status, 3) << run.output;
        const std::size_t last = run.output.rfind("varizeri: failed: ");
        ASSERT_NE(last, std::string::npos) << run.output;
        const std::string failed = run.output.substr(last);
        EXPECT_TRUE(contains(failed, "the camp did not show")) << failed;
        EXPECT_EQ(failed.find('\n'), failed.size() - 1) << failed;
    }
}

} // namespace
