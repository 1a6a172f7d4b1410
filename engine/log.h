// The engine's log output (the Android log on a device, standard error here). Tests capture the
// lines with LogCapture; while one is alive, lines go to it instead of the console.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logMessage(const std::string& line);

// The debug log: lines for whoever follows the program step by step (the wait veil's switches, a
// shell method that is missing). A LogCapture takes them as any line; the console shows them only
// while they are enabled, which they are not at start.
void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setDebugLogShown(bool shown);
bool isDebugLogShown();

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

// The engine assertion: logs the condition and message and goes on (never aborts).
void assertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace engine

#define ENGINE_ASSERT(cond, msg)                                              \
    do {                                                                      \
        if (!(cond))                                                          \
            ::engine::assertFailed(#cond, (msg), __FILE__, __LINE__);         \
    } while (0)
