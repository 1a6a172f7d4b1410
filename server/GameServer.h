// The game server's HTTP side: one endpoint, "/ZIVodivo/index.php", taking POST bodies up to a
// limit (chunked or not) and answering each with the game service's response; every other path
// is unknown. Listens on loopback unless told otherwise, over HTTPS when a certificate and its key
// are named. Connections are served by an event loop on a few threads, so that slow and idle
// clients cost no more than their socket; a client gets a few seconds for the request line and
// headers and some more for the body, and is dropped past them. The requests themselves run on a
// fixed pool of threads, since their storage work blocks. stop() may be called from any thread,
// also from a signal-watching one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/GameService.h"

class UpdateFiles;

class GameServer
{
public:
    struct Options {
        std::string host = "127.0.0.1";
        // 0 lets the system choose.
        int port = 18080;
        // Larger bodies are refused.
        std::size_t maxBody = 8 * 1024 * 1024;
        // Requests worked on at once (the storage work of each blocks its thread).
        int threads = 32;
        // Connections waiting to be accepted.
        int backlog = 1024;
        // The longest wait for a request's line and headers, and then for its body.
        int headerSeconds = 10;
        int bodySeconds = 30;
        // PEM files of the server's certificate (with its chain) and its private key: both set
        // serve HTTPS.
        std::string certificate;
        std::string key;
        // The hot update served with GET under "/update/"; none when null.
        const UpdateFiles* updates = nullptr;
    };

    static constexpr const char* kPath = "/ZIVodivo/index.php";

    GameServer(GameService& service, Options options);
    ~GameServer();

    // The port bound, or -1 (logged); also when the certificate or the key cannot be read.
    int bind();
    // Serves until stop(); false when it could not.
    bool serve();
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
};
