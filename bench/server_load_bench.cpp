// The game server under load on loopback: many clients at once, each on a kept-alive connection,
// sending the small requests of a role. Reads are the buff check, the sign-in state, a leaderboard
// page and the version check; writes are feedback and watched ads (a counter under the role's
// lock). On SQLite, and on PostgreSQL when VARIZERI_BENCH_POSTGRES holds a connection text (each
// run gets a schema of its own). The crowded runs keep 1,000 idle connections and 64 that send
// their headers a byte at a time open throughout. Bounded in count and time. Reports the requests
// a second, the 50th and 99th percentile latency, and the server process's resident memory after
// the warm-up and at the end (goals: reads at least 10,000 a second with p99 under 5 ms at 16 and
// 64 connections; writes at least 5,000 a second with p99 under 10 ms at 64; the crowd changes
// neither by more than 20 %).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "server/ServerProcess.h"

namespace
{

constexpr int kWarmUpPerClient = 50;
constexpr int kRequestsPerRun = 60000;
constexpr auto kTimeLimit = std::chrono::seconds(20);
constexpr int kIdle = 1000;
constexpr int kSlow = 64;

enum Backend { kSqlite = 0, kPostgres = 1 };
enum Kind { kReads = 0, kWrites = 1 };

// Processor time a process has used, in seconds.
double ProcessorSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    double ticks = 0;
    // Fields 14 and 15 are the user and system times (the command name in field 2 has no spaces).
    for (int i = 1; i <= 15 && stat >> field; ++i) {
        if (i >= 14)
            ticks += std::atof(field.c_str());
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Resident memory of a process in megabytes.
double ResidentMegabytes(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool RunSql(const std::string& connection, const std::string& sql)
{
    PGconn* db = PQconnectdb(connection.c_str());
    bool ok = PQstatus(db) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(db, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    PQfinish(db);
    return ok;
}

int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Connections that do nothing and connections that send their headers a byte every 100 ms, kept
// open until the crowd goes: one the server closes (past its time limits) is opened again.
class Crowd
{
public:
    Crowd(int port)
        : _port(port)
    {
        for (int i = 0; i < kIdle; ++i)
            _idle.push_back(Connect(port));
        for (int i = 0; i < kSlow; ++i)
            _slow.push_back(Connect(port));
        _sender = std::thread([this] { sendSlowly(); });
    }
    ~Crowd()
    {
        _stop = true;
        _sender.join();
        for (int fd : _idle)
            ::close(fd);
        for (int fd : _slow)
            ::close(fd);
    }

private:
    void sendSlowly()
    {
        static const std::string kHeader
            = "POST /ZIVodivo/index.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n";
        std::size_t at = 0;
        while (!_stop.load()) {
            for (int& fd : _slow) {
                if (fd < 0 || ::send(fd, &kHeader[at % kHeader.size()], 1, MSG_NOSIGNAL) != 1) {
                    if (fd >= 0)
                        ::close(fd);
                    fd = Connect(_port);
                }
            }
            for (int& fd : _idle) {
                char byte;
                if (fd < 0 || ::recv(fd, &byte, 1, MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                    if (fd >= 0)
                        ::close(fd);
                    fd = Connect(_port);
                }
            }
            ++at;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    int _port;
    std::vector<int> _idle;
    std::vector<int> _slow;
    std::thread _sender;
    std::atomic<bool> _stop { false };
};

void ServerLoad(benchmark::State& state)
{
    const auto backend = Backend(state.range(0));
    const int clients = int(state.range(1));
    const auto kind = Kind(state.range(2));
    const bool crowded = state.range(3) != 0;
    const char* postgres = std::getenv("VARIZERI_BENCH_POSTGRES");
    if (backend == kPostgres && !(postgres && *postgres)) {
        state.SkipWithError("no PostgreSQL (set VARIZERI_BENCH_POSTGRES)");
        return;
    }
    if (!MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg")) {
        state.SkipWithError("no message numbers");
        return;
    }
    char folder[] = "/tmp/varizeri-load-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::vector<std::string> arguments { "--database", std::string(folder) + "/load.db" };
    const std::string schema = "load_" + std::to_string(::getpid()) + "_" + std::to_string(state.range(1))
        + std::to_string(state.range(2)) + std::to_string(state.range(3));
    if (backend == kPostgres) {
        if (!RunSql(postgres, "DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema)) {
            state.SkipWithError("the schema cannot be made");
            return;
        }
        std::ifstream shipped(std::string(VARIZERI_RES_DIR) + "settings.ini");
        std::string settings((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
        settings += "\n[gameserver]\npostgres=" + std::string(postgres) + " options='-c search_path=" + schema + "'\n";
        std::ofstream(std::string(folder) + "/settings.ini") << settings;
        arguments = { "--settings", std::string(folder) + "/settings.ini" };
    }
    testing_support::ServerProcess server;
    if (!server.start(arguments)) {
        state.SkipWithError("the server did not start");
        return;
    }
    const int perClient = kRequestsPerRun / clients;
    for (auto _ : state) {
        std::unique_ptr<Crowd> crowd = crowded ? std::make_unique<Crowd>(server.port()) : nullptr;
        std::atomic<int> warmedUp { 0 };
        std::atomic<long> failures { 0 };
        std::atomic<bool> measuring { false };
        std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
        std::vector<std::thread> threads;
        const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                testing_support::WireClient client;
                const int64_t rid = client.enter(server.port(), "load-" + std::to_string(c));
                const std::string role = "{\"rid\":" + std::to_string(rid);
                const std::string reads[][2] = { { "S_CHECK_BUFF", role + "}" }, { "S_SEVEN_INFO", role + "}" },
                    { "S_LEADERBOARD", role + ",\"tab\":1,\"start\":1,\"num\":10}" },
                    { "60000", "{\"ver\":\"1.0.0\",\"chan\":\"bench\"}" } };
                const std::string writes[][2] = { { "S_FEEDBACK", role + ",\"content\":\"a word from the bench\"}" },
                    { "S_AD_FINISH", role + ",\"mode\":1}" } };
                const auto request
                    = [&](int n) -> const std::string* { return kind == kReads ? reads[n % 4] : writes[n % 2]; };
                for (int n = 0; n < kWarmUpPerClient; ++n)
                    client.call(server.port(), request(n)[0], request(n)[1]);
                ++warmedUp;
                while (!measuring.load())
                    std::this_thread::yield();
                latencies[std::size_t(c)].reserve(std::size_t(perClient));
                for (int n = 0; n < perClient && std::chrono::steady_clock::now() < deadline; ++n) {
                    const auto start = std::chrono::steady_clock::now();
                    const auto reply = client.call(server.port(), request(n)[0], request(n)[1]);
                    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
                    latencies[std::size_t(c)].push_back(spent.count());
                    if (reply.r() != 0)
                        ++failures;
                }
            });
        }
        while (warmedUp.load() < clients)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double memoryBefore = ResidentMegabytes(server.pid());
        const double processorBefore = ProcessorSeconds(server.pid());
        const auto start = std::chrono::steady_clock::now();
        measuring = true;
        for (std::thread& thread : threads)
            thread.join();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        const double memoryAfter = ResidentMegabytes(server.pid());
        const double processor = ProcessorSeconds(server.pid()) - processorBefore;
        crowd.reset();

        std::vector<double> all;
        for (const auto& list : latencies)
            all.insert(all.end(), list.begin(), list.end());
        std::sort(all.begin(), all.end());
        const auto at
            = [&all](double share) { return all.empty() ? 0.0 : all[std::size_t(share * double(all.size() - 1))]; };
        state.counters["requests"] = double(all.size());
        state.counters["requests_per_s"] = double(all.size()) / spent.count();
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["rss_start_mb"] = memoryBefore;
        state.counters["rss_end_mb"] = memoryAfter;
        state.counters["server_cpu_us_per_request"] = all.empty() ? 0.0 : processor * 1e6 / double(all.size());
        state.counters["failures"] = double(failures.load());
        if (failures.load() > 0)
            state.SkipWithError("some requests were not answered with r 0");
    }
    server.kill();
    if (backend == kPostgres)
        RunSql(postgres, "DROP SCHEMA IF EXISTS " + schema + " CASCADE");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    MsgMap::destroySingleton();
}

// The server process's resident memory at idle and after 50 role saves of 3 MB from 8 clients at
// once, on SQLite (goal: back within 200 MB of idle once the saves are answered).
void ServerMemoryAfterLargeSaves(benchmark::State& state)
{
    constexpr int kClients = 8;
    constexpr int kSaves = 50;
    constexpr std::size_t kSaveBytes = 3 * 1024 * 1024;
    if (!MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg")) {
        state.SkipWithError("no message numbers");
        return;
    }
    char folder[] = "/tmp/varizeri-memory-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    testing_support::ServerProcess server;
    if (!server.start({ "--database", std::string(folder) + "/memory.db" })) {
        state.SkipWithError("the server did not start");
        return;
    }
    std::vector<testing_support::WireClient> clients(kClients);
    std::vector<int64_t> roles(kClients);
    for (int c = 0; c < kClients; ++c)
        roles[std::size_t(c)] = clients[std::size_t(c)].enter(server.port(), "saver-" + std::to_string(c));
    for (auto _ : state) {
        const double idle = ResidentMegabytes(server.pid());
        std::atomic<int> next { 0 };
        std::atomic<int> failures { 0 };
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c) {
            threads.emplace_back([&, c] {
                for (int n = next++; n < kSaves; n = next++) {
                    const std::string json
                        = "{\"scnt\":" + std::to_string(n + 1) + ",\"pad\":\"" + std::string(kSaveBytes, 'a' + char(n % 26)) + "\"}";
                    const std::string save = json + Encode::generateCheckCode(json.data(), int(json.size()));
                    const auto reply = clients[std::size_t(c)].call(server.port(), "S_ROLE_SAVE_UP",
                        "{\"rid\":" + std::to_string(roles[std::size_t(c)]) + ",\"save\":" + testing_support::Quote(save) + "}");
                    if (reply.r() != 0)
                        ++failures;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        state.counters["rss_idle_mb"] = idle;
        state.counters["rss_after_mb"] = ResidentMegabytes(server.pid());
        state.counters["failures"] = double(failures.load());
        if (failures.load() > 0)
            state.SkipWithError("some saves were not answered with r 0");
    }
    server.kill();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    MsgMap::destroySingleton();
}

BENCHMARK(ServerMemoryAfterLargeSaves)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arguments: backend, connections, reads or writes, crowded.
BENCHMARK(ServerLoad)
    ->ArgNames({ "postgres", "connections", "writes", "crowded" })
    ->Args({ kSqlite, 16, kReads, 0 })
    ->Args({ kSqlite, 64, kReads, 0 })
    ->Args({ kSqlite, 64, kWrites, 0 })
    ->Args({ kSqlite, 64, kReads, 1 })
    ->Args({ kSqlite, 64, kWrites, 1 })
    ->Args({ kPostgres, 16, kReads, 0 })
    ->Args({ kPostgres, 64, kReads, 0 })
    ->Args({ kPostgres, 64, kWrites, 0 })
    ->Args({ kPostgres, 64, kReads, 1 })
    ->Args({ kPostgres, 64, kWrites, 1 })
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
