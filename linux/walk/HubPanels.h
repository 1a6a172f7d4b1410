// The main job's look at the hub's panels: the mail list and a mail, the leaderboards and a ranked
// player, the daily tasks with a task's detail and the tracker, the story tasks, the code box and
// the diary with a page, each opened over the hub as the player opens it, filled from the game
// server's replies where it asks the server, printed and, with `--pictures DIR`, pictured. The
// player's state is left as it was found (a story task shown for the picture goes again).
#pragma once

namespace hub_panels
{

// False when a panel did not open or its picture was not written.
bool showHubPanels();

} // namespace hub_panels
