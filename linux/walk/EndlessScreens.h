// The main job's look at the endless mode's panels over the hub: the entry panel, the preparation
// panel with the bag's endless-mode items, and the rank rewards filled from the server's reply,
// each printed and, with `--pictures DIR`, pictured. No run starts and nothing is claimed: the
// hero and the save leave the step as they came.
#pragma once

namespace endless_screens
{

// False when a panel did not show or its picture was not written.
bool walkEndlessScreens();

} // namespace endless_screens
