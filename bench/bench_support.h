// Helpers shared by the benchmarks: a scratch folder set as the search path and the writable
// folder, and wall-time measures used to report a ratio to a baseline measured in the same run.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/fileutils.h"

namespace bench
{

inline std::string makeScratchFolder()
{
    char pattern[] = "/tmp/varizeri-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    std::string path = dir ? std::string(dir) + "/" : std::string("/tmp/");
    engine::FileUtils::getInstance()->setSearchPaths({ path });
    engine::FileUtils::getInstance()->setWritablePath(path);
    return path;
}

// Seconds per call of f, averaged over n calls.
template <class F> double secondsPerCall(int n, F&& f)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / n;
}

// The median over rounds of (time of n calls of ours) / (time of n calls of reference), the two
// measured back to back in every round, so that the machine's changing speed touches both alike.
template <class F, class G> double medianRatio(int rounds, int n, F&& ours, G&& reference)
{
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double mine = secondsPerCall(n, ours);
        ratios.push_back(mine / secondsPerCall(n, reference));
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

} // namespace bench
