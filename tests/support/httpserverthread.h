// An httplib server bound to a free loopback port and served on a thread of its own. It may be
// stopped at any time, also before its thread has begun to listen: the stop is repeated until the
// listening loop has ended, within a bound, so that a test never waits for it for ever.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testing_support
{

class HttpServerThread
{
public:
    // How long the stop waits for the listening loop to end before the test program gives up.
    static constexpr std::chrono::seconds kStopBound { 60 };

    // Binds the server to a free port of 127.0.0.1 (0 when none could be bound) and serves it.
    // Connections made before the loop runs wait in the bound socket's queue.
    int start(httplib::Server& http)
    {
        _http = &http;
        const int port = http.bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return 0;
        _thread = std::thread([this] {
            _http->listen_after_bind();
            _ended.store(true);
        });
        return port;
    }
    // The server's stop takes effect only once its loop runs: it waits for the loop to begin (or
    // to have failed) before it stops it, then for the loop to end.
    void stop()
    {
        if (!_thread.joinable())
            return;
        const auto deadline = std::chrono::steady_clock::now() + kStopBound;
        if (!waitFor([this] { return _http->is_running() || _ended.load(); }, deadline))
            giveUp("begin");
        _http->stop();
        if (!waitFor([this] { return _ended.load(); }, deadline))
            giveUp("end");
        _thread.join();
    }
    ~HttpServerThread() { stop(); }

private:
    template <typename Done> static bool waitFor(Done done, std::chrono::steady_clock::time_point deadline)
    {
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A loop that neither begins nor ends cannot be joined: the program stops with the reason.
    [[noreturn]] static void giveUp(const char* what)
    {
        std::fprintf(stderr, "a test's loopback server did not %s its loop within %d s\n", what, int(kStopBound.count()));
        std::abort();
    }

    httplib::Server* _http = nullptr;
    std::thread _thread;
    std::atomic<bool> _ended { false };
};

} // namespace testing_support
