// A loopback port of the process's own, bound but never listening: a connection to it is refused at
// once. The test program, the fuzz targets and the Java shell's test point the game's configured
// server address at one for their whole run, so that a request of a program that opened no server of
// its own is refused, and none reaches a server that listens on the shipped port.
#pragma once

#include <string>

namespace testing_support
{

class RefusingPort
{
public:
    // Aborts the process when no loopback port can be bound.
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return _port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

private:
    int _fd = -1;
    int _port = 0;
};

// The game's server endpoint on a refusing port.
std::string RefusingServerAddress(const RefusingPort& port);

} // namespace testing_support
