// The seams through which randomness, the wall clock and the time zone reach the system. By
// default they are the system's own; tests and reproducible runs replace them.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

namespace engine {

// The random source behind every arc4random draw.
uint32_t arc4random();
// An empty function restores the system's source.
void setRandomSource(std::function<uint32_t()> source);
// A deterministic source for tests and seeded runs (a 64-bit linear congruential generator).
std::function<uint32_t()> makeSeededRandom(uint64_t seed);

// The wall clock: seconds since the Unix epoch with microseconds (gettimeofday).
double wallClockSeconds();
// An empty function restores the system clock.
void setWallClock(std::function<double()> clock);

// The local time zone: a fixed offset east of UTC in seconds, or the system's zone (nullopt).
void setTimeZoneOffset(std::optional<int> secondsEastOfUtc);
std::tm localTime(int64_t unixTime);
// The Unix time of a local broken-down time (fields normalised as mktime does).
int64_t makeLocalTime(std::tm local);

}  // namespace engine
