// The main job's game server. Its address is settled before the game sends anything: the setting
// `linux.server`, or else a server of the project's own, started on a free loopback port with its
// state in the writable folder. Later the game signs in, enters as its role, sends its save up and
// reads its mail and takes its gifts, printing each answer. The talk needs the controller's player.
#pragma once

#include <memory>
#include <string>

namespace server_exchange
{

class EmbeddedServer;

// Runs frames until every request is answered (at most 20 s) and the replies are handed over.
void awaitAnswers();

class Connection
{
public:
    Connection();
    // Stops the embedded server; the HTTP client must be gone by then.
    ~Connection();

    // Settles the address the game talks to and hands it to the Linux plugin. serverData is the
    // folder of the server's own data (offers, mails, gift codes); dataLoaded tells whether all of
    // it loaded (true when no embedded server is needed). False when the embedded server could not
    // start.
    bool settle(const std::string& serverData, bool* dataLoaded);
    // The login and the account check, before the save is loaded: the save belongs to that user.
    void login();
    // The talk as the game has it with the server once signed in; it leaves no request in flight.
    void talk();

private:
    std::unique_ptr<EmbeddedServer> _embedded;
    bool _logged_in = false;
};

} // namespace server_exchange
