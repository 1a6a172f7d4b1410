// The main job's look at the item screens: the character panel opened on the bag screen over the
// hub, with a piece picked in its grid (the sheet compared with the worn one), the pick-by-quality
// window and the full-bag notice, each printed and, with `--pictures DIR`, pictured. Nothing is
// put on, used, sold or discarded: the hero leaves the step as it came.
#pragma once

namespace bag_screens
{

// False when a panel did not show or its picture was not written.
bool walkBagScreens();
// The game scene started afresh from the save and switched to the hub, its veil gone.
void openHubScene();

} // namespace bag_screens
