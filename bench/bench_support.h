// Helpers shared by the benchmarks: a scratch folder set as the search path and the writable
// folder, and a wall-time measure used to report a baseline ratio.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/fileutils.h"

namespace bench {

inline std::string makeScratchFolder()
{
    char pattern[] = "/tmp/varizeri-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    std::string path = dir ? std::string(dir) + "/" : std::string("/tmp/");
    engine::FileUtils::getInstance()->setSearchPaths({path});
    engine::FileUtils::getInstance()->setWritablePath(path);
    return path;
}

// Seconds per call of f, averaged over n calls.
template <class F>
double secondsPerCall(int n, F&& f)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / n;
}

}  // namespace bench
