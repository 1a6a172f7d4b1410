// varizeri-server: the game server program. It reads the settings (the check-code values shared
// with the game, and its own section "gameserver"), the message numbers of the game's scripts and
// its data folder, opens its store (SQLite, or PostgreSQL when a setting names a database) and
// serves until it is interrupted or terminated.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/fileutils.h"
#include "mylib/common/appsettings.h"
#include "mylib/common/msgmap.h"
#include "mylib/common/tools.h"
#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/GameService.h"
#include "server/UpdateFiles.h"

namespace
{

struct Options {
    std::string res = "res";
    std::string settings;
    std::string data = "server/data";
    std::string host;
    int port = -1;
    std::string database;
};

constexpr int64_t kHighestPort = 65535;
// Each request thread holds a store connection: far more than a machine serves at once is a typo.
constexpr int64_t kMostThreads = 1024;
constexpr int64_t kLargestBody = int64_t(1) << 30;
constexpr int kMallocArenas = 2;

// The numbers of the settings, each with its range.
struct NumberSetting {
    const char* section;
    const char* key;
    int64_t low;
    int64_t high;
};
const NumberSetting kNumberSettings[] = {
    { "checkcode", "distance", 1, 15 },
    { "checkcode", "mix", 0, 255 },
    { "gameserver", "port", 0, kHighestPort },
    { "gameserver", "threads", 1, kMostThreads },
    { "gameserver", "max_body", 1, kLargestBody },
};

// Every number of the settings is whole and within its range; otherwise names the first one that
// is not and answers false.
bool CheckNumberSettings(const AppSettings& settings)
{
    for (const NumberSetting& number : kNumberSettings) {
        if (settings.getWholeNumber(number.section, number.key, number.low, number.high, nullptr))
            continue;
        std::fprintf(stderr,
            "varizeri-server: the setting %s.%s='%s' is not a whole number from %lld to %lld; not starting\n",
            number.section, number.key, settings.getString(number.section, number.key, "").c_str(),
            static_cast<long long>(number.low), static_cast<long long>(number.high));
        return false;
    }
    return true;
}

int64_t NumberOf(const AppSettings& settings, const char* section, const char* key, int64_t fallback)
{
    int64_t value = fallback;
    settings.getWholeNumber(section, key, INT64_MIN, INT64_MAX, &value);
    return value;
}

// Loads the settings file named, or "settings.ini" when none is named (which may be missing: the
// built-in defaults then hold, and the program says so); false, said, when it must not start.
bool LoadSettings(AppSettings* settings, const Options& options)
{
    const std::string file = options.settings.empty() ? "settings.ini" : options.settings;
    const AppSettings::FileState state = settings->loadChecked(file);
    if (state == AppSettings::FileState::Loaded)
        return true;
    if (state == AppSettings::FileState::Missing && options.settings.empty()) {
        std::printf("varizeri-server: no settings.ini in %s; serving on the built-in defaults\n", options.res.c_str());
        return true;
    }
    const char* why = state == AppSettings::FileState::Missing ? "is missing"
        : state == AppSettings::FileState::Unreadable          ? "cannot be read"
                                                               : "is no settings file";
    std::fprintf(stderr, "varizeri-server: the settings file '%s' %s; not starting\n", file.c_str(), why);
    return false;
}

bool ParseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--res" && hasValue)
            options->res = argv[++i];
        else if (arg == "--settings" && hasValue)
            options->settings = argv[++i];
        else if (arg == "--data" && hasValue)
            options->data = argv[++i];
        else if (arg == "--host" && hasValue)
            options->host = argv[++i];
        else if (arg == "--port" && hasValue) {
            int64_t port = 0;
            if (!ParseWholeNumber(argv[++i], 0, kHighestPort, &port)) {
                std::fprintf(stderr, "varizeri-server: --port wants a whole number from 0 to %lld, not '%s'\n",
                    static_cast<long long>(kHighestPort), argv[i]);
                return false;
            }
            options->port = int(port);
        }
        else if (arg == "--database" && hasValue)
            options->database = argv[++i];
        else
            return false;
    }
    return true;
}

