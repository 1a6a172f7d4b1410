// The game server under load on loopback: many clients at once, each on a kept-alive connection,
// sending the small requests of a role (buff check, sign-in state, leaderboard page, version check).
// Bounded in count and time. Reports the requests a second, the 50th and 99th percentile latency,
// and the server process's resident memory after the warm-up and at the end (goal: at least 10,000
// requests a second, p99 under 5 ms, memory flat).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "server/ServerProcess.h"

namespace
{

constexpr int kClients = 32;
constexpr int kWarmUpPerClient = 200;
constexpr int kRequestsPerClient = 3000;
constexpr auto kTimeLimit = std::chrono::seconds(60);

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

void ServerLoad(benchmark::State& state)
{
    if (!MsgMap::singleton()->loadFromLua(std::string(VARIZERI_RES_DIR) + "script/uni/msgnumber.lua", "g_msg")) {
        state.SkipWithError("no message numbers");
        return;
    }
    char folder[] = "/tmp/varizeri-load-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    testing_support::ServerProcess server;
    if (!server.start({ "--database", std::string(folder) + "/load.db" })) {
        state.SkipWithError("the server did not start");
        return;
    }
    for (auto _ : state) {
        std::atomic<int> warmedUp { 0 };
        std::atomic<long> failures { 0 };
        std::atomic<bool> measuring { false };
        std::vector<std::vector<double>> latencies(kClients);
        std::vector<std::thread> clients;
        const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                testing_support::WireClient client;
                const int64_t rid = client.enter(server.port(), "load-" + std::to_string(c));
                const std::string role = "{\"rid\":" + std::to_string(rid);
                const std::string requests[][2] = { { "S_CHECK_BUFF", role + "}" }, { "S_SEVEN_INFO", role + "}" },
                    { "S_LEADERBOARD", role + ",\"tab\":1,\"start\":1,\"num\":10}" },
                    { "60000", "{\"ver\":\"1.0.0\",\"chan\":\"bench\"}" } };
                for (int n = 0; n < kWarmUpPerClient; ++n)
                    client.call(server.port(), requests[n % 4][0], requests[n % 4][1]);
                ++warmedUp;
                while (!measuring.load())
                    std::this_thread::yield();
                latencies[std::size_t(c)].reserve(kRequestsPerClient);
                for (int n = 0; n < kRequestsPerClient && std::chrono::steady_clock::now() < deadline; ++n) {
                    const auto start = std::chrono::steady_clock::now();
                    const auto reply = client.call(server.port(), requests[n % 4][0], requests[n % 4][1]);
                    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
                    latencies[std::size_t(c)].push_back(spent.count());
                    if (reply.r() != 0)
                        ++failures;
                }
            });
        }
        while (warmedUp.load() < kClients)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double memoryBefore = ResidentMegabytes(server.pid());
        const double processorBefore = ProcessorSeconds(server.pid());
        const auto start = std::chrono::steady_clock::now();
        measuring = true;
        for (std::thread& client : clients)
            client.join();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        const double memoryAfter = ResidentMegabytes(server.pid());
        const double processor = ProcessorSeconds(server.pid()) - processorBefore;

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
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    MsgMap::destroySingleton();
}

BENCHMARK(ServerLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
