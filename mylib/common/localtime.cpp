/*
 * Converts between Unix seconds, calendar fields and text. Two forms of std::tm pass through here:
 * the standard one from engine::localTime, which strftime and the same-day tests take, and the
 * readable one from getTimeDate, whose shifted month and year must not be fed back to strftime or
 * engine::makeLocalTime.
 */
#include "mylib/common/localtime.h"

#include <cstdio>

#include "engine/seams.h"
#include "mylib/common/output.h"

namespace
{

LocalTime* s_local_time = nullptr;

} // namespace

LocalTime* LocalTime::singleton()
{
    if (!s_local_time)
        s_local_time = new LocalTime();
    return s_local_time;
}

void LocalTime::destroySingleton()
{
    delete s_local_time;
    s_local_time = nullptr;
}

LocalTime::LocalTime()
    : _start_time(engine::wallClockSeconds())
{
}

int64_t LocalTime::getCurrentTimestamp() const
{
    return int64_t(engine::wallClockSeconds());
}

double LocalTime::getCurrentSeconds() const
{
    return engine::wallClockSeconds();
}

int64_t LocalTime::getClock() const
{
    // Follows the wall clock, so setting the system time back can lower this value; 2.5 seconds
    // after creation it gives 2500.
    return int64_t((engine::wallClockSeconds() - _start_time) * 1000.0);
}

std::tm LocalTime::getTimeDate(int64_t t) const
{
    std::tm date = engine::localTime(t);
    date.tm_mon += 1;
    date.tm_year += 1900;
    return date;
}

std::string LocalTime::getTimeString(int64_t t) const
{
    const std::tm date = getTimeDate(t);
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %d:%02d:%02d", date.tm_year, date.tm_mon, date.tm_mday, date.tm_hour,
        date.tm_min, date.tm_sec);
    return text;
}

std::string LocalTime::formatTimeString(int64_t t, const char* pattern) const
{
    MYLIB_CHECK_RETURN(pattern, std::string());
    const std::tm date = engine::localTime(t);
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, pattern, &date);
    // strftime returns 0 and leaves the buffer undefined when the text does not fit, so the string
    // is built from the length.
    return std::string(text, length);
}

int64_t LocalTime::getTimestampFromString(const char* s) const
{
    MYLIB_CHECK_RETURN(s, 0);
    std::tm date {};
    const int fields = std::sscanf(
        s, "%d-%d-%d %d:%d:%d", &date.tm_year, &date.tm_mon, &date.tm_mday, &date.tm_hour, &date.tm_min, &date.tm_sec);
    MYLIB_CHECK_RETURN(fields == 6, 0);
    date.tm_year -= 1900;
    date.tm_mon -= 1;
    // Negative leaves it to the conversion to find out whether daylight saving applies.
    date.tm_isdst = -1;
    return engine::makeLocalTime(date);
}

bool LocalTime::isSameDay(const std::tm& a, const std::tm& b) const
{
    // Month and day fields are not looked at, so both dates need tm_yday filled in.
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

bool LocalTime::isSameDayTS(int64_t a, int64_t b) const
{
    return isSameDay(engine::localTime(a), engine::localTime(b));
}

void LocalTime::initServerTimestamp(int64_t serverNow)
{
    // A server time of 1000 against a local 940 stores 60.
    _server_offset = serverNow - getCurrentTimestamp();
}

int64_t LocalTime::getServerTimestamp() const
{
    return getCurrentTimestamp() + _server_offset;
}