// Stops the server when SIGINT or SIGTERM arrives; the signals are taken on a thread of their own.
void WatchSignals(GameServer* server)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    std::thread([server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server->stop();
    }).detach();
}

} // namespace

const char* const kUsage = "usage: varizeri-server [--res DIR] [--settings FILE] [--data DIR] [--host HOST] "
                           "[--port N] [--database FILE] [--help]\n";

const char* const kHelp
    = "Serves the game's requests on one endpoint until interrupted or terminated.\n"
      "\n"
      "  --res DIR        the game's resource folder: settings.ini and the message numbers (default res)\n"
      "  --settings FILE  the settings file, in the resource folder (default settings.ini)\n"
      "  --data DIR       the server's own data: offers, mails, gift codes (default server/data)\n"
      "  --host HOST      where to listen (setting gameserver.host, default 127.0.0.1)\n"
      "  --port N         the port, 0 for a free one (setting gameserver.port, default 18080)\n"
      "  --database FILE  the SQLite file (setting gameserver.database, default varizeri-server.db);\n"
      "                   the setting gameserver.postgres names a PostgreSQL database instead\n";

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("%s%s", kUsage, kHelp);
            return 0;
        }
    }
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    // Request threads share a few malloc arenas instead of one each, so that what large requests
    // freed is not kept in a pool per thread.
    mallopt(M_ARENA_MAX, kMallocArenas);
    // Every thread made from here on leaves the two signals to the watcher.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Every connection holds a descriptor: idle clients by the thousand must not exhaust them.
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    engine::FileUtils::getInstance()->setSearchPaths({ options.res });
    AppSettings* settings = AppSettings::singleton();
    if (!LoadSettings(settings, options) || !CheckNumberSettings(*settings))
        return 1;
    if (!MsgMap::singleton()->loadFromLua("script/uni/msgnumber.lua", "g_msg")) {
        std::fprintf(stderr, "varizeri-server: the message numbers cannot be read from %s\n", options.res.c_str());
        return 1;
    }
    GameData data;
    if (!data.load(options.data)) {
        std::fprintf(stderr, "varizeri-server: the data folder '%s' does not load (see the log); not starting\n",
            options.data.c_str());
        return 1;
    }

    const std::string postgres = settings->getString("gameserver", "postgres", "");
    const std::string database = !options.database.empty()
        ? options.database
        : settings->getString("gameserver", "database", "varizeri-server.db");
    std::unique_ptr<ServerStore> store
        = postgres.empty() ? ServerStore::openSqlite(database) : ServerStore::openPostgres(postgres);
    if (!store) {
        std::fprintf(stderr, "varizeri-server: the store cannot be opened (see the log)\n");
        return 1;
    }
    GameService service(*store, data);
    if (!service.seed()) {
        std::fprintf(stderr, "varizeri-server: the data cannot be written to the store\n");
        return 1;
    }

    GameServer::Options serverOptions;
    serverOptions.host = !options.host.empty() ? options.host : settings->getString("gameserver", "host", "127.0.0.1");
    serverOptions.port = options.port >= 0 ? options.port : int(NumberOf(*settings, "gameserver", "port", 18080));
    serverOptions.threads = int(NumberOf(*settings, "gameserver", "threads", serverOptions.threads));
    serverOptions.maxBody
        = std::size_t(NumberOf(*settings, "gameserver", "max_body", int64_t(serverOptions.maxBody)));
    serverOptions.certificate = settings->getString("gameserver", "certificate", "");
    serverOptions.key = settings->getString("gameserver", "key", "");
    UpdateFiles updates;
    if (updates.load(options.data + "/update", settings->getString("gameserver", "update_key", ""))) {
        updates.offerIn(data);
        serverOptions.updates = &updates;
    }
    GameServer server(service, serverOptions);
    const int port = server.bind();
    if (port < 0)
        return 1;
    WatchSignals(&server);
    std::printf("varizeri-server: listening on %s://%s:%d%s (%s)\n",
        serverOptions.certificate.empty() ? "http" : "https", serverOptions.host.c_str(), port, GameServer::kPath,
        store->backendName());
    std::fflush(stdout);
    const bool served = server.serve();
    std::printf("varizeri-server: stopped\n");
    return served ? 0 : 1;
}
