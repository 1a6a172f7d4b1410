// The engine's log output (the Android log on a device, standard error here) and the one filter of
// every log line of the process. A line has a type (information, warning, error) and a level 0 to 15;
// it is written when its type bit is enabled and its level reaches the type's threshold, so that a
// higher threshold shows less. Lines carry a time stamp and their type's prefix; information at the
// debug level (0) is marked "(DEBUG)" and shows only at threshold 0; on the console each further line
// of a message of several lines starts with the prefix and the stamp too. Tests capture the written
// lines with LogCapture; while one is alive, lines go to it instead of the console.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum LogType : uint32_t {
    LOG_INFO = 0x1000000u,
    LOG_WARNING = 0x2000000u,
    LOG_ERROR = 0x4000000u,
};

constexpr int LOG_DEBUG_LEVEL = 0;

// The levels the engine's lines take: failed conditions at 8, resources that fail to load at 10,
// faults that must show (a file that cannot be written, an update refused) at 12, broken data at 15.
constexpr int LOG_CHECK_FAILED = 8;
constexpr int LOG_LOAD_FAILED = 10;
constexpr int LOG_MUST_SHOW = 12;
constexpr int LOG_BROKEN_DATA = 15;

// The filter mask: enabled type bits in 24-31, thresholds of error, warning and information in 8-11,
// 4-7 and 0-3. Default 0xff000ccc.
uint32_t logMask();
void setLogMask(uint32_t mask);
// Sets the threshold of the error, warning or information type to min(level, 15); any other type
// value changes nothing.
void setLogThreshold(uint32_t type, unsigned level);
// Whether a line of the type and level (clamped to 0..15) passes the filter.
bool logShows(uint32_t type, int level);

// One line of the type and level, filtered, time-stamped and prefixed; a disabled call returns
// before formatting.
void log(uint32_t type, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The line of an already formatted message, filtered.
void logText(uint32_t type, int level, const std::string& message);
// A line for whoever follows the program step by step (the wait veil's switches, a shell method that
// is missing): information at the debug level.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the output; an empty function restores standard error. Returns the previous sink.
using LogSink = std::function<void(const std::string&)>;
LogSink setLogSink(LogSink sink);

class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    std::size_t count(const std::string& fragment) const;
    void clear();

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    LogSink _previous;
};

// The engine assertion: logs the condition and message as an error and goes on (never aborts).
void assertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace engine

#define ENGINE_ASSERT(cond, msg)                                              \
    do {                                                                      \
        if (!(cond))                                                          \
            ::engine::assertFailed(#cond, (msg), __FILE__, __LINE__);         \
    } while (0)
