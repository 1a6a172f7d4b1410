// The game server run inside another program (the command-line game, the tests): its data from a
// folder, its state in an SQLite file, serving on a free loopback port on a thread of its own until
// the object goes. Whoever talks to it stops talking (the HTTP client gone) before it goes.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "server/GameData.h"
#include "server/GameServer.h"
#include "server/GameService.h"
#include "server/ServerStore.h"
#include "server/UpdateFiles.h"

class EmbeddedServer
{
public:
    // False when it could not start; dataLoaded tells whether all of its data loaded.
    // An update kept in the data folder's "update" is served when updateKey (the private key that
    // signs its manifest) is given; with a certificate and key it speaks HTTPS.
    bool start(const std::string& serverData, const std::string& database, bool* dataLoaded,
        const std::string& updateKey = std::string(), const std::string& certificate = std::string(),
        const std::string& key = std::string())
    {
        *dataLoaded = _data.load(serverData);
        _store = ServerStore::openSqlite(database);
        if (!_store)
            return false;
        _service = std::make_unique<GameService>(*_store, _data);
        if (!_service->seed())
            return false;
        GameServer::Options options;
        options.port = 0;
        options.threads = 4;
        options.certificate = certificate;
        options.key = key;
        if (!updateKey.empty() && _updates.load(serverData + "update", updateKey)) {
            _updates.offerIn(_data);
            options.updates = &_updates;
        }
        _server = std::make_unique<GameServer>(*_service, options);
        _port = _server->bind();
        if (_port < 0)
            return false;
        _serving = std::thread([this] { _server->serve(); });
        return true;
    }
    ~EmbeddedServer() { stop(); }
    void stop()
    {
        if (_serving.joinable()) {
            _server->stop();
            _serving.join();
        }
    }
    int port() const { return _port; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(_port) + GameServer::kPath; }
    ServerStore& store() { return *_store; }

private:
    GameData _data;
    UpdateFiles _updates;
    std::unique_ptr<ServerStore> _store;
    std::unique_ptr<GameService> _service;
    std::unique_ptr<GameServer> _server;
    int _port = -1;
    std::thread _serving;
};
