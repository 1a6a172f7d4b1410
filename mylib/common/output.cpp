#include "mylib/common/output.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/log.h"
#include "engine/seams.h"

namespace
{

constexpr std::size_t kBufferSize = 16384;
std::atomic<uint32_t> g_output_mask { 0xff000cccu };

int ClampLevel(int level)
{
    return level < 0 ? 0 : (level > 15 ? 15 : level);
}

// Error and warning have their own thresholds; every other type value, a combined one included,
// uses the information threshold.
unsigned ThresholdOf(uint32_t type, uint32_t mask)
{
    if (type == OUTPUT_ERROR)
        return (mask >> 8) & 0xf;
    if (type == OUTPUT_WARNING)
        return (mask >> 4) & 0xf;
    return mask & 0xf;
}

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
    return g_output_mask.load();
}

void SetOutputMask(uint32_t mask)
{
    g_output_mask.store(mask);
}

void SetOutputLod(uint32_t type, unsigned level)
{
    if (level > 15)
        level = 15;
    uint32_t shift;
    if (type == OUTPUT_ERROR)
        shift = 8;
    else if (type == OUTPUT_WARNING)
        shift = 4;
    else if (type == OUTPUT_INFO)
        shift = 0;
    else
        return;
    uint32_t mask = g_output_mask.load();
    while (!g_output_mask.compare_exchange_weak(mask, (mask & ~(0xfu << shift)) | (uint32_t(level) << shift))) { }
}

void OutputString(uint32_t type, int level, const char* format, ...)
{
    level = ClampLevel(level);
    const uint32_t mask = g_output_mask.load();
    if ((type & mask & 0xff000000u) == 0)
        return;
    if (unsigned(level) < ThresholdOf(type, mask))
        return;

    // A message longer than the buffer is cut.
    char message[kBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format ? format : "", args);
    va_end(args);

    std::tm now = engine::localTime(int64_t(engine::wallClockSeconds()));
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d.%2d.%2d %d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
        now.tm_hour, now.tm_min, now.tm_sec);

    const char* pattern;
    if (type == OUTPUT_INFO && level == OUTPUT_DEBUG_LEVEL)
        pattern = "(DEBUG)[%s] %s";
    else if (type == OUTPUT_INFO)
        pattern = "(INFO) [%s] %s";
    else if (type == OUTPUT_WARNING)
        pattern = "(WARN) [%s] %s";
    else if (type == OUTPUT_ERROR)
        pattern = "(ERROR)[%s] %s";
    else
        pattern = "[%s] %s";
    char line[kBufferSize];
    std::snprintf(line, sizeof line, pattern, stamp, message);
    engine::logMessage(line);
}

void CheckFailed(const char* condition, const char* file, const char* function, int line)
{
    OutputString(OUTPUT_ERROR, 8, "check failed: %s\nfile: '%s', function: '%s', line: %d", condition,
        SourcePath(file).c_str(), function, line);
}
