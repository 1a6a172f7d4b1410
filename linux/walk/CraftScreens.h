// The main job's look at the crafting panels over the hub: the forge on its first owned recipe, the
// costume panel on the current costume page and the tower's sending window, empty and with a bag
// item dropped on it; each printed and, with `--pictures DIR`, pictured. Nothing is made, worn or
// sent: the hero leaves the step as it came.
#pragma once

namespace craft_screens
{

// False when a panel did not show or its picture was not written.
bool walkCraftScreens();

} // namespace craft_screens
