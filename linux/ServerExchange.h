// The main job's talk with the game server: when the Linux plugin names no server, a server of
// the project's own is started on a free loopback port with its state in the writable folder;
// then the game signs in, enters as its role, sends its save up and reads its mail, printing each
// answer. It needs the controller's player; it leaves no request in flight and no server running.
#pragma once

#include <string>

namespace server_exchange
{

// serverData is the folder of the server's own data (offers, mails, gift codes).
void run(const std::string& serverData);

} // namespace server_exchange
