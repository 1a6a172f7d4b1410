/*
 * Binding reserves the port for as long as the descriptor stays open; the URL functions only
 * format the recorded number.
 */
#include "tests/support/refusingport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support
{

RefusingPort::RefusingPort()
{
    _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into the same
    // address.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (_fd < 0 || bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::fprintf(stderr, "the program could not bind a loopback port of its own\n");
        std::abort();
    }
    _port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    // This gives the port up, so URLs built earlier are sure of a refusal only while the object
    // lives.
    close(_fd);
}

std::string RefusingPort::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

std::string RefusingServerAddress(const RefusingPort& port)
{
    return port.url("/ZIVodivo/index.php");
}

} // namespace testing_support
