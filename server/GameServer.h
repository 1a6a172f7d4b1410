// The game server's HTTP side: one endpoint, "/ZIVodivo/index.php", taking form POST bodies up to
// a limit and answering each with the game service's response; every other path is unknown.
// Listens on loopback unless told otherwise. Serving runs the HTTP library's worker threads; stop()
// may be called from any thread, also from a signal-watching one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/GameService.h"

namespace httplib
{
class Server;
}

class GameServer
{
public:
    struct Options {
        std::string host = "127.0.0.1";
        // 0 lets the system choose.
        int port = 18080;
        // Larger bodies are refused.
        std::size_t maxBody = 8 * 1024 * 1024;
        // Requests served at once (one per kept-alive connection).
        int threads = 64;
    };

    static constexpr const char* kPath = "/ZIVodivo/index.php";

    GameServer(GameService& service, Options options);
    ~GameServer();

    // The port bound, or -1 (logged).
    int bind();
    // Serves until stop(); false when it could not.
    bool serve();
    void stop();

private:
    GameService& _service;
    Options _options;
    std::unique_ptr<httplib::Server> _http;
};
