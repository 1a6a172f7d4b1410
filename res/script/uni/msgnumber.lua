-- Message numbers by name. Client messages (C_) only need distinct nonzero numbers; server
-- messages (S_) travel to the game server and must be the server's. 60000 is kept free for the
-- version check.
g_msg = {
    C_HOST_HELLO = 1001,
    C_SCRIPT_TICK = 1002,
}
