/*
 * Hands out random numbers, wall-clock time and local time from either a replaceable source or the
 * system. The readers copy the current source or offset under one mutex and use it after
 * unlocking, and the setters replace it under the same mutex.
 */
#include "engine/seams.h"

#include <stdlib.h>
#include <sys/time.h>

#include <memory>
#include <mutex>

namespace engine {

namespace {

std::mutex g_seam_mutex;
// Held through shared pointers so that a draw takes the source with a reference count instead of
// copying the function, and a source replaced meanwhile lives until its running call returns.
std::shared_ptr<const std::function<uint32_t()>> g_random;
std::shared_ptr<const std::function<double()>> g_clock;
std::optional<int> g_zone_offset;

}  // namespace

uint32_t arc4random()
{
    std::shared_ptr<const std::function<uint32_t()>> source;
    {
        std::lock_guard<std::mutex> lock(g_seam_mutex);
        source = g_random;
    }
    // Called outside the lock, so a source may itself call setRandomSource without deadlocking on
    // the mutex.
    if (source)
        return (*source)();
    // The leading :: picks the system's function; without it this would call itself.
    return ::arc4random();
}

void setRandomSource(std::function<uint32_t()> source)
{
    // An empty function becomes a null pointer, which the reader takes as the system source.
    auto held = source ? std::make_shared<const std::function<uint32_t()>>(std::move(source)) : nullptr;
    std::lock_guard<std::mutex> lock(g_seam_mutex);
    g_random = std::move(held);
}

std::function<uint32_t()> makeSeededRandom(uint64_t seed)
{
    auto state = std::make_shared<uint64_t>(seed);
    // Copies of the returned function share one state, so they continue a single sequence.
    return [state]() {
        *state = *state * 6364136223846793005ull + 1442695040888963407ull;
        // The high half is used because the low bits of such a generator repeat with short
        // periods.
        return uint32_t(*state >> 32);
    };
}

double wallClockSeconds()
{
    std::shared_ptr<const std::function<double()>> clock;
    {
        std::lock_guard<std::mutex> lock(g_seam_mutex);
        clock = g_clock;
    }
    if (clock)
        return (*clock)();
    timeval tv;
    gettimeofday(&tv, nullptr);
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

void setWallClock(std::function<double()> clock)
{
    auto held = clock ? std::make_shared<const std::function<double()>>(std::move(clock)) : nullptr;
    std::lock_guard<std::mutex> lock(g_seam_mutex);
    g_clock = std::move(held);
}

void setTimeZoneOffset(std::optional<int> secondsEastOfUtc)
{
    std::lock_guard<std::mutex> lock(g_seam_mutex);
    g_zone_offset = secondsEastOfUtc;
}

static std::optional<int> zoneOffset()
{
    std::lock_guard<std::mutex> lock(g_seam_mutex);
    return g_zone_offset;
}

std::tm localTime(int64_t unixTime)
{
    std::tm result{};
    if (auto offset = zoneOffset()) {
        // Shifting first lets the UTC conversion give local fields: time 0 with offset 3600 reads
        // 01:00.
        time_t shifted = time_t(unixTime + *offset);
        gmtime_r(&shifted, &result);
        result.tm_isdst = 0;
        result.tm_gmtoff = *offset;
        return result;
    }
    time_t t = time_t(unixTime);
    localtime_r(&t, &result);
    return result;
}

int64_t makeLocalTime(std::tm local)
{
    if (auto offset = zoneOffset()) {
        local.tm_isdst = 0;
        // Undoes localTime: 01:00 on the first day gives 3600, less the offset 3600, so 0.
        return int64_t(timegm(&local)) - *offset;
    }
    // A negative value makes mktime work out whether daylight saving applies.
    local.tm_isdst = -1;
    return int64_t(mktime(&local));
}

}  // namespace engine
