#include "engine/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace engine
{

namespace
{

std::mutex g_sink_mutex;
LogSink g_sink;
std::atomic<bool> g_debug_shown { false };

// Writes the line to the sink, else to the console when `console` allows.
void writeLine(const std::string& line, bool console)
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
    if (console)
        std::fprintf(stderr, "%s\n", line.c_str());
}

// The formatted text; false when the format fails. Long lines (payloads, replies) are kept whole.
bool formatLine(std::string& line, const char* format, va_list args)
{
    char buffer[1024];
    va_list again;
    va_copy(again, args);
    int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (needed < 0) {
        va_end(again);
        return false;
    }
    if (std::size_t(needed) < sizeof buffer) {
        va_end(again);
        line.assign(buffer, std::size_t(needed));
        return true;
    }
    line.assign(std::size_t(needed) + 1, '\0');
    std::vsnprintf(&line[0], line.size(), format, again);
    va_end(again);
    line.resize(std::size_t(needed));
    return true;
}

void writeFormatted(bool console, const char* format, va_list args)
{
    std::string line;
    if (formatLine(line, format, args))
        writeLine(line, console);
}

} // namespace

void logMessage(const std::string& line)
{
    writeLine(line, true);
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeFormatted(true, format, args);
    va_end(args);
}

void debugLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writeFormatted(g_debug_shown.load(), format, args);
    va_end(args);
}

void setDebugLogShown(bool shown)
{
    g_debug_shown.store(shown);
}

bool isDebugLogShown()
{
    return g_debug_shown.load();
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
