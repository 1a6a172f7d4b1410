// The benchmarks' main: the benchmarks as Google Benchmark runs them, or, started with a job's name
// in VARIZERI_BENCH_JOB, that job alone in this fresh process (see fresh_process.h).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fresh_process.h"

namespace bench
{

std::map<std::string, FreshJob>& freshJobs()
{
    static std::map<std::string, FreshJob> jobs;
    return jobs;
}

double secondsInFreshProcess(const std::string& name)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("VARIZERI_BENCH_JOB", name.c_str(), 1);
        char self[] = "/proc/self/exe";
        char* argv[] = { self, nullptr };
        ::execv(self, argv);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (pid > 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // The job's seconds are the last line it wrote.
    const std::size_t last = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
    return std::strtod(text.c_str() + (last == std::string::npos ? 0 : last + 1), nullptr);
}

} // namespace bench

int main(int argc, char** argv)
{
    if (const char* job = std::getenv("VARIZERI_BENCH_JOB")) {
        const auto found = bench::freshJobs().find(job);
        if (found == bench::freshJobs().end())
            return 2;
        const double seconds = found->second();
        std::printf("\n%.9f\n", seconds);
        return seconds < 0 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
