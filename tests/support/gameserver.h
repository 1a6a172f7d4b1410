// The real game server for a client test: the shipped server data over a fresh SQLite store in a
// temporary folder, served on a free loopback port from a thread of its own until it is stopped.
// The test hands `url()` to the session; the HTTP client must be gone before the server stops.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "server/EmbeddedServer.h"
#include "support/tempfolder.h"

namespace testing_support
{

class LoopbackGameServer
{
public:
    // False (with the test's failure) when it could not start. certificate and key, when given,
    // make it speak HTTPS.
    bool start(const std::string& certificate = std::string(), const std::string& key = std::string())
    {
        bool loaded = false;
        if (!_server.start(std::string(VARIZERI_SOURCE_DIR) + "server/data", _folder.path() + "server.db", &loaded,
                std::string(), certificate, key)) {
            ADD_FAILURE() << "the server did not start";
            return false;
        }
        if (!loaded) {
            ADD_FAILURE() << "the server data did not load";
            return false;
        }
        return true;
    }

    void stop() { _server.stop(); }

    std::string url(bool https = false) const
    {
        return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(_server.port())
            + GameServer::kPath;
    }
    int port() const { return _server.port(); }
    ServerStore* store() { return &_server.store(); }
    // The folder of the store, also free for the test's own files.
    const std::string& folder() const { return _folder.path(); }

private:
    TempFolder _folder { TempFolder::kNoUse };
    EmbeddedServer _server;
};

} // namespace testing_support
