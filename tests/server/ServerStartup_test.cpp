// The server program's start: settings it cannot read, numbers that are not whole or out of range
// and a data folder that does not load each stop it before it serves, with a line naming what is
// wrong; without settings it starts on the defaults and says so. Each case runs the program as a
// process of its own.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tempfolder.h"

namespace
{

// The -1 also stands for a program ended by a signal and for a run whose pipe could not be made,
// so a test that expects a serving program has to look at the output too.
struct ServerRun {
    int status = -1; // the exit status; -1 when the program was still serving and was killed
    std::string output; // what it wrote on its standard output and error
};

// Runs the program with the arguments until it ends or says it listens (20 s at most).
ServerRun RunServer(const std::vector<std::string>& arguments, const std::string& folder)
{
    std::vector<std::string> all { VARIZERI_SERVER_BIN };
    all.insert(all.end(), arguments.begin(), arguments.end());
    // execv wants a list of char pointers closed by a null pointer. The pointers lead into the
    // strings of `all`, which must not change from here on. An empty argument works as well, since
    // a[0] of an empty string is its terminating zero.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    int out[2];
    ServerRun run;
    if (::pipe(out) != 0)
        return run;
    const pid_t pid = ::fork();
    // The child sends both outputs into the pipe and leaves through _exit on failure, so that the
    // test program's buffers and exit handlers are not run a second time. The codes 126 and 127
    // differ from the 1 and 2 that the tests expect of the server.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        // Files the program makes under relative names land in the test's folder. The program's
        // own path is looked up after this change, so a relative one would be searched from there.
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool ended = false;
    // The search runs over all the output so far, because the words may arrive split over two
    // reads.
    while (std::chrono::steady_clock::now() < deadline && run.output.find("listening on") == std::string::npos) {
        pollfd wait { out[0], POLLIN, 0 };
        // Waiting 100 ms at a time lets the loop look at the deadline even when the program stays
        // silent.
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // A read of 0 bytes means that no write end of the pipe is open any more. That can only
        // happen because the parent closed its own copy above; otherwise a program that had ended
        // would look like one still serving.
        if (n <= 0) {
            ended = true;
            break;
        }
        run.output.append(buffer, std::size_t(n));
    }
    ::close(out[0]);
    // A program that listens or has used up its time does not end by itself, and without the kill
    // the waitpid below would block.
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ServerStartupTest : public ::testing::Test
{
protected:
    // The order matters: the tests replace the resource folder at index 1 and the data folder at
    // index 3. Further arguments go to the end, so these places stay the same.
    std::vector<std::string> arguments(const std::vector<std::string>& more) const
    {
        std::vector<std::string> all { "--res", VARIZERI_RES_DIR, "--data",
            std::string(VARIZERI_SOURCE_DIR) + "server/data", "--database", folder.path() + "state.db" };
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    // The setting is written as it stands, so one call can give several of them parted by line
    // breaks.
    std::string settings(const std::string& name, const std::string& gameserver) const
    {
        return folder.write(name, "[gameserver]\nhost=127.0.0.1\n" + gameserver + "\n");
    }

    testing_support::TempFolder folder { testing_support::TempFolder::kNoUse };
};

TEST_F(ServerStartupTest, SettingsThatDoNotReadWholeStopTheStart)
{
    // The length is given because the text holds zero bytes, at the first of which a plain
    // conversion would stop after 4 characters; 16 counts the closing zero too. The literal is
    // split after \x7f because the E that follows is a hexadecimal digit and would be read as part
    // of the escape.
    const std::string garbage = folder.write("garbage.ini", std::string("\x7f" "ELF\0\0\x02\x01 binary", 16));
    const std::string prose = folder.write("prose.ini", "[gameserver]\nthis is no setting\n");
    // The name exists but belongs to a folder, which must be told apart from a missing file.
    std::filesystem::create_directory(folder.path() + "folder.ini");
    struct Case {
        std::string file;
        std::string said;
    };
    const Case cases[] = {
        { folder.path() + "missing.ini", "'" + folder.path() + "missing.ini' is missing" },
        { garbage, "'" + garbage + "' is no settings file" },
        { prose, "'" + prose + "' is no settings file" },
        { folder.path() + "folder.ini", "'" + folder.path() + "folder.ini' cannot be read" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ServerRun run = RunServer(arguments({ "--port", "0", "--settings", c.file }), folder.path());
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
    // A refused start must leave nothing behind, neither the database named in the arguments nor
    // one in the working folder.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "state.db")) << "no store is made";
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "varizeri-server.db"));
}

TEST_F(ServerStartupTest, EveryNumberIsWholeAndWithinItsRange)
{
    struct Case {
        std::string setting;
        std::string said;
    };
    // Text, a number with letters after it, an empty value and numbers outside the range get the
    // same answer, which quotes the value as it was written.
    const Case cases[] = {
        { "port=abc", "gameserver.port='abc'" },
        { "port=-5", "gameserver.port='-5'" },
        { "port=99999", "gameserver.port='99999'" },
        { "port=70000", "gameserver.port='70000'" },
        { "port=80x", "gameserver.port='80x'" },
        { "max_body=abc", "gameserver.max_body='abc'" },
        { "max_body=-1", "gameserver.max_body='-1'" },
        { "max_body=0", "gameserver.max_body='0'" },
        { "threads=0", "gameserver.threads='0'" },
        { "threads=100000", "gameserver.threads='100000'" },
        { "threads=", "gameserver.threads=''" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // The --port 0 on the command line does not excuse a bad port in the settings: the port
        // cases must still stop the start.
        const ServerRun run = RunServer(arguments({ "--port", "0", "--settings", settings("n.ini", c.setting) }), folder.path());
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("the setting " + c.said + " is not a whole number"), std::string::npos)
            << run.output;
    }
    // These settings are good, so in the runs below only the --port argument can be at fault. A
    // bad argument ends the program with 2, a bad setting with 1.
    const std::string ok = settings("ok.ini", "port=0\nthreads=2\nmax_body=1024");
    for (const char* port : { "abc", "-1", "70000", "" }) {
        SCOPED_TRACE(std::string("--port ") + port);
        const ServerRun run = RunServer(arguments({ "--settings", ok, "--port", port }), folder.path());
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(std::string("--port wants a whole number from 0 to 65535, not '") + port + "'"),
            std::string::npos)
            << run.output;
    }
    // Without --port the port comes from the settings. Port 0 lets the system pick a free one, so
    // the check below ends before the number.
    const ServerRun run = RunServer(arguments({ "--settings", ok }), folder.path());
    EXPECT_EQ(run.status, -1) << "serving: " << run.output;
    EXPECT_NE(run.output.find("listening on http://127.0.0.1:"), std::string::npos) << run.output;
}

TEST_F(ServerStartupTest, WithoutSettingsItStartsOnTheDefaultsAndSaysSo)
{
    // A resource folder of only the message numbers.
    const std::string res = folder.path() + "res/";
    std::filesystem::create_directories(res + "script/uni");
    std::filesystem::copy_file(
        std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", res + "script/uni/msgnumber.lua");
    std::vector<std::string> args = arguments({ "--port", "0" });
    // Index 1 is the value that follows --res.
    args[1] = res;
    const ServerRun run = RunServer(args, folder.path());
    EXPECT_EQ(run.status, -1) << "serving: " << run.output;
    EXPECT_NE(run.output.find("no settings.ini in " + res + "; serving on the built-in defaults\n"), std::string::npos)
        << run.output;
}

TEST_F(ServerStartupTest, ADataFolderThatDoesNotLoadStopsTheStart)
{
    const std::string broken = folder.path() + "broken/";
    std::filesystem::create_directories(broken);
    // All four files are copied first and then one is spoiled, so the broken game.json is the only
    // difference from a folder that loads.
    for (const char* file : { "game.json", "mails.json", "codes.json", "words.txt" })
        std::filesystem::copy_file(std::string(VARIZERI_SOURCE_DIR) + "server/data/" + file, broken + file);
    // The JSON breaks off before the value of its key.
    folder.write("broken/game.json", "{\"rules\":");
    // The first folder is never made; the second exists but holds the broken file.
    for (const std::string& data : { folder.path() + "missing/", broken }) {
        SCOPED_TRACE(data);
        std::vector<std::string> args = arguments({ "--port", "0" });
        args[3] = data;
        const ServerRun run = RunServer(args, folder.path());
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("the data folder '" + data + "' does not load"), std::string::npos) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "state.db")) << "no store is made";
}

} // namespace
