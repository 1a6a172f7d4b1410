/*
 * Filters log calls by a bit mask and turns the ones that pass into prefixed, time-stamped lines
 * for a replaceable sink or standard error. The public calls test logShows first, so a disabled
 * line costs no formatting; then writeMessage builds the line and writeLine delivers it. The mask
 * is atomic and the sink has its own mutex, so a filter test takes no lock. LogCapture plugs
 * itself in as the sink and gives the earlier one back when it is destroyed.
 */
#include "engine/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "engine/seams.h"

namespace engine
{

namespace
{

std::mutex g_sink_mutex;
LogSink g_sink;
std::atomic<uint32_t> g_mask { 0xff000cccu };

// A longer line is cut.
constexpr std::size_t kLineLimit = 16383;

int clampLevel(int level)
{
    return level < 0 ? 0 : (level > 15 ? 15 : level);
}

// Error and warning have their own thresholds; every other type value, a combined one included,
// uses the information threshold.
unsigned thresholdOf(uint32_t type, uint32_t mask)
{
    // With the mask 0xff000ccc, an error reads bits 8 to 11, which hold 0xc, so its threshold is
    // 12.
    if (type == LOG_ERROR)
        return (mask >> 8) & 0xf;
    if (type == LOG_WARNING)
        return (mask >> 4) & 0xf;
    return mask & 0xf;
}

// Writes the line to the sink, else to the console, where each further line of a message of several
// starts with the head (its type's prefix and the time stamp) as well.
void writeLine(const std::string& line, const std::string& head)
{
    LogSink sink;
    {
        // The sink is copied under the lock but called after it is released, so a sink that itself
        // logs or replaces the sink does not deadlock on this mutex.
        std::lock_guard<std::mutex> lock(g_sink_mutex);
        sink = g_sink;
    }
    if (sink) {
        sink(line);
        return;
    }
    std::string console;
    console.reserve(line.size() + 1);
    for (char c : line) {
        console += c;
        if (c == '\n')
            console += head;
    }
    std::fprintf(stderr, "%s\n", console.c_str());
}

// The formatted text; false when the format fails.
bool formatLine(std::string& line, const char* format, va_list args)
{
    char buffer[1024];
    va_list again;
    // The first vsnprintf uses up args, so the second pass for a long message needs its own copy;
    // each return path must end that copy.
    va_copy(again, args);
    int needed = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    if (needed < 0) {
        va_end(again);
        return false;
    }
    // The count leaves out the terminating zero: 1023 characters still fit in the buffer, 1024
    // need the second pass. A null format counts as empty text and returns here, so the second
    // pass never receives it.
    if (std::size_t(needed) < sizeof buffer) {
        va_end(again);
        line.assign(buffer, std::size_t(needed));
        return true;
    }
    // One extra character makes room for the terminator vsnprintf writes; the resize below drops
    // it again.
    line.assign(std::size_t(needed) + 1, '\0');
    std::vsnprintf(&line[0], line.size(), format, again);
    va_end(again);
    line.resize(std::size_t(needed));
    return true;
}

// The line of a message that passed the filter: its type's prefix, the time stamp, the message.
void writeMessage(uint32_t type, int level, const std::string& message)
{
    std::tm now = localTime(int64_t(wallClockSeconds()));
    char stamp[64];
    // Month and day are padded with a space and the hour is not padded, so 7 March 2024 at 9:05:02
    // gives "2024. 3. 7 9:05:02".
    std::snprintf(stamp, sizeof stamp, "%d.%2d.%2d %d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
        now.tm_hour, now.tm_min, now.tm_sec);
    const char* prefix;
    if (type == LOG_INFO && level == LOG_DEBUG_LEVEL)
        prefix = "(DEBUG)";
    else if (type == LOG_INFO)
        prefix = "(INFO) ";
    else if (type == LOG_WARNING)
        prefix = "(WARN) ";
    else if (type == LOG_ERROR)
        prefix = "(ERROR)";
    else
        prefix = "";
    const std::string head = std::string(prefix) + "[" + stamp + "] ";
    std::string line = head + message;
    // The limit covers head and message together. Heads that writeLine repeats on the console come
    // after the cut and are not counted.
    if (line.size() > kLineLimit)
        line.resize(kLineLimit);
    writeLine(line, head);
}

// Does no filtering itself, so callers check logShows beforehand. A message whose format fails is
// dropped.
void writeFormatted(uint32_t type, int level, const char* format, va_list args)
{
    std::string message;
    if (formatLine(message, format, args))
        writeMessage(type, clampLevel(level), message);
}

} // namespace

uint32_t logMask()
{
    return g_mask.load();
}

void setLogMask(uint32_t mask)
{
    g_mask.store(mask);
}

void setLogThreshold(uint32_t type, unsigned level)
{
    if (level > 15)
        level = 15;
    uint32_t shift;
    if (type == LOG_ERROR)
        shift = 8;
    else if (type == LOG_WARNING)
        shift = 4;
    else if (type == LOG_INFO)
        shift = 0;
    else
        return;
    uint32_t mask = g_mask.load();
    // A failed exchange reloads mask, so the new value is worked out again and a change from
    // another thread to the other bits is kept. Setting warnings to 3 turns 0xff000ccc into
    // 0xff000c3c.
    while (!g_mask.compare_exchange_weak(mask, (mask & ~(0xfu << shift)) | (uint32_t(level) << shift))) { }
}

bool logShows(uint32_t type, int level)
{
    const uint32_t mask = g_mask.load();
    // A combined type passes the first test when at least one of its type bits is enabled.
    return (type & mask & 0xff000000u) != 0 && unsigned(clampLevel(level)) >= thresholdOf(type, mask);
}

void log(uint32_t type, int level, const char* format, ...)
{
    if (!logShows(type, level))
        return;
    va_list args;
    va_start(args, format);
    writeFormatted(type, level, format, args);
    va_end(args);
}

void logText(uint32_t type, int level, const std::string& message)
{
    if (logShows(type, level))
        writeMessage(type, clampLevel(level), message);
}

void debugLog(const char* format, ...)
{
    if (!logShows(LOG_INFO, LOG_DEBUG_LEVEL))
        return;
    va_list args;
    va_start(args, format);
    writeFormatted(LOG_INFO, LOG_DEBUG_LEVEL, format, args);
    va_end(args);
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
    // The sink holds a bare pointer to this object and does not forward lines, so with nested
    // captures only the innermost records. They must be destroyed in reverse order of creation for
    // the right sink to come back.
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

// Counts lines, not occurrences: a line holding the fragment twice adds one, and an empty fragment
// matches each line.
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
    // The level is 8 while the default error threshold is 12, so a failed assertion shows only
    // once that threshold is lowered to 8 or less.
    log(LOG_ERROR, LOG_CHECK_FAILED, "Assert failed: %s (%s) at %s:%d", message ? message : "", condition, file, line);
}

} // namespace engine
