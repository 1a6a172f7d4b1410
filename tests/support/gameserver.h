// The real game server for a client test: the shipped server data over a fresh SQLite store in a
// temporary folder, served on a free loopback port from a thread of its own until it is stopped.
// The test hands `url()` to the session; the HTTP client must be gone before the server stops.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/GameService.h"
#include "server/ServerStore.h"
#include "support/tempfolder.h"

namespace testing_support
{

class LoopbackGameServer
{
public:
    ~LoopbackGameServer() { stop(); }

    // False (with the test's failure) when it could not start. certificate and key, when given,
    // make it speak HTTPS.
    bool start(const std::string& certificate = std::string(), const std::string& key = std::string())
    {
        if (!_data.load(std::string(VARIZERI_SOURCE_DIR) + "server/data")) {
            ADD_FAILURE() << "the server data did not load";
            return false;
        }
        _store = ServerStore::openSqlite(_folder.path() + "server.db");
        if (!_store) {
            ADD_FAILURE() << "the server store did not open";
            return false;
        }
        _service = std::make_unique<GameService>(*_store, _data);
        if (!_service->seed()) {
            ADD_FAILURE() << "the server store was not seeded";
            return false;
        }
        GameServer::Options options;
        options.port = 0;
        options.threads = 4;
        options.certificate = certificate;
        options.key = key;
        _server = std::make_unique<GameServer>(*_service, options);
        _port = _server->bind();
        if (_port <= 0) {
            ADD_FAILURE() << "the server did not bind";
            return false;
        }
        _serving = std::thread([this] { _server->serve(); });
        return true;
    }

    void stop()
    {
        if (_server)
            _server->stop();
        if (_serving.joinable())
            _serving.join();
        _server.reset();
        _service.reset();
        _store.reset();
    }

    std::string url(bool https = false) const
    {
        return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(_port) + GameServer::kPath;
    }
    int port() const { return _port; }
    ServerStore* store() const { return _store.get(); }
    // The folder of the store, also free for the test's own files.
    const std::string& folder() const { return _folder.path(); }

private:
    TempFolder _folder { TempFolder::kNoUse };
    GameData _data;
    std::unique_ptr<ServerStore> _store;
    std::unique_ptr<GameService> _service;
    std::unique_ptr<GameServer> _server;
    std::thread _serving;
    int _port = 0;
};

} // namespace testing_support
