// The project's game server for a screen test, with its state in a fresh folder; the game session
// is pointed at it. The HTTP client must be gone before it stops.
#pragma once

#include <string>

#include "server/EmbeddedServer.h"
#include "src/control/GameSession.h"
#include "support/tempfolder.h"

namespace testing_support
{

class TestGameServer
{
public:
    // False when it could not start.
    bool start()
    {
        bool loaded = false;
        if (!_folder.ok()
            || !_server.start(std::string(VARIZERI_SOURCE_DIR) + "server/data", _folder.path() + "server.db", &loaded)
            || !loaded)
            return false;
        GameSession::singleton()->setServerURL(_server.address());
        return true;
    }

private:
    TempFolder _folder { TempFolder::kNoUse };
    EmbeddedServer _server;
};

} // namespace testing_support
