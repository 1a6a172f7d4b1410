// The process clock: Unix time, local calendar conversions and formats, same-day tests, the offset
// of the server's clock and a millisecond clock counted from the singleton's creation. It reads the
// wall clock and the time zone only through the engine's seams and keeps no other state.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class LocalTime
{
public:
    static LocalTime* singleton();
    static void destroySingleton();

    int64_t getCurrentTimestamp() const;
    double getCurrentSeconds() const;
    // Milliseconds since the singleton was created.
    int64_t getClock() const;

    // Month counted 1 to 12, year in full.
    std::tm getTimeDate(int64_t t) const;
    std::string getTimeString(int64_t t) const;
    // strftime pattern; results longer than 127 characters come back empty.
    std::string formatTimeString(int64_t t, const char* pattern) const;
    // Reads "%Y-%m-%d %H:%M:%S" in local time; 0 when the text does not hold such a time.
    int64_t getTimestampFromString(const char* s) const;

    bool isSameDay(const std::tm& a, const std::tm& b) const;
    bool isSameDayTS(int64_t a, int64_t b) const;

    void initServerTimestamp(int64_t serverNow);
    int64_t getServerTimestamp() const;

private:
    LocalTime();

    int64_t _server_offset = 0;
    double _start_time = 0;
};
