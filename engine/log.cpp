#include "engine/log.h"

#include <cstdarg>
#include <cstdio>

namespace engine
{

namespace
{

std::mutex g_sink_mutex;
LogSink g_sink;

} // namespace

void logMessage(const std::string& line)
{
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sink_mutex);
        sink = g_sink;
    }
    if (sink) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void log(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(again);
        return;
    }
    if (std::size_t(needed) < sizeof buffer) {
        va_end(again);
        logMessage(buffer);
        return;
    }
    // Long lines (payloads, replies) are written whole.
    std::string line(std::size_t(needed) + 1, '\0');
    std::vsnprintf(&line[0], line.size(), format, again);
    va_end(again);
    line.resize(std::size_t(needed));
    logMessage(line);
}

LogSink setLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    LogSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

LogCapture::LogCapture()
{
    _previous = setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(_mutex);
        _lines.push_back(line);
    });
}

LogCapture::~LogCapture()
{
    setLogSink(std::move(_previous));
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
}

bool LogCapture::contains(const std::string& fragment) const
{
    return count(fragment) > 0;
}

std::size_t LogCapture::count(const std::string& fragment) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::size_t n = 0;
    for (const std::string& line : _lines)
        if (line.find(fragment) != std::string::npos)
            ++n;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.clear();
}

void assertFailed(const char* condition, const char* message, const char* file, int line)
{
    log("Assert failed: %s (%s) at %s:%d", message ? message : "", condition, file, line);
}

} // namespace engine
