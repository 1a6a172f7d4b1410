#include "mylib/common/output.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/log.h"

namespace
{

constexpr std::size_t kBufferSize = 16384;

static_assert(uint32_t(OUTPUT_INFO) == engine::LOG_INFO && uint32_t(OUTPUT_WARNING) == engine::LOG_WARNING
        && uint32_t(OUTPUT_ERROR) == engine::LOG_ERROR && OUTPUT_DEBUG_LEVEL == engine::LOG_DEBUG_LEVEL,
    "the output types are the engine log's");

std::string SourcePath(const char* file)
{
    std::string path = file ? file : "";
    const std::string root = VARIZERI_SOURCE_ROOT;
    if (path.compare(0, root.size(), root) == 0)
        path.erase(0, root.size());
    // A build that names its sources relative to its own folder inside the tree (a compiler cache
    // rewrites them so) gives "../src/x.cpp": the climb out of the build folder is dropped.
    while (path.compare(0, 3, "../") == 0 || path.compare(0, 2, "./") == 0)
        path.erase(0, path[0] == '.' && path[1] == '/' ? 2 : 3);
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    // Model sources are named by their class path "src/model/<Class>", whichever subsystem folder
    // holds them, so log lines stay the same when a class moves between those folders.
    const std::string model = "src/model/";
    if (path.compare(0, model.size(), model) == 0) {
        std::size_t folder_end = path.find('/', model.size());
        if (folder_end != std::string::npos)
            path.erase(model.size(), folder_end + 1 - model.size());
    }
    return path;
}

} // namespace

uint32_t GetOutputMask()
{
    return engine::logMask();
}

void SetOutputMask(uint32_t mask)
{
    engine::setLogMask(mask);
}

void SetOutputLod(uint32_t type, unsigned level)
{
    engine::setLogThreshold(type, level);
}

void OutputString(uint32_t type, int level, const char* format, ...)
{
    if (!engine::logShows(type, level))
        return;
    // A message longer than the buffer is cut.
    char message[kBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format ? format : "", args);
    va_end(args);
    engine::logText(type, level, message);
}

void CheckFailed(const char* condition, const char* file, const char* function, int line)
{
    OutputString(OUTPUT_ERROR, 8, "check failed: %s\nfile: '%s', function: '%s', line: %d", condition,
        SourcePath(file).c_str(), function, line);
}
